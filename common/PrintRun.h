#pragma once
// A print as the worker asked for it in the print dialog: which pages (every
// page, a range from-to, or the page on the screen), how many copies and in
// which order. Every print of the client goes through here, so the dialog's
// choices hold wherever the worker prints.
//
// The pages are painted one sheet at a time as the caller produces them:
// nothing needs the whole document at once, so a list of any length prints
// in the memory of one page. A long run shows the progress window ("任务进度")
// after a moment, and its cancel ends the run: the sheets a printer has
// already taken stay printed, a PDF file begun is removed.
#include <QElapsedTimer>
#include <QPainter>
#include <QPageRanges>
#include <QString>

#include <climits>
#include <functional>
#include <memory>

class QPrinter;
class QTextDocument;
class QWidget;
class clsProgressBar;

// The system's print dialog over `printer`: every page, a range from-to (any
// page numbers: the document's length is not known before it is laid out, and
// laying it out first would keep the worker waiting for the dialog), the
// current page when currentPage > 0, copies and collation. On a machine
// without a printer the dialog offers the PDF file pdfName in the worker's
// documents folder. True when the worker confirmed.
bool LIB_PrintDialog(QPrinter& printer, QWidget* parent, const QString& pdfName, int currentPage = 0);

class PrintRun {
public:
    // Reads what the dialog left on the printer; currentPage is the page the
    // worker has on the screen (it is printed when the dialog was asked for
    // the current page).
    explicit PrintRun(QPrinter& printer, int currentPage = 0);
    // An unfinished run is finished (Finish).
    ~PrintRun();
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;

    // The pages asked for: whether page n (from 1) is one, the first and the
    // last (INT_MAX: to the end of the document).
    bool Wants(int page) const;
    int FirstPage() const { return m_first; }
    int LastPage() const { return m_last; }
    // The copies the client makes itself, those the printer does not make
    // (a PDF file has none of its own): collated, the pages asked for are
    // printed Passes() times over; otherwise each page PageCopies() times in a
    // row.
    int Passes() const { return m_passes; }
    int PageCopies() const { return m_pageCopies; }

    // The painter for the next sheet: the first begins printing, each later
    // one starts a new sheet. nullptr once the run has failed or been
    // cancelled (nothing more is to be painted).
    QPainter* NextSheet();
    int Sheets() const { return m_sheets; }

    // Progress of the work, in any unit the caller counts (rows laid out,
    // pages painted): after a moment the progress window shows it. False once
    // the worker has cancelled, and from then on.
    bool Progress(qint64 done, qint64 total);
    bool Cancelled() const { return m_cancelled; }
    // The printer could not be opened or took no further sheet.
    bool Failed() const { return m_failed; }

    // Ends the run: printing ends (a PDF file's text layer mended), or, when
    // cancelled, the printer's job is given up and a PDF file begun removed.
    // True when the sheets were printed.
    bool Finish();

    // How long a run goes before the progress window shows (tests set 0 to
    // see it at the first step).
    static void SetProgressDelay(int ms);
    static int ProgressDelay();

    // What the worker is told when no page asked for is in the document.
    static QString NoPageText(int pageCount);

private:
    void restoreCursor();

    QPrinter& m_printer;
    QPainter m_painter;
    int m_first = 1;
    int m_last = INT_MAX;
    QPageRanges m_ranges;  // a range of several parts, as the printer holds it
    int m_passes = 1;
    int m_pageCopies = 1;
    int m_sheets = 0;
    bool m_failed = false;
    bool m_cancelled = false;
    bool m_finished = false;
    QElapsedTimer m_clock;
    qint64 m_lastShown = -1;
    std::unique_ptr<clsProgressBar> m_progress;
    bool m_progressShown = false;
    bool m_waitCursor = false;
};

// Prints a document whose pages can each be painted alone (paint gets the
// sheet's painter and the page, from 1) as the dialog asked: returns the
// sheets printed; 0 when the worker cancelled or asked for no page the
// document has (he is told so); -1 when the printer or file failed.
// pageCount is the document's length.
int LIB_PrintPages(QPrinter& printer, int pageCount, const std::function<void(QPainter&, int)>& paint,
                   int currentPage = 0);

// Paints page `page` (from 0) of a document laid out for pages of body's
// size into body: the laid-out document cut into slices of the body's
// height (the layout never splits a line across a cut).
void LIB_DrawDocumentPage(QPainter& painter, QTextDocument& doc, const QRectF& body, int page);
