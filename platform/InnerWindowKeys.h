#pragma once
// A window's own Alt keys come first.
//
// The work windows live inside the main window (its work area), and the
// toolkit counts every letter shortcut of the main window, its menu bar's
// Alt letters included, as belonging to the same window as the buttons of
// the work window that has the focus. A button's Alt+S and the menu bar's
// Alt+S of "统计查询(S)" are then one key for two things: the toolkit does
// neither (it moves the focus between them, or opens the menu), and the
// worker on the 申请清单 page who presses Alt+S for its 查询(S) gets the main
// menu. Letters on buttons of pages lying under the page in front, which the
// worker cannot see, take part as well; and the buttons of a window's own
// toolbar (the log windows' 查询(S)) carry their letter in the caption only,
// where the toolkit makes no key of it.
//
// Installed once for the application, this decides every Alt+letter key
// (Alt+digit too) before the toolkit's shortcuts do:
// 1. The inner window with the focus (a work window of the work area, else
//    the window with the focus: a dialog, an owned window) first: a letter
//    that one of its buttons, menus, tabs or labels carries, where the
//    worker sees it (shown, enabled, not under a page in front), is pressed
//    there: the button clicked, the menu opened, the tab chosen, the label's
//    box given the focus. Two of them with one letter: the focus goes to
//    the next of them, as the toolkit does with a letter used twice.
// 2. Else the letter of the main window's own menus (outside its work
//    windows): that menu opens, wherever in the main window the focus is.
// 3. Else a letter carried only where the worker cannot see it (under a page
//    in front) does nothing.
// 4. Any other key is left to the toolkit.

// Installs the decision above for the whole application (off: removes it).
// Calling it again does nothing.
void PutInnerWindowKeysFirst(bool on = true);
