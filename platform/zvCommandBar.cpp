/*
 * Implements the command bar that windows build from commands and bars. A zvCommand holds one
 * command's state: caption, image key, kind, check and pressed state, shortcut and an optional
 * host control. A zvBar keeps an ordered list of those commands. A zvCommandBar owns all commands
 * by key and bars by name, and shows its active bar either as a QMenuBar or as a row of tool
 * buttons. Structural changes queue one rebuild on the event loop, while state changes update the
 * existing actions in place. The widget accessors call Refresh first, and clicks come out through
 * CommandClick.
 */
#include "zvCommandBar.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Windows virtual-key codes, as the windows give shortcuts, to Qt keys.
int qtKeyOf(int vk) {
    // The F1 to F24 virtual keys run 0x70 to 0x87, and Qt's F keys are consecutive, so 0x74 gives
    // Qt::Key_F1 + 4, which is F5.
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A)) return vk;  // same codes
    switch (vk) {
        case 0x08: return Qt::Key_Backspace;
        case 0x09: return Qt::Key_Tab;
        case 0x0D: return Qt::Key_Return;
        case 0x1B: return Qt::Key_Escape;
        case 0x20: return Qt::Key_Space;
        case 0x21: return Qt::Key_PageUp;
        case 0x22: return Qt::Key_PageDown;
        case 0x23: return Qt::Key_End;
        case 0x24: return Qt::Key_Home;
        case 0x25: return Qt::Key_Left;
        case 0x26: return Qt::Key_Up;
        case 0x27: return Qt::Key_Right;
        case 0x28: return Qt::Key_Down;
        case 0x2D: return Qt::Key_Insert;
        case 0x2E: return Qt::Key_Delete;
        // An unmapped code gives 0, and Shortcut then returns an empty sequence, so modifiers
        // alone never make a shortcut.
        default: return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------- zvCommand

zvCommand::zvCommand(zvCommandBar* owner, const QString& key) : QObject(owner), m_owner(owner), m_key(key) {
    // The key doubles as the object name, so findChild can locate the command by its key.
    setObjectName(key);
}

// A structural change (membership, menus, host controls) needs a rebuild; any other change only
// resyncs the existing actions.
void zvCommand::changed(bool structure) { m_owner->markDirty(structure); }

void zvCommand::SetCaption(const QString& caption) {
    m_caption = caption;
    changed(false);
}
void zvCommand::SetImageKey(const QString& image) {
    m_image = image;
    changed(false);
}
void zvCommand::SetTipText(const QString& tip) {
    m_tip = tip;
    changed(false);
}
void zvCommand::SetChecked(bool checked) {
    m_checked = checked;
    changed(false);
}
void zvCommand::SetPressed(bool pressed) {
    // For a check item the pressed state is its check mark, so both setters share m_checked.
    if (m_kind == CheckItem) m_checked = pressed;
    else m_pressed = pressed;
    changed(false);
}
void zvCommand::SetEnabled(bool enabled) {
    m_enabled = enabled;
    changed(false);
}
void zvCommand::SetVisible(bool visible) {
    m_visible = visible;
    changed(false);
}
void zvCommand::SetIsMenu(bool isMenu) {
    m_isMenu = isMenu;
    changed(true);
}
void zvCommand::SetDropDown(zvBar* bar) {
    m_dropDown = bar;
    // A null bar clears the drop-down but leaves m_isMenu as it was.
    if (bar) m_isMenu = true;
    changed(true);
}
void zvCommand::SetControl(QWidget* control, int widthPixels) {
    m_control = control;
    m_width = widthPixels;
    if (control) {
        // The home is recorded only when the control does not already sit on the bar, so calling
        // this again does not overwrite the real home with the bar. A null control keeps the old
        // home.
        if (control->parentWidget() != m_owner) m_controlHome = control->parentWidget();
        control->hide();
        control->setParent(m_owner);
    }
    changed(true);
}

QKeySequence zvCommand::Shortcut() const {
    const int key = qtKeyOf(m_keyCode);
    if (!key) return QKeySequence();
    int mods = 0;
    if (m_modifier & ShiftModifier) mods |= Qt::SHIFT;
    if (m_modifier & CtrlModifier) mods |= Qt::CTRL;
    if (m_modifier & AltModifier) mods |= Qt::ALT;
    // For example, keyCode 0x53 with CtrlModifier gives Ctrl+S.
    return QKeySequence(key | mods);
}

// -------------------------------------------------------------------- zvBar

zvBar::zvBar(zvCommandBar* owner, const QString& name, const QString& caption)
    : QObject(owner), m_owner(owner), m_name(name), m_caption(caption) {
    setObjectName(name);
}

void zvBar::SetCaption(const QString& caption) {
    m_caption = caption;
    m_owner->markDirty(true);
}

// An unknown key gives a null command, and the overload below then returns null without changing
// the list.
zvCommand* zvBar::Add(const QString& key) { return Add(m_owner->Command(key)); }

zvCommand* zvBar::Add(zvCommand* command) {
    // Only commands of the same bar owner are taken. The same command may be added twice, and
    // IndexOf then finds the first entry.
    if (!command || command->Owner() != m_owner) return nullptr;
    m_items.append(command);
    m_owner->markDirty(true);
    return command;
}

bool zvBar::InsertBefore(zvCommand* command, const QString& beforeKey) {
    // With a repeated key, the insert goes before the first entry. A missing key changes nothing
    // and returns false.
    const int at = IndexOf(beforeKey);
    if (!command || command->Owner() != m_owner || at < 0) return false;
    m_items.insert(at, command);
    m_owner->markDirty(true);
    return true;
}

bool zvBar::InsertAfter(zvCommand* command, const QString& afterKey) {
    const int at = IndexOf(afterKey);
    if (!command || command->Owner() != m_owner || at < 0) return false;
    m_items.insert(at + 1, command);
    m_owner->markDirty(true);
    return true;
}

// Only the first entry with that key goes; the command itself stays owned by the bar.
bool zvBar::Remove(const QString& key) {
    const int at = IndexOf(key);
    if (at < 0) return false;
    m_items.removeAt(at);
    m_owner->markDirty(true);
    return true;
}

QStringList zvBar::Keys() const {
    QStringList keys;
    for (zvCommand* c : m_items) keys << c->Key();
    return keys;
}

int zvBar::IndexOf(const QString& key) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Key() == key) return i;
    return -1;
}

// ------------------------------------------------------------- zvCommandBar

zvCommandBar::zvCommandBar(QWidget* parent, Style style) : QWidget(parent), m_style(style) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

zvCommandBar::~zvCommandBar() {
    // Host controls belong to the window that gave them: when that window
    // outlives the bar it gets them back; when it is going too they go with us.
    for (zvCommand* c : std::as_const(m_commands)) {
        if (c->m_control && c->m_controlHome) {
            c->m_control->hide();
            c->m_control->setParent(c->m_controlHome);
        }
    }
}

void zvCommandBar::SetBarStyle(Style style) {
    m_style = style;
    markDirty(true);
}

zvCommand* zvCommandBar::AddCommand(const QString& key, const QString& image, const QString& caption, int kind,
                                    const QString& tipText, int keyCode, int modifier) {
    // An existing key returns that command unchanged, ignoring the passed attributes. Nothing is
    // marked dirty, because a command shows only once it is in a bar.
    if (zvCommand* existing = m_commands.value(key)) return existing;
    auto* c = new zvCommand(this, key);
    c->m_image = image;
    c->m_caption = caption;
    c->m_kind = kind;
    c->m_tip = tipText;
    c->m_keyCode = keyCode;
    c->m_modifier = modifier;
    m_commands.insert(key, c);
    m_commandOrder << key;
    return c;
}

zvBar* zvCommandBar::AddBar(const QString& name, const QString& caption) {
    // An existing name returns that bar with its old caption.
    if (zvBar* existing = Bar(name)) return existing;
    auto* bar = new zvBar(this, name, caption);
    m_bars.append(bar);
    return bar;
}

zvBar* zvCommandBar::Bar(const QString& name) const {
    for (zvBar* b : m_bars)
        if (b->Name() == name) return b;
    return nullptr;
}

QStringList zvCommandBar::BarNames() const {
    QStringList names;
    for (zvBar* b : m_bars) names << b->Name();
    return names;
}

void zvCommandBar::SetActiveBar(const QString& name) {
    // An unknown name sets no active bar, which rebuilds to an empty menu bar or strip.
    m_activeBar = Bar(name);
    markDirty(true);
}

void zvCommandBar::SetImageList(int slot, zvImageList* list) {
    // Any slot other than 0 goes to the second list, but only the first supplies icons through
    // iconOf.
    if (slot == 0) m_images0 = list;
    else m_images1 = list;
    markDirty(false);
}

void zvCommandBar::SetRedraw(bool on) {
    // While redraw is off, nothing is rebuilt or updated. Turning it back on applies a pending
    // rebuild at once, or else resyncs states.
    m_redraw = on;
    if (on && m_dirty) rebuild();
    else if (on) updateStates();
}

void zvCommandBar::markDirty(bool structure) {
    // The dirty flag is set even with redraw off, so the rebuild still happens once redraw
    // returns.
    if (structure) m_dirty = true;
    if (!m_redraw) return;
    if (!structure) {
        // State changes are skipped while a rebuild is pending, because the rebuild reads every
        // state anyway.
        if (!m_dirty) updateStates();
        return;
    }
    // Many changes come in a row while a window builds its bar: rebuild once,
    // when control returns to the event loop or someone looks at the widgets.
    if (!m_rebuildQueued) {
        m_rebuildQueued = true;
        // The timer uses this as its context, so it is dropped if the bar is destroyed first.
        QTimer::singleShot(0, this, [this] {
            m_rebuildQueued = false;
            // The flag is checked again because Refresh may already have rebuilt in the meantime.
            if (m_dirty && m_redraw) rebuild();
        });
    }
}

void zvCommandBar::Refresh() {
    if (m_dirty) rebuild();
    else updateStates();
}

QMenuBar* zvCommandBar::MenuBarWidget() {
    Refresh();
    // In toolbar style the shown widget is a plain strip, so the cast gives null.
    return qobject_cast<QMenuBar*>(m_shown);
}

QWidget* zvCommandBar::ToolBarWidget() {
    Refresh();
    return m_style == ToolbarStyle ? m_shown : nullptr;
}

QToolButton* zvCommandBar::ButtonOf(const QString& key) {
    Refresh();
    return m_buttons.value(key);
}

QAction* zvCommandBar::ActionOf(const QString& key) {
    Refresh();
    return m_actions.value(key);
}

QMenu* zvCommandBar::MenuOf(const QString& barName) {
    Refresh();
    return m_menus.value(barName);
}

QIcon zvCommandBar::iconOf(const QString& imageKey) const {
    if (imageKey.isEmpty() || !m_images0) return QIcon();
    return m_images0->Icon(imageKey);
}

QAction* zvCommandBar::makeAction(zvCommand* c, QObject* parent) {
    auto* a = new QAction(parent);
    // m_actions keeps one action per key, so for a command shown twice only the last action made
    // is resynced later.
    a->setObjectName(c->Key());
    if (c->Kind() == zvCommand::Separator) {
        a->setSeparator(true);
    } else {
        a->setShortcut(c->Shortcut());
        // A window shortcut fires from anywhere in the bar's window, not only when the bar has
        // focus.
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, c, a] { actionTriggered(c, a); });
    }
    syncAction(a, c);
    m_actions.insert(c->Key(), a);
    return a;
}

void zvCommandBar::syncAction(QAction* a, zvCommand* c) {
    if (c->Kind() != zvCommand::Separator) {
        a->setText(c->Caption());
        // Without tip text, the tooltip is the caption without its ampersands: "&Save" shows
        // "Save".
        a->setToolTip(c->TipText().isEmpty() ? QString(c->Caption()).remove(QLatin1Char('&')) : c->TipText());
        a->setStatusTip(c->TipText());
        a->setIcon(iconOf(c->ImageKey()));
        a->setIconVisibleInMenu(true);
        a->setEnabled(c->Enabled());
        const bool showsState = c->Kind() == zvCommand::CheckItem || (m_style == ToolbarStyle && c->Pressed());
        // In toolbar style every plain command is checkable so its button can show the pressed
        // state. Check items are always checkable, and the check follows Pressed().
        a->setCheckable(showsState || (m_style == ToolbarStyle && c->Kind() == zvCommand::Command));
        a->setChecked(c->Pressed());
    }
    a->setVisible(c->Visible());
}

void zvCommandBar::actionTriggered(zvCommand* c, QAction* a) {
    if (c->Kind() == zvCommand::CheckItem) {
        // The check item turns over before the event: the handler reads the new state.
        c->m_checked = !c->m_checked;
    }
    // A plain button shows the pressed state its window gives it, not Qt's toggle.
    updateStates();
    Q_UNUSED(a);
    emit CommandClick(c);
}

bool zvCommandBar::Choose(const QString& key) {
    zvCommand* c = Command(key);
    // A programmatic click: disabled commands, separators and host items are refused. Visibility
    // is not checked.
    if (!c || !c->Enabled() || c->Kind() == zvCommand::Separator || c->Kind() == zvCommand::HostItem) return false;
    actionTriggered(c, nullptr);
    return true;
}

void zvCommandBar::RaiseCommandClick(zvCommand* command) {
    // This emits without turning over a check item or resyncing states.
    if (command && command->Owner() == this) emit CommandClick(command);
}

void zvCommandBar::fillMenu(QMenu* menu, zvBar* bar, int depth) {
    // The menu is filed under its bar's name, so a bar shown in two places keeps only the last
    // menu.
    m_menus.insert(bar->Name(), menu);
    for (zvCommand* c : bar->Items()) {
        // The depth limit stops the recursion when bars contain each other; past it a drop-down
        // command falls to the branches below.
        if (c->DropDown() && depth < 8) {
            QMenu* sub = menu->addMenu(c->Caption());
            sub->setObjectName(c->DropDown()->Name());
            QAction* a = sub->menuAction();
            a->setObjectName(c->Key());
            a->setEnabled(c->Enabled());
            a->setVisible(c->Visible());
            m_actions.insert(c->Key(), a);
            fillMenu(sub, c->DropDown(), depth + 1);
        } else if (c->IsMenu()) {
            // Opens a sub-menu that has no bar yet: an empty menu.
            QMenu* sub = menu->addMenu(c->Caption());
            sub->setObjectName(c->Key());
            sub->menuAction()->setObjectName(c->Key());
            m_actions.insert(c->Key(), sub->menuAction());
        } else {
            menu->addAction(makeAction(c, menu));
        }
    }
}

void zvCommandBar::rebuild() {
    // The flag is cleared first, so state changes made during the build are not lost to a later
    // rebuild check.
    m_dirty = false;
    // Host controls survive the rebuild: they belong to the window.
    for (zvCommand* c : std::as_const(m_commands)) {
        if (c->m_control) {
            c->m_control->hide();
            // Host controls move back onto the bar before the old strip goes, so deleting the
            // strip does not delete them.
            c->m_control->setParent(this);
        }
    }
    m_actions.clear();
    m_menus.clear();
    m_buttons.clear();
    if (m_shown) {
        m_shown->hide();
        // Deletion waits for the event loop, while setParent(nullptr) takes the old widget out of
        // the bar and its layout at once.
        m_shown->deleteLater();
        m_shown->setParent(nullptr);
        m_shown = nullptr;
    }

    if (m_style == MenuStyle) {
        auto* mb = new QMenuBar(this);
        // A non-native menu bar stays inside this widget instead of moving to a system menu.
        mb->setNativeMenuBar(false);
        mb->setObjectName(m_activeBar ? m_activeBar->Name() : QString());
        if (m_activeBar) {
            for (zvCommand* c : m_activeBar->Items()) {
                if (c->Kind() == zvCommand::Separator) {
                    mb->addAction(makeAction(c, mb));
                } else if (c->DropDown()) {
                    auto* menu = new QMenu(c->Caption(), mb);
                    menu->setObjectName(c->DropDown()->Name());
                    QAction* a = mb->addMenu(menu);
                    a->setObjectName(c->Key());
                    a->setEnabled(c->Enabled());
                    a->setVisible(c->Visible());
                    m_actions.insert(c->Key(), a);
                    fillMenu(menu, c->DropDown(), 1);
                } else {
                    // In menu style host items, like plain commands, become ordinary actions.
                    mb->addAction(makeAction(c, mb));
                }
            }
        }
        m_shown = mb;
    } else {
        auto* strip = new QWidget(this);
        strip->setObjectName(m_activeBar ? m_activeBar->Name() : QString());
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(2, 1, 2, 1);
        row->setSpacing(1);
        if (m_activeBar) {
            for (zvCommand* c : m_activeBar->Items()) {
                if (c->Kind() == zvCommand::Separator) {
                    auto* line = new QFrame(strip);
                    line->setObjectName(c->Key());
                    line->setFrameShape(QFrame::VLine);
                    line->setFrameShadow(QFrame::Sunken);
                    line->setVisible(c->Visible());
                    row->addWidget(line);
                    // Separators are found by key like any command.
                    auto* a = new QAction(strip);
                    a->setObjectName(c->Key());
                    a->setSeparator(true);
                    m_actions.insert(c->Key(), a);
                } else if (c->Kind() == zvCommand::HostItem) {
                    // A host item without a control adds nothing to the row.
                    if (QWidget* w = c->m_control) {
                        w->setParent(strip);
                        if (c->Width() > 0) w->setFixedWidth(c->Width());
                        w->setVisible(c->Visible());
                        row->addWidget(w);
                    }
                } else {
                    auto* b = new QToolButton(strip);
                    b->setObjectName(c->Key());
                    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                    b->setAutoRaise(true);
                    QAction* a = makeAction(c, b);
                    b->setDefaultAction(a);
                    if (c->DropDown()) {
                        auto* menu = new QMenu(b);
                        menu->setObjectName(c->DropDown()->Name());
                        fillMenu(menu, c->DropDown(), 1);
                        b->setMenu(menu);
                        // The button keeps its default action, and its arrow part opens the
                        // drop-down menu.
                        b->setPopupMode(QToolButton::MenuButtonPopup);
                    }
                    b->setVisible(c->Visible());
                    m_buttons.insert(c->Key(), b);
                    row->addWidget(b);
                }
            }
        }
        // The stretch keeps the buttons packed at the left edge.
        row->addStretch(1);
        m_shown = strip;
    }
    layout()->addWidget(m_shown);
    m_shown->show();
    updateGeometry();
    // Resizing to the new content lets the bar's height follow it, which can trigger SizeChanged.
    adjustSize();
}

void zvCommandBar::updateStates() {
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        zvCommand* c = m_commands.value(it.key());
        if (!c) continue;
        QAction* a = it.value();
        // Sub-menu actions get only caption, enabled and visible; syncAction would also set
        // shortcuts, icons and checkability.
        if (a->menu()) {
            a->setText(c->Caption());
            a->setEnabled(c->Enabled());
            a->setVisible(c->Visible());
        } else if (!a->isSeparator()) {
            syncAction(a, c);
        }
    }
    // A tool button does not hide with its default action, so its visibility is set directly.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        if (zvCommand* c = m_commands.value(it.key())) it.value()->setVisible(c->Visible());
}

QSize zvCommandBar::sizeHint() const {
    if (m_shown) return m_shown->sizeHint();
    return QWidget::sizeHint();
}

QSize zvCommandBar::minimumSizeHint() const {
    // The width may shrink to zero, while the height stays that of the shown widget.
    if (m_shown) return QSize(0, m_shown->sizeHint().height());
    return QWidget::minimumSizeHint();
}

void zvCommandBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Only height changes are reported; resizes that change only the width stay silent.
    if (e->size().height() != m_lastHeight) {
        m_lastHeight = e->size().height();
        emit SizeChanged();
    }
}

void zvCommandBar::showEvent(QShowEvent* e) {
    // A pending rebuild happens before the bar is first painted.
    Refresh();
    QWidget::showEvent(e);
}
