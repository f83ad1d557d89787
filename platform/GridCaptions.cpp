#include "GridCaptions.h"

#include <QFontMetrics>

#include <algorithm>

#include "PlatformGrid.h"

namespace {

// The room a cell's text needs besides its own width (margins, grid line).
constexpr int kCellPadding = 12;

// Widens the shown data columns whose caption passes wanted to the width
// needed answers for it.
template <typename Needed>
void widenColumns(PlatformGrid* grid, Needed needed) {
    if (!grid || grid->FixedRows() < 1) return;
    for (int col = grid->FixedCols(); col < grid->Cols(); ++col) {
        if (grid->ColHidden(col)) continue;
        const int width = needed(grid->TextMatrix(0, col));
        if (grid->ColWidth(col) < width) grid->SetColWidth(col, width);
    }
}

}  // namespace

void KeepCaptionsWhole(PlatformGrid* grid, const QFont& font) {
    const QFontMetrics fm(font);
    widenColumns(grid, [&fm](const QString& caption) { return fm.horizontalAdvance(caption) + kCellPadding; });
}

void KeepDateTimesWhole(PlatformGrid* grid, const QFont& font) {
    const QFontMetrics fm(font);
    const int dateTime = fm.horizontalAdvance(QStringLiteral("2026-12-12 23:59:59")) + kCellPadding;
    widenColumns(grid, [dateTime](const QString& caption) {
        const bool when = caption.contains(QStringLiteral("日期")) || caption.contains(QStringLiteral("时间"));
        return when ? dateTime : 0;
    });
}

namespace {

int widthCap(const PlatformGrid* grid, int maxChars) {
    return grid->fontMetrics().horizontalAdvance(QString(maxChars, QLatin1Char('0'))) + kCellPadding;
}

}  // namespace

void KeepCellsWhole(PlatformGrid* grid, int maxChars) {
    if (!grid) return;
    const int cap = widthCap(grid, maxChars);
    QVector<int> cols;
    for (int col = grid->FixedCols(); col < grid->Cols(); ++col)
        if (!grid->ColHidden(col)) cols << col;
    // The grid's measure holds 8 pixels of cell margins: texts of the cap
    // less the padding are all the cap wants.
    const QVector<int> widths = grid->MaxTextColWidths(cols, cap - kCellPadding + 8);
    for (int k = 0; k < cols.size(); ++k) {
        const int width = std::min(cap, widths[k] - 8 + kCellPadding);
        if (grid->ColWidth(cols[k]) < width) grid->SetColWidth(cols[k], width);
    }
}

void KeepRowWhole(PlatformGrid* grid, int row, int maxChars) {
    if (!grid || row < 0 || row >= grid->Rows()) return;
    const int cap = widthCap(grid, maxChars);
    const QFontMetrics fm = grid->fontMetrics();
    for (int col = grid->FixedCols(); col < grid->Cols(); ++col) {
        if (grid->ColHidden(col)) continue;
        const QString text = grid->TextMatrix(row, col);
        if (text.isEmpty() || text.contains(QLatin1Char('\n'))) continue;
        const int width = std::min(cap, fm.horizontalAdvance(text) + kCellPadding);
        if (grid->ColWidth(col) < width) grid->SetColWidth(col, width);
    }
}
