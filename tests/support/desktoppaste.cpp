/*
 * Pastes text into a line edit in several ways and checks what the box makes of it. PasteIntoBox
 * requires the box, or the combo box whose edit line it is, to hold the focus. It then puts the
 * text on the clipboard and presses Ctrl+V or Shift+Insert, clicks the paste item of the context
 * menu, or sends a drag-and-drop sequence, and returns an empty string or what went wrong.
 * DesktopPasteFaults resets the box before each way in kEveryPasteWay and compares the resulting
 * text with the expected text. When a MessageResponder is current, it also counts the message
 * boxes each paste shows.
 */
#include "desktoppaste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "desktopkeys.h"
#include "msgbox.h"

// Used in fault messages; the trailing return covers values outside the enumeration.
QString PasteWayName(PasteWay way) {
    switch (way) {
        case PasteWay::CtrlV: return QStringLiteral("Ctrl+V");
        case PasteWay::ShiftInsert: return QStringLiteral("Shift+Insert");
        case PasteWay::Menu: return QStringLiteral("the menu's paste");
        case PasteWay::Drop: return QStringLiteral("a drop");
    }
    return QString();
}

namespace {

// A box without an object name is reported by its parent's name.
QString boxName(const QLineEdit* box) {
    const QWidget* named = box;
    if (box->objectName().isEmpty() && box->parentWidget()) named = box->parentWidget();
    return named->objectName();
}

QString pasteByMenu(QLineEdit* box) {
    const QPoint at(box->width() / 2, box->height() / 2);
    // The right button, and the menu request the window makes of it (the
    // test's mouse goes to the widget, past the window that would make it).
    QTest::mouseClick(box, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &request);
    // The menu opened by the request is found as the active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return QStringLiteral("the right button opens no menu");
    QAction* paste = nullptr;
    for (QAction* a : menu->actions()) {
        // Mnemonic ampersands are removed before matching, and the last matching action in the
        // menu is the one used.
        const QString text = a->text().remove(QLatin1Char('&'));
        if (text.startsWith(QLatin1String("Paste")) || text.startsWith(QStringLiteral("粘贴"))) paste = a;
    }
    if (!paste) {
        menu->close();
        return QStringLiteral("the menu has no paste item");
    }
    if (!paste->isEnabled()) {
        menu->close();
        return QStringLiteral("the menu's paste item is disabled");
    }
    // Clicks the centre of the item; a menu that is still the active popup afterwards means the
    // click did nothing.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(paste).center());
    if (QApplication::activePopupWidget() == menu) {
        menu->close();
        return QStringLiteral("the click on the paste item leaves the menu open");
    }
    return QString();
}

void drop(QLineEdit* box, const QString& pasted) {
    // Painted as the worker sees it before the drop: where a point falls in
    // the text follows the box's last painting.
    box->repaint();
    QMimeData data;
    data.setText(pasted);
    // The end of the text, whatever the box's alignment.
    const QPoint at(box->width() - 2, box->height() / 2);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    // The drop is sent only when both the enter and the move were accepted; otherwise a leave
    // event ends the drag so the box is not left in a drag state.
    if (enter.isAccepted()) {
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
        if (move.isAccepted()) {
            QDropEvent dropped(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &dropped);
            return;
        }
    }
    QDragLeaveEvent leave;
    QApplication::sendEvent(box, &leave);
}

}  // namespace

QString PasteIntoBox(QLineEdit* box, const QString& pasted, PasteWay way) {
    // A combo box that holds the focus counts when the box is its line edit.
    QWidget* holder = QApplication::focusWidget();
    if (holder != box && !(holder && qobject_cast<QComboBox*>(holder) &&
                           static_cast<QComboBox*>(holder)->lineEdit() == box))
        return QStringLiteral("the box does not have the focus");
    switch (way) {
        case PasteWay::CtrlV:
            // The clipboard is filled before the key press, which pastes from it.
            QGuiApplication::clipboard()->setText(pasted);
            PressDesktopKey(holder, Qt::Key_V, Qt::ControlModifier);
            break;
        case PasteWay::ShiftInsert:
            QGuiApplication::clipboard()->setText(pasted);
            PressDesktopKey(holder, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case PasteWay::Menu:
            QGuiApplication::clipboard()->setText(pasted);
            return pasteByMenu(box);
        // A drop uses no clipboard and reports no fault of its own; its effect shows only in the
        // box's text.
        case PasteWay::Drop: drop(box, pasted); break;
    }
    return QString();
}

QStringList DesktopPasteFaults(QLineEdit* box, const QString& text, const QString& pasted, const QString& expected) {
    QStringList faults;
    const QString name = boxName(box);
    MessageResponder* boxes = MessageResponder::current();
    auto reset = [&] {
        box->setFocus(Qt::OtherFocusReason);
        box->setText(text);
        box->end(false);
    };
    for (PasteWay way : kEveryPasteWay) {
        reset();
        // The count is taken before the paste, so only messages shown by this paste are counted.
        const int shownBefore = boxes ? boxes->count() : 0;
        QString fault = PasteIntoBox(box, pasted, way);
        // A locked box's menu has no paste item at all: nothing to click.
        if (box->isReadOnly() && fault == QLatin1String("the menu has no paste item")) fault.clear();
        const QString how = QStringLiteral("%1: \"%2\" pasted after \"%3\" by %4").arg(name, pasted, text, PasteWayName(way));
        if (!fault.isEmpty()) {
            faults << how + QStringLiteral(": ") + fault;
            // Text and message checks are skipped for a way that could not be carried out.
            continue;
        }
        if (box->text() != expected)
            faults << how + QStringLiteral(" gives \"%1\", not \"%2\"").arg(box->text(), expected);
        // A locked box takes nothing, and says nothing, as any locked box.
        const bool refused = expected == text && !pasted.trimmed().isEmpty() && !box->isReadOnly();
        // Example: with text "12", pasted "x" and expected "12" in an editable box, Ctrl+V,
        // Shift+Insert and the menu must each show one message, while a drop must show none.
        const int wanted = refused && way != PasteWay::Drop ? 1 : 0;
        // Without a responder, shown equals wanted, so the message check cannot fail.
        const int shown = boxes ? boxes->count() - shownBefore : wanted;
        if (shown != wanted)
            faults << how + QStringLiteral(" shows %1 message(s), not %2: %3")
                                .arg(shown)
                                .arg(wanted)
                                .arg(boxes->texts().mid(shownBefore).join(QLatin1Char('/')));
    }
    // Leaves the box focused and holding text after the last way.
    reset();
    return faults;
}

QStringList DesktopPasteFaults(const QList<DesktopPasteCase>& cases) {
    QStringList faults;
    // Joins the faults of all cases in order.
    for (const DesktopPasteCase& c : cases) faults << DesktopPasteFaults(c.box, c.text, c.pasted, c.expected);
    return faults;
}
