/*
 * Tests clsProgressBar, which drives a frmShowRate window. The static CountText and RemainText
 * build the count line and the remaining-time estimate. ValueAdd moves the value within Min and
 * Max and writes both texts into the window. A Cancel click makes Interrupt true. SetLockSource
 * disables an owning window until the object is destroyed. ClockedProgressBar fixes the elapsed
 * time so estimates can be checked exactly. ProgramFolderSuite provides a temporary program
 * folder: without its CFG/CF/FileMove.gif the object gets no window and still counts.
 */
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "LibEnv.h"
#include "clsProgressBar.h"
#include "frmShowRate.h"
#include "testsupport.h"

namespace {

// The clock stands where the test puts it.
class ClockedProgressBar : public clsProgressBar {
public:
    // Set by each test, and returned in place of the time elapsed since Show.
    qint64 seconds = 0;

protected:
    qint64 ElapsedSeconds() const override { return seconds; }
};

class ProgressBar : public ProgramFolderSuite {
protected:
    // Windows unloaded by deferred deletion are gone only once the DeferredDelete events are sent.
    static void Settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

}  // namespace

// Floats are printed without trailing zeros or exponent: 1e6 becomes 1000000, and 100.5 stays
// 100.5.
TEST(ProgressTexts, CountLineGivesTotalAndCurrent) {
    const struct {
        float max, value;
        const char* text;
    } cases[] = {{200, 50, "总计 200条, 现 50条"},
                 {100, 0, "总计 100条, 现 0条"},
                 {100.5f, 3.25f, "总计 100.5条, 现 3.25条"},
                 {1e6f, 999999, "总计 1000000条, 现 999999条"},
                 {70000, 32768, "总计 70000条, 现 32768条"}};
    for (const auto& c : cases)
        EXPECT_EQ(clsProgressBar::CountText(c.max, c.value), QString::fromUtf8(c.text)) << c.text;
}

// The estimate is elapsed × (max − value) / value, rounded half to even, shown as hh:mm:ss with
// hours not wrapped at 24. For example, 3 s for 2 of 5 gives 3 × 3 / 2 = 4.5, shown as 4 s, while
// 5 × 3 / 2 = 7.5 gives 8 s. 3600 × 99 / 1 = 356400 s, which is 99 hours. A value of 0 or below
// gives empty text.
TEST(ProgressTexts, RemainingTimeScalesElapsedByWorkLeft) {
    const struct {
        qint64 elapsed;
        float max, value;
        const char* text;
    } cases[] = {
        {30, 200, 50, "00:01:30"},   // 30 s for 50 of 200: 90 s to go
        {0, 200, 50, "00:00:00"},    // just shown
        {45, 200, 200, "00:00:00"},  // done
        {1, 3, 2, "00:00:00"},       // 0.5 s: halves go to the even second
        {3, 5, 2, "00:00:04"},       // 4.5 s
        {5, 5, 2, "00:00:08"},       // 7.5 s
        {3600, 100, 1, "99:00:00"},  // a long job keeps its hours
        {61, 2, 1, "00:01:01"},
        {10, 100, 0, ""},            // nothing done: no estimate
        {10, 100, -5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsProgressBar::RemainText(c.elapsed, c.max, c.value), QString::fromUtf8(c.text))
            << c.elapsed << " " << c.max << " " << c.value;
}

// Min 0, Max 200, value 40, 30 seconds after Show: ValueAdd(10).
TEST_F(ProgressBar, ValueAddWritesCountAndRemainingTime) {
    // After ValueAdd the value is 50, so the estimate is 30 s × (200 − 50) / 50 = 90 s, shown as
    // 00:01:30.
    ClockedProgressBar p;
    ASSERT_NE(p.frmRate(), nullptr);
    p.setMin(0);
    p.setMax(200);
    p.setValue(40);
    p.Show();
    p.seconds = 30;
    EXPECT_EQ(p.ValueAdd(10), 0);
    EXPECT_EQ(p.value(), 50);
    EXPECT_EQ(p.frmRate()->prgTime->value(), 50);
    EXPECT_EQ(p.frmRate()->prgTime->maximum(), 200);
    EXPECT_EQ(p.frmRate()->lblRemain->text(), QStringLiteral("00:01:30"));
    EXPECT_EQ(p.frmRate()->lblCount->text(), QStringLiteral("总计 200条, 现 50条"));
    EXPECT_TRUE(p.frmRate()->isVisible());
}

// ValueAdd clamps to the range: 95 + 10 stops at Max 100, and 12 − 5 with Min 10 stops at 10.
TEST_F(ProgressBar, ValueAddStopsAtMax) {
    ClockedProgressBar p;
    p.setMax(100);
    p.setValue(95);
    p.Show();
    p.seconds = 120;
    p.ValueAdd(10);
    EXPECT_EQ(p.value(), 100);
    EXPECT_EQ(p.frmRate()->prgTime->value(), 100);
    EXPECT_EQ(p.frmRate()->lblRemain->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(p.frmRate()->lblCount->text(), QStringLiteral("总计 100条, 现 100条"));
    // A step back stays within the range the bar can show.
    p.setMin(10);
    p.setValue(12);
    p.ValueAdd(-5);
    EXPECT_EQ(p.value(), 10);
}

// Value 0 gives no estimate, so lblRemain stays empty while the count line is still written.
TEST_F(ProgressBar, FirstStepsWithoutProgressLeaveTheEstimateAlone) {
    ClockedProgressBar p;
    p.setMax(10);
    p.Show();
    p.seconds = 5;
    p.ValueAdd(0);
    EXPECT_EQ(p.frmRate()->lblRemain->text(), QString());
    EXPECT_EQ(p.frmRate()->lblCount->text(), QStringLiteral("总计 10条, 现 0条"));
}

// Interrupt stays true after the cancel, even through later ValueAdd calls, and the window stays
// open.
TEST_F(ProgressBar, InterruptTurnsTrueAtCancelAndStays) {
    ClockedProgressBar p;
    p.setMax(10);
    p.Show();
    EXPECT_FALSE(p.Interrupt());
    p.ValueAdd(1);
    EXPECT_FALSE(p.Interrupt());
    QTest::mouseClick(p.frmRate()->cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(p.Interrupt());
    EXPECT_TRUE(p.frmRate()->isVisible());  // the caller ends the work
    p.ValueAdd(1);
    EXPECT_TRUE(p.Interrupt());
}

// Destroying p enables the owner again and hides the window. The window is then deleted by
// deferred deletion, which Settle carries out.
TEST_F(ProgressBar, LockedWindowIsDisabledWhileTheObjectLives) {
    QWidget owner;
    owner.show();
    QPointer<frmShowRate> form;
    {
        clsProgressBar p;
        form = p.frmRate();
        p.SetLockSource(&owner);
        EXPECT_FALSE(owner.isEnabled());
        p.setTitle(QStringLiteral("导出读者"));
        EXPECT_EQ(p.Title(), QStringLiteral("导出读者"));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("导出读者"));
        p.Show();
    }
    EXPECT_TRUE(owner.isEnabled());
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->isVisible());
    Settle();
    EXPECT_TRUE(form.isNull());
}

// Only a window is locked; a control or an action named as the lock source is
// left as it is, and enabled when the object ends.
TEST_F(ProgressBar, LockSourceThatIsNoWindowIsOnlyEnabledAtTheEnd) {
    // A QPushButton, a QAction and a plain QObject are each tried as the source. The owner is
    // never disabled. At the end only the source is enabled, and the plain QObject gains no
    // "enabled" property.
    QWidget owner;
    auto* control = new QPushButton(&owner);
    QAction action(nullptr);
    QObject plain;
    for (QObject* source : {static_cast<QObject*>(control), static_cast<QObject*>(&action), &plain}) {
        control->setEnabled(false);
        action.setEnabled(false);
        {
            clsProgressBar p;
            p.SetLockSource(source);
            EXPECT_TRUE(owner.isEnabled());
        }
        Settle();
        EXPECT_EQ(control->isEnabled(), source == control);
        EXPECT_EQ(action.isEnabled(), source == &action);
    }
    EXPECT_FALSE(plain.property("enabled").isValid());
}

// TopMost only switches the stay-on-top flag. The window stays visible and at the same geometry.
TEST_F(ProgressBar, TopMostMovesTheWindowInAndOutOfTheTopBand) {
    clsProgressBar p;
    p.Show();
    const QRect place = p.frmRate()->geometry();
    p.TopMost(false);
    EXPECT_FALSE(p.frmRate()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(p.frmRate()->isVisible());
    EXPECT_EQ(p.frmRate()->geometry(), place);
    p.TopMost(true);
    EXPECT_TRUE(p.frmRate()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(p.frmRate()->geometry(), place);
}

// The worker may close the progress window by its title bar: the object goes
// on counting without it.
TEST_F(ProgressBar, ObjectOutlivesItsClosedWindow) {
    // Closing the window deletes it, so frmRate becomes null. ValueAdd still counts, TopMost does
    // nothing and Title is empty. The owner stays disabled while p lives.
    QWidget owner;
    clsProgressBar p;
    p.SetLockSource(&owner);
    p.setMax(10);
    p.Show();
    p.frmRate()->close();
    Settle();
    EXPECT_EQ(p.frmRate(), nullptr);
    EXPECT_EQ(p.ValueAdd(3), 0);
    EXPECT_EQ(p.value(), 3);
    p.TopMost(true);
    EXPECT_EQ(p.Title(), QString());
    EXPECT_FALSE(owner.isEnabled());
}

// Without the animation no window is kept: after Settle, no top-level widget is a frmShowRate.
TEST_F(ProgressBar, MissingAnimationLeavesAnObjectWithoutWindow) {
    ASSERT_TRUE(QFile::remove(home->path() + QStringLiteral("/CFG/CF/FileMove.gif")));
    clsProgressBar p;
    EXPECT_EQ(p.frmRate(), nullptr);
    p.setMax(4);
    p.Show();
    p.ValueAdd(2);
    EXPECT_EQ(p.value(), 2);
    Settle();
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<frmShowRate*>(w), nullptr);
}
