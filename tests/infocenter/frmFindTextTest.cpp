// The find-text window over the real main window: two MDI children with a
// flexible grid and a spreadsheet grid, and a window the main window owns.
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "AddinEntry.h"
#include "CommandRegistry.h"
#include "InfocenterWindows.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "PlatformGrid.h"
#include "frmFindText.h"
#include "frmMain.h"
#include "settings.h"

class FindText : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        home = std::make_unique<TempProgramFolder>();
        DeleteSetting(kProgramTitle);
        ResetCommandRegistry();
        RegisterInfocenterWindows();
        ASSERT_EQ(connectClient(), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        g_strWorkerNo = QStringLiteral("W001");
        g_strComputerName = QStringLiteral("DESK-1");
        main = OpenTestMainWindow();

        // Child A: a flexible grid with a caption row; column 2 hidden, the
        // last row hidden.
        childA = new QWidget;
        childA->setObjectName(QStringLiteral("frmChildA"));
        vsA = new PlatformGrid(childA);
        vsA->setObjectName(QStringLiteral("vsA"));
        vsA->SetFixedCols(0);
        vsA->SetCols(3);
        vsA->SetTextMatrix(0, 0, "编号");
        vsA->SetTextMatrix(0, 1, "题名");
        vsA->SetTextMatrix(0, 2, "备注");
        vsA->SetTable({{"1", "xABCy", "abc"}, {"2", "abc ", "x"}, {"3", "abc", "abc"}, {"4", "", ""}, {"5", "zzz", ""}});
        vsA->SetColHidden(2, true);
        vsA->SetRowHidden(5, true);
        main->mdiArea->addSubWindow(childA)->show();

        // Child B: a spreadsheet grid and a text box.
        childB = new QWidget;
        childB->setObjectName(QStringLiteral("frmChildB"));
        spdB = new PlatformGrid(childB);
        spdB->setObjectName(QStringLiteral("spdB"));
        spdB->SetColumnHeads({{"甲", 6}, {"乙", 6}});
        spdB->SetMaxRows(2);
        spdB->SetText(1, 1, "abc");
        spdB->SetText(2, 1, "qz");
        spdB->SetText(1, 2, "qz");
        spdB->SetText(2, 2, "abc");
        txtB = new QLineEdit(childB);
        txtB->setObjectName(QStringLiteral("txtB"));
        txtB->move(0, 200);
        main->mdiArea->addSubWindow(childB)->show();

        // A window the main window owns, hidden, with a grid of its own.
        owned = new QDialog(main);
        owned->setObjectName(QStringLiteral("frmOwned"));
        vsOwned = new PlatformGrid(owned);
        vsOwned->setObjectName(QStringLiteral("vsOwned"));
        vsOwned->SetTable({{"", "abc"}, {"abc", ""}});
        QApplication::processEvents();
    }

    void TearDown() override {
        delete find.data();
        CloseTestMainWindow(main);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetCommandRegistry();
        DeleteSetting(kProgramTitle);
        LIB_DB_Disconnect();
        home.reset();
        DatabaseSuite::TearDown();
    }

    // Tools → 查找表格文本 with the given child active; the scope chosen.
    frmFindText* open(QWidget* active, int scope) {
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            if (s->widget() == active) main->mdiArea->setActiveSubWindow(s);
        ShowFindText(main);
        find = qobject_cast<frmFindText*>(LoadedWindow(QStringLiteral("frmFindText")));
        if (find) {
            find->optSearch[scope]->setChecked(true);
            find->InitFindText(main);
        }
        return find;
    }
    // One click of 查找下一个 with the text; "row,col" of the match (the
    // grid's current cell moved there when it is a data cell), or the
    // message shown.
    QString click(const QString& text, PlatformGrid* grid) {
        if (find->cmbValue->currentText() != text) find->cmbValue->setEditText(text);
        boxes->clear();
        find->cmdFind->click();
        if (boxes->count() > 0) return boxes->lastText();
        const int row = find->MatchRow(), col = find->MatchCol();
        if (grid && row >= grid->FixedRows() && col >= grid->FixedCols()) {
            EXPECT_EQ(QStringLiteral("%1,%2").arg(grid->Row()).arg(grid->Col()), QStringLiteral("%1,%2").arg(row).arg(col));
        }
        return QStringLiteral("%1,%2").arg(row).arg(col);
    }

    std::unique_ptr<TempProgramFolder> home;
    QPointer<frmMain> main;
    QPointer<frmFindText> find;
    QWidget* childA = nullptr;
    QWidget* childB = nullptr;
    PlatformGrid* vsA = nullptr;
    PlatformGrid* spdB = nullptr;
    QLineEdit* txtB = nullptr;
    QDialog* owned = nullptr;
    PlatformGrid* vsOwned = nullptr;
};

TEST_F(FindText, TheWindowItsListsAndItsOptions) {
    ASSERT_TRUE(open(childA, 1));
    EXPECT_EQ(find->windowTitle(), "查找文本");
    EXPECT_FALSE(find->isModal());
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(find->parentWidget(), main.data());
    // Every loaded, enabled window in load order, the find window and the
    // main window excepted; hidden ones included.
    EXPECT_EQ(find->WindowList(), (QList<QWidget*>{childA, childB, owned}));
    EXPECT_EQ(find->GridList(), QList<QWidget*>{vsA});
    EXPECT_TRUE(find->optSearch[2]->isEnabled()) << "the MDI main window";
    EXPECT_TRUE(find->cmdFind->isEnabled()) << "even with an empty box";
    EXPECT_EQ(vsA->GridKind(), PlatformGrid::Kind::Flexible);
    EXPECT_EQ(spdB->GridKind(), PlatformGrid::Kind::Spreadsheet);
    // Every window: in load order, the owned window's grid too.
    find->optSearch[2]->setChecked(true);
    find->Form_Deactivate();
    EXPECT_EQ(find->GridList(), (QList<QWidget*>{vsA, spdB, vsOwned}));
    // A window that is no MDI main window: the third scope is disabled.
    find->InitFindText(childA);
    EXPECT_FALSE(find->optSearch[2]->isEnabled());
    EXPECT_TRUE(find->WindowList().isEmpty());
    // Nothing given: nothing changes.
    find->InitFindText(nullptr);
    EXPECT_FALSE(find->optSearch[2]->isEnabled());
    // The box empty: the button follows the typed text.
    find->cmbValue->setEditText(" ");
    EXPECT_FALSE(find->cmdFind->isEnabled());
    find->cmbValue->setEditText("a");
    EXPECT_TRUE(find->cmdFind->isEnabled());
}

TEST_F(FindText, TheEdgeCasesOfTheFlexibleGrid) {
    struct Step {
        const char* what;
        const char* text;
        bool backward, whole, matchCase;
        const char* expected;  // "row,col" or the message
    } steps[] = {
        {"no case: abc in xABCy", "abc", false, false, false, "1,1"},
        {"continued after it", "abc", false, false, false, "2,1"},
        {"the hidden column never matches", "abc", false, false, false, "3,1"},
        {"after the last match", "abc", false, false, false, "已搜索指定区域！"},
        {"the next click finds the first again", "abc", false, false, false, "1,1"},
        {"a changed text searches on from there", "编号", false, false, false, "未找到搜索文本！"},
        {"a new search starts at the header row", "编号", false, false, false, "0,0"},
        {"a changed text goes on after the header match", "abc", false, false, true, "2,1"},
    };
    ASSERT_TRUE(open(childA, 1));
    vsA->SetCurrentCell(3, 1);  // whatever cell is current
    for (const Step& s : steps) {
        find->optWay[s.backward ? 0 : 1]->setChecked(true);
        find->chkWhole->setChecked(s.whole);
        find->chkCase->setChecked(s.matchCase);
        EXPECT_EQ(click(QString::fromUtf8(s.text), vsA), QString::fromUtf8(s.expected)) << s.what;
    }
    // The messages: exclamation icon, one button, titled 提示.
    find->chkCase->setChecked(false);
    click("无此文本", vsA);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes()[0].kind, MsgKind::Warning);
    EXPECT_EQ(boxes->boxes()[0].title, "提示");
    EXPECT_EQ(boxes->boxes()[0].buttons, MsgButtons::Ok);
}

TEST_F(FindText, WholeCellsCaseBlanksAndTheEmptyText) {
    ASSERT_TRUE(open(childA, 1));
    struct Case {
        const char* text;
        bool backward, whole, matchCase;
        const char* expected;
    } cases[] = {
        {"abc", false, true, false, "3,1"},           // "abc " is not "abc"
        {"  abc  ", false, true, true, "3,1"},        // blanks typed around dropped
        {"xabcy", false, false, true, "未找到搜索文本！"},
        {"xabcy", false, false, false, "1,1"},
        {"", false, false, false, "0,0"},             // the first cell that is not empty
        {"", false, true, false, "4,1"},              // the first empty visible cell
        {"zzz", false, false, false, "未找到搜索文本！"},  // a hidden row after the start row
        {"zzz", true, false, false, "5,1"},           // the hidden last row is the start row
        {"5", true, false, false, "5,0"},             // backward from the last cell, column 2 hidden
    };
    for (const Case& c : cases) {
        // Each a new search; the text typed before the list is made, so
        // the button stays enabled for the empty text.
        find->cmdCancel->click();
        find->cmbValue->setEditText(QString::fromUtf8(c.text));
        find->InitFindText(main);
        find->optWay[c.backward ? 0 : 1]->setChecked(true);
        find->chkWhole->setChecked(c.whole);
        find->chkCase->setChecked(c.matchCase);
        EXPECT_EQ(click(QString::fromUtf8(c.text), vsA), QString::fromUtf8(c.expected))
            << c.text << " whole " << c.whole << " case " << c.matchCase;
    }
}

TEST_F(FindText, TheSpreadsheetGridFromItsHeaderAndOverItsRows) {
    ASSERT_TRUE(open(childB, 1));
    EXPECT_EQ(find->GridList(), QList<QWidget*>{spdB});
    // Its header row is visited first (from the corner).
    EXPECT_EQ(click("乙", spdB), "0,2");
    find->cmdCancel->click();
    find->InitFindText(main);
    // After the last column a forward search goes on at column 1.
    EXPECT_EQ(click("qz", spdB), "1,2");
    EXPECT_EQ(click("qz", spdB), "2,1");
    EXPECT_EQ(click("qz", spdB), "已搜索指定区域！");
    // Backward: from the last cell, the header row never reached.
    find->optWay[0]->setChecked(true);
    EXPECT_EQ(click("abc", spdB), "2,2");
    EXPECT_EQ(click("abc", spdB), "1,1");
    EXPECT_EQ(click("abc", spdB), "已搜索指定区域！");
    EXPECT_EQ(click("乙", spdB), "未找到搜索文本！");
    // A hidden column never matches.
    find->optWay[1]->setChecked(true);
    spdB->SetColHidden(2, true);
    EXPECT_EQ(click("qz", spdB), "2,1");
}

TEST_F(FindText, TheCurrentListWithATextBoxAndAnEmptyList) {
    childB->show();
    txtB->setFocus();
    ASSERT_TRUE(open(childB, 0));
    EXPECT_EQ(find->GridList(), QList<QWidget*>{txtB});
    EXPECT_EQ(click("abc", spdB), "未找到搜索文本！");
    // No grid in the scope: the click does nothing and shows nothing.
    auto* plain = new QWidget;
    plain->setObjectName(QStringLiteral("frmPlain"));
    main->mdiArea->addSubWindow(plain)->show();
    main->mdiArea->setActiveSubWindow(main->mdiArea->subWindowList().last());
    find->optSearch[1]->setChecked(true);
    find->InitFindText(main);
    EXPECT_TRUE(find->GridList().isEmpty());
    boxes->clear();
    find->cmdFind->click();
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(FindText, EveryWindowInLoadOrderAndAClosedWindowPassedOver) {
    ASSERT_TRUE(open(childA, 2));
    EXPECT_EQ(click("abc", vsA), "1,1");
    EXPECT_EQ(click("abc", vsA), "2,1");
    EXPECT_EQ(click("abc", vsA), "3,1");
    EXPECT_EQ(click("abc", spdB), "1,1") << "the next window's grid";
    EXPECT_EQ(click("abc", spdB), "2,2");
    EXPECT_EQ(click("abc", vsOwned), "1,1") << "the owned window last";
    EXPECT_EQ(click("abc", vsOwned), "2,0") << "after the last column, column 0 of the next row";
    EXPECT_EQ(click("abc", vsOwned), "已搜索指定区域！");
    // A new search starts again with the first grid.
    EXPECT_EQ(click("abc", vsA), "1,1");
    // Child B closed since: passed over.
    delete childB->parentWidget();
    childB = nullptr;
    spdB = nullptr;
    find->Form_Deactivate();
    EXPECT_EQ(find->GridList(), (QList<QWidget*>{vsA, vsOwned}));
}

TEST_F(FindText, CancelHidesAndKeepsTheHistoryTheCloseBoxForgetsIt) {
    ASSERT_TRUE(open(childA, 1));
    EXPECT_EQ(click("abc", vsA), "1,1");
    EXPECT_EQ(click("xABCy", vsA), "未找到搜索文本！") << "a changed text goes on after the match";
    EXPECT_EQ(click("xABCy", vsA), "1,1");
    find->cmbValue->setEditText("编号");
    find->cmdCancel->click();
    EXPECT_FALSE(find->isVisible());
    QStringList history;
    for (int i = 0; i < find->cmbValue->count(); ++i) history << find->cmbValue->itemText(i);
    EXPECT_EQ(history, (QStringList{"xABCy", "编号"}));
    // Shown again: the same window with its history.
    QPointer<frmFindText> before = find;
    ShowFindText(main);
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmFindText")), before.data());
    EXPECT_EQ(find->cmbValue->count(), 2);
    // The close box unloads it: the next one starts with no history.
    find->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
    ShowFindText(main);
    find = qobject_cast<frmFindText*>(LoadedWindow(QStringLiteral("frmFindText")));
    ASSERT_TRUE(find);
    EXPECT_EQ(find->cmbValue->count(), 0);
}

TEST(FindTextMatch, TheCellTest) {
    struct Case {
        const char* cell;
        const char* text;
        bool whole, matchCase, match;
    } cases[] = {{"xABCy", "abc", false, false, true}, {"xABCy", "abc", false, true, false},
                 {"abc ", "abc", true, false, false},  {"abc", "ABC", true, false, true},
                 {"", "", false, false, false},        {"a", "", false, false, true},
                 {"", "", true, false, true}};
    for (const Case& c : cases)
        EXPECT_EQ(frmFindText::MatchCellText(QString::fromUtf8(c.cell), QString::fromUtf8(c.text), c.whole, c.matchCase),
                  c.match)
            << c.cell << "/" << c.text;
}
