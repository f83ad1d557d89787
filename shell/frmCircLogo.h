#pragma once
// frmCircLogo: one borderless window that is the splash screen of the start,
// the login window, the change-password form and the about box, switched by
// subShowMode. In login mode it runs the login, insists on a strong
// password, checks the module right and the workstation, loads the code
// tables and settings and opens the main window; shown again by the main
// window with m_bReLogin set it only checks the password once more.
#include <QDialog>
#include <QLabel>
#include <QString>

#include "SelectResult.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

// A label that acts as a link: hand pointer, underlined, clicked on release.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);
    void setLinkColor(const QColor& color);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class frmCircLogo : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool m_bReLogin MEMBER m_bReLogin)
public:
    explicit frmCircLogo(QWidget* parent = nullptr);

    // The mode texts.
    static const QString kModeLogin;      // "登录"
    static const QString kModeChangePwd;  // "修改密码"
    static const QString kModeAbout;      // "关于"

    Q_INVOKABLE void subShowMode(const QString& mode);
    Q_INVOKABLE void subShowStatus(const QString& text);
    QString currentMode() const { return m_strMode; }
    bool isBusy() const { return m_blnBusy; }

    // Set by the main window for a re-login: a successful login only closes
    // the window and the exit link does not end the program.
    bool m_bReLogin = false;
    // Set by the start-up for the login it runs from the command line: the
    // hand-over of a sibling program ("worker/stored password"). It holds for
    // that one attempt only.
    bool m_bHandOver = false;

    QLabel* imgLogo = nullptr;
    QFrame* shpBorder = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblUser = nullptr;
    QComboBox* cboUser = nullptr;
    QLabel* lblPwd = nullptr;
    QLineEdit* txtPwd = nullptr;
    QPushButton* cmdLogin = nullptr;
    LinkLabel* lblUpdate = nullptr;
    LinkLabel* lblExit = nullptr;
    QLabel* lblNewPwd = nullptr;
    QLineEdit* txtNewPwd = nullptr;
    QLabel* lblPwdConfirm = nullptr;
    QLineEdit* txtPwdConfirm = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblAbout[6] = {};
    QLabel* lblModule = nullptr;
    QLabel* lblVersion = nullptr;
    LinkLabel* lblWebPage = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblLib = nullptr;
    QLabel* lblIssue = nullptr;
    LinkLabel* lblViewLicense = nullptr;
    LinkLabel* lblViewUpdate = nullptr;

public slots:
    // One login attempt, exactly as a press of the login button.
    void cmdLogin_Click();
    void lblUpdate_Click();
    void lblExit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void lblViewLicense_Click();
    void lblViewUpdate_Click();
    void lblWebPage_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int intDoLogin(bool handOver = false);
    void subEndAttempt(const QString& status);
    void subPlaceControls();

    QString m_strMode;
    bool m_blnBusy = false;
    bool m_blnCloseOnDeactivate = false;

    // The login state of the running session, kept while a re-login is
    // open: a re-login left without logging in gives it back.
    struct SavedLogin {
        QString workerNo, computerName, workerPwd, workerEmail, workerTele, catalogLevel, location, branchId;
        int terminalMode = 0;
        bool workerCode2 = false;
        SelectResult userAuth, userLocation;
    };
    SavedLogin m_udtSavedLogin;
    bool m_blnSavedLogin = false;
};
