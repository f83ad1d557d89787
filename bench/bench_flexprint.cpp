// The worker's 打印 click on a long list: 100,000 lines of 12 columns on the
// screen in the list's grid (the select's rows shown as they stand, as the
// request and arrival lists show them), the click handing them to the print table and
// the preview as a list window does (FillPrintTableFromGrid, the page texts,
// the preview shown), timed to the preview's first page painted (the end of
// the window's paint pass that first painted its table's cells), against the plain one-pass fill of
// the same lines into a grid (the lines built from the list's texts, then
// SetTable). Prints both times, medians of paired runs, and their ratio, for
// plain texts (target: at most 2x) and for texts that wrap in every cell
// (target: at most 3x). The page is grabbed after the timing, as a check
// that it was painted: a worker waits for no second rendering of it. A
// click whose page was not painted, or grabs empty, fails the run.
//
//   QT_QPA_PLATFORM=offscreen build/bench_flexprint [lines] [plain|wrap|both] [pairs]
//
// With "wrap" every cell is long enough to wrap, so every row the preview
// shows gets a fitted height of its own.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

#include "BenchDb.h"
#include "ClientDisplay.h"
#include "CommandRegistry.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "frmFlexPrint.h"
#include "msgbox.h"

namespace {

const int kCols = 12;

// Sees the end of the first paint of one widget (the preview's cells) and
// notes the time on the click's timer when the event that painted it (the
// window's whole paint pass, the other widgets of the page included) is done.
class PaintWatch : public QApplication {
public:
    using QApplication::QApplication;

    void watch(QWidget* w, const QElapsedTimer* clock) {
        m_watched = w;
        m_clock = clock;
        m_paintedMs = -1;
        m_painted = false;
    }
    double paintedMs() const { return m_paintedMs; }

    bool notify(QObject* receiver, QEvent* e) override {
        // Told apart before the event is delivered: the paint could delete
        // what it was sent to.
        if (m_watched && receiver == m_watched && e->type() == QEvent::Paint) m_painted = true;
        ++m_depth;
        const bool done = QApplication::notify(receiver, e);
        if (--m_depth == 0 && m_painted && m_paintedMs < 0 && m_clock) {
            m_paintedMs = BenchMs(*m_clock);
            m_watched = nullptr;
        }
        return done;
    }

private:
    QWidget* m_watched = nullptr;
    const QElapsedTimer* m_clock = nullptr;
    double m_paintedMs = -1;
    bool m_painted = false;
    int m_depth = 0;
};

struct List {
    QVector<QString> cells;  // row-major, kCols a line: the texts the list holds
    QStringList records;     // each line's record number
};

List makeList(int lines, bool wrap) {
    List list;
    list.cells.reserve(static_cast<qsizetype>(lines) * kCols);
    list.records.reserve(lines);
    for (int r = 1; r <= lines; ++r) {
        list.records << QString::number(100000 + r);
        for (int c = 1; c <= kCols; ++c)
            list.cells << (wrap ? QStringLiteral("第%1行%2列的一段很长很长很长的说明文字").arg(r).arg(c)
                                : QStringLiteral("第%1行%2").arg(r).arg(c));
    }
    return list;
}

// The lines of a grid built from the list's texts (each text shared), as a
// list window builds them from its select.
QVector<QStringList> gridLines(const List& list, int lines) {
    QVector<QStringList> rows;
    rows.reserve(lines);
    for (int r = 0; r < lines; ++r) {
        QStringList cells;
        cells.reserve(kCols + 1);
        cells << QString();
        for (int c = 0; c < kCols; ++c) cells << list.cells[static_cast<qsizetype>(r) * kCols + c];
        rows << cells;
    }
    return rows;
}

// The rows of the list's select (each text shared) and where each column of
// the list's grid reads them, as the request and arrival lists show their
// selects' rows as they stand.
QVector<QStringList> selectRows(const List& list, int lines, QVector<int>& at) {
    QVector<QStringList> rows;
    rows.reserve(lines);
    for (int r = 0; r < lines; ++r) rows << list.cells.mid(static_cast<qsizetype>(r) * kCols, kCols);
    at = {-1};
    for (int c = 0; c < kCols; ++c) at << c;
    return rows;
}

BenchPairs run(int lines, bool wrap, int pairs, int& shownRows, int& unpainted) {
    const List list = makeList(lines, wrap);
    const QStringList captions{"书名", "著者", "出版社", "索书号", "条码号", "单价",
                               "册数", "馆藏地", "申请日期", "读者证号", "读者姓名", "备注"};
    QVector<int> cols;
    for (int c = 1; c <= kCols; ++c) cols << c;

    // The list on the screen, filled and painted once.
    PlatformGrid screen;
    screen.setObjectName(QStringLiteral("spdApplyList"));
    screen.SetCols(kCols + 1);
    for (int c = 1; c <= kCols; ++c) screen.SetTextMatrix(0, c, captions[c - 1]);
    QVector<int> at;
    const QVector<QStringList> shown = selectRows(list, lines, at);
    screen.SetSharedTable(shown, at);
    screen.resize(1000, 600);
    screen.show();
    QApplication::processEvents();
    (void)screen.grab();

    return BenchPaired(
        pairs,
        [&] {
            // The click: the print table from the list, the preview loaded by
            // its page texts, shown, to its first page painted.
            QElapsedTimer t;
            t.start();
            FillPrintTableFromGrid(&screen, captions, cols, [&list](int r) { return list.records[r - 1]; });
            QWidget* w = FlexPrintPreview(nullptr);
            SetWindowValue(w, "m_iSimplePrint", 0);
            SetWindowValue(w, "m_strApp", QStringLiteral("委托申请清单"));
            FlexPrintSetInfo(w, 0, QStringLiteral("委托申请清单"));
            for (int i = 1; i <= 6; ++i) FlexPrintSetInfo(w, i, QStringLiteral("页面文字%1").arg(i));
            PlatformGrid* g = FlexPrintGrid(w);
            auto* app = static_cast<PaintWatch*>(QCoreApplication::instance());
            if (g) app->watch(g->viewport(), &t);
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
            w->show();
            // Events until the page is painted (one round of them as a rule).
            QElapsedTimer waited;
            waited.start();
            do QApplication::processEvents();
            while (app->paintedMs() < 0 && waited.elapsed() < 5000);
            const double ms = app->paintedMs();
            app->watch(nullptr, nullptr);
            const QPixmap shown = w->grab();
            shownRows = g ? g->Rows() : -1;
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ResetPrintTable();
            if (ms < 0 || shown.isNull()) {
                ++unpainted;
                return -1.0;
            }
            return ms;
        },
        [&] {
            QElapsedTimer t;
            t.start();
            PlatformGrid grid;
            grid.SetCols(kCols + 1);
            grid.SetTable(gridLines(list, lines));
            return BenchMs(t);
        });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The client's allocator as it is once logged in (before any print).
    OraKeepFreedMemory();
    // And its display, as it draws on an X server.
    PrepareClientDisplay();
    PaintWatch app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray("both");
    const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    RegisterPrintingWindows();

    std::printf("lines %d x %d columns, %d pairs\n", lines, kCols, pairs);
    bool failed = false;
    for (const bool wrap : {false, true}) {
        if ((wrap && mode == "plain") || (!wrap && mode == "wrap")) continue;
        int shownRows = -1;
        int unpainted = 0;
        const BenchPairs p = run(lines, wrap, pairs, shownRows, unpainted);
        const double target = wrap ? 3 : 2;
        std::printf("%s\n", wrap ? "wrap (every cell wraps)" : "plain");
        std::printf("  plain grid fill   %9.1f ms  (median of %d)\n", p.anchorMs(), pairs);
        std::printf("  print click       %9.1f ms  (%d grid rows; print table, preview, first page painted)\n",
                    p.timedMs(), shownRows);
        std::printf("  ratio             %9.2fx  (target <= %gx) %s\n", p.ratio(), target,
                    p.ratio() <= target ? "OK" : "OVER TARGET");
        if (unpainted > 0) {
            std::printf("  FAILED: %d of %d clicks showed no painted page\n", unpainted, pairs);
            failed = true;
        }
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
