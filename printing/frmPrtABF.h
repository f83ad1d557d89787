#pragma once
// frmPrtABF: the notice and receipt preview. Notices and receipts (recall
// notices, reminders, fine, loan, return, payment and loss compensation
// receipts) are shown on a white page one or two to a table row, and printed.
//
// It is the list preview (frmFlexPrint) reduced: the same page view, scroll
// bars, margin line, printer control with its page numbers, printer and page
// setup, print command and preview switch, and the same template and MARC
// column procedures over its own table; but no title or information lines
// on the page or paper, no output settings, transposition, exports, user
// templates or pop-up menus.
//
// Hand-over (the fine window's HandFineReceipts does it so):
//   1. g_varPrintData holds the notice rows: rows 1..N one notice each, the
//      values in columns 1..K-1, the notice kind in the last column K
//      (NoticeSlips.h); g_lngPrintRows/g_lngPrintCols need not be set.
//   2. QWidget* w = LoadRegisteredWindow("frmPrtABF", owner);
//      SetWindowValue(w, "m_iAddOrder", 1);
//      SetWindowValue(w, "m_Cols", 1);            // notices to a row, 1 or 2
//      SetWindowValue(w, "m_strApp", "超期违约金收款单");  // caption, may be ""
//      SetWindowValue(w, "m_strSlipDate", "2026-03-02");  // may be left ""
//   3. exec() the window (this loads it); release it when it has closed.
// Loading keeps a copy of the notice rows and replaces the print table by
// the built notices; the print table keeps them after the window closed.
#include "PrintTable.h"
#include "NoticeSlips.h"
#include "frmFlexPrint.h"

class QAction;
class QMenu;

class frmPrtABF : public frmFlexPrint {
    Q_OBJECT
    Q_PROPERTY(int m_Cols MEMBER m_Cols)
    Q_PROPERTY(QString m_strSlipDate MEMBER m_strSlipDate)
public:
    explicit frmPrtABF(QWidget* parent = nullptr);

    // Notices to a table row: 1 or 2 (any other value counts as 1).
    int m_Cols = 1;
    // The day the notices are dated ("yyyy-mm-dd"), the caller's operation's
    // own reading of the server's clock; "" : the server's date at each
    // build.
    QString m_strSlipDate;

    QMenu* menuCol = nullptr;
    QAction* menuCol1 = nullptr;  // "每行一列"
    QAction* menuCol2 = nullptr;  // "每行两列"

    // The notice rows as the caller handed them over, kept from loading to
    // closing: every build starts from them.
    PrintTable m_varNotices;
    // The notices the last build could not make (reported to the worker).
    QVector<SlipFailure> m_lastFailures;

    // Builds the notices from the saved rows into the print table (for the
    // current m_Cols) and reports those that could not be built.
    void subMakeSlips(const PrintTable& notices);
    // Fills the table from the print table: one notice a cell, the caption
    // rows and the row-number column hidden.
    void initRawGrid(PlatformGrid* grid) override;
    // The one or two columns share the table's width; each row as tall as
    // its longest notice.
    void ProperSize() override;
    void subLayout() override;
    // The document: the table alone, with page numbers.
    void subPrintDoc() override;
    // A page text the worker adds (Enter in the entry box): a label on the
    // page view, never printed.
    QTextEdit* NewPageText(int index, const QRect& box) override;
    // A press on a page text the worker added: the left button opens the
    // entry box over it, the right one lets go of it.
    void lblInfo_MouseDown(int index, Qt::MouseButton button);
    // "每行一列" (1) and "每行两列" (2).
    void menuCol_Click(int cols);

public slots:
    void grdOrder_MouseDown(Qt::MouseButton button, int row, int col) override;

protected:
    void Form_Load() override;
    int PageNumberTop() const override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void sizeToText(QTextEdit* label);
};
