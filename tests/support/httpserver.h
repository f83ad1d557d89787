#pragma once
// A small HTTP server on 127.0.0.1 for tests of the web-service calls. It
// runs on the test's own thread: it serves while the code under test waits
// in its event loop. Each request is answered by the handler's reply, at once,
// after a delay, or never (to try time-outs).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

struct HttpReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html; charset=GBK";
    int delayMs = 0;     // answer after this long
    bool never = false;  // keep the connection open without answering
    bool noLength = false;  // no "Content-Length": the closed connection ends the body

    static HttpReply Silent() {
        HttpReply r;
        r.never = true;
        return r;
    }
};

class TestHttpServer : public QObject {
    Q_OBJECT
public:
    TestHttpServer();
    ~TestHttpServer() override;

    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // Answers every request; by default 200 with an empty body.
    void setHandler(std::function<HttpReply(const QByteArray& target)> handler) { m_handler = std::move(handler); }
    void setReply(const HttpReply& reply) {
        m_handler = [reply](const QByteArray&) { return reply; };
    }
    // The request targets (path and query, as sent) in order of arrival.
    const QList<QByteArray>& targets() const { return m_targets; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);

    QTcpServer* m_server = nullptr;
    std::function<HttpReply(const QByteArray&)> m_handler;
    QList<QByteArray> m_targets;
};
