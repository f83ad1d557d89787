#include "testsupport.h"

#include <QFile>

// The demo library's readers and loans load on a fresh server and show what
// the desk is tried with.
class DemoRows : public DatabaseSuite {
protected:
    void runFile(const QString& relative) {
        QFile f(TestSourceDir() + QStringLiteral("/server/demo/") + relative);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        sql(QString::fromUtf8(f.readAll()));
    }
};

TEST_F(DemoRows, ReadersCardsLoansAndAReservation) {
    for (const char* f : {"10_library.sql", "30_workers.sql", "40_readers.sql"}) runFile(QString::fromLatin1(f));
    // The copies the loader makes from the records (only the ten lent ones
    // and their titles here).
    sql("insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag) "
        "select b, 'M' || b, 'C' || substr(b, 1, 5), b, 'SK01', 'SK01', '41', '1' from unnest(array["
        "'T000301', 'T000302', 'T001501', 'T001502', 'T000102', 'T000203', 'T000902', 'T001402', 'T002002', 'T002602']) b");
    runFile(QStringLiteral("after-copies/40_loans.sql"));

    EXPECT_EQ(sql("select count(*) from lend_lst"), QStringLiteral("10"));
    EXPECT_EQ(sql("select count(*) from lend_hist where ret_date is null"), QStringLiteral("10"));
    EXPECT_EQ(sql("select string_agg(prop_no, ',') from lend_lst where norm_ret_date < to_char(current_date, 'YYYY-MM-DD')"),
              QStringLiteral("T002002"))
        << "one loan overdue";
    EXPECT_EQ(sql("select count(*) from lend_lst l join lend_hist h on h.prop_no_f = l.prop_no and h.lend_date = l.lend_date"),
              QStringLiteral("10"));
    // Card states: valid, lost, suspended, cancelled; one valid card expired.
    EXPECT_EQ(sql("select string_agg(distinct cert_flag, '' order by cert_flag) from reader_cert"), QStringLiteral("0123"));
    EXPECT_EQ(sql("select redr_cert_id from reader_cert where cert_flag = '1' and end_date < to_char(current_date, 'YYYY-MM-DD')"),
              QStringLiteral("C0005"));
    EXPECT_EQ(sql("select count(*) from reader_volt_lst where volt_deal_flag <> '0'"), QStringLiteral("2"));
    EXPECT_EQ(sql("select cert_id || take_location from preg_lst where preg_flag = '0' and preg_end_date >= to_char(current_date, 'YYYY-MM-DD')"),
              QStringLiteral("R0002QT02"));
    // Every reader's type is a demo type and every card's reader exists.
    EXPECT_EQ(sql("select count(*) from reader r left join reader_type t on t.redr_type_code = r.redr_type_code where t.redr_type_code is null"),
              QStringLiteral("0"));
    // The second desk.
    EXPECT_EQ(sql("select location from loca_comp_lst where comp_name = 'EAST-PC'"), QStringLiteral("QT02"));
    EXPECT_EQ(sql("select count(*) from user_auth_lst where wkr_no = 'D002' and modu_code in ('4025', '4026')"), QStringLiteral("2"));
}

// The held copies of the arrival management window: open arrival records
// past and within their keep period, each with its hold loan.
TEST_F(DemoRows, HeldCopiesWithTheirLoansAndAReservation) {
    // The suite's database may hold the library already.
    if (sql("select count(*) from reader") == QLatin1String("0"))
        for (const char* f : {"10_library.sql", "30_workers.sql", "40_readers.sql"}) runFile(QString::fromLatin1(f));
    sql("insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag) "
        "select b, 'M' || b, 'C' || substr(b, 1, 5), b, 'SK01', 'SK01', '41', '0' from unnest(array["
        "'T000401', 'T000601', 'T000801', 'T000701', 'T001101']) b");
    runFile(QStringLiteral("after-copies/50_arrivals.sql"));

    const QString today = QStringLiteral("to_char(current_date, 'YYYY-MM-DD')");
    EXPECT_EQ(sql("select count(*) from relegate_arri_lst where relegate_end_flag < '3'"), "5");
    EXPECT_EQ(sql("select string_agg(prop_no, ',' order by prop_no) from relegate_arri_lst "
                  "where relegate_keep_end_date < " + today),
              "T000401,T000601,T000801");
    // Every held copy is lent on hold to its arrival's reader.
    EXPECT_EQ(sql("select count(*) from relegate_arri_lst a join lend_lst l on l.prop_no = a.prop_no and l.cert_id = a.cert_id "
                  "join lend_hist h on h.prop_no_f = a.prop_no and h.cert_id_f = a.cert_id and h.ret_date is null "
                  "join item i on i.prop_no = a.prop_no and i.book_lend_flag = '3' join reader r on r.cert_id = a.cert_id"),
              "5");
    // The pickup desks are hold locations of the demo library.
    EXPECT_EQ(sql("select count(*) from relegate_arri_lst a join location_sort s on s.location = a.relegate_location "
                  "and s.oper_type = '3'"),
              "5");
    EXPECT_EQ(sql("select p.cert_id from preg_lst p join item i on i.call_no = p.call_no and i.location = p.location "
                  "where i.bar_code = 'T000801' and p.preg_flag = '0' and p.preg_end_date >= " + today),
              "R0002");
    EXPECT_EQ(sql("select sys_para_value from sys_comm_para where sys_para_code = '34'"), "2;0;7");
}

// A suite of its own: a fresh database, so the demo files load once.
class DemoDeskRows : public DemoRows {};

TEST_F(DemoDeskRows, DeskReadersRequestsAndAnArrivalForTheReaderEntry) {
    for (const char* f : {"10_library.sql", "30_workers.sql", "40_readers.sql", "42_desk_readers.sql"})
        runFile(QString::fromLatin1(f));
    sql("insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag) "
        "select b, 'M' || b, 'C' || substr(b, 1, 5), b, 'SK01', 'SK01', '41', '0' from unnest(array["
        "'T000401', 'T000901', 'T000602']) b");
    runFile(QStringLiteral("after-copies/45_desk_requests.sql"));
    // Two readers share a name; phone cards valid and expired.
    EXPECT_EQ(sql("select count(*) from reader where name = '王伟'"), QStringLiteral("2"));
    EXPECT_EQ(sql("select string_agg(cert_id, ',' order by cert_id) from reader "
                  "where phone_cert_time < to_char(current_date, 'YYYY-MM-DD')"),
              QStringLiteral("R0010"));
    EXPECT_EQ(rows("select cert_id || ':' || relegate_no from relegate_lst where call_no = 'CT0004' and relegate_flag = '0' "
                   "order by relegate_no"),
              (QStringList{"R0003:1", "R0001:2", "R0002:3"}));
    EXPECT_EQ(sql("select count(*) from relegate_arri_lst where cert_id = 'R0001' and relegate_end_flag < '3' "
                  "and relegate_keep_end_date >= to_char(current_date, 'YYYY-MM-DD')"),
              QStringLiteral("1"));
    EXPECT_EQ(sql("select cert_id from lend_lst where prop_no = 'T000602'"), QStringLiteral("R0001"));
    EXPECT_EQ(sql("select string_agg(cert_id, ',' order by cert_id) from reader_volt_lst where volt_deal_flag = '7'"),
              QStringLiteral("R0011,R0012"));
}

// The book window's demo titles: loans under a day and an hour rule and from
// the self-service desk, returned loans with and without overdue days, the
// backup history, states other than lendable and usage counters; no copy is
// lent twice by the demo files.
class DemoBookRows : public DemoRows {};  // a database of its own

TEST_F(DemoBookRows, BookWindowLoansHistoryAndHoldings) {
    for (const char* f : {"10_library.sql", "30_workers.sql", "40_readers.sql"}) runFile(QString::fromLatin1(f));
    // The copies the loader makes (those the two loan files name) with their
    // call numbers and register rows.
    sql("insert into call_no_lst (call_no, marc_rec_no) select distinct 'C' || substr(b, 1, 5), 'M' || substr(b, 1, 5) "
        "from unnest(array['T000301', 'T000302', 'T001501', 'T001502', 'T000102', 'T000203', 'T000902', 'T001402', "
        "'T002002', 'T002602', 'T000401', 'T000402', 'T000403', 'T000501', 'T000502', 'T000503', 'T000504']) b;"
        "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag) "
        "select b, 'M' || substr(b, 1, 5), 'C' || substr(b, 1, 5), b, 'SK01', 'SK01', '41', "
        "case when b < 'T0004' or b > 'T0006' then '1' else '0' end from unnest(array["
        "'T000301', 'T000302', 'T001501', 'T001502', 'T000102', 'T000203', 'T000902', 'T001402', 'T002002', 'T002602', "
        "'T000401', 'T000402', 'T000403', 'T000501', 'T000502', 'T000503', 'T000504']) b;"
        "insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, book_stat_code) "
        "select prop_no, bar_code, marc_rec_no, call_no, location, book_stat_code from item");
    runFile(QStringLiteral("after-copies/40_loans.sql"));
    runFile(QStringLiteral("after-copies/60_book_history.sql"));

    EXPECT_EQ(sql("select count(*) from lend_lst"), QStringLiteral("13"));
    EXPECT_EQ(sql("select count(*) from item where book_lend_flag = '1'"), QStringLiteral("13"));
    EXPECT_EQ(sql("select count(*) from lend_hist where ret_date is null"), QStringLiteral("13"));
    // Overdue under the hour rule (due before now) and under a day rule.
    EXPECT_EQ(sql("select string_agg(l.prop_no, ',' order by l.prop_no) from lend_lst l join circ_rule r on r.rule_no = l.rule_no_f "
                  "where l.prop_no like 'T0005%' and l.norm_ret_date < case when r.time_unit = 'D' "
                  "then to_char(current_date, 'YYYY-MM-DD') else to_char(localtimestamp, 'YYYY-MM-DDHH24:MI:SS') end"),
              QStringLiteral("T000501,T000503"));
    EXPECT_EQ(sql("select prop_no from lend_lst where pda_flag = '1'"), QStringLiteral("T000502"));
    // Lent to readers of their own: the overdue ones would otherwise change
    // whom the stacks serve and what the desk shows of its demo readers.
    EXPECT_EQ(sql("select string_agg(cert_id, ',' order by cert_id) from lend_lst where prop_no like 'T0005%'"),
              QStringLiteral("R0044,R0045,R0046"));
    EXPECT_EQ(sql("select count(*) from lend_hist where ret_date is not null and excd_days > 0"), QStringLiteral("3"));
    EXPECT_EQ(sql("select count(*) from lend_hist where ret_date is not null and excd_days = 0"), QStringLiteral("5"));
    EXPECT_EQ(sql("select count(*) from lend_hist_bak"), QStringLiteral("4"));
    EXPECT_EQ(sql("select year || '-' || vol_peri from indi_acct where bar_code = 'T000504'"), QStringLiteral("2012-下册"));
    EXPECT_EQ(sql("select string_agg(book_stat_code, ',' order by prop_no) from indi_acct where book_stat_code <> '41'"),
              QStringLiteral("33,38"));
    EXPECT_EQ(sql("select sum(total_circ_times) from item where bar_code like 'T0005%'"), QStringLiteral("32"));
    // Every loan and history row names a demo reader.
    EXPECT_EQ(sql("select count(*) from (select cert_id_f c from lend_hist union all select cert_id_f from lend_hist_bak) h "
                  "left join reader r on r.cert_id = h.c where r.cert_id is null"),
              QStringLiteral("0"));
}

// The reader window's hold and activity tabs and the book window's hold,
// penalty and processing tabs: 周子安 (R0060) and his queue neighbours on
// copies of 国富论, 昆虫记 and 撒哈拉的故事 of their own.
class DemoTabRows : public DemoRows {
protected:
    void loadTabFiles(std::initializer_list<const char*> files) {
        for (const char* f : {"10_library.sql", "30_workers.sql", "40_readers.sql"}) runFile(QString::fromLatin1(f));
        // The model copies the files copy from, with their call numbers.
        sql("insert into call_no_lst (call_no, marc_rec_no) values ('F091.33/275', '0000000025'), "
            "('Q96-49/317', '0000000031'), ('I266/324', '0000000032');"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, "
            "book_lend_flag, price) values ('T002501', '0000000025', 'F091.33/275', 'T002501', 'SK01', 'SK01', '41', "
            "'0', '60.00'), ('T003101', '0000000031', 'Q96-49/317', 'T003101', 'SK01', 'SK01', '41', '0', '35.00'), "
            "('T003201', '0000000032', 'I266/324', 'T003201', 'SK01', 'SK01', '41', '0', '28.00')");
        for (const char* f : files) runFile(QStringLiteral("after-copies/") + QString::fromLatin1(f));
    }
};

TEST_F(DemoTabRows, ReaderWindowHoldAndActivityTabs) {
    loadTabFiles({"80_reader_tabs.sql"});
    const QString today = QStringLiteral("to_char(current_date, 'YYYY-MM-DD')");
    // Third in the queue of 国富论, two pending, unexpired requests ahead.
    EXPECT_EQ(sql("select count(*) + 1 from relegate_lst a join relegate_lst m on m.cert_id = 'R0060' "
                  "and m.relegate_flag = '0' and m.call_no = a.call_no and a.location = m.location "
                  "and m.relegate_end_date >= " + today +
                  " where a.relegate_flag = '0' and a.relegate_end_date >= " + today +
                  " and a.relegate_no between 1 and m.relegate_no - 1"),
              "3");
    EXPECT_EQ(sql("select string_agg(relegate_flag, '' order by relegate_flag) from relegate_lst where cert_id = 'R0060'"),
              "0012345");
    EXPECT_EQ(sql("select count(*) from relegate_lst where cert_id = 'R0060' and relegate_flag = '0' "
                  "and relegate_end_date < " + today),
              "1");
    EXPECT_EQ(sql("select string_agg(relegate_end_flag, '' order by relegate_end_flag) from relegate_arri_lst "
                  "where cert_id = 'R0060'"),
              "34578");
    EXPECT_EQ(sql("select string_agg(preg_flag, '' order by preg_flag) from preg_lst where cert_id = 'R0060'"), "001234");
    EXPECT_EQ(sql("select count(*) from preg_arri_lst where cert_id = 'R0060' and take_flag = '1'"), "1");
    EXPECT_EQ(sql("select count(*) from preg_arri_lst where cert_id = 'R0060' and pregarri_deal_flag = '0' "
                  "and keep_end_date < " + today),
              "1");
    EXPECT_EQ(sql("select string_agg(cert_flag, '' order by cert_flag) from reader_cert where cert_id = 'R0060'"), "12");
    EXPECT_EQ(sql("select string_agg(limit_flag, '' order by limit_flag) from reader_limit where cert_id = 'R0060'"), "01");
    EXPECT_EQ(sql("select count(*) from reader_credit_detl where cert_id = 'R0060' "
                  "and substr(credit_date, 1, 10) < to_char(current_date - 730, 'YYYY-MM-DD')"),
              "1");
    EXPECT_EQ(sql("select (select count(*) from suggest where cert_id = 'R0060') || '+' || "
                  "(select count(*) from recm_doc where cert_id = 'R0060')"),
              "3+2");
    EXPECT_EQ(sql("select (select count(*) from reader_stat where cert_id = 'R0060') || '+' || "
                  "(select count(*) from reader_book_stat where cert_id = 'R0060')"),
              "2+1");
    EXPECT_EQ(sql("select count(*) from virtual_shelf_book b join virtual_shelf_class c on c.class_id = b.class_id "
                  "where c.user_id = 'R0060'"),
              "2");
    // No copy of this file is on loan or held by a loan.
    EXPECT_EQ(sql("select count(*) from lend_lst where prop_no like 'T25%'"), "0");
}

class DemoTabBookRows : public DemoTabRows {};  // a database of its own

TEST_F(DemoTabBookRows, BookWindowTransportPenaltyAndProcessingTabs) {
    loadTabFiles({"80_reader_tabs.sql", "80_tabs_books.sql"});
    EXPECT_EQ(sql("select string_agg(distinct batch_type, '' order by batch_type) from transport_batch"), "1234");
    EXPECT_EQ(sql("select string_agg(distinct book_flag, '' order by book_flag) from transport_detl"), "01");
    EXPECT_EQ(sql("select string_agg(recoup_type, '' order by recoup_type) from lost_recoup_lst"), "1234");
    EXPECT_EQ(sql("select string_agg(volt_deal_flag, '' order by volt_deal_flag) from reader_volt_lst "
                  "where prop_no like 'T25%'"),
              "01234567");
    // Open violations only on readers the desk's demo does not rely on.
    EXPECT_EQ(sql("select count(*) from reader_volt_lst where prop_no like 'T25%' and cert_id not between 'R0061' and 'R0064'"),
              "0");
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst where debt_deal_flag <> '1' and prop_no like 'T25%'"), "0");
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst where real_fine_amt < 0"), "1");
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst where time_unit = 'H'"), "2");
    // Every fine finds its returned loan.
    EXPECT_EQ(sql("select count(*) from exceed_fine_lst e join lend_hist h on h.prop_no_f = e.prop_no "
                  "and h.cert_id_f = e.cert_id and e.ret_date like h.ret_date"),
              "4");
    EXPECT_EQ(sql("select string_agg(distinct deal_stat_flag, '' order by deal_stat_flag) from deal_batch_lst"), "01");
    EXPECT_EQ(sql("select string_agg(distinct deal_type_code, ',' order by deal_type_code) from deal_log"),
              "01,02,03,04,05");
    EXPECT_EQ(sql("select count(*) from goto_detl"), "3");
    EXPECT_EQ(sql("select string_agg(book_stat_code, ',' order by book_stat_code) from item where bar_code like 'T2503%'"),
              "11,12,13,14,15,17");
    EXPECT_EQ(sql("select count(*) from indi_acct where bar_code like 'T25%'"),
              sql("select count(*) from item where bar_code like 'T25%'"));
}

// The back office's stacks and queues: copies of their own waiting for the
// check-in ('4', '7', '8') and one with nothing waiting, holds with today's
// notice for the mail queue, and request queues with expired requests.
class DemoBackOfficeRows : public DemoRows {};  // a database of its own

TEST_F(DemoBackOfficeRows, CheckInNoticesAndQueues) {
    for (const char* f : {"10_library.sql", "30_workers.sql", "40_readers.sql"}) runFile(QString::fromLatin1(f));
    // The source copies the two files copy (as the loader makes them).
    sql("insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag) "
        "select b, 'M' || substr(b, 1, 5), 'C' || substr(b, 1, 5), b, 'SK01', 'SK01', '41', '0' from unnest(array["
        "'T001801', 'T001301', 'T000901', 'T002601', 'T003001', 'T001201', 'T002801', 'T002701', 'T002401', "
        "'T002901']) b");
    runFile(QStringLiteral("after-copies/70_return_stacks.sql"));
    runFile(QStringLiteral("after-copies/70_stacks_requests.sql"));

    EXPECT_EQ(sql("select count(*) from item where bar_code like 'T22%'"), QStringLiteral("7"));
    EXPECT_EQ(sql("select count(*) from indi_acct where bar_code like 'T22%'"), QStringLiteral("7"));
    EXPECT_EQ(sql("select string_agg(prop_no || ':' || relegate_end_flag, ',' order by prop_no) from relegate_arri_lst "
                  "where relegate_end_flag in ('4', '7', '8')"),
              QStringLiteral("T220001:4,T220002:7,T220003:8"));
    // The waiting copies are not where they belong yet.
    EXPECT_EQ(sql("select count(*) from item where bar_code in ('T220001', 'T220002', 'T220003') and cur_loca <> location"),
              QStringLiteral("3"));
    // The notices of today: three open holds, each with its loan.
    EXPECT_EQ(sql("select count(*) from relegate_arri_lst a join lend_lst l on l.prop_no = a.prop_no and l.cert_id = a.cert_id "
                  "where a.relegate_end_flag = '2' and substr(a.relegate_noti_date, 1, 10) = to_char(current_date, 'YYYY-MM-DD')"),
              QStringLiteral("3"));
    // The queue of four, numbered 1 ... 4; expired requests of two titles.
    EXPECT_EQ(sql("select string_agg(cert_id || ':' || relegate_no, ',' order by relegate_no) from relegate_lst "
                  "where call_no = 'CT0027'"),
              QStringLiteral("R0036:1,R0033:2,R0037:3,R0038:4"));
    EXPECT_EQ(sql("select count(*) from relegate_lst where relegate_end_date < to_char(current_date, 'YYYY-MM-DD')"),
              QStringLiteral("3"));
    EXPECT_EQ(sql("select count(*) from reader_cert where cert_id between 'R0030' and 'R0039'"), QStringLiteral("10"));

    // The return and check-in lists: copies of their own, returned three
    // days ago, one already checked in.
    runFile(QStringLiteral("after-copies/72_return_lists.sql"));
    EXPECT_EQ(sql("select count(*) from indi_acct where bar_code like 'T26%'"), QStringLiteral("3"));
    EXPECT_EQ(sql("select string_agg(prop_no || ':' || relegate_end_flag || ':' || relegate_ret_location, ',' "
                  "order by prop_no) from relegate_arri_lst where prop_no like 'T26%' "
                  "and relegate_ret_date = to_char(current_date - 3, 'YYYY-MM-DD')"),
              QStringLiteral("T260001:5:QT01,T260002:7:QT01,T260003:8:QT02"));
    EXPECT_EQ(sql("select count(*) from reader_cert where cert_id between 'R0070' and 'R0072'"), QStringLiteral("3"));
}

class DemoReaderSearchRows : public DemoRows {};

TEST_F(DemoReaderSearchRows, ReadersForFindingReaders) {
    for (const char* f : {"10_library.sql", "30_workers.sql", "47_reader_search.sql"}) runFile(QString::fromLatin1(f));
    // Card barcodes sharing a prefix across readers; two readers without a card.
    EXPECT_EQ(sql("select count(distinct cert_id) from reader_cert where redr_cert_id like 'C005%'"), QStringLiteral("8"));
    EXPECT_EQ(sql("select string_agg(cert_id, ',' order by cert_id) from reader r where cert_id like 'R005%' "
                  "and not exists (select 1 from reader_cert c where c.cert_id = r.cert_id)"),
              QStringLiteral("R0058,R0059"));
    // Names sharing characters, a Latin name, dates over more than two years.
    EXPECT_EQ(sql("select count(*) from reader where name like '张明%'"), QStringLiteral("3"));
    EXPECT_EQ(sql("select name from reader where cert_id = 'R0053'"), QStringLiteral("LI MING"));
    EXPECT_EQ(sql("select min(redr_reg_day) || ' ' || max(redr_reg_day) from reader where cert_id like 'R005%'"),
              QStringLiteral("2012-09-01 2026-01-05"));
    // The five pick lists, different types and departments, a missing type.
    EXPECT_EQ(sql("select count(distinct itemtype) from tmp_itemlist"), QStringLiteral("5"));
    EXPECT_EQ(sql("select count(distinct redr_type_code) from reader where cert_id like 'R005%'"), QStringLiteral("4"));
    EXPECT_EQ(sql("select count(distinct r_dep_id) from reader where cert_id like 'R005%'"), QStringLiteral("3"));
    EXPECT_EQ(sql("select cert_id from reader r where cert_id like 'R005%' and not exists "
                  "(select 1 from reader_type t where t.redr_type_code = r.redr_type_code)"),
              QStringLiteral("R0056"));
}
