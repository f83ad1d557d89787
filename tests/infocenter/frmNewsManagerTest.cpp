/*
 * Tests the message manager window. The NewsCentre fixture writes messages and a GBK settings file
 * under the suite's home folder, then opens the window the way the program does: LoadNewsSetting
 * first, then Form_Load. The tests cover how the three message kinds (text "T", link "L", stored
 * page "W") are listed and shown, ticking and deleting behind a confirmation box, the read-mark
 * timer, how settings lines are parsed, and a channel check against a local HTTP server. That
 * check stores new messages and fetches their pages. Message boxes are answered ahead of time
 * through the suite's boxes queue and recorded for the asserts.
 */
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QHeaderView>
#include <QTest>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "CommandRegistry.h"
#include "InfocenterWindows.h"
#include "NewsStore.h"
#include "cHttpDownload.h"
#include "frmHelp.h"
#include "frmNewsManager.h"
#include "gbk.h"
#include "httpserver.h"
#include "testsupport.h"

namespace {

// Fixture shared by every test below. Each test starts from the suite's home folder, so only the
// messages and settings a test writes exist.
class NewsCentre : public ProgramFolderSuite {
protected:
    // Joins a relative path onto the home folder with '/'. Every file the tests read or write goes
    // through this.
    QString path(const QString& relative) const { return home->path() + QLatin1Char('/') + relative; }
    void writeFile(const QString& relative, const QByteArray& bytes) {
        // Parent folders are made first, so a write to InfoCenter/News/<id>/index.htm works even
        // before the message folder exists.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        // A fatal assertion in a void helper only returns from the helper. The test goes on but is
        // already marked failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The settings file is stored GBK-encoded, as the window reads it.
    void settings(const QString& lines) { writeFile("InfoCenter/setting.ini", GbkFromString(lines)); }
    static NewsRecord message(const QString& id, const QString& type, const QString& subject,
                              const QString& content = QString()) {
        NewsRecord r;
        r.NewsID = id;
        r.NewsType = type;
        r.Subject = subject;
        r.Content = content;
        // The day digit comes from the id's last character. For example, "n3" gives "2026-12-03
        // 09:00".
        r.IssueTime = QStringLiteral("2026-12-0") + id.right(1) + QStringLiteral(" 09:00");
        r.IssueOrgName = QStringLiteral("馆长办公室");
        return r;
    }
    // The three kinds of message, in folder order 1, 2, 3.
    void threeMessages() {
        // The stored text uses CRLF line ends. The first test expects the text pane to show them
        // as single newlines.
        ASSERT_TRUE(WriteNewsFile(message("n1", "T", "闭馆通知", "本馆十二月二十日闭馆。\r\n请提前还书。")));
        // The '&' in the link lets a test check that it is escaped to &amp; inside the href.
        ASSERT_TRUE(WriteNewsFile(message("n2", "L", "新书目录", "https://library.example/new?m=12&y=2026")));
        // A page message carries no content. What the pane shows comes from the index.htm written
        // into its folder just below.
        ASSERT_TRUE(WriteNewsFile(message("n3", "W", "讲座预告")));
        writeFile("InfoCenter/News/n3/index.htm",
                  QStringLiteral("<html><body><h3>讲座预告</h3><p>周六下午两点</p></body></html>").toUtf8());
    }
    // Delete-on-close is turned off because the unique_ptr owns the window and would otherwise
    // free it a second time. Settings are loaded before Form_Load, the same order the program
    // uses.
    std::unique_ptr<frmNewsManager> open() {
        auto w = std::make_unique<frmNewsManager>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->LoadNewsSetting();
        w->Form_Load();
        return w;
    }
    // Column 0 texts of the top-level items, in list order. This is how every test compares the
    // list against folder order.
    static QStringList subjects(const frmNewsManager& w) {
        QStringList s;
        for (int i = 0; i < w.lvTree->topLevelItemCount(); ++i) s << w.lvTree->topLevelItem(i)->text(0);
        return s;
    }
    // Waits through the suite's WaitFor until the condition holds, for the asynchronous channel
    // check.
    static void waitFor(const std::function<bool()>& done) { WaitFor(done); }
};

}  // namespace

// Opens three stored messages and walks through each kind. Clicks switch the front pane between
// the text box and the HTML view.
TEST_F(NewsCentre, WindowShowsEachKindOfMessage) {
    threeMessages();
    BrowserStandIn browser;
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("消息管理器"));
    EXPECT_EQ(w->lvTree->headerItem()->text(0), QStringLiteral("消息列表"));
    // The list follows folder order n1, n2, n3, not issue time or type.
    ASSERT_EQ(subjects(*w), (QStringList{"闭馆通知", "新书目录", "讲座预告"}));
    // Messages already in the store open marked as read. Only messages added during the session
    // start unread.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frmNewsManager::ItemIcon(w->lvTree->topLevelItem(i)), "Readed");

    // The first message shows at once.
    EXPECT_EQ(w->lvTree->currentItem(), w->lvTree->topLevelItem(0));
    // Form_Load selects and shows the first item without a click, filling issuer, time, subject
    // and text.
    EXPECT_EQ(w->lblIssue->text(), QStringLiteral("馆长办公室"));
    EXPECT_EQ(w->lblTime->text(), QStringLiteral("2026-12-01 09:00"));
    EXPECT_EQ(w->lblSubject->text(), QStringLiteral("闭馆通知"));
    // The CRLF of the stored content shows as a plain newline.
    EXPECT_EQ(w->txtNews->toPlainText(), QStringLiteral("本馆十二月二十日闭馆。\n请提前还书。"));
    EXPECT_EQ(w->FrontPane(), w->txtNews);

    // A link: shown as a link, opened by the system's browser when clicked.
    w->lvTree_ItemClick(w->lvTree->topLevelItem(1));
    EXPECT_EQ(w->FrontPane(), w->wbNews);
    EXPECT_EQ(w->lblSubject->text(), QStringLiteral("新书目录"));
    // The link content becomes an href, with '&' written as &amp; in the generated HTML.
    EXPECT_TRUE(w->wbNews->toHtml().contains("href=\"https://library.example/new?m=12&amp;y=2026\""));
    // Each link click is handed to the system browser. The browser object collects the URLs it
    // receives.
    w->wbNews_LinkClicked(QUrl("https://library.example/new?m=12&y=2026"));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.at(0), QUrl("https://library.example/new?m=12&y=2026"));
    // A mailto link is refused, so the count stays at one.
    w->wbNews_LinkClicked(QUrl("mailto:someone@example.invalid"));
    EXPECT_EQ(browser.opened.size(), 1);  // http and https only

    // A stored web page: its index.htm in the pane.
    w->lvTree_ItemClick(w->lvTree->topLevelItem(2));
    EXPECT_EQ(w->FrontPane(), w->wbNews);
    // The stored page is loaded from InfoCenter/News/n3/index.htm, and its paragraph text shows in
    // the HTML view.
    EXPECT_TRUE(w->wbNews->toPlainText().contains(QStringLiteral("周六下午两点")));

    // Back to the text.
    w->lvTree_ItemClick(w->lvTree->topLevelItem(0));
    EXPECT_EQ(w->FrontPane(), w->txtNews);
}

// A link-type message whose content is not an http or https address shows only as text, with no
// href anywhere.
TEST_F(NewsCentre, LinkThatIsNoWebAddressIsNotOffered) {
    ASSERT_TRUE(WriteNewsFile(message("n1", "L", "本地文件", "file:///etc/passwd")));
    auto w = open();
    EXPECT_FALSE(w->wbNews->toHtml().contains("href="));
    EXPECT_TRUE(w->wbNews->toPlainText().contains("file:///etc/passwd"));
}

// With no message folders, the list, labels and text stay empty, no progress strip shows and no
// box appears.
TEST_F(NewsCentre, EmptyStoreOpensEmpty) {
    auto w = open();
    EXPECT_EQ(w->lvTree->topLevelItemCount(), 0);
    EXPECT_EQ(w->lblIssue->text(), QString());
    EXPECT_EQ(w->lblTime->text(), QString());
    EXPECT_EQ(w->lblSubject->text(), QString());
    EXPECT_EQ(w->txtNews->toPlainText(), QString());
    EXPECT_FALSE(w->ProcessShown());
    EXPECT_EQ(boxes.count(), 0);
}

// Delete asks first even when nothing is ticked. Confirming with nothing ticked removes nothing
// but shows the first message again, replacing the third one that was selected.
TEST_F(NewsCentre, DeleteAsksEvenWithNothingTicked) {
    threeMessages();
    auto w = open();
    w->lvTree_ItemClick(w->lvTree->topLevelItem(2));
    boxes.answer(kMsgOk);
    w->Button("Delete")->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.boxes().at(0).kind, MsgKind::Question);
    EXPECT_EQ(boxes.boxes().at(0).text, QStringLiteral("是否确定删除您所选择的消息？"));
    EXPECT_EQ(boxes.boxes().at(0).title, QStringLiteral("删除消息"));
    // Checks the confirmation box's kind, text, title and OK/Cancel buttons together.
    EXPECT_EQ(boxes.boxes().at(0).buttons, MsgButtons::OkCancel);
    EXPECT_EQ(subjects(*w).size(), 3);
    EXPECT_EQ(w->lblSubject->text(), QStringLiteral("闭馆通知"));  // the first shown again

    // Cancel deletes nothing either.
    w->lvTree_ColumnClick();
    boxes.answer(kMsgCancel);
    w->Button("Delete")->trigger();
    EXPECT_EQ(subjects(*w).size(), 3);
    EXPECT_TRUE(QFileInfo(path("InfoCenter/News/n1")).isDir());
}

// Clicks the real header with the mouse. The first click ticks all items, the second clears all,
// and the header icon follows.
TEST_F(NewsCentre, HeaderTicksAndClearsAll) {
    threeMessages();
    auto w = open();
    w->show();
    ASSERT_TRUE(WaitExposed(w.get()));
    // Clicked with the mouse, as the worker does: the caption itself must
    // take clicks.
    QHeaderView* header = w->lvTree->header();
    // Aims 20 px into section 0 at half the header's height, so the click lands on the caption
    // itself.
    const QPoint caption(header->sectionViewportPosition(0) + 20, header->height() / 2);
    EXPECT_EQ(w->HeaderIcon(), "UnChecked");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ(w->HeaderIcon(), "Checked");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w->lvTree->topLevelItem(i)->checkState(0), Qt::Checked);
    // One item is unticked before the second click. The second click still clears every item,
    // because it follows the header's own state, not the items'.
    w->lvTree->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ(w->HeaderIcon(), "UnChecked");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w->lvTree->topLevelItem(i)->checkState(0), Qt::Unchecked);
    // The list keeps its folder order: the click sorts nothing.
    EXPECT_EQ(subjects(*w), (QStringList{"闭馆通知", "新书目录", "讲座预告"}));
}

// A subject longer than the list is wide shows whole: the list scrolls
// sideways instead of cutting it.
TEST_F(NewsCentre, LongSubjectsShowWhole) {
    // A subject wider than the list. Column 0 must grow past both the text and the viewport, so
    // the list scrolls sideways.
    const QString subject = QStringLiteral("关于二〇二七年寒假期间开放时间及委托借阅安排的通知");
    ASSERT_TRUE(WriteNewsFile(message("n1", "T", subject, "正文")));
    auto w = open();
    w->show();
    ASSERT_TRUE(WaitExposed(w.get()));
    QApplication::processEvents();
    QTreeWidgetItem* item = w->lvTree->topLevelItem(0);
    ASSERT_NE(item, nullptr);
    // Room for the item's icon: the style's small icon size plus 8 px. With 16 px icons that is 24
    // px added to the text width.
    const int iconRoom = w->lvTree->style()->pixelMetric(QStyle::PM_SmallIconSize) + 8;
    EXPECT_GT(w->lvTree->columnWidth(0), iconRoom + w->lvTree->fontMetrics().horizontalAdvance(subject));
    EXPECT_GT(w->lvTree->columnWidth(0), w->lvTree->viewport()->width());
}

// Deleting the ticked first message removes its folder and shows the new first item. Ticking all
// and deleting again empties the list and clears the detail, but the store folder stays.
TEST_F(NewsCentre, DeletingTickedMessagesRemovesTheirFolders) {
    threeMessages();
    auto w = open();
    w->lvTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    boxes.answer(kMsgOk);
    w->subDeleteNews();
    EXPECT_EQ(subjects(*w), (QStringList{"新书目录", "讲座预告"}));
    EXPECT_FALSE(QFileInfo::exists(path("InfoCenter/News/n1")));
    EXPECT_EQ(w->lblSubject->text(), QStringLiteral("新书目录"));

    w->lvTree_ColumnClick();
    boxes.answer(kMsgOk);
    w->subDeleteNews();
    EXPECT_EQ(w->lvTree->topLevelItemCount(), 0);
    EXPECT_EQ(w->lblIssue->text(), QString());
    EXPECT_EQ(w->lblTime->text(), QString());
    EXPECT_EQ(w->lblSubject->text(), QString());
    EXPECT_EQ(w->txtNews->toPlainText(), QString());
    // With nothing left, the text pane is brought to the front again.
    EXPECT_EQ(w->FrontPane(), w->txtNews);
    EXPECT_TRUE(QDir(path("InfoCenter/News")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFileInfo(path("InfoCenter/News")).isDir());  // the store itself stays
}

// Covers stored ids "" and "..". Their folders e and p keep their files, the store itself stays,
// and a log line names each id that could not be deleted.
TEST_F(NewsCentre, MessageWhoseIdNamesNoFolderIsNeverDeleted) {
    // Messages whose stored id is "" or "..": deleting them must not reach
    // the store or the folder above it.
    writeFile("InfoCenter/News/e/news.xml", "<News><NewsID></NewsID><Subject>空编号</Subject><NewsType>T</NewsType></News>");
    writeFile("InfoCenter/News/p/news.xml", "<News><NewsID>..</NewsID><Subject>上级</Subject><NewsType>T</NewsType></News>");
    ASSERT_TRUE(WriteNewsFile(message("n1", "T", "正常")));
    auto w = open();
    // The list follows folder names e, n1, p, which is why the normal message sits in the middle.
    ASSERT_EQ(subjects(*w), (QStringList{"空编号", "正常", "上级"}));
    w->lvTree_ColumnClick();
    boxes.answer(kMsgOk);
    w->subDeleteNews();
    EXPECT_EQ(subjects(*w), (QStringList{"空编号", "上级"}));
    // The two messages that could not be deleted stay in the list, with their ticks cleared.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(w->lvTree->topLevelItem(i)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(QFileInfo(path("InfoCenter/News/e/news.xml")).isFile());
    EXPECT_TRUE(QFileInfo(path("InfoCenter/News/p/news.xml")).isFile());
    EXPECT_TRUE(QFileInfo(path("InfoCenter/News")).isDir());
    const QStringList log = LogTexts(*home);
    EXPECT_TRUE(log.contains(QStringLiteral("消息未能删除：..")));
    // For the empty id, the log line ends right after the colon.
    EXPECT_TRUE(log.contains(QStringLiteral("消息未能删除：")));
}

// A message added during the session starts unread. Selecting it starts a 2000 ms timer, and when
// that timer fires it marks the selected item read and stops itself.
TEST_F(NewsCentre, ReadMarkGoesToTheSelectedItem) {
    auto w = open();
    w->subAddNewsItem(message("f1", "T", "新消息"));
    QTreeWidgetItem* item = w->lvTree->topLevelItem(0);
    EXPECT_EQ(frmNewsManager::ItemIcon(item), "UnReaded");
    w->lvTree_ItemClick(item);
    EXPECT_TRUE(w->tmReaded->isActive());
    EXPECT_EQ(w->tmReaded->interval(), 2000);
    // Fires the timer's handler directly instead of waiting the two seconds.
    w->tmReaded_Timer();
    EXPECT_EQ(frmNewsManager::ItemIcon(item), "Readed");
    EXPECT_FALSE(w->tmReaded->isActive());
}

// How LoadNewsSetting reads the [NewsChannel] lines. Without a settings file it returns true with
// zeros and an empty last time.
TEST_F(NewsCentre, SettingsAreReadAsStored) {
    // The current time is taken before and after loading, so a minute rollover during the test
    // still matches.
    const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm");
    {
        frmNewsManager w;  // no settings file
        EXPECT_TRUE(w.LoadNewsSetting());
        EXPECT_EQ(w.m_lngCheckCycle, 0);
        EXPECT_EQ(w.m_lngTimeout, 0);
        EXPECT_EQ(w.m_strLastNewsTime, QString());
    }
    // Each case gives the file text, the expected result, the cycle, the timeout and the last news
    // time.
    const struct {
        const char* ini;
        bool ok;
        int cycle;
        int timeout;
        const char* last;  // "now": the current time
    } cases[] = {
        {"[NewsChannel]\r\nCheckCycle=\r\nTimeout=5\r\nLastNewsTime=2026-01-01 00:00\r\n", false, 0, 0, ""},
        {"[NewsChannel]\r\nCheckCycle=30\r\nTimeout=abc\r\nLastNewsTime=2026-01-01 00:00\r\n", false, 30, 0, ""},
        {"[NewsChannel]\r\nCheckCycle=30\r\nTimeout=5\r\nLastNewsTime=2026-11-30 17:45\r\n", true, 30, 5,
         "2026-11-30 17:45"},
        {"[NewsChannel]\r\nCheckCycle=0\r\nTimeout=0\r\n", true, 0, 0, "now"},
    };
    // From the cases: an empty CheckCycle fails with everything left at zero or empty. A bad
    // Timeout fails but keeps CheckCycle=30, read before it, while LastNewsTime, after it, stays
    // empty. A missing LastNewsTime succeeds and takes the current time.
    for (const auto& c : cases) {
        settings(QString::fromUtf8(c.ini));
        frmNewsManager w;
        EXPECT_EQ(w.LoadNewsSetting(), c.ok) << c.ini;
        EXPECT_EQ(w.m_lngCheckCycle, c.cycle) << c.ini;
        EXPECT_EQ(w.m_lngTimeout, c.timeout) << c.ini;
        // "now" is the table's marker for the current time, so the value is compared with both
        // sampled times.
        if (QByteArray(c.last) == "now") {
            const QString later = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm");
            EXPECT_TRUE(w.m_strLastNewsTime == now || w.m_strLastNewsTime == later) << w.m_strLastNewsTime.toStdString();
        } else {
            EXPECT_EQ(w.m_strLastNewsTime, QString::fromUtf8(c.last)) << c.ini;
        }
    }
    // A bad settings line fails quietly, without any message box.
    EXPECT_EQ(boxes.count(), 0);
}

// With no channel configured, Check shows one warning box, leaves the list alone and shows no
// progress strip. Option adds no box.
TEST_F(NewsCentre, CheckWithoutChannelSaysSo) {
    threeMessages();
    auto w = open();
    w->Button("Check")->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.boxes().at(0).kind, MsgKind::Warning);
    EXPECT_EQ(boxes.boxes().at(0).text, QStringLiteral("没有设定消息频道！"));
    EXPECT_EQ(boxes.boxes().at(0).title, QStringLiteral("提示"));
    EXPECT_EQ(subjects(*w).size(), 3);
    EXPECT_FALSE(w->ProcessShown());
    w->Button("Option")->trigger();  // does nothing
    EXPECT_EQ(boxes.count(), 1);
}

// A full channel check against a local server. Three rows come back: text, page and link. The page
// is fetched from the LINKURL in the reply.
TEST_F(NewsCentre, CheckStoresAndListsTheChannelsMessages) {
    TestHttpServer server;
    const QString base = server.baseUrl();
    const QByteArray reply =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NewDataSet>"
                       "<Table><NEWS_ID>c1</NEWS_ID><SUBJECT>开馆时间调整</SUBJECT><CONTENT>九点开馆</CONTENT>"
                       "<NEWS_TYPE>T</NEWS_TYPE><ISSUE_TIME>2026-12-05 08:00</ISSUE_TIME>"
                       "<ISSUE_ORGNAME>流通部</ISSUE_ORGNAME></Table>"
                       "<Table><NEWS_ID>c2</NEWS_ID><SUBJECT>书展</SUBJECT><LINKURL>%1/pages/fair.htm</LINKURL>"
                       "<NEWS_TYPE>W</NEWS_TYPE><ISSUE_TIME>2026-12-09 10:00</ISSUE_TIME></Table>"
                       "<Table><NEWS_ID>c3</NEWS_ID><SUBJECT>目录</SUBJECT><CONTENT>https://x.example/</CONTENT>"
                       "<NEWS_TYPE>L</NEWS_TYPE><ISSUE_TIME>2026-12-07 10:00</ISSUE_TIME></Table>"
                       "</NewDataSet>")
            .arg(base)
            .toUtf8();
    server.setHandler([&](const QByteArray& target) {
        HttpReply r;
        // The handler matches on the prefix because the request carries a lasttime query.
        if (target.startsWith("/ch1/CheckLastNews.aspx")) {
            r.body = reply;
            r.contentType = "text/xml; charset=utf-8";
        } else if (target == "/pages/fair.htm") {
            // The page is served GBK-encoded, and the later check decodes the stored copy as GBK.
            r.body = GbkFromString(QStringLiteral("<html><body><p>冬季书展开幕</p></body></html>"));
        } else {
            r.status = 404;
        }
        return r;
    });
    settings("[NewsChannel]\r\nCheckCycle=0\r\nTimeout=0\r\nLastNewsTime=2026-12-01 08:00\r\n");
    ASSERT_TRUE(WriteNewsFile(message("n1", "T", "旧消息")));
    // The channel rows give key, name and URL. The URL ends in '/', and the request is built by
    // appending CheckLastNews.aspx to it.
    g_varNewsChannel = MakeSelectResult({"channel_key", "channel_name", "channel_url"},
                                        {{"ch1", "本馆", base + "/ch1/"}});
    auto w = open();
    w->Button("Check")->trigger();
    // The progress strip shows as soon as Check is pressed and hides when the check finishes.
    EXPECT_TRUE(w->ProcessShown());
    waitFor([&] { return !w->ProcessShown(); });
    ASSERT_FALSE(w->ProcessShown());
    EXPECT_EQ(boxes.count(), 0);

    ASSERT_GE(server.targets().size(), 2);
    // Only the date part of LastNewsTime is sent: "2026-12-01 08:00" gives lasttime=2026-12-01.
    EXPECT_EQ(server.targets().at(0), QByteArray("/ch1/CheckLastNews.aspx?lasttime=2026-12-01"));
    EXPECT_EQ(server.targets().at(1), QByteArray("/pages/fair.htm"));
    // New messages are appended after the stored one, in reply order.
    EXPECT_EQ(subjects(*w), (QStringList{"旧消息", "开馆时间调整", "书展", "目录"}));
    EXPECT_EQ(frmNewsManager::ItemIcon(w->lvTree->topLevelItem(0)), "Readed");
    for (int i = 1; i < 4; ++i) EXPECT_EQ(frmNewsManager::ItemIcon(w->lvTree->topLevelItem(i)), "UnReaded");
    // The last message added becomes the current item.
    EXPECT_EQ(w->lvTree->currentItem(), w->lvTree->topLevelItem(3));  // the last added
    // The last news time becomes the latest issue time in the reply. c2's 12-09 wins over c3's
    // 12-07, even though c3 comes later in the reply.
    EXPECT_EQ(w->m_strLastNewsTime, QStringLiteral("2026-12-09 10:00"));
    // Raised in memory only.
    {
        QFile ini(path("InfoCenter/setting.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        // The raised time is not written back to setting.ini.
        EXPECT_TRUE(ini.readAll().contains("LastNewsTime=2026-12-01 08:00"));
    }
    // The reply is kept in a temp file named tmp plus the channel key, and it is gone once the
    // check ends.
    EXPECT_FALSE(QFileInfo::exists(path("InfoCenter/News/tmpch1.tmp")));
    NewsRecord stored;
    ASSERT_TRUE(ReadNewsFile(path("InfoCenter/News/c1/news.xml"), stored));
    EXPECT_EQ(stored.Content, QStringLiteral("九点开馆"));
    EXPECT_EQ(stored.IssueOrgName, QStringLiteral("流通部"));
    QFile page(path("InfoCenter/News/c2/index.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The fetched page is stored with the bytes as served, so it is read back as GBK.
    EXPECT_TRUE(GbkToString(page.readAll()).contains(QStringLiteral("冬季书展开幕")));

    // The page shows in the pane.
    w->lvTree_ItemClick(w->lvTree->topLevelItem(2));
    EXPECT_TRUE(w->wbNews->toPlainText().contains(QStringLiteral("冬季书展开幕")));

    // A second opening lists the stored messages, all read.
    w.reset();
    auto again = open();
    // Reopening lists folders by name, c1, c2, c3, n1, so the older message moves last. All are
    // marked read.
    EXPECT_EQ(subjects(*again), (QStringList{"开馆时间调整", "书展", "目录", "旧消息"}));
}

// An empty dataset from each of two channels. Both channels are still queried, the list is
// unchanged and both temp files are removed.
TEST_F(NewsCentre, ReplyWithoutRowsLeavesTheListAndHidesTheStrip) {
    TestHttpServer server;
    HttpReply r;
    r.body = "<NewDataSet></NewDataSet>";
    server.setReply(r);
    ASSERT_TRUE(WriteNewsFile(message("n1", "T", "旧消息")));
    g_varNewsChannel = MakeSelectResult({"k", "n", "u"}, {{"a", "", server.baseUrl() + "/"}, {"b", "", server.baseUrl() + "/"}});
    auto w = open();
    w->subCheckNews();
    waitFor([&] { return !w->ProcessShown(); });
    EXPECT_FALSE(w->ProcessShown());
    EXPECT_EQ(server.targets().size(), 2);
    EXPECT_EQ(subjects(*w), (QStringList{"旧消息"}));
    EXPECT_FALSE(QFileInfo::exists(path("InfoCenter/News/tmpa.tmp")));
    EXPECT_FALSE(QFileInfo::exists(path("InfoCenter/News/tmpb.tmp")));
}

// Closing while a download is still pending asks first. Cancel keeps the window open and alive. OK
// closes it, and delete-on-close (left on here) destroys it.
TEST_F(NewsCentre, ClosingDuringACheckAsksFirst) {
    TestHttpServer server;
    // A silent reply keeps the request pending, so the check is still running when close is
    // called.
    server.setReply(HttpReply::Silent());
    g_varNewsChannel = MakeSelectResult({"k", "n", "u"}, {{"a", "", server.baseUrl() + "/"}});
    auto* w = new frmNewsManager;
    QPointer<frmNewsManager> alive(w);
    w->LoadNewsSetting();
    w->show();
    w->subCheckNews();
    ASSERT_TRUE(w->m_CheckNews->StillExecuting());
    boxes.answer(kMsgCancel);
    EXPECT_FALSE(w->close());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.boxes().at(0).text, QStringLiteral("关闭此窗体将中止正在进行的操作，您是否确定关闭此窗口？"));
    EXPECT_EQ(boxes.boxes().at(0).title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.boxes().at(0).kind, MsgKind::Question);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(w->isVisible());
    boxes.answer(kMsgOk);
    EXPECT_TRUE(w->close());
    // Runs the pending deferred delete, so the QPointer can show the window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

// The window is looked up by its registered name, and LoadNewsSetting is called through the
// command registry by name. The registry is reset before and after so other tests see none of
// these registrations.
TEST_F(NewsCentre, MainWindowCommandFindsTheWindow) {
    settings("[NewsChannel]\r\nCheckCycle=10\r\nTimeout=3\r\nLastNewsTime=2026-12-01 08:00\r\n");
    ResetCommandRegistry();
    RegisterInfocenterWindows();
    QWidget* w = LoadRegisteredWindow(QStringLiteral("frmNewsManager"), nullptr);
    ASSERT_NE(w, nullptr);
    QPointer<QWidget> alive(w);
    EXPECT_TRUE(CallWindowProc(w, "LoadNewsSetting"));
    auto* news = qobject_cast<frmNewsManager*>(w);
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->m_lngTimeout, 3);
    EXPECT_EQ(news->m_strLastNewsTime, QStringLiteral("2026-12-01 08:00"));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    ResetCommandRegistry();
}

// The strip runs on a 20 ms timer. Each tick moves the image 1 px right, and after enough ticks it
// starts over inside the strip. Hiding the strip stops the timer.
TEST_F(NewsCentre, ProgressStripRunsWhileShown) {
    auto w = open();
    EXPECT_FALSE(w->ProcessShown());
    w->subShowProcess();
    EXPECT_TRUE(w->ProcessShown());
    EXPECT_TRUE(w->tmProcess->isActive());
    EXPECT_EQ(w->tmProcess->interval(), 20);
    EXPECT_TRUE(w->imgProcess->isVisibleTo(w.get()));
    const int start = w->imgProcess->x();
    w->tmProcess_Timer();
    EXPECT_EQ(w->imgProcess->x(), start + 1);  // 15 twips
    for (int i = 0; i < 200; ++i) w->tmProcess_Timer();
    EXPECT_LT(w->imgProcess->x(), w->picProcess->width());  // came round again
    w->subHideProcess();
    EXPECT_FALSE(w->ProcessShown());
    EXPECT_FALSE(w->tmProcess->isActive());
}
