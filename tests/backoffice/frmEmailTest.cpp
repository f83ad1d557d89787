// The arrival-notice mail queue: the '103' rows the dialog queues for a range
// of notice days, on the real server.
#include "BackOfficeFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimer>



#include "PlatformGrid.h"
#include "basMailQueue.h"
#include "frmEmail.h"
#include "frmFindManage.h"
#include "zvCommandBar.h"

namespace {

const char* const kSuccess = "已成功将符合条件的委托到书信息放入邮件队列中。";

}  // namespace

class ArrivalNotices : public BackOfficeSuite {
protected:
    void TearDown() override {
        delete dialog.data();
        BackOfficeSuite::TearDown();
    }

    frmEmail* open(const QString& location, const QDate& from, const QDate& to) {
        dialog = new frmEmail;
        dialog->setProperty("m_strLocation", location);
        dialog->dtpBeginDate->setDate(from);
        dialog->dtpEndDate->setDate(to);
        return dialog;
    }
    // The queue: cert_id|prop_no by reader and copy.
    QStringList queued() {
        return rows("select cert_id || '|' || coalesce(prop_no, '') from mail_data order by cert_id, prop_no");
    }

    QPointer<frmEmail> dialog;
};

// One row per open arrival of the range with every value of the notice.
TEST_F(ArrivalNotices, QueuesTheNoticeOfAnArrivalWithItsValues) {
    arrival(QStringLiteral("P04"), QStringLiteral("R1"), QStringLiteral("2"), QString(),
            QStringLiteral("2026-11-2115:30:00"), QStringLiteral("2026-11-2009:00:00"), QStringLiteral("2026-11-28"));
    open(QStringLiteral("ALL"), QDate(2026, 11, 21), QDate(2026, 11, 21));
    ASSERT_EQ(dialog->intQueueArrivalNotices(), 0);
    EXPECT_EQ(boxes->texts(), QStringList({QString::fromUtf8(kSuccess)}));
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Information);
    EXPECT_EQ(boxes->boxes().last().title, QStringLiteral("委托到书通知邮件"));
    EXPECT_EQ(rows("select cert_id, name, email, type_code, get_date, server_date, m_title, m_author, marc_rec_no, "
                   "m_call_no, loca_name, prop_no, send_flag from mail_data"),
              QStringList({"R1|张晓明|zhang@reader.example|103|2026-12-01|2026-11-28|边城|沈从文|M2|I246/2|总馆取书处|P04|0"}));
}

// Which arrivals the range takes: the notice day (a date-time on the last day
// included), open states only, readers with an address, the location.
TEST_F(ArrivalNotices, RangeStatesAddressesAndLocation) {
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("2"), QString(), QStringLiteral("2026-11-25"));
    arrival(QStringLiteral("P02"), QStringLiteral("R5"), QStringLiteral("1"), QString(),
            QStringLiteral("2026-11-3018:45:10"));  // on the last day, with a time
    arrival(QStringLiteral("P03"), QStringLiteral("R1"), QStringLiteral("2"), QString(), QStringLiteral("2026-11-24"));
    arrival(QStringLiteral("P04"), QStringLiteral("R5"), QStringLiteral("2"), QString(),
            QStringLiteral("2026-12-0100:00:00"));  // the day after
    arrival(QStringLiteral("P05"), QStringLiteral("R1"), QStringLiteral("2"), QString(), QStringLiteral("2026-11-26"));
    arrival(QStringLiteral("P06"), QStringLiteral("R1"), QStringLiteral("3"), QString(), QStringLiteral("2026-11-26"));
    arrival(QStringLiteral("P06"), QStringLiteral("R5"), QStringLiteral("7"), QString(), QStringLiteral("2026-11-26"));
    for (const char* cert : {"R2", "R3", "R4"})
        arrival(QStringLiteral("P03"), QString::fromLatin1(cert), QStringLiteral("2"), QString(),
                QStringLiteral("2026-11-26"));
    arrival(QStringLiteral("P01"), QStringLiteral("R5"), QStringLiteral("2"), QString(), QString());  // no notice yet

    open(QStringLiteral("SK01"), QDate(2026, 11, 25), QDate(2026, 11, 30));
    ASSERT_EQ(dialog->intQueueArrivalNotices(), 0);
    EXPECT_EQ(queued(), QStringList({"R1|P01", "R5|P02"}));
    // "ALL" adds the branch copy.
    sql("delete from mail_data");
    dialog->setProperty("m_strLocation", QStringLiteral("ALL"));
    ASSERT_EQ(dialog->intQueueArrivalNotices(), 0);
    EXPECT_EQ(queued(), QStringList({"R1|P01", "R1|P05", "R5|P02"}));
}

// Sending a range again queues nothing twice; a later arrival of the same
// copy for the same reader gets its own notice.
TEST_F(ArrivalNotices, SendingTwiceQueuesEachArrivalOnce) {
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("2"), QString(), QStringLiteral("2026-11-25"));
    arrival(QStringLiteral("P02"), QStringLiteral("R5"), QStringLiteral("2"), QString(), QStringLiteral("2026-11-26"));
    open(QStringLiteral("ALL"), QDate(2026, 11, 25), QDate(2026, 11, 25));
    ASSERT_EQ(dialog->intQueueArrivalNotices(), 0);
    dialog->dtpEndDate->setDate(QDate(2026, 11, 30));
    ASSERT_EQ(dialog->intQueueArrivalNotices(), 0);
    ASSERT_EQ(dialog->intQueueArrivalNotices(), 0);
    EXPECT_EQ(queued(), QStringList({"R1|P01", "R5|P02"}));
    EXPECT_EQ(boxes->count(), 3);
    // The hold of P01 was collected; the copy came back and waits again for
    // the same reader a day later: a new arrival, a new notice.
    sql("update relegate_arri_lst set relegate_end_flag = '5' where prop_no = 'P01'");
    SetServerClock(QStringLiteral("2026-12-03 10:00:00"));
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("2"), QString(), QStringLiteral("2026-12-03"),
            QStringLiteral("2026-12-0209:00:00"), QStringLiteral("2026-12-09"));
    dialog->dtpEndDate->setDate(QDate(2026, 12, 3));
    ASSERT_EQ(dialog->intQueueArrivalNotices(), 0);
    EXPECT_EQ(rows("select cert_id || '|' || prop_no || '|' || server_date from mail_data order by get_date, prop_no"),
              QStringList({"R1|P01|2026-11-27", "R5|P02|2026-11-27", "R1|P01|2026-12-09"}));
}

// Nothing to queue, or a first day after the last: no row, still the box.
TEST_F(ArrivalNotices, EmptyRangeStillSaysSuccess) {
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("2"), QString(), QStringLiteral("2026-11-25"));
    open(QStringLiteral("ALL"), QDate(2026, 11, 26), QDate(2026, 11, 24));
    ASSERT_EQ(dialog->intQueueArrivalNotices(), 0);
    open(QStringLiteral("ALL"), QDate(2026, 10, 1), QDate(2026, 10, 31));
    ASSERT_EQ(dialog->intQueueArrivalNotices(), 0);
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(boxes->texts(), QStringList({QString::fromUtf8(kSuccess), QString::fromUtf8(kSuccess)}));
}

// Send closes the dialog after success; a failure is reported, nothing is
// queued and the dialog stays open with its dates; Cancel closes.
TEST_F(ArrivalNotices, SendAndCancelButtons) {
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("2"), QString(), QStringLiteral("2026-11-25"));
    open(QStringLiteral("ALL"), QDate(2026, 11, 25), QDate(2026, 11, 25));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("委托到书通知邮件"));
    EXPECT_TRUE(dialog->cmdSend->isDefault());
    EXPECT_EQ(dialog->cmdSend->text(), QStringLiteral("发送(&S)"));
    EXPECT_EQ(dialog->cmdCancel->text(), QStringLiteral("取消(&C)"));
    dialog->show();
    sql("alter table mail_data rename column prop_no to prop_no_x");
    dialog->cmdSend->click();
    sql("alter table mail_data rename column prop_no_x to prop_no");
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_NE(boxes->lastText(), QString::fromUtf8(kSuccess));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->dtpBeginDate->date(), QDate(2026, 11, 25));
    EXPECT_EQ(sql("select count(*) from mail_data"), QStringLiteral("0"));
    // The failed send left no transaction open behind it.
    dialog->cmdSend->click();
    EXPECT_EQ(boxes->lastText(), QString::fromUtf8(kSuccess));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(queued(), QStringList({"R1|P01"}));

    open(QStringLiteral("ALL"), QDate(2026, 11, 25), QDate(2026, 11, 25));
    dialog->show();
    dialog->cmdCancel->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // A fresh dialog starts at the workstation's day.
    frmEmail fresh;
    EXPECT_EQ(fresh.dtpBeginDate->date(), QDate::currentDate());
    EXPECT_EQ(fresh.dtpEndDate->date(), QDate::currentDate());
}

// The arrival management window's Email key opens the dialog with the
// chosen location's code ("ALL" for every location).
TEST_F(ArrivalNotices, OpenedFromTheArrivalManagementWindow) {
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("2"), QString(), QStringLiteral("2026-11-25"));
    QPointer<frmFindManage> manage = new frmFindManage;
    manage->show();
    QStringList seen;
    auto look = [&seen] {
        auto* d = qobject_cast<frmEmail*>(QApplication::activeModalWidget());
        if (!d) return;
        seen << d->property("m_strLocation").toString();
        d->cmdCancel->click();
    };
    QTimer::singleShot(0, look);
    manage->tbFindManage_ButtonClick(manage->tbFindManage->Command(QStringLiteral("Email")));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    manage->cmbLocation->setCurrentIndex(manage->cmbLocation->findText(QStringLiteral("闭架书库")));
    manage->cmbLocation_Click();
    QTimer::singleShot(0, look);
    manage->tbFindManage_ButtonClick(manage->tbFindManage->Command(QStringLiteral("Email")));
    EXPECT_EQ(seen, QStringList({"ALL", "SK01"}));
    delete manage.data();
}

// One worker's send, run by the race below as a process of its own.
TEST(MailSenderWorkstation, DISABLED_SendsOneRange) {
    MessageResponder answers;
    if (!ConnectAndWaitAtRaceBarrier()) GTEST_SKIP() << "run by ArrivalNotices in a process of its own";
    const int result = QueueArrivalNotices(QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"), QStringLiteral("ALL"));
    PrintRaceResult(QString::number(result));
    LIB_DB_Disconnect();
}

// Four workers send the same range at the same moment, each a client process
// of its own released together: every arrival is queued once.
TEST_F(ArrivalNotices, FourWorkersSendingAtOnceQueueEachNoticeOnce) {
    for (const char* prop : {"P01", "P02", "P03", "P04", "P06"})
        arrival(QString::fromLatin1(prop), QStringLiteral("R1"), QStringLiteral("2"), QString(),
                QStringLiteral("2026-11-25"));
    const QStringList results = RunWorkstationsTogether(dbConnInfo(), QStringLiteral("MailSenderWorkstation.*"),
                                                        {"1", "2", "3", "4"});
    EXPECT_EQ(results, QStringList({"0", "0", "0", "0"}));
    EXPECT_EQ(queued(), QStringList({"R1|P01", "R1|P02", "R1|P03", "R1|P04", "R1|P06"}));
}
