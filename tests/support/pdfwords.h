#pragma once
// The words of a printed PDF as pdftotext -bbox reads them back, each with
// its box, for tests that check where and on how many lines a printed text
// stands.
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

struct PdfWord {
    QRectF box;  // points from the page's top left
    QString text;
};

// A text as pdftotext gives it back, without its blanks: full-width signs
// made plain, and the radicals some CJK fonts map their ideographs to read
// as the ideographs.
QString PdfPlainText(QString s);

// The words of every page of a PDF file with their boxes.
QVector<QVector<PdfWord>> PdfPageWords(const QString& file);

// Words in reading order, by line: lines top to bottom, each read left to
// right and made plain.
QStringList PdfLines(QVector<PdfWord> words);
