#pragma once
// A cell whose text does not fit its column (the grid cuts it with "…")
// shows its whole text as a tool tip when the pointer rests on it, so that a
// long title or remark kept to its column's width can still be read whole.
class PlatformGrid;
class QString;

// Hooks the grid for its life (every grid does so when it is made).
void ShowCutTextsAsTips(PlatformGrid* grid);

// The tool tip of a cell: its whole text when the grid cannot show it in
// its column's width, else empty (also for captions and many-line texts).
QString CutCellTip(const PlatformGrid* grid, int row, int col);

// Whether the grid cannot show the cell's text whole in its column.
bool CellTextCut(const PlatformGrid* grid, int row, int col);
