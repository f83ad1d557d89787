/*
 * Tests for the help browser. Under the program folder's help directory it looks for a module
 * folder with three dot-separated parts, case ignored and the module code last. Each subfolder of
 * that folder holding help_toc.xml is read as a book, whose levelN elements build the contents
 * tree. The fixture writes these folders and files and opens a window by setting the code and
 * calling Form_Load. The tests then cover page clicks feeding the history behind Prev and Next,
 * link handling, the contents toggle, splitter and width limits, printing to PDF read back with
 * pdftotext, and opening the window by name.
 */
#include <QAction>
#include <functional>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPrinter>
#include <QSizeGrip>
#include <QToolButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "CommandRegistry.h"
#include "InfocenterWindows.h"
#include "LibEnv.h"
#include "frmHelp.h"
#include "testsupport.h"
#include "units.h"

namespace {

class HelpBrowser : public ProgramFolderSuite {
protected:
    // Writes a file under the program folder (parents created).
    void write(const QString& relative, const QString& text) {
        // Paths are joined with '/', so "help/x/b/help_toc.xml" becomes
        // <home>/help/x/b/help_toc.xml. Parent folders are made first because QFile does not
        // create them.
        const QString path = home->path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text is written as UTF-8, the encoding the contents file's XML header declares.
        f.write(text.toUtf8());
    }
    // A book: its contents file from the entries given (one element a line).
    void book(const QString& folder, const QString& title, const QString& entries) {
        // Both placeholders are filled in one arg call, so a '%' inside the title cannot be taken
        // for the second marker.
        write(folder + QStringLiteral("/help_toc.xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<toc title=\"%1\">\n%2\n</toc>\n")
                  .arg(title, entries));
    }
    void page(const QString& path, const QString& body) {
        write(path, QStringLiteral("<html><body><p>%1</p></body></html>").arg(body));
    }
    QString dir(const QString& relative) const { return home->path() + QLatin1Char('/') + relative; }
    // A loaded help browser for the code (not shown).
    std::unique_ptr<frmHelp> open(const QString& code) {
        auto w = std::make_unique<frmHelp>();
        // The code is set before Form_Load, because loading uses it to choose the module folder
        // and the caption.
        w->m_strModuleID = code;
        w->Form_Load();
        return w;
    }
    static QStringList children(const QTreeWidgetItem* node) {
        QStringList texts;
        for (int i = 0; i < node->childCount(); ++i) texts << node->child(i)->text(0);
        return texts;
    }
};

// The one message a load shows when it finds no help for the code.
const QString kNoHelp = QStringLiteral("没有找到相关帮助文档！");

}  // namespace

TEST_F(HelpBrowser, CaptionNamesTheFamilyModule) {
    const struct {
        const char* code;
        const char* caption;
    } cases[] = {{"vek", "Zelvan帮助【Solvane】"}, {"VEK", "Zelvan帮助【Solvane】"}, {"acq", "Zelvan帮助【Acquaro】"},
                 {"Cir", "Zelvan帮助【Circavo】"},  {"", "Zelvan帮助"},                {"xyz", "Zelvan帮助"}};
    // Letter case of the code does not matter. An empty or unknown code gives the plain caption
    // with no bracketed module name.
    for (const auto& c : cases) EXPECT_EQ(frmHelp::HelpCaption(QString::fromUtf8(c.code)), QString::fromUtf8(c.caption));
    frmHelp w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelvan帮助"));
    w.SetHelpCaption(QStringLiteral("vek"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelvan帮助【Solvane】"));
}

TEST_F(HelpBrowser, ModuleFolderNameHasThreePartsCaseIgnored) {
    const struct {
        const char* folder;
        const char* code;
        bool serves;
    } cases[] = {{"zvhelp.quorin.vek", "vek", true},      {"ZVHELP.Quorin.VEK", "vek", true},
                 {"zvhelp.quorin.vek.old", "vek", false}, {"zvhelp.quorin.", "", true},
                 {"zvhelp.quorin", "", false},            {"zvhelp.quorin.vek", "", false},
                 {"zvui.quorin.vek", "vek", false},       {"zvhelp.other.vek", "vek", false}};
    // A folder serves a code only with exactly three parts and the two fixed first parts. A fourth
    // part or a missing third part fails, and an empty code matches only a name ending in a dot.
    for (const auto& c : cases)
        EXPECT_EQ(frmHelp::IsModuleHelpFolder(QString::fromUtf8(c.folder), QString::fromUtf8(c.code)), c.serves)
            << c.folder << " / " << c.code;
}

TEST_F(HelpBrowser, UpperCaseFolderServesAndFourPartFolderDoesNot) {
    book(QStringLiteral("help/zvhelp.quorin.vek.old/b1"), QStringLiteral("旧书"), QStringLiteral("<level1 name=\"a\" href=\"a.htm\"/>"));
    // Both folders exist, but only the upper-case three-part one is read, so the tree holds only
    // its book.
    book(QStringLiteral("help/ZVHELP.Quorin.VEK/b1"), QStringLiteral("入门"), QStringLiteral("<level1 name=\"a\" href=\"a.htm\"/>"));
    auto w = open(QStringLiteral("vek"));
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(w->tvHelp->topLevelItemCount(), 1);
    EXPECT_EQ(w->tvHelp->topLevelItem(0)->text(0), QStringLiteral("入门"));
    // The folder path keeps the letter case it has on disk.
    EXPECT_EQ(frmHelp::ModuleHelpFolder(QStringLiteral("vek")), dir(QStringLiteral("help/ZVHELP.Quorin.VEK")));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zelvan帮助【Solvane】"));
}

TEST_F(HelpBrowser, EmptyCodeIsServedByTheFolderWithAnEmptyLastPart) {
    // The trailing dot gives an empty third part, which serves the empty code.
    book(QStringLiteral("help/zvhelp.quorin./b1"), QStringLiteral("通用"), QStringLiteral("<level1 name=\"a\" href=\"a.htm\"/>"));
    auto w = open(QString());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(w->tvHelp->topLevelItemCount(), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zelvan帮助"));
}

TEST_F(HelpBrowser, NoModuleFolderOrNoReadableBookTellsTheWorker) {
    const struct {
        const char* why;
        std::function<void()> lay;
    } cases[] = {
        {"no help folder", [] {}},
        {"only a four-part folder",
         [this] { book(QStringLiteral("help/zvhelp.quorin.vek.old/b"), QStringLiteral("t"), QString()); }},
        {"a module folder without books", [this] { QDir().mkpath(dir(QStringLiteral("help/zvhelp.quorin.vek/empty"))); }},
        {"a book whose contents cannot be read",
         [this] { write(QStringLiteral("help/zvhelp.quorin.vek/b/help_toc.xml"), QStringLiteral("<toc title=")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The help folder is removed before each layout, so one case's files never reach the next.
        QDir(dir(QStringLiteral("help"))).removeRecursively();
        c.lay();
        boxes.clear();
        auto w = open(QStringLiteral("vek"));
        // Each of the four layouts ends the same way: one 提示 box with OK only, and an empty tree.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.boxes()[0].text, kNoHelp);
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("提示"));
        EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(w->tvHelp->topLevelItemCount(), 0);
        // The window stays usable and shows the start page.
        EXPECT_EQ(w->wbHelp->source(), HelpPagePane::kStartPage);
    }
}

TEST_F(HelpBrowser, BooksBuildTheTreeWithKeysImagesAndPagePaths) {
    const QString module = QStringLiteral("help/zvhelp.quorin.vek/");
    // Depth comes from the element name. A level2 entry hangs under the last level1 entry, and an
    // entry with no href is a folder node.
    book(module + QStringLiteral("01"), QStringLiteral("快速入门"),
         QStringLiteral("<level1 name=\"欢迎\" href=\"welcome.htm\"/>\n"
                        "<level1 name=\"登录\"/>\n"
                        "<level2 name=\"登录窗口\" href=\"sub/login.htm\"/>\n"
                        "<level2 name=\"细节\"/>\n"
                        "<level3 name=\"口令\" href=\"pwd.htm\"/>\n"
                        "<level2 name=\"退出\" href=\"exit.htm\"/>"));
    book(module + QStringLiteral("02"), QStringLiteral("预约工作"), QStringLiteral("<level1 name=\"流程\" href=\"flow.htm\"/>"));
    // A subfolder without help_toc.xml is not a book, so there are two top-level items, not three.
    write(module + QStringLiteral("03/readme.txt"), QStringLiteral("no contents file: not a book"));
    auto w = open(QStringLiteral("vek"));
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(w->tvHelp->topLevelItemCount(), 2);
    // A book node's key is "K" plus its title, and a folder entry's key is "T", the element name
    // and its name, as in Tlevel1登录.
    QTreeWidgetItem* first = w->NodeByKey(QStringLiteral("K快速入门"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, w->tvHelp->topLevelItem(0));
    // Book and folder nodes use the List picture, and page nodes use Index.
    EXPECT_EQ(frmHelp::NodeImage(first), QStringLiteral("List"));
    EXPECT_EQ(children(first), (QStringList{QStringLiteral("欢迎"), QStringLiteral("登录")}));
    QTreeWidgetItem* login = w->NodeByKey(QStringLiteral("Tlevel1登录"));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(children(login), (QStringList{QStringLiteral("登录窗口"), QStringLiteral("细节"), QStringLiteral("退出")}));
    EXPECT_EQ(children(w->NodeByKey(QStringLiteral("Tlevel2细节"))), QStringList{QStringLiteral("口令")});
    QTreeWidgetItem* welcome = first->child(0);
    EXPECT_EQ(frmHelp::NodeImage(welcome), QStringLiteral("Index"));
    // A page node's tag is the book folder joined with its href, so "sub/login.htm" resolves under
    // folder 01.
    EXPECT_EQ(frmHelp::NodeTag(welcome), dir(module + QStringLiteral("01/welcome.htm")));
    EXPECT_EQ(frmHelp::NodeTag(login->child(0)), dir(module + QStringLiteral("01/sub/login.htm")));
    // A folder node carries no page path.
    EXPECT_EQ(frmHelp::NodeTag(login), QString());
    // Any node turns to the open picture when expanded and back when collapsed.
    login->setExpanded(true);
    EXPECT_EQ(frmHelp::NodeImage(login), QStringLiteral("ListOpen"));
    login->setExpanded(false);
    EXPECT_EQ(frmHelp::NodeImage(login), QStringLiteral("List"));
}

TEST_F(HelpBrowser, SecondBookWithTheSameTitleIsNotRead) {
    const QString module = QStringLiteral("help/zvhelp.quorin.vek/");
    book(module + QStringLiteral("a"), QStringLiteral("同名"), QStringLiteral("<level1 name=\"甲\" href=\"a.htm\"/>"));
    // Both books would get the key K同名, so the second is skipped and its entry 乙 never appears.
    book(module + QStringLiteral("b"), QStringLiteral("同名"), QStringLiteral("<level1 name=\"乙\" href=\"b.htm\"/>"));
    auto w = open(QStringLiteral("vek"));
    EXPECT_EQ(boxes.count(), 0);  // help found through the first book
    ASSERT_EQ(w->tvHelp->topLevelItemCount(), 1);
    EXPECT_EQ(children(w->tvHelp->topLevelItem(0)), QStringList{QStringLiteral("甲")});
}

// Where a broken contents file stops: the nodes read before the fault stay.
TEST_F(HelpBrowser, BrokenContentsEndTheReadingAtTheFault) {
    const struct {
        const char* why;
        const char* entries;
        const char* tree;  // the book's nodes, depth-first, "/" for depth
        // tree lists every node below the book, depth-first, with its ancestors joined by "/".
        // read is what LoadHelpToc returns.
        bool read;
    } cases[] = {
        {"depth 3 after depth 1 hangs under the last depth-2 entry",
         "<level1 name=\"A\"/><level2 name=\"B\"/><level1 name=\"C\"/><level3 name=\"P\" href=\"p.htm\"/>",
         "A A/B A/B/P C", true},
        {"depth 3 after depth 1 without a depth-2 entry ends the reading",
         "<level1 name=\"A\"/><level3 name=\"P\" href=\"p.htm\"/><level1 name=\"C\"/>", "A", false},
        {"a page followed by a deeper entry ends the reading",
         "<level1 name=\"X\" href=\"x.htm\"/><level2 name=\"Y\" href=\"y.htm\"/><level1 name=\"Z\"/>", "X", false},
        {"a comment gives depth 0 and ends the reading",
         "<level1 name=\"A\"/><!-- note --><level1 name=\"B\"/>", "A", false},
        {"an element without a depth ends the reading", "<level1 name=\"A\"/><item name=\"B\"/>", "A", false},
        {"the same folder entry twice ends the reading",
         "<level1 name=\"A\"/><level2 name=\"B\"/><level1 name=\"A\"/><level1 name=\"D\"/>", "A A/B", false},
        {"depths above 9 are read as numbers",
         "<level1 name=\"A\"/><level2 name=\"B\"/><level3 name=\"C\"/><level4 name=\"D\"/><level5 name=\"E\"/>"
         "<level6 name=\"F\"/><level7 name=\"G\"/><level8 name=\"H\"/><level9 name=\"I\"/><level10 name=\"J\" href=\"j.htm\"/>",
         "A A/B A/B/C A/B/C/D A/B/C/D/E A/B/C/D/E/F A/B/C/D/E/F/G A/B/C/D/E/F/G/H A/B/C/D/E/F/G/H/I A/B/C/D/E/F/G/H/I/J",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A new window for each case, so every tree starts empty. b/help_toc.xml is overwritten
        // each time.
        frmHelp w;
        book(QStringLiteral("b"), QStringLiteral("书"), QString::fromUtf8(c.entries));
        // The second argument is the folder that page hrefs are resolved against.
        EXPECT_EQ(w.LoadHelpToc(dir(QStringLiteral("b/help_toc.xml")), dir(QStringLiteral("b"))), c.read);
        // The book node is there even when reading stopped early.
        ASSERT_EQ(w.tvHelp->topLevelItemCount(), 1);
        QStringList paths;
        std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* n, const QString& prefix) {
            for (int i = 0; i < n->childCount(); ++i) {
                const QString path = prefix + n->child(i)->text(0);
                paths << path;
                walk(n->child(i), path + QLatin1Char('/'));
            }
        };
        walk(w.tvHelp->topLevelItem(0), QString());
        EXPECT_EQ(paths.join(QLatin1Char(' ')), QString::fromUtf8(c.tree));
        // A broken book raises no message of its own.
        EXPECT_EQ(boxes.count(), 0);  // nothing pending to report
    }
}

TEST_F(HelpBrowser, FolderEntriesCollideAcrossBooks) {
    const QString module = QStringLiteral("help/zvhelp.quorin.vek/");
    book(module + QStringLiteral("a"), QStringLiteral("一"), QStringLiteral("<level1 name=\"常见问题\"/><level2 name=\"p\" href=\"p.htm\"/>"));
    book(module + QStringLiteral("b"), QStringLiteral("二"),
         QStringLiteral("<level1 name=\"前言\" href=\"f.htm\"/><level1 name=\"常见问题\"/><level1 name=\"后记\" href=\"z.htm\"/>"));
    // Book a already has the folder entry 常见问题, keyed Tlevel1常见问题. In book b the same key counts
    // as a repeat, so reading stops there and only 前言, read before it, stays.
    auto w = open(QStringLiteral("vek"));
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(w->tvHelp->topLevelItemCount(), 2);
    EXPECT_EQ(children(w->tvHelp->topLevelItem(1)), QStringList{QStringLiteral("前言")});
}

TEST_F(HelpBrowser, PageNodesShowTheirPageAndTheHistoryDrivesPrevAndNext) {
    const QString module = QStringLiteral("help/zvhelp.quorin.vek/");
    book(module + QStringLiteral("a"), QStringLiteral("书"),
         QStringLiteral("<level1 name=\"一\" href=\"one.htm\"/><level1 name=\"夹\"/><level2 name=\"二\" href=\"two.htm\"/>"));
    page(module + QStringLiteral("a/one.htm"), QStringLiteral("第一页"));
    page(module + QStringLiteral("a/two.htm"), QStringLiteral("第二页"));
    auto w = open(QStringLiteral("vek"));
    QAction* prev = w->Button(QStringLiteral("Prev"));
    QAction* next = w->Button(QStringLiteral("Next"));
    EXPECT_EQ(w->wbHelp->source(), HelpPagePane::kStartPage);
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_FALSE(next->isEnabled());

    QTreeWidgetItem* bookNode = w->tvHelp->topLevelItem(0);
    // A page node shows its page and adds it to the history, which enables Prev.
    w->tvHelp_NodeClick(bookNode->child(0));
    EXPECT_TRUE(w->wbHelp->toPlainText().contains(QStringLiteral("第一页")));
    EXPECT_TRUE(prev->isEnabled());
    w->tvHelp_NodeClick(bookNode->child(1)->child(0));
    EXPECT_TRUE(w->wbHelp->toPlainText().contains(QStringLiteral("第二页")));
    // A book or folder node leaves the page as it is.
    w->tvHelp_NodeClick(bookNode);
    w->tvHelp_NodeClick(bookNode->child(1));
    EXPECT_TRUE(w->wbHelp->toPlainText().contains(QStringLiteral("第二页")));

    // The history now runs start page, one, two. Two Prev steps go back to the start page and
    // disable Prev, and two Next steps return to page two and disable Next.
    prev->trigger();
    EXPECT_TRUE(w->wbHelp->toPlainText().contains(QStringLiteral("第一页")));
    EXPECT_TRUE(next->isEnabled());
    prev->trigger();
    EXPECT_EQ(w->wbHelp->source(), HelpPagePane::kStartPage);
    EXPECT_FALSE(prev->isEnabled());
    next->trigger();
    next->trigger();
    EXPECT_TRUE(w->wbHelp->toPlainText().contains(QStringLiteral("第二页")));
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(HelpBrowser, StartPageAndWebLinksOpenInTheSystemBrowserOnly) {
    const QString module = QStringLiteral("help/zvhelp.quorin.vek/");
    book(module + QStringLiteral("a"), QStringLiteral("书"), QStringLiteral("<level1 name=\"一\" href=\"one.htm\"/>"));
    write(module + QStringLiteral("a/one.htm"),
          QStringLiteral("<html><body><a href=\"two.htm\">下一页</a> <a href=\"https://help.zelvan.example/x\">网上</a>"
                         "<script>document.write('脚本运行了')</script></body></html>"));
    page(module + QStringLiteral("a/two.htm"), QStringLiteral("第二页"));
    BrowserStandIn browser;
    auto w = open(QStringLiteral("vek"));
    // The start page is an address of the installation's settings, shown as a link.
    EXPECT_TRUE(w->wbHelp->toHtml().contains(QStringLiteral("https://help.zelvan.example/quorin/")));
    EXPECT_TRUE(browser.opened.isEmpty());
    // Clicking the start page's web address hands it to the system browser.
    w->wbHelp_LinkClicked(QUrl(QStringLiteral("https://help.zelvan.example/quorin/")));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl(QStringLiteral("https://help.zelvan.example/quorin/")));

    w->tvHelp_NodeClick(w->tvHelp->topLevelItem(0)->child(0));
    // Scripts in a page are not run.
    EXPECT_FALSE(w->wbHelp->toPlainText().contains(QStringLiteral("脚本运行了")));
    // A relative link resolves against the current page's folder and opens inside the pane, not in
    // the browser.
    w->wbHelp_LinkClicked(QUrl(QStringLiteral("two.htm")));
    EXPECT_TRUE(w->wbHelp->toPlainText().contains(QStringLiteral("第二页")));
    EXPECT_EQ(browser.opened.size(), 1);
    // Addresses that would start a program or open something else go nowhere.
    for (const char* link : {"javascript:alert(1)", "ftp://files.example/x", "smb://server/share", "https:///nohost"})
        w->wbHelp_LinkClicked(QUrl(QString::fromLatin1(link)));
    // None of the four addresses reached the browser, and the pane still shows page two.
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_TRUE(w->wbHelp->toPlainText().contains(QStringLiteral("第二页")));
}

TEST_F(HelpBrowser, ContentsButtonAndClosePictureHideAndShowTheContents) {
    frmHelp w;
    w.show();
    QAction* cata = w.Button(QStringLiteral("Cata"));
    // The contents button starts pressed, with the tree shown.
    EXPECT_TRUE(cata->isChecked());
    EXPECT_TRUE(w.tvHelp->isVisible());
    cata->trigger();  // released
    EXPECT_FALSE(cata->isChecked());
    EXPECT_FALSE(w.tvHelp->isVisible());
    EXPECT_FALSE(w.picHead->isVisible());
    EXPECT_FALSE(w.imgSplitter->isVisible());
    EXPECT_EQ(cata->toolTip(), QStringLiteral("显示目录"));
    // With the contents hidden, the page pane moves to 30 twips from the left edge.
    EXPECT_EQ(w.picBrowse->x(), TwipsToPixels(30));
    cata->trigger();  // pressed
    EXPECT_TRUE(w.tvHelp->isVisible());
    EXPECT_TRUE(w.picHead->isVisible());
    EXPECT_TRUE(w.imgSplitter->isVisible());
    EXPECT_EQ(cata->toolTip(), QStringLiteral("隐藏目录"));
    // Shown again, the tree gets its 2500-twip width.
    EXPECT_EQ(w.tvHelp->width(), TwipsToPixels(2500));
    // The close picture has the same effect as releasing the contents button, tooltip included.
    w.imgClose->click();
    EXPECT_FALSE(cata->isChecked());
    EXPECT_FALSE(w.tvHelp->isVisible());
    EXPECT_EQ(cata->toolTip(), QStringLiteral("显示目录"));
    // A resize keeps the hidden contents at no width.
    w.resize(w.width() + 40, w.height());
    EXPECT_EQ(w.picBrowse->x(), TwipsToPixels(30));
    // The toolbar's other buttons answer by key; these do nothing.
    w.tbStandard_ButtonClick(QStringLiteral("Search"));
    w.tbStandard_ButtonClick(QStringLiteral("Upgrade"));
    w.tbStandard_ButtonClick(QStringLiteral("Nothing"));
    EXPECT_EQ(boxes.count(), 1);  // only the load's "no help" message
    EXPECT_EQ(w.Button(QStringLiteral("Print"))->toolTip(), QStringLiteral("打印"));
    EXPECT_EQ(w.Button(QStringLiteral("Prev"))->toolTip(), QStringLiteral("历史记录回退"));
    EXPECT_EQ(w.Button(QStringLiteral("Next"))->toolTip(), QStringLiteral("历史记录前进"));
    EXPECT_EQ(w.Button(QStringLiteral("Search"))->toolTip(), QStringLiteral("查找"));
    EXPECT_EQ(w.Button(QStringLiteral("Upgrade"))->toolTip(), QStringLiteral("检查更新"));
}

TEST_F(HelpBrowser, SplitterAndPaneWidthStayWithinTheirLimits) {
    frmHelp w;
    w.show();
    // The panel width in twips, used for every limit below.
    const int panel = PixelsToTwips(w.picBack->width());
    // A pane wider than the panel minus 1500 twips is narrowed to that.
    w.ArrangeHelpPanes(99999);
    // Pixel-to-twip rounding is allowed 15 twips. The splitter sits at the tree's right edge, and
    // the page pane gets the rest minus 60 twips.
    EXPECT_NEAR(PixelsToTwips(w.tvHelp->width()), panel - 1500, 15);
    EXPECT_EQ(w.imgSplitter->x(), w.tvHelp->width());
    EXPECT_NEAR(PixelsToTwips(w.picBrowse->width()), panel - (PixelsToTwips(w.tvHelp->width()) + 60), 15);
    w.ArrangeHelpPanes(-50);
    // A negative width is raised to zero.
    EXPECT_EQ(w.tvHelp->width(), 0);

    // Dragging the splitter to the far left stops the bar at 500 twips.
    w.ArrangeHelpPanes(2500);
    // Sends a left-button event straight to the splitter bar at local x and y = 5. A release
    // carries no held buttons.
    auto mouse = [&](QEvent::Type type, int x) {
        QMouseEvent e(type, QPointF(x, 5), w.imgSplitter->mapToGlobal(QPointF(x, 5)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.imgSplitter, &e);
    };
    // A press starts a drag and shows picSplitter at the bar's position to mark the drag.
    mouse(QEvent::MouseButtonPress, 1);
    EXPECT_TRUE(w.Dragging());
    EXPECT_TRUE(w.picSplitter->isVisible());
    EXPECT_EQ(w.picSplitter->x(), w.imgSplitter->x());
    mouse(QEvent::MouseMove, -1000);
    // Dragging 1000 pixels past the left edge stops the mark at 500 twips.
    EXPECT_EQ(w.picSplitter->x(), TwipsToPixels(500));
    mouse(QEvent::MouseButtonRelease, -1000);
    EXPECT_FALSE(w.Dragging());
    EXPECT_FALSE(w.picSplitter->isVisible());
    // The release sets the tree's width to the position of the mark.
    EXPECT_EQ(w.tvHelp->width(), TwipsToPixels(500));
    // To the far right it stops at the window's width minus 500 twips, and
    // the pane then leaves the page its 1500 twips.
    mouse(QEvent::MouseButtonPress, 1);
    mouse(QEvent::MouseMove, 5000);
    EXPECT_EQ(w.picSplitter->x(), TwipsToPixels(PixelsToTwips(w.width()) - 500));
    mouse(QEvent::MouseButtonRelease, 5000);
    // The 500-twip right limit would leave the page less than 1500 twips, so the width rule
    // narrows the tree again.
    EXPECT_NEAR(PixelsToTwips(w.tvHelp->width()), panel - 1500, 15);
    // Moving without a press drags nothing.
    mouse(QEvent::MouseMove, 10);
    EXPECT_FALSE(w.picSplitter->isVisible());

    // The window never gets narrower than 3000 twips.
    w.resize(50, w.height());
    QCoreApplication::processEvents();
    // A 50-pixel request is raised to 3000 twips, and the corner grip stays at the bottom-right
    // corner.
    EXPECT_EQ(w.width(), TwipsToPixels(3000));
    EXPECT_EQ(w.imgCorner->geometry().bottomRight(), w.rect().bottomRight());
}

TEST_F(HelpBrowser, PrintsThePageShown) {
    // Without pdftotext the test is skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
    const QString module = QStringLiteral("help/zvhelp.quorin.vek/");
    book(module + QStringLiteral("a"), QStringLiteral("书"), QStringLiteral("<level1 name=\"一\" href=\"one.htm\"/>"));
    page(module + QStringLiteral("a/one.htm"), QStringLiteral("Pickup desk opening hours"));
    auto w = open(QStringLiteral("vek"));
    w->tvHelp_NodeClick(w->tvHelp->topLevelItem(0)->child(0));
    QTemporaryDir out;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("page.pdf")));
    // PrintPage prints the page shown in the pane on the printer it is given.
    w->PrintPage(printer);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {out.filePath(QStringLiteral("page.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(WaitFinished(text));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Pickup desk opening hours")));
}

// The pages and copies the print dialog sets on the printer hold for a help
// page too: a page of three sheets asked for its second, twice, uncollated.
TEST_F(HelpBrowser, PrintsThePagesAndCopiesAsked) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
    const QString module = QStringLiteral("help/zvhelp.quorin.vek/");
    book(module + QStringLiteral("a"), QStringLiteral("书"), QStringLiteral("<level1 name=\"一\" href=\"one.htm\"/>"));
    QStringList paragraphs;
    for (int i = 1; i <= 150; ++i) paragraphs << QStringLiteral("Paragraph %1 of the desk rules").arg(i);
    // 150 paragraphs make one page long enough for at least three sheets.
    page(module + QStringLiteral("a/one.htm"), paragraphs.join(QStringLiteral("</p><p>")));
    auto w = open(QStringLiteral("vek"));
    w->tvHelp_NodeClick(w->tvHelp->topLevelItem(0)->child(0));
    QTemporaryDir out;
    auto sheets = [&](const QString& name, std::function<void(QPrinter&)> ask) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath(name));
        ask(printer);
        w->PrintPage(printer);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {out.filePath(name), QStringLiteral("-")});
        EXPECT_TRUE(WaitFinished(text));
        // The piece after the last form feed is empty and is dropped, so the list holds one entry
        // per sheet.
        QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
        return pages;
    };
    const QStringList all = sheets(QStringLiteral("all.pdf"), [](QPrinter&) {});
    // Copies the full PDF out for viewing when the variable is set. The checks do not depend on
    // it.
    if (qEnvironmentVariableIsSet("QUORIN_SCREENSHOT_DIR"))  // to look at it
        QFile::copy(out.filePath(QStringLiteral("all.pdf")),
                    qEnvironmentVariable("QUORIN_SCREENSHOT_DIR") + QStringLiteral("/helppage.pdf"));
    ASSERT_GE(all.size(), 3);
    EXPECT_TRUE(all.join(QString()).contains(QStringLiteral("Paragraph 150 of")));
    const QStringList second = sheets(QStringLiteral("second.pdf"), [](QPrinter& p) {
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(2, 2);
        p.setCopyCount(2);
        p.setCollateCopies(false);
    });
    // Page 2, two copies, uncollated gives two sheets, each the same text as the full print's
    // second sheet.
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0], all[1]);
    EXPECT_EQ(second[1], all[1]);
}

TEST_F(HelpBrowser, RegisteredByNameAndFilledWhenFirstShown) {
    book(QStringLiteral("help/zvhelp.quorin.vek/a"), QStringLiteral("书"), QStringLiteral("<level1 name=\"一\" href=\"one.htm\"/>"));
    RegisterInfocenterWindows();
    QWidget* window = LoadRegisteredWindow(QStringLiteral("frmHelp"), nullptr);
    ASSERT_NE(qobject_cast<frmHelp*>(window), nullptr);
    // The module code is set by name on the loaded window before it is shown. The empty tree below
    // shows that loading waits for the first show.
    ASSERT_TRUE(SetWindowValue(window, "m_strModuleID", QStringLiteral("vek")));
    auto* help = static_cast<frmHelp*>(window);
    EXPECT_EQ(help->tvHelp->topLevelItemCount(), 0);
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zelvan帮助【Solvane】"));
    EXPECT_EQ(help->tvHelp->topLevelItemCount(), 1);
    // Shown again, it is not filled twice.
    window->hide();
    // Hiding and showing again does not fill the tree a second time.
    window->show();
    EXPECT_EQ(help->tvHelp->topLevelItemCount(), 1);
    EXPECT_EQ(boxes.count(), 0);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The registry is reset so later tests do not find this window registered.
    ResetCommandRegistry();
}
