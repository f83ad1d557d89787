#pragma once
// frmFindEdit: the keep-days dialog of the arrival management window
// (caption "修改"). It reads the arrival date, keep days and keep end date of
// the record being edited from frmFindManage's public members and writes the
// new keep days and end date back there; g_blnOk tells the window whether
// the worker confirmed. The request management window's keep-days dialog
// (frmApplyEdit) is the same dialog with its own captions and rule: it
// derives from this one and reads its window's members by name.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class frmFindManage;

class frmFindEdit : public QDialog {
    Q_OBJECT
public:
    // Keep days a worker may give: whole days, none to about three years. A
    // larger number is a typing slip, and a text that is not a whole number
    // would be stored as it stands while the end date counts only its
    // leading digits.
    static constexpr int kMaxKeepDays = 999;

    explicit frmFindEdit(frmFindManage* owner, QWidget* parent = nullptr);

    QLabel* lblBeginDate = nullptr;
    QLabel* lblOldKeepDay = nullptr;
    QLineEdit* txtNewKeepDay = nullptr;
    QLabel* lblEndDate = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Form_Load();

    // The keep end date for a begin date ("yyyy-mm-dd...") and the typed keep
    // days: the begin date plus the text's leading number of days (no number
    // counts 0, a negative one counts back); "" when the begin date is not a
    // date.
    static QString strKeepEndDate(const QString& beginDate, const QString& keepDays);

public slots:
    void txtNewKeepDay_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    // The captions of the four rows and of the OK button (UTF-8).
    struct Captions {
        const char* title;
        const char* beginDate;
        const char* oldKeepDay;
        const char* newKeepDay;
        const char* endDate;
        const char* ok;
    };
    // A keep-days dialog for a window that carries m_strBeginDate,
    // m_strKeepDay and m_strEndDate as properties.
    frmFindEdit(QObject* owner, const Captions& captions, QWidget* parent);

    // The end date shown for the typed keep days.
    virtual QString strEndDateFor(const QString& keepDays) const;
    // The keep days to store for the typed text (not empty) with their end
    // date; false after the refusal was shown (the dialog stays open).
    virtual bool blnAcceptKeepDays(const QString& text, QString& keepDays, QString& endDate);

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QObject* m_owner;
};
