// Two pickup desks, each a client process of its own (one database session
// each), taking requests for the same title at the same moment, released
// together from a barrier; then the stacks serve both in queue order.
#include <array>
#include <cstdio>

#include <QElapsedTimer>
#include <QFile>

#include <libpq-fe.h>

#include "HoldLifeFixture.h"
#include "OraDatabase.h"
#include "racebarrier.h"
#include "testwait.h"

namespace {

constexpr int kDeskBarrier = 4727;
constexpr int kLockBarrier = 4728;
// Held by the loading desk until it has its answer: the holding desk keeps
// the reader until then.
constexpr int kLoadDone = 4729;
const char* const kConn = "QUORIN_E2E_DESK_CONN";
const char* const kCard = "QUORIN_E2E_DESK_CARD";
const char* const kLocation = "QUORIN_E2E_DESK_LOCATION";
const char* const kWorker = "QUORIN_E2E_DESK_WORKER";

// A workstation process of the test library at the server's day of the
// races: connected, its tables loaded, its worker at a location (of campus
// 01) with one right of the module.
void startStation(const char* connVariable, const QString& location, const QString& worker, const QString& computer,
                  const char* right) {
    OraSetAnswerBound(TestWaitMs(300000) / 1000);  // the others may take a while to line up
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(connVariable)), 0) << g_strErrDesc.toStdString();
    SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    ASSERT_EQ(BM_InitMarcIndexParams(), 0);
    g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {{QStringLiteral("01")}});
    g_strWorkerNo = worker;
    g_strLocation = location;
    g_strComputerName = computer;
    SelectResult rights(1, 1);
    rights.setData(0, 0, QStringLiteral("MODU_CODE"));
    rights.setData(0, 1, 10);
    rights.setData(0, 2, QString::fromLatin1(right));
    g_varUserAuth = rights;
}

}  // namespace

// One desk, run by the race below in a process of its own: its worker loads
// the reader of a card on the request page, lists the title and, at the
// barrier, presses the stacks row's "提交" and confirms the keep days.
TEST(HoldLifeDeskStation, DISABLED_TakesARequestAtTheBarrier) {
    if (qEnvironmentVariableIsEmpty(kConn)) GTEST_SKIP() << "run by the desk race in a process of its own";
    ResetSharedState();
    MessageResponder answers;
    TempProgramFolder home;
    const QString location = qEnvironmentVariable(kLocation);
    startStation(kConn, location, qEnvironmentVariable(kWorker), QStringLiteral("DESK-") + location, "4026");
    if (HasFatalFailure()) return;
    RegisterDeskWindows();
    frmConsign d;
    d.show();
    d.subPressCommand(QStringLiteral("Apply"));
    d.txtReader->setText(qEnvironmentVariable(kCard));
    QTest::keyClick(d.txtReader, Qt::Key_Return);
    ASSERT_FALSE(d.fraBack[frmConsign::FRA_READER]->isEnabled()) << answers.lastText().toStdString();
    d.cmbQuery->setCurrentIndex(0);
    d.txtApplyBook->setText(QStringLiteral("I247/1"));
    QTest::keyClick(d.txtApplyBook, Qt::Key_Return);
    int row = 0;
    for (int r = 1; r <= d.spdApplyBook->MaxRows(); ++r)
        if (d.spdApplyBook->GetText(10, r) == QLatin1String("SK01")) row = r;
    ASSERT_GT(row, 0);
    ASSERT_EQ(RaceWaitAtBarrier(kDeskBarrier, qEnvironmentVariable("QUORIN_RACE_NAME")), 0);
    // The keep days are confirmed whenever the dialog comes (the wait for
    // the other desk's queue lock comes first).
    QTimer confirm;
    confirm.setInterval(20);
    QObject::connect(&confirm, &QTimer::timeout, [] {
        if (auto* dlg = qobject_cast<frmReleKeepDay*>(QApplication::activeModalWidget())) dlg->cmdOK->click();
    });
    confirm.start();
    emit d.spdApplyBook->ButtonClicked(row, 9);
    confirm.stop();
    std::printf("RESULT %s|%s\n", d.spdApplyBook->GetText(9, row).toUtf8().constData(),
                answers.texts().join(QLatin1Char('/')).toUtf8().constData());
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

class HoldLifeRace : public HoldLifeSuite {};

TEST_F(HoldLifeRace, TwoDesksRequestingAtOnceQueueOneAndTwoAndTheStacksServeThemInThatOrder) {
    QList<QProcessEnvironment> desks;
    for (const auto& d : {std::array<const char*, 3>{"K1", "QT01", "D001"}, std::array<const char*, 3>{"K2", "QT02", "D002"}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kConn), dbConnInfo());
        env.insert(QString::fromLatin1(kCard), QString::fromLatin1(d[0]));
        env.insert(QString::fromLatin1(kLocation), QString::fromLatin1(d[1]));
        env.insert(QString::fromLatin1(kWorker), QString::fromLatin1(d[2]));
        desks << env;
    }
    const QStringList results = RaceRun(dbConnInfo(), kDeskBarrier, QStringLiteral("e2e-desk-"),
                                        QStringLiteral("HoldLifeDeskStation.*"), desks);
    EXPECT_EQ(results, (QStringList{QString::fromUtf8("提交成功|"), QString::fromUtf8("提交成功|")}));
    // Both requests stored, numbered 1 and 2 in some order, each with its
    // own desk's pickup location, worker and log record.
    const QStringList q = queue();
    ASSERT_EQ(q.size(), 2) << q.join('/').toStdString();
    EXPECT_EQ(rows("select relegate_no from relegate_lst order by 1"), (QStringList{"1", "2"}));
    EXPECT_EQ(rows("select cert_id || '|' || relegate_location || '|' || wkr_no || '|' || relegate_flag from relegate_lst "
                   "order by cert_id"),
              (QStringList{"R1|QT01|D001|0", "R2|QT02|D002|0"}));
    EXPECT_EQ(logs("44001"), (QStringList{QString::fromUtf8("D001|R1||总馆书库|I247/1"),
                                          QString::fromUtf8("D002|R2||总馆书库|I247/1")}));

    // The stacks serve the first in the queue first.
    const QString first = sql("select cert_id from relegate_lst where relegate_no = 1");
    const QString second = sql("select cert_id from relegate_lst where relegate_no = 2");
    atStacks();
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    boxes->clear();
    scan(f->txtFindBook, QStringLiteral("B1"));
    EXPECT_EQ(sql("select cert_id from relegate_arri_lst where prop_no = 'P1'"), first);
    EXPECT_EQ(sql("select relegate_no || ':' || relegate_flag from relegate_lst where cert_id = '" + second + "'"),
              QStringLiteral("1:0"));
    scan(f->txtFindBook, QStringLiteral("B2"));
    EXPECT_EQ(sql("select cert_id from relegate_arri_lst where prop_no = 'P2'"), second);
    EXPECT_EQ(rows("select relegate_no || ':' || relegate_flag from relegate_lst order by cert_id"),
              (QStringList{"0:1", "0:1"}));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
}

// ---------------------------------------------------------------------------
// The stacks serve a title's queue at the moment a pickup desk adds to it.

namespace {

const char* const kStacksConn = "QUORIN_E2E_STACKS_CONN";
const char* const kStacksBarcode = "QUORIN_E2E_STACKS_BARCODE";

}  // namespace

// The stacks workstation, run by the race below in a process of its own: at
// the barrier its worker scans a copy into "书刊划到".
TEST(HoldLifeStacksStation, DISABLED_ScansACopyAtTheBarrier) {
    if (qEnvironmentVariableIsEmpty(kStacksConn)) GTEST_SKIP() << "run by the stacks race in a process of its own";
    ResetSharedState();
    MessageResponder answers;
    TempProgramFolder home;
    {
        QFile ini(home.path() + QStringLiteral("/quorin.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[LIB-DATA]\r\nDSN=x\r\nLENDKEY=%1\r\n")
                      .arg(QLatin1String(HoldLifeSuite::kCheckKey))
                      .toLatin1());
    }
    startStation(kStacksConn, QStringLiteral("SK01"), QStringLiteral("S001"), QStringLiteral("STACKS-1"), "4029");
    if (HasFatalFailure()) return;
    frmFind f;
    f.show();
    ASSERT_EQ(RaceWaitAtBarrier(kDeskBarrier, qEnvironmentVariable("QUORIN_RACE_NAME")), 0);
    f.txtFindBook->setText(qEnvironmentVariable(kStacksBarcode));
    QTest::keyClick(f.txtFindBook, Qt::Key_Return);
    std::printf("RESULT stacks|%s\n", answers.texts().join(QLatin1Char('/')).toUtf8().constData());
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

TEST_F(HoldLifeRace, TheStacksServingTheQueueWhileADeskAddsToItServeTheFirstAndNumberTheNewOneFirstAfter) {
    // Reader 1 asked at desk 1 yesterday; now, at the same moment, the stacks
    // scan a copy and desk 2 takes reader 2's request for the same title.
    addRequest("R1", 1, QStringLiteral("SK01"), QStringLiteral("2026-04-09"));
    QProcessEnvironment desk2 = QProcessEnvironment::systemEnvironment();
    desk2.insert(QString::fromLatin1(kConn), dbConnInfo());
    desk2.insert(QString::fromLatin1(kCard), QStringLiteral("K2"));
    desk2.insert(QString::fromLatin1(kLocation), QStringLiteral("QT02"));
    desk2.insert(QString::fromLatin1(kWorker), QStringLiteral("D002"));
    QProcessEnvironment stacks = QProcessEnvironment::systemEnvironment();
    stacks.insert(QString::fromLatin1(kStacksConn), dbConnInfo());
    stacks.insert(QString::fromLatin1(kStacksBarcode), QStringLiteral("B1"));
    const QStringList results =
        RaceRun(dbConnInfo(), kDeskBarrier, QStringLiteral("e2e-desk-stacks-"),
                QStringLiteral("HoldLifeDeskStation.*:HoldLifeStacksStation.*"), {desk2, stacks});
    EXPECT_EQ(results, (QStringList{QString::fromUtf8("提交成功|"), QStringLiteral("stacks|")}));
    // Whichever came first: the copy went to reader 1, and reader 2 is the
    // first still waiting (numbered 1 when the stacks had served already,
    // moved up from 2 when not).
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:1:0:QT02"}));
    EXPECT_EQ(loans(), QStringList{"R1|P1|2026-03-1010:00:00|2026-04-09"});
    EXPECT_EQ(arrival("P1"), QStringLiteral("R1|1|2026-03-1010:00:00|2026-03-17|-|-|-|QT01"));
    EXPECT_EQ(dayLog("2026-03-10"), (QStringList{QString::fromUtf8("44001|D002|DESK-QT02|东区取书处|R2|"),
                                                 QString::fromUtf8("44002|S001|STACKS-1|总馆书库|R1|P1")}));

    // The next copy goes to reader 2.
    atStacks();
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    boxes->clear();
    scan(f->txtFindBook, QStringLiteral("B2"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(queue(), (QStringList{"R1:0:1:QT01", "R2:0:1:QT02"}));
    EXPECT_EQ(arrival("P2"), QStringLiteral("R2|1|2026-03-1010:00:00|2026-03-17|-|-|-|QT02"));
}

// ---------------------------------------------------------------------------
// A desk holding a reader while another desk loads the same reader, each a
// client process of its own. Desk 1 loads a reader whose card has run out:
// the desk tells the worker so while the reader's rows are still locked,
// and the worker leaves the box open. Desk 2 loads the same card then.

namespace {

const char* const kRole = "QUORIN_E2E_LOCK_ROLE";
const char* const kLockConn = "QUORIN_E2E_LOCK_CONN";
const char* const kOutOfDate = "读者证件不在有效期内";

// The desk of one role, connected and at its lending page, at the server's
// day of the test.
void openLockDesk(frmConsign& d, const QString& location, const QString& worker) {
    startStation(kLockConn, location, worker, QStringLiteral("DESK-") + location, "4027");
    if (::testing::Test::HasFatalFailure()) return;
    d.show();
    d.subPressCommand(QStringLiteral("Lend"));
}

}  // namespace

TEST(HoldLifeLockStation, DISABLED_HoldsOrLoadsTheReader) {
    if (qEnvironmentVariableIsEmpty(kRole)) GTEST_SKIP() << "run by the reader lock test in a process of its own";
    ResetSharedState();
    MessageResponder answers;
    TempProgramFolder home;
    RegisterDeskWindows();
    frmConsign d;
    const QString name = qEnvironmentVariable("QUORIN_RACE_NAME");
    if (qEnvironmentVariable(kRole) == QLatin1String("hold")) {
        openLockDesk(d, QStringLiteral("QT01"), QStringLiteral("D001"));
        if (HasFatalFailure()) return;
        // The worker leaves the box about the card open until the other desk
        // has had its answer.
        // (The wait is on a line of its own, outside the desk's session.)
        bool held = false;
        answers.setHandler([&](const MsgRecord& box) {
            if (!box.text.startsWith(QString::fromUtf8(kOutOfDate)) || held) return box.defaultButton;
            held = true;
            if (RaceWaitAtBarrier(kLockBarrier, name) < 0) return box.defaultButton;
            PGconn* waitLine = PQconnectdb(qEnvironmentVariable(kLockConn).toUtf8().constData());
            const QByteArray wait = "select pg_advisory_lock_shared(" + QByteArray::number(kLoadDone) + ")";
            PGresult* r = PQexec(waitLine, wait.constData());
            PQclear(r);
            PQfinish(waitLine);
            return kMsgOk;
        });
        d.txtReader->setText(QStringLiteral("K3"));
        QTest::keyClick(d.txtReader, Qt::Key_Return);
        std::printf("RESULT %s|%d|%d\n", answers.texts().join(QLatin1Char('/')).toUtf8().constData(), held ? 1 : 0,
                    g_objOraDatabase->InTransaction() ? 1 : 0);
    } else {
        openLockDesk(d, QStringLiteral("QT02"), QStringLiteral("D002"));
        if (HasFatalFailure()) return;
        SelectResult r;
        ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock(%1)").arg(kLoadDone), r), 0);
        ASSERT_EQ(RaceWaitAtBarrier(kLockBarrier, name), 0);
        // The library's bound on a lock wait, for this desk: two seconds.
        ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '2s'")), 0);
        QElapsedTimer waited;
        waited.start();
        d.txtReader->setText(QStringLiteral("K3"));
        QTest::keyClick(d.txtReader, Qt::Key_Return);
        const qint64 ms = waited.elapsed();
        const bool loaded = !d.fraBack[frmConsign::FRA_READER]->isEnabled();
        const bool open = g_objOraDatabase->InTransaction();
        LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock(%1)").arg(kLoadDone), r);
        std::printf("RESULT %s|%lld|%d|%d\n", answers.texts().join(QLatin1Char('/')).toUtf8().constData(),
                    static_cast<long long>(ms), loaded ? 1 : 0, open ? 1 : 0);
    }
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

TEST_F(HoldLifeRace, ADeskShowingTheValidityNoteLeavesTheReaderFreeForTheOtherDesk) {
    // The reader of card K3: its card ran out at the end of January, and the
    // reader type has its cards' validity checked.
    sql("update reader_type set chk_validity_period = '1';"
        "update reader_cert set end_date = '2026-01-31' where redr_cert_id = 'K3'");
    const QStringList before = written();
    QList<QProcessEnvironment> desks;
    for (const char* role : {"hold", "load"}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kLockConn), dbConnInfo());
        env.insert(QString::fromLatin1(kRole), QString::fromLatin1(role));
        desks << env;
    }
    const QStringList results = RaceRun(dbConnInfo(), kLockBarrier, QStringLiteral("e2e-lock-desk-"),
                                        QStringLiteral("HoldLifeLockStation.*"), desks);
    ASSERT_EQ(results.size(), 2);
    const QString outOfDate = QString::fromUtf8("读者证件不在有效期内（2020-01-01-2026-01-31）！");
    // Desk 1 left its box about the card open until desk 2 had its answer,
    // then went on (the card is refused) and left no transaction open.
    EXPECT_EQ(results[0], outOfDate + QStringLiteral("|1|0"));
    // The box came with the reader's rows let go: desk 2 loaded the same
    // reader meanwhile, to the card's own check, not to the lock.
    const QStringList load = results[1].split(QLatin1Char('|'));
    ASSERT_EQ(load.size(), 4) << results[1].toStdString();
    EXPECT_EQ(load[0], outOfDate);
    EXPECT_EQ(load[2], QStringLiteral("0")) << "the card is refused";
    EXPECT_EQ(load[3], QStringLiteral("0")) << "a transaction left open";
    EXPECT_EQ(written(), before) << "nothing written by either desk";
    EXPECT_EQ(sql("select count(*) from pg_stat_activity where datname = current_database() "
                  "and state like 'idle in transaction%'"),
              QStringLiteral("0"));

    // And once desk 1 is done, the same.
    ASSERT_EQ(LoadBaseCodes(), 0);
    atDesk(QStringLiteral("QT02"), QStringLiteral("D002"));
    ASSERT_NE(openDesk("Lend"), nullptr);
    desk->txtReader->setText(QStringLiteral("K3"));
    QTest::keyClick(desk->txtReader, Qt::Key_Return);
    EXPECT_EQ(boxes->texts(), QStringList{outOfDate});
}
