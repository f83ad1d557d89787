#pragma once
// frmEmail: the arrival-notice dialog (caption "委托到书通知邮件"). The
// arrival management window sets m_strLocation (a location code, or "ALL")
// and shows it modally; the worker picks the range of notice dates and
// "发送" queues one '103' notice per arrival record of that range in the mail
// queue (basMailQueue), for the sender outside the client.
#include <QDialog>
#include <QString>

class QDateEdit;
class QPushButton;

class frmEmail : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString m_strLocation MEMBER m_strLocation)

public:
    explicit frmEmail(QWidget* parent = nullptr);

    QDateEdit* dtpBeginDate = nullptr;
    QDateEdit* dtpEndDate = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The location whose copies are concerned; "ALL" for every location.
    QString m_strLocation = QStringLiteral("ALL");

    void Form_Load();
    // Queues the notices of the chosen range: 0 after success (the success
    // box shown, also when nothing matched), -1 after a reported failure.
    int intQueueArrivalNotices();

public slots:
    void cmdSend_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
};
