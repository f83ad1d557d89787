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
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        address.host().isEmpty()) {
        fail(QStringLiteral("无效的地址：") + url);
        return QString();
    }

    if (!m_nam) m_nam = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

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
    connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    m_loop = &loop;
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!*alive) return QString();
    m_loop = nullptr;
    m_busy = false;

    if (!reply) {
        fail(QStringLiteral("请求被中止"));
        return QString();
    }
    if (timedOut && !reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        fail(QStringLiteral("请求超时（%1秒）").arg(RequestTimeout()));
        return QString();
    }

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
    if (contentType.contains(QLatin1String("charset=utf-8")) || contentType.contains(QLatin1String("charset=utf8")))
        return QString::fromUtf8(body);
    return GbkToString(body);
}
