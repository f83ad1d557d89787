// Filling a MARC subfield column in the print preview: 10,000 lines of a
// request list, each with its record number, get the title of their record
// (CN 200a, US 245a) from a catalogue of 100,000 records of the demo's size.
// Times the whole fill as the worker waits for it (reading the records,
// itemising them, filling the cells and fitting the row heights) against one
// bare select of the same records' summary rows and texts (target: at most 3×).
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_marccolumn [lines] [records] [--per-line]
//
// --per-line also times reading every line's record alone (BM_ReadMarc), the
// way the column was filled before. Works in a database of its own
// ("quorin_bench_marccol") in that cluster.
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibError.h"
#include "MarcIsoFile.h"
#include "MarcRecord.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "basBMFunc.h"
#include "frmFlexPrint.h"
#include "gbk.h"

namespace {

// Rounds of each timing, their median printed: one round's milliseconds
// vary from run to run on a busy machine.
constexpr int kRounds = 7;

QString sourceDir() {
    const QString env = qEnvironmentVariable("QUORIN_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(QUORIN_SOURCE_DIR_DEFAULT) : env;
}

QString quoted(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The catalogue: `records` records, the demo records over and over, every
// tenth of US format.
bool buildCatalogue(PGconn* c, int records) {
    MarcIsoFile demo;
    if (!demo.open(sourceDir() + QStringLiteral("/server/demo/records.iso")) || demo.records().isEmpty()) {
        std::fprintf(stderr, "cannot read the demo records\n");
        return false;
    }
    BenchClientBasics(c);
    bool ok = BenchExec(c, "drop table if exists marc_data; drop table if exists marc; drop table if exists bench_samples");
    ok = ok && BenchExec(c, "create table marc (marc_rec_no varchar(20) primary key, marc_type varchar(1), "
                            "doc_type_code varchar(2), lang_code varchar(3), country_code varchar(2), marc_use_flag varchar(1), "
                            "cata_oper varchar(4), cata_date varchar(10), create_oper varchar(4), create_date varchar(10), "
                            "opac_flag varchar(1), catalog_level varchar(1))");
    ok = ok && BenchExec(c, "create table marc_data (marc_rec_no varchar(20), data_serial integer, marc01 varchar(2000), "
                            "marc02 varchar(2000), marc03 varchar(2000), primary key (marc_rec_no, data_serial))");
    ok = ok && BenchExec(c, "create table bench_samples (k integer, marc01 varchar(2000), marc02 varchar(2000))");
    const qsizetype n = demo.records().size();
    for (qsizetype i = 0; i < n && ok; ++i) {
        const QString text = GbkToString(demo.records()[i].toByteArray());
        ok = BenchExec(c, QStringLiteral("insert into bench_samples values (%1, %2, %3)")
                              .arg(i)
                              .arg(quoted(text.left(2000)), text.size() > 2000 ? quoted(text.mid(2000)) : QStringLiteral("null")));
    }
    ok = ok && BenchExec(c, QStringLiteral("insert into marc (marc_rec_no, marc_type, doc_type_code, lang_code) "
                                           "select lpad(g::text, 10, '0'), case when g % 10 = 0 then 'U' else 'C' end, '11', 'chi' "
                                           "from generate_series(1, %1) g")
                                .arg(records));
    ok = ok && BenchExec(c, QStringLiteral("insert into marc_data (marc_rec_no, data_serial, marc01, marc02) "
                                           "select lpad(g::text, 10, '0'), 1, s.marc01, s.marc02 "
                                           "from generate_series(1, %1) g join bench_samples s on s.k = g % %2")
                                .arg(records)
                                .arg(n));
    return ok && BenchExec(c, "analyze marc; analyze marc_data");
}

// One select of the lines' records on a bare connection, every value read:
// what the column cannot do faster than. The server plans the two usual forms
// of the select differently; the faster one is the anchor.
class BareSelect {
public:
    BareSelect(const QString& conninfo, const QStringList& numbers)
        : m_conn(PQconnectdb(conninfo.toUtf8().constData())), m_array(OraTextArray(numbers).toUtf8()) {
        PQsetClientEncoding(m_conn, "UTF8");
        double best = 0;
        for (const char* sql : kForms) {
            QVector<double> times;
            for (int round = 0; round < 5; ++round) times << run(sql);
            // Chosen by its best round: a busy moment can slow a form's median.
            const double fastest = *std::min_element(times.begin(), times.end());
            std::printf("bare select (%s form): %9.1f ms, %lld bytes of values\n", sql == kForms[0] ? "= any" : "unnest",
                        BenchMedian(times), static_cast<long long>(m_bytes));
            if (best == 0 || fastest < best) {
                best = fastest;
                m_sql = sql;
            }
        }
    }
    ~BareSelect() { PQfinish(m_conn); }
    // The faster form once: its milliseconds.
    double run() { return run(m_sql); }

private:
    double run(const char* sql) {
        const char* values[] = {m_array.constData()};
        QElapsedTimer t;
        t.start();
        PGresult* r = PQexecParams(m_conn, sql, 1, nullptr, values, nullptr, nullptr, 0);
        m_bytes = 0;
        for (int row = 0; row < PQntuples(r); ++row)
            for (int f = 0; f < PQnfields(r); ++f) m_bytes += PQgetlength(r, row, f) + (PQgetvalue(r, row, f)[0] != 0);
        PQclear(r);
        return BenchMs(t);
    }
    static constexpr const char* kForms[] = {
        "select m.marc_rec_no, m.marc_type, m.doc_type_code, m.lang_code, m.country_code, m.marc_use_flag, m.cata_oper, "
        "m.cata_date, m.create_oper, m.create_date, m.opac_flag, m.catalog_level, d.marc01, d.marc02, d.marc03 "
        "from marc m join marc_data d on d.marc_rec_no = m.marc_rec_no "
        "where m.marc_rec_no = any($1::varchar[]) order by m.marc_rec_no, d.data_serial",
        "select k.i, m.marc_type, m.doc_type_code, m.lang_code, m.country_code, m.marc_use_flag, m.cata_oper, "
        "m.cata_date, m.create_oper, m.create_date, m.opac_flag, m.catalog_level, d.marc01, d.marc02, d.marc03 "
        "from unnest($1::varchar[]) with ordinality k(no, i) join marc m on m.marc_rec_no = k.no "
        "join marc_data d on d.marc_rec_no = k.no order by k.i, d.data_serial"};
    PGconn* m_conn;
    QByteArray m_array;
    const char* m_sql = kForms[0];
    qint64 m_bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool perLine = args.removeAll(QStringLiteral("--per-line")) > 0;
    const int lines = args.size() > 0 ? args[0].toInt() : 10000;
    const int records = std::max(lines, args.size() > 1 ? args[1].toInt() : 100000);
    const QString conninfo = BenchDatabase("quorin_bench_marccol");
    if (conninfo.isEmpty()) return 2;
    {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        PQsetClientEncoding(c, "UTF8");
        const bool built = buildCatalogue(c, records);
        PQfinish(c);
        if (!built) return 1;
    }
    if (!BenchConnectClient(conninfo)) return 1;
    // The lines' records spread over the catalogue, each line its own record.
    QStringList numbers;
    for (int i = 1; i <= lines; ++i)
        numbers << QStringLiteral("%1").arg(qint64(i) * 7919 % records + 1, 10, 10, QLatin1Char('0'));

    BareSelect bare(conninfo, numbers);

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
    // The fill and the bare select take turns, so that a busy moment of the
    // machine weighs on both alike.
    QVector<double> fills, selects, ratios;
    for (int round = 0; round < kRounds; ++round) {
        selects << bare.run();
        QElapsedTimer t;
        t.start();
        w->subShowMarc(col);
        fills << BenchMs(t);
        ratios << fills.last() / selects.last();
    }
    const double fill = BenchMedian(fills), select = BenchMedian(selects), ratio = BenchMedian(ratios);
    int filled = 0;
    for (int r = 2; r < g->Rows(); ++r) filled += !g->TextMatrix(r, col).isEmpty();

    std::printf("lines %d over %d records, %d cells filled, first title \"%s\"\n", lines, records, filled,
                qPrintable(g->TextMatrix(2, col)));
    if (perLine) {
        QElapsedTimer t;
        t.start();
        qint64 chars = 0;
        for (const QString& n : numbers) chars += frmFlexPrint::MarcCellValue(n, QStringLiteral("200a"), QStringLiteral("245a")).size();
        std::printf("each line's record read alone: %9.1f ms (%lld characters)\n", BenchMs(t), static_cast<long long>(chars));
    }
    std::printf("one bare select of the records: %9.1f ms (median of %d)\n", select, kRounds);
    std::printf("MARC column fill:               %9.1f ms (median of %d)\n", fill, kRounds);
    // The median of each round's fill to its select.
    std::printf("fill / select: %.2f (target <= 3.00) %s\n", ratio, ratio <= 3.0 ? "OK" : "OVER TARGET");
    w->close();
    return 0;
}
