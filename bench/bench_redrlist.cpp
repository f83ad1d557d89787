// Handing 5,000 readers to the reader window's list (a lookup with many hits)
// against one select of the same readers' rows through the same reader query
// on the same connection. Prints both times and their ratio (target: at most
// 3x).
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_redrlist [readers]
//
// Works in a database of its own ("quorin_bench_redr") in that cluster.
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "CurrentReader.h"
#include "LibDb.h"
#include "LibError.h"
#include "PlatformGrid.h"
#include "frmRedrInfo.h"
#include "msgbox.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int readers = argc > 1 ? std::atoi(argv[1]) : 5000;
    const QString conninfo = BenchServerDatabase("quorin_bench_redr");
    if (conninfo.isEmpty()) return 2;
    {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        BenchExec(c, "insert into reader_type (redr_type_code, redr_type_name) values ('1', '本科生'), ('2', '研究生')");
        BenchExec(c, "insert into lend_grd (lend_grd, remark) values ('1', '普通')");
        BenchExec(c, QStringLiteral("insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, dept, occupation, "
                               "code01, code02, r_dep_id) select 'B' || lpad(g::text, 6, '0'), (1 + g % 2)::text, "
                               "'1', lpad(g::text, 18, '0'), '读者' || g, '单位' || (g % 40), '学生', '2025级', "
                               "'D0' || (g % 5), '' from generate_series(1, %1) g")
                    .arg(readers));
        BenchExec(c, "insert into reader_cert (redr_cert_id, cert_id, cert_flag, oper_date) "
                "select cert_id || '-1', cert_id, '0', '2024-01-0109:00:00' from reader");
        BenchExec(c, "insert into reader_cert (redr_cert_id, cert_id, cert_flag, oper_date) "
                "select cert_id || '-2', cert_id, '1', '2025-01-0109:00:00' from reader");
        BenchExec(c, "analyze");
        PQfinish(c);
    }
    if (!BenchConnectClient(conninfo)) return 1;

    // What a lookup hands over: the cert ids of its hits.
    SelectResult hits;
    if (LIB_DB_SelectData(QStringLiteral("select cert_id from reader order by cert_id"), hits) < 0) return 1;

    // One select of the same readers' rows, through the window's reader query.
    const QString oneSelect = QStringLiteral(
        "SELECT reader_cert.redr_cert_id, reader.cert_id, reader.name, reader.id_card, "
        "reader_type.redr_type_name, reader.dept, lend_grd.remark, reader.occupation, reader.code01, "
        "reader.r_dep_id, reader.redr_type_code, reader.code02 "
        "FROM reader LEFT JOIN reader_cert ON reader.cert_id = reader_cert.cert_id "
        "LEFT JOIN reader_type ON reader.redr_type_code = reader_type.redr_type_code "
        "LEFT JOIN lend_grd ON reader.lend_grd = lend_grd.lend_grd "
        "ORDER BY reader.cert_id, reader_cert.cert_flag DESC, reader_cert.oper_date DESC");
    double bestSelect = 1e18, bestList = 1e18;
    int listed = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        SelectResult rows;
        LIB_DB_SelectData(oneSelect, rows);
        bestSelect = std::min(bestSelect, t.nsecsElapsed() / 1e6);

        frmRedrInfo w;
        w.show();
        w.lRedrSearch = 1;
        t.restart();
        w.frmRedrInfoSet(QString(), QString(), hits);
        bestList = std::min(bestList, t.nsecsElapsed() / 1e6);
        listed = w.vsRedrInfo->Rows() - 1;
    }
    const double ratio = bestList / bestSelect;
    std::printf("readers %d, listed %d\n", readers, listed);
    std::printf("one select of their rows: %8.1f ms (best of 3)\n", bestSelect);
    std::printf("list hand-over:           %8.1f ms (best of 3)\n", bestList);
    std::printf("ratio:                    %8.2fx (target <= 3x) %s\n", ratio, ratio <= 3 ? "OK" : "OVER TARGET");
    return 0;
}
