// The reader search from a text file with 50,000 card barcodes: reading the
// file, the server call that turns the barcodes into the session's list of
// readers, and the search that lists them, side by side. Prints each and the
// whole import against the search's select alone (target: the whole import
// within 3 times the select).
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_redrimport [barcodes]
//
// Works in a database of its own ("quorin_bench_redrimport") in that
// cluster, built afresh from the server files at every run.
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "PlatformGrid.h"
#include "basCodeTable.h"
#include "basLTMore.h"
#include "frmRedrSearch.h"
#include "gbk.h"
#include "msgbox.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int barcodes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    // The library holds four times the readers the file names.
    const int readers = barcodes * 4;
    const QString conninfo = BenchServerDatabase("quorin_bench_redrimport");
    if (conninfo.isEmpty()) return 2;
    {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        PQsetClientEncoding(c, "UTF8");
        BenchExec(c, "insert into reader_type (redr_type_code, redr_type_name) values ('1', '本科生'), ('2', '研究生')");
        BenchExec(c, QStringLiteral("insert into reader (cert_id, redr_type_code, id_card, name, dept, occupation, code01,"
                               " redr_flag, redr_reg_day) select 'R' || lpad(g::text, 7, '0'), (1 + g % 2)::text,"
                               " lpad(g::text, 18, '0'), '读者' || g, '单位' || (g % 40), '学生', '2025级',"
                               " '1', '2024-09-01' from generate_series(1, %1) g")
                    .arg(readers));
        BenchExec(c, "insert into reader_cert (redr_cert_id, cert_id, cert_flag, end_date, oper_date, resp_wkr)"
                " select 'C' || substr(cert_id, 2), cert_id, '1', '2028-07-01', '2024-09-0109:00:00', 'ROOT'"
                " from reader");
        BenchExec(c, "analyze");
        PQfinish(c);
    }
    g_strDbName = conninfo;
    if (LIB_DB_Connect() != 0 || LIB_LoadBaseData() != 0 || LoadBaseCodes() != 0) {
        std::fprintf(stderr, "connect or load failed: %s\n", qPrintable(g_strErrDesc));
        return 1;
    }

    // The file: every fourth reader's card barcode, one a line, GBK, CR LF.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.txt"));
    {
        QString text;
        text.reserve(barcodes * 10);
        for (int i = 0; i < barcodes; ++i)
            text += QStringLiteral("C%1\r\n").arg(4 * i + 1, 7, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(GbkFromString(text)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    MessageResponder quiet;
    frmRedrSearch search;
    search.Form_Load();
    search.optSel_Click(5);

    double bestRead = 1e18, bestCall = 1e18, bestSearch = 1e18, bestSelect = 1e18, bestWhole = 1e18;
    int listed = 0, read = 0;
    for (int round = 0; round < 3; ++round) {
        // As the import button runs it, less the two dialogs: a transaction of
        // its own with an empty work table, the file, the call, the search.
        QElapsedTimer whole;
        whole.start();
        LIB_DB_BeginTrans();
        LIB_DB_Execute(QString::fromLatin1(frmRedrSearch::kImportTableDdl));
        LIB_DB_Execute(QStringLiteral("delete from lt_tmp_table"));
        QElapsedTimer t;
        t.start();
        const QStringList ids = ReadRedrFile(path, QString());
        const double reading = BenchMs(t);
        t.restart();
        if (CallGetReaderData(1, ids) < 0) {
            std::fprintf(stderr, "server call failed: %s\n", qPrintable(g_strErrDesc));
            return 1;
        }
        const double call = BenchMs(t);
        t.restart();
        if (search.cmdQuery_Click() < 0) {
            std::fprintf(stderr, "search failed: %s\n", qPrintable(g_strErrDesc));
            return 1;
        }
        const double searching = BenchMs(t);
        const double all = BenchMs(whole);
        // The search's select alone, on the same list.
        const QString sql = g_strSql;
        t.restart();
        SelectResult rows;
        if (LIB_DB_SelectData(sql, rows, 0) < 0) {
            std::fprintf(stderr, "select failed: %s\n", qPrintable(g_strErrDesc));
            return 1;
        }
        const double select = BenchMs(t);
        LIB_DB_CommitTrans();

        read = static_cast<int>(ids.size());
        listed = search.spdQueryResult->MaxRows();
        bestRead = std::min(bestRead, reading);
        bestCall = std::min(bestCall, call);
        bestSearch = std::min(bestSearch, searching);
        bestSelect = std::min(bestSelect, select);
        bestWhole = std::min(bestWhole, all);
    }
    const double ratio = bestWhole / bestSelect;
    std::printf("barcodes in the file %d, read %d, readers listed %d (library of %d)\n", barcodes, read, listed,
                readers);
    std::printf("reading the file:        %9.1f ms (best of 3)\n", bestRead);
    std::printf("server call:             %9.1f ms (best of 3)\n", bestCall);
    std::printf("search (select + list):  %9.1f ms (best of 3)\n", bestSearch);
    std::printf("  the search's select:   %9.1f ms (best of 3)\n", bestSelect);
    std::printf("whole import:            %9.1f ms (best of 3)\n", bestWhole);
    std::printf("whole import / select:   %9.2f (target <= 3) %s\n", ratio, ratio <= 3 ? "OK" : "OVER TARGET");
    LIB_DB_Disconnect();
    return listed == barcodes ? 0 : 1;
}
