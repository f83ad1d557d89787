// The stacks worker leaves the accessories dialog of a lending on hold open
// (the phone rings) while a pickup desk, a client process of its own, takes
// a request for the same title: the desk is served at once, and the queue
// stays numbered 1, 2 ... without a gap once the stacks go on.
#include <QApplication>
#include <QTimer>

#include "HoldLifeFixture.h"
#include "OraDatabase.h"
#include "frmAttachment.h"
#include "racebarrier.h"

namespace {

// The desk station of the desk races (HoldLifeRaceTest.cpp) reads its part
// from these.
constexpr int kDeskBarrier = 4727;
const char* const kConn = "QUORIN_E2E_DESK_CONN";
const char* const kCard = "QUORIN_E2E_DESK_CARD";
const char* const kLocation = "QUORIN_E2E_DESK_LOCATION";
const char* const kWorker = "QUORIN_E2E_DESK_WORKER";

}  // namespace

class HoldStacksDialog : public HoldLifeSuite {};

TEST_F(HoldStacksDialog, TheAccessoriesDialogLeftOpenInTheStacksHoldsNoDeskTakingARequestForTheTitle) {
    // Reader 1 waits for the title; its first copy carries a disc.
    addRequest("R1", 1, QStringLiteral("SK01"), QStringLiteral("2026-04-09"));
    sql("update item set attachment = '光盘1张' where prop_no = 'P1'");
    atStacks();
    SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    boxes->clear();

    QStringList deskResults;
    QString stacksSession;
    int asked = 0;
    QTimer worker;
    QObject::connect(&worker, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<frmAttachment*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        if (++asked == 1) {
            // While the dialog waits, the stacks' session holds nothing.
            stacksSession = sql(QStringLiteral("select state || '|' || (select count(*) from pg_locks l where l.pid = a.pid "
                                               "and l.locktype in ('advisory', 'tuple', 'transactionid')) "
                                               "from pg_stat_activity a where pid = %1")
                                    .arg(g_objOraDatabase->BackendPid()));
            // Desk 2 takes reader 2's request for the title now; it would
            // wait for the queue, and give up after its bounded wait, were
            // the stacks holding it.
            QProcessEnvironment desk2 = QProcessEnvironment::systemEnvironment();
            desk2.insert(QString::fromLatin1(kConn), dbConnInfo());
            desk2.insert(QString::fromLatin1(kCard), QStringLiteral("K2"));
            desk2.insert(QString::fromLatin1(kLocation), QStringLiteral("QT02"));
            desk2.insert(QString::fromLatin1(kWorker), QStringLiteral("D002"));
            deskResults = RaceRun(dbConnInfo(), kDeskBarrier, QStringLiteral("e2e-dialog-desk-"),
                                  QStringLiteral("HoldLifeDeskStation.*"), {desk2});
        }
        // Back from the phone: the disc goes with the loan.
        dialog->cmdYes_Click();
    });
    worker.start(20);
    scan(f->txtFindBook, QStringLiteral("B1"));
    worker.stop();

    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stacksSession, QStringLiteral("idle|0"));
    EXPECT_EQ(deskResults, QStringList{QString::fromUtf8("提交成功|")});
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    // Reader 1 got the copy; reader 2, numbered 2 behind reader 1, moved up.
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:1:0:QT02"}));
    EXPECT_EQ(sql("select cert_id || '|' || attachment from lend_lst where prop_no = 'P1'"), QStringLiteral("R1|光盘1张"));
    EXPECT_EQ(arrival("P1"), QStringLiteral("R1|1|2026-03-1010:00:00|2026-03-17|-|-|-|QT01"));
    EXPECT_EQ(logs("44001"), QStringList{QString::fromUtf8("D002|R2||总馆书库|I247/1")});

    // The next copy goes to reader 2, the only one left, numbered 1.
    scan(f->txtFindBook, QStringLiteral("B2"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:0:1:QT02"}));
}
