/*
 * Checks the fulfilment window as opened from the main window: which right lets it load, how the
 * main window's commands bring its pages to the front, what its command bar, grids and location
 * combos hold right after loading, how parameter 56 is read, and how Alt-letter shortcuts are
 * routed between page buttons and main menus. FindWindow opens the main window, keeps a guarded
 * pointer to it and closes it before the suite's own teardown. It also adds two probes: which back
 * frame is frontmost, and which bar command is pressed. The tests share the suite's granted
 * rights, its `boxes` list of shown messages and its `find` member, which each test that opens the
 * window itself sets.
 */
#include "FindFixture.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "PlatformGrid.h"
#include "desktopkeys.h"
#include "frmMain.h"
#include "settings.h"
#include "zvCommandBar.h"

// The fulfilment window as a whole: opened from the main window behind its
// right, its pages, its location groups and what it reads at load.
class FindWindow : public FindSuite {
protected:
    void TearDown() override {
        CloseTestMainWindow(main);
        FindSuite::TearDown();
    }

    // Keeps the main window in `main` so that later steps and TearDown can reach it.
    frmMain* openMain() { return main = OpenTestMainWindow(1100, 760); }

    // Relies on Qt moving a raised child widget to the end of its parent's children list. A page
    // counts as in front when its frame comes after every other frame from FRA_FIND to
    // FRA_CONNECT. If the frame is not a child at all, its index is -1 and any other frame found
    // makes this false.
    static bool inFront(frmFind* f, int index) {
        const QObjectList order = f->children();
        const qsizetype at = order.indexOf(f->fraBack[index]);
        for (int i = frmFind::FRA_FIND; i <= frmFind::FRA_CONNECT; ++i)
            if (i != index && order.indexOf(f->fraBack[i]) > at) return false;
        return true;
    }
    // Reads the Pressed state of the bar command whose key is given as Latin-1.
    static bool pressed(frmFind* f, const char* key) { return f->tbFind->Command(QString::fromLatin1(key))->Pressed(); }

    // A QPointer, so it reads null if the main window is destroyed before TearDown.
    QPointer<frmMain> main;
};

TEST_F(FindWindow, MenuCommandsOpenOneWindowOnTheirPages) {
    GiveRights({QStringLiteral("4029")});
    // The open runs through the main window's own command, and processEvents lets it finish before
    // the window is looked up by name.
    openMain()->subOpenFindList();
    QApplication::processEvents();
    auto* f = qobject_cast<frmFind*>(LoadedWindow(QStringLiteral("frmFind")));
    ASSERT_NE(f, nullptr);
    find = f;
    // The window keeps this title whichever page it was opened on.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("委托划到"));
    EXPECT_TRUE(pressed(f, "FindList"));
    EXPECT_FALSE(pressed(f, "Find"));
    EXPECT_TRUE(inFront(f, frmFind::FRA_FINDLIST));
    // The arrival list keeps its rows over a page switch.
    f->spdFindList->AddRow({QString(), QStringLiteral("TP311/1")});
    // The typed text is used to show that switching to the find page clears the barcode box.
    f->txtFindBook->setText(QStringLiteral("typed"));

    // Opening another page must reuse the loaded window and only switch its page, its pressed
    // command and its focus.
    main->subOpenFind();
    QApplication::processEvents();
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmFind")), f) << "the same window, not a second one";
    EXPECT_TRUE(pressed(f, "Find"));
    EXPECT_FALSE(pressed(f, "FindList"));
    EXPECT_TRUE(inFront(f, frmFind::FRA_FIND));
    EXPECT_TRUE(f->txtFindBook->text().isEmpty());
    EXPECT_TRUE(f->txtFindBook->hasFocus() || f->focusWidget() == f->txtFindBook);
    // The row added on the list page is still there after the switch, as one row.
    EXPECT_EQ(f->spdFindList->MaxRows(), 1);

    main->subOpenConnect();
    QApplication::processEvents();
    EXPECT_TRUE(inFront(f, frmFind::FRA_CONNECT));
    EXPECT_TRUE(f->txtConnectBook->hasFocus() || f->focusWidget() == f->txtConnectBook);
    main->subOpenApplyList();
    QApplication::processEvents();
    EXPECT_TRUE(inFront(f, frmFind::FRA_APPLYLIST));
    EXPECT_TRUE(pressed(f, "ApplyList"));
    // Four commands later there is still exactly one MDI subwindow.
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);
}

TEST_F(FindWindow, WithoutTheRightNothingIsLoaded) {
    // Only right 4026 is granted: the window must not load, and exactly one message box must be
    // raised for the refusal.
    GiveRights({QStringLiteral("4026")});
    openMain()->subOpenFind();
    QApplication::processEvents();
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmFind")), nullptr);
    EXPECT_EQ(boxes->count(), 1) << "the right's refusal";
}

TEST_F(FindWindow, CommandBarAndPagesAsLoaded) {
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    zvBar* bar = f->tbFind->Bar(QStringLiteral("Standard"));
    ASSERT_NE(bar, nullptr);
    QStringList keys;
    for (int i = 0; i < bar->Count(); ++i) keys << bar->Item(i)->Key();
    // The Standard bar holds six items in this exact order, with the two Split items at its ends.
    EXPECT_EQ(keys, (QStringList{"Split1", "Find", "ApplyList", "FindList", "Connect", "Split2"}));
    EXPECT_EQ(f->tbFind->Command(QStringLiteral("Connect"))->Caption(), QStringLiteral("书刊接收"));
    EXPECT_FALSE(f->tbConnect->isVisible());
    EXPECT_EQ(f->spdFind->MaxCols(), 13);
    // Column 13, the last of the 13, is hidden.
    EXPECT_TRUE(f->spdFind->ColHidden(13));
    // Row 0 holds the headers, so this is the header of column 9.
    EXPECT_EQ(f->spdFind->GetText(9, 0), QStringLiteral("到书保留截止日期"));
    EXPECT_EQ(f->spdConnect->MaxCols(), 10);
    EXPECT_EQ(f->spdFind->MaxRows(), 0);
    EXPECT_EQ(f->lblTitle[11]->text(), QStringLiteral("书刊条码："));
    EXPECT_TRUE(f->txtBookName->isReadOnly());
    // Any other key does nothing.
    f->subPressCommand(QStringLiteral("Connect"));
    // Clicking a Split item after Connect must leave the Connect page in front and its command
    // pressed.
    f->tbFind_ButtonClick(f->tbFind->Command(QStringLiteral("Split1")));
    EXPECT_TRUE(inFront(f, frmFind::FRA_CONNECT));
    EXPECT_TRUE(pressed(f, "Connect"));
}

TEST_F(FindWindow, LocationGroupsAreNamedByDepartmentCodeOrPosition) {
    sql("insert into location_lst (location, location_name, location_property, location_dept) values "
        "  ('RD01', '阅览一', '02', '东区阅览部'), ('RD02', '阅览二', '02', '东区阅览部'),"
        "  ('NW01', '新馆一', '07', '甲部'), ('NW02', '新馆二', '07', '乙部'), ('SP01', '特藏', '09', null)");
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    // The rows are removed right after loading, so the combos can only hold what was read at load
    // time.
    sql("delete from location_lst where location in ('RD01', 'RD02', 'NW01', 'NW02', 'SP01')");
    const QStringList expected{QStringLiteral("借书处"), QStringLiteral("东区阅览部"), QStringLiteral("03新增组"),
                               QStringLiteral("04新增组"), QStringLiteral("分馆"), QStringLiteral("所有馆藏组")};
    // Five location groups are read, but each combo lists six entries; the last one, 所有馆藏组, comes
    // on top of the records.
    EXPECT_EQ(f->m_varLocaGroup.RecordCount(), 5);
    // All four group combos must carry the same list and start on its first entry.
    for (QComboBox* c : {f->cmbApplyTeam, f->cmbApplyTeamII, f->cmbFindTeam, f->cmbFindTeamII}) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        EXPECT_EQ(items, expected) << c->objectName().toStdString();
        EXPECT_EQ(c->currentIndex(), 0);
    }
    // The value as stored in sys_comm_para at load.
    EXPECT_EQ(f->m_strPara56, QStringLiteral("0"));
}

TEST_F(FindWindow, ParameterFiftySixIsReadEvenWhenTheGroupsFail) {
    // With the table renamed away, the group query fails. It is renamed back right after loading
    // so that later tests find the table again.
    sql("alter table location_lst rename to location_lst_away");
    frmFind* f = openFind();
    sql("alter table location_lst_away rename to location_lst");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(boxes->count(), 1) << "the failure is reported";
    EXPECT_EQ(f->cmbFindTeam->count(), 0);
    // An unrelated failure must not switch the eligibility checks off.
    EXPECT_EQ(f->m_strPara56, QStringLiteral("0"));
}

TEST_F(FindWindow, MissingParameterFiftySixReadsEmpty) {
    sql("delete from sys_comm_para where sys_para_code = '56'");
    // The base data is reloaded so the window reads a parameter table without code 56. The row is
    // put back after loading for the tests that follow.
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    frmFind* f = openFind();
    sql("insert into sys_comm_para (sys_para_code, sys_para_value) values ('56', '0')");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->m_strPara56.isEmpty());
}

namespace {


// Alt and a letter pressed where the focus is, as the keyboard presses them
// (through the window's shortcuts).
void pressAlt(QWidget* window, Qt::Key letter) {
    // With nothing focused, the key goes to the window itself.
    QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(focus, letter, Qt::AltModifier);
}

// The menu open now, once it has opened.
QMenu* openedMenu() {
    (void)WaitFor([] { return QApplication::activePopupWidget() != nullptr; });
    // Null if no popup opens within WaitFor's time, or if the popup is not a QMenu.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Tolerates a null menu, and waits until no popup is open so the next case starts without one.
void closeMenu(QMenu* menu) {
    if (!menu) return;
    menu->close();
    (void)WaitFor([] { return QApplication::activePopupWidget() == nullptr; });
}

}  // namespace

// On a list page the page's own 查询(S) and 打印(P) answer Alt+S and Alt+P,
// not the main menus of the same letters; the buttons of the pages lying
// under the one in front do not. Where the focus is in no window with the
// letter (the fulfilment window on its find page, nothing but the main
// window), the main menu's letter opens its menu.
TEST_F(FindWindow, AltLettersPressThePagesOwnButtonsBeforeTheMainMenus) {
    GiveRights({QStringLiteral("4029")});
    // The main window must be active for real key events to reach its shortcuts.
    ASSERT_TRUE(ActivateForKeys(openMain()));
    main->subOpenApplyList();
    QApplication::processEvents();
    auto* f = qobject_cast<frmFind*>(LoadedWindow(QStringLiteral("frmFind")));
    ASSERT_NE(f, nullptr);
    find = f;
    QStringList clicked;
    // Each click appends the button's object name, so both which button was clicked and how many
    // times are checked.
    for (QPushButton* b : {f->cmdApplySearch, f->cmdApplyPrint, f->cmdFindSearch, f->cmdFindPrint})
        QObject::connect(b, &QPushButton::clicked, b, [&clicked, b] { clicked << b->objectName(); });

    struct Case {
        const char* page;     // the page in front ("" none: the focus on the main window)
        QWidget* focus;       // where the focus is
        Qt::Key letter;
        const char* button;   // the button pressed, or
        const char* menu;     // the main menu opened
    };
    // Each case is either a button name with a null menu, or a null button with a menu title.
    const Case cases[] = {
        {"ApplyList", f->cmbApplyTeam, Qt::Key_S, "cmdApplySearch", nullptr},
        {"ApplyList", f->cmbApplyTeam, Qt::Key_P, "cmdApplyPrint", nullptr},
        {"ApplyList", f->spdApplyList, Qt::Key_S, "cmdApplySearch", nullptr},
        {"FindList", f->cmbFindTeam, Qt::Key_S, "cmdFindSearch", nullptr},
        {"FindList", f->cmbFindTeam, Qt::Key_P, "cmdFindPrint", nullptr},
        {"Find", f->txtFindBook, Qt::Key_S, nullptr, "统计查询(&S)"},
        {"Find", f->txtFindBook, Qt::Key_P, nullptr, "参数代码(&P)"},
        {"", main, Qt::Key_S, nullptr, "统计查询(&S)"},
        {"", main, Qt::Key_P, nullptr, "参数代码(&P)"},
    };
    for (const Case& c : cases) {
        // Qt's letter key codes equal their ASCII codes, so the trace reads, for example,
        // "ApplyList Alt+S".
        const std::string what = std::string(c.page) + " Alt+" + char(c.letter);
        SCOPED_TRACE(what);
        // An empty page skips the page switch, and the focus then goes to the main window itself.
        if (*c.page) f->subPressCommand(QString::fromLatin1(c.page));
        c.focus->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // A case is only meaningful once the focus has really landed where it says.
        ASSERT_EQ(main->focusWidget(), c.focus);
        clicked.clear();
        // The message count is checked per case, so leftovers from the previous case are cleared.
        boxes->clear();
        pressAlt(main, c.letter);
        if (c.button) {
            EXPECT_TRUE(WaitFor([&] { return !clicked.isEmpty(); })) << "nothing pressed";
            EXPECT_EQ(clicked, QStringList{QString::fromLatin1(c.button)});
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
            // The button's own work ran: the empty list says there is nothing.
            EXPECT_EQ(boxes->count(), 1);
            // The apply search leaves its begin and end values equal and not empty.
            if (QString::fromLatin1(c.button) == QLatin1String("cmdApplySearch")) {
                EXPECT_EQ(f->m_strApplyBegin, f->m_strApplyEnd);
                EXPECT_FALSE(f->m_strApplyBegin.isEmpty());
            }
        } else {
            QMenu* menu = openedMenu();
            ASSERT_NE(menu, nullptr) << "no menu opened";
            EXPECT_EQ(menu->title(), QString::fromUtf8(c.menu));
            closeMenu(menu);
            EXPECT_TRUE(clicked.isEmpty()) << clicked.join(QLatin1Char(',')).toStdString();
            // A menu opened by the mnemonic must not leave any page button held down.
            for (QPushButton* b : {f->cmdApplySearch, f->cmdApplyPrint, f->cmdFindSearch, f->cmdFindPrint})
                EXPECT_FALSE(b->isDown()) << b->objectName().toStdString();
        }
        // Cleared so that the next apply-search case cannot pass on a value left from an earlier
        // one.
        f->m_strApplyBegin.clear();
    }
}
