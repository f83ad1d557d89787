#include "FindFixture.h"

#include <QSet>

#include "OraDatabase.h"
#include "racebarrier.h"
#include "testwait.h"

#include <cstdio>

// Several stacks workstations scan copies of one title at the same moment.
// Each is a client process of its own (the client keeps one database
// session per process), all released together from a barrier: an advisory
// lock the test holds while the workstations line up behind it.

namespace {

constexpr int kBarrierKey = 4242;
const char* const kChildConn = "QUORIN_FIND_RACE_CONN";
const char* const kChildBarcode = "QUORIN_FIND_RACE_BARCODE";

}  // namespace

// One stacks workstation, run by the race below as a process of its own.
TEST(FindRaceWorkstation, DISABLED_ScansOneCopy) {
    if (qEnvironmentVariableIsEmpty(kChildConn)) GTEST_SKIP() << "run by FindRace in a process of its own";
    ResetSharedState();
    MessageResponder boxes;
    TempProgramFolder home;
    {
        QFile ini(home.path() + QStringLiteral("/quorin.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[LIB-DATA]\r\nDSN=x\r\nLENDKEY=%1\r\n").arg(QString::fromLatin1(FindSuite::kCheckKey)).toLatin1());
    }
    // The other workstations may take a while to line up on a busy machine:
    // the wait at the barrier must not run into the client's bounds.
    OraSetAnswerBound(TestWaitMs(300000) / 1000);
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(kChildConn)), 0) << g_strErrDesc.toStdString();
    SetServerClock(QStringLiteral("2026-03-02 09:30:00"));
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    g_strWorkerNo = QStringLiteral("W001");
    g_strComputerName = QStringLiteral("STACKS-RACE");
    g_strLocation = QStringLiteral("QT01");
    frmFind f;
    // Ready: wait at the barrier until the test lets every workstation go.
    ASSERT_EQ(RaceWaitAtBarrier(kBarrierKey, qEnvironmentVariable("QUORIN_RACE_NAME")), 0) << g_strErrDesc.toStdString();
    const int result = f.intFindBook(qEnvironmentVariable(kChildBarcode));
    std::printf("RESULT %d %s\n", result, boxes.texts().join(QLatin1Char('/')).toUtf8().constData());
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

class FindRace : public FindSuite {
protected:
    // count copies of TP311/1 in the stacks (B1 ...), readers R01 ... and one
    // pending request each, numbered 1 ... in reader order.
    void prepare(int copies, int requesters) {
        sql("delete from item");
        for (int i = 1; i <= copies; ++i)
            sql(QStringLiteral("insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, "
                               "book_stat_code, book_lend_flag) values ('P%1', 'M1', 'TP311/1', 'B%1', 'SK01', 'SK01', "
                               "'41', '0')")
                    .arg(i));
        for (int i = 7; i <= requesters; ++i)
            sql(QStringLiteral("insert into reader (cert_id, redr_type_code, lend_grd, name, volt_flag, debt_flag, "
                               "redr_flag) values ('R%1', '01', '1', '读者%1', 0, 0, '1');"
                               "insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date) values "
                               "('CR%1', 'R%1', '1', '2025-01-01', '2027-12-31')")
                    .arg(i, 2, 10, QLatin1Char('0')));
        for (int i = 1; i <= requesters; ++i) addRequest(QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')), i);
    }

    // Runs one workstation per copy, released together; their outputs.
    QStringList race(int copies) {
        QList<QProcessEnvironment> envs;
        for (int i = 1; i <= copies; ++i) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kChildConn), dbConnInfo());
            env.insert(QString::fromLatin1(kChildBarcode), QStringLiteral("B%1").arg(i));
            envs << env;
        }
        return RaceRun(dbConnInfo(), kBarrierKey, QStringLiteral("find-race-"), QStringLiteral("FindRaceWorkstation.*"),
                       envs);
    }

    // Nothing served twice, the queue numbered 1 ... without a gap.
    void expectSoundQueue(int served, int requesters) {
        EXPECT_EQ(sql("select count(*) from relegate_arri_lst"), QString::number(served));
        EXPECT_EQ(sql("select count(distinct cert_id) from relegate_arri_lst"), QString::number(served));
        EXPECT_EQ(sql("select count(distinct rele_key_no) from relegate_arri_lst"), QString::number(served));
        EXPECT_EQ(sql("select count(*) from lend_lst"), QString::number(served));
        EXPECT_EQ(sql("select count(distinct cert_id) from lend_lst"), QString::number(served));
        EXPECT_EQ(sql("select count(*) from log_detl where log_type = '44002'"), QString::number(served));
        EXPECT_EQ(sql("select count(*) from relegate_lst where relegate_flag = '1' and relegate_no = 0"),
                  QString::number(served));
        // Each arrival record is the request it served.
        EXPECT_EQ(sql("select count(*) from relegate_arri_lst a join relegate_lst r on r.rele_key_no = a.rele_key_no "
                      "and r.cert_id = a.cert_id and r.relegate_flag = '1'"),
                  QString::number(served));
        QStringList expected;
        for (int i = 1; i <= requesters - served; ++i) expected << QString::number(i);
        EXPECT_EQ(rows("select relegate_no from relegate_lst where relegate_flag = '0' order by relegate_no"), expected);
        // The first in the queue are the ones served.
        EXPECT_EQ(sql("select coalesce(max(substr(cert_id, 2)::int), 0) from relegate_lst where relegate_flag = '1'"),
                  QString::number(served));
    }
};

TEST_F(FindRace, EightWorkstationsServeEightDifferentRequests) {
    prepare(8, 11);
    const QStringList results = race(8);
    for (const QString& r : results) EXPECT_EQ(r.trimmed(), QStringLiteral("0")) << r.toStdString();
    expectSoundQueue(8, 11);
}

TEST_F(FindRace, EightWorkstationsForFiveRequests) {
    prepare(8, 5);
    const QStringList results = race(8);
    int lent = 0;
    for (const QString& r : results) {
        if (r.trimmed() == QLatin1String("0")) {
            ++lent;
        } else {
            EXPECT_TRUE(r.startsWith(QStringLiteral("-1 "))) << r.toStdString();
            EXPECT_TRUE(r.contains(QStringLiteral("没有任何读者"))) << r.toStdString();
        }
    }
    EXPECT_EQ(lent, 5);
    expectSoundQueue(5, 5);
}
