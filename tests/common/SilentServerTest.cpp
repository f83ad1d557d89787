// A server that stops answering in the middle of the run (a cut network, a
// frozen server): the server process of the client's session is stopped
// (SIGSTOP) and resumed by the test. No call may wait beyond its bound; the
// worker is asked to connect again, and the client goes on afterwards.
#include <QElapsedTimer>

#include <csignal>
#include <memory>
#include <sys/types.h>

#include "LibError.h"
#include "OraDatabase.h"
#include "basLibCommon.h"
#include "testsupport.h"

namespace {

// The server process of a session, stopped while this lives.
class StoppedBackend {
public:
    explicit StoppedBackend(int pid) : m_pid(pid) { m_stopped = pid > 0 && kill(pid, SIGSTOP) == 0; }
    ~StoppedBackend() { resume(); }
    bool stopped() const { return m_stopped; }
    void resume() {
        if (m_stopped) kill(m_pid, SIGCONT);
        m_stopped = false;
    }

private:
    int m_pid;
    bool m_stopped = false;
};

const QString kReconnectQuestion = QStringLiteral("网络非正常中断，重新连接数据库？");

class SilentServer : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        m_home = std::make_unique<TempProgramFolder>();
        ASSERT_EQ(LIB_ReadIniFile(), 0);
        // Calls wait 2 s; the lock wait is shortened to 1 s, so the answer's
        // deadline of a statement is 6 s (a lock wait plus its margin).
        OraSetAnswerBound(2);
        ASSERT_EQ(ConnectClient(dbConnInfo() + QStringLiteral(" options='-c lock_timeout=1s'")), 0)
            << g_strErrDesc.toStdString();
        ASSERT_EQ(g_objOraDatabase->AnswerBoundMs(), 6000);
    }
    void TearDown() override {
        ResetSharedState();
        m_home.reset();
        DatabaseSuite::TearDown();
    }
    bool backendAlive(int pid) {
        return sql(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid)) == "1";
    }
    std::unique_ptr<TempProgramFolder> m_home;
};

}  // namespace

TEST_F(SilentServer, StatementFailsWithinItsBoundAndTheWorkerMayReconnect) {
    const int pid = g_objOraDatabase->BackendPid();
    SelectResult r;
    {
        StoppedBackend frozen(pid);
        ASSERT_TRUE(frozen.stopped());
        QElapsedTimer waited;
        waited.start();
        g_strSql = QStringLiteral("select count(*) from msg_mst");
        EXPECT_EQ(LIB_DB_SelectData(g_strSql, r), -1);
        const qint64 ms = waited.elapsed();
        // The statement's deadline (6 s), however late a busy machine wakes
        // at it: the stopped server never answers.
        EXPECT_GE(ms, 5500);
        EXPECT_LT(ms, 6000 + LateMs());
        EXPECT_EQ(g_lngErrNo, kOraEndOfFileOnChannel) << g_strErrDesc.toStdString();

        // Reported as a lost connection: the question, and yes connects a new
        // session while the old server process is still stopped.
        boxes->answer(kMsgOk);
        LIB_ShowDBError();
        ASSERT_FALSE(boxes->texts().isEmpty());
        EXPECT_EQ(boxes->texts().first(), kReconnectQuestion);
        EXPECT_EQ(boxes->lastText(), QStringLiteral("数据库连接成功！"));
        EXPECT_NE(g_objOraDatabase->BackendPid(), pid);
    }
    // The client goes on.
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select 1 from dual"), r), 0) << g_strErrDesc.toStdString();
    EXPECT_EQ(r.text(0, 2), "1");
}

// The main window's keep-alive finds the silent server within its own short
// deadline, asks once, and leaves what the foreground was doing untouched.
TEST_F(SilentServer, KeepAliveFindsTheSilentServerAndAsksToReconnect) {
    // A statement's deadline far beyond the keep-alive's (2 s) and beyond
    // how late a busy machine may be: a tick that waited as a statement
    // does is told from one that kept its own deadline.
    const int lockMs = 2 * LateMs();
    ASSERT_EQ(ConnectClient(dbConnInfo() + QStringLiteral(" options='-c lock_timeout=%1ms'").arg(lockMs)), 0)
        << g_strErrDesc.toStdString();
    ASSERT_EQ(g_objOraDatabase->AnswerBoundMs(), lockMs + 5000);
    const int pid = g_objOraDatabase->BackendPid();
    {
        StoppedBackend frozen(pid);
        ASSERT_TRUE(frozen.stopped());
        g_strSql = QStringLiteral("update the foreground's statement");
        g_lngErrCode = 1005;
        g_strErrDesc = QStringLiteral("the foreground's failure");
        boxes->answer(kMsgOk);
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(LIB_KeepAlive(), -1);
        const qint64 ms = waited.elapsed();
        EXPECT_GE(ms, 1500);
        EXPECT_LT(ms, 2000 + LateMs());
        EXPECT_EQ(boxes->texts(), (QStringList{kReconnectQuestion, QStringLiteral("数据库连接成功！")}));
        EXPECT_EQ(g_strSql, QStringLiteral("update the foreground's statement"));
        EXPECT_EQ(g_lngErrCode, 1005);
        EXPECT_EQ(g_strErrDesc, QStringLiteral("the foreground's failure"));
        g_lngErrCode = 0;
        g_strErrDesc.clear();
        EXPECT_NE(g_objOraDatabase->BackendPid(), pid);
    }
    boxes->clear();
    EXPECT_EQ(LIB_KeepAlive(), 0);
    EXPECT_EQ(boxes->count(), 0);
    // The stopped server process, resumed, finds its link closed and ends.
    EXPECT_TRUE(PollFor([&] { return !backendAlive(pid); }));
}

// Declining the question leaves the client without a connection: the next
// tick finds that at once and asks again, without waiting.
TEST_F(SilentServer, DeclinedReconnectIsAskedAgainAtTheNextTick) {
    const int pid = g_objOraDatabase->BackendPid();
    StoppedBackend frozen(pid);
    ASSERT_TRUE(frozen.stopped());
    boxes->answer(kMsgCancel);
    EXPECT_EQ(LIB_KeepAlive(), -1);
    EXPECT_EQ(boxes->texts(), QStringList{kReconnectQuestion});
    frozen.resume();
    boxes->clear();
    // Asked before a tick's deadline would have passed (its longest, 10 s,
    // with the answer bound raised): the tick did not wait on the link.
    // The raised bound lies beyond the tick's deadline and all a loaded
    // machine may be late at it, so a tick that waited on the link shows.
    OraSetAnswerBound(10 + 2 * LateMs() / 1000 + 20);
    QElapsedTimer waited;
    waited.start();
    qint64 asked = -1;
    boxes->setHandler([&](const MsgRecord& r) {
        if (r.text == kReconnectQuestion && asked < 0) asked = waited.elapsed();
        return kMsgOk;
    });
    EXPECT_EQ(LIB_KeepAlive(), -1);
    boxes->setHandler({});
    EXPECT_GE(asked, 0);
    EXPECT_LT(asked, 10000 + LateMs());
    EXPECT_EQ(boxes->texts(), (QStringList{kReconnectQuestion, QStringLiteral("数据库连接成功！")}));
    EXPECT_EQ(LIB_KeepAlive(), 0);
}
