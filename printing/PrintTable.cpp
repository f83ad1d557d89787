#include "PrintTable.h"

#include "CommandRegistry.h"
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
