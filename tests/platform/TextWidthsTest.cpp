#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QStringList>

#include <vector>

#include "PlatformGrid.h"
#include "TextWidths.h"

namespace {

// The widest by laying every text out, as the estimate must come to.
int laidOutWidest(const QFont& font, const QStringList& texts) {
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString& t : texts)
        for (const QString& line : t.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

int estimatedWidest(const QFont& font, const QStringList& texts, int* laidOut = nullptr) {
    WidestText w(font);
    for (const QString& t : texts) w.add(t);
    const int widest = w.widest();
    if (laidOut) *laidOut = w.laidOut();
    return widest;
}

// Texts of a list's columns, made of the pieces given at random (the same
// sequence every run).
QStringList madeOf(const QStringList& pieces, int count, int longest, quint32 seed) {
    QRandomGenerator random(seed);
    QStringList texts;
    for (int k = 0; k < count; ++k) {
        QString t;
        const int n = 1 + static_cast<int>(random.bounded(longest));
        for (int i = 0; i < n; ++i) t += pieces[static_cast<int>(random.bounded(pieces.size()))];
        texts << t;
    }
    return texts;
}

}  // namespace

// The widest text found from estimates is the one laid out widest, to the
// pixel, whatever the texts are made of: Latin pairs the font kerns (AV, To,
// Wa), ideographs and their punctuation beside Latin letters and digits,
// accented letters, texts of many lines and characters the estimate leaves
// to the layout (combining marks, tabs, characters outside the basic
// plane), in the grid's font and in others.
TEST(TextWidths, TheWidestTextIsFoundExactly) {
    const QStringList latin{"A", "V", "W", "a", "T", "o", "y", ".", ",", "L", "'", "f", "i", "r", "1", "7", " "};
    const QStringList digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", ":", " "};
    const QStringList mixed{"书", "名", "，", "。", "（", "）", "：", "A", "b", "1", "《", "》", "·", "—", " ", "é", "ü"};
    const QStringList odd{"e", "\u0301", "\t", "\U0001F600", "a", "\n", "书", "\u200D", "\u05D0", "\u0627"};
    struct Case {
        const char* what;
        QStringList texts;
    };
    const std::vector<Case> cases{
        {"kerned Latin", madeOf(latin, 3000, 14, 1)},
        {"dates and numbers", madeOf(digits, 3000, 19, 2)},
        {"ideographs, punctuation and Latin", madeOf(mixed, 3000, 16, 3)},
        {"texts laid out as they are", madeOf(odd, 300, 8, 4)},
        {"one text", {QStringLiteral("AVAVAV")}},
        {"empty texts", {QString(), QString()}},
    };
    PlatformGrid grid;
    QFont bigger = grid.font();
    bigger.setPointSize(15);
    QFont bold = grid.font();
    bold.setBold(true);
    for (const QFont& font : {grid.font(), bigger, bold, QFont(QStringLiteral("SimSun"), 9)})
        for (const Case& c : cases)
            EXPECT_EQ(estimatedWidest(font, c.texts), laidOutWidest(font, c.texts))
                << c.what << " in " << qPrintable(font.toString());
}

// Of a long list only the few texts that may be the widest are laid out.
TEST(TextWidths, FewTextsOfALongListAreLaidOut) {
    QStringList texts;
    for (int k = 0; k < 20000; ++k)
        texts << QStringLiteral("TP%1.%2").arg(k % 977).arg(k) << QStringLiteral("2026-03-%1 09:%2:00").arg(k % 28 + 1, 2, 10, QLatin1Char('0')).arg(k % 60, 2, 10, QLatin1Char('0'))
              << QStringLiteral("读者%1").arg(k) << QStringLiteral("书名第%1册（上）").arg(k % 500);
    const QFont font = PlatformGrid().font();
    int laidOut = 0;
    EXPECT_EQ(estimatedWidest(font, texts, &laidOut), laidOutWidest(font, texts));
    EXPECT_LT(laidOut, 200) << "of " << texts.size();
}

// With a cap, the widest is exact while no text reaches the cap, and at
// least the cap once one does.
TEST(TextWidths, ACapStopsTheMeasureOnlyPastIt) {
    const QFont font = PlatformGrid().font();
    const QFontMetrics fm(font);
    const QStringList shortTexts{"TP312", "I247.5/1", "B-2"};
    const int exact = laidOutWidest(font, shortTexts);
    for (int cap : {exact + 1, exact + 50}) {
        WidestText w(font);
        w.setCap(cap);
        for (const QString& t : shortTexts) w.add(t);
        EXPECT_FALSE(w.capped());
        EXPECT_EQ(w.widest(), exact) << cap;
    }
    const QString title = QString(30, QChar(0x4E66));
    WidestText w(font);
    w.setCap(exact);
    for (const QString& t : shortTexts + QStringList{title, QStringLiteral("x")}) w.add(t);
    EXPECT_TRUE(w.capped());
    EXPECT_GE(w.widest(), exact);
    EXPECT_LE(w.widest(), fm.horizontalAdvance(title));
}

namespace {

// The runs a wrapped line keeps whole, split as a reader of the text would:
// at blanks, and around ideographs and full-width forms.
QStringList unbreakableRuns(const QString& text) {
    QStringList runs;
    QString run;
    for (const QChar c : text) {
        if (c.isSpace() || c.script() == QChar::Script_Han || c.decompositionTag() == QChar::Wide) {
            if (!run.isEmpty()) runs << run;
            run.clear();
        } else {
            run += c;
        }
    }
    if (!run.isEmpty()) runs << run;
    return runs;
}

}  // namespace

// A long list is measured in ranges side by side, from what the first rows
// taught the font. The widths must come out as if every text had been laid
// out: also where the widest text is made of characters or kerned pairs
// that no row before it used (so its range cannot estimate it and leaves it
// to be measured after), where it needs laying out as it is, where a
// hidden row holds a wider text (left out of the runs, not of the whole
// texts) and where a cell has a font of its own.
TEST(TextWidths, LongListsMeasuredSideBySideComeOutExact) {
    struct Case {
        const char* what;
        int at;  // the row of the widest text
        QString widest;
    };
    const std::vector<Case> cases{
        {"a pair first kerned late", 15000, QStringLiteral("AVAWAVAVAVAWAVAVA")},
        {"accented letters first seen late", 19000, QStringLiteral("ÉÀÇÜØÅÆŒÉÀÇÜØÅÆŒ")},
        {"laid out as it is", 22000, QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301x")},
        {"ideographs and a code", 8345, QStringLiteral("第一册WWWWWWWWWWWWWWW")},
        {"in the first rows", 7, QStringLiteral("MMMMMMMMMMMMMMMMMMM")},
    };
    const int rows = 25000;
    for (const Case& c : cases) {
        PlatformGrid g;
        g.SetCols(3);
        QVector<QStringList> lines;
        lines.reserve(rows);
        for (int r = 0; r < rows; ++r)
            lines << QStringList{QString(), QStringLiteral("TP%1.%2 第%3行").arg(r % 977).arg(r).arg(r % 13),
                                 QStringLiteral("2026-12-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0'))};
        lines[c.at][1] = c.widest;
        lines[c.at + 1][2] = QStringLiteral("书 ") + c.widest + QStringLiteral(" 名");
        g.SetTable(lines);
        // A wider text in a hidden row, and a bold cell.
        g.SetTextMatrix(rows - 2, 2, c.widest + c.widest);
        g.SetRowHidden(rows - 2, true);
        g.SetTextMatrix(rows - 1, 1, QStringLiteral("Wide"));
        g.SetCellFontBold(rows - 1, 1, true);

        QStringList col1, col2, runs1, runs2;
        for (int r = 0; r < g.Rows(); ++r) {
            col1 << g.TextMatrix(r, 1);
            col2 << g.TextMatrix(r, 2);
            if (g.RowHidden(r)) continue;
            if (r != rows - 1) runs1 << unbreakableRuns(g.TextMatrix(r, 1));
            runs2 << unbreakableRuns(g.TextMatrix(r, 2));
        }
        QFont bold = g.font();
        bold.setBold(true);
        const QVector<int> whole = g.MaxTextColWidths({1, 2});
        const int bold1 = laidOutWidest(bold, {g.TextMatrix(rows - 1, 1)});
        col1.removeAt(rows - 1);
        EXPECT_EQ(whole[0], std::max(laidOutWidest(g.font(), col1), bold1) + 8) << c.what;
        EXPECT_EQ(whole[1], laidOutWidest(g.font(), col2) + 8) << c.what;
        const QVector<int> unbreakable = g.UnbreakableColWidths({1, 2});
        EXPECT_EQ(unbreakable[0], std::max(laidOutWidest(g.font(), runs1), bold1)) << c.what;
        EXPECT_EQ(unbreakable[1], laidOutWidest(g.font(), runs2)) << c.what;
    }
}

// The widest of a long list's line numbers is found from its digits alone,
// as wide as the widest of the numbers laid out one by one, in the fonts
// there are, for lists ending at the turn of a digit and inside one.
TEST(TextWidths, TheWidestLineNumberIsFoundWithoutTheNumbers) {
    PlatformGrid grid;
    QFont bigger = grid.font();
    bigger.setPointSize(15);
    QFont bold = grid.font();
    bold.setBold(true);
    std::vector<QFont> fonts{grid.font(), bigger, bold, QFont(QStringLiteral("SimSun"), 9)};
    for (const char* family : {"URW Bookman", "Z003", "C059", "URW Gothic", "Nimbus Sans", "DejaVu Serif"})
        fonts.emplace_back(QString::fromLatin1(family), 11);
    QStringList numbers;
    for (int last : {1, 2, 7, 9, 10, 11, 19, 20, 99, 100, 101, 108, 199, 999, 1000, 1234, 4321, 9999, 10000, 23456}) {
        while (numbers.size() < last) numbers << QString::number(numbers.size() + 1);
        for (const QFont& font : fonts) {
            WidestText w(font);
            w.addNumbers(last);
            EXPECT_EQ(w.widest(), laidOutWidest(font, numbers)) << last << " in " << qPrintable(font.toString());
        }
    }
    WidestText none(grid.font());
    none.addNumbers(0);
    EXPECT_EQ(none.widest(), 0);
}

// Whatever the digits' advances and their kerning (fonts whose digits differ
// in width, pairs kerned either way), the number found widest from them is
// as wide as the widest of all the numbers summed one by one.
TEST(TextWidths, TheWidestNumberIsFoundFromItsDigitsWhateverTheirAdvances) {
    QRandomGenerator random(7);
    for (int table = 0; table < 60; ++table) {
        qint64 first[10];
        qint64 after[10][10];
        // Now and then all digits alike, else each of its own; kerning of
        // a few pairs, as fonts kern.
        const bool alike = table % 5 == 0;
        for (int d = 0; d < 10; ++d) first[d] = alike ? 420 : 300 + static_cast<qint64>(random.bounded(300));
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b)
                after[a][b] = first[b] + (random.bounded(4) == 0 ? static_cast<qint64>(random.bounded(121)) - 60 : 0);
        const auto widthOf = [&](const QByteArray& digits) {
            qint64 w = first[digits[0] - '0'];
            for (qsizetype k = 1; k < digits.size(); ++k) w += after[digits[k - 1] - '0'][digits[k] - '0'];
            return w;
        };
        qint64 widest = -1;
        int upTo = 0;
        for (int last : {1, 5, 9, 10, 37, 99, 100, 305, 999, 1000, 2019, 7777, 9999, 10000, 31416}) {
            for (; upTo < last; ++upTo) widest = std::max(widest, widthOf(QByteArray::number(upTo + 1)));
            const QString found = WidestNumberByAdvances(last, first, after);
            ASSERT_FALSE(found.isEmpty());
            EXPECT_LE(found.toInt(), last);
            EXPECT_GE(found.toInt(), 1);
            EXPECT_EQ(widthOf(found.toLatin1()), widest) << "table " << table << ", numbers up to " << last;
        }
    }
    const qint64 first[10] = {};
    const qint64 after[10][10] = {};
    EXPECT_TRUE(WidestNumberByAdvances(0, first, after).isEmpty());
}
