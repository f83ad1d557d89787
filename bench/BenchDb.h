#pragma once
// The database of a benchmark: created once in the cluster that
// QUORIN_TEST_PG names (a cluster from scripts/dev-db), then reused.
#include <libpq-fe.h>

#include <QByteArray>
#include <QString>

#include <cstdio>

// Runs a statement on a bare connection; false (said on stderr) when it fails.
inline bool BenchExec(PGconn* c, const QByteArray& sql) {
    PGresult* r = PQexec(c, sql.constData());
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "%s: %s", sql.constData(), PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// The connection string of the benchmark's database, created when missing;
// "" (said on stderr) when there is no cluster or it cannot be reached.
inline QString BenchDatabase(const char* name) {
    const QString cluster = qEnvironmentVariable("QUORIN_TEST_PG");
    if (cluster.isEmpty()) {
        std::fprintf(stderr, "QUORIN_TEST_PG is not set (start a cluster with scripts/dev-db)\n");
        return QString();
    }
    PGconn* admin = PQconnectdb((cluster + QStringLiteral(" dbname=postgres")).toUtf8().constData());
    if (PQstatus(admin) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(admin));
        PQfinish(admin);
        return QString();
    }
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
