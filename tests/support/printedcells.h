#pragma once
// The cells of a list printed through the print preview, as the PDF shows
// them: each text of the table with the column it stands in, the lines
// pdftotext -bbox reads in its box and the type it was drawn in. For tests
// that check how a printed list reads (type size, characters a line, texts
// on one line).
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

class frmFlexPrint;

struct PrintedCell {
    int page = 0;          // 1..
    QString column;        // the caption of its column
    bool caption = false;  // a text of the caption row
    QString text;          // the text drawn
    QStringList lines;     // the lines read back in its box, made plain
    QRectF box;            // points from the page's top left
    int type = 0;          // the type's size in twips (20 a point)
    double ideograph = 0;  // the width of one Chinese character in it, points
};

// Builds the preview's document for the paper it is set up for, prints it
// to the PDF file `pdf` (also copied to QUORIN_SHOT_DIR when that is set,
// with a picture of 打印预览 beside it) and reads it back: every text drawn in a column of the table, caption rows
// included (the row numbers' column is one of them when shown).
QVector<PrintedCell> PrintTableCells(frmFlexPrint* preview, const QString& pdf);

// The number of Chinese characters in a text.
int IdeographCount(const QString& text);

// Whether a printed text reads as Chinese does: no line but its last holds
// a Chinese character alone, and a text of two or more of them stands in a
// box two characters wide. True for texts without Chinese.
bool ReadsAsChinese(const PrintedCell& cell);

// Whether a text broken over lines broke inside its runs after a sign ("-",
// "_", "/", ".", ",", ";") where it could: every line but the last ends at a
// blank of the text or with a sign, or its run's part on the line holds no
// sign (that part alone was longer than the line).
bool BrokenAfterSigns(const PrintedCell& cell);

// What is wrong with how an identifier (a number, a code, a date with its
// time, a workstation's name, a list of shelf marks) printed; empty when
// nothing is. It may print whole on one line, its date over its time, or a
// list broken after its separators (",", ";"); any other break only in the
// least type, 7 pt, and after its signs where it could (BrokenAfterSigns).
QString IdentifierFault(const PrintedCell& cell);
