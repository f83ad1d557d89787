// The operation-log search on a long log: 100,000 log rows selected with the
// search's own statement, then filled into the search window's grid as the
// search does it. Prints the select's time and the fill's time beside it
// (target: the fill adds at most half the select's time).
//
//   QUORIN_TEST_PG="host=... port=... user=..." QT_QPA_PLATFORM=offscreen build/bench_logsearch [rows]
//
// Works in a database of its own ("quorin_benchlog") in that cluster.
#include <libpq-fe.h>

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "LibDb.h"
#include "LogFilter.h"
#include "PlatformGrid.h"
#include "frmLogSearch.h"
#include "msgbox.h"

namespace {

bool exec(PGconn* c, const char* sql) { return BenchExec(c, sql); }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString conninfo = BenchDatabase("quorin_benchlog");
    if (conninfo.isEmpty()) return 2;
    {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        BenchClientBasics(c);
        exec(c, "create table if not exists marc_data (marc_rec_no varchar(10), marc03 varchar(2000))");
        exec(c, "create table if not exists marc (marc_rec_no varchar(10))");
        exec(c, "drop table if exists log_detl");
        exec(c, "drop table if exists log_type");
        exec(c, "create table log_type (log_type varchar(10) primary key, log_name varchar(100))");
        exec(c, "insert into log_type select '4400' || g, '委托操作' || g from generate_series(1, 8) g");
        const QByteArray fill =
            QStringLiteral(
                "create table log_detl as select '4400' || (1 + g % 8) as log_type, "
                "to_char(date '2026-01-01' + (g % 28), 'YYYY-MM-DD')::varchar(10) as log_date, "
                "to_char(time '08:00' + g * interval '1 second', 'HH24:MI:SS')::varchar(8) as log_time, "
                "'D00' || (g % 5) as wkr_no, 'DEMO-PC' as computer, '总馆取书处' as location_name, "
                "lpad((g % 5000)::text, 10, '0') as marc_rec_no, 'T' || lpad(g::text, 6, '0') as prop_no, "
                "'R' || lpad((g % 900)::text, 4, '0') as cert_id, '闭架书库' as data1, "
                "'I247.57/' || g as data2, null::varchar as data3 from generate_series(1, %1) g")
                .arg(rows)
                .toUtf8();
        if (!exec(c, fill.constData())) return 1;
        exec(c, "analyze log_detl");
        PQfinish(c);
    }
    if (!BenchConnectClient(conninfo)) return 1;
    MessageResponder boxes;  // a failing lookup must not wait for a click
    frmLogSearch w;
    w.Form_Load();
    LogFilter f;
    f.startDate = QStringLiteral("2026-01-01");
    f.endDate = QStringLiteral("2026-12-31");
    const QString sql = LogSearchSql(f);

    double bestSelect = 1e18, bestFill = 1e18;
    int found = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        SelectResult r;
        if (LIB_DB_SelectData(sql, r) < 0) {
            std::fprintf(stderr, "select failed: %s\n", qPrintable(g_strErrDesc));
            return 1;
        }
        bestSelect = std::min(bestSelect, t.nsecsElapsed() / 1e6);
        found = r.RecordCount();
        t.restart();
        w.subFillLog(r);
        bestFill = std::min(bestFill, t.nsecsElapsed() / 1e6);
    }
    const double ratio = bestFill / bestSelect;
    std::printf("rows %d (grid %d)\n", found, w.spdLog->MaxRows());
    std::printf("select:    %.1f ms (best of 3)\n", bestSelect);
    std::printf("grid fill: %.1f ms (best of 3)\n", bestFill);
    std::printf("fill/select: %.2f (target <= 0.50) %s\n", ratio, ratio <= 0.5 ? "OK" : "OVER TARGET");
    return 0;
}
