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
