#pragma once
// basDueDate: the due date of a loan that the hold flow creates, or turns
// from a hold into an ordinary loan, from the lending rule that governs it.
//
// A rule counted in days (time_unit exactly "D") gives the server's date plus
// the loan period, moved off the closed periods and closed weekdays of the
// copy's location ("yyyy-mm-dd"). Any other unit (empty, "H", even "d")
// counts hours: the server's date and time plus the period, never moved
// ("yyyy-mm-ddhh:mm:ss"). Every lending window uses these routines (the
// desk's lending, hand-on and return pages, the fulfilment window), so one
// rule decides every loan's due date.
#include <QString>

// The index in g_varCircRule of the first rule whose rule_no equals the code
// (a loan's stored rule_no_f); -1 when there is none.
int FindCircRuleByNo(const QString& ruleNo);

// The date moved off the location's closed days: g_varLocaCloseDay and
// g_varLocaOpenTime are set to the location's calendar (they keep it until
// the next computation, for the fine window) and strShiftDueDate runs over
// them.
QString strShiftDueDateAt(const QString& date, const QString& location);

// The due date of a loan under rule `ruleIndex` (index in g_varCircRule) of a
// copy at `location`, counted from the given server date ("yyyy-mm-dd") and
// time ("hh:mm:ss"). "" when the rule index is not a rule or the date or time
// cannot be read (the caller then refuses the loan).
QString strDueDateFrom(int ruleIndex, const QString& location, const QString& serverDate, const QString& serverTime);

// The same, counted from now on the server's clock (read once).
// "" also when the server's clock cannot be read.
QString strDueDate(int ruleIndex, const QString& location);
