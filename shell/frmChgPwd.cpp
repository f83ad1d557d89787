/*
 * A dialog that stores a new password for the worker number typed into the given frmLogin's
 * txtName. The constructor builds and fills the form. cmdOK_Click checks that both boxes agree,
 * normalises the password and writes it to lib_worker in a transaction. It unloads the dialog on
 * success and stays open on failure; Cancel unloads without writing.
 */
#include "frmChgPwd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LibText.h"
#include "frmLogin.h"

// cmdOK_Click reads m_login again, so the login form must outlive this dialog; it is also the Qt
// parent.
frmChgPwd::frmChgPwd(frmLogin* login) : QDialog(login), m_login(login) {
    setObjectName(QStringLiteral("frmChgPwd"));
    // There is no close button, and the dialog is kept above other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    for (int i = 0; i < 2; ++i) {
        lblPwd[i] = new QLabel(this);
        lblPwd[i]->setObjectName(QStringLiteral("lblPwd_%1").arg(i));
    }
    txtPwd = new QLineEdit(this);
    txtPwd->setObjectName(QStringLiteral("txtPwd"));
    txtPwdConfirm = new QLineEdit(this);
    txtPwdConfirm->setObjectName(QStringLiteral("txtPwdConfirm"));
    for (QLineEdit* box : {txtPwd, txtPwdConfirm}) {
        box->setEchoMode(QLineEdit::Password);
        // Each box takes at most 8 characters.
        box->setMaxLength(8);
    }
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblPwd[0], 0, 0);
    grid->addWidget(txtPwd, 0, 1);
    grid->addWidget(lblPwd[1], 1, 0);
    grid->addWidget(txtPwdConfirm, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(cmdOK, &QPushButton::clicked, this, &frmChgPwd::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmChgPwd::cmdCancel_Click);
    auto changed = [this] {
        // OK is enabled once both boxes hold text; the constructor starts it disabled.
        if (!txtPwd->text().isEmpty() && !txtPwdConfirm->text().isEmpty()) cmdOK->setEnabled(true);
    };
    connect(txtPwd, &QLineEdit::textChanged, this, changed);
    connect(txtPwdConfirm, &QLineEdit::textChanged, this, changed);

    // Load.
    setWindowTitle(QStringLiteral("修改口令"));
    cmdOK->setText(QStringLiteral("确定(&O)"));
    cmdCancel->setText(QStringLiteral("取消(&C)"));
    lblPwd[0]->setText(QStringLiteral("新口令"));
    lblPwd[1]->setText(QStringLiteral("确认口令"));
    adjustSize();
    LIB_CenterForm(this, 0);
    cmdOK->setEnabled(false);
}

void frmChgPwd::cmdOK_Click() {
    // A mismatch shows message ECM510 and leaves the dialog open.
    if (txtPwdConfirm->text() != txtPwd->text()) {
        LIB_ShowMsg(QStringLiteral("ECM510"));
        return;
    }
    // The password is trimmed and upper-cased before storing, so " ab12" is stored as "AB12", or
    // as its digest when parameter 74 is "1".
    QString stored = LIB_Trim(txtPwd->text()).toUpper();
    // Where the library keeps digests, a new password is never stored as
    // typed.
    if (LIB_GetSysPara(74).toString() == QStringLiteral("1")) stored = LIB_PasswordDigest(stored);
    // The worker number is normalised the same way and quoted for SQL.
    const QString where = QStringLiteral(" WHERE wkr_no=") + LIB_SqlQuote(LIB_Trim(m_login->txtName->text()).toUpper());
    g_strSql = QStringLiteral(" UPDATE lib_worker SET password=") + LIB_SqlQuote(stored) + where;
    // The update runs only if the transaction began.
    const bool ok = LIB_DB_BeginTrans() == 0 && LIB_DB_Execute(g_strSql) == 0;
    // The statement holds the new password: it must not reach the log.
    g_strSql = QStringLiteral(" UPDATE lib_worker SET password='******'") + where;
    if (!ok || LIB_DB_CommitTrans() < 0) {
        // The rollback only follows a failed begin or update.
        if (!ok) LIB_DB_Rollback();
        // No message: the dialog stays for another try. The failure goes to
        // the log only, so it is not reported later by an unrelated step.
        const QString desc = g_strErrDesc;
        LIB_ClearError();
        if (!desc.isEmpty() && LIB_WriteLogFile(QStringLiteral("frmChgPwd"), desc) < 0) LIB_ClearError();
        return;
    }
    // The dialog unloads only after a committed update.
    LIB_UnloadWidget(this);
}

void frmChgPwd::cmdCancel_Click() { LIB_UnloadWidget(this); }
