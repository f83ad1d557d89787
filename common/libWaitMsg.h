#pragma once
// libWaitMsg: a borderless "Searching..." banner whose bar runs from 0 to 99
// and starts again while a search goes on.
#include <QWidget>

class QLabel;
class Xp_ProgressBar;
class QTimer;

class libWaitMsg : public QWidget {
    Q_OBJECT
public:
    // Creating the window loads it: disabled, centred, on top, both timers on.
    explicit libWaitMsg(QWidget* parent = nullptr);

    QLabel* lbls = nullptr;
    // The banner's skinned bar: style 1 (the moving block), look 1.
    Xp_ProgressBar* Xp_ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;  // every 10 ms: moves the bar on
    QTimer* Timer2 = nullptr;  // every 50 ms: puts the bar at the counter again

public slots:
    void Timer1_Timer();
    void Timer2_Timer();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Form_Load();
    // Lets pending events run from inside a tick.
    void subDoEvents();

    qint32 m_lngCount = 0;
    int m_intInDoEvents = 0;
    bool m_blnDeleteAfterTick = false;
};
