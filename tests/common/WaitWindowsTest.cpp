#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "LibEnv.h"
#include "frmShowRate.h"
#include "frmWaitMsg.h"
#include "Xp_ProgressBar.h"
#include "libWaitMsg.h"
#include "testsupport.h"

namespace {

class WaitWindows : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }
    // Lets deferred deletions (unloaded windows) happen.
    static void Settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    MessageResponder boxes;
};

bool Shown(QLabel* l) { return !l->isHidden(); }

// The working directories follow the temporary program folder.
void InitProgramFolderForTest() { ASSERT_EQ(LIB_ReadIniFile(), 0); }

}  // namespace

TEST_F(WaitWindows, WaitBannerLoadsDisabledAndBlinking) {
    frmWaitMsg w;
    EXPECT_FALSE(w.isEnabled());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w.tmrBlink->interval(), 1000);
    EXPECT_TRUE(w.tmrBlink->isActive());
    const QList<QLabel*> labels = w.findChildren<QLabel*>(QStringLiteral("lblMsg"));
    ASSERT_EQ(labels.size(), 2);
    for (QLabel* l : labels) {
        EXPECT_EQ(l->text(), QStringLiteral("strWaitMsg"));
        EXPECT_TRUE(l->font().bold());
        EXPECT_TRUE(l->font().italic());
        EXPECT_EQ(l->font().pointSize(), 18);
    }
    EXPECT_EQ(w.lblMsg[0]->property("Index").toInt(), 0);
    EXPECT_EQ(w.lblMsg[1]->property("Index").toInt(), 1);
}

// Shown for 3.5 seconds: hidden at 1 s and 3 s, shown at 2 s.
TEST_F(WaitWindows, WaitBannerTextBlinksEverySecond) {
    frmWaitMsg w;
    EXPECT_TRUE(Shown(w.lblMsg[0]));
    const bool expected[] = {false, true, false};
    for (bool shown : expected) {
        w.tmrBlink_Timer();
        EXPECT_EQ(Shown(w.lblMsg[0]), shown);
        EXPECT_EQ(Shown(w.lblMsg[1]), shown);
    }
}

// Program start unloads the shared banner when it gives up.
TEST_F(WaitWindows, SharedWaitBannerIsUnloaded) {
    g_frmWaitMsg = new frmWaitMsg;
    QPointer<QWidget> banner = g_frmWaitMsg.data();
    LIB_UnloadWaitMsg();
    EXPECT_TRUE(g_frmWaitMsg.isNull());
    Settle();
    EXPECT_TRUE(banner.isNull());
    LIB_UnloadWaitMsg();  // nothing left to unload: no failure
}

TEST_F(WaitWindows, SearchingBannerBarRunsFromZeroTo99AndAgain) {
    libWaitMsg w;
    w.Timer1->stop();
    w.Timer2->stop();
    EXPECT_EQ(w.lbls->text(), QStringLiteral("Searching..."));
    EXPECT_EQ(w.Xp_ProgressBar1->Max(), 100);
    for (int i = 0; i < 100; ++i) {
        w.Timer1_Timer();
        ASSERT_EQ(w.Xp_ProgressBar1->Value(), i);
    }
    w.Timer1_Timer();
    EXPECT_EQ(w.Xp_ProgressBar1->Value(), 0);
    w.Timer1_Timer();
    w.Timer1_Timer();
    // The slower timer puts the bar at the counter: one past the last value.
    w.Timer2_Timer();
    EXPECT_EQ(w.Xp_ProgressBar1->Value(), 3);
}

// The ticks let other events run; the search the banner waits for may end
// there and unload the banner. The tick must not touch a banner that is gone.
TEST_F(WaitWindows, SearchingBannerUnloadedDuringATickGoesCleanly) {
    for (int timer = 1; timer <= 2; ++timer) {
        SCOPED_TRACE(timer);
        QPointer<libWaitMsg> w = new libWaitMsg;
        w->Timer1->stop();
        w->Timer2->stop();
        bool inTick = false;
        bool goneInTick = false;
        QObject::connect(w.data(), &QObject::destroyed, [&] { goneInTick = inTick; });
        // The search's end, handled during a tick, unloads the banner.
        QTimer::singleShot(0, [&] {
            QWidget* banner = w.data();
            LIB_UnloadForm(banner);
        });
        inTick = true;
        // The unload is posted during one tick; a later tick lets it happen.
        for (int tick = 0; tick < 3 && w; ++tick) {
            if (timer == 1) w->Timer1_Timer();
            else w->Timer2_Timer();
        }
        inTick = false;
        Settle();
        EXPECT_TRUE(w.isNull());
        EXPECT_FALSE(goneInTick) << "the banner was destroyed inside its own tick";
    }
}

TEST_F(WaitWindows, SearchingBannerLoadsOnTopWithBothTimers) {
    libWaitMsg w;
    EXPECT_FALSE(w.isEnabled());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_EQ(w.Timer1->interval(), 10);
    EXPECT_EQ(w.Timer2->interval(), 50);
    EXPECT_EQ(w.findChild<Xp_ProgressBar*>(QStringLiteral("Xp_ProgressBar1")), w.Xp_ProgressBar1);
    // The moving block in the blue look.
    EXPECT_EQ(w.Xp_ProgressBar1->Style(), 1);
    EXPECT_EQ(w.Xp_ProgressBar1->ProgressLook(), 1);
    EXPECT_EQ(w.Xp_ProgressBar1->AppliedLook(), 1);
    w.show();
    w.resize(500, w.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Xp_ProgressBar1->width(), 500);
    EXPECT_EQ(w.lbls->width(), 500);
    // The ticks move the block on, 5 pixels a step.
    w.Timer1->stop();
    w.Timer2->stop();
    const int from = w.Xp_ProgressBar1->MarqueePosition();
    w.Timer1_Timer();
    w.Timer1_Timer();
    EXPECT_EQ(w.Xp_ProgressBar1->MarqueePosition(), from + 10);
}

TEST_F(WaitWindows, ProgressWindowLoadsWithItsAnimation) {
    TempProgramFolder home;
    InitProgramFolderForTest();
    QPointer<frmShowRate> w = new frmShowRate;
    EXPECT_FALSE(w->IsUnloaded());
    EXPECT_TRUE(w->AnimationRunning());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("任务进度"));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w->lblTitle->text(), QStringLiteral("剩余时间："));
    EXPECT_EQ(w->cmdCancel->text(), QStringLiteral("取消(&C)"));
    Settle();
    EXPECT_FALSE(w.isNull());
    delete w.data();
}

TEST_F(WaitWindows, ProgressWindowWithoutItsAnimationDoesNotStayOpen) {
    TempProgramFolder home;
    InitProgramFolderForTest();
    ASSERT_TRUE(QFile::remove(home.path() + QStringLiteral("/CFG/CF/FileMove.gif")));
    QPointer<frmShowRate> w = new frmShowRate;
    EXPECT_TRUE(w->IsUnloaded());
    EXPECT_FALSE(w->isVisible());
    Settle();
    EXPECT_TRUE(w.isNull());
}

TEST_F(WaitWindows, CancelButtonRaisesCancelOperOncePerClickAndStaysOpen) {
    TempProgramFolder home;
    InitProgramFolderForTest();
    frmShowRate w;
    w.show();
    QSignalSpy spy(&w, &frmShowRate::CancelOper);
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(w.isVisible());
}
