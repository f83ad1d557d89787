// The worker's 打印(&P) in the print preview of the fulfilment window's request
// list (申请清单) of 100,000 requests: the click timed to the print dialog
// painted, then the dialog answered as the worker answers it (a PDF file, the
// pages asked for) and timed to the print done; the client's memory beside.
//
// Each run is a client of its own (the bench starts itself again,
// "--print"): logged in, the list searched, 打印 pressed on the list and the
// preview shown, then 打印(&P) in the preview. Kinds of run:
//   first3  pages 1 to 3
//   all     every page
//   whole   for comparison, the document laid out whole in the preview as
//           the click did before printing was done page by page (the
//           layout alone, which kept the worker waiting for the dialog)
// For each: the click to the dialog painted (ms), the print after the dialog
// (ms), the pages in the file, the client's resident memory before the click
// and its peak from the click to the end of the print (MiB), and the file's
// size.
//
//   QUORIN_TEST_PG="host=... port=... user=..." build/bench_printrange [lines] [kinds,...] [runs]
//
// The data are those of build/bench_flexprint, in a database of the bench's
// own ("quorin_bench_printrange") in that cluster, built afresh and left in
// place afterwards. It runs on `offscreen` by default.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BenchDb.h"
#include "BenchRequests.h"
#include "ClientDisplay.h"
#include "ClientWindows.h"
#include "OraDatabase.h"
#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "QtTranslations.h"
#include "frmFlexPrint.h"
#include "msgbox.h"

namespace {

// The peak of the resident memory starts again from what is resident now.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

double mib(qint64 bytes) { return bytes < 0 ? -1 : bytes / 1048576.0; }

int pdfPages(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(120000);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// Notes when a print dialog has been painted (what the worker waits for
// after the click), then answers it: the file, the pages asked for, 打印.
class DialogWatch : public QObject {
public:
    const QElapsedTimer* clock = nullptr;
    double shownMs = -1;
    qint64 rssAtDialog = -1;
    QString file;
    int from = 0, to = 0;  // 0: every page

    bool eventFilter(QObject* o, QEvent* e) override {
        if (!clock || shownMs >= 0) return false;
        if (e->type() == QEvent::Show) {
            if (auto* d = qobject_cast<QPrintDialog*>(o)) m_dialog = d;
        } else if (e->type() == QEvent::Paint && m_dialog && o->isWidgetType() &&
                   static_cast<QWidget*>(o)->window() == m_dialog) {
            // The first paint of the dialog's window: once the event loop
            // turns again, its whole pass has been painted.
            QPointer<QPrintDialog> dialog = m_dialog;
            QTimer::singleShot(0, this, [this, dialog] {
                if (!dialog || shownMs >= 0) return;
                shownMs = BenchMs(*clock);
                rssAtDialog = BenchStatusBytes("VmRSS:");
                answer(dialog);
            });
        }
        return false;
    }

private:
    QPointer<QPrintDialog> m_dialog;

    void answer(QPrintDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(file);
        if (from > 0) {
            d->findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
            d->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(from);
            d->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(to);
        } else {
            d->findChild<QRadioButton*>(QStringLiteral("printAll"))->setChecked(true);
        }
        auto* buttons = d->findChild<QDialogButtonBox*>();
        for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) return b->click();
    }
};

// One run in a fresh client (the child run of --print): prints "print
// <dialog ms> <print ms> <pages> <rss before MiB> <rss at dialog MiB> <peak
// MiB> <file MiB> <lines>".
int printProgram(const QString& conninfo, const QByteArray& kind) {
    frmFind* f = BenchOpenClient(conninfo);
    if (!f) return 1;
    BenchOpenList(f, true);
    f->cmdApplySearch->click();
    QApplication::processEvents();
    const int lines = f->spdApplyList->MaxRows();
    if (lines == 0) {
        std::fprintf(stderr, "the request list came empty\n");
        return 1;
    }
    QTemporaryDir dir;
    DialogWatch watch;
    watch.file = dir.filePath(QStringLiteral("list.pdf"));
    if (kind == "first3") watch.from = 1, watch.to = 3;
    qApp->installEventFilter(&watch);

    double printMs = -1;
    qint64 before = -1, peak = -1;
    int wholePages = -1;
    frmFlexPrint::SetShownHook([&](frmFlexPrint* preview) {
        QApplication::processEvents();
        before = BenchStatusBytes("VmRSS:");
        resetPeak();
        QElapsedTimer t;
        t.start();
        watch.clock = &t;
        if (kind == "whole") {
            // What the click did before the dialog showed.
            preview->subPrintDoc();
            watch.shownMs = BenchMs(t);
            wholePages = preview->vpOrder->PageCount();
            watch.rssAtDialog = BenchStatusBytes("VmRSS:");
            preview->vpOrder->KillDoc();
        } else {
            preview->menuPrint->trigger();
            printMs = BenchMs(t) - watch.shownMs;
        }
        peak = BenchStatusBytes("VmHWM:");
        watch.clock = nullptr;
        preview->reject();
    });
    QTimer::singleShot(1800000, qApp, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    f->cmdApplyPrint->click();
    frmFlexPrint::SetShownHook({});
    const int pages = kind == "whole" ? wholePages : (QFileInfo::exists(watch.file) ? pdfPages(watch.file) : 0);
    std::printf("print %.1f %.1f %d %.1f %.1f %.1f %.1f %d\n", watch.shownMs, printMs, pages, mib(before),
                mib(watch.rssAtDialog), mib(peak), mib(QFileInfo(watch.file).size()), lines);
    std::fflush(stdout);
    return watch.shownMs >= 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Off the screen on a desk's wide screen unless told otherwise: the
    // preview opens maximised.
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/bench_printrange-XXXXXX.json"));
    BenchUseDeskScreen(screens);
    // The client's process as it starts (app/quorin_main.cpp).
    OraKeepFreedMemory();
    PrepareClientDisplay();
    PrepareClientLocale();
    QApplication app(argc, argv);
    UseClientLocale();
    MessageResponder boxes;
    RegisterClientWindows();
    if (argc == 4 && std::strcmp(argv[1], "--print") == 0) {
        const int status = printProgram(QString::fromUtf8(argv[2]), QByteArray(argv[3]));
        LIB_DB_Disconnect();
        return status;
    }
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const QList<QByteArray> kinds = (argc > 2 ? QByteArray(argv[2]) : QByteArray("first3,all,whole")).split(',');
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    const QString conninfo = BenchServerDatabase("quorin_bench_printrange");
    if (conninfo.isEmpty() || !BenchFillRequests(conninfo, lines)) return 1;
    std::printf("lines %d, %d runs of each kind, each in a fresh client\n", lines, runs);
    std::printf("  %-7s %10s %10s %6s %10s %10s %10s %9s  %s\n", "kind", "dialog_ms", "print_ms", "pages", "rss0_MiB",
                "dialog_MiB", "peak_MiB", "file_MiB", "load");
    bool ok = true;
    for (const QByteArray& kind : kinds) {
        QVector<double> dialog, print, peak;
        for (int k = 0; k < runs; ++k) {
            const QByteArray load = BenchMachineLoad();
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print"), conninfo, QString::fromLatin1(kind)});
            if (!child.waitForFinished(3600000) || child.exitCode() != 0) {
                std::printf("  %-7s FAILED\n", kind.constData());
                ok = false;
                break;
            }
            const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split('\n').constLast().split(' ');
            if (f.size() != 9 || f[0] != "print") {
                std::printf("  %-7s said nothing usable\n", kind.constData());
                ok = false;
                break;
            }
            std::printf("  %-7s %10.1f %10.1f %6d %10.1f %10.1f %10.1f %9.1f  %s\n", kind.constData(), f[1].toDouble(),
                        f[2].toDouble(), f[3].toInt(), f[4].toDouble(), f[5].toDouble(), f[6].toDouble(),
                        f[7].toDouble(), load.constData());
            std::fflush(stdout);
            dialog << f[1].toDouble();
            print << f[2].toDouble();
            peak << f[6].toDouble() - f[4].toDouble();
            if (kind == "first3" && f[3].toInt() != 3) {
                std::printf("  FAILED: pages 1 to 3 printed %d pages\n", f[3].toInt());
                ok = false;
            }
        }
        if (dialog.isEmpty()) continue;
        std::printf("  %-7s median: dialog %.1f ms, print %.1f ms, peak growth %.1f MiB\n", kind.constData(),
                    BenchMedian(dialog), BenchMedian(print), BenchMedian(peak));
    }
    return ok ? 0 : 1;
}
