#include "PrintTable.h"

#include "CommandRegistry.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "PlatformGrid.h"
#include "frmFlexPrint.h"

PrintTable g_varPrintData;
int g_lngPrintCols = 0;
int g_lngPrintRows = 0;

void PrintTable::Redim(int lastRow, int lastCol) {
    m_cells.clear();
    if (lastRow < 0 || lastCol < 0) {
        m_lastRow = m_lastCol = -1;
        return;
    }
    m_lastRow = lastRow;
    m_lastCol = lastCol;
    m_cells.resize(static_cast<qsizetype>(lastRow + 1) * (lastCol + 1));
}

void PrintTable::Clear() { Redim(-1, -1); }

QVariant PrintTable::Cell(int row, int col) const {
    if (!Contains(row, col)) return QVariant();
    return m_cells[static_cast<qsizetype>(row) * (m_lastCol + 1) + col];
}

QString PrintTable::Text(int row, int col) const {
    if (!Contains(row, col)) return QString();
    return m_cells[static_cast<qsizetype>(row) * (m_lastCol + 1) + col].toString();
}

bool PrintTable::SetCell(int row, int col, const QVariant& value) {
    if (!Contains(row, col)) return false;
    m_cells[static_cast<qsizetype>(row) * (m_lastCol + 1) + col] = value;
    return true;
}

QWidget* FlexPrintPreview(QWidget* owner) { return LoadRegisteredWindow(QStringLiteral("frmFlexPrint"), owner); }

void FlexPrintSetInfo(QWidget* preview, int index, const QString& text) {
    if (auto* w = qobject_cast<frmFlexPrint*>(preview)) w->SetInfoText(index, text);
}

PlatformGrid* FlexPrintGrid(QWidget* preview) {
    auto* w = qobject_cast<frmFlexPrint*>(preview);
    if (!w) return nullptr;
    w->EnsureLoaded();
    return w->grdOrder;
}

void FlexPrintShowModal(QWidget* preview) {
    if (auto* w = qobject_cast<frmFlexPrint*>(preview)) w->ShowModal();
}

void ResetPrintTable() {
    g_varPrintData.Clear();
    g_lngPrintCols = 0;
    g_lngPrintRows = 0;
}

void FillPrintTable(const QStringList& captions, const QVector<QStringList>& lines) {
    g_lngPrintRows = static_cast<int>(lines.size());
    g_lngPrintCols = static_cast<int>(captions.size());
    g_varPrintData.Redim(g_lngPrintRows, g_lngPrintCols);
    for (int c = 0; c < captions.size(); ++c) g_varPrintData.SetCell(0, c + 1, captions.at(c));
    for (int r = 1; r <= g_lngPrintRows; ++r) {
        const QStringList& line = lines.at(r - 1);
        for (int c = 0; c <= g_lngPrintCols && c < line.size(); ++c) g_varPrintData.SetCell(r, c, line.at(c));
    }
}

void FillPrintTableFromGrid(const PlatformGrid* grid, const QStringList& captions, const QVector<int>& gridCols,
                            const std::function<QString(int row)>& recordOfRow) {
    QVector<QStringList> lines(grid->MaxRows());
    for (int r = 1; r <= lines.size(); ++r) {
        QStringList& line = lines[r - 1];
        line.reserve(gridCols.size() + 1);
        line << recordOfRow(r);
        for (int col : gridCols) line << grid->GetText(col, r);
    }
    FillPrintTable(captions, lines);
}

void FlexPrintShowList(QWidget* owner, const QString& app, const QStringList& info) {
    QWidget* preview = FlexPrintPreview(owner);
    if (!preview) {
        LIB_ShowMsg(QStringLiteral("E打印预览窗口不可用。"));
        return;
    }
    SetWindowValue(preview, "m_iSimplePrint", 0);
    SetWindowValue(preview, "m_strApp", app);
    for (int i = 0; i < info.size(); ++i) FlexPrintSetInfo(preview, i, info.at(i));
    FlexPrintShowModal(preview);
}

QString FlexPrintClosingLine() {
    return QStringLiteral("制表日期：") + LIB_GetSysValue(1).toString() + QStringLiteral("  经手人：") +
           LIB_GetSysValue(4).toString();
}
