// Filling a MARC subfield column in the print preview: 10,000 lines of a
// request list, each with its record number, get the title of their record
// (CN 200a, US 245a). Prints the time of the fill beside the time of reading
// the same records through BM_ReadMarc alone (target: at most 1.3×).
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_marccolumn [lines]
//
// Works in a database of its own ("quorin_bench_marccol") in that cluster.
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibError.h"
#include "MarcRecord.h"
#include "PlatformGrid.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "basBMFunc.h"
#include "frmFlexPrint.h"
#include "gbk.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
    const QString conninfo = BenchDatabase("quorin_bench_marccol");
    if (conninfo.isEmpty()) return 2;
    {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        BenchClientBasics(c);
        BenchExec(c, "drop table if exists marc_data; drop table if exists marc");
        BenchExec(c, "create table marc (marc_rec_no varchar(20) primary key, marc_type varchar(1), "
                     "doc_type_code varchar(2), lang_code varchar(3), country_code varchar(2), marc_use_flag varchar(1), "
                     "cata_oper varchar(4), cata_date varchar(10), create_oper varchar(4), create_date varchar(10), "
                     "opac_flag varchar(1), catalog_level varchar(1))");
        BenchExec(c, "create table marc_data (marc_rec_no varchar(20), data_serial integer, marc01 varchar(2000), "
                     "marc02 varchar(2000), marc03 varchar(2000), primary key (marc_rec_no, data_serial))");
        // One record text with a number of fixed width, copied per record.
        const QVector<MarcField> fields = {
            {QStringLiteral("001"), QStringLiteral("NNNNNNNNNN")},
            {QStringLiteral("010"), QStringLiteral("  ") + QChar(kMarcSubfieldMark) + QStringLiteral("a978-7-02-000220-7")},
            {QStringLiteral("200"), QStringLiteral("1 ") + QChar(kMarcSubfieldMark) + QStringLiteral("a书名NNNNNNNNNN") +
                                        QChar(kMarcSubfieldMark) + QStringLiteral("f著者")},
            {QStringLiteral("210"), QStringLiteral("  ") + QChar(kMarcSubfieldMark) + QStringLiteral("a北京") +
                                        QChar(kMarcSubfieldMark) + QStringLiteral("c人民文学出版社")},
        };
        QString iso = GbkToString(BM_BuildIso2709(QStringLiteral("00000nam0 2200000   450 "), fields));
        iso.replace(QLatin1Char('\''), QStringLiteral("''"));
        BenchExec(c, QStringLiteral("insert into marc select lpad(g::text, 10, '0'), case when g %% 10 = 0 then 'U' else 'C' end "
                                    "from generate_series(1, %1) g").arg(lines).replace(QStringLiteral("%%"), QStringLiteral("%")).toUtf8());
        BenchExec(c, QStringLiteral("insert into marc_data (marc_rec_no, data_serial, marc01) "
                                    "select marc_rec_no, 1, replace('%1', 'NNNNNNNNNN', marc_rec_no) from marc")
                         .arg(iso).toUtf8());
        BenchExec(c, "analyze marc; analyze marc_data");
        PQfinish(c);
    }
    if (!BenchConnectClient(conninfo)) return 1;
    QStringList numbers;
    for (int i = 1; i <= lines; ++i) numbers << QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));

    // Warm the server's caches, then read every record alone.
    for (const QString& n : numbers) BM_ReadMarc(n);
    QElapsedTimer t;
    t.start();
    qint64 chars = 0;
    for (const QString& n : numbers) chars += BM_ReadMarc(n).field_data.size();
    const double readOnly = t.nsecsElapsed() / 1e6;

    RegisterPrintingWindows();
    g_lngPrintCols = 2;
    g_lngPrintRows = lines;
    g_varPrintData.Redim(lines, 2);
    g_varPrintData.SetCell(0, 1, QStringLiteral("索书号"));
    g_varPrintData.SetCell(0, 2, QStringLiteral("读者"));
    for (int r = 1; r <= lines; ++r) {
        g_varPrintData.SetCell(r, 0, numbers[r - 1]);
        g_varPrintData.SetCell(r, 1, QStringLiteral("I247.5/%1").arg(r));
        g_varPrintData.SetCell(r, 2, QStringLiteral("读者%1").arg(r % 977));
    }
    auto* w = qobject_cast<frmFlexPrint*>(FlexPrintPreview(nullptr));
    w->m_strApp = QStringLiteral("委托申请清单");
    FlexPrintSetInfo(w, 0, QStringLiteral("委托申请清单"));
    PlatformGrid* g = w->grdOrder;
    g->SetCols(g->Cols() + 1);
    const int col = g->Cols() - 1;
    g->SetTextMatrix(0, col, QStringLiteral("新增Marc子字段"));
    g->SetTextMatrix(1, col, QStringLiteral("$200a;245a."));
    t.restart();
    w->subShowMarc(col);
    const double fill = t.nsecsElapsed() / 1e6;

    std::printf("lines %d (record text %lld characters), first title \"%s\"\n", lines, static_cast<long long>(chars),
                qPrintable(g->TextMatrix(2, col)));
    std::printf("BM_ReadMarc alone:       %9.1f ms\n", readOnly);
    std::printf("MARC column fill:        %9.1f ms\n", fill);
    std::printf("fill / read: %.2f (target <= 1.30) %s\n", fill / readOnly, fill <= 1.3 * readOnly ? "OK" : "OVER TARGET");
    w->close();
    return 0;
}
