#pragma once
// The PDF file a print has just written, once the printer has finished it.
#include <QString>

class QPrinter;

// Mends the text layer of the PDF file a printer has just written, when it
// printed to one (PdfRestoreIdeographs). A file the mend cannot read or
// rewrite stays as Qt wrote it: the whole print, whose search only misses
// some ideographs. So the print counts as done all the same, and the
// failure goes to the day's log (source names the printing step).
void LIB_MendPrintedPdf(const QPrinter& printer, const QString& source);
