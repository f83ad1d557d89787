#pragma once
// What a grid shows of its texts, for tests of lists that must not cut them.
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

class PlatformGrid;
class QScrollBar;
class QTreeView;

// The cells of the given grid columns whose texts the grid cannot show whole
// in their column (it would cut them with "…"), as "row,col:text"; the
// shown data rows only, one-line texts only. An empty list: every text whole.
QStringList CutCells(const PlatformGrid* grid, const QList<int>& cols);

// The items of a tree or list in columns whose texts the view cannot show
// whole in their columns, as "row,col:text": the top-level rows shown in the
// view's visible area, one-line texts only. An empty list: every text whole.
QStringList CutItems(const QTreeView* view);

// Whether the caption of grid column col shows whole beside the sort arrow
// that is on it: the room the style leaves the caption's text in its section
// with the arrow drawn holds the text. The failure says the room it had.
testing::AssertionResult CaptionWholeBesideSortArrow(const PlatformGrid* grid, int col);

// Whether grid row `row` (whole-grid numbering) lies wholly within the
// height of the grid's viewport as the grid now lays its rows out; the
// failure says where it lies and which rows are on the screen.
testing::AssertionResult RowWhollyShown(const PlatformGrid* grid, int row);

// The scroll bar's thumb pressed with the mouse, dragged past the bar's far
// end and let go there, as a worker drags it to the end of a list.
void DragThumbPastTheEnd(QScrollBar* bar);
