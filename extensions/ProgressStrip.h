#pragma once
// The small animated strip a window shows while it works: the box
// picProcess with the block imgProcess sliding from left to right between
// the end caps imgProcessLeft and imgProcessRight, driven by the timer
// tmProcess (50 ms at rest, 20 ms while shown). The parts are children of
// the window under these names.
#include <QObject>

class QTimer;
class QWidget;

class ProgressStrip : public QObject {
    Q_OBJECT
public:
    // Builds the parts on window, the box widthTwips x heightTwips, hidden.
    ProgressStrip(QWidget* window, int widthTwips, int heightTwips);

    // Puts the box at left, top (twips of the window), the caps at its edges
    // in front, the block hidden.
    void Place(int leftTwips, int topTwips);
    // Shows the box and the block and starts the timer at 20 ms.
    void Start();
    // Hides box and block and stops the timer.
    void Stop();
    bool Shown() const;
    // One step: the block moves 15 twips right, or back to -200 twips once
    // its left edge passes the box's width - 100 twips.
    void Tick();

    QWidget* picProcess = nullptr;
    QWidget* imgProcess = nullptr;
    QWidget* imgProcessLeft = nullptr;
    QWidget* imgProcessRight = nullptr;
    QTimer* tmProcess = nullptr;
};
