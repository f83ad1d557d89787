#pragma once
// frmAdmAuth: the supervisor authorisation. When the desk refuses a reader it
// may ask for the logged-in worker's password to override the refusal; the
// answer stays in the public members.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmAdmAuth : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool m_blnAdmAuth MEMBER m_blnAdmAuth)
    Q_PROPERTY(bool m_blnCheckAdmAuth MEMBER m_blnCheckAdmAuth)
public:
    explicit frmAdmAuth(QWidget* parent = nullptr);

    bool m_blnAdmAuth = false;       // the override has been granted
    bool m_blnCheckAdmAuth = false;  // overrides are switched on

    // The caller's side: False at once while overrides are off, True at once
    // once granted; otherwise the refusal's text is shown, the dialog asked
    // modally and its answer returned.
    bool blnAskAdmAuth(const QString& message);

    QLineEdit* txtPassword = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblTitle = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
};
