#pragma once
// Every window the client opens by name appears whole: at least the size it
// was designed at, and the screen's available area when it opens maximised.
//
// Why a guard of its own: a window whose client area has no size hint (a
// plain panel the window lays out by hand, as the print preview's page is)
// is given a width or height of 0 by the toolkit's first adjustSize(), and a
// window of zero size is never mapped by the window system: the worker sees
// nothing while the caller waits in the window's modal loop. Nor does a
// bare X server (no window manager: kiosk desks, test displays) maximise a
// window that asks for it; the window keeps whatever size it had.
//
// The command registry guards every window it creates; a window that is not
// opened by name (the main window) guards itself.
#include <QRect>
#include <QSize>

class QWidget;

// Declares the size a window was designed at, in twips, for a window whose
// constructor does not size it (its layout or its own resize handler places
// the controls).
void SetDesignSize(QWidget* window, int widthTwips, int heightTwips);

// The window's design size in pixels: the declared one; else the size its
// constructor gave it; else what its layout asks for. Empty when none of
// these says anything.
QSize DesignSize(const QWidget* window);

// The available area (without task bars and docks) of the screen the window
// is on, or of the primary screen.
QRect AvailableGeometry(const QWidget* window);

// Gives the window its design size as its minimum (never more than the
// screen's available area) and watches its showing: shown maximised it
// gets the screen's available area, and it is never shown collapsed.
// Calling it again on the same window does nothing.
void GuardWindowSize(QWidget* window);

// Keeps every top-level window of the application on the screen, however it
// is opened: at each showing, a window (its frame included, where a window
// manager draws one) larger than the screen's available area is made as
// large as the area, its minimum size no larger, and a window lying partly
// outside the area is moved inside it; a window shown maximised gets a
// restored size that fits as well. The contents of a window made smaller
// than it was designed lay themselves out anew in the smaller size (their
// layout or their window's resize handler). Installed once at start-up
// (off: removed again).
void KeepWindowsOnScreen(bool on = true);

// The largest size a window's client area may have on the screen it is on:
// the available area less the frame a window manager draws round it (the
// window's own frame once known, else that of another shown window).
QSize LargestClientSize(const QWidget* window);

// The size an inner window needs for every control it places at a fixed
// spot (boxes, buttons, lists of choices, labels) to lie inside it: the far
// edges of those controls and a margin as wide as the one left of them.
// Hidden controls count (a page brought forward shows them). Controls in a
// scroll area of their own (grid cells, a panel that scrolls) and on a
// command bar are reached otherwise and left out. Empty when the window
// places none.
QSize ReachableSize(const QWidget* window);

// Keeps an inner window of the main window's work area, and its frame
// there, at least as large as ReachableSize whenever its controls reach past
// its edges (checked at each showing and resizing, once the window has
// placed them): on a screen too small for it the work area scrolls to its
// far controls (the area shows scroll bars as needed) instead of cutting
// them off. Controls the window places by its own size never grow it.
void KeepInnerWindowReachable(QWidget* window, QWidget* frame);

