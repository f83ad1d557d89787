/*
 * A modal override dialog. blnAskAdmAuth shows the refusal text and waits in exec until OK or
 * Cancel hides the dialog, then returns m_blnAdmAuth. Both flags outlive the call: once the
 * override is granted, later asks return true without showing anything, and after Cancel they
 * return false. The typed password is checked against system value 5.
 */
#include "frmAdmAuth.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "LibEnv.h"
#include "LibLogin.h"
#include "LibText.h"

frmAdmAuth::frmAdmAuth(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAdmAuth"));
    setWindowTitle(QStringLiteral("越权处理"));
    // The title bar has no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblTitle = new QLabel(QStringLiteral("请输入越权口令："), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("确认(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* box = new QVBoxLayout(this);
    box->addWidget(lblMessage);
    box->addWidget(lblTitle);
    box->addWidget(txtPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    box->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmAdmAuth::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAdmAuth::cmdCancel_Click);
    connect(txtPassword, &QLineEdit::textChanged, this,
            [this](const QString& text) { cmdOK->setEnabled(!text.isEmpty()); });
    resize(320, 160);
}

bool frmAdmAuth::blnAskAdmAuth(const QString& message) {
    if (!m_blnCheckAdmAuth) return false;
    if (m_blnAdmAuth) return true;
    lblMessage->setText(message);
    LIB_CenterForm(this, 0);
    // Returns once cmdOK_Click or cmdCancel_Click hides the dialog.
    exec();
    return m_blnAdmAuth;
}

void frmAdmAuth::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    txtPassword->clear();
    txtPassword->setFocus();
    cmdOK->setEnabled(false);
}

void frmAdmAuth::cmdOK_Click() {
    const QString typed = LIB_Trim(txtPassword->text());
    const QString stored = LIB_GetSysValue(5).toString();
    // A stored digest is matched through the digest of what was typed; the
    // digest text itself does not grant anything.
    bool granted;
    // With digests switched on (parameter 74 is "1") and a digest stored, the trimmed input goes
    // through LIB_PasswordMatches. Otherwise it is upper-cased and compared as text, so " abc"
    // matches a stored "ABC".
    if (LIB_GetSysPara(74).toString() == QStringLiteral("1") && LIB_IsPasswordDigest(stored))
        granted = LIB_PasswordMatches(typed, stored, true);
    else
        granted = typed.toUpper() == stored;
    if (granted) {
        m_blnAdmAuth = true;
        hide();
        return;
    }
    // A wrong password keeps the dialog open, and the cleared box disables OK again.
    txtPassword->clear();
}

void frmAdmAuth::cmdCancel_Click() {
    // Switches overrides off, so later asks return false without showing the dialog.
    m_blnCheckAdmAuth = false;
    // The main window offers no check item for overrides, so there is no
    // check mark to clear.
    m_blnAdmAuth = false;
    hide();
}
