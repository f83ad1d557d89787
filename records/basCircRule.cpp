/*
 * Decides which lending rule governs a loan, whether a desk may lend, return or settle fines for a
 * location, and how many ledger rows carry a bill number. It reads the shared tables
 * g_varRuleComp, g_varCircRule and g_varWorkLocation, whose data rows start at row 2, so these
 * tables must be loaded first. FindCircRule feeds each assignment's three patterns to
 * MatchRuleValue and then finds the matching rule by its number. GetDepositCount goes to the
 * database directly and leaves its statement and result code in g_strSql and g_intRet.
 */
#include "basCircRule.h"

#include "basCodeTable.h"
#include "basLibCommon.h"

#include <QStringList>

// Worked case: code "A01" with pattern "A*" matches through the prefix "A". Code "B" with pattern
// "A,B," matches through the list items "A" and "B".
bool MatchRuleValue(const QString& code, const QString& pattern) {
    if (pattern.trimmed() == QLatin1String("*")) return true;
    const qsizetype star = pattern.indexOf(QLatin1Char('*'));
    if (star >= 0) {
        // An empty code begins with nothing, not even an empty prefix.
        if (!code.isEmpty() && code.startsWith(pattern.left(star))) return true;
    }
    // The comma list: the text before each comma in turn until nothing is
    // left, so a trailing comma adds no item.
    QString rest = pattern;
    while (!rest.isEmpty())
        if (LIB_SplitToken(rest, QStringLiteral(",")) == code) return true;
    return false;
}

// The assignment fields are 1 rule_no, 2 location, 3 circulation type and 4 reader type. The first
// full match in stored order wins. The result is the rule's record index, not its row.
int FindCircRule(const QString& location, const QString& circType, const QString& readerType) {
    const int assignments = g_varRuleComp.RecordCount();
    QString ruleNo;
    bool found = false;
    for (int i = 0; i < assignments && !found; ++i) {
        const int row = i + 2;
        const bool loca = MatchRuleValue(location, g_varRuleComp.text(2, row));
        const bool circ = MatchRuleValue(circType, g_varRuleComp.text(3, row));
        const bool redr = MatchRuleValue(readerType, g_varRuleComp.text(4, row));
        if (loca && circ && redr) {
            ruleNo = g_varRuleComp.text(1, row);
            found = true;
        }
    }
    if (!found) return -1;
    const int rules = g_varCircRule.RecordCount();
    for (int k = 0; k < rules; ++k)
        if (g_varCircRule.text(kRuleNo, k + 2) == ruleNo) return k;
    return -1;
}

QString GetCircLocation(const QString& copyLocation, const QString& deskLocation, int kind) {
    // A worker-location table that was never loaded refuses everything: the
    // desk cannot tell where it may serve.
    if (g_varWorkLocation.isEmpty()) return QStringLiteral("False");
    const int n = g_varWorkLocation.RecordCount();
    int row = -1;
    for (int i = 0; i < n; ++i) {
        if (g_varWorkLocation.text(0, i + 2) == copyLocation) {
            row = i + 2;
            break;
        }
    }
    // This fixed text also goes back to the caller, which receives it in the same slot as a
    // location list.
    if (row < 0) return QStringLiteral("书刊或机器所在地不属于流通部门,请检查参数设置");
    int field;
    switch (kind) {
    // Fields 4, 5 and 6 are lend_location, ret_location and fine_location in the layout that
    // LoadWorkerLocations selects.
    case kCircLend: field = 4; break;
    case kCircReturn: field = 5; break;
    case kCircFine: field = 6; break;
    default: return QString();
    }
    const QString list = g_varWorkLocation.text(field, row);
    if (list.isEmpty()) return QStringLiteral("未设置");
    // The list is split on commas and compared exactly. For example, list "A,B" with desk "B"
    // gives "", but "A, B" would not match "B".
    if (list.split(QLatin1Char(',')).contains(deskLocation)) return QString();
    return list;
}

int GetDepositCount(const QString& billNo) {
    g_strSql = QStringLiteral("SELECT COUNT(*) FROM deposit_account_lst WHERE bill_no = %1 AND bill_no IS NOT NULL")
                   .arg(LIB_SqlQuote(billNo));
    SelectResult result;
    g_intRet = LIB_DB_SelectData(g_strSql, result);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return -1;
    }
    // The COUNT(*) value is field 0 of the first data row, which is row 2.
    return static_cast<int>(result.number(0, 2));
}
