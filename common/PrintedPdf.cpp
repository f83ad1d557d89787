/*
 * When the mend fails, the file and the reason are logged; a failed log write only clears its
 * error, so printing still counts as done.
 */
#include "PrintedPdf.h"

#include <QPrinter>

#include "LibDb.h"
#include "LibMsg.h"
#include "PdfTextLayer.h"

void LIB_MendPrintedPdf(const QPrinter& printer, const QString& source) {
    QString why;
    if (PdfRestoreIdeographs(printer, &why)) return;
    const QString line = QStringLiteral("PDF文件的文字层未能修正，文件保持原样：%1（%2）").arg(printer.outputFileName(), why);
    if (LIB_WriteLogFile(source, line) < 0) LIB_ClearError();
}
