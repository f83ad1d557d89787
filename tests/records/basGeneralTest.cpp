/*
 * Checks the union-card queries QueryGeneralCert and QueryGeneralReader against a local
 * TestHttpServer, together with UrlEncode and LoadGeneralUrl. Each query builds a target from
 * g_strGeneralUrl, a fixed PHP path and its request encoded as percent-escaped GBK, sends it
 * through the InetTransfer control of a shown window, and cuts the GBK answer at the first record
 * end and its first two fields. A failing status, an HTTP error, a timeout or an unreachable host
 * shows one error box through MessageResponder; an empty base address, a busy control or a window
 * deleted while waiting returns an empty string with no box. The tests also check that the wait
 * cursor goes and the window stays enabled.
 */
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "basGeneral.h"
#include "gbk.h"
#include "httpserver.h"
#include "inet.h"
#include "testsupport.h"

namespace {

// Paths appended to the base address; the encoded request follows "strChr=".
const QByteArray kCertPath = "/general/certsearch.php?strChr=";
const QByteArray kRedrPath = "/general/redrsearch.php?strChr=";

// The union-card window: the transfer control is its child, and it must stay
// usable whatever the service does.
class UnionCardWindow : public QWidget {
public:
    // The control is a child of the window, so deleting the window deletes the control too, which
    // WindowClosedWhileWaitingEndsTheQuery relies on.
    UnionCardWindow() {
        inetGeneral = new InetTransfer(this);
        inetGeneral->setObjectName(QStringLiteral("inetGeneral"));
        cmdQuery = new QPushButton(QStringLiteral("查询"), this);
        cmdQuery->setObjectName(QStringLiteral("cmdQuery"));
    }
    InetTransfer* inetGeneral;
    QPushButton* cmdQuery;
};

class UnionCard : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        // Each test starts with the queries aimed at the local server.
        g_strGeneralUrl = server.baseUrl();
        window.show();
    }
    void TearDown() override { ResetSharedState(); }
    // An answer as the service writes it (GBK).
    void answer(const QString& text, int status = 200) { server.setReply({status, GbkFromString(text)}); }

    TestHttpServer server;
    MessageResponder boxes;
    UnionCardWindow window;
};

const QChar R(29);  // record end
const QChar F(31);  // field separator
const QChar L(30);  // list row separator

}  // namespace

TEST(UrlEncode, GbkBytesLettersAndDigitsKeptBlankAsPlus) {
    // Letters and digits pass through, a blank becomes "+", and every other byte, "-", "." and "_"
    // included, becomes "%" and two upper-case hex digits; a Chinese character gives its two GBK
    // bytes, so "中" becomes %D6%D0.
    const struct {
        QString text;
        const char* encoded;
    } cases[] = {
        {QString(), ""},
        {QStringLiteral(" "), "+"},
        {QStringLiteral("a b"), "a+b"},
        {QStringLiteral("-._"), "%2D%2E%5F"},
        {QStringLiteral("AZaz09"), "AZaz09"},
        {QStringLiteral("CERT_ID") + QChar(31) + QStringLiteral("123") + QChar(29), "CERT%5FID%1F123%1D"},
        {QStringLiteral("中"), "%D6%D0"},
        {QStringLiteral("读者 1"), "%B6%C1%D5%DF+1"},
        {QStringLiteral("~+%/?&="), "%7E%2B%25%2F%3F%26%3D"},
        {QString(QChar(1)) + QChar(127), "%01%7F"},
        {QStringLiteral("\r\n"), "%0D%0A"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.text), QLatin1String(c.encoded)) << c.encoded;
}

TEST_F(UnionCard, CardQueryAsksThePathWithEncodedKindAndId) {
    // Layout of an answer: status, message, then the data fields, then a record end; the text
    // after the first record end is dropped.
    answer(QStringLiteral("0") + F + QStringLiteral("成功") + F + QStringLiteral("123") + F + QStringLiteral("张三") +
           F + QStringLiteral("2024-12-31") + R + QStringLiteral("ignored") + R);
    // The request is the kind, a field separator, the id and a record end, here CERT%5FID%1F123%1D
    // once encoded.
    const QString fields = QueryGeneralCert(QStringLiteral("123"), QStringLiteral("CERT_ID"), *window.inetGeneral);
    ASSERT_EQ(server.targets().size(), 1);
    // On the wire the URL layer writes unreserved characters (the "_" of %5F)
    // as themselves, which every server reads alike.
    EXPECT_EQ(QByteArray::fromPercentEncoding(server.targets().first()),
              QByteArray::fromPercentEncoding(kCertPath + "CERT%5FID%1F123%1D"));
    // The raw target shows "_" unescaped on the wire.
    EXPECT_EQ(server.targets().first(), kCertPath + "CERT_ID%1F123%1D");
    // The card query returns what follows the first two fields, keeping the separators between
    // them.
    EXPECT_EQ(fields, QStringLiteral("123") + F + QStringLiteral("张三") + F + QStringLiteral("2024-12-31"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(UnionCard, ReaderQueryGivesTheWholeFirstRecord) {
    const QString record = QStringLiteral("2") + F + QStringLiteral("ok") + F + QStringLiteral("B001") + F +
                           QStringLiteral("书一") + L + QStringLiteral("B002") + F + QStringLiteral("书二");
    // Blanks pad the answer; the reader query returns the first record whole, status and message
    // included, and drops the second.
    answer(QStringLiteral("  ") + record + R + QStringLiteral("3") + F + QStringLiteral("second") + R + QStringLiteral("  "));
    EXPECT_EQ(QueryGeneralReader(QStringLiteral("U 9"), 1, *window.inetGeneral), record);
    // The reader query puts its numeric kind first, then the id, so "U 9" of kind 1 becomes
    // 1%1FU+9%1D.
    EXPECT_EQ(server.targets().first(), kRedrPath + "1%1FU+9%1D");
    QueryGeneralReader(QStringLiteral("读者"), 1, *window.inetGeneral);
    // A name is sent as its GBK bytes.
    EXPECT_EQ(server.targets().last(), kRedrPath + "1%1F%B6%C1%D5%DF%1D");

    for (int kind : {2, 3}) {
        QueryGeneralReader(QStringLiteral("U9"), kind, *window.inetGeneral);
        EXPECT_EQ(server.targets().last(), kRedrPath + QByteArray::number(kind) + "%1FU9%1D");
    }
    EXPECT_EQ(boxes.count(), 0);
}

// Answers as the service may give them, and what each query makes of them.
TEST_F(UnionCard, AnswersAreSplitAtTheFirstRecordAndTwoFields) {
    const struct {
        QString answer;
        QString cert;    // QueryGeneralCert
        QString reader;  // QueryGeneralReader
    } cases[] = {
        // Without a record end the whole answer is the record.
        {QStringLiteral("0") + F + QStringLiteral("m") + F + QStringLiteral("x"), QStringLiteral("x"),
         QStringLiteral("0") + F + QStringLiteral("m") + F + QStringLiteral("x")},
        // Blanks around the answer go; other white space stays.
        {QStringLiteral("  0") + F + QStringLiteral("m") + F + QStringLiteral("x \n") + R + QStringLiteral("  "),
         QStringLiteral("x \n"), QStringLiteral("0") + F + QStringLiteral("m") + F + QStringLiteral("x \n")},
        // A status alone.
        {QStringLiteral("1") + R, QString(), QStringLiteral("1")},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        answer(c.answer);
        EXPECT_EQ(QueryGeneralCert(QStringLiteral("1"), QStringLiteral("CERT_ID"), *window.inetGeneral), c.cert);
        EXPECT_EQ(QueryGeneralReader(QStringLiteral("1"), 1, *window.inetGeneral), c.reader);
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(UnionCard, ServiceFailureShowsItsMessageOnceAndGivesNothing) {
    // Status -1 makes the second field the message shown after a fixed first line in an error box;
    // the data and any later record are ignored.
    answer(QStringLiteral("-1") + F + QStringLiteral("证件不存在") + F + QStringLiteral("whatever") + R +
           QStringLiteral("0") + F + QStringLiteral("more"));
    EXPECT_EQ(QueryGeneralCert(QStringLiteral("9"), QStringLiteral("CERT_ID"), *window.inetGeneral), QString());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("获取通用证信息失败!\r\n证件不存在"));
    EXPECT_EQ(boxes.boxes().last().kind, MsgKind::Error);

    // The reader query's box has its own first line, and an answer without a record end is still
    // read.
    answer(QStringLiteral("-1") + F + QStringLiteral("系统忙"));
    EXPECT_EQ(QueryGeneralReader(QStringLiteral("9"), 3, *window.inetGeneral), QString());
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("获取信息失败!\r\n系统忙"));
}

// A request that got no answer is not "the reader has nothing": the worker is
// told, and the window goes on.
TEST_F(UnionCard, FailedRequestIsReportedAndLeavesTheWindowUsable) {
    // HTTP 500 fails even though the body holds a status-0 answer.
    const struct {
        HttpReply reply;
        const char* reasonStart;
    } cases[] = {
        {{500, GbkFromString(QStringLiteral("0") + F + QStringLiteral("m") + F + QStringLiteral("x"))}, "HTTP 500"},
        {HttpReply::Silent(), "请求超时"},
    };
    // The silent case times out after 300 ms.
    window.inetGeneral->setRequestTimeoutMsec(300);
    for (const auto& c : cases) {
        server.setReply(c.reply);
        boxes.clear();
        EXPECT_EQ(QueryGeneralReader(QStringLiteral("7"), 2, *window.inetGeneral), QString());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("获取信息失败!\r\n") + QString::fromUtf8(c.reasonStart)))
            << boxes.lastText().toStdString();
        // After each failure the control is idle, the override cursor is gone, and the window and
        // its button are enabled.
        EXPECT_FALSE(window.inetGeneral->StillExecuting());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(window.isEnabled());
        EXPECT_TRUE(window.cmdQuery->isEnabled());
    }
    // And the next request goes through.
    answer(QStringLiteral("0") + F + QStringLiteral("m") + F + QStringLiteral("卡"));
    EXPECT_EQ(QueryGeneralCert(QStringLiteral("7"), QStringLiteral("CERT_ID"), *window.inetGeneral), QStringLiteral("卡"));
}

TEST_F(UnionCard, UnreachableServiceIsReported) {
    server.setReply(HttpReply::Silent());
    // Port 1 on the loopback address, where nothing is expected to listen; only the box's first
    // line is checked, as the reason comes from the network layer.
    g_strGeneralUrl = QStringLiteral("http://127.0.0.1:1");
    EXPECT_EQ(QueryGeneralCert(QStringLiteral("7"), QStringLiteral("CERT_ID"), *window.inetGeneral), QString());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("获取通用证信息失败!\r\n")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The client never sets the service's address: nothing is asked, nothing shown.
TEST_F(UnionCard, WithoutAnAddressNothingIsAsked) {
    g_strGeneralUrl.clear();
    EXPECT_EQ(QueryGeneralCert(QStringLiteral("7"), QStringLiteral("CERT_ID"), *window.inetGeneral), QString());
    EXPECT_EQ(QueryGeneralReader(QStringLiteral("7"), 1, *window.inetGeneral), QString());
    EXPECT_EQ(boxes.count(), 0);
    // No request reached the server.
    EXPECT_TRUE(server.targets().isEmpty());
}

TEST_F(UnionCard, HourglassShowsWhileTheServiceAnswers) {
    Qt::CursorShape during = Qt::ArrowCursor;
    // The handler runs while the query waits, so it sees the cursor the query set.
    server.setHandler([&](const QByteArray&) {
        if (const QCursor* c = QApplication::overrideCursor()) during = c->shape();
        HttpReply r;
        // Status 0, message "m" and data "x", split by the field separator 0x1f.
        r.body = "0\x1f" "m\x1f" "x";
        return r;
    });
    EXPECT_EQ(QueryGeneralCert(QStringLiteral("1"), QStringLiteral("CERT_ID"), *window.inetGeneral), QStringLiteral("x"));
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The worker's window may be closed while the query waits (from a timer of
// the program): the query gives nothing and touches nothing of it.
TEST_F(UnionCard, WindowClosedWhileWaitingEndsTheQuery) {
    server.setReply(HttpReply::Silent());
    auto* other = new UnionCardWindow;
    // The timer deletes the window 100 ms in, while the query waits on a silent server; the
    // control goes with it.
    QTimer::singleShot(100, [&] { delete other; });
    // The reference to the control is taken before the deletion; the test expects the query to
    // return empty without a box.
    EXPECT_EQ(QueryGeneralReader(QStringLiteral("1"), 1, *other->inetGeneral), QString());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A query that comes while the window's control is still waiting for an
// earlier one asks nothing and shows nothing.
TEST_F(UnionCard, BusyControlGivesEmptyAtOnce) {
    HttpReply slow;
    slow.body = "0\x1f" "m\x1f" "first";
    // The reply is held 300 ms, so the timer at 100 ms fires while the first query still waits,
    // which shows the query keeps events running during its wait.
    slow.delayMs = 300;
    server.setReply(slow);
    QString second = QStringLiteral("unset");
    QTimer::singleShot(100, [&] { second = QueryGeneralReader(QStringLiteral("2"), 1, *window.inetGeneral); });
    EXPECT_EQ(QueryGeneralCert(QStringLiteral("1"), QStringLiteral("CERT_ID"), *window.inetGeneral),
              QStringLiteral("first"));
    EXPECT_EQ(second, QString());
    // Only the first query reached the server.
    EXPECT_EQ(server.targets().size(), 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The base address is the library's setting in the connection file.
class GeneralUrlSetting : public ProgramFolderSuite {};

TEST_F(GeneralUrlSetting, ReadFromTheConnectionFile) {
    // GENERALURL is read from the [LIB-DATA] section, with blanks trimmed and a trailing slash
    // dropped; a missing key or another section gives an empty address.
    const struct {
        QByteArray ini;
        const char* url;
    } cases[] = {
        {"[LIB-DATA]\r\nDSN=x\r\nGENERALURL=http://127.0.0.1:18765\r\n", "http://127.0.0.1:18765"},
        {"[LIB-DATA]\r\nGENERALURL= https://cards.example/union/ \r\n", "https://cards.example/union"},
        {"[LIB-DATA]\r\nDSN=x\r\n", ""},
        {"[OTHER]\r\nGENERALURL=http://elsewhere\r\n", ""},
    };
    for (const auto& c : cases) {
        QFile ini(home->path() + QStringLiteral("/quorin.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(c.ini);
        ini.close();
        // Starting from "stale" shows each load overwrites the global, even when nothing is found.
        g_strGeneralUrl = QStringLiteral("stale");
        LoadGeneralUrl();
        EXPECT_EQ(g_strGeneralUrl, QLatin1String(c.url)) << c.ini.constData();
    }
    // Without the file the address is empty.
    QFile::remove(home->path() + QStringLiteral("/quorin.ini"));
    LoadGeneralUrl();
    EXPECT_EQ(g_strGeneralUrl, QString());
}
