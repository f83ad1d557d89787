#include "frmPush.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include "units.h"

QPointer<frmPush> frmPush::s_instance;

frmPush* frmPush::Load() {
    if (!s_instance) {
        s_instance = new frmPush();
        s_instance->Form_Load();
    }
    return s_instance;
}

frmPush* frmPush::Current() { return s_instance; }

frmPush::frmPush() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmPush"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("提示信息"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    setPalette(pal);
    setFixedSize(TwipsToPixels(3855), TwipsToPixels(1125));
    OfferOnlyTheCloseButton();

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    // Three lines of the 12-point CJK fonts here are taller than the lines
    // the notice was drawn for: the label runs down to the window's bottom
    // so the closing sentence is never cut off.
    lblInfo->setGeometry(TwipsToPixels(75), 3, TwipsToPixels(3690), height() - 3);
    lblInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblInfo->setWordWrap(true);
    lblInfo->setAttribute(Qt::WA_TranslucentBackground);
    QPalette lp = lblInfo->palette();
    lp.setColor(QPalette::WindowText, ColorFromBgr(0x0000FF));
    lblInfo->setPalette(lp);
    lblInfo->setFont(QFont(QStringLiteral("宋体"), 12));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer1, &QTimer::timeout, this, &frmPush::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &frmPush::Timer2_Timer);
}

void frmPush::OfferOnlyTheCloseButton() {
    // On X the window flags cannot take the minimise and maximise buttons
    // off a framed window: window managers draw them on any normal or
    // utility window and ignore the Motif hints for them. A window that
    // calls itself a tool bar gets a title bar with the close button alone
    // (and stays a framed, movable window). The toolkit reads the type when
    // it makes the native window, so it is made again with the type set.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    winId();
    if (QWindow* handle = windowHandle()) {
        constexpr int kXcbToolbarType = 0x8;  // the toolkit's own code of _NET_WM_WINDOW_TYPE_TOOLBAR
        handle->setProperty("_q_xcb_wm_window_type", kXcbToolbarType);
        handle->destroy();
    }
}

void frmPush::Form_Load() {
    m_intRevealStep = 10;
    m_intFadePause = 10;
    Timer1->setInterval(10);
    m_intShowSeconds = 10;
    m_intSeconds = 0;
    // Bottom-right corner: the right edge on the screen's right edge, the
    // bottom edge on the work area's bottom (just above a bottom taskbar).
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect full = screen->geometry();
        const QRect work = screen->availableGeometry();
        const int band = full.bottom() - work.bottom();
        move(full.right() + 1 - width(), full.bottom() + 1 - height() - band);
    }
    m_intEdge = height() - 1;
    // Nothing of it shows until the reveal grows the band from the bottom.
    setMask(QRegion(0, m_intEdge, width(), height() - m_intEdge));
    Timer1->start();
}

void frmPush::SetWindowStateNormal() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible()) show();
}

void frmPush::Timer1_Timer() {
    m_intEdge -= m_intRevealStep;
    if (m_intEdge > 0) {
        setMask(QRegion(0, m_intEdge, width(), height() - m_intEdge));
        return;
    }
    clearMask();
    Timer1->stop();
    if (m_intShowSeconds != 0) {
        Timer2->setInterval(1000);
        Timer2->start();
    }
}

void frmPush::Timer2_Timer() {
    ++m_intSeconds;
    if (m_intSeconds >= m_intShowSeconds) close();
}

void frmPush::subFadeOut() {
    m_intFadeSteps = 0;
    m_blnFading = true;
    // A window system without translucent windows keeps the steps and pauses.
    const bool canFade = QGuiApplication::platformName() != QLatin1String("offscreen");
    for (int alpha = 255; alpha >= 10; alpha -= 10) {
        if (canFade) setWindowOpacity(alpha / 255.0);
        ++m_intFadeSteps;
        QApplication::processEvents();
        if (m_intFadePause > 0) QThread::msleep(static_cast<unsigned long>(m_intFadePause));
    }
    m_blnFading = false;
    if (m_blnDeleteAfterFade) deleteLater();
}

bool frmPush::event(QEvent* e) {
    // The fade lets other events run between its steps; among them the main
    // window may unload every window, this one too. Destroyed there, the
    // notice would be gone under its own close: it goes once the fade is over.
    if (e->type() == QEvent::DeferredDelete && m_blnFading) {
        m_blnDeleteAfterFade = true;
        return true;
    }
    return QWidget::event(e);
}

void frmPush::closeEvent(QCloseEvent* e) {
    // Every close fades out, whoever asks: the display timer, the close box,
    // the main window unloading everything. It is never refused.
    if (!m_blnClosing) {
        m_blnClosing = true;
        Timer1->stop();
        Timer2->stop();
        subFadeOut();
    }
    e->accept();
}
