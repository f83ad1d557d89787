#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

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
