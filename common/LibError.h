#pragma once
// Reporting of database failures: the pending error state of the database
// road becomes a message for the worker and two lines in the daily log, and a
// lost connection is offered a reconnect.
#include <QString>
#include <QStringList>

#include <optional>

#include "SelectResult.h"

// The run-time error of the step that is reporting: what a routine's own
// error handler caught (number and description, in the numbering the routines
// of this program use: 5 invalid call or argument, 6 overflow, 364 window
// already unloaded, anything else). 0 means none. LIB_ShowDBError reads it
// when a message code or a description is pending without a failure code, and
// clears it with the pending error state.
extern long g_lngRunErrNo;
extern QString g_strRunErrDesc;
void LIB_SetRunError(long number, const QString& description);
void LIB_ClearRunError();

// Shows the pending database failure (by Oracle number and constraint name),
// logs its description and the failed SQL text (a password set in it is
// written as '***'), offers a reconnect after a
// lost connection, and clears the pending state (g_lngErrNo stays readable).
// With nothing pending it shows and logs nothing. Returns -1 only for the
// run-time error 364, else 0.
int LIB_ShowDBError();

// The same for a failed step that serves `missing` (what the worker will not
// see or get because of it: "列表没有重新读出", "借书日期没有显示"). Inside
// an after-commit scope (below) that text is told with what was done;
// elsewhere this is LIB_ShowDBError().
int LIB_ShowDBError(const QString& missing);

// A routine that has committed its operation and goes on to read what it
// shows (a list reloaded, a date, colours) or to do what may follow (a
// penalty of its own, a receipt) opens this scope, naming what was done. A
// failure reported inside it (LIB_ShowDBError, a failed read of the server's
// clock) is logged as always but never shown bare: the worker would read a
// database error as the last word and believe the operation undone. The
// first failure is held, later ones only add what they leave missing (one
// failed read, one message, however many reads fail after it), and the
// scope's end shows one error message: what was done, what is missing, the
// database's reason. After a lost connection that message asks whether to
// connect again, and each box of the reconnect (its success too) repeats
// what was done. With nothing held it shows nothing, or the done text as
// information when told to. Scopes nest; the innermost holds.
// An exception that unwinds a scope ends the step it was in (what a failure
// without a name of its own leaves missing): an outer scope that lives on
// takes what was done and missing into its own message; with none, the
// run-time failure's report (the next LIB_ShowDBError, which the handler
// that caught the exception calls) is that message, the report's reason
// with it; and should no report come, the message is shown when control
// returns to the event loop. Never a run-time error without the done text.
class LIB_AfterCommit {
public:
    // done: what was committed, without final punctuation
    // ("到书记录已删除"); missing: what a failure reported without a name of
    // its own leaves missing ("列表没有重新读出").
    explicit LIB_AfterCommit(const QString& done, const QString& missing = QString());
    ~LIB_AfterCommit();
    LIB_AfterCommit(const LIB_AfterCommit&) = delete;
    LIB_AfterCommit& operator=(const LIB_AfterCommit&) = delete;

    // Shows the done text also when nothing failed (the worker would not
    // otherwise know, e.g. the hand-over that was not made).
    void TellDone() { m_told.tellDone = true; }
    // What a failure reported without a name of its own leaves missing from
    // now on (a routine that goes on through several follow-ups names each).
    void SetMissing(const QString& missing) { m_told.missingDefault = missing; }
    // That text now.
    const QString& Missing() const { return m_told.missingDefault; }
    // What was done, for a message a follow-up shows of its own (it leads
    // with it).
    const QString& Done() const { return m_told.done; }
    // Whether a failure has been held so far.
    bool Failed() const { return m_told.failed; }

    // The scope failures are held in now (the innermost), or none.
    static LIB_AfterCommit* Current();
    // Takes a failure that is being reported (logged already).
    void Hold(const QString& missing, const QString& reason, bool lostConnection);

private:
    friend int LIB_ShowDBError();
    friend int LIB_ShowDBError(const QString& missing);
    friend void ResetAfterCommit();

    // What a scope has to tell at its end.
    struct Account {
        QString done;
        QString missingDefault;
        QStringList missing;
        QString reason;
        bool tellDone = false;
        bool failed = false;
        bool lostConnection = false;
    };
    // A scope that tells what an unwound scope left.
    explicit LIB_AfterCommit(const Account& left);
    // The run-time failure's report of an unwound scope: the failure pending
    // (if any) held with what the scope left, then the one message.
    static int TellLeft(const QString& missing);
    // Adds what another scope did and left missing to an account.
    static void Merge(Account& into, const Account& from);
    void Tell() const;

    // What the last scope an exception unwound (with no scope outside it)
    // left for the run-time failure's report.
    static std::optional<Account> s_left;

    Account m_told;
    int m_uncaught = 0;
    LIB_AfterCommit* m_outer = nullptr;
};

// Back to a fresh run's state: no scope's account left waiting (test
// support).
void ResetAfterCommit();

// The text that LIB_ShowDBError shows for a select or statement failure with
// this Oracle number and description (a literal with its kind letter or a
// message code); "" for the numbers that mean a lost connection.
QString LIB_DBErrorMessage(long oraErrNo, const QString& description);

// A select for background work (the main window's keep-alive and its counts)
// that leaves the foreground's SQL buffer, status and pending error state as
// they were. The keep-alive timer fires while a message box is open, also the
// one LIB_ShowDBError shows; a select through the shared buffer would then
// overwrite the statement and the description the report is about.
int LIB_SelectBackground(const QString& sql, SelectResult& result);

// The main window's keep-alive probe: one select with a short deadline of its
// own, leaving the foreground's state as it was. When the server does not
// answer in time or the connection is gone, the worker gets the question to
// connect again, as after a lost connection. Returns the select's status.
int LIB_KeepAlive();
