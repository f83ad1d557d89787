// The main window's start-up with a big library's 100,000 pending hold
// requests against a small library's few: from the load after the login to
// the window shown (the first keep-alive tick, which counts the pending
// requests and the unprocessed arrivals, included), and the memory the
// client takes on for it. Each start-up runs in a process of its own, several
// times, so one run's caches and heap do not carry into the next.
// Targets: the big library's start-up at most 1.2x the small one's, its
// memory within 10 MB of it.
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_startup [pending]
//
// Works in two databases of its own ("quorin_bench_startup", the small
// library, and "quorin_bench_startup_big") in that cluster, built afresh at
// every run; the start-ups of the two take turns.
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVector>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BenchDb.h"
#include "ClientWindows.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "basMainHost.h"
#include "msgbox.h"

namespace {

constexpr int kFew = 12;  // pending requests of the demo library's day
constexpr int kRuns = 15;

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(static_cast<int>(std::strlen(key)) + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

// One start-up in this process: prints "RESULT <ms> <peak growth kB>".
int child(const QString& conninfo) {
    QTemporaryDir home;
    qputenv("QUORIN_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    MessageResponder boxes;
    RegisterClientWindows();
    if (!BenchConnectClient(conninfo) || LIB_LoadBaseData() != 0) return 1;
    g_strWorkerNo = QStringLiteral("W001");
    g_strComputerName = QStringLiteral("BENCH-1");
    g_strLocation = QStringLiteral("QT01");
    QApplication::processEvents();
    const long before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    QWidget* main = ShowMainWindow();
    while (!(main->windowHandle() && main->windowHandle()->isExposed()) && t.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = BenchMs(t);
    const long peak = statusKb("VmHWM:") - before;
    std::printf("RESULT %.1f %ld\n", ms, peak);
    std::fflush(stdout);
    std::_Exit(0);  // the close question and the logout record are not timed
}

bool setPending(const QString& conninfo, int pending) {
    PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
    PQsetClientEncoding(c, "UTF8");
    bool ok = BenchExec(c, "delete from relegate_lst") &&
                    BenchExec(c, QStringLiteral("insert into relegate_lst (cert_id, call_no, location, relegate_no,"
                                                " relegate_date, relegate_keep_days, relegate_end_date, relegate_location,"
                                                " wkr_no, relegate_flag) select 'R' || (n % 1000), 'TP' || (n / 1000),"
                                                " 'SK01', n / 1000 + 1, '2026-03-0209:00:00', 7, '2026-12-31', 'QT01',"
                                                " 'W001', '0' from generate_series(1, %1) n")
                                     .arg(pending)) &&
                    BenchExec(c, "vacuum analyze relegate_lst");
    // A big library's requests are mostly old rows the server's autovacuum
    // has long marked visible to every session, which lets a count read the
    // index alone. A vacuum that runs while another session still holds an
    // older snapshot leaves fresh rows unmarked, so it is repeated until the
    // table is marked as it would be in daily use.
    for (int tries = 0; ok && tries < 50; ++tries) {
        PGresult* r = PQexec(c, "select relallvisible >= relpages from pg_class where oid = 'relegate_lst'::regclass");
        const bool marked = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
        PQclear(r);
        if (marked) break;
        QThread::msleep(100);
        ok = BenchExec(c, "vacuum relegate_lst");
    }
    PQfinish(c);
    return ok;
}

// One start-up in a process of its own: its time and peak memory growth.
bool startup(const QString& conninfo, double* ms, long* kb) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), conninfo});
    if (!p.waitForFinished(120000)) return false;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("RESULT "));
    if (at < 0) {
        std::fprintf(stderr, "a start-up failed: %s%s\n", qPrintable(out), p.readAllStandardError().constData());
        return false;
    }
    const QStringList f = out.mid(at + 7).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
    *ms = f.value(0).toDouble();
    *kb = f.value(1).toLong();
    return true;
}

// The few seed rows both libraries have: locations, a reader type, readers
// and two unprocessed arrivals.
bool seed(const QString& conninfo) {
    PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
    PQsetClientEncoding(c, "UTF8");
    const bool ok =
        BenchExec(c, "insert into location_lst (location, location_name, location_property) values"
                     " ('SK01', '总馆书库', '01'), ('QT01', '总馆取书处', '01');"
                     "insert into reader_type (redr_type_code, redr_type_name, max_lend_qty, code_use_flag)"
                     " values ('01', '教师', 10, '1');"
                     "insert into reader (cert_id, redr_type_code, name, volt_flag, debt_flag, redr_flag)"
                     " select 'R' || g, '01', '读者' || g, 0, 0, '1' from generate_series(0, 999) g;"
                     "insert into preg_arri_lst (cert_id, pregarri_deal_flag, resp_wkr) values"
                     " ('R1', '0', 'OPAC'), ('R2', '0', 'OPAC')");
    PQfinish(c);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--child") return child(QString::fromUtf8(argv[2]));
    const int pending = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    // The small library and the big one each in a database of its own; their
    // start-ups take turns, so that whatever else the machine does weighs on
    // both alike.
    const QString few = BenchServerDatabase("quorin_bench_startup");
    const QString many = BenchServerDatabase("quorin_bench_startup_big");
    if (few.isEmpty() || many.isEmpty()) return 2;
    if (!seed(few) || !seed(many) || !setPending(few, kFew) || !setPending(many, pending)) return 1;
    QVector<double> fewTimes, manyTimes, ratios;
    QVector<long> fewPeaks, manyPeaks;
    for (int run = 0; run < kRuns; ++run) {
        double ms = 0;
        long kb = 0;
        if (!startup(few, &ms, &kb)) return 1;
        fewTimes << ms;
        fewPeaks << kb;
        if (!startup(many, &ms, &kb)) return 1;
        manyTimes << ms;
        manyPeaks << kb;
        ratios << manyTimes.last() / fewTimes.last();
    }
    const double fewMs = BenchMedian(fewTimes), manyMs = BenchMedian(manyTimes);
    const long fewKb = BenchMedian(fewPeaks), manyKb = BenchMedian(manyPeaks);
    // The median of each pair's ratio (a big start-up to the small one just
    // before it).
    const double ratio = BenchMedian(ratios);
    const double extraMb = (manyKb - fewKb) / 1024.0;
    std::printf("start-up, %d pending requests:   %8.1f ms, memory +%.1f MB\n", kFew, fewMs, fewKb / 1024.0);
    std::printf("start-up, %d pending requests: %8.1f ms, memory +%.1f MB\n", pending, manyMs, manyKb / 1024.0);
    std::printf("time ratio:                       %8.2f (target <= 1.2) %s\n", ratio, ratio <= 1.2 ? "OK" : "OVER TARGET");
    std::printf("memory difference:                %8.1f MB (target <= 10) %s\n", extraMb,
                extraMb <= 10.0 ? "OK" : "OVER TARGET");
    return 0;
}
