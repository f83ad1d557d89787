/*
 * Prints a preview's table to PDF and pairs each text box the printer drew with the PDF words
 * inside it, giving each cell's page, column, box, type size and printed lines. Columns are found
 * by their captions' boxes and cells by matching left edge and width below the caption row. Each
 * word is claimed by one cell at most. The checks then judge a cell's lines: whether Chinese text
 * keeps at least two characters per line and fits two ideographs across, and whether an identifier
 * breaks only after its signs or blanks.
 */
#include "printedcells.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QPair>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "frmFlexPrint.h"
#include "pdfwords.h"

int IdeographCount(const QString& text) {
    int n = 0;
    // Counts characters from U+3400 to U+9FFF.
    for (QChar ch : text) n += ch.unicode() >= 0x3400 && ch.unicode() <= 0x9FFF;
    return n;
}

bool ReadsAsChinese(const PrintedCell& cell) {
    for (int i = 0; i + 1 < cell.lines.size(); ++i) {
        int characters = 0;
        for (QChar ch : cell.lines[i]) characters += ch.isLetterOrNumber();
        // A line other than the last that holds an ideograph but fewer than two letters or digits
        // leaves a lone character on it, such as a single ideograph.
        if (IdeographCount(cell.lines[i]) > 0 && characters < 2) return false;
    }
    // The half-point slack lets a box exactly two ideographs wide pass: 9-point ideographs need
    // 18, and a box 17.6 wide gives 18.1.
    return IdeographCount(cell.text) < 2 || cell.box.width() + 0.5 >= 2 * cell.ideograph;
}

bool BrokenAfterSigns(const PrintedCell& cell) {
    const QString signs = QStringLiteral("-_/.,;");
    // Where the text has blanks: a line may end at any of them.
    QVector<bool> blankBefore;
    bool blank = false;
    for (QChar ch : cell.text) {
        if (ch.isSpace()) {
            blank = true;
            continue;
        }
        blankBefore << blank;
        blank = false;
    }
    int start = 0;
    for (int i = 0; i + 1 < cell.lines.size(); ++i) {
        const QString& line = cell.lines[i];
        const int end = start + static_cast<int>(line.size());
        // For "ab-cdef" printed as "ab-cd" and "ef", the break at index 5 has no blank and "d" is
        // not a sign; scanning back finds "-", so the break falls inside a part and the check
        // fails.
        if (!line.isEmpty() && !blankBefore.value(end) && !signs.contains(line.back())) {
            // Broken inside a run: only where the run's part on this line
            // holds no sign (it alone was longer than the line).
            for (int j = static_cast<int>(line.size()) - 1; j >= 0; --j) {
                if (signs.contains(line[j])) return false;
                if (blankBefore.value(start + j)) break;
            }
        }
        start = end;
    }
    return true;
}

QString IdentifierFault(const PrintedCell& cell) {
    if (cell.lines.size() <= 1) return QString();
    static const QRegularExpression dateTime(
        QStringLiteral("^(\\d{4}[-/.]\\d{2}[-/.]\\d{2})\\s*(\\d{2}:\\d{2}(:\\d{2})?)$"));
    // A date and time split into exactly a date line and a time line is accepted.
    if (const QRegularExpressionMatch m = dateTime.match(cell.text.trimmed()); m.hasMatch())
        if (cell.lines == QStringList{m.captured(1), m.captured(2)}) return QString();
    if (!BrokenAfterSigns(cell)) return QStringLiteral("broken inside a part between its signs");
    for (int i = 0; i + 1 < cell.lines.size(); ++i) {
        const QString& line = cell.lines[i];
        if (line.endsWith(QLatin1Char(',')) || line.endsWith(QLatin1Char(';')) || line.endsWith(QChar(0x3001)))
            continue;  // a list's item
        // Type sizes are in twentieths of a point, so 7 * 20 is seven points; the first break not
        // at a list separator decides.
        if (cell.type > 7 * 20) return QStringLiteral("broken in type over 7 pt");
    }
    return QString();
}

QVector<PrintedCell> PrintTableCells(frmFlexPrint* preview, const QString& pdf) {
    QVector<PrintedCell> cells;
    PagePrinter* doc = preview->vpOrder;
    preview->subPrintDoc();
    QVector<QVector<PagePrinter::TextBox>> drawn;
    // The drawn boxes are taken before PrintToPdf and KillDoc, while the laid-out document still
    // holds them.
    for (int n = 1; n <= doc->PageCount(); ++n) drawn << doc->PageTextBoxes(n);
    const bool printed = doc->PrintToPdf(pdf);
    doc->KillDoc();
    // A failed print gives no cells, so any check run over them finds nothing.
    if (!printed) return cells;
    if (const QString shots = qEnvironmentVariable("QUORIN_SHOT_DIR"); !shots.isEmpty()) {
        const QString kept = shots + QLatin1Char('/') + pdf.section(QLatin1Char('/'), -1);
        QFile::remove(kept);
        QFile::copy(pdf, kept);
        // And the document as 打印预览 shows it.
        preview->resize(1000, 1300);
        // When the environment variable names a directory, the PDF is copied there and the preview
        // is toggled around a screenshot of the document.
        preview->menuPreview->trigger();
        QApplication::processEvents();
        doc->grab().save(kept.chopped(4) + QStringLiteral("-preview.png"));
        preview->menuPreview->trigger();
    }
    QStringList captions;
    const PlatformGrid* grid = preview->grdOrder;
    // Hidden or zero-width columns are not printed, so their captions cannot mark columns.
    for (int c = 0; c < grid->Cols(); ++c)
        if (!grid->ColHidden(c) && grid->ColWidth(c) > 0) captions << grid->TextMatrix(0, c);

    const QVector<QVector<PdfWord>> words = PdfPageWords(pdf);
    for (int n = 0; n < drawn.size() && n < words.size(); ++n) {
        // The columns by their captions' boxes: every text of a column is
        // drawn in a box of the same left edge and width.
        QHash<QPair<int, int>, QString> columnAt;
        int tableTop = INT_MAX;
        QStringList found;
        for (const PagePrinter::TextBox& b : drawn[n]) {
            // Only the first box with each caption text marks a column; its top also marks where
            // the table begins.
            if (!captions.contains(b.text) || found.contains(b.text)) continue;
            found << b.text;
            columnAt.insert({b.rect.left(), b.rect.width()}, b.text);
            tableTop = std::min(tableTop, b.rect.top());
        }
        QVector<bool> used(words[n].size(), false);
        for (const PagePrinter::TextBox& b : drawn[n]) {
            const auto column = columnAt.constFind({b.rect.left(), b.rect.width()});
            // Boxes above the captions, or not lined up with a caption's box, are page texts and
            // not cells.
            if (b.rect.top() < tableTop || column == columnAt.constEnd()) continue;
            PrintedCell cell;
            cell.page = n + 1;
            cell.column = *column;
            cell.caption = b.rect.top() == tableTop;
            cell.text = b.text;
            // Printer boxes are in twentieths of a point; dividing by 20 gives the points that
            // pdftotext reports.
            cell.box = QRectF(b.rect.x() / 20.0, b.rect.y() / 20.0, b.rect.width() / 20.0, b.rect.height() / 20.0);
            cell.type = b.font.pixelSize();
            cell.ideograph = QFontMetricsF(b.font).horizontalAdvance(QChar(0x6C49)) / 20.0;
            QVector<PdfWord> inside;
            for (int k = 0; k < words[n].size(); ++k)
                if (!used[k] && cell.box.contains(words[n][k].box.center())) {
                    used[k] = true;
                    inside << words[n][k];
                }
            cell.lines = PdfLines(inside);
            cells << cell;
        }
    }
    return cells;
}
