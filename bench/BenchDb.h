#pragma once
// The database of a benchmark: created once in the cluster that
// QUORIN_TEST_PG names (a cluster from scripts/dev-db), then reused.
#include <libpq-fe.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QString>
#include <QTemporaryFile>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "LibDb.h"
#include "LibError.h"

// Runs a statement on a bare connection; false (said on stderr) when it fails.
inline bool BenchExec(PGconn* c, const QByteArray& sql) {
    PGresult* r = PQexec(c, sql.constData());
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "%s: %s", sql.constData(), PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

inline bool BenchExec(PGconn* c, const QString& sql) { return BenchExec(c, sql.toUtf8()); }
inline bool BenchExec(PGconn* c, const char* sql) { return BenchExec(c, QByteArray(sql)); }

// Milliseconds since the timer started, to the microsecond.
inline double BenchMs(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// A figure of /proc/self/status in bytes (VmRSS, VmHWM); -1 when unknown.
inline qint64 BenchStatusBytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(static_cast<int>(std::strlen(key)) + 1).trimmed().split(' ')[0].toLongLong() * 1024;
    return -1;
}

// The machine's load averages over 1, 5 and 15 minutes, as a run notes
// them beside its figures ("?" when unknown).
inline QByteArray BenchMachineLoad() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return "?";
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() >= 3 ? parts[0] + ' ' + parts[1] + ' ' + parts[2] : QByteArray("?");
}

// Unless QT_QPA_PLATFORM says otherwise, the bench runs off the screen on a
// desk's wide screen (1600x1000 at 96 dpi): a window that opens maximised
// paints as much there as at the desk. `screens` holds the screen's
// description for as long as the application runs; called before it is
// made.
inline void BenchUseDeskScreen(QTemporaryFile& screens) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !screens.open()) return;
    screens.write(R"({"screens": [{"name": "Desk", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                  R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
}

// The median of some timings (or sizes): the upper one of an even count,
// 0 of none.
template <typename T>
T BenchMedian(QVector<T> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? T() : v[v.size() / 2];
}

// Paired runs: each run of what is timed is set beside a run of its anchor
// (the bare fetch or select of the same rows) right after it, so a busy
// moment of the machine weighs on both of a pair alike. The medians of both
// and the median of the pairs' ratios.
struct BenchPairs {
    QVector<double> timed, anchor, ratios;
    double timedMs() const { return BenchMedian(timed); }
    double anchorMs() const { return BenchMedian(anchor); }
    double ratio() const { return BenchMedian(ratios); }
};

// Runs `timed` then `anchor` `runs` times; each returns its milliseconds.
template <typename Timed, typename Anchor>
BenchPairs BenchPaired(int runs, Timed timed, Anchor anchor) {
    BenchPairs p;
    for (int run = 0; run < runs; ++run) {
        const double t = timed();
        const double a = anchor();
        p.timed << t;
        p.anchor << a;
        p.ratios << (a > 0 ? t / a : 0.0);
    }
    return p;
}

// A connection to the maintenance database of the cluster QUORIN_TEST_PG
// names, and that cluster's connection string; nullptr (said on stderr) when
// there is no cluster or it cannot be reached.
inline PGconn* BenchClusterAdmin(QString& cluster) {
    cluster = qEnvironmentVariable("QUORIN_TEST_PG");
    if (cluster.isEmpty()) {
        std::fprintf(stderr, "QUORIN_TEST_PG is not set (start a cluster with scripts/dev-db)\n");
        return nullptr;
    }
    PGconn* admin = PQconnectdb((cluster + QStringLiteral(" dbname=postgres")).toUtf8().constData());
    if (PQstatus(admin) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(admin));
        PQfinish(admin);
        return nullptr;
    }
    return admin;
}

// The connection string of the benchmark's database, created when missing;
// "" (said on stderr) when there is no cluster or it cannot be reached.
inline QString BenchDatabase(const char* name) {
    QString cluster;
    PGconn* admin = BenchClusterAdmin(cluster);
    if (!admin) return QString();
    const QByteArray db(name);
    PGresult* r = PQexec(admin, "select 1 from pg_database where datname = '" + db + "'");
    const bool exists = PQntuples(r) > 0;
    PQclear(r);
    if (!exists) BenchExec(admin, "create database " + db + " template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'");
    PQfinish(admin);
    return cluster + QStringLiteral(" dbname=") + QString::fromLatin1(db);
}

// What the client's connect routine needs of a benchmark database: orafce
// and the view it reads the server version from.
inline void BenchClientBasics(PGconn* c) {
    BenchExec(c, "create extension if not exists orafce");
    BenchExec(c, "create or replace view nls_database_parameters as "
                 "select 'NLS_RDBMS_VERSION'::varchar as parameter, '15'::varchar as value");
}

// A benchmark database with the whole server side (the server/*.sql files of
// the source tree, in name order), made afresh at every run so it follows the
// files; "" (said on stderr) when it cannot be built. For benches that drive
// a window which reads many tables at load.
inline QString BenchServerDatabase(const char* name) {
    QString cluster;
    PGconn* admin = BenchClusterAdmin(cluster);
    if (!admin) return QString();
    const QByteArray db(name);
    const QByteArray path = "\"$user\", public, oracle";
    BenchExec(admin, "drop database if exists " + db + " with (force)");
    const bool made =
        BenchExec(admin, "create database " + db + " template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'") &&
        BenchExec(admin, "alter database " + db + " set search_path = " + path);
    PQfinish(admin);
    if (!made) return QString();
    const QString conninfo = cluster + QStringLiteral(" dbname=") + QString::fromLatin1(db);
    QString source = qEnvironmentVariable("QUORIN_SOURCE_DIR");
#ifdef QUORIN_SOURCE_DIR_DEFAULT
    if (source.isEmpty()) source = QStringLiteral(QUORIN_SOURCE_DIR_DEFAULT);
#endif
    const QDir dir(source + QStringLiteral("/server"));
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no server files in %s\n", qPrintable(dir.path()));
        return QString();
    }
    PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
    PQsetClientEncoding(c, "UTF8");
    bool ok = BenchExec(c, "set search_path = " + path) && BenchExec(c, "set client_min_messages = warning");
    for (const QString& f : files) {
        QFile file(dir.filePath(f));
        ok = ok && file.open(QIODevice::ReadOnly) && BenchExec(c, file.readAll());
    }
    PQfinish(c);
    return ok ? conninfo : QString();
}

// Opens the client's own session (LIB_DB_Connect) on a benchmark database;
// false (said on stderr) when it cannot.
inline bool BenchConnectClient(const QString& conninfo) {
    g_strDbName = conninfo;
    if (LIB_DB_Connect() == 0) return true;
    std::fprintf(stderr, "LIB_DB_Connect failed: %s\n", qPrintable(g_strErrDesc));
    return false;
}
