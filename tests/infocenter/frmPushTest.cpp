/*
 * Tests the pop-up notice frmPush, which Load creates once and Current returns while it lives. The
 * tests check its size and look and its place at the bottom right of the primary screen. They
 * trace the reveal that Timer1 steps, the wait and fade that Timer2 drives, and the notice's
 * deletion once it has faded. Timers are stopped and stepped by hand where exact values are
 * traced.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "frmPush.h"
#include "testsupport.h"

namespace {

// Up to 20 rounds of deferred deletes and events, ending as soon as no notice is current, so a
// notice that stays cannot hang the test.
void waitGone() {
    for (int i = 0; i < 20 && frmPush::Current(); ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

class PushNotice : public ::testing::Test {
protected:
    // Closes any notice left by an earlier test and waits for it to go. TearDown repeats this so
    // the next test starts clean.
    void SetUp() override {
        if (frmPush::Current()) frmPush::Current()->close();
        waitGone();
    }
    void TearDown() override { SetUp(); }
};

}  // namespace

TEST_F(PushNotice, LoadsOnceAtTheBottomRightCornerWithItsLook) {
    frmPush* p = frmPush::Load();
    EXPECT_EQ(frmPush::Load(), p) << "one notice for the whole program";
    EXPECT_EQ(p->windowTitle(), QStringLiteral("提示信息"));
    EXPECT_EQ(p->size(), QSize(257, 75));
    EXPECT_EQ(p->lblInfo->x(), 5);
    EXPECT_EQ(p->lblInfo->width(), 246);
    // The label reaches the window's bottom edge.
    EXPECT_EQ(p->lblInfo->geometry().bottom(), p->height() - 1);
    EXPECT_EQ(p->lblInfo->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(p->lblInfo->font().pointSize(), 12);
    EXPECT_TRUE(p->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(p->windowFlags() & Qt::WindowMinimizeButtonHint);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect full = QGuiApplication::primaryScreen()->geometry();
    // Right edge against the full screen's right, bottom against the work area's bottom, so the
    // notice sits above a taskbar.
    EXPECT_EQ(p->geometry().right(), full.right());
    EXPECT_EQ(p->geometry().bottom(), work.bottom());
    EXPECT_EQ(p->Timer1->interval(), 10);
    EXPECT_TRUE(p->Timer1->isActive());
}

TEST_F(PushNotice, RevealsTenPixelsPerTickThenShowsTenSecondsAndFades) {
    frmPush* p = frmPush::Load();
    p->Timer1->stop();  // stepped by hand below
    p->SetWindowStateNormal();
    EXPECT_TRUE(p->isVisible());
    QList<int> edges;
    // Steps the reveal while Timer1 still ticks at 10 ms and Timer2 has not started. The cap of 20
    // steps ends the loop if neither happens.
    while (p->Timer1->interval() == 10 && !p->Timer2->isActive()) {
        p->Timer1_Timer();
        edges << p->m_intEdge;
        if (edges.size() > 20) break;
    }
    // The edge drops by 10 per tick, from 64 to -6, over eight ticks. Once it passes zero the
    // whole window shows and Timer2 starts at 1000 ms.
    EXPECT_EQ(edges, (QList<int>{64, 54, 44, 34, 24, 14, 4, -6}));
    EXPECT_TRUE(p->mask().isEmpty()) << "whole window shown";
    EXPECT_FALSE(p->Timer1->isActive());
    EXPECT_EQ(p->Timer2->interval(), 1000);
    p->Timer2->stop();
    p->m_intFadePause = 0;
    // Nine one-second ticks leave the notice visible. The tenth hides it and starts a 25-step
    // fade, after which the notice is deleted.
    for (int i = 0; i < 9; ++i) p->Timer2_Timer();
    EXPECT_TRUE(p->isVisible());
    p->Timer2_Timer();
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(p->m_intFadeSteps, 25);
    waitGone();
    EXPECT_EQ(frmPush::Current(), nullptr);
}

// Closing after one reveal step does not cut the notice away at once. It still fades in 25 steps,
// and a later Load builds a fresh notice.
TEST_F(PushNotice, CloseBoxBeforeTheRevealEndsStillFades) {
    frmPush* p = frmPush::Load();
    p->m_intFadePause = 0;
    p->SetWindowStateNormal();
    p->Timer1_Timer();
    p->close();
    EXPECT_EQ(p->m_intFadeSteps, 25);
    waitGone();
    EXPECT_EQ(frmPush::Current(), nullptr);
    EXPECT_NE(frmPush::Load(), nullptr) << "a later use creates a new notice";
}
