/*
 * Bounds every test wait by one scale factor, read once from the environment, and waits on
 * conditions rather than on fixed times. WaitFor runs the event loop between checks, while PollFor
 * only sleeps between checks, for changes made outside this process. WaitPastTimers builds on
 * WaitFor with a timer of its own. The process helpers wait in slices of at most a second, so an
 * exit or an expired deadline ends the wait.
 */
#include "testwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>

double TestWaitScale() {
    // Computed on the first call only; later changes to the variable are not seen.
    static const double scale = [] {
        bool ok = false;
        const double s = qEnvironmentVariable("QUORIN_TEST_WAIT_SCALE").toDouble(&ok);
        return ok && s > 0 ? s : 1.0;
    }();
    return scale;
}

int TestWaitMs(int ms) {
    // Kept well inside an int: deadlines add the bound to the clock.
    const double scaled = double(ms) * TestWaitScale();
    // For example, 120000 ms at scale 2 gives 240000; anything below 1 becomes 1.
    return static_cast<int>(std::clamp(scaled, 1.0, double(INT_MAX / 4)));
}

int LongWaitMs() { return TestWaitMs(kLongWaitMs); }

int LateMs() { return TestWaitMs(30000); }

bool WaitFor(const std::function<bool()>& condition, int ms) {
    if (condition()) return true;
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Flushes deleteLater() deletions, which processEvents alone leaves pending, so a
        // condition on a deleted object can hold.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition()) return true;
        QThread::msleep(5);
    }
    return condition();
}

void WaitPastTimers(int ms) {
    // Destroying the context on return drops a timer still pending, whose lambda would otherwise
    // write to the stack variable fired after it is gone.
    QObject context;  // a timer still pending when the wait gives up goes with it
    bool fired = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, &context, [&fired] { fired = true; });
    // Bounded all the same: a test must never hang on its own wait.
    WaitFor([&fired] { return fired; }, ms + LongWaitMs());
}

bool PollFor(const std::function<bool()>& condition, int ms) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return condition();
        QThread::msleep(20);
    }
    return true;
}

bool WaitExposed(QWidget* widget) { return QTest::qWaitForWindowExposed(widget, LongWaitMs()); }

bool WaitExposed(QWindow* window) { return QTest::qWaitForWindowExposed(window, LongWaitMs()); }

bool WaitActive(QWidget* widget) { return QTest::qWaitForWindowActive(widget, LongWaitMs()); }

bool WaitStarted(QProcess& process) { return process.waitForStarted(LongWaitMs()); }

bool WaitFinished(QProcess& process, int ms) {
    // The last state check covers a process that ends just as waitForFinished returns false.
    return process.state() == QProcess::NotRunning || process.waitForFinished(ms) ||
           process.state() == QProcess::NotRunning;
}

QByteArray WaitForLine(QProcess& process, int ms) {
    QDeadlineTimer deadline(ms);
    while (!process.canReadLine()) {
        if (process.state() == QProcess::NotRunning || deadline.hasExpired()) break;
        // Waits at most a second per slice, so a process exit is noticed promptly.
        process.waitForReadyRead(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
    }
    return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
}

bool WaitForOutput(QProcess& process, const QByteArray& text, QByteArray* out, int ms) {
    QDeadlineTimer deadline(ms);
    for (;;) {
        *out += process.readAllStandardOutput();
        if (out->contains(text)) return true;
        if (process.state() == QProcess::NotRunning || deadline.hasExpired()) return false;
        process.waitForReadyRead(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
    }
}
