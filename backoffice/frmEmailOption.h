#pragma once
// frmEmailOption: the mail options of the workstation's user (caption
// "邮件选项"), opened modeless from the main window's menu. It shows the six
// mail settings (section "EmailOption" of the program's settings), the named
// signatures of CFG/Lt/Vek_Email_Name.ini (one of them the default) and the
// notification body of CFG/Lt/Vek_Email_Body.ini; OK writes all of them back
// (GBK, lines ended by CR LF), Cancel and the close box drop every edit.
//
// Signature texts are kept in the list with CR LF line breaks, as the file
// and the login's loader have them; the edit boxes show plain line breaks.
#include <QDialog>
#include <QString>

class PlatformGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;

class frmEmailOption : public QDialog {
    Q_OBJECT

public:
    // Columns of spdName.
    enum { COL_NAME = 1, COL_STATE = 2, COL_TEXT = 3 };

    explicit frmEmailOption(QWidget* parent = nullptr);

    QTabWidget* stEmailOption = nullptr;
    QLineEdit* txtSmtpAddress = nullptr;
    QLineEdit* txtEmailAddress = nullptr;
    QCheckBox* chkSmtp = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassWord = nullptr;
    QCheckBox* chkBak = nullptr;
    PlatformGrid* spdName = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdDefault = nullptr;
    QTextEdit* txtName = nullptr;
    QTextEdit* txtBody = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The row whose text txtName shows and edits (0 when none).
    int m_intEditRow = 0;

    // The two template files (under the configuration directory).
    static QString strNameFilePath();
    static QString strBodyFilePath();

    void Form_Load();
    // Reads the signature file into the list (nothing when it is missing).
    void subLoadSignatures();
    // The signature file's bytes for the list as it stands (GBK, CR LF).
    QByteArray SignatureFileBytes() const;
    // Writes everything back; 0 when written (the window closes), -1 when a
    // template file could not be written (said; the window stays open).
    int intSave();

public slots:
    void chkSmtp_Click();
    void spdName_Click();
    void cmdNew_Click();
    void cmdDelete_Click();
    void cmdDefault_Click();
    void cmdOk_Click();
    void cmdCancel_Click();

private:
    void subBuildControls();
    // The text of txtName, blanks trimmed, into column 3 of a row.
    void subKeepEditText(int row);
};
