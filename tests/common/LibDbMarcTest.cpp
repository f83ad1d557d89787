// Reads of the bibliographic text columns in wide databases: the decoding of
// dump values, the rewrite of ordinary queries, and both selects on the
// server (plain mode, and wide mode against a dump function of the test
// database).
#include "basLibCommon.h"
#include "testsupport.h"

TEST(LibDbMarc, DumpValuesDecodeAsBigEndianUtf16) {
    struct { const char* dump; QString want; bool ok; } cases[] = {
        {"Typ=1 Len=4: 4e,2d,0,41", QString(QChar(0x4E2D)) + "A", true},
        {"NULL", "", true},
        {"", "", true},
        {"Typ=1 Len=1: 41", QString(QChar(0x4100)), true},          // odd count: last byte is a high byte
        {"Typ=1 Len=2: 0,a", QString(QChar(0x000A)), true},          // one digit reads as 0x0a
        {"Typ=1 Len=0:", "", true},
        {"no header", "", true},
        {"Typ=1 Len=2:   0,41  ", "A", true},                         // the byte list is trimmed
        {"Typ=1 Len=2: 0,4g", "", false},                             // not hexadecimal
        {"Typ=1 Len=2: 0,141", "", false},                            // not a byte
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(BM_DumpToBytes(QString::fromLatin1(c.dump), &ok), c.want) << c.dump;
        EXPECT_EQ(ok, c.ok) << c.dump;
    }
}

TEST(LibDbMarc, WideModeRewriteOfOrdinaryQueries) {
    struct { const char* sql; const char* want; } cases[] = {
        {"select marc_rec_no, m_title, m_author from marc where x = 1",
         "SELECT MARC_REC_NO, dump(M_TITLE,16) , dump(M_AUTHOR,16)  FROM  marc where x = 1"},
        {"select distinct b.m_title,b.marc_rec_no from marc b",
         "SELECT  DISTINCT  dump(B.M_TITLE,16) ,B.MARC_REC_NO FROM  marc b"},
        // The summary words are found anywhere in the expression, the
        // Chinese captions too.
        {"select m_isbn 标准号, nvl(m_pub_year,'') from marc",
         "SELECT  dump(M_ISBN 标准号,16) , dump(NVL(M_PUB_YEAR,16) ,'') FROM  marc"},
        // A column list ends at its first empty piece.
        {"select a,,m_title from t", "SELECT A FROM  t"},
        {"select a, m_title, from t", "SELECT A, dump(M_TITLE,16)  FROM  t"},
        // A function with commas inside is cut at them.
        {"select substr(m_title,1,5) from t", "SELECT  dump(SUBSTR(M_TITLE,16) ,1,5) FROM  t"},
        // Keywords in mixed case are not seen.
        {"Select m_title From t", "SELECT FROM "},
        {"select m_title From t", "SELECT  dump(M_TITLE FROM T,16)  FROM "},
        // A hint before the first column stays with it, upper-cased.
        {"  SELECT /*+ INDEX(marc) */  MARC_REC_NO,M_TITLE FROM marc WHERE marc_rec_no in (select marc_rec_no from item)",
         "SELECT /*+ INDEX(MARC) */  MARC_REC_NO, dump(M_TITLE,16)  FROM  marc WHERE marc_rec_no in (SELECT marc_rec_no FROM item)"},
    };
    for (const auto& c : cases) EXPECT_EQ(LIB_WideMarcQuery(QString::fromUtf8(c.sql)), QString::fromUtf8(c.want)) << c.sql;
}

class LibDbMarcDb : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
    }
};

// Outside wide mode both selects are the plain select: the query runs as
// written and a value that looks like a dump stays what it is.
TEST_F(LibDbMarcDb, PlainModeSelectsAsWritten) {
    ASSERT_FALSE(g_blnWideMarcDb);
    QString q = "select 'Typ=1 Len=2: 0,41' as t, 'NULL' as n, 'x  ' as m_title from dual";
    const QString asWritten = q;
    SelectResult r;
    ASSERT_EQ(LIB_DB_SelectMarc(q, r), 0) << g_strErrDesc.toStdString();
    EXPECT_EQ(q, asWritten);
    EXPECT_EQ(r.text(0, 2), "Typ=1 Len=2: 0,41");
    EXPECT_EQ(r.text(1, 2), "NULL");
    EXPECT_EQ(r.text(2, 2), "x");
    SelectResult d;
    ASSERT_EQ(LIB_DB_SelectDump("select 'Typ=1 Len=2: 0,41' from dual", d), 0);
    EXPECT_EQ(d.text(0, 2), "Typ=1 Len=2: 0,41");
}

TEST_F(LibDbMarcDb, WideModeDumpsSummaryColumnsAndDecodesThem) {
    sql(QString::fromLatin1(kDumpFunction));
    sql("insert into marc (marc_rec_no, m_title, m_author) values ('0000000501', '活着', null)");
    g_blnWideMarcDb = true;
    QString q = "select marc_rec_no, m_title, m_author from marc where marc_rec_no = '0000000501'";
    SelectResult r;
    ASSERT_EQ(LIB_DB_SelectMarc(q, r), 0) << g_strErrDesc.toStdString();
    EXPECT_TRUE(q.contains("dump(M_TITLE,16)")) << q.toStdString();
    EXPECT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.text(0, 2), "0000000501");
    EXPECT_EQ(r.text(1, 2), "活着");
    EXPECT_EQ(r.text(2, 2), "");  // a null column dumps as NULL

    // The dump select takes its dump expressions as written, and decodes
    // every text value that is a dump.
    SelectResult d;
    ASSERT_EQ(LIB_DB_SelectDump("select dump(m_title,16), 'Typ=1 Len=2: 0,41', 12 from marc where marc_rec_no = '0000000501'", d), 0);
    EXPECT_EQ(d.text(0, 2), "活着");
    EXPECT_EQ(d.text(1, 2), "A");
    EXPECT_EQ(d.number(2, 2), 12);

    // A value that is no dump fails the select like a database failure; the
    // caller's result stays.
    SelectResult kept = d;
    EXPECT_EQ(LIB_DB_SelectDump("select 'Typ=1 Len=2: zz' from dual", kept), -1);
    EXPECT_EQ(g_lngErrCode, 1003);
    EXPECT_EQ(g_strErrFunc, "LIB_DB_Select");
    EXPECT_EQ(kept.text(0, 2), "活着");

    // A keyword in mixed case breaks the rewritten query, which the server refuses.
    QString mixed = "Select m_title From marc";
    EXPECT_EQ(LIB_DB_SelectMarc(mixed, r), -1);
    EXPECT_EQ(mixed, "SELECT FROM ");
    EXPECT_EQ(g_lngErrCode, 1003);
    g_blnWideMarcDb = false;
}

TEST_F(LibDbMarcDb, MarcSelectClearsTheErrorStateAndHonoursTheAbortFlag) {
    g_lngErrCode = 1005;
    g_strErrDesc = "earlier";
    QString q = "select 1 from dual";
    SelectResult r;
    ASSERT_EQ(LIB_DB_SelectMarc(q, r), 0);
    EXPECT_EQ(g_lngErrCode, 0);
    // The dump select leaves an earlier failure pending.
    g_lngErrCode = 1005;
    ASSERT_EQ(LIB_DB_SelectDump(q, r), 0);
    EXPECT_EQ(g_lngErrCode, 1005);
    g_blnSqlAbort = true;
    SelectResult untouched;
    EXPECT_EQ(LIB_DB_SelectMarc(q, untouched), -1);
    EXPECT_FALSE(g_blnSqlAbort);
    EXPECT_EQ(g_lngErrCode, 0);
    EXPECT_TRUE(untouched.isEmpty());
}
