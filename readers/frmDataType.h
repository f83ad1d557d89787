#pragma once
// frmDataType (数据导入格式选择): asks how the ids of a reader-list file are
// separated, one per line or by a separator. It answers only through the
// import caller's r_blnOpen and r_strInput (g_objImportCaller).
#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmDataType : public QDialog {
    Q_OBJECT
public:
    explicit frmDataType(QWidget* parent = nullptr);

    QGroupBox* fraBack = nullptr;
    QRadioButton* optSelect[2] = {};
    QLineEdit* txtInput = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    void optSelect_Click(int index);
    void cmdOk_Click();
    void cmdCancel_Click();

protected:
    void reject() override;  // Esc answers as Cancel
};
