/*
 * Serves each connection by buffering its bytes until the header block ends, then records the
 * request target and asks the handler for a reply. The reply is written with a status line, type,
 * optional length and "Connection: close", after which the socket is disconnected. A delayed reply
 * runs from a timer; a reply marked never writes nothing.
 */
#include "httpserver.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

TestHttpServer::TestHttpServer() {
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, 0)) ADD_FAILURE_AT(__FILE__, __LINE__);
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
    m_handler = [](const QByteArray&) { return HttpReply{}; };
}

TestHttpServer::~TestHttpServer() = default;

QString TestHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()); }

void TestHttpServer::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Parenting to the server ties any socket still open to the server's lifetime.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::onReadyRead(QTcpSocket* socket) {
    // The bytes read so far live in a dynamic property of the socket, since a request may arrive
    // over several readyRead signals.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    // Only the first complete header block is answered; bytes after it, including any body, are
    // ignored.
    if (!buffer.contains("\r\n\r\n") || socket->property("answered").toBool()) return;
    socket->setProperty("answered", true);
    const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    const QByteArray target = parts.size() > 1 ? parts.at(1) : QByteArray();
    m_targets.append(target);
    const HttpReply reply = m_handler(target);
    if (reply.never) return;

    // The guard lets a delayed answer see that the socket was deleted after a disconnect and then
    // do nothing.
    QPointer<QTcpSocket> guard(socket);
    auto answer = [guard, reply] {
        if (!guard) return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) +
                         (reply.status < 400 ? " OK" : " Internal Server Error") + "\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        if (!reply.noLength) out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += reply.body;
        guard->write(out);
        guard->disconnectFromHost();
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, answer);
    else
        answer();
}
