#include "cHttpDownload.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QVariant>

#include "LibError.h"
#include "gbk.h"

const QString cHttpDownload::kMsgDuplicateKey = QStringLiteral("关键值重复");

namespace {

// The queue that attached a control or timer last; the message centre hands
// the same control and timers to both of its queues, and only the queue that
// attached them last may act on their events.
constexpr char kOwner[] = "quorinDownloadQueue";

bool OwnedBy(QObject* object, const QObject* queue) {
    return object && object->property(kOwner).value<QObject*>() == queue;
}

// Seconds the control waits beyond an item's own time-out, so that the
// queue's time-out (a tick after the last allowed second) is the one that
// reports, and the control's bound only catches what the queue missed.
constexpr int kControlGraceSeconds = 2;

}  // namespace

cHttpDownload::cHttpDownload(QObject* parent) : QObject(parent) {}

cHttpDownload::~cHttpDownload() {
    *m_alive = false;
    StopDownload();
    Clear();
}

HttpDownloadItem cHttpDownload::Item(int index) const {
    if (index < 1 || index >= m_items.size()) return HttpDownloadItem();
    return m_items.at(index);
}

void cHttpDownload::Clear() { m_items = {HttpDownloadItem()}; }

int cHttpDownload::FindKey(const QString& key) const {
    for (int i = 1; i < m_items.size(); ++i)
        if (m_items.at(i).key == key) return i;
    return 0;
}

int cHttpDownload::AddHttpDownload(const QString& sKey, const QString& sSrcUrl, const QString& sDesUrl,
                                   qint32 lPort, bool Async, qint32 lTimeout) {
    if (FindKey(sKey) > 0) {
        LIB_SetRunError(kErrDuplicateKey, kMsgDuplicateKey);
        return kErrDuplicateKey;
    }
    HttpDownloadItem item;
    item.key = sKey;
    item.srcUrl = QString(sSrcUrl).replace(QLatin1Char('\\'), QLatin1Char('/'));
    item.desUrl = QString(sDesUrl).replace(QLatin1Char('\\'), QLatin1Char('/'));
    item.port = lPort;
    item.async = Async;
    item.timeout = lTimeout;
    m_items.append(item);
    return 0;
}

void cHttpDownload::Init(InetTransfer* it, QTimer* tmTimeout, QTimer* tmRetry) {
    if (m_Inet) disconnect(m_Inet, nullptr, this, nullptr);
    if (m_TimeoutTimer) disconnect(m_TimeoutTimer, nullptr, this, nullptr);
    if (m_RetryTimer) disconnect(m_RetryTimer, nullptr, this, nullptr);
    m_Inet = it;
    m_TimeoutTimer = tmTimeout;
    m_RetryTimer = tmRetry;
    const QVariant me = QVariant::fromValue<QObject*>(this);
    if (it) {
        it->setProperty(kOwner, me);
        // The bound an item "without" a time-out keeps: the control's own.
        if (!it->property("quorinBaseTimeoutMs").isValid())
            it->setProperty("quorinBaseTimeoutMs", it->RequestTimeoutMsec());
        connect(it, &InetTransfer::StateChanged, this, [this](int state) {
            if (OwnedBy(m_Inet, this)) m_Inet_StateChanged(state);
        });
    }
    for (QTimer* t : {tmTimeout, tmRetry}) {
        if (!t) continue;
        t->setProperty(kOwner, me);
        t->stop();
    }
    if (tmTimeout)
        connect(tmTimeout, &QTimer::timeout, this, [this] {
            if (OwnedBy(m_TimeoutTimer, this)) m_TimeoutTimer_Timer();
        });
    if (tmRetry)
        connect(tmRetry, &QTimer::timeout, this, [this] {
            if (OwnedBy(m_RetryTimer, this)) m_RetryTimer_Timer();
        });
}

void cHttpDownload::Raise(const QString& key, int state, qint32 fileLength, qint32 downloadLength) {
    emit StateChanged(key, state, fileLength, downloadLength);
}

QString cHttpDownload::CurrentKey() const { return Item(m_completed).key; }

void cHttpDownload::StopDownload() {
    // The retry timer stops with the batch: it must never ask again for an
    // item the worker stopped.
    if (m_RetryTimer && OwnedBy(m_RetryTimer, this)) m_RetryTimer->stop();
    if (!m_running) return;
    m_running = false;
    ++m_generation;
    m_itemOpen = false;
    m_receiving = false;
    if (m_Inet && OwnedBy(m_Inet, this)) m_Inet->Cancel();
    if (m_TimeoutTimer && OwnedBy(m_TimeoutTimer, this)) m_TimeoutTimer->stop();
    CloseFile();
}

void cHttpDownload::StartDownload() {
    if (DownloadListCount() < 1) return;
    m_completed = 1;
    m_running = true;
    const quint64 gen = ++m_generation;
    std::shared_ptr<bool> alive = m_alive;
    Raise(QString(), 0, 0, 0);
    if (!*alive) return;
    QCoreApplication::processEvents();
    if (!*alive || !m_running || gen != m_generation) return;
    StartItem(1);
}

void cHttpDownload::StartItem(int index) {
    if (!m_Inet) return;
    // A control still busy with an earlier request is cancelled first; an
    // OpenURL that waits further up the stack needs its own loop to unwind.
    for (int attempt = 0; m_Inet && m_Inet->StillExecuting() && attempt < 5; ++attempt) {
        m_Inet->Cancel();
        if (!m_Inet->StillExecuting()) break;
        QEventLoop wait;
        QTimer::singleShot(1000, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (!m_Inet || index < 1 || index >= m_items.size()) return;
    HttpDownloadItem& item = m_items[index];
    m_contentLength = 0;
    m_written = 0;
    m_receiving = false;
    m_retryTicks = 0;
    item.length = -1;
    m_itemOpen = true;

    const int baseMs = m_Inet->property("quorinBaseTimeoutMs").toInt();
    if (item.timeout < 1 || item.async) {
        // Text mode waits in one call, bounded by the control itself.
        if (m_TimeoutTimer) m_TimeoutTimer->stop();
        m_Inet->setRequestTimeoutMsec(item.timeout < 1 ? baseMs : item.timeout * 1000);
    } else {
        m_timeoutSeconds = 0;
        m_Inet->setRequestTimeoutMsec((item.timeout + kControlGraceSeconds) * 1000);
        if (m_TimeoutTimer) {
            m_TimeoutTimer->setInterval(1000);
            m_TimeoutTimer->start();
        }
    }
    if (m_RetryTimer) m_RetryTimer->setInterval(1000);
    m_Inet->setRemotePort(item.port);

    const quint64 gen = m_generation;
    std::shared_ptr<bool> alive = m_alive;
    Raise(item.key, 1, 0, 0);
    if (!*alive || !m_running || gen != m_generation) return;

    if (m_items.at(index).async) {
        AsyncHttpDownload(index);
        return;
    }
    if (!m_Inet->Execute(m_items.at(index).srcUrl, QStringLiteral("GET"))) {
        // A bad address or a control that would not let go: the item fails.
        Raise(m_items.at(index).key, 7, 0, 0);
        if (!*alive || gen != m_generation) return;
        ItemEnded();
        return;
    }
    if (m_RetryTimer) m_RetryTimer->start();
}

void cHttpDownload::m_Inet_StateChanged(int state) {
    if (!m_running || !m_itemOpen || !m_Inet) return;
    if (Item(m_completed).async) return;
    switch (state) {
        case InetTransfer::icResponseReceived: {
            const QString length = m_Inet->GetHeader(QStringLiteral("Content-Length")).trimmed();
            bool ok = false;
            const qint32 n = length.toInt(&ok);
            if (m_contentLength == 0 && ok && n >= 0) {
                m_contentLength = n;
                m_items[m_completed].length = n;
            }
            break;
        }
        case InetTransfer::icResponseCompleted: ReceiveChunks(); break;
        case InetTransfer::icError: {
            const quint64 gen = m_generation;
            std::shared_ptr<bool> alive = m_alive;
            // An error status has nothing to keep: no file is written.
            CloseFile();
            m_itemOpen = false;
            Raise(CurrentKey(), 7, 0, 0);
            if (!*alive || !m_running || gen != m_generation) return;
            ItemEnded();
            break;
        }
        default: break;
    }
}

void cHttpDownload::ReceiveChunks() {
    const quint64 gen = m_generation;
    std::shared_ptr<bool> alive = m_alive;
    const QString key = CurrentKey();
    const QString target = Item(m_completed).desUrl;
    auto overtaken = [&] { return !*alive || !m_running || gen != m_generation; };
    m_receiving = true;
    bool first = true;
    for (;;) {
        QCoreApplication::processEvents();
        if (overtaken()) return;
        const QByteArray chunk = m_Inet ? m_Inet->GetChunk(kChunkSize) : QByteArray();
        if (chunk.isEmpty()) break;
        if (first) {
            first = false;
            // An answer without "Content-Length" is saved all the same; its
            // lengths are then the bytes written.
            m_file = std::make_unique<QFile>(target);
            if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                m_file.reset();
                m_receiving = false;
                m_itemOpen = false;
                Raise(key, 7, 0, 0);
                if (overtaken()) return;
                ItemEnded();
                return;
            }
            Raise(key, 2, m_contentLength, 0);
            if (overtaken()) return;
            if (m_TimeoutTimer) m_TimeoutTimer->stop();
        }
        m_file->write(chunk);
        m_written += chunk.size();
        Raise(key, 3, m_contentLength, static_cast<qint32>(m_written));
        if (overtaken()) return;
    }
    m_receiving = false;
    CloseFile();
    m_itemOpen = false;
    const qint32 length = m_contentLength > 0 ? m_contentLength : static_cast<qint32>(m_written);
    Raise(key, 4, length, length);
    if (overtaken()) return;
    ItemEnded();
}

void cHttpDownload::CloseFile() {
    if (m_file) m_file->close();
    m_file.reset();
}

void cHttpDownload::ItemEnded() {
    m_itemOpen = false;
    if (m_completed >= DownloadListCount()) {
        EndBatch();
        return;
    }
    NextItemLater();
}

void cHttpDownload::NextItemLater() {
    ++m_completed;
    const quint64 gen = m_generation;
    // A short pause between items; a stop or a new batch in between wins.
    QTimer::singleShot(100, this, [this, gen] {
        if (m_running && gen == m_generation) StartItem(m_completed);
    });
}

void cHttpDownload::EndBatch() {
    m_running = false;
    ++m_generation;
    m_itemOpen = false;
    if (m_TimeoutTimer && OwnedBy(m_TimeoutTimer, this)) m_TimeoutTimer->stop();
    if (m_RetryTimer && OwnedBy(m_RetryTimer, this)) m_RetryTimer->stop();
    // The control is let go before the end is told: the handler of the end
    // may start the other queue on the same control.
    if (m_Inet && OwnedBy(m_Inet, this)) m_Inet->Cancel();
    Raise(QString(), 8, 0, 0);
}

void cHttpDownload::m_TimeoutTimer_Timer() {
    if (!m_running || !m_itemOpen) return;
    ++m_timeoutSeconds;
    if (m_timeoutSeconds <= Item(m_completed).timeout) return;
    const quint64 gen = m_generation;
    std::shared_ptr<bool> alive = m_alive;
    const int state = Item(m_completed).length != 0 ? 6 : 5;
    m_timeoutSeconds = 0;
    if (m_TimeoutTimer) m_TimeoutTimer->stop();
    m_itemOpen = false;
    Raise(CurrentKey(), state, 0, 0);
    if (!*alive || !m_running || gen != m_generation) return;
    // The next item's start cancels the hanging request.
    ItemEnded();
}

void cHttpDownload::m_RetryTimer_Timer() {
    // Only an item still waiting in a running batch is asked again, and only
    // while the control is idle and no chunks are being read.
    if (!m_running || !m_itemOpen || !m_Inet || m_Inet->StillExecuting() || m_receiving) return;
    if (Item(m_completed).async) return;
    if (m_contentLength > 0) {
        if (++m_retryTicks < 11) return;
        m_retryTicks = 0;
        m_contentLength = 0;
    } else {
        m_retryTicks = 0;
    }
    Resend();
}

void cHttpDownload::Resend() {
    m_Inet->Cancel();
    m_items[m_completed].length = 0;
    m_Inet->Execute(m_items.at(m_completed).srcUrl, QStringLiteral("GET"));
}

void cHttpDownload::AsyncHttpDownload(int Index) {
    if (!m_Inet || Index < 1 || Index >= m_items.size()) return;
    const quint64 gen = m_generation;
    std::shared_ptr<bool> alive = m_alive;
    QPointer<InetTransfer> inet = m_Inet;
    const HttpDownloadItem item = m_items.at(Index);
    const QString answer = inet->OpenURL(item.srcUrl);
    if (!*alive || !m_running || gen != m_generation) return;
    if (m_TimeoutTimer) m_TimeoutTimer->stop();
    if (m_RetryTimer) m_RetryTimer->stop();
    m_itemOpen = false;

    bool saved = false;
    if (!answer.trimmed().isEmpty() && answer.contains(QLatin1String("<items>"))) {
        QFile file(item.desUrl);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QByteArray bytes = GbkFromString(answer);
            saved = file.write(bytes) == bytes.size();
            file.close();
            if (!saved) file.remove();
        }
    }
    if (saved)
        Raise(item.key, 4, static_cast<qint32>(answer.size()), static_cast<qint32>(answer.size()));
    else
        Raise(item.key, 7, 0, 0);
    if (!*alive || !m_running || gen != m_generation) return;
    // A text-mode item goes on like any other: next item or the batch's end.
    ItemEnded();
}

bool cHttpDownload::ParseUrl(const QString& url, QString* host, QString* path, qint32* port) {
    QString h, p;
    qint32 n = 0;
    bool ok = false;
    const QString address = url.trimmed();
    const int scheme = address.indexOf(QLatin1String("://"));
    if (scheme >= 0 && address.left(scheme + 3).compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0) {
        const QString rest = address.mid(scheme + 3);
        const int slash = rest.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            p = rest.mid(slash + 1);
            const QString hostPart = rest.left(slash);
            const int colon = hostPart.indexOf(QLatin1Char(':'));
            if (colon >= 0) {
                h = hostPart.left(colon);
                n = hostPart.mid(colon + 1).toInt(&ok);
            } else {
                h = hostPart;
                n = 80;
                ok = true;
            }
        }
    }
    if (!ok) {
        h.clear();
        p.clear();
        n = 0;
    }
    if (host) *host = h;
    if (path) *path = p;
    if (port) *port = n;
    return ok;
}
