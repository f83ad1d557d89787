#pragma once
// frmChgPwd: stores a new password for the worker typed into frmLogin.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class frmLogin;

class frmChgPwd : public QDialog {
    Q_OBJECT
public:
    explicit frmChgPwd(frmLogin* login);

    QLineEdit* txtPwd = nullptr;
    QLineEdit* txtPwdConfirm = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblPwd[2] = {};

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    frmLogin* m_login;
};
