// The fulfilment window's two big lists, the pending requests (申请清单) and
// the arrivals (划到清单), timed as the worker waits for them: from the click
// on 查询 to the filled grid ready to paint and its first screen painted
// (the grid painted as QWidget::grab paints it, into a picture made once, as
// the window's screen buffer is), every statement of the search included. Each
// click is set beside a bare libpq fetch of the same list's rows (its own
// select, every value read) right after it, medians of nine pairs (101 for a
// short list, whose milliseconds vary more from run to run); the ratio is
// the median of each click's to its fetch's (target: the painted list at
// most 2x the bare fetch). The first click is printed apart: the client
// keeps the server's plans of a list searched again, and the first search
// has none yet.
//
// Then each list's first click in a fresh client: the bench starts itself
// again (five times a list, "--fresh"), and each of those processes logs in,
// opens the list's page and clicks once, as a worker's client does first
// thing in the morning, then sets its click beside warm bare fetches of the
// same select by a plain libpq program ("--bare", a process of its own with
// nothing of the client in it, as bench/onscreen-findlists's pgfetch: the
// median of the second to fourth of four on one connection), and beside the
// first of the four (the plain program's own first fetch on a fresh
// connection). The same fetches made in the client's process are printed
// beside them: there libpq's result takes memory the client's own settings
// keep ready (freed memory kept, room ahead), which a plain program has to
// fault in afresh at every fetch. (The warm clicks above are set beside
// fetches made in the bench's own process.) Each also reports the memory its
// search peaked at (the process's resident high-water mark, /proc/self/
// status VmHWM, reset by /proc/self/clear_refs just before the click) above
// what it held right before, per row of the list, and the peak of a second search of the same
// list above the same start (target: the first click at most 1.6x the warm
// fetch, at most 1.2 KB a row, the second search no higher than the first).
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_findlists [rows ...]
//
// rows: the sizes to run, 40 (a demo library's day) and 100000 unless given.
// The data: 1,000 titles with two copies each (one of them lent), readers
// asking for titles in turn, and as many arrivals of those copies as
// requests, each title with a catalogue record. Works in a database of its
// own ("quorin_bench_findlists") in that cluster, built afresh for every size.
#include <libpq-fe.h>

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "BenchDb.h"
#include "BenchRequests.h"
#include "CommandRegistry.h"
#include "FulfilmentWindows.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "MarcRecord.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCodeTable.h"
#include "frmFind.h"
#include "gbk.h"
#include "msgbox.h"

namespace {

// Runs of each measurement: a short list's few milliseconds vary from run to
// run more than a long one's second, so it is timed more often.
int g_runs = 3;
int runsFor(int rows) { return rows <= 1000 ? 101 : 9; }

// The list's own select fetched bare: every value read once.
double bareFetch(PGconn* c, const QByteArray& sql, int* rows) {
    QElapsedTimer t;
    t.start();
    PGresult* r = PQexec(c, sql.constData());
    std::size_t bytes = 0;
    const int n = PQntuples(r), f = PQnfields(r);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < f; ++j) bytes += std::strlen(PQgetvalue(r, i, j));
    const double ms = BenchMs(t);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    static volatile std::size_t sink;
    sink = sink + bytes;  // the reads are not optimised away
    *rows = n;
    PQclear(r);
    return ms;
}

// Four fetches of one select on a fresh connection: the first (a fresh
// server session's) and the median of the other three (warm ones); rows -1
// when the connection failed.
struct Fetches {
    double first = 0;
    double warm = 0;
    int rows = -1;
};
Fetches fourFetches(const QByteArray& conninfo, const QByteArray& sql) {
    Fetches out;
    PGconn* c = PQconnectdb(conninfo.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        PQfinish(c);
        return out;
    }
    PQsetClientEncoding(c, "UTF8");
    QVector<double> warm;
    for (int k = 0; k < 4; ++k) {
        const double ms = bareFetch(c, sql, &out.rows);
        if (k > 0) warm << ms;
        else out.first = ms;
    }
    PQfinish(c);
    out.warm = BenchMedian(warm);
    return out;
}

// A plain libpq program's fetches of one select (the child run of --bare):
// nothing of the client's in the process (none of its memory settings
// either). Prints "bare <first ms> <warm ms> <rows>".
int bareProgram(const char* conninfo, const char* sql) {
    const Fetches f = fourFetches(conninfo, sql);
    if (f.rows < 0) return 1;
    std::printf("bare %.3f %.3f %d\n", f.first, f.warm, f.rows);
    return 0;
}

// Times the click and the bare fetch of one list, g_runs pairs, and prints
// the medians and their ratio. The click is timed as the worker waits for
// it: to the grid ready to paint and its first screen painted. False when
// the list is not what it should be.
bool benchList(const char* name, PGconn* bare, const std::function<QString()>& sql, QPushButton* search,
               PlatformGrid* grid, int expected) {
    QVector<double> filled;
    int listed = 0, fetched = 0;
    const BenchPairs pairs = BenchPaired(
        g_runs,
        [&] {
            grid->SetMaxRows(0);
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            search->click();
            filled << BenchMs(t);
            QApplication::processEvents();  // what the click left queued
            const bool shown = BenchPaintScreen(grid);  // the first screen painted
            const double ms = BenchMs(t);
            listed = grid->MaxRows();
            return shown ? ms : -1.0;
        },
        [&] { return bareFetch(bare, sql().toUtf8(), &fetched); });
    const double ratio = pairs.ratio();
    std::printf("%s: %d rows listed (bare fetch %d)\n", name, listed, fetched);
    std::printf("  click to list painted:     %9.1f ms\n", pairs.timedMs());
    std::printf("  of it, click to filled:    %9.1f ms\n", BenchMedian(filled));
    // The first search of a list's text prepares its selects on the server;
    // searched again, they run on the plans kept.
    std::printf("  first click (not kept):    %9.1f ms (%.2f of its fetch)\n", pairs.timed.value(0),
                pairs.ratios.value(0));
    std::printf("  bare libpq fetch:          %9.1f ms\n", pairs.anchorMs());
    std::printf("  painted list / bare fetch: %9.2f (target <= 2) %s\n", ratio, ratio <= 2.0 ? "OK" : "OVER TARGET");
    return listed == expected && fetched == expected;
}

// The high-water mark set back to what the process holds now.
bool resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A fresh client's first click on one list (the child run of --fresh):
// prints "fresh <click ms> <warm fetch ms> <peak bytes> <second peak bytes>
// <rows>" for the parent to read.
int freshClick(const QString& conninfo, bool apply) {
    frmFind* f = BenchOpenClient(conninfo);
    if (!f) return 1;
    BenchOpenList(f, apply);
    QPushButton* search = apply ? f->cmdApplySearch : f->cmdFindSearch;
    PlatformGrid* grid = apply ? f->spdApplyList : f->spdFindList;
    const auto click = [&] {
        QElapsedTimer t;
        t.start();
        search->click();
        QApplication::processEvents();
        return BenchPaintScreen(grid) ? BenchMs(t) : -1.0;
    };
    const qint64 start = BenchStatusBytes("VmRSS:");
    const bool reset = resetPeak();
    const double first = click();
    const qint64 peak = BenchStatusBytes("VmHWM:") - start;
    const int rows = grid->MaxRows();
    qint64 second = -1;
    if (reset && resetPeak()) {
        click();
        second = BenchStatusBytes("VmHWM:") - start;
    }
    const QByteArray sql = (apply ? f->strApplyListSql() : f->strFindListSql()).toUtf8();
    // The anchor: a plain libpq program's fetches, in a process of its own.
    QProcess plain;
    plain.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    plain.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare"), conninfo, QString::fromUtf8(sql)});
    QList<QByteArray> b;
    if (plain.waitForFinished(600000) && plain.exitCode() == 0)
        b = plain.readAllStandardOutput().trimmed().split(' ');
    if (b.size() != 4 || b[0] != "bare") {
        std::fprintf(stderr, "the plain program's fetch failed\n");
        return 1;
    }
    // The same fetches here, beside the client: libpq's result then takes
    // the memory the client's settings keep (room ahead, freed memory kept),
    // which a plain program does not have.
    const Fetches here = fourFetches(conninfo.toUtf8(), sql);
    std::printf("fresh %.3f %.3f %lld %lld %d %.3f %.3f %.3f\n", first, b[2].toDouble(),
                static_cast<long long>(reset ? peak : -1), static_cast<long long>(second), rows, b[1].toDouble(),
                here.warm, here.first);
    std::fflush(stdout);
    return rows == here.rows && b[3].toInt() == here.rows ? 0 : 1;
}

// Five fresh clients' first clicks on one list, each in a process of its
// own, and their medians.
bool benchFresh(const char* name, const QString& conninfo, bool apply, int expected) {
    QVector<double> clicks, fetches, ratios, perRow, secondPerRow, freshFetches, freshRatios, hereFetches, hereRatios;
    int secondHigher = 0;
    for (int run = 0; run < 5; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--fresh"), apply ? QStringLiteral("apply") : QStringLiteral("find"), conninfo});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "%s: the fresh client failed\n", name);
            return false;
        }
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split('\n').constLast().split(' ');
        if (f.size() != 9 || f[0] != "fresh" || f[5].toInt() != expected) {
            std::fprintf(stderr, "%s: the fresh client said nothing usable\n", name);
            return false;
        }
        const double click = f[1].toDouble(), fetch = f[2].toDouble();
        const qint64 peak = f[3].toLongLong(), second = f[4].toLongLong();
        const auto ratio = [click](double anchor) { return anchor > 0 ? click / anchor : 0.0; };
        clicks << click;
        fetches << fetch;
        ratios << ratio(fetch);
        freshFetches << f[6].toDouble();
        freshRatios << ratio(f[6].toDouble());
        hereFetches << f[7].toDouble();
        hereRatios << ratio(f[7].toDouble());
        if (peak >= 0) perRow << peak / 1024.0 / std::max(expected, 1);
        if (second >= 0) secondPerRow << second / 1024.0 / std::max(expected, 1);
        if (peak >= 0 && second > peak) ++secondHigher;
    }
    const double ratio = BenchMedian(ratios);
    std::printf("%s, first click in a fresh client (medians of %d):\n", name, static_cast<int>(clicks.size()));
    std::printf("  first click to painted:    %9.1f ms\n", BenchMedian(clicks));
    std::printf("  warm bare libpq fetch:     %9.1f ms (a plain program's)\n", BenchMedian(fetches));
    std::printf("  first click / warm fetch:  %9.2f (target <= 1.6) %s\n", ratio, ratio <= 1.6 ? "OK" : "OVER TARGET");
    // The plain program's own first fetch, on a connection as fresh as the
    // client's: what a new server session and fresh memory cost both.
    std::printf("  fresh bare libpq fetch:    %9.1f ms (first click / it: %.2f)\n", BenchMedian(freshFetches),
                BenchMedian(freshRatios));
    std::printf("  the warm fetch in the client's process: %.1f ms (first click / it: %.2f)\n",
                BenchMedian(hereFetches), BenchMedian(hereRatios));
    if (perRow.isEmpty()) {
        std::printf("  peak memory:               unknown (no /proc/self/clear_refs)\n");
    } else {
        const double kb = BenchMedian(perRow);
        std::printf("  peak memory above start:   %9.2f KB a row (target <= 1.2) %s\n", kb, kb <= 1.2 ? "OK" : "OVER TARGET");
        std::printf("  a second search's peak:    %9.2f KB a row (%d of %d above the first)\n",
                    BenchMedian(secondPerRow), secondHigher, static_cast<int>(perRow.size()));
    }
    return true;
}

bool benchSize(int rows) {
    const QString conninfo = BenchServerDatabase("quorin_bench_findlists");
    if (conninfo.isEmpty() || !BenchFillRequests(conninfo, rows)) return false;
    frmFind* f = BenchOpenClient(conninfo);
    if (!f) return false;
    PGconn* bare = PQconnectdb(conninfo.toUtf8().constData());
    PQsetClientEncoding(bare, "UTF8");
    std::printf("== %d requests and arrivals\n", rows);
    g_runs = runsFor(rows);

    BenchOpenList(f, true);
    bool ok = benchList("申请清单 (pending requests)", bare, [f] { return f->strApplyListSql(); },
                        f->cmdApplySearch, f->spdApplyList, rows);
    {
        // Of the click, the list's select through the client's select
        // routine (the counts and the grid are the rest).
        QVector<double> times;
        for (int run = 0; run < g_runs; ++run) {
            SelectResult r;
            QElapsedTimer t;
            t.start();
            LIB_DB_SelectData(f->strApplyListSql(), r, 0);
            times << BenchMs(t);
        }
        std::printf("  its select, client-read:   %9.1f ms\n", BenchMedian(times));
    }

    BenchOpenList(f, false);
    ok = benchList("划到清单 (arrivals)", bare, [f] { return f->strFindListSql(); }, f->cmdFindSearch, f->spdFindList,
                   rows) &&
         ok;
    PQfinish(bare);
    delete f;
    LIB_DB_Disconnect();
    ok = benchFresh("申请清单 (pending requests)", conninfo, true, rows) && ok;
    ok = benchFresh("划到清单 (arrivals)", conninfo, false, rows) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--bare") == 0) return bareProgram(argv[2], argv[3]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No box may wait for an answer in a benchmark.
    MessageResponder boxes;
    RegisterFulfilmentWindows();
    if (argc == 4 && std::strcmp(argv[1], "--fresh") == 0) {
        const int status = freshClick(QString::fromUtf8(argv[3]), std::strcmp(argv[2], "apply") == 0);
        LIB_DB_Disconnect();
        return status;
    }
    QVector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes << std::max(1, std::atoi(argv[i]));
    if (sizes.isEmpty()) sizes = {40, 100000};
    bool ok = true;
    for (int rows : sizes) ok = benchSize(rows) && ok;
    return ok ? 0 : 1;
}
