#pragma once
// basCircRule: which lending rule governs a loan, whether a copy may be lent,
// returned or have its fines settled at this desk, and whether a bill number
// is already booked.
//
// A lending rule is a record of g_varCircRule (the 37 circ_rule columns, see
// CircRuleField); the rest of the program names a rule by its record index:
// index k is data row k + 2.
#include <QString>

// Field numbers of a lending rule in g_varCircRule.
enum CircRuleField {
    kRuleNo = 0,
    kRuleName = 1,
    kRuleTimeUnit = 2,       // "D" days; anything else hours
    kRuleNormTerm = 3,
    kRuleLimtLendQty = 4,
    kRuleMaxLendQty = 5,
    kRulePregKeepDays = 12,
    kRuleUnfineExtDays = 20,
    kRuleFstFineDays = 21,
    kRuleFstFinePrice = 22,
    kRuleOtherFinePrice = 23,
    kRuleKeepBookQty = 30,
    kRuleReleKeepDays = 36,
};

// Kinds of GetCircLocation.
enum CircLocationKind { kCircLend = 0, kCircReturn = 1, kCircFine = 2 };

// The index in g_varCircRule of the rule that governs a copy of the location
// and circulation type lent to a reader of the type: the first assignment of
// g_varRuleComp (highest number first) whose three patterns match names it.
// -1 when no assignment matches or its rule is not in g_varCircRule.
int FindCircRule(const QString& location, const QString& circType, const QString& readerType);

// True when the assignment pattern matches the code: "*" (blanks around it
// ignored) matches everything; a pattern with "*" also matches codes that
// begin with the text before its first "*"; otherwise (and when the prefix
// fails) the pattern is a comma list of codes compared exactly, untrimmed.
bool MatchRuleValue(const QString& code, const QString& pattern);

// Whether the lending (kind 0), return (1) or fine (2) list of the location
// given first names the location given second: "" when it does; "未设置"
// when the list is empty; the list itself when it does not; a fixed text
// when the first location is not in the worker-location table; "" for any
// other kind. The lending and return pages read the copy's list (copy's
// location first, the desk's second); the fine window reads the desk's own
// fine list (the desk first, the fine's location second).
QString GetCircLocation(const QString& copyLocation, const QString& deskLocation, int kind);

// Ledger rows booked under the bill number; -1 after a database failure,
// which is already reported.
int GetDepositCount(const QString& billNo);
