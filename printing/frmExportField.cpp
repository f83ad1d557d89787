/*
 * Edits, row by row, which fields a result-set export writes. Column 2 picks a source column or
 * its first item, MARC; column 3 then picks a MARC display group or its first item, custom;
 * columns 4 and 5 take the custom CN and US subfields. Whether a MARC column is in use is kept
 * only as its text colour (black in use, white not), which CellInUse reads back for the
 * before-edit check. Form_Load must run first, because it builds both pick lists, which
 * cmdOK_Click uses to map the texts back into g_udtExpField and g_lngExpFieldCount.
 */
#include "frmExportField.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "LibMsg.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basExport.h"
#include "zvCommandBar.h"

frmExportField::frmExportField(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExportField"));
    setWindowTitle(QStringLiteral("导出"));
    auto* box = new QVBoxLayout(this);
    tbStandard = new zvCommandBar(this, zvCommandBar::ToolbarStyle);
    tbStandard->setObjectName(QStringLiteral("tbStandard"));
    zvBar* bar = tbStandard->AddBar(QStringLiteral("Standard"), QString());
    bar->Add(tbStandard->AddCommand(QStringLiteral("New"), QString(), QStringLiteral("新增")));
    bar->Add(tbStandard->AddCommand(QStringLiteral("Delete"), QString(), QStringLiteral("删除")));
    bar->Add(tbStandard->AddCommand(QStringLiteral("Up"), QString(), QStringLiteral("上移")));
    bar->Add(tbStandard->AddCommand(QStringLiteral("Down"), QString(), QStringLiteral("下移")));
    tbStandard->SetActiveBar(QStringLiteral("Standard"));
    connect(tbStandard, &zvCommandBar::CommandClick, this,
            [this](zvCommand* c) { tbStandard_ButtonClick(c->Key()); });
    box->addWidget(tbStandard);

    spdExp = new PlatformGrid(this);
    spdExp->setObjectName(QStringLiteral("spdExp"));
    spdExp->SetColumnHeads({{"列名", 12}, {"内容", 14}, {"MARC信息", 14}, {"CN_MARC字段", 10}, {"US_MARC字段", 10}});
    spdExp->SetEditable(PlatformGrid::Editable::KeyboardMouse);
    spdExp->SetColType(colSource, PlatformGrid::CellType::List);
    spdExp->SetColType(colMarc, PlatformGrid::CellType::List);
    // A locked cell is not in use: it cannot be edited.
    spdExp->SetBeforeEdit([this](int row, int col) { return col == colName || CellInUse(col, row); });
    // The grid reports (row, col), while the handler and the sheet calls take (col, row).
    connect(spdExp, &PlatformGrid::CellChanged, this, [this](int row, int col) { spdExp_Change(col, row); });
    box->addWidget(spdExp, 1);

    box->addLayout(BuildExportButtons(this, cmdOK, cmdCancel));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    resize(720, 400);
}

bool frmExportField::CellInUse(int col, int row) const {
    // Name and source cells have no in-use state; only columns 3 to 5 carry the colour.
    if (col < colMarc) return true;
    return spdExp->CellForeColor(row, col) != QColor(Qt::white);
}

void frmExportField::setInUse(int col, int row, bool inUse) {
    spdExp->SetCellForeColor(row, col, inUse ? QColor(Qt::black) : QColor(Qt::white));
}

int frmExportField::ActiveRow() const { return spdExp->Row(); }

void frmExportField::SetActiveRow(int row) { spdExp->SetActiveCell(colName, row); }

void frmExportField::Form_Load() {
    // A negative count gives no rows, and a count above kExpFieldMax is cut to it.
    const int sources = std::clamp(g_lngExpSrcCount, 0, kExpFieldMax);
    // Item 0 stands for MARC and item n for source column n-1, so a list index minus one indexes
    // g_udtExpSrcCol.
    m_sourceItems = {QStringLiteral("MARC信息")};
    for (int i = 0; i < sources; ++i) m_sourceItems << g_udtExpSrcCol[i].name;
    m_marcItems = {QStringLiteral("自定义")};
    // Only display rows whose first entry has a group name become choices, after item 0 for
    // custom.
    for (const MarcIdxParaRow& row : std::as_const(g_udtIdxParaDisplay))
        if (!row[0].marc_idx_grp_name.isEmpty()) m_marcItems << row[0].marc_idx_grp_name;
    spdExp->SetColList(colSource, m_sourceItems);
    spdExp->SetColList(colMarc, m_marcItems);
    spdExp->SetMaxRows(sources);
    for (int n = 1; n <= sources; ++n) {
        spdExp->SetText(colName, n, g_udtExpSrcCol[n - 1].name);
        // Row n starts on its own source column (item n), so its three MARC columns start locked.
        spdExp->SetText(colSource, n, m_sourceItems.value(n));
        for (int c = colMarc; c <= colUS; ++c) setInUse(c, n, false);
    }
}

void frmExportField::spdExp_Change(int col, int row) {
    if (col == colSource) {
        // Any source other than item 0 takes no MARC value, so all three MARC columns lock.
        if (spdExp->GetText(colSource, row) != m_sourceItems.value(0)) {
            for (int c = colMarc; c <= colUS; ++c) setInUse(c, row, false);
        } else {
            setInUse(colMarc, row, true);
            // A row switched to MARC with no group chosen gets custom and its two subfield
            // columns; if a group is already chosen, only column 3 unlocks and columns 4 and 5
            // keep their state.
            if (spdExp->GetText(colMarc, row).isEmpty() || spdExp->GetText(colMarc, row) == m_marcItems.value(0)) {
                if (spdExp->GetText(colMarc, row).isEmpty()) spdExp->SetText(colMarc, row, m_marcItems.value(0));
                setInUse(colCN, row, true);
                setInUse(colUS, row, true);
            }
        }
    } else if (col == colMarc) {
        // Only custom needs typed subfields: picking a group locks columns 4 and 5, and picking
        // custom again unlocks them.
        const bool custom = spdExp->GetText(colMarc, row) == m_marcItems.value(0);
        setInUse(colCN, row, custom);
        setInUse(colUS, row, custom);
    }
}

void frmExportField::swapRows(int a, int b) {
    spdExp->SetRedraw(false);
    for (int c = colName; c <= colUS; ++c) {
        const QString ta = spdExp->GetText(c, a);
        // Both states are read before either is written, since setInUse on row a would change what
        // is read for it.
        const bool ua = CellInUse(c, a);
        const bool ub = CellInUse(c, b);
        spdExp->SetText(c, a, spdExp->GetText(c, b));
        spdExp->SetText(c, b, ta);
        // Columns 1 and 2 carry no colour, so only columns 3 to 5 swap their state.
        if (c >= colMarc) {
            setInUse(c, a, ub);
            setInUse(c, b, ua);
        }
    }
    spdExp->SetRedraw(true);
}

void frmExportField::tbStandard_ButtonClick(const QString& key) {
    const int rows = spdExp->MaxRows();
    int row = ActiveRow();
    if (key == QLatin1String("New")) {
        // The exported-column table holds 51 fields: a 52nd row could never
        // be written, so it is not offered.
        if (rows >= kExpFieldMax) {
            LIB_ShowMsg(QStringLiteral("E导出字段最多%1个！").arg(kExpFieldMax));
            return;
        }
        // With no valid active row the new row is appended: with 3 rows and none active, it
        // becomes row 4.
        if (row < 1 || row > rows) row = rows + 1;
        spdExp->AddRow(QStringList(), row);
        spdExp->SetText(colSource, row, m_sourceItems.value(0));
        spdExp->SetText(colMarc, row, m_marcItems.value(0));
        // A new row defaults to MARC with custom subfields, so all three MARC columns start in
        // use.
        for (int c = colMarc; c <= colUS; ++c) setInUse(c, row, true);
        SetActiveRow(row);
    } else if (key == QLatin1String("Delete")) {
        if (rows > 0 && row >= 1) spdExp->RemoveItem(row);
    } else if (key == QLatin1String("Up")) {
        if (row > 1) {
            swapRows(row, row - 1);
            SetActiveRow(row - 1);
        }
    } else if (key == QLatin1String("Down")) {
        // The last row cannot move down, just as row 1 cannot move up.
        if (row >= 1 && row < rows) {
            swapRows(row, row + 1);
            SetActiveRow(row + 1);
        }
    }
}

bool frmExportField::cmdOK_Click() {
    // Rows past kExpFieldMax are not written.
    const int rows = std::min(spdExp->MaxRows(), kExpFieldMax);
    for (int n = 1; n <= rows; ++n) {
        ExpField& f = g_udtExpField[n - 1];
        f.name = spdExp->GetText(colName, n).trimmed().toUpper();
        f.marcItem = 0;
        f.cnField = QStringLiteral("    ");
        f.usField = QStringLiteral("    ");
        // A source text not in the list gives -1 and, like item 0, takes the MARC branch; item 2
        // sets col from g_udtExpSrcCol[1].
        const int k = static_cast<int>(m_sourceItems.indexOf(spdExp->GetText(colSource, n)));
        if (k >= 1) {
            f.col = g_udtExpSrcCol[k - 1].col;
            continue;
        }
        f.col = 0;
        // A group text not in the list falls back to 0, which is custom.
        const int item = std::max(0, static_cast<int>(m_marcItems.indexOf(spdExp->GetText(colMarc, n))));
        f.marcItem = item;
        // A chosen group keeps both subfields at four spaces.
        if (item != 0) continue;
        const QString cn = spdExp->GetText(colCN, n);
        const QString us = spdExp->GetText(colUS, n);
        // Both subfields must be exactly four characters long: "200a" passes, while "200" stops OK
        // with the message and keeps the dialog open.
        if (cn.size() != 4 || us.size() != 4) {
            LIB_ShowMsg(QStringLiteral("输入的不是正确的MARC子字段"));
            return false;
        }
        f.cnField = cn;
        f.usField = us;
    }
    // The count is set only after every row has passed.
    g_lngExpFieldCount = rows;
    accept();
    return true;
}
