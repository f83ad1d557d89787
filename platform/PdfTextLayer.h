#pragma once
// The text layer of the PDF files the client writes (printed lists, slips,
// the licence, help pages printed to a file): what a reader's search and
// copy find in them.
//
// Qt names each glyph of a font it embeds by the lowest code point that the
// font draws with that glyph. The CJK fonts draw an ideograph and its radical
// or stroke form with one glyph (用 and the Kangxi radical U+2F64, 民 and the
// supplement radical U+2EA0), and the radical's code point is the lower one:
// the page reads "用户", its text layer "⽤户", and a search for 用户 finds
// nothing. The file is mended after Qt has written it: every glyph named by
// a radical or stroke is named by its ideograph instead (the equivalences
// are Unicode's own). The radicals themselves do not occur in the client's
// lists, whose ideographs all do.
#include <QString>

class QPrinter;

// Mends the text layer of a PDF file in place; true when the file is good
// (mended, or nothing to mend), false when it could not be read or written
// (it is then left as it was, and why says why).
bool PdfRestoreIdeographs(const QString& fileName, QString* why = nullptr);
// The same for the file a printer has just written, when it printed to one
// (a PDF file named by the program or chosen in the print dialog); true
// when the printer printed to paper. A file left as it was is still the
// whole print as Qt wrote it: callers count it as printed and log the
// failure (LIB_MendPrintedPdf does both).
bool PdfRestoreIdeographs(const QPrinter& printer, QString* why = nullptr);
// The ideograph a radical or stroke stands for (0 when `codePoint` is none).
char32_t IdeographOfRadical(char32_t codePoint);
