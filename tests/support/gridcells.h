#pragma once
// What a grid shows of its texts, for tests of lists that must not cut them.
#include <QList>
#include <QStringList>

class PlatformGrid;
class QTreeView;

// The cells of the given grid columns whose texts the grid cannot show whole
// in their column (it would cut them with "…"), as "row,col:text"; the
// shown data rows only, one-line texts only. An empty list: every text whole.
QStringList CutCells(const PlatformGrid* grid, const QList<int>& cols);

// The items of a tree or list in columns whose texts the view cannot show
// whole in their columns, as "row,col:text": the top-level rows shown in the
// view's visible area, one-line texts only. An empty list: every text whole.
QStringList CutItems(const QTreeView* view);
