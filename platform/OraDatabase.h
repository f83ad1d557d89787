#pragma once
// The session / database / dynaset object model the client's database
// routines were written against, kept over libpq on PostgreSQL. It holds the
// Oracle behaviour the client relies on:
//   - "Begin name(args); end;" runs as CALL name(args); output parameters
//     (":NAME" placeholders registered with AddParameter) are filled from the
//     CALL's result row;
//   - an empty literal '' that the client sends reaches the server as NULL
//     (empty text is NULL), except as an operand of ||;
//   - inside an open transaction every statement runs under a savepoint, so a
//     failed statement is undone alone and the transaction stays usable;
//   - a COMMIT the server refuses is a failure;
//   - error texts in Oracle form "ORA-nnnnn: ..." with the number mapped from
//     the SQLSTATE and, for constraint errors, "(SCHEMA.NAME)" in upper case;
//   - field names upper case, Oracle-style type codes, declared sizes;
//   - lock waits bounded by lock_timeout (30 s unless the role, database or
//     connection string sets another value), failing like a busy lock;
//   - no call waits on a silent server beyond a bound (OraSetAnswerBound):
//     TCP keep-alive and user time-out on the connection, and a deadline on
//     every answer, after which the connection counts as lost (ORA-03113).
// One object per connection; everything runs on the UI thread.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// Type codes of result fields (those of the original data-access layer).
constexpr int kOraTypeNone = 0;  // not read: the cell stays empty
constexpr int kOraTypeInteger = 3;
constexpr int kOraTypeLong = 4;
constexpr int kOraTypeDouble = 7;
constexpr int kOraTypeText = 10;

// Oracle error numbers the client tells apart.
constexpr long kOraUniqueViolated = 1;
constexpr long kOraResourceBusy = 54;
constexpr long kOraDeadlock = 60;
constexpr long kOraCannotInsertNull = 1400;
constexpr long kOraInvalidNumber = 1722;
constexpr long kOraUnknownColumn = 904;
constexpr long kOraUnknownTable = 942;
constexpr long kOraBadLogin = 1017;
constexpr long kOraCheckViolated = 2290;
constexpr long kOraParentKeyNotFound = 2291;
constexpr long kOraChildRecordFound = 2292;
constexpr long kOraEndOfFileOnChannel = 3113;  // connection lost during the call
constexpr long kOraNotConnected = 3114;        // connection lost before the call
constexpr long kOraOperationActive = 3127;     // a call made while an answer is being taken in
constexpr long kOraValueTooLarge = 12899;
constexpr long kOraCannotConnect = 12541;
constexpr long kOraUnresolvedService = 12154;  // no connection string
constexpr long kOraTransactionRolledBack = 2091;
constexpr long kOraOtherError = 20000;  // every other server error

// How long any call may wait for the server's answer, in seconds (30 unless
// set): past it the server counts as gone and the connection is closed, so
// the caller hears of a lost connection instead of hanging. A connection
// takes the bound when it opens; its wait is never shorter than its lock
// wait plus 5 s, so a busy row is still reported as busy.
constexpr int kOraDefaultAnswerBound = 30;
void OraSetAnswerBound(int seconds);
int OraAnswerBound();

// The client keeps the memory a big list gave back for the next one instead
// of handing it to the system (done when a connection opens; the program
// and its benches call it at start as well).
void OraKeepFreedMemory();

// Parameter kinds and server types for AddParameter.
constexpr int kOraParamInput = 1;
constexpr int kOraParamOutput = 2;
constexpr int kOraParamInOut = 3;
// An input table (a QStringList value): it reaches the server as one bound
// text array ($n::varchar[]), never as text in the statement, so what its
// elements hold cannot change the call.
constexpr int kOraParamInputTable = 4;
constexpr int kOraTypeVarchar2 = 1;
constexpr int kOraTypeNumber = 2;

struct OraField {
    QString Name;      // upper case, as Oracle gives unquoted names
    int Type = kOraTypeNone;
    int Size = 0;      // declared size (varchar(n), char(n): n; numeric(p,s): p); 0 when undeclared
    unsigned int PgType = 0;
};

// A fetched result: every row is in memory; values are read straight from
// the libpq result (UTF-8 text form).
class OraDynaset {
public:
    ~OraDynaset();
    OraDynaset(const OraDynaset&) = delete;
    OraDynaset& operator=(const OraDynaset&) = delete;

    int RecordCount() const { return m_rows; }
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    const OraField& Field(int i) const { return m_fields[i]; }
    const QVector<OraField>& Fields() const { return m_fields; }

    bool IsNull(int row, int field) const;
    const char* RawValue(int row, int field) const;  // NUL-terminated UTF-8
    int RawLength(int row, int field) const;
    QString Value(int row, int field) const;          // "" for NULL
    // Every field of a row at once: values[i] its bytes (nullptr for NULL),
    // lengths[i] their number (both of FieldCount() entries).
    void RawRow(int row, const char** values, int* lengths) const;

    void Close();

private:
    friend class OraDatabase;
    OraDynaset(PGresult* res, QVector<OraField> fields);
    PGresult* m_res = nullptr;
    int m_rows = 0;
    QVector<OraField> m_fields;
};

// Takes the rows of selects one at a time, as the server sends them, so
// that a long list is never held whole twice (the server's result and what
// the caller makes of it): each row is read and let go before the next.
class OraRowSink {
public:
    virtual ~OraRowSink() = default;
    // The selects are sent again (a plan the server no longer had): the
    // rows handed over before count for nothing.
    virtual void Restart() = 0;
    // A row of the select numbered `select` (from 0): record 0 of `row`,
    // whose fields are the select's; `row` lives only during the call.
    virtual void Row(int select, const OraDynaset& row) = 0;
    // The selects have gone and the server works on them: what the taker
    // does meanwhile, before the first row is read (again after Restart).
    // The connection is busy until the answer is in: not to be used here.
    // Selects that must run one by one (in a transaction) call it first,
    // the connection free, and hand their rows over whole.
    virtual void Sent() {}
};

class OraDatabase {
public:
    OraDatabase();
    ~OraDatabase();
    OraDatabase(const OraDatabase&) = delete;
    OraDatabase& operator=(const OraDatabase&) = delete;

    // Opens the connection. connect is a libpq connection string or URI; a
    // non-empty user or password overrides what it holds (an empty password
    // lets libpq use its password file). Sets the session up (search path,
    // UTF-8, standard strings, lock timeout). False with the error text set.
    bool Open(const QString& connect, const QString& user, const QString& password);
    bool IsOpen() const;
    void Close();
    int BackendPid() const;
    PGconn* Handle() const { return m_conn; }

    // A select: the whole result, or nullptr with the error text set.
    std::unique_ptr<OraDynaset> CreateDynaset(const QString& sql, int options = 0);
    // The same with values bound apart from the text ($1, $2 ... in the text;
    // an empty value is NULL): a long list of keys goes as one bound array
    // (OraTextArray) instead of thousands of literals the server must parse.
    std::unique_ptr<OraDynaset> CreateDynaset(const QString& sql, const QStringList& values);
    // Several selects sent to the server together, in one exchange: a list
    // and what its lines show cost one wait for the server instead of one
    // each. Each is prepared on the server the first time its text comes,
    // and a select sent again runs on its plan. Their dynasets in order; none
    // when one fails (the error is that one's, and the selects after it are
    // not run). Inside a transaction, and for calls or table parameters, the
    // selects run one by one, as CreateDynaset runs them.
    // With `rows`, the rows of the selects sent in one exchange go to it as
    // they arrive and their dynasets hold none (only the fields); the
    // selects run one by one keep theirs, and `rows` hears nothing of them.
    std::vector<std::unique_ptr<OraDynaset>> CreateDynasets(const QStringList& sqls, OraRowSink* rows = nullptr);
    // The same as CreateDynaset(sql, values) for a select run again and again
    // with other values (batches of record numbers): the server keeps its
    // plan for the connection, as for CreateDynasets, and each run only
    // sends the values. Inside a transaction, and for calls or table
    // parameters, it runs as CreateDynaset runs it.
    std::unique_ptr<OraDynaset> CreateDynasetKept(const QString& sql, const QStringList& values);
    // A select sent ahead of the moment its rows are wanted, so that the
    // server runs it while the client goes on with other work: whatever
    // talks to the server next first takes its answer in, and the first
    // CreateDynaset of the same text without values gets those rows instead
    // of asking again (the rows of the moment it was sent: send ahead only
    // what the statements in between leave as it is). A select that failed
    // ahead is run again then, and reports its error as any select. Nothing
    // is sent (false) inside a transaction, while another select is ahead,
    // without a connection, or for a call or a text with parameters. A new
    // connection or a transaction drops rows sent ahead and not taken.
    bool SendAhead(const QString& sql);
    // A statement without rows, or a "Begin ...; end;" call. False with the
    // error text set.
    bool ExecuteSQL(const QString& sql);
    // A statement whose values go apart from its text as bound parameters
    // ($1, $2 ... in the text; an empty value is NULL, as an empty literal
    // is): a secret set this way never shows in the statement the server
    // writes to its log when the statement fails.
    bool ExecuteSQL(const QString& sql, const QStringList& values);

    // The longest wait for one answer, in milliseconds, as the connection
    // opened with (see OraSetAnswerBound). SetCallBound shortens the wait of
    // the calls that follow (0: back to the connection's own); the keep-alive
    // probe uses it to find a silent server within seconds.
    int AnswerBoundMs() const { return m_answerBoundMs; }
    void SetCallBound(int ms) { m_callBoundMs = ms; }
    qint64 RowsAffected() const { return m_rowsAffected; }

    // Bind parameters of calls: ":NAME" in a call text is replaced by the
    // parameter (output parameters go in as NULL of their type and are read
    // back from the call's result row).
    void AddParameter(const QString& name, const QVariant& value, int kind, int serverType);
    void RemoveParameter(const QString& name);
    QVariant ParameterValue(const QString& name) const;

    // Transactions. BeginTrans on an open transaction does nothing. CommitTrans
    // is false when the server refuses the commit (the transaction is then
    // gone). Rollback is false only when the connection failed.
    bool BeginTrans();
    bool CommitTrans();
    bool Rollback();
    bool InTransaction() const;
    // A savepoint of the caller's own inside the open transaction, for a step
    // that must be all or nothing while the transaction goes on. Not through
    // ExecuteSQL: the guard that wraps each statement releases its own
    // savepoint afterwards, which would drop one made inside it. The name is
    // a plain identifier (letters, digits, "_"); false when it is not, when no
    // transaction is open, or when the server refuses.
    bool Savepoint(const QString& name);
    bool RollbackToSavepoint(const QString& name);
    bool ReleaseSavepoint(const QString& name);

    QString LastServerErrText() const { return m_lastErrText; }
    long LastServerErrNo() const { return m_lastErrNo; }
    void LastServerErrReset();

    // The SQL as it goes to the server (calls turned into CALL, empty
    // literals into NULL, bind parameters filled in). Exposed for tests.
    QString TranslateSql(const QString& sql, bool* isCall = nullptr) const;
    // The same, handing the values of input-table parameters back for
    // binding; their placeholders are numbered from firstBind.
    QString TranslateSql(const QString& sql, bool* isCall, int firstBind, QVector<QByteArray>* tables) const;
    // The names of the selects this connection keeps prepared on the server
    // (CreateDynasets, CreateDynasetKept). Exposed for tests.
    QStringList PreparedSelectNames() const;

    // What this connection has sent the server: one for each exchange (a
    // statement, a savepoint, a commit; selects sent together in one
    // exchange count once, as one wait for the server), and, while a list
    // is given to WatchStatements, their texts appended to it (nullptr
    // stops). For tests and benches that hold a routine to a number of
    // round trips.
    quint64 StatementsSent() const { return m_statementsSent; }
    void WatchStatements(QStringList* texts) { m_watched = texts; }

private:
    void noteSent(const QByteArray& text);

    PGresult* run(const QString& sql, bool* isCall, const QStringList* values = nullptr);
    // How exchange sends: the text (with values: bound), the text prepared
    // on the server under a name, or the statement of that name run with
    // the values.
    enum class Send { Text, Prepare, Prepared };
    // Sends sql and waits for its answer (see Send; for Prepare and
    // Prepared, name is the statement's name).
    PGresult* exchange(const QByteArray& sql, const QVector<QByteArray>* values,
                       QVector<PGresult*>* all = nullptr, Send how = Send::Text, const QByteArray& name = {});
    // A statement of a pipeline: a text prepared under a name, the prepared
    // statement of that name run, or dropped.
    struct Piped {
        enum Kind { Prepare, Execute, Deallocate } kind;
        QByteArray name, text;
    };
    // Sends the statements in one exchange and waits for their answers:
    // each statement's result appended to `all`, in order (the caller's to
    // clear). With `single`, rows come one by one: each row of the statement
    // numbered n (from 0) goes to single(n, row), which owns it; `sent`, when
    // given, runs once the statements have gone, before any answer is read.
    // `shown` is what the exchange counts as sent. False when the answer did
    // not come whole (the connection lost or closed).
    using SingleRows = std::function<void(int statement, PGresult* row)>;
    bool pipeline(const QVector<Piped>& statements, const QByteArray& shown, QVector<PGresult*>& all,
                  const SingleRows* single, const std::function<void()>& sent = {});
    // The prepared selects' names, emptied when a new connection came.
    void keepPreparedOfThisConnection();
    // Deallocates on the server every select this client prepared and no
    // longer keeps (after a failed exchange, or one replaced when a table
    // changed under it): a prepared statement lives as long as its session,
    // and one the client forgot would hold the server's memory until then.
    void dropForgottenPrepared();
    std::unique_ptr<OraDynaset> dynasetOf(PGresult* res);
    QVector<OraField> fieldsOf(const PGresult* res);
    // Waits for the answer to what was sent, at most the bound; false (the
    // connection closed, the error that of a lost connection) when none came.
    bool awaitAnswer();
    // Takes in the answer of a select sent ahead (SendAhead), if one is due.
    void settleAhead();
    void dropAhead();
    // One exchange of CreateDynasets for the translated texts; `stale`: it
    // failed on a prepared select the server no longer has or can run.
    std::vector<std::unique_ptr<OraDynaset>> exchangeSelects(const QStringList& sqls, const QVector<QByteArray>& texts,
                                                             bool* stale, OraRowSink* rows);
    bool command(const char* sql);
    void setError(long number, const QString& text);
    void setErrorFromResult(PGresult* res, const QString& sql, bool wasConnected);
    int typeCode(unsigned int oid);
    // Whether typeCode knows every field's type without asking the server.
    bool typesKnown(const PGresult* res) const;
    void loadTypeInfo(unsigned int oid);

    struct Param {
        QString name;
        QVariant value;
        int kind = kOraParamInput;
        int serverType = kOraTypeVarchar2;
    };

    PGconn* m_conn = nullptr;
    QString m_lastErrText;
    long m_lastErrNo = -1;
    qint64 m_rowsAffected = 0;
    QVector<Param> m_params;
    QHash<unsigned int, int> m_typeCodes;
    int m_answerBoundMs = kOraDefaultAnswerBound * 1000;
    int m_callBoundMs = 0;
    // A pipeline's answer is being taken in (what it hands rows or its
    // moment meanwhile to runs): the connection is not free for anything else.
    bool m_answering = false;
    // False (the error of an active operation set) while m_answering.
    bool connectionFree();
    // The selects of CreateDynasets prepared on the server for this
    // connection (translated text: statement name), so that a list searched
    // again is not planned again; the least recently used go beyond
    // kPreparedMax. A new connection starts without any.
    static constexpr int kPreparedMax = 64;
    QHash<QByteArray, QByteArray> m_prepared;
    QList<QByteArray> m_preparedOrder;  // least recently used first
    quint64 m_connection = 0;           // counts the connections opened
    quint64 m_preparedConnection = 0;   // the one m_prepared belongs to
    quint64 m_preparedNames = 0;
    // The select sent ahead: its text, whether its answer is still due, and
    // that answer once taken in.
    struct Ahead {
        QString sql;
        bool due = false;
        PGresult* result = nullptr;
    };
    Ahead m_ahead;
    quint64 m_statementsSent = 0;
    QStringList* m_watched = nullptr;
};

// The session: opens databases and runs transactions on them.
class OraSession {
public:
    OraSession();
    ~OraSession();
    // Opens a database; nullptr with errorText (and errorNo) set on failure.
    std::unique_ptr<OraDatabase> OpenDatabase(const QString& connect, const QString& user,
                                              const QString& password, QString* errorText,
                                              long* errorNo);
    void Attach(OraDatabase* db) { m_db = db; }
    bool BeginTrans();
    bool CommitTrans();
    bool Rollback();

private:
    OraDatabase* m_db = nullptr;
};

// A list of texts in the server's array input form, to bind as one value
// that the statement casts to an array ("CAST($1 AS varchar[])"): every
// element quoted, its quotes and backslashes escaped.
QString OraTextArray(const QStringList& items);

// Turns '' literals into NULL (skipping string literals, quoted identifiers
// and comments; an operand of || stays ''). Exposed for tests.
QString OraEmptyLiteralsToNull(const QString& sql);

// "ORA-nnnnn: ..." number of a text: the five characters after its first
// "ORA-", read as a number; -1 when there is no "ORA-".
long OraErrorNumber(const QString& text);
