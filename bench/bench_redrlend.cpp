// Loading a reader's lending history of 20,000 returned loans into the reader
// window's page: the time of the page's main select beside the rest of the
// load (brief records and grid fill). Target: the rest takes at most as long
// as the select.
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_redrlend [loans]
//
// Works in a database of its own ("quorin_bench_redrlend") in that cluster.
#include <libpq-fe.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "CurrentReader.h"
#include "LibDb.h"
#include "LibError.h"
#include "PlatformGrid.h"
#include "basRedrLend.h"
#include "frmRedrInfo.h"

// Builds the bench database, times the page's main select and the whole page load over three
// rounds each, and reports the best of each; it returns 2 without a server database, 1 on a failed
// connect or select, and 0 otherwise, even when over target.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No clamp on the argument, so 0 or a negative count leaves the history empty.
    const int loans = argc > 1 ? std::atoi(argv[1]) : 20000;
    const QString conninfo = BenchServerDatabase("quorin_bench_redrlend");
    if (conninfo.isEmpty()) return 2;
    {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        BenchExec(c, "insert into reader (cert_id, name) values ('BENCH', '读者')");
        // One copy per loan, a title for every ten copies.
        BenchExec(c, QStringLiteral("insert into marc (marc_rec_no, marc_type, doc_type_code, lang_code, country_code, "
                               "marc_use_flag, m_call_no, m_title, m_author, m_publisher, m_pub_year, m_isbn) "
                               "select lpad(g::text, 10, '0'), 'C', '11', 'CHI', 'CN', '3', "
                               "'I' || g, '题名' || g, '作者' || g, '出版社', '2020', '' "
                               "from generate_series(1, %1) g")
                    .arg(loans / 10 + 1));
        // Copy g points at title g / 10 + 1, so copies 1 to 9 share title 1; 20,000 copies reach
        // title 2,001, the loans / 10 + 1 titles made above.
        BenchExec(c, QStringLiteral("insert into item (prop_no, marc_rec_no, call_no, bar_code, location) "
                               "select 'P' || lpad(g::text, 8, '0'), lpad((g / 10 + 1)::text, 10, '0'), "
                               "'I' || (g / 10 + 1), 'B' || lpad(g::text, 8, '0'), 'SK01' "
                               "from generate_series(1, %1) g")
                    .arg(loans));
        // Each copy becomes one loan of reader BENCH: g runs 1 to the copy count in prop_no order,
        // the loan day goes back g % 1500 days from 2024-01-01 and the return falls 20 days later,
        // so every loan lies inside the from/to range used below; the last column is '1' on every
        // seventh loan.
        BenchExec(c, QStringLiteral("insert into lend_hist select prop_no, 'BENCH', "
                               "to_char(date '2024-01-01' - (g % 1500), 'YYYY-MM-DD') || '09:00:00', "
                               "to_char(date '2024-01-01' - (g % 1500) + 20, 'YYYY-MM-DD') || '16:00:00', g % 3, "
                               "null, 0, null, 0, 'W1', 'W2', 'SK01', 'SK02', marc_rec_no, '1', null, '0', '0', '0', "
                               "'0000000001', (g % 7 = 0)::int::text "
                               "from (select prop_no, marc_rec_no, (row_number() over (order by prop_no))::int g from item) i"));
        BenchExec(c, "analyze");
        PQfinish(c);
    }
    if (!BenchConnectClient(conninfo)) return 1;
    // The page reads the current reader's history, and this id matches the cert id given to every
    // loan row.
    g_strRedrCertId = QStringLiteral("BENCH");

    const QString from = QStringLiteral("2019-01-01"), to = QStringLiteral("2024-12-31");
    double bestSelect = 1e18, bestLoad = 1e18;
    int shown = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        SelectResult rows;
        // Timed on its own before the window exists, so the select figure holds no widget work.
        if (LIB_DB_SelectData(strLendHistSql(from, to, false), rows) < 0) return 1;
        bestSelect = std::min(bestSelect, t.nsecsElapsed() / 1e6);

        // A fresh window each round, so every load fills an empty grid.
        frmRedrInfo w;
        w.resize(1200, 800);
        w.show();
        w.dtpFrom->setDate(QDate::fromString(from, QStringLiteral("yyyy-MM-dd")));
        w.dtpTo->setDate(QDate::fromString(to, QStringLiteral("yyyy-MM-dd")));
        w.cboLend->clear();
        w.cboLend->addItems({QStringLiteral("借阅时间范围"), QStringLiteral("还书时间范围")});
        w.cboLend->setCurrentIndex(0);
        // The grid starts at one row, so shown counts the rows after row 0.
        w.vsInfo->SetRows(1);
        w.vsInfo->SetCols(25);
        t.restart();
        subShowLendHistoryInfo(w);
        // Lets queued layout and paint work run inside the timed load.
        QApplication::processEvents();
        bestLoad = std::min(bestLoad, t.nsecsElapsed() / 1e6);
        shown = w.vsInfo->Rows() - 1;
    }
    // Both minima may come from different rounds; with a 40 ms select and a 70 ms load, rest is 30
    // ms, within target.
    const double rest = bestLoad - bestSelect;
    std::printf("returned loans %d, shown %d\n", loans, shown);
    std::printf("main select:                      %8.1f ms (best of 3)\n", bestSelect);
    std::printf("whole load:                       %8.1f ms (best of 3)\n", bestLoad);
    std::printf("rest (brief records, grid fill):  %8.1f ms (target <= select) %s\n", rest,
                rest <= bestSelect ? "OK" : "OVER TARGET");
    return 0;
}
