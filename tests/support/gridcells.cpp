#include "gridcells.h"

#include <QFontMetrics>
#include <QStyle>

#include "PlatformGrid.h"

QStringList CutCells(const PlatformGrid* grid, const QList<int>& cols) {
    QStringList cut;
    // The room the grid's cells keep round their text: the style's text
    // margin on each side and the grid line.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    for (int row = grid->FixedRows(); row < grid->Rows(); ++row) {
        if (grid->RowHidden(row)) continue;
        for (int col : cols) {
            if (grid->ColHidden(col)) continue;
            const QString text = grid->TextMatrix(row, col);
            if (text.isEmpty() || text.contains(QLatin1Char('\n'))) continue;
            const int needed = QFontMetrics(grid->CellFont(row, col)).horizontalAdvance(text);
            if (needed > grid->ColWidth(col) - margin)
                cut << QStringLiteral("%1,%2:%3").arg(row).arg(col).arg(text);
        }
    }
    return cut;
}
