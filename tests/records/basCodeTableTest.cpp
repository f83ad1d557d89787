/*
 * Loads the server's demo library once into the suite database, then checks what LoadBaseCodes and
 * LoadWorkerLocations put into the shared SelectResult globals and the functions that read those
 * tables: code-to-name lookups, circulation rule and desk location choice, closed-day shifting and
 * deposit counting. Lookups against fixed code lists need no database. Tests that load tables must
 * call loadSysPara or LoadBaseCodes first. Failure paths are forced by renaming a table and then
 * renaming it back. They check the return value, the message box count and whether g_lngErrCode is
 * left pending.
 */
#include "testsupport.h"

#include "basCalendar.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "basLibCommon.h"

#include <QFile>

namespace {

// The demo library of the server files, loaded once into the suite database:
// the tests read the code tables the way a login loads them.
class DemoLibrary : public DatabaseSuite {
public:
    // Runs once for the whole suite; if the demo script cannot be opened the ASSERT leaves only
    // this function, and each test then fails against a database without demo data.
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        QFile demo(TestSourceDir() + QStringLiteral("/server/demo/10_library.sql"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        ExecSql(dbConnInfo(), QString::fromUtf8(demo.readAll()));
    }

protected:
    // Every test works through the client connection, so nothing else runs if it fails.
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0);
    }
    // System parameters as the start-up loads them.
    void loadSysPara() {
        // LoadWorkerLocations reads g_varSysPara, so tests that depend on system parameters call
        // this before loading locations.
        ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("SELECT sys_para_code, sys_para_value FROM sys_comm_para "
                                                   "ORDER BY sys_para_code"),
                                    g_varSysPara),
                  0);
    }
    // The changed parameter counts only after g_varSysPara is reloaded, which is why the update is
    // followed by loadSysPara.
    void setPara47(const QString& value) {
        sql(QStringLiteral("update sys_comm_para set sys_para_value = '%1' where sys_para_code = '47'").arg(value));
        loadSysPara();
    }
    // Records begin at row index 2 of a SelectResult, after the header rows, hence i + 2.
    QStringList codes(const SelectResult& table, int field = 0) {
        QStringList out;
        for (int i = 0; i < table.RecordCount(); ++i) out << table.text(field, i + 2);
        return out;
    }
};

// Besides the record codes, checks field counts and reads single cells: record 4 of the rules (row
// 2 + 3) uses time unit H, and the field names in row 0 are upper case.
TEST_F(DemoLibrary, LoadBaseCodesFillsEveryTable) {
    ASSERT_EQ(LoadBaseCodes(), 0);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(g_lngErrCode, 0);

    EXPECT_EQ(g_varCircRule.FieldCount(), 37);
    EXPECT_EQ(codes(g_varCircRule),
              QStringList({"0000000001", "0000000002", "0000000003", "0000000004", "0000000005"}));
    EXPECT_EQ(g_varCircRule.data(36, 0).toString(), "RELE_KEEP_DAYS");
    EXPECT_EQ(g_varCircRule.text(kRuleTimeUnit, 2 + 3), "H");
    EXPECT_EQ(g_varCircRule.number(kRuleNormTerm, 2), 30);
    EXPECT_EQ(g_varCircRule.number(kRuleFstFinePrice, 2), 0.1);
    EXPECT_EQ(g_varCircRule.number(kRuleReleKeepDays, 2 + 2), 10);

    EXPECT_EQ(codes(g_varRuleComp), QStringList({"40", "30", "20", "10", "1"}));  // highest number first
    EXPECT_EQ(g_varRuleComp.FieldCount(), 6);
    // Sorted by location name in byte order, not by code.
    EXPECT_EQ(codes(g_varLocation), QStringList({"QT02", "JY01", "QT01", "SK01"}));  // by name, binary order
    EXPECT_EQ(g_varLocation.FieldCount(), 5);
    EXPECT_EQ(codes(g_varCircType), QStringList({"01", "02", "03"}));  // '09' is not in use
    EXPECT_EQ(codes(g_varReaderType), QStringList({"1", "2", "3"}));
    EXPECT_EQ(g_varReaderType.FieldCount(), 15);
    EXPECT_EQ(g_varReaderType.number(14, 2), 7);  // max_rele_days
    EXPECT_EQ(codes(g_varViolate), QStringList({"01", "02", "98"}));
    EXPECT_EQ(codes(g_varDepartment), QStringList({"D01", "D02", "D03"}));
    EXPECT_EQ(codes(g_varDepartmentAll), QStringList({"D01", "D02", "D03", "D09"}));
    EXPECT_EQ(codes(g_varLocaGroup), QStringList({"G01", "G02"}));
    EXPECT_EQ(codes(g_varDocType), QStringList({"11", "12", "21"}));
    EXPECT_EQ(g_varCloseDay.RecordCount(), 6);
    EXPECT_EQ(codes(g_varCloseDay, 3), QStringList({"QT01", "QT02", "QT02", "SK01", "SK01", "SK01"}));
    EXPECT_EQ(g_varOpenTime.RecordCount(), 28);
    EXPECT_EQ(codes(g_varLimitType), QStringList({"01", "02"}));
    EXPECT_EQ(g_varStatTemplate.RecordCount(), 0);
    // The worker-location table is left to LoadWorkerLocations.
    EXPECT_TRUE(g_varWorkLocation.isEmpty());
}

// The table is reloaded after the worker is inserted because GetWorkerName reads the loaded table,
// not the database.
TEST_F(DemoLibrary, LookupsGiveNamesOrTheCodeItself) {
    ASSERT_EQ(LoadBaseCodes(), 0);
    sql("insert into lib_worker (wkr_no, wkr_name, wkr_flag) values ('W001', '张三', '1')");
    ASSERT_EQ(LoadBaseCodes(), 0);
    struct Case {
        QString (*lookup)(const QString&);
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {GetLocationName, "SK01", "闭架书库"},
        {GetLocationName, "QT02", "东区取书处"},
        {GetLocationName, "XX99", "XX99"},
        {GetLocationName, "sk01", "sk01"},
        {GetLocationName, "", ""},
        {GetDepartmentName, "D01", "文学院"},
        {GetDepartmentName, "D09", "原夜大学"},  // not in use, still named
        {GetDepartmentName, "D77", "D77"},
        {GetDocTypeName, "11", "中文图书"},
        {GetDocTypeName, "99", "99"},
        {GetLanguageName, "CHI", "中文"},
        {GetLanguageName, "eng", "英文"},  // upper-cased to compare
        {GetLanguageName, "fre", "fre"},   // the code as given when missing
        {GetCountryName, "cn", "中国"},
        {GetCountryName, "fr", "fr"},
        {GetReaderTypeName, "2", "研究生"},
        {GetReaderTypeName, "9", "9"},  // not in use
        {GetWorkerName, "W001", "张三"},
        {GetWorkerName, "W002", "W002"},
        {GetLendGradeText, "1", "普通"},
        {GetLendGradeText, "9", "9"},
        {GetViolateName, "98", "委托到书逾期未取"},
        {GetViolateName, "09", "09"},
        {GetCarrierName, "01", "纸本"},
        {GetCarrierName, "03", "03"},
        {GetGetModeName, "02", "赠送"},
        {GetGetModeName, "09", "09"},
        {GetCircTypeName, "01", "中文图书"},
        {GetCircTypeName, "09", "09"},  // not in use: shown by its code
        {GetClassName, "1", "中图法"},
        {GetClassName, "2", "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code;
}

// The log takes its location name from g_strLocation (QT01, 总馆取书处), not from the 闭架书库 text passed
// to LIB_WriteOperLog.
TEST_F(DemoLibrary, OperationLogNamesTheDeskLocation) {
    ASSERT_EQ(LoadBaseCodes(), 0);
    g_strWorkerNo = "W001";
    g_strComputerName = "DESK-1";
    g_strLocation = "QT01";
    sql("delete from log_detl");
    ASSERT_EQ(LIB_WriteOperLog("44001", "M1", "", "R1", "闭架书库", "I247/1", ""), 0);
    EXPECT_EQ(rows("select location_name from log_detl"), QStringList({"总馆取书处"}));
}

// A table that holds a code twice names it by the first record in the
// statement's order; a record whose key is null arrives as "" and names the
// empty code.
TEST(CodeLookups, FirstRecordOfACodeWinsAndANullKeyMatchesTheEmptyCode) {
    // Builds the tables by hand: the two SK01 rows test which duplicate wins, and the null
    // location key tests how a null key is matched.
    ResetSharedState();
    g_varLocation = MakeSelectResult({"location", "location_name", "location_property", "short_loca_name", "loca_use"},
                                     {{"SK01", "第一个名称", "01", "", ""},
                                      {"SK01", "第二个名称", "01", "", ""},
                                      {QVariant(), "无代码馆藏地", "01", "", ""}});
    g_varLanguage = MakeSelectResult({"lang_code", "lang_name"}, {{"CHI", "中文"}, {"CHI", "汉语"}});
    EXPECT_EQ(GetLocationName("SK01"), "第一个名称");
    EXPECT_EQ(GetLocationName(""), "无代码馆藏地");
    EXPECT_EQ(GetLanguageName("chi"), "中文");
    // The department table is never loaded here, so the lookup gives back the code it was given.
    EXPECT_EQ(GetDepartmentName(""), "");  // a table never loaded gives the code itself
    ResetSharedState();
}

// Unknown codes give an empty text in some lists (book status, maintenance type, MARC format,
// order status) and the code itself in others (lend flag, lend status); all comparisons are
// case-sensitive, so 3c is unknown while c and C name different formats.
TEST(FixedCodeLists, TextsOfCodesWithoutTable) {
    struct Case {
        QString (*list)(const QString&);
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {GetBookStatText, "41", "可借"},     {GetBookStatText, "11", "正常验收"}, {GetBookStatText, "3C", "停借"},
        {GetBookStatText, "3c", ""},         {GetBookStatText, "47", ""},         {GetBookStatText, "", ""},
        {GetBookStatText, "46", "分馆藏书"}, {GetBookLendFlagText, "0", "在馆"},  {GetBookLendFlagText, "3", "委托借出"},
        {GetBookLendFlagText, "5", "馆际还回"}, {GetBookLendFlagText, "7", "7"},  {GetBookLendFlagText, "", ""},
        {GetLendStatText, "1", "借出"},      {GetLendStatText, "2", "预约回馆"}, {GetLendStatText, "x", "x"},
        {GetMaintainTypeText, "01", "书刊修补"}, {GetMaintainTypeText, "05", "书刊交换"}, {GetMaintainTypeText, "1", ""},
        {GetMarcFormatText, "C", "CN"},      {GetMarcFormatText, "N", "CN"},      {GetMarcFormatText, "U", "US"},
        {GetMarcFormatText, "c", "CN规范"},  {GetMarcFormatText, "u", "US规范"},  {GetMarcFormatText, "X", ""},
        {GetOrderStatText, "0", "待订"},     {GetOrderStatText, "4", "审校"},     {GetOrderStatText, "5", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.list(QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code;

    // IsCircStatus is true for exactly these eight codes, with no case folding, as the loop over
    // known, unknown and empty codes checks.
    const QStringList inCollection = {"33", "41", "42", "3C", "43", "44", "45", "46"};
    for (const char* code : {"11", "17", "33", "34", "38", "3A", "3B", "3C", "3c", "41", "42", "43", "44", "45", "46", "47", ""})
        EXPECT_EQ(IsCircStatus(QString::fromUtf8(code)), inCollection.contains(QString::fromUtf8(code))) << code;
}

// stat_template is optional: without it the load still returns 0, shows no box and goes on to
// limit_type.
TEST_F(DemoLibrary, LoadBaseCodesWithoutOptionalTableStillLoads) {
    sql("alter table stat_template rename to stat_template_gone");
    const int status = LoadBaseCodes();
    sql("alter table stat_template_gone rename to stat_template");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(g_varLimitType.RecordCount(), 2);  // the load went on to the last table
}

// One limit_type row is deleted first; the count of 2 afterwards shows the load stopped at the
// missing group_rule_comp before limit_type was loaded again, and the table rename and row are
// restored before the checks.
TEST_F(DemoLibrary, LoadBaseCodesStopsAtMissingTable) {
    ASSERT_EQ(LoadBaseCodes(), 0);
    sql("delete from limit_type where limit_type_code = '02'");
    sql("alter table group_rule_comp rename to group_rule_comp_gone");
    const int status = LoadBaseCodes();
    sql("alter table group_rule_comp_gone rename to group_rule_comp");
    sql("insert into limit_type values ('02', '担保', '1')");
    EXPECT_EQ(status, -1);
    EXPECT_EQ(g_varLimitType.RecordCount(), 2);  // not reloaded: keeps what it held
    EXPECT_EQ(boxes->count(), 1);                 // the database error, reported once
    EXPECT_EQ(g_lngErrCode, 0);                   // nothing left pending
}

// The argument picks locations for one operation type in their sort sequence, and -1 gives all
// four; with parameter 47 set to 1 only the worker's own locations that exist are kept (ZZ99 is
// not), in sequence order.
TEST_F(DemoLibrary, WorkerLocationsOfTheOperationType) {
    loadSysPara();
    ASSERT_EQ(LoadWorkerLocations(3), 0);
    EXPECT_EQ(codes(g_varWorkLocation), QStringList({"SK01", "QT01", "QT02", "JY01"}));  // by sequence
    ASSERT_EQ(g_varWorkLocation.FieldCount(), 8);
    EXPECT_EQ(g_varWorkLocation.text(4, 2), "JY01,QT01,QT02");
    EXPECT_EQ(g_varWorkLocation.text(6, 3), "QT01,JY01");
    EXPECT_EQ(g_varWorkLocation.text(7, 4), "G02");

    ASSERT_EQ(LoadWorkerLocations(1), 0);
    EXPECT_EQ(codes(g_varWorkLocation), QStringList({"JY01"}));

    ASSERT_EQ(LoadWorkerLocations(-1), 0);
    EXPECT_EQ(g_varWorkLocation.RecordCount(), 4);
    EXPECT_EQ(g_varWorkLocation.FieldCount(), 8);

    // Only the worker's own locations.
    setPara47("1");
    sql("insert into user_location values ('W047', 'QT02'), ('W047', 'SK01'), ('W047', 'ZZ99')");
    g_strWorkerNo = "W047";
    ASSERT_EQ(LoadWorkerLocations(3), 0);
    EXPECT_EQ(codes(g_varWorkLocation), QStringList({"SK01", "QT02"}));
    // A worker ID containing a quote loads a table with zero records, which is not the same as an
    // unloaded table, as isEmpty shows.
    g_strWorkerNo = "W'048";
    ASSERT_EQ(LoadWorkerLocations(3), 0);
    EXPECT_EQ(g_varWorkLocation.RecordCount(), 0);
    EXPECT_FALSE(g_varWorkLocation.isEmpty());
    setPara47("0");
    sql("delete from user_location where wkr_no = 'W047'");

    // A failed select is not reported; the error stays pending.
    sql("alter table location_sort rename to location_sort_gone");
    const int status = LoadWorkerLocations(3);
    sql("alter table location_sort_gone rename to location_sort");
    EXPECT_EQ(status, -1);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_NE(g_lngErrCode, 0);
    LIB_ClearError();
}

// Checks FindCircRule against the demo assignments: the result is a record index into
// g_varCircRule, read at row k + 2, and higher assignment numbers are tried first.
TEST_F(DemoLibrary, RulesAndDeskListsFromTheLoadedTables) {
    loadSysPara();
    ASSERT_EQ(LoadBaseCodes(), 0);
    ASSERT_EQ(LoadWorkerLocations(3), 0);
    struct RuleCase {
        const char* location;
        const char* circType;
        const char* readerType;
        const char* ruleNo;  // "" none
    };
    const RuleCase rules[] = {
        {"SK01", "01", "1", "0000000001"},  // SK* for undergraduates
        {"SK01", "02", "1", "0000000005"},  // foreign books: the catch-all
        {"SK01", "02", "2", "0000000002"},  // list 01,02
        {"QT01", "01", "3", "0000000003"},  // star location
        {"SK01", "03", "3", "0000000004"},  // 40 comes before 30
        {"QT02", "03", "1", "0000000004"},  // named in the list after SK*
        {"QT03", "03", "1", "0000000005"},  // only SK is a prefix
        {"JY01", "03", "1", "0000000005"},
        {"SK01", "01", "9", "0000000005"},
    };
    for (const RuleCase& c : rules) {
        const int k = FindCircRule(c.location, c.circType, c.readerType);
        ASSERT_GE(k, 0) << c.location << "/" << c.circType << "/" << c.readerType;
        EXPECT_EQ(g_varCircRule.text(kRuleNo, k + 2), QString::fromUtf8(c.ruleNo))
            << c.location << "/" << c.circType << "/" << c.readerType;
    }

    // Desk answers are lists of location codes separated by commas; names holds them mapped
    // through GetLocationName, so a refusal message can be checked as the desk would word it.
    struct DeskCase {
        const char* copyLocation;
        const char* desk;
        int kind;
        const char* answer;
        const char* names;  // the answer's codes as the refusal names them
    };
    const DeskCase desks[] = {
        {"SK01", "JY01", kCircLend, "", ""},
        {"SK01", "QT02", kCircLend, "", ""},
        {"QT02", "JY01", kCircLend, "QT02", "东区取书处"},
        {"QT02", "QT01", kCircReturn, "", ""},
        {"JY01", "QT02", kCircReturn, "JY01,QT01", "总馆借书处,总馆取书处"},
        {"SK01", "QT02", kCircFine, "JY01,QT01", "总馆借书处,总馆取书处"},
        {"XX01", "JY01", kCircLend, "书刊或机器所在地不属于流通部门,请检查参数设置", ""},
    };
    for (const DeskCase& c : desks) {
        const QString answer = GetCircLocation(c.copyLocation, c.desk, c.kind);
        EXPECT_EQ(answer, QString::fromUtf8(c.answer)) << c.copyLocation << " at " << c.desk;
        // Only cases that expect names split the answer into codes, so an empty answer or a
        // message is never looked up as location codes.
        if (*c.names) {
            QStringList names;
            for (const QString& code : answer.split(',')) names << GetLocationName(code);
            EXPECT_EQ(names.join(','), QString::fromUtf8(c.names));
        }
    }
}

// Each case loads only that location's closed periods and opening hours into the per-location
// globals before shifting the due date, as a desk would for a copy's location.
TEST_F(DemoLibrary, DemoCalendarMovesDueDates) {
    ASSERT_EQ(LoadBaseCodes(), 0);
    struct Case {
        const char* location;
        const char* due;
        const char* shifted;
    };
    const Case cases[] = {
        {"SK01", "2025-10-03", "2025-10-08"},  // national holiday, no extra days
        {"SK01", "2025-10-12", "2025-10-13"},  // a Sunday
        {"SK01", "2025-02-01", "2025-02-07"},  // spring festival plus two days
        {"SK01", "2025-10-11", "2025-10-11"},  // an open Saturday
        {"QT02", "2026-07-20", "2026-08-24"},  // summer closure ends on a Sunday
        {"QT02", "2025-10-07", "2025-10-09"},
        {"QT01", "2025-10-02", "2025-10-04"},  // open at the weekend
        {"JY01", "2025-10-02", "2025-10-02"},  // no closed periods
    };
    for (const Case& c : cases) {
        g_varLocaCloseDay = GetLocationCloseDays(c.location);
        g_varLocaOpenTime = GetLocationOpenTimes(c.location);
        EXPECT_EQ(strShiftDueDate(c.due, g_varLocaCloseDay, g_varLocaOpenTime), QString::fromUtf8(c.shifted))
            << c.location << " " << c.due;
    }
    // Counts only periods that start in the range, so the figures depend on the demo calendar for
    // each location.
    EXPECT_EQ(CountClosedDays("2025-09-01", "2025-12-31", GetLocationCloseDays("SK01")), 7);
    EXPECT_EQ(CountClosedDays("2025-01-01", "2026-12-31", GetLocationCloseDays("QT02")), 49);
}

// Counts rows whose bill_no equals the argument exactly: B001 has two, B001C is not counted under
// B001, and an empty bill or one containing quotes finds none.
TEST_F(DemoLibrary, DepositCountOfABillNumber) {
    sql("insert into deposit_account_lst (cert_id, payment_item, bill_no, payment_money) values "
        "('R1', '5', 'B001', 1.5), ('R1', '6', 'B001', 0.5), ('R2', '5', 'B001C', 2), ('R3', '5', '', 1)");
    struct Case {
        const char* bill;
        int count;
    };
    const Case cases[] = {{"B001", 2}, {"B001C", 1}, {"B002", 0}, {"", 0}, {"B001' or '1'='1", 0}};
    for (const Case& c : cases) EXPECT_EQ(GetDepositCount(QString::fromUtf8(c.bill)), c.count) << c.bill;
    // g_strSql keeps the last statement, which shows the count is taken with an equality on
    // bill_no.
    EXPECT_TRUE(g_strSql.startsWith("SELECT COUNT(*) FROM deposit_account_lst WHERE bill_no = "));

    // A missing table gives -1, reports the error in one box and leaves no error code pending.
    sql("alter table deposit_account_lst rename to deposit_gone");
    const int status = GetDepositCount("B001");
    sql("alter table deposit_gone rename to deposit_account_lst");
    EXPECT_EQ(status, -1);
    EXPECT_EQ(boxes->count(), 1);  // already reported
    EXPECT_EQ(g_lngErrCode, 0);
}

}  // namespace
