#pragma once
// frmSelPay (请选择罚款方式): the payment-kind chooser. No window of the
// client opens it; a caller shows it modally and reads m_sel afterwards
// (0 cash, 1 card, 2 prepaid deduction, -1 nothing chosen).
#include <QDialog>

class QPushButton;
class QRadioButton;

class frmSelPay : public QDialog {
    Q_OBJECT
public:
    explicit frmSelPay(QWidget* parent = nullptr);

    int m_sel = -1;
    QRadioButton* optPay[3] = {};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdExit = nullptr;

    // The load: nothing chosen, no option set, 确定 disabled.
    void Form_Load();

public slots:
    void optPay_Click(int index);
    void cmdOK_Click();
    void cmdExit_Click();
};
