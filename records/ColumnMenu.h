#pragma once
// The column chooser of the information windows (books and readers): the
// top-left cell of a list opens a menu of its captioned columns, each item
// checked while its column shows; choosing one hides or shows that column.
// The window keeps the menu and its items (item 0 is the design-time item,
// always hidden; item 1 stays between showings) and calls these routines.
#include <QString>
#include <QVector>
#include <functional>

class QAction;
class QMenu;
class PlatformGrid;

// Items 1.. take the captions of grid's captioned columns in order, checked
// when the column shows; items are added as needed (checkable, named
// itemName followed by their index, choosing one calls onChoose(index) with
// the mark as it was), those left over are hidden, item 0 too.
void FillColumnMenu(QMenu* menu, QVector<QAction*>& items, PlatformGrid* grid,
                    const std::function<void(int)>& onChoose);
// Removes the items added for a showing (keeps items 0 and 1).
void ClearColumnMenu(QMenu* menu, QVector<QAction*>& items);
// A chosen item: its mark turns over and the column carrying its caption
// hides or shows again (nothing for item 0, an unknown index or no grid).
void ChooseColumnMenuItem(const QVector<QAction*>& items, int index, PlatformGrid* grid);
// The last column of grid whose caption is caption; 0 when none.
int ColumnByCaption(PlatformGrid* grid, const QString& caption);
