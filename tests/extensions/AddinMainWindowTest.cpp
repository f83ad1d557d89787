// The add-in layer in the real main window on the real database: start-up
// commands at load, menu items merged into the menus, the commands behind
// menu and toolbar keys the main window does not know, and the sample
// add-in's Tools item.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "AddinLayer.h"
#include "AddinSupport.h"
#include "CommandRegistry.h"
#include "ExtensionsWindows.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "basLibCommon.h"
#include "frmMain.h"
#include "frmPush.h"
#include "zvCommandBar.h"
#include "testsupport.h"

namespace {

// XML declaration put in front of every descriptor these tests write; it declares UTF-8, which
// matches the Chinese labels inside the descriptors.
const QString kHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

// Each test starts from a fresh add-in folder, no saved settings under the program title, and a
// command registry that holds only the extension windows. It also gets a live client connection
// with base data loaded and the login globals filled in. The main window opened by a test is
// closed again in TearDown.
class AddinMainWindow : public DatabaseSuite {
protected:
    // Runs once for the whole suite. Location L01 is the one SetUp puts into g_strLocation. The
    // parameter with code '1' gets the library name that the sample add-in's box is expected to
    // show.
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(), QStringLiteral("insert into location_lst (location, location_name, location_property) "
                                             "values ('L01', '总馆借书处', 'G1');"
                                             "update sys_comm_para set sys_para_value = '城南图书馆' where sys_para_code = '1';"));
    }
    // The AddinFolder is built first so that its trace variables are set and its key store is
    // emptied before any main window loads add-ins. An ASSERT failing here ends the test before
    // its body runs.
    void SetUp() override {
        DatabaseSuite::SetUp();
        folder = std::make_unique<AddinFolder>();
        DeleteSetting(kProgramTitle);
        ResetCommandRegistry();
        RegisterExtensionsWindows();
        ASSERT_EQ(ConnectClient(dbConnInfo()), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        g_strWorkerNo = QStringLiteral("W001");
        g_strWorkerPwd = QStringLiteral("secret");
        g_strComputerName = QStringLiteral("DESK-1");
        g_strLocation = QStringLiteral("L01");
    }
    // Undoes SetUp in roughly reverse order. A push window still showing gets its fade pause
    // zeroed and is closed before the main window. Posted DeferredDelete events are run at once,
    // so objects that the closed windows scheduled for deletion are gone before the registry and
    // the add-in entry are reset.
    void TearDown() override {
        if (frmPush::Current()) {
            frmPush::Current()->m_intFadePause = 0;
            frmPush::Current()->close();
        }
        CloseTestMainWindow(main);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetCommandRegistry();
        SetAddinEntry(nullptr);
        DeleteSetting(kProgramTitle);
        LIB_DB_Disconnect();
        folder.reset();
        DatabaseSuite::TearDown();
    }
    // Kept in a QPointer, so TearDown and menus() see null once the window has been deleted.
    frmMain* openMain() {
        main = OpenTestMainWindow();
        return main;
    }
    // The main window's first command bar; it holds the menu bars and commands that the assertions
    // look up by key.
    zvCommandBar* menus() { return main->cmdBar[0]; }

    // Destroyed in TearDown; this unsets the trace variables and empties the key store again.
    std::unique_ptr<AddinFolder> folder;
    QPointer<frmMain> main;
};

}  // namespace

// Both add-ins copy the call-recording plugin in as libcomponent.so, so every command they run
// leaves one line in the calls file. These lines are read in order below.
TEST_F(AddinMainWindow, StartupMergeAndCommandsOfTwoAddins) {
    // The first descriptor covers the placement rules. mnuAddinOne has both anchors. mnuAddinBad
    // has only an unknown insertafter. mnuAddinBefore has an unknown insertafter and a known
    // insertbefore. mnuAddinSub is a sub-menu placed after mnuAddinOne. mnuExit is a key the
    // window already has, and one item has an empty id. Two extensions point at the main menu
    // itself and at a menu that does not exist. The toolbar item is keyed AddinButton.
    folder->add(QStringLiteral("a_first"),
                kHead + QStringLiteral(
                            "<addin id=\"First\">"
                            "<Runtime><Import assembly=\"libcomponent.so\" class=\"QuorinCallAddin.First\"/></Runtime>"
                            "<Initialize><Process shortcut=\"[Interface(Note,%C001%,%OBJECT%sbStatusBar)]\" "
                            "class=\"QuorinCallAddin.First\"/></Initialize>"
                            "<Extension path=\"%frmMain%\\%MainMenu%\\mnuTool\">"
                            "<MenuItem id=\"mnuAddinOne\" label=\"插件一\" insertafter=\"mnuToolAddins\" insertbefore=\"mnuToolTheme\" "
                            "class=\"QuorinCallAddin.First\" Shortcut=\"[Interface(Note,%E001%)]\"/>"
                            "<MenuItem id=\"mnuAddinBad\" label=\"末尾\" insertafter=\"noSuchKey\"/>"
                            "<MenuItem id=\"mnuAddinBefore\" label=\"之前\" insertafter=\"noSuchKey\" insertbefore=\"mnuFindText\"/>"
                            "<MenuItem id=\"mnuAddinSub\" label=\"子菜单\" menu=\"TRUE\" insertafter=\"mnuAddinOne\"/>"
                            "<MenuItem id=\"mnuExit\" label=\"不该出现\"/>"
                            "<MenuItem id=\"\" label=\"无键\"/>"
                            "</Extension>"
                            "<Extension path=\"%frmMain%\\%MainMenu%\"><MenuItem id=\"mnuNoMenu\"/></Extension>"
                            "<Extension path=\"%frmMain%\\%MainMenu%\\mnuNoSuchMenu\"><MenuItem id=\"mnuLost\"/></Extension>"
                            "<Extension path=\"%frmMain%\\%Toolbar%\\Standard\">"
                            "<CommandItem id=\"AddinButton\" class=\"QuorinCallAddin.First\" Shortcut=\"[Interface(Note,%D001%)]\"/>"
                            "</Extension></addin>"),
                "calladdin");
    // The second add-in fills the first one's sub-menu. Its MNUADDINONE and addinbutton differ
    // from the first's keys only in letter case. The call lines below show one key running both
    // add-ins' items.
    folder->add(QStringLiteral("b_second"),
                kHead + QStringLiteral(
                            "<addin id=\"Second\">"
                            "<Runtime><Import assembly=\"libcomponent.so\" class=\"QuorinCallAddin.Second\"/></Runtime>"
                            "<Extension path=\"%frmMain%\\%MainMenu%\\mnuAddinSub\">"
                            "<MenuItem id=\"mnuAddinInSub\" label=\"子项\" class=\"QuorinCallAddin.Second\" Shortcut=\"[Interface(Note,%E001%)]\"/>"
                            "</Extension>"
                            "<Extension path=\"%frmMain%\\%MainMenu%\\mnuTool\">"
                            "<MenuItem id=\"MNUADDINONE\" label=\"重复\" class=\"QuorinCallAddin.Second\" Shortcut=\"[Interface(Note,%C001%)]\"/>"
                            "</Extension>"
                            "<Extension path=\"%frmMain%\\%Toolbar%\\Standard\">"
                            "<CommandItem id=\"addinbutton\" class=\"QuorinCallAddin.Second\" Shortcut=\"[Interface(Note,%D001%)]\"/>"
                            "</Extension></addin>"),
                "calladdin");
    // Records every message box raised while the window loads; a count of zero means the loading
    // raised none.
    MessageResponder responder;
    openMain();
    EXPECT_EQ(responder.count(), 0) << responder.texts().join('\n').toStdString();
    ASSERT_NE(g_objAddins, nullptr);
    ASSERT_EQ(g_objAddins->Addins().Count(), 2);

    // The start-up command ran with the worker number and a control.
    EXPECT_EQ(folder->callLines(), QStringList{"First.Note W001|object:sbStatusBar"});

    // Merged after "insertafter"; the sub-menu right after it; an unknown
    // reference falls back to "insertbefore", then to the end.
    const QStringList tool = menus()->Bar(QStringLiteral("mnuTool"))->Keys();
    // The two keys straight after mnuToolAddins must be mnuAddinOne and then its sub-menu.
    const int addins = tool.indexOf(QStringLiteral("mnuToolAddins"));
    ASSERT_GE(addins, 0);
    EXPECT_EQ(tool.mid(addins + 1, 2), (QStringList{"mnuAddinOne", "mnuAddinSub"}));
    // With no insertbefore to fall back on, the item with an unknown reference is appended at the
    // end of the menu.
    EXPECT_EQ(tool.last(), QStringLiteral("mnuAddinBad"));
    // The fallback puts mnuAddinBefore directly in front of mnuFindText: its index plus one equals
    // that key's index.
    EXPECT_EQ(tool.indexOf(QStringLiteral("mnuAddinBefore")) + 1, tool.indexOf(QStringLiteral("mnuFindText")));
    EXPECT_EQ(tool.count(QStringLiteral("mnuExit")), 0);
    // The add-in's mnuExit neither enters the Tools menu nor replaces the existing command. The
    // key is still listed once in its own menu and keeps its caption.
    EXPECT_EQ(menus()->Bar(QStringLiteral("mnuConsign"))->Keys().count(QStringLiteral("mnuExit")), 1);
    EXPECT_EQ(menus()->Command(QStringLiteral("mnuExit"))->Caption(), QStringLiteral("退出系统"));
    EXPECT_EQ(menus()->Command(QStringLiteral("mnuAddinOne"))->Caption(), QStringLiteral("插件一"));
    // Items of an extension on the main menu itself, or on a menu that does not exist, create no
    // command.
    EXPECT_FALSE(menus()->HasCommand(QStringLiteral("mnuNoMenu")));
    EXPECT_FALSE(menus()->HasCommand(QStringLiteral("mnuLost")));
    // The sub-menu, filled by the later add-in's extension.
    EXPECT_TRUE(menus()->Command(QStringLiteral("mnuAddinSub"))->IsMenu());
    ASSERT_NE(menus()->Bar(QStringLiteral("mnuAddinSub")), nullptr);
    // The sub-menu's command drops down the bar that carries the same key.
    EXPECT_EQ(menus()->Command(QStringLiteral("mnuAddinSub"))->DropDown(), menus()->Bar(QStringLiteral("mnuAddinSub")));
    EXPECT_EQ(menus()->Bar(QStringLiteral("mnuAddinSub"))->Keys(), QStringList{"mnuAddinInSub"});

    // A menu command and a toolbar key run every matching item, in add-in order.
    ASSERT_TRUE(menus()->Choose(QStringLiteral("mnuAddinOne")));
    main->subToolbarCommand(QStringLiteral("AddinButton"));
    ASSERT_TRUE(menus()->Choose(QStringLiteral("mnuAddinInSub")));
    EXPECT_EQ(folder->callLines(),
              (QStringList{"First.Note W001|object:sbStatusBar", "First.Note QUORIN 3.5", "Second.Note W001",
                           "First.Note 5.6.1033", "Second.Note 5.6.1033", "Second.Note QUORIN 3.5"}));

    // The unload releases the components; nothing is marked for removal.
    main->Form_Unload();
    EXPECT_EQ(g_objAddins, nullptr);
    EXPECT_TRUE(QFileInfo::exists(folder->addins + QStringLiteral("/a_first/addin.xml")));
}

// The component is copied into the add-ins root, so the Import's "../x.so" reaches it from outside
// the add-in's own folder. The empty load trace shows the component was never loaded. Yet the
// add-in is still counted and its menu item is still merged.
TEST_F(AddinMainWindow, AComponentLeadingOutOfItsFolderIsRefusedAndTheAddinStays) {
    QFile::copy(TestPluginFile("testaddin"), folder->addins + QStringLiteral("/x.so"));
    folder->add(QStringLiteral("a"),
                kHead + QStringLiteral("<addin id=\"Out\"><Runtime><Import assembly=\"../x.so\" class=\"QuorinTestAddin.Connect\"/>"
                                       "</Runtime><Extension path=\"%frmMain%\\%MainMenu%\\mnuTool\">"
                                       "<MenuItem id=\"mnuOutItem\" label=\"外\"/></Extension></addin>"));
    MessageResponder responder;
    openMain();
    ASSERT_EQ(responder.count(), 1);
    EXPECT_EQ(responder.lastText(), QStringLiteral("注册../x.so文件失败"));
    EXPECT_EQ(responder.boxes()[0].title, QStringLiteral("提示"));
    EXPECT_TRUE(folder->loadLines().isEmpty());
    ASSERT_EQ(g_objAddins->Addins().Count(), 1);
    EXPECT_TRUE(menus()->HasCommand(QStringLiteral("mnuOutItem")));
}

// Copies the sample add-in that ships next to the test program into the test's add-ins folder, so
// the real main window loads it like any other add-in.
TEST_F(AddinMainWindow, TheSampleAddinsToolsItemShowsTheWorkerAndLibrary) {
    const QString sample = QCoreApplication::applicationDirPath() + QStringLiteral("/demo-addins/QuorinDemo");
    ASSERT_TRUE(QFileInfo::exists(sample + QStringLiteral("/addin.xml")));
    const QString dir = folder->addins + QStringLiteral("/QuorinDemo");
    QDir().mkpath(dir);
    for (const QString& f : QDir(sample).entryList(QDir::Files)) QFile::copy(sample + '/' + f, dir + '/' + f);
    MessageResponder responder;
    openMain();
    EXPECT_EQ(responder.count(), 0) << responder.texts().join('\n').toStdString();
    const QStringList tool = menus()->Bar(QStringLiteral("mnuTool"))->Keys();
    EXPECT_EQ(tool.mid(tool.indexOf(QStringLiteral("mnuToolAddins")) + 1, 2),
              (QStringList{"mnuDemoAddinWorker", "mnuDemoAddinMenu"}));
    EXPECT_EQ(menus()->Bar(QStringLiteral("mnuDemoAddinMenu"))->Keys(),
              (QStringList{"mnuDemoAddinAbout", "mnuDemoAddinFolder"}));

    // A picture of the menu and the box for a person to look at, on request.
    const QString png = qEnvironmentVariable("QUORIN_ADDIN_SCREENSHOT");
    if (!png.isEmpty()) {
        menus()->Refresh();
        if (QMenu* tools = menus()->MenuOf(QStringLiteral("mnuTool"))) {
            tools->popup(main->mapToGlobal(QPoint(120, 24)));
            QApplication::processEvents();
            tools->grab().save(png + QStringLiteral("-menu.png"));
            tools->hide();
        }
    }
    QString shown;
    // A zero-delay timer fires once the event loop runs. That happens inside the modal box that
    // Choose opens, so the lambda can read the box and accept it, and Choose then returns. If no
    // modal box is active at that moment, shown stays empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shown = box->text();
        if (!png.isEmpty()) box->grab().save(png + QStringLiteral("-box.png"));
        box->accept();
    });
    ASSERT_TRUE(menus()->Choose(QStringLiteral("mnuDemoAddinWorker")));
    // The box must carry both the worker number set in SetUp and the library name written in
    // SetUpTestSuite.
    EXPECT_TRUE(shown.contains(QStringLiteral("W001"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("城南图书馆"))) << shown.toStdString();
}
