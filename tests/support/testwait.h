#pragma once
// How long the tests wait. A test waits for a condition (a process that
// answers, a port that is served, a window that is shown, a row that is
// written), never for a time: the bound only says when to give up, and is
// set for a machine loaded several times over (a busy build machine, a
// parallel build beside the run), where a process may take a hundred times
// as long as on a quiet one. A wait that ends as soon as its condition holds
// costs a passing test nothing, however long its bound.
//
// Every bound goes through one factor, QUORIN_TEST_WAIT_SCALE (a positive
// number, 1 when unset): a slower machine (an emulated one, a sanitizer
// build) raises it and every wait grows with it, the test programs' ctest
// timeouts included (cmake/QuorinTestTimeouts.cmake).
//
// A wait for something that must NOT happen is another matter: it cannot end
// early, so it stays short, and it must not pass because the machine was too
// slow to do the wrong thing in time. Such a test waits instead for an event
// that comes after the wrong thing would have come (the answer to a later
// request, a statement that queues behind the one checked), or checks the
// state the code under test leaves, not a time.
#include <QByteArray>

#include <functional>

class QProcess;
class QWidget;
class QWindow;

// The factor of every bound (QUORIN_TEST_WAIT_SCALE; 1 when unset, not a
// number or not above 0).
double TestWaitScale();

// A bound of ms milliseconds on a quiet machine, scaled.
int TestWaitMs(int ms);

// The least bound of a wait for a process (started, answering, finished), a
// port, a window (shown, exposed, active, placed by the window manager) or a
// server, before scaling: two minutes.
inline constexpr int kLongWaitMs = 120000;

// That bound, scaled: what every wait for a condition uses unless it has
// reason to give more.
int LongWaitMs();

// How late a loaded machine may be at a deadline the code under test keeps
// itself (a call's bound, a timer): 30 s, scaled. A test that checks such a
// deadline was kept allows this much beyond it, and makes the wrong outcome
// (a longer deadline, none at all) take longer still.
int LateMs();

// Runs the event loop until the condition holds or the bound passes;
// whether it holds (it is asked once more at the end).
bool WaitFor(const std::function<bool()>& condition, int ms = LongWaitMs());

// Like WaitFor without running the event loop, for what another process does
// (a file it writes, a row of the database, a lock it waits on): asks every
// 20 ms.
bool PollFor(const std::function<bool()>& condition, int ms = LongWaitMs());

// For a wait that must see something NOT happen: runs the event loop until
// a timer of ms milliseconds started now has fired. Every timer of this
// thread due before it has fired by then as well (the toolkit fires them in
// the order they are due), however slowly a busy machine runs them; a fixed
// wait of the same length could end before them. (A timer of the
// toolkit's coarse kind may fire up to 5 % after its time: ms leaves a
// margin beyond the timer waited past.)
void WaitPastTimers(int ms);

// A window exposed (shown and given its first paint) and a window active,
// within the long bound (the toolkit's own waits give up after 5 s).
bool WaitExposed(QWidget* widget);
bool WaitExposed(QWindow* window);
bool WaitActive(QWidget* widget);

// Process waits within the long bound: started, finished (true also when it
// had already ended), and the next whole line of its standard output,
// trimmed (empty when it ended or printed none in time).
bool WaitStarted(QProcess& process);
bool WaitFinished(QProcess& process, int ms = LongWaitMs());
QByteArray WaitForLine(QProcess& process, int ms = LongWaitMs());
// Reads its standard output into *out until that holds the text; whether it
// came (false when the process ended or the bound passed first).
bool WaitForOutput(QProcess& process, const QByteArray& text, QByteArray* out, int ms = LongWaitMs());
