#pragma once
// zvCommandBar: the command-bar control of the windows. A control owns a set
// of commands addressed by text key and a set of named bars (ordered lists
// of commands); it shows one bar, its active bar, either as a menu bar (the
// bar's commands are the top-level menus, their drop-down bars the menus) or
// as a toolbar (the bar's commands are buttons). Choosing a command raises
// CommandClick with the command; a check item has already turned over when
// the signal arrives, which is what the window toggles rely on.
//
// Lookups of a key or bar name that is not there answer nullptr (the original
// control raised a run-time error there; callers take either to mean "no such
// command").
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;
class QToolButton;
class QHBoxLayout;
class zvCommandBar;
class zvBar;

// An image list: icons keyed by text, for the image slots of a command bar.
class zvImageList : public QObject {
    Q_OBJECT
public:
    explicit zvImageList(QObject* parent = nullptr) : QObject(parent) {}
    void Add(const QString& key, const QIcon& icon) {
        if (!m_icons.contains(key)) m_keys << key;
        m_icons.insert(key, icon);
    }
    bool Has(const QString& key) const { return m_icons.contains(key); }
    QIcon Icon(const QString& key) const { return m_icons.value(key); }
    QStringList Keys() const { return m_keys; }
    int Count() const { return static_cast<int>(m_keys.size()); }

private:
    QHash<QString, QIcon> m_icons;
    QStringList m_keys;
};

// One command of a control.
class zvCommand : public QObject {
    Q_OBJECT
public:
    // Kinds as the windows pass them.
    enum Kind { Command = 0, Separator = 1, HostItem = 3, CheckItem = 4 };
    // Shortcut modifiers as the windows pass them (combinable).
    enum Modifier { NoModifier = 0, ShiftModifier = 1, CtrlModifier = 2, AltModifier = 4 };

    const QString& Key() const { return m_key; }
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    const QString& ImageKey() const { return m_image; }
    void SetImageKey(const QString& image);
    int Kind() const { return m_kind; }
    const QString& TipText() const { return m_tip; }
    void SetTipText(const QString& tip);
    int ShortcutKeyCode() const { return m_keyCode; }  // Windows virtual-key code, 0 none
    int ShortcutModifier() const { return m_modifier; }
    // The shortcut as Qt knows it (empty when none).
    QKeySequence Shortcut() const;

    // Checked state of a check item; for a check item "pressed" is the same
    // state. Setting it raises no event.
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    // Pressed look of a button (the page buttons of the work windows).
    bool Pressed() const { return m_kind == CheckItem ? m_checked : m_pressed; }
    void SetPressed(bool pressed);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    // The command opens a sub-menu (its drop-down bar).
    bool IsMenu() const { return m_isMenu; }
    void SetIsMenu(bool isMenu);
    zvBar* DropDown() const { return m_dropDown; }
    void SetDropDown(zvBar* bar);

    // A host item carries a control of the window, shown at the given width.
    QWidget* Control() const { return m_control; }
    void SetControl(QWidget* control, int widthPixels = 0);
    int Width() const { return m_width; }

    zvCommandBar* Owner() const { return m_owner; }

private:
    friend class zvCommandBar;
    zvCommand(zvCommandBar* owner, const QString& key);
    void changed(bool structure);

    zvCommandBar* m_owner;
    QString m_key;
    QString m_image;
    QString m_caption;
    int m_kind = Command;
    QString m_tip;
    int m_keyCode = 0;
    int m_modifier = 0;
    bool m_checked = false;
    bool m_pressed = false;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_isMenu = false;
    zvBar* m_dropDown = nullptr;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_controlHome;  // the control's parent before the bar took it
    int m_width = 0;
};

// A named bar: an ordered list of the control's commands.
class zvBar : public QObject {
    Q_OBJECT
public:
    const QString& Name() const { return m_name; }
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

    // Adds the command (by key or object) to the end of the list; nullptr when
    // the control has no such command.
    zvCommand* Add(const QString& key);
    zvCommand* Add(zvCommand* command);
    // Inserts before or after a command already on the bar; false (nothing
    // inserted) when the reference command is not on the bar.
    bool InsertBefore(zvCommand* command, const QString& beforeKey);
    bool InsertAfter(zvCommand* command, const QString& afterKey);
    bool Remove(const QString& key);

    int Count() const { return static_cast<int>(m_items.size()); }
    zvCommand* Item(int index) const { return m_items.value(index); }
    QList<zvCommand*> Items() const { return m_items; }
    QStringList Keys() const;
    int IndexOf(const QString& key) const;

private:
    friend class zvCommandBar;
    zvBar(zvCommandBar* owner, const QString& name, const QString& caption);
    zvCommandBar* m_owner;
    QString m_name;
    QString m_caption;
    QList<zvCommand*> m_items;
};

class zvCommandBar : public QWidget {
    Q_OBJECT
public:
    enum Style { MenuStyle, ToolbarStyle };

    explicit zvCommandBar(QWidget* parent = nullptr, Style style = ToolbarStyle);
    ~zvCommandBar() override;

    Style BarStyle() const { return m_style; }
    void SetBarStyle(Style style);

    // Commands, in the order the windows give them: key, image key ("" none),
    // caption ("&" marks the access letter), kind, tip text, shortcut key code
    // (Windows virtual-key code, 0 none) and modifier. A key that is already
    // there answers the existing command unchanged.
    zvCommand* AddCommand(const QString& key, const QString& image, const QString& caption,
                          int kind = zvCommand::Command, const QString& tipText = QString(),
                          int keyCode = 0, int modifier = zvCommand::NoModifier);
    zvCommand* Command(const QString& key) const { return m_commands.value(key); }
    bool HasCommand(const QString& key) const { return m_commands.contains(key); }
    QStringList CommandKeys() const { return m_commandOrder; }

    zvBar* AddBar(const QString& name, const QString& caption);
    zvBar* Bar(const QString& name) const;
    QStringList BarNames() const;

    void SetActiveBar(const QString& name);
    zvBar* ActiveBar() const { return m_activeBar; }

    // Image slots 0 (normal) and 1 (hot).
    void SetImageList(int slot, zvImageList* list);
    zvImageList* ImageList(int slot) const { return slot == 0 ? m_images0 : m_images1; }

    // Redraw switch: while off, changes are kept and shown when it is on again.
    void SetRedraw(bool on);
    bool Redraw() const { return m_redraw; }

    // Chooses a command as a person would: a check item turns over, then
    // CommandClick is raised. Does nothing for a missing, disabled or
    // separator key. Returns whether the command was chosen.
    bool Choose(const QString& key);
    // Hands a command to the handlers as its button would, without turning a
    // check item over: another window pressing one of this bar's page buttons
    // (the handler sets the states itself).
    void RaiseCommandClick(zvCommand* command);

    // The Qt widgets that show the active bar (built on demand): the menu bar
    // of a menu-style control, the strip of buttons of a toolbar.
    QMenuBar* MenuBarWidget();
    QWidget* ToolBarWidget();
    // The button that shows a command on a toolbar, nullptr when not shown.
    QToolButton* ButtonOf(const QString& key);
    // The action that shows a command on the active bar or one of its menus,
    // nullptr when the command is on no shown bar.
    QAction* ActionOf(const QString& key);
    // The menu that shows a drop-down bar, nullptr when not shown.
    QMenu* MenuOf(const QString& barName);

    // Brings the shown widgets up to date now (normally done lazily).
    void Refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void CommandClick(zvCommand* command);
    // Raised when the control needs another control to host a bar; the
    // handler fills the out argument.
    void BarHostRequest(zvCommandBar** host);
    // Raised when the control's own height changes.
    void SizeChanged();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    friend class zvCommand;
    friend class zvBar;
    void markDirty(bool structure);
    void rebuild();
    void updateStates();
    void fillMenu(QMenu* menu, zvBar* bar, int depth);
    QAction* makeAction(zvCommand* c, QObject* parent);
    void syncAction(QAction* a, zvCommand* c);
    void actionTriggered(zvCommand* c, QAction* a);
    QIcon iconOf(const QString& imageKey) const;

    Style m_style;
    QHash<QString, zvCommand*> m_commands;
    QStringList m_commandOrder;
    QList<zvBar*> m_bars;
    zvBar* m_activeBar = nullptr;
    QPointer<zvImageList> m_images0;
    QPointer<zvImageList> m_images1;
    bool m_redraw = true;
    bool m_dirty = true;
    bool m_rebuildQueued = false;
    int m_lastHeight = -1;

    QWidget* m_shown = nullptr;  // QMenuBar, or the toolbar's strip of buttons
    QHash<QString, QToolButton*> m_buttons;
    QMultiHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
};
