// Listing 100,000 reader cards through the general reader search: the
// search's select alone against the filling of its result grid from that
// select (one row per reader), to the grid ready to paint and its first
// screen painted. Prints both, medians of paired runs, and their ratio
// (target: the fill adds at most half the select's time).
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_redrsearch [cards]
//
// Works in a database of its own ("quorin_bench_redrsearch") in that cluster.
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "LibDb.h"
#include "LibError.h"
#include "PlatformGrid.h"
#include "frmRedrSearch.h"
#include "msgbox.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString conninfo = BenchServerDatabase("quorin_bench_redrsearch");
    if (conninfo.isEmpty()) return 2;
    {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        BenchExec(c, "insert into reader_type (redr_type_code, redr_type_name) values ('1', '本科生'), ('2', '研究生')");
        BenchExec(c, QStringLiteral("insert into reader (cert_id, redr_type_code, id_card, name, dept, occupation, code01, "
                               "code06, r_dep_id, duty, position, redr_flag, redr_reg_day) "
                               "select 'B' || lpad(g::text, 7, '0'), (1 + g % 2)::text, "
                               "lpad(g::text, 18, '0'), '读者' || g, '单位' || (g % 40), '学生', '2025级', null, "
                               "'D0' || (g % 5), null, null, (g % 50 <> 0)::int::text, '2024-09-01' "
                               "from generate_series(1, %1) g")
                    .arg(cards));
        BenchExec(c, "insert into reader_cert (redr_cert_id, cert_id, cert_flag, end_date, oper_date, resp_wkr) "
                "select 'C' || substr(cert_id, 2), cert_id, '1', '2028-07-01', '2024-09-0109:00:00', 'ROOT' from reader");
        BenchExec(c, "analyze");
        PQfinish(c);
    }
    if (!BenchConnectClient(conninfo)) return 1;
    MessageResponder quiet;
    frmRedrSearch search;
    search.Form_Load();
    // Every condition empty: the query of Enter in the grid, every card.
    search.spdRedrQuery_Enter();
    const QString sql = g_strSql;

    // Paired runs: the fill of the result read last, to the grid ready to
    // paint and its first screen painted, then the select read again.
    search.show();
    QApplication::processEvents();
    int listed = 0;
    SelectResult rows;
    bool failed = LIB_DB_SelectData(sql, rows) < 0;
    const BenchPairs pairs = BenchPaired(
        7,
        [&] {
            search.spdQueryResult->SetRows(1);
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            search.subShowResult(rows);
            QApplication::processEvents();
            const QPixmap shown = search.spdQueryResult->grab();
            listed = search.spdQueryResult->Rows() - 1;
            return shown.isNull() ? -1.0 : BenchMs(t);
        },
        [&] {
            QElapsedTimer t;
            t.start();
            if (LIB_DB_SelectData(sql, rows) < 0) failed = true;
            return BenchMs(t);
        });
    if (failed) {
        std::fprintf(stderr, "select failed: %s\n", qPrintable(g_strErrDesc));
        return 1;
    }
    const double ratio = pairs.ratio();
    std::printf("cards %d, readers listed %d\n", cards, listed);
    std::printf("the search's select:  %8.1f ms (median of 7)\n", pairs.anchorMs());
    std::printf("result fill, painted: %8.1f ms (median of 7)\n", pairs.timedMs());
    std::printf("fill / select:        %8.2f (target <= 0.5) %s\n", ratio, ratio <= 0.5 ? "OK" : "OVER TARGET");
    return 0;
}
