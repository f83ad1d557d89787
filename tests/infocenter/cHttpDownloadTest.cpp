/*
 * Checks the download queue cHttpDownload, driven by an InetTransfer and two timers against a
 * local TestHttpServer. Each test queues keyed items, starts the batch and records every
 * StateChanged signal as a Step. It then compares the sequence of states and the lengths reported,
 * which are numbered as the queue raises them; state 8, with an empty key, ends a batch. Other
 * tests cover refusing duplicate keys, normalising separators, keeping text-mode answers, stopping
 * mid-request, splitting addresses with ParseUrl, and a timeout counted in ticks of the timeout
 * timer.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "LibError.h"
#include "cHttpDownload.h"
#include "gbk.h"
#include "httpserver.h"
#include "inet.h"
#include "testsupport.h"

namespace {

struct Step {
    QString key;
    int state;
    int fileLength;
    int downloadLength;
};

class DownloadQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts each test from reset shared state, so error globals checked later come only from
        // this test.
        ResetSharedState();
        ASSERT_TRUE(dir.isValid());
        inet.setRequestTimeoutMsec(LongWaitMs());
        // Init must come before any item is queued or started, since it hands the queue its
        // transfer and both timers.
        queue.Init(&inet, &tmTimeout, &tmRetry);
        QObject::connect(&queue, &cHttpDownload::StateChanged, [this](const QString& k, qint32 s, qint32 f, qint32 d) {
            steps.append({k, s, f, d});
        });
    }
    void TearDown() override { ResetSharedState(); }

    QString target(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QList<int> states() const {
        QList<int> s;
        for (const Step& st : steps) s << st.state;
        return s;
    }
    // Lets the queue work until the batch has ended (or the time is up).
    bool runBatch() {
        // False if WaitFor's time runs out before a state 8 is recorded.
        return WaitFor([this] { return !steps.isEmpty() && steps.last().state == 8; });
    }
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        // A marker that cannot equal any expected body, so a file that was never written fails the
        // comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The states with each run of chunk writes (3) folded into one.
    QList<int> folded() const {
        QList<int> s;
        for (int st : states())
            if (!(st == 3 && !s.isEmpty() && s.last() == 3)) s << st;
        return s;
    }

    QTemporaryDir dir;
    TestHttpServer server;
    InetTransfer inet;
    QTimer tmTimeout;
    QTimer tmRetry;
    // Declared after the transfer and the timers it is given, so it is destroyed before them.
    cHttpDownload queue;
    QList<Step> steps;
};

}  // namespace

TEST_F(DownloadQueue, TwoItemsRunInOrderAndAreSaved) {
    const QByteArray big(2500, 'x');
    server.setHandler([&](const QByteArray& t) {
        HttpReply r;
        r.body = t.endsWith("/a") ? big : QByteArray("small body");
        return r;
    });
    ASSERT_EQ(queue.AddHttpDownload("A", server.baseUrl() + "/a", target("a.bin"), 80, false, 0), 0);
    ASSERT_EQ(queue.AddHttpDownload("B", server.baseUrl() + "/b", target("b.bin"), 80, false, 0), 0);
    queue.StartDownload();
    EXPECT_TRUE(queue.StillExecuting());
    ASSERT_TRUE(runBatch());
    // 2500 bytes arrive in three writes, reported as 1024, 2048 and 2500. The second item then
    // skips straight to its own states.
    EXPECT_EQ(states(), (QList<int>{0, 1, 2, 3, 3, 3, 4, 1, 2, 3, 4, 8}));
    EXPECT_EQ(steps.at(1).key, "A");
    // State 2 carries the length the answer announces.
    EXPECT_EQ(steps.at(2).fileLength, 2500);
    EXPECT_EQ(steps.at(3).downloadLength, 1024);
    EXPECT_EQ(steps.at(5).downloadLength, 2500);
    EXPECT_EQ(steps.at(6).fileLength, 2500);
    EXPECT_EQ(steps.at(6).downloadLength, 2500);
    EXPECT_EQ(steps.at(7).key, "B");
    EXPECT_EQ(steps.at(0).key, QString());
    EXPECT_EQ(steps.last().key, QString());
    EXPECT_EQ(readFile(target("a.bin")), big);
    EXPECT_EQ(readFile(target("b.bin")), QByteArray("small body"));
    EXPECT_FALSE(queue.StillExecuting());
    EXPECT_EQ(queue.CompletedCount(), 2);
    EXPECT_FALSE(tmTimeout.isActive());
    EXPECT_FALSE(tmRetry.isActive());
    EXPECT_EQ(queue.DownloadListCount(), 2);  // the queue keeps its items
}

// Without an announced length, state 2 and the writes report 0 as the file length. Only the final
// state 4 reports 1500, after writes of 1024 and 1500.
TEST_F(DownloadQueue, AnswerWithoutLengthIsStillSaved) {
    HttpReply r;
    r.body = QByteArray(1500, 'y');
    r.noLength = true;
    server.setReply(r);
    queue.AddHttpDownload("N", server.baseUrl() + "/n", target("n.bin"), 80, false, 0);
    queue.StartDownload();
    ASSERT_TRUE(runBatch());
    EXPECT_EQ(states(), (QList<int>{0, 1, 2, 3, 3, 4, 8}));
    EXPECT_EQ(steps.at(2).fileLength, 0);
    EXPECT_EQ(steps.at(3).fileLength, 0);
    EXPECT_EQ(steps.at(4).downloadLength, 1500);
    EXPECT_EQ(steps.at(5).fileLength, 1500);
    EXPECT_EQ(steps.at(5).downloadLength, 1500);
    EXPECT_EQ(readFile(target("n.bin")), QByteArray(1500, 'y'));
}

TEST_F(DownloadQueue, ErrorStatusEndsTheItemWithoutAFile) {
    server.setHandler([](const QByteArray& t) {
        HttpReply r;
        if (t.endsWith("/bad")) {
            r.status = 404;
            r.body = "not here";
        } else {
            r.body = "fine";
        }
        return r;
    });
    queue.AddHttpDownload("X", server.baseUrl() + "/bad", target("x.bin"), 80, false, 0);
    queue.AddHttpDownload("Y", server.baseUrl() + "/good", target("y.bin"), 80, false, 0);
    queue.StartDownload();
    ASSERT_TRUE(runBatch());
    // The 404 item goes from state 1 straight to 7, with no write and no file, and the next item
    // still runs.
    EXPECT_EQ(folded(), (QList<int>{0, 1, 7, 1, 2, 3, 4, 8}));
    EXPECT_EQ(steps.at(2).key, "X");
    EXPECT_FALSE(QFileInfo::exists(target("x.bin")));
    EXPECT_EQ(readFile(target("y.bin")), QByteArray("fine"));
}

TEST_F(DownloadQueue, ItemWithoutAnswerTimesOutAtTheFourthTickThenTheNextStarts) {
    server.setHandler([](const QByteArray& t) { return t.endsWith("/slow") ? HttpReply::Silent() : HttpReply{}; });
    int ticks = 0;
    int tickAtTimeout = -1;
    QObject::connect(&tmTimeout, &QTimer::timeout, [&] { ++ticks; });
    queue.Init(&inet, &tmTimeout, &tmRetry);  // the tick is counted before the queue sees it
    QObject::connect(&queue, &cHttpDownload::StateChanged, [&](const QString&, qint32 s, qint32, qint32) {
        // Records the tick count seen when state 6 is raised.
        if (s == 6) tickAtTimeout = ticks;
    });
    queue.AddHttpDownload("S", server.baseUrl() + "/slow", target("s.bin"), 80, false, 3);
    queue.AddHttpDownload("T", server.baseUrl() + "/next", target("t.bin"), 80, false, 0);
    queue.StartDownload();
    ASSERT_TRUE(runBatch());
    // With a timeout of 3, ticks 1 to 3 pass, and the fourth tick raises state 6 and starts the
    // next item.
    EXPECT_EQ(tickAtTimeout, 4);
    EXPECT_EQ(states().mid(0, 4), (QList<int>{0, 1, 6, 1}));
    EXPECT_EQ(steps.at(2).key, "S");
    EXPECT_EQ(steps.at(3).key, "T");
    EXPECT_EQ(steps.last().state, 8);
    EXPECT_FALSE(QFileInfo::exists(target("s.bin")));
}

TEST_F(DownloadQueue, DuplicateKeyIsRefusedWithError11000) {
    ASSERT_EQ(queue.AddHttpDownload("K", "http://127.0.0.1/a", target("a"), 80, false, 0), 0);
    // A repeated key is refused with 11000, sets the global error number and text, and leaves the
    // queued item as it was.
    EXPECT_EQ(queue.AddHttpDownload("K", "http://127.0.0.1/b", target("b"), 80, false, 0), 11000);
    EXPECT_EQ(g_lngRunErrNo, 11000);
    EXPECT_EQ(g_strRunErrDesc, QStringLiteral("关键值重复"));
    EXPECT_EQ(queue.DownloadListCount(), 1);
    // Items are numbered from 1.
    EXPECT_EQ(queue.Item(1).srcUrl, "http://127.0.0.1/a");
    // Keys compare exactly: another case is another key.
    EXPECT_EQ(queue.AddHttpDownload("k", "http://127.0.0.1/c", target("c"), 80, false, 0), 0);
    EXPECT_EQ(queue.DownloadListCount(), 2);
    queue.Clear();
    EXPECT_EQ(queue.DownloadListCount(), 0);
}

TEST_F(DownloadQueue, SeparatorsAreNormalisedWhenQueued) {
    // Backslashes become forward slashes in both the URL and the target path. The port, the fifth
    // argument (stored as async) and the timeout are kept as given.
    queue.AddHttpDownload("P", "http:\\\\127.0.0.1\\dir\\page.htm", "C:/news\\7/index.htm", 8080, true, 5);
    const HttpDownloadItem item = queue.Item(1);
    EXPECT_EQ(item.srcUrl, "http://127.0.0.1/dir/page.htm");
    EXPECT_EQ(item.desUrl, "C:/news/7/index.htm");
    EXPECT_EQ(item.port, 8080);
    EXPECT_TRUE(item.async);
    EXPECT_EQ(item.timeout, 5);
    EXPECT_EQ(queue.Item(2).key, QString());  // outside the queue: an empty item
}

TEST_F(DownloadQueue, TextModeKeepsOnlyAnswersWithItems) {
    server.setHandler([](const QByteArray& t) {
        HttpReply r;
        r.body = t.endsWith("/list") ? GbkFromString(QStringLiteral("<items><i>新书</i></items>"))
                                     : QByteArray("<html>no list</html>");
        return r;
    });
    // The fifth argument true selects the text mode.
    queue.AddHttpDownload("L", server.baseUrl() + "/list", target("l.txt"), 80, true, 0);
    queue.AddHttpDownload("H", server.baseUrl() + "/html", target("h.txt"), 80, true, 0);
    queue.StartDownload();
    ASSERT_TRUE(runBatch());
    // A text-mode item goes on to the next like any other, and the batch ends.
    EXPECT_EQ(states(), (QList<int>{0, 1, 4, 1, 7, 8}));
    const QString text = QStringLiteral("<items><i>新书</i></items>");
    // Lengths are counted in characters of the decoded text, while the file holds its GBK bytes.
    EXPECT_EQ(steps.at(2).fileLength, text.size());
    EXPECT_EQ(steps.at(2).downloadLength, text.size());
    EXPECT_EQ(readFile(target("l.txt")), GbkFromString(text));
    EXPECT_FALSE(QFileInfo::exists(target("h.txt")));
    EXPECT_FALSE(queue.StillExecuting());
}

// An empty queue raises no state at all, not even 0 or 8.
TEST_F(DownloadQueue, EmptyQueueRaisesNothing) {
    queue.StartDownload();
    QCoreApplication::processEvents();
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_FALSE(queue.StillExecuting());
}

TEST_F(DownloadQueue, StopEndsTheBatchAndNothingIsAskedAgain) {
    server.setReply(HttpReply::Silent());
    queue.AddHttpDownload("S", server.baseUrl() + "/slow", target("s.bin"), 80, false, 0);
    queue.StartDownload();
    WaitFor([&] { return !server.targets().isEmpty(); });
    ASSERT_EQ(server.targets().size(), 1);
    // The retry timer runs while a request is waiting.
    EXPECT_TRUE(tmRetry.isActive());
    const int before = static_cast<int>(steps.size());
    queue.StopDownload();
    EXPECT_FALSE(queue.StillExecuting());
    EXPECT_FALSE(inet.StillExecuting());
    EXPECT_FALSE(tmRetry.isActive());
    EXPECT_FALSE(tmTimeout.isActive());
    // The retry slot is called directly, in place of timer ticks, to show that a stopped queue
    // starts nothing.
    for (int i = 0; i < 12; ++i) queue.m_RetryTimer_Timer();
    // Nothing asked again: a request started now would still be waiting on
    // the silent server, whenever it reached it.
    EXPECT_FALSE(inet.StillExecuting());
    // 300 ms of event processing gives any late request time to reach the server.
    QDeadlineTimer settle(300);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(server.targets().size(), 1);
    EXPECT_EQ(steps.size(), before);  // a stop raises nothing
}

TEST_F(DownloadQueue, ParseUrlSplitsHttpAddresses) {
    const struct {
        const char* url;
        bool ok;
        const char* host;
        const char* path;
        int port;
    } cases[] = {{" http://lib.example/news/a.aspx ", true, "lib.example", "news/a.aspx", 80},
                 {"HTTP://h:8080/x", true, "h", "x", 8080},
                 {"http://h/", true, "h", "", 80},
                 {"http://h", false, "", "", 0},
                 {"https://h/x", false, "", "", 0},
                 {"h/x", false, "", "", 0}};
    for (const auto& c : cases) {
        // Filled with "?" and -1 so the checks show that a failure still overwrites them with
        // empty values and 0.
        QString host = "?", path = "?";
        qint32 port = -1;
        EXPECT_EQ(cHttpDownload::ParseUrl(QString::fromUtf8(c.url), &host, &path, &port), c.ok) << c.url;
        EXPECT_EQ(host, QString::fromUtf8(c.host)) << c.url;
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
}
