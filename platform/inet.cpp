/*
 * Wraps Qt's network access manager for two ways of asking a web service. OpenURL blocks in a
 * local event loop until the reply ends or its timer fires. Execute returns at once and reports
 * through StateChanged, leaving the headers and body for GetHeader and GetChunk. Both share
 * m_busy, so while either runs a new request is refused, and each clears the failure text and
 * status before it starts. Cancel ends whichever kind is running.
 */
#include "inet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "gbk.h"

InetTransfer::InetTransfer(QObject* parent) : QObject(parent) {}

InetTransfer::~InetTransfer() {
    // Destroyed while OpenURL waits (its window closed from a timer): let the
    // wait end; OpenURL sees the flag and touches nothing of ours.
    *m_alive = false;
    if (m_loop) m_loop->quit();
}

void InetTransfer::setRequestTimeout(int seconds) {
    // Zero or negative seconds are ignored and the previous limit stays; 90 gives 90000 ms.
    if (seconds > 0) m_timeoutMs = seconds * 1000;
}

void InetTransfer::setRequestTimeoutMsec(int msec) {
    if (msec > 0) m_timeoutMs = msec;
}

void InetTransfer::fail(const QString& text) {
    m_failed = true;
    m_errorText = text;
}

QString InetTransfer::OpenURL(const QString& url) {
    if (m_busy) {
        // The running request keeps its own outcome; this one just fails.
        return QString();
    }
    m_failed = false;
    m_errorText.clear();
    m_responseCode = 0;

    const QUrl address(url, QUrl::StrictMode);
    if (!checkAddress(address, url)) return QString();

    if (!m_nam) m_nam = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    // The local copy keeps the flag alive after the destructor runs, so the check after the wait
    // reads it without touching this object.
    std::shared_ptr<bool> alive = m_alive;
    m_busy = true;
    QPointer<QNetworkReply> reply = m_nam->get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // The QPointer turns null if the reply is deleted during the wait, which the checks below test
    // before using it.
    connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    m_loop = &loop;
    m_cancelled = false;
    // A reply that has already finished would not signal again, so the loop is entered only for
    // one still running.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!*alive) return QString();
    m_loop = nullptr;
    m_busy = false;

    if (reply && m_cancelled && !reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
    }
    if (!reply || m_cancelled) {
        fail(QStringLiteral("请求被中止"));
        return QString();
    }
    // A reply that completed in the same turn the timer fired is still used; only one still
    // running counts as timed out.
    if (timedOut && !reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        fail(QStringLiteral("请求超时（%1秒）").arg(RequestTimeout()));
        return QString();
    }

    // The status is read before the error, so a 404 answer fails as "HTTP 404 Not Found" rather
    // than with Qt's error text, and ResponseCode keeps 404.
    m_responseCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorString = reply->errorString();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    reply->deleteLater();

    if (m_responseCode >= 400) {
        fail(QStringLiteral("HTTP %1 %2").arg(m_responseCode).arg(reason).trimmed());
        return QString();
    }
    if (error != QNetworkReply::NoError) {
        fail(errorString);
        return QString();
    }
    // The content type was lowered, so "charset=UTF-8" matches; no header or any other charset is
    // decoded as GBK.
    if (contentType.contains(QLatin1String("charset=utf-8")) || contentType.contains(QLatin1String("charset=utf8")))
        return QString::fromUtf8(body);
    return GbkToString(body);
}

bool InetTransfer::checkAddress(const QUrl& address, const QString& url) {
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        address.host().isEmpty()) {
        fail(QStringLiteral("无效的地址：") + url);
        return false;
    }
    return true;
}

bool InetTransfer::Execute(const QString& url, const QString& operation) {
    if (m_busy) return false;
    m_failed = false;
    m_errorText.clear();
    m_responseCode = 0;
    m_body.clear();
    m_bodyRead = 0;
    m_headers.clear();
    QUrl address(url, QUrl::StrictMode);
    if (!checkAddress(address, url)) return false;
    if (operation.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0) {
        fail(QStringLiteral("不支持的请求：") + operation);
        return false;
    }
    if (address.port() < 0 && m_remotePort > 0 && address.scheme().toLower() == QLatin1String("http") &&
        m_remotePort != 80)
        address.setPort(m_remotePort);

    if (!m_nam) m_nam = new QNetworkAccessManager(this);
    if (!m_requestTimer) {
        m_requestTimer = new QTimer(this);
        m_requestTimer->setSingleShot(true);
        connect(m_requestTimer, &QTimer::timeout, this, [this] { finishExecute(true); });
    }
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_busy = true;
    m_reply = m_nam->get(request);
    QNetworkReply* reply = m_reply;
    // Each lambda keeps the reply it was made for and acts only while that reply is still m_reply,
    // so late signals of a cancelled reply do nothing.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply != m_reply || !m_headers.isEmpty()) return;
        m_headers = reply->rawHeaderPairs();
        m_responseCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        emit StateChanged(icResponseReceived);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == m_reply) finishExecute(false);
    });
    m_requestTimer->start(m_timeoutMs);
    return true;
}

void InetTransfer::finishExecute(bool timedOut) {
    QNetworkReply* reply = m_reply;
    if (!reply) return;
    // m_reply is cleared and the reply disconnected first, so the finished signal that abort
    // sends, or a later timer, finds nothing and returns at the check above.
    m_reply = nullptr;
    m_requestTimer->stop();
    disconnect(reply, nullptr, this, nullptr);
    if (timedOut) {
        reply->abort();
        fail(QStringLiteral("请求超时（%1秒）").arg(RequestTimeout()));
    } else {
        if (m_headers.isEmpty()) m_headers = reply->rawHeaderPairs();
        m_responseCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_body = reply->readAll();
        // As in OpenURL, a status of 400 or more takes precedence over the network error.
        if (m_responseCode >= 400)
            fail(QStringLiteral("HTTP %1 %2")
                     .arg(m_responseCode)
                     .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                     .trimmed());
        else if (reply->error() != QNetworkReply::NoError)
            fail(reply->errorString());
        // A failed answer has nothing to read.
        if (m_failed) m_body.clear();
    }
    reply->deleteLater();
    m_busy = false;
    emit StateChanged(m_failed ? icError : icResponseCompleted);
}

QString InetTransfer::GetHeader(const QString& name) const {
    const QByteArray wanted = name.toLatin1().toLower();
    for (const auto& h : m_headers)
        if (h.first.toLower() == wanted) return QString::fromLatin1(h.second);
    return QString();
}

QByteArray InetTransfer::GetChunk(int size) {
    // Hands the body out in order: a 10-byte body read with size 4 gives 4, 4 and 2 bytes, then
    // empty.
    if (size <= 0 || m_bodyRead >= m_body.size()) return QByteArray();
    const QByteArray chunk = m_body.mid(m_bodyRead, size);
    m_bodyRead += chunk.size();
    return chunk;
}

void InetTransfer::Cancel() {
    // An Execute request is dropped without a state, since its signals are disconnected before the
    // abort.
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
        if (m_requestTimer) m_requestTimer->stop();
        m_busy = false;
    } else if (m_loop) {
        // OpenURL is waiting: it gives up its request.
        m_cancelled = true;
        m_loop->quit();
    }
    m_body.clear();
    m_bodyRead = 0;
}
