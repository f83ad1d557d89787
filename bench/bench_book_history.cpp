// The loan history of one title in the book window: 100,000 returned loans
// of its copies (a tenth of them late, a twentieth from the self-service
// desk). Prints the time of the history select and of the grid fill (to the
// grid ready to paint and its first screen painted) side by side, medians of
// paired runs (target: the fill adds at most half the select's time).
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_book_history [loans]
//
// Works in a database of its own ("quorin_bench_history") in that cluster.
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "BookTabGrid.h"
#include "BookTabLoaders.h"
#include "LibDb.h"
#include "LibError.h"
#include "PlatformGrid.h"
#include "basBookInfo.h"
#include "frmBookInfo.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int loans = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString conninfo = BenchDatabase("quorin_bench_history");
    if (conninfo.isEmpty()) return 2;
    {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        BenchExec(c, QStringLiteral("create extension if not exists orafce"));
        BenchExec(c, QStringLiteral("create or replace view nls_database_parameters as "
                               "select 'NLS_RDBMS_VERSION'::varchar as parameter, '15'::varchar as value"));
        // The tables the connect probes read.
        BenchExec(c, QStringLiteral("create table if not exists marc_data (marc_rec_no varchar(10), marc03 varchar(2000))"));
        BenchExec(c, QStringLiteral("create table if not exists marc (marc_rec_no varchar(10))"));
        BenchExec(c, QStringLiteral("drop table if exists item; drop table if exists reader; drop table if exists lend_hist"));
        BenchExec(c, QStringLiteral("create table item (prop_no varchar(20) primary key, marc_rec_no varchar(20), "
                               "call_no varchar(60), bar_code varchar(30), location varchar(20))"));
        BenchExec(c, QStringLiteral("create table reader (cert_id varchar(30) primary key, name varchar(60), dept varchar(20), "
                               "occupation varchar(40), code08 varchar(30))"));
        BenchExec(c, QStringLiteral(
            "create table lend_hist (prop_no_f varchar(20), cert_id_f varchar(30), lend_date varchar(18), "
            "ret_date varchar(18), excd_days integer, renew_date varchar(18), renew_times integer, "
            "asback_date varchar(18), asback_times integer, resp_wkr varchar(20), ret_wkr varchar(20), "
            "code1 varchar(20), code2 varchar(20), marc_rec_no_f varchar(20), cls_id varchar(10), "
            "attachment varchar(200), preg_flag varchar(10), rele_flag varchar(10), copy_flag varchar(10), "
            "rule_no_f varchar(20), pda_flag varchar(1))"));
        // Forty copies of the title, 2,000 readers.
        BenchExec(c, QStringLiteral("insert into item select 'P' || lpad(g::text, 5, '0'), 'BENCH', 'I247.5/1', "
                               "'T' || lpad(g::text, 5, '0'), case when g % 2 = 0 then 'SK01' else 'JY01' end "
                               "from generate_series(1, 40) g"));
        BenchExec(c, QStringLiteral("insert into reader select 'R' || lpad(g::text, 5, '0'), '读者' || g, 'D0' || (g % 9), "
                               "'学生', 'RB' || lpad(g::text, 6, '0') from generate_series(1, 2000) g"));
        BenchExec(c, QStringLiteral(
            "insert into lend_hist select 'P' || lpad((1 + g % 40)::text, 5, '0'), 'R' || lpad((1 + g % 2000)::text, 5, '0'), "
            "to_char(date '2000-01-01' + (g / 30), 'YYYY-MM-DD') || '09:00:00', "
            "to_char(date '2000-01-01' + (g / 30) + 20, 'YYYY-MM-DD') || '16:30:00', "
            "case when g % 10 = 0 then 3 else 0 end, case when g % 4 = 0 then "
            "to_char(date '2000-01-01' + (g / 30) + 10, 'YYYY-MM-DD') || '11:00:00' end, g % 2, null, 0, "
            "'D001', 'D002', 'JY01', 'QT01', 'BENCH', '1', null, '0', '0', '0', '0000000001', "
            "case when g % 20 = 0 then '1' else '0' end from generate_series(1, %1) g").arg(loans));
        BenchExec(c, QStringLiteral("create index on lend_hist (prop_no_f); analyze item; analyze reader; analyze lend_hist"));
        PQfinish(c);
    }

    if (!BenchConnectClient(conninfo)) return 1;
    PlatformGrid grid;
    grid.resize(1200, 600);
    grid.SetCols(28);
    grid.show();
    QApplication::processEvents();

    const QString sql = BookTabSql(nullptr, BookHistoryQuery(QStringLiteral("BENCH"), false));
    const BookGridFill how = BookHistoryFill(false);
    // Warm the server's caches once, then time the select and the fill in
    // pairs: the fill from the result to the grid ready to paint and its
    // first screen painted.
    LIB_DB_SelectData(sql, g_varResult);
    bool failed = false;
    const BenchPairs pairs = BenchPaired(
        7,
        [&] {
            grid.SetRows(1);
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            BookFillFromResult(&grid, g_varResult, how);
            QApplication::processEvents();
            const QPixmap shown = grid.grab();
            return shown.isNull() ? -1.0 : BenchMs(t);
        },
        [&] {
            QElapsedTimer t;
            t.start();
            if (LIB_DB_SelectData(sql, g_varResult) < 0) failed = true;
            return BenchMs(t);
        });
    if (failed) {
        std::fprintf(stderr, "select failed: %s\n", qPrintable(g_strErrDesc));
        return 1;
    }
    const double ratio = pairs.ratio();
    std::printf("history rows %d, grid rows %d\n", g_varResult.RecordCount(), grid.Rows() - 1);
    std::printf("select of the history: %8.1f ms (median of 7)\n", pairs.anchorMs());
    std::printf("grid fill and paint:   %8.1f ms (median of 7)\n", pairs.timedMs());
    std::printf("fill / select: %.2f (target <= 0.50) %s\n", ratio, ratio <= 0.5 ? "OK" : "OVER TARGET");
    return 0;
}
