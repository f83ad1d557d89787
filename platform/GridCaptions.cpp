#include "GridCaptions.h"

#include <QFontMetrics>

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
