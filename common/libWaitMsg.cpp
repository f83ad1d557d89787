/*
 * Shows a frameless, always-on-top "Searching..." banner whose bar is driven by two timers. Timer1
 * advances a counter through 0 to 99 and wraps; Timer2 re-sets the maximum and writes the same
 * counter. Each tick first runs pending events through subDoEvents, which counts its nesting in
 * m_intInDoEvents. While that count is above zero, event() holds back a deferred delete, and the
 * tick deletes the banner once no nesting remains.
 */
#include "libWaitMsg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>

#include "LibEnv.h"
#include "Xp_ProgressBar.h"
#include "units.h"

libWaitMsg::libWaitMsg(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(QStringLiteral("libWaitMsg"));
    setWindowTitle(QStringLiteral(" "));
    resize(TwipsToPixels(4575), TwipsToPixels(555));

    lbls = new QLabel(QStringLiteral("Searching"), this);
    lbls->setObjectName(QStringLiteral("lbls"));
    lbls->setAlignment(Qt::AlignCenter);
    lbls->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: transparent;"));
    lbls->setGeometry(TwipsToPixels(15), TwipsToPixels(30), TwipsToPixels(4560), TwipsToPixels(180));

    Xp_ProgressBar1 = new Xp_ProgressBar(this);
    Xp_ProgressBar1->setObjectName(QStringLiteral("Xp_ProgressBar1"));
    Xp_ProgressBar1->ReadProperties({{QStringLiteral("Style"), 1}, {QStringLiteral("ProgressLook"), 1}});
    Xp_ProgressBar1->setGeometry(0, TwipsToPixels(240), TwipsToPixels(4575), TwipsToPixels(330));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &libWaitMsg::Timer1_Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(50);
    connect(Timer2, &QTimer::timeout, this, &libWaitMsg::Timer2_Timer);

    Form_Load();
}

void libWaitMsg::Form_Load() {
    setEnabled(false);
    // On top from here on; set before the centring, as changing a window's
    // flags may move it.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QWidget* self = this;
    LIB_CenterForm(self, 0);
    lbls->setText(QStringLiteral("Searching..."));
    Xp_ProgressBar1->setMax(100);
    Timer1->start();
    Timer2->start();
}

void libWaitMsg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The label and the bar follow the window's width but keep their own heights.
    lbls->resize(width(), lbls->height());
    Xp_ProgressBar1->resize(width(), Xp_ProgressBar1->height());
}

void libWaitMsg::subDoEvents() {
    ++m_intInDoEvents;
    QCoreApplication::processEvents();
    --m_intInDoEvents;
}

bool libWaitMsg::event(QEvent* event) {
    // The events a tick lets run may end the search and unload the banner;
    // destroyed there, it would be gone under the tick that is still running.
    // It goes when the tick is over.
    if (event->type() == QEvent::DeferredDelete && m_intInDoEvents > 0) {
        m_blnDeleteAfterTick = true;
        return true;
    }
    return QWidget::event(event);
}

void libWaitMsg::Timer1_Timer() {
    subDoEvents();
    // The counter wraps before it is written, so the bar only shows 0 to 99: at 99 the bar gets 99
    // and the counter becomes 100, and the next tick resets it to 0.
    if (m_lngCount == 100) m_lngCount = 0;
    Xp_ProgressBar1->setValue(m_lngCount);
    ++m_lngCount;
    // Only the outermost tick deletes. A tick nested inside another tick's processEvents still
    // sees the outer count above zero and leaves the delete to it; the new deleteLater then passes
    // through event() because the count is 0.
    if (m_blnDeleteAfterTick && m_intInDoEvents == 0) deleteLater();
}

void libWaitMsg::Timer2_Timer() {
    subDoEvents();
    // The maximum is set again on every tick, so the bar keeps its 0 to 100 range even if
    // something else changed it.
    Xp_ProgressBar1->setMax(100);
    Xp_ProgressBar1->setValue(m_lngCount);
    if (m_blnDeleteAfterTick && m_intInDoEvents == 0) deleteLater();
}
