// Windows shown whole: the design size a window declares, is given by its
// constructor or asks for through its layout becomes its minimum (no more
// than the screen offers); shown maximised it takes the screen's available
// area; a window with no size at all is never shown collapsed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "WindowSizeGuard.h"
#include "units.h"
#include "testwait.h"

namespace {

QRect Available() { return QApplication::primaryScreen()->availableGeometry(); }

// A dialog whose client area is a plain panel laid out by hand: it asks
// for no width at all, as the print preview's page does.
class HandLaidDialog : public QDialog {
public:
    HandLaidDialog() {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new QWidget(this), 1);
    }
};

}  // namespace

TEST(WindowSizeGuard, DesignSizeIsDeclaredOrGivenByTheConstructorOrAskedByTheLayout) {
    QWidget declared;
    SetDesignSize(&declared, 7365, 4605);
    EXPECT_EQ(DesignSize(&declared), QSize(TwipsToPixels(7365), TwipsToPixels(4605)));

    QWidget resized;
    resized.resize(333, 222);
    EXPECT_EQ(DesignSize(&resized), QSize(333, 222));

    QWidget laidOut;
    auto* box = new QVBoxLayout(&laidOut);
    auto* label = new QLabel(QStringLiteral("读者证号：一段足够长的说明文字"), &laidOut);
    box->addWidget(label);
    EXPECT_GE(DesignSize(&laidOut).width(), label->sizeHint().width());

    HandLaidDialog bare;
    EXPECT_TRUE(DesignSize(&bare).isEmpty());
}

TEST(WindowSizeGuard, DesignSizeBecomesTheMinimumButNeverMoreThanTheScreen) {
    QWidget w;
    w.resize(400, 300);
    GuardWindowSize(&w);
    EXPECT_EQ(w.minimumSize(), QSize(400, 300));
    w.resize(10, 10);
    EXPECT_EQ(w.size(), QSize(400, 300));

    QWidget huge;
    SetDesignSize(&huge, PixelsToTwips(Available().width() + 500), PixelsToTwips(Available().height() + 500));
    GuardWindowSize(&huge);
    EXPECT_EQ(huge.minimumSize(), Available().size());
}

TEST(WindowSizeGuard, MaximisedWindowTakesTheAvailableAreaAtEveryShow) {
    HandLaidDialog d;
    SetDesignSize(&d, 11745, 10005);
    GuardWindowSize(&d);
    for (int i = 0; i < 2; ++i) {
        d.setWindowState(d.windowState() | Qt::WindowMaximized);
        d.show();
        QApplication::processEvents();
        // The platform may draw a frame of its own: the frame fills the area.
        EXPECT_TRUE(d.geometry() == Available() || d.frameGeometry() == Available())
            << "show " << i << ": " << d.frameGeometry().width() << "x" << d.frameGeometry().height();
        EXPECT_TRUE(d.isMaximized()) << "show " << i;
        d.hide();
    }
}

TEST(WindowSizeGuard, WindowWithoutAnySizeIsNotShownCollapsed) {
    HandLaidDialog d;
    GuardWindowSize(&d);
    d.show();
    QApplication::processEvents();
    EXPECT_GE(d.width(), 200);
    EXPECT_GE(d.height(), 100);
    d.hide();
}

// However a window is sized and placed by its own code (a design size
// larger than the screen, a minimum of its own, a centring that gives a
// negative place), it shows inside the available area; maximised, its
// restored size fits as well. A window that fits stays as it is.
TEST(WindowSizeGuard, EveryWindowIsKeptInsideTheAvailableArea) {
    KeepWindowsOnScreen();
    const QRect area = Available();
    struct Case {
        const char* what;
        QSize size;
        QSize minimum;
        QPoint at;
        bool maximised;
    };
    const Case cases[] = {
        {"larger, its own minimum, placed before the corner", area.size() + QSize(270, 98),
         area.size() + QSize(270, 98), area.topLeft() - QPoint(135, 49), false},
        {"fits, but runs past the bottom right", QSize(300, 200), QSize(), area.bottomRight() - QPoint(100, 50), false},
        {"maximised, restored larger than the screen", area.size() + QSize(0, 19), QSize(), area.topLeft(), true},
        {"fits where it is", QSize(300, 200), QSize(300, 200), area.topLeft() + QPoint(20, 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog w;
        if (!c.minimum.isEmpty()) w.setMinimumSize(c.minimum);
        w.resize(c.size);
        w.move(c.at);
        if (c.maximised) w.setWindowState(Qt::WindowMaximized);
        w.show();
        ASSERT_TRUE(WaitExposed(&w));
        EXPECT_TRUE(area.contains(w.frameGeometry()))
            << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.width() << "x" << w.height();
        EXPECT_LE(w.minimumWidth(), area.width());
        EXPECT_LE(w.minimumHeight(), area.height());
        if (c.maximised) {
            EXPECT_TRUE(w.isMaximized());
            EXPECT_TRUE(area.contains(w.normalGeometry())) << w.normalGeometry().height();
        }
        if (QString::fromLatin1(c.what) == QLatin1String("fits where it is")) {
            EXPECT_EQ(w.pos(), c.at);
            EXPECT_EQ(w.size(), c.size);
        }
        w.hide();
    }
    KeepWindowsOnScreen(false);
}

// An inner window placing a box and a button past a small work area's edge:
// its reach counts them (not a grid's cells, nor what a scroll area of its
// own holds), and the work area, maximised window and all, scrolls to them.
TEST(WindowSizeGuard, InnerWindowsKeepTheirFarControlsReachable) {
    QWidget top;
    top.resize(640, 420);
    auto* area = new QMdiArea(&top);
    area->setGeometry(0, 0, 640, 420);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* inner = new QWidget;
    auto* box = new QLineEdit(inner);
    box->setGeometry(20, 20, 300, 24);
    auto* button = new QPushButton(QStringLiteral("划到"), inner);
    button->setGeometry(700, 60, 80, 28);
    auto* scroller = new QScrollArea(inner);
    scroller->setGeometry(20, 100, 200, 100);
    auto* far = new QWidget;
    auto* beyond = new QPushButton(far);  // reached by its own scroll area
    beyond->setGeometry(2000, 2000, 50, 20);
    far->resize(2100, 2100);
    scroller->setWidget(far);
    EXPECT_EQ(ReachableSize(inner), QSize(800, 108));
    EXPECT_EQ(ReachableSize(nullptr), QSize());

    QMdiSubWindow* sub = area->addSubWindow(inner);
    KeepInnerWindowReachable(inner, sub);
    EXPECT_GE(inner->minimumWidth(), 800);
    EXPECT_GE(sub->minimumWidth(), 800);
    sub->showMaximized();
    top.show();
    QApplication::processEvents();
    QScrollBar* bar = area->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the work area does not scroll";
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const QRect seen(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
    EXPECT_TRUE(area->viewport()->rect().contains(seen))
        << seen.x() << "," << seen.y() << " in " << area->viewport()->width();
}

