// Reporting of database failures: what the worker sees, what the log keeps,
// the reconnect after a lost connection, and the keep-alive that must not
// disturb a report in progress.
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <memory>
#include <stdexcept>

#include "LibEnv.h"
#include "LibGuard.h"
#include "basLibCommon.h"
#include "gbk.h"
#include "testsupport.h"

namespace {

const QStringList kErrorCodes = {"ECM002", "ECM010", "ECM011", "ECM012", "ECM204", "ECM205", "ECM206"};

// The message texts the report shows, as the start-up load leaves them.
void LoadReportMessages() {
    SelectResult t(static_cast<int>(kErrorCodes.size()), 2);
    for (int i = 0; i < kErrorCodes.size(); ++i) {
        t.setData(0, i + 2, kErrorCodes[i]);
        t.setData(1, i + 2, QStringLiteral("消息") + kErrorCodes[i]);
    }
    g_varMsgTable = t;
}

QString Shown(const QString& code) { return QStringLiteral("消息") + code; }

// Today's log lines without their date and time stamp.
QStringList TodaysLogTexts(const TempProgramFolder& home) {
    QFile f(home.path() + QStringLiteral("/LOG/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
            QStringLiteral("_Log.log"));
    QStringList texts;
    if (!f.open(QIODevice::ReadOnly)) return texts;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.isEmpty()) continue;
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
        EXPECT_EQ(line.at(10), ' ');
        EXPECT_EQ(line.at(19), ';');
        texts << GbkToString(line.mid(20));
    }
    return texts;
}

// A description as one log line: the server's line breaks become blanks.
QString OneLine(QString text) {
    text.replace(QRegularExpression(QStringLiteral("[ \\t]*[\\r\\n]+[ \\t]*")), QStringLiteral(" "));
    return text;
}

void SetPending(long code, long no, const QString& desc, const QString& func) {
    g_lngErrCode = code;
    g_lngErrNo = no;
    g_strErrDesc = desc;
    g_strErrFunc = func;
}

// ---------------------------------------------------------------------------
// The report by pending state, without a server.

class ErrorReport : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        LIB_ReadIniFile();
        LoadReportMessages();
    }
    void TearDown() override { ResetSharedState(); }
    TempProgramFolder home;
    MessageResponder boxes;
};

TEST_F(ErrorReport, NothingPendingShowsAndLogsNothing) {
    g_lngErrNo = 54;  // a number from an earlier failure stays readable
    g_strSql = QStringLiteral("SELECT 1");
    EXPECT_EQ(LIB_ShowDBError(), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(boxes.beeps(), 0);
    EXPECT_TRUE(TodaysLogTexts(home).isEmpty());
    EXPECT_EQ(g_lngErrNo, 54);

    // A bare run-time error of a window's own code records nothing either.
    LIB_SetRunError(13, QStringLiteral("Type mismatch"));
    EXPECT_EQ(LIB_ShowDBError(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

struct FixedCase {
    long code;
    const char* shown;
    bool isCode;  // a message code of the table, else a fixed text shown whole
};

TEST_F(ErrorReport, ConnectCloseAndOtherFailuresShowTheirTextAndLogTheDescription) {
    const FixedCase cases[] = {
        {1001, "与数据库连接失败，启动失败！", false},
        {1002, "关闭数据库出错！系统非正常退出！", false},
        {1007, "ECM002", true},
        {1009, "ECM002", true},
    };
    for (const FixedCase& c : cases) {
        boxes.clear();
        QFile::remove(home.path() + QStringLiteral("/LOG/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                      QStringLiteral("_Log.log"));
        SetPending(c.code, 12, QStringLiteral("描述%1").arg(c.code), QStringLiteral("LIB_DB_Connect"));
        EXPECT_EQ(LIB_ShowDBError(), 0);
        const QString shown = c.isCode ? Shown(QString::fromUtf8(c.shown)) : QString::fromUtf8(c.shown);
        EXPECT_EQ(boxes.texts(), QStringList{shown}) << c.code;
        EXPECT_EQ(boxes.boxes().value(0).kind, MsgKind::Error);
        // The fixed texts carry no kind letter: shown whole and without a beep.
        EXPECT_EQ(boxes.beeps(), c.isCode ? 1 : 0) << c.code;
        EXPECT_EQ(TodaysLogTexts(home), QStringList{QStringLiteral("描述%1").arg(c.code)}) << c.code;
        EXPECT_EQ(g_lngErrCode, 0);
        EXPECT_EQ(g_strErrDesc, QString());
        EXPECT_EQ(g_strErrFunc, QString());
        EXPECT_EQ(g_lngErrNo, 12);
    }
}

struct RunCase {
    long runErr;
    const char* shown;  // "" = nothing shown
    const char* logged;  // "" = nothing logged
    int result;
};

TEST_F(ErrorReport, RecordedRunTimeErrorsShowTheirMessages) {
    const RunCase cases[] = {
        {5, "ECM204", "待处理描述", 0},
        {6, "ECM205", "待处理描述", 0},
        {364, "", "", -1},
        {91, "ECM206", "运行错误91", 0},
    };
    for (const RunCase& c : cases) {
        boxes.clear();
        QFile::remove(home.path() + QStringLiteral("/LOG/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                      QStringLiteral("_Log.log"));
        g_strErrMsgCode = QStringLiteral("ECM001");
        g_strErrDesc = QStringLiteral("待处理描述");
        LIB_SetRunError(c.runErr, QStringLiteral("运行错误%1").arg(c.runErr));
        EXPECT_EQ(LIB_ShowDBError(), c.result) << c.runErr;
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(boxes.texts(), shown.isEmpty() ? QStringList() : QStringList{Shown(shown)}) << c.runErr;
        const QString logged = QString::fromUtf8(c.logged);
        EXPECT_EQ(TodaysLogTexts(home), logged.isEmpty() ? QStringList() : QStringList{logged}) << c.runErr;
        EXPECT_EQ(g_strErrMsgCode, QString());
        EXPECT_EQ(g_lngRunErrNo, 0);
    }
}

// After a commit the worker reads what was done, never the bare error:
// the failures reported inside the scope are logged at once and told in one
// message at its end, the first one's reason with every step they left
// undone; a failure that names nothing gets the scope's own text.
TEST_F(ErrorReport, FailuresAfterACommitAreToldOnceWithWhatWasDone) {
    {
        LIB_AfterCommit told(QStringLiteral("到书记录已删除"), QStringLiteral("列表没有全部重新读出"));
        SetPending(1003, 942, QStringLiteral("ORA-00942: 第一次"), QStringLiteral("LIB_DB_Select"));
        g_strSql = QStringLiteral("SELECT * FROM nowhere");
        EXPECT_EQ(LIB_ShowDBError(QStringLiteral("列表没有重新读出")), 0);
        EXPECT_TRUE(told.Failed());
        SetPending(1003, 1, QStringLiteral("ORA-00001: PK_READER 第二次"), QStringLiteral("LIB_DB_Select"));
        EXPECT_EQ(LIB_ShowDBError(), 0);
        SetPending(1003, 942, QStringLiteral("ORA-00942: 第三次"), QStringLiteral("LIB_DB_Select"));
        EXPECT_EQ(LIB_ShowDBError(QStringLiteral("列表没有重新读出")), 0);
        EXPECT_EQ(boxes.count(), 0) << "nothing is shown before the scope ends";
        EXPECT_EQ(g_lngErrCode, 0);
        EXPECT_EQ(g_strErrDesc, QString());
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("到书记录已删除。列表没有重新读出；列表没有全部重新读出（") +
                                         Shown(QStringLiteral("ECM012")) + QStringLiteral("）")});
    EXPECT_EQ(boxes.boxes().value(0).kind, MsgKind::Error);
    EXPECT_EQ(TodaysLogTexts(home),
              (QStringList{QStringLiteral("ORA-00942: 第一次"), QStringLiteral("SELECT * FROM nowhere"),
                           QStringLiteral("ORA-00001: PK_READER 第二次"), QStringLiteral("SELECT * FROM nowhere"),
                           QStringLiteral("ORA-00942: 第三次"), QStringLiteral("SELECT * FROM nowhere")}));

    // Nothing failed: nothing is shown, or the done text when asked for.
    boxes.clear();
    { LIB_AfterCommit told(QStringLiteral("保留天数已修改")); }
    EXPECT_EQ(boxes.count(), 0);
    {
        LIB_AfterCommit told(QStringLiteral("该书的预约已被处理；到书记录已删除"));
        told.TellDone();
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该书的预约已被处理；到书记录已删除。")});
    EXPECT_EQ(boxes.boxes().value(0).kind, MsgKind::Information);

    // Outside a scope a named failure is the plain report.
    boxes.clear();
    SetPending(1003, 942, QStringLiteral("ORA-00942"), QStringLiteral("LIB_DB_Select"));
    LIB_ShowDBError(QStringLiteral("列表没有重新读出"));
    EXPECT_EQ(boxes.texts(), QStringList{Shown(QStringLiteral("ECM012"))});
    EXPECT_EQ(LIB_AfterCommit::Current(), nullptr);
}

// The innermost scope holds. A scope left by an exception caught inside an
// outer one shows nothing of its own: the outer one tells what both did and
// what is missing, the step the exception ended among it.
TEST_F(ErrorReport, AfterCommitScopesNestAndAnUnwoundOneIsToldByTheOuter) {
    {
        LIB_AfterCommit outer(QStringLiteral("外层已完成"));
        try {
            LIB_AfterCommit inner(QStringLiteral("内层已完成"), QStringLiteral("内层列表没有重新读出"));
            EXPECT_EQ(LIB_AfterCommit::Current(), &inner);
            SetPending(1003, 942, QStringLiteral("ORA-00942"), QStringLiteral("LIB_DB_Select"));
            LIB_ShowDBError(QStringLiteral("甲"));
            throw std::runtime_error("a failure while reloading");
        } catch (const std::exception&) {
        }
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(LIB_AfterCommit::Current(), &outer);
        SetPending(1003, 942, QStringLiteral("ORA-00942"), QStringLiteral("LIB_DB_Select"));
        LIB_ShowDBError(QStringLiteral("乙"));
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("外层已完成；内层已完成。甲；内层列表没有重新读出；乙（") +
                                         Shown(QStringLiteral("ECM012")) + QStringLiteral("）")});
    EXPECT_EQ(LIB_AfterCommit::Current(), nullptr);
}

// An exception that unwinds an after-commit scope ends in the run-time
// failure handler: its report is the one message, and it says what was
// done, the step the exception ended and the run-time error; the log names
// the routine and what failed.
TEST_F(ErrorReport, AnExceptionAfterACommitIsReportedWithWhatWasDone) {
    try {
        LIB_AfterCommit told(QStringLiteral("交款已完成"), QStringLiteral("收款单没有打印"));
        throw std::runtime_error("printer gone");
    } catch (const std::exception& e) {
        EXPECT_EQ(boxes.count(), 0) << "nothing while the stack unwinds";
        LIB_RunTimeFailure(nullptr, "cmdOK_Click", QString::fromLocal8Bit(e.what()));
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("交款已完成。收款单没有打印（") + Shown(QStringLiteral("ECM206")) +
                                         QStringLiteral("）")});
    EXPECT_EQ(boxes.boxes().value(0).kind, MsgKind::Error);
    EXPECT_EQ(TodaysLogTexts(home), QStringList{QStringLiteral("cmdOK_Click: printer gone")});
    EXPECT_EQ(g_lngErrCode, 0);
    EXPECT_EQ(g_lngRunErrNo, 0);

    // Told once: the next report is a report of its own.
    boxes.clear();
    SetPending(1003, 942, QStringLiteral("ORA-00942"), QStringLiteral("LIB_DB_Select"));
    LIB_ShowDBError();
    EXPECT_EQ(boxes.texts(), QStringList{Shown(QStringLiteral("ECM012"))});

    // A handler whose report finds nothing pending (the fine window's) still
    // shows what was done, and a database failure pending then is its reason.
    boxes.clear();
    try {
        LIB_AfterCommit told(QStringLiteral("所选超期违约金已免交"), QStringLiteral("免交单没有打印"));
        throw 7;
    } catch (...) {
        LIB_ShowDBError();
    }
    try {
        LIB_AfterCommit told(QStringLiteral("所选超期违约金已免交"), QStringLiteral("免交单没有打印"));
        told.SetMissing(QStringLiteral("欠款列表没有重新读出"));
        SetPending(1003, 942, QStringLiteral("ORA-00942"), QStringLiteral("LIB_DB_Select"));
        throw 7;
    } catch (...) {
        LIB_ShowDBError();
    }
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("所选超期违约金已免交。免交单没有打印"),
                                          QStringLiteral("所选超期违约金已免交。欠款列表没有重新读出（") +
                                              Shown(QStringLiteral("ECM012")) + QStringLiteral("）")}));
}

// A handler that reports nothing at all: what was done is told once control
// is back in the event loop, and only once.
TEST_F(ErrorReport, AnExceptionAfterACommitThatNoOneReportsIsToldFromTheEventLoop) {
    try {
        LIB_AfterCommit told(QStringLiteral("交款已完成"), QStringLiteral("收款单没有打印"));
        throw std::runtime_error("swallowed");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(boxes.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("交款已完成。收款单没有打印")});
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.count(), 1);

    // Reported before the event loop: the loop finds nothing left to tell.
    boxes.clear();
    try {
        LIB_AfterCommit told(QStringLiteral("交款已完成"), QStringLiteral("收款单没有打印"));
        throw std::runtime_error("reported");
    } catch (const std::exception&) {
        LIB_RunTimeFailure(nullptr, "cmdOK_Click", QStringLiteral("reported"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ErrorReport, SecondCallInARowDoesNothing) {
    SetPending(1003, 942, QStringLiteral("ORA-00942: table or view does not exist"), QStringLiteral("LIB_DB_Select"));
    g_strSql = QStringLiteral("SELECT * FROM nowhere");
    LIB_ShowDBError();
    ASSERT_EQ(boxes.count(), 1);
    ASSERT_EQ(TodaysLogTexts(home).size(), 2);
    EXPECT_EQ(LIB_ShowDBError(), 0);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(TodaysLogTexts(home).size(), 2);
    EXPECT_EQ(g_lngErrNo, 942);
}

// ---------------------------------------------------------------------------
// Real server failures.

struct PgDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};

// The sibling modules' unique keys that this client's schema does not hold:
// small tables that carry the same constraint names.
const char* kSiblingKeys[] = {"pk_workspace",   "pk_max_class_serial", "pk_order_check", "pk_order",
                              "pk_asord_cata_detl", "pk_asord_cata",   "pk_input_batch", "pk_check_acct",
                              "pk_recycle_sec", "pk_invo",             "pk_location_fund_detl", "pk_not_mapped"};

// Foreign keys whose names test the table-word rule.
const char* kChildKeys[] = {"fk_x_ref_call_no", "fk_item_ref_loca", "fkmarcitem", "fk_marc_noref"};

class DbErrorReport : public DatabaseSuite {
public:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        int n = 0;
        for (const char* key : kSiblingKeys)
            ExecSql(dbConnInfo(), QStringLiteral("create table dup_%1 (k integer constraint %2 primary key); "
                                                 "insert into dup_%1 values (1)")
                                      .arg(++n)
                                      .arg(QLatin1String(key)));
        n = 0;
        for (const char* key : kChildKeys)
            ExecSql(dbConnInfo(), QStringLiteral("create table par_%1 (k integer primary key); "
                                                 "create table chi_%1 (k integer constraint %2 references par_%1); "
                                                 "insert into par_%1 values (1); insert into chi_%1 values (1)")
                                      .arg(++n)
                                      .arg(QLatin1String(key)));
        ExecSql(dbConnInfo(),
                "insert into reader (cert_id) values ('R1');"
                "insert into reader_cert (redr_cert_id, cert_id) values ('C1', 'R1');"
                "insert into call_no_lst (call_no) values ('I247/1');"
                "insert into indi_acct (prop_no, bar_code) values ('P1', 'B1');"
                "insert into item (prop_no) values ('P1');"
                "insert into lend_lst (cert_id, prop_no) values ('R1', 'P1');"
                "insert into marc (marc_rec_no) values ('0000000001');"
                "insert into marc_data (marc_rec_no, data_serial) values ('0000000001', 1);");
    }

protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        LIB_ReadIniFile();
        LoadReportMessages();
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
    }
    void TearDown() override {
        LIB_DB_Disconnect();
        ResetSharedState();
        DatabaseSuite::TearDown();
    }

    // Runs a statement that must fail, reports it and returns the box's text.
    QString reported(const QString& statement) {
        boxes->clear();
        g_strSql = statement;
        EXPECT_LT(LIB_DB_Execute(g_strSql, 0), 0) << statement.toStdString();
        LIB_ShowDBError();
        EXPECT_EQ(boxes->count(), 1) << statement.toStdString();
        return boxes->lastText();
    }

    qint64 backendPid() {
        SelectResult r;
        g_strSql = QStringLiteral("select pg_backend_pid()");
        EXPECT_EQ(LIB_DB_SelectData(g_strSql, r, 0), 0);
        return static_cast<qint64>(r.number(0, 2));
    }
    void killClientBackend() {
        const qint64 pid = backendPid();
        ASSERT_GT(pid, 0);
        // Waits until the server process has ended.
        sql(QStringLiteral("select pg_terminate_backend(%1, %2)").arg(pid).arg(LongWaitMs()));
    }
    bool clientWorks() {
        SelectResult r;
        g_strSql = QStringLiteral(" SELECT 1 from dual ");
        return LIB_DB_SelectData(g_strSql, r, 0) == 0 && r.number(0, 2) == 1;
    }

    TempProgramFolder home;
};

struct MappingCase {
    const char* statement;
    const char* shown;  // a literal's text, or a message code
};

TEST_F(DbErrorReport, DuplicateKeysShowTheTextOfTheirConstraint) {
    const MappingCase cases[] = {
        {"insert into indi_acct (prop_no, bar_code) values ('P2', 'B1')", "条码号重复!"},
        {"insert into indi_acct (prop_no, bar_code) values ('P1', 'B2')", "财产号重复!"},
        {"insert into call_no_lst (call_no) values ('I247/1')", "索书号重复!"},
        {"insert into dup_1 values (1)", "工作区名称重复!"},
        {"insert into dup_2 values (1)", "该分类种次最大已存在!"},
        {"insert into dup_3 values (1)", "验收记录重复，该订购号已验收!"},
        {"insert into dup_4 values (1)", "订购号重复!"},
        {"insert into dup_5 values (1)", "征订号重复!"},
        {"insert into dup_6 values (1)", "征订目录号重复!"},
        {"insert into dup_7 values (1)", "批次号重复!"},
        {"insert into dup_8 values (1)", "验收批次号重复!"},
        {"insert into dup_9 values (1)", "财产号废号重复!"},
        {"insert into dup_10 values (1)", "发票号码及发票代码重复!"},
        {"insert into reader_cert (redr_cert_id, cert_id) values ('C1', 'R1')", "读者条码号重复!"},
        {"insert into reader (cert_id) values ('R1')", "读者证件号重复!"},
        {"insert into dup_11 values (1)", "订户经费重复!"},
        {"insert into dup_12 values (1)", "ECM010"},
    };
    for (const MappingCase& c : cases) {
        const QString text = reported(QString::fromUtf8(c.statement));
        const QString expected = QString::fromUtf8(c.shown);
        EXPECT_EQ(text, expected.startsWith(QLatin1String("ECM")) ? Shown(expected) : expected) << c.statement;
        EXPECT_EQ(g_lngErrNo, 1) << c.statement;
        EXPECT_EQ(boxes->boxes().value(0).kind, MsgKind::Error);
    }
}

TEST_F(DbErrorReport, ReferencedRowsShowTheTextOfTheTableWordAfterRe) {
    const MappingCase cases[] = {
        {"delete from item where prop_no = 'P1'", "该财产已经被相关记录引用!"},       // FK_LEND_LST_REF_ITEM
        {"delete from reader where cert_id = 'R1'", "该读者已经被相关记录引用!"},    // READER after the first _RE
        {"delete from par_1", "该索书号已经被相关记录引用!"},                        // FK_X_REF_CALL_NO
        {"delete from marc where marc_rec_no = '0000000001'", "ECM011"},              // MARC only before _REF
        {"delete from par_2", "ECM011"},                                              // ITEM only before _REF
        {"delete from par_3", "该财产已经被相关记录引用!"},                          // no _RE: first listed word
        {"delete from par_4", "该MARC已经被相关记录引用!"},                          // no _RE: MARC
    };
    for (const MappingCase& c : cases) {
        const QString text = reported(QString::fromUtf8(c.statement));
        const QString expected = QString::fromUtf8(c.shown);
        EXPECT_EQ(text, expected.startsWith(QLatin1String("ECM")) ? Shown(expected) : expected) << c.statement;
        EXPECT_EQ(g_lngErrNo, 2292) << c.statement;
    }
}

TEST_F(DbErrorReport, LockedRowShowsLockedTextAndKeepsNumber54) {
    std::unique_ptr<PGconn, PgDeleter> other(PQconnectdb(dbConnInfo().toUtf8().constData()));
    ASSERT_EQ(PQstatus(other.get()), CONNECTION_OK);
    PQclear(PQexec(other.get(), "begin"));
    PQclear(PQexec(other.get(), "select * from dup_1 where k = 1 for update"));

    SelectResult r;
    g_strSql = QStringLiteral("select k from dup_1 where k = 1 for update nowait");
    ASSERT_LT(LIB_DB_SelectData(g_strSql, r, 0), 0);
    EXPECT_EQ(LIB_ShowDBError(), 0);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该记录已经被锁定!")});
    EXPECT_EQ(boxes->beeps(), 2);  // the failed select's and the error box's
    EXPECT_EQ(g_lngErrNo, 54);
    PQclear(PQexec(other.get(), "rollback"));
}

TEST_F(DbErrorReport, OtherServerErrorsShowEcm012) {
    EXPECT_EQ(reported(QStringLiteral("update no_such_table set x = 1")), Shown(QStringLiteral("ECM012")));
}

TEST_F(DbErrorReport, FailedSelectLogsDescriptionThenSqlText) {
    SelectResult r;
    g_strSql = QStringLiteral("SELECT nothing FROM no_such_table");
    ASSERT_LT(LIB_DB_SelectData(g_strSql, r, 0), 0);
    const QString desc = g_strErrDesc;
    ASSERT_TRUE(desc.startsWith(QLatin1String("ORA-"))) << desc.toStdString();
    LIB_ShowDBError();
    EXPECT_EQ(TodaysLogTexts(home), (QStringList{desc, QStringLiteral("SELECT nothing FROM no_such_table")}));
}

// A password change puts the new password into the statement as a literal.
// Whether that statement is reported itself or is still in the buffer when
// the next failure is reported, the log names the statement but never holds
// the password.
TEST_F(DbErrorReport, LoggedSqlNeverHoldsAPassword) {
    sql(QStringLiteral("insert into lib_worker (wkr_no, wkr_name, wkr_flag) values ('W1', '甲', '1')"));
    const QString secret = QStringLiteral("S3cr'et").repeated(10);  // longer than the column
    const QString change = QStringLiteral(" UPDATE lib_worker SET password=") + LIB_SqlQuote(secret) +
                           QStringLiteral(" WHERE wkr_no=") + LIB_SqlQuote(QStringLiteral("W1"));
    const QString logged = QStringLiteral(" UPDATE lib_worker SET password='***' WHERE wkr_no='W1'");

    // The change itself fails and is reported.
    g_strSql = change;
    ASSERT_LT(LIB_DB_Execute(g_strSql, 0), 0);
    const QString desc = g_strErrDesc;
    LIB_ShowDBError();
    EXPECT_EQ(TodaysLogTexts(home), (QStringList{OneLine(desc), logged}));

    // The change fails on a broken connection without a message; the next
    // failure (a read of the server clock) names its own call, and the
    // change stays in the buffer unlogged.
    QFile::remove(home.path() + QStringLiteral("/LOG/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral("_Log.log"));
    killClientBackend();
    g_strSql = change;
    ASSERT_LT(LIB_DB_Execute(g_strSql, 0), 0);
    boxes->answer(kMsgCancel);
    EXPECT_EQ(LIB_GetServerDate(), QString());
    const QStringList log = TodaysLogTexts(home);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1], QStringLiteral("Begin SYS_GetServerDate(:SVRDATE); end;"));
    EXPECT_EQ(g_strSql, change);
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QStringLiteral("S3cr"))) << log.join('\n').toStdString();

    // Other statements are logged as they are, also a literal that merely
    // holds the word and a password column compared rather than set.
    ASSERT_EQ(connectClient(), 0);
    const QString others[] = {
        QStringLiteral("UPDATE lib_worker SET wkr_name='password=''x''' WHERE wkr_no=nowhere"),
        QStringLiteral("SELECT wkr_no FROM lib_worker WHERE password IS NULL AND nowhere='a'"),
    };
    for (const QString& statement : others) {
        QFile::remove(home.path() + QStringLiteral("/LOG/") +
                      QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_Log.log"));
        g_strSql = statement;
        ASSERT_LT(LIB_DB_Execute(g_strSql, 0), 0);
        LIB_ShowDBError();
        EXPECT_EQ(TodaysLogTexts(home).value(1), statement);
    }
}

TEST_F(DbErrorReport, KeepAliveWhileTheBoxIsOpenDoesNotChangeWhatIsLogged) {
    SelectResult r;
    g_strSql = QStringLiteral("SELECT nothing FROM no_such_table");
    ASSERT_LT(LIB_DB_SelectData(g_strSql, r, 0), 0);
    const QString desc = g_strErrDesc;
    // The main window's timer fires while the error box waits for the worker,
    // the way the keep-alive was first written: through the shared buffer.
    boxes->setHandler([](const MsgRecord&) {
        g_strSql = QStringLiteral(" SELECT 1 from dual ");
        g_intRet = LIB_DB_SelectData(g_strSql, g_varResult, 0);
        return kMsgOk;
    });
    LIB_ShowDBError();
    EXPECT_EQ(TodaysLogTexts(home), (QStringList{desc, QStringLiteral("SELECT nothing FROM no_such_table")}));
}

TEST_F(DbErrorReport, BackgroundSelectLeavesBufferStatusAndPendingErrorAlone) {
    SelectResult r;
    g_strSql = QStringLiteral("SELECT nothing FROM no_such_table");
    g_intRet = LIB_DB_SelectData(g_strSql, r, 0);
    ASSERT_EQ(g_intRet, -1);
    const QString desc = g_strErrDesc;

    SelectResult alive;
    EXPECT_EQ(LIB_SelectBackground(QStringLiteral(" SELECT 1 from dual "), alive), 0);
    EXPECT_EQ(alive.number(0, 2), 1);
    EXPECT_EQ(LIB_SelectBackground(QStringLiteral(" SELECT 1 from no_dual "), alive), -1);
    EXPECT_EQ(alive.number(0, 2), 1);  // a failed select leaves the result as it was

    EXPECT_EQ(g_strSql, QStringLiteral("SELECT nothing FROM no_such_table"));
    EXPECT_EQ(g_intRet, -1);
    EXPECT_EQ(g_lngErrCode, 1003);
    EXPECT_EQ(g_strErrDesc, desc);
    EXPECT_EQ(g_strErrFunc, QStringLiteral("LIB_DB_Select"));
    EXPECT_EQ(g_lngErrNo, 942);
}

// ---------------------------------------------------------------------------
// Lost connection

TEST_F(DbErrorReport, LostConnectionReconnectsWhenAnsweredOk) {
    killClientBackend();
    g_strSql = QStringLiteral(" SELECT 1 from dual ");
    ASSERT_LT(LIB_DB_SelectData(g_strSql, g_varResult, 0), 0);
    EXPECT_TRUE(g_lngErrNo == 3113 || g_lngErrNo == 3114 || g_lngErrNo == 28 || g_lngErrNo == 1041) << g_lngErrNo;

    boxes->answer(kMsgOk);
    EXPECT_EQ(LIB_ShowDBError(), 0);
    ASSERT_EQ(boxes->count(), 2);
    EXPECT_EQ(boxes->boxes()[0].text, QStringLiteral("网络非正常中断，重新连接数据库？"));
    EXPECT_EQ(boxes->boxes()[0].kind, MsgKind::Question);
    EXPECT_EQ(boxes->boxes()[0].defaultButton, kMsgOk);
    EXPECT_EQ(boxes->boxes()[1].text, QStringLiteral("数据库连接成功！"));
    EXPECT_EQ(boxes->boxes()[1].kind, MsgKind::Information);
    EXPECT_EQ(g_intRet, 0);
    EXPECT_EQ(g_lngErrCode, 0);
    EXPECT_TRUE(clientWorks());
    EXPECT_NE(backendPid(), 0);
}

TEST_F(DbErrorReport, LostConnectionStaysBrokenAfterCancelAndIsOfferedAgain) {
    killClientBackend();
    for (int round = 0; round < 2; ++round) {
        boxes->clear();
        g_strSql = QStringLiteral(" SELECT 1 from dual ");
        ASSERT_LT(LIB_DB_SelectData(g_strSql, g_varResult, 0), 0) << round;
        boxes->answer(kMsgCancel);
        LIB_ShowDBError();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("网络非正常中断，重新连接数据库？")}) << round;
    }
    boxes->answer(kMsgOk);
    g_strSql = QStringLiteral(" SELECT 1 from dual ");
    ASSERT_LT(LIB_DB_SelectData(g_strSql, g_varResult, 0), 0);
    LIB_ShowDBError();
    EXPECT_TRUE(clientWorks());
}

// A connection lost after a commit: the reads after it fail as well, and
// the one question to connect again says first what was done.
TEST_F(DbErrorReport, LostConnectionAfterACommitIsAskedOnceWithWhatWasDone) {
    killClientBackend();
    {
        LIB_AfterCommit told(QStringLiteral("该书已借出"));
        for (int read = 0; read < 3; ++read) {
            g_strSql = QStringLiteral(" SELECT 1 from dual ");
            ASSERT_LT(LIB_DB_SelectData(g_strSql, g_varResult, 0), 0);
            LIB_ShowDBError(QStringLiteral("借书日期没有显示"));
        }
        EXPECT_EQ(boxes->count(), 0);
    }
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("该书已借出。借书日期没有显示。网络非正常中断，重新连接数据库？"),
                                           QStringLiteral("数据库连接成功！该书已借出。借书日期没有显示。")}));
    EXPECT_TRUE(clientWorks());
}

// The session ends after a commit and the follow-up then fails at run
// time: the handler's report is the question to connect again, with what
// was done in each of its boxes.
TEST_F(DbErrorReport, AnExceptionAfterALostConnectionAfterACommitAsksWithWhatWasDone) {
    killClientBackend();
    try {
        LIB_AfterCommit told(QStringLiteral("交款已完成"), QStringLiteral("收款单没有打印"));
        g_strSql = QStringLiteral(" SELECT 1 from dual ");
        EXPECT_LT(LIB_DB_SelectData(g_strSql, g_varResult, 0), 0);
        throw std::runtime_error("after the lost connection");
    } catch (const std::exception& e) {
        LIB_RunTimeFailure(nullptr, "cmdOK_Click", QString::fromLocal8Bit(e.what()));
    }
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("交款已完成。收款单没有打印。网络非正常中断，重新连接数据库？"),
                                           QStringLiteral("数据库连接成功！交款已完成。收款单没有打印。")}));
    EXPECT_TRUE(clientWorks());
}

// A reconnect after a commit that fails at first and that the worker then
// gives up: the box she read last still says what was done.
TEST_F(DbErrorReport, AReconnectGivenUpAfterACommitEndsWithWhatWasDone) {
    killClientBackend();
    const QString goodDsn = g_strDbName;
    g_strDbName = goodDsn.section(QStringLiteral("dbname="), 0, 0) + QStringLiteral("dbname=quorin_gone");
    boxes->setHandler([&](const MsgRecord& box) {
        return box.text.endsWith(QStringLiteral("数据库连接失败，重新连接数据库？")) ? kMsgCancel : kMsgOk;
    });
    {
        LIB_AfterCommit told(QStringLiteral("该书已借出"));
        g_strSql = QStringLiteral(" SELECT 1 from dual ");
        ASSERT_LT(LIB_DB_SelectData(g_strSql, g_varResult, 0), 0);
        LIB_ShowDBError(QStringLiteral("借书日期没有显示"));
    }
    g_strDbName = goodDsn;
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("该书已借出。借书日期没有显示。网络非正常中断，重新连接数据库？"),
                                           QStringLiteral("该书已借出。借书日期没有显示。数据库连接失败，重新连接数据库？")}));
    LIB_ClearError();
}

TEST_F(DbErrorReport, FailedReconnectAsksAgainUntilItSucceeds) {
    killClientBackend();
    g_strSql = QStringLiteral(" SELECT 1 from dual ");
    ASSERT_LT(LIB_DB_SelectData(g_strSql, g_varResult, 0), 0);
    const QString desc = g_strErrDesc;
    const QString goodDsn = g_strDbName;
    // The server is unreachable at first (a database that is not there), then back.
    g_strDbName = goodDsn.section(QStringLiteral("dbname="), 0, 0) + QStringLiteral("dbname=quorin_gone");
    boxes->setHandler([&](const MsgRecord& box) {
        if (box.text == QStringLiteral("数据库连接失败，重新连接数据库？")) g_strDbName = goodDsn;
        return kMsgOk;
    });
    LIB_ShowDBError();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("网络非正常中断，重新连接数据库？"),
                                           QStringLiteral("数据库连接失败，重新连接数据库？"),
                                           QStringLiteral("数据库连接成功！")}));
    EXPECT_TRUE(clientWorks());
    // The log names the statement that failed, not the reconnect's own queries.
    EXPECT_EQ(TodaysLogTexts(home), (QStringList{OneLine(desc), QStringLiteral(" SELECT 1 from dual ")}));
    EXPECT_EQ(g_lngErrCode, 0);
}

}  // namespace
