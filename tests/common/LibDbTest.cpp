// The database road as every window uses it: select results, the status
// convention, the pending error state, calls, transactions and literals, on
// the real server.
#include <libpq-fe.h>

#include "OraDatabase.h"
#include "basLibCommon.h"
#include "testsupport.h"

namespace {

// The connect is expected to run exactly this text as its last query: the probe test compares
// g_strSql with it character for character and reads the answer 15 from row 2 of g_varResult.
const char* kVersionQuery = "select value from NLS_DATABASE_PARAMETERS where PARAMETER='NLS_RDBMS_VERSION'";

}  // namespace

// Fixture for the tests that need a live server. Tables and procedures are made once for the
// suite; each test then connects the client, empties the tables tests write to, and starts with no
// message boxes counted.
class LibDb : public DatabaseSuite {
protected:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        // dbt_shape has three rows of known shape: a filled one, an all-NULL one and one of zeros
        // with a NULL date. dbt_reader and dbt_loan give a duplicate key on R1 and a child row
        // under R1. dbt_deferred checks its reference only at commit. dbt_proc writes its
        // arguments to dbt_calls, and dbt_fail raises a message that holds its argument.
        ExecSql(dbConnInfo(),
                "create table dbt_shape (t text, v varchar(20), c char(6), i int, b bigint, n numeric(10,2), "
                "  f float8, d date, flag boolean);"
                "insert into dbt_shape values ('abc  ', '  lead', 'x', 5, 9000000000, 12.5, 0.25, '2026-01-02', true);"
                "insert into dbt_shape values (null, null, null, null, null, null, null, null, null);"
                "insert into dbt_shape values ('z', 'z', 'z', 0, 0, 0, 0, null, false);"
                "create table dbt_reader (cert_id varchar(20) constraint pk_dbt_reader primary key);"
                "create table dbt_loan (cert_id varchar(20) constraint fk_dbt_loan_ref_reader references dbt_reader);"
                "create table dbt_deferred (cert_id varchar(20) constraint fk_dbt_deferred_ref_reader "
                "  references dbt_reader deferrable initially deferred);"
                "insert into dbt_reader values ('R1'), ('R2');"
                "insert into dbt_loan values ('R1');"
                "create table dbt_rows (n int, s varchar(200));"
                "create table dbt_calls (a varchar(20), b numeric);"
                "create procedure dbt_proc(a varchar, b numeric) language plpgsql as $$ "
                "  begin insert into dbt_calls values (a, b); end $$;"
                "create procedure dbt_fail(a varchar) language plpgsql as $$ "
                "  begin raise exception 'refused: %', a; end $$;");
    }
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
        // dbt_reader and dbt_loan are not emptied, so a test that writes to them must fail or roll
        // back, or later tests lose R1 and R2.
        sql("delete from dbt_rows; delete from dbt_calls; delete from dbt_deferred");
        // Beep counts start from zero so a test can expect exactly one beep for its own failure.
        boxes->clear();
    }
};

// --- Select result ---------------------------------------------------------

TEST_F(LibDb, SelectResultShape) {
    SelectResult r;
    // Ordering by i with nulls last puts i = 0 at row 2, i = 5 at row 3 and the NULL row at row 4.
    // Rows 0 and 1 hold the column names and types.
    g_strSql = QStringLiteral("select t, v, c, i, b, n, f, d, flag from dbt_shape order by i nulls last");
    ASSERT_EQ(LIB_DB_SelectData(g_strSql, r), 0) << g_strErrDesc.toStdString();
    ASSERT_EQ(r.RecordCount(), 3);
    ASSERT_EQ(r.FieldCount(), 9);

    const char* names[] = {"T", "V", "C", "I", "B", "N", "F", "D", "FLAG"};
    // Type codes: 10 for every text kind, 3 for int, 4 for bigint, 7 for numeric and float8. A 0
    // here means the type row holds no value, as for date and boolean.
    const int types[] = {10, 10, 10, 3, 4, 7, 7, 0, 0};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(r.data(i, 0).toString(), QString::fromLatin1(names[i]));
        if (types[i] == 0) EXPECT_FALSE(r.data(i, 1).isValid());
        else EXPECT_EQ(r.data(i, 1).toInt(), types[i]);
    }

    struct Cell {
        int field, row;
        // Comparing type ids below tells the double 0.0 of a stored zero apart from the integer 0
        // of a NULL number, which plain QVariant equality would treat as equal.
        QVariant value;  // invalid: the cell stays empty
    };
    const Cell cells[] = {
        // Row 2: i = 0: numbers 0 are doubles, texts as stored.
        {0, 2, QStringLiteral("z")}, {3, 2, 0.0}, {4, 2, 0.0}, {5, 2, 0.0}, {6, 2, 0.0}, {7, 2, QVariant()},
        // Row 3: trailing blanks go, leading ones stay; numbers as doubles.
        {0, 3, QStringLiteral("abc")}, {1, 3, QStringLiteral("  lead")}, {2, 3, QStringLiteral("x")},
        {3, 3, 5.0}, {4, 3, 9000000000.0}, {5, 3, 12.5}, {6, 3, 0.25},
        // A date and a boolean column are not read.
        {7, 3, QVariant()}, {8, 3, QVariant()},
        // Row 4: NULL text is "", NULL number the integer 0.
        {0, 4, QStringLiteral("")}, {1, 4, QStringLiteral("")}, {2, 4, QStringLiteral("")},
        {3, 4, 0}, {4, 4, 0}, {5, 4, 0}, {6, 4, 0}, {7, 4, QVariant()}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " row " << c.row);
        const QVariant v = r.data(c.field, c.row);
        if (!c.value.isValid()) {
            EXPECT_FALSE(v.isValid());
            continue;
        }
        // Asserted before the type check, because an invalid variant's type id would make the
        // comparison below meaningless.
        ASSERT_TRUE(v.isValid());
        EXPECT_EQ(v.typeId(), c.value.typeId());
        EXPECT_EQ(v, c.value);
    }
    // Read to be shown as it stands, the rows' texts are the cells' texts,
    // numbers included, with room for a list's own after the fields; read
    // for its cells alone, a select's numbers get no texts.
    QVector<SelectResult> shown;
    // The {2} reads this one select to be shown, with two extra text slots per row. So each row
    // holds at least 12: nine fields, the spare column and the two asked for.
    ASSERT_EQ(LIB_DB_SelectAll({g_strSql}, shown, {2}), 0) << g_strErrDesc.toStdString();
    for (int row = 2; row <= 4; ++row) {
        EXPECT_GE(shown[0].TextRows()[row].capacity(), 12);
        // f runs to 9 so the spare column is compared too.
        for (int f = 0; f <= 9; ++f) {
            EXPECT_EQ(shown[0].TextRows()[row][f], r.text(f, row)) << f << " " << row;
            EXPECT_EQ(shown[0].data(f, row), r.data(f, row)) << f << " " << row;
        }
    }
    // Read for cells alone, the number cell has no stored text, yet text() still gives "5" for the
    // double 5.0, without a fraction.
    EXPECT_TRUE(r.TextRows()[3][3].isNull());
    EXPECT_EQ(r.text(3, 3), QStringLiteral("5"));
    // The spare column and the spare row are present and empty.
    for (int row = 0; row <= 5; ++row) EXPECT_FALSE(r.data(9, row).isValid()) << row;
    for (int f = 0; f <= 9; ++f) EXPECT_FALSE(r.data(f, 5).isValid()) << f;
}

// A long select is read in parts side by side: every row still holds its own
// values in its own place, the same rules (blanks, NULL, numbers) at every
// row, texts repeated across the parts included.
TEST_F(LibDb, LongSelectReadsEveryRowInPlace) {
    // Sixty thousand rows make the read long enough to be done in parts.
    constexpr int kRows = 60000;
    SelectResult r;
    // Each column brings its own rule every few rows: loc is NULL every 7th and has two trailing
    // blanks, half is NULL every 11th, city has two leading blanks and a Chinese character, and n
    // is NULL every 13th.
    g_strSql = QStringLiteral(
                   "select 'r' || g as id, case when g % 7 = 0 then null else 'loc' || (g % 5) || '  ' end as loc,"
                   " case when g % 11 = 0 then null else g * 0.5 end as half, '  城' || (g % 3) as city,"
                   " case when g % 13 = 0 then null else g end as n from generate_series(1, %1) g order by g")
                   .arg(kRows);
    ASSERT_EQ(LIB_DB_SelectData(g_strSql, r), 0) << g_strErrDesc.toStdString();
    ASSERT_EQ(r.RecordCount(), kRows);
    ASSERT_EQ(r.FieldCount(), 5);
    int wrong = 0;
    for (int g = 1; g <= kRows; ++g) {
        // Data starts at row 2, so g = 1 sits at row 2 and g = 60000 at row 60001.
        const int row = g + 1;
        // Trailing blanks go and NULL text becomes empty. For example, g = 8 expects "loc3" and g
        // = 14 expects "".
        const QString loc = g % 7 == 0 ? QString() : QStringLiteral("loc%1").arg(g % 5);
        // A NULL number is the integer 0 and anything else a double. For example, g = 22 expects
        // QVariant(0) for half, while g = 23 expects 11.5.
        const bool same = r.text(0, row) == QStringLiteral("r%1").arg(g) && r.text(1, row) == loc &&
                          r.data(1, row).typeId() == QMetaType::QString &&
                          r.data(2, row) == (g % 11 == 0 ? QVariant(0) : QVariant(g * 0.5)) &&
                          r.text(3, row) == QStringLiteral("  城%1").arg(g % 3) &&
                          r.data(4, row) == (g % 13 == 0 ? QVariant(0) : QVariant(double(g)));
        // Only the first five wrong rows are reported, so a systematic fault does not flood the
        // output; wrong still counts them all.
        if (!same && ++wrong <= 5) ADD_FAILURE() << "row " << g << ": " << r.text(0, row).toStdString();
    }
    EXPECT_EQ(wrong, 0);
    // Row kRows + 2 is the spare row past the last record.
    for (int f = 0; f <= 5; ++f) EXPECT_FALSE(r.data(f, kRows + 2).isValid()) << f;

    // Read to be shown as it stands (numbers kept as their texts, a third
    // of them with more digits than a text shows): every cell the same.
    const QString thirds = QString(g_strSql).replace(QStringLiteral("g * 0.5"), QStringLiteral("g / 3.0::float8"));
    QVector<SelectResult> read;
    // r is read again with the thirds, for cells alone, to be the reference for the shown read.
    ASSERT_EQ(LIB_DB_SelectData(thirds, r), 0) << g_strErrDesc.toStdString();
    ASSERT_EQ(LIB_DB_SelectAll({thirds}, read, {1}), 0) << g_strErrDesc.toStdString();
    const SelectResult& shown = read[0];
    wrong = 0;
    for (int row = 2; row < kRows + 2; ++row)
        for (int f = 0; f <= 5; ++f) {
            const QVariant v = shown.data(f, row);
            // Column 5 is the spare column past the five fields; its TextRows slot is not compared
            // with the cells-alone text.
            const bool same = v == r.data(f, row) && v.typeId() == r.data(f, row).typeId() &&
                              shown.text(f, row) == r.text(f, row) && shown.number(f, row) == r.number(f, row) &&
                              (f == 5 || shown.TextRows()[row][f] == r.text(f, row));
            if (!same && ++wrong <= 5) ADD_FAILURE() << "row " << row << " field " << f;
        }
    EXPECT_EQ(wrong, 0);
}

// Selects sent together are read as their rows arrive, in parts read side
// by side and joined in order: each table is the one a select read on its
// own gives (numbers kept for the cells alone too), and a select failing
// part way leaves the results as they were, its error pending.
TEST_F(LibDb, SelectsReadAsTheyArriveMatchSelectsReadWhole) {
    // A 9000-row select with a numeric share that is NULL every 9th row and a name with trailing
    // blanks that is NULL every 5th.
    const QString list = QStringLiteral(
        "select 'c' || (g / 4) as call_no, case when g % 9 = 0 then null else g / 7.0 end as share,"
        " case when g % 5 = 0 then null else 'n' || g || '  ' end as name from generate_series(1, 9000) g order by g");
    // A 7000-row select of integers and a float8 third that has more digits than its text shows.
    const QString counts = QStringLiteral(
        "select g % 17 as k, g * 2 as twice, case when g % 4 = 0 then null else g end as maybe,"
        " g / 3.0::float8 as third from generate_series(1, 7000) g order by g");
    QVector<SelectResult> read;
    // {3, -1} reads list to be shown with three extra text slots and counts for its cells alone.
    ASSERT_EQ(LIB_DB_SelectAll({list, counts}, read, {3, -1}), 0) << g_strErrDesc.toStdString();
    ASSERT_EQ(read.size(), 2);
    const QStringList sqls{list, counts};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        SelectResult whole;
        ASSERT_EQ(LIB_DB_SelectData(sqls[k], whole), 0) << g_strErrDesc.toStdString();
        const SelectResult& r = read[k];
        ASSERT_EQ(r.RecordCount(), whole.RecordCount());
        ASSERT_EQ(r.FieldCount(), whole.FieldCount());
        // Two header rows plus one spare row: 9000 records give 9003 text rows.
        ASSERT_EQ(r.TextRows().size(), whole.RecordCount() + 3);
        int wrong = 0;
        // The loop runs from the name row through the spare row, and through the spare column, so
        // every slot must agree with the whole read.
        for (int row = 0; row <= whole.RecordCount() + 2; ++row)
            for (int f = 0; f <= whole.FieldCount(); ++f) {
                const QVariant a = r.data(f, row), b = whole.data(f, row);
                // Validity is compared on its own, and the type only when the cell holds a value.
                const bool same = a == b && a.isValid() == b.isValid() && (!a.isValid() || a.typeId() == b.typeId()) &&
                                  r.text(f, row) == whole.text(f, row);
                if (!same && ++wrong <= 5)
                    ADD_FAILURE() << "row " << row << " field " << f << ": " << r.text(f, row).toStdString() << " / "
                                  << whole.text(f, row).toStdString();
            }
        EXPECT_EQ(wrong, 0);
    }
    // Shown as it stands: room for the list's own texts on every row.
    EXPECT_GE(read[0].TextRows()[2].capacity(), 3 + 1 + 3);
    EXPECT_GE(read[0].TextRows()[9001].capacity(), 3 + 1 + 3);

    // A select without rows beside a long one: its names and types all the
    // same, no records.
    QVector<SelectResult> none;
    // The empty select still returns a header: two fields, named and typed.
    ASSERT_EQ(LIB_DB_SelectAll({list, QStringLiteral("select 1 as k, 'x' as t where false")}, none, {3, -1}), 0)
        << g_strErrDesc.toStdString();
    EXPECT_EQ(none[0].RecordCount(), 9000);
    EXPECT_EQ(none[1].RecordCount(), 0);
    EXPECT_EQ(none[1].FieldCount(), 2);
    EXPECT_EQ(none[1].text(1, 0), QStringLiteral("T"));
    EXPECT_EQ(none[1].data(1, 1), QVariant(kOraTypeText));

    QVector<SelectResult> kept = read;
    // The second select fails only when g reaches 6000, after rows have already arrived, so this
    // checks that partial rows do not replace the earlier results.
    EXPECT_EQ(LIB_DB_SelectAll({list, QStringLiteral("select 1 / (g - 6000) from generate_series(1, 8000) g")}, read,
                               {3, -1}),
              -1);
    EXPECT_TRUE(g_strErrDesc.contains(QStringLiteral("division by zero"))) << g_strErrDesc.toStdString();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].RecordCount(), kept[0].RecordCount());
    // Row 7001, field 3 is the last record's third in counts; it must still be the value from
    // before the failed call.
    EXPECT_EQ(read[1].text(3, 7001), kept[1].text(3, 7001));
    // After a successful call, read holds only the new results, here a single 7000-row table.
    ASSERT_EQ(LIB_DB_SelectAll({counts}, read, {}), 0) << g_strErrDesc.toStdString();
    EXPECT_EQ(read[0].RecordCount(), 7000);
}

// What a list does meanwhile (letting its old rows go) runs once, while the
// server works on the selects: here the server cannot give the first row
// until it has run (a lock it lets go). It runs once too when a select
// fails, and first when the selects run one by one in a transaction.
TEST_F(LibDb, WhatIsDoneMeanwhileRunsOnceWhileTheServerWorks) {
    // A second connection holds an advisory lock that the first select needs in shared mode, so
    // the server can send no row until the lock is released.
    PGconn* other = PQconnectdb(dbConnInfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    PQclear(PQexec(other, "select pg_advisory_lock(72073)"));
    int ran = 0;
    int refused = 0;
    // The callback releases the lock. If SelectAll waited for a row before calling it, the select
    // would never finish, which the call bound turns into a failure.
    const auto meanwhile = [&] {
        ++ran;
        PQclear(PQexec(other, "select pg_advisory_unlock(72073)"));
        // The connection is busy with the answer: a call now is refused, and
        // the answer comes whole all the same.
        SelectResult now;
        // Both calls are made while the answer is still arriving, and each must be refused for
        // this to count to 2.
        if (LIB_DB_SelectData(QStringLiteral("select 1"), now) == -1 &&
            g_strErrDesc.contains(QStringLiteral("no new operations allowed")))
            ++refused;
        if (LIB_DB_Execute(QStringLiteral("insert into dbt_rows (n) values (2)")) == -1) ++refused;
    };
    // A wrong order fails at the bound instead of hanging the run.
    g_objOraDatabase->SetCallBound(LongWaitMs());  // a wrong order fails at the bound instead of hanging
    QVector<SelectResult> read;
    EXPECT_EQ(LIB_DB_SelectAll({QStringLiteral("select g from generate_series(1, 3) g where pg_advisory_xact_lock_shared(72073) is not null"),
                                QStringLiteral("select 2")},
                               read, {}, meanwhile),
              0)
        << g_strErrDesc.toStdString();
    g_objOraDatabase->SetCallBound(0);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(refused, 2);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].RecordCount(), 3);
    EXPECT_EQ(read[1].text(0, 2), QStringLiteral("2"));
    PQfinish(other);
    // A count of 0 shows the refused insert never reached the table.
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select count(*) from dbt_rows"), g_varResult), 0);
    EXPECT_EQ(g_varResult.text(0, 2), QStringLiteral("0"));

    ran = 0;
    // The callback still runs exactly once when the select itself fails on the server.
    EXPECT_EQ(LIB_DB_SelectAll({QStringLiteral("select 1 / 0")}, read, {}, [&] { ++ran; }), -1);
    EXPECT_EQ(ran, 1);

    // In a transaction: first, so it may use the connection.
    ran = 0;
    // Inside a transaction the callback runs before the select. Its insert is therefore counted:
    // the select reads 1.
    ASSERT_EQ(LIB_DB_BeginTrans(), 0);
    EXPECT_EQ(LIB_DB_SelectAll({QStringLiteral("select count(*) from dbt_rows")}, read, {},
                               [&] {
                                   ++ran;
                                   LIB_DB_Execute(QStringLiteral("insert into dbt_rows (n) values (1)"));
                               }),
              0)
        << g_strErrDesc.toStdString();
    EXPECT_EQ(ran, 1);
    // value(0) returns an empty result instead of going out of range if read were empty.
    EXPECT_EQ(read.value(0).text(0, 2), QStringLiteral("1"));
    // The rollback removes the insert made by the callback.
    LIB_DB_Rollback();
}

TEST_F(LibDb, NumberCellsHoldTheLeadingNumberOfTheirText) {
    // The server's special values have no number in front: they read as 0,
    // as any text without a leading number does.
    struct Case {
        // Every case expects a double cell whose value is the number the text starts with, or 0
        // when the text starts with none.
        const char* expression;
        double value;
    } const cases[] = {{"'NaN'::numeric", 0},       {"'Infinity'::float8", 0}, {"'-Infinity'::float8", 0},
                       {"'NaN'::float8", 0},        {"-0.5::numeric", -0.5},    {"1e300::float8", 1e300},
                       {"12.50::numeric(6,2)", 12.5}, {"-7::int2", -7},
                       // More digits than a cell's text shows: the value stays exact.
                       {"0.1::float8 + 0.2::float8", 0.1 + 0.2}, {"123456789.123456789::numeric", 123456789.123456789}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        SelectResult r;
        ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select %1 as v").arg(QLatin1String(c.expression)), r), 0)
            << g_strErrDesc.toStdString();
        const QVariant v = r.data(0, 2);
        // NULL gives the integer 0, but a non-NULL 0 such as NaN must still be a double.
        EXPECT_EQ(v.typeId(), QMetaType::Double);
        EXPECT_EQ(v.toDouble(), c.value);
        EXPECT_EQ(r.number(0, 2), c.value);
        // The cell's text is made from the value, so 'NaN' reads as NumberText(0).
        EXPECT_EQ(r.text(0, 2), SelectResult::NumberText(c.value));
        QVector<SelectResult> shown;
        // {0} shows the select with no extra slots; its stored text must equal text(), and
        // number() keeps the full value.
        ASSERT_EQ(LIB_DB_SelectAll({QStringLiteral("select %1 as v").arg(QLatin1String(c.expression))}, shown, {0}), 0);
        EXPECT_EQ(shown[0].TextRows()[2][0], r.text(0, 2));
        EXPECT_EQ(shown[0].number(0, 2), c.value);
    }
}

TEST_F(LibDb, SelectWithoutRowsKeepsNamesAndTypes) {
    SelectResult r;
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select t, i from dbt_shape where 1 = 0"), r), 0);
    // A select without rows is not empty: its name and type rows are present.
    EXPECT_FALSE(r.isEmpty());
    EXPECT_EQ(r.RecordCount(), 0);
    EXPECT_EQ(r.FieldCount(), 2);
    EXPECT_EQ(r.data(0, 0).toString(), QStringLiteral("T"));
    EXPECT_EQ(r.data(1, 1).toInt(), 3);
    // Row 2 would be the first record, so every cell there, the spare column included, is invalid.
    for (int f = 0; f <= 2; ++f) EXPECT_FALSE(r.data(f, 2).isValid());
}

TEST_F(LibDb, ChineseTextArrivesWhole) {
    // The trailing blank checks that trimming happens after the multibyte text is decoded.
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_rows values (1, '城南图书馆 ')")), 0);
    SelectResult r;
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select s from dbt_rows"), r), 0);
    EXPECT_EQ(r.text(0, 2), QStringLiteral("城南图书馆"));
}

// --- Status convention and pending error state -------------------------------

TEST_F(LibDb, FailedSelectFillsPendingStateAndKeepsResult) {
    SelectResult r;
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select 7 as seven"), r), 0);
    // A failed select is reported as LIB_DB_Select with code 1003, the Oracle number 942 and a
    // description beginning with ORA-00942:, and it beeps once.
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select * from no_such_table"), r), -1);
    EXPECT_EQ(g_lngErrCode, 1003);
    EXPECT_EQ(g_lngErrNo, 942);
    EXPECT_EQ(g_strErrFunc, QStringLiteral("LIB_DB_Select"));
    EXPECT_TRUE(g_strErrDesc.startsWith(QStringLiteral("ORA-00942:"))) << g_strErrDesc.toStdString();
    EXPECT_EQ(boxes->beeps(), 1);
    // The caller's variable is untouched.
    EXPECT_EQ(r.number(0, 2), 7);
    EXPECT_EQ(r.data(0, 0).toString(), QStringLiteral("SEVEN"));

    // Clearing leaves the number readable until the next failure.
    LIB_ClearError();
    EXPECT_EQ(g_lngErrCode, 0);
    EXPECT_EQ(g_strErrDesc, QString());
    EXPECT_EQ(g_strErrFunc, QString());
    EXPECT_EQ(g_lngErrNo, 942);
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select 1"), r), 0);
    // A success does not reset the number either; only the next failure replaces it, as the 904
    // below shows.
    EXPECT_EQ(g_lngErrNo, 942);
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("update no_col_table set x = 1")), -1);
    EXPECT_EQ(g_lngErrNo, 942);
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("update dbt_rows set no_such_col = 1")), -1);
    EXPECT_EQ(g_lngErrNo, 904);
}

TEST_F(LibDb, StatementTrimmedAndFailuresReportedAsExecute) {
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("   insert into dbt_rows (n) values (1)   ")), 0);
    EXPECT_EQ(g_lngErrCode, 0);
    EXPECT_EQ(sql("select count(*) from dbt_rows"), "1");
    // Text into an int column maps to 1722. Execute failures use code 1005 and name
    // LIB_DB_Execute.
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_rows (n) values ('x')")), -1);
    EXPECT_EQ(g_lngErrCode, 1005);
    EXPECT_EQ(g_lngErrNo, 1722);
    EXPECT_EQ(g_strErrFunc, QStringLiteral("LIB_DB_Execute"));
    EXPECT_EQ(boxes->beeps(), 1);
}

TEST_F(LibDb, ModeOneSplitsDoubledQuotes) {
    // In mode 1 an empty literal is stored as one blank, so the brackets show "[ ]".
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_rows values (1, '')"), 1), 0);
    EXPECT_EQ(sql("select '[' || s || ']' from dbt_rows"), "[ ]");
    // Mode 0: the empty text is NULL.
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_rows values (2, '')")), 0);
    EXPECT_EQ(sql("select count(*) from dbt_rows where n = 2 and s is null"), "1");
}

TEST_F(LibDb, ProcedureTextRunsAsCall) {
    // The name is followed by comma-separated literals. Surrounding blanks are trimmed and a
    // doubled quote in a literal arrives as one quote.
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("  dbt_proc 'O''Neil',12.5  ")), 0) << g_strErrDesc.toStdString();
    // The upper-case name still finds the procedure, and the empty literal arrives as NULL, which
    // coalesce shows as <null>.
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("DBT_PROC '',0")), 0) << g_strErrDesc.toStdString();
    EXPECT_EQ(rows("select coalesce(a, '<null>') || '|' || b from dbt_calls order by b desc"),
              QStringList({"O'Neil|12.5", "<null>|0"}));
}

TEST_F(LibDb, ProcedureTextWithoutBlankFails) {
    // Text with no blank after the name fails before reaching the server; the number is -1 rather
    // than an Oracle number.
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("dbt_proc")), -1);
    EXPECT_EQ(g_lngErrCode, 1005);
    EXPECT_EQ(g_strErrFunc, QStringLiteral("LIB_DB_CallProc"));
    EXPECT_EQ(g_lngErrNo, -1);
    EXPECT_FALSE(g_strErrDesc.isEmpty());
    EXPECT_EQ(boxes->beeps(), 1);
}

TEST_F(LibDb, ProcedureRaisingFailsWithItsText) {
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("dbt_fail 'no copy'")), -1);
    EXPECT_EQ(g_lngErrCode, 1005);
    EXPECT_EQ(g_strErrFunc, QStringLiteral("LIB_DB_CallProc"));
    // A raised exception has no specific number and maps to kOraOtherError; its message stays in
    // the description.
    EXPECT_EQ(g_lngErrNo, kOraOtherError);
    EXPECT_TRUE(g_strErrDesc.contains(QStringLiteral("refused: no copy"))) << g_strErrDesc.toStdString();
}

TEST_F(LibDb, AbortedLiteralFailsNextCallWithNothingPending) {
    using Call = std::function<int()>;
    const std::pair<const char*, Call> calls[] = {
        {"select", [] { return LIB_DB_SelectData(QStringLiteral("select 1"), g_varResult); }},
        {"execute", [] { return LIB_DB_Execute(QStringLiteral("insert into dbt_rows (n) values (1)")); }},
        {"callproc", [] { return LIB_DB_CallProc(QStringLiteral("dbt_proc 'a',1")); }}};
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // A value without a text form refuses to become a literal.
        EXPECT_EQ(LIB_SqlQuote(QVariantList{1, 2}), QString());
        EXPECT_TRUE(g_blnSqlAbort);
        EXPECT_EQ(LIB_SqlQuote(QStringLiteral("next")), QString());
        // The first call after an abort fails without touching the server or the error state, and
        // clears the flag.
        EXPECT_EQ(call(), -1);
        EXPECT_FALSE(g_blnSqlAbort);
        EXPECT_EQ(g_lngErrCode, 0);
        EXPECT_EQ(g_strErrDesc, QString());
        EXPECT_EQ(call(), 0);
    }
    // Each of the three rounds ends with one successful call, but only the execute and the
    // callproc write, so each table holds one row.
    EXPECT_EQ(sql("select count(*) from dbt_rows"), "1");
    EXPECT_EQ(sql("select count(*) from dbt_calls"), "1");
}

// --- Oracle numbers from real server errors -----------------------------------

TEST_F(LibDb, DuplicateKeyGivesOneWithConstraintName) {
    // Inserting R1 again breaks the primary key and maps to Oracle number 1.
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_reader values ('R1')")), -1);
    EXPECT_EQ(g_lngErrNo, 1);
    EXPECT_EQ(LIB_DB_OraErrNo(), 1);
    // The description is upper-cased before the check, so the schema and constraint name match in
    // any case.
    EXPECT_TRUE(g_strErrDesc.toUpper().contains(QStringLiteral("(PUBLIC.PK_DBT_READER)"))) << g_strErrDesc.toStdString();
}

TEST_F(LibDb, ChildRowsGive2292WithConstraintName) {
    // R1 is referenced by dbt_loan, so deleting it maps to 2292.
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("delete from dbt_reader where cert_id = 'R1'")), -1);
    EXPECT_EQ(g_lngErrNo, 2292);
    EXPECT_TRUE(g_strErrDesc.contains(QStringLiteral("FK_DBT_LOAN_REF_READER) violated - child record found")))
        << g_strErrDesc.toStdString();
}

TEST_F(LibDb, RowLockedElsewhereGives54) {
    PGconn* other = PQconnectdb(dbConnInfo().toUtf8().constData());
    PQclear(PQexec(other, "begin"));
    // The other session keeps R2 locked until its rollback below.
    PQclear(PQexec(other, "select * from dbt_reader where cert_id = 'R2' for update"));
    LIB_DB_BeginTrans();
    // nowait makes the locked row fail at once with 54 instead of waiting.
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select * from dbt_reader where cert_id = 'R2' for update nowait"), g_varResult), -1);
    EXPECT_EQ(g_lngErrNo, 54);
    EXPECT_EQ(g_lngErrCode, 1003);
    LIB_DB_Rollback();
    PQclear(PQexec(other, "rollback"));
    PQfinish(other);
}

TEST_F(LibDb, LostConnectionGives3113ThenReconnectWorks) {
    // The client's own server process is ended from outside. The first call then sees the loss
    // (3113), and calls after it find no connection (3114).
    sql(QStringLiteral("select pg_terminate_backend(%1)").arg(g_objOraDatabase->BackendPid()));
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select 1"), g_varResult), -1);
    EXPECT_EQ(g_lngErrNo, 3113);
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_rows (n) values (1)")), -1);
    EXPECT_EQ(g_lngErrNo, 3114);
    // A new connect restores the session.
    ASSERT_EQ(LIB_DB_Connect(), 0);
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_rows (n) values (1)")), 0);
}

TEST(LibDbUnconnected, CallsBeforeConnectFailAsNotConnected) {
    // Without a fixture, only the shared state is reset; the local responder counts any message
    // boxes.
    ResetSharedState();
    MessageResponder boxes;
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select 1"), g_varResult), -1);
    EXPECT_EQ(g_lngErrCode, 1003);
    EXPECT_EQ(g_lngErrNo, 3114);
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("p 1")), -1);
    EXPECT_EQ(g_lngErrNo, 3114);
    // Transaction calls and close report success even with no connection.
    EXPECT_EQ(LIB_DB_BeginTrans(), 0);
    EXPECT_EQ(LIB_DB_Rollback(), 0);
    EXPECT_EQ(LIB_DB_Close(), 0);
}

// --- Transactions --------------------------------------------------------------

TEST_F(LibDb, FailedStatementInTransactionKeepsEarlierOnes) {
    EXPECT_EQ(LIB_DB_BeginTrans(), 0);
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_rows (n) values (1)")), 0);
    // In PostgreSQL a failed statement would otherwise abort the whole transaction; here the rows
    // before and after the failure must both commit.
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_reader values ('R1')")), -1);
    EXPECT_EQ(g_lngErrNo, 1);
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_rows (n) values (2)")), 0);
    EXPECT_EQ(LIB_DB_CommitTrans(), 0);
    EXPECT_EQ(rows("select n from dbt_rows order by n"), QStringList({"1", "2"}));
}

TEST_F(LibDb, RollbackUndoesTransaction) {
    EXPECT_EQ(LIB_DB_BeginTrans(), 0);
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_rows (n) values (1)")), 0);
    EXPECT_EQ(LIB_DB_Rollback(), 0);
    EXPECT_EQ(sql("select count(*) from dbt_rows"), "0");
}

TEST_F(LibDb, RefusedCommitIsAFailure) {
    EXPECT_EQ(LIB_DB_BeginTrans(), 0);
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_rows (n) values (1)")), 0);
    // The reference to 'NOPE' is deferred, so the insert succeeds and the violation appears only
    // at commit.
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_deferred values ('NOPE')")), 0);
    // The refused commit maps to 2291 under LIB_DB_CommitTrans, and nothing from the transaction
    // remains.
    EXPECT_EQ(LIB_DB_CommitTrans(), -1);
    EXPECT_EQ(g_lngErrCode, 1005);
    EXPECT_EQ(g_lngErrNo, 2291);
    EXPECT_EQ(g_strErrFunc, QStringLiteral("LIB_DB_CommitTrans"));
    EXPECT_TRUE(g_strErrDesc.contains(QStringLiteral("FK_DBT_DEFERRED_REF_READER"))) << g_strErrDesc.toStdString();
    EXPECT_EQ(sql("select count(*) from dbt_rows"), "0");
    // The session goes on outside a transaction.
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into dbt_rows (n) values (3)")), 0);
    EXPECT_EQ(sql("select count(*) from dbt_rows"), "1");
}

// --- Literals ------------------------------------------------------------------

TEST(LibSqlQuote, Literals) {
    ResetSharedState();
    struct Case {
        QVariant value;
        const char* literal;
    };
    // Quotes are doubled and blanks kept. A null variant and the empty text both become '', and
    // numbers are quoted as texts.
    const Case cases[] = {{QStringLiteral("O'Brien"), "'O''Brien'"},
                          {QStringLiteral("''"), "''''''"},
                          {QStringLiteral(""), "''"},
                          {QVariant(), "''"},
                          {12.5, "'12.5'"},
                          {7, "'7'"},
                          {QStringLiteral(" a "), "' a '"}};
    for (const Case& c : cases) EXPECT_EQ(LIB_SqlQuote(c.value), QString::fromUtf8(c.literal)) << c.literal;
    EXPECT_FALSE(g_blnSqlAbort);
    // Plain text "x" is not invalid, so the check returns 0.
    EXPECT_EQ(LIB_SqlValueInvalid(QStringLiteral("x")), 0);
}

// Doubles are written with 15 significant digits in plain decimal: the
// binary noise of a sum never reaches an unconstrained numeric column.
TEST(LibSqlQuote, NumbersAsTheyWereAlwaysWritten) {
    ResetSharedState();
    struct Case {
        QVariant value;
        const char* literal;
    };
    // With 15 significant digits, 0.1 + 0.2 gives '0.3'. The float 0.1f, widened to double, gives
    // 0.100000001490116, and 123456789.123456789 rounds to 123456789.123457.
    const Case cases[] = {{0.1 + 0.2, "'0.3'"},
                          {12.3 - 10.1, "'2.2'"},
                          {QVariant(0.1f), "'0.100000001490116'"},
                          {-0.0, "'0'"},
                          {1e-5, "'0.00001'"},
                          {1e20, "'100000000000000000000'"},
                          {123456789.123456789, "'123456789.123457'"},
                          {-7.5, "'-7.5'"},
                          {qint64(12345678901234), "'12345678901234'"}};
    for (const Case& c : cases) EXPECT_EQ(LIB_SqlQuote(c.value), QString::fromUtf8(c.literal)) << c.literal;
    EXPECT_FALSE(g_blnSqlAbort);
}

TEST_F(LibDb, QuotedAmountsComeBackToZero) {
    sql("create table dbt_debt (cert_id text, owed numeric)");
    const double fine = 0.1 + 0.2;
    // The sum 0.1 + 0.2 is written as '0.3', so the unconstrained numeric column stores exactly
    // 0.3.
    g_strSql = QStringLiteral("insert into dbt_debt values ('R1', %1)").arg(LIB_SqlQuote(fine));
    ASSERT_EQ(LIB_DB_Execute(g_strSql), 0) << g_strErrDesc.toStdString();
    g_strSql = QStringLiteral("update dbt_debt set owed = owed - %1").arg(LIB_SqlQuote(0.3));
    ASSERT_EQ(LIB_DB_Execute(g_strSql), 0) << g_strErrDesc.toStdString();
    // Subtracting the quoted 0.3 leaves exactly zero, which PostgreSQL shows as t.
    EXPECT_EQ(sql("select owed = 0 from dbt_debt"), "t");
    sql("drop table dbt_debt");
}

TEST_F(LibDb, QuotedTextsCannotChangeTheStatement) {
    // Each text mixes quotes with comment marks, statement ends, backslashes, dollar quoting or
    // Chinese text.
    const QString texts[] = {QStringLiteral("x'); delete from dbt_reader; --"),
                             QStringLiteral("' or '1'='1"),
                             QStringLiteral("back\\slash\\'"),
                             QStringLiteral("a'';drop table dbt_reader;--"),
                             QStringLiteral("/* ' */ -- '"),
                             QStringLiteral("$$'$$"),
                             QStringLiteral("中文'引号")};
    int n = 0;
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        ++n;
        // Each text is stored under its own n, then looked up by the same quoted text; exactly one
        // row with that n must match.
        g_strSql = QStringLiteral("insert into dbt_rows values (%1, %2)").arg(n).arg(LIB_SqlQuote(t));
        ASSERT_EQ(LIB_DB_Execute(g_strSql), 0) << g_strErrDesc.toStdString();
        g_strSql = QStringLiteral("select n from dbt_rows where s = %1").arg(LIB_SqlQuote(t));
        ASSERT_EQ(LIB_DB_SelectData(g_strSql, g_varResult), 0);
        EXPECT_EQ(g_varResult.RecordCount(), 1);
        EXPECT_EQ(g_varResult.number(0, 2), n);
    }
    // dbt_reader still has its two rows and dbt_rows one row per text, so no text ran as a
    // statement.
    EXPECT_EQ(sql("select count(*) from dbt_reader"), "2");
    EXPECT_EQ(sql("select count(*) from dbt_rows"), QString::number(n));
}

// --- Connect and probes ----------------------------------------------------------

TEST_F(LibDb, ConnectProbesAnswerOnEmptySchema) {
    EXPECT_EQ(sql("select count(*) from marc_data"), "0");
    // On an empty schema the connect still answers its probes: not wide, summary columns present,
    // search width 60 and server version 15.
    ASSERT_EQ(LIB_DB_Connect(), 0);
    EXPECT_FALSE(g_blnWideMarcDb);
    EXPECT_TRUE(g_blnMarcSummaryCols);
    EXPECT_EQ(g_intMaxSearchWidth, 60);
    EXPECT_EQ(g_intOraVersion, 15);
    EXPECT_EQ(LIB_DB_Version(), 15);
    // The version query is the last thing the connect ran.
    EXPECT_EQ(g_strSql, QString::fromLatin1(kVersionQuery));
    EXPECT_EQ(g_varResult.text(0, 2), QStringLiteral("15"));
}

TEST_F(LibDb, WideMarcModeFollowsDeclaredSize) {
    // Wide mode is set exactly when marc03 is declared wider than 2000: 2000 and 1000 are not
    // wide, 2001 and 4000 are.
    const std::pair<int, bool> cases[] = {{2000, false}, {2001, true}, {4000, true}, {1000, false}};
    for (const auto& [size, wide] : cases) {
        SCOPED_TRACE(size);
        sql(QStringLiteral("alter table marc_data alter column marc03 type varchar(%1)").arg(size));
        ASSERT_EQ(LIB_DB_Connect(), 0);
        EXPECT_EQ(g_blnWideMarcDb, wide);
        EXPECT_EQ(BM_IsWideMarcDb(), wide);
    }
    // The column is set back to 2000 so later tests connect in plain mode.
    sql("alter table marc_data alter column marc03 type varchar(2000)");
}

TEST_F(LibDb, ConnectFailsWithoutMarcTables) {
    sql("alter table marc_data rename to marc_data_away");
    // Without marc_data the connect fails with code 1001 and the missing-table number 942.
    EXPECT_EQ(LIB_DB_Connect(), -1);
    EXPECT_EQ(g_lngErrCode, 1001);
    EXPECT_EQ(g_strErrFunc, QStringLiteral("LIB_DB_Connect"));
    EXPECT_EQ(g_lngErrNo, 942);
    EXPECT_TRUE(g_strErrDesc.contains(QStringLiteral("ORA-00942"))) << g_strErrDesc.toStdString();
    // Renamed back so later tests can connect.
    sql("alter table marc_data_away rename to marc_data");
}

TEST_F(LibDb, FailedConnectKeepsPreviousConnection) {
    const QString good = g_strDbName;
    // The name is handed over as a libpq connection string; connect_timeout keeps the failing
    // attempt short.
    g_strDbName = QStringLiteral("host=/nonexistent/socket port=1 dbname=x connect_timeout=2");
    EXPECT_EQ(LIB_DB_Connect(), -1);
    EXPECT_EQ(g_lngErrCode, 1001);
    EXPECT_EQ(g_strErrFunc, QStringLiteral("LIB_DB_Connect"));
    EXPECT_FALSE(g_strErrDesc.isEmpty());
    EXPECT_EQ(boxes->beeps(), 1);
    g_strDbName = good;
    // The failed attempt left the earlier connection in use, so this select succeeds.
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select 1"), g_varResult), 0);
}

TEST_F(LibDb, EmptyConnectionSettingsFailTheConnect) {
    g_strDbName.clear();
    EXPECT_EQ(LIB_DB_Connect(), -1);
    EXPECT_EQ(g_lngErrCode, 1001);
    // Empty settings map to 12154 without any connection attempt to a server.
    EXPECT_EQ(g_lngErrNo, 12154);
    EXPECT_EQ(g_strErrFunc, QStringLiteral("LIB_DB_Connect"));
}

TEST_F(LibDb, BadLoginGives1017) {
    // An unknown role makes the login fail, mapped to 1017.
    g_strDbUser = QStringLiteral("no_such_worker_role");
    EXPECT_EQ(LIB_DB_Connect(), -1);
    EXPECT_EQ(g_lngErrCode, 1001);
    EXPECT_EQ(g_lngErrNo, 1017);
}
