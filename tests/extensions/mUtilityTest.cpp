// Path, folder, process, dialog and printing routines of the extension code,
// and the walks over the program's windows and a window's controls.
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include "mUtility.h"

namespace {

// Creates the parent folders first. A failed ASSERT here returns from this helper only, not from
// the calling test.
void touch(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Waits (event loop running) until the file holds something.
QByteArray waitForFile(const QString& path) {
    QByteArray b;
    // Waits for a trailing newline rather than any content, so a half-written file is not taken as
    // done. An empty result means the wait gave up first.
    WaitFor([&] {
        QFile f(path);
        b = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return b.endsWith('\n');
    });
    return b.endsWith('\n') ? b : QByteArray();
}

// The pages of a PDF as text, blanks removed and the CJK forms normalised.
QStringList pdfPages(const QString& pdf) {
    QProcess p;
    // With "-" as output, pdftotext writes to standard output and separates pages with form feeds;
    // -layout pads columns with spaces, which are removed here. The piece after the last form feed
    // is blank, so it is dropped.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    WaitFinished(p);
    const QString text = QString::fromUtf8(p.readAllStandardOutput())
                             .normalized(QString::NormalizationForm_KC)
                             .remove(QLatin1Char(' '));
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

}  // namespace

TEST(PathTexts, FollowTheSlashRules) {
    struct Parent {
        const char* in;
        const char* out;
    };
    // The parent keeps its trailing slash, a bare name has none, "/" stays "/", and a path already
    // ending in a slash is returned unchanged.
    for (const Parent& c : {Parent{"/a/b.txt", "/a/"}, Parent{"b.txt", ""}, Parent{"C:/a/b.txt", "C:/a/"},
                            Parent{"/", "/"}, Parent{"", ""}, Parent{"a/b/", "a/b/"}})
        EXPECT_EQ(GetParentFolder(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    struct Format {
        const char* in;
        bool trailing;
        const char* out;
    };
    // An empty path stays empty whether a trailing slash is asked for or not.
    for (const Format& c : {Format{"/a//", false, "/a/"}, Format{"", true, ""}, Format{"", false, ""},
                            Format{"/a", true, "/a/"}, Format{"/a/", true, "/a/"}, Format{"/a/", false, "/a"},
                            Format{"/a", false, "/a"}})
        EXPECT_EQ(FormatFolderPath(QString::fromUtf8(c.in), c.trailing), QString::fromUtf8(c.out))
            << c.in << " " << c.trailing;

    struct Absolute {
        const char* in;
        bool out;
    };
    // A leading slash or any drive-like colon, even in "a:b", counts as absolute.
    for (const Absolute& c : {Absolute{"/x", true}, Absolute{"C:/x", true}, Absolute{"a:b", true},
                              Absolute{"x", false}, Absolute{"a/b", false}, Absolute{"", false}})
        EXPECT_EQ(IsAbsolutePath(QString::fromUtf8(c.in)), c.out) << c.in;
}

// TempProgramFolder supplies the program folder that relative paths are resolved against. 0 means
// success, and a trailing slash is accepted.
TEST(CreateFolderPath, RelativeLiesUnderTheProgramFolder) {
    TempProgramFolder home;
    EXPECT_EQ(CreateFolderPath(QStringLiteral("a/b")), 0);
    EXPECT_TRUE(QFileInfo(home.path() + "/a/b").isDir());
    EXPECT_EQ(CreateFolderPath(home.path() + "/c/d/"), 0);
    EXPECT_TRUE(QFileInfo(home.path() + "/c/d").isDir());
    // Existing folders are no failure.
    EXPECT_EQ(CreateFolderPath(home.path() + "/c/d"), 0);
}

TEST(CreateFolderPath, MissingRootOrBadPathGivesMinusOneAndCreatesNothing) {
    TempProgramFolder home;
    // The process number keeps the root name unique to this run.
    const QString root = QStringLiteral("/quorin_no_such_root_%1").arg(getpid());
    EXPECT_EQ(CreateFolderPath(root + "/a/b"), -1);
    EXPECT_FALSE(QFileInfo::exists(root));
    // A drive is never a folder of the current folder, even one named so.
    const QString before = QDir::currentPath();
    // A folder literally named "Z:" is made in the current folder to show that "Z:/a/b" is still
    // taken as a drive, not as that folder.
    ASSERT_TRUE(SetCurrentFolder(home.path()));
    QDir().mkdir(home.path() + "/Z:");
    EXPECT_EQ(CreateFolderPath(QStringLiteral("Z:/a/b")), -1);
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/Z:/a"));
    // Restored before the checks below, which rely only on the program folder.
    SetCurrentFolder(before);
    EXPECT_EQ(CreateFolderPath(QString()), -1);
    // A file where a folder should be.
    touch(home.path() + "/file");
    EXPECT_EQ(CreateFolderPath(QStringLiteral("file/sub")), -1);
    // No climbing out of the program folder through "..".
    EXPECT_EQ(CreateFolderPath(QStringLiteral("../escaped")), -1);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(home.path()).absolutePath() + "/escaped"));
}

// Links inside the tree, to a folder and to a file outside it, are removed as entries and never
// followed, so keep.txt outside survives.
TEST(DeleteFolder, DeletesATreeAndRemovesLinksWithoutFollowingThem) {
    TempProgramFolder home;
    QTemporaryDir outside;
    touch(outside.filePath("keep.txt"));
    const QString tree = home.path() + "/addins/old";
    touch(tree + "/a/b/c.txt");
    touch(tree + "/top.txt");
    ASSERT_TRUE(QFile::link(outside.path(), tree + "/a/outlink"));
    ASSERT_TRUE(QFile::link(outside.filePath("keep.txt"), tree + "/filelink"));
    EXPECT_TRUE(DeleteFolder(tree, false));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep.txt")));
    // Gone already: a failure.
    EXPECT_FALSE(DeleteFolder(tree, false));
}

// When the path given is itself a link, only the link goes and the folder it points to is left
// intact.
TEST(DeleteFolder, ALinkGivenAsTheFolderLosesOnlyTheLink) {
    TempProgramFolder home;
    QTemporaryDir outside;
    touch(outside.filePath("keep.txt"));
    const QString link = home.path() + "/linked";
    ASSERT_TRUE(QFile::link(outside.path(), link));
    EXPECT_TRUE(DeleteFolder(link, true));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep.txt")));
}

// On Linux the system lets a read-only file in a writable folder be deleted, so the refusal
// without force comes from DeleteFolder's own check.
TEST(DeleteFolder, ReadOnlyFileNeedsForce) {
    TempProgramFolder home;
    const QString tree = home.path() + "/themes/blue";
    touch(tree + "/theme.xml");
    QFile::setPermissions(tree + "/theme.xml", QFile::ReadOwner);
    EXPECT_FALSE(DeleteFolder(tree, false));
    EXPECT_TRUE(QFileInfo::exists(tree + "/theme.xml"));
    EXPECT_TRUE(DeleteFolder(tree, true));
    EXPECT_FALSE(QFileInfo::exists(tree));
}

TEST(DeleteFolder, NeverTheRootTheProgramFolderOrAbove) {
    QTemporaryDir base;
    const QString program = base.filePath("prog");
    touch(program + "/quorin.ini");
    // QUORIN_HOME names the program folder. The refused paths include the folder itself with and
    // without a slash, a ".." detour back into it, its parent, the root, an empty path and a blank
    // one.
    qputenv("QUORIN_HOME", program.toLocal8Bit());
    for (const QString& p : {QStringLiteral("/"), program, program + "/", program + "/../prog", base.path(),
                             QString(), QStringLiteral("  ")})
        EXPECT_FALSE(DeleteFolder(p, true)) << p.toStdString();
    EXPECT_TRUE(QFileInfo::exists(program + "/quorin.ini"));
    // Through a link to the program folder: refused as well.
    QTemporaryDir other;
    // The link makes "up/prog" resolve to the program folder, so the refusal must follow the real
    // path.
    ASSERT_TRUE(QFile::link(base.path(), other.filePath("up")));
    EXPECT_FALSE(DeleteFolder(other.filePath("up") + "/prog", true));
    EXPECT_TRUE(QFileInfo::exists(program + "/quorin.ini"));
    qunsetenv("QUORIN_HOME");
}

// Only an entry's own folder, a real folder directly in the collection's
// folder, is one an uninstall may delete.
TEST(IsOwnEntryFolder, OnlyARealFolderDirectlyInTheCollection) {
    // Cases: a trailing slash is accepted. A path resolving to the collection itself ("." or
    // "own/.."), a nested folder, a link, a file, a missing entry, a folder outside, and an empty
    // path or empty collection are all refused.
    QTemporaryDir dir;
    const QString addins = dir.filePath("addins");
    QDir().mkpath(addins + "/own");
    QDir().mkpath(addins + "/own/deeper");
    QDir().mkpath(dir.filePath("elsewhere"));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), addins + "/linked"));
    QFile file(addins + "/file.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        QString folder;
        bool own;
    } cases[] = {
        {addins + "/own", true},
        {addins + "/own/", true},
        {addins + "/own/deeper", false},
        {addins, false},
        {addins + "/.", false},
        {addins + "/own/..", false},
        {addins + "/linked", false},
        {addins + "/file.txt", false},
        {addins + "/missing", false},
        {dir.filePath("elsewhere"), false},
        {QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOwnEntryFolder(c.folder, addins), c.own) << c.folder.toStdString();
    EXPECT_FALSE(IsOwnEntryFolder(addins + "/own", QString()));
}

TEST(SetCurrentFolder, ChangesTheProcessFolder) {
    const QString before = QDir::currentPath();
    QTemporaryDir dir;
    EXPECT_TRUE(SetCurrentFolder(dir.path()));
    // Canonical paths are compared because the temporary folder may be reached through a link.
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_FALSE(SetCurrentFolder(dir.filePath("missing")));
    EXPECT_TRUE(SetCurrentFolder(before));
}

TEST(ShellAndWait, ReturnsWhileTheProgramRuns) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    // The started program writes its process number and keeps running.
    const QString script = dir.filePath("long run.sh");
    // exec makes sleep take over the script's process number, so the number written to the file is
    // the process still running. The script's name has a space in it, so the command line must
    // keep the quoted path whole.
    touch(script, "#!/bin/sh\necho $$ > \"$1\"\nexec sleep 600\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString error = QStringLiteral("untouched");
    // A 0 result while the script sleeps shows ShellAndWait returned without waiting for the
    // program to end.
    ASSERT_EQ(ShellAndWait(QStringLiteral("\"%1\" \"%2\"").arg(script, pidFile), 1, &error), 0);
    const QByteArray pid = waitForFile(pidFile);
    ASSERT_FALSE(pid.isEmpty());
    const int n = pid.trimmed().toInt();
    // Never 0 or 1 here: kill() would reach the whole process group.
    ASSERT_GT(n, 1);
    // kill with signal 0 only tests that the process exists. SIGTERM then stops it so nothing
    // outlives the test.
    EXPECT_EQ(kill(n, 0), 0) << "the program should still be running";
    kill(n, SIGTERM);
}

TEST(ShellAndWait, MissingProgramGivesMinusOneAndTheErrorText) {
    QString error;
    // An absolute path that does not exist and a bare name not found anywhere both give -1 and a
    // non-empty error text. An empty command gives -1 as well.
    EXPECT_EQ(ShellAndWait(QStringLiteral("/no/such/program --x"), 1, &error), -1);
    EXPECT_FALSE(error.trimmed().isEmpty());
    error.clear();
    EXPECT_EQ(ShellAndWait(QStringLiteral("quorin-no-such-program-anywhere"), 1, &error), -1);
    EXPECT_FALSE(error.trimmed().isEmpty());
    EXPECT_EQ(ShellAndWait(QString()), -1);
}

TEST(ShellAndWait, ShellTextIsPlainArgumentText) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // Started from the folder, a shell would leave "injected" there.
    ASSERT_TRUE(SetCurrentFolder(dir.path()));
    const QString literal = dir.filePath(QStringLiteral("$(touch injected);x|y"));
    const QString done = dir.filePath("done");
    // touch creates the file named literally, then a second file to wait for.
    const int started = ShellAndWait(QStringLiteral("touch \"%1\" \"%2\"").arg(literal, done));
    WaitFor([&] { return QFileInfo::exists(done); });
    // The folder is restored before the ASSERTs so a failure cannot leave the process in the
    // temporary folder.
    SetCurrentFolder(before);
    ASSERT_EQ(started, 0);
    ASSERT_TRUE(QFileInfo::exists(done));
    EXPECT_TRUE(QFileInfo::exists(literal));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("injected")));
}

TEST(ShowOpenFileDialog, OpensInTheFolderGivenAndAnswersTheChoice) {
    QTemporaryDir dir;
    touch(dir.filePath("update.exe"));
    QString seenFolder;
    QString seenTitle;
    QStringList seenFilters;
    // A zero-delay timer fires once the dialog's modal event loop is running, so it can inspect
    // the dialog and answer it.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        seenFolder = d->directory().absolutePath();
        seenTitle = d->windowTitle();
        seenFilters = d->nameFilters();
        ChooseInFileDialog(d, dir.filePath("update.exe"));
    });
    // Filters are given as description, NUL, patterns, NUL. The dialog must show only the
    // description, since it already names its patterns.
    const QString chosen = ShowOpenFileDialog(nullptr, QStringLiteral("选择升级执行程序"),
                                              QStringLiteral("执行程序(*.exe)") + QChar(0) + "*.exe" + QChar(0),
                                              dir.path());
    EXPECT_EQ(seenFolder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(seenTitle, "选择升级执行程序");
    EXPECT_EQ(seenFilters, QStringList{"执行程序(*.exe)"});
    EXPECT_EQ(chosen, dir.filePath("update.exe"));

    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    // Cancelling the dialog gives an empty string.
    EXPECT_EQ(ShowOpenFileDialog(nullptr, "t", QString(), dir.path()), QString());
}

TEST(ShowOpenFileDialog, ShowsEachFilterOnce) {
    // Description and patterns as the callers give them, and the line the
    // dialog shows: patterns a description already names are not repeated.
    const struct {
        const char* description;
        const char* patterns;
        const char* line;
    } cases[] = {
        {"插件文件 (*.zpz)", "*.zpz", "插件文件 (*.zpz)"},
        {"所有文件(*.*)", "*.*", "所有文件(*.*)"},
        {"主题文件 ( *.zvt )", "*.zvt", "主题文件 ( *.zvt )"},
        {"文本文件", "*.txt;*.log", "文本文件 (*.txt *.log)"},
        {"执行程序(*.exe)", "*.com", "执行程序(*.exe) (*.com)"},
    };
    for (const auto& c : cases) {
        QStringList seen;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            seen = d->nameFilters();
            d->reject();
        });
        ShowOpenFileDialog(nullptr, "t", QString::fromUtf8(c.description) + QChar(0) + c.patterns + QChar(0),
                           QDir::tempPath());
        EXPECT_EQ(seen, QStringList{QString::fromUtf8(c.line)}) << c.description;
    }
}

class PrintRichTextTest : public ::testing::Test {
protected:
    // Prints plain text to a high-resolution PDF in the temporary folder with the same four
    // margins, checks that PrintRichText succeeded, and returns the text of each page.
    QStringList print(const QString& text, const QString& header, const QString& footer = QString()) {
        QTextEdit box;
        box.setAcceptRichText(false);
        box.setPlainText(text);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir.filePath("out.pdf");
        printer.setOutputFileName(pdf);
        EXPECT_TRUE(PrintRichText(&box, 1400, 1400, 1400, 1400, header, footer, &printer));
        return pdfPages(pdf);
    }
    QTemporaryDir dir;
};

TEST_F(PrintRichTextTest, OnePageCarriesItsNumberAndTheHeader) {
    const QStringList pages = print(QStringLiteral("借阅规则\n第二行"), QStringLiteral("许可协议"));
    ASSERT_EQ(pages.size(), 1);
    // "-1-" is the page number as printed on the page.
    EXPECT_TRUE(pages[0].contains("-1-"));
    EXPECT_TRUE(pages[0].contains("许可协议"));
    EXPECT_TRUE(pages[0].contains("第二行"));
}

TEST_F(PrintRichTextTest, EveryPageIsNumbered) {
    QStringList lines;
    // 200 lines are enough for at least three pages, so numbering, header and footer are checked
    // on each page.
    for (int i = 1; i <= 200; ++i) lines << QStringLiteral("第%1行").arg(i);
    const QStringList pages = print(lines.join('\n'), QStringLiteral("许可协议"), QStringLiteral("Footer"));
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("-%1-").arg(i + 1))) << i;
        EXPECT_TRUE(pages[i].contains("许可协议")) << i;
        EXPECT_TRUE(pages[i].contains("Footer")) << i;
    }
    const QString all = pages.join(QString());
    // Every line printed once: none lost or doubled at a page break.
    for (int i = 1; i <= 200; ++i) EXPECT_EQ(all.count(QStringLiteral("第%1行\n").arg(i)), 1) << i;
}

// The licence printed to a PDF can be searched for 用户, 工作人员, 读者: the
// text layer names the ideographs, not the radicals sharing their glyphs.
TEST_F(PrintRichTextTest, PdfTextLayerKeepsEachCharacter) {
    QTextEdit box;
    box.setPlainText(QStringLiteral("本系统仅供本馆工作人员使用，用户与读者须遵守本协议。"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath("licence.pdf");
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(PrintRichText(&box, 1400, 1400, 1400, 1400, QStringLiteral("最终用户许可协议"), QString(), &printer));
    QProcess p;
    // Without -layout or any normalising, the raw text layer is searched, so each character must
    // come out as itself.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    WaitFinished(p);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* word : {"用户", "工作人员", "读者", "最终用户许可协议"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " not found in: " << text.toStdString();
}

TEST_F(PrintRichTextTest, EmptyTextPrintsOnePageWithNumberAndHeader) {
    // Even with no text, one page is printed with its number and header.
    const QStringList pages = print(QString(), QStringLiteral("空白"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("-1-"));
    EXPECT_TRUE(pages[0].contains("空白"));
}

TEST(LoadedWindows, InCreationOrderHiddenAndMdiChildrenIncluded) {
    QMainWindow main;
    main.setObjectName("frmMainTest");
    auto* mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);
    QDialog hidden;
    hidden.setObjectName("frmHiddenTest");
    auto* child = new QWidget;
    child->setObjectName("frmChildTest");
    // The sub window is named so the check below can show that the frame around an MDI child is
    // not listed.
    QMdiSubWindow* sub = mdi->addSubWindow(child);
    sub->setObjectName("subFrame");
    QWidget later;
    later.setObjectName("frmLaterTest");
    main.show();
    child->show();

    QStringList names;
    // Only names ending in "Test" are kept, so other windows alive in the test process do not
    // change the result. The expected order is the order of creation: shown, hidden and MDI child
    // windows alike.
    for (QWidget* w : LoadedWindows())
        if (w->objectName().endsWith("Test")) names << w->objectName();
    EXPECT_EQ(names, (QStringList{"frmMainTest", "frmHiddenTest", "frmChildTest", "frmLaterTest"}));
    EXPECT_FALSE(LoadedWindows().contains(sub));
}

TEST(WindowControls, InTheWindowsOwnOrderNamedOnes) {
    QDialog form;
    auto* first = new QLineEdit(&form);
    first->setObjectName("txtFirst");
    auto* holder = new QWidget(&form);
    holder->setObjectName("fraHolder");
    auto* inner = new QPushButton(holder);
    inner->setObjectName("cmdInner");
    auto* last = new QTextEdit(&form);
    last->setObjectName("rtxtLast");
    // Widgets without a name are skipped, and nested ones such as cmdInner follow their holder.
    new QWidget(&form);  // no name: not one of the window's controls
    // Raising changes the stacking, not the window's order.
    first->raise();
    QStringList names;
    for (QWidget* w : WindowControls(&form)) names << w->objectName();
    // Order follows the window's children in creation order, depth first; raise() changed only the
    // stacking. A null window gives an empty list.
    EXPECT_EQ(names, (QStringList{"txtFirst", "fraHolder", "cmdInner", "rtxtLast"}));
    EXPECT_TRUE(WindowControls(nullptr).isEmpty());
}
