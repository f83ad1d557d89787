// The whole life of two holds on one title, played by one client switching
// workstation (the walk itself is in HoldLifeWalk.cpp), and the failure
// paths of the flow: a connection lost in the middle of a fulfilment, and a
// desk loading a reader another desk holds.
#include "HoldLifeFixture.h"

#include <QDateEdit>
#include <QElapsedTimer>

#include <libpq-fe.h>

#include "OraDatabase.h"
#include "msgbox.h"
#include "testwait.h"

class HoldLife : public HoldLifeSuite {};

// One client plays every workstation in turn (its location, worker and
// computer name switched before each step).
TEST_F(HoldLife, TwoHoldsFromRequestToTheShelfAgain) {
    walkTwoHolds([this](Station station, const QStringList& step) { return playStep(station, step); });
}

// A reader whose type keeps requests 0 days asks for the title ten seconds
// before midnight, and the desk's worker confirms the keep days after it.
// The request is dated by the new day and ends on it, so the stacks serve
// it that day: it is among the pending requests they list, and the copy
// they scan goes to the reader.
TEST_F(HoldLife, ARequestKeptNoDaysAndConfirmedAfterMidnightIsServedThatDay) {
    struct TypeRestorer {
        ~TypeRestorer() {
            ExecSql(dbConnInfo(), QStringLiteral("update reader_type set max_rele_days = 30"));
            LoadBaseCodes();
        }
    } restore;
    sql("update reader_type set max_rele_days = 0");
    ASSERT_EQ(LoadBaseCodes(), 0);
    SetServerClock(QStringLiteral("2026-03-10 23:59:50"));
    atDesk(QStringLiteral("QT01"), QStringLiteral("D001"));
    ASSERT_EQ(submitAtDesk(QStringLiteral("K1"), [] { SetServerClock(QStringLiteral("2026-03-11 00:00:05")); }), 0)
        << why.toStdString();
    delete desk.data();
    EXPECT_EQ(sql("select relegate_date || '|' || relegate_keep_days || '|' || relegate_end_date from relegate_lst"),
              QStringLiteral("2026-03-1100:00:05|0|2026-03-11"));

    // The stacks, later that day.
    SetServerClock(QStringLiteral("2026-03-11 09:00:00"));
    atStacks();
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    f->subPressCommand(QStringLiteral("ApplyList"));
    f->dtpApplyBegin->setDate(QDate(2026, 3, 11));
    f->dtpApplyEnd->setDate(QDate(2026, 3, 11));
    for (QComboBox* c : {f->cmbApplyTeam, f->cmbApplyTeamII}) c->setCurrentIndex(c->count() - 1);
    f->cmbApplyTeamII_Click();
    boxes->clear();
    f->cmdApplySearch->click();
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    ASSERT_EQ(f->spdApplyList->MaxRows(), 1);
    EXPECT_EQ(f->spdApplyList->GetText(6, 1), QStringLiteral("R1"));
    f->subPressCommand(QStringLiteral("Find"));
    scan(f->txtFindBook, QStringLiteral("B1"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(queue(), QStringList{"R1:0:1:QT01"});
    EXPECT_EQ(arrival("P1").section(QLatin1Char('|'), 0, 2), QStringLiteral("R1|1|2026-03-1109:00:00"));
    EXPECT_EQ(loans().size(), 1);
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
    PollFor([&] { return sql(gone) == QStringLiteral("0"); });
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
    EXPECT_LT(ms, 2000 + LateMs()) << "waited beyond the bound";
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
