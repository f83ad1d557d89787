#pragma once
// InetTransfer stands for the Internet transfer control that windows place to
// ask web services synchronously: OpenURL fetches an address and returns the
// answer as text, keeping the screen painted while it waits. A request is
// always bounded by RequestTimeout, so a service that never answers cannot
// hold the window for ever; while one runs the control says StillExecuting,
// and callers do not ask it again.
#include <QObject>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class InetTransfer : public QObject {
    Q_OBJECT
public:
    explicit InetTransfer(QObject* parent = nullptr);
    ~InetTransfer() override;

    bool StillExecuting() const { return m_busy; }

    // Seconds a request may take in all before it is given up (default 60).
    // Zero or less keeps the default: no request may wait without limit.
    int RequestTimeout() const { return (m_timeoutMs + 999) / 1000; }
    void setRequestTimeout(int seconds);
    // The same in milliseconds, for tests that cannot wait a minute.
    void setRequestTimeoutMsec(int msec);
    int RequestTimeoutMsec() const { return m_timeoutMs; }

    // GET of the address; the answer's body as text (UTF-8 when the answer
    // says so, otherwise GBK, the services' own code page). On any failure -
    // bad address, no connection, an error status, the time-out, or the
    // control still busy with an earlier request - "" and lastFailed().
    // User input waits until the answer is in; timers and sockets go on.
    QString OpenURL(const QString& url);

    // ---- the control's asynchronous request --------------------------------
    // States reported by StateChanged while Execute runs.
    static constexpr int icResponseReceived = 8;
    static constexpr int icError = 11;
    static constexpr int icResponseCompleted = 12;

    // Port used when the address names none (default 80).
    int RemotePort() const { return m_remotePort; }
    void setRemotePort(int port) { m_remotePort = port; }

    // Starts a GET of the address and returns at once; the answer arrives
    // through StateChanged: icResponseReceived when the response header is
    // in, then icResponseCompleted with the body ready for GetChunk, or
    // icError (bad address, no connection, an error status, the time-out).
    // Bounded by RequestTimeout like OpenURL. False (and nothing started)
    // when the control is busy or the address is not http/https.
    bool Execute(const QString& url, const QString& operation = QStringLiteral("GET"));
    // A response header of the last answer ("" when it has none).
    QString GetHeader(const QString& name) const;
    // The next at most size bytes of the completed answer's body; empty once
    // all of it has been read.
    QByteArray GetChunk(int size);
    // Drops the running request (no state follows) and what was not read.
    void Cancel();

    bool lastFailed() const { return m_failed; }
    // Why the last request failed, for the worker ("" when it did not).
    QString lastErrorText() const { return m_errorText; }
    // The HTTP status of the last answer (0 when none came).
    int ResponseCode() const { return m_responseCode; }

signals:
    void StateChanged(int state);

private:
    void fail(const QString& text);
    bool checkAddress(const QUrl& address, const QString& url);
    void finishExecute(bool timedOut);

    QNetworkAccessManager* m_nam = nullptr;
    QEventLoop* m_loop = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_busy = false;
    int m_timeoutMs = 60000;
    bool m_failed = false;
    QString m_errorText;
    int m_responseCode = 0;
    int m_remotePort = 80;
    bool m_cancelled = false;
    QNetworkReply* m_reply = nullptr;
    QTimer* m_requestTimer = nullptr;
    QByteArray m_body;
    qsizetype m_bodyRead = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};
