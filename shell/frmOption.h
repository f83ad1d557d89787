#pragma once
// frmOption: the options window of the workstation ("系统选项"). Of its four
// options only the check digit of book barcodes can be changed here; the
// three desk options stand in hidden frames and are written back unchanged.
// One instance, modeless, owned by the main window.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmOption : public QDialog {
    Q_OBJECT
public:
    // Shows the one options window (loading it when it is not open).
    static frmOption* ShowOption(QWidget* owner);
    static frmOption* Current();

    explicit frmOption(QWidget* owner = nullptr);

    QTabWidget* tabOption;
    QCheckBox* chkSdsd;
    QGroupBox* fraBase;
    QCheckBox* chkFineLend;
    QCheckBox* chkFineReturn;
    QGroupBox* fraReturnClear;
    QRadioButton* optReturnClear[2];
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

public slots:
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    static QPointer<frmOption> s_instance;
};
