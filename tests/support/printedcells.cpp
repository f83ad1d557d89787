#include "printedcells.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QPair>

#include <climits>

#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "frmFlexPrint.h"
#include "pdfwords.h"

int IdeographCount(const QString& text) {
    int n = 0;
    for (QChar ch : text) n += ch.unicode() >= 0x3400 && ch.unicode() <= 0x9FFF;
    return n;
}

QVector<PrintedCell> PrintTableCells(frmFlexPrint* preview, const QString& pdf) {
    QVector<PrintedCell> cells;
    PagePrinter* doc = preview->vpOrder;
    preview->subPrintDoc();
    QVector<QVector<PagePrinter::TextBox>> drawn;
    for (int n = 1; n <= doc->PageCount(); ++n) drawn << doc->PageTextBoxes(n);
    const bool printed = doc->PrintToPdf(pdf);
    doc->KillDoc();
    if (!printed) return cells;
    if (const QString shots = qEnvironmentVariable("QUORIN_SHOT_DIR"); !shots.isEmpty()) {
        const QString kept = shots + QLatin1Char('/') + pdf.section(QLatin1Char('/'), -1);
        QFile::remove(kept);
        QFile::copy(pdf, kept);
    }
    QStringList captions;
    const PlatformGrid* grid = preview->grdOrder;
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
            if (!captions.contains(b.text) || found.contains(b.text)) continue;
            found << b.text;
            columnAt.insert({b.rect.left(), b.rect.width()}, b.text);
            tableTop = std::min(tableTop, b.rect.top());
        }
        QVector<bool> used(words[n].size(), false);
        for (const PagePrinter::TextBox& b : drawn[n]) {
            const auto column = columnAt.constFind({b.rect.left(), b.rect.width()});
            if (b.rect.top() < tableTop || column == columnAt.constEnd()) continue;
            PrintedCell cell;
            cell.page = n + 1;
            cell.column = *column;
            cell.caption = b.rect.top() == tableTop;
            cell.text = b.text;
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
