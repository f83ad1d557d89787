// The fulfilment window's pending-request list with 100,000 pending requests
// (1,000 titles with two copies each, 1,000 readers asking for 100 titles
// each). Prints, from one run, the time of the list's select, of the per-row
// counts the list reads for every request, and of the grid fill, side by
// side (target: the grid fill adds at most half the select's time).
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_findlists [requests]
//
// Works in a database of its own ("quorin_bench_findlists") in that cluster,
// built afresh from the server files at every run.
#include <libpq-fe.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "CommandRegistry.h"
#include "FulfilmentWindows.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "PlatformGrid.h"
#include "basCodeTable.h"
#include "frmFind.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int requests = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    const int titles = 1000, readers = (requests + titles - 1) / titles;
    const QString conninfo = BenchServerDatabase("quorin_bench_findlists");
    if (conninfo.isEmpty()) return 2;
    {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        PQsetClientEncoding(c, "UTF8");
        BenchExec(c, "insert into location_lst (location, location_name, location_property, rele_flag) values"
                " ('SK01', '总馆书库', '01', '1'), ('QT01', '总馆取书处', '01', '0');"
                "insert into location_sort (location, oper_type, sequence) values ('SK01', '3', 1), ('QT01', '3', 2);"
                "insert into reader_type (redr_type_code, redr_type_name, max_lend_qty, code_use_flag)"
                " values ('01', '教师', 10, '1')");
        BenchExec(c, QStringLiteral("insert into marc (marc_rec_no, m_title, m_author, m_publisher) select"
                               " 'M' || g, '书名' || g, '作者' || (g % 97), '出版社' || (g % 13) from generate_series(1, %1) g;"
                               "insert into call_no_lst (call_no, marc_rec_no) select 'TP' || g, 'M' || g"
                               " from generate_series(1, %1) g;"
                               "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca,"
                               " book_stat_code, book_lend_flag) select 'P' || g || '-' || k, 'M' || g, 'TP' || g,"
                               " 'B' || g || '-' || k, 'SK01', 'SK01', '41', (k % 2)::text"
                               " from generate_series(1, %1) g, generate_series(1, 2) k;"
                               "insert into indi_acct (prop_no, call_no, dis_location, book_stat_code, shelf_no)"
                               " select prop_no, call_no, location, '41', 'A-' || right(prop_no, 1) from item")
                    .arg(titles));
        BenchExec(c, QStringLiteral("insert into reader (cert_id, redr_type_code, name, tele, mobile, email, volt_flag,"
                               " debt_flag, redr_flag) select 'R' || g, '01', '读者' || g, '600' || g, '138' || g,"
                               " 'r' || g || '@lib.cn', 0, 0, '1' from generate_series(1, %1) g")
                    .arg(readers));
        // Reader r asks for titles r, r+1, ... (100 titles each, wrapping).
        BenchExec(c, QStringLiteral("insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date,"
                               " relegate_keep_days, relegate_end_date, relegate_location, wkr_no, relegate_flag)"
                               " select 'R' || (n / %2 + 1), 'TP' || ((n / %2 + n % %2) % %2 + 1), 'SK01', n / %2 + 1,"
                               " '2026-03-0209:00:00', 7, '2026-12-31', 'QT01', 'W001', '0'"
                               " from generate_series(0, %1 - 1) n")
                    .arg(requests)
                    .arg(titles));
        BenchExec(c, "analyze");
        PQfinish(c);
    }
    g_strDbName = conninfo;
    if (LIB_DB_Connect() != 0 || LIB_LoadBaseData() != 0 || LoadBaseCodes() != 0) {
        std::fprintf(stderr, "connect or load failed: %s\n", qPrintable(g_strErrDesc));
        return 1;
    }
    g_strWorkerNo = QStringLiteral("W001");
    g_strLocation = QStringLiteral("QT01");
    RegisterFulfilmentWindows();
    auto* f = qobject_cast<frmFind*>(LoadRegisteredWindow(QStringLiteral("frmFind"), nullptr));
    if (!f) {
        std::fprintf(stderr, "the fulfilment window is not registered\n");
        return 1;
    }
    f->resize(1000, 700);
    f->show();
    f->subPressCommand(QStringLiteral("ApplyList"));
    f->dtpApplyBegin->setDate(QDate(2026, 3, 2));
    f->dtpApplyEnd->setDate(QDate(2026, 3, 2));
    for (QComboBox* combo : {f->cmbApplyTeam, f->cmbApplyTeamII}) combo->setCurrentIndex(combo->count() - 1);
    f->cmbApplyTeamII_Click();
    QApplication::processEvents();

    // The list's own select.
    const QString today = LIB_GetSysValue(1).toString();
    f->m_strApplyBegin = QStringLiteral("2026-03-02");
    f->m_strApplyEnd = QStringLiteral("2026-03-02");
    QElapsedTimer t;
    t.start();
    SelectResult list;
    if (LIB_DB_SelectData(f->strApplyListSql(today), list, 0) < 0) {
        std::fprintf(stderr, "select failed: %s\n", qPrintable(g_strErrDesc));
        return 1;
    }
    const double select = BenchMs(t);

    // The whole search as the worker's click runs it: select, per-row counts
    // and grid fill.
    t.restart();
    f->cmdApplySearch_Click();
    const double search = BenchMs(t);
    const int listed = f->spdApplyList->MaxRows();

    // The grid fill alone: the same rows handed to the emptied grid as the
    // search hands them.
    QVector<QStringList> rows(listed);
    for (int r = 1; r <= listed; ++r) rows[r - 1] = f->spdApplyList->RowTexts(r);
    f->spdApplyList->SetMaxRows(0);
    QApplication::processEvents();
    t.restart();
    f->spdApplyList->SetRedraw(false);
    f->spdApplyList->SetTable(rows);
    f->spdApplyList->SetRedraw(true);
    QApplication::processEvents();
    const double fill = BenchMs(t);

    const double ratio = fill / select;
    std::printf("requests %d, selected %d, listed %d\n", requests, list.RecordCount(), listed);
    std::printf("list select:                 %9.1f ms\n", select);
    std::printf("per-row counts (3 per row):  %9.1f ms\n", search - select - fill);
    std::printf("grid fill:                   %9.1f ms\n", fill);
    std::printf("whole search:                %9.1f ms\n", search);
    std::printf("grid fill / select:          %9.2f (target <= 0.5) %s\n", ratio, ratio <= 0.5 ? "OK" : "OVER TARGET");
    delete f;
    LIB_DB_Disconnect();
    return listed == requests ? 0 : 1;
}
