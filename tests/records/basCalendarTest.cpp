#include "testsupport.h"

#include "basCalendar.h"
#include "basCodeTable.h"
#include "basLibCommon.h"

namespace {

const QStringList kCloseFields = {"close_bgn_day", "close_end_day", "ext_days", "location"};
const QStringList kOpenFields = {"morn_open_time", "aftn_open_time", "even_open_time", "week", "location"};

SelectResult closeDays(const QList<QVariantList>& rows) { return MakeSelectResult(kCloseFields, rows); }

// Opening hours of location L: the given weekdays closed, the others open;
// weekdays not listed in `rowsFor` get no row at all.
SelectResult openTimes(const QStringList& closed,
                       const QStringList& rowsFor = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}) {
    QList<QVariantList> rows;
    for (const QString& w : rowsFor) {
        if (closed.contains(w)) rows << QVariantList{" 00:00", "00:00 ", "00:00", w, "L"};
        else rows << QVariantList{"08:00", "14:00", "00:00", w, "L"};
    }
    return MakeSelectResult(kOpenFields, rows);
}

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }
};

TEST_F(CalendarTest, LocationLookupsKeepTableOrderAndLayout) {
    g_varCloseDay = closeDays({{"2024-01-01", "2024-01-03", 0.0, "L"},
                               {"2024-02-09", "2024-02-17", 1.0, "L"},
                               {"2024-02-10", "2024-02-11", 0.0, "M"}});
    g_varOpenTime = MakeSelectResult(kOpenFields, {{"00:00", "00:00", "00:00", "FRI", "M"},
                                                    {"08:00", "00:00", "00:00", "MON", "L"},
                                                    {"00:00", "00:00", "00:00", "SUN", "L"}});
    const SelectResult l = GetLocationCloseDays("L");
    ASSERT_EQ(l.RecordCount(), 2);
    EXPECT_EQ(l.FieldCount(), 4);
    EXPECT_EQ(l.data(0, 0).toString(), "CLOSE_BGN_DAY");
    EXPECT_EQ(l.text(0, 2), "2024-01-01");
    EXPECT_EQ(l.text(1, 3), "2024-02-17");
    EXPECT_EQ(l.number(2, 3), 1.0);
    EXPECT_EQ(g_varCloseDay.RecordCount(), 3);  // the table itself is untouched

    const SelectResult hours = GetLocationOpenTimes("L");
    ASSERT_EQ(hours.RecordCount(), 2);
    EXPECT_EQ(hours.text(3, 2), "MON");
    EXPECT_EQ(hours.text(3, 3), "SUN");

    EXPECT_EQ(GetLocationCloseDays("N").RecordCount(), 0);
    EXPECT_EQ(GetLocationCloseDays("l").RecordCount(), 0);  // letter case counts
    EXPECT_EQ(GetLocationOpenTimes("m").RecordCount(), 0);
    EXPECT_EQ(GetLocationCloseDays("N").FieldCount(), 4);
}

TEST_F(CalendarTest, CountClosedDaysCountsPeriodsStartingInRange) {
    const SelectResult periods =
        closeDays({{"2024-02-09", "2024-02-17", 0.0, "L"}, {"2024-05-01", "2024-05-03", 0.0, "L"}});
    struct Case {
        const char* begin;
        const char* end;
        int days;
    };
    const Case cases[] = {
        {"2024-02-01", "2024-06-30", 12},  // both periods whole
        {"2024-02-12", "2024-02-20", 0},   // first period starts before the range
        {"2024-02-01", "2024-02-12", 4},   // 2024-02-09 to 2024-02-12
        {"2024-02-09", "2024-02-09", 1},
        {"2024-02-18", "2024-04-30", 0},   // between the periods
        {"2024-05-01", "2024-05-03", 3},
        {"2024-02-09", "2024-05-02", 11},  // 9 + 2
        {"2024-06-01", "2024-01-01", 0},   // reversed range
        {"2024-02-01", "not a date", 0},
        {"", "2024-06-30", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountClosedDays(c.begin, c.end, periods), c.days) << c.begin << " .. " << c.end;
    EXPECT_EQ(CountClosedDays("2024-02-01", "2024-06-30", closeDays({})), 0);
    // A period that cannot be read makes the whole count 0.
    EXPECT_EQ(CountClosedDays("2024-02-01", "2024-06-30",
                              closeDays({{"2024-02-09", "2024-02-17", 0.0, "L"}, {"2024-05-01", "soon", 0.0, "L"}})),
              0);
}

struct ShiftCase {
    const char* due;
    const char* shifted;
    const char* why;
};

TEST_F(CalendarTest, ShiftMovesOffClosedPeriodsAndWeekdays) {
    // Location L: closed 2024-01-20 to 2024-02-10, Sundays closed.
    const SelectResult sundays = openTimes({"SUN"});
    const SelectResult noExtra = closeDays({{"2024-01-20", "2024-02-10", 0.0, "L"}});
    const SelectResult twoExtra = closeDays({{"2024-01-20", "2024-02-10", 2.0, "L"}});
    const ShiftCase plain[] = {
        {"2024-02-04", "2024-02-12", "into the period, out on a Sunday, on to Monday"},
        {"2024-01-20", "2024-02-12", "first day of the period"},
        {"2024-02-10", "2024-02-12", "last day of the period"},
        {"2024-01-19", "2024-01-19", "Friday before the period"},
        {"2024-03-03", "2024-03-04", "a Sunday outside the period"},
        {"2024-03-05", "2024-03-05", "an open Tuesday"},
    };
    for (const ShiftCase& c : plain) EXPECT_EQ(strShiftDueDate(c.due, noExtra, sundays), c.shifted) << c.why;
    EXPECT_EQ(strShiftDueDate("2024-02-04", twoExtra, sundays), "2024-02-13");

    // Back-to-back periods: each lands in the next, then off the Sunday.
    const SelectResult chained =
        closeDays({{"2024-05-01", "2024-05-03", 0.0, "L"}, {"2024-05-04", "2024-05-05", 0.0, "L"}});
    EXPECT_EQ(strShiftDueDate("2024-05-02", chained, sundays), "2024-05-06");
    // The second period lies before the first in the walk but the date only
    // reaches it after the first jump.
    const SelectResult reversed =
        closeDays({{"2024-05-04", "2024-05-05", 0.0, "L"}, {"2024-05-01", "2024-05-03", 0.0, "L"}});
    EXPECT_EQ(strShiftDueDate("2024-05-02", reversed, sundays), "2024-05-06");
}

TEST_F(CalendarTest, ShiftOpenWeekdaysAndMissingRows) {
    const SelectResult none = closeDays({});
    // Rows for Monday to Saturday only: a Sunday stays.
    EXPECT_EQ(strShiftDueDate("2024-03-03", none, openTimes({"SUN"}, {"MON", "TUE", "WED", "THU", "FRI", "SAT"})),
              "2024-03-03");
    // No opening-hours rows: no weekday is closed; no periods: only weekdays move.
    EXPECT_EQ(strShiftDueDate("2024-03-03", none, MakeSelectResult(kOpenFields, {})), "2024-03-03");
    EXPECT_EQ(strShiftDueDate("2024-03-02", none, openTimes({"SAT", "SUN"})), "2024-03-04");
    // An evening opening makes the day open; blanks around 00:00 do not matter.
    const SelectResult evening =
        MakeSelectResult(kOpenFields, {{"00:00", " 00:00", "18:00", "SUN", "L"}, {"00:00 ", " 00:00 ", "00:00", "MON", "L"}});
    EXPECT_EQ(strShiftDueDate("2024-03-03", none, evening), "2024-03-03");
    EXPECT_EQ(strShiftDueDate("2024-03-04", none, evening), "2024-03-05");
    // The first row of a weekday decides.
    const SelectResult twice =
        MakeSelectResult(kOpenFields, {{"08:00", "00:00", "00:00", "MON", "L"}, {"00:00", "00:00", "00:00", "MON", "L"}});
    EXPECT_EQ(strShiftDueDate("2024-03-04", none, twice), "2024-03-04");
    // Across a year end.
    EXPECT_EQ(strShiftDueDate("2024-12-30", closeDays({{"2024-12-28", "2024-12-31", 1.0, "L"}}), openTimes({})),
              "2025-01-02");
}

TEST_F(CalendarTest, ShiftAlwaysEnds) {
    TempProgramFolder home;
    LIB_ReadIniFile();
    // Every weekday closed: the date could never rest. The shift gives up and
    // lends for the rule's own period.
    const SelectResult allClosed = openTimes({"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"});
    EXPECT_EQ(strShiftDueDate("2024-03-05", closeDays({}), allClosed), "2024-03-05");
    EXPECT_EQ(strShiftDueDate("2024-02-04", closeDays({{"2024-01-20", "2024-02-10", 0.0, "L"}}), allClosed),
              "2024-02-04");
    // Negative extra days jump back into the period, again and again.
    EXPECT_EQ(strShiftDueDate("2024-05-02", closeDays({{"2024-05-01", "2024-05-03", -2.0, "L"}}), openTimes({})),
              "2024-05-02");
    // A long stretch of real closures still resolves well inside the bound:
    // a year-long closure followed by closed weekends.
    EXPECT_EQ(strShiftDueDate("2024-03-05", closeDays({{"2024-01-01", "2024-12-31", 3.0, "L"}}),
                              openTimes({"SAT", "SUN"})),
              "2025-01-06");
    // Whoever keeps the calendar finds the location in the log; the desk saw nothing.
    const QStringList log = LogTexts(home);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], "馆藏地[L]的闭馆日设置无法避开，应还日期2024-03-05未按闭馆日顺延。");
}

TEST_F(CalendarTest, ShiftStopsAtUnreadableData) {
    const SelectResult sundays = openTimes({"SUN"});
    EXPECT_EQ(strShiftDueDate("not a date", closeDays({}), sundays), "not a date");
    EXPECT_EQ(strShiftDueDate("", closeDays({}), sundays), "");
    // A period end that is no date: the shift ends at the date it holds.
    EXPECT_EQ(strShiftDueDate("2024-05-02", closeDays({{"2024-05-01", "2024-05-0x", 0.0, "L"}}), sundays),
              "2024-05-02");
    EXPECT_EQ(strShiftDueDate("2024-05-02", closeDays({{"2024-05-01", "2024-05-03", "many", "L"}}), sundays),
              "2024-05-02");
    // Extra days left empty count as none.
    EXPECT_EQ(strShiftDueDate("2024-05-02", closeDays({{"2024-05-01", "2024-05-03", QVariant(), "L"}}), sundays),
              "2024-05-04");
}

}  // namespace
