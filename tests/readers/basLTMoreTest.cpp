// The pick lists of the reader search and parameters read by text code.
#include "testsupport.h"

#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "basLTMore.h"
#include "OraDatabase.h"
#include "basCodeTable.h"

#include <libpq-fe.h>

// Fixture for the pick-list and parameter tests; each test starts with a connected client and the
// base data loaded.
class LTMore : public DatabaseSuite {
protected:
    // The base suite is set up first, then the client connects, then LIB_LoadBaseData reads the
    // base data. A fatal ASSERT here ends SetUp, and googletest then skips the test body, so no
    // test runs against a missing connection.
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
    }
    // Takes column 0 of each data row, which this result starts at row 2. With RecordCount() 3 it
    // reads rows 2, 3 and 4; an empty result gives an empty list.
    QStringList list(const SelectResult& r) {
        QStringList out;
        for (int row = 2; row < r.RecordCount() + 2; ++row) out << r.text(0, row);
        return out;
    }
};

TEST_F(LTMore, LoadsTheFivePickListsSorted) {
    // Type '16' lies outside the five lists and must appear in none of them. Type '14' gets no
    // rows at all.
    sql("delete from tmp_itemlist;"
        "insert into tmp_itemlist (itemtype, itemcontent) values "
        "('11', '乙'), ('11', '甲'), ('12', 'b'), ('12', 'a'), ('13', 'x'), ('15', 'z'), ('16', 'never')");
    // A limit of 0 puts no cap on the rows, as the next test shows by contrast with 1.
    int limit = 0;
    ASSERT_EQ(LoadItemLists(limit), 0);
    EXPECT_EQ(list(g_varItemList11), QStringList({"乙", "甲"}));  // binary order of the texts
    EXPECT_EQ(list(g_varItemList12), QStringList({"a", "b"}));
    EXPECT_EQ(list(g_varItemList13), QStringList({"x"}));
    // List 14 has no rows but still carries its one field, so it is a loaded empty result and not
    // a default one.
    EXPECT_EQ(g_varItemList14.RecordCount(), 0);
    EXPECT_EQ(g_varItemList14.FieldCount(), 1);
    EXPECT_EQ(list(g_varItemList15), QStringList({"z"}));
    // A load with no failure raises no message box.
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(LTMore, LimitCutsEachListTo999) {
    sql("delete from tmp_itemlist;"
        "insert into tmp_itemlist (itemtype, itemcontent) select '11', lpad(i::text, 5, '0') from generate_series(1, 1005) i");
    int limit = 1;
    ASSERT_EQ(LoadItemLists(limit), 0);
    EXPECT_EQ(g_varItemList11.RecordCount(), 999);
    // The capped list must still come back in ascending order.
    const QStringList l = list(g_varItemList11);
    QStringList sorted = l;
    sorted.sort();
    EXPECT_EQ(l, sorted);
    // Loading again with limit 0 gives all 1005 rows, so the cap does not stay on the global list.
    limit = 0;
    ASSERT_EQ(LoadItemLists(limit), 0);
    EXPECT_EQ(g_varItemList11.RecordCount(), 1005);
}

TEST_F(LTMore, AFailedListIsReportedAndTheRestStayUnloaded) {
    // The lists are reset first, so list 12 is known to be empty before the failed load.
    ResetItemLists();
    // Renaming the table makes the list select fail.
    sql("alter table tmp_itemlist rename to tmp_itemlist_away");
    int limit = 0;
    EXPECT_EQ(LoadItemLists(limit), -1);
    // The table is renamed back at once, before the checks, so later tests find it.
    sql("alter table tmp_itemlist_away rename to tmp_itemlist");
    // One failed load gives exactly one error box, and list 12 stays empty after it.
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes().first().kind, MsgKind::Error);
    EXPECT_TRUE(g_varItemList12.isEmpty());
}

TEST_F(LTMore, SysParaTextFindsTheTrimmedCodeExactly) {
    // The code and the value are stored with spaces around them. "on conflict do nothing" lets the
    // insert pass when the row is already there.
    sql("insert into sys_comm_para (sys_para_code, sys_para_value) values (' QR_X ', ' value ') "
        "on conflict do nothing");
    // The base data is reloaded so that g_varSysPara holds the new row.
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    EXPECT_EQ(GetSysParaText("QR_TYPE"), "0");
    EXPECT_EQ(GetSysParaText("QR_X"), " value");  // as stored (the select trims the right)
    // The lookup is case-sensitive and does not trim its argument, so "qr_x" and " QR_X" both
    // miss.
    EXPECT_EQ(GetSysParaText("qr_x"), "");
    EXPECT_EQ(GetSysParaText(" QR_X"), "");
    EXPECT_EQ(GetSysParaText("QR_ADDR"), "");
    EXPECT_EQ(GetSysParaText("NO_SUCH"), "");
    // With g_varSysPara emptied, even a code that was found before gives "".
    g_varSysPara = SelectResult();
    EXPECT_EQ(GetSysParaText("QR_TYPE"), "");
}

TEST_F(LTMore, LocaPropertyIsTheLocationGroupOrTheCodeItself) {
    // A hand-built location table: QT02 appears twice, and qt03 is stored in lower case.
    g_varLocation = MakeSelectResult({"location", "location_name", "location_property"},
                                     {{"QT01", "总馆取书处", "01"}, {"QT02", "东区取书处", "13"},
                                      {"QT02", "重复", "99"}, {"qt03", "小写", "05"}});
    EXPECT_EQ(GetLocaProperty("QT01"), "01");
    EXPECT_EQ(GetLocaProperty("QT02"), "13");  // the first row of a code
    EXPECT_EQ(GetLocaProperty("QT03"), "QT03");  // exact case only
    // An unknown code is returned unchanged as its own property.
    EXPECT_EQ(GetLocaProperty("XX"), "XX");
    // With no location rows at all, every code comes back as itself.
    g_varLocation = SelectResult();
    EXPECT_EQ(GetLocaProperty("QT01"), "QT01");
}

TEST_F(LTMore, WaitRowLockRunsTheSelectWithoutNowaitAndLetsGo) {
    // One known row (id 1) in a probe table for the lock.
    sql("create table if not exists wait_probe (id int); delete from wait_probe; insert into wait_probe values (1)");
    // The caller's own transaction changes the row, so a rollback can be seen when id reads 1
    // again.
    LIB_DB_BeginTrans();
    ASSERT_EQ(LIB_DB_Execute("update wait_probe set id = 2"), 0);
    EXPECT_EQ(WaitRowLock("select id from wait_probe FOR UPDATE nowait"), 0);
    // After the call, g_strSql holds the statement with "nowait" removed and the trailing space
    // kept: "… FOR UPDATE nowait" becomes "… FOR UPDATE ".
    EXPECT_EQ(g_strSql, "select id from wait_probe FOR UPDATE ");
    // The caller's open transaction is rolled back with the wait's lock.
    EXPECT_FALSE(g_objOraDatabase->InTransaction());
    EXPECT_EQ(sql("select id from wait_probe"), "1");
    // A wait that succeeds leaves no error code behind.
    EXPECT_EQ(g_lngErrCode, 0);
}

TEST_F(LTMore, WaitRowLockEndsAtTheSessionsLockTimeout) {
    sql("create table if not exists wait_probe (id int); delete from wait_probe; insert into wait_probe values (1)");
    // Another desk holds the row and never lets go.
    PGconn* other = PQconnectdb(dbConnInfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    // "begin" followed by "select … for update" holds the row lock in the other session until that
    // session ends.
    PQclear(PQexec(other, "begin"));
    PQclear(PQexec(other, "select * from wait_probe for update"));
    // Once lock_timeout is set, the blocked select gives up after 300 ms instead of waiting
    // forever.
    ASSERT_EQ(LIB_DB_Execute("set lock_timeout = '300ms'"), 0);
    // WaitRowLock returns 0 even though its wait ended at the timeout.
    EXPECT_EQ(WaitRowLock("select id from wait_probe FOR UPDATE nowait"), 0);
    EXPECT_EQ(g_lngErrCode, 0);  // the ended wait is not reported again
    EXPECT_EQ(boxes->count(), 0);
    // Closing the other connection ends its open transaction, and with it the row lock.
    PQfinish(other);
}
