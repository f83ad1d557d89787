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
