#include "GridCaptions.h"

#include <QFontMetrics>

#include "PlatformGrid.h"

void KeepCaptionsWhole(PlatformGrid* grid, const QFont& font) {
    if (!grid || grid->FixedRows() < 1) return;
    const QFontMetrics fm(font);
    for (int col = grid->FixedCols(); col < grid->Cols(); ++col) {
        if (grid->ColHidden(col)) continue;
        const int caption = fm.horizontalAdvance(grid->TextMatrix(0, col)) + 12;
        if (grid->ColWidth(col) < caption) grid->SetColWidth(col, caption);
    }
}
