/*
 * Tests the stacks side of fulfilment, where scanning a copy walks its title's request queue at
 * the copy's location. Each requester is checked in queue order, and the first one eligible gets
 * the copy lent on hold: a loan, a lend_hist row, an arrival record, the copy's lend flag '3', the
 * request marked served, a 44002 log row and a work count. Refusals for the reader alone pass in
 * silence. Refusals tied to the copy or its title show a box per requester, and some stop the
 * walk. A failing server step leaves nothing written and nothing shown. Tests scan through the
 * line edit or call intFindBook and intCheckReader directly.
 */
#include "FindFixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "OraDatabase.h"
#include "frmAttachment.h"

#include "PlatformGrid.h"
#include "settings.h"
#include "units.h"

// A copy scanned in the stacks: the walk of its title's queue at its
// location, the eligibility of each requester, the lending on hold and what
// it leaves on the server and on screen.
class FindLend : public FindSuite {
protected:
    // Scans a barcode as the worker does: typed, then Enter.
    void scan(frmFind* f, const QString& text) {
        // Text and Return as typed by a worker, so trimming and the key handler come into play.
        f->txtFindBook->setText(text);
        QTest::keyClick(f->txtFindBook, Qt::Key_Return);
    }
    // Every column the lending writes into the arrival record, with '-' for the nulls.
    QString arrival(const QString& prop) {
        return sql(QStringLiteral("select cert_id||'|'||prop_no||'|'||call_no||'|'||relegate_arri_date||'|'||"
                                  "relegate_noti_date||'|'||relegate_keep_end_date||'|'||relegate_keep_days||'|'||"
                                  "coalesce(relegate_lend_date,'-')||'|'||coalesce(relegate_ret_date,'-')||'|'||"
                                  "relegate_location||'|'||relegate_find_location||'|'||"
                                  "coalesce(relegate_ret_location,'-')||'|'||relegate_end_flag||'|'||resp_wkr||'|'||"
                                  "relegate_date||'|'||rele_send_addr from relegate_arri_lst where prop_no = '%1'")
                       .arg(prop));
    }
    // The request's key number, which the arrival record must carry over.
    QString keyOf(const QString& cert, const QString& location = QStringLiteral("SK01")) {
        return sql(QStringLiteral("select rele_key_no from relegate_lst where cert_id = '%1' and location = '%2'")
                       .arg(cert, location));
    }
    int arrivals() { return sql("select count(*) from relegate_arri_lst").toInt(); }
    int loans() { return sql("select count(*) from lend_lst").toInt(); }
};

// Parameter 56 is at '0' from SetUp, so R02's loan of a copy that is not on the shelf refuses her,
// like R01's unsettled violation (deal flag '1'). Numbers run to 7 with a gap, and R01's cancelled
// request holds 6, to show that renumbering only touches pending requests after the one served.
TEST_F(FindLend, TheFirstEligibleRequesterGetsTheCopyAndTheQueueMovesUp) {
    // R01 has an open violation and R02 a loan of a copy not on the shelf:
    // both are passed over in silence. R03 (number 3) is served.
    sql("update reader set volt_flag = 1 where cert_id = 'R01';"
        "insert into reader_volt_lst (cert_id, punish_date, volt_code, volt_deal_flag) values "
        "  ('R01', '2026-01-0510:00:00', '01', '1');"
        "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, book_stat_code, book_lend_flag) values "
        "  ('P9', 'M2', 'TP311/2', 'B9', 'SK01', '43', '1');"
        "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values "
        "  ('R02', 'P9', '2026-02-0110:00:00', '2026-04-01');");
    addRequest("R01", 1);
    addRequest("R02", 2);
    addRequest("R03", 3);
    addRequest("R04", 4);
    addRequest("R05", 5);
    addRequest("R06", 7);
    addRequest("R01", 6, "SK01", "2026-03-20", "2");        // cancelled: keeps its number
    // Read before the scan, because serving the request may change its row.
    const QString key = keyOf("R03");
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    scan(f, QStringLiteral(" b1 "));

    // R01 and R02 are refused without any box.
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('\n').toStdString();
    // The loan, through the fulfilment form of the lending procedure.
    EXPECT_EQ(sql("select cert_id||'|'||lend_date||'|'||norm_ret_date||'|'||rule_no_f||'|'||resp_wkr from lend_lst "
                  "where prop_no = 'P1'"),
              QStringLiteral("R03|2026-03-0209:30:00|2026-04-01|R1|W001"));
    // The loan is made with the fulfilment flag of the lending procedure, recorded in lend_hist.
    // Its return date is 30 days after the clock, the rule's norm_term.
    EXPECT_EQ(sql("select rele_flag from lend_hist where prop_no_f = 'P1'"), QStringLiteral("1"));
    // '3' marks the copy as lent on hold until it is picked up.
    EXPECT_EQ(sql("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("3"));
    // Notice date is the clock's date, and the keep end is that date plus the rule's 7 keep days.
    // The find location is the workstation's QT01, the pickup comes from the request, and the send
    // address and request date are copied from it.
    EXPECT_EQ(arrival("P1"), QStringLiteral("R03|P1|TP311/1|2026-03-0209:30:00|2026-03-02|2026-03-09|7|-|-|QT01|QT01|-|1|"
                                            "W001|2026-02-2010:00:00|三号楼"));
    EXPECT_EQ(sql("select rele_key_no from relegate_arri_lst where prop_no = 'P1'"), key);
    // Served: '1' with number 0, at both locations; the later ones move up.
    EXPECT_EQ(requests(), (QStringList{"R01:1:0", "R01:6:2", "R02:2:0", "R03:0:1", "R04:3:0", "R05:4:0", "R06:6:0"}));
    // One operation log row for the lending, with the stacks' location name and the call number.
    EXPECT_EQ(rows("select log_type||'|'||marc_rec_no||'|'||prop_no||'|'||cert_id||'|'||data1||'|'||data2 from log_detl"),
              QStringList{QStringLiteral("44002|M1|P1|R03|总馆书库|TP311/1")});
    // The worker's job count: type 401, one volume.
    EXPECT_EQ(sql("select job_type||'|'||volume||'|'||wkr_no_f from wkr_job_qty"), QStringLiteral("401|1|W001"));

    // The find page shows the copy and the lend at the top of its list.
    EXPECT_EQ(f->txtPropno->text(), QStringLiteral("P1"));
    // Barcode, location name and price come from the item and code tables, not from the scanned
    // text.
    EXPECT_EQ(f->txtBarCode->text(), QStringLiteral("B1"));
    EXPECT_EQ(f->txtLocation->text(), QStringLiteral("总馆书库"));
    EXPECT_EQ(f->txtPrice->text(), QStringLiteral("35.00"));
    EXPECT_TRUE(f->txtFindBook->text().isEmpty());
    ASSERT_EQ(f->spdFind->MaxRows(), 1);
    // Columns 1 to 9 of the new row: call number, location name, property number, an empty column,
    // pickup name, reader, reader name, notice date and keep end.
    EXPECT_EQ(f->spdFind->RowTexts(1).mid(1, 9),
              (QStringList{"TP311/1", "总馆书库", "P1", "", "总馆取书处", "R03", "丙", "2026-03-02", "2026-03-09"}));
    EXPECT_EQ(f->spdFind->GetText(13, 1), QStringLiteral("M1"));
    EXPECT_EQ(ColorToBgr(f->spdFind->CellBackColor(1, 1)), 0xFFFFC0u);

    // A second lend goes on top and is the only one highlighted.
    scan(f, QStringLiteral("B2"));
    // B2 serves R04, the next eligible requester. The new row goes in at the top and takes the
    // highlight from the earlier one.
    ASSERT_EQ(f->spdFind->MaxRows(), 2);
    EXPECT_EQ(f->spdFind->GetText(6, 1), QStringLiteral("R04"));
    EXPECT_EQ(ColorToBgr(f->spdFind->CellBackColor(1, 1)), 0xFFFFC0u);
    EXPECT_NE(ColorToBgr(f->spdFind->CellBackColor(2, 1)), 0xFFFFC0u);
    // R04's request is served and numbered 0, and the later pending ones each drop one again: R05
    // from 4 to 3, R06 from 6 to 5.
    EXPECT_EQ(requests(), (QStringList{"R01:1:0", "R01:6:2", "R02:2:0", "R03:0:1", "R04:0:1", "R05:3:0", "R06:5:0"}));
}

TEST_F(FindLend, TheWalkStopsWithItsOwnMessage) {
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* name;
        const char* setUp;
        const char* barcode;
        const char* message;
    };
    // An unknown barcode and an empty queue give the same message. A request at another location,
    // or one whose end date is before the clock's date, does not count as a request. Only when
    // requests exist and every requester is refused does the second message appear.
    const Case cases[] = {
        {"no request", "", "B1", "没有任何读者委托该书。"},
        {"no such copy", "", "NOPE", "没有任何读者委托该书。"},
        {"request of another location only",
         "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_end_date, relegate_flag) "
         "values ('R01', 'TP311/1', 'QT02', 1, '2026-03-20', '0')",
         "B1", "没有任何读者委托该书。"},
        {"request expired yesterday",
         "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_end_date, relegate_flag) "
         "values ('R01', 'TP311/1', 'SK01', 1, '2026-03-01', '0')",
         "B1", "没有任何读者委托该书。"},
        {"every requester ineligible",
         "insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_end_date, relegate_flag) "
         "values ('R01', 'TP311/1', 'SK01', 1, '2026-03-20', '0'), ('R02', 'TP311/1', 'SK01', 2, '2026-03-20', '0');"
         "update reader set redr_flag = '0' where cert_id = 'R01'; delete from reader_cert where cert_id = 'R02'",
         "B1", "没有任何读者符合借阅该书的条件。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty queue and every reader active, undoing the previous
        // case's setup.
        sql("delete from relegate_lst; update reader set redr_flag = '1'");
        if (*c.setUp) sql(QString::fromUtf8(c.setUp));
        boxes->clear();
        EXPECT_EQ(f->intFindBook(QString::fromLatin1(c.barcode)), -1);
        EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(c.message)});
        // The box carries the program's title.
        EXPECT_EQ(boxes->boxes().value(0).title, kProgramTitle);
        EXPECT_EQ(loans(), 0);
        EXPECT_EQ(arrivals(), 0);
    }
}

// A request whose end date is the clock's date still counts; the one that ended the day before
// keeps its number 1 and is not renumbered.
TEST_F(FindLend, ARequestEndingTodayIsServed) {
    addRequest("R01", 1, "SK01", "2026-03-01");
    addRequest("R02", 2, "SK01", "2026-03-02");
    frmFind* f = openFind();
    ASSERT_EQ(f->intFindBook(QStringLiteral("B1")), 0) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(requests(), (QStringList{"R01:1:0", "R02:0:1"}));
}

// Each case tears the fixture down and sets it up again, so readers, cards and loans start fresh.
// m_strPara56 is set on the window directly, without the system parameter: "0" turns the overdue
// and debt checks on, "1" turns them off, and empty behaves like off. A loan of a copy that is not
// on the shelf refuses even with "1". Type '02' allows two loans, so two refuse and one passes. A
// debt of 5.5 is above type '01''s 5.
TEST_F(FindLend, EligibilityOfARequester) {
    frmFind* f = nullptr;
    struct Case {
        const char* name;
        const char* setUp;
        const char* para56;
        int expected;
    };
    const Case cases[] = {
        {"valid card, nothing owed", "", "0", 0},
        {"no valid card", "update reader_cert set cert_flag = '2' where cert_id = 'R01'", "0", -1},
        {"no such reader", "delete from reader_cert where cert_id = 'R01'; delete from reader where cert_id = 'R01'",
         "0", -1},
        {"cancelled", "update reader set redr_flag = '0' where cert_id = 'R01'", "0", -1},
        {"card expired, type checks validity",
         "update reader set redr_type_code = '02' where cert_id = 'R01';"
         "update reader_cert set end_date = '2026-03-01' where cert_id = 'R01'",
         "0", -1},
        {"card without end date, type checks validity",
         "update reader set redr_type_code = '02' where cert_id = 'R01';"
         "update reader_cert set end_date = null where cert_id = 'R01'",
         "0", -1},
        {"card expired, type does not check", "update reader_cert set end_date = '2026-03-01' where cert_id = 'R01'",
         "0", 0},
        {"open violation",
         "update reader set volt_flag = 1 where cert_id = 'R01';"
         "insert into reader_volt_lst (cert_id, punish_date, volt_deal_flag) values ('R01', '2026-01-01', '1')",
         "0", -1},
        {"violations settled",
         "update reader set volt_flag = 1 where cert_id = 'R01';"
         "insert into reader_volt_lst (cert_id, punish_date, volt_deal_flag) values ('R01', '2026-01-01', '0')",
         "0", 0},
        {"debt above the type's maximum, 56 on", "update reader set debt_flag = 5.5 where cert_id = 'R01'", "0", -1},
        {"debt above the type's maximum, 56 off", "update reader set debt_flag = 5.5 where cert_id = 'R01'", "1", 0},
        {"overdue loan, 56 on",
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R01', 'P3', '2026-01-01', '2026-03-01')",
         "0", -1},
        {"overdue loan, 56 empty",
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R01', 'P3', '2026-01-01', '2026-03-01')",
         "", 0},
        {"loan of a copy not on the shelf, 56 off",
         "update item set book_stat_code = '43' where prop_no = 'P3';"
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R01', 'P3', '2026-01-01', '2026-04-01')",
         "1", -1},
        {"loans at the type's maximum",
         "update reader set redr_type_code = '02' where cert_id = 'R01';"
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values "
         "  ('R01', 'P2', '2026-01-01', '2026-04-01'), ('R01', 'P3', '2026-01-01', '2026-04-01')",
         "0", -1},
        {"one loan below the type's maximum",
         "update reader set redr_type_code = '02' where cert_id = 'R01';"
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R01', 'P3', '2026-01-01', '2026-04-01')",
         "0", 0},
        {"type not in the code table", "update reader set redr_type_code = '77' where cert_id = 'R01'", "0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        f = openFind();
        if (*c.setUp) sql(QString::fromUtf8(c.setUp));
        f->m_strPara56 = QString::fromLatin1(c.para56);
        EXPECT_EQ(f->intCheckReader(QStringLiteral("R01")), c.expected);
        // intCheckReader only answers; the walk decides what is shown.
        EXPECT_EQ(boxes->count(), 0) << "a refused requester gets no message";
        // No lock outlives the test.
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
    }
}

// A copy already in state '3' ends the walk at once with its one message, before any requester is
// checked, so no number moves.
TEST_F(FindLend, ACopyAlreadyLentOnHoldStopsTheWalkWithOneMessage) {
    sql("update item set book_lend_flag = '3' where prop_no = 'P1'");
    addRequest("R01", 1);
    addRequest("R02", 2);
    addRequest("R03", 3);
    frmFind* f = openFind();
    EXPECT_EQ(f->intFindBook(QStringLiteral("B1")), -1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该书处于委托借出状态，无法划到，请查询相关划到信息。")});
    EXPECT_EQ(requests(), (QStringList{"R01:1:0", "R02:2:0", "R03:3:0"}));
}

TEST_F(FindLend, RefusalsOfTheCopyAndOfTheRequester) {
    struct Case {
        const char* name;
        const char* setUp;
        QStringList messages;
        int served;  // how many requests were served
    };
    const QString none = QStringLiteral("没有任何读者符合借阅该书的条件。");
    // served counts the arrivals expected; -1 marks the case whose message is built from the code
    // list, and std::max turns it into 0 arrivals. A refusal of the copy itself stops at the first
    // requester. A refusal that depends on the requester, like lending grade or an earlier loan of
    // the same title, shows its box and lets R02 be served. With keep quantity 3 and all three
    // copies on the shelf, each of the two requesters gets the keep message, followed by the
    // nobody-eligible message. Lend flag '1' with no loan row is taken as on the shelf.
    const Case cases[] = {
        {"copy lent to someone else",
         "update item set book_lend_flag = '1' where prop_no = 'P1';"
         "insert into lend_lst (cert_id, prop_no, lend_date) values ('R06', 'P1', '2026-02-01')",
         {QStringLiteral("该书已被其他读者借出！")}, 0},
        {"copy marked lent without a loan is on the shelf", "update item set book_lend_flag = '1' where prop_no = 'P1'",
         {}, 1},
        {"copy not on the shelf", "update item set book_stat_code = '43' where prop_no = 'P1'",
         {QStringLiteral("该书当前状态为\"剔除\"，不能外借！")}, -1},
        {"grade too low for the first",
         "update reader set lend_grd = '0' where cert_id = 'R01'", {QStringLiteral("读者借阅等级不够，该书借阅等级为1！")}, 1},
        {"second copy of the title for the first",
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values ('R01', 'P3', '2026-02-01', '2026-04-01');"
         "update item set book_lend_flag = '1' where prop_no = 'P3'",
         {QStringLiteral("读者已借阅同种书刊！")}, 1},
        {"keep quantity",
         "update circ_rule set keep_book_qty = 3", {QStringLiteral("该书在馆册数不超过保留本数，不能外借！"),
                                                     QStringLiteral("该书在馆册数不超过保留本数，不能外借！"), none}, 0},
        {"reserved for another reader",
         "update item set book_lend_flag = '2' where prop_no = 'P1'", {QStringLiteral("该书已被其他读者预约！")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        addRequest("R01", 1);
        addRequest("R02", 2);
        sql(QString::fromUtf8(c.setUp));
        // Code tables are loaded again after the case's statements, so the window reads what they
        // changed.
        ASSERT_EQ(LoadBaseCodes(), 0);
        frmFind* f = openFind();
        f->intFindBook(QStringLiteral("B1"));
        QStringList expected = c.messages;
        if (c.served == -1) {
            // The copy's state text comes from the code list.
            expected = {QStringLiteral("该书当前状态为\"%1\"，不能外借！").arg(GetBookStatText(QStringLiteral("43")))};
        }
        EXPECT_EQ(boxes->texts(), expected);
        EXPECT_EQ(arrivals(), std::max(0, c.served));
    }
}

// With the rule's maximum at 2, R01 already holds two loans. Parameter 4 at '1' and the reload put
// the rule's limit into the check. R01 is refused with the limit message, and R02 is served, so
// the call still returns 0.
TEST_F(FindLend, LoanLimitsOfTheRuleAreNamedInTheMessage) {
    sql("update circ_rule set max_lend_qty = 2;"
        "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date) values "
        "  ('R01', 'P2', '2026-02-01', '2026-04-01'), ('R01', 'P3', '2026-02-01', '2026-04-01');"
        "update call_no_lst set lend_grd = '1'; update sys_comm_para set sys_para_value = '1' where sys_para_code = '4'");
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    addRequest("R01", 1);
    addRequest("R02", 2);
    frmFind* f = openFind();
    ASSERT_EQ(f->intFindBook(QStringLiteral("B1")), 0) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // The expected text is the library message for that code, with the limit 2 in brackets.
    EXPECT_EQ(boxes->texts(), QStringList{LIB_GetMsgText(QStringLiteral("ELT120最大册数[2]"))});
    EXPECT_EQ(requests(), (QStringList{"R01:1:0", "R02:0:1"}));
}

TEST_F(FindLend, AWrongCheckValueRollsEverythingBack) {
    // The client's ini now carries a key the server does not know, so the lending procedure
    // refuses.
    writeCheckKey(QStringLiteral("notthekey0"));
    addRequest("R01", 1);
    frmFind* f = openFind();
    EXPECT_EQ(f->intFindBook(QStringLiteral("B1")), -1);
    // The server's refusal is the failure reported, not the readers' fault:
    // no "nobody eligible" after it.
    ASSERT_EQ(boxes->count(), 1) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(boxes->boxes().at(0).kind, MsgKind::Error);
    EXPECT_EQ(loans(), 0);
    EXPECT_EQ(arrivals(), 0);
    // The copy's flag, the queue, the log and the job count are all as before; the lending's
    // writes are undone together.
    EXPECT_EQ(sql("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("0"));
    EXPECT_EQ(requests(), QStringList{"R01:1:0"});
    EXPECT_EQ(sql("select count(*) from log_detl"), QStringLiteral("0"));
    EXPECT_EQ(sql("select count(*) from wkr_job_qty"), QStringLiteral("0"));
    EXPECT_EQ(f->spdFind->MaxRows(), 0);
}

TEST_F(FindLend, AFailingOperationLogLeavesNoSuccessOnScreen) {
    // Renaming the log procedure makes its call fail partway through the lending. It is renamed
    // back straight after the call, since later tests need it.
    sql("alter procedure xt_log_detl(text, text, text, text, text, text, text, text, text, text) rename to xt_log_detl_away");
    addRequest("R01", 1);
    frmFind* f = openFind();
    const int result = f->intFindBook(QStringLiteral("B1"));
    sql("alter procedure xt_log_detl_away(text, text, text, text, text, text, text, text, text, text) rename to xt_log_detl");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(boxes->boxes().value(0).kind, MsgKind::Error);
    // Nothing stands, and nothing on screen says it does.
    EXPECT_EQ(loans(), 0);
    EXPECT_EQ(arrivals(), 0);
    EXPECT_EQ(requests(), QStringList{"R01:1:0"});
    EXPECT_EQ(f->spdFind->MaxRows(), 0);
}

TEST_F(FindLend, AccessoriesAreAskedAndGoWithTheLoan) {
    sql("update item set attachment = ' 光盘1张 ' where prop_no = 'P1'");
    addRequest("R01", 1);
    frmFind* f = openFind();
    // The worker answers "包含" as soon as the dialog shows.
    QTimer answer;
    // intFindBook does not return while the accessory dialog is open, so a timer firing every 10
    // ms inside that wait clicks yes once the dialog is visible, and then stops itself.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = f->findChild<frmAttachment*>();
        if (!dialog || !dialog->isVisible()) return;
        answer.stop();
        dialog->cmdYes_Click();
    });
    answer.start(10);
    ASSERT_EQ(f->intFindBook(QStringLiteral("B1")), 0) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // The loan gets the item's accessory text without its surrounding spaces.
    EXPECT_EQ(sql("select attachment from lend_lst where prop_no = 'P1'"), QStringLiteral("光盘1张"));
    EXPECT_EQ(f->txtAttach->text().trimmed(), QStringLiteral("光盘1张"));
}

TEST_F(FindLend, APriceAtTheParameterIsPointedOut) {
    sql("update item set price = '100' where prop_no = 'P1'");
    addRequest("R01", 1);
    frmFind* f = openFind();
    ASSERT_EQ(f->intFindBook(QStringLiteral("B1")), 0) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // A notice, not a refusal: the lending goes through and the one box is the library message for
    // that code with the price.
    EXPECT_EQ(boxes->texts(), QStringList{LIB_GetMsgText(QStringLiteral("ILT104100"))});
}

TEST_F(FindLend, ACopyWithoutALocationServesItsQueueAndMovesToTheDesk) {
    // The copy's location and current location are both 99999, so the walk uses the queue at 99999
    // and leaves R03's request at SK01 untouched.
    sql("update item set location = '99999', cur_loca = '99999' where prop_no = 'P1'");
    addRequest("R01", 1, "99999");
    addRequest("R02", 2, "99999");
    addRequest("R03", 1);
    frmFind* f = openFind();
    ASSERT_EQ(f->intFindBook(QStringLiteral("B1")), 0) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // R01 at 99999 is served and R02 moves from 2 to 1.
    EXPECT_EQ(requests("99999"), (QStringList{"R01:0:1", "R02:1:0"}));
    EXPECT_EQ(requests(), QStringList{"R03:1:0"});
    // After the lending the item's location is the workstation's QT01, and the log row names
    // QT01's location.
    EXPECT_EQ(sql("select location from item where prop_no = 'P1'"), QStringLiteral("QT01"));
    EXPECT_EQ(sql("select data1 from log_detl"), QStringLiteral("总馆取书处"));
}

TEST_F(FindLend, TheCheckCharacterIsDroppedAfterTrimming) {
    // A global that TearDown does not reset, so the test sets it back to "0" at its end.
    g_strSdsd = QStringLiteral("1");
    addRequest("R01", 1);
    frmFind* f = openFind();
    // With g_strSdsd at "1", "b1x  " is trimmed, loses its last character and is upper-cased,
    // giving B1.
    scan(f, QStringLiteral("b1x  "));
    EXPECT_EQ(arrivals(), 1);
    EXPECT_EQ(f->txtBarCode->text(), QStringLiteral("B1"));
    // An all-blank box only empties the copy fields.
    f->txtPropno->setText(QStringLiteral("old"));
    boxes->clear();
    // Blank text trims to nothing: the copy fields are emptied, and neither a walk nor a box
    // follows.
    scan(f, QStringLiteral("   "));
    EXPECT_TRUE(f->txtPropno->text().isEmpty());
    EXPECT_EQ(boxes->count(), 0);
    g_strSdsd = QStringLiteral("0");
}
