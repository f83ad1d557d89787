// Loading the print preview on a long list: 100,000 lines of 12 columns in
// the print table, the preview loaded by the first page text as a list window
// does it (to the grid ready to paint and its first screen painted), against
// the plain one-pass fill of the same cells into the platform grid. Prints
// both times, medians of paired runs, and their ratio (target: at most 3x).
//
//   QT_QPA_PLATFORM=offscreen build/bench_flexprint [lines] [wrap]
//
// With "wrap" every cell is long enough to wrap, so every row gets a fitted
// height of its own.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "CommandRegistry.h"
#include "PlatformGrid.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "frmFlexPrint.h"
#include "msgbox.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int cols = 12;
    const bool wrap = argc > 2 && QByteArray(argv[2]) == "wrap";

    g_lngPrintCols = cols;
    g_lngPrintRows = lines;
    g_varPrintData.Redim(lines, cols);
    const QString captions[cols] = {"书名", "著者", "出版社", "索书号", "条码号", "单价", "册数",
                                    "馆藏地", "申请日期", "读者证号", "读者姓名", "备注"};
    for (int c = 1; c <= cols; ++c) g_varPrintData.SetCell(0, c, captions[c - 1]);
    for (int r = 1; r <= lines; ++r) {
        g_varPrintData.SetCell(r, 0, QString::number(100000 + r));
        for (int c = 1; c <= cols; ++c) g_varPrintData.SetCell(r, c, wrap ? QStringLiteral("第%1行%2列的一段很长很长很长的说明文字").arg(r).arg(c)
                                                   : QStringLiteral("第%1行%2").arg(r).arg(c));
    }

    // The plain fill: the same cells, read from the print table, into the
    // platform grid in one pass; set beside the preview's load in pairs.
    RegisterPrintingWindows();
    int shownRows = -1;
    const BenchPairs pairs = BenchPaired(
        5,
        [&] {
            // The load to the grid ready to paint and its first screen
            // painted.
            QElapsedTimer t;
            t.start();
            QWidget* w = FlexPrintPreview(nullptr);
            SetWindowValue(w, "m_iSimplePrint", 0);
            SetWindowValue(w, "m_strApp", QStringLiteral("委托申请清单"));
            FlexPrintSetInfo(w, 0, QStringLiteral("委托申请清单"));
            QApplication::processEvents();
            PlatformGrid* g = FlexPrintGrid(w);
            const QPixmap shown = g ? g->grab() : QPixmap();
            const double ms = BenchMs(t);
            shownRows = g ? g->Rows() : -1;
            delete w;
            return shown.isNull() ? -1.0 : ms;
        },
        [&] {
            QElapsedTimer t;
            t.start();
            PlatformGrid grid;
            grid.SetCols(cols + 1);
            QVector<QStringList> rows;
            rows.reserve(lines);
            for (int r = 1; r <= lines; ++r) {
                QStringList cells;
                cells.reserve(cols + 1);
                cells << QString();
                for (int c = 1; c <= cols; ++c) cells << g_varPrintData.Text(r, c);
                rows << cells;
            }
            grid.SetTable(rows);
            return BenchMs(t);
        });
    std::printf("lines %d x %d columns\n", lines, cols);
    std::printf("plain grid fill   %9.1f ms  (median of 5)\n", pairs.anchorMs());
    std::printf("preview load      %9.1f ms  (%d grid rows; to the first screen painted)\n", pairs.timedMs(), shownRows);
    std::printf("ratio             %9.2fx  (target <= 3x) %s\n", pairs.ratio(), pairs.ratio() <= 3 ? "OK" : "OVER TARGET");
    return 0;
}
