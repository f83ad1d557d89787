// The theme steps of the real main window's load and unload on the real
// database: the stored theme (else the first) applied, its ID kept for the
// next start.
#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QStatusBar>

#include "AddinLayer.h"
#include "CommandRegistry.h"
#include "ExtensionsWindows.h"
#include "LibDb.h"
#include "LoginState.h"
#include "MainSettings.h"
#include "ThemeSupport.h"
#include "basLibCommon.h"
#include "frmAddinManager.h"
#include "frmMain.h"
#include "frmPush.h"
#include "frmThemeManager.h"
#include "zvCommandBar.h"
#include "testsupport.h"
#include <QTreeWidget>

namespace {

// Fixture that opens and closes the real main window on the real database, with two themes written
// to a folder of its own. g_objThemes, g_objTheme and g_strStyleID are globals the window sets,
// and the tests read them after each open and close.
class ThemeMainWindow : public DatabaseSuite {
protected:
    // Once per suite, the row for L01 goes into location_lst, so the g_strLocation given in SetUp
    // names a row in that table.
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(), QStringLiteral("insert into location_lst (location, location_name, location_property) "
                                             "values ('L01', '总馆借书处', 'G1');"));
    }
    void SetUp() override {
        DatabaseSuite::SetUp();
        // The ThemeFolder is made before the window can read the program folder. Its destructor
        // puts back the current directory, which applying a picture changes.
        folder = std::make_unique<ThemeFolder>();
        // Deleting every stored setting first means each test starts with no StyleID, so the first
        // theme is chosen unless the test saves one itself.
        DeleteSetting(kProgramTitle);
        // The registry is emptied and the extension windows are registered anew, so each test sees
        // only the registrations of its own run.
        ResetCommandRegistry();
        RegisterExtensionsWindows();
        // A failed connection or base-data load stops the test here, before any window opens.
        ASSERT_EQ(ConnectClient(dbConnInfo()), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        // These are the worker, computer and location globals the main window reads when it loads;
        // each test gets the same fixed values.
        g_strWorkerNo = QStringLiteral("W001");
        g_strComputerName = QStringLiteral("DESK-1");
        g_strLocation = QStringLiteral("L01");
        // Two themes: the status bar red in one, green in the other; the
        // first in name order is Green.
        for (const auto& [folderName, id, rgb] :
             {std::tuple{"zvui.quorin.vek.a.1", "Green", "0,255,0"}, std::tuple{"zvui.quorin.vek.b.1", "Red", "255,0,0"}})
            folder->add(QString::fromLatin1(folderName),
                        ThemeXml(QString::fromLatin1(id),
                                 ThemeFormXml(QStringLiteral("frmMain"),
                                              ThemeItemXml(QStringLiteral("Property"), QStringLiteral("BackColor"),
                                                           QStringLiteral("RGBColor"), {QString::fromLatin1(rgb)}),
                                              {{QStringLiteral("sbStatusBar"),
                                                ThemeItemXml(QStringLiteral("Property"), QStringLiteral("BackColor"),
                                                             QStringLiteral("RGBColor"), {QString::fromLatin1(rgb)})}})));
    }
    // Teardown runs in this order: a push window left open gets no fade pause so it closes at
    // once, then the main window closes. After that the registry and add-in entry are reset, the
    // settings go, the database disconnects, and the folder goes last so the current directory is
    // restored before the program folder is removed.
    void TearDown() override {
        // Current() is null when no push window was opened.
        if (frmPush::Current()) {
            frmPush::Current()->m_intFadePause = 0;
            frmPush::Current()->close();
        }
        closeMain();
        ResetCommandRegistry();
        SetAddinEntry(nullptr);
        DeleteSetting(kProgramTitle);
        LIB_DB_Disconnect();
        folder.reset();
        DatabaseSuite::TearDown();
    }
    // Closing the window writes the theme ID, and the tests read it right after this call. Running
    // the posted DeferredDelete events deletes deleteLater'd objects now, so the QPointer goes
    // null before the next open.
    void closeMain() {
        CloseTestMainWindow(main);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // This is the colour the status bar paints behind itself: the palette entry for its own
    // background role, which a theme's BackColor sets.
    QColor statusBack() { return main->sbStatusBar->palette().color(main->sbStatusBar->backgroundRole()); }
    // A missing StyleID reads as "(none)", so an absent value cannot be confused with an empty
    // stored one.
    QString storedStyle() { return GetSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("StyleID"), QStringLiteral("(none)")); }

    // Held by pointer so SetUp makes a fresh folder per test and TearDown can drop it at a chosen
    // step.
    std::unique_ptr<ThemeFolder> folder;
    // QPointer goes null once the window is deleted, so a closed window is never reached through a
    // dangling pointer.
    QPointer<frmMain> main;
};

}  // namespace

// With no stored ID, the first theme in folder name order ("…a.1", Green) is applied to both the
// status bar and the MDI background. Closing saves its ID and releases both theme globals.
TEST_F(ThemeMainWindow, WithoutAStoredThemeTheFirstIsAppliedAndSavedAtExit) {
    main = OpenTestMainWindow();
    ASSERT_NE(g_objThemes, nullptr);
    EXPECT_EQ(g_objThemes->Themes().Count(), 2);
    EXPECT_EQ(g_objThemes->Module, 6);
    ASSERT_TRUE(g_objTheme);
    EXPECT_EQ(g_objTheme->ID, QStringLiteral("Green"));
    EXPECT_EQ(g_strStyleID, QStringLiteral("Green"));
    EXPECT_EQ(statusBack(), QColor(0, 255, 0));
    EXPECT_EQ(main->mdiArea->background().color(), QColor(0, 255, 0)) << "the work area takes the window's colour";
    closeMain();
    EXPECT_EQ(storedStyle(), QStringLiteral("Green"));
    EXPECT_EQ(g_objThemes, nullptr);
    EXPECT_FALSE(g_objTheme);
}

// The stored "RED" matches the theme Red without regard to case, and at exit it is rewritten as
// "Red". A stored "Gone" matches nothing, so the first theme, Green, is applied and saved in its
// place.
TEST_F(ThemeMainWindow, AStoredIdAppliesThatThemeAndAnUnknownOneTheFirst) {
    SaveSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("StyleID"), QStringLiteral("RED"));
    main = OpenTestMainWindow();
    EXPECT_EQ(g_strStyleID, QStringLiteral("Red")) << "found without regard to case, saved as the theme spells it";
    EXPECT_EQ(statusBack(), QColor(255, 0, 0));
    closeMain();
    EXPECT_EQ(storedStyle(), QStringLiteral("Red"));

    SaveSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("StyleID"), QStringLiteral("Gone"));
    main = OpenTestMainWindow();
    EXPECT_EQ(g_strStyleID, QStringLiteral("Green"));
    EXPECT_EQ(statusBack(), QColor(0, 255, 0));
    closeMain();
    EXPECT_EQ(storedStyle(), QStringLiteral("Green"));
}

// Without a themes folder nothing is applied. The status bar keeps the colour a fresh QStatusBar
// has, there is no current theme, and the stored "Red" is left as it was rather than overwritten.
TEST_F(ThemeMainWindow, NoThemesFolderAppliesNothingAndKeepsTheStoredId) {
    ASSERT_TRUE(QDir(folder->themes).removeRecursively());
    SaveSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("StyleID"), QStringLiteral("Red"));
    main = OpenTestMainWindow();
    // A default QStatusBar gives the designed colour under the running style, whatever that style
    // is.
    const QColor designed = QStatusBar().palette().color(QPalette::Window);
    EXPECT_EQ(statusBack(), designed);
    EXPECT_FALSE(g_objTheme);
    EXPECT_EQ(g_strStyleID, QStringLiteral("Red"));
    closeMain();
    EXPECT_EQ(storedStyle(), QStringLiteral("Red"));
}

// The demo themes from the source tree are copied into the emptied themes folder. Each of the two
// must bring an icon and a picture, and the default one is applied. The lake theme, stored as the
// choice, then brings a 24×24 texture and a bold panel font. When QUORIN_THEME_SHOT is set, it is
// the prefix for screenshots.
TEST_F(ThemeMainWindow, TheDemoThemesLoadAndTheDefaultOneIsApplied) {
    ASSERT_TRUE(QDir(folder->themes).removeRecursively());
    const QString source = qEnvironmentVariable("QUORIN_SOURCE_DIR") + QStringLiteral("/server/themes");
    for (const QString& theme : QDir(source).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // QFile::copy creates no folders, so each theme's folder and its pics subfolder are made
        // first.
        QDir().mkpath(folder->themes + QLatin1Char('/') + theme + QStringLiteral("/pics"));
        QDirIterator it(source + QLatin1Char('/') + theme, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The path relative to the source keeps the "theme/…" part, so each file lands at the
            // same place below the test's themes folder.
            ASSERT_TRUE(QFile::copy(file, folder->themes + QLatin1Char('/') + QDir(source).relativeFilePath(file)));
        }
    }
    main = OpenTestMainWindow();
    ASSERT_EQ(g_objThemes->Themes().Count(), 2);
    for (cTheme* t : g_objThemes->Themes()) {
        EXPECT_FALSE(t->DemoIcon.isNull()) << t->ID.toStdString();
        EXPECT_FALSE(t->DemoPic.isNull()) << t->ID.toStdString();
    }
    EXPECT_EQ(g_strStyleID, QStringLiteral("DefaultTheme"));
    EXPECT_EQ(main->mdiArea->background().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(statusBack(), QColor(212, 208, 200));
    if (!qEnvironmentVariableIsEmpty("QUORIN_THEME_SHOT")) main->grab().save(qEnvironmentVariable("QUORIN_THEME_SHOT") + "default.png");

    // The other demo theme, as the worker's stored choice.
    closeMain();
    // The ID is saved only after the close, because closing writes the window's current ID and
    // would overwrite a value saved before it.
    SaveSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("StyleID"), QStringLiteral("LakeTheme"));
    main = OpenTestMainWindow();
    EXPECT_EQ(g_strStyleID, QStringLiteral("LakeTheme"));
    EXPECT_EQ(main->mdiArea->background().texture().size(), QSize(24, 24)) << "the wave picture from the theme's folder";
    EXPECT_EQ(statusBack(), QColor(0, 0x54, 0x93));
    EXPECT_TRUE(main->sbStatusBarPanel1->font().bold());
    if (!qEnvironmentVariableIsEmpty("QUORIN_THEME_SHOT")) main->grab().save(qEnvironmentVariable("QUORIN_THEME_SHOT") + "lake.png");
}

// The two Tools commands open the theme manager and the add-in manager. The theme manager lists
// both themes, with the current one marked in its first row. The add-in manager is a child of the
// main window.
TEST_F(ThemeMainWindow, TheToolsMenuOpensBothManagers) {
    main = OpenTestMainWindow();
    main->cmdBar[0]->ActionOf(QStringLiteral("mnuToolTheme"))->trigger();
    auto* themes = qobject_cast<frmThemeManager*>(LoadedWindow(QStringLiteral("frmThemeManager")));
    ASSERT_NE(themes, nullptr);
    EXPECT_TRUE(themes->isVisible());
    ASSERT_EQ(themes->tvTree->topLevelItemCount(), 2);
    // The row text is the theme's name attribute, which ThemeXml builds from the ID, followed by
    // the mark for the applied theme.
    EXPECT_EQ(themes->tvTree->topLevelItem(0)->text(0), QStringLiteral("主题Green(当前应用主题)"));
    if (!qEnvironmentVariableIsEmpty("QUORIN_THEME_SHOT")) themes->grab().save(qEnvironmentVariable("QUORIN_THEME_SHOT") + "themes.png");
    main->cmdBar[0]->ActionOf(QStringLiteral("mnuToolAddins"))->trigger();
    auto* addins = qobject_cast<frmAddinManager*>(LoadedWindow(QStringLiteral("frmAddinManager")));
    ASSERT_NE(addins, nullptr);
    EXPECT_TRUE(addins->isVisible());
    EXPECT_EQ(addins->parentWidget(), main.data());
}
