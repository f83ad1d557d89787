/*
 * Runs the output-settings dialog of the print preview, one settings row per preview column. Each
 * row holds the column's identity, caption, shown flag, sort code and alignment code, and its
 * width in twips sits in the data of its column-0 cell. subReadGrid fills the rows from the
 * preview grid, and the user then moves, deletes or adds MARC subfield rows. cmdOK_Click rebuilds
 * the preview grid from the rows through subApplyGrid, while subDrawGrid builds a grid from the
 * shown rows only and applies their sorts. A row's row data is its column in g_varPrintData, or 0
 * for a MARC or custom row; SettingsGrid adds per-cell data and mapped code columns to
 * PlatformGrid.
 */
#include "frmFlexPrtCustom.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>

#include <stdexcept>

#include "LibText.h"
#include "PrintTable.h"
#include "frmFlexPrint.h"
#include "frmFlexPrtNode.h"
#include "units.h"

namespace {

// Cell data of column 1 marking rows whose spec the designator pop-up may set again.
const QString kNewField = QStringLiteral("NewField");
const QString kHide = QStringLiteral("Hide");
// Data maps of the sort and alignment columns: codes are stored and their texts shown.
const QString kSortMap = QStringLiteral("#0;不排序|#1;升序|#2;降序");
const QString kAlignMap = QStringLiteral("#0;左对齐|#1;居中对齐|#2;右对齐");
// Background of the selected settings row, set by selectRow and cleared by clearSelection.
const QColor kSelectedBack = ColorFromBgr(0xFF0000);

// The MARC services of the dialog: by default the designator pop-up of the
// preview and the preview's own record reading; tests put stand-ins in their
// place, and an empty service brings the default back.
bool defaultMarcPopup(PlatformGrid* g, int row, int col, const QString& cn, const QString& us) {
    // cn and us prefill the two designator boxes; the result is whatever ShowNote returns.
    auto* node = new frmFlexPrtNode(g->window());  // deletes itself when it closes
    node->txtCN->setText(cn);
    node->txtUS->setText(us);
    return node->ShowNote(g, row, col);
}
// A function-local static, created on first use, which SetMarcServices replaces.
frmFlexPrtCustom::MarcPopup& marcPopup() {
    static frmFlexPrtCustom::MarcPopup f = defaultMarcPopup;
    return f;
}
frmFlexPrtCustom::MarcValue& marcValue() {
    static frmFlexPrtCustom::MarcValue f = &frmFlexPrint::MarcCellValue;
    return f;
}

// The data map "#v;text|#v;text" as (value, text) pairs.
QVector<QPair<QString, QString>> parseMap(const QString& map) {
    QVector<QPair<QString, QString>> items;
    for (const QString& item : map.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        QString rest = item.startsWith(QLatin1Char('#')) ? item.mid(1) : item;
        const QString value = LIB_SplitToken(rest, QStringLiteral(";"));
        items.append({value, rest});
    }
    return items;
}

// Shows the stored values of a mapped column as their texts and edits them
// with a list of those texts, writing back the stored value.
class DataMapDelegate : public QStyledItemDelegate {
public:
    // Parented to the grid, and the column's map is read anew on every call, so a later
    // SetColDataMap shows at once.
    DataMapDelegate(SettingsGrid* grid, int col) : QStyledItemDelegate(grid), g(grid), m_col(col) {}

    // A value missing from the map is shown as it is stored.
    QString displayText(const QVariant& value, const QLocale&) const override {
        for (const auto& item : parseMap(g->ColDataMap(m_col)))
            if (item.first == value.toString()) return item.second;
        return value.toString();
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        for (const auto& item : parseMap(g->ColDataMap(m_col))) box->addItem(item.second, item.first);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // A stored value not in the map leaves the list with no current item.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // With no item chosen the cell is left as it was.
        if (box->currentIndex() >= 0) model->setData(index, box->currentData().toString(), Qt::EditRole);
    }

private:
    SettingsGrid* g;
    int m_col;
};

// Code "1" maps to FlexAlignment 4 and "2" to 7, matching kAlignMap's center and right; anything
// else, the empty string included, maps to 1.
Qt::Alignment alignmentFor(const QString& code) {
    if (code == QLatin1String("1")) return PlatformGrid::FlexAlignment(4);
    if (code == QLatin1String("2")) return PlatformGrid::FlexAlignment(7);
    return PlatformGrid::FlexAlignment(1);
}

}  // namespace

// ------------------------------------------------------------ settings grid

SettingsGrid::SettingsGrid(QWidget* parent) : PlatformGrid(parent) {}

// Rows beyond the stored data, and columns without an entry, give a null QVariant.
QVariant SettingsGrid::CellData(int row, int col) const {
    if (row < 0 || row >= m_cellData.size()) return QVariant();
    return m_cellData[row].value(col);
}

// m_cellData grows lazily to Rows(); a null value erases the entry, so CellData returns null
// again.
void SettingsGrid::SetCellData(int row, int col, const QVariant& value) {
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) return;
    if (m_cellData.size() < Rows()) m_cellData.resize(Rows());
    if (value.isNull())
        m_cellData[row].remove(col);
    else
        m_cellData[row][col] = value;
}

// Shrinking drops the stored data of removed rows, so rows grown back later start empty.
void SettingsGrid::SetRowCount(int n) {
    SetRows(n);
    if (m_cellData.size() > n) m_cellData.resize(n);
}

// The resizes before and after keep row i's data at index i, and the new row starts without data.
void SettingsGrid::AppendRow() {
    if (m_cellData.size() < Rows()) m_cellData.resize(Rows());
    SetRows(Rows() + 1);
    m_cellData.resize(Rows());
}

// The data row goes with the grid row, so later rows keep their own data.
void SettingsGrid::DeleteRow(int row) {
    if (row < 0 || row >= Rows()) return;
    if (row < m_cellData.size()) m_cellData.removeAt(row);
    RemoveItem(row);
}

// Swaps the cell data, each column's text, back colour and fore colour, and the row data and
// hidden state, as cmdUp_Click and cmdDown_Click need.
void SettingsGrid::SwapRows(int a, int b) {
    if (a < 0 || b < 0 || a >= Rows() || b >= Rows() || a == b) return;
    if (m_cellData.size() < Rows()) m_cellData.resize(Rows());
    std::swap(m_cellData[a], m_cellData[b]);
    for (int c = 0; c < Cols(); ++c) {
        const QString ta = TextMatrix(a, c);
        SetTextMatrix(a, c, TextMatrix(b, c));
        SetTextMatrix(b, c, ta);
        const QColor ba = CellBackColor(a, c);
        SetCellBackColor(a, c, CellBackColor(b, c));
        SetCellBackColor(b, c, ba);
        const QColor fa = CellForeColor(a, c);
        SetCellForeColor(a, c, CellForeColor(b, c));
        SetCellForeColor(b, c, fa);
    }
    const QVariant da = RowData(a);
    SetRowData(a, RowData(b));
    SetRowData(b, da);
    const bool ha = RowHidden(a);
    SetRowHidden(a, RowHidden(b));
    SetRowHidden(b, ha);
}

// The delegate's index is col - FixedCols() because the model's columns start after the fixed
// ones; a fixed column keeps its map only for ShownText.
void SettingsGrid::SetColDataMap(int col, const QString& map) {
    m_maps[col] = map;
    if (col >= FixedCols()) setItemDelegateForColumn(col - FixedCols(), new DataMapDelegate(this, col));
}

// Returns the map text for a mapped column's stored code, or the cell text when the column has no
// map or the code is not in it.
QString SettingsGrid::ShownText(int row, int col) const {
    const QString text = TextMatrix(row, col);
    if (!m_maps.contains(col)) return text;
    for (const auto& item : parseMap(m_maps.value(col)))
        if (item.first == text) return item.second;
    return text;
}

// ------------------------------------------------------------------ dialog

void frmFlexPrtCustom::SetMarcServices(MarcPopup popup, MarcValue value) {
    // An empty service puts the default back.
    marcPopup() = popup ? std::move(popup) : MarcPopup(defaultMarcPopup);
    marcValue() = value ? std::move(value) : MarcValue(&frmFlexPrint::MarcCellValue);
}

// One dialog per preview: a direct child found is reused, otherwise a new one is made.
frmFlexPrtCustom* frmFlexPrtCustom::Of(frmFlexPrint* preview) {
    if (!preview) return nullptr;
    if (auto* d = preview->findChild<frmFlexPrtCustom*>(QString(), Qt::FindDirectChildrenOnly)) return d;
    return new frmFlexPrtCustom(preview);
}

frmFlexPrtCustom::frmFlexPrtCustom(frmFlexPrint* preview) : QDialog(preview), m_preview(preview) {
    setObjectName(QStringLiteral("frmFlexPrtCustom"));
    setWindowTitle(QStringLiteral("订单输出设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(QFont(QStringLiteral("宋体"), 9));
    auto px = [](int twips) { return TwipsToPixels(twips); };
    // Layout values are twips turned into pixels.
    setFixedSize(px(6960), px(3390));

    Frame1 = new QGroupBox(QStringLiteral("输出内容"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(px(120), px(60), px(6720), px(2640));
    grdSetup = new SettingsGrid(Frame1);
    grdSetup->setObjectName(QStringLiteral("grdSetup"));
    grdSetup->setGeometry(px(120), px(240), px(6000), px(2280));
    auto button = [&](QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(px(x), px(y), px(w), px(h));
        return b;
    };
    cmdNewMarc = button(this, "cmdNewMarc", QStringLiteral("自定义Marc子字段"), 120, 2820, 1800, 375);
    cmdDel = button(Frame1, "cmdDel", QStringLiteral("×"), 6240, 300, 375, 375);
    cmdUp = button(Frame1, "cmdUp", QStringLiteral("↑"), 6240, 1080, 375, 375);
    cmdDown = button(Frame1, "cmdDown", QStringLiteral("↓"), 6240, 1860, 375, 375);
    chkOrder = new QCheckBox(QStringLiteral("是否打印行序号"), this);
    chkOrder->setObjectName(QStringLiteral("chkOrder"));
    chkOrder->setGeometry(px(2100), px(2850), px(1800), px(315));
    cmdOK = button(this, "cmdOK", QStringLiteral("确定(&O)"), 4140, 2820, 1215, 375);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("取消(&C)"), 5520, 2820, 1215, 375);
    cmdDel->setEnabled(false);
    cmdUp->setEnabled(false);
    cmdDown->setEnabled(false);
    // The columns fill the grid's designed width exactly: the vertical
    // scroll bar of a long list would cover the last column (对齐方式). The
    // grid, its frame and the dialog are wider by the bar, the buttons at
    // their right move with them.
    const int bar = grdSetup->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grdSetup);
    // The dialog, Frame1 and the grid widen by the scroll-bar extent, and the buttons move right
    // by the same amount.
    setFixedSize(width() + bar, height());
    Frame1->resize(Frame1->width() + bar, Frame1->height());
    grdSetup->resize(grdSetup->width() + bar, grdSetup->height());
    for (QPushButton* b : {cmdDel, cmdUp, cmdDown, cmdOK, cmdCancel}) b->move(b->x() + bar, b->y());

    connect(cmdNewMarc, &QPushButton::clicked, this, &frmFlexPrtCustom::cmdNewMarc_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmFlexPrtCustom::cmdDel_Click);
    connect(cmdUp, &QPushButton::clicked, this, &frmFlexPrtCustom::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, this, &frmFlexPrtCustom::cmdDown_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmFlexPrtCustom::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFlexPrtCustom::cmdCancel_Click);

    // Loading: the grid's columns, lists, captions and widths.
    SettingsGrid* g = grdSetup;
    // Column 0 is the fixed selector column; columns 1 to 5 hold identity, caption, shown flag,
    // sort code and alignment code.
    g->SetCols(6);
    g->SetFixedCols(1);
    g->SetFixedRows(1);
    g->SetColType(3, PlatformGrid::CellType::Check);
    g->SetColDataMap(4, kSortMap);
    g->SetColDataMap(5, kAlignMap);
    // The stored codes are digits; the texts they show read from the left.
    g->SetColAlignment(4, PlatformGrid::FlexAlignment(1));
    g->SetColAlignment(5, PlatformGrid::FlexAlignment(1));
    const QStringList captions = {QString(), QStringLiteral("列内容"), QStringLiteral("列名"),
                                  QStringLiteral("是否输出"), QStringLiteral("是否排序"), QStringLiteral("对齐方式")};
    // Widths in twips, matching the captions in order.
    const int widths[6] = {225, 1560, 1545, 825, 900, 900};
    for (int c = 0; c < 6; ++c) {
        g->SetTextMatrix(0, c, captions[c]);
        g->SetColWidthTwips(c, widths[c]);
    }
    g->SetEditable(PlatformGrid::Editable::KeyboardMouse);
    // The spec column is never typed into: the designator pop-up sets it.
    g->SetColLocked(1, true);
    g->SetHighLight(0);
    g->SetSelectionByRow(true);
    g->SetSortOnHeaderClick(false);
    connect(g, &PlatformGrid::MouseDown, this, &frmFlexPrtCustom::grdSetup_MouseDown);
    connect(g, &PlatformGrid::MouseDoubleClick, this, &frmFlexPrtCustom::grdSetup_DblClick);
    // In simple-print mode no MARC rows can be added.
    if (preview && preview->m_iSimplePrint == 1) cmdNewMarc->hide();
    chkOrder->setChecked(true);
}

// Settings row i stands for preview column i, from 1 on. It holds the identity from preview row 1,
// the caption from row 0, "1" unless the column is hidden, a sort code 0 to 2 or empty, and an
// alignment code from row 1's cell alignment.
void frmFlexPrtCustom::subReadGrid(PlatformGrid* grid) {
    SettingsGrid* g = grdSetup;
    g->SetRedraw(false);
    // Cut to the caption row first so SetRowCount drops the stored data of every old row, then
    // grown to one row per preview column; a grid without columns still leaves one row.
    g->SetRowCount(1);
    g->SetRowCount(std::max(1, grid->Cols()));
    for (int i = 1; i < grid->Cols(); ++i) {
        for (int c = 0; c < g->Cols(); ++c) {
            g->SetTextMatrix(i, c, QString());
            g->SetCellBackColor(i, c, QColor());
            g->SetCellData(i, c, QVariant());
        }
        // Rows a saved template lengthened the grid with were hidden; as
        // settings rows they must show.
        g->SetRowHidden(i, false);
        const QString identity = grid->TextMatrix(1, i);
        g->SetTextMatrix(i, 1, identity);
        g->SetTextMatrix(i, 2, grid->TextMatrix(0, i));
        g->SetTextMatrix(i, 3, grid->ColHidden(i) ? QStringLiteral("0") : QStringLiteral("1"));
        const int sort = grid->ColSort(i);
        g->SetTextMatrix(i, 4, sort >= 0 && sort <= 2 ? QString::number(sort) : QString());
        const Qt::Alignment a = grid->CellAlignment(1, i);
        QString align = QStringLiteral("0");
        if (a == PlatformGrid::FlexAlignment(4))
            align = QStringLiteral("1");
        else if (a == PlatformGrid::FlexAlignment(7))
            align = QStringLiteral("2");
        g->SetTextMatrix(i, 5, align);
        int k = 0;
        // Row data is the print-table column whose row-0 text equals the identity, searched from 1
        // to g_lngPrintCols.
        for (int t = 1; t <= g_lngPrintCols; ++t) {
            if (g_varPrintData.Text(0, t) == identity) {
                k = t;
                break;
            }
        }
        g->SetRowData(i, k);
        // With no print-table column the row is a MARC or custom row: the first character (the '$'
        // that subApplyGrid and subShowMarc add) is cut and the row is marked kNewField.
        if (k == 0) {
            g->SetTextMatrix(i, 1, identity.mid(1));
            g->SetCellData(i, 1, kNewField);
        }
        // Pixel width times kTwipsPerPixel, so subApplyGrid can restore it with SetColWidthTwips.
        g->SetCellData(i, 0, grid->ColWidth(i) * kTwipsPerPixel);
    }
    g->SetRedraw(true);
    // The rows are new, so no earlier selection is kept.
    clearSelection();
}

// ------------------------------------------------------------ selecting

void frmFlexPrtCustom::clearSelection() {
    // The old row's colour is reset only while that row still exists.
    if (m_iSelRow > 0 && m_iSelRow < grdSetup->Rows())
        grdSetup->SetRangeBackColor(m_iSelRow, 1, m_iSelRow, grdSetup->Cols() - 1, QColor());
    m_iSelRow = 0;
    cmdDel->setEnabled(false);
    cmdUp->setEnabled(false);
    cmdDown->setEnabled(false);
}

void frmFlexPrtCustom::selectRow(int row) {
    grdSetup->SetRangeBackColor(row, 1, row, grdSetup->Cols() - 1, kSelectedBack);
    m_iSelRow = row;
    cmdUp->setEnabled(true);
    cmdDown->setEnabled(true);
    // Delete is offered only for rows without a print-table column, matching the check in
    // cmdDel_Click.
    cmdDel->setEnabled(grdSetup->RowData(row).toInt() == 0);
    // The model's row index is the grid row less the fixed rows.
    grdSetup->scrollTo(grdSetup->model()->index(std::max(0, row - grdSetup->FixedRows()), 0));
}

void frmFlexPrtCustom::grdSetup_MouseDown(Qt::MouseButton button, int row, int col) {
    clearSelection();
    // Any press clears the selection; only a left press on column 0 of a data row selects that
    // row.
    if (col == 0 && row >= 1 && button == Qt::LeftButton) selectRow(row);
}

void frmFlexPrtCustom::cmdUp_Click() {
    const int r = m_iSelRow;
    // Row 1 cannot move up, and 0 means nothing is selected.
    if (r <= 1) return;
    grdSetup->SwapRows(r, r - 1);
    m_iSelRow = r - 1;
    selectRow(m_iSelRow);
}

void frmFlexPrtCustom::cmdDown_Click() {
    const int r = m_iSelRow;
    // The last row cannot move down.
    if (r <= 0 || r >= grdSetup->Rows() - 1) return;
    grdSetup->SwapRows(r, r + 1);
    m_iSelRow = r + 1;
    selectRow(m_iSelRow);
}

void frmFlexPrtCustom::cmdDel_Click() {
    const int r = m_iSelRow;
    if (r <= 0 || r >= grdSetup->Rows()) return;
    // List columns stay: only rows without a print-table column go.
    if (grdSetup->RowData(r).toInt() != 0) return;
    grdSetup->DeleteRow(r);
    // Cleared first so clearSelection resets no colour on the row that now takes the deleted one's
    // index.
    m_iSelRow = 0;
    clearSelection();
}

// ------------------------------------------------------- MARC subfields

void frmFlexPrtCustom::cmdNewMarc_Click() {
    // Appends a row that is shown, unsorted and 900 twips wide and marked kNewField, then opens
    // the designator pop-up on its spec cell; when the spec is still empty afterwards the row is
    // deleted.
    SettingsGrid* g = grdSetup;
    g->AppendRow();
    const int row = g->Rows() - 1;
    g->SetTextMatrix(row, 3, QStringLiteral("1"));
    g->SetTextMatrix(row, 4, QStringLiteral("0"));
    g->SetRowData(row, 0);
    g->SetCellData(row, 1, kNewField);
    g->SetCellData(row, 0, 900);
    // Scrolled into view before the pop-up opens on it.
    g->scrollTo(g->model()->index(std::max(0, row - g->FixedRows()), 0));
    if (marcPopup()) marcPopup()(g, row, 1, QString(), QString());
    if (g->TextMatrix(row, 1).isEmpty()) g->DeleteRow(row);
}

// Reopens the pop-up on column 1 of a kNewField row with its current designators: cn before ';'
// and us between ';' and '.'.
void frmFlexPrtCustom::grdSetup_DblClick(int row, int col) {
    if (col != 1 || row < 1 || row >= grdSetup->Rows()) return;
    if (grdSetup->CellData(row, 1).toString() != kNewField) return;
    QString text = grdSetup->TextMatrix(row, 1);
    QString rest = text;
    const QString cn = LIB_SplitToken(rest, QStringLiteral(";"));
    rest = text;
    const QString us = LIB_GetBetween(rest, QStringLiteral(";"), QStringLiteral("."));
    if (marcPopup()) marcPopup()(grdSetup, row, 1, cn, us);
}

// Reads the spec as "cn;us." and fills rows from 2 with the trimmed values of each row's record,
// whose number is the row data.
void frmFlexPrtCustom::fillMarcColumn(PlatformGrid* grid, int col, const QString& spec) {
    QString rest = spec;
    const QString cn = LIB_SplitToken(rest, QStringLiteral(";"));
    rest = spec;
    const QString us = LIB_GetBetween(rest, QStringLiteral(";"), QStringLiteral("."));
    const bool any = !cn.trimmed().isEmpty() || !us.trimmed().isEmpty();
    for (int j = 2; j < grid->Rows(); ++j) {
        QString value;
        // A custom column has no designators: nothing to read.
        if (any && marcValue()) value = marcValue()(grid->RowData(j).toString(), cn.trimmed(), us.trimmed());
        grid->SetTextMatrix(j, col, value.trimmed());
    }
}

// ---------------------------------------------------------- rebuilding

void frmFlexPrtCustom::beginRebuild(PlatformGrid* grid) {
    const int n = std::max(0, g_lngPrintRows);
    // Cut to one column and drawn once, so every later column is built anew.
    grid->SetRedraw(false);
    grid->SetCols(1);
    grid->SetRedraw(true);
    grid->SetRedraw(false);
    grid->SetCols(grdSetup->Rows() + 1);
    grid->SetRows(n + 2);
    grid->SetFixedCols(1);
    grid->SetFixedRows(2);
    // The caption cells of all columns take one background colour.
    for (int c = 0; c < grid->Cols(); ++c) grid->SetCellBackColor(0, c, ColorFromBgr(0xE0E0E0));
    for (int k = 1; k <= n; ++k) grid->SetRowData(k + 1, g_varPrintData.Cell(k, 0));
}

// Numbering writes 1 to n in column 0 and records m_iAddOrder on the preview; without it column 0
// is blanked, hidden and marked kHide. aligned also left-aligns the numbers.
void frmFlexPrtCustom::setRowNumbers(PlatformGrid* grid, bool numbered, bool aligned) {
    const int n = std::max(0, g_lngPrintRows);
    if (m_preview) m_preview->m_iAddOrder = numbered ? 1 : 0;
    for (int k = 1; k <= n; ++k) {
        grid->SetTextMatrix(k + 1, 0, numbered ? QString::number(k) : QString());
        if (numbered && aligned) grid->SetCellAlignment(k + 1, 0, PlatformGrid::FlexAlignment(1));
    }
    grid->SetColHidden(0, !numbered);
    grid->SetColData(0, numbered ? QVariant() : QVariant(kHide));
}

// Settings row r becomes column r, and rows not shown are hidden rather than dropped. Print-table
// columns are copied from g_varPrintData; the others are filled by fillMarcColumn and given '$'
// when their spec is not blank.
void frmFlexPrtCustom::subApplyGrid(PlatformGrid* grid) {
    const int n = std::max(0, g_lngPrintRows);
    SettingsGrid* g = grdSetup;
    beginRebuild(grid);
    for (int r = 1; r < g->Rows(); ++r) {
        const int c = r;
        grid->SetTextMatrix(0, c, g->TextMatrix(r, 2));
        grid->SetTextMatrix(1, c, g->TextMatrix(r, 1));
        const int k = g->RowData(r).toInt();
        if (k != 0) {
            for (int j = 1; j <= n; ++j) grid->SetTextMatrix(j + 1, c, g_varPrintData.Text(j, k));
        } else {
            fillMarcColumn(grid, c, g->TextMatrix(r, 1));
            const QString spec = grid->TextMatrix(1, c);
            if (!spec.trimmed().isEmpty()) grid->SetTextMatrix(1, c, QStringLiteral("$") + spec);
        }
        grid->SetColHidden(c, g->TextMatrix(r, 3) == QLatin1String("0"));
        const QString sort = g->TextMatrix(r, 4);
        if (sort == QLatin1String("0") || sort == QLatin1String("1") || sort == QLatin1String("2"))
            grid->SetColSort(c, sort.toInt());
        const Qt::Alignment a = alignmentFor(g->TextMatrix(r, 5));
        // Alignment goes to every row from 1 down, so the caption row keeps its own.
        for (int row = 1; row < grid->Rows(); ++row) grid->SetCellAlignment(row, c, a);
        const int width = g->CellData(r, 0).toInt();
        if (width > 0) grid->SetColWidthTwips(c, width);
    }
    // Trims the extra column from beginRebuild; example: a caption row and 3 settings rows give 5
    // columns, cut to 4, which are the row numbers and 3 data columns.
    grid->SetCols(g->Rows());
    grid->SetAutoSizeMode(1);
    if (grid->Cols() > 1) grid->AutoSize(1, grid->Cols() - 1);
    setRowNumbers(grid, chkOrder->isChecked(), true);
    // The identity row stays in the grid for later reads but is not shown.
    grid->SetRowHidden(1, true);
    grid->SetRedraw(true);
    grid->SetHighLight(0);
}

// False when any shown row with a spec has a print-table column outside 0 to g_lngPrintCols.
bool frmFlexPrtCustom::SettingsFitPrintTable() const {
    const SettingsGrid* g = grdSetup;
    for (int r = 1; r < g->Rows(); ++r) {
        if (g->TextMatrix(r, 3) == QLatin1String("0") || g->TextMatrix(r, 1).trimmed().isEmpty()) continue;
        const int k = g->RowData(r).toInt();
        if (k < 0 || k > g_lngPrintCols) return false;
    }
    return true;
}

void frmFlexPrtCustom::subDrawGrid(PlatformGrid* grid) {
    const int n = std::max(0, g_lngPrintRows);
    SettingsGrid* g = grdSetup;
    // The check comes before beginRebuild, so a failure leaves the grid untouched.
    if (!SettingsFitPrintTable()) throw std::runtime_error("settings row beyond the print table");
    beginRebuild(grid);
    // Only shown rows with a spec become columns, packed from 1 in settings order.
    int c = 0;
    QList<int> keys;
    for (int r = 1; r < g->Rows(); ++r) {
        const QString spec = g->TextMatrix(r, 1);
        if (g->TextMatrix(r, 3) == QLatin1String("0") || spec.trimmed().isEmpty()) continue;
        ++c;
        grid->SetTextMatrix(0, c, g->TextMatrix(r, 2));
        grid->SetTextMatrix(1, c, spec);
        const int k = g->RowData(r).toInt();
        if (k != 0) {
            for (int j = 1; j <= n; ++j) grid->SetTextMatrix(j + 1, c, g_varPrintData.Text(j, k));
        } else {
            fillMarcColumn(grid, c, spec);
            grid->SetTextMatrix(1, c, QStringLiteral("$") + spec);
        }
        const QString sort = g->TextMatrix(r, 4);
        if (sort == QLatin1String("0") || sort == QLatin1String("1") || sort == QLatin1String("2")) {
            grid->SetColSort(c, sort.toInt());
            // Codes 1 and 2 become sort keys; code 0 is only stored.
            if (sort != QLatin1String("0")) keys << c;
        }
        const QString align = g->TextMatrix(r, 5);
        if (align == QLatin1String("0") || align == QLatin1String("1") || align == QLatin1String("2"))
            grid->SetColAlignment(c, alignmentFor(align));
        const int width = g->CellData(r, 0).toInt();
        if (width > 0) grid->SetColWidthTwips(c, width);
    }
    grid->SetCols(c + 1);
    for (int col = 0; col < grid->Cols(); ++col) grid->SetCellAlignment(0, col, PlatformGrid::FlexAlignment(4));
    // Several sort columns, left to right: the sort is stable, so sorting
    // by the rightmost key first leaves the leftmost deciding.
    for (int i = static_cast<int>(keys.size()) - 1; i >= 0; --i) {
        const int col = keys[i];
        const int order = grid->ColSort(col);
        // Order 2 sorts descending and any other ascending, and the stored order is set again
        // after each sort.
        grid->Sort(col, order != 2);
        grid->SetColSort(col, order);
    }
    grid->SetAutoSizeMode(1);
    if (grid->Cols() > 1) grid->AutoSize(1, grid->Cols() - 1);
    grid->SetRowHidden(1, true);
    // Numbering follows the row data of settings row 0, and the checkbox is made to match it.
    const bool numbered = g->RowData(0).toInt() == 1;
    chkOrder->setChecked(numbered);
    setRowNumbers(grid, numbered, false);
    grid->SetRedraw(true);
    grid->SetHighLight(0);
}

// ------------------------------------------------------------- buttons

void frmFlexPrtCustom::cmdOK_Click() {
    // The preview grid is rebuilt under a wait cursor, then the dialog is hidden with an accepted
    // result; being hidden, Of finds it again.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_preview) subApplyGrid(m_preview->grdOrder);
    QApplication::restoreOverrideCursor();
    hide();
    setResult(QDialog::Accepted);
}

// Hidden without changing the preview, and the result is set to rejected.
void frmFlexPrtCustom::cmdCancel_Click() {
    hide();
    setResult(QDialog::Rejected);
}
