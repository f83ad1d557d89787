// The desk's lending page on the real server: an arrived hold collected, and
// a copy lent directly with every lending check.
#include <QLineEdit>
#include <QPushButton>

#include "DeskFlowFixture.h"
#include "OraDatabase.h"
#include "frmAttachment.h"

namespace {

// The background the lending list gives the row just lent or handed over; the tests compare cells
// against it, so it must be the colour the desk paints.
const QColor kMarked = ColorFromBgr(0xFFFFC0);

}  // namespace

// Each test loads a reader on the lending page, scans one barcode and checks the rows, the list
// and the message boxes; written() taken before and after a scan shows that a refused scan changed
// nothing.
class DeskLending : public DeskFlowSuite {
protected:
    void SetUp() override {
        DeskFlowSuite::SetUp();
        // Drops the trigger that AFailedWriteOfTheHandOverLeavesNothingWritten installs, so a case
        // that stops before its own drop cannot leave it for the next test; the warning level
        // hides the notice the drop may raise. Every rule assignment gets the reader type '*',
        // which the 'no rule covers the reader' case replaces with '9' to get its refusal.
        sql(QStringLiteral("set client_min_messages = warning; drop trigger if exists arri_write on relegate_arri_lst;"
                           "update rule_comp set redr_type_code_c = '*';"));
        // The desk reads its rules only through LoadBaseCodes, which returns 0 on success; without
        // it a rule change made above would not be seen.
        ASSERT_EQ(LoadBaseCodes(), 0);
    }

    // Rules and their assignments as the desk reads them at login.
    void changeRules(const QString& statement) {
        // A statement alone changes only the server: the reload after it makes the desk judge by
        // the new rules and not by the ones it read earlier.
        sql(statement);
        ASSERT_EQ(LoadBaseCodes(), 0);
    }

    // First row of the query, or an empty string when the query returns no row, since
    // QStringList::value gives a default QString out of range.
    QString one(const QString& q) { return rows(q).value(0); }

    // The next case of a table starts from the suite's state again.
    void restart() {
        // Every case of a table calls this, the first one too, so each case begins from the same
        // state whatever the previous case wrote.
        TearDown();
        SetUp();
    }

    int markedRows() {
        // Counts the rows, 1 to MaxRows, whose first cell has kMarked: after a lending exactly one
        // row is expected to be marked, and after a refusal none.
        int n = 0;
        for (int r = 1; r <= desk->spdLendBook->MaxRows(); ++r) n += desk->spdLendBook->CellBackColor(r, 1) == kMarked;
        return n;
    }
};

// ----------------------------------------------------------- arrived holds

TEST_F(DeskLending, AnArrivedHoldBecomesALoanFromTheServerClockAndTheLoansRule) {
    // A plain loan of another copy, so the list has two rows and the hand-over is the second one.
    addLoan("R1", "P2", "2026-03-0109:00:00", "2026-03-31");
    // The fifth and sixth arguments give the loan rule R1 and the lent-on-hold flag 3, which the
    // list shows as 委托借出 until the hold is collected.
    addLoan("R1", "P1", "2026-03-0809:00:00", "2026-04-07", "R1", "3");
    // The keep period ends today: still inside it.
    addArrival("R1", "P1", "2", "2026-03-10");
    ASSERT_NE(openLending("K1"), nullptr);
    ASSERT_EQ(desk->spdLendBook->MaxRows(), 2);
    // Before the scan the hold is still listed as lent on hold.
    EXPECT_EQ(desk->spdLendBook->GetText(7, 2), QStringLiteral("委托借出"));

    // Typed in lower case between blanks.
    scan(desk->txtLendBook, QStringLiteral("  b1 "));
    // A successful hand-over shows no message box.
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    // The new lend date is the server clock's 2026-03-10 10:00:00, and the due date is 30 days
    // later under rule R1: 10 March plus 30 days is 9 April. Both replace the 03-08 and 04-07
    // dates of the hold, and the date and time are stored without a separator.
    EXPECT_EQ(one("select lend_date || ' ' || norm_ret_date || ' ' || resp_wkr || ' ' || rule_no_f from lend_lst "
                  "where prop_no = 'P1'"),
              QStringLiteral("2026-03-1010:00:00 2026-04-09 D001 R1"));
    // The copy goes from lent on hold (3) to lent (1).
    EXPECT_EQ(one("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("1"));
    // The arrival record is closed with flag 3 and the hand-over's date.
    EXPECT_EQ(one("select relegate_end_flag || ' ' || relegate_lend_date from relegate_arri_lst"),
              QStringLiteral("3 2026-03-10"));
    // A hand-over keeps the loan and writes no history, log or workload.
    EXPECT_EQ(one("select count(*) from lend_hist where prop_no_f = 'P1'"), QStringLiteral("1"));
    EXPECT_EQ(one("select count(*) from log_detl"), QStringLiteral("0"));
    EXPECT_EQ(one("select count(*) from wkr_job_qty"), QStringLiteral("0"));

    // Row 2 is rewritten in place with the new dates and state: no row is added.
    EXPECT_EQ(desk->spdLendBook->GetText(4, 2), QStringLiteral("2026-03-1010:00:00"));
    EXPECT_EQ(desk->spdLendBook->GetText(5, 2), QStringLiteral("2026-04-09"));
    EXPECT_EQ(desk->spdLendBook->GetText(7, 2), QStringLiteral("借出"));
    EXPECT_EQ(desk->spdLendBook->CellBackColor(2, 1), kMarked);
    // Only the handed-over row is marked.
    EXPECT_EQ(markedRows(), 1);
    // The barcode box is emptied for the next scan.
    EXPECT_TRUE(desk->txtLendBook->text().isEmpty());
}

TEST_F(DeskLending, AnHourRuleGivesADueTimeWithoutSeparator) {
    // Rule R2 is counted in hours; the arrival's keep period ends on 03-15, well after the clock's
    // date.
    addLoan("R1", "P1", "2026-03-0809:00:00", "2026-03-1113:00:00", "R2", "3");
    addArrival("R1", "P1", "1", "2026-03-15");
    ASSERT_NE(openLending("K1"), nullptr);
    scan(desk->txtLendBook, QStringLiteral("B1"));
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    // Four hours after the clock's 10:00 gives 14:00, written as date and time without a
    // separator, in the same form as the lend date.
    EXPECT_EQ(one("select norm_ret_date from lend_lst where prop_no = 'P1'"), QStringLiteral("2026-03-1014:00:00"));
}

// Each refusal shows exactly one box with its message, leaves the rows, the list length and every
// row's marking as they were.
TEST_F(DeskLending, EachRefusedHandOverIsToldAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void()> before;  // before the reader is loaded
        std::function<void()> after;   // after the reader is loaded
        const char* barcode;
        QString message;
    };
    const Case cases[] = {
        {"another reader's hold",
         [this] {
             // The hold and the arrival belong to R2, while K1 loads R1.
             addLoan("R2", "P1", "2026-03-0809:00:00", "2026-04-07", "R1", "3");
             addArrival("R2", "P1", "2", "2026-03-15");
         },
         nullptr, "B1", QStringLiteral("该书不是该读者的委托到书。")},
        {"the keep period ended yesterday",
         [this] {
             addLoan("R1", "P1", "2026-03-0109:00:00", "2026-03-31", "R1", "3");
             // The keep end of 03-09 is one day before the clock's 03-10: refused. An end equal to
             // today is still accepted, as the first test shows.
             addArrival("R1", "P1", "2", "2026-03-09");
         },
         nullptr, "B1", QStringLiteral("已经超过到书保留截至日期。")},
        {"no keep end date",
         [this] {
             addLoan("R1", "P1", "2026-03-0109:00:00", "2026-03-31", "R1", "3");
             // An empty keep end date counts as expired and gets the same message.
             addArrival("R1", "P1", "1", "");
         },
         nullptr, "B1", QStringLiteral("已经超过到书保留截至日期。")},
        {"no such barcode", nullptr, nullptr, "B99", QStringLiteral("该书条码不存在。")},
        {"the loan's rule is gone",
         [this] {
             // RX names no rule the desk has loaded.
             addLoan("R1", "P1", "2026-03-0809:00:00", "2026-04-07", "RX", "3");
             addArrival("R1", "P1", "2", "2026-03-15");
         },
         nullptr, "B1", shown(QStringLiteral("ELT119"))},
        {"lent on hold after the reader was loaded", nullptr,
         [this] {
             // Written after the reader was loaded, so the desk's list does not hold this hold
             // when B1 is scanned.
             addLoan("R1", "P1", "2026-03-0809:00:00", "2026-04-07", "R1", "3");
             addArrival("R1", "P1", "2", "2026-03-15");
         },
         "B1", shown(QStringLiteral("ELT191"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        if (c.before) c.before();
        ASSERT_NE(openLending("K1"), nullptr);
        if (c.after) c.after();
        const QStringList before = written();
        const int listed = desk->spdLendBook->MaxRows();
        scan(desk->txtLendBook, QString::fromLatin1(c.barcode));
        // The count is checked first; on failure the joined texts show every box that came.
        ASSERT_EQ(boxes->count(), 1) << boxes->texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(boxes->lastText(), c.message);
        EXPECT_EQ(written(), before);
        EXPECT_EQ(desk->spdLendBook->MaxRows(), listed);
        EXPECT_EQ(markedRows(), 0);
    }
}

// The hand-over's update of the arrival record is made to fail; the loan and the copy must then
// stay as they were too.
TEST_F(DeskLending, AFailedWriteOfTheHandOverLeavesNothingWritten) {
    struct Case {
        const char* name;
        const char* trigger;  // body of a trigger function on updates of the arrival record
        bool databaseError;
    };
    const Case cases[] = {
        {"the arrival record's update fails", "begin raise exception 'disk full'; end", true},
        // Closed by another workstation in between: the update finds no row.
        {"the arrival record is gone by the update", "begin return null; end", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        addLoan("R1", "P1", "2026-03-0809:00:00", "2026-04-07", "R1", "3");
        addArrival("R1", "P1", "2", "2026-03-15");
        ASSERT_NE(openLending("K1"), nullptr);
        // Installed after the reader is loaded, so only the hand-over's update meets it. Raising
        // makes the update fail with a database error; a BEFORE trigger returning null makes
        // PostgreSQL skip the row, so the update changes no row.
        sql(QStringLiteral("create or replace function arri_write() returns trigger language plpgsql as $$ %1 $$;"
                           "create trigger arri_write before update on relegate_arri_lst for each row "
                           "execute function arri_write();")
                .arg(QString::fromLatin1(c.trigger)));
        const QStringList before = written();
        scan(desk->txtLendBook, QStringLiteral("B1"));
        ASSERT_EQ(boxes->count(), 1);
        if (c.databaseError)
            EXPECT_EQ(boxes->lastText(), LIB_GetMsgText(QStringLiteral("ECM012"))) << boxes->lastText().toStdString();
        else
            EXPECT_EQ(boxes->lastText(), shown(QStringLiteral("ELT192")));
        EXPECT_EQ(written(), before) << "the loan and the copy are not changed without the arrival record";
        // The list still shows the hold as lent on hold.
        EXPECT_EQ(desk->spdLendBook->GetText(7, 1), QStringLiteral("委托借出"));
        // Dropped here so the next case starts without it; SetUp also drops it in case a case
        // stops early.
        sql(QStringLiteral("drop trigger arri_write on relegate_arri_lst"));
    }
}

// Scanning the word next, blanks around it, in the barcode box ends the current reader.
TEST_F(DeskLending, TheNextReaderCodeStartsThePageAfresh) {
    addLoan("R1", "P2", "2026-03-0109:00:00", "2026-03-31");
    ASSERT_NE(openLending("K1"), nullptr);
    ASSERT_EQ(desk->spdLendBook->MaxRows(), 1);
    const QStringList before = written();
    scan(desk->txtLendBook, QStringLiteral(" next "));
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    // The desk stays on the lending page, with the reader box open for the next card and the list
    // emptied.
    EXPECT_EQ(desk->m_intDeskMode, frmConsign::DESK_MODE_LEND);
    EXPECT_TRUE(desk->fraBack[frmConsign::FRA_READER]->isEnabled()) << "waiting for the next reader";
    EXPECT_EQ(desk->spdLendBook->MaxRows(), 0);
    EXPECT_EQ(written(), before);
}

// ---------------------------------------------------------- direct lending

TEST_F(DeskLending, ACopyNobodyHoldsIsLentDirectlyWithItsAccessoriesAndWorkload) {
    // An existing loan gives the list one row, which is then marked so the test can see the
    // highlight move to the new row.
    addLoan("R1", "P5", "2026-03-0109:00:00", "2026-03-31");
    sql("update item set attachment = ' 光盘1张 ', price = '120.00' where prop_no = 'P3'");
    ASSERT_NE(openLending("K1"), nullptr);
    ASSERT_EQ(desk->spdLendBook->MaxRows(), 1);
    desk->spdLendBook->SetRangeBackColor(1, 1, 1, desk->spdLendBook->MaxCols(), kMarked);
    QString asked;
    // Answers the accessories dialog: it notes the text offered, then confirms with a replacement
    // padded with blanks.
    onModal([&asked](QWidget* w) {
        auto* dialog = qobject_cast<frmAttachment*>(w);
        if (!dialog) return;
        asked = dialog->txtAttachment->text();
        dialog->txtAttachment->setText(QStringLiteral(" 光盘2张 "));
        dialog->cmdYes->click();
    });
    scan(desk->txtLendBook, QStringLiteral("b3"));
    // The copy's accessories are offered with their surrounding blanks removed.
    EXPECT_EQ(asked, QStringLiteral("光盘1张"));
    ASSERT_EQ(boxes->count(), 1);
    // The one box is the note carrying the copy's price, 120.00.
    EXPECT_EQ(boxes->lastText(), shown(QStringLiteral("ILT104120.00")));
    // Due 2026-04-09 under rule R1, 30 days after the clock's date; the edited accessories are
    // stored without their blanks.
    EXPECT_EQ(one("select cert_id || ' ' || norm_ret_date || ' ' || rule_no_f || ' ' || attachment || ' ' || resp_wkr "
                  "from lend_lst where prop_no = 'P3'"),
              QStringLiteral("R1 2026-04-09 R1 光盘2张 D001"));
    EXPECT_EQ(one("select book_lend_flag from item where prop_no = 'P3'"), QStringLiteral("1"));
    // A direct lending writes one unit of workload of type 401, which the hand-over does not;
    // neither writes a log row.
    EXPECT_EQ(one("select job_type || ' ' || volume from wkr_job_qty"), QStringLiteral("401 1"));
    EXPECT_EQ(one("select count(*) from log_detl"), QStringLiteral("0"));
    // The new loan is inserted as row 1, and the earlier loan moves to row 2.
    ASSERT_EQ(desk->spdLendBook->MaxRows(), 2);
    EXPECT_EQ(desk->spdLendBook->GetText(1, 1), QStringLiteral("B3"));
    EXPECT_EQ(desk->spdLendBook->GetText(2, 1), QStringLiteral("活着"));
    EXPECT_EQ(desk->spdLendBook->GetText(3, 1), QStringLiteral("I247/1"));
    EXPECT_EQ(desk->spdLendBook->GetText(4, 1), QStringLiteral("2026-03-1010:00:00"));
    EXPECT_EQ(desk->spdLendBook->GetText(5, 1), QStringLiteral("2026-04-09"));
    EXPECT_EQ(desk->spdLendBook->GetText(6, 1), QStringLiteral("总馆书库"));
    EXPECT_EQ(desk->spdLendBook->GetText(7, 1), QStringLiteral("借出"));
    EXPECT_EQ(desk->spdLendBook->GetText(10, 1), QStringLiteral("可借"));
    EXPECT_EQ(desk->spdLendBook->CellBackColor(1, 1), kMarked);
    EXPECT_EQ(markedRows(), 1) << "the row lent before loses its highlight";
}

// The accessories dialog and the price note wait with nothing of the
// reader's locked; the lending tests run again once the worker has
// answered, so a loan another desk made meanwhile is seen.
TEST_F(DeskLending, TheAccessoriesAndThePriceWaitWithTheReadersLoansFreeAndTheLimitsAreTestedAfter) {
    sql("update item set attachment = '光盘', price = '120.00' where prop_no = 'P3'");
    // The first pass lends without interference; the second adds a loan while the dialog is open.
    for (bool loanMeanwhile : {false, true}) {
        sql("delete from lend_lst; delete from lend_hist; delete from wkr_job_qty;"
            "update item set book_lend_flag = '0' where prop_no in ('P3', 'P4')");
        // A limit of one loan, reloaded into the desk.
        sql("update circ_rule set max_lend_qty = 1");
        ASSERT_EQ(LoadBaseCodes(), 0);
        ASSERT_NE(openLending("K1"), nullptr);
        QStringList seen;
        onModal([&](QWidget* w) {
            auto* dialog = qobject_cast<frmAttachment*>(w);
            if (!dialog) return;
            // Gets "1" when the reader's row could be locked without waiting, so the desk holds no
            // lock on it while the dialog is open.
            seen << one("select count(*) from (select 1 from reader where cert_id = 'R1' for update nowait) x");
            // Another copy of the same title lent to R1 at 09:59, just before the desk's clock
            // time.
            if (loanMeanwhile) addLoan("R1", "P4", "2026-03-1009:59:00", "2026-04-09");
            dialog->cmdYes->click();
        });
        boxes->setHandler([&](const MsgRecord& m) {
            // The price note is probed for the reader's lock in the same way.
            if (m.text == shown(QStringLiteral("ILT104120.00")))
                seen << one("select count(*) from (select 1 from reader where cert_id = 'R1' for update nowait) x");
            return kMsgOk;
        });
        scan(desk->txtLendBook, QStringLiteral("B3"));
        // Cleared so that later boxes are answered as usual.
        boxes->setHandler(nullptr);
        // Both probes ran, the dialog's and the price note's, and both found the row free.
        EXPECT_EQ(seen, (QStringList{"1", "1"})) << loanMeanwhile;
        if (loanMeanwhile) {
            // Another copy of the title, lent to the reader meanwhile.
            EXPECT_EQ(boxes->lastText(), shown(QStringLiteral("ELT118"))) << "tested again after the answer";
            EXPECT_EQ(one("select count(*) from lend_lst where prop_no = 'P3'"), QStringLiteral("0"));
        } else {
            EXPECT_EQ(one("select cert_id || ' ' || attachment from lend_lst where prop_no = 'P3'"), QStringLiteral("R1 光盘"));
        }
        // Neither the refusal nor the lending leaves a transaction open.
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
    }
    // Restores the limit the other tests expect and reloads it into the desk.
    sql("update circ_rule set max_lend_qty = 10");
    ASSERT_EQ(LoadBaseCodes(), 0);
}

// The lending date shown in the list is read from the server's clock after
// the loan is committed: when that read fails, the worker is told that the
// book was lent and that its date is not shown, in one message, never the
// bare database error; the row is listed with the date left empty.
TEST_F(DeskLending, AFailedDateReadAfterTheLoanIsToldWithTheLoan) {
    // Two copies of one title, lent one after the other.
    setSysPara(QStringLiteral("4"), QStringLiteral("1"));
    // Parameter 4 set to 1 lets R1 borrow B3 and then B4, two copies of one title.
    ASSERT_NE(openLending("K1"), nullptr);
    const QString raised = ClockRaisedText(dbConnInfo());
    // Restores the clock at the end of the scope, also when an ASSERT leaves the test early.
    const ServerClockRestorer restore{dbConnInfo()};
    // A lending like the one below, counting its clock reads: the last one
    // dates the listed row.
    FailServerClockFrom(dbConnInfo(), 1000, ClockFailure::Raise);
    scan(desk->txtLendBook, QStringLiteral("B3"));
    const int reads = ServerClockReads(dbConnInfo());
    ASSERT_GE(reads, 1);
    ASSERT_EQ(one("select count(*) from lend_lst where prop_no = 'P3'"), QStringLiteral("1"));
    boxes->clear();
    // Fails the read numbered reads, which is the last read of the same lending: for example, if
    // B3 read the clock three times, the third read made for B4 fails.
    FailServerClockFrom(dbConnInfo(), reads, ClockFailure::Raise);
    scan(desk->txtLendBook, QStringLiteral("B4"));
    RestoreServerClock(dbConnInfo());
    // The second lending read exactly as often as the first, so the failed read was its last one.
    EXPECT_EQ(ServerClockReads(dbConnInfo()), reads);
    // The loan was committed before that read failed.
    EXPECT_EQ(one("select cert_id || ' ' || norm_ret_date from lend_lst where prop_no = 'P4'"),
              QStringLiteral("R1 2026-04-09"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该书已借出。读不到服务器时间，借书日期没有显示（") + raised +
                                          QStringLiteral("）")});
    ASSERT_GE(desk->spdLendBook->MaxRows(), 2);
    EXPECT_EQ(desk->spdLendBook->GetText(1, 1), QStringLiteral("B4"));
    // The lend date cell stays empty while the due date is shown.
    EXPECT_EQ(desk->spdLendBook->GetText(4, 1), QString());
    EXPECT_EQ(desk->spdLendBook->GetText(5, 1), QStringLiteral("2026-04-09"));
}

TEST_F(DeskLending, WithoutAccessoriesNoDialogAndTheNoButtonLendsWithoutThem) {
    ASSERT_NE(openLending("K1"), nullptr);
    // A value left from an earlier lending must not go into a loan of a copy without accessories.
    desk->m_strAttachment = QStringLiteral("left over");
    scan(desk->txtLendBook, QStringLiteral("B3"));
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    // A lending without accessories also clears the left-over value.
    EXPECT_TRUE(desk->m_strAttachment.isEmpty());
    EXPECT_EQ(one("select coalesce(attachment, '-') from lend_lst where prop_no = 'P3'"), QStringLiteral("-"));

    // A second copy of the title is allowed, and P4 is given accessories so the dialog appears.
    setSysPara(QStringLiteral("4"), QStringLiteral("1"));
    sql("update item set attachment = '地图' where prop_no = 'P4'");
    onModal([](QWidget* w) {
        // The No button lends the copy without the accessories.
        if (auto* dialog = qobject_cast<frmAttachment*>(w)) dialog->cmdNO->click();
    });
    scan(desk->txtLendBook, QStringLiteral("B4"));
    EXPECT_EQ(one("select coalesce(attachment, '-') from lend_lst where prop_no = 'P4'"), QStringLiteral("-"));
}

// Each case restarts, makes one check fail, and expects one box with its message, nothing written
// and the list length unchanged.
TEST_F(DeskLending, EveryLendingCheckRefusesWithItsMessageAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* barcode;
        QString message;
    };
    const Case cases[] = {
        {"not a lending desk of the copy's campus",
         [] { setDeskLocations(QStringLiteral("QT02,SK01"), QStringLiteral("QT01")); }, "B3",
         shown(QStringLiteral("ELT111东区取书处,总馆书库"))},
        {"no lending desk set", [] { setDeskLocations(QString(), QStringLiteral("QT01")); }, "B3",
         shown(QStringLiteral("ELT111未设置"))},
        // The copy's list is read: the desk's own naming the stacks does not lend.
        {"only the desk's own lending list names the copy's location",
         [] { setLocationLists(QStringLiteral("QT02"), QStringLiteral("QT01"), QStringLiteral("SK01,QT01"),
                               QStringLiteral("QT01")); },
         "B3", shown(QStringLiteral("ELT111东区取书处"))},
        {"already lent to this reader",
         [this] { addLoan("R1", "P3", "2026-03-0109:00:00", "2026-03-31"); }, "B3",
         shown(QStringLiteral("ELT112"))},
        {"lent to another reader",
         [this] { addLoan("R2", "P3", "2026-03-0109:00:00", "2026-03-31"); }, "B3",
         shown(QStringLiteral("ELT113"))},
        {"lent on hold, nobody's open hold",
         [this] { sql("update item set book_lend_flag = '3' where prop_no = 'P3'"); }, "B3",
         QStringLiteral("该书处于委托借出状态，请在委托借阅模块中处理。")},
        {"not lendable",
         [this] { sql("update item set book_stat_code = '43' where prop_no = 'P3'"); }, "B3",
         shown(QStringLiteral("ELT114") + GetBookStatText(QStringLiteral("43")))},
        {"lending grade",
         [this] { sql("update call_no_lst set lend_grd = '3' where call_no = 'I247/1'"); }, "B3",
         shown(QStringLiteral("ELT1153"))},
        {"reserved, the reader has no reservation arrival",
         [this] { sql("update item set book_lend_flag = '2' where prop_no = 'P3'"); }, "B3",
         shown(QStringLiteral("ELT117"))},
        {"reserved, the reader's reservation is another copy",
         [this] {
             // Both copies are reserved, and R1's reservation arrival is for P4, so B3 is refused.
             sql("update item set book_lend_flag = '2' where prop_no in ('P3', 'P4');"
                    "insert into preg_arri_lst (cert_id, prop_no, call_no_f, pregarri_deal_flag) values "
                    "('R1', 'P4', 'I247/1', '0')");
         },
         "B3", shown(QStringLiteral("ELT116"))},
        {"a second copy of the title",
         [this] { addLoan("R1", "P4", "2026-03-0109:00:00", "2026-03-31"); }, "B3",
         shown(QStringLiteral("ELT118"))},
        {"no rule covers the reader",
         [this] { changeRules(QStringLiteral("update rule_comp set redr_type_code_c = '9'")); }, "B3",
         shown(QStringLiteral("ELT119"))},
        {"the loans at the location reach the maximum",
         [this] {
             // Parameter 4 lets the second copy pass the ELT118 check, so the maximum-loans check
             // is the one that refuses.
             setSysPara(QStringLiteral("4"), QStringLiteral("1"));
             addLoan("R1", "P4", "2026-03-0109:00:00", "2026-03-31");
             changeRules(QStringLiteral("update circ_rule set max_lend_qty = 1"));
         },
         "B3", shown(QStringLiteral("ELT120"))},
        {"the loans of the circulation type reach the limit",
         [this] {
             // As above, so that the circulation-type limit is the one reached.
             setSysPara(QStringLiteral("4"), QStringLiteral("1"));
             addLoan("R1", "P4", "2026-03-0109:00:00", "2026-03-31");
             changeRules(QStringLiteral("update circ_rule set limt_lend_qty = 1"));
         },
         "B3", shown(QStringLiteral("ELT121"))},
        {"no more on the shelf than the rule keeps",
         [this] { changeRules(QStringLiteral("update circ_rule set keep_book_qty = 4")); }, "B3",
         shown(QStringLiteral("ELT122"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        c.setUp();
        ASSERT_NE(openLending("K1"), nullptr);
        const QStringList before = written();
        const int listed = desk->spdLendBook->MaxRows();
        scan(desk->txtLendBook, QString::fromLatin1(c.barcode));
        ASSERT_EQ(boxes->count(), 1) << boxes->texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(boxes->lastText(), c.message);
        EXPECT_EQ(written(), before);
        EXPECT_EQ(desk->spdLendBook->MaxRows(), listed);
    }
}

// Each case lends B3 or B5 to R1 with no box, and the new loan is listed as row 1.
TEST_F(DeskLending, CopiesTheChecksLetThrough) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* barcode;
        const char* prop;
    };
    const Case cases[] = {
        {"a copy of another campus needs no lending desk of its own",
         [] { setDeskLocations(QString(), QStringLiteral("QT01")); }, "B5", "P5"},
        {"lent flag without a loan row",
         [this] { sql("update item set book_lend_flag = '1' where prop_no = 'P3'"); }, "B3", "P3"},
        {"the reader's own reservation, whatever the shelf keeps",
         [this] {
             // R1's own reservation arrival for P3 lets it be lent even though the shelf must keep
             // 10.
             sql("update item set book_lend_flag = '2' where prop_no = 'P3';"
                    "insert into preg_arri_lst (cert_id, prop_no, call_no_f, pregarri_deal_flag) values "
                    "('R1', 'P3', 'I247/1', '0')");
             changeRules(QStringLiteral("update circ_rule set keep_book_qty = 10"));
         },
         "B3", "P3"},
        {"a second copy when parameter 4 allows it",
         [this] {
             // The same title's second copy, allowed by parameter 4.
             setSysPara(QStringLiteral("4"), QStringLiteral("1"));
             addLoan("R1", "P4", "2026-03-0109:00:00", "2026-03-31");
         },
         "B3", "P3"},
        {"keep_book_qty one less than the copies on the shelf",
         [this] { changeRules(QStringLiteral("update circ_rule set keep_book_qty = 3")); }, "B3", "P3"},
        {"the copy's lending list names the desk, the desk's own list does not name the copy's location",
         [] { setLocationLists(QStringLiteral("QT01"), QStringLiteral("QT01"), QStringLiteral("QT02"),
                               QStringLiteral("QT01")); },
         "B3", "P3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        c.setUp();
        ASSERT_NE(openLending("K1"), nullptr);
        scan(desk->txtLendBook, QString::fromLatin1(c.barcode));
        EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
        // The loan row of the scanned copy belongs to R1.
        EXPECT_EQ(one(QStringLiteral("select cert_id from lend_lst where prop_no = '%1'").arg(QLatin1String(c.prop))),
                  QStringLiteral("R1"));
        EXPECT_EQ(desk->spdLendBook->GetText(1, 1), QString::fromLatin1(c.barcode));
    }
}
