#pragma once
// What a one-line box (a line editor, or a read-only text box kept to one
// line) shows of its text. A box holding an identifier, a number, a date or
// an amount is made wide enough for its value; a box of free text (an
// address, a remark) keeps its width and shows its whole text as its tool
// tip when the text does not fit.
class QString;
class QWidget;

// Whether the box cannot show its whole text in its width (an empty text,
// a box of many lines that wraps, or a widget that is no text box: false).
bool BoxTextCut(const QWidget* box);

// The width the box needs to show its whole text (its frame and margins
// included); 0 for a widget that is no one-line text box.
int BoxTextWidth(const QWidget* box);

// A box of free text: keeps its width and shows its whole text as its tool
// tip whenever the text does not fit (hooked for the box's life).
void MarkFreeTextBox(QWidget* box);
bool IsFreeTextBox(const QWidget* box);
// The tip such a box shows now: its whole text when cut, else empty (and
// empty for a box of a value, which offers none).
QString BoxTextTip(const QWidget* box);

// A box of a value: at least as wide as its text (its minimum width grows;
// never shrinks). Free-text boxes keep their width.
void KeepBoxTextWhole(QWidget* box);
