/*
 * Tests saving a print preview's table as a history report and checking the header and detail rows
 * the server then holds. Each test fills the shared print table through the Table helpers, opens a
 * preview with newPreview, calls subSaveHistory and reads the result back with sql, rows and
 * details. The fixture fixes the server clock and empties stat_result first, so report numbers
 * begin at 0000000001 and the header's datetime is exact. The race test starts this same
 * executable eight times, each running only the disabled workstation test; each station waits on
 * an advisory lock the parent holds, and the parent releases it once all eight are seen waiting.
 */
#include "PrintFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <cstdio>
#include <memory>
#include <vector>

#include "LibDb.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "PrintHistory.h"
#include "racebarrier.h"
#include "testwait.h"

// History reports written to the real server: the header row in
// stat_result, one detail row per table row through insert_stat_result_detl.

namespace {

// Advisory lock key used as the barrier: the parent locks it before starting the stations, and
// each station waits on the same key in RaceWaitAtBarrier.
constexpr int kBarrierKey = 3939;
// Environment variables through which the parent hands each station its connection string and its
// report name; a run without the connection one skips the station test.
const char* const kChildConn = "QUORIN_HISTORY_RACE_CONN";
const char* const kChildName = "QUORIN_HISTORY_RACE_NAME";

// The print-table helpers of the printing tests, reached from a database suite.
struct Table : PrintFixture {
    using PrintFixture::FillPrintTable;
    using PrintFixture::FillSized;
};

// The caller owns the returned preview: HistoryReports::TearDown deletes the one kept in p, and
// the station holds its own in a unique_ptr.
frmFlexPrint* newPreview(const QString& app) {
    auto* p = new frmFlexPrint(nullptr);
    p->m_strApp = app;
    p->EnsureLoaded();
    return p;
}

}  // namespace

class HistoryReports : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0);
        SetServerClock(QStringLiteral("2026-12-12 10:20:30"));
        sql("delete from stat_result");
    }
    void TearDown() override {
        delete p;
        p = nullptr;
        DatabaseSuite::TearDown();
    }
    // A report's detail texts in line_no order, one entry per saved line, the caption line first.
    QStringList details(const QString& no) {
        return rows(QStringLiteral("select row_text from stat_result_detl where result_no = '%1' order by line_no").arg(no));
    }
    frmFlexPrint* p = nullptr;
};

// FillSized takes columns then rows, as the six-column test's captions 列1..列6 and cells r-c show.
TEST_F(HistoryReports, NumbersStartAtOneAndFollowTheHighest) {
    Table::FillSized(2, 1);
    p = newPreview(QStringLiteral("委托申请清单"));
    ASSERT_EQ(subSaveHistory(p), 0);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("保存完毕！"));
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Information);
    EXPECT_EQ(sql("select max(result_no) from stat_result"), QStringLiteral("0000000001"));
    // A number written straight into the table makes the next save follow the highest, 41 giving
    // 42, rather than counting the reports.
    sql("insert into stat_result (result_no) values ('0000000041')");
    ASSERT_EQ(subSaveHistory(p), 0);
    EXPECT_EQ(sql("select max(result_no) from stat_result"), QStringLiteral("0000000042"));
    // The same page saved again is a new report.
    EXPECT_EQ(details(QStringLiteral("0000000042")), details(QStringLiteral("0000000001")));
    // Numbers are ten digits, zero padded: no highest gives 1, and 0000000099 gives 0000000100.
    EXPECT_EQ(NextHistoryNumber(QString()), QStringLiteral("0000000001"));
    EXPECT_EQ(NextHistoryNumber(QStringLiteral("0000000099")), QStringLiteral("0000000100"));
}

// Two of six columns are hidden: colcount still says 6, rowcount 4 is the caption line plus three
// rows, and each detail line joins only the four visible texts with |+|.
TEST_F(HistoryReports, HeaderCountsHiddenColumnsDetailsHoldTheVisibleTexts) {
    Table::FillSized(6, 3);
    p = newPreview(QStringLiteral("委托到书清单(已接收)"));
    p->SetInfoText(0, QStringLiteral("委托到书清单"));
    p->SetInfoText(1, QStringLiteral("打印人：D001"));
    p->grdOrder->SetColHidden(2, true);
    p->grdOrder->SetColHidden(5, true);
    ASSERT_EQ(subSaveHistory(p), 0);
    EXPECT_EQ(sql("select app || '/' || addorder || '/' || simpleprint || '/' || colcount || '/' || rowcount || '/' || "
                  "label0 || '/' || label1 || '/' || datetime from stat_result"),
              QStringLiteral("委托到书清单(已接收)/1/0/6/4/委托到书清单/打印人：D001/2026-12-12 10:20:30"));
    EXPECT_EQ(details(QStringLiteral("0000000001")),
              (QStringList{"列1|+|列3|+|列4|+|列6", "1-1|+|1-3|+|1-4|+|1-6", "2-1|+|2-3|+|2-4|+|2-6",
                           "3-1|+|3-3|+|3-4|+|3-6"}));
    // Line numbers start at 1 with the captions and run without gaps.
    EXPECT_EQ(sql("select string_agg(line_no::text, ',' order by line_no) from stat_result_detl"),
              QStringLiteral("1,2,3,4"));
}

// A cell holding the separator itself is stored unchanged, and an all-empty row becomes three
// empty texts joined by two separators.
TEST_F(HistoryReports, QuotesSeparatorsAndEmptyRowsAreKept) {
    Table::FillPrintTable({QStringLiteral("题名"), QStringLiteral("备注"), QStringLiteral("册数")},
                          {{QStringLiteral("O'Neil"), QStringLiteral("a|+|b"), QStringLiteral("1")},
                           {QString(), QString(), QString()}});
    p = newPreview(QString());
    ASSERT_EQ(subSaveHistory(p), 0);
    EXPECT_EQ(details(QStringLiteral("0000000001")),
              (QStringList{"题名|+|备注|+|册数", "O'Neil|+|a|+|b|+|1", "|+||+|"}));
    // An empty report name is stored as the server keeps empty texts.
    EXPECT_EQ(sql("select coalesce(app, '') from stat_result"), QString());
}

// After menuTransPos_Click, the three columns of two rows are saved as three lines, each a caption
// followed by its two cells, and the header records simpleprint 1 and rowcount 3.
TEST_F(HistoryReports, ATransposedTableIsStoredTransposed) {
    Table::FillSized(3, 2);
    p = newPreview(QStringLiteral("委托申请清单"));
    p->menuTransPos_Click();
    ASSERT_EQ(subSaveHistory(p), 0);
    // Rows are the print table's columns: the first (hidden identity) row
    // is column 1, then columns 2 and 3; a column per line plus the captions.
    EXPECT_EQ(details(QStringLiteral("0000000001")),
              (QStringList{"列1|+|1-1|+|2-1", "列2|+|1-2|+|2-2", "列3|+|1-3|+|2-3"}));
    EXPECT_EQ(sql("select simpleprint || '/' || rowcount from stat_result"), QStringLiteral("1/3"));
}

TEST_F(HistoryReports, AFailingDetailRowLeavesNothingAndNoOpenTransaction) {
    Table::FillSized(2, 4);
    p = newPreview(QStringLiteral("委托申请清单"));
    sql("create or replace procedure insert_stat_result_detl(p_result_no text, p_line_no numeric, p_row_text text) "
        "language plpgsql as $$ begin if p_line_no = 3 then raise exception 'detail refused'; end if; "
        "insert into stat_result_detl (result_no, line_no, row_text) values (p_result_no, p_line_no, p_row_text); "
        "end; $$");
    EXPECT_EQ(subSaveHistory(p), -1);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_NE(boxes->lastText(), QStringLiteral("保存完毕！"));
    EXPECT_EQ(sql("select count(*) from stat_result"), QStringLiteral("0"));
    EXPECT_EQ(sql("select count(*) from stat_result_detl"), QStringLiteral("0"));
    // The shared session is out of its transaction: what it writes now is
    // seen by others at once.
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into stat_result (result_no) values ('0000000007')")), 0);
    EXPECT_EQ(sql("select count(*) from stat_result"), QStringLiteral("1"));
    // Reloads the server script so that later tests get the real insert_stat_result_detl back.
    QFile f(TestSourceDir() + QStringLiteral("/server/82_history_reports.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    sql(QString::fromUtf8(f.readAll()));
}

// One workstation saving a page, run by the race below as a process of its own.
TEST(HistoryRaceWorkstation, DISABLED_SavesOnePage) {
    if (qEnvironmentVariableIsEmpty(kChildConn)) GTEST_SKIP() << "run by HistoryReports in a process of its own";
    ResetSharedState();
    MessageResponder boxes;
    OraSetAnswerBound(TestWaitMs(300000) / 1000);
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(kChildConn)), 0) << g_strErrDesc.toStdString();
    const QString name = qEnvironmentVariable(kChildName);
    // Five rows plus the caption line give the six detail lines the race expects of each report.
    Table::FillSized(3, 5);
    std::unique_ptr<frmFlexPrint> p(newPreview(name));
    // The parent counts stations by an application_name of history-race-% waiting on a lock, so
    // only this wait lets it release them together.
    ASSERT_EQ(RaceWaitAtBarrier(kBarrierKey, name), 0);
    const int result = subSaveHistory(p.get());
    // The parent looks for "RESULT 0 保存完毕！" in this line. Flushing before disconnecting puts the
    // line in the pipe before the process ends.
    std::printf("RESULT %d %s\n", result, boxes.texts().join(QLatin1Char('/')).toUtf8().constData());
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

TEST_F(HistoryReports, EightWorkstationsSavingAtOnceGetEightNumbers) {
    constexpr int kStations = 8;
    SelectResult r;
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock(%1)").arg(kBarrierKey), r), 0);
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 1; i <= kStations; ++i) {
        auto proc = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildConn), dbConnInfo());
        env.insert(QString::fromLatin1(kChildName), QStringLiteral("history-race-%1").arg(i));
        proc->setProcessEnvironment(env);
        // Starts this executable again with only the disabled station test selected.
        proc->start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=HistoryRaceWorkstation.*")});
        ASSERT_TRUE(WaitStarted(*proc));
        stations.push_back(std::move(proc));
    }
    int waiting = 0;
    // EXPECT rather than ASSERT on the count, so that the lock is still released and the stations
    // end even when fewer than eight arrived.
    PollFor(
        [&] {
            waiting = sql("select count(*) from pg_stat_activity where datname = current_database() and application_name like "
                          "'history-race-%' and wait_event_type = 'Lock'")
                          .toInt();
            return waiting == kStations;
        },
        TestWaitMs(2 * kLongWaitMs));
    EXPECT_EQ(waiting, kStations) << "not every workstation reached the barrier";
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock(%1)").arg(kBarrierKey), r), 0);
    for (auto& proc : stations) {
        EXPECT_TRUE(WaitFinished(*proc));
        const QString out = QString::fromUtf8(proc->readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("RESULT 0 保存完毕！"))) << out.toStdString()
                                                                    << proc->readAllStandardError().toStdString();
    }
    // Eight distinct numbers, eight distinct names and a highest of 0000000008 mean the stations
    // took exactly the numbers 1 to 8, one each.
    EXPECT_EQ(sql("select count(distinct result_no) || '/' || count(distinct app) from stat_result"),
              QStringLiteral("8/8"));
    // Each report whole: its own six detail rows.
    EXPECT_EQ(rows("select count(*) from stat_result_detl group by result_no"), QStringList(8, QStringLiteral("6")));
    EXPECT_EQ(sql("select max(result_no) from stat_result"), QStringLiteral("0000000008"));
}
