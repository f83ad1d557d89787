/*
 * Installs a hook on the print preview for as long as the capture lives; each shown preview runs
 * the test's steps, is read into a CapturedPreview and closed. The destructor removes the hook.
 */
#include "previewcapture.h"

#include <QTextEdit>

#include "PlatformGrid.h"
#include "PrintTable.h"
#include "frmFlexPrint.h"

PreviewCapture::PreviewCapture() {
    frmFlexPrint::SetShownHook([this](frmFlexPrint* w) {
        if (m_steps) m_steps(w);
        m_previews.append(Read(w));
        // Closing here ends the preview's modal run, so the print routine that showed it returns.
        w->close();
    });
}

PreviewCapture::~PreviewCapture() { frmFlexPrint::SetShownHook(nullptr); }

CapturedPreview PreviewCapture::Read(const frmFlexPrint* w) {
    CapturedPreview p;
    p.caption = w->windowTitle();
    p.strApp = w->m_strApp;
    p.simplePrint = w->m_iSimplePrint;
    p.addOrder = w->m_iAddOrder;
    for (const QTextEdit* t : w->lblInfo) p.pageTexts << t->toPlainText();
    const PlatformGrid* g = w->grdOrder;
    // The cells, row data and hidden flags are filled row by row, so their indexes match the
    // grid's rows.
    for (int r = 0; r < g->Rows(); ++r) {
        p.cells << g->RowTexts(r);
        p.rowData << g->RowData(r);
        p.rowHidden << g->RowHidden(r);
    }
    for (int c = 0; c < g->Cols(); ++c) p.colHidden << g->ColHidden(c);
    p.printCols = g_lngPrintCols;
    p.printRows = g_lngPrintRows;
    return p;
}
