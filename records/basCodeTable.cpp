/*
 * Owns the library's shared code tables and the routines that turn codes into readable text.
 * codeTableLoads pairs each table with its select statement and a flag saying whether a failure
 * ends the login. LoadBaseCodes runs those statements in order and registers GetLocationName for
 * the operation log. The worker-location table is filled separately by LoadWorkerLocations, once
 * per operation type. The name lookups give useful text only after the loaders have run. Tables
 * with no database source use fixed lists, and ResetCodeTables returns everything to the empty
 * state.
 */
#include "basCodeTable.h"

#include "basLibCommon.h"

#include <exception>

SelectResult g_varCircRule;
SelectResult g_varRuleComp;
SelectResult g_varWorkLocation;
SelectResult g_varStatType;
SelectResult g_varLocation;
SelectResult g_varCircType;
SelectResult g_varCircTypeSort;
SelectResult g_varClassCode;
SelectResult g_varClsGroup;
SelectResult g_varStatTemplate;
SelectResult g_varDocType;
SelectResult g_varCarrier;
SelectResult g_varGetMode;
SelectResult g_varLanguage;
SelectResult g_varCountry;
SelectResult g_varReaderType;
SelectResult g_varLendGrade;
SelectResult g_varViolate;
SelectResult g_varWorker;
SelectResult g_varCloseDay;
SelectResult g_varOpenTime;
SelectResult g_varDepartment;
SelectResult g_varDepartmentAll;
SelectResult g_varLocaGroup;
SelectResult g_varGroupRuleComp;
SelectResult g_varLimitType;

namespace {

// The 37 lending-rule columns, in the order every reader of g_varCircRule
// addresses them by position.
const char* const kCircRuleColumns =
    "rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, perg_ysno, "
    "renew_ysno, max_renew_times, renew_bef_exp_days, fst_renew_days, add_renew_days, "
    "preg_keep_days, min_use_days, use_bef_exp_days, use_aft_asback_days, max_excd_times, "
    "fst_notice, snd_notice, thd_notice, unfine_ext_days, fst_fine_days, fst_fine_price, "
    "other_fine_price, tech_fee, serv_fee, fst_notice_no, snd_notice_no, thd_notice_no, "
    "preg_notice_no, keep_book_qty, renew_calc_flag, rule_flag, reg_day, upt_day, resp_wkr, "
    "rele_keep_days";

// These four fields sit at positions 0 to 3 in both the location and the worker-location loads, so
// code that reads them by number works on either table.
const char* const kLocationFields =
    "location_lst.location, location_lst.location_name, location_lst.location_property, "
    "location_lst.short_loca_name";

// This tail is appended after the four location fields, putting lend, return and fine lists at
// fields 4, 5 and 6, where GetCircLocation reads them.
const char* const kWorkLocationTail =
    "location_lst.lend_location, location_lst.ret_location, location_lst.fine_location, "
    "location_lst.group_id";

// The login and LoadCircRuleTable both use this statement, so a reload keeps the column positions
// that CircRuleField numbers.
QString circRuleSelect() {
    return QStringLiteral("SELECT %1 FROM circ_rule ORDER BY rule_no").arg(QLatin1String(kCircRuleColumns));
}

// One load step: the table to fill, whether a failure stops LoadBaseCodes, and the statement to
// run.
struct CodeTableLoad {
    SelectResult* table;
    bool tested;  // a failure stops the login
    QString sql;
};

// The statements in loading order. Filters compare with the quoted '1'.
QList<CodeTableLoad> codeTableLoads() {
    // The quoted "1" is built once and shared by every in-use filter below.
    const QString inUse = LIB_SqlQuote(QStringLiteral("1"));
    return {
        {&g_varCircRule, true, circRuleSelect()},
        {&g_varRuleComp, true,
         QStringLiteral("SELECT no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c, r_dep_id "
                        "FROM rule_comp ORDER BY no DESC")},
        // The worker-location table is not loaded here: LoadWorkerLocations
        // fills it with the locations of the desk's operation type, which is
        // what the lending, return and fine tests must read.
        {&g_varStatType, true, QStringLiteral("SELECT stat_type_name, stat_type_code FROM stat_type_code")},
        {&g_varLocation, true,
         QStringLiteral("SELECT %1, location_lst.loca_use FROM location_lst ORDER BY location_lst.location_name")
             .arg(QLatin1String(kLocationFields))},
        {&g_varCircType, true,
         QStringLiteral("SELECT circ_type_code, circ_type_name, remark FROM circ_type_code "
                        "WHERE code_use_flag = %1 ORDER BY circ_type_code").arg(inUse)},
        {&g_varCircTypeSort, true,
         QStringLiteral("SELECT cls_id, circ_type_code, class FROM circ_type_sort ORDER BY cls_id, circ_type_code")},
        {&g_varClassCode, true,
         QStringLiteral("SELECT cls_id, cls_name, marc_field FROM classifica_code "
                        "WHERE code_use_flag = %1 ORDER BY cls_id").arg(inUse)},
        {&g_varClsGroup, true, QStringLiteral("SELECT grp_code, grp_name FROM cls_group ORDER BY grp_code")},
        // Statistics templates belong to a sibling module and may be missing
        // on a server that does not run it: their failure does not stop the
        // login (the next select clears the pending error).
        {&g_varStatTemplate, false,
         QStringLiteral("SELECT distinct template_no, template_name, cls_id from stat_template")},
        {&g_varDocType, true,
         QStringLiteral("SELECT doc_type_code, doc_type_name, doc_type_prop FROM doc_type_code "
                        "WHERE code_use_flag = %1 ORDER BY doc_type_sort").arg(inUse)},
        {&g_varCarrier, true,
         QStringLiteral("SELECT carrier_code, carrier_name FROM carrier_code "
                        "WHERE code_use_flag = %1 ORDER BY carrier_code").arg(inUse)},
        {&g_varGetMode, true,
         QStringLiteral("SELECT get_mode_code, get_mode_name FROM get_mode_code "
                        "WHERE code_use_flag = %1 ORDER BY get_mode_code").arg(inUse)},
        {&g_varLanguage, true,
         QStringLiteral("SELECT lang_code, lang_name FROM language_code "
                        "WHERE code_use_flag = %1 ORDER BY lang_code").arg(inUse)},
        {&g_varCountry, true,
         QStringLiteral("SELECT country_code, country_name FROM country_code "
                        "WHERE code_use_flag = %1 ORDER BY country_code").arg(inUse)},
        {&g_varReaderType, true,
         QStringLiteral("SELECT redr_type_code, redr_type_name, chk_validity_period, max_lend_qty, "
                        "max_debt_amt, max_preg_qty, max_preg_days, deposit_base, deposit_ratio, "
                        "redr_attr_1, redr_attr_2, redr_attr_3, UNION_CIRC_FLAG, max_rele_qty, "
                        "max_rele_days FROM reader_type WHERE code_use_flag = %1 "
                        "ORDER BY redr_type_code").arg(inUse)},
        {&g_varLendGrade, true,
         QStringLiteral("SELECT lend_grd, remark FROM lend_grd WHERE code_use_flag = %1 ORDER BY lend_grd")
             .arg(inUse)},
        {&g_varViolate, true,
         QStringLiteral("SELECT volt_code, volt_name, df_type, df_value FROM violate_code "
                        "WHERE code_use_flag = %1 ORDER BY volt_code").arg(inUse)},
        {&g_varWorker, true, QStringLiteral("SELECT wkr_no, wkr_name FROM lib_worker ORDER BY wkr_name")},
        {&g_varCloseDay, true,
         QStringLiteral("SELECT close_bgn_day, close_end_day, ext_days, location FROM CLOSE_DAY "
                        "order by location, close_bgn_day")},
        {&g_varOpenTime, true,
         QStringLiteral("SELECT morn_open_time, aftn_open_time, even_open_time, week, location "
                        "FROM open_time ORDER BY week")},
        {&g_varDepartment, true,
         QStringLiteral("SELECT dep_id, dep_name FROM department WHERE use_flag = %1 ORDER BY dep_id").arg(inUse)},
        {&g_varDepartmentAll, true, QStringLiteral("SELECT dep_id, dep_name FROM department ORDER BY dep_id")},
        {&g_varLocaGroup, true,
         QStringLiteral("SELECT group_id, group_name FROM loca_group WHERE use_flag = %1 ORDER BY group_id")
             .arg(inUse)},
        {&g_varGroupRuleComp, true,
         QStringLiteral("SELECT r_group_id, redr_type_code_r, max_lend_qty, circ_type_code_r "
                        "FROM group_rule_comp ORDER BY r_group_id")},
        {&g_varLimitType, true,
         QStringLiteral("SELECT limit_type_code, limit_type_name FROM limit_type "
                        "WHERE limit_use_flag = %1 ORDER BY limit_type_code").arg(inUse)},
    };
}

// The lookup family: field 1 of the first record whose field 0 equals the
// code, else the code.
QString lookup(const SelectResult& table, const QString& compared, const QString& code) {
    // Field 0 is compared with `compared`, and `code` is returned as the fallback.
    // GetLanguageName("en") therefore searches for "EN" but returns "en" when nothing matches.
    return LookupCodeText(table, compared, 1, code);
}

// A code paired with its display text, written as UTF-8 literals.
struct FixedText {
    const char* code;
    const char* text;
};

// A linear scan with an exact, case-sensitive comparison. The first match wins, and `otherwise` is
// returned when nothing matches.
QString fixedText(const FixedText* list, int n, const QString& code, const QString& otherwise) {
    for (int i = 0; i < n; ++i)
        if (code == QLatin1String(list[i].code)) return QString::fromUtf8(list[i].text);
    return otherwise;
}

const FixedText kBookStat[] = {
    {"11", "正常验收"}, {"12", "赠送验收"}, {"13", "交换验收"}, {"14", "自采验收"},
    {"15", "送编验收"}, {"16", "在编"},     {"17", "典藏处理"}, {"33", "书刊修补"},
    {"34", "破损报废"}, {"35", "剔旧报废"}, {"36", "赠送出"},   {"37", "交换出"},
    {"38", "丢失"},     {"39", "遗失赔偿"}, {"3A", "下架装订"}, {"3B", "声明丢失"},
    {"3C", "停借"},     {"41", "可借"},     {"42", "非可借"},   {"43", "阅览"},
    {"44", "业务用书"}, {"45", "保留本"},   {"46", "分馆藏书"},
};

// GetBookLendFlagText and GetLendStatText both read this list.
const FixedText kLendFlag[] = {
    {"0", "在馆"}, {"1", "借出"}, {"2", "预约回馆"}, {"3", "委托借出"}, {"4", "馆际借出"}, {"5", "馆际还回"},
};

const FixedText kMaintainType[] = {
    {"01", "书刊修补"}, {"02", "书刊回验"}, {"03", "书刊剔旧"}, {"04", "书刊赠送"}, {"05", "书刊交换"},
};

// Case matters here: "C" and "c" give different texts, while "C" and "N" both give "CN".
const FixedText kMarcFormat[] = {
    {"C", "CN"}, {"N", "CN"}, {"U", "US"}, {"c", "CN规范"}, {"u", "US规范"},
};

const FixedText kOrderStat[] = {
    {"0", "待订"}, {"1", "订购"}, {"2", "待编"}, {"3", "已编"}, {"4", "审校"},
};

// Takes the length from the array type, so adding an entry needs no separate count.
template <int N>
constexpr int count(const FixedText (&)[N]) { return N; }

}  // namespace

// With duplicate codes the record that comes earlier in the load order wins; locations, for
// example, are ordered by name.
QString LookupCodeText(const SelectResult& table, const QString& code, int field, const QString& otherwise) {
    // Every record is scanned (no 16-bit record limit).
    const int n = table.RecordCount();
    for (int i = 0; i < n; ++i)
        if (table.text(0, i + 2) == code) return table.text(field, i + 2);
    return otherwise;
}

int LoadBaseCodes() {
    // The operation log names the desk's location from this table.
    LIB_SetLocationNameLookup(&GetLocationName);
    try {
        for (const CodeTableLoad& load : codeTableLoads()) {
            g_strSql = load.sql;
            // An untested load that fails leaves g_intRet negative and the loop moves on to the
            // next table.
            g_intRet = LIB_DB_SelectData(g_strSql, *load.table);
            if (g_intRet < 0 && load.tested) {
                LIB_ShowDBError();
                return -1;
            }
        }
        return 0;
    } catch (const std::exception&) {
        LIB_WriteLogFile(QStringLiteral("系统初始化"),
                         QStringLiteral("初始化系统基本代码出错，请与代码管理员联系。"), 0);
        return -1;
    }
}

// Three statements are possible: every location for -1; the worker's own locations when system
// parameter 47 is "1"; otherwise every location sorted for the operation type. All three select
// the same eight field positions.
int LoadWorkerLocations(int operType) {
    try {
        const QString fields = QStringLiteral("%1, %2").arg(QLatin1String(kLocationFields),
                                                           QLatin1String(kWorkLocationTail));
        const QString oper = LIB_SqlQuote(QString::number(operType));
        // This branch uses no operation-type sort and orders by location name.
        if (operType == -1) {
            g_strSql = QStringLiteral("SELECT %1 FROM location_lst ORDER BY location_lst.location_name").arg(fields);
        } else if (LIB_GetSysPara(47).toString() == QLatin1String("1")) {
            // The workstation serves only the worker's own locations.
            g_strSql = QStringLiteral(
                           "SELECT %1 FROM user_location, location_lst, location_sort "
                           "WHERE user_location.location = location_lst.location "
                           "AND user_location.wkr_no = %2 "
                           "AND user_location.location = location_sort.location "
                           "AND location_sort.oper_type = %3 ORDER BY location_sort.sequence")
                           .arg(fields, LIB_SqlQuote(g_strWorkerNo), oper);
        } else {
            // location_sort.location takes the place of location_lst.location at field 0, which
            // keeps the field positions the same as in the other two branches.
            g_strSql = QStringLiteral(
                           "SELECT location_sort.location, location_lst.location_name, "
                           "location_lst.location_property, location_lst.short_loca_name, %1 "
                           "FROM location_sort, location_lst "
                           "WHERE location_sort.location = location_lst.location "
                           "AND location_sort.oper_type = %2 ORDER BY sequence")
                           .arg(QLatin1String(kWorkLocationTail), oper);
        }
        g_intRet = LIB_DB_SelectData(g_strSql, g_varWorkLocation);
        return g_intRet < 0 ? -1 : 0;
    } catch (const std::exception&) {
        LIB_ShowDBError();
        return -1;
    }
}

// Every lookup below passes the code itself as the fallback, so an unknown or not-yet-loaded code
// shows as its raw value.
QString GetLocationName(const QString& code) { return lookup(g_varLocation, code, code); }
QString GetDepartmentName(const QString& code) { return lookup(g_varDepartmentAll, code, code); }
QString GetDocTypeName(const QString& code) { return lookup(g_varDocType, code, code); }
QString GetLanguageName(const QString& code) { return lookup(g_varLanguage, code.toUpper(), code); }
QString GetCountryName(const QString& code) { return lookup(g_varCountry, code.toUpper(), code); }
QString GetReaderTypeName(const QString& code) { return lookup(g_varReaderType, code, code); }
QString GetWorkerName(const QString& code) { return lookup(g_varWorker, code, code); }
QString GetLendGradeText(const QString& code) { return lookup(g_varLendGrade, code, code); }
QString GetViolateName(const QString& code) { return lookup(g_varViolate, code, code); }
QString GetCarrierName(const QString& code) { return lookup(g_varCarrier, code, code); }
QString GetGetModeName(const QString& code) { return lookup(g_varGetMode, code, code); }
QString GetCircTypeName(const QString& code) { return lookup(g_varCircType, code, code); }
QString GetClassName(const QString& code) { return lookup(g_varClassCode, code, code); }

// An unknown copy state gives "", whereas an unknown lend flag gives the flag itself.
QString GetBookStatText(const QString& code) {
    return fixedText(kBookStat, count(kBookStat), code, QString());
}

// The list is built on the first call and is independent of kBookStat; "33" counts as in the
// collection, while "3A" and "3B" do not.
bool IsCircStatus(const QString& code) {
    static const QStringList inCollection = {QStringLiteral("33"), QStringLiteral("41"), QStringLiteral("42"),
                                             QStringLiteral("3C"), QStringLiteral("43"), QStringLiteral("44"),
                                             QStringLiteral("45"), QStringLiteral("46")};
    return inCollection.contains(code);
}

QString GetBookLendFlagText(const QString& code) {
    return fixedText(kLendFlag, count(kLendFlag), code, code);
}

QString GetLendStatText(const QString& code) { return GetBookLendFlagText(code); }

QString GetMaintainTypeText(const QString& code) {
    return fixedText(kMaintainType, count(kMaintainType), code, QString());
}

QString GetMarcFormatText(const QString& code) {
    return fixedText(kMarcFormat, count(kMarcFormat), code, QString());
}

QString GetOrderStatText(const QString& code) {
    return fixedText(kOrderStat, count(kOrderStat), code, QString());
}

// This reload runs without reporting the error, unlike the same statement inside LoadBaseCodes.
int LoadCircRuleTable() {
    g_strSql = circRuleSelect();
    g_intRet = LIB_DB_SelectData(g_strSql, g_varCircRule);
    return g_intRet < 0 ? -1 : 0;
}

void ResetCodeTables() {
    // The log lookup is unregistered first, and then every table, including the worker-location
    // table, becomes an empty SelectResult.
    LIB_SetLocationNameLookup(nullptr);
    for (SelectResult* t :
         {&g_varCircRule, &g_varRuleComp, &g_varWorkLocation, &g_varStatType, &g_varLocation, &g_varCircType,
          &g_varCircTypeSort, &g_varClassCode, &g_varClsGroup, &g_varStatTemplate, &g_varDocType, &g_varCarrier,
          &g_varGetMode, &g_varLanguage, &g_varCountry, &g_varReaderType, &g_varLendGrade, &g_varViolate,
          &g_varWorker, &g_varCloseDay, &g_varOpenTime, &g_varDepartment, &g_varDepartmentAll, &g_varLocaGroup,
          &g_varGroupRuleComp, &g_varLimitType})
        *t = SelectResult();
}
