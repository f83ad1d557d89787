/*
 * Sets up and tears down the PostgreSQL side of the tests and gives them a second way into it.
 * CreateTestDatabase copies each suite's database from a template built once per set of server
 * files; DropTestDatabase removes it. ExecSql and QuerySql reach that database through a kept-open
 * side session, apart from the client's own connection. The clock helpers swap the server's date
 * procedure for one that fails from a chosen read on, and ForEachClockRead walks a scenario
 * through every read. DatabaseSuite, ProgramFolderSuite and TempProgramFolder tie this to each
 * test's start and end, together with ResetSharedState.
 */
#include "testsupport.h"

#include "gbk.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "LibDb.h"
#include "LibEnv.h"

#include <atomic>
#include <limits>
#include <memory>

QString DatabaseSuite::s_connInfo;

namespace {

// Lets unique_ptr end a libpq connection with PQfinish, so every path out of a block closes it.
struct PgDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using PgConn = std::unique_ptr<PGconn, PgDeleter>;

PgConn connect(const QString& connInfo) {
    PgConn c(PQconnectdb(connInfo.toUtf8().constData()));
    // A failed connection is reported but still returned; statements on it then fail and report in
    // turn.
    if (PQstatus(c.get()) != CONNECTION_OK) {
        ADD_FAILURE() << "cannot connect to " << connInfo.toStdString() << ": " << PQerrorMessage(c.get());
    }
    PQsetClientEncoding(c.get(), "UTF8");
    return c;
}

// Returns true for a command or a row-returning result; with several statements in one string,
// libpq reports only the last result's status.
bool exec(PGconn* c, const QByteArray& sql, QString* error = nullptr) {
    PGresult* r = PQexec(c, sql.constData());
    ExecStatusType st = PQresultStatus(r);
    bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok && error) *error = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// The second session of ExecSql and QuerySql, one per database string and
// kept open: opening a server session costs far more than most statements a
// test runs through it, and a test that compares what another desk sees runs
// dozens. After every statement the session is put back as a fresh one would
// be (an open transaction rolled back, settings, locks and temporary tables
// discarded), so what one call leaves never reaches the next. A session the
// server ended (its database dropped) is opened anew.
PGconn* sideSession(const QString& connInfo, bool reopen = false) {
    // Keyed by the exact connection string, so two strings for the same database get two sessions;
    // the sessions stay open for the whole process.
    static QHash<QString, PGconn*> sessions;
    PGconn*& c = sessions[connInfo];
    if (c && (reopen || PQstatus(c) != CONNECTION_OK)) {
        PQfinish(c);
        c = nullptr;
    }
    if (!c) {
        // The encoding goes into the connection string itself, so text is UTF-8 from the first
        // statement on.
        c = PQconnectdb((connInfo + QStringLiteral(" client_encoding=UTF8")).toUtf8().constData());
        if (PQstatus(c) != CONNECTION_OK) {
            ADD_FAILURE() << "cannot connect to " << connInfo.toStdString() << ": " << PQerrorMessage(c);
            PQfinish(c);
            c = nullptr;
        }
    }
    return c;
}

// Runs a statement on the side session of the database; the result (nullptr
// when there is no session).
PGresult* sideExec(const QString& connInfo, const QString& sql) {
    PGconn* c = sideSession(connInfo);
    if (!c) return nullptr;
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    // A session ended between calls shows as a broken status after the statement; the statement is
    // sent once more on a new session.
    if (PQstatus(c) != CONNECTION_OK) {
        // Ended by the server between two calls: once more on a new session.
        PQclear(r);
        c = sideSession(connInfo, true);
        if (!c) return nullptr;
        r = PQexec(c, sql.toUtf8().constData());
    }
    // Roll back first: discard all cannot run inside a transaction block.
    if (PQtransactionStatus(c) != PQTRANS_IDLE) PQclear(PQexec(c, "rollback"));
    PQclear(PQexec(c, "discard all"));
    return r;
}

QStringList serverFiles() {
    QDir dir(TestSourceDir() + QStringLiteral("/server"));
    QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString& f : files) f = dir.filePath(f);
    return files;
}

QString quoteIdent(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Set on each new database, and on the template's build session, because a database copied from a
// template does not take over the template's database-level settings.
const char* kSearchPath = "\"$user\", public, oracle";

// The template carries a digest of the server files in its name, so a
// changed schema builds a new template and an unchanged one is reused.
QString templateName() {
    // Hashes each readable file's path and contents in name order, so renaming a file also gives a
    // new name; the first 12 hex digits are kept.
    QCryptographicHash h(QCryptographicHash::Md5);
    for (const QString& f : serverFiles()) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly)) {
            h.addData(f.toUtf8());
            h.addData(file.readAll());
        }
    }
    return QStringLiteral("quorin_tpl_") + QString::fromLatin1(h.result().toHex().left(12));
}

void ensureTemplate(PGconn* admin, const QString& tpl) {
    QString check = QStringLiteral("select 1 from pg_database where datname = '%1'").arg(tpl);
    auto exists = [&] {
        PGresult* r = PQexec(admin, check.toUtf8().constData());
        bool e = PQntuples(r) > 0;
        PQclear(r);
        return e;
    };
    // Checked, then locked and checked again: several test processes may start at once, and only
    // the first one to take the lock builds; the others find the template once it is released.
    if (exists()) return;
    exec(admin, "select pg_advisory_lock(770077)");
    if (!exists()) {
        // Built under a name of its own process and renamed only when complete, so no process ever
        // copies a half-built template under its final name.
        const QString build = tpl + QStringLiteral("_b") + QString::number(getpid());
        QString err;
        exec(admin, ("drop database if exists " + quoteIdent(build)).toUtf8());
        if (!exec(admin, ("create database " + quoteIdent(build) + " template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'").toUtf8(), &err))
            ADD_FAILURE() << "create template: " << err.toStdString();
        exec(admin, QStringLiteral("alter database %1 set search_path = %2").arg(quoteIdent(build), QString::fromLatin1(kSearchPath)).toUtf8());
        bool complete = true;
        {
            QString ci = TestClusterConnInfo() + QStringLiteral(" dbname=") + build;
            PgConn c = connect(ci);
            exec(c.get(), QByteArray("set search_path = ") + kSearchPath);
            exec(c.get(), "set client_min_messages = warning");
            for (const QString& f : serverFiles()) {
                QFile file(f);
                file.open(QIODevice::ReadOnly);
                // Each file goes to the server as one string, so all its statements run in a
                // single PQexec call.
                if (!exec(c.get(), file.readAll(), &err)) {
                    ADD_FAILURE() << "server file " << f.toStdString() << ": " << err.toStdString();
                    complete = false;
                }
            }
        }
        // A template missing part of the server side is never kept: the
        // cluster outlives the run (scripts/dev-db), and the next run with
        // the same files would take it for a good one.
        if (complete)
            exec(admin, ("alter database " + quoteIdent(build) + " rename to " + quoteIdent(tpl)).toUtf8());
        else
            exec(admin, ("drop database if exists " + quoteIdent(build)).toUtf8());
    }
    exec(admin, "select pg_advisory_unlock(770077)");
}

}  // namespace

QString TestSourceDir() {
    QString dir = qEnvironmentVariable("QUORIN_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(QUORIN_SOURCE_DIR_DEFAULT) : dir;
}

QString TestClusterConnInfo() {
    QString ci = qEnvironmentVariable("QUORIN_TEST_PG");
    if (ci.isEmpty()) {
        ADD_FAILURE() << "QUORIN_TEST_PG is not set: run the tests through scripts/test, "
                         "or start a cluster with scripts/dev-db and export its connection string";
    }
    // Empty after the failure is reported; the callers go on and fail at the connection.
    return ci;
}

QString CreateTestDatabase() {
    static std::atomic<int> counter{0};
    PgConn admin = connect(TestClusterConnInfo() + QStringLiteral(" dbname=postgres"));
    const QString tpl = templateName();
    ensureTemplate(admin.get(), tpl);
    // Process id plus a counter keeps databases apart between parallel runs and between suites of
    // one run; a leftover of the same name is dropped first.
    const QString name = QStringLiteral("quorin_t%1_%2").arg(getpid()).arg(counter++);
    QString err;
    exec(admin.get(), ("drop database if exists " + quoteIdent(name)).toUtf8());
    if (!exec(admin.get(), ("create database " + quoteIdent(name) + " template " + quoteIdent(tpl)).toUtf8(), &err))
        ADD_FAILURE() << "create test database: " << err.toStdString();
    exec(admin.get(), QStringLiteral("alter database %1 set search_path = %2").arg(quoteIdent(name), QString::fromLatin1(kSearchPath)).toUtf8());
    return TestClusterConnInfo() + QStringLiteral(" dbname=") + name;
}

void DropTestDatabase(const QString& connInfo) {
    // Takes the name after the last "dbname=" up to the next blank: "host=h dbname=abc port=5"
    // gives "abc". A string with no dbname drops nothing.
    const int at = static_cast<int>(connInfo.lastIndexOf(QStringLiteral("dbname=")));
    if (at < 0) return;
    const QString name = connInfo.mid(at + 7).section(QLatin1Char(' '), 0, 0);
    PgConn admin = connect(TestClusterConnInfo() + QStringLiteral(" dbname=postgres"));
    // "with (force)" ends sessions still open on it, the side session among them; sideSession
    // reopens that one when the name is used again.
    exec(admin.get(), ("drop database if exists " + quoteIdent(name) + " with (force)").toUtf8());
}

// Returns the first column of the first row, and empty for no rows, a command, or a failed
// statement; allowFailure only keeps a failure from failing the test.
QString ExecSql(const QString& connInfo, const QString& sql, bool allowFailure) {
    PGresult* r = sideExec(connInfo, sql);
    ExecStatusType st = PQresultStatus(r);
    QString first;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        if (!allowFailure) ADD_FAILURE() << sql.toStdString() << ": " << PQresultErrorMessage(r);
    } else if (PQntuples(r) > 0 && PQnfields(r) > 0) {
        first = QString::fromUtf8(PQgetvalue(r, 0, 0));
    }
    PQclear(r);
    return first;
}

// Each row comes back as its columns joined by "|"; a statement that returns no rows counts as a
// failure here, unlike ExecSql.
QStringList QuerySql(const QString& connInfo, const QString& sql) {
    PGresult* r = sideExec(connInfo, sql);
    QStringList out;
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << PQresultErrorMessage(r);
    } else {
        for (int i = 0; i < PQntuples(r); ++i) {
            QStringList cols;
            for (int j = 0; j < PQnfields(r); ++j) cols << QString::fromUtf8(PQgetvalue(r, i, j));
            out << cols.join(QLatin1Char('|'));
        }
    }
    PQclear(r);
    return out;
}

void LoadDemoLibrary(const QString& connInfo) {
    const QDir demo(TestSourceDir() + QStringLiteral("/server/demo"));
    // Demo files run in name order through the side session, and the first unreadable one stops
    // the whole load.
    for (const QString& name : demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(demo.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "demo file " << name.toStdString() << " unreadable";
            return;
        }
        ExecSql(connInfo, QString::fromUtf8(f.readAll()));
    }
    QProcess load;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The loader built with these tests, wherever the build folder is.
    const QString loader = QCoreApplication::applicationDirPath() + QStringLiteral("/quorin-load-marc");
    // Only set when the loader sits beside the test program; otherwise the script is left to its
    // own choice.
    if (QFile::exists(loader)) env.insert(QStringLiteral("QUORIN_LOAD_MARC"), loader);
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c client_min_messages=warning"));
    load.setProcessEnvironment(env);
    load.start(QStringLiteral("bash"), {demo.filePath(QStringLiteral("load")), connInfo});
    if (!WaitFinished(load, TestWaitMs(300000)) || load.exitStatus() != QProcess::NormalExit || load.exitCode() != 0)
        ADD_FAILURE() << "server/demo/load: " << load.readAllStandardError().toStdString();
}

QStringList PendingQueueTies(const QString& connInfo) {
    // One entry for each call_no, location and relegate_no with more than one row of flag '0', as
    // "call_no@location#relegate_no (count)" with a null location shown empty; an empty list means
    // no such group.
    return QuerySql(connInfo, QStringLiteral("select call_no || '@' || coalesce(location, '') || '#' || relegate_no || "
                                             "' (' || count(*) || ')' from relegate_lst where relegate_flag = '0' "
                                             "group by call_no, location, relegate_no having count(*) > 1 order by 1"));
}

int ConnectClient(const QString& connInfo) {
    // A lock another session holds is waited for as long as a busy machine
    // may keep that session's transaction open (the client's own bound, 30 s,
    // is for a quiet desk); a connection string that sets its own wait keeps
    // it (the later setting wins).
    g_strDbName = QStringLiteral("options='-c lock_timeout=%1ms' ").arg(LongWaitMs()) + connInfo;
    g_strDbUser.clear();
    g_strDbPassword.clear();
    return LIB_DB_Connect();
}

void SetServerClock(const QString& dateTime) {
    // Set with is_local false, so it holds for the rest of the client's session, not just its
    // transaction; the side session does not see it.
    const QString sql = QStringLiteral("select set_config('quorin.now', %1, false)").arg(LIB_SqlQuote(dateTime));
    SelectResult r;
    if (LIB_DB_SelectData(sql, r) != 0) ADD_FAILURE() << "cannot set the server clock: " << g_strErrDesc.toStdString();
}

namespace {

// The clock procedure as the server files define it, kept while a test has
// replaced it.
QString s_clockDefinition;

}  // namespace

void FailServerClockFrom(const QString& connInfo, int n, ClockFailure how, int times) {
    // Saved only when empty, so a second call while the procedure is replaced never saves the
    // replacement; the saved text is kept for the whole process.
    if (s_clockDefinition.isEmpty())
        s_clockDefinition = ExecSql(connInfo, QStringLiteral("select pg_get_functiondef('sys_getserverdate'::regproc)"));
    // The count is kept in a sequence: a read inside a transaction that is
    // rolled back still counts.
    const QString failure =
        how == ClockFailure::Raise
            ? QStringLiteral("raise exception 'clock not readable'")
            // The process gets its signal at once and ends at the sleep.
            : QStringLiteral("perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(5)");
    // Reads are numbered from 1 after the restart, and reads n to n+times-1 fail: n=3, times=2
    // fails reads 3 and 4, and read 5 works. A times of 0 or less fails every read from n on.
    ExecSql(connInfo, QStringLiteral("set client_min_messages = warning; create sequence if not exists test_clock_reads;"
                                     "alter sequence test_clock_reads restart with 1;"
                                     "create or replace procedure sys_getserverdate(inout svrdate varchar) "
                                     "language plpgsql as $$ declare v_read bigint := nextval('test_clock_reads'); "
                                     "begin "
                                     "  if v_read >= %1 and v_read <= %3 then %2; end if;"
                                     "  svrdate := to_char(quorin_now(), 'YYYY-MM-DDHH24:MI:SS'); end $$")
                          .arg(n)
                          .arg(failure)
                          .arg(times > 0 ? n + times - 1 : std::numeric_limits<int>::max()));
}

void RestoreServerClock(const QString& connInfo) {
    // Does nothing while no definition was ever saved.
    if (s_clockDefinition.isEmpty()) return;
    ExecSql(connInfo, s_clockDefinition);
}

int ServerClockReads(const QString& connInfo) {
    // Right after the restart, is_called is false and last_value already reads 1, so no read at
    // all gives 0, not 1.
    return ExecSql(connInfo, QStringLiteral("select case when is_called then last_value else 0 end from test_clock_reads"))
        .toInt();
}

QString ClockRaisedText(const QString& connInfo) {
    MessageResponder* boxes = MessageResponder::current();
    // Needs a MessageResponder to catch the box; without one, the result is empty.
    if (!boxes) return QString();
    FailServerClockFrom(connInfo, 1, ClockFailure::Raise);
    boxes->clear();
    const QVariant value = LIB_GetSysValue(0);
    RestoreServerClock(connInfo);
    // The read must fail, show exactly one box and give no value; the boxes are cleared before and
    // after, so only this read's text counts.
    EXPECT_FALSE(value.isValid()) << "no date, not an empty one";
    EXPECT_EQ(boxes->count(), 1);
    const QString text = boxes->lastText();
    boxes->clear();
    return text;
}

QStringList ClockFailureTexts(ClockFailure how, const QString& raised) {
    // Other failures expect these two texts, in this order.
    if (how == ClockFailure::Raise) return {raised};
    return {QStringLiteral("网络非正常中断，重新连接数据库？"), QStringLiteral("数据库连接成功！")};
}

void ForEachClockRead(const QString& connInfo, ClockFailure how, const std::function<void()>& run,
                      const std::function<void(int)>& failed, const std::function<void()>& healthy, int maxReads) {
    // Fails read k, one k per pass. With a run that reads the clock twice: k=1 and k=2 call
    // failed; at k=3 only 2 reads came, so healthy runs and the walk stops.
    for (int k = 1; k <= maxReads; ++k) {
        SCOPED_TRACE(testing::Message() << "clock read " << k << (how == ClockFailure::Raise ? " raises" : " ends the session"));
        FailServerClockFrom(connInfo, k, how);
        run();
        const int reads = ServerClockReads(connInfo);
        RestoreServerClock(connInfo);
        if (reads < k) {
            // The k-th read never came: this run saw a working clock.
            healthy();
            return;
        }
        failed(k);
        // Stops once a fatal assertion has fired in failed, so later reads are not tried on a
        // broken state.
        if (testing::Test::HasFatalFailure()) return;
    }
    ADD_FAILURE() << "more than " << maxReads << " clock reads";
}

// One database per suite, shared by its tests; each test's SetUp resets the client-side state but
// not the data.
void DatabaseSuite::SetUpTestSuite() { s_connInfo = CreateTestDatabase(); }

void DatabaseSuite::TearDownTestSuite() {
    // The reset comes first: it disconnects the client and clears the connection globals, so
    // nothing is left pointing at the dropped database.
    ResetSharedState();
    DropTestDatabase(s_connInfo);
    s_connInfo.clear();
}

void DatabaseSuite::SetUp() {
    ResetSharedState();
    // Each test gets a new MessageResponder, deleted in TearDown, so boxes from one test never
    // reach the next.
    boxes = new MessageResponder;
}

void DatabaseSuite::TearDown() {
    delete boxes;
    boxes = nullptr;
}

TempProgramFolder::TempProgramFolder() {
    static std::atomic<int> counter{0};
    // Process id plus counter, as for the databases; a leftover folder of the same name is removed
    // first.
    m_path = QDir::tempPath() + QStringLiteral("/quorin_home_%1_%2").arg(getpid()).arg(counter++);
    QDir(m_path).removeRecursively();
    QDir().mkpath(m_path);
    // Ship the configuration tree the program folder carries.
    const QString cfg = TestSourceDir() + QStringLiteral("/server/CFG");
    QDirIterator it(cfg, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // The path below server/CFG is kept: server/CFG/a/b.ini becomes <folder>/CFG/a/b.ini.
        const QString dst = m_path + QStringLiteral("/CFG") + src.mid(cfg.size());
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QFile::copy(src, dst);
    }
    // Whether the variable was set at all is kept apart from its value, so the destructor can tell
    // an empty value from no value and restore either one.
    m_hadHome = qEnvironmentVariableIsSet("QUORIN_HOME");
    m_oldHome = qgetenv("QUORIN_HOME");
    qputenv("QUORIN_HOME", m_path.toLocal8Bit());
}

TempProgramFolder::~TempProgramFolder() {
    if (m_hadHome) qputenv("QUORIN_HOME", m_oldHome);
    else qunsetenv("QUORIN_HOME");
    QDir(m_path).removeRecursively();
}

SelectResult MakeSelectResult(const QStringList& fields, const QList<QVariantList>& rows) {
    // Row 0 holds each field's name upper-cased, row 1 the value 10 for each field, and data
    // starts at row 2; setData takes the column first. Fields {"id"} and rows {{7}} give "ID", 10,
    // 7 down column 0. Cells past a row's end are left unset.
    SelectResult r(static_cast<int>(rows.size()), static_cast<int>(fields.size()));
    for (int f = 0; f < fields.size(); ++f) {
        r.setData(f, 0, fields[f].toUpper());
        r.setData(f, 1, 10);
    }
    for (int i = 0; i < rows.size(); ++i)
        for (int f = 0; f < fields.size() && f < rows[i].size(); ++f) r.setData(f, i + 2, rows[i][f]);
    return r;
}

QStringList LogTexts(const TempProgramFolder& home) {
    QStringList texts;
    QDir log(home.path() + QStringLiteral("/LOG"));
    for (const QString& name : log.entryList({QStringLiteral("*_Log.log")}, QDir::Files, QDir::Name)) {
        QFile f(log.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        // Keeps the text after the first ";" of each line, decoded from GBK; a trailing carriage
        // return is dropped first, and lines without ";" are skipped.
        for (QByteArray line : f.readAll().split('\n')) {
            if (line.endsWith('\r')) line.chop(1);
            const int semicolon = static_cast<int>(line.indexOf(';'));
            if (semicolon >= 0) texts << GbkToString(line.mid(semicolon + 1));
        }
    }
    return texts;
}

// Gives each character's code as two hex bytes: "A" has code 65, so it gives "Typ=1 Len=2: 0,41".
// Null gives "NULL".
const char* const kDumpFunction = R"(
create or replace function public.dump(t text, fmt integer) returns text
language plpgsql immutable as $$
declare r text := ''; c integer;
begin
  if t is null then return 'NULL'; end if;
  for i in 1..length(t) loop
    c := ascii(substr(t, i, 1));
    if i > 1 then r := r || ','; end if;
    r := r || to_hex(c >> 8) || ',' || to_hex(c & 255);
  end loop;
  return 'Typ=1 Len=' || (2 * length(t)) || ': ' || r;
end $$)";

BrowserStandIn::BrowserStandIn() {
    // While it lives, Qt hands every http, https and mailto link to this object's open slot
    // instead of the system.
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

BrowserStandIn::~BrowserStandIn() {
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void ProgramFolderSuite::SetUp() {
    ResetSharedState();
    home = std::make_unique<TempProgramFolder>();
    // The folder and its environment variable must exist before the ini file is read, because the
    // read goes through them.
    ASSERT_EQ(LIB_ReadIniFile(), 0);
}

void ProgramFolderSuite::TearDown() {
    // Folder first, then the reset, so the environment variable is back to what it was before the
    // globals are cleared.
    home.reset();
    ResetSharedState();
}

void ChooseInFileDialog(QFileDialog* dialog, const QString& path) {
    if (!dialog) return;
    // Qt's own (non-native) dialog has a line edit of this name; typing the path there and
    // accepting goes the way a user would. Otherwise selectFile sets the choice.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    else
        dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept");
}
