#pragma once
// The database a benchmark works in: one of its own, created once in the
// cluster that QUORIN_TEST_PG names (a cluster of scripts/dev-db).
#include <libpq-fe.h>

#include <QString>

#include <cstdio>

// The connection string of database `name` in that cluster, created when
// missing; "" after saying why there is none (no cluster named, no
// connection).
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
    const QByteArray exists = "select 1 from pg_database where datname = '" + QByteArray(name) + "'";
    PGresult* r = PQexec(admin, exists.constData());
    const bool found = PQntuples(r) > 0;
    PQclear(r);
    if (!found) {
        const QByteArray create = "create database " + QByteArray(name) +
                                  " template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'";
        PQclear(PQexec(admin, create.constData()));
    }
    PQfinish(admin);
    return cluster + QStringLiteral(" dbname=") + QString::fromLatin1(name);
}
