// The reader window's lending and money tabs on the real server: current
// loans, lending history and its backup, violations, overdue fines, ledger
// and lost copies.
#include "testsupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include "../records/MarcTestRecords.h"
#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "PlatformGrid.h"
#include "ReadersWindows.h"
#include "basCodeTable.h"
#include "basRedrLend.h"
#include "frmRedrInfo.h"
#include "gbk.h"

namespace {

// The fore and back colours a cell reports when no rule has coloured it; the tests compare against
// these to show that a row was left uncoloured.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// Tab positions (1..20) of the pages under test.
constexpr int kTabLend = 6;
constexpr int kTabHistory = 7;
constexpr int kTabVolt = 8;
constexpr int kTabExceed = 9;
constexpr int kTabLost = 12;
constexpr int kTabDeposit = 15;

// Every value spliced into the SQL text goes through LIB_SqlQuote, including the record text that
// is turned from GBK bytes into a string.
QString lit(const QString& s) { return LIB_SqlQuote(s); }

}  // namespace

// The suite seeds the catalogue once. Each test then reconnects, reloads the base tables and code
// tables, fixes the server clock and clears its own reader's rows. The helpers insert loans and
// returns for that reader, keyed by `cert`.
class RedrLend : public DatabaseSuite {
protected:
    // This runs once for the whole suite. The records, copies, locations, violation code and rules
    // it inserts are shared by every test, and SetUp never deletes them.
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        // Two records with their text, copies of both at one location, a
        // rule counted in hours that sorts first and one counted in days.
        QString marc;
        const struct {
            const char* no;
            const char* title;
            const char* author;
        } recs[] = {{"0000000101", "书一", "作者一"}, {"0000000102", "书二", "作者二"}};
        // For each record this builds an ISO 2709 record with a 001 number, a 200 field holding
        // title and author, and a 701 author. It then writes a marc row and a marc_data row whose
        // marc01 holds that record as text.
        for (const auto& r : recs) {
            const QByteArray iso = BM_BuildIso2709(
                QString::fromLatin1(kTestLeader),
                {{"001", QString::fromLatin1(r.no)},
                 {"200", Sf(QStringLiteral("1#$a") + QString::fromUtf8(r.title) + QStringLiteral("$f") +
                            QString::fromUtf8(r.author))},
                 {"701", Sf(QStringLiteral("#0$a") + QString::fromUtf8(r.author))}});
            marc += QStringLiteral("insert into marc (marc_rec_no, marc_type, doc_type_code, lang_code, country_code, "
                                   "marc_use_flag, m_title, m_author) values (%1, 'C', '11', 'CHI', 'CN', '3', %2, %3);"
                                   "insert into marc_data (marc_rec_no, data_serial, marc01) values (%1, 1, %4);")
                        .arg(lit(QString::fromLatin1(r.no)), lit(QString::fromUtf8(r.title)),
                             lit(QString::fromUtf8(r.author)), lit(GbkToString(iso)));
        }
        QString items;
        // This makes nine copies, all at L1. Odd numbers belong to record 101 and even numbers to
        // 102; for example, i = 3 gives ('P3', '0000000101', 'CN3', 'B3', 'L1'). L2 exists only in
        // location_lst.
        for (int i = 1; i <= 9; ++i)
            items += QStringLiteral("('P%1', %2, 'CN%1', 'B%1', 'L1'),")
                         .arg(i)
                         .arg(lit(i % 2 ? QStringLiteral("0000000101") : QStringLiteral("0000000102")));
        // This drops the trailing comma after the last values tuple.
        items.chop(1);
        // The rule A0H counts in hours and sorts before B0D, which counts in days. The lend-tab
        // test relies on this order when a loan names a rule that does not exist.
        ExecSql(dbConnInfo(),
                marc + QStringLiteral("insert into item (prop_no, marc_rec_no, call_no, bar_code, location) values ") +
                    items +
                    QStringLiteral(";insert into location_lst (location, location_name) values ('L1', '一号库'), "
                                   "('L2', '二号库');"
                                   "insert into violate_code (volt_code, volt_name, code_use_flag) values "
                                   "('T1', '测试违章', '1');"
                                   "insert into circ_rule (rule_no, rule_name, time_unit) values "
                                   "('A0H', '按小时', 'H'), ('B0D', '按天', 'D');"));
    }

    // The connection comes before the base data, code tables and MARC index parameters are loaded.
    // The clock is pinned to 2024-03-05 12:00:00, and every overdue colour below is worked out
    // against that time. The tab loaders must be registered before any window opens.
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        ASSERT_EQ(LoadBaseCodes(), 0);
        ASSERT_EQ(BM_InitMarcIndexParams(), 0);
        SetServerClock(QStringLiteral("2024-03-05 12:00:00"));
        RegisterRedrLendLoaders();
        // Each test has its own reader; a reader's rows are made anew.
        cert = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).left(30);
        for (const char* t : {"lend_lst where cert_id", "lend_hist where cert_id_f", "lend_hist_bak where cert_id_f",
                              "reader_volt_lst where cert_id", "exceed_fine_lst where cert_id",
                              "deposit_account_lst where cert_id", "lost_recoup_lst where cert_id"})
            sql(QStringLiteral("delete from ") + QString::fromLatin1(t) + QStringLiteral(" = ") + lit(cert));
        // A copy is lent once: the loans of earlier tests go.
        sql("delete from lend_lst");
        // The reader row survives between runs, so a second insert is skipped rather than failing.
        sql(QStringLiteral("insert into reader (cert_id, name) values (%1, '读者') on conflict do nothing").arg(lit(cert)));
    }

    // The window opened on this test's reader at a tab.
    void open(frmRedrInfo& w, int tab) {
        // The window takes its reader from this global, so it must be set before pInitialize.
        // SelectTab then fills the grid for the chosen page.
        g_strRedrCertId = cert;
        w.pInitialize();
        w.SelectTab(tab);
    }
    // This returns the cell texts of grid row r with the first `from` columns dropped.
    QStringList row(const frmRedrInfo& w, int r, int from = 0) const { return w.vsInfo->RowTexts(r).mid(from); }
    // Loans: bar code number, lent, due, rule, pda flag.
    void lend(int copy, const QString& lent, const QString& due, const QString& rule, const QString& pda = "0") {
        // Dates are stored with no space between date and time, such as "2024-03-0109:00:00". The
        // grid shows them as "2024-03-01 09:00:00". Renew and return-request counts start at 0,
        // and the worker is always w1.
        sql(QStringLiteral("insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, "
                           "asback_times, resp_wkr, rule_no_f, pda_flag) values (%1, 'P%2', %3, %4, 0, 0, 'w1', %5, %6)")
                .arg(lit(cert))
                .arg(copy)
                .arg(lit(lent), lit(due), lit(rule), lit(pda)));
    }
    // A returned loan (table lend_hist or lend_hist_bak).
    void returned(const QString& table, int copy, const QString& lent, const QString& back, int excd = 0,
                  const QString& pda = "0") {
        // A null QString for `back` writes an SQL null return date. Every row uses rule B0D, code1
        // L1 and code2 L9. L9 is not in location_lst, so the history grid shows it as "L9"
        // unchanged.
        sql(QStringLiteral("insert into %1 (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, resp_wkr, ret_wkr, "
                           "code1, code2, rule_no_f, pda_flag) values ('P%2', %3, %4, %5, %6, 'w1', 'w2', 'L1', 'L9', "
                           "'B0D', %7)")
                .arg(table)
                .arg(copy)
                .arg(lit(cert), lit(lent), back.isNull() ? QStringLiteral("null") : lit(back))
                .arg(excd)
                .arg(lit(pda)));
    }

    QString cert;
};

// ---------------------------------------------------------------- current loans

TEST_F(RedrLend, ReaderWithoutLoansShowsCaptionsOnly) {
    // This counts the message boxes raised while it lives; a count of 0 means the tab loaded
    // without reporting anything.
    MessageResponder boxes;
    frmRedrInfo w;
    open(w, kTabLend);
    // A single row means only the caption row is there.
    EXPECT_EQ(w.vsInfo->Rows(), 1);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 1), "索书号");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(RedrLend, LoansShowNewestFirstWithTitlesAndValueForms) {
    // P1 is a hand-held loan (pda flag "1") that has been renewed twice. P2 is lent later that
    // same day by hours, so it lists first. Column 0 holds the running number, and cell (0,0)
    // holds the count of loans.
    lend(1, "2024-03-0109:00:00", "2024-03-31", "B0D", "1");
    lend(2, "2024-03-0514:20:00", "2024-03-0518:20:00", "A0H");
    sql("update lend_lst set renew_date = '2024-03-05', renew_times = 2, asback_date = '', attachment = '光盘' "
        "where prop_no = 'P1'");
    frmRedrInfo w;
    open(w, kTabLend);
    ASSERT_EQ(w.vsInfo->Rows(), 3);
    EXPECT_EQ(row(w, 1), QStringList({"1", "CN2", "P2", "B2", "书二", "作者二", "2024-03-05 14:20:00",
                                      "2024-03-05 18:20:00", "", "0", "", "0", "一号库", "w1", "", "A0H"}));
    EXPECT_EQ(row(w, 2), QStringList({"2", "CN1", "P1", "B1", "书一", "作者一", "2024-03-01 09:00:00", "2024-03-31",
                                      "2024-03-05", "2", "", "0", "一号库", "w1", "光盘", "B0D"}));
    // The hand-held loan's back colour covers the whole row.
    EXPECT_EQ(w.vsInfo->CellBackColor(2, 0), kRedrPdaBack);
    EXPECT_EQ(w.vsInfo->CellBackColor(2, 15), kRedrPdaBack);
    EXPECT_EQ(w.vsInfo->CellBackColor(1, 3), kWhite);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "2");
}

TEST_F(RedrLend, EachLoanIsJudgedByItsOwnRuleAgainstTheServerClock) {
    // Server: 2024-03-05 12:00:00.
    lend(1, "2024-02-0109:00:00", "2024-03-05", "B0D");           // days, due today: black
    lend(2, "2024-02-0209:00:00", "2024-03-04", "B0D");           // days, due yesterday: red
    lend(3, "2024-02-0309:00:00", "2024-03-0511:59:00", "A0H");   // hours, a minute past due: red
    lend(4, "2024-02-0409:00:00", "2024-03-0512:01:00", "A0H");   // hours, due in a minute: black
    lend(5, "2024-02-0509:00:00", "2024-03-0511:00:00", "GONE");  // rule gone: the first rule (hours) says red
    frmRedrInfo w;
    open(w, kTabLend);
    ASSERT_EQ(w.vsInfo->Rows(), 6);
    // Rows come out newest loan first, so the table for the expected colour is keyed by property
    // number, not by row. P5's rule does not exist, so it is judged by hours against 12:00, and
    // 11:00 is past.
    const QHash<QString, QColor> want{{"P1", kBlack}, {"P2", kRedrRed}, {"P3", kRedrRed}, {"P4", kBlack},
                                      {"P5", kRedrRed}};
    for (int r = 1; r < w.vsInfo->Rows(); ++r) {
        const QString prop = w.vsInfo->TextMatrix(r, 2);
        EXPECT_EQ(w.vsInfo->CellForeColor(r, 0), want.value(prop)) << prop.toStdString();
        EXPECT_EQ(w.vsInfo->CellForeColor(r, 15), want.value(prop)) << prop.toStdString();
    }
}

TEST_F(RedrLend, LoansAreAllListedWithoutAnyRule) {
    lend(1, "2024-02-0109:00:00", "2024-03-04", "B0D");
    lend(2, "2024-02-0209:00:00", "2024-03-05", "A0H");
    // With an empty rule table, strLoanTimeUnit still reports "D" for B0D, and both loans are
    // judged by days. Row 1 is P2, due 03-05, which is today, so it stays black. Row 2 is P1, due
    // 03-04, so it turns red.
    g_varCircRule = MakeSelectResult({"RULE_NO", "RULE_NAME", "TIME_UNIT"}, {});
    EXPECT_EQ(strLoanTimeUnit("B0D"), "D");
    frmRedrInfo w;
    open(w, kTabLend);
    ASSERT_EQ(w.vsInfo->Rows(), 3);
    // Judged by days: yesterday red, today black.
    EXPECT_EQ(w.vsInfo->CellForeColor(1, 1), kBlack);
    EXPECT_EQ(w.vsInfo->CellForeColor(2, 1), kRedrRed);
}

// The cases show blnLoanOverdue comparing the stored texts with the day text when the unit is "D"
// and with the full time text when it is "H". For example, "2024-03-0511:59:59" <
// "2024-03-0512:00:00" is overdue, while equal texts are not. An empty unit compares against the
// time, so "2024-03-05", being a shorter prefix, counts as overdue.
TEST_F(RedrLend, OverdueComparesTheStoredTexts) {
    struct Case {
        const char* due;
        const char* unit;
        bool overdue;
    } cases[] = {
        {"2024-03-05", "D", false},          {"2024-03-04", "D", true},
        {"2024-03-0511:59:59", "H", true},   {"2024-03-0512:00:00", "H", false},
        {"2024-03-05", "", true},            {"2024-03-0600:00:00", "d", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blnLoanOverdue(c.due, c.unit, "2024-03-05", "2024-03-0512:00:00"), c.overdue) << c.due << c.unit;
}

// ---------------------------------------------------------------- lending history

TEST_F(RedrLend, HistoryListsReturnedLoansOfTheRangeNewestReturnFirst) {
    // P1 was returned on 03-02, P2 on 03-04 and P3 on 03-01, while P4 is still out. The listing
    // order is therefore P2, P1, P3, and the caption count is 3.
    returned("lend_hist", 1, "2024-03-0109:00:00", "2024-03-0210:00:00");
    returned("lend_hist", 2, "2024-03-0110:00:00", "2024-03-0409:00:00", 3, "1");
    returned("lend_hist", 3, "2024-02-2010:00:00", "2024-03-0111:00:00");
    returned("lend_hist", 4, "2024-03-0112:00:00", QString());  // still out: never listed
    frmRedrInfo w;
    open(w, kTabHistory);
    ASSERT_EQ(w.vsInfo->Rows(), 4);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "3");
    // Column 8 holds P2's three overdue days. code1 shows its location name, while code2 (L9) has
    // no name and appears as stored. The record number appears in full.
    EXPECT_EQ(row(w, 1), QStringList({"1", "CN2", "P2", "B2", "书二", "作者二", "2024-03-01 10:00:00",
                                      "2024-03-04 09:00:00", "3", "", "0", "", "0", "一号库", "w1", "w2", "一号库",
                                      "L9", "0000000102", "", "", "", "", "", "B0D"}));
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 2), "P1");
    EXPECT_EQ(w.vsInfo->TextMatrix(3, 2), "P3");
    // Missing counts show as the select result gives them (0).
    // Overdue days red, the hand-held loan on yellow, column 0 untouched.
    EXPECT_EQ(w.vsInfo->CellForeColor(1, 1), kRedrRed);
    EXPECT_EQ(w.vsInfo->CellBackColor(1, 24), kRedrPdaBack);
    EXPECT_NE(w.vsInfo->CellBackColor(1, 0), kRedrPdaBack);
    EXPECT_NE(w.vsInfo->CellForeColor(1, 0), kRedrRed);
    EXPECT_EQ(w.vsInfo->CellForeColor(2, 1), kBlack);
    EXPECT_EQ(w.vsInfo->CellBackColor(2, 1), kWhite);

    // A range of one day on the lending date, then on the return date.
    w.dtpFrom->setDate(QDate(2024, 3, 1));
    w.dtpTo->setDate(QDate(2024, 3, 1));
    w.cmdRefresh->click();
    ASSERT_EQ(w.vsInfo->Rows(), 3);
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 2), "P2");
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 2), "P1");
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "2");
    w.cboLend->setCurrentIndex(1);
    w.cmdRefresh->click();
    ASSERT_EQ(w.vsInfo->Rows(), 2);
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 2), "P3");
    // A range with nothing returned: the captions alone.
    w.dtpFrom->setDate(QDate(2020, 1, 1));
    w.dtpTo->setDate(QDate(2020, 1, 1));
    w.cmdRefresh->click();
    EXPECT_EQ(w.vsInfo->Rows(), 1);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "");
}

TEST_F(RedrLend, BackupIsAppendedOnceWithContinuingNumbersAndItsOwnTitles) {
    // Copies 1, 3 and 5 all belong to record 101, so record 102 and the record of copy 7 appear
    // only through the backup rows.
    returned("lend_hist", 1, "2024-03-0109:00:00", "2024-03-0210:00:00");
    returned("lend_hist", 3, "2024-03-0109:00:00", "2024-03-0310:00:00");
    returned("lend_hist", 5, "2024-03-0109:00:00", "2024-03-0410:00:00");
    // Backup rows: one returned (record 102), one without a return date
    // whose record (101) no other backup row names.
    returned("lend_hist_bak", 2, "2012-03-0510:00:00", "2012-04-0214:20:00", 2);
    returned("lend_hist_bak", 7, "2011-03-0510:00:00", QString());
    frmRedrInfo w;
    open(w, kTabHistory);
    ASSERT_EQ(w.vsInfo->Rows(), 4);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "3");
    // A second click adds nothing. The backup rows join once, numbered 4 and 5 after the three
    // history rows, and the caption count becomes 5.
    w.cmdBak->click();
    w.cmdBak->click();
    ASSERT_EQ(w.vsInfo->Rows(), 6);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "5");
    EXPECT_EQ(w.vsInfo->TextMatrix(3, 2), "P1");
    // Newest return first; the row without a return date sorts first and
    // shows its own title too.
    EXPECT_EQ(row(w, 4).mid(0, 6), QStringList({"4", "CN7", "P7", "B7", "书一", "作者一"}));
    EXPECT_EQ(row(w, 5).mid(0, 8), QStringList({"5", "CN2", "P2", "B2", "书二", "作者二", "2012-03-05 10:00:00",
                                                "2012-04-02 14:20:00"}));
    EXPECT_EQ(w.vsInfo->CellForeColor(5, 1), kRedrRed);
    EXPECT_EQ(w.vsInfo->CellForeColor(4, 1), kBlack);
}

TEST_F(RedrLend, BackupOnAnEmptyPageStartsAtRowOne) {
    // A backup return date stored without a time shows exactly as stored, with no trailing space.
    returned("lend_hist_bak", 1, "2012-03-0510:00:00", "2012-04-02");
    frmRedrInfo w;
    open(w, kTabHistory);
    ASSERT_EQ(w.vsInfo->Rows(), 1);
    // subInsertKey adds the backup rows just as cmdBak does. On a page with no history rows, they
    // start at number 1.
    w.subInsertKey();
    ASSERT_EQ(w.vsInfo->Rows(), 2);
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 0), "1");
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 7), "2012-04-02");
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "1");
}

TEST_F(RedrLend, FailedHistoryQueryReportsAndLeavesTheCaptions) {
    returned("lend_hist", 1, "2024-03-0109:00:00", "2024-03-0210:00:00");
    // Renaming the table makes the history query fail. It is renamed back as soon as the window
    // has loaded, before any expectation, so later tests find lend_hist again.
    sql("alter table lend_hist rename to lend_hist_away");
    MessageResponder boxes;
    frmRedrInfo w;
    open(w, kTabHistory);
    sql("alter table lend_hist_away rename to lend_hist");
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(boxes.lastText().isEmpty());
    EXPECT_EQ(w.vsInfo->Rows(), 1);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 6), "借书日期");
}

// ---------------------------------------------------------------- violations

TEST_F(RedrLend, ViolationsShowStatesColoursAndCopies) {
    // Row 2 has an unknown code "XX", a property number made only of blanks, location L2, a null
    // amount and state '1'. Row 3 has a property number with no copy, location "LX" that is not in
    // location_lst, and state '9'.
    sql(QStringLiteral("insert into reader_volt_lst (cert_id, punish_date, volt_code, prop_no, location_f, "
                       "real_fine_amt, fine_date, bill_no, froz_end_date, volt_deal_flag, resp_wkr, remark) values "
                       "(%1, '2024-03-0410:00:00', 'T1', 'P1', 'L1', 12.5, '2024-03-04', 'B01', '', '0', 'w1', '已交'),"
                       "(%1, '2024-03-0310:00:00', 'XX', '   ', 'L2', null, '', '', '2024-04-01', '1', 'w2', '停借'),"
                       "(%1, '2024-03-0210:00:00', 'T1', 'NOPE', 'LX', 0, '', '', '', '9', 'w3', ''),"
                       "(%1, '2024-03-0110:00:00', 'T1', '', 'L1', 20.00, '', '', '', '2', 'w3', ''),"
                       "(%1, '2024-02-2910:00:00', 'T1', '', 'L1', -0.50, '', '', '', '2', 'w3', '')")
            .arg(lit(cert)));
    frmRedrInfo w;
    open(w, kTabVolt);
    ASSERT_EQ(w.vsInfo->Rows(), 6);
    // A fine date without a time gains a trailing space. State '0' reads "已处理".
    EXPECT_EQ(row(w, 1), QStringList({"1", "CN1", "P1", "B1", "书一", "作者一", "测试违章", "一号库",
                                      "2024-03-04 10:00:00", "12.5", "B01", "2024-03-04 ", "", "已处理", "w1", "已交"}));
    // No amount paid (Null) shows an empty cell, not a payment of 0.
    EXPECT_EQ(row(w, 2), QStringList({"2", "", "", "", "", "", "XX", "二号库", "2024-03-03 10:00:00", "", "", "", "2024-04-01",
                                      "停借", "w2", "停借"}));
    // Amounts in their shortest form, as the number itself shows.
    EXPECT_EQ(w.vsInfo->TextMatrix(3, 9), "0");
    EXPECT_EQ(w.vsInfo->TextMatrix(4, 9), "20");
    EXPECT_EQ(w.vsInfo->TextMatrix(5, 9), "-0.5");
    // When no copy matches, the copy columns stay blank, the unknown location shows as stored, and
    // state '9' has no text.
    EXPECT_EQ(row(w, 3).mid(1, 7), QStringList({"", "", "", "", "", "测试违章", "LX"}));
    EXPECT_EQ(w.vsInfo->TextMatrix(3, 13), "");
    // Row 1 has state '0' and is navy across the row. Rows with state '1' and '9' are red through
    // column 15, and column 0 is left uncoloured.
    EXPECT_EQ(w.vsInfo->CellForeColor(1, 1), kRedrNavy);
    EXPECT_EQ(w.vsInfo->CellForeColor(1, 15), kRedrNavy);
    EXPECT_EQ(w.vsInfo->CellForeColor(2, 1), kRedrRed);
    EXPECT_EQ(w.vsInfo->CellForeColor(3, 15), kRedrRed);
    EXPECT_NE(w.vsInfo->CellForeColor(2, 0), kRedrRed);
}

TEST_F(RedrLend, StateAndCodeTexts) {
    // States "8" and "" map to empty text.
    EXPECT_EQ(RedrVoltStateText("0"), "已处理");
    EXPECT_EQ(RedrVoltStateText("3"), "交款并停借");
    EXPECT_EQ(RedrVoltStateText("7"), "停止委托");
    EXPECT_EQ(RedrVoltStateText("8"), "");
    EXPECT_EQ(RedrVoltStateText(""), "");
    // Item "05" maps like "5", and "10" has no name.
    EXPECT_EQ(RedrPaymentItemName("5"), "超期违约金");
    EXPECT_EQ(RedrPaymentItemName("05"), "超期违约金");
    EXPECT_EQ(RedrPaymentItemName("A"), "加工费1");
    EXPECT_EQ(RedrPaymentItemName("B"), "加工费2");
    EXPECT_EQ(RedrPaymentItemName("C"), "");
    EXPECT_EQ(RedrPaymentItemName("10"), "");
    EXPECT_EQ(RedrPaymentTypeName("2"), "预付款扣除");
    EXPECT_EQ(RedrPaymentTypeName("9"), "");
    EXPECT_EQ(RedrPaymentTypeName("X"), "");
    // The recoup type is the one mapping that gives back an unknown code unchanged ("5") instead
    // of empty text.
    EXPECT_EQ(RedrRecoupTypeText("4"), "赔书预处理");
    EXPECT_EQ(RedrRecoupTypeText("5"), "5");
}

// ---------------------------------------------------------------- overdue fines

TEST_F(RedrLend, FinesShowAmountsUnitsStatesAndNegativeRows) {
    // These history rows supply the overdue days for P1 (5) and P2 (7). P3 has no history row, so
    // its days read 0.
    returned("lend_hist", 1, "2024-02-0109:00:00", "2024-03-0110:00:00", 5);
    returned("lend_hist", 2, "2024-02-0209:00:00", "2024-03-0210:00:00", 7);
    sql(QStringLiteral("insert into exceed_fine_lst (prop_no, cert_id, lend_date, ret_date, norm_ret_date, fine_amt, "
                       "real_fine_amt, renew_date, asback_date, renew_times, asback_times, bill_no, fine_date, "
                       "debt_deal_flag, rule_no_f, resp_wkr, remark, time_unit) values "
                       "('P1', %1, '2024-02-0109:00:00', '2024-03-0110:00:00', '2024-02-25', 12.5, 12.5, "
                       " '2024-02-10', '', 1, 0, 'F01', '2024-03-0110:05:00', '1', 'B0D', 'w1', '已交', 'D'),"
                       "('P2', %1, '', '2024-03-0210:00:00', '2024-03-0206:00:00', 3, -3, '', '', 0, 0, '', '', "
                       " '0', 'A0H', 'w2', '', 'H'),"
                       "('P3', %1, '', '2024-03-0310:00:00', '', 0, 0, '', '', 0, 0, '', '', '', 'B0D', 'w3', '', null)")
            .arg(lit(cert)));
    frmRedrInfo w;
    open(w, kTabExceed);
    ASSERT_EQ(w.vsInfo->Rows(), 4);
    // Newest return first: P3 (no history row: its days read 0), P2, P1.
    EXPECT_EQ(row(w, 1).mid(0, 13), QStringList({"1", "CN3", "P3", "B3", "书一", "作者一", "一号库", "",
                                                 "2024-03-03 10:00:00", "", "0天", "0.00", "0.00"}));
    // Time unit 'H' appends "小时" to the days column, and 'D' appends "天". P3 has a null unit and
    // still shows "0天". Amounts show two decimals. The due date in column 9 shows as stored, with
    // no inserted space, unlike the lend and return dates. Flag '0' reads "未处理".
    EXPECT_EQ(row(w, 2), QStringList({"2", "CN2", "P2", "B2", "书二", "作者二", "一号库", "", "2024-03-02 10:00:00",
                                      "2024-03-0206:00:00", "7小时", "3.00", "-3.00", "", "0", "", "0", "", "",
                                      "未处理", "A0H", "w2", ""}));
    EXPECT_EQ(row(w, 3), QStringList({"3", "CN1", "P1", "B1", "书一", "作者一", "一号库", "2024-02-01 09:00:00",
                                      "2024-03-01 10:00:00", "2024-02-25", "5天", "12.50", "12.50", "2024-02-10 ",
                                      "1", "", "0", "F01", "2024-03-01 10:05:00", "处理完毕", "B0D", "w1", "已交"}));
    // P2's paid amount is negative (-3), so its whole row from column 1 through 22 gets the
    // negative back colour, while column 0 does not. It is also red because its flag is '0'. Rows
    // with flag '1' or an empty flag are navy.
    EXPECT_EQ(w.vsInfo->CellBackColor(2, 1), kRedrNegativeBack);
    EXPECT_EQ(w.vsInfo->CellBackColor(2, 22), kRedrNegativeBack);
    EXPECT_NE(w.vsInfo->CellBackColor(2, 0), kRedrNegativeBack);
    EXPECT_EQ(w.vsInfo->CellBackColor(1, 5), kWhite);
    EXPECT_EQ(w.vsInfo->CellForeColor(2, 1), kRedrRed);
    EXPECT_EQ(w.vsInfo->CellForeColor(3, 1), kRedrNavy);
    EXPECT_EQ(w.vsInfo->CellForeColor(1, 1), kRedrNavy);  // an empty flag is no open fine
}

// ---------------------------------------------------------------- ledger

TEST_F(RedrLend, LedgerPutsTheAmountInTheColumnOfItsDirection) {
    // payment_flag 1 puts the amount in column 3, flag 0 puts it in column 4, and flag 2 puts it
    // in neither. The sign is dropped: -30 and 30 both show "30.00". Item 'Z' and type '9' have no
    // names, so those cells are blank.
    sql(QStringLiteral("insert into deposit_account_lst (cert_id, payment_item, payment_time, payment_flag, "
                       "payment_money, payment_type, bill_no, resp_wkr, remark) values "
                       "(%1, '5', '2024-03-0510:00:00', 1, -30, '2', 'B1', 'w1', '收'),"
                       "(%1, 'A', '2024-03-0410:00:00', 0, 30, '0', 'B2', 'w2', '支'),"
                       "(%1, 'Z', '2024-03-03', 2, 30, '9', '', 'w3', ''),"
                       "(%1, '0', '2024-03-0210:00:00', 0, -30, '5', '', '', '')")
            .arg(lit(cert)));
    frmRedrInfo w;
    open(w, kTabDeposit);
    ASSERT_EQ(w.vsInfo->Rows(), 5);
    // Item '5' with type '2' reads as an overdue fine paid from the prepayment. Item '0' reads
    // "押金", and type '5' reads "微信".
    EXPECT_EQ(row(w, 1), QStringList({"1", "超期违约金", "2024-03-05 10:00:00", "30.00", "", "预付款扣除", "B1", "w1", "收"}));
    EXPECT_EQ(row(w, 2), QStringList({"2", "加工费1", "2024-03-04 10:00:00", "", "30.00", "现金", "B2", "w2", "支"}));
    EXPECT_EQ(row(w, 3), QStringList({"3", "", "2024-03-03 ", "", "", "", "", "w3", ""}));
    EXPECT_EQ(row(w, 4), QStringList({"4", "押金", "2024-03-02 10:00:00", "", "30.00", "微信", "", "", ""}));
}

// ---------------------------------------------------------------- lost copies

TEST_F(RedrLend, CompensationTypeFourIsRedWhereverItStands) {
    // The type in column 13 reads "赔书" for '1' and "赔书预处理" for '4', and '5' shows as stored. A
    // date without a time again gains a trailing space.
    sql(QStringLiteral("insert into lost_recoup_lst (prop_no, cert_id, recoup_date, src_price, tech_fee, serv_fee, "
                       "real_recoup_amt, bill_no, recoup_type, recoup_flag, resp_wkr, remark) values "
                       "('P1', %1, '2024-03-0510:00:00', 35.5, 5, 2, 0, 'L01', '1', '1', 'w1', '赔书'),"
                       "('P2', %1, '2024-03-0410:00:00', 20, 0, 0, 60, '', '4', '0', 'w2', ''),"
                       "('P3', %1, '2024-03-03', 10, 0, 0, 30, '', '2', '1', 'w3', ''),"
                       "('P4', %1, '2024-03-0110:00:00', 10, 0, 0, 30, '', '5', '1', 'w3', '')")
            .arg(lit(cert)));
    frmRedrInfo w;
    open(w, kTabLost);
    ASSERT_EQ(w.vsInfo->Rows(), 5);
    // Column 0 of each row is blank here, unlike the other pages, although the caption count still
    // reads 4.
    EXPECT_EQ(row(w, 1), QStringList({"", "CN1", "P1", "B1", "书一", "作者一", "一号库", "2024-03-05 10:00:00", "35.5",
                                      "5", "2", "0", "L01", "赔书", "1", "w1", "赔书"}));
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 13), "赔书预处理");
    EXPECT_EQ(w.vsInfo->TextMatrix(3, 7), "2024-03-03 ");
    EXPECT_EQ(w.vsInfo->TextMatrix(4, 13), "5");
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "4");
    // Only the row whose compensation type is '4' turns red in column 16. The rows of types '1',
    // '2' and '5' stay black, whatever their order in the list.
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(w.vsInfo->CellForeColor(r, 16), r == 2 ? kRedrRed : kBlack) << r;
}

TEST_F(RedrLend, EmptyMoneyTabsShowCaptionsOnly) {
    MessageResponder boxes;
    frmRedrInfo w;
    // One window is reused and opened again for each tab. Every empty page keeps a non-empty
    // caption in column 1 and raises no message box.
    for (int tab : {kTabVolt, kTabExceed, kTabDeposit, kTabLost}) {
        open(w, tab);
        EXPECT_EQ(w.vsInfo->Rows(), 1) << tab;
        EXPECT_FALSE(w.vsInfo->TextMatrix(0, 1).isEmpty()) << tab;
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(RedrLend, RegisteredWithTheReaderWindows) {
    // After the loaders are cleared, RegisterReadersWindows must register them again, or the lend
    // page of the new window would not list the loan.
    ResetRedrInfoLoaders();
    RegisterReadersWindows();
    lend(1, "2024-03-0109:00:00", "2024-03-31", "B0D");
    frmRedrInfo w;
    open(w, kTabLend);
    EXPECT_EQ(w.vsInfo->Rows(), 2);
}
