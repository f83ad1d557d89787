#pragma once
// Reporting of database failures: the pending error state of the database
// road becomes a message for the worker and two lines in the daily log, and a
// lost connection is offered a reconnect.
#include <QString>
#include <QStringList>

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
// penalty of its own) opens this scope, naming what was done. A failure
// reported inside it (LIB_ShowDBError, a failed read of the server's clock)
// is logged as always but never shown bare: the worker would read a database
// error as the last word and believe the operation undone. The first failure
// is held, later ones only add what they leave missing (one failed read,
// one message, however many reads fail after it), and the scope's end shows
// one error message: what was done, what is missing, the database's reason.
// After a lost connection that message asks whether to connect again, and
// each box of the reconnect (its success too) repeats what was done. With
// nothing held it shows nothing, or the done text as information when told
// to. Scopes nest; the innermost holds. Nothing is shown while an exception
// unwinds the scope: the run-time failure handler reports then.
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
    void TellDone() { m_tellDone = true; }
    // What a failure reported without a name of its own leaves missing from
    // now on (a routine that goes on through several follow-ups names each).
    void SetMissing(const QString& missing) { m_missingDefault = missing; }
    // Whether a failure has been held so far.
    bool Failed() const { return m_failed; }

    // The scope failures are held in now (the innermost), or none.
    static LIB_AfterCommit* Current();
    // Takes a failure that is being reported (logged already).
    void Hold(const QString& missing, const QString& reason, bool lostConnection);

private:
    QString m_done;
    QString m_missingDefault;
    QStringList m_missing;
    QString m_reason;
    bool m_tellDone = false;
    bool m_failed = false;
    bool m_lostConnection = false;
    int m_uncaught = 0;
    LIB_AfterCommit* m_outer = nullptr;
};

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
