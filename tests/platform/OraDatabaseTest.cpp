// The Oracle-style object model over libpq: SQL rewriting, error texts and
// numbers from real server errors, savepoints, commits, field descriptions.
#include <libpq-fe.h>

#include "OraDatabase.h"
#include "testsupport.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <new>

namespace {

// A second desk: a connection of its own that can hold locks.
class OtherSession {
public:
    explicit OtherSession(const QString& connInfo) : m_conn(PQconnectdb(connInfo.toUtf8().constData())) {
        EXPECT_EQ(PQstatus(m_conn), CONNECTION_OK) << PQerrorMessage(m_conn);
    }
    ~OtherSession() { PQfinish(m_conn); }
    void exec(const char* sql) {
        PGresult* r = PQexec(m_conn, sql);
        const ExecStatusType st = PQresultStatus(r);
        EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) << sql << ": " << PQresultErrorMessage(r);
        PQclear(r);
    }

private:
    PGconn* m_conn;
};

}  // namespace

// --- Rewriting, no server needed ---------------------------------------------

struct RewriteCase {
    const char* in;
    const char* out;
};

class EmptyLiteralRewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(EmptyLiteralRewrite, EmptyTextBecomesNullExceptInConcatenation) {
    EXPECT_EQ(OraEmptyLiteralsToNull(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyLiteralRewrite,
    ::testing::Values(
        RewriteCase{"select 1 from t where a = ''", "select 1 from t where a = NULL"},
        RewriteCase{"insert into t values ('', 'x', '')", "insert into t values (NULL, 'x', NULL)"},
        RewriteCase{"update t set a='' where b=''", "update t set a=NULL where b=NULL"},
        // A doubled quote inside a literal is no empty literal.
        RewriteCase{"select 'it''s' from dual", "select 'it''s' from dual"},
        RewriteCase{"select '''' from dual", "select '''' from dual"},
        RewriteCase{"select 'a''' || '' from dual", "select 'a''' || '' from dual"},
        // Operands of || stay empty texts (Oracle's concatenation ignores NULL).
        RewriteCase{"select 'a' || '' || 'b' from dual", "select 'a' || '' || 'b' from dual"},
        RewriteCase{"select ''||x from t", "select ''||x from t"},
        RewriteCase{"select x||'' from t", "select x||'' from t"},
        // Comments, quoted identifiers, prefixed and dollar-quoted literals untouched.
        RewriteCase{"select 1 -- a = ''\n from t", "select 1 -- a = ''\n from t"},
        RewriteCase{"select /* '' */ 1", "select /* '' */ 1"},
        RewriteCase{"select \"''\" from t", "select \"''\" from t"},
        RewriteCase{"select E'' , $$''$$", "select E'' , $$''$$"},
        RewriteCase{"select nvl(a, '')::text from t", "select nvl(a, NULL)::text from t"},
        RewriteCase{"CALL p('', 1, '')", "CALL p(NULL, 1, NULL)"},
        RewriteCase{"select 'x' from t", "select 'x' from t"}));

struct CallCase {
    const char* in;
    const char* out;
    bool isCall;
};

class CallTranslation : public ::testing::TestWithParam<CallCase> {};

TEST_P(CallTranslation, BeginEndBlockRunsAsCall) {
    OraDatabase db;
    bool isCall = false;
    EXPECT_EQ(db.TranslateSql(QString::fromUtf8(GetParam().in), &isCall), QString::fromUtf8(GetParam().out));
    EXPECT_EQ(isCall, GetParam().isCall);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallTranslation,
    ::testing::Values(
        CallCase{"Begin xt_log_detl('1','A'); end;", "CALL xt_log_detl('1','A')", true},
        CallCase{"begin P(1, 'a;b'); END", "CALL P(1, 'a;b')", true},
        CallCase{"  BEGIN\n  p(''); end;  ", "CALL p(NULL)", true},
        CallCase{"Begin p; end;", "CALL p()", true},
        CallCase{"begin p(1); q(2); end;", "begin p(1); q(2); end;", false},
        CallCase{"select 1 from dual", "select 1 from dual", false}));

TEST(OraCallParameters, OutputParameterGoesInAsTypedNull) {
    OraDatabase db;
    db.AddParameter(QStringLiteral("SVRDATE"), QString(), kOraParamOutput, kOraTypeVarchar2);
    EXPECT_EQ(db.TranslateSql(QStringLiteral("Begin SYS_GetServerDate(:SVRDATE); end;")),
              QStringLiteral("CALL SYS_GetServerDate(CAST(NULL AS varchar))"));
    // A cast is not a placeholder.
    EXPECT_EQ(db.TranslateSql(QStringLiteral("Begin p(1::int, :svrdate); end;")),
              QStringLiteral("CALL p(1::int, CAST(NULL AS varchar))"));
    db.AddParameter(QStringLiteral("IN1"), QStringLiteral("O'B"), kOraParamInput, kOraTypeVarchar2);
    EXPECT_EQ(db.TranslateSql(QStringLiteral("Begin p(:IN1); end;")), QStringLiteral("CALL p(CAST('O''B' AS varchar))"));
}

TEST(OraErrorNumberText, FiveCharactersAfterFirstOra) {
    EXPECT_EQ(OraErrorNumber(QStringLiteral("ORA-00001: unique constraint (A.B) violated")), 1);
    EXPECT_EQ(OraErrorNumber(QStringLiteral("x ORA-02292: integrity ORA-00001")), 2292);
    EXPECT_EQ(OraErrorNumber(QStringLiteral("ORA-00054: resource busy")), 54);
    EXPECT_EQ(OraErrorNumber(QStringLiteral("no oracle number here")), -1);
    EXPECT_EQ(OraErrorNumber(QString()), -1);
}

// --- Against the server ----------------------------------------------------

class OraServer : public DatabaseSuite {
protected:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(),
                "create table ora_parent (id varchar(10) constraint pk_ora_parent primary key, "
                "  name varchar(5) not null, qty numeric constraint ck_ora_qty check (qty >= 0));"
                "create table ora_child (id varchar(10) constraint fk_ora_child_ref_parent references ora_parent(id));"
                "create table ora_deferred (id varchar(10) constraint fk_ora_deferred_ref_parent "
                "  references ora_parent(id) deferrable initially deferred);"
                "create table ora_rows (n int);"
                "insert into ora_parent values ('P1', 'a', 1), ('P2', 'b', 2);"
                "insert into ora_child values ('P1');");
    }
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_TRUE(db.Open(dbConnInfo(), QString(), QString())) << db.LastServerErrText().toStdString();
        sql("delete from ora_rows");
    }
    OraDatabase db;
};

struct ServerErrorCase {
    const char* name;
    const char* sql;
    long number;
    const char* textPart;  // must occur in the Oracle-form text
};

class OraServerErrors : public OraServer, public ::testing::WithParamInterface<ServerErrorCase> {};

TEST_P(OraServerErrors, MappedToOracleNumberAndText) {
    const ServerErrorCase& c = GetParam();
    EXPECT_FALSE(db.ExecuteSQL(QString::fromUtf8(c.sql)));
    EXPECT_EQ(db.LastServerErrNo(), c.number) << db.LastServerErrText().toStdString();
    EXPECT_EQ(OraErrorNumber(db.LastServerErrText()), c.number);
    EXPECT_TRUE(db.LastServerErrText().startsWith(QStringLiteral("ORA-%1: ").arg(c.number, 5, 10, QLatin1Char('0'))))
        << db.LastServerErrText().toStdString();
    EXPECT_TRUE(db.LastServerErrText().contains(QString::fromUtf8(c.textPart))) << db.LastServerErrText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OraServerErrors,
    ::testing::Values(
        ServerErrorCase{"Unique", "insert into ora_parent values ('P1', 'x', 0)", 1,
                        "unique constraint (PUBLIC.PK_ORA_PARENT) violated"},
        ServerErrorCase{"ParentMissing", "insert into ora_child values ('NOPE')", 2291,
                        "integrity constraint (PUBLIC.FK_ORA_CHILD_REF_PARENT) violated - parent key not found"},
        ServerErrorCase{"ChildRows", "delete from ora_parent where id = 'P1'", 2292,
                        "integrity constraint (PUBLIC.FK_ORA_CHILD_REF_PARENT) violated - child record found"},
        ServerErrorCase{"NotNull", "insert into ora_parent (id) values ('P9')", 1400,
                        "cannot insert NULL into (PUBLIC.ORA_PARENT.NAME)"},
        // An empty text is NULL: it breaks a NOT NULL column as in Oracle.
        ServerErrorCase{"EmptyTextIsNull", "insert into ora_parent values ('P8', '', 0)", 1400, "NAME"},
        ServerErrorCase{"Check", "update ora_parent set qty = -1 where id = 'P2'", 2290,
                        "check constraint (PUBLIC.CK_ORA_QTY) violated"},
        ServerErrorCase{"TooLong", "update ora_parent set name = 'abcdefgh' where id = 'P2'", 12899, "too long"},
        ServerErrorCase{"InvalidNumber", "update ora_parent set qty = 'x1' where id = 'P2'", 1722, "invalid number"},
        ServerErrorCase{"UnknownTable", "delete from no_such_table", 942, "table or view does not exist"},
        ServerErrorCase{"UnknownColumn", "update ora_parent set no_such_col = 1", 904, "invalid identifier"},
        ServerErrorCase{"TwoStatements", "delete from ora_rows; delete from ora_rows", 20000, "multiple commands"},
        ServerErrorCase{"Syntax", "delete ora_rows where", 20000, "syntax error"}),
    [](const ::testing::TestParamInfo<ServerErrorCase>& i) { return std::string(i.param.name); });

TEST_F(OraServer, SessionSetUpAsTheClientExpects) {
    auto d = db.CreateDynaset(QStringLiteral(
        "select current_setting('search_path'), current_setting('client_encoding'), "
        "current_setting('standard_conforming_strings'), current_setting('lock_timeout')"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value(0, 0), QStringLiteral("\"$user\", public, oracle"));
    EXPECT_EQ(d->Value(0, 1), QStringLiteral("UTF8"));
    EXPECT_EQ(d->Value(0, 2), QStringLiteral("on"));
    EXPECT_EQ(d->Value(0, 3), QStringLiteral("30s"));
}

TEST_F(OraServer, LockTimeoutChosenByConnectionStringIsKept) {
    OraDatabase other;
    ASSERT_TRUE(other.Open(dbConnInfo() + QStringLiteral(" options='-c lock_timeout=5s'"), QString(), QString()));
    auto d = other.CreateDynaset(QStringLiteral("select current_setting('lock_timeout')"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value(0, 0), QStringLiteral("5s"));
}

TEST_F(OraServer, FieldsUpperCasedWithTypeCodesAndDeclaredSizes) {
    auto d = db.CreateDynaset(QStringLiteral(
        "select id, name as Short_Name, qty, 1::int2 as i2, 2::int4 as i4, 3::int8 as i8, 1.5::float8 as f8, "
        "1.5::float4 as f4, 'x'::text as t, 'y'::char(3) as c3, current_date as d, true as b, "
        "'v'::varchar2(30) as v2, 2.5::numeric(8,2) as n82 from ora_parent order by id"));
    ASSERT_TRUE(d) << db.LastServerErrText().toStdString();
    struct Expect { const char* name; int type; int size; };
    const Expect e[] = {{"ID", 10, 10}, {"SHORT_NAME", 10, 5}, {"QTY", 7, 0}, {"I2", 3, 0}, {"I4", 3, 0},
                        {"I8", 4, 0}, {"F8", 7, 0}, {"F4", 7, 0}, {"T", 10, 0}, {"C3", 10, 3},
                        {"D", 0, 0}, {"B", 0, 0}, {"V2", 10, 30}, {"N82", 7, 8}};
    ASSERT_EQ(d->FieldCount(), static_cast<int>(std::size(e)));
    for (int i = 0; i < d->FieldCount(); ++i) {
        SCOPED_TRACE(e[i].name);
        EXPECT_EQ(d->Field(i).Name, QString::fromLatin1(e[i].name));
        EXPECT_EQ(d->Field(i).Type, e[i].type);
        EXPECT_EQ(d->Field(i).Size, e[i].size);
    }
    EXPECT_EQ(d->RecordCount(), 2);
    EXPECT_EQ(d->Value(1, 0), QStringLiteral("P2"));
}

TEST_F(OraServer, EmptyTextReachesTheServerAsNull) {
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows (n) select count(*) from dual where '' is null")));
    auto d = db.CreateDynaset(QStringLiteral("select n, 'a' || '' || 'b' from ora_rows"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value(0, 0), QStringLiteral("1"));
    EXPECT_EQ(d->Value(0, 1), QStringLiteral("ab"));
}

TEST_F(OraServer, FailedStatementInsideTransactionUndoesOnlyItself) {
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (1)")));
    EXPECT_FALSE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values ('not a number')")));
    EXPECT_EQ(db.LastServerErrNo(), kOraInvalidNumber);
    EXPECT_FALSE(db.CreateDynaset(QStringLiteral("select * from no_such_table")));
    EXPECT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (2)")));
    EXPECT_TRUE(db.InTransaction());
    ASSERT_TRUE(db.CommitTrans()) << db.LastServerErrText().toStdString();
    EXPECT_EQ(rows("select n from ora_rows order by n"), QStringList({"1", "2"}));
}

// Every exchange with the server is counted, and watched texts are what
// went: a statement inside a transaction goes with its savepoint and its
// release, selects sent together go as one exchange, and nothing is
// recorded once the watch ends.
TEST_F(OraServer, StatementsSentAreCountedAndWatched) {
    QStringList sent;
    const quint64 start = db.StatementsSent();
    db.WatchStatements(&sent);
    EXPECT_TRUE(db.CreateDynaset(QStringLiteral("select n from ora_rows where n = ''")));
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (7)")));
    ASSERT_TRUE(db.CommitTrans());
    EXPECT_EQ(db.CreateDynasets({QStringLiteral("select 1"), QStringLiteral("select 2")}).size(), 2u);
    db.WatchStatements(nullptr);
    EXPECT_TRUE(db.CreateDynaset(QStringLiteral("select 3")));
    ASSERT_EQ(sent.size(), 7) << sent.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sent.at(0), QStringLiteral("select n from ora_rows where n = NULL"));
    EXPECT_EQ(sent.mid(2, 4), (QStringList{QStringLiteral("savepoint quorin_stmt"),
                                           QStringLiteral("insert into ora_rows values (7)"),
                                           QStringLiteral("release savepoint quorin_stmt"), QStringLiteral("commit")}));
    EXPECT_TRUE(sent.at(6).contains(QStringLiteral("select 1")) && sent.at(6).contains(QStringLiteral("select 2")))
        << sent.at(6).toStdString();
    EXPECT_EQ(db.StatementsSent() - start, 8u);
}

TEST_F(OraServer, RollbackUndoesTheTransaction) {
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (1)")));
    EXPECT_TRUE(db.Rollback());
    EXPECT_EQ(sql("select count(*) from ora_rows"), "0");
}

TEST_F(OraServer, CommitRefusedByDeferredConstraintIsReported) {
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (7)")));
    EXPECT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_deferred values ('NOPE')")));
    EXPECT_FALSE(db.CommitTrans());
    EXPECT_EQ(db.LastServerErrNo(), kOraParentKeyNotFound) << db.LastServerErrText().toStdString();
    EXPECT_TRUE(db.LastServerErrText().contains(QStringLiteral("FK_ORA_DEFERRED_REF_PARENT")));
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(sql("select count(*) from ora_rows"), "0");
}

TEST_F(OraServer, RowLockedByAnotherSessionFailsWithBusyNumber) {
    OtherSession other(dbConnInfo());
    other.exec("begin");
    other.exec("select * from ora_parent where id = 'P2' for update");
    // NOWAIT: at once.
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_FALSE(db.CreateDynaset(QStringLiteral("select * from ora_parent where id = 'P2' for update nowait")));
    EXPECT_EQ(db.LastServerErrNo(), kOraResourceBusy);
    // Waiting: bounded by the lock timeout, then the same number.
    EXPECT_TRUE(db.ExecuteSQL(QStringLiteral("set lock_timeout = '200ms'")));
    EXPECT_FALSE(db.CreateDynaset(QStringLiteral("select * from ora_parent where id = 'P2' for update")));
    EXPECT_EQ(db.LastServerErrNo(), kOraResourceBusy);
    // The transaction is still usable after both failures.
    EXPECT_TRUE(db.CreateDynaset(QStringLiteral("select * from ora_parent where id = 'P1' for update nowait")));
    EXPECT_TRUE(db.CommitTrans());
    other.exec("rollback");
}

TEST_F(OraServer, LostConnectionThenNotConnected) {
    sql(QStringLiteral("select pg_terminate_backend(%1)").arg(db.BackendPid()));
    EXPECT_FALSE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (1)")));
    EXPECT_EQ(db.LastServerErrNo(), kOraEndOfFileOnChannel) << db.LastServerErrText().toStdString();
    EXPECT_FALSE(db.CreateDynaset(QStringLiteral("select 1")));
    EXPECT_EQ(db.LastServerErrNo(), kOraNotConnected);
    EXPECT_FALSE(db.CommitTrans());
    EXPECT_EQ(db.LastServerErrNo(), kOraNotConnected);
}

TEST_F(OraServer, BadLoginAndUnreachableServer) {
    OraDatabase other;
    EXPECT_FALSE(other.Open(dbConnInfo(), QStringLiteral("no_such_role"), QString()));
    EXPECT_EQ(other.LastServerErrNo(), kOraBadLogin) << other.LastServerErrText().toStdString();
    EXPECT_FALSE(other.Open(QStringLiteral("host=/nonexistent/socket port=1 dbname=x connect_timeout=2"), QString(), QString()));
    EXPECT_EQ(other.LastServerErrNo(), kOraCannotConnect);
    EXPECT_FALSE(other.IsOpen());
    EXPECT_FALSE(other.ExecuteSQL(QStringLiteral("select 1")));
    EXPECT_EQ(other.LastServerErrNo(), kOraNotConnected);
}

TEST_F(OraServer, CallHandsOutputParametersBack) {
    sql("create or replace procedure ora_out(inout a varchar, b int) language plpgsql as $$ "
        "begin a := 'got ' || b; end $$");
    db.AddParameter(QStringLiteral("A"), QString(), kOraParamOutput, kOraTypeVarchar2);
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("Begin ora_out(:A, 5); end;"))) << db.LastServerErrText().toStdString();
    EXPECT_EQ(db.ParameterValue(QStringLiteral("a")).toString(), QStringLiteral("got 5"));
    db.RemoveParameter(QStringLiteral("A"));
    EXPECT_FALSE(db.ParameterValue(QStringLiteral("A")).isValid());
}

TEST_F(OraServer, NulCharacterInStatementIsRefused) {
    QString text = QStringLiteral("insert into ora_rows values (1) -- ");
    text += QChar(0);
    EXPECT_FALSE(db.ExecuteSQL(text));
    EXPECT_EQ(sql("select count(*) from ora_rows"), "0");
}

// Several selects in one exchange: their rows in order, each prepared once
// per connection and run on its plan when it comes again; the first failure
// is the error and nothing is handed over; inside a transaction they run one
// by one with the savepoint of each.
TEST_F(OraServer, SelectsSentTogether) {
    const auto prepared = [this] {
        auto d = db.CreateDynaset(QStringLiteral("select count(*) from pg_prepared_statements"));
        return d ? d->Value(0, 0).toInt() : -1;
    };
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (1), (2)")));
    const QStringList selects{QStringLiteral("select id, name from ora_parent order by id -- the parents"),
                              QStringLiteral("select n from ora_rows where n > 1"),
                              QStringLiteral("select count(*) from ora_rows where '' is null")};
    for (int round = 0; round < 2; ++round) {
        auto sets = db.CreateDynasets(selects);
        ASSERT_EQ(sets.size(), 3u) << db.LastServerErrText().toStdString();
        EXPECT_EQ(sets[0]->RecordCount(), 2);
        EXPECT_EQ(sets[0]->Value(1, 1), QStringLiteral("b"));
        EXPECT_EQ(sets[0]->Field(1).Name, QStringLiteral("NAME"));
        EXPECT_EQ(sets[1]->RecordCount(), 1);
        EXPECT_EQ(sets[1]->Value(0, 0), QStringLiteral("2"));
        EXPECT_EQ(sets[2]->Value(0, 0), QStringLiteral("2"));  // the empty literal is NULL
        EXPECT_EQ(prepared(), 3);  // the second round runs on the same plans
    }
    // A select that fails: its error, nothing handed over, the next exchange
    // works.
    auto none = db.CreateDynasets({selects[0], QStringLiteral("select * from no_such_table"), selects[1]});
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(db.LastServerErrText().contains(QStringLiteral("no_such_table"))) << db.LastServerErrText().toStdString();
    EXPECT_EQ(db.CreateDynasets(selects).size(), 3u);
    // The prepared selects stay bounded however many lists are searched.
    for (int k = 0; k < 100; ++k) ASSERT_EQ(db.CreateDynasets({QStringLiteral("select %1 from dual").arg(k)}).size(), 1u);
    EXPECT_LE(prepared(), 70);
    // The session's prepared selects gone, or a table changed under one:
    // prepared afresh.
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("deallocate all")));
    EXPECT_EQ(db.CreateDynasets(selects).size(), 3u) << db.LastServerErrText().toStdString();
    const QStringList whole{QStringLiteral("select * from ora_rows order by n")};
    ASSERT_EQ(db.CreateDynasets(whole).size(), 1u);
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("alter table ora_rows add column m int")));
    auto changed = db.CreateDynasets(whole);
    ASSERT_EQ(changed.size(), 1u) << db.LastServerErrText().toStdString();
    EXPECT_EQ(changed[0]->FieldCount(), 2);
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("alter table ora_rows drop column m")));
    // A new connection starts afresh.
    db.Close();
    ASSERT_TRUE(db.Open(dbConnInfo(), QString(), QString()));
    EXPECT_EQ(db.CreateDynasets(selects).size(), 3u) << db.LastServerErrText().toStdString();
    // Inside a transaction: a failure undoes itself alone.
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (3)")));
    EXPECT_TRUE(db.CreateDynasets({selects[1], QStringLiteral("select * from no_such_table")}).empty());
    auto inside = db.CreateDynasets({selects[1]});
    ASSERT_EQ(inside.size(), 1u) << db.LastServerErrText().toStdString();
    EXPECT_EQ(inside[0]->RecordCount(), 2);
    ASSERT_TRUE(db.CommitTrans());
    // A lost server: the connection's error, as a lone select reports it.
    sql(QStringLiteral("select pg_terminate_backend(%1)").arg(db.BackendPid()));
    EXPECT_TRUE(db.CreateDynasets(selects).empty());
    EXPECT_EQ(db.LastServerErrNo(), kOraEndOfFileOnChannel) << db.LastServerErrText().toStdString();
}

// Rows handed over as they arrive: each select's rows to the taker in order,
// its dynaset keeping only the fields; a plan the server no longer has sends
// the selects again and the taker starts afresh; a select failing part way
// hands over nothing usable and the connection goes on; a taker that cannot
// take a row (out of memory) gets its failure back with the connection free;
// a field of a type not met before (a domain) gets its type all the same.
TEST_F(OraServer, RowsHandedOverAsTheyArrive) {
    struct Taker : OraRowSink {
        QVector<QStringList> rows[2];
        QVector<int> types[2];
        int restarts = 0;
        int failAt = -1;  // throw on that row of select 0
        void Restart() override {
            ++restarts;
            rows[0].clear();
            rows[1].clear();
        }
        void Row(int select, const OraDynaset& row) override {
            ASSERT_EQ(row.RecordCount(), 1);
            if (select == 0 && rows[0].size() == failAt) throw std::bad_alloc();
            QStringList values;
            for (int i = 0; i < row.FieldCount(); ++i)
                values << (row.IsNull(0, i) ? QStringLiteral("<null>") : row.Value(0, i));
            rows[select] << values;
            types[select].clear();
            for (const OraField& f : row.Fields()) types[select] << f.Type;
        }
    };
    const QStringList selects{QStringLiteral("select g, 'v' || g as v, case when g % 3 = 0 then null else g end as m"
                                             " from generate_series(1, 5000) g order by g"),
                              QStringLiteral("select n from ora_rows")};
    Taker taker;
    auto sets = db.CreateDynasets(selects, &taker);
    ASSERT_EQ(sets.size(), 2u) << db.LastServerErrText().toStdString();
    EXPECT_EQ(sets[0]->RecordCount(), 0);
    EXPECT_EQ(sets[0]->FieldCount(), 3);
    EXPECT_EQ(sets[0]->Field(1).Name, QStringLiteral("V"));
    EXPECT_EQ(sets[1]->FieldCount(), 1);
    ASSERT_EQ(taker.rows[0].size(), 5000);
    EXPECT_TRUE(taker.rows[1].isEmpty());
    EXPECT_EQ(taker.rows[0][0], (QStringList{QStringLiteral("1"), QStringLiteral("v1"), QStringLiteral("1")}));
    EXPECT_EQ(taker.rows[0][2][2], QStringLiteral("<null>"));
    EXPECT_EQ(taker.rows[0][4999][1], QStringLiteral("v5000"));
    EXPECT_EQ(taker.types[0], (QVector<int>{kOraTypeInteger, kOraTypeText, kOraTypeInteger}));

    // The table changed under the kept plan: sent again, taken afresh.
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (7), (8)")));
    Taker again;
    ASSERT_EQ(db.CreateDynasets({QStringLiteral("select * from ora_rows order by n")}, &again).size(), 1u);
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("alter table ora_rows add column m int")));
    auto changed = db.CreateDynasets({QStringLiteral("select * from ora_rows order by n")}, &again);
    ASSERT_EQ(changed.size(), 1u) << db.LastServerErrText().toStdString();
    EXPECT_GE(again.restarts, 2);
    ASSERT_EQ(again.rows[0].size(), 2);
    EXPECT_EQ(again.rows[0][1], (QStringList{QStringLiteral("8"), QStringLiteral("<null>")}));
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("alter table ora_rows drop column m")));

    // Failing part way, after rows were handed over: nothing, its error, and
    // the next exchange works.
    Taker failing;
    EXPECT_TRUE(db.CreateDynasets({QStringLiteral("select 1 / (g - 3000) from generate_series(1, 5000) g")}, &failing)
                    .empty());
    EXPECT_TRUE(db.LastServerErrText().contains(QStringLiteral("division by zero"))) << db.LastServerErrText().toStdString();
    Taker after;
    ASSERT_EQ(db.CreateDynasets(selects, &after).size(), 2u) << db.LastServerErrText().toStdString();
    EXPECT_EQ(after.rows[0].size(), 5000);

    // A taker out of memory: its failure, the answer taken in to its end.
    Taker full;
    full.failAt = 100;
    EXPECT_THROW(db.CreateDynasets(selects, &full), std::bad_alloc);
    EXPECT_EQ(full.rows[0].size(), 100);
    auto next = db.CreateDynaset(QStringLiteral("select count(*) from ora_rows"));
    ASSERT_TRUE(next) << db.LastServerErrText().toStdString();
    EXPECT_EQ(next->Value(0, 0), QStringLiteral("2"));

    // Domains the connection has not met yet: asked of the server after the
    // answer, each row then handed over with its field's type.
    sql("create domain ora_code as varchar(8); create domain ora_amount as numeric(8,2)");
    Taker domains;
    ASSERT_EQ(db.CreateDynasets({QStringLiteral("select 'C' || g::text::ora_code as code, (g * 1.5)::ora_amount as amount"
                                                " from generate_series(1, 3) g order by g")},
                                &domains)
                  .size(),
              1u)
        << db.LastServerErrText().toStdString();
    ASSERT_EQ(domains.rows[0].size(), 3);
    EXPECT_EQ(domains.rows[0][2], (QStringList{QStringLiteral("C3"), QStringLiteral("4.50")}));
    EXPECT_EQ(domains.types[0], (QVector<int>{kOraTypeText, kOraTypeDouble}));
    sql("drop domain ora_code cascade; drop domain ora_amount cascade");
}

// Selects sent together get their first rows while the server is still
// making the last ones (a server that first set every row aside would never
// send one here: its last row waits for a lock that the taker lets go on the
// first row it gets). Selects prepared in the exchange and those prepared
// before alike.
TEST_F(OraServer, SelectsSentTogetherSendTheirRowsAsTheServerMakesThem) {
    struct Releaser : OraRowSink {
        OtherSession* holder = nullptr;
        int rows = 0;
        void Restart() override { rows = 0; }
        void Row(int, const OraDynaset&) override {
            if (rows++ == 0 && holder) holder->exec("select pg_advisory_unlock(72072)");
        }
    };
    // A server holding every row back fails at the bound instead of hanging.
    const int bound = LongWaitMs();
    db.SetCallBound(bound);
    const QStringList selects{QStringLiteral("select 1 as one"),
                              QStringLiteral("select g, case when g = 20000 then pg_advisory_xact_lock_shared(72072)::text end"
                                             " from generate_series(1, 20000) g")};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "prepared in the exchange" : "prepared before");
        OtherSession holder(dbConnInfo());
        holder.exec("select pg_advisory_lock(72072)");
        Releaser taker;
        taker.holder = &holder;
        auto sets = db.CreateDynasets(selects, &taker);
        ASSERT_EQ(sets.size(), 2u) << db.LastServerErrText().toStdString();
        EXPECT_EQ(taker.rows, 20001);
    }

    // The server lost while the rows come: the lost connection's error, not
    // a wait to the bound.
    struct Killer : OraRowSink {
        OtherSession* other = nullptr;
        QByteArray kill;
        int rows = 0;
        void Restart() override {}
        void Row(int, const OraDynaset&) override {
            if (rows++ == 0) other->exec(kill.constData());
        }
    };
    OtherSession other(dbConnInfo());
    Killer killer;
    killer.other = &other;
    killer.kill = "select pg_terminate_backend(" + QByteArray::number(db.BackendPid()) + ")";
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(db.CreateDynasets({selects[0], QStringLiteral("select g from generate_series(1, 200000) g")}, &killer)
                    .empty());
    EXPECT_LT(waited.elapsed(), bound) << "waited for the bound";
    EXPECT_EQ(db.LastServerErrNo(), kOraEndOfFileOnChannel) << db.LastServerErrText().toStdString();
    EXPECT_GE(killer.rows, 1);
    db.SetCallBound(0);
}

// A select sent ahead: the statements in between run as usual, and the
// select of the same text then gets the rows of the moment it was sent.
TEST_F(OraServer, SelectSentAheadGivesItsRowsWhenAskedFor) {
    const QString count = QStringLiteral("select count(*) from ora_rows");
    ASSERT_TRUE(db.SendAhead(count));
    EXPECT_FALSE(db.SendAhead(QStringLiteral("select 2"))) << "one select ahead at a time";
    EXPECT_FALSE(db.InTransaction());
    // Another select and a write in between: their own answers.
    auto between = db.CreateDynaset(QStringLiteral("select id from ora_parent order by id"));
    ASSERT_TRUE(between) << db.LastServerErrText().toStdString();
    EXPECT_EQ(between->RecordCount(), 2);
    EXPECT_EQ(between->Value(1, 0), QStringLiteral("P2"));
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (1)")));
    auto ahead = db.CreateDynaset(count);
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead->Value(0, 0), QStringLiteral("0")) << "the rows of the moment it was sent";
    EXPECT_EQ(ahead->Field(0).Name, QStringLiteral("COUNT"));
    // Taken once: the same text asked again runs again.
    auto again = db.CreateDynaset(count);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Value(0, 0), QStringLiteral("1"));

    // Not taken by another text; a transaction drops it.
    ASSERT_TRUE(db.SendAhead(count));
    auto other = db.CreateDynaset(QStringLiteral("select 7"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Value(0, 0), QStringLiteral("7"));
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_FALSE(db.SendAhead(count)) << "nothing is sent ahead inside a transaction";
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (2)")));
    auto inside = db.CreateDynaset(count);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->Value(0, 0), QStringLiteral("2"));
    ASSERT_TRUE(db.Rollback());

    // Neither calls nor texts with parameters go ahead.
    EXPECT_FALSE(db.SendAhead(QStringLiteral("Begin ora_none(1); end;")));
    db.AddParameter(QStringLiteral("A"), QStringLiteral("x"), kOraParamInput, kOraTypeVarchar2);
    EXPECT_FALSE(db.SendAhead(QStringLiteral("select :A from dual")));
    db.RemoveParameter(QStringLiteral("A"));
}

// A select that fails ahead reports its error when asked for, as it would
// have run then; a connection lost meanwhile is reported by the next call.
TEST_F(OraServer, SelectSentAheadThatFailsOrLosesTheServer) {
    ASSERT_TRUE(db.SendAhead(QStringLiteral("select * from ora_missing")));
    EXPECT_FALSE(db.CreateDynaset(QStringLiteral("select * from ora_missing")));
    EXPECT_EQ(db.LastServerErrNo(), kOraUnknownTable) << db.LastServerErrText().toStdString();
    auto fine = db.CreateDynaset(QStringLiteral("select 1"));
    ASSERT_TRUE(fine) << "the connection goes on";

    // The server says nothing within the bound: the connection counts as
    // lost. (Its statement would answer only long after the bound, however
    // slow the machine; its session is ended afterwards.)
    const int sleeping = db.BackendPid();
    const int sleepMs = LongWaitMs();
    ASSERT_TRUE(db.SendAhead(QStringLiteral("select pg_sleep(%1)").arg(sleepMs / 1000)));
    db.SetCallBound(300);
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(db.CreateDynaset(QStringLiteral("select 1")));
    EXPECT_LT(waited.elapsed(), sleepMs) << "waited for the server's answer";
    EXPECT_EQ(db.LastServerErrNo(), kOraEndOfFileOnChannel) << db.LastServerErrText().toStdString();
    db.SetCallBound(0);
    sql(QStringLiteral("select pg_terminate_backend(%1)").arg(sleeping));

    ASSERT_TRUE(db.Open(dbConnInfo(), QString(), QString()));
    ASSERT_TRUE(db.SendAhead(QStringLiteral("select 1")));
    sql(QStringLiteral("select pg_terminate_backend(%1)").arg(db.BackendPid()));
    EXPECT_FALSE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (1)")));
    EXPECT_TRUE(db.LastServerErrNo() == kOraEndOfFileOnChannel || db.LastServerErrNo() == kOraNotConnected)
        << db.LastServerErrText().toStdString();
    // A new connection starts without it.
    ASSERT_TRUE(db.Open(dbConnInfo(), QString(), QString()));
    auto fresh = db.CreateDynaset(QStringLiteral("select 1"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Value(0, 0), QStringLiteral("1"));
}

// A bound select run again with other values: the rows CreateDynaset gives,
// on one plan the server keeps, prepared afresh when the server lost it or a
// table changed under it.
TEST_F(OraServer, BoundSelectKeepsItsPlan) {
    const auto prepared = [this] {
        auto d = db.CreateDynaset(QStringLiteral("select count(*) from pg_prepared_statements"));
        return d ? d->Value(0, 0).toInt() : -1;
    };
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (1), (2), (3)")));
    const QString select = QStringLiteral(
        "select k.i, r.* from unnest(CAST($1 AS int[])) with ordinality k(n, i) join ora_rows r on r.n = k.n "
        "where CAST($2 AS varchar) is null or k.i > 0 order by k.i");
    const QStringList keys[] = {{"{3,1}", ""}, {"{2}", "x"}, {"{}", ""}, {"{1,2,3}", ""}};
    const auto rowsOf = [](const std::unique_ptr<OraDynaset>& d) {
        QStringList rows;
        for (int r = 0; d && r < d->RecordCount(); ++r) rows << d->Value(r, 0) + ':' + d->Value(r, 1);
        return rows;
    };
    const int before = prepared();
    for (int round = 0; round < 3; ++round)
        for (const QStringList& values : keys) {
            auto kept = db.CreateDynasetKept(select, values);
            ASSERT_TRUE(kept) << db.LastServerErrText().toStdString();
            EXPECT_EQ(kept->Field(1).Name, QStringLiteral("N"));
            EXPECT_EQ(rowsOf(kept), rowsOf(db.CreateDynaset(select, values))) << values.join('|').toStdString();
        }
    EXPECT_EQ(prepared(), before + 1) << "one plan for all the runs";
    // Values the server refuses: the error, and the plan still serves.
    EXPECT_FALSE(db.CreateDynasetKept(select, {"{x}", ""}));
    EXPECT_TRUE(db.LastServerErrText().contains(QStringLiteral("invalid input syntax")))
        << db.LastServerErrText().toStdString();
    EXPECT_EQ(rowsOf(db.CreateDynasetKept(select, keys[0])), QStringList({"1:3", "2:1"}));
    EXPECT_EQ(prepared(), before + 1);
    // The server's prepared statements gone, or a table changed.
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("deallocate all")));
    EXPECT_EQ(rowsOf(db.CreateDynasetKept(select, keys[1])), QStringList({"1:2"})) << db.LastServerErrText().toStdString();
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("alter table ora_rows add column m int")));
    auto changed = db.CreateDynasetKept(select, keys[1]);
    ASSERT_TRUE(changed) << db.LastServerErrText().toStdString();
    EXPECT_EQ(changed->FieldCount(), 3) << "the new column too";
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("alter table ora_rows drop column m")));
    // A text that does not prepare: its error.
    EXPECT_FALSE(db.CreateDynasetKept(QStringLiteral("select * from ora_missing where n = $1"), {"1"}));
    EXPECT_EQ(db.LastServerErrNo(), kOraUnknownTable) << db.LastServerErrText().toStdString();
    // Inside a transaction it runs as CreateDynaset runs it: a failure undoes
    // itself alone.
    ASSERT_TRUE(db.BeginTrans());
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (4)")));
    EXPECT_FALSE(db.CreateDynasetKept(select, {"{x}", ""}));
    EXPECT_EQ(rowsOf(db.CreateDynasetKept(select, {"{4}", ""})), QStringList({"1:4"}));
    ASSERT_TRUE(db.CommitTrans());
    // A lost server: the connection's error.
    sql(QStringLiteral("select pg_terminate_backend(%1)").arg(db.BackendPid()));
    EXPECT_FALSE(db.CreateDynasetKept(select, keys[0]));
    EXPECT_EQ(db.LastServerErrNo(), kOraEndOfFileOnChannel) << db.LastServerErrText().toStdString();
    // A new connection prepares it again.
    ASSERT_TRUE(db.Open(dbConnInfo(), QString(), QString()));
    EXPECT_EQ(rowsOf(db.CreateDynasetKept(select, keys[1])), QStringList({"1:2"}));
}

// A prepared select the client no longer keeps is gone on the server too:
// one pushed out by newer selects, those an exchange prepared before it
// failed, those replaced when a table changed under them. After every step
// the server holds exactly the selects the client keeps.
TEST_F(OraServer, SelectsTheClientForgetsAreDeallocatedOnTheServer) {
    const auto onServer = [this] {
        QStringList names;
        auto d = db.CreateDynaset(
            QStringLiteral("select name from pg_prepared_statements where name like 'quorin\\_select\\_%' order by 1"));
        for (int r = 0; d && r < d->RecordCount(); ++r) names << d->Value(r, 0);
        return names;
    };
    const auto kept = [this] {
        QStringList names = db.PreparedSelectNames();
        names.sort();
        return names;
    };
    ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("insert into ora_rows values (1), (2)")));
    const QString whole = QStringLiteral("select * from ora_rows order by n");
    const QString bound = QStringLiteral("select * from ora_rows where n = CAST($1 AS int)");
    const struct Step {
        const char* what;
        std::function<void()> run;
    } steps[] = {
        {"more selects than are kept",
         [&] {
             for (int k = 0; k < 70; ++k) ASSERT_EQ(db.CreateDynasets({QStringLiteral("select %1 from dual").arg(k)}).size(), 1u);
             ASSERT_TRUE(db.CreateDynasetKept(bound, {"1"}));
             ASSERT_EQ(db.CreateDynasets({whole}).size(), 1u);
         }},
        {"a select that does not prepare after one that did",
         [&] {
             EXPECT_TRUE(db.CreateDynasets({QStringLiteral("select 'a' from dual"), QStringLiteral("select * from no_such_table"),
                                            QStringLiteral("select 'b' from dual")})
                             .empty());
         }},
        {"a select that fails as it runs after others prepared",
         [&] {
             EXPECT_TRUE(db.CreateDynasets({QStringLiteral("select 'c' from dual"),
                                            QStringLiteral("select 1 / (n - n) from ora_rows")})
                             .empty());
             EXPECT_TRUE(db.LastServerErrText().contains(QStringLiteral("division by zero")))
                 << db.LastServerErrText().toStdString();
         }},
        {"a table changed under the selects sent together",
         [&] {
             ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("alter table ora_rows add column m int")));
             auto sets = db.CreateDynasets({whole});
             ASSERT_EQ(sets.size(), 1u) << db.LastServerErrText().toStdString();
             EXPECT_EQ(sets[0]->FieldCount(), 2);
         }},
        {"a table changed under a kept select",
         [&] {
             ASSERT_TRUE(db.ExecuteSQL(QStringLiteral("alter table ora_rows drop column m")));
             auto set = db.CreateDynasetKept(bound, {"2"});
             ASSERT_TRUE(set) << db.LastServerErrText().toStdString();
             EXPECT_EQ(set->FieldCount(), 1);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(onServer(), kept());
        EXPECT_LE(kept().size(), 64);
    }
    // What is kept still runs.
    auto again = db.CreateDynasets({whole});
    ASSERT_EQ(again.size(), 1u) << db.LastServerErrText().toStdString();
    EXPECT_EQ(again[0]->RecordCount(), 2);
}
