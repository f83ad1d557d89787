// The desk's return page on the real server: returns on time and late, the
// refusals, a waiting reservation, a copy of another campus sent back or
// handed on to the next requester of its title.
#include <QDialog>
#include <QLineEdit>

#include "DeskFlowFixture.h"

// Fixture for the return page, built on DeskFlowSuite; it adds a log of the arguments the desk
// passes to the return procedure, so each test can check the exact call as well as the rows it
// leaves behind.
class DeskReturn : public DeskFlowSuite {
protected:
    // Runs once per suite, after the base suite has set up the database. The real procedure is
    // renamed and a wrapper of the same signature takes its name, so the desk calls the wrapper
    // unchanged. The wrapper writes one '|'-joined line per call, with an empty unit or detail
    // shown as '-', then calls the real procedure with the same arguments.
    static void SetUpTestSuite() {
        DeskFlowSuite::SetUpTestSuite();
        // The return procedure's arguments, recorded on their way in.
        ExecSql(dbConnInfo(), QStringLiteral(
            "create table ret_args (args text);"
            "alter procedure lt_retbook_new(text, text, text, numeric, numeric, text, text, text) "
            "  rename to lt_retbook_real;"
            "create procedure lt_retbook_new(p_prop_no text, p_cert_id text, p_date text, p_excd numeric, "
            "    p_fine numeric, p_unit text, p_detail text, p_wkr_no text) language plpgsql as $$ begin "
            "  insert into ret_args values (concat_ws('|', p_prop_no, p_cert_id, p_date, p_excd, p_fine, "
            "      coalesce(nullif(p_unit, ''), '-'), coalesce(nullif(p_detail, ''), '-'), p_wkr_no));"
            "  call lt_retbook_real(p_prop_no, p_cert_id, p_date, p_excd, p_fine, p_unit, p_detail, p_wkr_no); end $$;"));
    }

    void SetUp() override {
        DeskFlowSuite::SetUp();
        // ret_args outlives each test, so it is emptied here. Every marc row is reset to use flag
        // '3'; a test that needs another flag sets it after SetUp.
        sql(QStringLiteral("delete from ret_args; update marc set marc_use_flag = '3';"));
    }

    // Lets a test that loops over cases start each case from a fresh fixture, as a new test would.
    void restart() {
        TearDown();
        SetUp();
    }

    // First column of the first row, or an empty string when the query returns no rows.
    QString one(const QString& q) { return rows(q).value(0); }

    PlatformGrid* grid() { return desk->spdReturnBook; }
    // Text of one of the nine detail boxes: box 0 holds the borrower's name and box 8 the debt.
    QString panel(int box) { return desk->txtDetail[box]->text(); }
};

TEST_F(DeskReturn, AReturnOnTimeEndsTheLoanAndShowsTheBorrower) {
    addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01");
    ASSERT_NE(openDesk("Return"), nullptr);
    EXPECT_EQ(desk->lblTitle[3]->text(), QStringLiteral("条码号："));
    scan(desk->txtReturnBook, QStringLiteral(" b1 "));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    // The date argument is the due date plus three days of grace, 2026-04-01 to 2026-04-04. With
    // nothing overdue, the day count and fine are 0 and the unit and detail are empty, hence the
    // two '-'.
    EXPECT_EQ(one("select args from ret_args"), QStringLiteral("P1|R1|2026-04-04|0|0|-|-|D001"));
    EXPECT_EQ(one("select count(*) from lend_lst"), QStringLiteral("0"));
    // The return is stamped with the desk's current time, 10:00 on 2026-03-10.
    EXPECT_EQ(one("select ret_date || ' ' || excd_days from lend_hist"), QStringLiteral("2026-03-1010:00:00 0"));
    EXPECT_EQ(one("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("0"));
    EXPECT_EQ(one("select count(*) from exceed_fine_lst"), QStringLiteral("0"));
    EXPECT_EQ(one("select job_type || ' ' || volume from wkr_job_qty"), QStringLiteral("402 1"));
    // A plain return adds nothing to log_detl.
    EXPECT_EQ(one("select count(*) from log_detl"), QStringLiteral("0"));

    // The desk remembers the borrower of its last return and makes them the current reader; the
    // detail panel and the toolbar follow from that.
    EXPECT_EQ(desk->m_strRetRedr, QStringLiteral("R1"));
    EXPECT_EQ(g_strCurCertId, QStringLiteral("R1"));
    const QStringList expected{QStringLiteral("甲"), QStringLiteral("男"), QStringLiteral("文学院"), QStringLiteral("K1"),
                               QStringLiteral("教师"), QStringLiteral("2099-12-31"), QStringLiteral("0/10"),
                               QStringLiteral("2/12"), QStringLiteral("0.00")};
    // The nine boxes in order, from the name to the debt, which is shown with two decimals.
    for (int b = 0; b < 9; ++b) EXPECT_EQ(panel(b), expected[b]) << "box " << b;
    // With a borrower shown, Detail, Auth and Rule are enabled; ApplyList and LendDetail stay off.
    for (const char* key : {"Detail", "Auth", "Rule"}) EXPECT_TRUE(desk->tbConsign->Command(QString::fromLatin1(key))->Enabled());
    for (const char* key : {"ApplyList", "LendDetail"})
        EXPECT_FALSE(desk->tbConsign->Command(QString::fromLatin1(key))->Enabled());

    // One row per return. The scan " b1 " was trimmed and shown upper-cased as B1. The seventh
    // column stays empty on time and holds the overdue text, such as "18天", when late.
    ASSERT_EQ(grid()->MaxRows(), 1);
    const QStringList cells{QStringLiteral("B1"),         QStringLiteral("活着"), QStringLiteral("I247/1"),
                            QStringLiteral("总馆书库"),   QStringLiteral("2026-03-0109:00:00"),
                            QStringLiteral("2026-04-01"), QString()};
    for (int c = 0; c < cells.size(); ++c) EXPECT_EQ(grid()->GetText(c + 1, 1), cells[c]) << "column " << c + 1;
    // The newest row gets the 0xFFFFC0 background. An on-time row is not painted in 0xFF, the
    // colour of overdue rows.
    EXPECT_EQ(grid()->CellBackColor(1, 1), ColorFromBgr(0xFFFFC0));
    EXPECT_NE(grid()->CellForeColor(1, 1), ColorFromBgr(0xFF));
    // The barcode field is cleared, ready for the next scan.
    EXPECT_TRUE(desk->txtReturnBook->text().isEmpty());
}

TEST_F(DeskReturn, AnOverdueReturnIsFinedAndItsCollectedHoldReturned) {
    sql("update reader set debt_flag = 0.5 where cert_id = 'R1'");
    addLoan("R1", "P2", "2026-01-2009:00:00", "2026-02-20");
    addArrival("R1", "P2", "3", "2026-01-25");
    ASSERT_NE(openDesk("Return"), nullptr);
    scan(desk->txtReturnBook, QStringLiteral("B2"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    // Grace of 3 days after 02-20, counted from the due date: 18 days at 0.1.
    EXPECT_EQ(one("select args from ret_args"), QStringLiteral("P2|R1|2026-02-20|18|1.8|D|18首期天 * 0.10|D001"));
    EXPECT_EQ(one("select fine_amt || ' ' || time_unit from exceed_fine_lst"), QStringLiteral("1.8 D"));
    // The fine is added to the debt the reader already had: 0.5 + 1.8 = 2.3, shown as 2.30 in box
    // 8.
    EXPECT_EQ(one("select debt_flag from reader where cert_id = 'R1'"), QStringLiteral("2.3"));
    EXPECT_EQ(panel(8), QStringLiteral("2.30"));
    // The collected hold, arrival flag 3, is closed with flag 4, today's date and the desk's
    // location QT01.
    EXPECT_EQ(one("select relegate_end_flag || ' ' || relegate_ret_date || ' ' || relegate_ret_location "
                  "from relegate_arri_lst"),
              QStringLiteral("4 2026-03-10 QT01"));
    EXPECT_EQ(grid()->GetText(7, 1), QStringLiteral("18天"));
    // An overdue row is painted 0xFF in every column, not just in the overdue cell.
    for (int c = 1; c <= grid()->MaxCols(); ++c) EXPECT_EQ(grid()->CellForeColor(1, c), ColorFromBgr(0xFF)) << c;
}

TEST_F(DeskReturn, AnHourLoanCountsTheHoursPastItsGrace) {
    // The fifth argument names the loan rule. Rule R2 counts in hours here; the loan is due at
    // 06:30 on the day of return.
    addLoan("R1", "P1", "2026-03-0902:30:00", "2026-03-1006:30:00", QStringLiteral("R2"));
    ASSERT_NE(openDesk("Return"), nullptr);
    scan(desk->txtReturnBook, QStringLiteral("B1"));
    // Grace to 07:30, now 10:00: three hours; two at 0.5, one at 1.
    EXPECT_EQ(one("select args from ret_args"),
              QStringLiteral("P1|R1|2026-03-1007:30:00|3|2|H|2首期小时 * 0.50+1附加小时 * 1.00|D001"));
    EXPECT_EQ(grid()->GetText(7, 1), QStringLiteral("3小时"));
}

TEST_F(DeskReturn, EachRefusalIsToldAndWritesNothing) {
    // One refusal: its setup, the barcode scanned, the only message expected, and whether the
    // borrower is already shown when the refusal comes.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* barcode;
        QString message;
        bool borrowerShown;
    };
    const Case cases[] = {
        {"no such barcode", [] {}, "B99", shown(QStringLiteral("ELT130")), false},
        {"not on loan", [] {}, "B1", shown(QStringLiteral("ELT132")), false},
        {"lent on hold",
         [this] { addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01", QStringLiteral("R1"), QStringLiteral("3")); },
         "B1", QStringLiteral("该书处于委托借出状态，请在委托借阅模块中处理。"), false},
        {"not a return desk of the copy's campus",
         [this] {
             // The message lists the names of the locations in the desk's return list, joined by
             // commas.
             setDeskLocations(QStringLiteral("QT01"), QStringLiteral("QT02,SK01"));
             addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01");
         },
         "B1", shown(QStringLiteral("ELT131东区取书处,总馆书库")), false},
        {"no return desk set",
         [this] {
             // With no return list set, the message ends in "未设置" in place of a list of names.
             setDeskLocations(QStringLiteral("QT01"), QString());
             addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01");
         },
         "B1", shown(QStringLiteral("ELT131未设置")), false},
        // The copy's list is read: the desk's own naming the stacks takes nothing back.
        {"only the desk's own return list names the copy's location",
         [this] {
             setLocationLists(QStringLiteral("QT01"), QStringLiteral("QT02"), QStringLiteral("QT01"),
                              QStringLiteral("SK01,QT01"));
             addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01");
         },
         "B1", shown(QStringLiteral("ELT131东区取书处")), false},
        {"lent today, parameter 23 at 0",
         [this] { addLoan("R1", "P1", "2026-03-1008:00:00", "2026-04-09"); }, "B1", shown(QStringLiteral("ELT171")),
         true},
        {"lent today, parameter 23 at 1",
         [this] {
             // Parameter 23 at 0 or 1 refuses a loan made today. The borrower is still shown, so
             // the loan was found before the refusal. At -1 the return goes through; see the test
             // below.
             setSysPara(QStringLiteral("23"), QStringLiteral("1"));
             addLoan("R1", "P1", "2026-03-1008:00:00", "2026-04-09");
         },
         "B1", shown(QStringLiteral("ELT171")), true},
        {"the accessories question answered Cancel",
         [this] {
             addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01", QStringLiteral("R1"), QStringLiteral("1"),
                     QStringLiteral("光盘"));
             // The seventh argument of addLoan lists the accessories. Answering Cancel to the
             // accessories question stops the return.
             boxes->answer(kMsgCancel);
         },
         "B1", shown(QStringLiteral("QLT102光盘")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts clean. Its setUp runs after the desk opens, so what it changes is read
        // when the barcode is scanned.
        restart();
        ASSERT_NE(openDesk("Return"), nullptr);
        c.setUp();
        // written() is taken before and after the scan; an equal pair shows the refusal wrote
        // nothing. ret_args staying empty shows the procedure was never called.
        const QStringList before = written();
        scan(desk->txtReturnBook, QString::fromLatin1(c.barcode));
        ASSERT_EQ(boxes->count(), 1) << boxes->texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(boxes->lastText(), c.message);
        EXPECT_EQ(written(), before);
        EXPECT_EQ(one("select count(*) from ret_args"), QStringLiteral("0"));
        EXPECT_EQ(grid()->MaxRows(), 0);
        EXPECT_EQ(panel(0), c.borrowerShown ? QStringLiteral("甲") : QString());
        // The loan's rows are free again.
        EXPECT_EQ(ExecSql(dbConnInfo(), QStringLiteral("select count(*) from (select 1 from lend_lst for update nowait) x")),
                  one("select count(*) from lend_lst"));
    }
}

TEST_F(DeskReturn, ParameterTwentyThreeAtMinusOneTakesBackALoanOfToday) {
    setSysPara(QStringLiteral("23"), QStringLiteral("-1"));
    addLoan("R1", "P1", "2026-03-1008:00:00", "2026-04-09", QStringLiteral("R1"), QStringLiteral("1"),
            QStringLiteral("光盘"));
    ASSERT_NE(openDesk("Return"), nullptr);
    // The field is emptied first, so the check below shows it was filled from this loan's
    // accessories.
    desk->m_strAttachment.clear();
    boxes->answer(kMsgOk);
    scan(desk->txtReturnBook, QStringLiteral("B1"));
    EXPECT_EQ(boxes->texts(), QStringList{shown(QStringLiteral("QLT102光盘"))});
    EXPECT_EQ(one("select count(*) from lend_lst"), QStringLiteral("0"));
    EXPECT_EQ(desk->m_strAttachment, QStringLiteral("光盘"));
    // The next loan without accessories leaves none behind.
    addLoan("R1", "P2", "2026-03-0108:00:00", "2026-04-01");
    scan(desk->txtReturnBook, QStringLiteral("B2"));
    // A loan without accessories clears the value left by the previous return.
    EXPECT_TRUE(desk->m_strAttachment.isEmpty());
    EXPECT_EQ(grid()->MaxRows(), 2) << "the same borrower's returns stay listed";
}

TEST_F(DeskReturn, TheAccessoriesQuestionWaitsWithTheLoanAndTheReaderFree) {
    addLoan("R1", "P1", "2026-03-0108:00:00", "2026-04-01", QStringLiteral("R1"), QStringLiteral("1"),
            QStringLiteral("光盘"));
    ASSERT_NE(openDesk("Return"), nullptr);
    QStringList seen;
    // While the accessories question is open, each probe tries to lock every row of a table
    // without waiting. A full count means no row of that table is held.
    boxes->setHandler([&](const MsgRecord&) {
        // Another desk or the stacks may lock the reader, the copy or the
        // loan while the worker looks for the disc.
        for (const char* table : {"lend_lst", "item", "reader", "reader_cert"})
            seen << ExecSql(dbConnInfo(), QStringLiteral("select count(*) from (select 1 from %1 for update nowait) x")
                                              .arg(QLatin1String(table)));
        return kMsgOk;
    });
    scan(desk->txtReturnBook, QStringLiteral("B1"));
    // The probing handler is removed, so later boxes are answered plainly.
    boxes->setHandler(nullptr);
    // The one loan row is still there and unlocked while the question waits; the return is written
    // only after the answer.
    EXPECT_EQ(seen, (QStringList{"1", one("select count(*) from item"), one("select count(*) from reader"),
                                 one("select count(*) from reader_cert")}));
    EXPECT_EQ(one("select count(*) from lend_lst"), QStringLiteral("0")) << "returned after the answer";
}

TEST_F(DeskReturn, TheGridStartsAfreshForAnotherBorrowerUnlessSetOtherwise) {
    // With clear at 1 the grid is emptied when the borrower changes: B1 and B2 (R1) then B3 (R2)
    // leave one row. With 0 all three stay, newest first, so B3 is in row 1 and B1 in row 3.
    for (int clear : {1, 0}) {
        SCOPED_TRACE(clear);
        restart();
        g_intReturnClear = clear;
        addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01");
        addLoan("R1", "P2", "2026-03-0109:00:00", "2026-04-01");
        addLoan("R2", "P3", "2026-03-0109:00:00", "2026-04-01");
        ASSERT_NE(openDesk("Return"), nullptr);
        for (const char* b : {"B1", "B2", "B3"}) scan(desk->txtReturnBook, QString::fromLatin1(b));
        EXPECT_EQ(grid()->MaxRows(), clear ? 1 : 3);
        EXPECT_EQ(grid()->GetText(1, 1), QStringLiteral("B3"));
        if (!clear) {
            EXPECT_EQ(grid()->GetText(1, 3), QStringLiteral("B1"));
        }
        // Only the newest row carries the highlight.
        EXPECT_EQ(grid()->CellBackColor(1, 1), ColorFromBgr(0xFFFFC0));
        if (!clear) {
            EXPECT_NE(grid()->CellBackColor(2, 1), ColorFromBgr(0xFFFFC0));
        }
    }
}

TEST_F(DeskReturn, NotesOnTheCopyFollowTheReturnInOrder) {
    // Three conditions on one copy: the price, status 43, and the record's use flag set to '2'.
    sql("update item set price = '150.00', book_stat_code = '43' where prop_no = 'P1';"
        "update marc set marc_use_flag = '2' where marc_rec_no = '0000000001'");
    addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01");
    ASSERT_NE(openDesk("Return"), nullptr);
    scan(desk->txtReturnBook, QStringLiteral("B1"));
    // The notes come in a fixed order: price, then copy status, then the flag on the record.
    EXPECT_EQ(boxes->texts(), (QStringList{shown(QStringLiteral("ILT105150.00")),
                                           shown(QStringLiteral("ILT101") + GetBookStatText(QStringLiteral("43"))),
                                           shown(QStringLiteral("ILT102"))}));
    EXPECT_EQ(grid()->MaxRows(), 1);
}

TEST_F(DeskReturn, TheFineWindowOpensForABorrowerWhoOwesATenthOrMore) {
    g_intFineReturn = 1;
    QStringList opened;
    RegisterWindow(QStringLiteral("frmLendFine"), [&opened](QWidget*) -> QWidget* {
        auto* d = new QDialog;
        opened << g_strCurCertId + QStringLiteral(" ") + QString::number(g_dblReaderDebt);
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    // 0.09 opens nothing and 0.1 opens the window, so the bound is a tenth, inclusive.
    for (const char* debt : {"0.09", "0.1"}) {
        sql(QStringLiteral("update reader set debt_flag = %1 where cert_id = 'R1'").arg(QLatin1String(debt)));
        // Loans and history are reset each round, so B1 can be lent and returned again. The desk
        // opened in the first round is kept for the second.
        sql("delete from lend_lst; delete from lend_hist; update item set book_lend_flag = '0'");
        addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01");
        if (!desk) {
            ASSERT_NE(openDesk("Return"), nullptr);
        }
        scan(desk->txtReturnBook, QStringLiteral("B1"));
    }
    EXPECT_EQ(opened, QStringList{QStringLiteral("R1 0.1")});
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
}

// ------------------------------------------------------------ follow-ups

TEST_F(DeskReturn, AWaitingReservationTakesTheCopy) {
    addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01");
    // R2's reservation ends today, 2026-03-10, and still counts; R3 waits at QT02.
    sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, "
        "take_location, preg_flag) values ('R2', 'I247/1', 'SK01', '2026-03-0110:00:00', 5, '2026-03-10', 1, 'QT01', '0'),"
        " ('R3', 'I247/1', 'QT02', '2026-03-0110:00:00', 5, '2026-03-30', 1, 'QT02', '0')");
    ASSERT_NE(openDesk("Return"), nullptr);
    scan(desk->txtReturnBook, QStringLiteral("B1"));
    EXPECT_EQ(boxes->texts(), QStringList{shown(QStringLiteral("ILT103"))});
    EXPECT_EQ(one("select cert_id || ' ' || prop_no from preg_arri_lst"), QStringLiteral("R2 P1"));
    // The copy is held for R2 with lend flag 2 and an arrival row, not put back on the shelf.
    EXPECT_EQ(one("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("2"));
    EXPECT_EQ(one("select count(*) from relegate_arri_lst"), QStringLiteral("0")) << "a copy of the desk's campus";
    EXPECT_EQ(grid()->MaxRows(), 1);
}

TEST_F(DeskReturn, AReservationThatEndedYesterdayDoesNotTakeIt) {
    addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01");
    // Ending 2026-03-09, the day before the return, the reservation is ignored: the copy goes back
    // with flag 0 and no message.
    sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, "
        "take_location, preg_flag) values ('R2', 'I247/1', 'SK01', '2026-03-0110:00:00', 5, '2026-03-09', 1, 'QT01', '0')");
    ASSERT_NE(openDesk("Return"), nullptr);
    scan(desk->txtReturnBook, QStringLiteral("B1"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(one("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("0"));
    // The look-up ended its transaction: nothing is left open on the session.
    EXPECT_EQ(one("select count(*) from pg_stat_activity where datname = current_database() and "
                  "state like 'idle in transaction%'"),
              QStringLiteral("0"));
}

// The copy's return list names this desk: it comes back here, whatever the
// desk's own list says.
TEST_F(DeskReturn, TheCopysReturnListDecidesNotTheDesks) {
    // Arguments as in setLocationLists above; the copy's list names QT01 while the desk's list
    // does not.
    setLocationLists(QStringLiteral("QT01"), QStringLiteral("QT01"), QStringLiteral("QT01"), QStringLiteral("QT02"));
    addLoan("R1", "P1", "2026-03-0109:00:00", "2026-04-01");
    ASSERT_NE(openDesk("Return"), nullptr);
    scan(desk->txtReturnBook, QStringLiteral("B1"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    // The same arguments as an ordinary on-time return: the copy's list alone lets it back.
    EXPECT_EQ(one("select args from ret_args"), QStringLiteral("P1|R1|2026-04-04|0|0|-|-|D001"));
    EXPECT_EQ(one("select count(*) from lend_lst"), QStringLiteral("0"));
}

TEST_F(DeskReturn, ACopyOfAnotherCampusIsSentBackWithAReturnedRecord) {
    addLoan("R1", "P5", "2026-03-0109:00:00", "2026-04-01");
    ASSERT_NE(openDesk("Return"), nullptr);
    scan(desk->txtReturnBook, QStringLiteral("B5"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该书为委托借阅书刊。")});
    // Loan, arrival and return are all dated today, at QT01, by worker D001, closed with flag 4.
    EXPECT_EQ(one("select cert_id || ' ' || prop_no || ' ' || call_no || ' ' || relegate_arri_date || ' ' || "
                  "relegate_lend_date || ' ' || relegate_ret_date || ' ' || relegate_ret_location || ' ' || "
                  "relegate_end_flag || ' ' || resp_wkr from relegate_arri_lst"),
              QStringLiteral("R1 P5 I247/2 2026-03-10 2026-03-10 2026-03-10 QT01 4 D001"));
    EXPECT_EQ(grid()->MaxRows(), 1);
}

TEST_F(DeskReturn, ACollectedHoldOfAnotherCampusIsReturnedNotWrittenTwice) {
    addLoan("R1", "P5", "2026-03-0109:00:00", "2026-04-01");
    // An arrival already at flag 3 is closed to 4 in place, so one row remains.
    addArrival("R1", "P5", "3", "2026-03-05");
    ASSERT_NE(openDesk("Return"), nullptr);
    scan(desk->txtReturnBook, QStringLiteral("B5"));
    EXPECT_EQ(rows("select relegate_end_flag || ' ' || relegate_ret_date from relegate_arri_lst"),
              QStringList{QStringLiteral("4 2026-03-10")});
}

TEST_F(DeskReturn, ACopyOfAnotherCampusGoesToTheFirstRequesterWhoMayHaveIt) {
    addLoan("R1", "P5", "2026-03-0109:00:00", "2026-04-01", QStringLiteral("R1"), QStringLiteral("1"),
            QStringLiteral("地图"));
    // R2, first in the queue, has an overdue loan; R3 is served; R4 moves up.
    addLoan("R2", "P4", "2026-01-0109:00:00", "2026-02-01");
    // addRequest takes the reader, place in the queue, location, date, a flag where '1' marks a
    // request already served, the call number and, for R3, where the copy is to be collected.
    addRequest("R2", 1, QStringLiteral("SK02"), QStringLiteral("2026-03-20"), QStringLiteral("0"), QStringLiteral("I247/2"));
    addRequest("R3", 2, QStringLiteral("SK02"), QStringLiteral("2026-03-20"), QStringLiteral("0"), QStringLiteral("I247/2"),
               QStringLiteral("QT02"));
    addRequest("R4", 3, QStringLiteral("SK02"), QStringLiteral("2026-03-20"), QStringLiteral("0"), QStringLiteral("I247/2"));
    // R3's earlier request of the title, served long ago, stays on record.
    addRequest("R3", 0, QStringLiteral("SK02"), QStringLiteral("2025-12-20"), QStringLiteral("1"), QStringLiteral("I247/2"));
    ASSERT_NE(openDesk("Return"), nullptr);
    boxes->answer(kMsgOk);
    scan(desk->txtReturnBook, QStringLiteral("B5"));
    EXPECT_EQ(boxes->texts(), (QStringList{shown(QStringLiteral("QLT102地图")),
                                           QStringLiteral("该书为委托借阅书刊，有本地读者委托该书。")}));
    // R3 gets a loan due 2026-04-09, 30 days on, with R1's rule and the accessories carried over
    // from the loan just returned.
    EXPECT_EQ(one("select cert_id || ' ' || norm_ret_date || ' ' || rule_no_f || ' ' || attachment from lend_lst "
                  "where prop_no = 'P5'"),
              QStringLiteral("R3 2026-04-09 R1 地图"));
    // A loan on hold, its history row marked as the stacks' lending marks it.
    EXPECT_EQ(one("select coalesce(rele_flag, '-') from lend_hist where prop_no_f = 'P5' and cert_id_f = 'R3' "
                  "and ret_date is null"),
              QStringLiteral("1"));
    EXPECT_EQ(one("select book_lend_flag from item where prop_no = 'P5'"), QStringLiteral("3"));
    // R1's arrival is closed with flag 6. R3's opens with flag 1, kept five days to 2026-03-15, to
    // be collected at QT02 and found at QT01.
    EXPECT_EQ(rows("select cert_id || ' ' || relegate_end_flag || ' ' || coalesce(relegate_arri_date, '-') || ' ' || "
                   "coalesce(relegate_keep_end_date, '-') || ' ' || coalesce(relegate_keep_days::text, '-') || ' ' || "
                   "coalesce(relegate_location, '-') || ' ' || coalesce(relegate_find_location, '-') "
                   "from relegate_arri_lst order by cert_id"),
              (QStringList{QStringLiteral("R1 6 2026-03-10 - - - -"),
                           QStringLiteral("R3 1 2026-03-10 2026-03-15 5 QT02 QT01")}));
    // R3's served request leaves the queue, R2 keeps place 1 and R4 moves from 3 to 2; R3's old
    // served request is untouched.
    EXPECT_EQ(rows("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst order by 1"),
              (QStringList{QStringLiteral("R2:1:0"), QStringLiteral("R3:0:1"), QStringLiteral("R4:2:0")}));
    // Returning and lending on each add one tally entry, of type 402 and 401.
    EXPECT_EQ(rows("select job_type || ' ' || volume from wkr_job_qty order by 1"),
              (QStringList{QStringLiteral("401 1"), QStringLiteral("402 1")}));
}

TEST_F(DeskReturn, ACopyOfAnotherCampusNobodyMayHaveStaysReturned) {
    addLoan("R1", "P5", "2026-03-0109:00:00", "2026-04-01");
    // The only requester, R2, has a loan overdue since 2026-02-01, so nobody is served: the copy
    // goes back with flag 0 and the queue is left as it was.
    addLoan("R2", "P4", "2026-01-0109:00:00", "2026-02-01");
    addRequest("R2", 1, QStringLiteral("SK02"), QStringLiteral("2026-03-20"), QStringLiteral("0"), QStringLiteral("I247/2"));
    ASSERT_NE(openDesk("Return"), nullptr);
    scan(desk->txtReturnBook, QStringLiteral("B5"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该书为委托借阅书刊。")});
    EXPECT_EQ(one("select relegate_end_flag from relegate_arri_lst"), QStringLiteral("4"));
    EXPECT_EQ(one("select book_lend_flag from item where prop_no = 'P5'"), QStringLiteral("0"));
    EXPECT_EQ(rows("select cert_id || ':' || relegate_no from relegate_lst"), QStringList{QStringLiteral("R2:1")});
}
