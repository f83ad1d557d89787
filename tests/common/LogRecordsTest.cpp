// The message and parameter tables loaded at start, and the operation-log and
// workload records that completed operations leave on the server.
#include <functional>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "LibEnv.h"
#include "LoginState.h"
#include "basLibCommon.h"
#include "testsupport.h"

namespace {

// Maps desk code 01 to a name and passes any other code through. It is installed as the
// location-name lookup, so records can carry names instead of codes.
QString DeskLocationName(const QString& code) {
    return code == QLatin1String("01") ? QStringLiteral("总馆借书处") : code;
}

// Each test connects a client, sets the worker, workstation and location globals that the routines
// write into every record, fixes the server clock, and empties the log, workload and parameter
// tables.
class ServerRecords : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
        g_strWorkerNo = QStringLiteral("W01");
        g_strComputerName = QStringLiteral("DESK-1");
        g_strLocation = QStringLiteral("01");
        LIB_SetLocationNameLookup(&DeskLocationName);
        SetServerClock(QStringLiteral("2024-03-05 09:05:07"));
        // Emptied tables let each test count rows from zero.
        sql(QStringLiteral("delete from log_detl; delete from wkr_job_qty; delete from sys_comm_para"));
    }
    void TearDown() override {
        // Removing the lookup keeps later suites from resolving names through this file's
        // function.
        LIB_SetLocationNameLookup(nullptr);
        LIB_DB_Disconnect();
        ResetSharedState();
        DatabaseSuite::TearDown();
    }
    // coalesce shows SQL NULL as <null>, so a NULL column is told apart from an empty one.
    static constexpr const char* kLogColumns =
        "select log_type, log_date, log_time, wkr_no, computer, location_name, marc_rec_no, prop_no, cert_id, "
        "coalesce(data1, '<null>'), coalesce(data2, '<null>'), coalesce(data3, '<null>') from log_detl";
};

TEST_F(ServerRecords, OperationLogLandsWithItsArgumentsInOrder) {
    // The call sends type, worker, workstation and the looked-up location name, then the six given
    // values in order, each as a quoted literal with its single quote doubled.
    ASSERT_EQ(LIB_WriteOperLog(QStringLiteral("44002"), QStringLiteral("0000000001"), QStringLiteral("P1"),
                               QStringLiteral("R1"), QStringLiteral("总馆书库"), QStringLiteral("I247/1'A"),
                               QString()),
              0);
    EXPECT_EQ(g_strSql, QStringLiteral(" xt_log_detl '44002','W01','DESK-1','总馆借书处','0000000001','P1','R1',"
                                       "'总馆书库','I247/1''A',''"));
    // Date and time come from the server clock. The quote is stored single, and the empty last
    // value is stored as NULL.
    EXPECT_EQ(rows(QString::fromLatin1(kLogColumns)),
              QStringList{QStringLiteral("44002|2024-03-05|09:05:07|W01|DESK-1|总馆借书处|0000000001|P1|R1|"
                                         "总馆书库|I247/1'A|<null>")});
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(ServerRecords, RefusedPasswordLogsEmptyValuesAsEmptyLiterals) {
    SetServerClock(QStringLiteral("2024-03-05 15:30:00"));
    // Empty values go out as '' and land as NULL in marc_rec_no, prop_no, cert_id and data3.
    ASSERT_EQ(LIB_WriteOperLog(QStringLiteral("60042"), QString(), QString(), QString(), QStringLiteral("Solvane"),
                               QStringLiteral("密码输入错误,登录失败"), QString()),
              0);
    EXPECT_EQ(g_strSql,
              QStringLiteral(" xt_log_detl '60042','W01','DESK-1','总馆借书处','','','','Solvane','密码输入错误,登录失败',''"));
    EXPECT_EQ(rows(QStringLiteral("select log_type, log_time, marc_rec_no is null, prop_no is null, cert_id is null, "
                                  "data1, data2, data3 is null from log_detl")),
              QStringList{QStringLiteral("60042|15:30:00|t|t|t|Solvane|密码输入错误,登录失败|t")});
}

TEST_F(ServerRecords, OperationLogWithoutLocationTableWritesTheCode) {
    // Without a lookup, the location code itself, 01, is written.
    LIB_SetLocationNameLookup(nullptr);
    ASSERT_EQ(LIB_WriteOperLog(QStringLiteral("60043"), QString(), QString(), QString(), QStringLiteral("Solvane"),
                               QString(), QString()),
              0);
    EXPECT_EQ(rows(QStringLiteral("select location_name from log_detl")), QStringList{QStringLiteral("01")});
}

// A record that cannot be stored is a failure the caller hears of, left
// pending for it to report; the caller's own transaction goes on and commits
// what it did.
TEST_F(ServerRecords, RecordsThatCannotBeWrittenFailWithoutBreakingTheCallersTransaction) {
    struct Case {
        const char* what;
        std::function<int()> write;
    };
    // Each write fails through a value longer than its column. The routine returns -1, leaves 1005
    // pending and shows no box, while the caller's insert made earlier in the same transaction
    // still commits.
    const Case cases[] = {
        // A marc_rec_no far longer than its column.
        {"operation log",
         [] {
             return LIB_WriteOperLog(QStringLiteral("44001"), QString(40, QLatin1Char('9')), QString(),
                                     QStringLiteral("R1"), QString(), QString(), QString());
         }},
        // A job code longer than its column.
        {"workload", [] { return LIB_AddWorkQty(QString(40, QLatin1Char('4')), 1, 1, 2.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LIB_DB_BeginTrans();
        // The caller's own work in the transaction, which is expected to survive the failed
        // record.
        g_strSql = QStringLiteral("insert into tmp_itemlist (itemtype, itemcontent) values ('11', '教师')");
        ASSERT_EQ(LIB_DB_Execute(g_strSql, 0), 0);
        EXPECT_EQ(c.write(), -1);
        EXPECT_EQ(g_lngErrCode, 1005);
        EXPECT_FALSE(g_strErrDesc.isEmpty());
        EXPECT_EQ(boxes->count(), 0);  // the routines show nothing themselves
        LIB_ClearError();
        EXPECT_EQ(LIB_DB_CommitTrans(), 0);
        // Nothing of the failed record is stored.
        EXPECT_EQ(rows(QStringLiteral("select count(*) from log_detl")), QStringList{QStringLiteral("0")});
        EXPECT_EQ(rows(QStringLiteral("select count(*) from wkr_job_qty")), QStringList{QStringLiteral("0")});
        EXPECT_EQ(rows(QStringLiteral("select itemcontent from tmp_itemlist where itemtype = '11'")),
                  QStringList{QStringLiteral("教师")});
        // Emptied so the second case starts with no tmp_itemlist row.
        sql(QStringLiteral("delete from tmp_itemlist"));
    }
    // Outside a transaction the failure is the same, and the next record
    // is written as usual.
    EXPECT_EQ(LIB_AddWorkQty(QString(40, QLatin1Char('4')), 1, 1, 0), -1);
    EXPECT_EQ(LIB_AddWorkQty(QStringLiteral("401"), 0, 1, 0), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from wkr_job_qty")), QStringList{QStringLiteral("1")});
}

// Rows add up per job, worker and server day: two 401 calls on 03-05 give volume 2, and 401 on
// 03-06 starts a new row. The statement carries job, worker, kind, volume and amount in that
// order.
TEST_F(ServerRecords, WorkloadAddsUpPerJobWorkerAndServerDay) {
    ASSERT_EQ(LIB_AddWorkQty(QStringLiteral("401"), 0, 1, 0), 0);
    EXPECT_EQ(g_strSql, QStringLiteral("XT_wkr_job_qty '401','W01',0,1,0"));
    ASSERT_EQ(LIB_AddWorkQty(QStringLiteral("401"), 0, 1, 0), 0);
    ASSERT_EQ(LIB_AddWorkQty(QStringLiteral("415"), 3, 3, 12.5), 0);
    EXPECT_EQ(g_strSql, QStringLiteral("XT_wkr_job_qty '415','W01',3,3,12.5"));
    ASSERT_EQ(LIB_AddWorkQty(QStringLiteral("419"), 2, 2, 0.3), 0);
    // Moving the server clock to the next day starts a separate row.
    SetServerClock(QStringLiteral("2024-03-06 08:00:00"));
    ASSERT_EQ(LIB_AddWorkQty(QStringLiteral("401"), 0, 1, 0), 0);
    EXPECT_EQ(rows(QStringLiteral("select job_type, kind, volume, amount, wkr_no_f, oper_date from wkr_job_qty "
                                  "order by oper_date, job_type")),
              (QStringList{QStringLiteral("401|0|2|0|W01|2024-03-05"), QStringLiteral("415|3|3|12.5|W01|2024-03-05"),
                           QStringLiteral("419|2|2|0.3|W01|2024-03-05"), QStringLiteral("401|0|1|0|W01|2024-03-06")}));
}

// Fines hand over amounts they computed (a written-off remainder is the fine
// less what was paid): the workload keeps the amount in yuan, never the
// binary noise of the subtraction.
TEST_F(ServerRecords, WorkloadAmountIsWrittenWithoutBinaryNoise) {
    struct Case {
        double amount;
        const char* written;
    };
    // The amount is written as a plain decimal without exponent and without the binary noise: 0.1
    // + 0.2 gives 0.3 and 1e20 is spelled out in full, in the SQL text and in the stored amount
    // alike.
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},          // 0.30000000000000004 in binary
        {0.3 - 0.1, "0.2"},          // 0.19999999999999998
        {12.3 - 10.1, "2.2"},        // 2.200000000000001
        {12.5, "12.5"},
        {1234567.89, "1234567.89"},
        {-0.3, "-0.3"},
        {0.00001, "0.00001"},        // plain decimal, no exponent
        {1e20, "100000000000000000000"},
        {0.0, "0"},
    };
    for (const Case& c : cases) {
        // Emptied each round so the query returns only this case's amount.
        sql(QStringLiteral("delete from wkr_job_qty"));
        ASSERT_EQ(LIB_AddWorkQty(QStringLiteral("419"), 1, 1, c.amount), 0) << c.written;
        EXPECT_EQ(g_strSql, QStringLiteral("XT_wkr_job_qty '419','W01',1,1,") + QLatin1String(c.written)) << c.written;
        EXPECT_EQ(rows(QStringLiteral("select amount from wkr_job_qty")), QStringList{QString::fromLatin1(c.written)})
            << c.written;
    }
}

// The log and workload windows list a record through its type: a record
// whose code has no type row is neither listed nor counted. Every code this
// client writes has its row, with a name.
TEST_F(ServerRecords, EveryOperationAndJobCodeWrittenHasItsTypeRow) {
    // The codes are in ascending order so the list can be compared with the query ordered by
    // log_type. The join drops any record whose code lacks a named type row.
    const QStringList operations = {"41006", "42010", "42012", "42015", "44001", "44002", "44003",
                                    "44004", "44005", "44006", "44007", "44008", "60042", "60043"};
    for (const QString& code : operations)
        ASSERT_EQ(LIB_WriteOperLog(code, QString(), QString(), QString(), QStringLiteral("Solvane"), QString(),
                                   QString()),
                  0);
    EXPECT_EQ(rows(QStringLiteral("select d.log_type from log_detl d join log_type t on t.log_type = d.log_type "
                                  "where coalesce(t.log_name, '') <> '' order by d.log_type")),
              operations);

    // Also in ascending order, to match the ordered job query.
    const QStringList jobs = {"401", "402", "415", "419"};
    for (const QString& job : jobs) ASSERT_EQ(LIB_AddWorkQty(job, 1, 1, 1), 0);
    // The workload window lists the job types of this module by their prefix.
    EXPECT_EQ(rows(QStringLiteral("select q.job_type from wkr_job_qty q join job_type j on j.job_type = q.job_type "
                                  "where j.job_type like '4%' and coalesce(j.job_name, '') <> '' "
                                  "order by q.job_type")),
              jobs);
}

TEST_F(ServerRecords, WorkloadOfAnotherWorkerIsCountedApart) {
    ASSERT_EQ(LIB_AddWorkQty(QStringLiteral("402"), 0, 1, 0), 0);
    // A different worker number makes a separate row rather than adding to W01's volume.
    g_strWorkerNo = QStringLiteral("W02");
    ASSERT_EQ(LIB_AddWorkQty(QStringLiteral("402"), 0, 1, 0), 0);
    EXPECT_EQ(rows(QStringLiteral("select wkr_no_f, volume from wkr_job_qty order by wkr_no_f")),
              (QStringList{QStringLiteral("W01|1"), QStringLiteral("W02|1")}));
}

// ---------------------------------------------------------------------------
// The tables loaded at start

TEST_F(ServerRecords, LoadBaseDataLoadsMessagesAndParameters) {
    // Two parameter rows to load; the message rows come from msg_mst as the server holds them.
    sql(QStringLiteral("insert into sys_comm_para (sys_para_code, sys_para_value) values ('1', '清河市图书馆'), "
                       "('99', '5.6.10')"));
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    // The message table is loaded whole, so its row count matches msg_mst.
    EXPECT_EQ(g_varMsgTable.RecordCount(), rows(QStringLiteral("select count(*) from msg_mst")).value(0).toInt());
    EXPECT_EQ(g_varMsgTable.text(0, 2), rows(QStringLiteral("select max(msg_id) from msg_mst")).value(0));
    EXPECT_EQ(g_varSysPara.RecordCount(), 2);
    // The last statement run is the parameter select ordered by code, so parameters are read after
    // the messages.
    EXPECT_EQ(g_strSql, QStringLiteral("SELECT sys_para_code,sys_para_value FROM sys_comm_para ORDER BY sys_para_code"));

    // With the tables loaded, the code's text appears and parameter 1 is the title.
    EXPECT_EQ(LIB_ShowMsg(QStringLiteral("ECM5044026")), 1);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("您没有此项操作权限（4026）！"));
    EXPECT_EQ(boxes->boxes().first().title, QStringLiteral("清河市图书馆"));
    // The queued Cancel makes the question box return 2.
    boxes->answer(kMsgCancel);
    EXPECT_EQ(LIB_ShowMsg(QStringLiteral("QCM000")), 2);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("确实要退出系统吗？"));
}

TEST_F(ServerRecords, LoadBaseDataFailsWhenTheMessageTableCannotBeRead) {
    // A missing msg_mst makes loading fail; the name is restored at once so later tests find the
    // table.
    sql(QStringLiteral("alter table msg_mst rename to msg_mst_away"));
    EXPECT_EQ(LIB_LoadBaseData(), -1);
    sql(QStringLiteral("alter table msg_mst_away rename to msg_mst"));
    // Reported before any message text is known: the code's own letters.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("CM012")});
    // The failure is reported and then cleared, leaving nothing pending.
    EXPECT_EQ(g_lngErrCode, 0);
}

// Every message code the program shows has a text: the codes are taken from
// the program's sources, so a code added anywhere without its row fails here.
TEST_F(ServerRecords, EveryMessageCodeInTheProgramHasAText) {
    const QSet<QString> known = [&] {
        const QStringList ids = rows(QStringLiteral("select msg_id from msg_mst"));
        return QSet<QString>(ids.begin(), ids.end());
    }();
    // A code is a quote, a kind letter, two upper-case letters and three digits not followed by
    // another digit, so "ECM5044026" yields ECM504, while literal texts such as "E该记录…" do not
    // match.
    const QRegularExpression code(QStringLiteral("\"([EIWQS][A-Z]{2}[0-9]{3})(?![0-9])"));
    QStringList missing;
    int found = 0;
    // The source folders below TestSourceDir that are scanned for codes.
    for (const char* folder : {"platform", "common", "records", "shell", "desk", "fulfilment", "backoffice", "readers",
                               "books", "fines", "printing", "logs", "extensions", "infocenter"}) {
        QDirIterator it(TestSourceDir() + QLatin1Char('/') + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // A file that cannot be opened is skipped rather than failing the scan.
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString source = QString::fromUtf8(f.readAll());
            for (const QRegularExpressionMatch& m : code.globalMatch(source)) {
                ++found;
                // Each missing code is listed with the file it came from.
                if (!known.contains(m.captured(1))) missing << m.captured(1) + QStringLiteral(" in ") + it.fileName();
            }
        }
    }
    // At least one match shows that the folders were really found, so an empty scan cannot pass.
    EXPECT_GT(found, 0);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();

    // Each row is a code of six characters and a text.
    EXPECT_EQ(rows(QStringLiteral("select msg_id from msg_mst where msg_id !~ '^[EIWQS][A-Z]{2}[0-9]{3}$' "
                                  "or coalesce(msg_content, '') = ''")),
              QStringList());
}

}  // namespace
