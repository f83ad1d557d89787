#pragma once
// Trees and report lists show their items in columns as wide as the view,
// which cuts a long name ("…") however wide the window is. Hooked views
// keep every column as wide as its widest item text, the last one at least
// the rest of the view (so a chosen row stays marked across the view); a
// horizontal scroll bar shows the rest when the texts are wider than the
// view.
class QTreeView;

// Hooks the view for its life: the widths follow new, changed, expanded
// and collapsed items and the view's size.
void KeepItemTextsWhole(QTreeView* view);
