/*
 * Reads a PDF's words back through the pdftotext tool and rebuilds them into plain lines.
 * PdfPageWords splits the tool's bounding-box output into pages of words with boxes, PdfLines
 * groups one page's words into lines by vertical position, and PdfPlainText folds each line to a
 * form tests can compare.
 */
#include "pdfwords.h"
#include "testwait.h"

#include <QList>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

QString PdfPlainText(QString s) {
    // Compatibility normalization turns full-width letters, digits and signs into their ordinary
    // forms.
    s = s.normalized(QString::NormalizationForm_KC);
    static const QList<QPair<char16_t, char16_t>> radicals = {
        {0x2EDA, 0x9875}, {0x2ED3, 0x957F}, {0x2EC4, 0x897F}, {0x2EE2, 0x9A6C}, {0x2EDB, 0x98CE},
        {0x2EC5, 0x89C1}, {0x2ECB, 0x8F66}, {0x2EC9, 0x8D1D}, {0x2ED4, 0x95E8}, {0x2EE5, 0x9C7C},
        {0x2EF0, 0x9F99}, {0x2ED8, 0x9752}, {0x2EDC, 0x98DE}};  // ⻚ 页, ⻓ 长, ⻄ 西, ...
    for (const auto& [radical, ideograph] : radicals) s.replace(QChar(radical), QChar(ideograph));
    static const QRegularExpression blank(QStringLiteral("\\s"));
    // All whitespace goes, so words joined without spaces compare with texts that had them.
    s.remove(blank);
    return s;
}

QVector<QVector<PdfWord>> PdfPageWords(const QString& file) {
    QProcess p;
    // "-" sends the output to standard output, which is read once the process ends.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    WaitFinished(p);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QVector<QVector<PdfWord>> pages;
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            pages.append(QVector<PdfWord>());
            continue;
        }
        // Words matched before any page tag have no page to go to and are dropped.
        if (pages.isEmpty()) continue;
        QString text = m.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        // "&amp;" is undone last, so "&amp;lt;" becomes the text "&lt;" and not "<".
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        pages.last().append({QRectF(a, b), text});
    }
    return pages;
}

QStringList PdfLines(QVector<PdfWord> words) {
    // After this sort, each run of words close in height stays together; within a line, order is
    // fixed by the second sort.
    std::sort(words.begin(), words.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.box.center().y() < b.box.center().y(); });
    QStringList lines;
    for (int i = 0; i < words.size();) {
        // One line: the words whose middles lie within the first one's
        // height (digits and ideographs come from fonts of other heights).
        int j = i + 1;
        while (j < words.size() && words[j].box.center().y() < words[i].box.bottom()) ++j;
        std::sort(words.begin() + i, words.begin() + j,
                  [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
        QString line;
        // Words are joined without spaces; PdfPlainText would remove them anyway.
        for (int k = i; k < j; ++k) line += words[k].text;
        lines << PdfPlainText(line);
        i = j;
    }
    return lines;
}
