// Exporting a long previewed list: 100,000 lines of 12 columns go to an .xlsx
// workbook and into a table of a database file, each timed beside the raw
// library doing the same writing: libxlsxwriter writing the same strings with
// the same workbook options (target: at most 1.3×), and sqlite3 inserting the
// same rows in one transaction. The xlsx times are medians of paired runs.
//   build/bench_export [lines]
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "PlatformGrid.h"
#include "basExport.h"

namespace {

double ms(const QElapsedTimer& t) { return BenchMs(t); }

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int cols = 12;
    QTemporaryDir dir;

    // The preview's table: captions, hidden identity row, numbered lines.
    PlatformGrid grid;
    grid.SetCols(cols + 1);
    grid.SetFixedRows(2);
    QVector<QStringList> rows;
    rows.reserve(lines);
    for (int r = 1; r <= lines; ++r) {
        QStringList cells{QString::number(r)};
        for (int c = 1; c <= cols; ++c) cells << QStringLiteral("书名%1-%2").arg(r).arg(c);
        rows << cells;
    }
    grid.SetTable(rows);
    for (int c = 1; c <= cols; ++c) {
        grid.SetTextMatrix(0, c, QStringLiteral("列%1").arg(c));
        grid.SetTextMatrix(1, c, QStringLiteral("列%1").arg(c));
    }
    grid.SetRowHidden(1, true);

    // Raw: the same strings, already in memory as UTF-8, written in order.
    QVector<QVector<QByteArray>> strings;
    for (const QStringList& row : XlsxExportRows(QStringLiteral("委托申请清单"), QStringLiteral("总计"), &grid)) {
        QVector<QByteArray> r;
        for (const QString& s : row) r << s.toUtf8();
        strings << r;
    }
    // Each export set beside a raw writing right after it, medians of five
    // pairs: a single run swings with what else the machine does.
    QString why;
    bool failed = false;
    const BenchPairs pairs = BenchPaired(
        5,
        [&] {
            QFile::remove(dir.filePath("ours.xlsx"));
            QElapsedTimer t;
            t.start();
            if (!WriteXlsxExport(dir.filePath("ours.xlsx"), QStringLiteral("委托申请清单"), QStringLiteral("总计"), &grid,
                                 &why))
                failed = true;
            return BenchMs(t);
        },
        [&] {
            QFile::remove(dir.filePath("raw.xlsx"));
            QElapsedTimer t;
            t.start();
            lxw_workbook_options options = {};
            options.constant_memory = LXW_TRUE;
            lxw_workbook* book = workbook_new_opt(QFile::encodeName(dir.filePath("raw.xlsx")).constData(), &options);
            lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
            for (int r = 0; r < strings.size(); ++r)
                for (int c = 0; c < strings[r].size(); ++c)
                    if (!strings[r][c].isEmpty()) worksheet_write_string(sheet, r, c, strings[r][c].constData(), nullptr);
            workbook_close(book);
            return BenchMs(t);
        });
    if (failed) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(why));
        return 1;
    }
    std::printf("xlsx export of %d lines x %d: %9.1f ms  (median of 5)\n", lines, cols, pairs.timedMs());
    std::printf("raw libxlsxwriter:               %9.1f ms  (median of 5)\n", pairs.anchorMs());
    std::printf("export / raw: %.2f (target <= 1.30) %s\n", pairs.ratio(), pairs.ratio() <= 1.3 ? "OK" : "OVER TARGET");

    // The database file.
    g_lngExpFieldCount = cols + 1;
    for (int c = 0; c <= cols; ++c) {
        g_udtExpField[c].name = c == 0 ? QStringLiteral("序号") : QStringLiteral("列%1").arg(c);
        g_udtExpField[c].col = c;
    }
    const QString ourDb = dir.filePath("ours.db");
    CreateExportDatabase(ourDb, &why);
    QElapsedTimer t;
    t.start();
    if (!WriteExportTable(ourDb, QStringLiteral("T1"), true, &grid, 2, &why)) {
        std::fprintf(stderr, "database export failed: %s\n", qPrintable(why));
        return 1;
    }
    const double oursDb = ms(t);
    QVector<QVector<QByteArray>> cells;
    for (int r = 2; r < grid.Rows(); ++r) {
        QVector<QByteArray> row;
        for (int c = 0; c <= cols; ++c) row << grid.TextMatrix(r, c).toUtf8();
        cells << row;
    }
    t.restart();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(dir.filePath("raw.db")).constData(), &db);
    QString create = QStringLiteral("create table T1 (\"序号\" TEXT");
    QString insert = QStringLiteral("insert into T1 values(?");
    for (int c = 1; c <= cols; ++c) {
        create += QStringLiteral(", \"列%1\" TEXT").arg(c);
        insert += QStringLiteral(",?");
    }
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, (create + QStringLiteral(")")).toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (insert + QStringLiteral(")")).toUtf8().constData(), -1, &st, nullptr);
    for (const auto& row : cells) {
        sqlite3_reset(st);
        for (int c = 0; c < row.size(); ++c)
            sqlite3_bind_text(st, c + 1, row[c].constData(), static_cast<int>(row[c].size()), SQLITE_STATIC);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const double rawDb = ms(t);
    std::printf("database export:                 %9.1f ms\n", oursDb);
    std::printf("bare sqlite3 insert:             %9.1f ms\n", rawDb);
    std::printf("export / bare: %.2f\n", oursDb / rawDb);
    return 0;
}
