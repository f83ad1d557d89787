#pragma once
// Grid, font and input helpers that windows call on their controls: the
// user's standard font, a grid turned into a one-cell input box, text boxes
// held to a number of GBK bytes, key filters by mask for numbers and dates,
// and column widths fitted to their texts. They keep no state.
//
// Key codes are the character codes a key press types (Backspace 8, Enter
// 13); a filter answers the code to let the key through or 0 to drop it.
#include <QString>

#include <functional>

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
// The same filter on a text and its caret (0-based) instead of a box.
int LIB_MaskKeyCode(const QString& text, int caret, int keyCode, const QString& mask);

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

// ---- Text put into a box without typing it
//
// A box's key rule filters keys only; a paste (Ctrl+V, Shift+Insert, the
// box's menu, the middle button), a drop and an input method's entry would
// pass by it. LIB_HoldToKeyRule holds them all to the rule the keys meet:
//  - a paste or drop is taken whole or not at all: the text is typed
//    through the rule character by character, at the caret in place of the
//    selection (a drop where it falls), and one character that typing would
//    not let through refuses all of it; a refused paste names the box and
//    its rule to the worker, a refused drop shows the "no" pointer. Blanks
//    and line ends around the pasted text are no part of it. The box's text
//    stays as it was, so nothing else entered is lost;
//  - an input method's entry is typing: each character meets the rule as a
//    key would, and the ones the rule drops are dropped silently.
// A read-only box takes none of these, as Qt has it.

// What typing one character does in a box under its rule: the text and the
// caret (0-based) before the key are changed to what the key leaves; false
// when the rule drops the key (text and caret then as they were).
using LIB_TypeKey = std::function<bool(QString& text, int& caret, QChar key)>;

struct LIB_KeyRule {
    LIB_TypeKey type;
    // The rule in the worker's words, for the message of a refused paste
    // ("只能输入数字").
    QString says;
    // Where the box reads more forms of a value than can be typed (a date
    // "2025/3/1" read as 2025-03-01), the form typing gives for a pasted
    // text; unset or a text it does not read: the text as pasted.
    std::function<QString(const QString&)> pasteForm;
};

// The rule of LIB_MaskKeyPress with the mask.
LIB_KeyRule LIB_MaskKeyRule(const QString& mask);
// The rule of LIB_TextLimitKey with maxLength characters, with the text cut
// to maxBytes GBK bytes after each change (LIB_TextLimitChange): a
// character that would be cut counts as dropped.
LIB_KeyRule LIB_TextLimitKeyRule(int maxLength, int maxBytes);
// Digits 0 to 9 only.
LIB_KeyRule LIB_DigitsKeyRule();

// Types the text through the rule at the caret. True, with text and caret
// as typing leaves them, when every character passes; false (text and caret
// unchanged) when the rule drops one.
bool LIB_TypeThrough(const LIB_KeyRule& rule, QString& text, int& caret, const QString& typed);

// Holds what is put into the box without typing to the rule (see above).
// fieldName names the box in the message ("正常借期"). For the edit line of a
// combo box the combo box is held as well: it receives the keys. A second
// call for the same box changes nothing.
void LIB_HoldToKeyRule(QLineEdit* box, const QString& fieldName, const LIB_KeyRule& rule);
