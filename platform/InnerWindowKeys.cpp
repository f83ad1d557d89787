#include "InnerWindowKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>

#include <functional>

namespace {

// One control carrying a letter: a button, a label (its box takes the
// focus), an item of a menu bar, a tab of a tab bar.
struct Carrier {
    QPointer<QWidget> widget;
    QPointer<QAction> item;  // of a menu bar
    int tab = -1;            // of a tab bar
};

// Alt with a letter or a digit, and nothing else held: the key of a
// caption's underlined character.
bool altLetter(const QKeyEvent* k, QKeySequence& key) {
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
    const int code = k->key();
    if (!((code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9))) return false;
    key = QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(code)));
    return true;
}

bool carries(const QString& caption, const QKeySequence& key) {
    return !caption.isEmpty() && QKeySequence::mnemonic(caption) == key;
}

// Whether the worker sees w, inside root: shown, and neither it nor what it
// lies in is under a filled sibling in front of it that covers it (the
// pages of a window that stacks its pages and brings one to the front).
bool seen(const QWidget* w, const QWidget* root) {
    if (!w->isVisible()) return false;
    for (const QWidget* a = w; a && a != root && !a->isWindow(); a = a->parentWidget()) {
        const QWidget* parent = a->parentWidget();
        if (!parent) break;
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(a)) + 1; i > 0 && i < siblings.size(); ++i) {
            const auto* s = qobject_cast<const QWidget*>(siblings[i]);
            if (!s || s->isWindow() || !s->isVisible()) continue;
            const bool filled = s->autoFillBackground() || s->testAttribute(Qt::WA_OpaquePaintEvent);
            if (filled && s->geometry().contains(a->geometry())) return false;
        }
    }
    return true;
}

// Whether w lies in a work window of the work area below top.
bool inWorkWindow(const QWidget* w, const QWidget* top) {
    for (const QWidget* a = w; a && a != top; a = a->parentWidget())
        if (qobject_cast<const QMdiSubWindow*>(a)) return true;
    return false;
}

// The controls of root that carry the key: those the worker sees, and
// whether some carry it unseen. Controls of other windows (owned windows
// are children of their owner) are not root's; with outsideWork, neither
// are those of the work windows in root.
void collect(QWidget* root, const QKeySequence& key, bool outsideWork, QList<Carrier>& shown, bool& unseen) {
    const QWidget* top = root->window();
    auto consider = [&](QWidget* w, const Carrier& c, bool enabled) {
        if (!enabled) return;
        if (seen(w, root)) shown << c;
        else if (w->isVisible()) unseen = true;
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isWindow() || w->window() != top) continue;
        if (outsideWork && inWorkWindow(w, top)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            bool match = b->shortcut() == key || carries(b->text(), key);
            // A toolbar's button shows its command's caption without the
            // underline's mark, and gets no key from it.
            if (auto* tool = qobject_cast<QToolButton*>(b); tool && tool->defaultAction())
                match = match || tool->defaultAction()->shortcut() == key || carries(tool->defaultAction()->text(), key);
            if (match) consider(b, {b, nullptr, -1}, b->isEnabled());
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && a->isVisible() && carries(a->text(), key))
                    consider(bar, {bar, a, -1}, bar->isEnabled() && a->isEnabled());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && carries(tabs->tabText(i), key))
                    consider(tabs, {tabs, nullptr, i}, tabs->isEnabled() && tabs->isTabEnabled(i));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->buddy() && carries(label->text(), key))
                consider(label, {label, nullptr, -1}, label->buddy()->isEnabled() && label->buddy()->isVisible());
        }
    }
}

// What the key does to a control carrying it: pressed when it is the only
// one; several of one letter are gone through, the focus going to each in
// turn, as the toolkit goes through a key used twice.
void press(const Carrier& c, bool alone) {
    if (!c.widget) return;
    if (auto* bar = qobject_cast<QMenuBar*>(c.widget); bar && c.item) {
        if (QMenu* menu = c.item->menu()) {
            bar->setActiveAction(c.item);
            // Opened from the keyboard: its first item is the one chosen.
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
                menu->setActiveAction(a);
                break;
            }
        } else {
            c.item->trigger();
        }
        return;
    }
    if (auto* tabs = qobject_cast<QTabBar*>(c.widget); tabs && c.tab >= 0) {
        tabs->setCurrentIndex(c.tab);
        return;
    }
    QWidget* target = c.widget;
    if (auto* label = qobject_cast<QLabel*>(c.widget)) target = label->buddy();
    if (!target) return;
    if (target->focusPolicy() != Qt::NoFocus && (!alone || target != c.widget))
        target->setFocus(Qt::ShortcutFocusReason);
    if (auto* b = qobject_cast<QAbstractButton*>(target); b && alone && !b->isDown()) b->animateClick();
}

class Keys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) return decide(o, static_cast<QKeyEvent*>(e));
        if (e->type() == QEvent::KeyPress && m_pending) {
            auto* k = static_cast<QKeyEvent*>(e);
            QKeySequence key;
            if (!altLetter(k, key) || key != m_key) return false;
            // Taken from the toolkit's shortcuts: the key press itself
            // does it.
            const std::function<void()> act = std::move(m_pending);
            m_pending = nullptr;
            k->accept();
            if (act) act();
            return true;
        }
        return false;
    }

private:
    // Decides the key before the toolkit's shortcuts are asked; true (the
    // key taken from them) when it does something, or nothing on purpose.
    bool decide(QObject* o, QKeyEvent* k) {
        m_pending = nullptr;
        QKeySequence key;
        auto* receiver = qobject_cast<QWidget*>(o);
        if (!receiver || !altLetter(k, key)) return false;
        // The override goes to the focus first, then up through what it
        // lies in: decided once, at the focus.
        QWidget* top = receiver->window();
        QWidget* focus = top->focusWidget() ? top->focusWidget() : top;
        if (receiver != focus) return false;
        QWidget* inner = top;
        for (QWidget* a = focus; a && a != top; a = a->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(a)) {
                inner = sub;
                break;
            }
        QList<Carrier> shown;
        bool unseen = false;
        collect(inner, key, inner == top, shown, unseen);
        if (shown.isEmpty() && inner != top) collect(top, key, true, shown, unseen);
        if (shown.isEmpty() && !unseen) return false;
        if (!shown.isEmpty()) {
            Carrier next = shown.first();
            if (shown.size() > 1) {
                for (qsizetype i = 0; i < shown.size(); ++i) {
                    const Carrier& c = shown[i];
                    const auto* label = qobject_cast<QLabel*>(c.widget);
                    if (c.widget == focus || (label && label->buddy() == focus)) {
                        next = shown[(i + 1) % shown.size()];
                        break;
                    }
                }
            }
            const bool alone = shown.size() == 1;
            m_pending = [next, alone] { press(next, alone); };
        } else {
            m_pending = [] {};  // carried only where the worker cannot see it
        }
        m_key = key;
        k->accept();
        return true;
    }

    std::function<void()> m_pending;
    QKeySequence m_key;
};

QPointer<Keys> s_keys;

}  // namespace

void PutInnerWindowKeysFirst(bool on) {
    if (on == !s_keys.isNull() || !qApp) return;
    if (on) {
        s_keys = new Keys(qApp);
        qApp->installEventFilter(s_keys);
    } else {
        delete s_keys.data();
    }
}
