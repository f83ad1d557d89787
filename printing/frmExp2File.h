#pragma once
// The file dialogs of a result-set export ("保存到"): frmExp2File offers a
// new or an existing database file or a text file; frmExpAccessFile only the
// two database choices. OK sets g_strExpFile (basExport.h), creating a new
// database file when asked. No window of the client opens them yet.
#include <QDialog>

class QFileDialog;
class QPushButton;
class QRadioButton;

class frmExp2File : public QDialog {
    Q_OBJECT
public:
    // withText: the third choice "文本文件" (frmExp2File); without it the
    // dialog is frmExpAccessFile.
    explicit frmExp2File(bool withText = true, QWidget* parent = nullptr);

    QRadioButton* optFile[3] = {nullptr, nullptr, nullptr};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QFileDialog* dlgCommonDialog = nullptr;

    // OK: true when a file was chosen (and the dialog closed).
    bool cmdOK_Click();

private:
    bool m_withText;
};

class frmExpAccessFile : public frmExp2File {
    Q_OBJECT
public:
    explicit frmExpAccessFile(QWidget* parent = nullptr);
};
