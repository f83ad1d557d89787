// The whole life of two holds on one title, as the library lives it: two
// pickup desks take the requests, the stacks serve them in queue order, the
// desks receive the copies, the notices are queued, one reader collects and
// returns, the other's hold runs out and is cancelled with its penalty, and
// both copies go back into the stacks. Every step checks what it leaves.
#include "HoldLifeFixture.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QThread>

#include <libpq-fe.h>

#include "frmEmail.h"
#include "frmFindList.h"
#include "OraDatabase.h"
#include "msgbox.h"

class HoldLife : public HoldLifeSuite {};

TEST_F(HoldLife, TwoHoldsFromRequestToTheShelfAgain) {
    // 1. Desk 1 (QT01) and desk 2 (QT02) each take a request for the title.
    atDesk(QStringLiteral("QT01"), QStringLiteral("D001"));
    ASSERT_EQ(submitAtDesk(QStringLiteral("K1")), 0) << why.toStdString();
    atDesk(QStringLiteral("QT02"), QStringLiteral("D002"));
    ASSERT_EQ(submitAtDesk(QStringLiteral("K2")), 0) << why.toStdString();
    EXPECT_EQ(queue(), (QStringList{"R1:1:0:QT01", "R2:2:0:QT02"}));
    EXPECT_EQ(rows("select cert_id || '|' || location || '|' || relegate_date || '|' || relegate_end_date || '|' || wkr_no "
                   "from relegate_lst order by cert_id"),
              (QStringList{"R1|SK01|2026-03-1010:00:00|2026-04-09|D001", "R2|SK01|2026-03-1010:00:00|2026-04-09|D002"}))
        << "the keep days offered are the reader type's 30";
    EXPECT_EQ(logs("44001"), (QStringList{QString::fromUtf8("D001|R1||总馆书库|I247/1"),
                                          QString::fromUtf8("D002|R2||总馆书库|I247/1")}));
    EXPECT_EQ(dayLog("2026-03-10"), (QStringList{QString::fromUtf8("44001|D001|DESK-QT01|总馆取书处|R1|"),
                                                 QString::fromUtf8("44001|D002|DESK-QT02|东区取书处|R2|")}))
        << "each desk logs its own request";
    EXPECT_TRUE(loans().isEmpty());
    delete desk.data();

    // 2. The stacks: each copy scanned goes to the first eligible requester.
    SetServerClock(QStringLiteral("2026-03-11 09:00:00"));
    atStacks();
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    boxes->clear();
    scan(f->txtFindBook, QStringLiteral("B1"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:1:0:QT02"})) << "served, and the next one moved up";
    scan(f->txtFindBook, QStringLiteral("B2"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:0:1:QT02"}));
    EXPECT_EQ(loans(), (QStringList{"R1|P1|2026-03-1109:00:00|2026-04-10", "R2|P2|2026-03-1109:00:00|2026-04-10"}));
    EXPECT_EQ(copy("P1"), QStringLiteral("3|SK01|SK01"));
    EXPECT_EQ(copy("P2"), QStringLiteral("3|SK01|SK01"));
    EXPECT_EQ(arrival("P1"), QStringLiteral("R1|1|2026-03-1109:00:00|2026-03-18|-|-|-|QT01"));
    EXPECT_EQ(arrival("P2"), QStringLiteral("R2|1|2026-03-1109:00:00|2026-03-18|-|-|-|QT02"));
    EXPECT_EQ(logs("44002"), (QStringList{QString::fromUtf8("S001|R1|P1|总馆书库|I247/1"),
                                          QString::fromUtf8("S001|R2|P2|总馆书库|I247/1")}));
    EXPECT_EQ(rows("select job_type || '|' || volume || '|' || wkr_no_f from wkr_job_qty"), QStringList{"401|2|S001"});
    // A third copy finds nobody left waiting.
    boxes->clear();
    scan(f->txtFindBook, QStringLiteral("B3"));
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(copy("P3"), QStringLiteral("0|SK01|SK01"));
    EXPECT_EQ(loans().size(), 2);

    // 3. Each pickup desk receives its copy.
    atDesk(QStringLiteral("QT01"), QStringLiteral("D001"));
    boxes->clear();
    EXPECT_EQ(f->intConnectBook(QStringLiteral("B1")), 0) << why.toStdString();
    atDesk(QStringLiteral("QT02"), QStringLiteral("D002"));
    EXPECT_EQ(f->intConnectBook(QStringLiteral("B2")), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(arrival("P1"), QStringLiteral("R1|2|2026-03-1109:00:00|2026-03-18|-|-|-|QT01"));
    EXPECT_EQ(arrival("P2"), QStringLiteral("R2|2|2026-03-1109:00:00|2026-03-18|-|-|-|QT02"));
    EXPECT_EQ(logs("44003"), (QStringList{QString::fromUtf8("D001|R1|P1|总馆书库|I247/1"),
                                          QString::fromUtf8("D002|R2|P2|总馆书库|I247/1")}));
    EXPECT_EQ(dayLog("2026-03-11"), (QStringList{QString::fromUtf8("44002|S001|STACKS-1|总馆书库|R1|P1"),
                                                 QString::fromUtf8("44002|S001|STACKS-1|总馆书库|R2|P2"),
                                                 QString::fromUtf8("44003|D001|DESK-QT01|总馆取书处|R1|P1"),
                                                 QString::fromUtf8("44003|D002|DESK-QT02|东区取书处|R2|P2")}));
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:0:1:QT02"})) << "receipt leaves the queue as it was";
    delete find.data();

    // 4. Desk 1's back office lists both arrivals and queues the notices of
    // the day from its "邮件" dialog, twice: each notice is queued once (it
    // names the copy's own location).
    frmFindManage* notices = openManage();
    QStringList listed;
    for (int r = 1; r <= notices->spdBook->MaxRows(); ++r)
        listed << notices->spdBook->GetText(frmFindManage::COL_PROP_NO, r) + QLatin1Char('|') +
                      notices->spdBook->GetText(frmFindManage::COL_CERT_ID, r) + QLatin1Char('|') +
                      notices->spdBook->GetText(frmFindManage::COL_KEEP_END, r);
    EXPECT_EQ(listed, (QStringList{"P1|R1|2026-03-18", "P2|R2|2026-03-18"}));
    for (int round = 0; round < 2; ++round) {
        boxes->clear();
        onModal([](QWidget* w) {
            auto* mail = qobject_cast<frmEmail*>(w);
            if (!mail) return;
            mail->dtpBeginDate->setDate(QDate(2026, 3, 11));
            mail->dtpEndDate->setDate(QDate(2026, 3, 11));
            mail->cmdSend->click();
        });
        notices->tbFindManage->Choose(QStringLiteral("Email"));
        // The dialog unloads itself once sent: gone before it is opened again.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8("已成功将符合条件的委托到书信息放入邮件队列中。")}) << "round " << round;
    }
    delete manage.data();
    EXPECT_EQ(rows("select cert_id || '|' || email || '|' || type_code || '|' || prop_no || '|' || server_date || '|' || "
                   "loca_name || '|' || send_flag from mail_data order by cert_id"),
              (QStringList{QString::fromUtf8("R1|r1@reader.example|103|P1|2026-03-18|总馆书库|0"),
                           QString::fromUtf8("R2|r2@reader.example|103|P2|2026-03-18|总馆书库|0")}));

    // 5. Reader 1 collects the hold at desk 1.
    SetServerClock(QStringLiteral("2026-03-12 10:00:00"));
    atDesk(QStringLiteral("QT01"), QStringLiteral("D001"));
    // Loading the reader shows the hold that waits for them (and only it);
    // the worker reads it and presses OK.
    ASSERT_NE(openDesk("Lend"), nullptr);
    QStringList waiting;
    onModal([&waiting](QWidget* w) {
        auto* list = qobject_cast<frmFindList*>(w);
        if (!list) return;
        for (int r = 1; r <= list->spdFindList->MaxRows(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 6; ++c) cells << list->spdFindList->GetText(c, r);
            waiting << cells.join(QLatin1Char('|'));
        }
        list->cmdOK->click();
    });
    desk->txtReader->setText(QStringLiteral("K1"));
    QTest::keyClick(desk->txtReader, Qt::Key_Return);
    ASSERT_FALSE(desk->fraBack[frmConsign::FRA_READER]->isEnabled()) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(waiting, QStringList{QString::fromUtf8("I247/1|P1|总馆取书处|2026-03-1109:00:00|2026-03-18|活着")});
    boxes->clear();
    scan(desk->txtLendBook, QStringLiteral("B1"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(copy("P1"), QStringLiteral("1|SK01|SK01"));
    EXPECT_EQ(arrival("P1"), QStringLiteral("R1|3|2026-03-1109:00:00|2026-03-18|2026-03-12|-|-|QT01"));
    EXPECT_EQ(loans(), (QStringList{"R1|P1|2026-03-1210:00:00|2026-04-11", "R2|P2|2026-03-1109:00:00|2026-04-10"}));
    // The history row stays the one the stacks opened (the hold loan's time).
    EXPECT_EQ(history(), (QStringList{"R1|P1|2026-03-1109:00:00|-", "R2|P2|2026-03-1109:00:00|-"}));
    EXPECT_TRUE(dayLog("2026-03-12").isEmpty());
    delete desk.data();

    // 6. Reader 2 never comes: past the keep period the back office of
    // desk 2 cancels the hold, and the reader is penalised.
    SetServerClock(QStringLiteral("2026-03-20 10:00:00"));
    atDesk(QStringLiteral("QT02"), QStringLiteral("D002"));
    frmFindManage* m = openManage();
    int row = 0;
    for (int r = 1; r <= m->spdBook->MaxRows(); ++r)
        if (m->spdBook->GetText(frmFindManage::COL_PROP_NO, r) == QLatin1String("P2")) row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(m->spdBook->GetText(frmFindManage::COL_CERT_ID, row), QStringLiteral("R2"));
    EXPECT_EQ(m->spdBook->GetText(frmFindManage::COL_KEEP_END, row), QStringLiteral("2026-03-18"));
    m->spdBook->SetActiveCell(1, row);
    boxes->clear();
    boxes->answer(kMsgOk);  // "cancel the hold?"
    EXPECT_EQ(m->intCancelArrival(), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(loans(), QStringList{"R1|P1|2026-03-1210:00:00|2026-04-11"});
    EXPECT_EQ(copy("P2"), QStringLiteral("0|SK01|SK01"));
    EXPECT_EQ(arrival("P2"), QStringLiteral("R2|7|2026-03-1109:00:00|2026-03-18|2026-03-20|2026-03-20|QT02|QT02"));
    // One expiry reaches the count of 1: it turns into a week's suspension.
    EXPECT_EQ(rows("select volt_code || '|' || volt_deal_flag || '|' || coalesce(froz_end_date, '') || '|' || "
                   "coalesce(resp_wkr, '') || '|' || coalesce(remark, '') from reader_volt_lst where cert_id = 'R2'"),
              QStringList{QString::fromUtf8("98|1|2026-03-27|D002|因超过委托到书超期限制违章")});
    EXPECT_EQ(sql("select count(*) from reader_volt_lst where cert_id <> 'R2'"), QStringLiteral("0"));
    EXPECT_EQ(sql("select volt_flag from reader where cert_id = 'R2'"), QStringLiteral("1"));
    EXPECT_EQ(history(), QStringList{"R1|P1|2026-03-1109:00:00|-"}) << "the cancelled hold loan leaves no history";
    EXPECT_EQ(dayLog("2026-03-20"), QStringList{QString::fromUtf8("44008|D002|DESK-QT02|东区取书处|R2|P2")});
    EXPECT_EQ(m->spdBook->MaxRows(), 0) << "the list no longer shows the cancelled hold (the other was collected)";
    delete manage.data();

    // 7. Reader 1 returns the copy at desk 1.
    SetServerClock(QStringLiteral("2026-03-26 10:00:00"));
    atDesk(QStringLiteral("QT01"), QStringLiteral("D001"));
    ASSERT_NE(openDesk("Return"), nullptr);
    boxes->clear();
    scan(desk->txtReturnBook, QStringLiteral("B1"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    EXPECT_TRUE(loans().isEmpty());
    EXPECT_EQ(copy("P1"), QStringLiteral("0|SK01|SK01"));
    EXPECT_EQ(arrival("P1"), QStringLiteral("R1|4|2026-03-1109:00:00|2026-03-18|2026-03-12|2026-03-26|QT01|QT01"));
    EXPECT_EQ(history(), QStringList{"R1|P1|2026-03-1109:00:00|2026-03-2610:00:00"}) << "closed by the return";
    EXPECT_TRUE(dayLog("2026-03-26").isEmpty());
    delete desk.data();

    // 8. The stacks check both copies back in.
    SetServerClock(QStringLiteral("2026-03-27 09:00:00"));
    atStacks();
    frmReturnManage* back = openCheckIn();
    // The worker takes in the copies that came back over the last week.
    back->dtpBegin->setDate(QDate(2026, 3, 20));
    back->dtpEnd->setDate(QDate(2026, 3, 27));
    boxes->clear();
    EXPECT_EQ(back->intCheckInBook(QStringLiteral("B1")), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(back->intCheckInBook(QStringLiteral("B2")), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(arrival("P1").section('|', 0, 1), QStringLiteral("R1|5"));
    EXPECT_EQ(arrival("P2").section('|', 0, 1), QStringLiteral("R2|5"));
    EXPECT_EQ(copy("P1"), QStringLiteral("0|SK01|SK01"));
    EXPECT_EQ(copy("P2"), QStringLiteral("0|SK01|SK01"));
    EXPECT_EQ(logs("44004"), (QStringList{QString::fromUtf8("S001|R1|P1|总馆书库|I247/1"),
                                          QString::fromUtf8("S001|R2|P2|总馆书库|I247/1")}));
    EXPECT_EQ(dayLog("2026-03-27"), (QStringList{QString::fromUtf8("41006|S001|STACKS-1|总馆书库||P1"),
                                                 QString::fromUtf8("41006|S001|STACKS-1|总馆书库||P2"),
                                                 QString::fromUtf8("44004|S001|STACKS-1|总馆书库|R1|P1"),
                                                 QString::fromUtf8("44004|S001|STACKS-1|总馆书库|R2|P2")}));
    ASSERT_EQ(back->spdCheck->MaxRows(), 2);
    EXPECT_EQ(back->spdCheck->GetText(frmReturnManage::COL_PROPNO, 1), QStringLiteral("P2")) << "the last one on top";
    EXPECT_EQ(back->spdCheck->GetText(frmReturnManage::COL_PROPNO, 2), QStringLiteral("P1"));
    // Both holds are over: the title's queue is empty and nothing is on loan.
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:0:1:QT02"}));
    EXPECT_TRUE(loans().isEmpty());
}

// ---------------------------------------------------------------------------
// Failure paths

// The server connection breaks in the middle of a fulfilment (after the loan
// is written, while the arrival record is): nothing of it stays, the worker
// is asked whether to connect again, and the same scan then serves the
// same requester.
TEST_F(HoldLife, ALostConnectionInTheMiddleOfAFulfilmentLeavesNothingAndTheScanCanBeRepeated) {
    addRequest("R1", 1);
    addRequest("R2", 2);
    sql("create or replace function e2e_cut() returns trigger language plpgsql as "
        "$$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$;"
        "create trigger e2e_cut before insert on relegate_arri_lst for each row execute function e2e_cut();");
    const QStringList before = written();
    atStacks();
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    const int cutPid = g_objOraDatabase->BackendPid();
    boxes->clear();
    boxes->answer(kMsgOk);
    scan(f->txtFindBook, QStringLiteral("B1"));
    sql("drop trigger e2e_cut on relegate_arri_lst");
    // The cut session lets go of its locks only as its process ends, which
    // may be just after the client has already connected again.
    const QString gone = QStringLiteral("select (select count(*) from pg_stat_activity where pid = %1) + "
                                        "(select count(*) from pg_locks where pid = %1)").arg(cutPid);
    for (int i = 0; i < 1000 && sql(gone) != QStringLiteral("0"); ++i)
        QThread::msleep(10);
    EXPECT_EQ(boxes->texts().value(0), QStringLiteral("网络非正常中断，重新连接数据库？")) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(boxes->texts().value(1), QStringLiteral("数据库连接成功！")) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(written(), before) << "nothing half-written";
    EXPECT_EQ(sql("select count(*) from pg_locks l join pg_class c on c.oid = l.relation "
                  "where c.relname in ('relegate_lst', 'item', 'reader') and l.granted "
                  "and l.database = (select oid from pg_database where datname = current_database())"),
              QStringLiteral("0"));

    // Connected again, the worker scans the copy once more.
    SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
    boxes->clear();
    scan(f->txtFindBook, QStringLiteral("B1"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:1:0:QT01"}));
    EXPECT_EQ(arrival("P1"), QStringLiteral("R1|1|2026-03-1010:00:00|2026-03-17|-|-|-|QT01"));
    EXPECT_EQ(loans(), QStringList{"R1|P1|2026-03-1010:00:00|2026-04-09"});
    EXPECT_EQ(copy("P1"), QStringLiteral("3|SK01|SK01"));
    EXPECT_EQ(logs("44002").size(), 1);
}

// Desk 1 has the reader's rows locked (its transaction is open) when desk 2
// loads the same reader: desk 2 is told the record is locked after the
// bounded wait, loads nothing and holds nothing; once desk 1 lets go, the
// same load succeeds.
TEST_F(HoldLife, ADeskLoadingAReaderAnotherDeskHoldsIsToldOfTheLockWithinTheBound) {
    PGconn* deskOne = PQconnectdb(dbConnInfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(deskOne), CONNECTION_OK);
    auto run = [deskOne](const char* q) {
        PGresult* r = PQexec(deskOne, q);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    };
    ASSERT_TRUE(run("begin"));
    ASSERT_TRUE(run("select 1 from reader_cert, reader where reader_cert.redr_cert_id = 'K1' "
                    "and reader_cert.cert_id = reader.cert_id for update"));
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '2s'")), 0);
    atDesk(QStringLiteral("QT02"), QStringLiteral("D002"));
    ASSERT_NE(openDesk("Lend"), nullptr);
    const QStringList before = written();
    QElapsedTimer waited;
    waited.start();
    desk->txtReader->setText(QStringLiteral("K1"));
    QTest::keyClick(desk->txtReader, Qt::Key_Return);
    const qint64 ms = waited.elapsed();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该记录已经被锁定!")});
    EXPECT_GE(ms, 1900);
    EXPECT_LT(ms, 15000) << "waited beyond the bound";
    EXPECT_TRUE(desk->fraBack[frmConsign::FRA_READER]->isEnabled()) << "no reader loaded";
    EXPECT_EQ(written(), before);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                 "and state like 'idle in transaction%' and pid <> %1")
                      .arg(PQbackendPID(deskOne))),
              QStringLiteral("0"))
        << "desk 2 left a transaction open";

    ASSERT_TRUE(run("rollback"));
    PQfinish(deskOne);
    boxes->clear();
    desk->txtReader->setText(QStringLiteral("K1"));
    QTest::keyClick(desk->txtReader, Qt::Key_Return);
    EXPECT_FALSE(desk->fraBack[frmConsign::FRA_READER]->isEnabled()) << boxes->texts().join('/').toStdString();
}
