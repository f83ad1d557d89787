#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include "CellTips.h"
#include "GridCaptions.h"
#include "PlatformGrid.h"

namespace {

// A grid of narrow columns under the given captions (column 0 the row
// headers), the third column hidden.
void narrowGrid(PlatformGrid& g, const QStringList& captions) {
    g.SetRows(1);
    g.SetFixedRows(1);
    g.SetCols(static_cast<int>(captions.size()) + 1);
    for (int c = 1; c <= captions.size(); ++c) {
        g.SetTextMatrix(0, c, captions[c - 1]);
        g.SetColWidth(c, 40);
    }
}

}  // namespace

TEST(GridCaptions, DateAndTimeColumnsTakeAWholeDateTime) {
    PlatformGrid g;
    narrowGrid(g, {"借出日期", "交款时间", "题名", "还书日期"});
    g.SetColHidden(4, true);
    const QFont font = g.font();
    const int dateTime = QFontMetrics(font).horizontalAdvance(QStringLiteral("2026-12-12 23:59:59"));
    KeepDateTimesWhole(&g, font);
    EXPECT_GT(g.ColWidth(1), dateTime);
    EXPECT_GT(g.ColWidth(2), dateTime);
    EXPECT_EQ(g.ColWidth(3), 40) << "not a date: left alone";
    EXPECT_EQ(g.ColWidth(4), 40) << "hidden: left alone";
    // A column already wider keeps its width.
    g.SetColWidth(1, dateTime * 2);
    KeepDateTimesWhole(&g, font);
    EXPECT_EQ(g.ColWidth(1), dateTime * 2);
}

TEST(GridCaptions, CaptionsShowWhole) {
    PlatformGrid g;
    narrowGrid(g, {"超期天数", "A"});
    const QFont font = g.font();
    KeepCaptionsWhole(&g, font);
    EXPECT_GT(g.ColWidth(1), QFontMetrics(font).horizontalAdvance(QStringLiteral("超期天数")));
    EXPECT_EQ(g.ColWidth(2), 40);
}

// After a fill, codes and dates show whole; a long title is widened only up
// to the cap, a wide column is never narrowed and a hidden one is left alone.
TEST(GridCaptions, CellsShowWholeUpToTheCap) {
    PlatformGrid g;
    narrowGrid(g, {"到书日期", "题名", "电话", "证件号"});
    g.SetColHidden(4, true);
    g.SetColWidth(3, 500);
    g.SetRows(3);
    const QString when = QStringLiteral("2026-12-12 10:00:00");
    const QString title = QString(60, QChar(0x4E66));  // far beyond the cap
    g.SetTextMatrix(1, 1, when);
    g.SetTextMatrix(2, 2, title);
    g.SetTextMatrix(1, 3, QStringLiteral("13900000000"));
    g.SetTextMatrix(1, 4, QStringLiteral("R0000000000000000001"));
    const QFontMetrics fm(g.font());
    const int cap = fm.horizontalAdvance(QString(20, QLatin1Char('0'))) + 12;

    KeepCellsWhole(&g);
    EXPECT_GT(g.ColWidth(1), fm.horizontalAdvance(when));
    EXPECT_EQ(g.ColWidth(2), cap);
    EXPECT_EQ(g.ColWidth(3), 500);
    EXPECT_EQ(g.ColWidth(4), 40);

    // One row added on top widens only what its own cells need.
    g.SetColWidth(1, 40);
    g.SetColWidth(2, 40);
    g.SetTextMatrix(2, 1, when);
    g.SetTextMatrix(2, 2, QString());
    KeepRowWhole(&g, 2);
    EXPECT_GT(g.ColWidth(1), fm.horizontalAdvance(when));
    EXPECT_EQ(g.ColWidth(2), 40);
}

// Values show whole however long (no cap); free texts keep their width and
// show whole as the cell's tool tip; a column is never narrowed.
TEST(GridCaptions, ValuesShowWholeAndFreeTextsAsTips) {
    PlatformGrid g;
    narrowGrid(g, {"身份证号", "题名", "说    明", "EMail", "出版者"});
    const QString id = QStringLiteral("110101199001011234");
    const QString title = QStringLiteral("中国古代建筑史与园林艺术研究");
    const QString mail = QStringLiteral("a.very.long.reader.address@library.example.org");
    g.AddRow({QString(), id, title, QStringLiteral("读者电话挂失，三日后解挂"), mail, QStringLiteral("商务印书馆出版")});
    g.AddRow({QString(), QStringLiteral("1"), QStringLiteral("短"), QString(), QString(), QString()});
    KeepValuesWhole(&g, {QStringLiteral("出 版 者")});
    EXPECT_TRUE(IsFreeTextColumn(&g, 2));
    EXPECT_TRUE(IsFreeTextColumn(&g, 3)) << "blanks in the caption ignored";
    EXPECT_TRUE(IsFreeTextColumn(&g, 5)) << "named by the window";
    EXPECT_FALSE(IsFreeTextColumn(&g, 1));
    EXPECT_FALSE(IsFreeTextColumn(&g, 4));
    for (int col : {1, 4}) {
        EXPECT_FALSE(CellTextCut(&g, 1, col)) << col;
        EXPECT_EQ(CutCellTip(&g, 1, col), QString()) << col;
    }
    for (int col : {2, 3, 5}) {
        EXPECT_EQ(g.ColWidth(col), 40) << col;
        EXPECT_TRUE(CellTextCut(&g, 1, col)) << col;
        EXPECT_EQ(CutCellTip(&g, 1, col), g.TextMatrix(1, col)) << col;
    }
    EXPECT_EQ(CutCellTip(&g, 2, 2), QString()) << "a text that fits has no tip";
    EXPECT_EQ(CutCellTip(&g, 0, 1), QString()) << "captions have none";
    // Never narrowed.
    g.SetColWidth(1, 900);
    KeepValuesWhole(&g);
    EXPECT_EQ(g.ColWidth(1), 900);
}

// A column hidden when the grid was filled and shown later (a column menu,
// a loader, a restored column) gets the width the shown columns got: values
// whole (capped where the grid caps), free text left as it was.
TEST(GridCaptions, ColumnsShownLaterAreWidenedAsTheShownOnes) {
    const QString id = QStringLiteral("110101200401011234");
    const QString title = QStringLiteral("中国古代建筑史与园林艺术研究");
    const QString mail = QStringLiteral("zhouzian@reader.example.org");
    const QString longCode = QString(40, QLatin1Char('7'));
    struct Case {
        const char* rule;
        bool capped;
    } cases[] = {{"values", false}, {"cells", true}};
    for (const Case& c : cases) {
        PlatformGrid g;
        narrowGrid(g, {"证件号", "身份证号", "题名", "EMail", "编号"});
        g.AddRow({QString(), QStringLiteral("R1"), id, title, mail, longCode});
        for (int col : {2, 3, 4, 5}) g.SetColHidden(col, true);
        if (c.capped) KeepCellsWhole(&g);
        else KeepValuesWhole(&g);
        for (int col : {2, 3, 4, 5}) EXPECT_EQ(g.ColWidth(col), 40) << c.rule << " hidden " << col;
        for (int col : {2, 3, 4, 5}) g.SetColHidden(col, false);
        const QFontMetrics fm(g.font());
        const int cap = fm.horizontalAdvance(QString(20, QLatin1Char('0'))) + 12;
        EXPECT_FALSE(CellTextCut(&g, 1, 2)) << c.rule << ": " << g.ColWidth(2);
        if (c.capped) {
            EXPECT_EQ(g.ColWidth(4), cap) << "an e-mail address up to the cap";
            EXPECT_EQ(g.ColWidth(3), cap) << "a title up to the cap";
            EXPECT_EQ(g.ColWidth(5), cap) << "a long value up to the cap";
        } else {
            EXPECT_FALSE(CellTextCut(&g, 1, 4)) << g.ColWidth(4);
            EXPECT_EQ(g.ColWidth(3), 40) << "free text keeps its width";
            EXPECT_FALSE(CellTextCut(&g, 1, 5)) << "no cap";
        }
        // Hidden and shown again: never narrowed, never widened past need.
        const int wide = g.ColWidth(2);
        g.SetColHidden(2, true);
        g.SetColHidden(2, false);
        EXPECT_EQ(g.ColWidth(2), wide) << c.rule;
    }
    // A grid no rule was asked for keeps its widths.
    PlatformGrid plain;
    narrowGrid(plain, {"身份证号"});
    plain.AddRow({QString(), id});
    plain.SetColHidden(1, true);
    plain.SetColHidden(1, false);
    EXPECT_EQ(plain.ColWidth(1), 40);
}

// Wrapped texts scaled into a narrow table: a column keeps its longest
// unbreakable run (a number, a code, a Latin word) whole; Chinese breaks.
TEST(GridCaptions, WrappedColumnsKeepTheirUnbreakableTextsWhole) {
    PlatformGrid g;
    narrowGrid(g, {"字段", "内容"});
    g.AddRow({QString(), QStringLiteral("身份证号"), QStringLiteral("110101199001011234")});
    g.AddRow({QString(), QStringLiteral("说明"), QStringLiteral("一段很长很长很长很长的中文说明 with words")});
    KeepUnbreakableWhole(&g, 1);
    const QFontMetrics fm(g.font());
    EXPECT_GT(g.ColWidth(2), fm.horizontalAdvance(QStringLiteral("110101199001011234")));
    EXPECT_LT(g.ColWidth(2), fm.horizontalAdvance(g.TextMatrix(2, 2))) << "Chinese and blanks break";
    EXPECT_EQ(g.ColWidth(1), 40) << "every caption and name fits by its ideographs";
}

// A print of a list keeps the same texts whole whether or not it knows what
// the list measured of its lines: codes, card numbers and addresses wider
// than their columns widen them, whatever the list found of them (a column
// capped in the list is measured anew), and a column whose texts the list
// found narrow stays as it was.
TEST(GridCaptions, APrintsUnbreakableTextsStayWholeByWhatItsListMeasured) {
    const QString card = QStringLiteral("110101199001011234");
    QVector<QStringList> lines{{"表头", "之前"}};
    for (int i = 0; i < 3000; ++i) {
        lines << QStringList{QStringLiteral("I24%1/%2").arg(i % 7).arg(i % 13),
                             i == 2345 ? card : QStringLiteral("1101%1").arg(i),
                             i == 77 ? QStringLiteral("reader.with.a.long.address.%1@library.example.org").arg(i)
                                     : QStringLiteral("r%1@lib.org").arg(i),
                             QStringLiteral("一部书名很长很长很长很长的图书 Vol.%1 与第二卷合订本").arg(i)};
    }
    lines << QStringList{QStringLiteral("一行之后 with-a-very-long-unbreakable-word-after-the-list")};
    const int count = static_cast<int>(lines.size()) - 2;
    const QVector<int> at{-1, 0, 1, 2, 3};
    const QStringList captions{"索书号", "证件号", "邮箱", "题名"};
    const auto captioned = [&captions](PlatformGrid& g) {
        for (int c = 1; c <= captions.size(); ++c) g.SetTextMatrix(0, c, captions[c - 1]);
    };
    // The list on the screen, its cells kept whole up to its cap.
    PlatformGrid list;
    list.SetSharedTable(lines, at, 1, count);
    captioned(list);
    KeepCellsWhole(&list);
    QVector<QStringList> handed;
    qsizetype first = -1;
    PlatformGrid::LinesMeasured measured;
    ASSERT_TRUE(list.SharedLinesInPlace(handed, first, &measured));
    EXPECT_EQ(measured.font, list.font());
    EXPECT_TRUE(measured.widest.contains(0)) << "call numbers are measured whole";
    EXPECT_TRUE(measured.widest.contains(1)) << "card numbers are measured whole";
    EXPECT_FALSE(measured.widest.contains(2)) << "the cap was reached: not all addresses were measured";

    struct Case {
        const char* how;
        QFont font;
        bool knowing;
    };
    QFont bigger = list.font();
    bigger.setPointSize(list.font().pointSize() + 5);
    const std::vector<Case> cases{
        {"knowing what the list measured", list.font(), true},
        {"knowing nothing", list.font(), false},
        {"in a font of its own", bigger, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The print's table, as the preview narrows its columns first.
        PlatformGrid print;
        print.setFont(c.font);
        print.SetSharedTable(handed, {-1, 3, 2, 1, 0}, first, count,
                             c.knowing ? measured : PlatformGrid::LinesMeasured());
        PlatformGrid copies;
        copies.setFont(c.font);
        QVector<QStringList> rows;
        for (int i = 1; i <= count; ++i) rows << QStringList{QString(), lines[i][3], lines[i][2], lines[i][1], lines[i][0]};
        copies.SetTable(rows);
        for (PlatformGrid* g : {&print, &copies}) {
            for (int c = 1; c <= 4; ++c) {
                g->SetTextMatrix(0, c, captions[4 - c]);
                g->SetColWidth(c, 60);
            }
            KeepUnbreakableWhole(g, 1);
        }
        const QFontMetrics fm(c.font);
        for (int col = 1; col <= 4; ++col) EXPECT_EQ(print.ColWidth(col), copies.ColWidth(col)) << "column " << col;
        EXPECT_GT(print.ColWidth(3), fm.horizontalAdvance(card)) << "the card number shows whole";
        EXPECT_GT(print.ColWidth(2), fm.horizontalAdvance(lines[78][2])) << "the long address shows whole";
        EXPECT_LT(print.ColWidth(1), fm.horizontalAdvance(lines[1][3])) << "the title wraps";
    }
}

// What the captions of the printed lists say their columns hold, blanks
// ignored: free text, identifiers, or nothing (their texts decide).
TEST(GridCaptions, CaptionsNameFreeTextAndIdentifiers) {
    const struct {
        const char* caption;
        CaptionKind kind;
    } cases[] = {
        {"事务内容一", CaptionKind::FreeText},   {"事务内容二", CaptionKind::FreeText},
        {"题名", CaptionKind::FreeText},         {"正题名", CaptionKind::FreeText},
        {"责任者", CaptionKind::FreeText},       {"出版社", CaptionKind::FreeText},
        {"说    明", CaptionKind::FreeText},     {"处理备注", CaptionKind::FreeText},
        {"地址", CaptionKind::FreeText},         {"财产号", CaptionKind::Identifier},
        {"MARC记录号", CaptionKind::Identifier}, {"读者证件号", CaptionKind::Identifier},
        {"索书号", CaptionKind::Identifier},     {"条码号", CaptionKind::Identifier},
        {"密集库排架号", CaptionKind::Identifier}, {"馆藏地代码", CaptionKind::Identifier},
        {"操作日期", CaptionKind::Identifier},   {"登到时间", CaptionKind::Identifier},
        {"有效截止日", CaptionKind::Identifier}, {"计算机名", CaptionKind::Identifier},
        {"移动电话", CaptionKind::Identifier},   {"邮编", CaptionKind::Identifier},
        {"ISBN", CaptionKind::Identifier},       {"操作类型", CaptionKind::Unnamed},
        {"计算机馆藏地", CaptionKind::Unnamed},  {"姓名", CaptionKind::Unnamed},
        {"金额", CaptionKind::Unnamed},          {"模块", CaptionKind::Unnamed},
        {"", CaptionKind::Unnamed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(KindOfCaption(QString::fromUtf8(c.caption))), static_cast<int>(c.kind)) << c.caption;
}
