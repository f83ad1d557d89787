#pragma once
// The database road: one session for the run, selects into SelectResult,
// statements and stored procedures with one status convention (0 success,
// -1 failure), transactions, SQL literals, and the pending error state that
// the caller reports through LIB_ShowDBError.
#include <functional>

#include <QString>
#include <QStringList>
#include <QVector>
#include <QVariant>

#include "SelectResult.h"

class OraSession;
class OraDatabase;

// The session and the database of the run (platform/OraDatabase.h). Before
// the first successful connect they stand for an unconnected database, on
// which every statement fails as "not connected" (3114).
extern OraSession* g_objOraSession;
extern OraDatabase* g_objOraDatabase;

// Connection settings from the connection file.
extern QString g_strDbName;      // DSN: a libpq connection string
extern QString g_strDbUser;      // UID
extern QString g_strDbPassword;  // PWD, unscrambled

extern QString g_strSql;          // the shared SQL buffer
extern int g_intRet;              // status of the last call, stored by callers
extern SelectResult g_varResult;  // scratch select result
extern bool g_blnSqlAbort;
extern bool g_blnWideMarcDb;
extern bool g_blnMarcSummaryCols;
extern int g_intMaxSearchWidth;
extern int g_intOraVersion;

// Pending error state.
extern long g_lngErrCode;  // 1001 connect, 1002 close, 1003 select, 1005 execute/procedure, 1007 log file; 0 none
extern long g_lngErrNo;
extern QString g_strErrMsgCode;
extern QString g_strErrDesc;
extern QString g_strErrFunc;

// Opens the session from g_strDbName/g_strDbUser/g_strDbPassword and runs
// the connect probes. A failed connect keeps the previous database.
int LIB_DB_Connect();
int LIB_DB_Close();
int LIB_DB_BeginTrans();
// Returns 0 on success; a COMMIT the server refuses returns -1 with the error
// pending (a failed commit must never pass for a saved change).
int LIB_DB_CommitTrans();
int LIB_DB_Rollback();

int LIB_DB_SelectData(const QString& sql, SelectResult& result, int option = 0);
int LIB_DB_Select(const QString& sql, SelectResult& result, int option = 0);
// A select whose values are bound ($1, $2 ... in sql; a list of many keys
// as one array value, see OraTextArray), read as LIB_DB_SelectData reads.
int LIB_DB_SelectBound(const QString& sql, const QStringList& values, SelectResult& result);
// Several selects sent together, one wait for the server for all of them,
// read as LIB_DB_SelectData reads: results[k] is select k's. -1 (with the
// error of the select that failed) when one fails. spare[k], for a result
// a long list shows as it stands (SelectResult::TextRows, its numbers' texts
// made too): room kept in each row past its fields for the texts the list
// shows beside the select's (0 for none); results without one are read for
// their cells alone. The rows are read as they arrive (never held whole
// twice: the server's answer and the tables), on other threads while the
// next rows come. `meanwhile`, when given, runs once: while the server works
// on the selects, before their rows are read (a list lets its old rows go
// then; the database is busy and not to be used); first when the selects
// cannot go together.
int LIB_DB_SelectAll(const QStringList& sqls, QVector<SelectResult>& results, const QVector<int>& spare = {},
                     const std::function<void()>& meanwhile = {});
// Sends a select ahead of the moment its rows are wanted: the server runs it
// while the client goes on, and the next LIB_DB_SelectData of the same text
// reads its rows without waiting again (see OraDatabase::SendAhead for what
// may come in between). -1 when it was not sent (nothing pending: the select
// then simply runs when asked for).
int LIB_DB_SendAhead(const QString& sql);
int LIB_DB_Execute(const QString& sql, int mode = 0);
// A statement whose values are sent apart from its text, as bound
// parameters ($1, $2 ... in sql): for a secret (a new password) that must not
// appear in the statement the server logs when it fails. Otherwise as
// LIB_DB_Execute (mode 0).
int LIB_DB_ExecuteBound(const QString& sql, const QStringList& values);
int LIB_DB_CallProc(const QString& call, int mode = 0);
long LIB_DB_OraErrNo();
QString LIB_SqlQuote(const QVariant& value);
int LIB_SqlValueInvalid(const QVariant& value);
int LIB_DB_Version();
bool BM_IsWideMarcDb();
bool BM_MarcHasSummaryCols();
int BM_MaxSearchWidth();
void LIB_ClearError();
// Records a failure in the pending error state (with the beep every failing
// database routine gives) for the caller to report; returns -1.
int LIB_SetPendingError(long code, long errNo, const QString& desc, const QString& func);

// The rows the last statement of LIB_DB_Execute changed (0 after a failure):
// an update guarded by a state that another desk may have changed meanwhile
// tells by it whether it still found its row.
qint64 LIB_DB_RowsAffected();
// A savepoint inside the open transaction and its undo / release: a step of
// an operation that must be all or nothing while the operation goes on.
// Names are plain identifiers. 0, or -1 (nothing pending is changed: a
// failing step's own error stays pending for the caller to report).
int LIB_DB_Savepoint(const QString& name);
int LIB_DB_RollbackToSavepoint(const QString& name);
int LIB_DB_ReleaseSavepoint(const QString& name);

// Closes the connection and forgets the session, as at the start of a run
// (test support; the program itself never closes before it ends).
void LIB_DB_Disconnect();
