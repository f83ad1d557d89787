/*
 * Tests Xp_ProgressBar by reading back what it paints on Surface(). Each test builds a bar with
 * MakeBar, sets Min, Max, Value, Style or ProgressLook, and lists the painted stretches of the
 * middle row through Runs. In the default style, chunks are 8 pixels wide and start at column 4 on
 * a 10-pixel pitch, and the last one is narrowed against the right border. In Style 1 the bar
 * draws three 4-pixel slices that move 5 pixels for each value. Setters that break the range rules
 * raise an Error box, which the MessageResponder catches, and the old value stays; saved
 * properties are taken without checks.
 */
#include <QSignalSpy>

#include "Xp_ProgressBar.h"
#include "testsupport.h"

namespace {

// The painted stretches (first column, width) along the middle row of the
// bar's inside: every column that is not the empty background.
QList<QPair<int, int>> Runs(const Xp_ProgressBar& bar) {
    // The background colour is taken from the corner of the blank image. Columns 0–2 and the last
    // three are the frame and are skipped. On a full 305-wide bar, columns 4–11 give the first run
    // (4, 8), 12–13 are blank, and the next run starts at 14.
    const QImage& s = bar.Surface();
    const QRgb empty = Xp_ProgressBar::BlankImage().pixel(0, 0);
    const int y = s.height() / 2;
    QList<QPair<int, int>> runs;
    for (int x = 3; x < s.width() - 3; ++x) {
        if (s.pixel(x, y) == empty) continue;
        // A column extends the last run only when it sits right after it (first + width == x). A
        // single blank column starts a new run, so the 1-pixel gaps between marquee slices show as
        // separate runs.
        if (!runs.isEmpty() && runs.last().first + runs.last().second == x)
            ++runs.last().second;
        else
            runs.append({x, 1});
    }
    return runs;
}

// Properties are read before the resize, and the height is always 22, so the middle row is y = 11,
// which the pixel checks at row 11 rely on.
std::unique_ptr<Xp_ProgressBar> MakeBar(int width, const QVariantMap& props = {}) {
    auto bar = std::make_unique<Xp_ProgressBar>();
    bar->ReadProperties(props);
    bar->resize(width, 22);
    bar->show();
    return bar;
}

class SkinnedBar : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }
    MessageResponder boxes;
};

}  // namespace

// Chunk i starts at 4 + 10·i, so the 30th starts at 294 and ends at 301. Column 304 is the frame's
// right border, compared with the frame image's pixel (58, 5).
TEST_F(SkinnedBar, FullBarOf305PixelsHas30ChunksAndNoneAgainstTheBorder) {
    auto bar = MakeBar(305);
    bar->setValue(100);
    const auto runs = Runs(*bar);
    ASSERT_EQ(runs.size(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(runs[i].first, 4 + 10 * i);
        EXPECT_EQ(runs[i].second, 8);
    }
    EXPECT_EQ(bar->NextChunkLeft(), 304);
    // The frame's right border is untouched.
    EXPECT_EQ(bar->Surface().pixel(304, 11), Xp_ProgressBar::FrameImage().pixel(58, 5));
}

// On a 300-wide bar the 30th chunk starts at 294, but only columns 294–296 lie inside the 3-pixel
// border. It is cut to width 3, and painting it again leaves NextChunkLeft at 294 instead of
// moving it on.
TEST_F(SkinnedBar, LastChunkIsSqueezedToTheBorder) {
    auto bar = MakeBar(300);
    bar->setValue(100);
    const auto runs = Runs(*bar);
    ASSERT_EQ(runs.size(), 30);
    EXPECT_EQ(runs.last(), qMakePair(294, 3));
    // Later values paint the same last chunk again; x stays.
    bar->setValue(100);
    EXPECT_EQ(Runs(*bar).last(), qMakePair(294, 3));
    EXPECT_EQ(bar->NextChunkLeft(), 294);
}

TEST_F(SkinnedBar, SmallerValueClearsAndRepaintsFromTheLeft) {
    auto bar = MakeBar(200);
    // The extent is the value's share of the range times the width: 60/100 × 200 = 120, which
    // gives 12 chunks at 4, 14, …, 114.
    bar->setValue(60);  // extent 120: chunks at 4 ... 114
    EXPECT_EQ(Runs(*bar).size(), 12);
    bar->setValue(40);  // extent 80: chunks at 4 ... 74
    const auto runs = Runs(*bar);
    ASSERT_EQ(runs.size(), 8);
    EXPECT_EQ(runs.last().first, 74);
    // Going up adds chunks without clearing.
    bar->setValue(50);
    EXPECT_EQ(Runs(*bar).size(), 10);
}

// Value 0 after 30 clears the chunks. Min = Max = 5, set through ReadProperties, paints nothing
// and raises no box.
TEST_F(SkinnedBar, EmptyValuesAndEmptyRangeShowTheFrameOnly) {
    auto bar = MakeBar(200);
    bar->setValue(30);
    bar->setValue(0);
    EXPECT_TRUE(Runs(*bar).isEmpty());
    // Min equal to Max: nothing to show in proportion, and no division by zero.
    auto flat = MakeBar(200, {{QStringLiteral("Min"), 5}, {QStringLiteral("Max"), 5}, {QStringLiteral("Value"), 5}});
    flat->setValue(5);
    EXPECT_TRUE(Runs(*flat).isEmpty());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(flat->Surface().pixel(0, 11), Xp_ProgressBar::FrameImage().pixel(0, 5));
}

// The resize drops the painted chunks. The next value is drawn on the new width: 50% of 300 = 150,
// which gives 15 chunks.
TEST_F(SkinnedBar, ResizeShowsTheEmptyFrameUntilTheNextValue) {
    auto bar = MakeBar(200);
    bar->setValue(50);
    bar->resize(300, 22);
    EXPECT_TRUE(Runs(*bar).isEmpty());
    bar->setValue(50);  // extent 150 on the new width
    EXPECT_EQ(Runs(*bar).size(), 15);
}

// A Max below the current value raises no box. A value equal to Max then fills to the border, with
// the same narrowed last chunk (94, 3) as on a 300-wide bar.
TEST_F(SkinnedBar, MaxBelowTheValueIsAcceptedAndFillsToTheBorder) {
    auto bar = MakeBar(100);
    bar->setValue(50);
    bar->setMax(20);
    EXPECT_EQ(bar->Max(), 20);
    EXPECT_EQ(boxes.count(), 0);
    bar->setValue(20);
    EXPECT_EQ(Runs(*bar).last(), qMakePair(94, 3));
}

// Each value draws slices at the position, +5 and +10, then moves the position on by 5. The loop
// checks 14, 19, … until the position wraps to 2. Since expected ends at 104, 99 was the last
// position drawn before the wrap. From 2, the next value gives 7.
TEST_F(SkinnedBar, MarqueeStepsByFiveAndStartsAgainAtTwo) {
    auto bar = MakeBar(100, {{QStringLiteral("Style"), 1}});
    EXPECT_EQ(bar->MarqueePosition(), 4);
    bar->setValue(1);
    // Three 4-pixel slices with 1-pixel gaps.
    EXPECT_EQ(Runs(*bar), (QList<QPair<int, int>>{{4, 4}, {9, 4}, {14, 4}}));
    EXPECT_EQ(bar->MarqueePosition(), 9);
    bar->setValue(2);
    // The slice left behind is erased.
    EXPECT_EQ(Runs(*bar), (QList<QPair<int, int>>{{9, 4}, {14, 4}, {19, 4}}));
    int expected = 14;
    for (int v = 3; bar->MarqueePosition() != 2; ++v) {
        ASSERT_EQ(bar->MarqueePosition(), expected);
        ASSERT_LT(v, 99);
        bar->setValue(v);
        expected += 5;
    }
    // 99 was the last position: the block ran off the right end.
    EXPECT_EQ(expected, 104);
    bar->setValue(50);
    EXPECT_EQ(bar->MarqueePosition(), 7);
    // Value at Max clears the bar and the block starts at 4 again.
    bar->setValue(100);
    EXPECT_TRUE(Runs(*bar).isEmpty());
    EXPECT_EQ(bar->MarqueePosition(), 4);
}

// The five PropertyChanged signals are ProgressLook 3, Value 50, ProgressLook 8, Value 0 and Value
// 50. Look 8 is stored and saved, but chunks keep ChunkImage(3, 2).
TEST_F(SkinnedBar, LookOutsideTheEightIsStoredButChangesNoImage) {
    auto bar = MakeBar(100);
    QSignalSpy changed(bar.get(), &Xp_ProgressBar::PropertyChanged);
    bar->setProgressLook(3);
    bar->setValue(50);
    EXPECT_EQ(bar->Surface().pixel(8, 11), Xp_ProgressBar::ChunkImage(3, 2).pixel(4, 5));
    bar->setProgressLook(8);
    EXPECT_EQ(bar->ProgressLook(), 8);
    EXPECT_EQ(bar->AppliedLook(), 3);
    EXPECT_EQ(bar->WriteProperties().value(QStringLiteral("ProgressLook")).toInt(), 8);
    bar->setValue(0);
    bar->setValue(50);
    EXPECT_EQ(bar->Surface().pixel(8, 11), Xp_ProgressBar::ChunkImage(3, 2).pixel(4, 5));
    ASSERT_EQ(changed.size(), 5);
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("ProgressLook"));
    EXPECT_EQ(changed[1][0].toString(), QStringLiteral("Value"));
}

// Each refused set raises exactly one Error box and emits no PropertyChanged. Min 20 is the only
// change accepted. Max 10 and Value 10 are then refused, so Value stays 30, and its 3 chunks
// (extent 30 on width 100) remain.
TEST_F(SkinnedBar, OutOfRangeSetsAreRefusedWithAStopBox) {
    auto bar = MakeBar(100);
    bar->setValue(30);
    QSignalSpy changed(bar.get(), &Xp_ProgressBar::PropertyChanged);
    const struct {
        const char* property;
        int value;
        QString text;
    } cases[] = {
        {"Min", 101, Xp_ProgressBar::kMsgMinAboveMax},
        {"Min", -1, Xp_ProgressBar::kMsgMinBelowZero},
        {"Value", 101, Xp_ProgressBar::kMsgValueAboveMax},
    };
    for (const auto& c : cases) {
        boxes.clear();
        bar->setProperty(c.property, c.value);
        ASSERT_EQ(boxes.count(), 1) << c.property << c.value;
        EXPECT_EQ(boxes.boxes()[0].kind, MsgKind::Error);
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Error"));
        EXPECT_EQ(boxes.lastText(), c.text);
    }
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Value(), 30);
    bar->setMin(20);
    boxes.clear();
    bar->setMax(10);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Maximum can NOT be smaller than minimum !"));
    bar->setValue(10);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Value can NOT be smaller than minimum !"));
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Value(), 30);
    EXPECT_EQ(Runs(*bar).size(), 3);  // nothing painted by a refused value
    EXPECT_EQ(changed.size(), 1);     // only the accepted Min
    EXPECT_EQ(Xp_ProgressBar::kMsgMinAboveMax, QStringLiteral("Minimum can NOT be biger than maximum !"));
    EXPECT_EQ(Xp_ProgressBar::kMsgMinBelowZero, QStringLiteral("Minimum can NOT be smaller then 0 !"));
    EXPECT_EQ(Xp_ProgressBar::kMsgValueAboveMax, QStringLiteral("Value can NOT be higher than Maximum !"));
}

// Value 150 above Max 100 is read without a box and is not painted. WriteProperties returns it
// along with the defaults Min 0 and Style 0.
TEST_F(SkinnedBar, SavedPropertiesAreReadWithoutChecks) {
    auto bar = MakeBar(100, {{QStringLiteral("Max"), 100}, {QStringLiteral("Value"), 150}, {QStringLiteral("ProgressLook"), 6}});
    EXPECT_EQ(bar->Value(), 150);
    EXPECT_EQ(bar->AppliedLook(), 6);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(Runs(*bar).isEmpty());  // read, not painted
    const QVariantMap saved = bar->WriteProperties();
    EXPECT_EQ(saved.value(QStringLiteral("Value")).toInt(), 150);
    EXPECT_EQ(saved.value(QStringLiteral("Max")).toInt(), 100);
    EXPECT_EQ(saved.value(QStringLiteral("Min")).toInt(), 0);
    EXPECT_EQ(saved.value(QStringLiteral("Style")).toInt(), 0);
    // A fresh control has the defaults.
    Xp_ProgressBar fresh;
    EXPECT_EQ(fresh.Max(), 100);
    EXPECT_EQ(fresh.Value(), 0);
    EXPECT_EQ(fresh.AppliedLook(), 0);
}
