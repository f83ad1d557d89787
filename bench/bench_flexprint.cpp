// Loading the print preview on a long list: 100,000 lines of 12 columns in
// the print table, the preview loaded by the first page text as a list window
// does it, against the plain one-pass fill of the same cells into the
// platform grid. Prints both times and their ratio (target: at most 3x).
//
//   QT_QPA_PLATFORM=offscreen build/bench_flexprint [lines] [wrap]
//
// With "wrap" every cell is long enough to wrap, so every row gets a fitted
// height of its own.
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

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
    // platform grid in one pass.
    QElapsedTimer t;
    t.start();
    {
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
        const double plain = t.nsecsElapsed() / 1e6;

        RegisterPrintingWindows();
        t.restart();
        QWidget* w = FlexPrintPreview(nullptr);
        SetWindowValue(w, "m_iSimplePrint", 0);
        SetWindowValue(w, "m_strApp", QStringLiteral("委托申请清单"));
        FlexPrintSetInfo(w, 0, QStringLiteral("委托申请清单"));
        const double preview = t.nsecsElapsed() / 1e6;
        const PlatformGrid* g = FlexPrintGrid(w);

        std::printf("lines %d x %d columns\n", lines, cols);
        std::printf("plain grid fill   %9.1f ms\n", plain);
        std::printf("preview load      %9.1f ms  (%d grid rows)\n", preview, g ? g->Rows() : -1);
        std::printf("ratio             %9.2fx  (target <= 3x)\n", plain > 0 ? preview / plain : 0.0);
        delete w;
    }
    return 0;
}
