/*
 * Sends keys to widgets the way a desktop key press arrives, each press carrying its text, and
 * uses them to check line edits. DesktopKeyText gives that text, PressDesktopKey sends a press and
 * a release carrying it, and TypeDesktopText turns characters into such presses. DesktopKeyFaults
 * drives one box through caret keys, Delete, Tab, Shift+Tab and typed characters, and adds a
 * readable message for each result that differs from the expectation. The list overload joins the
 * faults of several boxes in order.
 */
#include "desktopkeys.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

#include "testwait.h"

QString DesktopKeyText(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
        case Qt::Key_Backspace: return QStringLiteral("\b");
        case Qt::Key_Tab: return QStringLiteral("\t");
        case Qt::Key_Return:
        case Qt::Key_Enter: return QStringLiteral("\r");
        case Qt::Key_Escape: return QStringLiteral("\x1b");
        case Qt::Key_Delete: return QStringLiteral("\x7f");
        default: break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Ctrl with a letter gives the control code counted from A: Ctrl+A gives 1 and Ctrl+C
        // gives 3.
        if (modifiers & Qt::ControlModifier) return QString(QChar(static_cast<char16_t>(key - Qt::Key_A + 1)));
        // Qt::Key_A to Qt::Key_Z equal the uppercase ASCII codes, so the key value is the capital
        // letter, which is lowered when Shift is not held.
        const QChar upper(static_cast<char16_t>(key));
        return QString(modifiers & Qt::ShiftModifier ? upper : upper.toLower());
    }
    // The other printable keys, from Space (0x20) to AsciiTilde (0x7e), have key values equal to
    // their character codes.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return QString(QChar(static_cast<char16_t>(key)));
    return QString();  // arrows, Home/End, paging, Shift+Tab: no text
}

namespace {

// Names a widget in fault messages, using its class name when it has no object name.
QString describe(const QWidget* w) {
    if (!w) return QStringLiteral("nothing");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

}  // namespace

// Both calls are made before waiting; the result is WaitActive's verdict.
bool ActivateForKeys(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    return WaitActive(window);
}

void PressDesktopKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // Converted before the text lookup, so Shift+Tab carries no text, because Key_Backtab falls in
    // none of DesktopKeyText's cases.
    if (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier)) key = Qt::Key_Backtab;
    const QString text = DesktopKeyText(key, modifiers);
    QTest::sendKeyEvent(QTest::Press, widget, key, text, modifiers);
    QTest::sendKeyEvent(QTest::Release, widget, key, text, modifiers);
}

void TypeDesktopText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        // Letters go out as their uppercase key: 'a' is Key_A with no modifier and gives "a",
        // while 'A' is Key_A with Shift and gives "A".
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            const bool letter = c.isLetter();
            const auto key = static_cast<Qt::Key>(letter ? c.toUpper().unicode() : c.unicode());
            PressDesktopKey(widget, key, letter && c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        } else {
            // Characters outside printable ASCII get only a press with Key_unknown and the
            // character as text, with no release.
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

QStringList DesktopKeyFaults(QLineEdit* box, const QString& text, const QString& refused, const QString& accepted) {
    QStringList faults;
    const QString name = describe(box);
    // Run before each group of checks so an earlier check's effect does not carry into the next
    // one, leaving the caret at the end with nothing selected.
    auto reset = [&] {
        box->setFocus(Qt::OtherFocusReason);
        box->setText(text);
        box->end(false);
    };
    reset();
    // Returns a single fault at once, because no key check means anything without the focus.
    if (!box->hasFocus()) return {name + QStringLiteral(": takes no focus")};
    // The keys go where the X server sends them: to the focus widget (the
    // box, or the combo box whose edit line it is).
    QWidget* holder = QApplication::focusWidget();
    const int size = static_cast<int>(text.size());
    // Presses the key at the focus holder and compares the box's caret with the expected position.
    auto caretAfter = [&](Qt::Key key, int expected) {
        PressDesktopKey(holder, key);
        if (box->cursorPosition() != expected)
            faults << QStringLiteral("%1: %2 leaves the caret at %3, not %4")
                          .arg(name, QKeySequence(key).toString(), QString::number(box->cursorPosition()))
                          .arg(expected);
    };
    // For "abc" (size 3) the sequence expects 0, 3, 2, 3, 0, 1, 0; for empty text, Left and Right
    // clamp to 0.
    caretAfter(Qt::Key_Home, 0);
    caretAfter(Qt::Key_End, size);
    caretAfter(Qt::Key_Left, std::max(0, size - 1));
    caretAfter(Qt::Key_Right, size);
    caretAfter(Qt::Key_Home, 0);
    caretAfter(Qt::Key_Right, std::min(1, size));
    caretAfter(Qt::Key_Home, 0);

    // The caret is at 0 after the last Home, so "abc" must become "bc"; a read-only box must keep
    // "abc".
    PressDesktopKey(holder, Qt::Key_Delete);
    const QString deleted = box->isReadOnly() ? text : text.mid(1);
    if (box->text() != deleted)
        faults << QStringLiteral("%1: Delete at the start of \"%2\" leaves \"%3\"").arg(name, text, box->text());
    reset();

    PressDesktopKey(holder, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    // Tab fails when the focus stays put, disappears or leaves the box's window.
    if (next == holder || !next || next->window() != box->window()) {
        faults << QStringLiteral("%1: Tab moves the focus to %2").arg(name, describe(next));
    } else {
        // Shift+Tab is pressed on the control that now has the focus and must bring the focus back
        // to the holder.
        PressDesktopKey(next, Qt::Key_Tab, Qt::ShiftModifier);
        if (QApplication::focusWidget() != holder)
            faults << QStringLiteral("%1: Shift+Tab from %2 goes to %3")
                          .arg(name, describe(next), describe(QApplication::focusWidget()));
    }
    reset();
    // Starting again from the box, Shift+Tab must move the focus backwards to another control of
    // the same window.
    PressDesktopKey(holder, Qt::Key_Tab, Qt::ShiftModifier);
    QWidget* previous = QApplication::focusWidget();
    if (previous == holder || !previous || previous->window() != box->window())
        faults << QStringLiteral("%1: Shift+Tab moves the focus to %2").arg(name, describe(previous));

    // Each refused character is typed on its own after a reset, so one rejected character cannot
    // mask another.
    for (QChar c : refused) {
        reset();
        TypeDesktopText(holder, QString(c));
        if (box->text() != text)
            faults << QStringLiteral("%1: \"%2\" typed after \"%3\" gives \"%4\"").arg(name, QString(c), text, box->text());
    }
    if (!accepted.isEmpty()) {
        reset();
        // The accepted string is typed in one pass and must appear appended to the text.
        TypeDesktopText(holder, accepted);
        if (box->text() != text + accepted)
            faults << QStringLiteral("%1: \"%2\" typed after \"%3\" gives \"%4\"").arg(name, accepted, text, box->text());
    }
    // Leaves the box focused and holding text for the caller.
    reset();
    return faults;
}

QStringList DesktopKeyFaults(const QList<DesktopKeyCase>& cases) {
    QStringList faults;
    for (const DesktopKeyCase& c : cases) faults << DesktopKeyFaults(c.box, c.text, c.refused, c.accepted);
    return faults;
}
