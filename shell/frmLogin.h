#pragma once
// frmLogin: a compact login dialog with its own check of worker and password
// (no lock-out and no strength rule); F1 opens the change of password.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    // 0 when the worker is logged in (login state filled), -1 otherwise.
    int intCheckUser();

    QLineEdit* txtName = nullptr;
    QLineEdit* txtPwd = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblName = nullptr;
    QLabel* lblPwd = nullptr;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void Form_F1();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void subTextChanged();
};
