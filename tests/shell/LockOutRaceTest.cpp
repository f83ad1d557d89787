// Wrong passwords for one worker sent at the same moment from several
// workstations: each workstation is a client process of its own with its own
// database session, all released together from a barrier. Every refusal must
// be counted and the worker locked once the limit is reached.
#include "LoginFixture.h"
#include "testwait.h"

#include <QProcess>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWorkstations = 8;
const char* const kChildDb = "QUORIN_RACE_DB";
const char* const kChildWorker = "QUORIN_RACE_WORKER";

}  // namespace

// One workstation of the race, run by the test below as a process of its own:
// it connects, loads messages and parameters, says "ready", waits for the
// release on its standard input, tries one wrong password and prints what it
// was shown.
TEST(LockOutRaceWorkstation, DISABLED_OneWrongPassword) {
    const QString db = qEnvironmentVariable(kChildDb);
    if (db.isEmpty()) GTEST_SKIP() << "run by LockOutRace only";
    MessageResponder boxes;
    ASSERT_EQ(ConnectClient(db), 0) << g_strErrDesc.toStdString();
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    std::printf("RACE ready\n");
    std::fflush(stdout);
    std::string release;
    std::getline(std::cin, release);
    const int result = LIB_Login(qEnvironmentVariable(kChildWorker), QStringLiteral("wrong"));
    std::printf("RACE result %d|%s\n", result, boxes.texts().join(QLatin1Char(';')).toUtf8().constData());
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

class LockOutRace : public LoginFixture {
protected:
    // Starts the workstations, releases them together once all are ready and
    // gives what each was shown.
    QStringList race(const QString& worker) {
        std::vector<std::unique_ptr<QProcess>> children;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildDb, dbConnInfo());
        env.insert(kChildWorker, worker);
        for (int i = 0; i < kWorkstations; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {"--gtest_also_run_disabled_tests", "--gtest_filter=LockOutRaceWorkstation.DISABLED_OneWrongPassword"});
            children.push_back(std::move(p));
        }
        // The barrier: every workstation connected and waiting.
        for (auto& p : children) {
            QByteArray out;
            EXPECT_TRUE(WaitForOutput(*p, "RACE ready", &out)) << out.toStdString() << p->readAllStandardError().toStdString();
        }
        for (auto& p : children) p->write("go\n");
        for (auto& p : children) p->waitForBytesWritten(LongWaitMs());
        QStringList shown;
        for (auto& p : children) {
            EXPECT_TRUE(WaitFinished(*p));
            const QByteArray out = p->readAllStandardOutput();
            const int at = static_cast<int>(out.indexOf("RACE result "));
            EXPECT_GE(at, 0) << out.toStdString();
            if (at >= 0) shown << QString::fromUtf8(out.mid(at + 12, out.indexOf('\n', at) - at - 12));
        }
        return shown;
    }

    QString countAndLock(const QString& worker) {
        return sql(QStringLiteral("select error_count || '|' || (limit_login_time is not null) from login_log "
                                  "where wkr_no = '%1'").arg(worker));
    }
};

// The limit is the count the last refusal of the race brings: every
// workstation has looked for a lock before any lock can be set, so the
// outcome does not depend on which process the system runs first.
TEST_F(LockOutRace, EveryRefusalIsCountedAndTheLimitLocks) {
    const QString refused = QStringLiteral("-1|") + msg("ECM502");
    const QString locked = QStringLiteral("-1|密码输入错误过多，账号被限制登录10分钟");
    struct Case {
        const char* what;
        int before;  // refusals on record before the race; -1: no row
    };
    for (const Case c : {Case{"no row yet", -1}, Case{"a row with one refusal", 1}}) {
        SCOPED_TRACE(c.what);
        const int total = std::max(c.before, 0) + kWorkstations;
        sql("delete from login_log; delete from log_detl");
        setParams({{"70", "10"}, {"71", QString::number(total)}});
        if (c.before >= 0)
            sql(QStringLiteral("insert into login_log (wkr_no, error_count) values ('D001', %1)").arg(c.before));
        const QStringList shown = race(QStringLiteral("D001"));
        ASSERT_EQ(shown.size(), kWorkstations);
        // Every refusal counted, none lost to a second insert of the row,
        // and the one that reached the limit locked the worker.
        EXPECT_EQ(countAndLock("D001"), QStringLiteral("%1|true").arg(total));
        EXPECT_FALSE(shown.join(' ').contains("记录重复")) << shown.join('\n').toStdString();
        EXPECT_EQ(shown.count(refused), kWorkstations - 1) << shown.join('\n').toStdString();
        EXPECT_EQ(shown.count(locked), 1) << shown.join('\n').toStdString();
        EXPECT_EQ(operLog().size(), kWorkstations);
    }
    // Locked: the right password is refused now.
    connectAndLoad();
    EXPECT_EQ(LIB_Login("D001", "Desk1"), -1);
    EXPECT_TRUE(boxes->lastText().startsWith("账号被限制登录，请在 ")) << boxes->lastText().toStdString();
}
