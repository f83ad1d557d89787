/*
 * Runs InetTransfer against a local TestHttpServer and checks what a failure leaves behind.
 * OpenURL returns the decoded body on success. On failure it returns an empty string and sets
 * lastFailed, lastErrorText and ResponseCode. Each test builds its own server and control.
 * setReply fixes what the server sends next, and targets lists the paths it received, in order.
 * The tests cover charset decoding, error status, time-out, unusable addresses, a refused
 * connection, a busy control and a control deleted while it waits.
 */
#include <QTcpServer>
#include <QTimer>

#include "gbk.h"
#include "httpserver.h"
#include "inet.h"
#include "testsupport.h"

TEST(InetTransfer, AnswerTextFollowsTheCharsetTheServiceGives) {
    TestHttpServer server;
    InetTransfer inet;
    // GbkFromString encodes the text as GBK, so it only reads back equal if OpenURL decodes by the
    // charset in the header.
    server.setReply({200, GbkFromString(QStringLiteral("读者 A")), "text/html; charset=GBK"});
    EXPECT_EQ(inet.OpenURL(server.baseUrl() + "/a"), QStringLiteral("读者 A"));
    EXPECT_FALSE(inet.lastFailed());
    EXPECT_EQ(inet.ResponseCode(), 200);

    server.setReply({200, QStringLiteral("读者 B").toUtf8(), "text/plain; charset=UTF-8"});
    EXPECT_EQ(inet.OpenURL(server.baseUrl() + "/b"), QStringLiteral("读者 B"));

    // No charset: the services' own code page.
    server.setReply({200, GbkFromString(QStringLiteral("证")), "text/plain"});
    EXPECT_EQ(inet.OpenURL(server.baseUrl() + "/c"), QStringLiteral("证"));
    // All three requests reached the server, in the order they were sent.
    EXPECT_EQ(server.targets(), (QList<QByteArray>{"/a", "/b", "/c"}));
}

TEST(InetTransfer, ErrorStatusIsAFailureNotAnAnswer) {
    TestHttpServer server;
    InetTransfer inet;
    // The body is never returned: a status of 500 alone must make the answer empty.
    server.setReply({500, "-1\x1f" "should not be read", "text/plain"});
    EXPECT_EQ(inet.OpenURL(server.baseUrl() + "/x"), QString());
    EXPECT_TRUE(inet.lastFailed());
    EXPECT_EQ(inet.ResponseCode(), 500);
    EXPECT_TRUE(inet.lastErrorText().startsWith(QStringLiteral("HTTP 500"))) << inet.lastErrorText().toStdString();
    // After a failure the control is no longer busy.
    EXPECT_FALSE(inet.StillExecuting());
}

TEST(InetTransfer, SilentServiceIsGivenUpAtTheTimeOut) {
    TestHttpServer server;
    InetTransfer inet;
    // A short time-out keeps the test quick, and a Silent reply never answers.
    inet.setRequestTimeoutMsec(300);
    server.setReply(HttpReply::Silent());
    EXPECT_EQ(inet.OpenURL(server.baseUrl() + "/slow"), QString());
    EXPECT_TRUE(inet.lastFailed());
    EXPECT_TRUE(inet.lastErrorText().startsWith(QStringLiteral("请求超时")));
    EXPECT_FALSE(inet.StillExecuting());
    // Exactly one request arrived, so the control does not try again after the time-out.
    EXPECT_EQ(server.targets().size(), 1);

    // The control is free again for the next request.
    server.setReply({200, "ok"});
    EXPECT_EQ(inet.OpenURL(server.baseUrl() + "/next"), QStringLiteral("ok"));
}

TEST(InetTransfer, TimeOutCannotBeSwitchedOff) {
    InetTransfer inet;
    // The default is 60. Setting 0 or a negative value leaves 60, while 20 is taken.
    EXPECT_EQ(inet.RequestTimeout(), 60);
    inet.setRequestTimeout(0);
    EXPECT_EQ(inet.RequestTimeout(), 60);
    inet.setRequestTimeout(-5);
    EXPECT_EQ(inet.RequestTimeout(), 60);
    inet.setRequestTimeout(20);
    EXPECT_EQ(inet.RequestTimeout(), 20);
}

TEST(InetTransfer, AddressesThatCannotBeAskedFailWithoutARequest) {
    InetTransfer inet;
    // An empty string, a relative path, a non-http scheme and a missing host all fail and set an
    // error text.
    for (const QString& url : {QString(), QStringLiteral("/general/certsearch.php?strChr=A"),
                               QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("http:///nohost")}) {
        EXPECT_EQ(inet.OpenURL(url), QString()) << url.toStdString();
        EXPECT_TRUE(inet.lastFailed()) << url.toStdString();
        EXPECT_FALSE(inet.lastErrorText().isEmpty());
    }
}

TEST(InetTransfer, RefusedConnectionFails) {
    quint16 port = 0;
    {
        // The probe takes a free port and closes it at the end of the block, so nothing listens
        // there and the connection is refused. ResponseCode stays 0 because no HTTP answer came.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    InetTransfer inet;
    EXPECT_EQ(inet.OpenURL(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), QString());
    EXPECT_TRUE(inet.lastFailed());
    EXPECT_EQ(inet.ResponseCode(), 0);
}

// While a request waits, the control says so and is not asked again.
TEST(InetTransfer, BusyControlIsNotAskedAgain) {
    TestHttpServer server;
    InetTransfer inet;
    server.setReply({200, "first", "text/plain", 300});
    bool sawBusy = false;
    QString second = QStringLiteral("unset");
    // The timer fires inside the first OpenURL's wait, so that wait must run the event loop. The
    // nested call must return empty, send nothing (targets holds only /first) and leave the first
    // request's result intact.
    QTimer::singleShot(100, [&] {
        sawBusy = inet.StillExecuting();
        second = inet.OpenURL(server.baseUrl() + "/second");
    });
    EXPECT_EQ(inet.OpenURL(server.baseUrl() + "/first"), QStringLiteral("first"));
    EXPECT_TRUE(sawBusy);
    EXPECT_EQ(second, QString());
    EXPECT_EQ(server.targets(), QList<QByteArray>{"/first"});
    EXPECT_FALSE(inet.lastFailed());
}

// The window that owns the control may go while it waits.
TEST(InetTransfer, ControlDestroyedWhileWaitingEndsTheWait) {
    TestHttpServer server;
    server.setReply(HttpReply::Silent());
    // With a 30-second time-out, only the deletion can end this wait within the test's time.
    // OpenURL must then return empty.
    auto* inet = new InetTransfer;
    inet->setRequestTimeoutMsec(30000);
    QTimer::singleShot(100, [&] { delete inet; });
    EXPECT_EQ(inet->OpenURL(server.baseUrl() + "/x"), QString());
}
