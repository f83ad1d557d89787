#include "FindFixture.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <libpq-fe.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

#include "LibError.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "frmAttachment.h"
#include "racebarrier.h"
#include "testwait.h"

// What the stacks do when the queue of the scanned copy is not theirs to
// serve at that moment: another workstation holds the queue or a row the
// lending needs, the server connection breaks, the situation changes while
// the worker answers a question, or a receipt finds its copy received by
// another workstation first. None of it may serve a later requester in the
// first one's place, hold a queue while a person answers, or pass for a
// success.

namespace {

// Another workstation's session that keeps what it locked until told.
class HoldingSession {
public:
    HoldingSession(const QString& connInfo, const QString& statements)
        : m_conn(PQconnectdb(connInfo.toUtf8().constData())) {
        PQclear(PQexec(m_conn, "begin"));
        PGresult* r = PQexec(m_conn, statements.toUtf8().constData());
        m_ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
        m_error = QString::fromUtf8(PQerrorMessage(m_conn));
        PQclear(r);
    }
    ~HoldingSession() {
        release();
        PQfinish(m_conn);
    }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    void release() {
        if (m_open) PQclear(PQexec(m_conn, "rollback"));
        m_open = false;
    }

private:
    PGconn* m_conn;
    bool m_ok = false;
    bool m_open = true;
    QString m_error;
};

const QString kLocked = QStringLiteral("该记录已经被锁定!");
const QString kNobody = QStringLiteral("没有任何读者符合借阅该书的条件。");

}  // namespace

class FindQueue : public FindSuite {
protected:
    void SetUp() override {
        FindSuite::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(ReadProgramFolderKeepingConnection());
        addRequest("R01", 1);
        addRequest("R02", 2);
        addRequest("R03", 3);
    }
    int loans() { return sql("select count(*) from lend_lst").toInt(); }
    int arrivals() { return sql("select count(*) from relegate_arri_lst").toInt(); }
    // Nothing of a lending stands: no loan, arrival, flag, log or workload.
    void expectNothingWritten(const QStringList& queue) {
        EXPECT_EQ(loans(), 0);
        EXPECT_EQ(arrivals(), 0);
        EXPECT_EQ(sql("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("0"));
        EXPECT_EQ(sql("select count(*) from log_detl"), QStringLiteral("0"));
        EXPECT_EQ(sql("select count(*) from wkr_job_qty"), QStringLiteral("0"));
        EXPECT_EQ(requests(), queue);
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
    }
    // The client's own session, as the server sees it.
    QString clientState() {
        return sql(QStringLiteral("select state from pg_stat_activity where pid = %1").arg(g_objOraDatabase->BackendPid()));
    }
    int clientLocks() {
        return sql(QStringLiteral("select count(*) from pg_locks where pid = %1 and locktype in "
                                  "('advisory', 'tuple', 'transactionid')")
                       .arg(g_objOraDatabase->BackendPid()))
            .toInt();
    }
    const QStringList untouched{"R01:1:0", "R02:2:0", "R03:3:0"};
    const QStringList firstServed{"R01:0:1", "R02:1:0", "R03:2:0"};
};

TEST_F(FindQueue, WhatAnotherWorkstationHoldsStopsTheWalkOnceAndTheNextScanServesTheFirst) {
    struct Case {
        const char* name;
        const char* setUp;
        const char* held;     // locked by another workstation
        const char* logged;   // in the statement the log names
    };
    const Case cases[] = {
        {"the queue", "", "call lt_lock_rele_queue('TP311/1', 'SK01')", "lt_lock_rele_queue 'TP311/1','SK01'"},
        {"the first requester's reader row", "", "select * from reader where cert_id = 'R01' for update",
         "FROM reader,reader_cert"},
        {"the first requester's loans",
         "update item set book_lend_flag = '1' where prop_no = 'P3';"
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values "
         "  ('R01', 'P3', '2026-02-01', '2026-04-01'); update sys_comm_para set sys_para_value = '1' where sys_para_code = '4'",
         "select * from lend_lst where cert_id = 'R01' for update", "FROM lend_lst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (*c.setUp) sql(QString::fromUtf8(c.setUp));
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        const QString loansBefore = sql("select count(*) from lend_lst");
        frmFind* f = openFind();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '300ms'")), 0);
        {
            HoldingSession other(dbConnInfo(), QString::fromUtf8(c.held));
            ASSERT_TRUE(other.ok()) << other.error().toStdString();
            EXPECT_EQ(f->intFindBook(QStringLiteral("B1")), -1);
            // One bounded wait, one box: the lock, not the readers.
            EXPECT_EQ(boxes->texts(), QStringList{kLocked});
            EXPECT_EQ(sql("select count(*) from lend_lst"), loansBefore);
            EXPECT_EQ(arrivals(), 0);
            EXPECT_EQ(sql("select count(*) from log_detl"), QStringLiteral("0"));
            EXPECT_EQ(requests(), untouched);
            EXPECT_FALSE(g_objOraDatabase->InTransaction());
            // The daily log names the statement that waited in vain.
            const QStringList log = LogTexts(*home);
            ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
            EXPECT_TRUE(log.at(1).contains(QString::fromUtf8(c.logged))) << log.at(1).toStdString();
        }
        boxes->clear();
        EXPECT_EQ(f->intFindBook(QStringLiteral("B1")), 0) << boxes->texts().join('\n').toStdString();
        EXPECT_EQ(requests(), firstServed);
        EXPECT_EQ(sql("select cert_id from relegate_arri_lst where prop_no = 'P1'"), QStringLiteral("R01"));
    }
}

TEST_F(FindQueue, AConnectionCutDuringTheLendingStopsTheWalkAndTheNextScanServesTheFirst) {
    // The price note comes before the lending's transaction; the connection
    // is cut while it is open, as when the server restarts.
    sql("update item set price = '100' where prop_no = 'P1'");
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    const QString note = LIB_GetMsgText(QStringLiteral("ILT104100"));
    boxes->setHandler([&](const MsgRecord& r) {
        // Waits until the server process has ended.
        if (r.text == note)
            ExecSql(dbConnInfo(),
                    QStringLiteral("select pg_terminate_backend(%1, %2)").arg(g_objOraDatabase->BackendPid()).arg(LongWaitMs()));
        return kMsgOk;  // the note read, and yes, connect again
    });
    EXPECT_EQ(f->intFindBook(QStringLiteral("B1")), -1);
    EXPECT_EQ(boxes->texts(), (QStringList{note, QStringLiteral("网络非正常中断，重新连接数据库？"),
                                           QStringLiteral("数据库连接成功！")}));
    SetServerClock(QStringLiteral("2026-03-02 09:30:00"));
    expectNothingWritten(untouched);
    // The log names the statement the broken connection refused.
    const QStringList log = LogTexts(*home);
    ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_TRUE(log.at(1).contains(QStringLiteral("lt_lock_rele_queue"))) << log.at(1).toStdString();

    boxes->setHandler(nullptr);
    boxes->clear();
    EXPECT_EQ(f->intFindBook(QStringLiteral("B1")), 0) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(requests(), firstServed);
}

TEST_F(FindQueue, AFailedWriteStopsTheWalkWithTheStatementLogged) {
    // The move-up of the queue fails: the whole lending goes, the walk ends
    // there, and the log names the UPDATE, not the last call before it.
    sql("create function refuse_move_up() returns trigger language plpgsql as $$ begin "
        "  if new.relegate_flag = '0' and new.relegate_no < old.relegate_no then raise exception 'no move-up'; end if;"
        "  return new; end $$;"
        "create trigger refuse_move_up before update on relegate_lst for each row execute function refuse_move_up()");
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    const int result = f->intFindBook(QStringLiteral("B1"));
    sql("drop trigger refuse_move_up on relegate_lst; drop function refuse_move_up()");
    EXPECT_EQ(result, -1);
    ASSERT_EQ(boxes->count(), 1) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(boxes->boxes().at(0).kind, MsgKind::Error);
    EXPECT_FALSE(boxes->texts().contains(kNobody));
    expectNothingWritten(untouched);
    const QStringList log = LogTexts(*home);
    ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_TRUE(log.at(1).contains(QStringLiteral("SET relegate_no=relegate_no-1"))) << log.at(1).toStdString();
}

// Everything that chose the requester is decided again once the worker has
// answered: her request, the copy, her own test (suspension, card,
// violations, debt, overdue loans, grade), the reservation the copy waits
// for and the lending limits. A requester who no longer stands gets nothing
// and the queue as it is now decides who does, with the question asked
// again for the next one.
TEST_F(FindQueue, TheAccessoriesAreAskedWithNothingLockedAndTheLendingChecksAgainAfterTheAnswer) {
    struct Case {
        const char* name;
        const char* meanwhile;  // done by another workstation while the dialog is open
        QStringList boxes;
        int asked;
        QStringList queue;
        const char* servedTo;  // "" for nobody
        const char* before = "";  // the library before the scan, beyond the fixture
    };
    const QStringList secondServed{"R01:1:0", "R02:0:1", "R03:2:0"};
    const Case cases[] = {
        {"nothing changed", "", {}, 1, {"R01:0:1", "R02:1:0", "R03:2:0"}, "R01"},
        {"the first request served from another copy",
         "update relegate_lst set relegate_flag = '1', relegate_no = 0 where cert_id = 'R01';"
         "update relegate_lst set relegate_no = relegate_no - 1 where relegate_flag = '0'",
         {}, 2, {"R01:0:1", "R02:0:1", "R03:1:0"}, "R02"},
        {"the copy lent at a desk",
         "update item set book_lend_flag = '1' where prop_no = 'P1';"
         "insert into lend_lst (cert_id, prop_no, lend_date) values ('R06', 'P1', '2026-03-02')",
         {QStringLiteral("该书已被其他读者借出！")}, 1, {"R01:1:0", "R02:2:0", "R03:3:0"}, ""},
        {"the first requester borrowed the title at a desk",
         "update item set book_lend_flag = '1' where prop_no = 'P3';"
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R01', 'P3', '2026-03-02', '2026-04-01')",
         {QStringLiteral("读者已借阅同种书刊！")}, 2, secondServed, "R02"},
        {"the first requester suspended", "update reader set redr_flag = '0' where cert_id = 'R01'", {}, 2, secondServed,
         "R02"},
        {"the first requester's card reported lost", "update reader_cert set cert_flag = '2' where cert_id = 'R01'", {}, 2,
         secondServed, "R02"},
        {"a violation of the first requester",
         "update reader set volt_flag = 1 where cert_id = 'R01';"
         "insert into reader_volt_lst (cert_id, punish_date, volt_code, volt_deal_flag) values "
         "('R01', '2026-03-0209:00:00', '01', '1')",
         {}, 2, secondServed, "R02"},
        {"a debt of the first requester beyond her type's maximum",
         "update reader set debt_flag = 5.5 where cert_id = 'R01'", {}, 2, secondServed, "R02"},
        {"an overdue loan of the first requester",
         "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag) "
         "values ('P9', 'M2', 'TP311/2', 'B9', 'SK01', 'SK01', '41', '1');"
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R01', 'P9', '2026-01-02', '2026-03-01')",
         {}, 2, secondServed, "R02"},
        {"the first requester's grade lowered", "update reader set lend_grd = '0' where cert_id = 'R01'",
         {LIB_GetMsgText(QStringLiteral("ELT1151"))}, 2, secondServed, "R02"},
        {"the copy's reservation arrival now another reader's", "update preg_arri_lst set cert_id = 'R02'",
         {LIB_GetMsgText(QStringLiteral("ELT117"))}, 1, untouched, "",
         "update item set book_lend_flag = '2' where prop_no = 'P1';"
         "insert into preg_arri_lst (cert_id, prop_no, call_no_f, pregarri_deal_flag) values ('R01', 'P1', 'TP311/1', '0')"},
        {"nobody eligible any more", "update reader set redr_flag = '0'", {kNobody}, 1, untouched, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        sql("update item set attachment = '光盘1张' where prop_no = 'P1'");
        if (*c.before) sql(QString::fromUtf8(c.before));
        frmFind* f = openFind();
        ASSERT_NE(f, nullptr);
        int asked = 0;
        QStringList whileOpen;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<frmAttachment*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            if (++asked == 1) {
                // The worker thinks; nothing of the title is held meanwhile.
                whileOpen << clientState() << QString::number(clientLocks())
                          << QString::number(g_objOraDatabase->InTransaction());
                if (*c.meanwhile) sql(QString::fromUtf8(c.meanwhile));
            }
            dialog->cmdYes_Click();
        });
        answer.start(10);
        f->intFindBook(QStringLiteral("B1"));
        answer.stop();
        EXPECT_EQ(whileOpen, (QStringList{"idle", "0", "0"}));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(boxes->texts(), c.boxes);
        EXPECT_EQ(requests(), c.queue);
        EXPECT_EQ(sql("select coalesce(max(cert_id), '') from relegate_arri_lst"), QString::fromUtf8(c.servedTo));
        if (*c.servedTo) {
            EXPECT_EQ(sql("select cert_id || '|' || attachment from lend_lst where prop_no = 'P1'"),
                      QString::fromUtf8(c.servedTo) + QStringLiteral("|光盘1张"));
        }
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
    }
}

namespace {

constexpr int kSuspendBarrier = 4344;
const char* const kSuspendConn = "QUORIN_FIND_SUSPEND_CONN";
const char* const kSuspendReaders = "QUORIN_FIND_SUSPEND_READERS";
// Readers whose suspension the office lifts in the same transaction.
const char* const kLiftReaders = "QUORIN_FIND_LIFT_READERS";

}  // namespace

// The readers' office, run by the tests below as a client process of its
// own: it suspends readers (a comma-separated list of cert ids), and lifts
// the suspension of others, while the stacks' worker has the accessories
// question open.
TEST(FindSuspendWorkstation, DISABLED_SuspendsTheReaders) {
    if (qEnvironmentVariableIsEmpty(kSuspendConn)) GTEST_SKIP() << "run by FindQueue in a process of its own";
    ResetSharedState();
    MessageResponder boxes;
    TempProgramFolder home;
    OraSetAnswerBound(TestWaitMs(300000) / 1000);
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(kSuspendConn)), 0) << g_strErrDesc.toStdString();
    ASSERT_EQ(RaceWaitAtBarrier(kSuspendBarrier, qEnvironmentVariable("QUORIN_RACE_NAME")), 0);
    // Were the stacks holding a reader's row while the worker thinks, the
    // office would wait for it (for ever: the question stays open until the
    // office is done): a bound turns that into a failure. The bound allows
    // for the stacks' own brief locks on a busy machine.
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '%1ms'").arg(LateMs())), 0);
    QStringList readers;
    for (const QString& cert : qEnvironmentVariable(kSuspendReaders).split(QLatin1Char(',')))
        readers << LIB_SqlQuote(cert);
    LIB_DB_BeginTrans();
    int result = LIB_DB_Execute(QStringLiteral("UPDATE reader SET redr_flag=") + LIB_SqlQuote(QStringLiteral("0")) +
                                QStringLiteral(" WHERE cert_id IN (") + readers.join(QLatin1Char(',')) +
                                QStringLiteral(")"));
    const qint64 suspended = LIB_DB_RowsAffected();
    if (result == 0 && !qEnvironmentVariableIsEmpty(kLiftReaders)) {
        QStringList lifted;
        for (const QString& cert : qEnvironmentVariable(kLiftReaders).split(QLatin1Char(',')))
            lifted << LIB_SqlQuote(cert);
        result = LIB_DB_Execute(QStringLiteral("UPDATE reader SET redr_flag=") + LIB_SqlQuote(QStringLiteral("1")) +
                                QStringLiteral(" WHERE cert_id IN (") + lifted.join(QLatin1Char(',')) +
                                QStringLiteral(")"));
    }
    if (result == 0)
        result = LIB_DB_CommitTrans();
    else
        LIB_DB_Rollback();
    std::printf("RESULT %d|%lld\n", result, static_cast<long long>(suspended));
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

// Another workstation suspends requesters while the stacks' worker answers
// the accessories question: a suspended requester is not served; the next
// one who may borrow is (asked about the accessories in her turn), or, with
// none left, nobody, with the usual message and nothing written.
TEST_F(FindQueue, ARequesterSuspendedByAnotherWorkstationWhileTheWorkerAnswersIsNotServed) {
    struct Case {
        const char* suspended;
        QStringList boxes;
        int asked;
        QStringList queue;
        const char* servedTo;  // "" for nobody
    };
    const Case cases[] = {
        {"R01", {}, 2, {"R01:1:0", "R02:0:1", "R03:2:0"}, "R02"},
        {"R01,R02,R03", {kNobody}, 1, untouched, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suspended);
        TearDown();
        SetUp();
        sql("update item set attachment = '光盘1张' where prop_no = 'P1'");
        frmFind* f = openFind();
        ASSERT_NE(f, nullptr);
        int asked = 0;
        QStringList office;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<frmAttachment*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            if (++asked == 1) {
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QString::fromLatin1(kSuspendConn), dbConnInfo());
                env.insert(QString::fromLatin1(kSuspendReaders), QString::fromLatin1(c.suspended));
                office = RaceRun(dbConnInfo(), kSuspendBarrier, QStringLiteral("find-suspend-"),
                                 QStringLiteral("FindSuspendWorkstation.*"), {env});
            }
            dialog->cmdYes_Click();
        });
        answer.start(10);
        f->intFindBook(QStringLiteral("B1"));
        answer.stop();
        EXPECT_EQ(office, QStringList{QStringLiteral("0|%1").arg(QString::fromLatin1(c.suspended).count(',') + 1)});
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(boxes->texts(), c.boxes);
        if (*c.servedTo) {
            EXPECT_EQ(requests(), c.queue);
            EXPECT_EQ(rows("select cert_id || '|' || attachment from lend_lst"),
                      QStringList{QString::fromUtf8(c.servedTo) + QStringLiteral("|光盘1张")});
            EXPECT_EQ(rows("select cert_id from relegate_arri_lst"), QStringList{QString::fromUtf8(c.servedTo)});
            EXPECT_EQ(rows("select cert_id from log_detl where log_type = '44002'"),
                      QStringList{QString::fromUtf8(c.servedTo)});
            EXPECT_FALSE(g_objOraDatabase->InTransaction());
        } else {
            expectNothingWritten(c.queue);
        }
    }
}

// R01 is suspended when the copy is scanned, so the walk passes her over
// and asks about R02's accessories; meanwhile the readers' office changes
// who may borrow. Once R02 is refused under the queue's lock the walk
// decides again from the top of the queue as it is then: R01, eligible
// again, is served (and asked about the accessories herself). R02, refused
// in this scan, is not asked again, and with nobody left who may borrow
// nobody is served, with the usual message.
TEST_F(FindQueue, AfterARefusalUnderTheLockTheWalkDecidesAgainFromTheTopOfTheQueue) {
    struct Case {
        const char* name;
        const char* suspended;  // by the office while the question is open
        const char* lifted;
        QStringList boxes;
        int asked;
        QStringList queue;
        const char* servedTo;  // "" for nobody
    };
    const Case cases[] = {
        {"the first eligible again, the second suspended", "R02", "R01", {}, 2, {"R01:0:1", "R02:1:0", "R03:2:0"},
         "R01"},
        {"the second suspended, the first still suspended", "R02", "", {}, 2, {"R01:1:0", "R02:2:0", "R03:0:1"}, "R03"},
        {"nobody eligible left", "R02,R03", "", {kNobody}, 1, untouched, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        sql("update item set attachment = '光盘1张' where prop_no = 'P1';"
            "update reader set redr_flag = '0' where cert_id = 'R01'");
        frmFind* f = openFind();
        ASSERT_NE(f, nullptr);
        int asked = 0;
        QStringList office;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<frmAttachment*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            if (++asked == 1) {
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QString::fromLatin1(kSuspendConn), dbConnInfo());
                env.insert(QString::fromLatin1(kSuspendReaders), QString::fromLatin1(c.suspended));
                env.insert(QString::fromLatin1(kLiftReaders), QString::fromLatin1(c.lifted));
                office = RaceRun(dbConnInfo(), kSuspendBarrier, QStringLiteral("find-again-"),
                                 QStringLiteral("FindSuspendWorkstation.*"), {env});
            }
            dialog->cmdYes_Click();
        });
        answer.start(10);
        const int result = f->intFindBook(QStringLiteral("B1"));
        answer.stop();
        EXPECT_EQ(office, QStringList{QStringLiteral("0|%1").arg(QString::fromLatin1(c.suspended).count(',') + 1)});
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(boxes->texts(), c.boxes);
        if (*c.servedTo) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(requests(), c.queue);
            EXPECT_EQ(rows("select cert_id || '|' || attachment from lend_lst"),
                      QStringList{QString::fromUtf8(c.servedTo) + QStringLiteral("|光盘1张")});
            EXPECT_EQ(rows("select cert_id from relegate_arri_lst"), QStringList{QString::fromUtf8(c.servedTo)});
            EXPECT_EQ(rows("select cert_id from log_detl where log_type = '44002'"),
                      QStringList{QString::fromUtf8(c.servedTo)});
            EXPECT_FALSE(g_objOraDatabase->InTransaction());
        } else {
            EXPECT_EQ(result, -1);
            expectNothingWritten(c.queue);
        }
    }
}

// A requester refused under the lock for what stays true in this scan (her
// loans at the rule's limit) is told once and not asked again: the walk
// goes on from the top to the next one who may borrow, and with none, ends.
TEST_F(FindQueue, ARequesterRefusedUnderTheLockIsNotAskedAgainInTheSameScan) {
    struct Case {
        const char* name;
        const char* before;
        QStringList boxes;
        QStringList queue;
        const char* servedTo;
    };
    const QString limit = LIB_GetMsgText(QStringLiteral("ELT120最大册数[1]"));
    const Case cases[] = {
        {"the next one served", "", {limit}, {"R01:1:0", "R02:0:1", "R03:2:0"}, "R02"},
        {"nobody else may borrow", "update reader set redr_flag = '0' where cert_id in ('R02', 'R03')",
         {limit, kNobody}, untouched, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // R01 has one loan at the stacks, the rule's maximum.
        sql("update circ_rule set max_lend_qty = 1;"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, "
            "  book_lend_flag) values ('P9', 'M2', 'TP311/2', 'B9', 'SK01', 'SK01', '41', '1');"
            "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values "
            "  ('R01', 'P9', '2026-03-01', '2026-04-01')");
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        ASSERT_EQ(LoadBaseCodes(), 0);
        if (*c.before) sql(QString::fromUtf8(c.before));
        frmFind* f = openFind();
        ASSERT_NE(f, nullptr);
        f->intFindBook(QStringLiteral("B1"));
        EXPECT_EQ(boxes->texts(), c.boxes);
        EXPECT_EQ(requests(), c.queue);
        EXPECT_EQ(sql("select coalesce(max(cert_id), '') from relegate_arri_lst"), QString::fromUtf8(c.servedTo));
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
    }
}

// The worker scans a copy a few seconds before midnight and answers the
// accessories question after it. R01's loan of another title falls due that
// day, or her request ends that day: by the server's date when the lending
// is written she is overdue (parameter 56 at "0"), or no longer waiting, so
// she is passed over and the next requester who may borrow is served, or
// nobody. What is written is dated by the clock as it reads when the lending
// is decided, not as it read at the scan.
TEST_F(FindQueue, TheDayWhenTheLendingIsWrittenJudgesTheRequesterAndDatesTheLending) {
    const char* dueThatDay =
        "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, "
        "  book_lend_flag) values ('P9', 'M2', 'TP311/2', 'B9', 'SK01', 'SK01', '41', '1');"
        "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values "
        "  ('R01', 'P9', '2026-02-0810:00:00', '2026-03-10')";
    const char* endsThatDay = "update relegate_lst set relegate_end_date = '2026-03-10' where cert_id = 'R01'";
    struct Case {
        const char* name;
        QStringList before;  // the library before the scan
        const char* answeredAt;  // the server's clock when the first question is answered
        QStringList boxes;
        int asked;
        QStringList queue;
        const char* servedTo;  // "" for nobody
        const char* loan;      // lend date|due date
        const char* arrival;   // arrival date|notice date|keep end
    };
    const Case cases[] = {
        {"the loan due, the day stays", {dueThatDay}, "2026-03-10 23:59:58", {}, 1, {"R01:0:1", "R02:1:0", "R03:2:0"},
         "R01", "2026-03-1023:59:58|2026-04-09", "2026-03-1023:59:58|2026-03-10|2026-03-17"},
        {"the loan due, the day turns", {dueThatDay}, "2026-03-11 00:00:05", {}, 2,
         {"R01:1:0", "R02:0:1", "R03:2:0"}, "R02", "2026-03-1100:00:05|2026-04-10",
         "2026-03-1100:00:05|2026-03-11|2026-03-18"},
        {"the loan due, the day turns, nobody else may borrow",
         {dueThatDay, "update reader set redr_flag = '0' where cert_id in ('R02', 'R03')"}, "2026-03-11 00:00:05",
         {kNobody}, 1, untouched, "", "", ""},
        {"the request ends, the day stays", {endsThatDay}, "2026-03-10 23:59:58", {}, 1,
         {"R01:0:1", "R02:1:0", "R03:2:0"}, "R01", "2026-03-1023:59:58|2026-04-09",
         "2026-03-1023:59:58|2026-03-10|2026-03-17"},
        // The ended request keeps its place; the next scan does not read it.
        {"the request ends, the day turns", {endsThatDay}, "2026-03-11 00:00:05", {}, 2,
         {"R01:1:0", "R02:0:1", "R03:2:0"}, "R02", "2026-03-1100:00:05|2026-04-10",
         "2026-03-1100:00:05|2026-03-11|2026-03-18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        sql("update item set attachment = '光盘1张' where prop_no = 'P1'");
        for (const QString& step : c.before) sql(step);
        const QString loansBefore = rows("select cert_id || '|' || prop_no from lend_lst order by 1").join(',');
        frmFind* f = openFind();
        ASSERT_NE(f, nullptr);
        SetServerClock(QStringLiteral("2026-03-10 23:59:50"));
        int asked = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<frmAttachment*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            // The worker answers once the clock has moved on.
            if (++asked == 1) SetServerClock(QString::fromLatin1(c.answeredAt));
            dialog->cmdYes_Click();
        });
        answer.start(10);
        const int result = f->intFindBook(QStringLiteral("B1"));
        answer.stop();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(boxes->texts(), c.boxes);
        EXPECT_EQ(requests(), c.queue);
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
        if (!*c.servedTo) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(arrivals(), 0);
            EXPECT_EQ(rows("select cert_id || '|' || prop_no from lend_lst order by 1").join(','), loansBefore);
            EXPECT_EQ(sql("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("0"));
            continue;
        }
        EXPECT_EQ(result, 0);
        const QString served = QString::fromLatin1(c.servedTo);
        EXPECT_EQ(sql("select cert_id || '|' || lend_date || '|' || norm_ret_date from lend_lst where prop_no = 'P1'"),
                  served + QLatin1Char('|') + QString::fromLatin1(c.loan));
        EXPECT_EQ(sql("select cert_id || '|' || relegate_arri_date || '|' || relegate_noti_date || '|' || "
                      "relegate_keep_end_date from relegate_arri_lst where prop_no = 'P1'"),
                  served + QLatin1Char('|') + QString::fromLatin1(c.arrival));
        // The list of the page shows the lending by the same day.
        const QStringList arrival = QString::fromLatin1(c.arrival).split(QLatin1Char('|'));
        EXPECT_EQ(f->spdFind->GetText(frmFind::COL_CERTID, 1), served);
        EXPECT_EQ(f->spdFind->GetText(frmFind::COL_ARRI_DATE, 1), arrival.at(1));
        EXPECT_EQ(f->spdFind->GetText(frmFind::COL_KEEP_END, 1), arrival.at(2));
    }
}

TEST_F(FindQueue, ARunTimeFailureIsReportedAndNeverLeavesTheWindow) {
    // A failure thrown from inside a step (here from the box the step shows)
    // ends as every routine of the window ends: rolled back, reported, and
    // the window closed - except the receipt by barcode, which stays open.
    sql("update item set price = '100' where prop_no = 'P1';"
        "update item set book_lend_flag = '3' where prop_no = 'P2';"
        "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_keep_end_date, "
        "  relegate_keep_days, relegate_location, relegate_end_flag) values "
        "  ('R05', 'P2', 'TP311/1', '2026-02-2710:00:00', '2026-03-06', 7, 'QT02', '1');"
        "update sys_comm_para set sys_para_value = '1' where sys_para_code = '40'");
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    const QString ranOut = LIB_GetMsgText(QStringLiteral("ECM206"));
    struct Case {
        const char* name;
        QString thrownAt;
        std::function<void(frmFind*)> act;
        bool staysOpen;
    };
    const Case cases[] = {
        {"the walk", LIB_GetMsgText(QStringLiteral("ILT104100")),
         [](frmFind* f) { EXPECT_EQ(f->intFindBook(QStringLiteral("B1")), -1); }, false},
        {"the receipt by barcode", QStringLiteral("本地不是该书的接收地。"),
         [](frmFind* f) { EXPECT_EQ(f->intConnectBook(QStringLiteral("B2")), -1); }, true},
        {"the batch receipt's button", QStringLiteral("没有任何委托到书数据。"),
         [](frmFind* f) { f->cmdConnect->click(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmFind* f = openFind();
        ASSERT_NE(f, nullptr);
        boxes->clear();
        boxes->setHandler([&](const MsgRecord& r) -> int {
            if (r.text == c.thrownAt) throw std::runtime_error("step failed");
            return kMsgOk;
        });
        c.act(f);
        boxes->setHandler(nullptr);
        EXPECT_EQ(boxes->lastText(), ranOut) << boxes->texts().join('\n').toStdString();
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
        EXPECT_EQ(f->isVisible(), c.staysOpen);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(find.isNull(), !c.staysOpen);
        delete find.data();
    }
    EXPECT_EQ(loans(), 0);
    EXPECT_EQ(sql("select count(*) from log_detl"), QStringLiteral("0"));
    EXPECT_EQ(sql("select relegate_end_flag from relegate_arri_lst where prop_no = 'P2'"), QStringLiteral("1"));
    EXPECT_EQ(requests(), untouched);
}

// ---------------------------------------------------------------------------
// Receipt of one copy at the pickup location by two workstations.

namespace {

constexpr int kReceiptBarrier = 4343;
const char* const kReceiptConn = "QUORIN_FIND_RECEIPT_CONN";

}  // namespace

// One pickup workstation, run by the race below as a process of its own:
// at the barrier its worker scans the copy on the receipt page.
TEST(FindReceiptWorkstation, DISABLED_ReceivesTheCopy) {
    if (qEnvironmentVariableIsEmpty(kReceiptConn)) GTEST_SKIP() << "run by FindReceipt in a process of its own";
    ResetSharedState();
    MessageResponder boxes;
    TempProgramFolder home;
    OraSetAnswerBound(TestWaitMs(300000) / 1000);
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(kReceiptConn)), 0) << g_strErrDesc.toStdString();
    SetServerClock(QStringLiteral("2026-03-02 09:30:00"));
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    g_strWorkerNo = QStringLiteral("W001");
    g_strLocation = QStringLiteral("QT01");
    g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {{QStringLiteral("01")}});
    frmFind f;
    ASSERT_EQ(RaceWaitAtBarrier(kReceiptBarrier, qEnvironmentVariable("QUORIN_RACE_NAME")), 0);
    const int result = f.intConnectBook(QStringLiteral("B1"));
    std::printf("RESULT %d|%d|%s\n", result, f.spdConnect->MaxRows(), boxes.texts().join(QLatin1Char('/')).toUtf8().constData());
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

class FindReceipt : public FindSuite {
protected:
    void SetUp() override {
        FindSuite::SetUp();
        if (HasFatalFailure()) return;
        sql("update item set book_lend_flag = '3' where prop_no = 'P1';"
            "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date, "
            "  relegate_keep_end_date, relegate_keep_days, relegate_location, relegate_find_location, "
            "  relegate_end_flag, resp_wkr) values "
            "  ('R01', 'P1', 'TP311/1', '2026-02-2710:00:00', '2026-02-27', '2026-03-06', 7, 'QT01', 'SK01', '1', 'W009')");
    }
    void expectReceivedOnce() {
        EXPECT_EQ(sql("select relegate_end_flag from relegate_arri_lst where prop_no = 'P1'"), QStringLiteral("2"));
        EXPECT_EQ(sql("select count(*) from log_detl where log_type = '44003'"), QStringLiteral("1"));
    }
};

TEST_F(FindReceipt, TwoWorkstationsReceivingOneCopyAtOnceReceiveItOnce) {
    QList<QProcessEnvironment> envs;
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kReceiptConn), dbConnInfo());
        envs << env;
    }
    QStringList results = RaceRun(dbConnInfo(), kReceiptBarrier, QStringLiteral("find-receipt-"),
                                  QStringLiteral("FindReceiptWorkstation.*"), envs);
    results.sort();
    // One receipt listed; the other worker is told the record waits no more.
    EXPECT_EQ(results, (QStringList{QStringLiteral("0|1|"), QStringLiteral("1|0|委托到书记录不存在。")}));
    expectReceivedOnce();
}

TEST_F(FindReceipt, AReceiptOvertakenBetweenItsReadAndItsUpdateChangesNothing) {
    // Another workstation has received the copy but not yet committed when
    // this one reads it as waiting: this one's UPDATE then finds nothing.
    // The other commits once this one's UPDATE waits for its row (however
    // long this one takes to get there), never before.
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    ASSERT_FALSE(psql.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("other-receipt"));
    QProcess other;
    other.setProcessEnvironment(env);
    other.start(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("-d"), dbConnInfo(), QStringLiteral("-c"),
                       QStringLiteral("begin; update relegate_arri_lst set relegate_end_flag = '2' where prop_no = 'P1';"
                                      "insert into log_detl (log_type, prop_no) values ('44003', 'P1');"
                                      "do $$ begin for i in 1..%1 loop "
                                      "  exit when exists (select 1 from pg_stat_activity where datname = current_database() "
                                      "                    and wait_event_type = 'Lock' and pid <> pg_backend_pid()); "
                                      "  perform pg_sleep(0.01); "
                                      "end loop; end $$; commit;")
                           .arg(LongWaitMs() / 10)});
    ASSERT_TRUE(WaitStarted(other));
    // Its receipt written, it waits (its one statement's text names the
    // wait from the start: the wait itself shows it past its writes).
    ASSERT_TRUE(PollFor([&] {
        return sql("select count(*) from pg_stat_activity where application_name = 'other-receipt' and "
                   "wait_event = 'PgSleep'") == QLatin1String("1");
    })) << "the other workstation did not receive the copy";
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->intConnectBook(QStringLiteral("B1")), 1);
    // The receipt's message box runs an event loop: the other session may
    // already have ended and been reaped there, when waiting returns false.
    EXPECT_TRUE(other.state() == QProcess::NotRunning || WaitFinished(other));
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("委托到书记录不存在。")});
    EXPECT_EQ(f->spdConnect->MaxRows(), 0);
    EXPECT_FALSE(g_objOraDatabase->InTransaction());
    expectReceivedOnce();
}
