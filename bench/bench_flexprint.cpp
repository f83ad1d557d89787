// The worker's 打印 click on the fulfilment window's request list (申请清单),
// timed as the worker waits for it: the list of 100,000 requests just
// searched in a freshly started client (logged in, the list's page open,
// every location group and location chosen, so the print has its 15
// columns), then the click on 打印(&P) timed to the preview's page painted
// as the worker sees it settle: the end of the last of the window's paint
// passes that painted its table's cells otherwise than the pass before (rows
// fitted to their texts once shown are painted again), none following for a
// second (the end of the first pass is printed beside; on an X server the
// window is painted again, alike, once it has become the active one).
// Everything the click does is the window's own: the print table from the
// list's grid, the page texts, the preview loaded and shown modally. The click runs in a process of its own for every pair (the bench
// starts itself again, "--click"), since the window's click takes its
// memory from a heap that no earlier print has used: a second click in the
// same process reuses what the first one freed and is not what a worker
// waits for.
//
// The anchor, in the same process right after the click: the plain one-pass
// fill of the same lines into a grid (the list's 15 printed columns, each
// line built from the list's texts, then SetTable), warm (the median of
// three fills after one more). Prints each pair with the machine's load, the
// medians of both and of the pairs' ratios, for plain texts (target: at most
// 2x) and for titles, authors, publishers and names long enough to wrap in
// the preview (target: at most 3x). The page is grabbed after the timing, as
// a check that it was painted: a worker waits for no second rendering of it.
// A click whose page was not painted, or grabs empty, fails the run.
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_flexprint [lines] [plain|wrap|both] [pairs]
//
// The data are those of build/bench_findlists, in a database of the bench's
// own ("quorin_bench_flexprint") in that cluster, built afresh for each kind
// of text and left in place afterwards (bench/onscreen-flexprint times the
// real client's click on it). It runs on `offscreen` by default; under Xvfb
// give it QT_QPA_PLATFORM=xcb and DISPLAY.
//
//   build/bench_flexprint --anchor CONNINFO [fills]
//
// logs in on a database made by the bench, searches the list as the click's
// process does and prints "anchor <ms>": the warm plain fill alone, the
// anchor of a click timed elsewhere.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BenchDb.h"
#include "BenchRequests.h"
#include "ClientDisplay.h"
#include "ClientWindows.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "QtTranslations.h"
#include "frmFlexPrint.h"
#include "msgbox.h"

namespace {

// The columns of the request list that its print shows, every location
// chosen (the location column printed too).
const QVector<int> kPrintedCols{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Sees the ends of the paints of the print preview's table and notes the
// time on the click's timer when the event that painted it otherwise than
// before (the window's whole paint pass, the other widgets of the page
// included) is done; once no pass has painted the table for a second,
// closes the preview as the worker would, after grabbing it (a check that it
// shows a page). A pass is the outermost event being delivered to
// the preview (its window or one of its widgets) when the table is painted:
// the click's handler runs the modal preview inside an event of the list
// window, so the pass is not an outermost event itself.
class PaintWatch : public QApplication {
public:
    using QApplication::QApplication;

    // Starts watching for the next preview's table, on the click's timer.
    void watch(const QElapsedTimer* clock) {
        m_clock = clock;
        m_receivers.clear();
        m_firstMs = m_paintedMs = -1;
        m_passes = m_changes = 0;
        m_shown.clear();
        m_rssAtPaint = -1;
        m_preview = nullptr;
        m_passDepth = -1;
        m_grabbed = false;
        m_previewRows = -1;
    }
    // The end of the table's first paint pass and of its last one.
    double firstPaintedMs() const { return m_firstMs; }
    double paintedMs() const { return m_paintedMs; }
    int passes() const { return m_passes; }
    // The passes that showed the table otherwise than the last one.
    int changes() const { return m_changes; }
    // The process's resident memory when the page had been painted.
    qint64 rssAtPaint() const { return m_rssAtPaint; }
    bool grabbed() const { return m_grabbed; }
    int previewRows() const { return m_previewRows; }

    bool notify(QObject* receiver, QEvent* e) override {
        // Told apart before the event is delivered: the paint could delete
        // what it was sent to.
        if (m_clock && m_passDepth < 0 && e->type() == QEvent::Paint) {
            if (frmFlexPrint* preview = previewOfTable(receiver)) {
                m_preview = preview;
                m_passDepth = static_cast<int>(m_receivers.size());
                for (int d = 0; d < m_receivers.size(); ++d)
                    if (m_receivers[d] && isOf(m_receivers[d], preview)) {
                        m_passDepth = d;
                        break;
                    }
            }
        }
        // Events are followed only while a click is timed.
        const bool followed = m_clock != nullptr;
        if (followed) m_receivers.push_back(receiver);
        const bool done = QApplication::notify(receiver, e);
        if (followed) m_receivers.pop_back();
        if (followed && m_clock && m_passDepth == m_receivers.size()) {
            const double ms = BenchMs(*m_clock);
            // A pass that painted the table as it was (the window become
            // the active one) shows the worker nothing new.
            const QVector<int> shown = m_preview ? shownShape(m_preview->grdOrder) : QVector<int>();
            if (m_passes++ == 0 || shown != m_shown) {
                m_paintedMs = ms;
                if (m_passes == 1) m_firstMs = ms;
                m_rssAtPaint = BenchStatusBytes("VmRSS:");
                m_shown = shown;
                ++m_changes;
            }
            m_passDepth = -1;
            settle();
        }
        return done;
    }

private:
    // The page closed once no pass has painted the table for a second.
    void settle() {
        if (!m_settled) {
            m_settled = new QTimer(this);
            m_settled->setSingleShot(true);
            m_settled->setInterval(1000);
            connect(m_settled, &QTimer::timeout, this, [this] {
                m_clock = nullptr;
                if (!m_preview) return;
                m_grabbed = !m_preview->grab().isNull();
                m_previewRows = m_preview->grdOrder->Rows();
                m_preview->reject();
            });
        }
        m_settled->start();
    }
    // Where the table's rows and columns on the screen stand and how large
    // they are: a pass that shows them as the last one did shows the same
    // page (the texts do not change in between).
    static QVector<int> shownShape(const PlatformGrid* g) {
        QVector<int> shape{g->verticalScrollBar()->value(), g->horizontalScrollBar()->value(),
                           g->horizontalHeader()->height()};
        const int bottom = g->viewport()->height(), right = g->viewport()->width();
        for (int r = g->rowAt(0); r >= 0 && g->rowViewportPosition(r) < bottom; ++r)
            shape << r << g->rowViewportPosition(r) << g->rowHeight(r);
        for (int c = g->columnAt(0); c >= 0 && g->columnViewportPosition(c) < right; ++c)
            shape << c << g->columnViewportPosition(c) << g->columnWidth(c);
        return shape;
    }
    // The preview whose table's cells `receiver` is; nullptr for any other.
    static frmFlexPrint* previewOfTable(QObject* receiver) {
        auto* w = qobject_cast<QWidget*>(receiver);
        auto* preview = w ? qobject_cast<frmFlexPrint*>(w->window()) : nullptr;
        return preview && preview->grdOrder && preview->grdOrder->viewport() == w ? preview : nullptr;
    }
    // Whether `o` is the preview's window or one of its widgets.
    static bool isOf(QObject* o, frmFlexPrint* preview) {
        if (auto* w = qobject_cast<QWidget*>(o)) return w->window() == preview;
        if (auto* win = qobject_cast<QWindow*>(o)) return win == preview->windowHandle();
        return false;
    }

    const QElapsedTimer* m_clock = nullptr;
    double m_firstMs = -1, m_paintedMs = -1;
    int m_passes = 0, m_changes = 0;
    QVector<int> m_shown;
    qint64 m_rssAtPaint = -1;
    QPointer<frmFlexPrint> m_preview;
    // The depth of the event painting the table (-1: none).
    int m_passDepth = -1;
    QVector<QPointer<QObject>> m_receivers;
    QTimer* m_settled = nullptr;
    bool m_grabbed = false;
    int m_previewRows = -1;
};

// The printed columns' texts of the list on the screen, row-major.
QVector<QString> listTexts(const PlatformGrid* grid) {
    QVector<QString> cells;
    const int rows = grid->MaxRows();
    cells.reserve(static_cast<qsizetype>(rows) * kPrintedCols.size());
    for (int r = 1; r <= rows; ++r)
        for (int c : kPrintedCols) cells << grid->TextMatrix(r, c);
    return cells;
}

// The anchor: the lines of a grid built from the list's texts (each text
// shared), as a list window builds them, and handed to a grid in one pass.
double plainFill(const QVector<QString>& cells) {
    const int cols = static_cast<int>(kPrintedCols.size());
    const int lines = static_cast<int>(cells.size() / cols);
    QElapsedTimer t;
    t.start();
    QVector<QStringList> rows;
    rows.reserve(lines);
    for (int r = 0; r < lines; ++r) {
        QStringList line;
        line.reserve(cols + 1);
        line << QString();
        for (int c = 0; c < cols; ++c) line << cells[static_cast<qsizetype>(r) * cols + c];
        rows << line;
    }
    PlatformGrid grid;
    grid.SetCols(cols + 1);
    grid.SetTable(std::move(rows));
    return BenchMs(t);
}

// The warm anchor: the median of `fills` fills after one more.
double warmPlainFill(const QVector<QString>& cells, int fills) {
    plainFill(cells);
    QVector<double> times;
    for (int k = 0; k < fills; ++k) times << plainFill(cells);
    return BenchMedian(times);
}

// The client as a worker has it before the click: logged in, the request
// list's page open and searched, the list on the screen. nullptr (said on
// stderr) when it cannot be.
frmFind* searchedList(const QString& conninfo) {
    frmFind* f = BenchOpenClient(conninfo);
    if (!f) return nullptr;
    // The requests' day as the database has it (the on-screen script moves
    // them to the window's default day, today).
    SelectResult day;
    if (LIB_DB_SelectData(QStringLiteral("select substr(min(relegate_date), 1, 10) from relegate_lst"), day, 0) < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(g_strErrDesc));
        return nullptr;
    }
    BenchOpenList(f, true, QDate::fromString(day.text(0, 2), QStringLiteral("yyyy-MM-dd")));
    f->cmdApplySearch->click();
    QApplication::processEvents();
    f->repaint();
    QApplication::processEvents();
    if (f->spdApplyList->MaxRows() == 0) {
        std::fprintf(stderr, "the request list came empty\n");
        return nullptr;
    }
    return f;
}

// One pair in a fresh client (the child run of --click): prints "click <ms>
// <anchor ms> <listed rows> <preview rows> <page grabbed 0/1> <MiB> <first
// ms> <changes> <passes>": the click timed to the table's last paint pass
// that changed it, the memory the click took into the process (resident) by
// then (fresh memory, every page of it faulted in), the end of the table's
// first paint pass, and the passes that changed the table among all.
int clickProgram(PaintWatch& app, const QString& conninfo) {
    frmFind* f = searchedList(conninfo);
    if (!f) return 1;
    const qint64 rssBefore = BenchStatusBytes("VmRSS:");
    QElapsedTimer t;
    t.start();
    app.watch(&t);
    // A preview never painted is closed at last, so the run ends (and fails).
    QTimer::singleShot(120000, &app, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    // The preview is modal: the click returns once the watch has closed it.
    f->cmdApplyPrint->click();
    const double click = app.paintedMs();
    const QVector<QString> cells = listTexts(f->spdApplyList);
    const double anchor = warmPlainFill(cells, 3);
    const double freshMiB = rssBefore >= 0 && app.rssAtPaint() >= 0 ? (app.rssAtPaint() - rssBefore) / 1048576.0 : -1;
    std::printf("click %.3f %.3f %d %d %d %.1f %.3f %d %d\n", click, anchor, f->spdApplyList->MaxRows(),
                app.previewRows(), app.grabbed() ? 1 : 0, freshMiB, app.firstPaintedMs(), app.changes(), app.passes());
    std::fflush(stdout);
    return 0;
}

// The anchor alone (the child run of --anchor): prints "anchor <ms>".
int anchorProgram(const QString& conninfo, int fills) {
    frmFind* f = searchedList(conninfo);
    if (!f) return 1;
    std::printf("anchor %.3f %d\n", warmPlainFill(listTexts(f->spdApplyList), fills), f->spdApplyList->MaxRows());
    std::fflush(stdout);
    return 0;
}

// Titles, authors, publishers and readers' names long enough to wrap in the
// preview's columns, every line of the list taking several.
bool makeTextsWrap(const QString& conninfo) {
    PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
    PQsetClientEncoding(c, "UTF8");
    const bool ok = BenchExec(c, "update marc set m_title = m_title || '：一部书名很长很长的图书的第一卷与第二卷合订本',"
                                 " m_author = m_author || '，另有编者、译者与校订者多人',"
                                 " m_publisher = m_publisher || '出版发行有限责任公司（北京）';"
                                 "update reader set name = name || '（外单位借阅人员）'") &&
                    BenchExec(c, "vacuum analyze marc") && BenchExec(c, "vacuum analyze reader");
    PQfinish(c);
    return ok;
}

struct Pair {
    double click = -1, anchor = -1, freshMiB = -1, first = -1;
    int listed = 0, previewRows = 0, changes = 0, passes = 0;
    bool grabbed = false;
};

// One pair run in a process of its own; false (said on stderr) when it
// failed.
bool runPair(const QString& conninfo, Pair& p) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--click"), conninfo});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the click's client failed\n");
        return false;
    }
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split('\n').constLast().split(' ');
    if (f.size() != 10 || f[0] != "click") {
        std::fprintf(stderr, "the click's client said nothing usable\n");
        return false;
    }
    p.click = f[1].toDouble();
    p.anchor = f[2].toDouble();
    p.listed = f[3].toInt();
    p.previewRows = f[4].toInt();
    p.grabbed = f[5] == "1";
    p.freshMiB = f[6].toDouble();
    p.first = f[7].toDouble();
    p.changes = f[8].toInt();
    p.passes = f[9].toInt();
    return true;
}

bool runMode(int lines, bool wrap, int pairs) {
    const QString conninfo = BenchServerDatabase("quorin_bench_flexprint");
    if (conninfo.isEmpty() || !BenchFillRequests(conninfo, lines) || (wrap && !makeTextsWrap(conninfo))) return false;
    std::printf("%s\n", wrap ? "wrap (titles, authors, publishers and names wrap)" : "plain");
    std::printf("  %-4s %10s %10s %7s %9s %9s  %s\n", "pair", "click_ms", "anchor_ms", "ratio", "took_MiB", "first_ms",
                "load");
    BenchPairs p;
    QVector<double> took, firsts;
    int unpainted = 0, shownRows = -1, listed = -1;
    bool ok = true;
    for (int k = 1; k <= pairs; ++k) {
        const QByteArray load = BenchMachineLoad();
        Pair pair;
        if (!runPair(conninfo, pair)) return false;
        if (pair.click < 0 || !pair.grabbed) ++unpainted;
        const double ratio = pair.anchor > 0 ? pair.click / pair.anchor : 0.0;
        p.timed << pair.click;
        p.anchor << pair.anchor;
        p.ratios << ratio;
        shownRows = pair.previewRows;
        listed = pair.listed;
        std::printf("  %-4d %10.1f %10.1f %6.2fx %9.1f %9.1f  %s%s\n", k, pair.click, pair.anchor, ratio, pair.freshMiB,
                    pair.first, load.constData(),
                    pair.passes > 1 ? qPrintable(QStringLiteral(" (table painted %1 times, %2 of them changed)")
                                                     .arg(pair.passes)
                                                     .arg(pair.changes))
                                    : "");
        took << pair.freshMiB;
        firsts << pair.first;
        std::fflush(stdout);
    }
    const double target = wrap ? 3 : 2;
    std::printf("  plain grid fill   %9.1f ms  (warm; median of %d)\n", p.anchorMs(), pairs);
    std::printf("  print click       %9.1f ms  (%d lines listed, %d preview rows; fresh client, to the page painted)\n",
                p.timedMs(), listed, shownRows);
    std::printf("  of it, first pass %9.1f ms  (median; the end of the table's first paint pass)\n", BenchMedian(firsts));
    std::printf("  ratio             %9.2fx  (target <= %gx) %s\n", p.ratio(), target,
                p.ratio() <= target ? "OK" : "OVER TARGET");
    std::printf("  memory taken      %9.1f MiB (median; resident growth from the click to its page painted)\n",
                BenchMedian(took));
    if (listed != lines) {
        std::printf("  FAILED: the list showed %d lines, not %d\n", listed, lines);
        ok = false;
    }
    if (unpainted > 0) {
        std::printf("  FAILED: %d of %d clicks showed no painted page\n", unpainted, pairs);
        ok = false;
    }
    std::fflush(stdout);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Unless told otherwise, off the screen on a desk's wide screen (that of
    // bench/onscreen-flexprint): the preview opens maximised, and how much of
    // its page is painted depends on the screen.
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/bench_flexprint-XXXXXX.json"));
    BenchUseDeskScreen(screens);
    // The client's process as it starts (app/quorin_main.cpp): its memory
    // settings, its display and its locale.
    OraKeepFreedMemory();
    PrepareClientDisplay();
    PrepareClientLocale();
    PaintWatch app(argc, argv);
    UseClientLocale();
    // No box may wait for an answer in a benchmark.
    MessageResponder boxes;
    RegisterClientWindows();
    if (argc == 3 && std::strcmp(argv[1], "--click") == 0) {
        const int status = clickProgram(app, QString::fromUtf8(argv[2]));
        LIB_DB_Disconnect();
        return status;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--anchor") == 0) {
        const int status = anchorProgram(QString::fromUtf8(argv[2]), argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
        LIB_DB_Disconnect();
        return status;
    }
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray("both");
    const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    std::printf("lines %d x %d columns, %d pairs, each click in a fresh client\n", lines,
                static_cast<int>(kPrintedCols.size()), pairs);
    bool ok = true;
    for (const bool wrap : {false, true}) {
        if ((wrap && mode == "plain") || (!wrap && mode == "wrap")) continue;
        ok = runMode(lines, wrap, pairs) && ok;
    }
    return ok ? 0 : 1;
}
