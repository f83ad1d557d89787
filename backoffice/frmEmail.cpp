#include "frmEmail.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateEdit>
#include <QStyle>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "LibEnv.h"
#include "LibError.h"
#include "LibGuard.h"
#include "basMailQueue.h"
#include "msgbox.h"

frmEmail::frmEmail(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEmail"));
    setWindowTitle(QStringLiteral("委托到书通知邮件"));
    // A fixed dialog, not in the task bar (a dialog of the main window).
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QFont std(QStringLiteral("宋体"));
    std.setPointSize(9);
    setFont(std);

    auto* grid = new QGridLayout(this);
    auto date = [this](const QString& name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The whole date beside the drop-down arrow: the picker's own size
        // hint leaves too little room for it in the dialog's font.
        d->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("2026-12-31")) +
                           2 * d->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16);
        return d;
    };
    auto caption = [this, grid](int row, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
    };
    caption(0, QStringLiteral("委托到书通知起始日期："));
    dtpBeginDate = date(QStringLiteral("dtpBeginDate"));
    grid->addWidget(dtpBeginDate, 0, 1);
    caption(1, QStringLiteral("委托到书通知截止日期："));
    dtpEndDate = date(QStringLiteral("dtpEndDate"));
    grid->addWidget(dtpEndDate, 1, 1);
    auto* buttons = new QHBoxLayout;
    cmdSend = new QPushButton(QStringLiteral("发送(&S)"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdSend->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(cmdSend);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdSend, &QPushButton::clicked, this, &frmEmail::cmdSend_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEmail::cmdCancel_Click);
    Form_Load();
}

void frmEmail::Form_Load() {
    // The range starts at the workstation's day, as the other date pickers.
    dtpBeginDate->setDate(QDate::currentDate());
    dtpEndDate->setDate(QDate::currentDate());
    LIB_CenterForm(this, 0);
}

int frmEmail::intQueueArrivalNotices() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString first = dtpBeginDate->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString last = dtpEndDate->date().toString(QStringLiteral("yyyy-MM-dd"));
    const int result = QueueArrivalNotices(first, last, m_strLocation);
    QApplication::restoreOverrideCursor();
    if (result < 0) {
        LIB_ShowDBError();
        return -1;
    }
    // Said also when the range held nothing to queue.
    PlatformMessageBox(MsgKind::Information, QStringLiteral("已成功将符合条件的委托到书信息放入邮件队列中。"),
                       windowTitle(), MsgButtons::Ok, kMsgOk, this);
    return 0;
}

void frmEmail::cmdSend_Click() {
    LIB_GuardedSlot(this, "cmdSend_Click", [&] {
        if (intQueueArrivalNotices() == 0) LIB_UnloadWidget(this);
    });
}

void frmEmail::cmdCancel_Click() { LIB_UnloadWidget(this); }

void frmEmail::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    // Unloaded however it is closed: the next opening starts at today again.
    if (e->isAccepted()) deleteLater();
}
