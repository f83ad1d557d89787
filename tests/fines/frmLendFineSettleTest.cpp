#include "FineFixture.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <functional>
#include <numeric>
#include <vector>

#include "OraDatabase.h"
#include "LibMoney.h"
#include "LibText.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "basCaption.h"
#include "desktopkeys.h"
#include "desktoppaste.h"
#include "previewcapture.h"
#include "racebarrier.h"
#include "testwait.h"

// Settling and waiving at the server clock 2026-03-02 09:30:00 (T below) by
// worker W07 at desk QT01.

namespace {

const QString kT = QStringLiteral("2026-03-0209:30:00");

}  // namespace

class FineSettle : public FineSuite {
protected:
    void SetUp() override {
        FineSuite::SetUp();
        // Questions are answered OK unless a test scripts them in answers.
        boxes->setHandler([this](const MsgRecord& r) {
            if (r.buttons == MsgButtons::Ok) return kMsgOk;
            return answers.isEmpty() ? kMsgOk : answers.takeFirst();
        });
    }
    QList<int> answers;

    // Opens the window for R01 over the fines given (amounts) on copies P1,
    // P2, ...; the stored debt is their total unless given.
    void openWith(const QList<double>& amounts, double debt = -1) {
        const char* const props[] = {"P1", "P2", "P4", "P5"};
        double total = 0;
        for (int i = 0; i < amounts.size(); ++i) {
            Fine f{QString::fromLatin1(props[i]), amounts[i]};
            f.remark = QStringLiteral("备注%1").arg(i + 1);
            addFine(f);
            total += amounts[i];
        }
        setDebt(QStringLiteral("R01"), debt < 0 ? total : debt);
        ASSERT_EQ(open(), 0);
        boxes->clear();
    }

    // prop|real_fine_amt|bill_no|fine_date|flag|resp_wkr|remark of the fines.
    QStringList fineRows(bool settledOnly = false) {
        return rows(QStringLiteral("select prop_no || '|' || coalesce(real_fine_amt::text, '') || '|' || coalesce(bill_no, '') || '|' || "
                    "coalesce(fine_date, '') || '|' || debt_deal_flag || '|' || coalesce(resp_wkr, '') || '|' || "
                    "coalesce(remark, '') from exceed_fine_lst ") +
                    (settledOnly ? QStringLiteral("where debt_deal_flag <> '0' ") : QString()) +
                    QStringLiteral("order by prop_no"));
    }
    // kind|pay kind|flag|time|bill|worker|amount|remark of the ledger.
    QStringList ledger() {
        return rows("select payment_item || '|' || payment_type || '|' || payment_flag || '|' || payment_time || '|' || "
                    "bill_no || '|' || resp_wkr || '|' || payment_money || '|' || coalesce(remark, '') "
                    "from deposit_account_lst order by bill_no, payment_item");
    }
    QStringList logs() {
        return rows("select log_type || '|' || coalesce(marc_rec_no, '') || '|' || prop_no || '|' || cert_id || '|' || "
                    "coalesce(data1, '') || '|' || coalesce(data2, '') || '|' || coalesce(data3, '') from log_detl "
                    "order by prop_no");
    }
    QStringList jobs() {
        return rows("select job_type || '|' || kind || '|' || volume || '|' || amount from wkr_job_qty order by job_type");
    }
    QString debtAndBalance() {
        return sql("select debt_flag || '|' || obligate from reader where cert_id = 'R01'");
    }
    // Points pay for fines: 100 points take 0.1 yuan off.
    void useCreditPoints() {
        setSysPara(QStringLiteral("50"), QStringLiteral("1"));
        g_varCreditRule = MakeSelectResult(
            {QStringLiteral("credit_code"), QStringLiteral("credit_name"), QStringLiteral("credit_type"),
             QStringLiteral("credit_num"), QStringLiteral("credit_flag")},
            {{QStringLiteral("900002"), QStringLiteral("抵扣"), QStringLiteral("2"), -100, QStringLiteral("1")}});
    }
    // The worker ticks the points box and types the points.
    void spendPoints(const QString& points) {
        fine->chkCredit->setChecked(true);
        fine->chkCredit_Click();
        fine->txtCredit->setText(points);
        fine->tmrCredit_Timer();
    }
    // Nothing of an operation was written.
    void expectNothingWritten(const QString& debt) {
        EXPECT_EQ(sql("select count(*) from exceed_fine_lst where debt_deal_flag <> '0'"), QStringLiteral("0"));
        EXPECT_TRUE(ledger().isEmpty());
        EXPECT_TRUE(logs().isEmpty());
        EXPECT_TRUE(jobs().isEmpty());
        EXPECT_EQ(debtAndBalance(), debt);
    }
};

// ------------------------------------------------------------------ settlement cases

struct SettleCase {
    const char* name;
    QList<double> fines;
    double storedDebt;  // -1: the fines' total
    const char* paid;
    int payKind;
    QList<int> answers;  // message boxes answered in order
    int status;
    QStringList messages;
    QStringList fineRows;  // of the settled fines: prop|paid|bill|T|flag|worker|remark
    QStringList ledger;
    QStringList jobs;
    const char* debtAndBalance;
};

class SettleCases : public FineSettle, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SettleCases, BookAsTheRulesSay) {
    const SettleCase& c = GetParam();
    openWith(c.fines, c.storedDebt);
    fine->txtBillNo->setText(QStringLiteral(" b-7 "));
    fine->txtRemark->setText(QStringLiteral("现场"));
    fine->txtTrueFineExceed->setText(QString::fromLatin1(c.paid));
    fine->cboFineType->setCurrentIndex(c.payKind);
    answers = c.answers;
    const double before = g_dblReaderDebt;
    EXPECT_EQ(fine->cmdOK_Click(), c.status);
    EXPECT_EQ(boxes->texts(), c.messages);
    if (c.status == 0) {
        EXPECT_EQ(fineRows(true), c.fineRows);
        EXPECT_FALSE(fine->isVisible());
    } else {
        EXPECT_EQ(sql("select count(*) from exceed_fine_lst where debt_deal_flag <> '0'"), QStringLiteral("0"));
        EXPECT_DOUBLE_EQ(g_dblReaderDebt, before);
    }
    EXPECT_EQ(ledger(), c.ledger);
    EXPECT_EQ(jobs(), c.jobs);
    EXPECT_EQ(debtAndBalance(), QString::fromLatin1(c.debtAndBalance));
}

const QString W2 = QStringLiteral("已选择2条记录,即将进行交款操作,是否继续?");
const QString W1 = QStringLiteral("已选择1条记录,即将进行交款操作,是否继续?");

INSTANTIATE_TEST_SUITE_P(
    Cases, SettleCases,
    ::testing::Values(
        SettleCase{"OneFineInFull", {10}, -1, "10.00", 0, {}, 0, {W1},
                   {QStringLiteral("P1|10|B-7|2026-03-0209:30:00|1|W07|现场～备注1")},
                   {QStringLiteral("5|0|1|2026-03-0209:30:00|B-7|W07|10|现场")},
                   {QStringLiteral("415|1|1|10")}, "0.00|20"},
        SettleCase{"PartPaidRestWrittenOff", {4, 6}, -1, "6", 0, {}, 0, {W2},
                   {QStringLiteral("P1|2.4|B-7|2026-03-0209:30:00|1|W07|现场～备注1"),
                    QStringLiteral("P2|3.6|B-7|2026-03-0209:30:00|1|W07|现场～备注2")},
                   {QStringLiteral("5|0|1|2026-03-0209:30:00|B-7|W07|6|现场"),
                    QStringLiteral("6|0|1|2026-03-0209:30:00|B-7C|W07|4|现场")},
                   {QStringLiteral("415|2|2|6"), QStringLiteral("419|2|2|4")}, "0.00|20"},
        SettleCase{"AboveThePayableAfterTheQuestion", {10}, -1, "10.03", 0, {1, 1}, 0,
                   {W1, QStringLiteral("实际交款额超过最大可交款额,是否继续?")},
                   {QStringLiteral("P1|10.03|B-7|2026-03-0209:30:00|1|W07|现场～备注1")},
                   {QStringLiteral("5|0|1|2026-03-0209:30:00|B-7|W07|10.03|现场")},
                   {QStringLiteral("415|1|1|10.03")}, "0.00|20"},
        SettleCase{"AboveTheBound", {10}, -1, "10.06", 0, {}, -1, {W1, QStringLiteral("实际交款额过大!")}, {}, {}, {},
                   "10|20"},
        SettleCase{"RoundingRemainderWithoutQuestion", {10}, -1, "9.95", 0, {}, 0, {W1},
                   {QStringLiteral("P1|9.95|B-7|2026-03-0209:30:00|1|W07|现场～备注1")},
                   {QStringLiteral("5|0|1|2026-03-0209:30:00|B-7|W07|9.95|现场"),
                    QStringLiteral("6|0|1|2026-03-0209:30:00|B-7C|W07|0.05|现场")},
                   {QStringLiteral("415|1|1|9.95"), QStringLiteral("419|1|1|0.05")}, "0.00|20"},
        SettleCase{"NothingPaid", {10}, -1, "0", 0, {}, -1, {W1, QStringLiteral("实际交款额为0,请使用“免交”!")}, {}, {},
                   {}, "10|20"},
        SettleCase{"NothingPaidOfAPayableBelowOneJiao", {0.05}, -1, "0", 0, {}, 0, {W1},
                   {QStringLiteral("P1|0|B-7|2026-03-0209:30:00|1|W07|现场～备注1")},
                   {QStringLiteral("5|0|1|2026-03-0209:30:00|B-7|W07|0|现场"),
                    QStringLiteral("6|0|1|2026-03-0209:30:00|B-7C|W07|0.05|现场")},
                   {QStringLiteral("415|1|1|0"), QStringLiteral("419|1|1|0.05")}, "0.00|20"},
        SettleCase{"DebtNeverBelowZero", {10}, 8, "10", 0, {}, 0, {W1},
                   {QStringLiteral("P1|10|B-7|2026-03-0209:30:00|1|W07|现场～备注1")},
                   {QStringLiteral("5|0|1|2026-03-0209:30:00|B-7|W07|10|现场")},
                   {QStringLiteral("415|1|1|10")}, "0.00|20"},
        SettleCase{"PrepaymentTooSmall", {4, 30}, -1, "34", 2, {}, -1,
                   {W2, QStringLiteral("读者预付款不足(20.00),不能交款!")}, {}, {}, {}, "34|20"},
        SettleCase{"PrepaymentDeducted", {4, 2}, -1, "6", 2, {}, 0, {W2},
                   {QStringLiteral("P1|4|B-7|2026-03-0209:30:00|1|W07|现场～备注1"),
                    QStringLiteral("P2|2|B-7|2026-03-0209:30:00|1|W07|现场～备注2")},
                   {QStringLiteral("5|2|1|2026-03-0209:30:00|B-7|W07|6|现场")},
                   {QStringLiteral("415|2|2|6")}, "0.00|14.00"},
        SettleCase{"CardKindCancelled", {4, 6}, -1, "10", 1, {1, 2}, -1,
                   {W2, QStringLiteral("未启用一卡通接口,是否确定以刷卡方式结算?")}, {}, {}, {}, "10|20"},
        SettleCase{"CardKindConfirmed", {10}, -1, "10", 1, {1, 1}, 0,
                   {W1, QStringLiteral("未启用一卡通接口,是否确定以刷卡方式结算?")},
                   {QStringLiteral("P1|10|B-7|2026-03-0209:30:00|1|W07|现场～备注1")},
                   {QStringLiteral("5|1|1|2026-03-0209:30:00|B-7|W07|10|现场")},
                   {QStringLiteral("415|1|1|10")}, "0.00|20"}),
    [](const ::testing::TestParamInfo<SettleCase>& i) { return std::string(i.param.name); });

TEST_F(FineSettle, PastedAmountsMeetThePaidBoxRuleAndOnlyWhatTypingGivesIsSettled) {
    openWith({4});
    ASSERT_TRUE(ActivateForKeys(fine));
    QLineEdit* paid = fine->txtTrueFineExceed;
    paid->setFocus();
    ASSERT_EQ(paid->text(), QStringLiteral("4.00"));
    // Up to 4 digits, one point and 2 decimals, as the keys take them: a
    // paste is taken whole or not at all.
    EXPECT_EQ(DesktopPasteFaults({
                  {paid, QString(), QStringLiteral("1e1"), QString()},
                  {paid, QString(), QStringLiteral("12.345"), QString()},
                  {paid, QString(), QStringLiteral("12345.6"), QString()},
                  {paid, QString(), QStringLiteral("-3"), QString()},
                  {paid, QString(), QStringLiteral("abc"), QString()},
                  {paid, QString(), QStringLiteral("1,5"), QString()},
                  {paid, QStringLiteral("3"), QStringLiteral(".005"), QStringLiteral("3")},
                  {paid, QStringLiteral("1234"), QStringLiteral("5"), QStringLiteral("1234")},
                  {paid, QStringLiteral("4.00"), QStringLiteral("1"), QStringLiteral("4.00")},
                  {paid, QString(), QStringLiteral(" 3.5\r\n"), QStringLiteral("3.5")},
                  {paid, QStringLiteral("1"), QStringLiteral("2.25"), QStringLiteral("12.25")},
                  {paid, QString(), QStringLiteral("1234.56"), QStringLiteral("1234.56")},
              }),
              QStringList());

    // Pasted over the amount offered: refused with the box named, and the
    // amount stays, still selected.
    paid->setText(QStringLiteral("4.00"));
    paid->selectAll();
    boxes->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("1e1"));
    PressDesktopKey(paid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("粘贴的“1e1”不能放入“实交款”：只能输入不超过4位整数、2位小数的数字。")});
    EXPECT_EQ(paid->selectedText(), QStringLiteral("4.00"));
    QGuiApplication::clipboard()->setText(QStringLiteral("12.345"));
    PressDesktopKey(paid, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(paid->text(), QStringLiteral("4.00"));
    PressDesktopKey(paid, Qt::Key_Tab);
    EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)： 4.00"));
    EXPECT_DOUBLE_EQ(fine->m_dblTruePay, 4);
    EXPECT_EQ(boxes->count(), 2);

    // What typing could give goes in over the selection, passes Tab as it
    // stands and is what the settlement takes.
    paid->setFocus();
    paid->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("3.5"));
    PressDesktopKey(paid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(paid->text(), QStringLiteral("3.5"));
    PressDesktopKey(paid, Qt::Key_Tab);
    EXPECT_EQ(fine->lblPrint->text(), QStringLiteral("本次实际支付(元)： 3.5"));
    fine->txtBillNo->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("B-7"));
    PressDesktopKey(fine->txtBillNo, Qt::Key_V, Qt::ControlModifier);
    boxes->clear();
    QTest::mouseClick(fine->cmdOK, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{W1});
    EXPECT_EQ(fineRows(true), QStringList{QStringLiteral("P1|3.5|B-7|2026-03-0209:30:00|1|W07|～备注1")});
    EXPECT_EQ(ledger(), QStringList({QStringLiteral("5|0|1|2026-03-0209:30:00|B-7|W07|3.5|"),
                                     QStringLiteral("6|0|1|2026-03-0209:30:00|B-7C|W07|0.5|")}));
}

TEST_F(FineSettle, LogRecordsAndReceiptLinesPerFine) {
    openWith({12.5, 6});
    fine->txtBillNo->setText(QStringLiteral("B-8"));
    fine->txtTrueFineExceed->setText(QStringLiteral("18.5"));
    ASSERT_EQ(fine->cmdOK_Click(), 0);
    EXPECT_EQ(logs(), (QStringList{QStringLiteral("42012|M1|P1|R01|总馆书库|B-8|应交:12.5,实交:12.5"),
                                   QStringLiteral("42012|M2|P2|R01|总馆书库|B-8|应交:6,实交:6")}));
    EXPECT_EQ(sql("select wkr_no || '|' || computer || '|' || log_date || '|' || log_time from log_detl limit 1"),
              QStringLiteral("W07|DESK-1|2026-03-02|09:30:00"));
    ASSERT_EQ(fine->m_varReceipt.size(), 3);
    EXPECT_EQ(fine->m_varReceipt[0].join(QLatin1Char('|')), QString(17, QLatin1Char('|')));
    EXPECT_EQ(fine->m_varReceipt[1].join(QLatin1Char('|')),
              QStringLiteral("|P1|B1|围城|2026-01-02|2026-02-11|10天|12.50|总馆书库|2026-02-01|备注1|12.5|甲|R01|B-8|"
                             "W07|X-08|ExceedFine"));
    EXPECT_EQ(g_dblReaderDebt, 0);
}

// What the window commits while it is open is kept for its caller, in the
// words the worker is told it, each once: a recomputation, a waiver, a
// settlement; an operation refused adds nothing.
TEST_F(FineSettle, WhatTheWindowCommittedIsKeptForItsCaller) {
    openWith({4, 6});
    EXPECT_EQ(fine->m_strDone, QString());
    fine->txtTrueFineExceed->setText(QStringLiteral("abc"));
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    EXPECT_EQ(fine->m_strDone, QString()) << "refused";
    EXPECT_EQ(fine->intRecomputeFines(), 0);
    EXPECT_EQ(fine->m_strDone, QStringLiteral("超期违约金已重新计算"));
    EXPECT_EQ(fine->intRecomputeFines(), 0);
    EXPECT_EQ(fine->m_strDone, QStringLiteral("超期违约金已重新计算"));
    // The second fine is waived; the first is left, then settled.
    ASSERT_EQ(fine->spdFine->MaxRows(), 2);
    clickRow(1);
    fine->txtBillNo->setText(QStringLiteral("B-8"));
    ASSERT_EQ(fine->cmdCancelExceed_Click(), 0);
    EXPECT_EQ(fine->m_strDone, QStringLiteral("超期违约金已重新计算；所选超期违约金已免交"));
    ASSERT_EQ(fine->spdFine->MaxRows(), 1);
    fine->txtBillNo->setText(QStringLiteral("B-9"));
    ASSERT_EQ(fine->cmdOK_Click(), 0);
    EXPECT_EQ(fine->m_strDone, QStringLiteral("超期违约金已重新计算；所选超期违约金已免交；交款已完成"));
    EXPECT_EQ(fine->property("m_strDone").toString(), fine->m_strDone) << "read by name, as the desk reads it";
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst where debt_deal_flag = '1'"), QStringLiteral("2"));
}

// A desk collects the fines of the locations its own fine list names. At
// QT01, whose list is QT01,JY01: the fines of QT01 and JY01 (whose own list
// does not name QT01) are preselected; those of SK01 and QT02 (whose own
// lists do name QT01) are red, refused on a click, and never settled.
TEST_F(FineSettle, TheDesksOwnFineListDecidesWhatIsCollectedAndSettled) {
    sql("update location_lst set fine_location = 'QT01,JY01' where location = 'QT01';"
        "update location_lst set fine_location = 'QT01' where location = 'SK01'");
    const int loaded = LoadWorkerLocations(-1);
    // The window reads the lists as loaded; the suite's rows are put back
    // for the tests after this one.
    sql("update location_lst set fine_location = 'QT01,SK01' where location = 'QT01';"
        "update location_lst set fine_location = 'JY01' where location = 'SK01'");
    ASSERT_EQ(loaded, 0);
    const struct {
        const char* prop;
        double amount;
        const char* locationName;
        bool collected;
    } fines[] = {{"P8", 1.5, "总馆取书处", true},
                 {"P1", 1, "总馆书库", false},
                 {"P9", 3.2, "总馆借书处", true},
                 {"P10", 2, "东区取书处", false}};
    for (const auto& f : fines) {
        Fine fine{QString::fromLatin1(f.prop), f.amount};
        fine.remark = QStringLiteral("备注") + QString::fromLatin1(f.prop);
        addFine(fine);
    }
    setDebt(QStringLiteral("R01"), 7.7);
    ASSERT_EQ(open(), 0);
    boxes->clear();
    auto rowOf = [this](const char* prop) {
        for (int r = 1; r <= fine->spdFine->MaxRows(); ++r)
            if (fine->spdFine->TextMatrix(r, 1) == QLatin1String(prop)) return r;
        return 0;
    };
    ASSERT_EQ(fine->spdFine->MaxRows(), 4);
    for (const auto& f : fines) {
        SCOPED_TRACE(f.prop);
        const int row = rowOf(f.prop);
        ASSERT_GT(row, 0);
        EXPECT_EQ(fine->spdFine->IsRowSelected(row), f.collected);
        EXPECT_EQ(fine->spdFine->CellForeColor(row, 1) == QColor(255, 0, 0), !f.collected);
        EXPECT_EQ(fine->spdFine->TextMatrix(row, 0),
                  f.collected ? QStringLiteral("★") + QString::number(row) : QString());
    }
    EXPECT_EQ(fine->m_intCount, 2);
    EXPECT_EQ(fine->txtTotalFine->text(), QStringLiteral("7.70"));
    EXPECT_EQ(fine->txtAllowFine->text(), QStringLiteral("4.70"));

    // A click on a red row is refused with its location and selects nothing.
    for (const auto& f : fines) {
        if (f.collected) continue;
        SCOPED_TRACE(f.prop);
        boxes->clear();
        clickRow(rowOf(f.prop));
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("本地无权处理 ") + QString::fromUtf8(f.locationName) +
                                              QStringLiteral(" 的超期违约金")});
        EXPECT_FALSE(fine->spdFine->IsRowSelected(rowOf(f.prop)));
        EXPECT_EQ(fine->m_intCount, 2);
        EXPECT_EQ(fine->txtAllowFine->text(), QStringLiteral("4.70"));
    }

    boxes->clear();
    fine->txtBillNo->setText(QStringLiteral("B-9"));
    EXPECT_EQ(fine->txtTrueFineExceed->text(), QStringLiteral("4.70"));
    ASSERT_EQ(fine->cmdOK_Click(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(fineRows(true), (QStringList{QStringLiteral("P8|1.5|B-9|2026-03-0209:30:00|1|W07|～备注P8"),
                                           QStringLiteral("P9|3.2|B-9|2026-03-0209:30:00|1|W07|～备注P9")}));
    EXPECT_EQ(rows("select prop_no from exceed_fine_lst where debt_deal_flag = '0' order by prop_no"),
              (QStringList{QStringLiteral("P1"), QStringLiteral("P10")}));
    EXPECT_EQ(ledger(), QStringList{QStringLiteral("5|0|1|2026-03-0209:30:00|B-9|W07|4.7|")});
    EXPECT_EQ(logs(), (QStringList{QStringLiteral("42012|M2|P8|R01|总馆取书处|B-9|应交:1.5,实交:1.5"),
                                   QStringLiteral("42012|M3|P9|R01|总馆借书处|B-9|应交:3.2,实交:3.2")}));
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("415|2|2|4.7")});
    EXPECT_EQ(debtAndBalance(), QStringLiteral("3.00|20"));
}

// ------------------------------------------------------------------ red rows

// Fines this desk (QT01, collecting QT01 and SK01) may collect and fines it
// may not, side by side: row 1 P1 (SK01, 4.00), row 2 P10 (QT02, 2.00, red),
// row 3 P2 (SK01, 6.00), row 4 P3 (SK02, 3.00, red).
class FineRedRows : public FineSettle {
public:
    // The ways of selecting below drive the grid through these.
    void SetUp() override {
        FineSettle::SetUp();
        for (const auto& [prop, amount] : {std::pair{"P1", 4.0}, {"P10", 2.0}, {"P2", 6.0}, {"P3", 3.0}}) {
            Fine f{QString::fromLatin1(prop), amount};
            f.remark = QStringLiteral("备注") + QString::fromLatin1(prop);
            addFine(f);
        }
        setDebt(QStringLiteral("R01"), 15);
        ASSERT_EQ(open(), 0);
        ASSERT_TRUE(WaitExposed(fine));
        boxes->clear();
        g = fine->spdFine;
        ASSERT_EQ(gridProps(), (QStringList{QStringLiteral("P1"), QStringLiteral("P10"), QStringLiteral("P2"),
                                            QStringLiteral("P3")}));
    }
    QStringList gridProps() {
        QStringList out;
        for (int r = 1; r <= g->MaxRows(); ++r) out << g->TextMatrix(r, 1);
        return out;
    }
    QList<int> selected() {
        QList<int> out;
        for (int r = 1; r <= g->MaxRows(); ++r)
            if (g->IsRowSelected(r)) out << r;
        return out;
    }
    QPoint cellAt(int row, int col = 3) { return g->visualRect(g->model()->index(row - 1, col - 1)).center(); }
    // Every row unselected, as clicks leave them.
    void unselectAll() {
        for (int row : selected()) QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellAt(row));
        ASSERT_TRUE(selected().isEmpty());
        boxes->clear();
    }
    PlatformGrid* g = nullptr;
};

const QString kNotQT02 = QStringLiteral("本地无权处理 东区取书处 的超期违约金");
const QString kNotSK02 = QStringLiteral("本地无权处理 东区书库 的超期违约金");

struct SelectWay {
    const char* name;
    std::function<void(FineRedRows&)> act;
    QList<int> selected;    // rows selected afterwards
    QStringList messages;   // shown meanwhile
};

void PrintTo(const SelectWay& w, std::ostream* os) { *os << w.name; }

class SelectingRedRows : public FineRedRows, public ::testing::WithParamInterface<SelectWay> {};

// Whatever the worker does with mouse and keys, the red rows stay
// unselected; the totals, marks and question follow what is selected, and
// the settlement books exactly the fines the question counted.
TEST_P(SelectingRedRows, LeavesThemOutAndSettlesWhatTheQuestionCounts) {
    GetParam().act(*this);
    EXPECT_EQ(selected(), GetParam().selected);
    EXPECT_EQ(boxes->texts(), GetParam().messages);
    double payable = 0;
    QStringList settled;
    for (int row : GetParam().selected) {
        payable += g->TextMatrix(row, 7).toDouble();
        settled << g->TextMatrix(row, 1);
    }
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(g->TextMatrix(row, 0).startsWith(QStringLiteral("★")), GetParam().selected.contains(row)) << row;
    EXPECT_EQ(fine->m_intCount, GetParam().selected.size());
    EXPECT_EQ(fine->txtAllowFine->text(), LIB_MoneyText(payable));
    EXPECT_EQ(fine->txtTrueFineExceed->text(), LIB_MoneyText(payable));
    if (GetParam().selected.isEmpty()) return;

    boxes->clear();
    fine->txtBillNo->setText(QStringLiteral("B-R"));
    ASSERT_EQ(fine->cmdOK_Click(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(boxes->texts().value(0), QStringLiteral("已选择%1条记录,即将进行交款操作,是否继续?")
                                           .arg(GetParam().selected.size()));
    settled.sort();
    EXPECT_EQ(rows("select prop_no from exceed_fine_lst where debt_deal_flag <> '0' order by prop_no"), settled);
    EXPECT_EQ(ledger(), QStringList{QStringLiteral("5|0|1|2026-03-0209:30:00|B-R|W07|%1|").arg(PlainDecimal(payable))});
    EXPECT_EQ(sql("select count(*) from log_detl"), QString::number(settled.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SelectingRedRows,
    ::testing::Values(
        // A drag from one red row to the other: no click is reported; a drag
        // from an unselected row selects the rows it passes, but not the red
        // ones.
        SelectWay{"DragAcrossRedRows",
                  [](FineRedRows& t) {
                      QTest::mousePress(t.g->viewport(), Qt::LeftButton, {}, t.cellAt(2));
                      QTest::mouseMove(t.g->viewport(), t.cellAt(3));
                      QTest::mouseMove(t.g->viewport(), t.cellAt(4));
                      QTest::mouseRelease(t.g->viewport(), Qt::LeftButton, {}, t.cellAt(4));
                  },
                  {1, 3}, {}},
        SelectWay{"DragBackOverEveryRow",
                  [](FineRedRows& t) {
                      t.unselectAll();
                      QTest::mousePress(t.g->viewport(), Qt::LeftButton, {}, t.cellAt(4));
                      for (int row : {3, 2, 1}) QTest::mouseMove(t.g->viewport(), t.cellAt(row));
                      QTest::mouseRelease(t.g->viewport(), Qt::LeftButton, {}, t.cellAt(1));
                  },
                  {1, 3}, {}},
        // Clicks with Shift or Ctrl are clicks: the red row is refused with
        // its location.
        SelectWay{"ShiftAndCtrlClicks",
                  [](FineRedRows& t) {
                      t.unselectAll();
                      QTest::mouseClick(t.g->viewport(), Qt::LeftButton, Qt::ShiftModifier, t.cellAt(2));
                      QTest::mouseClick(t.g->viewport(), Qt::LeftButton, Qt::ShiftModifier, t.cellAt(3));
                      QTest::mouseClick(t.g->viewport(), Qt::LeftButton, Qt::ControlModifier, t.cellAt(4));
                  },
                  {3}, {kNotQT02, kNotSK02}},
        SelectWay{"ArrowsAndSpaceWithShiftAndCtrl",
                  [](FineRedRows& t) {
                      t.unselectAll();
                      t.g->setFocus();
                      t.g->selectionModel()->setCurrentIndex(t.g->model()->index(0, 0), QItemSelectionModel::NoUpdate);
                      for (auto [key, mod] : {std::pair{Qt::Key_Space, Qt::NoModifier},
                                              {Qt::Key_Down, Qt::ShiftModifier},
                                              {Qt::Key_Space, Qt::ShiftModifier},
                                              {Qt::Key_Down, Qt::ShiftModifier},
                                              {Qt::Key_Down, Qt::ControlModifier},
                                              {Qt::Key_Space, Qt::ControlModifier},
                                              {Qt::Key_End, Qt::ShiftModifier},
                                              {Qt::Key_Space, Qt::NoModifier}})
                          QTest::keyClick(t.g, key, mod);
                  },
                  {1}, {}},
        SelectWay{"CtrlA",
                  [](FineRedRows& t) {
                      t.unselectAll();
                      QTest::keyClick(t.g, Qt::Key_A, Qt::ControlModifier);
                  },
                  {1, 3}, {}},
        SelectWay{"CornerButton",
                  [](FineRedRows& t) {
                      t.unselectAll();
                      auto* corner = t.g->findChild<QAbstractButton*>();
                      ASSERT_NE(corner, nullptr);
                      QTest::mouseClick(corner, Qt::LeftButton);
                  },
                  {1, 3}, {}},
        // What a program might do: select all, a row, or a range through the
        // selection itself.
        SelectWay{"SelectedByCode",
                  [](FineRedRows& t) {
                      t.unselectAll();
                      const QItemSelection all(t.g->model()->index(0, 0), t.g->model()->index(3, 0));
                      t.g->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
                      t.g->selectAll();
                      t.g->SetRowSelected(2, true);
                      t.g->selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                  },
                  {1, 3}, {}}),
    [](const ::testing::TestParamInfo<SelectWay>& i) { return std::string(i.param.name); });

// A red row forced into the selection past the grid (a fault elsewhere):
// neither the settlement nor the waiver books anything, the worker is told
// whose fine it is, and the window keeps its list and its locks.
TEST_F(FineRedRows, ForcedIntoTheSelectionSettlesAndWaivesNothing) {
    const std::function<int()> ops[] = {[this] { return fine->cmdOK_Click(); },
                                        [this] { return fine->cmdCancelExceed_Click(); }};
    for (const auto& op : ops) {
        g->SetRowSelectable({});
        g->SetRowSelected(4, true);
        ASSERT_EQ(selected(), (QList<int>{1, 3, 4}));
        boxes->clear();
        EXPECT_EQ(op(), -1);
        EXPECT_EQ(boxes->texts(), QStringList{kNotSK02});
        expectNothingWritten(QStringLiteral("15|20"));
        EXPECT_TRUE(g_objOraDatabase->InTransaction());
        EXPECT_TRUE(fine->isVisible());
    }
}

// A fine moved to a location this desk does not collect while the window had
// no locks (after a failed attempt): refused under the reader's lock, nothing
// written, the list reloaded with the fine red.
TEST_F(FineSettle, FineMovedElsewhereMeanwhileIsRefusedUnderTheLock) {
    const struct {
        const char* name;
        std::function<int()> op;
        QString question;
    } ops[] = {{"settle", [this] { return fine->cmdOK_Click(); }, W2},
               {"waive", [this] { return fine->cmdCancelExceed_Click(); },
                QStringLiteral("确实要免交选择的超期违约金吗？")}};
    for (const auto& op : ops) {
        SCOPED_TRACE(op.name);
        sql("delete from exceed_fine_lst; delete from lend_hist");
        openWith({4, 6});
        LIB_DB_Rollback();
        sql("update exceed_fine_lst set location_f = 'SK02' where prop_no = 'P2'");
        EXPECT_EQ(op.op(), -1);
        EXPECT_EQ(boxes->texts(), (QStringList{op.question, kNotSK02}));
        expectNothingWritten(QStringLiteral("10|20"));
        ASSERT_EQ(fine->spdFine->MaxRows(), 2);
        EXPECT_TRUE(fine->spdFine->IsRowSelected(1));
        EXPECT_FALSE(fine->spdFine->IsRowSelected(2));
        EXPECT_EQ(fine->spdFine->CellForeColor(2, 1), QColor(255, 0, 0));
        EXPECT_EQ(fine->txtAllowFine->text(), QStringLiteral("4.00"));
        EXPECT_TRUE(g_objOraDatabase->InTransaction());
        LIB_DB_Rollback();
        fine->done(0);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ------------------------------------------------------------------ shares

// The money paid is shared over the fines in whole fen, none below 0, adding
// up to the money; only a payment above the payable total pays a fine more
// than its amount (the last one). Ledger and log follow the shares.
struct ShareCase {
    const char* name;
    QList<double> fines;
    const char* paid;
    QList<int> answers;
    QStringList shares;  // real_fine_amt of P1, P2, P4, P5 as stored
    QStringList ledger;  // amounts: "5" entry, then the "C" entry if any
};

void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

class PaymentShares : public FineSettle, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(PaymentShares, AreWholeFenNeverNegativeAndAddUp) {
    const ShareCase& c = GetParam();
    openWith(c.fines);
    fine->txtBillNo->setText(QStringLiteral("S-1"));
    fine->txtTrueFineExceed->setText(QString::fromLatin1(c.paid));
    answers = c.answers;
    ASSERT_EQ(fine->cmdOK_Click(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(rows("select real_fine_amt from exceed_fine_lst order by prop_no"), c.shares);
    EXPECT_EQ(rows("select payment_money from deposit_account_lst order by bill_no"), c.ledger);
    QStringList logTexts;
    for (int i = 0; i < c.fines.size(); ++i)
        logTexts << QStringLiteral("应交:%1,实交:%2").arg(PlainDecimal(c.fines[i]), c.shares[i]);
    EXPECT_EQ(rows("select data3 from log_detl order by prop_no"), logTexts);
    qint64 sum = 0;
    for (const QString& share : c.shares) {
        EXPECT_GE(share.toDouble(), 0) << share.toStdString();
        sum += std::llround(share.toDouble() * 100);
    }
    EXPECT_EQ(sum, std::llround(QString::fromLatin1(c.paid).toDouble() * 100));
    EXPECT_EQ(jobs().value(0), QStringLiteral("415|%1|%1|%2").arg(c.fines.size()).arg(c.ledger[0]));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaymentShares,
    ::testing::Values(
        // Shared one fen at a time, the first fines first among equals.
        ShareCase{"TwoFenOverFourFinesOfOneJiao", {0.1, 0.1, 0.1, 0.1}, "0.02", {}, {"0.01", "0.01", "0", "0"},
                  {"0.02", "0.38"}},
        ShareCase{"OneYuanOverThreeEqualFines", {1, 1, 1}, "1", {}, {"0.34", "0.33", "0.33"}, {"1", "2"}},
        ShareCase{"UnevenFinesLargestRemainderFirst", {0.07, 0.05, 0.01}, "0.05", {}, {"0.03", "0.02", "0"},
                  {"0.05", "0.08"}},
        ShareCase{"ProportionalWhereExact", {4, 6}, "6", {}, {"2.4", "3.6"}, {"6", "4"}},
        ShareCase{"OneFinePaidShort", {10}, "9.95", {}, {"9.95"}, {"9.95", "0.05"}},
        ShareCase{"OneFinePaidOver", {10}, "10.03", {1, 1}, {"10.03"}, {"10.03"}},
        // Paid over the total: every fine in full, the last takes the rest.
        ShareCase{"PaidOverTheTotalTheLastTakesIt", {4, 0.1, 6}, "10.14", {1, 1}, {"4", "0.1", "6.04"}, {"10.14"}},
        ShareCase{"PaidInFull", {0.1, 0.1, 0.1, 0.1}, "0.4", {}, {"0.1", "0.1", "0.1", "0.1"}, {"0.4"}},
        ShareCase{"NothingPaidOfAPayableBelowOneJiao", {0.03, 0.02}, "0", {}, {"0", "0"}, {"0", "0.05"}}),
    [](const ::testing::TestParamInfo<ShareCase>& i) { return std::string(i.param.name); });

// Credit points are shared in whole points, none below 0, adding up to the
// points used; they lie where the money fell short: the fen the points write
// off is the fen the third fine was not paid in money, and the fines paid in
// full in money carry none.
TEST_F(FineSettle, PointSharesAreNeverNegative) {
    useCreditPoints();
    openWith({3, 3, 3, 1});
    fine->txtBillNo->setText(QStringLiteral("B-P"));
    spendPoints(QStringLiteral("5"));
    ASSERT_EQ(fine->lblRemark->text(), QStringLiteral("0.01"));
    ASSERT_EQ(fine->cmdOK_Click(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(rows("select real_fine_amt || '|' || remark from exceed_fine_lst order by prop_no"),
              (QStringList{QStringLiteral("3|～备注1～使用0积分抵扣"), QStringLiteral("3|～备注2～使用0积分抵扣"),
                           QStringLiteral("2.99|～备注3～使用5积分抵扣"), QStringLiteral("1|～备注4～使用0积分抵扣")}));
    EXPECT_EQ(ledger(), (QStringList{QStringLiteral("5|0|1|2026-03-0209:30:00|B-P|W07|9.99|～使用5积分抵扣0.01"),
                                     QStringLiteral("6|3|1|2026-03-0209:30:00|B-PF|W07|0.01|～使用5积分抵扣0.01")}));
}

// Every payment from nothing to a little over the total, over lists of fines
// with ties, zeros and uneven amounts.
TEST(FineShares, EveryPaymentIsSharedInWholeFenNoneNegativeAddingUp) {
    const QVector<QVector<qint64>> lists{{1000}, {10, 10, 10, 10}, {7, 5, 1}, {0, 0, 3}, {0, 0}, {333, 1, 666, 0}};
    for (const auto& fines : lists) {
        const qint64 total = std::accumulate(fines.begin(), fines.end(), qint64{0});
        for (qint64 paid = 0; paid <= total + 5; ++paid) {
            SCOPED_TRACE(testing::Message() << "paid " << paid << " of " << total);
            const QVector<qint64> shares = FinePaymentShares(paid, fines);
            ASSERT_EQ(shares.size(), fines.size());
            EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), qint64{0}), paid);
            for (qsizetype i = 0; i < fines.size(); ++i) {
                EXPECT_GE(shares[i], 0);
                if (i + 1 < fines.size() || paid <= total) {
                    EXPECT_LE(shares[i], fines[i]);
                }
            }
        }
    }
    EXPECT_EQ(ShareInProportion(5, {300, 300, 300, 100}), (QVector<qint64>{2, 2, 1, 0}));
    EXPECT_EQ(ShareInProportion(7, {0, 0, 0}), (QVector<qint64>{0, 0, 7}));
    EXPECT_TRUE(ShareInProportion(7, {}).isEmpty());
}

// Whatever is paid and however many points are used, the points lie where
// the money fell short: money and the fen the points write off cover each
// fine whenever the payment covers the total, the points of a fine never
// write off more than its money left open (beyond the total, the rest lies on
// the last fine, as the money paid over does), and both add up.
TEST(FineShares, PointsFollowWhereTheMoneyFellShort) {
    const QVector<QVector<qint64>> lists{{100}, {10, 10, 10, 10}, {7, 5, 1}, {0, 0, 3}, {30, 30, 30, 10}, {33, 1, 66, 0}};
    for (const auto& fines : lists) {
        const qint64 total = std::accumulate(fines.begin(), fines.end(), qint64{0});
        for (qint64 pointsCents = 0; pointsCents <= total + 5; ++pointsCents) {
            for (qint64 money = 0; money + pointsCents <= total + 5; ++money) {
                for (const qint64 points : {qint64{0}, qint64{1}, pointsCents, pointsCents * 10 + 3}) {
                    SCOPED_TRACE(testing::Message() << "money " << money << ", points " << points << " worth "
                                                    << pointsCents << " of " << total);
                    const QVector<qint64> money_ = FinePaymentShares(money, fines);
                    const FinePointShares shares = ShareFinePoints(points, pointsCents, money_, fines);
                    ASSERT_EQ(shares.points.size(), fines.size());
                    ASSERT_EQ(shares.cents.size(), fines.size());
                    EXPECT_EQ(std::accumulate(shares.points.begin(), shares.points.end(), qint64{0}), points);
                    EXPECT_EQ(std::accumulate(shares.cents.begin(), shares.cents.end(), qint64{0}), pointsCents);
                    for (qsizetype i = 0; i < fines.size(); ++i) {
                        EXPECT_GE(shares.points[i], 0);
                        EXPECT_GE(shares.cents[i], 0);
                        const qint64 open = std::max<qint64>(0, fines[i] - money_[i]);
                        if (i + 1 < fines.size()) {
                            EXPECT_LE(shares.cents[i], open) << "fine " << i;
                        }
                        if (money + pointsCents >= total) {
                            EXPECT_GE(money_[i] + shares.cents[i], fines[i]) << "fine " << i;
                        }
                        // No points on a fine the money paid in full, while
                        // some fine was left short.
                        if (open == 0 && shares.cents[i] == 0 && money < total) {
                            EXPECT_EQ(shares.points[i], 0) << "fine " << i;
                        }
                    }
                }
            }
        }
    }
}

// Settlements with points over several fines, as stored: each fine's
// points follow where its money share fell short, so the money written on
// the fine and the points noted on it cover it (at the value the ledger
// writes off per point), the remarks add up to the points used and a fine
// paid in full in money carries none.
struct PointShareCase {
    const char* name;
    QList<double> fines;
    const char* paid;
    const char* points;  // at 100 points a jiao
    QStringList stored;  // real_fine_amt|points of P1, P2, P4, P5
    const char* written; // the ledger's points entry
};

void PrintTo(const PointShareCase& c, std::ostream* os) { *os << c.name; }

class PointShares : public FineSettle, public ::testing::WithParamInterface<PointShareCase> {};

TEST_P(PointShares, CoverEachFineWithItsMoney) {
    const PointShareCase& c = GetParam();
    useCreditPoints();
    openWith(c.fines);
    fine->txtBillNo->setText(QStringLiteral("B-K"));
    fine->txtTrueFineExceed->setText(QString::fromLatin1(c.paid));
    spendPoints(QString::fromLatin1(c.points));
    ASSERT_EQ(fine->cmdOK_Click(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    const QStringList stored = rows(
        "select real_fine_amt || '|' || substring(remark from '使用([0-9]+)积分抵扣') from exceed_fine_lst order by prop_no");
    EXPECT_EQ(stored, c.stored);
    const QString written = sql("select payment_money from deposit_account_lst where bill_no = 'B-KF'");
    EXPECT_EQ(written, QString::fromLatin1(c.written));
    const double perPoint = written.toDouble() / QString::fromLatin1(c.points).toDouble();
    const bool paidWhole = QString::fromLatin1(c.paid).toDouble() >= std::accumulate(c.fines.begin(), c.fines.end(), 0.0) - 1e-9;
    qint64 pointsNoted = 0;
    for (int i = 0; i < stored.size() && i < c.fines.size(); ++i) {
        const double money = stored[i].section(QLatin1Char('|'), 0, 0).toDouble();
        const qint64 points = stored[i].section(QLatin1Char('|'), 1, 1).toLongLong();
        pointsNoted += points;
        if (money >= c.fines[i] - 1e-9) {
            EXPECT_EQ(points, 0) << "fine " << i << " was paid in full in money";
        }
        if (paidWhole) {
            EXPECT_GE(money + points * perPoint, c.fines[i] - 1e-9) << "fine " << i;
        }
    }
    EXPECT_EQ(pointsNoted, QString::fromLatin1(c.points).toLongLong());
    EXPECT_EQ(sql("select credit_num from reader where cert_id = 'R01'"),
              QString::number(300 - QString::fromLatin1(c.points).toLongLong()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointShares,
    ::testing::Values(
        PointShareCase{"ProportionalWhereExact", {4, 6}, "10.00", "100", {"3.96|40", "5.94|60"}, "0.1"},
        // The fen left open lie on the first two fines.
        PointShareCase{"UnevenFinesFenByFen", {0.07, 0.05, 0.01}, "0.13", "30", {"0.05|20", "0.04|10", "0.01|0"},
                       "0.03"},
        PointShareCase{"FourEqualFines", {0.1, 0.1, 0.1, 0.1}, "0.40", "100", {"0.08|20", "0.08|20", "0.07|30", "0.07|30"},
                       "0.1"},
        // Paid short: the remainder is waived besides, the points keep to
        // the fines' shortfalls in proportion.
        PointShareCase{"PaidShortTheRestWaived", {4, 6}, "9.00", "100", {"3.56|40", "5.34|60"}, "0.1"},
        // Paid over: the points beyond what the money left open lie on the
        // last fine, with the money paid over.
        PointShareCase{"PaidOverTheLastTakesTheRest", {4, 6}, "10.03", "100", {"3.97|30", "5.96|70"}, "0.1"},
        PointShareCase{"PointsWorthLessThanTheirBookedFen", {3, 3, 3, 1}, "10.00", "5",
                       {"3|0", "3|0", "2.99|5", "1|0"}, "0.01"}),
    [](const ::testing::TestParamInfo<PointShareCase>& i) { return std::string(i.param.name); });

// The points shown when the window opened may be spent at another desk
// while it stays open: the settlement compares the points used with the
// balance it reads under the reader's lock, writes nothing when fewer
// remain and tells the worker the balance as it is now; the points box then
// keeps to that balance, and the reader's points never go below 0.
TEST_F(FineSettle, PointsSpentElsewhereWhileTheWindowIsOpenAreNotUsedAgain) {
    useCreditPoints();
    openWith({4, 6});
    fine->txtBillNo->setText(QStringLiteral("B-S"));
    spendPoints(QStringLiteral("200"));
    ASSERT_EQ(fine->lblRemark->text(), QStringLiteral("0.20"));
    // Another desk's session books 250 of her 300 points meanwhile.
    ExecSql(dbConnInfo(), QStringLiteral("call xt_reader_credit('R01', '900001', '-250', '兑换', "
                                         "'2026-03-0209:10:00', 'W09')"));
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("读者积分不足(50),不能交款!"));
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error);
    expectNothingWritten(QStringLiteral("10|20"));
    EXPECT_EQ(rows("select credit_num || '|' || resp_wkr from reader_credit_detl"), QStringList{"-250|W09"});
    EXPECT_EQ(sql("select credit_num from reader where cert_id = 'R01'"), QStringLiteral("50"));
    EXPECT_FALSE(g_objOraDatabase->InTransaction()) << "the reader's row is not kept locked";
    EXPECT_EQ(fine->lblCredit->text(), QStringLiteral("50"));
    EXPECT_TRUE(fine->cmdOK->isEnabled());
    EXPECT_TRUE(fine->isVisible());

    // The next tick keeps the points box to what she has; those are spent.
    fine->tmrCredit_Timer();
    EXPECT_EQ(fine->txtCredit->text(), QStringLiteral("50"));
    EXPECT_EQ(fine->lblRemark->text(), QStringLiteral("0.05"));
    boxes->clear();
    ASSERT_EQ(fine->cmdOK_Click(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(sql("select credit_num from reader where cert_id = 'R01'"), QStringLiteral("0"));
    EXPECT_EQ(sql("select payment_money from deposit_account_lst where bill_no = 'B-SF'"), QStringLiteral("0.05"));
    EXPECT_EQ(rows("select real_fine_amt || '|' || remark from exceed_fine_lst order by prop_no"),
              (QStringList{QStringLiteral("3.98|～备注1～使用20积分抵扣"), QStringLiteral("5.97|～备注2～使用30积分抵扣")}));
}

TEST_F(FineSettle, CreditPointsAreSharedAndBooked) {
    useCreditPoints();
    openWith({4, 6});
    fine->txtBillNo->setText(QStringLiteral("B-9"));
    spendPoints(QStringLiteral("100"));
    EXPECT_EQ(fine->lblRemark->text(), QStringLiteral("0.10"));
    ASSERT_EQ(fine->cmdOK_Click(), 0);
    EXPECT_EQ(rows("select prop_no || '|' || real_fine_amt || '|' || remark from exceed_fine_lst order by prop_no"),
              (QStringList{QStringLiteral("P1|3.96|～备注1～使用40积分抵扣"),
                           QStringLiteral("P2|5.94|～备注2～使用60积分抵扣")}));
    EXPECT_EQ(ledger(), (QStringList{QStringLiteral("5|0|1|2026-03-0209:30:00|B-9|W07|9.9|～使用100积分抵扣0.10"),
                                     QStringLiteral("6|3|1|2026-03-0209:30:00|B-9F|W07|0.1|～使用100积分抵扣0.10")}));
    EXPECT_EQ(jobs(), (QStringList{QStringLiteral("415|2|2|10"), QStringLiteral("419|2|2|0.1")}));
    EXPECT_EQ(logs()[0], QStringLiteral("42012|M1|P1|R01|总馆书库|B-9|应交:4,实交:3.96～使用40积分抵扣"));
    EXPECT_EQ(rows("select credit_num || '|' || credit_cont || '|' || credit_date from reader_credit_detl"),
              QStringList{QStringLiteral("-100|积分抵扣超期违约金0.10|2026-03-0209:30:00")});
    EXPECT_EQ(sql("select credit_num from reader where cert_id = 'R01'"), QStringLiteral("200"));
}

TEST_F(FineSettle, WriteOffOfOneJiaoOrMoreNeedsTheWaivingRight) {
    setRights({QStringLiteral("4051")});
    openWith({10});
    fine->txtTrueFineExceed->setText(QStringLiteral("9.90"));
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    EXPECT_EQ(boxes->texts(), (QStringList{W1, QStringLiteral("您没有此项操作权限（4024）！")}));
    expectNothingWritten(QStringLiteral("10|20"));
    EXPECT_TRUE(g_objOraDatabase->InTransaction()) << "a refusal keeps the window's locks";
    // A rounding remainder below 0.1 needs no such right.
    boxes->clear();
    fine->txtTrueFineExceed->setText(QStringLiteral("9.95"));
    EXPECT_EQ(fine->cmdOK_Click(), 0);
}

TEST_F(FineSettle, RefusalsBeforeWriting) {
    openWith({10});
    setRights({});
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("您没有此项操作权限（4051）！"));
    setRights({QStringLiteral("4051")});
    for (const char* bad : {"", "x", "-1"}) {
        boxes->clear();
        fine->txtTrueFineExceed->setText(QString::fromLatin1(bad));
        EXPECT_EQ(fine->cmdOK_Click(), -1);
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("实交款额输入错误!")});
    }
    boxes->clear();
    fine->txtTrueFineExceed->setText(QStringLiteral("10"));
    answers << 2;
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    EXPECT_EQ(boxes->texts(), QStringList{W1});
    expectNothingWritten(QStringLiteral("10|20"));
}

// ------------------------------------------------------------------ bill numbers

struct BillCase {
    const char* typed;
    const char* stored;
};

class BillNumbers : public FineSettle, public ::testing::WithParamInterface<BillCase> {};

TEST_P(BillNumbers, AreTrimmedUpperCasedOrGenerated) {
    openWith({10});
    fine->txtBillNo->setText(QString::fromUtf8(GetParam().typed));
    ASSERT_EQ(fine->cmdOK_Click(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    const QString bill = QString::fromUtf8(GetParam().stored);
    EXPECT_EQ(sql("select bill_no from exceed_fine_lst"), bill);
    EXPECT_EQ(sql("select bill_no from deposit_account_lst"), bill);
    EXPECT_EQ(sql("select data2 from log_detl"), bill);
    EXPECT_EQ(fine->m_varReceipt[1][14], bill);
}

INSTANTIATE_TEST_SUITE_P(Cases, BillNumbers,
                         ::testing::Values(BillCase{"  ab-12 ", "AB-12"}, BillCase{"", "W0720260302093000"},
                                           BillCase{"R01", "W0720260302093000"},
                                           BillCase{"r01", "W0720260302093000"},
                                           BillCase{"c-r01", "W0720260302093000"},
                                           BillCase{"票据ａ1", "票据Ａ1"}));

TEST_F(FineSettle, BillNumberInUseIsRefused) {
    sql("insert into deposit_account_lst (cert_id, payment_item, bill_no) values ('R02', '5', 'B-1')");
    openWith({10});
    fine->txtBillNo->setText(QStringLiteral("b-1"));
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("票据号已经存在，请重新输入！")});
    EXPECT_EQ(QApplication::focusWidget() == fine->txtBillNo || !fine->isActiveWindow(), true);
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst where debt_deal_flag <> '0'"), QStringLiteral("0"));
    // The same worker in the same server second generates the same number.
    boxes->clear();
    fine->txtBillNo->clear();
    ASSERT_EQ(fine->cmdOK_Click(), 0);
    addFine({QStringLiteral("P2"), 3});
    setDebt(QStringLiteral("R01"), 3);
    ASSERT_EQ(open(), 0);
    boxes->clear();
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("票据号已经存在，请重新输入！")});
    EXPECT_EQ(fine->txtBillNo->text(), QStringLiteral("W0720260302093000"));
}

// ------------------------------------------------------------------ failures

TEST_F(FineSettle, ReaderRowHeldElsewhereReportsWaitsAndKeepsTheList) {
    shortLockWait();
    openWith({4, 6});
    HeldRows other(dbConnInfo(), "select * from reader where cert_id = 'R01' for update");
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    other.release();
    EXPECT_EQ(boxes->texts(), (QStringList{W2, QStringLiteral("该记录已经被锁定!")}));
    EXPECT_TRUE(fine->cmdOK->isEnabled());
    EXPECT_TRUE(fine->isVisible());
    EXPECT_EQ(fine->spdFine->MaxRows(), 2);
    EXPECT_FALSE(g_objOraDatabase->InTransaction());
    expectNothingWritten(QStringLiteral("10|20"));
}

TEST_F(FineSettle, FailedFineUpdateLeavesNothing) {
    openWith({4, 6});
    sql("create or replace function refuse_p2() returns trigger language plpgsql as $$ begin "
        "if new.prop_no = 'P2' then raise exception 'refused'; end if; return new; end $$;"
        "create trigger refuse_p2 before update on exceed_fine_lst for each row execute function refuse_p2()");
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    sql("drop trigger refuse_p2 on exceed_fine_lst");
    EXPECT_EQ(boxes->count(), 2);
    EXPECT_TRUE(fine->isVisible());
    EXPECT_TRUE(fine->cmdOK->isEnabled());
    expectNothingWritten(QStringLiteral("10|20"));
}

TEST_F(FineSettle, FailedSecondLedgerEntryLeavesNothing) {
    openWith({4, 6});
    fine->txtTrueFineExceed->setText(QStringLiteral("6"));
    sql("create or replace function refuse_c() returns trigger language plpgsql as $$ begin "
        "if new.bill_no like '%C' then raise exception 'refused'; end if; return new; end $$;"
        "create trigger refuse_c before insert on deposit_account_lst for each row execute function refuse_c()");
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    sql("drop trigger refuse_c on deposit_account_lst");
    EXPECT_TRUE(fine->isVisible());
    expectNothingWritten(QStringLiteral("10|20"));
}

TEST_F(FineSettle, FailingLogAndCreditBookingDoNotStopTheSettlement) {
    useCreditPoints();
    openWith({10});
    sql("alter table log_detl add constraint no_logs check (log_type <> '42012') not valid;"
        "alter table reader_credit_detl add constraint no_credit check (credit_num > 0) not valid;"
        "alter table wkr_job_qty add constraint no_jobs check (job_type <> '415') not valid");
    spendPoints(QStringLiteral("100"));
    const int status = fine->cmdOK_Click();
    sql("alter table log_detl drop constraint no_logs; alter table reader_credit_detl drop constraint no_credit;"
        "alter table wkr_job_qty drop constraint no_jobs");
    EXPECT_EQ(status, 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(boxes->texts(), QStringList{W1});
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst where debt_deal_flag = '1'"), QStringLiteral("1"));
    EXPECT_EQ(ledger().size(), 2);
    EXPECT_TRUE(logs().isEmpty());
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("419|1|1|0.1")});
}

TEST_F(FineSettle, FailedCommitLeavesNothingAndTheWindowOpen) {
    openWith({10});
    sql("create or replace function refuse_at_commit() returns trigger language plpgsql as $$ begin "
        "raise exception 'refused at commit'; end $$;"
        "create constraint trigger refuse_at_commit after insert on deposit_account_lst deferrable initially deferred "
        "for each row execute function refuse_at_commit()");
    g_dblReaderDebt = 10;
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    sql("drop trigger refuse_at_commit on deposit_account_lst");
    EXPECT_EQ(boxes->count(), 2);
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 10);
    EXPECT_TRUE(fine->isVisible());
    EXPECT_TRUE(fine->cmdOK->isEnabled());
    expectNothingWritten(QStringLiteral("10|20"));
}

TEST_F(FineSettle, DebtAlreadyZeroClosesTheWindow) {
    openWith({10});
    sql("update reader set debt_flag = 0 where cert_id = 'R01'");
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    EXPECT_EQ(boxes->texts(), (QStringList{W1, QStringLiteral("读者无未处理超期违约金记录,请检查!")}));
    EXPECT_FALSE(fine->isVisible());
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 0);
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst where debt_deal_flag <> '0'"), QStringLiteral("0"));
}

TEST_F(FineSettle, StaleListIsRefusedAndReloaded) {
    openWith({4, 6});
    // The window lost its locks (a failed attempt); another desk then
    // settled one fine.
    LIB_DB_Rollback();
    sql("update exceed_fine_lst set debt_deal_flag = '1' where prop_no = 'P1'; "
        "update reader set debt_flag = 6 where cert_id = 'R01'");
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    EXPECT_EQ(boxes->texts(), (QStringList{W2, QStringLiteral("超期违约金记录已被其他操作处理或修改，请重新确认！")}));
    EXPECT_TRUE(ledger().isEmpty());
    EXPECT_EQ(fine->spdFine->MaxRows(), 1);
    EXPECT_EQ(fine->txtTotalFine->text(), QStringLiteral("6.00"));
    EXPECT_TRUE(g_objOraDatabase->InTransaction());
    // A fine recomputed meanwhile is refused the same way.
    LIB_DB_Rollback();
    sql("update exceed_fine_lst set fine_amt = 7 where prop_no = 'P2'");
    boxes->clear();
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("超期违约金记录已被其他操作处理或修改，请重新确认！"));
    EXPECT_EQ(fine->txtTotalFine->text(), QStringLiteral("7.00"));
}

TEST_F(FineSettle, SettlingAnAlreadySettledFineIsRefusedByTheServer) {
    LIB_DB_BeginTrans();
    addFine({QStringLiteral("P1"), 4});
    sql("update exceed_fine_lst set debt_deal_flag = '1'");
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("LT_UPD_exceed_fine_lst 'P1','R01','2026-01-0209:00:00',NULL,NULL,NULL,"
                                             "NULL,NULL,NULL,NULL,NULL,4,'B','T','1','W07','r',NULL,NULL")),
              -1);
    LIB_DB_Rollback();
    LIB_ClearError();
}

// ------------------------------------------------------------------ waiver

TEST_F(FineSettle, WaiverSettlesWithNothingPaidAndReloads) {
    addFine({QStringLiteral("P3"), 3});  // another location's: stays
    openWith({4, 6}, 13);
    fine->txtBillNo->setText(QStringLiteral(" w-1 "));
    fine->txtRemark->setText(QStringLiteral("校庆免交"));
    EXPECT_EQ(fine->cmdCancelExceed_Click(), 0);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("确实要免交选择的超期违约金吗？")});
    EXPECT_EQ(fineRows(), (QStringList{QStringLiteral("P1|0.00|W-1|2026-03-0209:30:00|1|W07|校庆免交"),
                                       QStringLiteral("P2|0.00|W-1|2026-03-0209:30:00|1|W07|校庆免交"),
                                       QStringLiteral("P3||||0||10首期天 * 0.10")}));
    EXPECT_EQ(ledger(), QStringList{QStringLiteral("6|0|1|2026-03-0209:30:00|W-1|W07|10|校庆免交")});
    EXPECT_EQ(logs(), (QStringList{QStringLiteral("42012|M1|P1|R01|总馆书库|W-1|应交:4,实交:0"),
                                   QStringLiteral("42012|M2|P2|R01|总馆书库|W-1|应交:6,实交:0")}));
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("419|2|2|10")});
    EXPECT_EQ(debtAndBalance(), QStringLiteral("3.00|20"));
    EXPECT_EQ(fine->m_varReceipt[2][11], QStringLiteral("0"));
    // Reloaded: the remaining fine, locked again; the remark box emptied.
    EXPECT_TRUE(fine->isVisible());
    EXPECT_EQ(fine->spdFine->MaxRows(), 1);
    EXPECT_EQ(fine->txtTotalFine->text(), QStringLiteral("3.00"));
    EXPECT_TRUE(fine->txtRemark->text().isEmpty());
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 3);
    EXPECT_TRUE(g_objOraDatabase->InTransaction());
}

TEST_F(FineSettle, WaivingEverythingLeavesAnEmptyList) {
    openWith({4, 6}, 8);
    EXPECT_EQ(fine->cmdCancelExceed_Click(), 0);
    EXPECT_EQ(fine->spdFine->MaxRows(), 0);
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 0);
    // Never a negative debt that would swallow the next fines.
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R01'"), QStringLiteral("0.00"));
    EXPECT_TRUE(fine->isVisible());
}

TEST_F(FineSettle, WaiverRefusals) {
    openWith({4, 6});
    setRights({QStringLiteral("4051")});
    EXPECT_EQ(fine->cmdCancelExceed_Click(), -1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("您没有此项操作权限（4024）！"));
    setRights({QStringLiteral("4024")});
    boxes->clear();
    fine->txtBillNo->setText(QStringLiteral("typed"));
    answers << 2;
    EXPECT_EQ(fine->cmdCancelExceed_Click(), -1);
    EXPECT_TRUE(fine->txtBillNo->text().isEmpty());
    sql("insert into deposit_account_lst (cert_id, payment_item, bill_no) values ('R02', '6', 'USED')");
    fine->txtBillNo->setText(QStringLiteral("used"));
    boxes->clear();
    EXPECT_EQ(fine->cmdCancelExceed_Click(), -1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("票据号已经存在，请重新输入！")});
    sql("delete from deposit_account_lst");
    expectNothingWritten(QStringLiteral("10|20"));
    sql("update reader set debt_flag = 0 where cert_id = 'R01'");
    boxes->clear();
    EXPECT_EQ(fine->cmdCancelExceed_Click(), -1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("读者无未处理超期违约金记录,请检查!"));
    EXPECT_FALSE(fine->isVisible());
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 0);
}

TEST_F(FineSettle, ReceiptsAreHandedOverOnlyWithTheSwitchOn) {
    openWith({4});
    ASSERT_EQ(fine->cmdOK_Click(), 0);
    EXPECT_EQ(g_varPrintData.LastRow(), -1) << "the receipt switch is off";
    HandFineReceipts(fine->m_varReceipt, QStringLiteral("超期违约金收款单"), nullptr);
    EXPECT_EQ(g_varPrintData.LastRow(), 1);
    EXPECT_EQ(g_varPrintData.LastCol(), 17);
    EXPECT_EQ(g_varPrintData.Text(1, 1), QStringLiteral("P1"));
    EXPECT_EQ(g_varPrintData.Text(1, 17), QStringLiteral("ExceedFine"));
}

// ------------------------------------------------------------------ receipts after the commit

namespace {

const QString kWaiveQuestion = QStringLiteral("确实要免交选择的超期违约金吗？");

// A preview that fails as it opens (a printer driver, memory): the exception
// leaves the hand-over of the receipts.
class FailingPreview : public QDialog {
public:
    using QDialog::QDialog;
    int exec() override { throw std::runtime_error("the preview failed"); }
};

}  // namespace

// Receipts on: they are printed through the notice preview, which is read
// as it stands and closed as a worker closes it.
class FineReceipts : public FineSettle {
protected:
    void SetUp() override {
        FineSettle::SetUp();
        RegisterPrintingWindows();
        g_intPrintFineReceipt = 1;
    }
    void TearDown() override {
        RestoreServerClock(dbConnInfo());
        FineSettle::TearDown();
    }
    // Settles (or waives) the fines of 4.00 and 6.00 as the worker does;
    // while the question is open the server's day turns.
    int run(bool waive) {
        boxes->setHandler([](const MsgRecord& r) {
            if (r.text == W2 || r.text == kWaiveQuestion) SetServerClock(QStringLiteral("2026-03-03 00:00:05"));
            return kMsgOk;
        });
        return waive ? fine->cmdCancelExceed_Click() : fine->cmdOK_Click();
    }
    // A fresh window over the two fines, at the clock 2026-03-02 09:30:00.
    void reopen() {
        TearDown();
        SetUp();
        openWith({4, 6});
    }
    QString settled() { return sql("select count(*) from exceed_fine_lst where debt_deal_flag = '1'"); }
};

// The clock failing, raising or ending the session as it is read, from the
// operation's own reading on, or only after it: failing at the reading, the
// operation stops before anything is written, with the report of the
// failure; failing after it, nothing notices, for nothing asks the server's
// clock after the commit: the receipts carry the day the operation read,
// although the server's day turned while the question was open.
TEST_F(FineReceipts, TheReceiptsCarryTheOperationsDayAndNoClockIsReadAfterTheCommit) {
    const QString raised = ClockRaisedText(dbConnInfo());
    ASSERT_FALSE(raised.isEmpty());
    for (bool waive : {false, true}) {
        for (ClockFailure how : {ClockFailure::Raise, ClockFailure::EndSession}) {
            SCOPED_TRACE(waive ? "waiver" : "settlement");
            SCOPED_TRACE(how == ClockFailure::Raise ? "the clock raises" : "the session ends");
            for (int from : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "failing from read " << from);
                reopen();
                PreviewCapture preview;
                FailServerClockFrom(dbConnInfo(), from, how);
                const int status = run(waive);
                const int reads = ServerClockReads(dbConnInfo());
                RestoreServerClock(dbConnInfo());
                EXPECT_EQ(reads, 1) << "the operation's own reading only";
                if (from == 1) {
                    EXPECT_EQ(status, -1);
                    EXPECT_EQ(boxes->texts(), ClockFailureTexts(how, raised));
                    expectNothingWritten(QStringLiteral("10|20"));
                    EXPECT_EQ(preview.count(), 0);
                    continue;
                }
                EXPECT_EQ(status, 0);
                EXPECT_EQ(boxes->texts(), QStringList{waive ? kWaiveQuestion : W2});
                EXPECT_EQ(settled(), QStringLiteral("2"));
                EXPECT_EQ(ledger().value(0).section(QLatin1Char('|'), 3, 3), kT) << "booked at the reading";
                ASSERT_EQ(preview.count(), 1);
                EXPECT_EQ(preview.last().strApp,
                          waive ? QStringLiteral("超期违约金免交单") : QStringLiteral("超期违约金收款单"));
                ASSERT_EQ(preview.last().lines(), 2);
                for (int line = 1; line <= 2; ++line) {
                    const QString receipt = preview.last().line(line).value(0);
                    EXPECT_TRUE(receipt.contains(QStringLiteral("2026-03-02"))) << receipt.toStdString();
                    EXPECT_FALSE(receipt.contains(QStringLiteral("2026-03-03"))) << receipt.toStdString();
                }
            }
        }
    }
}

// The session ends while the receipts are on the screen, after the commit:
// a settlement has nothing left to ask the server and closes; a waiver's
// reload of its list fails, and the one question to connect again (and its
// success) says that the fines were waived and the list was not reloaded.
TEST_F(FineReceipts, TheSessionEndingAfterTheCommitIsToldWithWhatWasDone) {
    for (bool waive : {false, true}) {
        SCOPED_TRACE(waive ? "waiver" : "settlement");
        reopen();
        PreviewCapture preview;
        preview.onShown([](frmFlexPrint*) {
            ExecSql(dbConnInfo(),
                    QStringLiteral("select pg_terminate_backend(%1, %2)").arg(g_objOraDatabase->BackendPid()).arg(LongWaitMs()));
        });
        EXPECT_EQ(run(waive), 0);
        EXPECT_EQ(preview.count(), 1);
        EXPECT_EQ(settled(), QStringLiteral("2"));
        EXPECT_EQ(debtAndBalance(), QStringLiteral("0.00|20"));
        if (!waive) {
            EXPECT_EQ(boxes->texts(), QStringList{W2});
            EXPECT_FALSE(fine->isVisible());
            continue;
        }
        const QString waived = QStringLiteral("所选超期违约金已免交。欠款列表没有重新读出。");
        EXPECT_EQ(boxes->texts(), (QStringList{kWaiveQuestion, waived + QStringLiteral("网络非正常中断，重新连接数据库？"),
                                               QStringLiteral("数据库连接成功！") + waived}));
        EXPECT_TRUE(fine->isVisible());
    }
}

// A receipt that cannot be made after the commit, whatever stops it: one
// message, leading with what was done and naming the receipt, never the
// list's reload that did not fail; the operation stands.
TEST_F(FineReceipts, AReceiptThatCannotBeMadeIsToldWithWhatWasDone) {
    struct Case {
        const char* name;
        bool waive;
        bool previewThrows;  // else the template file cannot be read
        const char* told;    // the message's start
    };
    const Case cases[] = {
        {"settlement, template unreadable", false, false, "交款已完成。以下通知单无法生成，没有显示：\n第1、2行：模板文件"},
        {"waiver, template unreadable", true, false, "所选超期违约金已免交。以下通知单无法生成，没有显示：\n第1、2行：模板文件"},
        {"settlement, preview fails", false, true, "交款已完成。收款单没有打印"},
        {"waiver, preview fails", true, true, "所选超期违约金已免交。免交单没有打印"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        const QString lt = CfgFilePath(QStringLiteral("LT"));
        if (c.previewThrows)
            RegisterWindow(QStringLiteral("frmPrtABF"), [](QWidget* owner) -> QWidget* { return new FailingPreview(owner); });
        else
            // A folder where the template should be: it exists but cannot be read.
            ASSERT_TRUE(QDir(lt).mkpath(QStringLiteral("LT_ExceedFine.ini")));
        PreviewCapture preview;
        run(c.waive);
        QDir(lt + QStringLiteral("/LT_ExceedFine.ini")).removeRecursively();
        const QStringList texts = boxes->texts();
        ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(texts[0], c.waive ? kWaiveQuestion : W2);
        EXPECT_TRUE(texts[1].startsWith(QString::fromUtf8(c.told))) << texts[1].toStdString();
        EXPECT_FALSE(texts[1].contains(QStringLiteral("列表"))) << texts[1].toStdString();
        EXPECT_EQ(boxes->boxes()[1].kind, MsgKind::Error);
        EXPECT_EQ(preview.count(), c.previewThrows ? 0 : 1);
        EXPECT_EQ(settled(), QStringLiteral("2"));
        EXPECT_EQ(ledger().size(), 1);
        EXPECT_EQ(debtAndBalance(), QStringLiteral("0.00|20"));
        EXPECT_DOUBLE_EQ(g_dblReaderDebt, 0);
    }
}

// ------------------------------------------------------------------ two desks

namespace {

constexpr int kSettleBarrier = 4361;
const char* const kDeskConn = "QUORIN_FINE_DESK_CONN";
const char* const kDeskReader = "QUORIN_FINE_DESK_READER";
const char* const kDeskBill = "QUORIN_FINE_DESK_BILL";
const char* const kDeskName = "QUORIN_FINE_DESK_NAME";
const char* const kDeskBarrier = "QUORIN_FINE_DESK_BARRIER";

}  // namespace

// A desk of its own process: opens the reader's fines, and settles them all
// (at the barrier first when one is given).
TEST(FineDesk, DISABLED_SettlesTheReader) {
    if (qEnvironmentVariableIsEmpty(kDeskConn)) GTEST_SKIP() << "run by the two-desk tests in a process of its own";
    ResetSharedState();
    MessageResponder boxes;
    boxes.setHandler([](const MsgRecord&) { return kMsgOk; });
    TempProgramFolder home;
    OraSetAnswerBound(TestWaitMs(300000) / 1000);
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(kDeskConn)), 0) << g_strErrDesc.toStdString();
    SetServerClock(QStringLiteral("2026-03-02 09:30:00"));
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    ASSERT_EQ(LoadWorkerLocations(-1), 0);
    g_strWorkerNo = QStringLiteral("ROOT");
    g_strLocation = QStringLiteral("QT01");
    g_strCurCertId = qEnvironmentVariable(kDeskReader);
    SelectResult r;
    LIB_DB_SelectData(QStringLiteral("select debt_flag from reader where cert_id = ") + LIB_SqlQuote(g_strCurCertId), r);
    g_dblReaderDebt = r.number(0, 2);
    frmLendFine f;
    ASSERT_EQ(f.initShowForm(), 0);
    f.txtBillNo->setText(qEnvironmentVariable(kDeskBill));
    if (!qEnvironmentVariableIsEmpty(kDeskBarrier)) {
        ASSERT_EQ(RaceWaitAtBarrier(kSettleBarrier, qEnvironmentVariable(kDeskName)), 0);
    }
    const int result = f.cmdOK_Click();
    std::printf("RESULT %d %s\n", result, boxes.texts().join(QLatin1Char('/')).toUtf8().constData());
    std::fflush(stdout);
    LIB_DB_Disconnect();
}

class FineTwoDesks : public FineSettle {
protected:
    std::unique_ptr<QProcess> startDesk(const QString& reader, const QString& bill, const QString& name, bool barrier) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kDeskConn), dbConnInfo());
        env.insert(QString::fromLatin1(kDeskReader), reader);
        env.insert(QString::fromLatin1(kDeskBill), bill);
        env.insert(QString::fromLatin1(kDeskName), name);
        if (barrier) env.insert(QString::fromLatin1(kDeskBarrier), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=FineDesk.*")});
        EXPECT_TRUE(WaitStarted(*p));
        return p;
    }
    QString result(QProcess& p) {
        EXPECT_TRUE(WaitFinished(p));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const qsizetype at = out.indexOf(QStringLiteral("RESULT "));
        return at < 0 ? out + QString::fromUtf8(p.readAllStandardError())
                      : out.mid(at + 7).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
};

TEST_F(FineTwoDesks, ASecondPressAfterAnotherDeskSettledIsRefused) {
    addFine({QStringLiteral("P3"), 3});  // another location's: not settled here
    shortLockWait();
    openWith({4, 6}, 13);
    fine->txtBillNo->setText(QStringLiteral("D1"));
    // Desk 1's settlement meets the reader row locked by a third session.
    HeldRows other(dbConnInfo(), "select * from reader where cert_id = 'R01' for update");
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    other.release();
    EXPECT_EQ(fine->spdFine->MaxRows(), 3) << "desk 1 keeps its list without locks";
    // Desk 2 opens the same reader and settles.
    auto desk2 = startDesk(QStringLiteral("R01"), QStringLiteral("D2"), QStringLiteral("desk-2"), false);
    EXPECT_EQ(result(*desk2), QStringLiteral("0 已选择2条记录,即将进行交款操作,是否继续?"));
    // Desk 1 presses again.
    boxes->clear();
    EXPECT_EQ(fine->cmdOK_Click(), -1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("超期违约金记录已被其他操作处理或修改，请重新确认！"));
    EXPECT_EQ(ledger(), QStringList{QStringLiteral("5|0|1|2026-03-0209:30:00|D2|ROOT|10|")});
    EXPECT_EQ(rows("select prop_no || '|' || coalesce(bill_no, '') from exceed_fine_lst order by prop_no"),
              (QStringList{QStringLiteral("P1|D2"), QStringLiteral("P2|D2"), QStringLiteral("P3|")}));
    EXPECT_EQ(sql("select count(*) from log_detl"), QStringLiteral("2"));
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R01'"), QStringLiteral("3.00"));
    // Reloaded on what is left.
    EXPECT_EQ(fine->spdFine->MaxRows(), 1);
}

TEST_F(FineTwoDesks, OneTypedBillNumberForTwoReadersAtOnceBooksOnce) {
    addFine({QStringLiteral("P1"), 4});
    addFine({QStringLiteral("P2"), 6, QStringLiteral("2026-02-01"), QStringLiteral("2026-02-11"), QStringLiteral("D"),
             QStringLiteral("R1"), QString(), 1, QStringLiteral("R02")});
    sql("update reader set debt_flag = 4 where cert_id = 'R01'; update reader set debt_flag = 6 where cert_id = 'R02'");
    SelectResult r;
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select pg_advisory_lock(%1)").arg(kSettleBarrier), r), 0);
    auto d1 = startDesk(QStringLiteral("R01"), QStringLiteral("same-1"), QStringLiteral("bill-race-1"), true);
    auto d2 = startDesk(QStringLiteral("R02"), QStringLiteral("same-1"), QStringLiteral("bill-race-2"), true);
    auto waiting = [this] {
        return sql(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() and application_name like 'bill-race-%' "
                                  "and wait_event_type = 'Lock'"))
            .toInt();
    };
    PollFor([&] { return waiting() == 2; }, TestWaitMs(2 * kLongWaitMs));
    ASSERT_EQ(waiting(), 2);
    LIB_DB_SelectData(QStringLiteral("select pg_advisory_unlock(%1)").arg(kSettleBarrier), r);
    QStringList results{result(*d1), result(*d2)};
    results.sort();
    // Refused at the first count or, when both passed it, at the second.
    EXPECT_TRUE(results[0].startsWith(QStringLiteral("-1 ")) &&
                results[0].endsWith(QStringLiteral("票据号已经存在，请重新输入！")))
        << results.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(results[1], QStringLiteral("0 已选择1条记录,即将进行交款操作,是否继续?"));
    EXPECT_EQ(sql("select count(*) from deposit_account_lst where bill_no = 'SAME-1'"), QStringLiteral("1"));
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst where debt_deal_flag = '1'"), QStringLiteral("1"));
}
