#pragma once
// InetTransfer stands for the Internet transfer control that windows place to
// ask web services synchronously: OpenURL fetches an address and returns the
// answer as text, keeping the screen painted while it waits. A request is
// always bounded by RequestTimeout, so a service that never answers cannot
// hold the window for ever; while one runs the control says StillExecuting,
// and callers do not ask it again.
#include <QObject>
#include <QString>
#include <memory>

class QEventLoop;
class QNetworkAccessManager;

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

    // GET of the address; the answer's body as text (UTF-8 when the answer
    // says so, otherwise GBK, the services' own code page). On any failure -
    // bad address, no connection, an error status, the time-out, or the
    // control still busy with an earlier request - "" and lastFailed().
    // User input waits until the answer is in; timers and sockets go on.
    QString OpenURL(const QString& url);

    bool lastFailed() const { return m_failed; }
    // Why the last request failed, for the worker ("" when it did not).
    QString lastErrorText() const { return m_errorText; }
    // The HTTP status of the last answer (0 when none came).
    int ResponseCode() const { return m_responseCode; }

private:
    void fail(const QString& text);

    QNetworkAccessManager* m_nam = nullptr;
    QEventLoop* m_loop = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_busy = false;
    int m_timeoutMs = 60000;
    bool m_failed = false;
    QString m_errorText;
    int m_responseCode = 0;
};
