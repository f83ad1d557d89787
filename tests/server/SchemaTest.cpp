#include "testsupport.h"

#include <libpq-fe.h>

#include <memory>

// The schema's promises to the client: the constraint names its error
// reporting turns into messages, Oracle's empty-text rule, the version view
// the connect reads, the request-key sequence and the probes of the record
// tables.
class Schema : public DatabaseSuite {
protected:
    struct Failure {
        QString sqlState;
        QString constraint;
    };
    // Runs one statement expected to fail and returns what the server said.
    Failure failing(const QString& statement) {
        std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(dbConnInfo().toUtf8().constData()), &PQfinish);
        PGresult* r = PQexec(c.get(), statement.toUtf8().constData());
        Failure f;
        if (PQresultStatus(r) == PGRES_FATAL_ERROR) {
            f.sqlState = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            const char* name = PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME);
            f.constraint = name ? QString::fromUtf8(name) : QString();
        }
        PQclear(r);
        return f;
    }
};

// Error reporting finds these names in the server's description; a renamed
// key would turn "条码号重复" into a generic database error.
TEST_F(Schema, ConstraintNamesTheClientMapsExist) {
    struct Case {
        const char* name;
        const char* table;
        const char* kind;  // p primary, u unique, f foreign
    };
    const Case cases[] = {
        {"indi_barcode_idx", "indi_acct", "u"},
        {"pk_indi_acct", "indi_acct", "p"},
        {"pk_call_no_lst", "call_no_lst", "p"},
        {"pk_reader_cert", "reader_cert", "p"},
        {"pk_reader", "reader", "p"},
        {"fk_lend_lst_ref_item", "lend_lst", "f"},
        {"fk_lend_lst_ref_reader", "lend_lst", "f"},
        {"fk_reader_cert_ref_reader", "reader_cert", "f"},
        {"fk_marc_data_ref_marc", "marc_data", "f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sql(QStringLiteral("select t.relname || ':' || k.contype::text from pg_constraint k "
                                     "join pg_class t on t.oid = k.conrelid where k.conname = '%1'")
                          .arg(QLatin1String(c.name))),
                  QStringLiteral("%1:%2").arg(QLatin1String(c.table), QLatin1String(c.kind)))
            << c.name;
    }
    // No other key may contain a mapped name, or its duplicate would be
    // reported as a duplicate reader, card or copy.
    EXPECT_EQ(sql("select string_agg(conname, ',') from pg_constraint k join pg_namespace n on n.oid = k.connamespace "
                  "where n.nspname = 'public' and k.contype in ('p', 'u') "
                  "and conname not in ('indi_barcode_idx', 'pk_indi_acct', 'pk_call_no_lst', 'pk_reader_cert', 'pk_reader') "
                  "and (conname like '%pk\\_reader%' or conname like '%pk\\_indi\\_acct%' or conname like '%pk\\_call\\_no\\_lst%' "
                  "or conname like '%indi\\_barcode\\_idx%')"),
              "");
}

// A duplicate names its constraint, which is what the client's message
// depends on.
TEST_F(Schema, DuplicateKeyNamesItsConstraint) {
    sql("insert into reader(cert_id) values ('R1')");
    sql("insert into reader_cert(redr_cert_id, cert_id) values ('C1', 'R1')");
    sql("insert into call_no_lst(call_no) values ('I247/1')");
    sql("insert into indi_acct(prop_no, bar_code) values ('P1', 'B1')");
    struct Case {
        const char* statement;
        const char* constraint;
    };
    const Case cases[] = {
        {"insert into reader(cert_id) values ('R1')", "pk_reader"},
        {"insert into reader_cert(redr_cert_id, cert_id) values ('C1', 'R1')", "pk_reader_cert"},
        {"insert into call_no_lst(call_no) values ('I247/1')", "pk_call_no_lst"},
        {"insert into indi_acct(prop_no, bar_code) values ('P1', 'B2')", "pk_indi_acct"},
        {"insert into indi_acct(prop_no, bar_code) values ('P2', 'B1')", "indi_barcode_idx"},
    };
    for (const Case& c : cases) {
        Failure f = failing(QLatin1String(c.statement));
        EXPECT_EQ(f.sqlState, "23505") << c.statement;
        EXPECT_EQ(f.constraint, QLatin1String(c.constraint)) << c.statement;
    }
    // A reader still holding a card cannot be removed, and the key says which
    // parent is referenced.
    Failure child = failing("delete from reader where cert_id = 'R1'");
    EXPECT_EQ(child.sqlState, "23503");
    EXPECT_EQ(child.constraint, "fk_reader_cert_ref_reader");
}

// Oracle's rule: an empty text is NULL, on insert and on update, in every
// table, so "IS NOT NULL" and "= ''" reads behave as the client expects.
TEST_F(Schema, EmptyTextIsStoredAsNull) {
    sql("insert into deposit_account_lst(cert_id, bill_no, remark) values ('R9', '', ' ')");
    EXPECT_EQ(sql("select count(*) from deposit_account_lst where bill_no = '' and bill_no is not null"), "0");
    EXPECT_EQ(sql("select count(*) from deposit_account_lst where cert_id = 'R9' and bill_no is null"), "1");
    // Only the empty text: a single blank stays (an e-mail of one blank is a
    // state the mail queue tests for itself).
    EXPECT_EQ(sql("select remark from deposit_account_lst where cert_id = 'R9'"), " ");

    sql("insert into lend_hist(prop_no_f, cert_id_f, lend_date, ret_date) values ('P9', 'R9', '2024-01-0210:00:00', '')");
    EXPECT_EQ(sql("select count(*) from lend_hist where prop_no_f = 'P9' and ret_date is not null"), "0");
    sql("update lend_hist set ret_date = '2024-01-0310:00:00' where prop_no_f = 'P9'");
    sql("update lend_hist set ret_date = '' where prop_no_f = 'P9'");
    EXPECT_EQ(sql("select count(*) from lend_hist where prop_no_f = 'P9' and ret_date is null"), "1");

    // An empty key is refused rather than stored.
    EXPECT_EQ(failing("insert into reader(cert_id) values ('')").sqlState, "23502");

    // Every table with a text column carries the rule.
    EXPECT_EQ(sql("select string_agg(c.relname, ',') from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                  "where n.nspname = 'public' and c.relkind = 'r' "
                  "and exists (select 1 from pg_attribute a join pg_type t on t.oid = a.atttypid "
                  "            where a.attrelid = c.oid and a.attnum > 0 and t.typcategory = 'S') "
                  "and not exists (select 1 from pg_trigger g join pg_proc p on p.oid = g.tgfoid "
                  "                where g.tgrelid = c.oid and p.proname = 'replace_empty_strings')"),
              "");
}

// The connect reads the server's major version this way and fails without it.
TEST_F(Schema, VersionViewAnswersMajorVersion) {
    EXPECT_EQ(sql("select value from NLS_DATABASE_PARAMETERS where PARAMETER='NLS_RDBMS_VERSION'"),
              sql("select (current_setting('server_version_num')::integer / 10000)::text"));
}

// Each new hold request takes its key from the sequence inside the insert.
TEST_F(Schema, RequestKeysComeFromTheSequence) {
    // Two readers in one queue, numbered 1 and 2.
    int place = 0;
    for (const char* who : {"R7", "R8"}) {
        sql(QStringLiteral("insert into relegate_lst(cert_id, call_no, location, relegate_no, relegate_keep_days, "
                           "relegate_flag, rele_key_no, rele_send_addr) "
                           "values ('%1', 'I1', '01', %2, '7', '0', nextval('s_rele_key_no'), '')")
                .arg(QLatin1String(who))
                .arg(++place));
    }
    const QStringList keys = rows("select rele_key_no from relegate_lst where call_no = 'I1' order by cert_id");
    ASSERT_EQ(keys.size(), 2);
    EXPECT_LT(keys[0].toInt(), keys[1].toInt());
    EXPECT_GT(keys[0].toInt(), 0);
    // The desk's request stores no delivery place, and a keep period that is
    // not a number is refused by the column.
    EXPECT_EQ(sql("select count(*) from relegate_lst where rele_send_addr is not null"), "0");
    EXPECT_EQ(failing("insert into relegate_lst(cert_id, call_no, relegate_keep_days, relegate_flag, rele_key_no) "
                      "values ('R6', 'I1', 'x', '0', nextval('s_rele_key_no'))")
                  .sqlState,
              "22P02");
    // A second pending request of one reader for one title is refused even if
    // two desks take it at the same moment.
    EXPECT_EQ(failing("insert into relegate_lst(cert_id, call_no, relegate_flag) values ('R7', 'I1', '0')").sqlState,
              "23505");
}

// The client probes the record tables when it connects: more than ten columns
// of marc mean summary columns are present, and marc03 above 2000 characters
// would switch it to reading hexadecimal dumps.
TEST_F(Schema, RecordTablesAnswerTheConnectProbes) {
    EXPECT_GT(sql("select count(*) from information_schema.columns where table_name = 'marc'").toInt(), 10);
    EXPECT_EQ(sql("select character_maximum_length from information_schema.columns "
                  "where table_name = 'marc_data' and column_name = 'marc03'"),
              "2000");
    EXPECT_EQ(sql("select count(*) from dual"), "1");
}
