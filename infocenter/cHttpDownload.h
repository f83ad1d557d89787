#pragma once
// cHttpDownload: a queue of HTTP downloads run one after another over the
// window's transfer control, each saved to a file. Every step of an item is
// reported through StateChanged:
//
//   0 batch started, 1 item started, 2 first data (target file opened),
//   3 a chunk written, 4 item done, 5 time-out after a retry, 6 time-out,
//   7 error, 8 batch ended.
//
// The queue holds no network code of its own: Init hands it the control and
// the window's two timers (time-out and retry), and it drives them. Every
// request is bounded by the control's own time-out as well, so an item queued
// "without" a time-out still cannot hang the batch.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <memory>

#include "inet.h"

class QFile;
class QTimer;

struct HttpDownloadItem {
    QString key;
    QString srcUrl;   // "\" written as "/"
    QString desUrl;   // the target file; "\" written as "/" (the program's separator)
    qint32 port = 0;
    qint32 timeout = 0;  // seconds until the first data; below 1 none
    qint32 length = 0;   // -1 at start, the announced length, 0 after a retry
    bool async = false;  // text mode: the whole answer at once, saved as GBK text
};

class cHttpDownload : public QObject {
    Q_OBJECT
public:
    // The status AddHttpDownload gives for a key already queued.
    static constexpr int kErrDuplicateKey = 11000;
    static const QString kMsgDuplicateKey;  // "关键值重复"
    // Bytes read from the control at a time.
    static constexpr int kChunkSize = 1024;

    explicit cHttpDownload(QObject* parent = nullptr);
    ~cHttpDownload() override;

    // The 1-based index of the item being downloaded (it stays at the last
    // index after the batch).
    qint16 CompletedCount() const { return m_completed; }
    qint16 DownloadListCount() const { return static_cast<qint16>(m_items.size() - 1); }
    bool StillExecuting() const { return m_running; }
    // The queued item at a 1-based index (an empty item outside the queue).
    HttpDownloadItem Item(int index) const;

    void Clear();
    // Queues an item: 0, or kErrDuplicateKey when an item with the same key
    // (exact comparison) is queued already; the run-time error is then
    // recorded (LIB_SetRunError) for the caller's report, and nothing is queued.
    int AddHttpDownload(const QString& sKey, const QString& sSrcUrl, const QString& sDesUrl, qint32 lPort,
                        bool Async, qint32 lTimeout);
    // Attaches the control and the two timers and stops both timers.
    void Init(InetTransfer* it, QTimer* tmTimeout, QTimer* tmRetry);
    // Ends a running batch at once, without an event: the request is
    // cancelled and both timers stop.
    void StopDownload();
    // Runs the queued items in order; an empty queue raises nothing.
    void StartDownload();
    // The text-mode download of one item: the whole answer, kept only when it
    // holds "<items>", written as GBK.
    void AsyncHttpDownload(int Index);

    // The handlers of the control and the two timers (public for tests,
    // which tick the timers themselves).
    void m_Inet_StateChanged(int state);
    void m_TimeoutTimer_Timer();
    void m_RetryTimer_Timer();

    // Splits an "http://host[:port]/path" address; false with empty parts
    // when any piece is missing.
    static bool ParseUrl(const QString& url, QString* host, QString* path, qint32* port);

signals:
    void StateChanged(const QString& key, qint32 State, qint32 FileLength, qint32 DownloadLength);

private:
    int FindKey(const QString& key) const;
    void StartItem(int index);
    void ItemEnded();
    void NextItemLater();
    void EndBatch();
    void ReceiveChunks();
    void Resend();
    void CloseFile();
    void Raise(const QString& key, int state, qint32 fileLength, qint32 downloadLength);
    QString CurrentKey() const;

    QVector<HttpDownloadItem> m_items{HttpDownloadItem()};
    qint16 m_completed = 0;
    bool m_running = false;
    QPointer<InetTransfer> m_Inet;
    QPointer<QTimer> m_TimeoutTimer;
    QPointer<QTimer> m_RetryTimer;
    qint32 m_contentLength = 0;
    bool m_receiving = false;
    bool m_itemOpen = false;  // the current item is started and not yet ended
    qint32 m_retryTicks = 0;
    qint32 m_timeoutSeconds = 0;
    qint64 m_written = 0;
    std::unique_ptr<QFile> m_file;
    // Raised by every new step, so a delayed start of a next item that a stop
    // or a new batch has overtaken does nothing.
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
