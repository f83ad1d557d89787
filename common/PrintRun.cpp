#include "PrintRun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTextDocument>

#include <algorithm>

#include "LibMsg.h"
#include "PrintedPdf.h"
#include "clsProgressBar.h"
#include "frmShowRate.h"

namespace {

int g_printProgressDelayMs = 700;

// The dialog's spin boxes need a top; no list prints this many pages.
constexpr int kOpenLastPage = 999999;

}  // namespace

bool LIB_PrintDialog(QPrinter& printer, QWidget* parent, const QString& pdfName, int currentPage) {
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // No printer on this machine: the dialog offers the PDF file.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(pdfName));
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, currentPage > 0);
    dialog.setMinMax(1, kOpenLastPage);
    return dialog.exec() == QDialog::Accepted;
}

PrintRun::PrintRun(QPrinter& printer, int currentPage) : m_printer(printer) {
    switch (printer.printRange()) {
        case QPrinter::PageRange:
            m_ranges = printer.pageRanges();
            if (!m_ranges.isEmpty()) {
                m_first = std::max(1, m_ranges.firstPage());
                m_last = std::max(m_first, m_ranges.lastPage());
            }
            break;
        case QPrinter::CurrentPage:
            if (currentPage > 0) m_first = m_last = currentPage;
            break;
        default:
            break;
    }
    // A printer that makes copies itself is told their number by the dialog;
    // for the others (a PDF file) the client prints them.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    if (printer.collateCopies())
        m_passes = copies;
    else
        m_pageCopies = copies;
    m_clock.start();
    // Until the progress window shows, the worker sees that the print goes on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_waitCursor = true;
}

PrintRun::~PrintRun() {
    if (!m_finished) Finish();
}

void PrintRun::restoreCursor() {
    if (!m_waitCursor) return;
    m_waitCursor = false;
    QApplication::restoreOverrideCursor();
}

bool PrintRun::Wants(int page) const {
    if (page < m_first || page > m_last) return false;
    return m_ranges.isEmpty() || m_ranges.contains(page);
}

QPainter* PrintRun::NextSheet() {
    if (m_failed || m_cancelled || m_finished) return nullptr;
    if (!m_painter.isActive()) {
        if (m_sheets > 0 || !m_painter.begin(&m_printer)) {
            m_failed = true;
            return nullptr;
        }
    } else if (!m_printer.newPage()) {
        m_failed = true;
        return nullptr;
    }
    ++m_sheets;
    return &m_painter;
}

QString PrintRun::NoPageText(int pageCount) {
    return QStringLiteral("E所选的页不在文档中：文档共 %1 页。").arg(pageCount);
}

void PrintRun::SetProgressDelay(int ms) { g_printProgressDelayMs = std::max(0, ms); }
int PrintRun::ProgressDelay() { return g_printProgressDelayMs; }

bool PrintRun::Progress(qint64 done, qint64 total) {
    if (m_cancelled) return false;
    const qint64 now = m_clock.elapsed();
    // The window is written to (and the worker's cancel seen) a few times a
    // second: more often only slows the print.
    if (m_lastShown >= 0 && now - m_lastShown < 100) return true;
    if (!m_progress) {
        if (now < g_printProgressDelayMs) return true;
        restoreCursor();
        m_progress = std::make_unique<clsProgressBar>();
        if (frmShowRate* rate = m_progress->frmRate()) {
            // Over the window that prints, which waits for the run; its cancel
            // is the only thing the worker can press meanwhile.
            rate->setWindowModality(Qt::ApplicationModal);
            m_progressShown = true;
        }
        m_progress->setMax(static_cast<float>(std::max<qint64>(1, total)));
        m_progress->Show();
    }
    m_lastShown = now;
    m_progress->setMax(static_cast<float>(std::max<qint64>(1, total)));
    m_progress->setValue(static_cast<float>(std::clamp<qint64>(done, 0, std::max<qint64>(1, total))));
    m_progress->ValueAdd(0);
    QApplication::processEvents();
    // Cancelled by its button, or the window closed by its title bar.
    if (m_progress->Interrupt() || (m_progressShown && !m_progress->frmRate())) m_cancelled = true;
    return !m_cancelled;
}

bool PrintRun::Finish() {
    if (m_finished) return m_sheets > 0 && !m_failed && !m_cancelled;
    m_finished = true;
    m_progress.reset();
    restoreCursor();
    if (m_painter.isActive()) {
        if (m_cancelled) m_printer.abort();
        if (m_painter.isActive() && !m_painter.end()) m_failed = true;
    }
    const bool toFile = m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty();
    if (m_cancelled) {
        // A file of some of the pages would pass for the print: it goes.
        if (toFile && m_sheets > 0) QFile::remove(m_printer.outputFileName());
        return false;
    }
    if (m_sheets == 0 || m_failed) return false;
    // A PDF file keeps each character's own code point in its text layer.
    LIB_MendPrintedPdf(m_printer, QStringLiteral("PrintRun"));
    return true;
}

namespace {
int ended(PrintRun& run) {
    const bool printed = run.Finish();
    if (run.Failed()) return -1;
    return printed ? run.Sheets() : 0;
}
}  // namespace

int LIB_PrintPages(QPrinter& printer, int pageCount, const std::function<void(QPainter&, int)>& paint,
                   int currentPage) {
    PrintRun run(printer, currentPage);
    const int first = run.FirstPage();
    const int last = std::min(run.LastPage(), pageCount);
    if (first > last) {
        run.Finish();
        LIB_ShowMsg(PrintRun::NoPageText(pageCount));
        return 0;
    }
    const qint64 work = static_cast<qint64>(last - first + 1) * run.Passes() * run.PageCopies();
    qint64 done = 0;
    for (int pass = 0; pass < run.Passes(); ++pass)
        for (int page = first; page <= last; ++page) {
            if (!run.Wants(page)) continue;
            for (int copy = 0; copy < run.PageCopies(); ++copy) {
                QPainter* p = run.NextSheet();
                if (!p) return ended(run);
                p->save();
                paint(*p, page);
                p->restore();
                if (!run.Progress(++done, work)) return ended(run);
            }
        }
    return ended(run);
}

void LIB_DrawDocumentPage(QPainter& painter, QTextDocument& doc, const QRectF& body, int page) {
    painter.save();
    painter.translate(body.left(), body.top() - page * body.height());
    const QRectF slice(0, page * body.height(), body.width(), body.height());
    painter.setClipRect(slice);
    doc.drawContents(&painter, slice);
    painter.restore();
}
