/*
 * Tests the overdue-fine window frmLendFine through the FineSuite fixture. Each test seeds fines
 * and a reader debt, opens the window, then checks the grid, the amounts, which controls are
 * enabled and what the database holds. Opening leaves a transaction open that keeps the reader's
 * fine rows locked until cancel. The lock tests probe this from other connections, including a
 * race between two child processes of this same binary, synchronised through advisory locks. Later
 * groups cover recomputing fines by rule, row selection, the key and paste rules of the paid, bill
 * and points boxes, credit points on a timer, payment kinds, URL encoding and the frmSelPay
 * dialog. Globals such as g_dblReaderDebt and g_objOraDatabase are shared between the window and
 * the assertions.
 */
#include "FineFixture.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QSignalSpy>
#include <QScreen>
#include <QTest>

#include <functional>
#include <vector>

#include "OraDatabase.h"
#include "desktopkeys.h"
#include "desktoppaste.h"
#include "frmSelPay.h"
#include "testwait.h"

namespace {

// Joins the header row (row 0) from column 1 onward with '|'. Column 0 is skipped because it holds
// the row number and the star that marks a preselected row, as the gridRows strings below show.
QString headers(PlatformGrid* g) {
    QStringList h;
    for (int c = 1; c < g->Cols(); ++c) h << g->TextMatrix(0, c);
    return h.join(QLatin1Char('|'));
}

}  // namespace

// ------------------------------------------------------------------ opening

TEST_F(FineSuite, OpeningListsTheFinesPreselectsCollectableOnesAndTotals) {
    // Fines given only a number and an amount take the fixture's defaults, which appear in the
    // expected rows below: a ten-day delay priced at 0.10 a day.
    addFine({QStringLiteral("P1"), 4});
    addFine({QStringLiteral("P2"), 6, QStringLiteral("2026-02-03"), QStringLiteral("2026-02-20")});
    addFine({QStringLiteral("P3"), 3});  // SK02: QT01 may not collect it
    // 13 is 4 + 6 + 3, the sum of every fine, so the stored debt already agrees and opening leaves
    // g_dblReaderDebt at 13.
    setDebt(QStringLiteral("R01"), 13);
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(fine->windowTitle(), QStringLiteral("超期违约金处理 (甲：R01)"));
    EXPECT_EQ(headers(fine->spdFine),
              QStringLiteral("财产号|条码号|题名|借书日期|还书日期|超期时间|应交款额|馆藏地|应还日期|明细"));
    // Column 0 shows a star before the row number only for preselected rows. P3 is listed with
    // everything else but carries no star.
    EXPECT_EQ(gridRows(), (QStringList{
        QStringLiteral("★1|P1|B1|围城|2026-01-02|2026-02-11|10天|4.00|总馆书库|2026-02-01|10首期天 * 0.10"),
        QStringLiteral("★2|P2|B2|三体|2026-01-02|2026-02-20|10天|6.00|总馆书库|2026-02-03|10首期天 * 0.10"),
        QStringLiteral("|P3|B3|活着|2026-01-02|2026-02-11|10天|3.00|东区书库|2026-02-01|10首期天 * 0.10")}));
    EXPECT_TRUE(fine->spdFine->IsRowSelected(1));
    EXPECT_TRUE(fine->spdFine->IsRowSelected(2));
    EXPECT_FALSE(fine->spdFine->IsRowSelected(3));
    // Red text in column 5 marks the row this desk may not collect. A collectable row keeps the
    // default colour, which reads back as an invalid QColor.
    EXPECT_EQ(fine->spdFine->CellForeColor(3, 5), QColor(255, 0, 0));
    EXPECT_FALSE(fine->spdFine->CellForeColor(1, 5).isValid());
    EXPECT_EQ(fine->m_intCount, 2);
    // The total counts every row (4 + 6 + 3 = 13). The allowed amount counts only the two
    // preselected rows (4 + 6 = 10), and the paid box starts from it.
    EXPECT_EQ(fine->txtTotalFine->text(), QStringLiteral("13.00"));
    EXPECT_EQ(fine->txtAllowFine->text(), QStringLiteral("10.00"));
    EXPECT_EQ(fine->txtTrueFineExceed->text(), QStringLiteral("10.00"));
    EXPECT_EQ(fine->lblOB->text(), QStringLiteral("20.00"));
    // 300 is the reader's point balance as the fixture seeds it; the points tests further down
    // rely on the same 300.
    EXPECT_EQ(fine->lblCredit->text(), QStringLiteral("300"));
    EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)： 10.00"));
    EXPECT_EQ(fine->m_redr_cert_id, QStringLiteral("X-08"));
    EXPECT_TRUE(fine->cmdOK->isEnabled());
    EXPECT_TRUE(fine->cmdCancelExceed->isEnabled());
    EXPECT_FALSE(fine->txtTrueFineExceed->isReadOnly());
    EXPECT_TRUE(fine->cboFineType->isEnabled());
    // Three kinds without extra payment types; PaymentKindCreditIsChosenByTheCheckBox shows eight
    // once g_intExtraPayTypes is 1.
    EXPECT_EQ(fine->cboFineType->count(), 3);
    EXPECT_EQ(fine->cboFineType->currentText(), QStringLiteral("现金"));
    EXPECT_FALSE(fine->chkCard->isVisibleTo(fine));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 13);
    // The window's transaction stays open after a successful opening; the lock tests show it
    // holding the fine rows.
    EXPECT_TRUE(g_objOraDatabase->InTransaction());
}

TEST_F(FineSuite, RightsLockThePaidBoxAndThePaymentKind) {
    addFine({QStringLiteral("P1"), 4});
    setDebt(QStringLiteral("R01"), 4);
    // An empty set of rights makes the paid amount read-only and locks the payment kind.
    setRights({});
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(fine->txtTrueFineExceed->isReadOnly());
    EXPECT_FALSE(fine->cboFineType->isEnabled());
}

// With only an uncollectable fine, the total is 3 but nothing can be selected, so both the settle
// and the cancel-fine buttons stay disabled.
TEST_F(FineSuite, EveryRowRedLeavesNothingToPay) {
    addFine({QStringLiteral("P3"), 3});
    setDebt(QStringLiteral("R01"), 3);
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(fine->txtTotalFine->text(), QStringLiteral("3.00"));
    EXPECT_EQ(fine->txtAllowFine->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(fine->cmdOK->isEnabled());
    EXPECT_FALSE(fine->cmdCancelExceed->isEnabled());
}

// One case for parameter 9: the parameter's value, the fine amount, and the text the paid box must
// show after opening.
struct PaidCase {
    const char* para9;
    double fine;
    const char* paid;
};

// Combines the fine fixture with a PaidCase parameter, so every case starts from a fresh database.
class FinePaidBox : public FineSuite, public ::testing::WithParamInterface<PaidCase> {};

TEST_P(FinePaidBox, FollowsParameter9) {
    const PaidCase& c = GetParam();
    setSysPara(QStringLiteral("9"), QString::fromLatin1(c.para9));
    addFine({QStringLiteral("P1"), c.fine});
    setDebt(QStringLiteral("R01"), c.fine);
    // The window is loaded without the open() helper so the paid box can be pre-filled before
    // initShowForm runs; case "5" shows that this text survives.
    fine = qobject_cast<frmLendFine*>(LoadRegisteredWindow(QStringLiteral("frmLendFine"), nullptr));
    fine->txtTrueFineExceed->setText(QStringLiteral("7.77"));
    ASSERT_EQ(fine->initShowForm(), 0);
    EXPECT_EQ(fine->txtTrueFineExceed->text(), QString::fromLatin1(c.paid)) << c.para9 << " " << c.fine;
    EXPECT_DOUBLE_EQ(fine->m_dblTruePay, QString::fromLatin1(c.paid).toDouble());
    // The maximum payment is the fine plus 0.05 whatever parameter 9 says, for example 12.37 gives
    // 12.42.
    EXPECT_NEAR(fine->m_dblMaxPay, c.fine + 0.05, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinePaidBox,
                         ::testing::Values(PaidCase{"0", 0.96, "0.90"}, PaidCase{"1", 0.96, "0.90"},
                                           PaidCase{"2", 0.96, "1.00"}, PaidCase{"5", 0.96, "7.77"},
                                           PaidCase{"0", 12.37, "12.30"}, PaidCase{"1", 12.35, "12.30"},
                                           PaidCase{"2", 12.35, "12.40"}, PaidCase{"2", 12.37, "12.40"},
                                           PaidCase{"2", 12.34, "12.30"}, PaidCase{"5", 12.37, "7.77"}));

// The stored debt of 20 disagrees with the fines, which sum to 4 + 6 = 10. Opening corrects the
// debt inside the window's own transaction. Cancelling rolls the stored value back, but the global
// keeps 10.
TEST_F(FineSuite, DebtCorrectionStaysInTheWindowsTransactionAndGoesOnCancel) {
    addFine({QStringLiteral("P1"), 4});
    addFine({QStringLiteral("P2"), 6});
    setDebt(QStringLiteral("R01"), 20);
    ASSERT_EQ(open(), 0);
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 10);
    // Another desk still reads the old debt: nothing is committed yet.
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R01'"), QStringLiteral("20"));
    fine->cmdCancel->click();
    EXPECT_FALSE(g_objOraDatabase->InTransaction());
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R01'"), QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 10);
}

TEST_F(FineSuite, NoUnsettledFineCommitsDebtZeroAndShowsNoWindow) {
    // The ninth field names R02 here, where the hour-loan test below passes R01 in the same place,
    // so reader R01 is left without any unsettled fine.
    addFine({QStringLiteral("P1"), 4, QStringLiteral("2026-02-01"), QStringLiteral("2026-02-11"), QStringLiteral("D"),
             QStringLiteral("R1"), QString(), 1, QStringLiteral("R02")});
    setDebt(QStringLiteral("R01"), 5);
    // As the desk and the launcher do: the status is not looked at.
    QWidget* w = LoadRegisteredWindow(QStringLiteral("frmLendFine"), nullptr);
    fine = qobject_cast<frmLendFine*>(w);
    // CallWindowIntProc calls initShowForm by name, as the desk does. A result of -1 means the
    // debt was committed as 0 and there is nothing to show.
    EXPECT_EQ(CallWindowIntProc(w, "initShowForm"), -1);
    auto* dialog = qobject_cast<QDialog*>(w);
    // exec returns Rejected at once and a later show() leaves the dialog hidden, so a caller that
    // ignores the -1 still never sees the window.
    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
    dialog->show();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R01'"), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 0);
    EXPECT_FALSE(g_objOraDatabase->InTransaction());
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(FineSuite, FailedDebtCorrectionRollsBackAndShowsNoWindow) {
    addFine({QStringLiteral("P1"), 4});
    setDebt(QStringLiteral("R01"), 9);
    // The trigger raises an error on every update of debt_flag. The correction from 9 to 4
    // therefore fails during opening.
    sql("create or replace function refuse_debt() returns trigger language plpgsql as $$ begin "
        "raise exception 'debt refused'; end $$;"
        "create trigger refuse_debt before update of debt_flag on reader for each row execute function refuse_debt()");
    const int r = open();
    // The trigger is dropped straight after opening so the later sql() calls and other tests can
    // update the debt again.
    sql("drop trigger refuse_debt on reader");
    EXPECT_EQ(r, -1);
    // Exactly one message box reports the failed correction.
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_FALSE(g_objOraDatabase->InTransaction());
    EXPECT_FALSE(fine->IsPrepared());
    EXPECT_EQ(fine->exec(), QDialog::Rejected);
    // The fines are free for another desk at once.
    ExecSql(dbConnInfo(), QStringLiteral("select 1 from exceed_fine_lst where cert_id = 'R01' for update nowait"));
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R01'"), QStringLiteral("9"));
}

TEST_F(FineSuite, SecondHistoryRowOfALoanIsListedOnceAndRowsKeepTheirRecords) {
    // The first fine carries 3 in its eighth field while the second keeps the default, which turns
    // one loan into several history records.
    addFine({QStringLiteral("P1"), 4, QStringLiteral("2026-02-01"), QStringLiteral("2026-02-11"), QStringLiteral("D"),
             QStringLiteral("R1"), QStringLiteral("A"), 3});
    addFine({QStringLiteral("P2"), 6, QStringLiteral("2026-02-01"), QStringLiteral("2026-02-11"), QStringLiteral("D"),
             QStringLiteral("R1"), QStringLiteral("B")});
    setDebt(QStringLiteral("R01"), 10);
    ASSERT_EQ(open(), 0);
    // The history-anomaly message is shown twice, yet opening still returns 0.
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("读者借阅历史有异常，请联系管理员！"),
                                           QStringLiteral("读者借阅历史有异常，请联系管理员！")}));
    ASSERT_EQ(fine->spdFine->MaxRows(), 2);
    // The record set holds 4 records for 2 grid rows, so the grid row number cannot serve as a
    // record index. FineRecordOfRow maps each row to its record, and row 2 maps to record 5.
    EXPECT_EQ(fine->m_varFine.RecordCount(), 4);
    EXPECT_EQ(fine->m_varFine.text(kFinePropNo, fine->FineRecordOfRow(1)), QStringLiteral("P1"));
    EXPECT_EQ(fine->m_varFine.text(kFinePropNo, fine->FineRecordOfRow(2)), QStringLiteral("P2"));
    EXPECT_EQ(fine->FineRecordOfRow(2), 5);
    EXPECT_EQ(fine->txtTotalFine->text(), QStringLiteral("10.00"));
}

TEST_F(FineSuite, HourLoanShowsWholeDateTimesAndHours) {
    // Unit H marks an hour loan. The grid keeps the time part of each date and gives the delay in
    // hours ("2小时") rather than days.
    addFine({QStringLiteral("P1"), 2, QStringLiteral("2026-02-0112:00:00"), QStringLiteral("2026-02-0114:30:00"),
             QStringLiteral("H"), QStringLiteral("R2"), QStringLiteral("2首期小时 * 1.00"), 1, QStringLiteral("R01"),
             QStringLiteral("2026-02-0108:00:00"), 2});
    setDebt(QStringLiteral("R01"), 2);
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(gridRows(), QStringList{QStringLiteral("★1|P1|B1|围城|2026-02-0108:00:00|2026-02-0114:30:00|2小时|2.00|"
                                                     "总馆书库|2026-02-0112:00:00|2首期小时 * 1.00")});
}

// ------------------------------------------------------------------ locks

TEST_F(FineSuite, FineRowsStayLockedWhileTheWindowIsOpen) {
    addFine({QStringLiteral("P1"), 4});
    setDebt(QStringLiteral("R01"), 4);
    ASSERT_EQ(open(), 0);
    // The probe runs from a connection of its own. With nowait it fails at once instead of waiting
    // while the window holds the rows.
    const QString probe = QStringLiteral("select prop_no from exceed_fine_lst where cert_id = 'R01' for update nowait");
    // The third argument set to true lets a failed probe come back as an empty result instead of
    // being reported.
    EXPECT_TRUE(ExecSql(dbConnInfo(), probe, true).isEmpty());
    fine->cmdCancel->click();
    // After cancel the rows are free, and the same probe returns P1.
    EXPECT_EQ(ExecSql(dbConnInfo(), probe), QStringLiteral("P1"));
}

TEST_F(FineSuite, OpeningWhileAnotherDeskHoldsTheRowsReportsWaitsAndShowsNothing) {
    addFine({QStringLiteral("P1"), 4});
    setDebt(QStringLiteral("R01"), 4);
    // HeldRows keeps every fine row locked from another connection. shortLockWait shortens how
    // long the window waits for them.
    HeldRows other(dbConnInfo(), "select * from exceed_fine_lst for update");
    shortLockWait();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(open(), -1);
    const qint64 waited = t.elapsed();
    // The other connection is released as soon as the elapsed time is taken, before the remaining
    // checks.
    other.release();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该记录已经被锁定!")});
    // The wait must last at least 900 ms and end before AnswerBoundMs. That shows the window gave
    // up on the lock wait itself.
    EXPECT_GE(waited, 900) << "the window waits for the other desk";
    // Ended by the lock wait, not by the client's deadline for a silent
    // server (which would have said the connection was lost).
    EXPECT_LT(waited, g_objOraDatabase->AnswerBoundMs()) << "the wait is bounded";
    EXPECT_FALSE(fine->isVisible());
    EXPECT_FALSE(g_objOraDatabase->InTransaction());
}

namespace {

// These are advisory-lock keys shared by the race test and its child desks. The parent holds both;
// the barrier lets the children start together and the hold keeps the winning desk open.
constexpr int kFineBarrier = 4351;
constexpr int kFineHold = 4352;
// Names of the environment variables through which the parent passes each child its connection
// string and its application_name.
const char* const kFineChildConn = "QUORIN_FINE_RACE_CONN";
const char* const kFineChildName = "QUORIN_FINE_RACE_NAME";

}  // namespace

// One desk of the race below, as a process of its own: loads reader R01's
// fines when released; a desk that got them holds them until the test lets
// it cancel.
TEST(FineRaceDesk, DISABLED_LoadsTheIndebtedReader) {
    // The test only runs when the race test sets the connection variable. The DISABLED_ prefix
    // also keeps gtest from running it unless --gtest_also_run_disabled_tests is given.
    if (qEnvironmentVariableIsEmpty(kFineChildConn)) GTEST_SKIP() << "run by FineRace in a process of its own";
    ResetSharedState();
    MessageResponder boxes;
    TempProgramFolder home;
    // TestWaitMs returns milliseconds, while the answer bound is set in seconds, hence the
    // division by 1000.
    OraSetAnswerBound(TestWaitMs(300000) / 1000);
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(kFineChildConn)), 0) << g_strErrDesc.toStdString();
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    ASSERT_EQ(LoadWorkerLocations(-1), 0);
    g_strWorkerNo = QStringLiteral("ROOT");
    g_strLocation = QStringLiteral("QT01");
    g_strCurCertId = QStringLiteral("R01");
    g_dblReaderDebt = 10;
    frmLendFine f;
    // The application_name lets the parent find this session in pg_stat_activity through the
    // 'fine-race-%' pattern.
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set application_name = ") + LIB_SqlQuote(qEnvironmentVariable(kFineChildName))), 0);
    // The long lock_timeout keeps a row-lock wait in this child from ending on its own before the
    // parent lets go.
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '%1ms'").arg(TestWaitMs(300000))), 0);
    SelectResult r;
    // Taking the shared lock blocks while the parent holds the barrier key exclusively. Dropping
    // it at once means both children enter initShowForm together once the parent unlocks.
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock_shared(%1)").arg(kFineBarrier), r), 0);
    LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock_shared(%1)").arg(kFineBarrier), r);
    const int result = f.initShowForm();
    if (result == 0) {
        // Held open until the test lets go.
        SelectResult h;
        // This blocks until the parent releases the hold key, while the window's transaction keeps
        // the fines locked. Being transaction-level, the advisory lock ends with that transaction
        // on cancel.
        LIB_DB_SelectData(QStringLiteral("select pg_advisory_xact_lock_shared(%1)").arg(kFineHold), h);
        f.cmdCancel_Click();
    }
    // Prints the result code, the grid row count and any message texts joined by '/'. The parent
    // parses this RESULT line from standard output, so stdout is flushed before disconnecting.
    std::printf("RESULT %d %d %s\n", result, f.spdFine->MaxRows(), boxes.texts().join(QLatin1Char('/')).toUtf8().constData());
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

// The demo's 陈默 (C0040) at the demo desk QT01, on the demo database named
// by QUORIN_FINE_DEMO_CONN, the window shown on the display the process has
// (run under Xvfb with the xcb platform) and, when QUORIN_FINE_DEMO_SHOT names
// a file, the screen saved there: the QT01 and JY01 fines selected, the
// SK01 and QT02 ones red.
TEST(FineDemo, DISABLED_TheDemoReaderAtTheDemoDesk) {
    const QString conn = qEnvironmentVariable("QUORIN_FINE_DEMO_CONN");
    if (conn.isEmpty()) GTEST_SKIP() << "needs the demo database";
    ResetSharedState();
    MessageResponder boxes;
    TempProgramFolder home;
    ASSERT_EQ(ConnectClient(conn), 0) << g_strErrDesc.toStdString();
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    // The desk's own operation type, as the main window loads it at login.
    ASSERT_EQ(LoadWorkerLocations(3), 0);
    g_strWorkerNo = QStringLiteral("D001");
    g_strLocation = QStringLiteral("QT01");
    g_strCurCertId = QStringLiteral("R0040");
    g_dblReaderDebt = 7.7;
    ResetCommandRegistry();
    RegisterFinesWindows();
    auto* f = qobject_cast<frmLendFine*>(LoadRegisteredWindow(QStringLiteral("frmLendFine"), nullptr));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->initShowForm(), 0);
    f->show();
    ASSERT_TRUE(WaitExposed(f));
    QStringList selected, red;
    // Column 8 is the location column (馆藏地) when counting from column 0. Rows are grouped by
    // location as selected or red, and then sorted so the order of rows does not matter.
    for (int r = 1; r <= f->spdFine->MaxRows(); ++r) {
        const QString where = f->spdFine->TextMatrix(r, 8);
        if (f->spdFine->IsRowSelected(r)) selected << where;
        if (f->spdFine->CellForeColor(r, 1) == QColor(255, 0, 0)) red << where;
    }
    selected.sort();
    red.sort();
    EXPECT_EQ(selected, (QStringList{QStringLiteral("总馆借书处"), QStringLiteral("总馆取书处")}));
    EXPECT_EQ(red, (QStringList{QStringLiteral("东区取书处"), QStringLiteral("闭架书库")}));
    EXPECT_EQ(f->txtAllowFine->text(), QStringLiteral("4.70"));
    EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("7.70"));
    // The window must be at least 684 by 337 pixels (10260 / 15 and 5055 / 15 with integer
    // division).
    EXPECT_GE(f->width(), 10260 / 15);
    EXPECT_GE(f->height(), 5055 / 15);
    const QString shot = qEnvironmentVariable("QUORIN_FINE_DEMO_SHOT");
    if (!shot.isEmpty()) {
        EXPECT_TRUE(f->screen()->grabWindow(0).save(shot));
    }
    f->cmdCancel_Click();
    // Destroys any widget queued with deleteLater before the command registry is reset and the
    // connection is closed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetCommandRegistry();
    LIB_DB_Disconnect();
}

TEST_F(FineSuite, TwoDesksLoadingTheSameReaderOneGetsTheFinesTheOtherWaits) {
    addFine({QStringLiteral("P1"), 4});
    addFine({QStringLiteral("P2"), 6});
    setDebt(QStringLiteral("R01"), 10);
    SelectResult r;
    // The parent takes both keys exclusively before any child starts. Each child then blocks at
    // the barrier, and the winner later blocks on the hold.
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock(%1), pg_advisory_lock(%2)")
                                    .arg(kFineBarrier)
                                    .arg(kFineHold),
                                r),
              0);
    std::vector<std::unique_ptr<QProcess>> desks;
    for (int i = 1; i <= 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFineChildConn), dbConnInfo());
        env.insert(QString::fromLatin1(kFineChildName), QStringLiteral("fine-race-%1").arg(i));
        p->setProcessEnvironment(env);
        // Restarts this same test binary, filtered down to the disabled child test.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=FineRaceDesk.*")});
        ASSERT_TRUE(WaitStarted(*p));
        desks.push_back(std::move(p));
    }
    // Counts the child sessions waiting on any lock. Both waiting at the barrier proves that both
    // connected and got that far.
    auto waitingDesks = [this] {
        return sql(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and application_name like 'fine-race-%' "
                                  "and wait_event_type = 'Lock'"))
            .toInt();
    };
    PollFor([&] { return waitingDesks() == 2; }, TestWaitMs(2 * kLongWaitMs));
    ASSERT_EQ(waitingDesks(), 2) << "not every desk reached the barrier";
    // Releasing the barrier lets both children run initShowForm at the same moment.
    LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock(%1)").arg(kFineBarrier), r);
    // One desk holds the fines and waits to be let go; the other, refused at
    // once, waits for the fines.
    int rowWaiters = 0;
    // Afterwards exactly one child should wait on a row lock, which is any wait other than
    // advisory. Meanwhile the winner waits on the hold key, so two sessions still wait in all.
    PollFor([&] {
        rowWaiters = sql(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and application_name like 'fine-race-%' "
                                        "and wait_event_type = 'Lock' and wait_event <> 'advisory'"))
                         .toInt();
        return rowWaiters == 1 && waitingDesks() == 2;
    });
    EXPECT_EQ(rowWaiters, 1);
    // Releasing the hold lets the winner cancel and end its transaction.
    LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock(%1)").arg(kFineHold), r);
    QStringList results;
    for (auto& p : desks) {
        EXPECT_TRUE(WaitFinished(*p));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        const qsizetype at = out.indexOf(QStringLiteral("RESULT "));
        // The 7 skips the text "RESULT " and the rest of that line is kept. When no RESULT line
        // exists, the whole output is kept so a crashed child shows in the failure.
        results << (at < 0 ? out : out.mid(at + 7).section(QLatin1Char('\n'), 0, 0).trimmed());
    }
    results.sort();
    // After sorting, the loser reports -1 with no rows and the lock message. The winner reports 0
    // with two rows and no messages; trim drops its trailing space.
    EXPECT_EQ(results, (QStringList{QStringLiteral("-1 0 该记录已经被锁定!"), QStringLiteral("0 2")}));
    // Nothing was written by either.
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R01'"), QStringLiteral("10"));
}

// ------------------------------------------------------------------ recomputation

TEST_F(FineSuite, RecomputationPricesByTheRuleWritesChangesAndCommits) {
    // One fine per row: number, return date, stored amount, loan unit, rule number, and the amount
    // and remark expected in the table after recomputation.
    struct Row {
        const char* prop;
        const char* ret;
        double stored;
        const char* unit;
        const char* rule;
        const char* amount;
        const char* remark;
    };
    // Every row is due on the date given in the loop below. P5 came back 15 days late, so 10 days
    // at 0.10 plus 5 at 0.20 makes 2.00. P4 prices at 10 × 0.10 = 1.00, equal to what is stored,
    // so its remark stays.
    const Row cases[] = {
        {"P1", "2026-02-04", 9.99, "D", "R1", "0", ""},                       // 3 days late: inside the grace
        {"P2", "2026-02-05", 9.99, "D", "R1", "0.4", "4首期天 * 0.10"},          // the grace passed: every day counts
        {"P4", "2026-02-11", 1.00, "D", "R1", "1", "old"},                    // unchanged amount: remark kept
        {"P5", "2026-02-16", 9.99, "D", "R1", "2", "10首期天 * 0.10+5附加天 * 0.20"},
        {"P6", "2026-01-30", 9.99, "D", "R1", "0", ""},                       // back before the due date
        {"P7", "2026-02-16", 5.55, "D", "NONE", "5.55", "old"},               // no rule of its number: kept
        {"P3", "2026-02-0112:00:00", 3.00, "H", "R2", "3", "old"},             // an hour loan: kept
    };
    for (const Row& c : cases) {
        Fine f{QString::fromLatin1(c.prop), c.stored, QStringLiteral("2026-02-01"), QString::fromUtf8(c.ret),
               QString::fromLatin1(c.unit), QString::fromLatin1(c.rule), QStringLiteral("old")};
        addFine(f);
    }
    setDebt(QStringLiteral("R01"), 50.46);
    ASSERT_EQ(open(), 0);
    boxes->clear();
    // Double-clicking a data cell (row 3, column 2) recomputes straight away. Only the corner cell
    // asks first, as CornerCellAsksBeforeRecomputing shows.
    fine->spdFine_DblClick(3, 2);
    EXPECT_EQ(boxes->count(), 0) << "a data cell recomputes without a question";
    for (const Row& c : cases) {
        EXPECT_EQ(sql(QStringLiteral("select fine_amt::float8 || '|' || coalesce(remark, '') from exceed_fine_lst "
                                     "where prop_no = '%1'").arg(QString::fromLatin1(c.prop))),
                  QString::fromLatin1(c.amount) + QStringLiteral("|") + QString::fromUtf8(c.remark))
            << c.prop;
    }
    // The new total is 0 + 0.4 + 1 + 2 + 0 + 5.55 + 3 = 11.95. It is committed to the reader row
    // and copied into the global.
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R01'"), QStringLiteral("11.95"));
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 11.95);
    // Reloaded and locked again, with the preselection.
    EXPECT_EQ(fine->txtTotalFine->text(), QStringLiteral("11.95"));
    EXPECT_TRUE(g_objOraDatabase->InTransaction());
    // After the commit the window reloaded the list and opened a new transaction that locks the
    // rows again, so a nowait probe from outside fails.
    EXPECT_TRUE(ExecSql(dbConnInfo(), QStringLiteral("select 1 from exceed_fine_lst for update nowait"), true).isEmpty());
}

TEST_F(FineSuite, RecomputationAtAnEqualTotalLeavesTheReaderRowAlone) {
    // Ten days at 0.10 prices this fine at 1.00 again, so the total does not change and the reader
    // row must not be written.
    addFine({QStringLiteral("P1"), 1});
    setDebt(QStringLiteral("R01"), 1);
    ASSERT_EQ(open(), 0);
    // Another desk's change to the debt is not overwritten when nothing changed.
    sql("update reader set debt_flag = 99 where cert_id = 'R01'");
    fine->spdFine_DblClick(1, 1);
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R01'"), QStringLiteral("99"));
    EXPECT_EQ(sql("select remark from exceed_fine_lst where prop_no = 'P1'"), QStringLiteral("10首期天 * 0.10"));
}

// The list is read again after a recomputation has been committed. When
// that read fails (another session takes the reader table the moment the
// recomputation commits, and keeps it past the wait the window allows), the
// worker is told once that the fines were recomputed and that the list was
// not read again, never the bare database error; the new prices stay.
TEST_F(FineSuite, AReloadFailingAfterTheRecomputationIsToldWithIt) {
    // Returned four days after the due date, this fine reprices at 4 × 0.10 = 0.4.
    addFine({QStringLiteral("P2"), 9.99, QStringLiteral("2026-02-01"), QStringLiteral("2026-02-05"), QStringLiteral("D"),
             QStringLiteral("R1"), QStringLiteral("old")});
    setDebt(QStringLiteral("R01"), 9.99);
    ASSERT_EQ(open(), 0);
    // A 300 ms lock_timeout on the window's connection makes the reload after the commit give up
    // quickly.
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '300ms'")), 0);
    // The other session asks for the table now and waits behind the
    // window's transaction: it holds the table from the commit on.
    PGconn* other = PQconnectdb(dbConnInfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    PQclear(PQexec(other, "begin"));
    // PQsendQuery does not wait for the answer. The other session's exclusive request stays queued
    // behind the window's transaction while the test goes on.
    ASSERT_EQ(PQsendQuery(other, "lock table reader in access exclusive mode"), 1);
    // Continues only once pg_locks shows the exclusive request on reader queued and not yet
    // granted.
    ASSERT_TRUE(PollFor([&] {
        return sql("select count(*) from pg_locks where not granted and mode = 'AccessExclusiveLock' "
                   "and relation = 'reader'::regclass") == QLatin1String("1");
    })) << "the other session never queued";
    boxes->clear();
    fine->intRecomputeFines();
    while (PGresult* r = PQgetResult(other)) PQclear(r);
    PQclear(PQexec(other, "commit"));
    PQfinish(other);
    // Restores the usual lock timeout for the rest of the suite.
    LIB_DB_Execute(QStringLiteral("set lock_timeout = '%1ms'").arg(LongWaitMs()));
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("超期违约金已重新计算。欠款列表没有重新读出（该记录已经被锁定!）")});
    EXPECT_EQ(sql("select fine_amt::float8 || '|' || coalesce(remark, '') from exceed_fine_lst where prop_no = 'P2'"),
              QStringLiteral("0.4|4首期天 * 0.10"));
    // The new debt of 0.4 stays committed even though the reload failed, and no transaction is
    // left open.
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R01'"), QStringLiteral("0.4"));
    EXPECT_FALSE(g_objOraDatabase->InTransaction());
}

TEST_F(FineSuite, CornerCellAsksBeforeRecomputing) {
    addFine({QStringLiteral("P2"), 9.99, QStringLiteral("2026-02-01"), QStringLiteral("2026-02-05")});
    setDebt(QStringLiteral("R01"), 9.99);
    ASSERT_EQ(open(), 0);
    // An answer of 2 declines the question and leaves the amount at 9.99. An answer of 1 accepts
    // it and recomputes to 0.4.
    boxes->answer(2);
    fine->spdFine_DblClick(0, 0);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("是否按当前闭馆日及规则情况，\r\n重新计算读者超期违约金？")});
    EXPECT_EQ(sql("select fine_amt from exceed_fine_lst where prop_no = 'P2'"), QStringLiteral("9.99"));
    boxes->answer(1);
    fine->spdFine_DblClick(0, 0);
    EXPECT_EQ(sql("select fine_amt from exceed_fine_lst where prop_no = 'P2'"), QStringLiteral("0.4"));
}

// ------------------------------------------------------------------ selection

TEST_F(FineSuite, RedRowIsRefusedWithItsLocation) {
    addFine({QStringLiteral("P1"), 4});
    addFine({QStringLiteral("P3"), 3});
    setDebt(QStringLiteral("R01"), 7);
    ASSERT_EQ(open(), 0);
    // Clicking the red row is refused with a message naming its location and no beep. Its row
    // number gets no star, and the allowed amount stays 4.00.
    clickRow(2);
    EXPECT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("本地无权处理 东区书库 的超期违约金"));
    EXPECT_EQ(boxes->beeps(), 0);
    EXPECT_FALSE(fine->spdFine->IsRowSelected(2));
    EXPECT_EQ(fine->txtAllowFine->text(), QStringLiteral("4.00"));
    EXPECT_EQ(fine->spdFine->TextMatrix(2, 0), QStringLiteral("2"));
}

TEST_F(FineSuite, UnselectingEveryRowEmptiesTheAmounts) {
    addFine({QStringLiteral("P1"), 4});
    addFine({QStringLiteral("P2"), 6});
    setDebt(QStringLiteral("R01"), 10);
    ASSERT_EQ(open(), 0);
    // The typed 3.00 is overwritten by the new allowed amount as soon as the selection changes.
    fine->txtTrueFineExceed->setText(QStringLiteral("3.00"));
    clickRow(1);
    EXPECT_EQ(fine->txtAllowFine->text(), QStringLiteral("6.00"));
    EXPECT_EQ(fine->txtTrueFineExceed->text(), QStringLiteral("6.00")) << "the typed amount is replaced";
    EXPECT_EQ(fine->spdFine->TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(fine->spdFine->TextMatrix(2, 0), QStringLiteral("★2"));
    // With no row selected the amounts fall to 0.00, m_intCount to 0, and both buttons are
    // disabled.
    clickRow(2);
    EXPECT_EQ(fine->txtAllowFine->text(), QStringLiteral("0.00"));
    EXPECT_EQ(fine->txtTrueFineExceed->text(), QStringLiteral("0.00"));
    EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)： 0.00"));
    EXPECT_FALSE(fine->cmdOK->isEnabled());
    EXPECT_FALSE(fine->cmdCancelExceed->isEnabled());
    EXPECT_EQ(fine->m_intCount, 0);
}

TEST_F(FineSuite, ClickOnTheGridTurnsTheRowOver) {
    addFine({QStringLiteral("P1"), 4});
    addFine({QStringLiteral("P2"), 6});
    setDebt(QStringLiteral("R01"), 10);
    ASSERT_EQ(open(), 0);
    PlatformGrid* g = fine->spdFine;
    // Clicks the cell in model row 0, column 2; the assertions show it toggles grid row 1. A
    // second click on the same place turns the row back on.
    const QRect cell = g->visualRect(g->model()->index(0, 2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(g->IsRowSelected(1));
    EXPECT_TRUE(g->IsRowSelected(2));
    EXPECT_EQ(fine->txtAllowFine->text(), QStringLiteral("6.00"));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(g->IsRowSelected(1));
    EXPECT_EQ(fine->txtAllowFine->text(), QStringLiteral("10.00"));
}

TEST_F(FineSuite, PayableBelowOneJiaoEnablesSettlingOnlyAtOpening) {
    // 0.05 is below one jiao (0.10). Settling is enabled only by opening: after the row is turned
    // off and on again, 0.05 leaves the settle button disabled while cancel-fine stays enabled.
    addFine({QStringLiteral("P1"), 0.05});
    setDebt(QStringLiteral("R01"), 0.05);
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(fine->cmdOK->isEnabled());
    clickRow(1);
    clickRow(1);
    EXPECT_EQ(fine->txtAllowFine->text(), QStringLiteral("0.05"));
    EXPECT_FALSE(fine->cmdOK->isEnabled());
    EXPECT_TRUE(fine->cmdCancelExceed->isEnabled());
}

TEST_F(FineSuite, PaidBoxTakesOnlyAmounts) {
    addFine({QStringLiteral("P1"), 4});
    setDebt(QStringLiteral("R01"), 4);
    ASSERT_EQ(open(), 0);
    struct Key {
        const char* text;
        char key;
        bool passes;
    };
    // Each key is tried with the caret at the end of the text. At most four digits go before the
    // point and two after it, one point is allowed, and letters and minus are refused. Backspace
    // (8) always passes, even at "1234.56".
    const Key keys[] = {{"12", '3', true},    {"1234", '5', false}, {"12.3", '4', true}, {"12.34", '5', false},
                        {"12", '.', true},    {"1.2", '.', false},  {"12", 'a', false},  {"12", '-', false},
                        {"1234.56", 8, true}};
    for (const Key& k : keys) {
        fine->txtTrueFineExceed->setText(QString::fromLatin1(k.text));
        fine->txtTrueFineExceed->setCursorPosition(fine->txtTrueFineExceed->text().size());
        EXPECT_EQ(fine->txtTrueFineExceed_KeyPress(k.key) != 0, k.passes) << k.text << " " << k.key;
    }
    // An empty, alphabetic or negative amount fails LostFocus and shows the input-error message
    // once.
    for (const char* bad : {"", "abc", "-1"}) {
        boxes->clear();
        fine->txtTrueFineExceed->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(fine->txtTrueFineExceed_LostFocus()) << bad;
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("实交款额输入错误!")});
    }
    fine->txtTrueFineExceed->setText(QStringLiteral("3.5"));
    EXPECT_TRUE(fine->txtTrueFineExceed_LostFocus());
    EXPECT_DOUBLE_EQ(fine->m_dblTruePay, 3.5);
    // The label repeats the text as typed, "3.5", rather than a two-decimal form.
    EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)： 3.5"));
}

TEST_F(FineSuite, BillNumberHoldsEightyBytes) {
    addFine({QStringLiteral("P1"), 4});
    setDebt(QStringLiteral("R01"), 4);
    ASSERT_EQ(open(), 0);
    // In the byte count the box uses, each of these characters takes two bytes, so forty of them
    // fill the 80-byte limit; the paste test counts 41 as 82 bytes.
    const QString forty = QString(40, QChar(0x7968));  // 票
    fine->txtBillNo->setText(forty);
    EXPECT_EQ(fine->txtBillNo->text(), forty);
    // A 41st character would go over 80 bytes, so the whole new text is refused and the box keeps
    // its forty characters.
    fine->txtBillNo->setText(forty + QStringLiteral("号"));
    EXPECT_EQ(fine->txtBillNo->text(), forty);
    fine->txtBillNo->setText(QString(80, QLatin1Char('A')));
    // With 80 bytes already in the box, a printable key returns 0 (refused) while Backspace still
    // passes; at 79 bytes the key is returned unchanged.
    EXPECT_EQ(fine->txtBillNo_KeyPress('B'), 0);
    EXPECT_EQ(fine->txtBillNo_KeyPress(8), 8);
    fine->txtBillNo->setText(QString(79, QLatin1Char('A')));
    EXPECT_EQ(fine->txtBillNo_KeyPress('B'), 'B');
}


TEST_F(FineSuite, PaidBoxTakesDeleteAndTabAndTheAmountToPayFollows) {
    addFine({QStringLiteral("P1"), 4});
    addFine({QStringLiteral("P2"), 6});
    setDebt(QStringLiteral("R01"), 10);
    ASSERT_EQ(open(), 0);
    // Makes the window active so the desktop key events reach its widgets.
    ASSERT_TRUE(ActivateForKeys(fine));
    QLineEdit* paid = fine->txtTrueFineExceed;
    paid->setFocus();
    ASSERT_EQ(paid->text(), QStringLiteral("10.00"));
    // Home then Right puts the caret after the "1", so Delete removes the first "0" of "10.00".
    PressDesktopKey(paid, Qt::Key_Home);
    PressDesktopKey(paid, Qt::Key_Right);
    PressDesktopKey(paid, Qt::Key_Delete);
    EXPECT_EQ(paid->text(), QStringLiteral("1.00")) << "Delete takes the character after the caret";
    EXPECT_EQ(paid->cursorPosition(), 1);
    TypeDesktopText(paid, QStringLiteral("a-"));
    EXPECT_EQ(paid->text(), QStringLiteral("1.00")) << "typed characters still meet the mask";
    // Leaving the box with Tab commits it: the label and m_dblTruePay follow the new 1.00.
    PressDesktopKey(paid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), fine->cboFineType);
    EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)： 1.00"));
    EXPECT_DOUBLE_EQ(fine->m_dblTruePay, 1);
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    PressDesktopKey(fine->cboFineType, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), paid);
    // Emptied by keys alone, the box is checked as the worker leaves it.
    PressDesktopKey(paid, Qt::Key_A, Qt::ControlModifier);
    PressDesktopKey(paid, Qt::Key_Delete);
    EXPECT_EQ(paid->text(), QString());
    // Tab out of an empty box shows the error and keeps the focus there. The label keeps the last
    // good amount.
    PressDesktopKey(paid, Qt::Key_Tab);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("实交款额输入错误!")});
    EXPECT_EQ(QApplication::focusWidget(), paid) << "back to the box to put it right";
    EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)： 1.00"));
    // Put right by keys: the amount follows when the focus leaves backwards.
    TypeDesktopText(paid, QStringLiteral("7.5"));
    // Shift+Tab into the allowed-amount box commits the paid box just as Tab does.
    PressDesktopKey(paid, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), fine->txtAllowFine);
    EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)： 7.5"));
    EXPECT_DOUBLE_EQ(fine->m_dblTruePay, 7.5);
}

TEST_F(FineSuite, EveryBoxWithAKeyRuleAnswersTheDesktopKeys) {
    // A rate of -100 turns the points controls on for this test.
    setCreditRate(-100);
    addFine({QStringLiteral("P1"), 4});
    setDebt(QStringLiteral("R01"), 4);
    ASSERT_EQ(open(), 0);
    ASSERT_TRUE(ActivateForKeys(fine));
    fine->chkCredit->click();
    ASSERT_TRUE(fine->txtCredit->isEnabled());
    fine->tmrCredit->stop();  // its ticks rewrite the points box between the keys
    // Each entry pairs a starting text with characters the box must refuse and characters it must
    // take. For example, "12.5" refuses 'a', '.' and '-' but takes '6'. An empty list means no
    // fault was found.
    EXPECT_EQ(DesktopKeyFaults({
                  {fine->txtTrueFineExceed, QStringLiteral("12.5"), QStringLiteral("a.-"), QStringLiteral("6")},
                  {fine->txtTrueFineExceed, QStringLiteral("1234.56"), QStringLiteral("7."), QString()},
                  {fine->txtBillNo, QString(80, QLatin1Char('A')), QStringLiteral("B"), QString()},
                  {fine->txtBillNo, QStringLiteral("FP-01"), QString(), QStringLiteral("x")},
                  {fine->txtCredit, QStringLiteral("12"), QStringLiteral(".a"), QStringLiteral("3")},
                  {fine->txtCredit, QStringLiteral("1234"), QStringLiteral("5"), QString()},
              }),
              QStringList());
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
}

TEST_F(FineSuite, PointsBoxTakesDeleteAndTabAndTheAmountToPayFollows) {
    setCreditRate(-100);
    addFine({QStringLiteral("P1"), 1});
    setDebt(QStringLiteral("R01"), 1);
    ASSERT_EQ(open(), 0);
    ASSERT_TRUE(ActivateForKeys(fine));
    fine->chkCredit->click();
    QLineEdit* points = fine->txtCredit;
    ASSERT_EQ(QApplication::focusWidget(), points);
    // What the window shows once its ticks have seen the box.
    auto shownAfterTicks = [this](const QString& expected) {
        // Waits for the timer to write the expected label, then returns the actual text so a
        // timeout shows what was displayed instead.
        WaitFor([&] { return fine->lblPrint->text() == expected; });
        return fine->lblPrint->text();
    };
    // At a rate of 100 points per jiao, 50 points are worth 0.05, so 1.00 becomes 0.95 to pay.
    TypeDesktopText(points, QStringLiteral("50"));
    EXPECT_EQ(shownAfterTicks(QStringLiteral("本次实际支付(元)：0.95")), QStringLiteral("本次实际支付(元)：0.95"));
    PressDesktopKey(points, Qt::Key_Home);
    // Home then Delete removes the 5 of "50" and leaves "0", which offsets nothing, so the amount
    // goes back to 1.00.
    PressDesktopKey(points, Qt::Key_Delete);
    EXPECT_EQ(points->text(), QStringLiteral("0"));
    EXPECT_EQ(shownAfterTicks(QStringLiteral("本次实际支付(元)：1.00")), QStringLiteral("本次实际支付(元)：1.00"));
    PressDesktopKey(points, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), points);
    // Tab takes the focus out of the points box but keeps it inside the fine window.
    EXPECT_EQ(QApplication::focusWidget()->window(), fine.data());
}

TEST_F(FineSuite, PastedBillNumbersAndPointsMeetTheKeysRules) {
    setCreditRate(-100);
    addFine({QStringLiteral("P1"), 4});
    setDebt(QStringLiteral("R01"), 4);
    ASSERT_EQ(open(), 0);
    ASSERT_TRUE(ActivateForKeys(fine));
    fine->chkCredit->click();
    ASSERT_TRUE(fine->txtCredit->isEnabled());
    fine->tmrCredit->stop();  // the points box as the paste leaves it
    const QString a79(79, QLatin1Char('A'));
    const QString fortyOne(41, QChar(0x7968));  // 票: 82 bytes
    // Each entry gives a box, its starting text, the pasted text and the text that must result.
    // "1" plus "200" fits the four-digit limit as "1200", while " 50\n" is trimmed to "50".
    EXPECT_EQ(DesktopPasteFaults({
                  // The bill number: 80 characters and 80 bytes at most; the
                  // paste that would go over is refused whole, so the cut after
                  // the change never takes the end of what the worker had.
                  {fine->txtBillNo, a79, QStringLiteral("BC"), a79},
                  {fine->txtBillNo, QString(), fortyOne, QString()},
                  {fine->txtBillNo, a79, QStringLiteral("B"), a79 + QStringLiteral("B")},
                  {fine->txtBillNo, QStringLiteral("FP"), QStringLiteral("-01"), QStringLiteral("FP-01")},
                  {fine->txtBillNo, QString(), QString(40, QChar(0x7968)), QString(40, QChar(0x7968))},
                  // The points: digits, four at most.
                  {fine->txtCredit, QStringLiteral("12"), QStringLiteral("3.5"), QStringLiteral("12")},
                  {fine->txtCredit, QString(), QStringLiteral("1e1"), QString()},
                  {fine->txtCredit, QString(), QStringLiteral("-50"), QString()},
                  {fine->txtCredit, QStringLiteral("12"), QStringLiteral("345"), QStringLiteral("12")},
                  {fine->txtCredit, QStringLiteral("1"), QStringLiteral("200"), QStringLiteral("1200")},
                  {fine->txtCredit, QString(), QStringLiteral(" 50\n"), QStringLiteral("50")},
              }),
              QStringList());
    boxes->clear();
    fine->txtCredit->setFocus();
    fine->txtCredit->setText(QStringLiteral("12"));
    QGuiApplication::clipboard()->setText(QStringLiteral("3.5"));
    // A real Ctrl+V of text the box refuses shows one message naming the pasted text and the box,
    // and leaves "12" unchanged.
    PressDesktopKey(fine->txtCredit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("粘贴的“3.5”不能放入“抵扣积分”：只能输入不超过4位的数字。")});
    EXPECT_EQ(fine->txtCredit->text(), QStringLiteral("12"));
}

TEST_F(FineSuite, PointsBoxKeepsTheWorkersEditWhileItsTimerRuns) {
    setCreditRate(-100);
    addFine({QStringLiteral("P1"), 4});
    // With 100 points per jiao, every later amount is 4.00 minus points / 1000.
    setDebt(QStringLiteral("R01"), 4);  // the reader has 300 points
    ASSERT_EQ(open(), 0);
    ASSERT_TRUE(ActivateForKeys(fine));
    fine->chkCredit->click();
    QLineEdit* points = fine->txtCredit;
    ASSERT_EQ(QApplication::focusWidget(), points);
    ASSERT_TRUE(fine->tmrCredit->isActive());
    // The timer's ticks after a step: the spy counts a tick once the
    // window's own handler has run it.
    QSignalSpy ticks(fine->tmrCredit, &QTimer::timeout);
    // Waits until the spy has seen two more ticks than it had before the step, so the assertions
    // see what the window's handler made of the keys.
    auto ticksPass = [&] {
        const qsizetype seen = ticks.count();
        return WaitFor([&] { return ticks.count() >= seen + 2; });
    };
    auto shows = [&](const char* amount) { return QStringLiteral("本次实际支付(元)：") + QLatin1String(amount); };
    struct Step {
        const char* what;
        std::function<void()> keys;
        const char* text;
        int caret;
        const char* toPay;
    };
    // Traced values: 120 points gives 4.00 - 0.12 = 3.88, and 250 gives 3.75. Typing "0" before
    // "7" is written back as "7" with the caret at 0. Typing "00" after "7" asks for 700, which is
    // cut to the reader's 300 and leaves 3.70.
    const Step steps[] = {
        // The "0" the ticking put in stays selected: typing replaces it.
        {"ticked", [] {}, "0", 1, "4.00"},
        {"120 typed over it", [&] { TypeDesktopText(points, QStringLiteral("120")); }, "120", 3, "3.88"},
        {"Home, Delete",
         [&] {
             PressDesktopKey(points, Qt::Key_Home);
             PressDesktopKey(points, Qt::Key_Delete);
         },
         "20", 0, "3.98"},
        {"5 typed in the middle",
         [&] {
             PressDesktopKey(points, Qt::Key_Right);
             TypeDesktopText(points, QStringLiteral("5"));
         },
         "250", 2, "3.75"},
        {"emptied by Backspace: counts as none and stays empty",
         [&] {
             PressDesktopKey(points, Qt::Key_End);
             for (int i = 0; i < 3; ++i) PressDesktopKey(points, Qt::Key_Backspace);
         },
         "", 0, "4.00"},
        {"7 typed into the empty box", [&] { TypeDesktopText(points, QStringLiteral("7")); }, "7", 1, "3.99"},
        // What the ticks are for still happens, the caret kept before what
        // followed it.
        {"a leading 0 typed: the number is written plain",
         [&] {
             PressDesktopKey(points, Qt::Key_Home);
             TypeDesktopText(points, QStringLiteral("0"));
         },
         "7", 0, "3.99"},
        {"more than the reader has: cut to the 300 points",
         [&] {
             PressDesktopKey(points, Qt::Key_End);
             TypeDesktopText(points, QStringLiteral("00"));
         },
         "300", 3, "3.70"},
    };
    for (const Step& step : steps) {
        step.keys();
        ASSERT_TRUE(ticksPass()) << step.what;
        EXPECT_EQ(points->text(), QString::fromLatin1(step.text)) << step.what;
        EXPECT_EQ(points->cursorPosition(), step.caret) << step.what;
        EXPECT_EQ(fine->lblPrint->text(), shows(step.toPay)) << step.what;
        // Only the first step checks that the "0" put in by the ticks is selected, so that typing
        // replaces it.
        if (QByteArray(step.what) == "ticked") {
            EXPECT_EQ(points->selectedText(), QStringLiteral("0")) << step.what;
        }
    }
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    // A selection stays while the timer runs, so typing replaces it.
    PressDesktopKey(points, Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_TRUE(ticksPass());
    EXPECT_EQ(points->selectedText(), QStringLiteral("300"));
    TypeDesktopText(points, QStringLiteral("90"));
    ASSERT_TRUE(ticksPass());
    EXPECT_EQ(points->text(), QStringLiteral("90"));
    // 90 points are worth 0.09, so 3.91 remains to pay.
    EXPECT_EQ(fine->lblPrint->text(), shows("3.91"));
}

// ------------------------------------------------------------------ payment kinds and credit points

TEST_F(FineSuite, CreditPointsOffsetPartOfTheAmount) {
    // Parameter 50 set to "1" enables the credit rule. Its rate of -100 appears in the check box
    // as 100 points per jiao.
    setSysPara(QStringLiteral("50"), QStringLiteral("1"));
    g_varCreditRule = MakeSelectResult(
        {QStringLiteral("credit_code"), QStringLiteral("credit_name"), QStringLiteral("credit_type"),
         QStringLiteral("credit_num"), QStringLiteral("credit_flag")},
        {{QStringLiteral("900001"), QStringLiteral("借书"), QStringLiteral("1"), 5, QStringLiteral("1")},
         {QStringLiteral("900002"), QStringLiteral("抵扣"), QStringLiteral("2"), -100, QStringLiteral("1")}});
    addFine({QStringLiteral("P1"), 1});
    setDebt(QStringLiteral("R01"), 1);
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(fine->m_lngCreditRate, -100);
    EXPECT_TRUE(fine->chkCredit->isVisibleTo(fine));
    EXPECT_EQ(fine->chkCredit->text(), QStringLiteral("积分抵扣(100积分/角)"));
    EXPECT_EQ(fine->txtCredit->text(), QStringLiteral("0"));
    fine->chkCredit->setChecked(true);
    fine->chkCredit_Click();
    EXPECT_TRUE(fine->tmrCredit->isActive());
    EXPECT_TRUE(fine->txtCredit->isEnabled());
    struct Step {
        const char* typed;
        const char* points;
        const char* worth;
        const char* pay;
    };
    // 50 points offset 0.05 and leave 0.95 to pay. Typing 400 is cut to the reader's 300, which
    // are worth 0.30 and leave 0.70.
    const Step steps[] = {{"50", "50", "0.05", "0.95"}, {"400", "300", "0.30", "0.70"}};
    for (const Step& s : steps) {
        fine->txtCredit->setText(QString::fromLatin1(s.typed));
        fine->tmrCredit_Timer();
        EXPECT_EQ(fine->txtCredit->text(), QString::fromLatin1(s.points));
        EXPECT_EQ(fine->lblRemark->text(), QString::fromLatin1(s.worth));
        EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)：") + QString::fromLatin1(s.pay));
    }
    // More worth than the amount: refused, the points box back to 0.
    fine->lblCredit->setText(QStringLiteral("2000"));
    fine->txtCredit->setText(QStringLiteral("1500"));
    fine->tmrCredit_Timer();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("超过所需抵扣金额,请重新输入"));
    EXPECT_EQ(fine->txtCredit->text(), QStringLiteral("0"));
    // Unticked: the amount back as it was.
    fine->chkCredit->setChecked(false);
    fine->chkCredit_Click();
    EXPECT_FALSE(fine->tmrCredit->isActive());
    EXPECT_EQ(fine->txtTrueFineExceed->text(), QStringLiteral("1.00"));
    EXPECT_EQ(fine->lblRemark->text(), QStringLiteral("0"));
    EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)： 1.00"));
}

TEST_F(FineSuite, CreditControlsStayHiddenWithoutARate) {
    addFine({QStringLiteral("P1"), 1});
    setDebt(QStringLiteral("R01"), 1);
    // With parameter 50 left at 0 the rate is 0 and the check box stays hidden.
    ASSERT_EQ(open(), 0);  // parameter 50 is 0
    EXPECT_EQ(fine->m_lngCreditRate, 0);
    EXPECT_FALSE(fine->chkCredit->isVisibleTo(fine));
    fine->cmdCancel->click();
    setSysPara(QStringLiteral("50"), QStringLiteral("1"));
    // With the parameter on but no credit rules loaded, the rate is kNoCreditRate. The box stays
    // hidden even though its text shows that value.
    ASSERT_EQ(open(), 0);  // the credit kinds are empty
    EXPECT_EQ(fine->m_lngCreditRate, kNoCreditRate);
    EXPECT_FALSE(fine->chkCredit->isVisibleTo(fine));
    EXPECT_EQ(fine->chkCredit->text(), QStringLiteral("积分抵扣(99999999积分/角)"));
}

TEST_F(FineSuite, TooFewPointsUntickTheBox) {
    setSysPara(QStringLiteral("50"), QStringLiteral("1"));
    g_varCreditRule = MakeSelectResult(
        {QStringLiteral("credit_code"), QStringLiteral("credit_name"), QStringLiteral("credit_type"),
         QStringLiteral("credit_num"), QStringLiteral("credit_flag")},
        {{QStringLiteral("900002"), QStringLiteral("抵扣"), QStringLiteral("2"), -500, QStringLiteral("1")}});
    addFine({QStringLiteral("P1"), 1});
    setDebt(QStringLiteral("R01"), 1);
    ASSERT_EQ(open(), 0);
    fine->chkCredit->setChecked(true);
    fine->chkCredit_Click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("积分不足"));
    EXPECT_FALSE(fine->chkCredit->isChecked());
    EXPECT_FALSE(fine->txtCredit->isEnabled());
    EXPECT_FALSE(fine->tmrCredit->isActive());
}

TEST_F(FineSuite, CreditRateLookup) {
    const QStringList fields{QStringLiteral("credit_code"), QStringLiteral("credit_name"), QStringLiteral("credit_type"),
                             QStringLiteral("credit_num"), QStringLiteral("credit_flag")};
    // GetCreditRate returns kNoCreditRate when no rule matches, when the rule's flag is not "1",
    // or when its number is 0.
    EXPECT_EQ(GetCreditRate(kCreditRateCode), kNoCreditRate);
    g_varCreditRule = MakeSelectResult(fields, {{QStringLiteral("900002"), QString(), QString(), -100, QStringLiteral("0")}});
    EXPECT_EQ(GetCreditRate(kCreditRateCode), kNoCreditRate) << "not in use";
    g_varCreditRule = MakeSelectResult(fields, {{QStringLiteral("900002"), QString(), QString(), 0, QStringLiteral("1")}});
    EXPECT_EQ(GetCreditRate(kCreditRateCode), kNoCreditRate) << "a rate of 0 is no rate";
    // Only rows with the requested code count, and the first of them wins: 20, not 30, and the 7
    // under another code is ignored.
    g_varCreditRule = MakeSelectResult(fields, {{QStringLiteral("900001"), QString(), QString(), 7, QStringLiteral("1")},
                                                {QStringLiteral("900002"), QString(), QString(), 20, QStringLiteral("1")},
                                                {QStringLiteral("900002"), QString(), QString(), 30, QStringLiteral("1")}});
    EXPECT_EQ(GetCreditRate(kCreditRateCode), 20);
    EXPECT_EQ(GetCreditRate(QStringLiteral("900009")), kNoCreditRate);
}

TEST_F(FineSuite, CreditBookingAddsPointsAndSwallowsItsOwnFailure) {
    // Booking -50 points brings the reader's 300 down to 250 and writes one detail row. The
    // responsible worker W07 comes from the fixture.
    EXPECT_EQ(AddRedrCredit(QStringLiteral("R01"), kCreditRateCode, -50, QStringLiteral("积分抵扣超期违约金0.05"),
                            QStringLiteral("2026-03-0209:30:00")),
              0);
    EXPECT_EQ(sql("select credit_num from reader where cert_id = 'R01'"), QStringLiteral("250"));
    EXPECT_EQ(rows("select cert_id, credit_code, credit_num, credit_cont, credit_date, resp_wkr from reader_credit_detl"),
              QStringList{QStringLiteral("R01|900002|-50|积分抵扣超期违约金0.05|2026-03-0209:30:00|W07")});
    // A booking the server cannot store leaves the caller's transaction usable.
    LIB_DB_BeginTrans();
    // The non-numeric amount 'many' cannot be stored, yet the call still returns 0. The update and
    // commit after it succeed and no second detail row appears.
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("XT_reader_credit 'R01','900002','many','x','2026-03-0209:30:00','W07'")), 0);
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("update reader set obligate = 21 where cert_id = 'R01'")), 0);
    EXPECT_EQ(LIB_DB_CommitTrans(), 0);
    EXPECT_EQ(sql("select obligate from reader where cert_id = 'R01'"), QStringLiteral("21"));
    EXPECT_EQ(sql("select count(*) from reader_credit_detl"), QStringLiteral("1"));
}

TEST_F(FineSuite, PaymentKindCreditIsChosenByTheCheckBox) {
    // One extra payment type raises the kinds from three to eight.
    g_intExtraPayTypes = 1;
    addFine({QStringLiteral("P1"), 1});
    setDebt(QStringLiteral("R01"), 1);
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(fine->cboFineType->count(), 8);
    // Choosing index 3 by hand is refused with a message pointing to the points check box, and the
    // choice returns to index 0.
    fine->cboFineType->setCurrentIndex(3);
    fine->cboFineType_Click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("请直接勾选左下角积分抵扣处理!"));
    EXPECT_EQ(fine->cboFineType->currentIndex(), 0);
    // The campus-card QR box shows only with its switches on and card chosen.
    g_strCardPayUrl = QStringLiteral("https://pay.example/qr");
    g_intCardQr = 1;
    fine->cboFineType->setCurrentIndex(1);
    fine->cboFineType_Click();
    EXPECT_TRUE(fine->chkCard->isVisibleTo(fine));
}

// One encoding case: UTF-16 input and the expected encoded ASCII.
struct EncodeCase {
    const char16_t* text;
    const char* encoded;
};

class UrlEncode : public ::testing::TestWithParam<EncodeCase> {};

// ASCII passes through untouched, '=' and '&' included. Every other character becomes its UTF-8
// bytes as uppercase %XX, and a surrogate pair becomes one four-byte sequence (x%F0%9F%98%80y).
TEST_P(UrlEncode, KeepsAsciiAndEncodesTheRestAsUtf8) {
    EXPECT_EQ(UrlEncodeUtf8(QString::fromUtf16(GetParam().text)), QString::fromLatin1(GetParam().encoded));
}

INSTANTIATE_TEST_SUITE_P(Cases, UrlEncode,
                         ::testing::Values(EncodeCase{u"a=1&b=", "a=1&b="}, EncodeCase{u"\u6C49", "%E6%B1%89"},
                                           EncodeCase{u"\u00E9", "%C3%A9"}, EncodeCase{u"", ""},
                                           EncodeCase{u"x\U0001F600y", "x%F0%9F%98%80y"},
                                           EncodeCase{u"\u00FF\u0800", "%C3%BF%E0%A0%80"}));

// OK starts disabled and only an option enables it; Exit leaves m_sel at -1. Options exclude each
// other, OK records the checked index, and Form_Load resets m_sel to -1.
TEST(SelPay, CancelRightAfterLoadingChoosesNothing) {
    MessageResponder boxes;
    frmSelPay d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("请选择罚款方式"));
    EXPECT_FALSE(d.cmdOK->isEnabled());
    d.cmdExit->click();
    EXPECT_EQ(d.m_sel, -1);
    d.optPay[1]->click();
    EXPECT_TRUE(d.cmdOK->isEnabled());
    EXPECT_FALSE(d.optPay[0]->isChecked());
    d.optPay[2]->click();
    EXPECT_FALSE(d.optPay[1]->isChecked());
    d.cmdOK->click();
    EXPECT_EQ(d.m_sel, 2);
    d.Form_Load();
    EXPECT_EQ(d.m_sel, -1);
    d.optPay[0]->click();
    d.cmdOK->click();
    EXPECT_EQ(d.m_sel, 0);
}
