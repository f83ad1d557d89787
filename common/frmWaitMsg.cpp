/*
 * Shows a disabled, frameless, centred banner whose message is drawn twice: a light shadow label
 * sits offset behind a transparent front label. A one-second timer started in Form_Load blinks
 * both labels together. tmrBlink_Timer sets visibility from m_blnBlink, which starts false, so the
 * first tick hides the text.
 */
#include "frmWaitMsg.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>

#include "LibEnv.h"
#include "ControlArray.h"
#include "units.h"

frmWaitMsg::frmWaitMsg(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(QStringLiteral("frmWaitMsg"));
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(TwipsToPixels(5790), TwipsToPixels(480));

    QFont font(QStringLiteral("黑体"));
    font.setPointSize(18);
    font.setBold(true);
    font.setItalic(true);

    // The shadow first, so that the text stands in front of it.
    lblMsg[1] = new QLabel(QStringLiteral("strWaitMsg"), this);
    // Offset by 15 and 30 from the front label at 0,0 and filled with its own background, so the
    // front text appears to stand before a shadow.
    lblMsg[1]->setGeometry(TwipsToPixels(15), TwipsToPixels(30), TwipsToPixels(5685), TwipsToPixels(360));
    lblMsg[1]->setStyleSheet(QStringLiteral("color: rgb(192, 192, 255);"));
    lblMsg[1]->setAutoFillBackground(true);
    lblMsg[0] = new QLabel(QStringLiteral("strWaitMsg"), this);
    lblMsg[0]->setGeometry(0, 0, TwipsToPixels(5715), TwipsToPixels(360));
    lblMsg[0]->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255); background: transparent;"));
    for (int i = 0; i < 2; ++i) {
        lblMsg[i]->setObjectName(QStringLiteral("lblMsg"));
        SetControlIndex(lblMsg[i], i);
        lblMsg[i]->setAlignment(Qt::AlignCenter);
        lblMsg[i]->setFont(font);
    }

    tmrBlink = new QTimer(this);
    tmrBlink->setObjectName(QStringLiteral("tmrBlink"));
    connect(tmrBlink, &QTimer::timeout, this, &frmWaitMsg::tmrBlink_Timer);

    Form_Load();
}

void frmWaitMsg::Form_Load() {
    // A banner only: it takes no input.
    setEnabled(false);
    QWidget* self = this;
    LIB_CenterForm(self, 0);
    tmrBlink->start(1000);
    // Pending events run at once, so the banner can paint even when the caller goes on without
    // returning to the event loop.
    QCoreApplication::processEvents();
}

void frmWaitMsg::tmrBlink_Timer() {
    lblMsg[0]->setVisible(m_blnBlink);
    lblMsg[1]->setVisible(m_blnBlink);
    m_blnBlink = !m_blnBlink;
}
