#pragma once
// frmReleKeepDay: the worker confirms how many days a new hold request is
// kept ("委托保留天数"). The desk fills the request date and the maximum,
// shows it modally and reads m_blnOk and the keep days afterwards.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmReleKeepDay : public QDialog {
    Q_OBJECT
public:
    explicit frmReleKeepDay(QWidget* parent = nullptr);

    QLabel* lblBeginDate = nullptr;   // "yyyy-mm-dd"
    QLineEdit* txtKeepDay = nullptr;
    QLabel* lblMaxKeepDay = nullptr;
    QLabel* lblEndDate = nullptr;     // begin date + keep days, "yyyy-mm-dd"
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // True when the dialog was closed with accepted keep days.
    bool m_blnOk = false;

    // Keep days the request may take: a whole number from 1 to the maximum;
    // 0 for any other text (signs, fractions, letters, blanks).
    static int intValidKeepDays(const QString& text, int maximum);
    // The maximum shown, as whole days (0 when it shows none).
    int intMaximumDays() const;
    // The last day a request dated beginDate ("yyyy-mm-dd") is kept with
    // the keep days typed (their leading number; none counts 0), as
    // "yyyy-mm-dd". The dialog shows it; the submission stores it counted
    // from the request's own date.
    static QString strEndDate(const QString& beginDate, const QString& keepDays);

    void Form_Activate();
    void txtKeepDay_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* e) override;
};
