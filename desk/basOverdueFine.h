#pragma once
// basOverdueFine: how late a returned loan is and what it costs, from the
// loan's lending rule. Pure routines over values the caller reads (the rule,
// the due date already moved off the location's closed days, the server's
// date and time), so every case is tested without a server; the return page
// reads the values and calls them.
//
// A rule in days (time_unit exactly "D"): the loan is overdue when the grace
// end (due date plus the rule's unfine_ext_days G) is before today; the count
// is the days from the due date to today. A rule in any other unit counts
// hours: overdue when the grace end (due time plus G hours) is before now;
// the count is the whole hours from the grace end to now (both cut to the
// hour). The fine: F days (fst_fine_days) at P1 (fst_fine_price), the rest at
// P2 (other_fine_price); rounded by system parameter 9 (LIB_RoundMoney).
#include <QString>
#include <QtGlobal>

struct OverdueFine {
    // Days or hours overdue; a 64-bit count, so no loan is ever too late to
    // be counted (a 16-bit counter ran out after 32767 hours, under four years).
    qint64 count = 0;
    QString unit;          // "D", "H", or "" when not overdue
    double fine = 0;       // yuan, rounded by parameter 9
    QString detail;        // how the fine is made up, "" when not overdue
    QString dateArgument;  // the reference date passed with the return
};

// The rule values the computation reads (columns of g_varCircRule).
struct FineRule {
    QString timeUnit;
    qint64 graceUnits = 0;  // unfine_ext_days
    qint64 firstUnits = 0;  // fst_fine_days
    double firstPrice = 0;  // fst_fine_price
    double otherPrice = 0;  // other_fine_price
};

// The computation. `due` is the loan's due date; for a rule in days it must
// already be moved off the closed days (only its first ten characters are
// read). `today` is "yyyy-mm-dd", `now` "yyyy-mm-ddhh:mm:ss"; `para9` the
// rounding of system parameter 9. A due date that cannot be read counts as
// not overdue.
OverdueFine CalcOverdueFine(const FineRule& rule, const QString& due, const QString& today, const QString& now,
                            int para9);

// The rule of a loan: the g_varCircRule row whose rule_no is the loan's; a
// rule number no longer in the table takes the table's first rule (the loan
// was counted under some rule, and a return must never be refused or let go
// free for a rule deleted meanwhile). False only when the table is empty.
bool blnFineRuleOf(const QString& ruleNo, FineRule& rule);
