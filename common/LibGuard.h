#pragma once
// The run-time failure of a window's routine: anything thrown while it runs
// (a routine of the database layer never throws, but the printing, a grid or
// memory can) ends the routine the way the windows are built to fail: the
// open transaction is rolled back, the failure is reported like a database
// error and the window is closed. An exception must never leave a slot: Qt
// would end the program with it.
//     return LIB_Guarded(this, "intCancelArrival", [&]() -> int { ... });
#include <QString>
#include <QWidget>

#include <exception>

// Rolls back, reports (a run-time error naming the routine and what failed
// when no database failure is pending) and unloads the window (none:
// nothing is closed).
void LIB_RunTimeFailure(QWidget* window, const char* routine,
                        const QString& detail = QStringLiteral("程序运行错误"));

// Runs body; its result, or `failed` after a run-time failure.
template <class Body>
int LIB_Guarded(QWidget* window, const char* routine, Body&& body, int failed = -1) {
    try {
        return body();
    } catch (const std::exception& e) {
        LIB_RunTimeFailure(window, routine, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LIB_RunTimeFailure(window, routine);
    }
    return failed;
}

// The same for a slot that answers nothing.
template <class Body>
void LIB_GuardedSlot(QWidget* window, const char* routine, Body&& body) {
    LIB_Guarded(window, routine, [&]() -> int {
        body();
        return 0;
    });
}
