// Two desks at the same moment: returning the same copy, and handing on two
// copies of one title to the same queue. Each desk is a client process of
// its own (the client keeps one database session per process), released
// together from a barrier: an advisory lock the test holds while the desks
// line up behind it.
#include <cstdio>

#include "DeskFlowFixture.h"
#include "OraDatabase.h"
#include "racebarrier.h"
#include "testwait.h"

namespace {

constexpr int kBarrierKey = 4343;
const char* const kChildConn = "QUORIN_RETURN_RACE_CONN";
const char* const kChildBarcode = "QUORIN_RETURN_RACE_BARCODE";

}  // namespace

// One desk, run by the races below as a process of its own.
TEST(ReturnRaceDesk, DISABLED_ReturnsOneCopy) {
    if (qEnvironmentVariableIsEmpty(kChildConn)) GTEST_SKIP() << "run by DeskReturnRace in a process of its own";
    ResetSharedState();
    MessageResponder boxes;
    // The accessories question and the notes are answered OK.
    boxes.setHandler([](const MsgRecord&) { return kMsgOk; });
    TempProgramFolder home;
    OraSetAnswerBound(TestWaitMs(300000) / 1000);
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(kChildConn)), 0) << g_strErrDesc.toStdString();
    SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    ASSERT_EQ(BM_InitMarcIndexParams(), 0);
    g_strWorkerNo = QStringLiteral("D001");
    g_strComputerName = qEnvironmentVariable("QUORIN_RACE_NAME").toUpper();
    g_strLocation = QStringLiteral("QT01");
    g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {{QStringLiteral("01")}});
    g_varWorkLocation = MakeSelectResult(
        {"location", "location_name", "location_property", "short_loca_name", "lend_location", "ret_location",
         "fine_location"},
        {{QStringLiteral("SK01"), QStringLiteral("x"), QStringLiteral("01"), QString(), QStringLiteral("QT01"),
          QStringLiteral("QT01"), QString()}});
    ResetCommandRegistry();
    RegisterDeskWindows();
    frmConsign desk;
    desk.txtReturnBook->setText(qEnvironmentVariable(kChildBarcode));
    // Ready: wait at the barrier until the test lets every desk go.
    ASSERT_EQ(RaceWaitAtBarrier(kBarrierKey, qEnvironmentVariable("QUORIN_RACE_NAME")), 0) << g_strErrDesc.toStdString();
    const int result = desk.intReturnBook();
    std::printf("RESULT %d %s\n", result, boxes.texts().join(QLatin1Char('/')).toUtf8().constData());
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

class DeskReturnRace : public DeskFlowSuite {
protected:
    // One desk per barcode, released together; their outputs.
    QStringList race(const QStringList& barcodes) {
        QList<QProcessEnvironment> envs;
        for (const QString& barcode : barcodes) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kChildConn), dbConnInfo());
            env.insert(QString::fromLatin1(kChildBarcode), barcode);
            envs << env;
        }
        return RaceRun(dbConnInfo(), kBarrierKey, QStringLiteral("return-race-"), QStringLiteral("ReturnRaceDesk.*"),
                       envs);
    }
};

TEST_F(DeskReturnRace, TwoDesksReturningOneCopyRecordOneReturnAndOneFine) {
    // 18 days late: a fine of 1.8.
    addLoan("R1", "P2", "2026-01-2009:00:00", "2026-02-20");
    addArrival("R1", "P2", "3", "2026-01-25");
    const QStringList results = race({QStringLiteral("B2"), QStringLiteral("B2")});
    int returned = 0;
    for (const QString& r : results) {
        if (r.trimmed() == QLatin1String("0")) {
            ++returned;
        } else {
            // The other desk waited for the first and is told the copy is
            // no longer on loan (by its check, or by the procedure).
            EXPECT_TRUE(r.startsWith(QStringLiteral("-1 "))) << r.toStdString();
        }
    }
    EXPECT_EQ(returned, 1) << results.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(sql("select count(*) from lend_lst"), QStringLiteral("0"));
    EXPECT_EQ(rows("select ret_date || ' ' || excd_days from lend_hist"), QStringList{QStringLiteral("2026-03-1010:00:00 18")});
    EXPECT_EQ(rows("select fine_amt::text from exceed_fine_lst"), QStringList{QStringLiteral("1.8")});
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R1'"), QStringLiteral("1.8"));
    EXPECT_EQ(rows("select job_type || ' ' || volume from wkr_job_qty"), QStringList{QStringLiteral("402 1")});
    EXPECT_EQ(rows("select relegate_end_flag from relegate_arri_lst"), QStringList{QStringLiteral("4")});
}

TEST_F(DeskReturnRace, TwoCopiesHandedOnAtOnceServeTwoRequestersInQueueOrder) {
    sql("insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag, "
        "price) values ('P6', '0000000002', 'I247/2', 'B6', 'SK02', 'SK02', '41', '0', '20.00')");
    addLoan("R1", "P5", "2026-03-0109:00:00", "2026-04-01");
    addLoan("R2", "P6", "2026-03-0109:00:00", "2026-04-01");
    for (int i = 1; i <= 3; ++i) {
        const QString cert = QStringLiteral("Q%1").arg(i);
        sql(QStringLiteral("insert into reader (cert_id, redr_type_code, lend_grd, name, volt_flag, debt_flag, redr_flag) "
                           "values ('%1', '1', '1', '请求者', 0, 0, '1');"
                           "insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date) values "
                           "('K%1', '%1', '1', '2020-01-01', '2099-12-31')")
                .arg(cert));
        addRequest(cert, i, QStringLiteral("SK02"), QStringLiteral("2026-03-20"), QStringLiteral("0"),
                   QStringLiteral("I247/2"));
    }
    const QStringList results = race({QStringLiteral("B5"), QStringLiteral("B6")});
    for (const QString& r : results) EXPECT_EQ(r.trimmed().left(1), QStringLiteral("0")) << r.toStdString();
    // The first two requesters got one copy each; the third is first now.
    EXPECT_EQ(rows("select cert_id from lend_lst order by cert_id"), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2")}));
    EXPECT_EQ(rows("select cert_id || ' ' || relegate_end_flag from relegate_arri_lst where relegate_end_flag = '1' "
                   "order by cert_id"),
              (QStringList{QStringLiteral("Q1 1"), QStringLiteral("Q2 1")}));
    EXPECT_EQ(rows("select cert_id || ':' || relegate_no from relegate_lst"), QStringList{QStringLiteral("Q3:1")});
    EXPECT_EQ(rows("select book_lend_flag from item where prop_no in ('P5', 'P6')"),
              (QStringList{QStringLiteral("3"), QStringLiteral("3")}));
}
