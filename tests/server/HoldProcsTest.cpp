/*
 * Exercises the hold flow's stored procedures through the client's call routine and checks the
 * rows they leave. HoldProcs seeds shared reference rows once per suite. Before each test it
 * resets readers, copies and the loan tables and fixes the server clock at 2026-03-02 09:30:00.
 * Its helpers wrap each call in a transaction and flatten lend_lst and lend_hist into pipe-joined
 * strings for comparison. QueueLock builds on it and starts OtherDesk, a separate psql process
 * with its own named session, whose waits and locks it watches through the server's activity
 * views.
 */
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <functional>

#include "LibDb.h"
#include "basHoldServer.h"

// The hold flow's procedures as the desk and the fulfilment window call them
// (through the client's call routine, inside a transaction), the rows they
// leave, their refusals, and the lock of a request queue.
class HoldProcs : public DatabaseSuite {
protected:
    // Runs once after the base setup. SetUp never deletes these rows, so every test shares them.
    // That is why FulfilmentLendingWithoutAServerKeyIsRefused must put the lt_server_para key back
    // after nulling it.
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(), QStringLiteral(
            "insert into location_lst (location, location_name, location_property) values "
            "  ('SK01', '书库', '01'), ('QT01', '总馆取书处', '01'), ('QT02', '东区取书处', '13');"
            "insert into reader_type (redr_type_code, redr_type_name, max_lend_qty, code_use_flag) values ('01', '教师', 10, '1');"
            "insert into call_no_lst (call_no, marc_rec_no, circ_type_code, lend_grd, cls_id) values "
            "  ('I247/1', 'M1', '01', '1', '1'), ('I247/2', 'M2', '01', '1', '1');"
            "insert into lt_server_para (para_code, para_value) values ('LEND_CHECK_KEY', 'k3y0test9z');"));
    }

    // Child tables (loans, history, fines, holds, violations) are emptied before item, indi_acct,
    // reader_cert and reader, so rows referring to a reader or copy go before that reader or copy.
    // R001 starts at 4 total and 2 yearly loans with a debt of 1.5, and P1 at 3 circulations;
    // later assertions count from these numbers.
    void SetUp() override {
        DatabaseSuite::SetUp();
        // Every test starts from the same readers, copies and no loans.
        sql(QStringLiteral(
            "delete from lend_lst; delete from lend_hist; delete from exceed_fine_lst; delete from preg_lst;"
            "delete from preg_arri_lst; delete from reader_volt_lst; delete from item; delete from indi_acct;"
            "delete from reader_cert; delete from reader;"
            "insert into reader (cert_id, redr_type_code, name, total_lend_qty, year_lend_qty, volt_flag, debt_flag) values "
            "  ('R001', '01', '李读者', 4, 2, 0, 1.5), ('R002', '01', '张读者', 0, 0, 0, 0);"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag, "
            "                  total_circ_times) values "
            "  ('P1', 'M1', 'I247/1', 'B1', 'SK01', 'SK01', '41', '0', 3), ('P2', 'M2', 'I247/2', 'B2', 'SK01', 'SK01', '41', '0', 0);"
            "insert into indi_acct (prop_no, bar_code, dis_location, cur_loca) values ('P1', 'B1', 'SK01', 'SK01');"));
        // The clock is fixed after connecting, so every lending time the procedures write reads
        // 2026-03-0209:30:00 unless a test moves the clock.
        ASSERT_EQ(connectClient(), 0);
        SetServerClock(QStringLiteral("2026-03-02 09:30:00"));
    }

    // One call as the windows make it: in a transaction, committed when it
    // succeeded, rolled back when it failed. Returns the call's status.
    int call(const QString& text) {
        // A status of 0 commits; anything else rolls back, so a refused call leaves no partial
        // rows, which the refusal tests assert. A failed commit is recorded as a test failure, but
        // the call's own status is still returned.
        LIB_DB_BeginTrans();
        const int r = LIB_DB_CallProc(text);
        if (r == 0) {
            EXPECT_EQ(LIB_DB_CommitTrans(), 0);
        } else {
            LIB_DB_Rollback();
        }
        return r;
    }

    // The desk's eight-argument form, with rule 'R1', worker 'D001' and both trailing flags fixed.
    // Each variable argument goes through LIB_SqlQuote, and tests pass an empty QString for the
    // reader or attachment to check empty-text handling.
    static QString deskLend(const QString& cert, const QString& prop, const QString& due, const QString& attachment) {
        return QStringLiteral("LT_lendbook_new %1,%2,%3,'R1',%4,'D001','0','1'")
            .arg(LIB_SqlQuote(cert), LIB_SqlQuote(prop), LIB_SqlQuote(due), LIB_SqlQuote(attachment));
    }

    // Computed in the database as the tests expect the server to check it: md5 of time, key and
    // copy number joined, upper-cased, then 20 characters from position 6. The time uses the
    // compact form, e.g. 2026-03-0209:29:58.
    static QString checkValue(const QString& time, const QString& prop) {
        return ExecSql(dbConnInfo(), QStringLiteral("select substr(upper(md5('%1' || 'k3y0test9z' || '%2')), 6, 20)").arg(time, prop));
    }

    // coalesce keeps a NULL column from nulling the whole joined string and shows it as a marker.
    // '<null>' for the attachment tells a NULL apart from text.
    QStringList loans() {
        return rows(QStringLiteral("select cert_id||'|'||prop_no||'|'||lend_date||'|'||norm_ret_date||'|'||coalesce(rule_no_f,'-')"
                                   "||'|'||coalesce(attachment,'<null>')||'|'||coalesce(location_f,'-')||'|'||resp_wkr "
                                   "from lend_lst order by prop_no"));
    }
    // '<open>' marks a row not yet returned. Rows sort by copy, then lending time, so an older
    // open row of the same copy comes first.
    QStringList history() {
        return rows(QStringLiteral("select prop_no_f||'|'||cert_id_f||'|'||lend_date||'|'||coalesce(ret_date,'<open>')||'|'||"
                                   "coalesce(excd_days::text,'-')||'|'||coalesce(rele_flag,'-')||'|'||coalesce(ret_wkr,'-') "
                                   "from lend_hist order by prop_no_f, lend_date"));
    }
};

// The loan takes the server clock as lend_date, the passed due date and the copy's location SK01.
// The copy's flag goes to 1 and its circulations from 3 to 4; R001's totals go from 4|2 to 5|3.
// The open history row has excd_days 0 and no hold mark.
TEST_F(HoldProcs, DeskLendingWritesTheLoanHistoryAndFlags) {
    ASSERT_EQ(call(deskLend(QStringLiteral("R001"), QStringLiteral("P1"), QStringLiteral("2026-04-01"), QStringLiteral("光盘1张"))), 0)
        << g_strErrDesc.toStdString();
    EXPECT_EQ(loans(), QStringList{QStringLiteral("R001|P1|2026-03-0209:30:00|2026-04-01|R1|光盘1张|SK01|D001")});
    EXPECT_EQ(history(), QStringList{QStringLiteral("P1|R001|2026-03-0209:30:00|<open>|0|-|-")});
    EXPECT_EQ(sql("select book_lend_flag || '|' || total_circ_times from item where prop_no = 'P1'"), QStringLiteral("1|4"));
    EXPECT_EQ(sql("select total_lend_qty || '|' || year_lend_qty from reader where cert_id = 'R001'"), QStringLiteral("5|3"));
}

// An empty QString attachment is expected to arrive as NULL. The plain-SQL call passes '' and a
// two-blank rule, and both are expected as NULL in lend_lst, with no empty text in lend_hist
// either.
TEST_F(HoldProcs, EmptyTextsArriveAsNull) {
    ASSERT_EQ(call(deskLend(QStringLiteral("R001"), QStringLiteral("P1"), QStringLiteral("2026-04-01"), QString())), 0);
    EXPECT_EQ(sql("select coalesce(attachment, '<null>') from lend_lst where prop_no = 'P1'"), QStringLiteral("<null>"));
    // Also from a caller that sends '' itself (not through the client).
    sql("begin; call lt_lendbook_new('R002', 'P2', '2026-04-01', '', '  ', 'D001', '0', '1'); commit;");
    EXPECT_EQ(sql("select coalesce(attachment, '<null>') || coalesce(rule_no_f, '<null>') from lend_lst where prop_no = 'P2'"),
              QStringLiteral("<null><null>"));
    EXPECT_EQ(sql("select count(*) from lend_hist where attachment = '' or rule_no_f = ''"), QStringLiteral("0"));
}

// The twelve-argument form adds a lending time and its check value. Only a value computed from the
// same time and copy may lend, in any letter case. Each refused case must return -1, and call's
// rollback must leave no loan, history row or flag change.
TEST_F(HoldProcs, FulfilmentLendingNeedsTheRightCheckValue) {
    const QString t = QStringLiteral("2026-03-0209:29:58");
    const QString good = checkValue(t, QStringLiteral("P1"));
    ASSERT_EQ(good.size(), 20);
    struct Case {
        const char* name;
        QString time;
        QString check;
        bool lends;
    };
    // The second case reuses the good value with a time one second later, tying the value to the
    // time. The fourth lower-cases it, so the comparison must ignore case.
    const Case cases[] = {
        {"wrong check value", t, QStringLiteral("0123456789ABCDEF0123"), false},
        {"check value of another time", QStringLiteral("2026-03-0209:29:59"), good, false},
        {"no check value", t, QString(), false},
        {"the right one, lower case", t, good.toLower(), true},
    };
    // All cases share one SetUp. The refused ones come first, so P1 is still free when the
    // accepted case lends it. LIB_ClearError resets the client's error state between failures.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int r = call(QStringLiteral("LT_lendbook_new 'R001','P1','2026-04-01','R1','','D001','0','1','','',%1,%2")
                               .arg(LIB_SqlQuote(c.time), LIB_SqlQuote(c.check)));
        if (!c.lends) {
            EXPECT_EQ(r, -1);
            EXPECT_TRUE(loans().isEmpty()) << "nothing written";
            EXPECT_TRUE(history().isEmpty());
            EXPECT_EQ(sql("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("0"));
            LIB_ClearError();
        } else {
            ASSERT_EQ(r, 0) << g_strErrDesc.toStdString();
            // The lending time is the fulfilment's own, marked as a hold loan.
            EXPECT_EQ(history(), QStringList{QStringLiteral("P1|R001|2026-03-0209:29:58|<open>|0|1|-")});
            // Field 2 of the loan string is lend_date, so the loan also carries 09:29:58 rather
            // than the clock's 09:30:00.
            EXPECT_EQ(loans().value(0).section(QLatin1Char('|'), 2, 2), QStringLiteral("2026-03-0209:29:58"));
        }
    }
}

// With the key nulled, a well-formed call is refused and the error names LEND_CHECK_KEY. All
// checks are EXPECT, so the restore at the end runs even when one fails.
TEST_F(HoldProcs, FulfilmentLendingWithoutAServerKeyIsRefused) {
    sql("update lt_server_para set para_value = null");
    const QString t = QStringLiteral("2026-03-0209:29:58");
    EXPECT_EQ(call(QStringLiteral("LT_lendbook_new 'R001','P1','2026-04-01','R1','','D001','0','1','','','%1','%2'")
                       .arg(t, checkValue(t, QStringLiteral("P1")))),
              -1);
    EXPECT_TRUE(g_strErrDesc.contains(QStringLiteral("LEND_CHECK_KEY"))) << g_strErrDesc.toStdString();
    EXPECT_TRUE(loans().isEmpty());
    sql("update lt_server_para set para_value = 'k3y0test9z'");
}

// strLendCheckValue is expected to read LENDKEY from the connection file in the temporary program
// folder and yield the database-side value for the same time and copy. The server must accept that
// value. Once the key is gone from the file, the result is an empty string.
TEST_F(HoldProcs, TheClientsCheckValueIsTheServers) {
    TempProgramFolder home;
    QFile ini(home.path() + QStringLiteral("/quorin.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[LIB-DATA]\r\nDSN=x\r\nLENDKEY=k3y0test9z\r\n");
    ini.close();
    const QString t = QStringLiteral("2026-03-0209:29:58");
    EXPECT_EQ(strLendCheckValue(t, QStringLiteral("P1")), checkValue(t, QStringLiteral("P1")));
    EXPECT_EQ(call(QStringLiteral("LT_lendbook_new 'R001','P1','2026-04-01','R1','','D001','0','1','',''," ) +
                   LIB_SqlQuote(t) + QLatin1Char(',') + LIB_SqlQuote(strLendCheckValue(t, QStringLiteral("P1")))),
              0);
    // Without the key in the connection file there is no value to send.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[LIB-DATA]\r\nDSN=x\r\n");
    ini.close();
    EXPECT_EQ(strLendCheckValue(t, QStringLiteral("P1")), QString());
}

// P1 is lent to R001 first, so the first case meets a copy already on loan. Every refusal must
// return -1 and write nothing, leaving one loan, one history row and P2 not lent.
TEST_F(HoldProcs, LendingRefusals) {
    ASSERT_EQ(call(deskLend(QStringLiteral("R001"), QStringLiteral("P1"), QStringLiteral("2026-04-01"), QString())), 0);
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"copy already on loan", deskLend(QStringLiteral("R002"), QStringLiteral("P1"), QStringLiteral("2026-04-01"), QString())},
        {"no such copy", deskLend(QStringLiteral("R002"), QStringLiteral("P9"), QStringLiteral("2026-04-01"), QString())},
        {"no such reader", deskLend(QStringLiteral("R009"), QStringLiteral("P2"), QStringLiteral("2026-04-01"), QString())},
        {"no reader", deskLend(QString(), QStringLiteral("P2"), QStringLiteral("2026-04-01"), QString())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.text), -1);
        LIB_ClearError();
    }
    EXPECT_EQ(loans().size(), 1);
    EXPECT_EQ(history().size(), 1);
    EXPECT_EQ(sql("select book_lend_flag from item where prop_no = 'P2'"), QStringLiteral("0"));
}

// LT_lendbook takes a due date with a time, 2026-03-0215:30:00, and the lower-case 'r002', which
// must resolve to R002. The pre-inserted 2025 open row must keep '-' marks; only the new row gets
// excd_days 0 and hold mark 1. Reader totals and copy circulations go from 0 to 1.
TEST_F(HoldProcs, HandOnLendingIsTheDeskFormMarkedAsAHoldLoan) {
    // An earlier open history row of the copy for the reader (a loan that
    // never ended) is not the hand-on's and keeps no mark.
    sql("insert into lend_hist (prop_no_f, cert_id_f, lend_date) values ('P2', 'R002', '2025-01-0209:00:00')");
    ASSERT_EQ(call(QStringLiteral("LT_lendbook 'r002','P2','2026-03-0215:30:00','R1','说明书','D001'")), 0);
    EXPECT_EQ(loans(), QStringList{QStringLiteral("R002|P2|2026-03-0209:30:00|2026-03-0215:30:00|R1|说明书|SK01|D001")});
    // The same mark as the stacks' lending on hold.
    EXPECT_EQ(history(), (QStringList{QStringLiteral("P2|R002|2025-01-0209:00:00|<open>|-|-|-"),
                                      QStringLiteral("P2|R002|2026-03-0209:30:00|<open>|0|1|-")}));
    // Each side is narrowed to one row, so the join without a condition yields a single string.
    EXPECT_EQ(sql("select total_lend_qty || '|' || year_lend_qty || '|' || total_circ_times from reader, item "
                  "where cert_id = 'R002' and prop_no = 'P2'"),
              QStringLiteral("1|1|1"));
}

// Cancelling an uncollected hold takes back what its lending counted: the
// reader's total and year loans, the copy's and the title's circulations.
TEST_F(HoldProcs, CancelledHoldCountsAreTakenBack) {
    // Order: reader total and year loans, copy year and total circulations, title year and total
    // circulations. coalesce reads a NULL count as 0.
    auto counts = [this] {
        return sql("select r.total_lend_qty || '|' || r.year_lend_qty || '|' || coalesce(i.year_circ_times, 0) || '|' || "
                   "i.total_circ_times || '|' || coalesce(c.year_circ_times, 0) || '|' || coalesce(c.total_circ_times, 0) "
                   "from reader r, item i, call_no_lst c where r.cert_id = 'R001' and i.prop_no = 'P1' "
                   "and c.call_no = i.call_no");
    };
    // The title starts at 2 and 7 so its change is visible. With SetUp's values the baseline is
    // 4|2|0|3|2|7, and the hold lending adds one to each of the six numbers.
    sql("update call_no_lst set year_circ_times = 2, total_circ_times = 7 where call_no = 'I247/1'");
    const QString before = counts();
    EXPECT_EQ(before, QStringLiteral("4|2|0|3|2|7"));
    ASSERT_EQ(call(QStringLiteral("LT_lendbook 'R001','P1','2026-03-0215:30:00','R1','','D001'")), 0);
    EXPECT_EQ(counts(), QStringLiteral("5|3|1|4|3|8"));
    // Another reader's name takes nothing back.
    ASSERT_EQ(call(QStringLiteral("lt_cancel_hold_counts 'P1','R002'")), 0);
    EXPECT_EQ(counts(), QStringLiteral("5|3|1|4|3|8"));
    // The reader number in lower case still matches R001, and the cancel brings all six counts
    // back to the baseline.
    ASSERT_EQ(call(QStringLiteral("lt_cancel_hold_counts 'P1','r001'")), 0);
    EXPECT_EQ(counts(), before);
    // Counts already at 0 (kept elsewhere) stay at 0.
    sql("update reader set total_lend_qty = 0, year_lend_qty = null where cert_id = 'R002'");
    ASSERT_EQ(call(QStringLiteral("LT_lendbook 'R002','P2','2026-03-0215:30:00','R1','','D001'")), 0);
    // The lending raised R002's counts to 1. Setting them to 0 before cancelling checks that the
    // cancel leaves them at 0 rather than going below.
    sql("update reader set total_lend_qty = 0, year_lend_qty = 0 where cert_id = 'R002'");
    ASSERT_EQ(call(QStringLiteral("lt_cancel_hold_counts 'P2','R002'")), 0);
    EXPECT_EQ(sql("select total_lend_qty || '|' || year_lend_qty from reader where cert_id = 'R002'"), QStringLiteral("0|0"));
}

// Lent 2026-01-02 10:00, due 2026-02-01, returned 2026-02-11 16:00 with 10 days over and a fine of
// 1.5 in unit 'D'. The history row closes at the return clock with worker D002. The fine row
// copies the loan's times, rule and location, and the debt becomes 1.5 + 1.5 = 3.0.
TEST_F(HoldProcs, ReturnEndsTheLoanAndRecordsTheFine) {
    SetServerClock(QStringLiteral("2026-01-02 10:00:00"));
    ASSERT_EQ(call(deskLend(QStringLiteral("R001"), QStringLiteral("P1"), QStringLiteral("2026-02-01"), QString())), 0);
    SetServerClock(QStringLiteral("2026-02-11 16:00:00"));
    ASSERT_EQ(call(QStringLiteral("LT_retbook_new 'P1','R001','2026-02-01',10,1.5,'D','10首期天 * 0.15','D002'")), 0)
        << g_strErrDesc.toStdString();
    EXPECT_TRUE(loans().isEmpty());
    EXPECT_EQ(history(), QStringList{QStringLiteral("P1|R001|2026-01-0210:00:00|2026-02-1116:00:00|10|-|D002")});
    EXPECT_EQ(sql("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("0"));
    EXPECT_EQ(rows("select lend_date||'|'||ret_date||'|'||norm_ret_date||'|'||fine_amt||'|'||debt_deal_flag||'|'||time_unit||'|'||"
                   "remark||'|'||rule_no_f||'|'||location_f from exceed_fine_lst"),
              QStringList{QStringLiteral("2026-01-0210:00:00|2026-02-1116:00:00|2026-02-01|1.5|0|D|10首期天 * 0.15|R1|SK01")});
    // The fine's return time is the history row's, so the fine list finds it.
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst f join lend_hist h on h.prop_no_f = f.prop_no and "
                  "h.cert_id_f = f.cert_id and f.ret_date like h.ret_date"),
              QStringLiteral("1"));
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R001'"), QStringLiteral("3.0"));
}

// Zero days and a zero fine write no fine row and leave the debt at SetUp's 1.5.
TEST_F(HoldProcs, ReturnWithoutFineWritesNoFine) {
    ASSERT_EQ(call(deskLend(QStringLiteral("R001"), QStringLiteral("P1"), QStringLiteral("2026-04-01"), QString())), 0);
    ASSERT_EQ(call(QStringLiteral("LT_retbook_new 'P1','R001','2026-04-01',0,0,'','','D001'")), 0);
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst"), QStringLiteral("0"));
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R001'"), QStringLiteral("1.5"));
}

// After a 0.1 fine, an identical second return must fail with 'not on loan', and the rollback
// keeps a single fine. A return of P2 in R002's name also fails. That leaves one closed history
// row, one fine and a debt of 1.5 + 0.1 = 1.6.
TEST_F(HoldProcs, ASecondReturnOfTheSameCopyRaisesAndWritesNothing) {
    ASSERT_EQ(call(deskLend(QStringLiteral("R001"), QStringLiteral("P1"), QStringLiteral("2026-03-01"), QString())), 0);
    ASSERT_EQ(call(QStringLiteral("LT_retbook_new 'P1','R001','2026-03-01',1,0.1,'D','x','D001'")), 0);
    EXPECT_EQ(call(QStringLiteral("LT_retbook_new 'P1','R001','2026-03-01',1,0.1,'D','x','D001'")), -1);
    EXPECT_TRUE(g_strErrDesc.contains(QStringLiteral("not on loan"))) << g_strErrDesc.toStdString();
    // Returned by another reader's name: also no loan.
    ASSERT_EQ(call(deskLend(QStringLiteral("R001"), QStringLiteral("P2"), QStringLiteral("2026-03-01"), QString())), 0);
    EXPECT_EQ(call(QStringLiteral("LT_retbook_new 'P2','R002','2026-03-01',0,0,'','','D001'")), -1);
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst"), QStringLiteral("1"));
    EXPECT_EQ(sql("select count(*) from lend_hist where ret_date is not null"), QStringLiteral("1"));
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R001'"), QStringLiteral("1.6"));
}

// Three waiting reservations of I247/1: number 1 (R001) ended on 2026-03-01, before the clock's
// date; number 2 is R002; number 3 is R009. Returning P1 must pick R002, with pick-up place QT02.
// That writes one arrival row, flags R002's reservation 1 and sets P1's lend flag to 2.
TEST_F(HoldProcs, ReservationTakesTheReturnedCopy) {
    sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, take_location, preg_flag) values "
        "  ('R002', 'I247/1', 'SK01', '2026-02-0110:00:00', 5, '2026-03-10', 2, 'QT02', '0'),"
        "  ('R001', 'I247/1', 'SK01', '2026-02-0110:00:00', 5, '2026-03-01', 1, 'QT01', '0'),"  // ended
        "  ('R009', 'I247/1', 'SK01', '2026-02-0110:00:00', 5, '2026-03-10', 3, 'QT01', '0')");
    ASSERT_EQ(call(QStringLiteral("LT_retpregbook 'P1'")), 0) << g_strErrDesc.toStdString();
    // keep_end_date is the arrival date 2026-03-02 plus R002's 5 keep days, i.e. 2026-03-07;
    // take_flag 1 and pregarri_deal_flag 0 mark it as waiting for collection.
    EXPECT_EQ(rows("select cert_id||'|'||prop_no||'|'||call_no_f||'|'||preg_arri_date||'|'||keep_end_date||'|'||take_location||'|'||"
                   "take_flag||'|'||pregarri_deal_flag from preg_arri_lst"),
              QStringList{QStringLiteral("R002|P1|I247/1|2026-03-0209:30:00|2026-03-07|QT02|1|0")});
    // Each string is the reader number followed by preg_flag, ordered by preg_no. Only R002's flag
    // turns to 1.
    EXPECT_EQ(rows("select cert_id||preg_flag from preg_lst order by preg_no"),
              (QStringList{QStringLiteral("R0010"), QStringLiteral("R0021"), QStringLiteral("R0090")}));
    EXPECT_EQ(sql("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("2"));
    // No reservation of the title waits: nothing happens.
    ASSERT_EQ(call(QStringLiteral("LT_retpregbook 'P2'")), 0);
    EXPECT_EQ(sql("select book_lend_flag from item where prop_no = 'P2'"), QStringLiteral("0"));
    // The reserved copy lent to its reader ends the reservation's wait.
    ASSERT_EQ(call(deskLend(QStringLiteral("R002"), QStringLiteral("P1"), QStringLiteral("2026-04-01"), QString())), 0);
    // Lending the reserved copy to R002 must set the arrival row's pregarri_deal_flag to 1.
    EXPECT_EQ(sql("select pregarri_deal_flag from preg_arri_lst"), QStringLiteral("1"));
}

// Moving P1 to QT02 must update both location columns in item and both in indi_acct. An unknown
// copy returns -1.
TEST_F(HoldProcs, ModiLocaMovesTheCopy) {
    ASSERT_EQ(call(QStringLiteral("LT_ModiLoca 'P1','QT02'")), 0);
    EXPECT_EQ(sql("select location||cur_loca from item where prop_no = 'P1'"), QStringLiteral("QT02QT02"));
    EXPECT_EQ(sql("select dis_location||cur_loca from indi_acct where prop_no = 'P1'"), QStringLiteral("QT02QT02"));
    EXPECT_EQ(call(QStringLiteral("LT_ModiLoca 'P9','QT02'")), -1);
}

// The violation is found by reader and punish time. With NULL arguments only volt_deal_flag
// changes to 0: the code and remark stay, and the second violation is untouched. A punish time
// matching no row returns -1.
TEST_F(HoldProcs, ViolationStateAndReaderCount) {
    sql("insert into reader_volt_lst (cert_id, punish_date, volt_code, froz_end_date, volt_deal_flag, resp_wkr, remark) values "
        "  ('R001', '2026-01-0110:00:00', '98', '2026-02-01', '1', 'D001', '原说明'),"
        "  ('R001', '2026-01-0510:00:00', '98', '2026-04-01', '1', 'D001', null)");
    ASSERT_EQ(call(QStringLiteral("LT_UPD_reader_volt_lst 'R001','2026-01-0110:00:00',NULL,NULL,NULL,NULL,NULL,NULL,NULL,'0',NULL,NULL")), 0);
    EXPECT_EQ(rows("select punish_date||'|'||volt_deal_flag||'|'||volt_code||'|'||coalesce(remark,'-') from reader_volt_lst order by punish_date"),
              (QStringList{QStringLiteral("2026-01-0110:00:00|0|98|原说明"), QStringLiteral("2026-01-0510:00:00|1|98|-")}));
    EXPECT_EQ(call(QStringLiteral("LT_UPD_reader_volt_lst 'R001','2026-01-0210:00:00',NULL,NULL,NULL,NULL,NULL,NULL,NULL,'0',NULL,NULL")), -1)
        << "no such violation";
    LIB_ClearError();

    // After the reader number come 31 arguments, all NULL except index 16, which the test expects
    // to set volt_flag to 1 while name, loan total and debt stay unchanged. An unknown reader
    // returns -1.
    QStringList args(31, QStringLiteral("NULL"));
    args[16] = QStringLiteral("1");
    ASSERT_EQ(call(QStringLiteral("LT_UPD_reader_new 'R001',") + args.join(QLatin1Char(','))), 0) << g_strErrDesc.toStdString();
    EXPECT_EQ(sql("select volt_flag||'|'||name||'|'||total_lend_qty||'|'||debt_flag from reader where cert_id = 'R001'"),
              QStringLiteral("1|李读者|4|1.5"));
    EXPECT_EQ(call(QStringLiteral("LT_UPD_reader_new 'R404',") + args.join(QLatin1Char(','))), -1);
}

// ---- the lock of a request queue

namespace {

// Another desk: a client process of its own with one database session,
// running the statements in one transaction.
class OtherDesk {
public:
    // Runs the statements as one -c command: -X skips the user's psql startup file, -q quiets
    // output, and ON_ERROR_STOP ends psql with a non-zero exit on the first error. PGAPPNAME
    // becomes the session's application_name, which the fixture's queries and the destructor use
    // to find this desk's session. The statements run on while the test continues.
    OtherDesk(const QString& connInfo, const QString& name, const QString& statements) : m_conn(connInfo), m_name(name) {
        // findExecutable returns an empty string when psql is not on PATH; the start then fails,
        // which tests catch through started().
        const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGAPPNAME"), name);
        m_process.setProcessEnvironment(env);
        m_process.start(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                               QStringLiteral("-d"), connInfo, QStringLiteral("-c"), statements});
        m_started = WaitStarted(m_process);
    }
    // A desk still running, such as one sleeping inside its transaction, is killed and waited for.
    // Its session is then ended by application name from a separate connection. This runs on every
    // exit from a test, including failed ASSERTs.
    ~OtherDesk() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            WaitFinished(m_process);
        }
        // Its server session would otherwise go on holding what it locked.
        ExecSql(m_conn, QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() and application_name = '%1'").arg(m_name));
    }
    bool started() const { return m_started; }
    // Whether it ended by itself (within the long bound), and with success.
    bool finished() { return WaitFinished(m_process); }
    // A crash or kill counts as failure, as does any non-zero exit code.
    bool succeeded() const { return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0; }
    // psql writes server errors, such as 'not on loan', to standard error.
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    // The destructor uses the connection string and name to terminate the session.
    QString m_conn;
    QString m_name;
    QProcess m_process;
    bool m_started = false;
};

}  // namespace

class QueueLock : public HoldProcs {
protected:
    // Waits until the first value of the query passes the test; false when
    // it never did.
    bool await(const QString& query, const std::function<bool(const QString&)>& test) {
        // Each try runs the query afresh through sql until the test passes or PollFor gives up.
        return PollFor([&] { return test(sql(query)); });
    }
    // The named session waits for a lock.
    bool seenWaiting(const QString& name) {
        // wait_event_type 'Lock' shows the session blocked on a lock, as a desk waiting for a
        // queue or a row is. coalesce turns a NULL into an empty string.
        return await(QStringLiteral("select coalesce(wait_event_type, '') from pg_stat_activity where datname = current_database() and application_name = '%1'").arg(name),
                     [](const QString& v) { return v == QLatin1String("Lock"); });
    }
    // The named session holds a queue lock.
    bool seenHolding(const QString& name) {
        // The queue lock shows up as one advisory lock held by the named session, so exactly 1
        // means the desk took it.
        return await(QStringLiteral("select count(*) from pg_locks l join pg_stat_activity a on a.pid = l.pid "
                                    "where l.locktype = 'advisory' and a.datname = current_database() and a.application_name = '%1'")
                         .arg(name),
                     [](const QString& v) { return v == QLatin1String("1"); });
    }
};

// Outside LIB_DB_BeginTrans the call must fail with -1 and a non-zero error code.
TEST_F(QueueLock, OutsideATransactionItIsRefused) {
    EXPECT_EQ(LockRequestQueue(QStringLiteral("I247/1"), QStringLiteral("SK01")), -1);
    EXPECT_NE(g_lngErrCode, 0);
    LIB_ClearError();
}

// This desk locks the queue first. Desk B's timeout of LongWaitMs makes it wait rather than fail,
// then it counts the 'a' rows it sees. The 'a' row is written only after B is seen waiting, so B's
// 'b saw 1' proves its lock came after the commit, not after the insert.
TEST_F(QueueLock, TheSecondWriterOfAQueueWaitsUntilTheFirstCommits) {
    LIB_DB_BeginTrans();
    ASSERT_EQ(LockRequestQueue(QStringLiteral("I247/1"), QStringLiteral("SK01")), 0);
    OtherDesk other(dbConnInfo(), QStringLiteral("desk-b"),
                    QStringLiteral("begin; set local lock_timeout = '%1ms'; call lt_lock_rele_queue('I247/1', 'SK01');"
                                   "insert into log_detl (log_type, data1) select 'T', 'b saw ' || count(*) from log_detl where data1 = 'a';"
                                   "commit;")
                        .arg(LongWaitMs()));
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(seenWaiting(QStringLiteral("desk-b"))) << "the other desk waits for the queue";
    // What the first writer does before its commit comes first.
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into log_detl (log_type, data1) values ('T', 'a')")), 0);
    ASSERT_EQ(LIB_DB_CommitTrans(), 0);
    ASSERT_TRUE(other.finished());
    EXPECT_TRUE(other.succeeded()) << other.errors().toStdString();
    // The other desk went on only after the first had committed: it saw its row.
    EXPECT_EQ(rows("select data1 from log_detl where log_type = 'T' order by data1"),
              (QStringList{QStringLiteral("a"), QStringLiteral("b saw 1")}));
    // SetUp does not clear log_detl, so this test removes its own rows.
    sql("delete from log_detl");
}

// Desk C takes the queue and sleeps an hour inside its transaction, so the lock stays held until
// its session is terminated. A 300 ms timeout here makes LockRequestQueue give up with -1 and
// error number 54. Rollback then ends the aborted transaction.
TEST_F(QueueLock, TheWaitIsBoundedAndReportedAsALockedRecord) {
    // Another desk holds the queue and keeps its transaction open.
    OtherDesk other(dbConnInfo(), QStringLiteral("desk-c"),
                    QStringLiteral("begin; call lt_lock_rele_queue('I247/1', 'SK01'); select pg_sleep(3600); commit;"));
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(seenHolding(QStringLiteral("desk-c"))) << "the other desk never took the queue";
    LIB_DB_BeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set local lock_timeout = '300ms'")), 0);
    EXPECT_EQ(LockRequestQueue(QStringLiteral("I247/1"), QStringLiteral("SK01")), -1);
    EXPECT_EQ(g_lngErrNo, 54) << "reported as a locked record: " << g_strErrDesc.toStdString();
    LIB_DB_Rollback();
    LIB_ClearError();
}

// Desk D takes three other queues under a 2 s timeout. The pair ('I247/', '1SK01') joins to the
// same characters as the held ('I247/1', 'SK01'), so the queue key must keep title and location
// apart rather than joining their texts.
TEST_F(QueueLock, DifferentQueuesNeverWaitOnEachOther) {
    LIB_DB_BeginTrans();
    ASSERT_EQ(LockRequestQueue(QStringLiteral("I247/1"), QStringLiteral("SK01")), 0);
    // Same title at another location, another title at the same location:
    // with the first queue held, each is had at once (a wait would run into
    // the short lock timeout and fail).
    OtherDesk other(dbConnInfo(), QStringLiteral("desk-d"),
                    QStringLiteral("begin; set local lock_timeout = '2s';"
                                   "call lt_lock_rele_queue('I247/1', 'QT02'); call lt_lock_rele_queue('I247/2', 'SK01');"
                                   "call lt_lock_rele_queue('I247/', '1SK01'); commit;"));
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(other.finished());
    EXPECT_TRUE(other.succeeded()) << other.errors().toStdString();
    LIB_DB_Rollback();
}

// The first return holds P1's loan row until its commit, so desk E's identical return is seen
// waiting. Afterwards E must fail with 'not on loan', leaving one closed history row, one 0.5 fine
// and a debt of 1.5 + 0.5 = 2.0. Both history times read 09:30:00 because the clock is fixed.
TEST_F(QueueLock, TwoDesksReturningOneCopyRecordOneReturnAndOneFine) {
    ASSERT_EQ(call(deskLend(QStringLiteral("R001"), QStringLiteral("P1"), QStringLiteral("2026-03-01"), QString())), 0);
    // The first desk's return is written, not yet committed.
    LIB_DB_BeginTrans();
    ASSERT_EQ(LIB_DB_CallProc(QStringLiteral("LT_retbook_new 'P1','R001','2026-03-01',1,0.5,'D','1首期天 * 0.50','D001'")), 0);
    OtherDesk other(dbConnInfo(), QStringLiteral("desk-e"),
                    QStringLiteral("begin; call lt_retbook_new('P1', 'R001', '2026-03-01', 1, 0.5, 'D', '1首期天 * 0.50', 'D002'); commit;"));
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(seenWaiting(QStringLiteral("desk-e"))) << "the second return waits for the loan";
    ASSERT_EQ(LIB_DB_CommitTrans(), 0);
    ASSERT_TRUE(other.finished());
    EXPECT_FALSE(other.succeeded());
    EXPECT_TRUE(other.errors().contains(QStringLiteral("not on loan"))) << other.errors().toStdString();
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst"), QStringLiteral("1"));
    EXPECT_EQ(history(), QStringList{QStringLiteral("P1|R001|2026-03-0209:30:00|2026-03-0209:30:00|1|-|D001")});
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R001'"), QStringLiteral("2.0"));
}
