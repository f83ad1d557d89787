#pragma once
// basCalendar: the library calendar. Each location has closed periods
// (g_varCloseDay: close_bgn_day, close_end_day, ext_days, location) and
// weekday opening hours (g_varOpenTime: morn_open_time, aftn_open_time,
// even_open_time, week, location), both loaded at login. A weekday whose three
// opening times are all "00:00" is a closed day of that location. Dates are
// "yyyy-mm-dd" texts and compare as texts.
#include <QString>

#include "SelectResult.h"

// The closed periods and opening hours of the location of the last due date
// computed: a caller sets both just before it moves a due date (or counts
// closed days) and passes them on.
extern SelectResult g_varLocaCloseDay;
extern SelectResult g_varLocaOpenTime;

// The records of g_varCloseDay / g_varOpenTime whose location equals the code
// exactly, in table order, with the table's field names and types; record
// count 0 when there are none.
SelectResult GetLocationCloseDays(const QString& location);
SelectResult GetLocationOpenTimes(const QString& location);

// Closed days between two dates (both included) of the periods that start
// within the range: a period lying wholly inside counts all its days, one that
// starts inside and ends after the range counts up to endDate, one that starts
// before beginDate counts nothing. 0 when a date cannot be read.
int CountClosedDays(const QString& beginDate, const QString& endDate, const SelectResult& closeDays);

// The most moves a due date may make over closed periods and closed weekdays.
// A real calendar needs a handful; only a calendar that can never let the
// date rest (every weekday closed, or a period whose negative extra days jump
// back into it) gets this far.
constexpr int kMaxDueDateMoves = 1000;

// The due date moved off the location's closed days: a date inside a closed
// period (first matching period in table order) jumps to the day after the
// period's end plus its extra days; a date on a closed weekday moves on one
// day; each new date is tested again, periods first. The date comes back
// unchanged when neither applies. When the calendar never lets the date
// rest (more than kMaxDueDateMoves moves) the shift gives up and returns the
// date unshifted, as the loan rule gives it, and writes a log line naming the
// location so the calendar can be put right; the desk never waits on it. A
// period that cannot be read (a bad date or extra days) stops the shift at
// the date reached so far.
QString strShiftDueDate(const QString& date, const SelectResult& closeDays, const SelectResult& openTimes);

void ResetCalendar();
