// LIB_DB_Select of 100,000 rows x 10 mixed columns against a bare libpq fetch
// of the same query on the same connection, in the same run. Prints both
// times, their ratio (target: within 1.5x) and the memory the select result
// holds per cell.
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_select [rows]
//
// Works in a database of its own ("quorin_bench") in that cluster.
#include <libpq-fe.h>
#include <malloc.h>

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "LibDb.h"
#include "OraDatabase.h"

namespace {

bool exec(PGconn* c, const char* sql) { return BenchExec(c, sql); }

// The bare fetch: the whole result into memory and every value touched once.
double bareFetch(PGconn* c, const QByteArray& sql, long long* checksum) {
    QElapsedTimer t;
    t.start();
    PGresult* r = PQexec(c, sql.constData());
    long long sum = 0;
    const int rows = PQntuples(r), fields = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < fields; ++j)
            if (!PQgetisnull(r, i, j)) sum += PQgetlength(r, i, j) + static_cast<unsigned char>(*PQgetvalue(r, i, j));
    PQclear(r);
    *checksum = sum;
    return t.nsecsElapsed() / 1e6;
}

double librarySelect(const QString& sql, SelectResult& result) {
    QElapsedTimer t;
    t.start();
    if (LIB_DB_Select(sql, result) != 0) {
        std::fprintf(stderr, "LIB_DB_Select failed: %s\n", qPrintable(g_strErrDesc));
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString conninfo = BenchDatabase("quorin_bench");
    if (conninfo.isEmpty()) return 2;
    {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        exec(c, "create extension if not exists orafce");
        exec(c, "set search_path = \"$user\", public, oracle");
        exec(c, "create table if not exists marc_data (marc_rec_no varchar(10), marc03 varchar(2000))");
        exec(c, "create table if not exists marc (marc_rec_no varchar(10))");
        exec(c, "create or replace view nls_database_parameters as "
                "select 'NLS_RDBMS_VERSION'::varchar as parameter, '15'::varchar as value");
        exec(c, "drop table if exists bench_rows");
        const QByteArray create = QStringLiteral(
            "create table bench_rows as select g as id, 'C' || lpad(g::text, 8, '0') as code, "
            "('Title of book number ' || g)::varchar(200) as title, (g * 1.25)::numeric(12,2) as price, "
            "g::int8 * 1000 as qty, g / 7.0::float8 as ratio, case when g %% 2 = 0 then 'Y' else 'N' end::char(1) as flag, "
            "case when g %% 3 = 0 then null else 'note ' || g end as note, '2026-01-01'::varchar(10) as lend_date, "
            "(g %% 100)::int2 as small from generate_series(1, %1) g").arg(rows).toUtf8();
        QByteArray sql = create;
        sql.replace("%%", "%");
        if (!exec(c, sql.constData())) return 1;
        exec(c, "analyze bench_rows");
        PQfinish(c);
    }

    if (!BenchConnectClient(conninfo)) return 1;
    PGconn* bare = g_objOraDatabase->Handle();  // the same connection
    const QString query = QStringLiteral("select * from bench_rows order by id");
    const QByteArray queryBytes = query.toUtf8();

    // Warm up both, then alternate so that neither gets a warmer cache.
    long long checksum = 0;
    SelectResult result;
    bareFetch(bare, queryBytes, &checksum);
    librarySelect(query, result);
    result = SelectResult();
    double bestBare = 1e18, bestLib = 1e18;
    for (int round = 0; round < 5; ++round) {
        bestBare = std::min(bestBare, bareFetch(bare, queryBytes, &checksum));
        SelectResult r;
        bestLib = std::min(bestLib, librarySelect(query, r));
    }

    // Memory held by one result (the libpq result is gone by then).
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    librarySelect(query, result);
    const size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
    const double filled = static_cast<double>(result.RecordCount()) * result.FieldCount();
    const double allCells = static_cast<double>(result.RecordCount() + 3) * (result.FieldCount() + 1);
    const double ratio = bestLib / bestBare;

    std::printf("rows %d x fields %d\n", result.RecordCount(), result.FieldCount());
    std::printf("bare libpq fetch: %.1f ms (best of 5)\n", bestBare);
    std::printf("LIB_DB_Select:    %.1f ms (best of 5)\n", bestLib);
    std::printf("ratio:            %.2fx (target <= 1.50x) %s\n", ratio, ratio <= 1.5 ? "OK" : "OVER TARGET");
    std::printf("memory:           %.1f MB held, %.1f bytes per filled cell (%.1f per table cell, "
                "sizeof(QVariant) %zu)\n",
                (after - before) / 1048576.0, (after - before) / filled, (after - before) / allCells, sizeof(QVariant));
    return 0;
}
