// The add-in and theme managers driven headless: installation of packages
// the tests build (the file dialog and the boxes answered by the test), the
// checks that refuse a package before anything is written, marking add-ins
// for removal, options, applying and uninstalling themes.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "AddinLayer.h"
#include "CommandRegistry.h"
#include "ExtensionsWindows.h"
#include "LibEnv.h"
#include "LoginState.h"
#include "MainSettings.h"
#include "ProgressStrip.h"
#include "QtTranslations.h"
#include "ThemeSupport.h"
#include "ZipSupport.h"
#include "frmAddinManager.h"
#include "frmThemeManager.h"
#include "gbk.h"
#include "msgbox.h"
#include "units.h"
#include "testsupport.h"

#include <algorithm>

namespace {

// The refusal texts that every rejected add-in package or theme package is expected to end with.
const QString kAddinBad = QStringLiteral("插件文件无效！");
const QString kThemeBad = QStringLiteral("界面主题文件无效！");

// id fills the id, name and description attributes; the name becomes "插件" + id, which the node
// texts later show. extra is pasted in as more attributes; for example, addinXml("Alpha",
// "icon=\"a.png\"") adds an icon attribute. The result is returned as UTF-8 bytes, ready to be a
// zip entry.
QByteArray addinXml(const QString& id, const QString& extra = QString()) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<addin id=\"%1\" name=\"插件%1\" version=\"2.0\" "
                           "provider=\"测试\" description=\"说明%1\" %2/>\n")
                .arg(id, extra))
        .toUtf8();
}

QByteArray themeXml(const QString& id) { return ThemeXml(id).toUtf8(); }

// Answers the open-file dialog with file (cancels it when file is empty)
// while it lives; records the dialog's title.
class FileDialogAnswer {
public:
    // The dialog is opened modally inside the Install trigger, so the test cannot reach it
    // directly. A 20 ms poll finds the visible dialog named dlgOpenFile, records its title,
    // filters and visible labelled buttons, then rejects it or fills in the answer. The timer
    // stops when this object dies.
    explicit FileDialogAnswer(const QString& file) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, file] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QFileDialog*>(w);
                if (!d || d->objectName() != QLatin1String("dlgOpenFile") || !d->isVisible()) continue;
                title = d->windowTitle();
                filters = d->nameFilters();
                for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
                    if (b->isVisible() && !b->text().isEmpty()) buttons << b->text();
                if (file.isEmpty()) {
                    // Rejected through the meta-object system, the same way a press of Cancel
                    // would end the dialog.
                    QMetaObject::invokeMethod(d, "reject");
                } else {
                    // Taken as typed: the dialog's own check waits for its
                    // folder listing, which a headless run never gets to.
                    d->setDirectory(QFileInfo(file).absolutePath());
                    if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        edit->setText(QFileInfo(file).fileName());
                    // Read after the name field is filled, so install() can check that the dialog
                    // resolves to exactly the path the test gave.
                    chosen = d->selectedFiles();
                    static_cast<QDialog*>(d)->done(QDialog::Accepted);
                }
            }
        });
        m_poll.start(20);
    }
    QString title;
    QStringList filters;
    QStringList buttons;
    QStringList chosen;

private:
    QTimer m_poll;
};

// No database is used. Each test gets fresh shared state, a message responder, and a program
// folder with empty addins and themes folders. Packages are built in the trace folder, outside the
// program folder, so the before/after file lists never see them.
class Managers : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        boxes = std::make_unique<MessageResponder>();
        folder = std::make_unique<AddinFolder>();
        themes = folder->home.path() + QStringLiteral("/themes");
        QDir().mkpath(themes);
        ASSERT_EQ(LIB_ReadIniFile(), 0);
        g_strWorkerNo = QStringLiteral("W001");
        packages = folder->trace.filePath(QStringLiteral("packages"));
        QDir().mkpath(packages);
    }
    // Deleting through QPointer data is a no-op for a window that is already gone. The collections
    // are dropped before the folder, whose destructor unsets the trace variables and empties the
    // key store.
    void TearDown() override {
        delete addins.data();
        delete themeWindow.data();
        TheAddinLayer()->DropCollections();
        folder.reset();
        boxes.reset();
        ResetSharedState();
    }
    // The collections as the main window loads them.
    void loadCollections() {
        // Collections are created, add-ins and themes are read from the test folders, and the
        // start theme is applied. ApplyStartTheme returns the theme id actually applied; an
        // unknown id such as "Other" comes back as "Alpha" in ALoneThemeCannotBeUninstalled.
        TheAddinLayer()->CreateCollections();
        TheAddinLayer()->LoadAddins(nullptr, QStringLiteral("addin.xml"), folder->addins);
        TheAddinLayer()->LoadThemes(6, QStringLiteral("theme.xml"), themes);
        g_strStyleID = TheAddinLayer()->ApplyStartTheme(g_strStyleID);
    }
    // Collections are loaded before the window, because its tree is filled from g_objAddins.
    frmAddinManager* openAddins() {
        loadCollections();
        addins = new frmAddinManager;
        addins->LoadAddinTree();
        addins->show();
        return addins;
    }
    frmThemeManager* openThemes() {
        loadCollections();
        themeWindow = new frmThemeManager;
        themeWindow->LoadThemeTree();
        themeWindow->show();
        return themeWindow;
    }
    // EXPECT rather than ASSERT: a gtest ASSERT can only be used in a function returning void, and
    // this one returns the path.
    QString package(const QString& name, const QList<Item>& items) {
        const QString path = packages + QLatin1Char('/') + name;
        EXPECT_TRUE(makeZip(path, items));
        return path;
    }
    // Runs the installation with the dialog answered by file.
    void install(frmPackageManager* w, const QString& file) {
        // The answerer lives through trigger(), which returns only after the dialog and any
        // message boxes it leads to. What the dialog showed is then copied into the fixture.
        FileDialogAnswer answer(file);
        w->Button(QStringLiteral("Install"))->trigger();
        dialogTitle = answer.title;
        dialogFilters = answer.filters;
        dialogButtons = answer.buttons;
        if (!file.isEmpty()) {
            EXPECT_EQ(answer.chosen, QStringList{file});
        }
    }
    // Writes a theme descriptor into its own folder under the themes folder and returns that
    // folder.
    QString addTheme(const QString& folderName, const QString& id) {
        const QString dir = themes + QLatin1Char('/') + folderName;
        WriteTextFile(dir + QStringLiteral("/theme.xml"), ThemeXml(id));
        return dir;
    }
    // Only top-level nodes are read; both managers list their packages flat.
    static QStringList nodeKeys(QTreeWidget* tree) {
        QStringList keys;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) keys << frmPackageManager::NodeKey(tree->topLevelItem(i));
        return keys;
    }
    static QStringList nodeTexts(QTreeWidget* tree) {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
        return texts;
    }
    bool enabled(frmPackageManager* w, const char* key) { return w->Button(QString::fromLatin1(key))->isEnabled(); }
    // Every file below the program folder but the day's log.
    QStringList filesButLog() const {
        // filesUnder yields paths relative to the program folder, as logText shows by joining them
        // back onto it. The negative lookahead drops every path starting with LOG, so the log
        // written on each refusal does not upset the before/after comparisons.
        return filesUnder(folder->home.path()).filter(QRegularExpression(QStringLiteral("^(?!LOG)")));
    }
    // The day's log as written so far.
    QString logText() const {
        // Joins every file in the log folder, decoded from GBK. Tests count its newlines before
        // and after one install to see exactly one line added.
        QString text;
        for (const QString& f : filesUnder(folder->home.path()).filter(QRegularExpression(QStringLiteral("^LOG/.")))) {
            QFile file(folder->home.path() + QLatin1Char('/') + f);
            if (file.open(QIODevice::ReadOnly)) text += GbkToString(file.readAll());
        }
        return text;
    }
    // Like package(), but RawEntry allows headers whose stated sizes differ from the data and
    // entries that repeat a name.
    QString rawPackage(const QString& name, const QList<RawEntry>& entries) {
        const QString path = packages + QLatin1Char('/') + name;
        EXPECT_TRUE(writeRawZip(path, entries));
        return path;
    }

    std::unique_ptr<MessageResponder> boxes;
    std::unique_ptr<AddinFolder> folder;
    QString themes;
    QString packages;
    QString dialogTitle;
    QStringList dialogFilters;
    QStringList dialogButtons;
    // QPointer fields, so TearDown can delete whichever manager a test opened, and skip one that
    // is already gone.
    QPointer<frmAddinManager> addins;
    QPointer<frmThemeManager> themeWindow;
};

}  // namespace

// ---- registration and the window at rest

TEST_F(Managers, BothWindowsAreRegisteredByName) {
    // The registry is reset before and after, so this registration does not stay for later tests.
    // CallWindowProc reaching each window's tree loader by name shows the procedure is reachable
    // through the registry.
    ResetCommandRegistry();
    RegisterExtensionsWindows();
    loadCollections();
    QWidget* a = LoadRegisteredWindow(QStringLiteral("frmAddinManager"), nullptr);
    QWidget* t = LoadRegisteredWindow(QStringLiteral("frmThemeManager"), nullptr);
    ASSERT_NE(qobject_cast<frmAddinManager*>(a), nullptr);
    ASSERT_NE(qobject_cast<frmThemeManager*>(t), nullptr);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("插件管理器"));
    EXPECT_EQ(t->windowTitle(), QStringLiteral("主题管理器"));
    EXPECT_TRUE(CallWindowProc(a, "LoadAddinTree"));
    EXPECT_TRUE(CallWindowProc(t, "LoadThemeTree"));
    delete a;
    delete t;
    ResetCommandRegistry();
}

TEST_F(Managers, AnEmptyAddinManagerAndItsLink) {
    frmAddinManager* w = openAddins();
    EXPECT_EQ(w->tvTree->topLevelItemCount(), 0);
    // With no node selected, only Install is enabled.
    for (const char* key : {"UnInstall", "Upgrade", "Option"}) EXPECT_FALSE(enabled(w, key)) << key;
    EXPECT_TRUE(enabled(w, "Install"));
    QStringList captions;
    for (QAction* a : w->tbStandard->actions()) captions << a->objectName() + QLatin1Char(':') + a->text();
    EXPECT_EQ(captions, (QStringList{"Install:安装插件", "UnInstall:卸载插件", "Upgrade:检查更新", "Option:插件选项"}));
    EXPECT_EQ(w->lblGetOther->text(), QStringLiteral("获取更多的插件"));
    BrowserStandIn browser;
    w->lblGetOther_Click();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl(kMakerSite));
}

// The add-in manager opens at its own place on the screen.
TEST_F(Managers, TheAddinManagerOpensAtItsPlace) {
    frmAddinManager* w = openAddins();
    // The window must be exposed before its position is final. The screen must be wide enough for
    // the design left plus width in twips, or the window could be moved to fit.
    ASSERT_TRUE(WaitExposed(w));
    const QRect screen = w->screen()->availableGeometry();
    ASSERT_GE(screen.width(), TwipsToPixels(3585 + 7365));
    // The expected place is the available area's top-left plus the design offsets, converted from
    // twips to pixels.
    EXPECT_EQ(w->DesignPlace(), screen.topLeft() + QPoint(TwipsToPixels(3585), TwipsToPixels(2670)));
    EXPECT_EQ(w->pos(), w->DesignPlace());
}

// The package dialog speaks Chinese (Qt's own texts translated) and shows
// each of its filters once.
TEST_F(Managers, ThePackageDialogSpeaksChineseAndShowsEachFilterOnce) {
    ASSERT_TRUE(LoadQtTranslations());
    frmAddinManager* w = openAddins();
    // Cancelling the dialog at once still records its filters and buttons, and nothing is
    // installed.
    install(w, QString());
    EXPECT_EQ(dialogFilters, (QStringList{"插件文件 (*.zpz)", "所有文件(*.*)"}));
    ASSERT_FALSE(dialogButtons.isEmpty());
    for (const QString& text : dialogButtons) {
        // Counts a text as Chinese when any of its characters is at or above U+4E00, the start of
        // the CJK Unified Ideographs block.
        const bool chinese = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00; });
        EXPECT_TRUE(chinese) << text.toStdString();
    }
    EXPECT_TRUE(dialogButtons.contains(QStringLiteral("取消"))) << dialogButtons.join(',').toStdString();
}

// ---- installation

TEST_F(Managers, CancelInTheDialogOrTheConfirmationChangesNothing) {
    frmAddinManager* w = openAddins();
    const QString file = package(QStringLiteral("one.zpz"), {{"One/addin.xml", addinXml(QStringLiteral("One"))}});
    // Cancelling the file dialog raises no box at all.
    install(w, QString());
    EXPECT_EQ(dialogTitle, QStringLiteral("选择要安装的插件"));
    EXPECT_EQ(boxes->count(), 0);
    // Only the next box is answered Cancel, so the confirmation is shown and refused before
    // anything is extracted.
    boxes->answer(kMsgCancel);
    install(w, file);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes()[0].text, QStringLiteral("是否确定从") + file + QStringLiteral("中安装插件？"));
    EXPECT_EQ(boxes->boxes()[0].title, QStringLiteral("确定"));
    EXPECT_EQ(boxes->boxes()[0].kind, MsgKind::Question);
    EXPECT_EQ(filesUnder(folder->addins), QStringList());
    EXPECT_EQ(g_objAddins->Addins().Count(), 0);
    EXPECT_EQ(w->tvTree->topLevelItemCount(), 0);
}

// Refused with the message, and the log says why: no descriptor, no zip
// archive, or names that use "\" between folders (the descriptor is then
// never found in the listing).
TEST_F(Managers, APackageWithoutDescriptorOrNoZipAtAllExtractsNothing) {
    frmAddinManager* w = openAddins();
    const QString noDescriptor = package(QStringLiteral("none.zpz"), {{"One/readme.txt", "text"}});
    const QString noZip = packages + QStringLiteral("/nozip.zpz");
    WriteTextFile(noZip, QStringLiteral("not an archive"));
    const QString backslashes =
        package(QStringLiteral("backslashes.zpz"), {{"One\\addin.xml", addinXml(QStringLiteral("One"))}, {"One\\a.txt", "a"}});
    const struct {
        QString file;
        QString logged;
    } cases[] = {
        {noDescriptor, QStringLiteral("压缩包中没有描述文件 addin.xml：") + noDescriptor},
        {noZip, noZip + QStringLiteral(": ")},
        {backslashes, QStringLiteral("压缩包条目名以“\\”分隔，找不到描述文件 addin.xml：One\\addin.xml")},
    };
    // Per case: the boxes are cleared and the log lines counted. After install there must be
    // exactly two boxes, the confirmation and the error, nothing under addins, no node, a hidden
    // progress picture, and one more log line with the case's reason. For noZip, only the path and
    // ": " are checked.
    for (const auto& c : cases) {
        const std::string label = c.file.toStdString();
        boxes->clear();
        const qsizetype linesBefore = logText().count(QLatin1Char('\n'));
        install(w, c.file);
        ASSERT_EQ(boxes->count(), 2) << label;
        EXPECT_EQ(boxes->boxes()[1].text, kAddinBad);
        EXPECT_EQ(boxes->boxes()[1].title, QStringLiteral("错误提示"));
        EXPECT_EQ(boxes->boxes()[1].kind, MsgKind::Error);
        EXPECT_EQ(filesUnder(folder->addins), QStringList());
        EXPECT_EQ(w->tvTree->topLevelItemCount(), 0) << "the placeholder node is gone";
        EXPECT_TRUE(w->strip->picProcess->isHidden());
        EXPECT_EQ(logText().count(QLatin1Char('\n')), linesBefore + 1) << label << ": one line per refusal";
        EXPECT_TRUE(logText().contains(c.logged)) << label << ": " << logText().toStdString();
    }
}

TEST_F(Managers, TwoAddinFoldersGiveTwoNodesTheSecondSelectedAndPending) {
    frmAddinManager* w = openAddins();
    WritePicture(packages + QStringLiteral("/icon.png"), Qt::red);
    // The PNG bytes become the entry a.png, which Alpha's descriptor names as its icon.
    QFile icon(packages + QStringLiteral("/icon.png"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    const QString file =
        package(QStringLiteral("two.zpz"), {{"Alpha/addin.xml", addinXml(QStringLiteral("Alpha"), QStringLiteral("icon=\"a.png\""))},
                                           {"Alpha/a.png", icon.readAll()},
                                           {"Beta/ADDIN.XML", addinXml(QStringLiteral("Beta"))}});
    install(w, file);
    // The only box is the confirmation, so both folders were accepted. Beta's descriptor is found
    // although it is stored as ADDIN.XML.
    EXPECT_EQ(boxes->count(), 1) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(nodeKeys(w->tvTree), (QStringList{"KAlpha", "KBeta"}));
    // Alpha's node image is registered under its node key; Beta has no icon and gets Default.
    EXPECT_EQ(frmPackageManager::NodeImage(w->tvTree->topLevelItem(0)), QStringLiteral("KAlpha"));
    EXPECT_EQ(frmPackageManager::NodeImage(w->tvTree->topLevelItem(1)), QStringLiteral("Default"));
    EXPECT_EQ(w->tvTree->currentItem(), w->tvTree->topLevelItem(1));
    EXPECT_EQ(w->lblDesc->text(), QStringLiteral("此插件将在您下次运行 [Solvane] 时启用"));
    EXPECT_EQ(w->lblVersion->text(), QStringLiteral("2.0"));
    EXPECT_EQ(w->lblProvider->text(), QStringLiteral("测试"));
    EXPECT_TRUE(enabled(w, "UnInstall"));
    EXPECT_FALSE(enabled(w, "Option"));
    EXPECT_FALSE(enabled(w, "Upgrade"));
    ASSERT_EQ(g_objAddins->Addins().Count(), 2);
    // Looking up "beta" finds Beta, so the collection's keys ignore letter case. The add-in
    // installed in this run stays pending until the next start.
    EXPECT_EQ(g_objAddins->Addins().Item(QStringLiteral("beta"))->Status, ADDIN_PENDING);
    EXPECT_TRUE(QFileInfo::exists(folder->addins + QStringLiteral("/Beta/ADDIN.XML")));
    // At the next start both load.
    cAddinsCollection next;
    next.ConfigFile = QStringLiteral("addin.xml");
    next.LoadAddins(folder->addins);
    EXPECT_EQ(next.Addins().Count(), 2);
}

TEST_F(Managers, AnUnreadableDescriptorRemovesItsFolderAndAKnownIdAddsNothing) {
    folder->add(QStringLiteral("Known"), QString::fromUtf8(addinXml(QStringLiteral("Known"))));
    frmAddinManager* w = openAddins();
    ASSERT_EQ(nodeKeys(w->tvTree), QStringList{"KKnown"});
    // Broken has a truncated descriptor. Good is fine. Again's id "KNOWN" matches the installed
    // Known when case is ignored. After comes last.
    const QString file = package(QStringLiteral("mixed.zpz"), {{"Broken/addin.xml", "<addin id=\"Broken\">"},
                                                              {"Good/addin.xml", addinXml(QStringLiteral("Good"))},
                                                              {"Again/addin.xml", addinXml(QStringLiteral("KNOWN"))},
                                                              {"After/addin.xml", addinXml(QStringLiteral("After"))}});
    install(w, file);
    // One refusal each for Broken and Again. Broken's folder is removed and the install goes on to
    // Good; at Again the install stops, so After is never added.
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("是否确定从") + file + QStringLiteral("中安装插件？"), kAddinBad,
                                           kAddinBad}));
    EXPECT_EQ(nodeKeys(w->tvTree), (QStringList{"KKnown", "KGood"}));
    EXPECT_FALSE(QFileInfo::exists(folder->addins + QStringLiteral("/Broken")));
    EXPECT_FALSE(QFileInfo::exists(folder->addins + QStringLiteral("/Again"))) << "it could load in the known one's place";
    EXPECT_TRUE(QFileInfo::exists(folder->addins + QStringLiteral("/Known/addin.xml")));
    EXPECT_TRUE(QFileInfo::exists(folder->addins + QStringLiteral("/Good/addin.xml")));
    EXPECT_EQ(g_objAddins->Addins().Count(), 2) << "the installation ends at the known ID";
}

TEST_F(Managers, UnsafePackagesShowTheMessageAndLeaveEveryFileAsItWas) {
    folder->add(QStringLiteral("Installed"), QString::fromUtf8(addinXml(QStringLiteral("Installed"))));
    frmAddinManager* w = openAddins();
    const struct {
        const char* name;
        QList<Item> items;
    } cases[] = {
        {"escape", {{"Fine/addin.xml", addinXml("Fine")}, {"../Outside/addin.xml", addinXml("Out")}}},
        {"backslash", {{"Fine/addin.xml", addinXml("Fine")}, {"Fine\\..\\..\\x.txt", "x"}}},
        {"absolute", {{"Fine/addin.xml", addinXml("Fine")}, {"/tmp/quorin-abs.txt", "x"}}},
        {"link", {{"Fine/addin.xml", addinXml("Fine")}, {"Fine/lib.so", "/etc/passwd", Item::Link}}},
        {"encrypted", {{"Fine/addin.xml", addinXml("Fine")}, {"Fine/data.bin", "secret", Item::Encrypted}}},
        {"root", {{"addin.xml", addinXml("Root")}}},
        {"installed", {{"Fine/addin.xml", addinXml("Fine")}, {"Installed/addin.xml", addinXml("Other")}}},
    };
    // The log gets a line per refusal; everything else stays as it was.
    const auto files = [&] { return filesUnder(folder->home.path()).filter(QRegularExpression(QStringLiteral("^(?!LOG)"))); };
    // A snapshot of every file outside the log. Each case must leave it unchanged, including the
    // valid Fine folder, so every check runs before anything is written.
    const QStringList before = files();
    for (const auto& c : cases) {
        boxes->clear();
        // The package name comes from the case label, so each case writes its own file in the
        // packages folder.
        install(w, package(QString::fromLatin1(c.name) + QStringLiteral(".zpz"), c.items));
        EXPECT_EQ(boxes->lastText(), kAddinBad) << c.name;
        EXPECT_EQ(files(), before) << c.name;
        EXPECT_EQ(nodeKeys(w->tvTree), QStringList{"KInstalled"}) << c.name;
    }
    // The entry with an absolute path must not have been created at that path either.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/quorin-abs.txt")));
    EXPECT_EQ(g_objAddins->Addins().Count(), 1);
}

// Hostile packages: a package of about 1 MB that inflates to 1 GiB, one
// whose entry gives more than its header says, one whose headers add up
// past the bound, one of 20,001 one-byte entries, and two entries of one
// name. Each is refused with the manager's message and a log line naming
// the entry and the bound, or the count; nothing
// of it stays on disk and no node is listed, in either manager.
TEST_F(Managers, PackagesPastTheBoundOrWithTwinNamesAreRefusedWhole) {
    folder->add(QStringLiteral("Installed"), QString::fromUtf8(addinXml(QStringLiteral("Installed"))));
    // Both managers are open at once, so each case can check that neither list changed. The theme
    // window is created and filled but never shown.
    addTheme(QStringLiteral("zvui.quorin.vek.a.1"), QStringLiteral("Alpha"));
    frmAddinManager* a = openAddins();
    themeWindow = new frmThemeManager;
    themeWindow->LoadThemeTree();
    const struct {
        const char* label;
        bool theme;
        QList<RawEntry> entries;
        // The zerosEntry arguments are the size in MiB and, when given, the size its header
        // states. Worked case for the 300 MiB theme: a.bin brings the total to 150 MiB, still
        // under 256; b.bin brings it to 300, so the log names b.bin. The count case is 1
        // descriptor plus 20,000 entries = 20,001, past the bound of 10,000.
        QString logged;  // the reason as the log has it: the bound and the entry
    } cases[] = {
        {"a GiB of zeros", false,
         {storedEntry("Bomb/addin.xml", addinXml("Bomb")), zerosEntry("Bomb/zeros.bin", 1024)},
         "超过上限 256 MiB：Bomb/zeros.bin"},
        {"a GiB said to be 100 bytes", false,
         {storedEntry("Bomb/addin.xml", addinXml("Bomb")), zerosEntry("Bomb/zeros.bin", 1024, 100)},
         "大于其头部所记的 100 字节：Bomb/zeros.bin"},
        {"8 MiB said to be 100 bytes", false,
         {storedEntry("Liar/addin.xml", addinXml("Liar")), zerosEntry("Liar/liar.bin", 8, 100)},
         "大于其头部所记的 100 字节：Liar/liar.bin"},
        {"two descriptors of one name", false,
         {storedEntry("Twin/addin.xml", addinXml("Twin")), storedEntry("Twin/addin.xml", addinXml("Twin"))},
         "同名条目，未解压任何文件：Twin/addin.xml"},
        {"a 300 MiB theme", true,
         {storedEntry("zvui.quorin.vek.big.1/theme.xml", themeXml("Big")), zerosEntry("zvui.quorin.vek.big.1/a.bin", 150),
          zerosEntry("zvui.quorin.vek.big.1/b.bin", 150)},
         "超过上限 256 MiB：zvui.quorin.vek.big.1/b.bin"},
        {"20,001 entries of one byte", false, QList<RawEntry>{storedEntry("Many/addin.xml", addinXml("Many"))} + oneByteEntries(20000),
         "压缩包有 20001 个条目，超过上限 10000 个"},
        {"a theme of one name twice", true,
         {storedEntry("zvui.quorin.vek.t.1/theme.xml", themeXml("T1")), storedEntry("zvui.quorin.vek.t.1/THEME.XML", themeXml("T2"))},
         "同名条目，未解压任何文件：zvui.quorin.vek.t.1/THEME.XML"},
    };
    // Taken once; every case is compared with the same list, so nothing that any refused package
    // wrote is allowed to stay.
    const QStringList before = filesButLog();
    for (const auto& c : cases) {
        boxes->clear();
        // The file name is the label with spaces replaced by underscores; theme cases get .ztz and
        // go to the theme manager, the others .zpz and the add-in manager.
        const QString file = rawPackage(QString::fromLatin1(c.label).replace(' ', '_') + (c.theme ? ".ztz" : ".zpz"), c.entries);
        frmPackageManager* w = c.theme ? static_cast<frmPackageManager*>(themeWindow.data()) : a;
        install(w, file);
        EXPECT_EQ(boxes->lastText(), c.theme ? kThemeBad : kAddinBad) << c.label;
        EXPECT_EQ(boxes->boxes().last().title, QStringLiteral("错误提示")) << c.label;
        // Exactly two boxes: the confirmation and the refusal.
        EXPECT_EQ(boxes->count(), 2) << c.label << ": " << boxes->texts().join('\n').toStdString();
        EXPECT_TRUE(logText().contains(c.logged)) << c.label << ": " << logText().toStdString();
        EXPECT_EQ(filesButLog(), before) << c.label;
        EXPECT_EQ(nodeKeys(a->tvTree), QStringList{"KInstalled"}) << c.label;
        EXPECT_EQ(nodeKeys(themeWindow->tvTree), QStringList{"AAlpha"}) << c.label;
        EXPECT_TRUE(w->strip->picProcess->isHidden()) << c.label;
    }
    EXPECT_EQ(g_objAddins->Addins().Count(), 1);
    EXPECT_EQ(g_objThemes->Themes().Count(), 1);
    // 2 << 20 is 2,097,152 bytes. The package that inflates to 1 GiB must itself stay below that.
    EXPECT_LT(QFileInfo(packages + QStringLiteral("/a_GiB_of_zeros.zpz")).size(), 2 << 20) << "about a MB";
}

// A descriptor refused further on takes its folder along, and with it every
// entry of this package within that folder: no node stays listed for files
// that are gone.
TEST_F(Managers, AFolderDeletedForABadDescriptorTakesTheNodesWithinIt) {
    frmAddinManager* w = openAddins();
    // Inner's descriptor comes first and is valid, so its node is added. Outer's bad descriptor
    // then removes the Outer folder with Inner inside it, and Inner's node and collection entry
    // have to go with it.
    const QString file = package(QStringLiteral("nested.zpz"), {{"Outer/Inner/addin.xml", addinXml(QStringLiteral("Inner"))},
                                                               {"Outer/addin.xml", "<addin id=\"Outer\">"},
                                                               {"Other/addin.xml", addinXml(QStringLiteral("Other"))}});
    install(w, file);
    EXPECT_EQ(boxes->lastText(), kAddinBad);
    EXPECT_FALSE(QFileInfo::exists(folder->addins + QStringLiteral("/Outer")));
    EXPECT_EQ(nodeKeys(w->tvTree), QStringList{"KOther"});
    EXPECT_EQ(g_objAddins->Addins().Count(), 1);
    EXPECT_EQ(g_objAddins->Addins().Item(QStringLiteral("Inner")), nullptr);
    // After the removal, the remaining node is selected and shows the pending status text.
    EXPECT_EQ(w->tvTree->currentItem(), w->tvTree->topLevelItem(0));
    EXPECT_EQ(w->lblDesc->text(), frmAddinManager::StatusTextPending());
}

// ---- the add-in manager's own commands

TEST_F(Managers, AddinButtonsUninstallAndOption) {
    // Only the first add-in declares an Option command, routed to the call-recording component.
    // The second is a bare descriptor.
    folder->add(QStringLiteral("a_first"),
                QStringLiteral("<addin id=\"First\" name=\"第一\" description=\"有选项\">"
                               "<Runtime><Import assembly=\"libcomponent.so\" class=\"QuorinCallAddin.First\"/></Runtime>"
                               "<Option ShortCut=\"[Interface(Note,%C001%)]\" Class=\"QuorinCallAddin.First\"/></addin>"),
                "calladdin");
    folder->add(QStringLiteral("b_second"), QString::fromUtf8(addinXml(QStringLiteral("Second"))));
    frmAddinManager* w = openAddins();
    // Node texts come from each descriptor's name attribute. The first node is selected, so its
    // description is shown and Option is enabled.
    ASSERT_EQ(nodeTexts(w->tvTree), (QStringList{"第一", "插件Second"}));
    EXPECT_EQ(w->tvTree->currentItem(), w->tvTree->topLevelItem(0));
    EXPECT_EQ(w->lblDesc->text(), QStringLiteral("有选项"));
    EXPECT_TRUE(enabled(w, "UnInstall"));
    EXPECT_TRUE(enabled(w, "Option"));
    EXPECT_FALSE(enabled(w, "Upgrade"));
    w->Button(QStringLiteral("Option"))->trigger();
    // The Option button ran the First add-in's command, which left one line in the calls file.
    EXPECT_EQ(folder->callLines(), QStringList{"First.Note W001"});
    if (!qEnvironmentVariableIsEmpty("QUORIN_THEME_SHOT")) w->grab().save(qEnvironmentVariable("QUORIN_THEME_SHOT") + "addins.png");

    // The second has no option command.
    QTreeWidgetItem* second = w->tvTree->topLevelItem(1);
    // The test sets the current item and then calls the click handler, as a real click on the node
    // would.
    w->tvTree->setCurrentItem(second);
    w->tvTree_NodeClick(second);
    EXPECT_FALSE(enabled(w, "Option"));
    EXPECT_EQ(w->lblDesc->text(), QStringLiteral("说明Second"));

    // Cancel in the question changes nothing.
    boxes->answer(kMsgCancel);
    w->Button(QStringLiteral("UnInstall"))->trigger();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes()[0].text, QStringLiteral("如果您卸载 插件Second，那就不能再使用它提供的功能，您确定要卸载 插件Second 吗？"));
    EXPECT_EQ(boxes->boxes()[0].title, QStringLiteral("卸载 插件Second"));
    EXPECT_EQ(g_objAddins->Addins().Item(QStringLiteral("Second"))->Status, ADDIN_LOADED);
    EXPECT_EQ(frmPackageManager::NodeImage(second), QStringLiteral("Default"));

    // OK marks it; it shows so after clicking another node and back.
    w->Button(QStringLiteral("UnInstall"))->trigger();
    EXPECT_EQ(g_objAddins->Addins().Item(QStringLiteral("Second"))->Status, ADDIN_REMOVE);
    EXPECT_EQ(frmPackageManager::NodeImage(second), QStringLiteral("Uninstall"));
    EXPECT_EQ(w->lblDesc->text(), QStringLiteral("此插件将在您关闭 [Solvane] 时卸载"));
    EXPECT_FALSE(enabled(w, "UnInstall"));
    EXPECT_FALSE(enabled(w, "Option"));
    // Clicking away and back rebuilds the labels and buttons from the add-in's status, and the
    // mark is still shown.
    w->tvTree_NodeClick(w->tvTree->topLevelItem(0));
    w->tvTree_NodeClick(second);
    EXPECT_EQ(w->lblDesc->text(), QStringLiteral("此插件将在您关闭 [Solvane] 时卸载"));
    EXPECT_FALSE(enabled(w, "UnInstall"));

    // At the end of the program (the main window's unload) its folder goes.
    TheAddinLayer()->ReleaseAddins();
    TheAddinLayer()->RemoveAddins();
    EXPECT_FALSE(QFileInfo::exists(folder->addins + QStringLiteral("/b_second")));
    EXPECT_TRUE(QFileInfo::exists(folder->addins + QStringLiteral("/a_first/addin.xml")));
}

// An add-in whose folder is a link is not marked for removal (its folder
// would not be deleted at the end), and the worker is told so at once.
TEST_F(Managers, AnAddinWhoseFolderIsALinkIsNotMarkedAndTheWorkerIsTold) {
    QTemporaryDir elsewhere;
    WriteTextFile(elsewhere.filePath(QStringLiteral("addin.xml")), QString::fromUtf8(addinXml(QStringLiteral("Linked"))));
    // The add-in folder is a symbolic link to a folder outside the add-ins folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder->addins + QStringLiteral("/linked")));
    frmAddinManager* w = openAddins();
    ASSERT_EQ(nodeKeys(w->tvTree), QStringList{"KLinked"});
    w->Button(QStringLiteral("UnInstall"))->trigger();
    // Two boxes: the uninstall question, then the error that the folder is a link.
    ASSERT_EQ(boxes->count(), 2) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("插件文件夹是链接，不能卸载！"));
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error);
    EXPECT_EQ(boxes->boxes().last().title, QStringLiteral("错误提示"));
    EXPECT_EQ(g_objAddins->Addins().Item(QStringLiteral("Linked"))->Status, ADDIN_LOADED);
    EXPECT_EQ(frmPackageManager::NodeImage(w->tvTree->topLevelItem(0)), QStringLiteral("Default"));
    EXPECT_TRUE(enabled(w, "UnInstall"));
    // Removal at the end leaves both the link and its target as they were, since nothing was
    // marked.
    TheAddinLayer()->RemoveAddins();
    EXPECT_TRUE(QFileInfo(folder->addins + QStringLiteral("/linked")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("addin.xml"))));
}

TEST_F(Managers, AnAddinInstalledInThisRunCanBeMarkedAtOnce) {
    frmAddinManager* w = openAddins();
    // An add-in installed in this run is pending, and it can still be marked for removal straight
    // away.
    install(w, package(QStringLiteral("new.zpz"), {{"Fresh/addin.xml", addinXml(QStringLiteral("Fresh"))}}));
    ASSERT_EQ(nodeKeys(w->tvTree), QStringList{"KFresh"});
    w->Button(QStringLiteral("UnInstall"))->trigger();
    EXPECT_EQ(g_objAddins->Addins().Item(QStringLiteral("Fresh"))->Status, ADDIN_REMOVE);
    TheAddinLayer()->RemoveAddins();
    EXPECT_FALSE(QFileInfo::exists(folder->addins + QStringLiteral("/Fresh")));
    // Removing the only add-in's folder keeps the add-ins folder itself.
    EXPECT_TRUE(QFileInfo::exists(folder->addins));
}

TEST_F(Managers, ImportAssembliesOfADescriptor) {
    // Element and attribute names are written in mixed case. The Import under Other lies outside
    // RunTime.
    const QString dir = folder->add(QStringLiteral("x"),
                                    QStringLiteral("<addin><RunTime><Import Assembly=\"a.so\"/><import assembly=\"b.so\"/>"
                                                   "</RunTime><Other><Import Assembly=\"no.so\"/></Other></addin>"));
    QStringList files{QStringLiteral("kept")};
    EXPECT_TRUE(frmAddinManager::intGetImportAssemblies(dir + QStringLiteral("/addin.xml"), files));
    // Paths are appended after the entries already in the list, each joined to the descriptor's
    // folder. Only Imports under RunTime count, whatever their case.
    EXPECT_EQ(files, (QStringList{"kept", dir + "/a.so", dir + "/b.so"}));
    // A descriptor that does not exist still returns true and adds nothing.
    EXPECT_TRUE(frmAddinManager::intGetImportAssemblies(dir + QStringLiteral("/none.xml"), files));
    EXPECT_EQ(files.size(), 3);
}

// ---- the theme manager

TEST_F(Managers, TheThemeInUseIsMarkedAndCannotBeUninstalled) {
    addTheme(QStringLiteral("zvui.quorin.vek.a.1"), QStringLiteral("Alpha"));
    addTheme(QStringLiteral("zvui.quorin.vek.b.1"), QStringLiteral("Beta"));
    g_strStyleID = QStringLiteral("Beta");
    frmThemeManager* w = openThemes();
    // Key prefix A marks the theme in use and K the others; the in-use node also gets a suffix on
    // its text.
    EXPECT_EQ(nodeKeys(w->tvTree), (QStringList{"KAlpha", "ABeta"}));
    EXPECT_EQ(nodeTexts(w->tvTree), (QStringList{"主题Alpha", "主题Beta(当前应用主题)"}));
    EXPECT_EQ(w->tvTree->currentItem(), w->tvTree->topLevelItem(0)) << "node 1, not the theme in use";
    EXPECT_TRUE(enabled(w, "UnInstall"));
    EXPECT_TRUE(enabled(w, "Apply"));
    EXPECT_FALSE(enabled(w, "Upgrade"));
    QTreeWidgetItem* inUse = w->tvTree->topLevelItem(1);
    w->tvTree->setCurrentItem(inUse);
    // On the theme in use, UnInstall and Apply are disabled.
    w->tvTree_NodeClick(inUse);
    EXPECT_FALSE(enabled(w, "UnInstall"));
    EXPECT_FALSE(enabled(w, "Apply"));
    EXPECT_EQ(w->lblVersion->text(), QStringLiteral("1.0"));
    // Uninstalling it anyway.
    w->subUnInstall();
    EXPECT_EQ(boxes->texts(), QStringList{"不能卸载当前应用主题！"});
    EXPECT_EQ(boxes->boxes()[0].title, QStringLiteral("提示"));
    EXPECT_TRUE(QFileInfo::exists(themes + QStringLiteral("/zvui.quorin.vek.b.1/theme.xml")));
    EXPECT_EQ(g_objThemes->Themes().Count(), 2);
}

TEST_F(Managers, ALoneThemeCannotBeUninstalled) {
    addTheme(QStringLiteral("zvui.quorin.vek.a.1"), QStringLiteral("Alpha"));
    addTheme(QStringLiteral("zvui.quorin.vek.b.1"), QStringLiteral("Beta"));
    // An id that matches no theme makes the start-up fall back to Alpha, as the next assertion
    // checks.
    g_strStyleID = QStringLiteral("Other");
    loadCollections();
    ASSERT_EQ(g_strStyleID, QStringLiteral("Alpha"));
    // Removing Alpha from the collection and pointing the style at an id that does not exist
    // leaves Beta alone and not in use. Its UnInstall is disabled because it is the only theme;
    // Apply stays enabled.
    g_objThemes->Themes().Remove(QStringLiteral("Alpha"));
    g_strStyleID = QStringLiteral("Gone");
    themeWindow = new frmThemeManager;
    themeWindow->LoadThemeTree();
    EXPECT_EQ(nodeKeys(themeWindow->tvTree), QStringList{"KBeta"});
    EXPECT_FALSE(enabled(themeWindow, "UnInstall"));
    EXPECT_TRUE(enabled(themeWindow, "Apply"));
}

TEST_F(Managers, ApplyingAThemeActsAtOnceMovesTheMarkerAndIsTheNextStartsChoice) {
    // Beta's theme sets the Caption of a form named frmProbe. The probe window below lets the test
    // see whether Beta's settings have reached an open window.
    const QString probeItems = ThemeItemXml(QStringLiteral("Property"), QStringLiteral("Caption"), QStringLiteral("String"), {QStringLiteral("贝塔")});
    addTheme(QStringLiteral("zvui.quorin.vek.a.1"), QStringLiteral("Alpha"));
    WriteTextFile(themes + QStringLiteral("/zvui.quorin.vek.b.1/theme.xml"),
                  ThemeXml(QStringLiteral("Beta"), ThemeFormXml(QStringLiteral("frmProbe"), probeItems)));
    QWidget probe(nullptr, Qt::Window);
    probe.setObjectName(QStringLiteral("frmProbe"));
    probe.setWindowTitle(QStringLiteral("设计"));
    frmThemeManager* w = openThemes();
    ASSERT_EQ(g_strStyleID, QStringLiteral("Alpha"));
    EXPECT_EQ(probe.windowTitle(), QStringLiteral("设计"));
    QTreeWidgetItem* beta = w->tvTree->topLevelItem(1);
    w->tvTree->setCurrentItem(beta);
    w->tvTree_NodeClick(beta);
    // Applying raises no box. It changes the probe's title at once, and moves the style id, the
    // current theme and the A marker to Beta. The selection returns to the first node.
    w->Button(QStringLiteral("Apply"))->trigger();
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(probe.windowTitle(), QStringLiteral("贝塔")) << "applied at once";
    EXPECT_EQ(g_strStyleID, QStringLiteral("Beta"));
    EXPECT_EQ(g_objTheme->ID, QStringLiteral("Beta"));
    EXPECT_EQ(nodeKeys(w->tvTree), (QStringList{"KAlpha", "ABeta"}));
    EXPECT_EQ(w->tvTree->currentItem(), w->tvTree->topLevelItem(0));
    // The main window saves g_strStyleID at unload; the next start takes it.
    const QString saved = g_strStyleID;
    // A restart is simulated: the collections are dropped, the probe title is reset, the saved id
    // is restored, and the collections are loaded again. Beta is applied at start.
    TheAddinLayer()->DropCollections();
    probe.setWindowTitle(QStringLiteral("设计"));
    g_strStyleID = saved;
    loadCollections();
    EXPECT_EQ(g_strStyleID, QStringLiteral("Beta"));
    EXPECT_EQ(probe.windowTitle(), QStringLiteral("贝塔"));
}

TEST_F(Managers, UninstallingAThemeRemovesNodeAndItsOwnFolderOnly) {
    addTheme(QStringLiteral("zvui.quorin.vek.a.1"), QStringLiteral("Alpha"));
    const QString beta = addTheme(QStringLiteral("zvui.quorin.vek.b.1"), QStringLiteral("Beta"));
    frmThemeManager* w = openThemes();
    QTreeWidgetItem* node = w->tvTree->topLevelItem(1);
    w->tvTree->setCurrentItem(node);
    w->tvTree_NodeClick(node);
    // Cancel once leaves the folder. The second trigger uninstalls, removing only Beta's own
    // folder and its node.
    boxes->answer(kMsgCancel);
    w->Button(QStringLiteral("UnInstall"))->trigger();
    EXPECT_EQ(boxes->texts(), QStringList{"您确定要卸载界面主题 主题Beta 吗？"});
    EXPECT_EQ(boxes->boxes()[0].title, QStringLiteral("卸载 主题Beta"));
    EXPECT_TRUE(QFileInfo::exists(beta));
    w->Button(QStringLiteral("UnInstall"))->trigger();
    EXPECT_FALSE(QFileInfo::exists(beta));
    EXPECT_TRUE(QFileInfo::exists(themes + QStringLiteral("/zvui.quorin.vek.a.1/theme.xml")));
    EXPECT_EQ(nodeKeys(w->tvTree), QStringList{"AAlpha"});
    EXPECT_EQ(g_objThemes->Themes().Count(), 1);
    // Reloading the collection from the themes folder still lists one theme, so Beta's files are
    // gone for good.
    g_objThemes->LoadThemes(QString());
    EXPECT_EQ(g_objThemes->Themes().Count(), 1) << "not listed after a restart";

    // A theme whose folder is the themes folder itself loses nothing.
    auto odd = std::make_shared<cTheme>();
    WriteTextFile(themes + QStringLiteral("/theme.xml"), ThemeXml(QStringLiteral("Odd")));
    ASSERT_TRUE(odd->Initialize(themes + QStringLiteral("/theme.xml")));
    g_objThemes->Themes().Add(odd, odd->ID);
    w->LoadThemeTree();
    ASSERT_EQ(w->tvTree->topLevelItemCount(), 2);
    w->tvTree->setCurrentItem(w->tvTree->topLevelItem(1));
    w->tvTree_NodeClick(w->tvTree->topLevelItem(1));
    w->Button(QStringLiteral("UnInstall"))->trigger();
    EXPECT_TRUE(QFileInfo::exists(themes + QStringLiteral("/zvui.quorin.vek.a.1/theme.xml")));
    EXPECT_TRUE(QFileInfo::exists(themes + QStringLiteral("/theme.xml")));
}

// A theme whose folder is a link stays installed and listed, and the
// worker is told; dropping it from the list alone would bring it back at
// the next start.
TEST_F(Managers, AThemeWhoseFolderIsALinkIsNotUninstalledAndTheWorkerIsTold) {
    addTheme(QStringLiteral("zvui.quorin.vek.a.1"), QStringLiteral("Alpha"));
    QTemporaryDir elsewhere;
    WriteTextFile(elsewhere.filePath(QStringLiteral("theme.xml")), ThemeXml(QStringLiteral("Linked")));
    // The theme folder, named by the naming rule, is a symbolic link to a folder elsewhere.
    ASSERT_TRUE(QFile::link(elsewhere.path(), themes + QStringLiteral("/zvui.quorin.vek.l.1")));
    frmThemeManager* w = openThemes();
    ASSERT_EQ(nodeKeys(w->tvTree), (QStringList{"AAlpha", "KLinked"}));
    QTreeWidgetItem* linked = w->tvTree->topLevelItem(1);
    w->tvTree->setCurrentItem(linked);
    w->tvTree_NodeClick(linked);
    w->Button(QStringLiteral("UnInstall"))->trigger();
    // Two boxes: the uninstall question and the error. The node, the collection entry, the link
    // and its target all stay.
    ASSERT_EQ(boxes->count(), 2) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("主题文件夹是链接，不能卸载！"));
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error);
    EXPECT_EQ(boxes->boxes().last().title, QStringLiteral("提示"));
    EXPECT_EQ(nodeKeys(w->tvTree), (QStringList{"AAlpha", "KLinked"}));
    EXPECT_EQ(g_objThemes->Themes().Count(), 2);
    EXPECT_TRUE(QFileInfo(themes + QStringLiteral("/zvui.quorin.vek.l.1")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("theme.xml"))));
}

TEST_F(Managers, ThemePackages) {
    addTheme(QStringLiteral("zvui.quorin.vek.a.1"), QStringLiteral("Alpha"));
    frmThemeManager* w = openThemes();
    // Gamma's folder follows the naming rule. Blue's folder "blue" does not. The third descriptor
    // has no id, so it is refused and its folder is deleted.
    const QString file = package(QStringLiteral("themes.ztz"), {{"zvui.quorin.vek.c.1/theme.xml", themeXml(QStringLiteral("Gamma"))},
                                                               {"blue/theme.xml", themeXml(QStringLiteral("Blue"))},
                                                               {"zvui.quorin.vek.d.1/theme.xml", "<theme name=\"无标识\"/>"}});
    install(w, file);
    EXPECT_EQ(dialogTitle, QStringLiteral("选择要安装的界面主题"));
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("是否确定从 ") + file + QStringLiteral(" 中安装界面主题？"), kThemeBad}));
    EXPECT_EQ(nodeKeys(w->tvTree), (QStringList{"AAlpha", "KGamma", "KBlue"}));
    // The last theme installed is selected. Installing does not change the style id; only Apply
    // does.
    EXPECT_EQ(w->tvTree->currentItem(), w->tvTree->topLevelItem(2));
    EXPECT_FALSE(QFileInfo::exists(themes + QStringLiteral("/zvui.quorin.vek.d.1"))) << "an unreadable descriptor's folder goes";
    EXPECT_EQ(g_strStyleID, QStringLiteral("Alpha")) << "not applied until Apply";
    // The folder off the naming rule is listed in this run only.
    g_objThemes->LoadThemes(QString());
    w->LoadThemeTree();
    EXPECT_EQ(nodeKeys(w->tvTree), (QStringList{"AAlpha", "KGamma"}));
    EXPECT_TRUE(QFileInfo::exists(themes + QStringLiteral("/blue/theme.xml")));

    boxes->clear();
    // A theme package without theme.xml, and one whose descriptor sits at the archive root, are
    // both refused. The root one writes nothing into the themes folder.
    install(w, package(QStringLiteral("none.ztz"), {{"x/addin.xml", "<a/>"}}));
    EXPECT_EQ(boxes->lastText(), kThemeBad);
    install(w, package(QStringLiteral("root.ztz"), {{"theme.xml", themeXml(QStringLiteral("Root"))}}));
    EXPECT_EQ(boxes->lastText(), kThemeBad);
    EXPECT_FALSE(QFileInfo::exists(themes + QStringLiteral("/theme.xml")));
}

// ---- the demo's packages

TEST_F(Managers, TheDemoPackagesInstall) {
    const QString source = qEnvironmentVariable("QUORIN_SOURCE_DIR") + QStringLiteral("/server/packages");
    // Zips the files directly inside one package folder of the source tree, each stored as
    // top/filename.
    const auto zipOf = [&](const QString& kind, const QString& top, const QString& name) {
        QList<Item> items;
        QDirIterator it(source + QLatin1Char('/') + kind + QLatin1Char('/') + top, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            items.append({(top + QLatin1Char('/') + QFileInfo(f).fileName()).toUtf8(), f.readAll()});
        }
        return package(name, items);
    };
    addTheme(QStringLiteral("zvui.quorin.vek.a.1"), QStringLiteral("Alpha"));
    frmAddinManager* a = openAddins();
    install(a, zipOf(QStringLiteral("addin"), QStringLiteral("QuorinFolders"), QStringLiteral("QuorinFolders.zpz")));
    // A single box, the confirmation, means the demo add-in package passed every check.
    EXPECT_EQ(boxes->count(), 1) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(nodeTexts(a->tvTree), QStringList{"程序文件夹"});
    EXPECT_EQ(frmPackageManager::NodeImage(a->tvTree->topLevelItem(0)), QStringLiteral("KQuorinFolders"));
    themeWindow = new frmThemeManager;
    themeWindow->LoadThemeTree();
    boxes->clear();
    install(themeWindow, zipOf(QStringLiteral("theme"), QStringLiteral("zvui.quorin.vek.jade.1"), QStringLiteral("JadeTheme.ztz")));
    EXPECT_EQ(boxes->count(), 1) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(nodeKeys(themeWindow->tvTree), (QStringList{"AAlpha", "KJadeTheme"}));
    // A non-null DemoPic shows the installed theme's preview picture was loaded.
    EXPECT_FALSE(g_objThemes->Themes().Item(QStringLiteral("JadeTheme"))->DemoPic.isNull());
}
