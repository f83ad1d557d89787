/*
 * Builds an animated progress strip out of plain coloured child widgets: a white box, a block
 * inside it and two caps at its ends, with a timer that moves the block. Sizes are given in twips
 * and converted with PlaceTwips, TwipsToPixels and PixelsToTwips. Start shows the strip, each Tick
 * advances the block, and Stop hides everything. Place repositions and hides the box, so Start is
 * needed after it.
 */
#include "ProgressStrip.h"

#include <QTimer>
#include <QWidget>

#include "TwipsLayout.h"

namespace {

// Widths of the caps and the block, in twips.
constexpr int kCapWidth = 60;
constexpr int kBlockWidth = 180;

// Autofill is what makes the Window colour of the palette fill the child.
QWidget* part(QWidget* parent, const char* name, const QColor& colour) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    return w;
}

}  // namespace

ProgressStrip::ProgressStrip(QWidget* window, int widthTwips, int heightTwips) : QObject(window) {
    picProcess = part(window, "picProcess", Qt::white);
    PlaceTwips(picProcess, 0, 0, widthTwips, heightTwips);
    imgProcess = part(picProcess, "imgProcess", QColor(0x3C, 0x8C, 0xE6));
    // The block starts 200 twips left of the box and is inset 30 twips top and bottom: a 300-twip
    // box gives a block 240 high at y 30.
    PlaceTwips(imgProcess, -200, 30, kBlockWidth, heightTwips - 60);
    imgProcessLeft = part(picProcess, "imgProcessLeft", QColor(0x8C, 0x96, 0xA5));
    imgProcessRight = part(picProcess, "imgProcessRight", QColor(0x8C, 0x96, 0xA5));
    PlaceTwips(imgProcessLeft, 0, 0, kCapWidth, heightTwips);
    // The right cap's left edge is widthTwips - 60, e.g. 2940 in a 3000-twip box.
    PlaceTwips(imgProcessRight, widthTwips - kCapWidth, 0, kCapWidth, heightTwips);
    tmProcess = new QTimer(window);
    tmProcess->setObjectName(QStringLiteral("tmProcess"));
    tmProcess->setInterval(50);
    connect(tmProcess, &QTimer::timeout, this, &ProgressStrip::Tick);
    picProcess->hide();
}

void ProgressStrip::Place(int leftTwips, int topTwips) {
    picProcess->move(TwipsToPixels(leftTwips), TwipsToPixels(topTwips));
    picProcess->hide();
    imgProcessLeft->move(0, 0);
    // The caps are placed from the box's current pixel width and raised, so the block passes under
    // them.
    imgProcessRight->move(picProcess->width() - imgProcessRight->width(), 0);
    imgProcessLeft->raise();
    imgProcessRight->raise();
    imgProcess->hide();
}

void ProgressStrip::Start() {
    picProcess->show();
    picProcess->raise();
    imgProcess->show();
    // The 20 ms set here stays in force after Stop.
    tmProcess->setInterval(20);
    tmProcess->start();
}

void ProgressStrip::Stop() {
    picProcess->hide();
    imgProcess->hide();
    tmProcess->stop();
}

// True also when the box is not hidden itself but its window is not yet on screen.
bool ProgressStrip::Shown() const { return picProcess->isVisible() || !picProcess->isHidden(); }

void ProgressStrip::Tick() {
    const int left = PixelsToTwips(imgProcess->x());
    // Example: in a 3000-twip box the block steps 15 twips while its left edge is at most 2900,
    // then jumps back to -200.
    if (PixelsToTwips(picProcess->width()) - 100 >= left) imgProcess->move(TwipsToPixels(left + 15), imgProcess->y());
    else imgProcess->move(TwipsToPixels(-200), imgProcess->y());
    // The caps are raised on every tick so that they stay in front of the moving block.
    imgProcessLeft->raise();
    imgProcessRight->raise();
}
