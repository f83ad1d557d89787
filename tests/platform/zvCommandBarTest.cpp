/*
 * Tests drive a zvCommandBar through its public calls: commands are registered by key, placed on
 * named bars, and the bar made active is shown as a menu bar with drop-downs or as a row of tool
 * buttons. Every way of choosing a command (an action's trigger, a shortcut, a button click,
 * Choose) is checked through the CommandClick signal, mostly with a QSignalSpy read by chosenKeys.
 * MenuFixture gives the menu tests a shown, active window so key clicks reach its shortcuts. Other
 * tests cover key lookup, shortcut codes, insertion order, check and pressed states, hosted
 * controls and deferred redraw.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "zvCommandBar.h"

namespace {

// Reads each recorded emission's first argument back as the zvCommand pointer and takes its key,
// so the list follows emission order; a spy that saw nothing gives an empty list.
QStringList chosenKeys(const QSignalSpy& spy) {
    QStringList keys;
    for (const QList<QVariant>& args : spy) keys << args.at(0).value<zvCommand*>()->Key();
    return keys;
}

// A menu bar with one menu "mnuFile" (Open, separator, Wrap as check item)
// and an unplaced command, inside a window so shortcuts can reach it.
struct MenuFixture {
    QMainWindow window;
    zvCommandBar* bar;
    MenuFixture() {
        // The bar is parented to the window and set as its menu widget, so the window owns it and
        // shortcuts pressed in the window can reach its actions.
        bar = new zvCommandBar(&window, zvCommandBar::MenuStyle);
        window.setMenuWidget(bar);
        bar->AddCommand(QStringLiteral("mnuFile"), QString(), QStringLiteral("文件(&F)"));
        // The trailing 112 and 0 are a shortcut code and modifier; as ShortcutCodesMapToKeys
        // shows, 112 with no modifier becomes F1.
        bar->AddCommand(QStringLiteral("mnuOpen"), QString(), QStringLiteral("打开"), 0, QStringLiteral("打开"), 112, 0);
        bar->AddCommand(QStringLiteral("mnuBar1"), QString(), QString(), zvCommand::Separator);
        bar->AddCommand(QStringLiteral("mnuWrap"), QString(), QStringLiteral("换行"), zvCommand::CheckItem);
        // mnuHidden gets code 72 with modifier 2 (by the 70, 2 to Ctrl+F case, Ctrl+H) but is
        // never added to a bar, which makes it the unplaced command.
        bar->AddCommand(QStringLiteral("mnuHidden"), QString(), QStringLiteral("隐藏"), 0, QString(), 72, 2);
        zvBar* main = bar->AddBar(QStringLiteral("MenuMain"), QStringLiteral("菜单栏"));
        main->Add(QStringLiteral("mnuFile"));
        // The drop-down bar reuses the key of the command that opens it; the link between them is
        // made only by SetDropDown below.
        zvBar* file = bar->AddBar(QStringLiteral("mnuFile"), QString());
        file->Add(QStringLiteral("mnuOpen"));
        file->Add(QStringLiteral("mnuBar1"));
        file->Add(QStringLiteral("mnuWrap"));
        bar->Command(QStringLiteral("mnuFile"))->SetDropDown(file);
        // Activated only after every bar is filled and the drop-down is linked, so the built menu
        // bar sees the full tree.
        bar->SetActiveBar(QStringLiteral("MenuMain"));
        window.resize(400, 300);
        // Showing, activating and processing events lets the window become active before any test
        // sends keys to it.
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
};

}  // namespace

TEST(zvCommandBar, CommandsAreFoundByKeyAndMissingKeysAnswerNull) {
    zvCommandBar bar;
    zvCommand* c = bar.AddCommand(QStringLiteral("Apply"), QStringLiteral("Apply"), QStringLiteral("委托申请"), 0,
                                  QStringLiteral("委托申请"), 112, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(bar.Command(QStringLiteral("Apply")), c);
    EXPECT_EQ(c->Key(), QStringLiteral("Apply"));
    EXPECT_EQ(c->Caption(), QStringLiteral("委托申请"));
    EXPECT_EQ(c->TipText(), QStringLiteral("委托申请"));
    EXPECT_EQ(c->ImageKey(), QStringLiteral("Apply"));
    EXPECT_EQ(c->Shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(bar.Command(QStringLiteral("apply")), nullptr) << "keys compare with letter case";
    EXPECT_EQ(bar.Command(QStringLiteral("Lend")), nullptr);
    // Adding a key twice keeps the first command.
    EXPECT_EQ(bar.AddCommand(QStringLiteral("Apply"), QString(), QStringLiteral("x")), c);
    EXPECT_EQ(c->Caption(), QStringLiteral("委托申请"));
}

TEST(zvCommandBar, ShortcutCodesMapToKeys) {
    zvCommandBar bar;
    struct Case { int code; int modifier; QKeySequence expected; };
    const Case cases[] = {
        {112, 0, QKeySequence(Qt::Key_F1)},
        {114, 0, QKeySequence(Qt::Key_F3)},
        {70, 2, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {0, 0, QKeySequence()},
        {46, 0, QKeySequence(Qt::Key_Delete)},
    };
    int n = 0;
    for (const Case& k : cases) {
        // Each case needs its own key, because adding an existing key returns the first command
        // and its first shortcut would be checked again.
        zvCommand* c = bar.AddCommand(QStringLiteral("k%1").arg(n++), QString(), QStringLiteral("c"), 0, QString(),
                                      k.code, k.modifier);
        EXPECT_EQ(c->Shortcut(), k.expected) << k.code;
    }
}

TEST(zvCommandBar, BarsKeepOrderAndInsertBeforeAndAfter) {
    zvCommandBar bar;
    for (const char* k : {"a", "b", "c", "x", "y"}) bar.AddCommand(QString::fromLatin1(k), QString(), QString::fromLatin1(k));
    zvBar* b = bar.AddBar(QStringLiteral("Standard"), QStringLiteral("工具栏"));
    b->Add(QStringLiteral("a"));
    b->Add(QStringLiteral("b"));
    b->Add(QStringLiteral("c"));
    // Trace: a, b, c becomes a, x, b, c after this line, then y, a, x, b, c after the next.
    EXPECT_TRUE(b->InsertAfter(bar.Command(QStringLiteral("x")), QStringLiteral("a")));
    EXPECT_TRUE(b->InsertBefore(bar.Command(QStringLiteral("y")), QStringLiteral("a")));
    EXPECT_EQ(b->Keys(), (QStringList{"y", "a", "x", "b", "c"}));
    // An anchor key not on the bar makes the insert fail with false, and adding an unknown command
    // key gives nullptr.
    EXPECT_FALSE(b->InsertAfter(bar.Command(QStringLiteral("x")), QStringLiteral("nothere")));
    EXPECT_EQ(b->Add(QStringLiteral("nothere")), nullptr);
    EXPECT_EQ(bar.Bar(QStringLiteral("Standard")), b);
    EXPECT_EQ(bar.Bar(QStringLiteral("Missing")), nullptr);
    EXPECT_EQ(b->Caption(), QStringLiteral("工具栏"));
}

TEST(zvCommandBar, MenuStyleShowsTheActiveBarWithItsDropDowns) {
    MenuFixture f;
    QMenuBar* mb = f.bar->MenuBarWidget();
    ASSERT_NE(mb, nullptr);
    // Only MenuMain's single item reaches the menu bar; the drop-down's items live in the menu
    // found by MenuOf.
    ASSERT_EQ(mb->actions().size(), 1);
    EXPECT_EQ(mb->actions()[0]->text(), QStringLiteral("文件(&F)"));
    QMenu* menu = f.bar->MenuOf(QStringLiteral("mnuFile"));
    ASSERT_NE(menu, nullptr);
    QStringList shown;
    for (QAction* a : menu->actions()) shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(shown, (QStringList{"打开", "-", "换行"}));
    // The unplaced command has no action, so no shortcut reaches it.
    EXPECT_EQ(f.bar->ActionOf(QStringLiteral("mnuHidden")), nullptr);
    EXPECT_TRUE(f.bar->ActionOf(QStringLiteral("mnuWrap"))->isCheckable());
}

TEST(zvCommandBar, ChoosingACheckItemTurnsItOverBeforeTheSignal) {
    MenuFixture f;
    zvCommand* wrap = f.bar->Command(QStringLiteral("mnuWrap"));
    // Starting from checked, the first trigger reports false and the second true, so the command
    // ends checked again, as the last two checks confirm.
    wrap->SetChecked(true);
    QList<bool> seen;
    QObject::connect(f.bar, &zvCommandBar::CommandClick, [&](zvCommand* c) { seen << c->Checked(); });
    f.bar->ActionOf(QStringLiteral("mnuWrap"))->trigger();
    f.bar->ActionOf(QStringLiteral("mnuWrap"))->trigger();
    EXPECT_EQ(seen, (QList<bool>{false, true}));
    EXPECT_TRUE(wrap->Checked());
    EXPECT_TRUE(f.bar->ActionOf(QStringLiteral("mnuWrap"))->isChecked());
}

TEST(zvCommandBar, ShortcutChoosesAPlacedCommandOnly) {
    MenuFixture f;
    QSignalSpy spy(f.bar, &zvCommandBar::CommandClick);
    // F1 reaches mnuOpen, while Ctrl+H matches only the unplaced mnuHidden and so emits nothing.
    QTest::keyClick(&f.window, Qt::Key_F1);
    QTest::keyClick(&f.window, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(chosenKeys(spy), QStringList{QStringLiteral("mnuOpen")});
}

TEST(zvCommandBar, DisabledCommandsAndSeparatorsAreNotChosen) {
    MenuFixture f;
    QSignalSpy spy(f.bar, &zvCommandBar::CommandClick);
    f.bar->Command(QStringLiteral("mnuOpen"))->SetEnabled(false);
    // Choose answers false for a disabled command, a separator and an unknown key; disabling the
    // command also disables its action.
    EXPECT_FALSE(f.bar->Choose(QStringLiteral("mnuOpen")));
    EXPECT_FALSE(f.bar->ActionOf(QStringLiteral("mnuOpen"))->isEnabled());
    EXPECT_FALSE(f.bar->Choose(QStringLiteral("mnuBar1")));
    EXPECT_FALSE(f.bar->Choose(QStringLiteral("nothere")));
    // Choose still works for the unplaced command, even though no shortcut can reach it.
    EXPECT_TRUE(f.bar->Choose(QStringLiteral("mnuHidden")));
    EXPECT_EQ(chosenKeys(spy), QStringList{QStringLiteral("mnuHidden")});
}

TEST(zvCommandBar, ToolbarButtonsCarryCaptionTipImageAndPressedState) {
    zvImageList images;
    QPixmap px(16, 16);
    px.fill(Qt::red);
    images.Add(QStringLiteral("Find"), QIcon(px));
    zvCommandBar bar(nullptr, zvCommandBar::ToolbarStyle);
    bar.SetImageList(0, &images);
    bar.SetImageList(1, &images);
    bar.AddCommand(QStringLiteral("Split1"), QString(), QString(), zvCommand::Separator);
    bar.AddCommand(QStringLiteral("Find"), QStringLiteral("Find"), QStringLiteral("书刊划到"), 0, QStringLiteral("书刊划到"));
    bar.AddCommand(QStringLiteral("Page"), QString(), QStringLiteral("页"), zvCommand::CheckItem, QStringLiteral("页"));
    zvBar* std = bar.AddBar(QStringLiteral("Standard"), QStringLiteral("工具栏"));
    std->Add(QStringLiteral("Split1"));
    std->Add(QStringLiteral("Find"));
    std->Add(QStringLiteral("Page"));
    bar.SetActiveBar(QStringLiteral("Standard"));

    QToolButton* find = bar.ButtonOf(QStringLiteral("Find"));
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->text(), QStringLiteral("书刊划到"));
    EXPECT_EQ(find->toolTip(), QStringLiteral("书刊划到"));
    EXPECT_FALSE(find->icon().isNull());
    // A separator placed on a toolbar gets no button.
    EXPECT_EQ(bar.ButtonOf(QStringLiteral("Split1")), nullptr);

    // A plain button shows the pressed state its window gives it; a click
    // does not toggle it by itself.
    QSignalSpy spy(&bar, &zvCommandBar::CommandClick);
    // Trace: a click leaves Find unchecked; SetPressed(true) checks it; a second click keeps it
    // checked; clicking the check item Page sets its Pressed; three clicks give three emissions.
    find->click();
    EXPECT_FALSE(find->isChecked());
    bar.Command(QStringLiteral("Find"))->SetPressed(true);
    EXPECT_TRUE(bar.ButtonOf(QStringLiteral("Find"))->isChecked());
    find->click();
    EXPECT_TRUE(bar.ButtonOf(QStringLiteral("Find"))->isChecked());
    EXPECT_TRUE(bar.Command(QStringLiteral("Find"))->Pressed());
    bar.ButtonOf(QStringLiteral("Page"))->click();
    EXPECT_TRUE(bar.Command(QStringLiteral("Page"))->Pressed());
    EXPECT_EQ(chosenKeys(spy), (QStringList{"Find", "Find", "Page"}));
}

TEST(zvCommandBar, HostItemShowsTheWindowsControlAndKeepsItAcrossRebuilds) {
    QWidget owner;
    auto* carried = new QWidget(&owner);
    carried->setObjectName(QStringLiteral("imgSearch"));
    {
        zvCommandBar bar(&owner, zvCommandBar::ToolbarStyle);
        zvCommand* host = bar.AddCommand(QStringLiteral("Host"), QString(), QString(), zvCommand::HostItem);
        host->SetControl(carried, 176);
        bar.AddBar(QStringLiteral("Standard"), QStringLiteral("工具栏"))->Add(host);
        bar.SetActiveBar(QStringLiteral("Standard"));
        bar.Refresh();
        // The control's parent is not the bar itself but a widget the bar holds, hence the two
        // steps up.
        EXPECT_EQ(carried->parentWidget()->parentWidget(), &bar);
        EXPECT_EQ(carried->width(), 176);
        bar.AddCommand(QStringLiteral("More"), QString(), QStringLiteral("更多"));
        bar.Bar(QStringLiteral("Standard"))->Add(QStringLiteral("More"));
        bar.Refresh();
        // After a rebuild with another command the control is still found by name among owner's
        // descendants, so Refresh does not delete it.
        EXPECT_EQ(owner.findChild<QWidget*>(QStringLiteral("imgSearch")), carried);
    }
    QApplication::processEvents();
}

TEST(zvCommandBar, RedrawOffDefersTheWidgetsUntilOn) {
    zvCommandBar bar(nullptr, zvCommandBar::ToolbarStyle);
    // With redraw off, commands, bars and a caption change are recorded; turning it on must build
    // the button from the latest caption.
    bar.SetRedraw(false);
    bar.AddCommand(QStringLiteral("A"), QString(), QStringLiteral("甲"));
    bar.AddBar(QStringLiteral("Standard"), QString())->Add(QStringLiteral("A"));
    bar.SetActiveBar(QStringLiteral("Standard"));
    bar.Command(QStringLiteral("A"))->SetCaption(QStringLiteral("乙"));
    bar.SetRedraw(true);
    ASSERT_NE(bar.ButtonOf(QStringLiteral("A")), nullptr);
    EXPECT_EQ(bar.ButtonOf(QStringLiteral("A"))->text(), QStringLiteral("乙"));
}
