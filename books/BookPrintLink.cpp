/*
 * Keeps the shared print table that the list preview prints, filled column by column from a
 * loader's table, and opens that preview modally.
 */
#include "BookPrintLink.h"

#include <QWidget>

#include "CommandRegistry.h"
#include "LibMsg.h"
#include "PrintTable.h"

void StorePrintTable(const QVector<QVector<QString>>& table) {
    // Counts are kept as highest indexes: three columns of five cells give cols 2 and rows 4, and
    // an empty table or empty first column resets the print table instead.
    const int cols = static_cast<int>(table.size()) - 1;
    const int rows = table.isEmpty() ? -1 : static_cast<int>(table[0].size()) - 1;
    if (cols < 0 || rows < 0) {
        ResetPrintTable();
        return;
    }
    g_varPrintData.Redim(rows, cols);
    for (int c = 0; c <= cols; ++c)
        for (int r = 0; r <= rows && r < table[c].size(); ++r) g_varPrintData.SetCell(r, c, table[c][r]);
    g_lngPrintCols = cols;
    g_lngPrintRows = rows;
}

QString PrintTableText(int row, int col) { return g_varPrintData.Text(row, col); }

void ShowListPreview(QWidget* owner, const QString& app, int simplePrint, const QStringList& info) {
    QWidget* w = FlexPrintPreview(owner);
    if (!w) {
        LIB_ShowMsg(kMsgNotAvailable);
        return;
    }
    SetWindowValue(w, "m_iSimplePrint", simplePrint);
    SetWindowValue(w, "m_strApp", app);
    // info.value gives an empty string past the end, so missing information lines come through
    // blank.
    for (int i = 0; i < 7; ++i) FlexPrintSetInfo(w, i, info.value(i));
    FlexPrintShowModal(w);
}
