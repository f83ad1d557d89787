#pragma once
// Grid, font and input helpers that windows call on their controls: the
// user's standard font, a grid turned into a one-cell input box, text boxes
// held to a number of GBK bytes, key filters by mask for numbers and dates,
// and column widths fitted to their texts. They keep no state.
//
// Key codes are the character codes a key press types (Backspace 8, Enter
// 13); a filter answers the code to let the key through or 0 to drop it.
#include <QString>

class QKeyEvent;
class QLineEdit;
class QWidget;
class PlatformGrid;

// The control takes the standard font: g_strFontName, g_strFontSize points,
// g_blnFontBold.
void LIB_SetStdFont(QWidget* control);

// Makes the grid a one-cell input box: only cell (1, 1) shows, it fills the
// grid, edits by keyboard and mouse, and takes at most g_intMaxSearchWidth
// characters.
void LIB_InitEditGrid(PlatformGrid* grid);

// For a text box's change: clears the selection (the caret stays) and cuts
// the text to maxBytes GBK bytes.
void LIB_TextLimitChange(QLineEdit* box, int maxBytes);
// For a key press: 0 when the key is not Backspace and the box already has
// exactly maxLength characters; otherwise the key code.
int LIB_TextLimitKey(QLineEdit* box, int keyCode, int maxLength);
// Cuts the box's text to the characters that fit in maxBytes GBK bytes (no
// half character, no trailing blanks) and puts the caret at its end.
void LIB_TextLimitBytes(QLineEdit* box, int maxBytes);
// How many leading characters of the text fit in maxBytes GBK bytes, less
// the blanks that would end the cut text.
int LIB_CharsInBytes(const QString& text, int maxBytes);

// Key filter by mask: "####.##" style number masks, "####-##-##" dates and
// "####-##" months. Answers the key code, or 0 to drop the key.
int LIB_MaskKeyPress(QLineEdit* box, int keyCode, const QString& mask);

// Fits the widths of the grid's columns firstCol..lastCol (lastCol 0: the
// grid's last column) to their longest texts.
void LIB_AutoFitCols(PlatformGrid* grid, int firstCol, int lastCol);

// The character code a key press types, as the filters above take it:
// Backspace 8, Enter 13, Escape 27, else the first character typed. 0 for a
// key that types no character: Tab and Shift+Tab, Delete, the arrows,
// Home/End, paging and the Ctrl commands (copy, paste, select all). Those
// are the box's and the window's own; a window passes them on without
// asking its key filter, so they work in every box as on any desktop.
int LIB_KeyCodeOf(const QKeyEvent* event);
