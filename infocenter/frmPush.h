#pragma once
// frmPush: the pop-up notice. A small top-most window that rises from the
// bottom-right corner of the screen, stays ten seconds and fades away. The
// main window's keep-alive timer fills it when hold-request work is waiting;
// the notice itself knows nothing of the database.
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

class frmPush : public QWidget {
    Q_OBJECT
public:
    // The one notice of the program: touching it loads it when it is not open.
    static frmPush* Load();
    // The notice while it is open, nullptr otherwise.
    static frmPush* Current();

    // The caller sets the caption and the text, then the normal window state,
    // which brings the notice up (it is loaded minimised).
    void SetWindowStateNormal();

    // The two timers' ticks (public so the timing can be stepped through).
    void Timer1_Timer();
    void Timer2_Timer();

    QLabel* lblInfo;
    QTimer* Timer1;  // reveal: grows the visible band upward
    QTimer* Timer2;  // display: counts the seconds shown

    // The notice's own timing; tests shorten the pauses.
    int m_intRevealStep = 10;   // pixels per reveal tick
    int m_intFadePause = 10;    // milliseconds between fade steps
    int m_intShowSeconds = 10;  // seconds to show
    int m_intSeconds = 0;       // seconds shown
    int m_intEdge = 0;          // the moving edge of the visible band (pixels)
    int m_intFadeSteps = 0;     // fade steps run by the last close

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    frmPush();
    // A title bar with the close button only, under any window manager.
    void OfferOnlyTheCloseButton();
    void Form_Load();
    void subFadeOut();

    bool m_blnClosing = false;
    bool m_blnFading = false;
    bool m_blnDeleteAfterFade = false;
    static QPointer<frmPush> s_instance;
};
