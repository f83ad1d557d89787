#include "testsupport.h"

#include <QFile>

// The demo rows of the desk's lending and return pages load on a fresh
// server over the demo library and leave what the README says to try.
class DemoDeskFlowRows : public DatabaseSuite {
protected:
    void runFile(const QString& relative) {
        QFile f(TestSourceDir() + QStringLiteral("/server/demo/") + relative);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        sql(QString::fromUtf8(f.readAll()));
    }
};

TEST_F(DemoDeskFlowRows, HoldsToCollectAndLoansToReturn) {
    for (const char* f : {"10_library.sql", "30_workers.sql", "40_readers.sql"}) runFile(QString::fromLatin1(f));
    // The copies the loader makes that the file copies its new copies from.
    sql("insert into call_no_lst (call_no, marc_rec_no) select distinct 'C' || substr(b, 1, 5), 'M' || substr(b, 1, 5) "
        "from unnest(array['T000101', 'T000201', 'T000701', 'T000801', 'T001201', 'T001301']) b;"
        "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag, "
        "price) select b, 'M' || substr(b, 1, 5), 'C' || substr(b, 1, 5), b, 'SK01', 'SK01', '41', '0', '25.00' "
        "from unnest(array['T000101', 'T000201', 'T000701', 'T000801', 'T001201', 'T001301']) b");
    runFile(QStringLiteral("after-copies/65_desk_lend_return.sql"));

    const QString today = QStringLiteral("to_char(current_date, 'YYYY-MM-DD')");
    EXPECT_EQ(sql("select count(*) from reader where cert_id between 'R0020' and 'R0029'"), QStringLiteral("10"));
    EXPECT_EQ(sql("select count(*) from reader_cert where redr_cert_id between 'C0020' and 'C0029' and cert_flag = '1'"),
              QStringLiteral("10"));
    // New copies only, each with its register row.
    EXPECT_EQ(sql("select count(*) from item i join indi_acct a on a.prop_no = i.prop_no where i.bar_code like 'T21%'"),
              QStringLiteral("7"));
    // Two holds lent on hold and received: one to collect, one whose keep
    // period has ended.
    EXPECT_EQ(rows("select a.cert_id || ' ' || a.prop_no || ' ' || (a.relegate_keep_end_date >= " + today +
                   ")::text || ' ' || i.book_lend_flag || ' ' || l.cert_id from relegate_arri_lst a "
                   "join item i on i.prop_no = a.prop_no join lend_lst l on l.prop_no = a.prop_no "
                   "where a.relegate_end_flag = '2' order by 1"),
              (QStringList{QStringLiteral("R0020 T210101 true 3 R0020"), QStringLiteral("R0022 T210104 false 3 R0022")}));
    // Loans to return: one overdue, one with accessories, one reserved by
    // another reader, one of the east campus with two requesters waiting.
    EXPECT_EQ(sql("select string_agg(prop_no, ',' order by prop_no) from lend_lst where norm_ret_date < " + today),
              QStringLiteral("T210201"));
    EXPECT_EQ(sql("select attachment from lend_lst where prop_no = 'T210202'"), QStringLiteral("光盘1张"));
    EXPECT_EQ(sql("select p.cert_id from preg_lst p join item i on i.call_no = p.call_no and i.location = p.location "
                  "where i.bar_code = 'T210203' and p.preg_end_date >= " + today),
              QStringLiteral("R0028"));
    EXPECT_EQ(rows("select r.cert_id || ':' || r.relegate_no from relegate_lst r join item i on i.call_no = r.call_no "
                   "and i.location = r.location where i.bar_code = 'T210301' and r.relegate_flag = '0' order by 1"),
              (QStringList{QStringLiteral("R0026:1"), QStringLiteral("R0027:2")}));
    EXPECT_EQ(sql("select count(*) from lend_hist where ret_date is null and prop_no_f like 'T21%'"), QStringLiteral("6"));
}

// The fines of 陈默 (C0040) at four locations: the desk QT01 collects those
// of the locations its own fine list names (QT01, JY01), not the stacks'
// one, although the stacks' list names QT01, nor the east desk's.
TEST_F(DemoDeskFlowRows, FinesOfFourLocationsOfWhichQT01CollectsTwo) {
    if (sql("select count(*) from reader") == QLatin1String("0"))
        for (const char* f : {"10_library.sql", "30_workers.sql", "40_readers.sql"}) runFile(QString::fromLatin1(f));
    // The copies the file copies its new copies from.
    sql("insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag, "
        "price) select b, 'M' || substr(b, 1, 5), 'C' || substr(b, 1, 5), b, 'SK01', 'SK01', '41', '0', '25.00' "
        "from unnest(array['T000101', 'T000201', 'T000401', 'T000501', 'T000601', 'T000701', 'T000801', 'T001001']) b "
        "where not exists (select 1 from item i where i.prop_no = b)");
    runFile(QStringLiteral("after-copies/75_fines.sql"));

    EXPECT_EQ(rows("select e.prop_no || ' ' || e.location_f || ' ' || e.fine_amt || ' ' || "
                   "(e.location_f = any(string_to_array(d.fine_location, ',')))::text "
                   "from exceed_fine_lst e, location_lst d where d.location = 'QT01' and e.cert_id = 'R0040' "
                   "and e.debt_deal_flag = '0' order by 1"),
              (QStringList{QStringLiteral("T230101 QT01 1.50 true"), QStringLiteral("T230102 JY01 3.20 true"),
                           QStringLiteral("T230103 SK01 1.00 false"), QStringLiteral("T230104 QT02 2.00 false")}));
    EXPECT_EQ(sql("select 'QT01' = any(string_to_array(fine_location, ',')) from location_lst where location = 'SK01'"),
              QStringLiteral("t"));
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R0040'"), QStringLiteral("7.70"));
    EXPECT_EQ(sql("select count(*) from lend_hist h join exceed_fine_lst e on e.prop_no = h.prop_no_f "
                  "and e.cert_id = h.cert_id_f and e.ret_date like h.ret_date where e.cert_id = 'R0040'"),
              QStringLiteral("4"));
}
