#include "FindFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>

#include "OraDatabase.h"

#include <cstdio>
#include <vector>

// Several stacks workstations scan copies of one title at the same moment.
// Each is a client process of its own (the client keeps one database
// session per process), all released together from a barrier: an advisory
// lock the test holds while the workstations line up behind it.

namespace {

constexpr int kBarrierKey = 4242;
const char* const kChildConn = "QUORIN_FIND_RACE_CONN";
const char* const kChildBarcode = "QUORIN_FIND_RACE_BARCODE";
const char* const kChildName = "QUORIN_FIND_RACE_NAME";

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
    OraSetAnswerBound(300);
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(kChildConn)), 0) << g_strErrDesc.toStdString();
    SetServerClock(QStringLiteral("2026-03-02 09:30:00"));
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    g_strWorkerNo = QStringLiteral("W001");
    g_strComputerName = QStringLiteral("STACKS-RACE");
    g_strLocation = QStringLiteral("QT01");
    frmFind f;
    // Named, so the race sees it wait at the barrier.
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set application_name = ") + LIB_SqlQuote(qEnvironmentVariable(kChildName))), 0);
    // Ready: wait at the barrier until the test lets every workstation go.
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '300s'")), 0);
    SelectResult barrier;
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock_shared(%1)").arg(kBarrierKey), barrier), 0)
        << g_strErrDesc.toStdString();
    LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock_shared(%1)").arg(kBarrierKey), barrier);
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '30s'")), 0);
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
        SelectResult r;
        EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock(%1)").arg(kBarrierKey), r), 0);
        std::vector<std::unique_ptr<QProcess>> stations;
        for (int i = 1; i <= copies; ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kChildConn), dbConnInfo());
            env.insert(QString::fromLatin1(kChildBarcode), QStringLiteral("B%1").arg(i));
            env.insert(QString::fromLatin1(kChildName), QStringLiteral("find-race-%1").arg(i));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=FindRaceWorkstation.*")});
            EXPECT_TRUE(p->waitForStarted(10000));
            stations.push_back(std::move(p));
        }
        // Every workstation is at the barrier before any is let go.
        QElapsedTimer t;
        t.start();
        int waiting = 0;
        while (t.elapsed() < 240000) {
            waiting = sql(QStringLiteral("select count(*) from pg_stat_activity where application_name like 'find-race-%' "
                                         "and wait_event_type = 'Lock'"))
                          .toInt();
            if (waiting == copies) break;
            QThread::msleep(20);
        }
        EXPECT_EQ(waiting, copies) << "not every workstation reached the barrier";
        EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock(%1)").arg(kBarrierKey), r), 0);
        QStringList results;
        for (auto& p : stations) {
            EXPECT_TRUE(p->waitForFinished(120000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            EXPECT_EQ(p->exitCode(), 0) << out.toStdString() << p->readAllStandardError().toStdString();
            const qsizetype at = out.indexOf(QStringLiteral("RESULT "));
            results << (at < 0 ? QStringLiteral("none") : out.mid(at + 7).section(QLatin1Char('\n'), 0, 0));
        }
        return results;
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
