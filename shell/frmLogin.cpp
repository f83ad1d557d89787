/*
 * Checks a worker number and password against LIB_WORKER, then checks that this computer is listed
 * for the worker, and only then fills the global login state and loads the worker's rights through
 * intCheckUser. OK, Cancel and F1 all end by unloading the dialog and leave the outcome in
 * g_blnOk; F1 first runs the same check and opens the change of password. OK starts disabled, is
 * enabled by typing and is disabled again by each refused check.
 */
#include "frmLogin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LibText.h"
#include "LoginState.h"
#include "frmChgPwd.h"

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    // No control box; the dialog stays above the other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblPwd = new QLabel(this);
    lblPwd->setObjectName(QStringLiteral("lblPwd"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMaxLength(4);
    txtPwd = new QLineEdit(this);
    txtPwd->setObjectName(QStringLiteral("txtPwd"));
    txtPwd->setEchoMode(QLineEdit::Password);
    txtPwd->setMaxLength(10);
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(lblPwd, 1, 0);
    grid->addWidget(txtPwd, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
    connect(txtName, &QLineEdit::textChanged, this, &frmLogin::subTextChanged);
    connect(txtPwd, &QLineEdit::textChanged, this, &frmLogin::subTextChanged);
    // The dialog sees key presses before its controls (F1).
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    // Load.
    setWindowTitle(QStringLiteral("系统登录"));
    lblName->setText(QStringLiteral("用户"));
    lblPwd->setText(QStringLiteral("口令"));
    cmdOK->setText(QStringLiteral("确定(&O)"));
    cmdCancel->setText(QStringLiteral("取消(&C)"));
    setWindowTitle(QStringLiteral("Solvane") + QStringLiteral("-") + windowTitle());
    adjustSize();
    LIB_CenterForm(this, 0);
    // Stays disabled until both boxes hold text; after a refused check only a further edit enables
    // it again.
    cmdOK->setEnabled(false);
}

void frmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    txtName->setFocus();
}

void frmLogin::subTextChanged() {
    // A change enables OK once both boxes hold text; it never disables it.
    if (!txtName->text().isEmpty() && !txtPwd->text().isEmpty()) cmdOK->setEnabled(true);
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            Form_F1();
            return true;
        }
        // OK is the default button, so without this Enter in the worker box would press it; with
        // text there it moves to the password instead.
        if (watched == txtName && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !txtName->text().isEmpty()) {
            txtPwd->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLogin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        Form_F1();
        return;
    }
    if (event->key() == Qt::Key_Escape) return;  // leaves only through its buttons
    QDialog::keyPressEvent(event);
}

// Returns -1 after showing a message on a database error, unknown worker, refused flag, wrong
// password or unlisted computer; otherwise it returns whatever LIB_LoadWorkerRights returns.
int frmLogin::intCheckUser() {
    g_strSql = QStringLiteral("SELECT password, wkr_flag, code2,wkr_email, wkr_tele FROM LIB_WORKER WHERE wkr_no=") +
               LIB_SqlQuote(LIB_Trim(txtName->text().toUpper()));
    if (LIB_DB_SelectData(g_strSql, g_varResult, 0) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    // Result rows start at 2, so RecordCount() below 1 means no worker of that number.
    if (g_varResult.RecordCount() < 1) {
        LIB_ShowMsg(QStringLiteral("ECM500"));
        cmdOK->setEnabled(false);
        txtName->setFocus();
        return -1;
    }
    // Column 1 is wkr_flag; a value of "0" refuses the login.
    if (g_varResult.text(1, 2) == QStringLiteral("0")) {
        LIB_ShowMsg(QStringLiteral("ECM501"));
        cmdOK->setEnabled(false);
        txtName->setFocus();
        return -1;
    }
    // The stored form, not the typed text, becomes g_strWorkerPwd.
    const QString stored = g_varResult.text(0, 2);
    if (!LIB_PasswordMatches(txtPwd->text(), stored, false)) {
        LIB_ShowMsg(QStringLiteral("ECM502"));
        cmdOK->setEnabled(false);
        txtPwd->setFocus();
        return -1;
    }
    g_strWorkerEmail = g_varResult.text(3, 2);
    g_strWorkerTele = g_varResult.text(4, 2);
    g_strWorkerNo = txtName->text().toUpper();
    g_strWorkerPwd = stored;
    g_blnWorkerCode2 = g_varResult.text(2, 2) == QStringLiteral("1");

    // This select reuses g_varResult and overwrites the worker row, so every worker field is read
    // above first.
    g_strSql = QStringLiteral(" SELECT loca_comp_lst.comp_name, loca_comp_lst.location FROM USER_COMP_LST,LOCA_COMP_LST ") +
               QStringLiteral(" WHERE user_comp_lst.wkr_no=") + LIB_SqlQuote(txtName->text().toUpper()) +
               QStringLiteral(" AND user_comp_lst.comp_name=loca_comp_lst.comp_name");
    if (LIB_DB_SelectData(g_strSql, g_varResult, 0) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    g_strComputerName = LIB_GetComputerName();
    int found = -1;
    // Records sit at rows 2 to RecordCount()+1; with three listed computers the loop tries rows 2,
    // 3 and 4. Both names are upper-cased, so case does not matter.
    for (int row = 2; row < g_varResult.RecordCount() + 2; ++row) {
        if (g_varResult.text(0, row).toUpper() == g_strComputerName.toUpper()) {
            found = row;
            break;
        }
    }
    if (found < 0) {
        LIB_ShowMsg(QStringLiteral("ECM503"));
        cmdOK->setEnabled(false);
        txtName->setFocus();
        return -1;
    }
    // Column 1 of the matching row is the location for this computer.
    g_strLocation = g_varResult.text(1, found);

    return LIB_LoadWorkerRights();
}

void frmLogin::cmdOK_Click() {
    if (intCheckUser() < 0) return;
    LIB_UnloadWidget(this);
    g_blnOk = true;
}

void frmLogin::cmdCancel_Click() {
    // A reply of 2 to QCM501 keeps the dialog open and g_blnOk unchanged.
    if (LIB_ShowMsg(QStringLiteral("QCM501")) == 2) return;
    LIB_UnloadWidget(this);
    g_blnOk = false;
}

void frmLogin::Form_F1() {
    // With either box empty, F1 does nothing.
    if (txtName->text().isEmpty() || txtPwd->text().isEmpty()) return;
    if (intCheckUser() < 0) return;
    // The dialog is hidden while the modal change-password window runs, and that window is
    // destroyed at the end of the block before this dialog unloads; g_blnOk is set true whatever
    // happened in it.
    hide();
    {
        frmChgPwd change(this);
        change.exec();
    }
    g_blnOk = true;
    LIB_UnloadWidget(this);
}
