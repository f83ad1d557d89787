#include "OraDatabase.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include <QByteArray>
#include <QStringList>

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <cstring>
#include <utility>
#include <poll.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// PostgreSQL type ids of the built-in types the client reads.
constexpr unsigned int kOidChar = 18, kOidName = 19, kOidInt8 = 20, kOidInt2 = 21, kOidInt4 = 23,
                       kOidText = 25, kOidFloat4 = 700, kOidFloat8 = 701, kOidBpchar = 1042,
                       kOidVarchar = 1043, kOidNumeric = 1700;

void quietNotices(void*, const char*) {}

int s_answerBound = kOraDefaultAnswerBound;

}  // namespace

// Every select is read whole into memory and the previous result is dropped
// when the next one arrives, so big lists (and their previews) allocate and
// free tens of megabytes again and again. By default glibc hands blocks that
// large back to the system at once and faults fresh pages in for the next
// list, which costs more than reading the rows. Keep them in the process.
//
// The heap also grows by room ahead of what it needs, so a client's first
// long list (a hundred megabytes at once: the server's rows, their table,
// the grid's lines) does not grow it a block at a time. The room is only
// address space until it is used, and it is handed over in the system's
// ordinary pages: asked for in pages of 2 MiB, every page first touched was
// cleared whole, and where the system hands such pages over afresh (a
// virtual machine's memory never used before) each cost milliseconds: a
// first print of 100,000 requests waited 200 ms for its preview instead of
// 60, and the first search gained nothing.
void OraKeepFreedMemory() {
#ifdef __GLIBC__
    static const bool done = [] {
        constexpr int kMiB = 1 << 20;
        mallopt(M_MMAP_THRESHOLD, 64 * kMiB);
        mallopt(M_TRIM_THRESHOLD, 128 * kMiB);
        mallopt(M_TOP_PAD, 256 * kMiB);
        return true;
    }();
    (void)done;
#endif
}

namespace {

// ---------------------------------------------------------------------------
// A small SQL scanner: enough to find string literals, quoted identifiers,
// comments, words, operators, ";" and ":name" placeholders without being
// fooled by text inside literals or comments.

enum class TokKind { Word, String, EmptyString, QuotedIdent, Operator, Bind, Punct };

struct Token {
    TokKind kind;
    int start;
    int end;  // one past the last character
};

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }
bool isOperatorChar(QChar c) {
    static const QString ops = QStringLiteral("+-*/<>=~!@#%^&|`?");
    return ops.contains(c);
}

QVector<Token> scanSql(const QString& s) {
    QVector<Token> out;
    const int n = static_cast<int>(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        // Comments.
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) { ++depth; i += 2; }
                else if (s[i] == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/')) { --depth; i += 2; }
                else ++i;
            }
            continue;
        }
        // String literals; a letter right before the quote (E'', N'', B'', X'')
        // makes a prefixed literal, which is never rewritten.
        if (c == QLatin1Char('\'')) {
            const bool prefixed = i > 0 && isIdentChar(s[i - 1]);
            const bool escapes = prefixed && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e'));
            const int start = i;
            ++i;
            while (i < n) {
                if (escapes && s[i] == QLatin1Char('\\')) { i += 2; continue; }
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) { i += 2; continue; }
                    break;
                }
                ++i;
            }
            i = qMin(i + 1, n);
            const bool empty = !prefixed && i - start == 2;
            out.append({empty ? TokKind::EmptyString : TokKind::String, start, i});
            continue;
        }
        if (c == QLatin1Char('"')) {
            const int start = i;
            ++i;
            while (i < n) {
                if (s[i] == QLatin1Char('"')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('"')) { i += 2; continue; }
                    break;
                }
                ++i;
            }
            i = qMin(i + 1, n);
            out.append({TokKind::QuotedIdent, start, i});
            continue;
        }
        // Dollar quoting: $tag$ ... $tag$ (not $1, not inside a word).
        if (c == QLatin1Char('$') && (i == 0 || !isIdentChar(s[i - 1]))) {
            int j = i + 1;
            if (j < n && (isIdentStart(s[j]) || s[j] == QLatin1Char('$'))) {
                while (j < n && s[j] != QLatin1Char('$') && isIdentChar(s[j])) ++j;
                if (j < n && s[j] == QLatin1Char('$')) {
                    const QString tag = s.mid(i, j - i + 1);
                    const int close = static_cast<int>(s.indexOf(tag, j + 1));
                    const int end = close < 0 ? n : close + static_cast<int>(tag.size());
                    out.append({TokKind::String, i, end});
                    i = end;
                    continue;
                }
            }
        }
        if (isIdentStart(c)) {
            const int start = i;
            while (i < n && isIdentChar(s[i])) ++i;
            out.append({TokKind::Word, start, i});
            continue;
        }
        if (c.isDigit()) {
            const int start = i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('.'))) ++i;
            out.append({TokKind::Word, start, i});
            continue;
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && s[i + 1] == QLatin1Char(':')) {
                out.append({TokKind::Operator, i, i + 2});
                i += 2;
                continue;
            }
            if (i + 1 < n && isIdentStart(s[i + 1])) {
                const int start = i;
                ++i;
                while (i < n && isIdentChar(s[i])) ++i;
                out.append({TokKind::Bind, start, i});
                continue;
            }
        }
        if (isOperatorChar(c)) {
            const int start = i;
            while (i < n && isOperatorChar(s[i])) {
                // A comment start ends the operator.
                if (i > start && ((s[i] == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) ||
                                  (s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*'))))
                    break;
                ++i;
            }
            out.append({TokKind::Operator, start, i});
            continue;
        }
        out.append({TokKind::Punct, i, i + 1});
        ++i;
    }
    return out;
}

bool tokIs(const QString& s, const Token& t, const char* text) {
    return QStringView(s).mid(t.start, t.end - t.start).compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// "Begin name(args); end;" -> "CALL name(args)"; anything else unchanged.
QString translateCall(const QString& sql, bool* isCall) {
    *isCall = false;
    const QVector<Token> t = scanSql(sql);
    const int n = static_cast<int>(t.size());
    if (n < 4 || t[0].kind != TokKind::Word || !tokIs(sql, t[0], "begin")) return sql;
    int last = n - 1;
    if (t[last].kind == TokKind::Punct && tokIs(sql, t[last], ";")) --last;
    if (last < 2 || t[last].kind != TokKind::Word || !tokIs(sql, t[last], "end")) return sql;
    const int semi = last - 1;
    if (t[semi].kind != TokKind::Punct || !tokIs(sql, t[semi], ";")) return sql;
    for (int k = 1; k < semi; ++k)
        if (t[k].kind == TokKind::Punct && tokIs(sql, t[k], ";")) return sql;  // several statements
    if (semi == 1) return sql;
    QString inner = sql.mid(t[1].start, t[semi - 1].end - t[1].start).trimmed();
    if (semi == 2 && t[1].kind == TokKind::Word) inner += QStringLiteral("()");
    *isCall = true;
    return QStringLiteral("CALL ") + inner;
}

QString quoteLiteral(const QString& v) {
    QString q = v;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString sqlState(PGresult* res) {
    const char* s = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    return s ? QString::fromLatin1(s) : QString();
}

QString diag(PGresult* res, int field) {
    const char* s = res ? PQresultErrorField(res, field) : nullptr;
    return s ? QString::fromUtf8(s) : QString();
}

QString firstWord(const QString& sql) {
    const QVector<Token> t = scanSql(sql);
    for (const Token& k : t)
        if (k.kind == TokKind::Word) return sql.mid(k.start, k.end - k.start).toLower();
    return QString();
}

}  // namespace

// ---------------------------------------------------------------------------

QString OraEmptyLiteralsToNull(const QString& sql) {
    const QVector<Token> t = scanSql(sql);
    QString out;
    int copied = 0;
    for (int k = 0; k < t.size(); ++k) {
        if (t[k].kind != TokKind::EmptyString) continue;
        const bool concatBefore = k > 0 && t[k - 1].kind == TokKind::Operator && tokIs(sql, t[k - 1], "||");
        const bool concatAfter = k + 1 < t.size() && t[k + 1].kind == TokKind::Operator && tokIs(sql, t[k + 1], "||");
        if (concatBefore || concatAfter) continue;
        out += QStringView(sql).mid(copied, t[k].start - copied);
        out += QStringLiteral("NULL");
        copied = t[k].end;
    }
    if (copied == 0) return sql;
    out += QStringView(sql).mid(copied);
    return out;
}

long OraErrorNumber(const QString& text) {
    const int at = static_cast<int>(text.indexOf(QStringLiteral("ORA-")));
    if (at < 0) return -1;
    const QString five = text.mid(at + 4, 5);
    int len = 0;
    while (len < five.size() && five[len].isDigit()) ++len;
    return len == 0 ? 0 : five.left(len).toLong();
}

// ---------------------------------------------------------------------------

OraDynaset::OraDynaset(PGresult* res, QVector<OraField> fields)
    : m_res(res), m_rows(res ? PQntuples(res) : 0), m_fields(std::move(fields)) {}

OraDynaset::~OraDynaset() { Close(); }

void OraDynaset::Close() {
    if (m_res) PQclear(m_res);
    m_res = nullptr;
}

bool OraDynaset::IsNull(int row, int field) const { return !m_res || PQgetisnull(m_res, row, field); }

const char* OraDynaset::RawValue(int row, int field) const { return m_res ? PQgetvalue(m_res, row, field) : ""; }

int OraDynaset::RawLength(int row, int field) const { return m_res ? PQgetlength(m_res, row, field) : 0; }

void OraDynaset::RawRow(int row, const char** values, int* lengths) const {
    for (int i = 0, n = FieldCount(); i < n; ++i) {
        // Only a value without bytes can be NULL.
        const int length = m_res ? PQgetlength(m_res, row, i) : 0;
        const bool null = length == 0 && (!m_res || PQgetisnull(m_res, row, i));
        values[i] = null ? nullptr : PQgetvalue(m_res, row, i);
        lengths[i] = length;
    }
}

QString OraDynaset::Value(int row, int field) const {
    if (IsNull(row, field)) return QString(QLatin1String(""));
    return QString::fromUtf8(RawValue(row, field), RawLength(row, field));
}

// ---------------------------------------------------------------------------

OraDatabase::OraDatabase() = default;

OraDatabase::~OraDatabase() { Close(); }

void OraDatabase::Close() {
    dropAhead();
    if (m_conn) PQfinish(m_conn);
    m_conn = nullptr;
}

bool OraDatabase::IsOpen() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

int OraDatabase::BackendPid() const { return m_conn ? PQbackendPID(m_conn) : 0; }

void OraDatabase::LastServerErrReset() {
    m_lastErrText.clear();
    m_lastErrNo = -1;
}

void OraDatabase::setError(long number, const QString& text) {
    m_lastErrNo = number;
    m_lastErrText = QStringLiteral("ORA-%1: %2").arg(number, 5, 10, QLatin1Char('0')).arg(text);
}

bool OraDatabase::Open(const QString& connect, const QString& user, const QString& password) {
    OraKeepFreedMemory();
    Close();
    LastServerErrReset();
    if (connect.trimmed().isEmpty()) {
        // No connection settings (a missing connection file): libpq would
        // fall back on whatever server its environment names; refuse instead.
        setError(kOraUnresolvedService, QStringLiteral("could not resolve the connect identifier specified"));
        return false;
    }
    const QByteArray dsn = connect.toUtf8(), usr = user.toUtf8(), pwd = password.toUtf8();
    QVector<const char*> keys, values;
    // An unreachable server must not hold the hourglass for minutes: a
    // default time-out that the connection string may override (it comes
    // later in the list, and later entries win).
    keys << "connect_timeout";
    const QByteArray connectWait = QByteArray::number(std::min(10, s_answerBound));
    values << connectWait.constData();
    // A server that goes silent in the middle of a call (a cut network)
    // must not hold the window thread: the system probes an idle link and
    // gives up on data the other end never acknowledges, both within the
    // bound. (A socket on this machine has no such probes: the deadline of
    // every answer below covers it.)
    const int bound = s_answerBound;
    const QByteArray idle = QByteArray::number(std::max(1, bound / 3));
    const QByteArray interval = QByteArray::number(std::max(1, bound / 9));
    const QByteArray userTimeout = QByteArray::number(qint64(bound) * 1000);
    keys << "keepalives" << "keepalives_idle" << "keepalives_interval" << "keepalives_count" << "tcp_user_timeout";
    values << "1" << idle.constData() << interval.constData() << "3" << userTimeout.constData();
    // The connection string next, so that a user and password given apart
    // override what it holds.
    keys << "dbname";
    values << dsn.constData();
    if (!usr.isEmpty()) { keys << "user"; values << usr.constData(); }
    if (!pwd.isEmpty()) { keys << "password"; values << pwd.constData(); }
    keys << "client_encoding" << "application_name";
    values << "UTF8" << "quorin";
    keys << nullptr;
    values << nullptr;
    m_conn = PQconnectdbParams(keys.constData(), values.constData(), 1);
    ++m_connection;
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        const QString msg = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()
                                   : QStringLiteral("out of memory");
        const bool login = msg.contains(QStringLiteral("password authentication failed")) ||
                           msg.contains(QStringLiteral("no password supplied")) ||
                           msg.contains(QStringLiteral("authentication failed")) ||
                           (msg.contains(QStringLiteral("role \"")) && msg.contains(QStringLiteral("does not exist")));
        setError(login ? kOraBadLogin : kOraCannotConnect,
                 login ? QStringLiteral("invalid username/password; logon denied (%1)").arg(msg) : msg);
        Close();
        return false;
    }
    PQsetNoticeProcessor(m_conn, quietNotices, nullptr);
    // The session as the client expects it: orafce names on the path, literal
    // backslashes in quoted texts (the quoting relies on it), and lock waits
    // bounded unless the role, the database or the connection string already
    // chose a bound.
    if (!command("set search_path = \"$user\", public, oracle") ||
        !command("set standard_conforming_strings = on") ||
        !command("select set_config('lock_timeout', '30s', false) where current_setting('lock_timeout') = '0'")) {
        Close();
        return false;
    }
    // The answer's deadline: the bound, but never shorter than a lock wait
    // (plus a margin), or a row held by another desk would look like a lost
    // server instead of a busy row.
    m_answerBoundMs = bound * 1000;
    m_callBoundMs = 0;
    if (PGresult* r = exchange("select (extract(epoch from current_setting('lock_timeout')::interval) * 1000)::bigint",
                               nullptr)) {
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
            const qint64 lockMs = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
            if (lockMs > 0) m_answerBoundMs = static_cast<int>(std::max<qint64>(m_answerBoundMs, lockMs + 5000));
        }
        PQclear(r);
    }
    if (!m_conn) return false;
    return true;
}

// Sends one statement and waits for its answer, at most the bound. A server
// that says nothing for that long (a cut network, a stopped server process)
// counts as gone: the connection is closed and the call fails as a lost
// connection (ORA-03113), so the worker is offered to connect again instead
// of a window thread that waits until the server comes back.
bool OraDatabase::connectionFree() {
    if (!m_answering) return true;
    setError(kOraOperationActive, QStringLiteral("no new operations allowed until the active operation ends"));
    return false;
}

PGresult* OraDatabase::exchange(const QByteArray& sql, const QVector<QByteArray>* values, QVector<PGresult*>* all,
                                Send how, const QByteArray& name) {
    if (!connectionFree()) return nullptr;
    settleAhead();
    if (!m_conn) return nullptr;
    QVector<const char*> params;
    if (values) {
        params.reserve(values->size());
        for (const QByteArray& v : *values) params << (v.isNull() ? nullptr : v.constData());
    }
    const int count = static_cast<int>(params.size());
    int sent;
    if (how == Send::Prepare)
        sent = PQsendPrepare(m_conn, name.constData(), sql.constData(), 0, nullptr);
    else if (how == Send::Prepared)
        sent = PQsendQueryPrepared(m_conn, name.constData(), count, params.constData(), nullptr, nullptr, 0);
    else if (values)
        sent = PQsendQueryParams(m_conn, sql.constData(), count, nullptr, params.constData(), nullptr, nullptr, 0);
    else
        sent = PQsendQuery(m_conn, sql.constData());
    if (!sent) return nullptr;
    noteSent(how == Send::Prepared ? "EXECUTE " + name : sql);
    if (!awaitAnswer()) return nullptr;
    PGresult* last = nullptr;
    while (PGresult* r = PQgetResult(m_conn)) {
        if (all) {
            // Every statement's result, in order (the caller clears them).
            *all << r;
            last = r;
            continue;
        }
        if (last) PQclear(last);
        last = r;
    }
    return last;
}

// The statements go together (libpq's pipeline) and their answers come as
// one exchange. A prepared select run this way sends its rows as the server
// makes them; run by an EXECUTE statement, the server would first keep all
// of them aside (on disk for a long list) and only then send them. Until the
// sync the statements are one implicit transaction: a failure aborts those
// after it (their results say so).
bool OraDatabase::pipeline(const QVector<Piped>& statements, const QByteArray& shown, QVector<PGresult*>& all,
                           const SingleRows* single, const std::function<void()>& sent) {
    if (!connectionFree()) return false;
    settleAhead();
    if (!m_conn || !PQenterPipelineMode(m_conn)) return false;
    bool whole = true;
    for (const Piped& s : statements) {
        if (s.kind == Piped::Prepare)
            whole = PQsendPrepare(m_conn, s.name.constData(), s.text.constData(), 0, nullptr);
        else if (s.kind == Piped::Execute)
            whole = PQsendQueryPrepared(m_conn, s.name.constData(), 0, nullptr, nullptr, nullptr, 0);
        else
            whole = PQsendQueryParams(m_conn, QByteArray("DEALLOCATE " + s.name).constData(), 0, nullptr, nullptr,
                                     nullptr, nullptr, 0);
        if (!whole) break;
    }
    // A connection whose answers can no longer be told apart is given up, as
    // a lost one.
    const auto giveUp = [this] {
        PQfinish(m_conn);
        m_conn = nullptr;
        setError(kOraEndOfFileOnChannel, QStringLiteral("end-of-file on communication channel"));
    };
    // What was queued is ended by the sync either way, so that the answers
    // to it can be taken in and the connection left free.
    if (!PQpipelineSync(m_conn)) {
        giveUp();
        return false;
    }
    noteSent(shown);
    // Rows come one by one when `single` takes them: asked for each
    // statement before its answer is read. A row the caller cannot take
    // (out of memory) stops the taking, but the answer is still taken in to
    // its end: the connection must be free for what comes next. The failure
    // then goes on to the caller.
    std::exception_ptr failed;
    struct Answering {
        bool& flag;
        ~Answering() { flag = false; }
    } answering{m_answering};
    m_answering = true;
    if (sent) {
        try {
            sent();
        } catch (...) {
            failed = std::current_exception();
        }
    }
    int statement = 0;
    bool next = true, synced = false;
    while (m_conn) {
        if (next && single) PQsetSingleRowMode(m_conn);
        next = false;
        if (!awaitAnswer()) break;  // no answer within the bound: the connection is closed
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            if (synced || PQstatus(m_conn) != CONNECTION_OK) break;
            ++statement;
            next = true;
            continue;
        }
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            synced = true;
            continue;  // the NULL after it leaves the pipeline idle
        }
        if (status == PGRES_SINGLE_TUPLE) {
            if (failed) {
                PQclear(r);
                continue;
            }
            try {
                (*single)(statement, r);
            } catch (...) {
                failed = std::current_exception();
            }
            continue;
        }
        all << r;
    }
    m_answering = false;
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK && !PQexitPipelineMode(m_conn)) {
        // Answers left that cannot be told apart from the next ones.
        giveUp();
        synced = false;
    }
    if (failed) {
        for (PGresult* done : std::as_const(all)) PQclear(done);
        all.clear();
        std::rethrow_exception(failed);
    }
    return synced && whole;
}

void OraDatabase::noteSent(const QByteArray& text) {
    ++m_statementsSent;
    if (m_watched) m_watched->append(QString::fromUtf8(text));
}

bool OraDatabase::awaitAnswer() {
    // What has come already is answer enough (rows read one at a time ask
    // for each).
    if (!PQisBusy(m_conn)) return true;
    const int bound = m_callBoundMs > 0 ? m_callBoundMs : m_answerBoundMs;
    QElapsedTimer waited;
    waited.start();
    while (PQisBusy(m_conn)) {
        const qint64 left = bound - waited.elapsed();
        if (left <= 0) {
            PQfinish(m_conn);
            m_conn = nullptr;
            setError(kOraEndOfFileOnChannel,
                     QStringLiteral("end-of-file on communication channel (no answer from the server within %1 s)")
                         .arg(bound / 1000.0));
            return false;
        }
        pollfd p{PQsocket(m_conn), POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && !PQconsumeInput(m_conn)) break;  // the link broke: the result tells
    }
    return true;
}

bool OraDatabase::SendAhead(const QString& sql) {
    if (m_answering || !m_conn || PQstatus(m_conn) != CONNECTION_OK || m_ahead.due || m_ahead.result || InTransaction() ||
        !m_params.isEmpty() || sql.contains(QChar(0)))
        return false;
    bool isCall = false;
    QVector<QByteArray> tables;
    const QByteArray text = TranslateSql(sql, &isCall, 1, &tables).toUtf8();
    if (isCall || !tables.isEmpty()) return false;
    // As CreateDynaset sends it: one statement, its answer in text.
    if (!PQsendQueryParams(m_conn, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)) return false;
    noteSent(text);
    m_ahead.sql = sql;
    m_ahead.due = true;
    return true;
}

void OraDatabase::settleAhead() {
    if (!m_ahead.due) return;
    m_ahead.due = false;
    if (!m_conn || !awaitAnswer()) {
        dropAhead();
        return;
    }
    while (PGresult* r = PQgetResult(m_conn)) {
        if (m_ahead.result) PQclear(m_ahead.result);
        m_ahead.result = r;
    }
}

void OraDatabase::dropAhead() {
    if (m_ahead.due && m_conn) {
        // Its answer is still on its way: taken in and thrown away, so that
        // the connection is free for what comes next.
        m_ahead.due = false;
        if (awaitAnswer())
            while (PGresult* r = PQgetResult(m_conn)) PQclear(r);
    }
    if (m_ahead.result) PQclear(m_ahead.result);
    m_ahead = Ahead();
}

bool OraDatabase::command(const char* sql) {
    PGresult* r = exchange(QByteArray(sql), nullptr);
    if (!r) {
        if (m_conn || m_lastErrNo != kOraEndOfFileOnChannel) setErrorFromResult(nullptr, QString::fromUtf8(sql), m_conn != nullptr);
        return false;
    }
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok) setErrorFromResult(r, QString::fromUtf8(sql), true);
    PQclear(r);
    return ok;
}

void OraDatabase::setErrorFromResult(PGresult* res, const QString& sql, bool wasConnected) {
    // A call refused while an answer is being taken in keeps its own error.
    if (!connectionFree()) return;
    const QString state = sqlState(res);
    QString primary = diag(res, PG_DIAG_MESSAGE_PRIMARY);
    if (primary.isEmpty()) primary = QString::fromUtf8(m_conn ? PQerrorMessage(m_conn) : "").trimmed();
    const QString schema = diag(res, PG_DIAG_SCHEMA_NAME).toUpper();
    const QString constraint = diag(res, PG_DIAG_CONSTRAINT_NAME).toUpper();
    const QString qualified = QLatin1Char('(') + (schema.isEmpty() ? QString() : schema + QLatin1Char('.')) + constraint + QLatin1Char(')');

    if (!wasConnected) {
        setError(kOraNotConnected, QStringLiteral("not connected to the database"));
        return;
    }
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK || state.startsWith(QStringLiteral("08")) ||
        state == QStringLiteral("57P01") || state == QStringLiteral("57P02") || state == QStringLiteral("57P03")) {
        setError(kOraEndOfFileOnChannel, QStringLiteral("end-of-file on communication channel (%1)").arg(primary));
        return;
    }
    if (state == QStringLiteral("23505")) {
        setError(kOraUniqueViolated, QStringLiteral("unique constraint %1 violated").arg(qualified));
    } else if (state == QStringLiteral("23503")) {
        // One SQLSTATE for both directions: the message tells them apart (a
        // server speaking another language: the statement's verb does).
        bool child;
        if (primary.startsWith(QStringLiteral("update or delete"))) child = true;
        else if (primary.startsWith(QStringLiteral("insert or update"))) child = false;
        else child = firstWord(sql) == QStringLiteral("delete");
        if (child)
            setError(kOraChildRecordFound, QStringLiteral("integrity constraint %1 violated - child record found").arg(qualified));
        else
            setError(kOraParentKeyNotFound, QStringLiteral("integrity constraint %1 violated - parent key not found").arg(qualified));
    } else if (state == QStringLiteral("23514")) {
        setError(kOraCheckViolated, QStringLiteral("check constraint %1 violated").arg(qualified));
    } else if (state == QStringLiteral("23502")) {
        const QString table = diag(res, PG_DIAG_TABLE_NAME).toUpper();
        const QString column = diag(res, PG_DIAG_COLUMN_NAME).toUpper();
        setError(kOraCannotInsertNull, QStringLiteral("cannot insert NULL into (%1.%2.%3)").arg(schema, table, column));
    } else if (state == QStringLiteral("55P03")) {
        setError(kOraResourceBusy, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired (%1)").arg(primary));
    } else if (state == QStringLiteral("40P01")) {
        setError(kOraDeadlock, QStringLiteral("deadlock detected while waiting for resource (%1)").arg(primary));
    } else if (state == QStringLiteral("22001")) {
        setError(kOraValueTooLarge, primary);
    } else if (state == QStringLiteral("22P02")) {
        setError(kOraInvalidNumber, QStringLiteral("invalid number (%1)").arg(primary));
    } else if (state == QStringLiteral("42P01")) {
        setError(kOraUnknownTable, QStringLiteral("table or view does not exist (%1)").arg(primary));
    } else if (state == QStringLiteral("42703")) {
        setError(kOraUnknownColumn, QStringLiteral("invalid identifier (%1)").arg(primary));
    } else if (state == QStringLiteral("28P01") || state == QStringLiteral("28000")) {
        setError(kOraBadLogin, QStringLiteral("invalid username/password; logon denied (%1)").arg(primary));
    } else {
        setError(kOraOtherError, primary);
    }
}

QString OraDatabase::TranslateSql(const QString& sql, bool* isCall) const {
    return TranslateSql(sql, isCall, 1, nullptr);
}

namespace {
// A text array in the server's array input form: every element quoted, with
// its quotes and backslashes escaped.
QByteArray arrayLiteral(const QStringList& items) {
    QByteArray out("{");
    for (int i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (char c : items[i].toUtf8()) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}
}  // namespace

QString OraTextArray(const QStringList& items) { return QString::fromUtf8(arrayLiteral(items)); }

QString OraDatabase::TranslateSql(const QString& sql, bool* isCall, int firstBind, QVector<QByteArray>* tables) const {
    bool call = false;
    QString text = translateCall(sql, &call);
    if (isCall) *isCall = call;
    if (call && !m_params.isEmpty()) {
        const QVector<Token> t = scanSql(text);
        QString out;
        int copied = 0;
        for (const Token& k : t) {
            if (k.kind != TokKind::Bind) continue;
            const QString name = text.mid(k.start + 1, k.end - k.start - 1);
            const Param* p = nullptr;
            for (const Param& q : m_params)
                if (q.name.compare(name, Qt::CaseInsensitive) == 0) p = &q;
            if (!p) continue;
            QString lit;
            const char* type = p->serverType == kOraTypeNumber ? "numeric" : "varchar";
            if (p->kind == kOraParamInputTable) {
                const int number = firstBind + (tables ? static_cast<int>(tables->size()) : 0);
                if (tables) tables->append(arrayLiteral(p->value.toStringList()));
                lit = QStringLiteral("CAST($%1 AS %2[])").arg(number).arg(QLatin1String(type));
            } else if (p->kind == kOraParamOutput || !p->value.isValid() || p->value.isNull())
                lit = QStringLiteral("CAST(NULL AS %1)").arg(QLatin1String(type));
            else
                lit = QStringLiteral("CAST(%1 AS %2)").arg(quoteLiteral(p->value.toString()), QLatin1String(type));
            out += QStringView(text).mid(copied, k.start - copied);
            out += lit;
            copied = k.end;
        }
        if (copied > 0) {
            out += QStringView(text).mid(copied);
            text = out;
        }
    }
    return OraEmptyLiteralsToNull(text);
}

PGresult* OraDatabase::run(const QString& sql, bool* isCall, const QStringList* values) {
    LastServerErrReset();
    m_rowsAffected = 0;
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        setErrorFromResult(nullptr, sql, false);
        return nullptr;
    }
    if (sql.contains(QChar(0))) {
        setError(911, QStringLiteral("invalid character"));
        return nullptr;
    }
    QVector<QByteArray> tables;
    const QByteArray text =
        TranslateSql(sql, isCall, values ? static_cast<int>(values->size()) + 1 : 1, &tables).toUtf8();
    const bool inTrans = InTransaction();
    if (inTrans && !command("savepoint quorin_stmt")) return nullptr;
    // One statement per call (the extended protocol refuses a second one).
    QVector<QByteArray> bound;
    if (values) {
        for (const QString& v : *values) bound << (v.isEmpty() ? QByteArray() : v.toUtf8());
    }
    bound += tables;
    PGresult* res = exchange(text, &bound);
    if (!res && !m_conn) return nullptr;  // no answer: the connection is gone
    const ExecStatusType st = PQresultStatus(res);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
        if (inTrans) command("release savepoint quorin_stmt");
        return res;
    }
    setErrorFromResult(res, sql, true);
    PQclear(res);
    if (inTrans && m_conn && PQstatus(m_conn) == CONNECTION_OK) {
        // Undo the failed statement alone; keep the error it caused.
        const QString text0 = m_lastErrText;
        const long no0 = m_lastErrNo;
        command("rollback to savepoint quorin_stmt");
        command("release savepoint quorin_stmt");
        m_lastErrText = text0;
        m_lastErrNo = no0;
    }
    return nullptr;
}

std::unique_ptr<OraDynaset> OraDatabase::CreateDynaset(const QString& sql, int) {
    return CreateDynaset(sql, QStringList());
}

std::unique_ptr<OraDynaset> OraDatabase::CreateDynaset(const QString& sql, const QStringList& values) {
    if (values.isEmpty() && (m_ahead.due || m_ahead.result) && m_ahead.sql == sql) {
        // Sent ahead: its rows, when it ran; else it runs again below and
        // reports what went wrong as any select.
        settleAhead();
        PGresult* res = std::exchange(m_ahead.result, nullptr);
        dropAhead();
        if (res && PQresultStatus(res) == PGRES_TUPLES_OK) {
            LastServerErrReset();
            m_rowsAffected = 0;
            return dynasetOf(res);
        }
        if (res) PQclear(res);
    }
    bool isCall = false;
    PGresult* res = run(sql, &isCall, values.isEmpty() ? nullptr : &values);
    if (!res) return nullptr;
    return dynasetOf(res);
}

void OraDatabase::keepPreparedOfThisConnection() {
    if (m_preparedConnection == m_connection) return;
    m_prepared.clear();
    m_preparedOrder.clear();
    m_preparedConnection = m_connection;
}

QStringList OraDatabase::PreparedSelectNames() const {
    QStringList names;
    if (m_preparedConnection != m_connection) return names;
    for (const QByteArray& name : m_prepared) names << QString::fromLatin1(name);
    return names;
}

void OraDatabase::dropForgottenPrepared() {
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) return;
    // Which of them the server still has is not known here (a failed
    // exchange stops part way): it drops those it has, on its side. The
    // names are this client's own, never outside text.
    QByteArray kept;
    for (const QByteArray& name : std::as_const(m_prepared)) kept += (kept.isEmpty() ? "'" : ",'") + name + "'";
    const QByteArray text =
        "DO $quorin$ DECLARE n text; BEGIN FOR n IN SELECT name FROM pg_prepared_statements"
        " WHERE name LIKE 'quorin\\_select\\_%'" +
        (kept.isEmpty() ? QByteArray() : " AND name NOT IN (" + kept + ")") +
        " LOOP EXECUTE 'DEALLOCATE ' || quote_ident(n); END LOOP; END $quorin$";
    // Its own failure changes nothing the caller reports.
    if (PGresult* res = exchange(text, nullptr)) PQclear(res);
}

std::unique_ptr<OraDynaset> OraDatabase::CreateDynasetKept(const QString& sql, const QStringList& values) {
    if (InTransaction() || !m_params.isEmpty() || sql.contains(QChar(0))) return CreateDynaset(sql, values);
    bool isCall = false;
    QVector<QByteArray> tables;
    const QByteArray text = TranslateSql(sql, &isCall, static_cast<int>(values.size()) + 1, &tables).toUtf8();
    if (isCall || !tables.isEmpty()) return CreateDynaset(sql, values);
    LastServerErrReset();
    m_rowsAffected = 0;
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        setErrorFromResult(nullptr, sql, false);
        return nullptr;
    }
    keepPreparedOfThisConnection();
    QVector<QByteArray> bound;
    for (const QString& v : values) bound << (v.isEmpty() ? QByteArray() : v.toUtf8());
    // A select prepared before that the server no longer knows or can run
    // on its plan is prepared afresh, once.
    for (int attempt = 0;; ++attempt) {
        QByteArray name = m_prepared.value(text);
        if (name.isEmpty()) {
            name = "quorin_select_" + QByteArray::number(++m_preparedNames);
            // Prepared as the statement CreateDynaset sends (its values'
            // types found the same way), under a name of its own.
            QByteArray evicted;
            while (m_preparedOrder.size() >= kPreparedMax)
                evicted += "DEALLOCATE " + m_prepared.take(m_preparedOrder.takeFirst()) + ";\n";
            if (!evicted.isEmpty()) {
                PGresult* gone = exchange(evicted, nullptr);
                if (!m_conn) {
                    if (gone) PQclear(gone);
                    return nullptr;
                }
                // One the server no longer had stops the rest of them.
                if (PQresultStatus(gone) != PGRES_COMMAND_OK) dropForgottenPrepared();
                PQclear(gone);
            }
            PGresult* res = exchange(text, nullptr, nullptr, Send::Prepare, name);
            if (!res && !m_conn) return nullptr;  // no answer: the connection is gone
            if (PQresultStatus(res) != PGRES_COMMAND_OK) {
                setErrorFromResult(res, sql, true);
                PQclear(res);
                return nullptr;
            }
            PQclear(res);
            m_prepared.insert(text, name);
        } else {
            m_preparedOrder.removeOne(text);
        }
        m_preparedOrder << text;
        PGresult* res = exchange(QByteArray(), &bound, nullptr, Send::Prepared, name);
        if (!res && !m_conn) return nullptr;
        if (PQresultStatus(res) == PGRES_TUPLES_OK) return dynasetOf(res);
        const QByteArray state = res ? QByteArray(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QByteArray();
        if (state == "26000" || state == "0A000") {
            // Prepared again under a new name (a name is never used twice);
            // the old one goes on the server too.
            m_prepared.remove(text);
            m_preparedOrder.removeOne(text);
            if (state == "0A000") dropForgottenPrepared();
            if (attempt == 0) {
                PQclear(res);
                continue;
            }
        }
        setErrorFromResult(res, sql, true);
        PQclear(res);
        return nullptr;
    }
}

std::vector<std::unique_ptr<OraDynaset>> OraDatabase::CreateDynasets(const QStringList& sqls, OraRowSink* rows) {
    std::vector<std::unique_ptr<OraDynaset>> sets;
    const auto oneByOne = [&]() {
        // Their rows come whole, after what the taker does first.
        if (rows) rows->Sent();
        sets.clear();
        for (const QString& sql : sqls) {
            std::unique_ptr<OraDynaset> set = CreateDynaset(sql, QStringList());
            if (!set) {
                sets.clear();
                break;
            }
            sets.push_back(std::move(set));
        }
        return std::move(sets);
    };
    // A failed statement inside a transaction is undone alone (a savepoint
    // around each), which one exchange cannot do.
    if (InTransaction()) return oneByOne();
    LastServerErrReset();
    m_rowsAffected = 0;
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        setErrorFromResult(nullptr, sqls.value(0), false);
        return sets;
    }
    keepPreparedOfThisConnection();
    QVector<QByteArray> texts;
    for (const QString& sql : sqls) {
        if (sql.contains(QChar(0))) {
            setError(911, QStringLiteral("invalid character"));
            return sets;
        }
        bool isCall = false;
        QVector<QByteArray> tables;
        texts << TranslateSql(sql, &isCall, 1, &tables).toUtf8();
        if (isCall || !tables.isEmpty()) return oneByOne();
    }
    // A select prepared before that the server no longer knows (its session
    // reset) or no longer can run on its plan (a table changed under it) is
    // prepared afresh, once.
    for (int attempt = 0;; ++attempt) {
        bool stale = false;
        sets = exchangeSelects(sqls, texts, &stale, rows);
        if (sets.size() == static_cast<std::size_t>(sqls.size())) return sets;
        if (stale) {
            m_prepared.clear();
            m_preparedOrder.clear();
        }
        // What the failed exchange prepared, or the selects forgotten as
        // stale, go on the server too.
        dropForgottenPrepared();
        if (!stale || attempt > 0) return sets;
    }
}

std::vector<std::unique_ptr<OraDynaset>> OraDatabase::exchangeSelects(const QStringList& sqls,
                                                                      const QVector<QByteArray>& texts, bool* stale,
                                                                      OraRowSink* rows) {
    std::vector<std::unique_ptr<OraDynaset>> sets;
    // The exchange: a PREPARE for a text not yet prepared, an EXECUTE for
    // every select. For each statement, the select it belongs to (`owner`)
    // and whether it gives that select's rows; `text` is what it shows as
    // sent.
    QVector<Piped> statements;
    QByteArray text;
    QVector<int> owner;
    QVector<bool> givesRows;
    for (int k = 0; k < texts.size(); ++k) {
        const QByteArray& one = texts[k];
        QByteArray name = m_prepared.value(one);
        if (name.isEmpty()) {
            name = "quorin_select_" + QByteArray::number(++m_preparedNames);
            statements << Piped{Piped::Prepare, name, one};
            text += "PREPARE " + name + " AS\n" + one + "\n;\n";
            owner << k;
            givesRows << false;
            m_prepared.insert(one, name);
        } else {
            m_preparedOrder.removeOne(one);
        }
        m_preparedOrder << one;
        statements << Piped{Piped::Execute, name, {}};
        text += "EXECUTE " + name + "\n;\n";
        owner << k;
        givesRows << true;
    }
    // The least recently used go (never one of these selects: they are the
    // most recent).
    while (m_preparedOrder.size() > kPreparedMax) {
        const QByteArray old = m_preparedOrder.takeFirst();
        const QByteArray name = m_prepared.take(old);
        statements.prepend(Piped{Piped::Deallocate, name, {}});
        text.prepend("DEALLOCATE " + name + ";\n");
        owner.prepend(0);
        givesRows.prepend(false);
    }
    QVector<PGresult*> results;
    if (rows) {
        // Each select's rows go to `rows` as they come, read through the
        // select's fields (taken from its first row).
        rows->Restart();
        QVector<QVector<OraField>> fields(sqls.size());
        // A select with a field of a type not met before keeps its rows
        // until the exchange is over: what the type is built on is asked of
        // the server, which cannot be asked in the middle of an answer.
        QVector<QVector<PGresult*>> held(sqls.size());
        const SingleRows single = [&](int statement, PGresult* row) {
            if (statement >= givesRows.size() || !givesRows[statement]) {
                PQclear(row);
                return;
            }
            const int select = owner[statement];
            if (fields[select].isEmpty() && held[select].isEmpty()) {
                if (!typesKnown(row)) {
                    held[select] << row;
                    return;
                }
                fields[select] = fieldsOf(row);
            }
            if (!held[select].isEmpty()) {
                held[select] << row;
                return;
            }
            const OraDynaset one(row, fields[select]);  // clears the row when it goes
            rows->Row(select, one);
        };
        try {
            pipeline(statements, text, results, &single, [rows] { rows->Sent(); });
        } catch (...) {
            for (const QVector<PGresult*>& rowsOf : std::as_const(held))
                for (PGresult* row : rowsOf) PQclear(row);
            throw;
        }
        const bool whole = results.size() >= owner.size() && m_conn;
        for (int select = 0; select < held.size(); ++select) {
            if (held[select].isEmpty()) continue;
            const QVector<OraField> late = whole ? fieldsOf(held[select].first()) : QVector<OraField>();
            for (PGresult* row : std::as_const(held[select])) {
                const OraDynaset one(row, late);
                if (whole) rows->Row(select, one);
            }
        }
    } else {
        pipeline(statements, text, results, nullptr);
    }
    // A failure: its error (unless the exchange itself lost the connection
    // and said so), the results not yet handed over cleared. Whether the
    // server kept what this exchange prepared is not known: these texts are
    // prepared again, under new names, when they come (a name is never used
    // twice).
    const auto failed = [&](PGresult* res, int select, int from) {
        const QByteArray state = res ? QByteArray(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QByteArray();
        *stale = state == "26000" || state == "0A000";
        if (res || m_conn) setErrorFromResult(res, sqls.value(select), true);
        for (const QByteArray& one : texts) {
            m_prepared.remove(one);
            m_preparedOrder.removeOne(one);
        }
        for (int r = from; r < results.size(); ++r) PQclear(results[r]);
        sets.clear();
        return std::move(sets);
    };
    for (int r = 0; r < owner.size(); ++r) {
        if (r >= results.size()) return failed(nullptr, owner[r], results.size());
        PGresult* res = results[r];
        const ExecStatusType st = PQresultStatus(res);
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) return failed(res, owner[r], r);
        if (givesRows[r]) {
            sets.push_back(dynasetOf(res));
        } else {
            PQclear(res);
        }
    }
    for (int r = owner.size(); r < results.size(); ++r) PQclear(results[r]);
    return sets;
}

std::unique_ptr<OraDynaset> OraDatabase::dynasetOf(PGresult* res) {
    return std::unique_ptr<OraDynaset>(new OraDynaset(res, fieldsOf(res)));
}

QVector<OraField> OraDatabase::fieldsOf(const PGresult* res) {
    const int nf = PQnfields(res);
    QVector<OraField> fields(nf);
    for (int i = 0; i < nf; ++i) {
        OraField& f = fields[i];
        f.Name = QString::fromUtf8(PQfname(res, i)).toUpper();
        f.PgType = PQftype(res, i);
        f.Type = typeCode(f.PgType);
        const int mod = PQfmod(res, i);
        if (f.Type == kOraTypeText) f.Size = mod >= 4 ? mod - 4 : 0;
        else if (f.PgType == kOidNumeric) f.Size = mod >= 4 ? ((mod - 4) >> 16) & 0xffff : 0;
    }
    return fields;
}

bool OraDatabase::ExecuteSQL(const QString& sql, const QStringList& values) {
    PGresult* res = run(sql, nullptr, &values);
    if (!res) return false;
    const char* tuples = PQcmdTuples(res);
    m_rowsAffected = (tuples && *tuples) ? QByteArray(tuples).toLongLong() : 0;
    PQclear(res);
    return true;
}

bool OraDatabase::ExecuteSQL(const QString& sql) {
    bool isCall = false;
    PGresult* res = run(sql, &isCall);
    if (!res) return false;
    const char* tuples = PQcmdTuples(res);
    m_rowsAffected = (tuples && *tuples) ? QByteArray(tuples).toLongLong() : 0;
    // A call hands its output parameters back as its result row.
    if (isCall && PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0) {
        int nextColumn = 0;
        const int nf = PQnfields(res);
        for (Param& p : m_params) {
            if (p.kind == kOraParamInput) continue;
            if (!sql.contains(QLatin1Char(':') + p.name, Qt::CaseInsensitive)) continue;
            int col = PQfnumber(res, p.name.toLower().toUtf8().constData());
            if (col < 0) col = nextColumn;
            if (col < nf) {
                p.value = PQgetisnull(res, 0, col) ? QVariant(QString())
                                                  : QVariant(QString::fromUtf8(PQgetvalue(res, 0, col)));
            }
            nextColumn = col + 1;
        }
    }
    PQclear(res);
    return true;
}

void OraDatabase::AddParameter(const QString& name, const QVariant& value, int kind, int serverType) {
    RemoveParameter(name);
    m_params.append({name, value, kind, serverType});
}

void OraDatabase::RemoveParameter(const QString& name) {
    for (int i = static_cast<int>(m_params.size()) - 1; i >= 0; --i)
        if (m_params[i].name.compare(name, Qt::CaseInsensitive) == 0) m_params.removeAt(i);
}

QVariant OraDatabase::ParameterValue(const QString& name) const {
    for (const Param& p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return p.value;
    return QVariant();
}

bool OraDatabase::InTransaction() const {
    // A select sent ahead was sent outside any transaction, and nothing has
    // gone to the server since (it would have taken the answer in first).
    if (!m_conn || m_ahead.due) return false;
    const PGTransactionStatusType st = PQtransactionStatus(m_conn);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

namespace {
bool savepointName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain.match(name).hasMatch();
}
}  // namespace

bool OraDatabase::Savepoint(const QString& name) {
    if (!savepointName(name) || !InTransaction()) return false;
    return command(("savepoint " + name).toLatin1().constData());
}

bool OraDatabase::RollbackToSavepoint(const QString& name) {
    if (!savepointName(name) || !InTransaction()) return false;
    return command(("rollback to savepoint " + name).toLatin1().constData());
}

bool OraDatabase::ReleaseSavepoint(const QString& name) {
    if (!savepointName(name) || !InTransaction()) return false;
    return command(("release savepoint " + name).toLatin1().constData());
}

bool OraDatabase::BeginTrans() {
    LastServerErrReset();
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        setErrorFromResult(nullptr, QString(), false);
        return false;
    }
    if (InTransaction()) return true;
    dropAhead();
    return command("begin");
}

bool OraDatabase::CommitTrans() {
    LastServerErrReset();
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        setErrorFromResult(nullptr, QString(), false);
        return false;
    }
    PGresult* r = exchange(QByteArrayLiteral("commit"), nullptr);
    if (!r) {
        if (m_conn) setErrorFromResult(nullptr, QStringLiteral("commit"), true);
        return false;
    }
    const ExecStatusType st = PQresultStatus(r);
    bool ok = st == PGRES_COMMAND_OK;
    if (!ok) {
        setErrorFromResult(r, QStringLiteral("commit"), true);
    } else if (std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0) {
        // A transaction that had already failed ends in a rollback although
        // the server answers the COMMIT without an error.
        ok = false;
        setError(kOraTransactionRolledBack, QStringLiteral("transaction rolled back"));
    }
    PQclear(r);
    return ok;
}

bool OraDatabase::Rollback() {
    LastServerErrReset();
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        setErrorFromResult(nullptr, QString(), false);
        return false;
    }
    return command("rollback");
}

namespace {
// Built-in types: their codes are known without asking the server.
bool builtInType(unsigned int oid) { return oid != 0 && oid < 10000; }
}  // namespace

bool OraDatabase::typesKnown(const PGresult* res) const {
    for (int i = 0, n = PQnfields(res); i < n; ++i) {
        const unsigned int oid = PQftype(res, i);
        if (!builtInType(oid) && !m_typeCodes.contains(oid)) return false;
    }
    return true;
}

int OraDatabase::typeCode(unsigned int oid) {
    switch (oid) {
    case kOidText: case kOidVarchar: case kOidBpchar: case kOidName: case kOidChar:
        return kOraTypeText;
    case kOidInt2: case kOidInt4:
        return kOraTypeInteger;
    case kOidInt8:
        return kOraTypeLong;
    case kOidNumeric: case kOidFloat4: case kOidFloat8:
        return kOraTypeDouble;
    default:
        break;
    }
    if (builtInType(oid)) {
        // Built-in types not listed above (dates, booleans, bytes ...) are not read.
        return kOraTypeNone;
    }
    if (!m_typeCodes.contains(oid)) loadTypeInfo(oid);
    return m_typeCodes.value(oid, kOraTypeNone);
}

void OraDatabase::loadTypeInfo(unsigned int oid) {
    // Types of extensions (orafce's varchar2) and domains: judged by what
    // they are built on.
    m_typeCodes.insert(oid, kOraTypeNone);
    if (!m_conn) return;
    const QByteArray q = "select typtype, typbasetype, typcategory from pg_catalog.pg_type where oid = " +
                         QByteArray::number(oid);
    PGresult* r = exchange(q, nullptr);
    if (!r) return;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        const char typtype = *PQgetvalue(r, 0, 0);
        const unsigned int base = QByteArray(PQgetvalue(r, 0, 1)).toUInt();
        const char category = *PQgetvalue(r, 0, 2);
        if (typtype == 'd' && base != 0) m_typeCodes.insert(oid, typeCode(base));
        else if (category == 'S') m_typeCodes.insert(oid, kOraTypeText);
    }
    PQclear(r);
}

// ---------------------------------------------------------------------------

OraSession::OraSession() = default;
OraSession::~OraSession() = default;

std::unique_ptr<OraDatabase> OraSession::OpenDatabase(const QString& connect, const QString& user,
                                                      const QString& password, QString* errorText,
                                                      long* errorNo) {
    auto db = std::make_unique<OraDatabase>();
    if (!db->Open(connect, user, password)) {
        if (errorText) *errorText = db->LastServerErrText();
        if (errorNo) *errorNo = db->LastServerErrNo();
        return nullptr;
    }
    m_db = db.get();
    return db;
}

bool OraSession::BeginTrans() { return m_db && m_db->BeginTrans(); }
bool OraSession::CommitTrans() { return m_db && m_db->CommitTrans(); }
bool OraSession::Rollback() { return m_db && m_db->Rollback(); }

void OraSetAnswerBound(int seconds) { s_answerBound = seconds > 0 ? seconds : kOraDefaultAnswerBound; }
int OraAnswerBound() { return s_answerBound; }
