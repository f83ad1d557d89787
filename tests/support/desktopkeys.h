#pragma once
// Keys pressed as a worker presses them on the X server. Each press carries
// the text the server gives the key (Tab "\t", Delete "\x7f", Ctrl+C
// "\x03"), which QTest's own clicks leave out, and meets the window's
// shortcuts first. And the keys every text box answers as on any desktop,
// whatever key filter its window puts on the box.
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

class QLineEdit;
class QWidget;

// The text the X server gives a key press: "\t" for Tab, "\x7f" for
// Delete, "\x03" for Ctrl+C, the character for a character key, none for
// the arrows, Home/End, paging and Shift+Tab.
QString DesktopKeyText(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Brings the window to the front and makes it the active one, as the worker
// has it while typing into it; false when it never becomes active.
bool ActivateForKeys(QWidget* window);
// Presses and releases the key on the widget. Qt::Key_Tab with Shift
// arrives as Qt::Key_Backtab, as the server gives it.
void PressDesktopKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types the text's characters one by one (a character outside ASCII
// arrives as an input method gives it: text with no key of its own).
void TypeDesktopText(QWidget* widget, const QString& text);

// What a box does wrong with the keys that type no character, the box
// holding `text`: Home, End and the arrows move the caret, Delete deletes
// the character after it (nothing in a read-only box), Tab moves the focus
// on to another control of the window and Shift+Tab from there back, and
// Shift+Tab leaves backwards. Then the key filter still holds: each of
// `refused` typed at the end leaves the text as it was, `accepted` typed at
// the end is added. The box's window must be the active one. The box is left
// with the focus, holding `text`. Empty: no fault.
QStringList DesktopKeyFaults(QLineEdit* box, const QString& text, const QString& refused = QString(),
                             const QString& accepted = QString());

// A box, the text it holds, and what its key filter makes of characters
// typed at the end of that text (see DesktopKeyFaults).
struct DesktopKeyCase {
    QLineEdit* box;
    QString text;
    QString refused;
    QString accepted;
};
// The faults of every case, in order.
QStringList DesktopKeyFaults(const QList<DesktopKeyCase>& cases);
