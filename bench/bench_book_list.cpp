// Listing a long hit list in the book window: a quick-search prefix that
// matches 50,000 titles of a generated catalogue. Prints, from one run, the
// time of the select of the hits, of the load of their brief records and of
// the listing (target: the listing takes at most as long as the other two
// together).
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_book_list [titles]
//
// Works in a database of its own ("quorin_bench_books") in that cluster.
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "LibDb.h"
#include "LibError.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basBookInfo.h"
#include "basCaption.h"
#include "frmBookInfo.h"

namespace {

bool exec(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "%s: %s", qPrintable(sql), PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}


}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int titles = argc > 1 ? std::atoi(argv[1]) : 50000;
    const QString conninfo = BenchDatabase("quorin_bench_books");
    if (conninfo.isEmpty()) return 2;
    {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        exec(c, QStringLiteral("create extension if not exists orafce"));
        exec(c, QStringLiteral("create or replace view nls_database_parameters as "
                               "select 'NLS_RDBMS_VERSION'::varchar as parameter, '15'::varchar as value"));
        exec(c, QStringLiteral("drop table if exists marc; drop table if exists marc_idx; drop table if exists marc_data"));
        exec(c, QStringLiteral("create table marc_data (marc_rec_no varchar(20), marc03 varchar(2000))"));
        exec(c, QStringLiteral(
            "create table marc (marc_rec_no varchar(20) primary key, marc_type varchar(1), doc_type_code varchar(2), "
            "lang_code varchar(3), country_code varchar(2), marc_use_flag varchar(1), m_call_no varchar(100), "
            "m_title varchar(1000), m_author varchar(500), m_publisher varchar(500), m_pub_year varchar(20), "
            "m_isbn varchar(100))"));
        exec(c, QStringLiteral("create table marc_idx (marc_rec_no varchar(20), marc_idx_grp varchar(2), "
                               "marc_idx_cont varchar(500))"));
        // Every title is indexed under 'BENCH' and a number; a tenth more
        // titles that the prefix does not find make the index realistic.
        exec(c, QStringLiteral(
            "insert into marc select lpad(g::text, 10, '0'), 'C', '11', 'CHI', 'CN', '3', 'I247.5/' || g, "
            "'书名第' || g || '种', '作者' || (g % 977), '出版社' || (g % 53), '2020', '978' || lpad(g::text, 10, '0') "
            "from generate_series(1, %1) g").arg(titles + titles / 10));
        exec(c, QStringLiteral("insert into marc_idx select marc_rec_no, '02', "
                               "case when marc_rec_no::int <= %1 then 'BENCH ' else 'OTHER ' end || marc_rec_no "
                               "from marc").arg(titles));
        exec(c, QStringLiteral("create index on marc_idx (marc_idx_grp, marc_idx_cont)"));
        exec(c, QStringLiteral("analyze marc; analyze marc_idx"));
        PQfinish(c);
    }

    if (!BenchConnectClient(conninfo)) return 1;
    g_udtSearchPath = {SearchPath{QStringLiteral("02"), QStringLiteral("题名"), 1}};
    g_intSearchPathCount = 1;

    frmBookInfo window;
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    const QString sql = BookQuickSearchSql(QStringLiteral("02"), BookSearchValue(QStringLiteral("02"), QStringLiteral("bench")));

    // Warm the server's caches once, then time the three steps of one search.
    LIB_DB_SelectData(sql, g_varBookHitList, 0);
    QElapsedTimer t;
    t.start();
    if (LIB_DB_SelectData(sql, g_varBookHitList, 0) < 0) {
        std::fprintf(stderr, "select failed: %s\n", qPrintable(g_strErrDesc));
        return 1;
    }
    const double select = BenchMs(t);
    t.restart();
    BM_LoadBriefMarc(sql, 0);
    const double brief = BenchMs(t);
    t.restart();
    window.vsBookInfo->SetRows(1);
    window.frmBookInfoSet();
    const double listing = BenchMs(t);

    std::printf("hits %d, listed rows %d\n", g_varBookHitList.RecordCount(), window.vsBookInfo->Rows() - 1);
    std::printf("select of the hits:    %8.1f ms\n", select);
    std::printf("brief-record load:     %8.1f ms\n", brief);
    std::printf("listing the hits:      %8.1f ms\n", listing);
    std::printf("listing / (select + brief): %.2f (target <= 1.00) %s\n", listing / (select + brief),
                listing <= select + brief ? "OK" : "OVER TARGET");
    return 0;
}
