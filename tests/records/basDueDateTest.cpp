/*
 * Checks due-date computation against rule, closed-period and opening-hour tables that the fixture
 * fills with MakeSelectResult before each test. Each case looks a rule up by its number with
 * FindCircRuleByNo, passes the returned row index to strDueDateFrom with a location, a date and a
 * time, and compares the text it returns. One test reads the per-location calendar that a
 * computation leaves behind in g_varLocaCloseDay and g_varLocaOpenTime. The last fixture connects
 * a client and counts from the database server's clock through strDueDate.
 */
#include "testsupport.h"

#include "LibDb.h"
#include "LibEnv.h"
#include "basCalendar.h"
#include "basCodeTable.h"
#include "basDueDate.h"

// Due dates of loans: a rule in days is moved off the closed periods and
// closed weekdays of the copy's location, a rule in hours never is.
namespace {

// Column names of the rule table, shared by both fixtures; FindCircRuleByNo returns a row index,
// so the order of the rows decides which index each test passes.
const QStringList kRuleFields = {QStringLiteral("RULE_NO"), QStringLiteral("RULE_NAME"), QStringLiteral("TIME_UNIT"),
                                 QStringLiteral("NORM_TERM")};

// The weekday rows of a location: the listed days shut ("00:00" three
// times), the others open; `days` limits the rows to those weekdays.
QList<QVariantList> week(const QString& location, const QStringList& shut,
                         const QStringList& days = {QStringLiteral("SUN"), QStringLiteral("MON"), QStringLiteral("TUE"),
                                                    QStringLiteral("WED"), QStringLiteral("THU"), QStringLiteral("FRI"),
                                                    QStringLiteral("SAT")}) {
    QList<QVariantList> rows;
    for (const QString& d : days) {
        // Each row follows the column order of the open-time table built in SetUp: morning,
        // afternoon and evening opening, weekday, location. A shut day has all three times at
        // 00:00; an open day opens at 08:00 and 14:00 with no evening.
        if (shut.contains(d))
            rows << QVariantList{QStringLiteral("00:00"), QStringLiteral("00:00"), QStringLiteral("00:00"), d, location};
        else
            rows << QVariantList{QStringLiteral("08:00"), QStringLiteral("14:00"), QStringLiteral("00:00"), d, location};
    }
    return rows;
}

}  // namespace

class DueDate : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        // Six rules in this order, so index 0 is D30; the lower-case "d" and the empty unit sit
        // beside "D" and "H" because the hour test expects only an upper-case "D" to count days.
        g_varCircRule = MakeSelectResult(kRuleFields, {
                                                           {QStringLiteral("D30"), QStringLiteral("30天"), QStringLiteral("D"), 30.0},
                                                           {QStringLiteral("D15"), QStringLiteral("15天"), QStringLiteral("D"), 15.0},
                                                           {QStringLiteral("D36"), QStringLiteral("36天"), QStringLiteral("D"), 36.0},
                                                           {QStringLiteral("H4"), QStringLiteral("4小时"), QStringLiteral("H"), 4.0},
                                                           {QStringLiteral("d4"), QStringLiteral("小写d"), QStringLiteral("d"), 4.0},
                                                           {QStringLiteral("E4"), QStringLiteral("无单位"), QString(), 4.0},
                                                       });
        // L0 / L2: one period with 0 / 2 extra days, Sundays shut. B: two
        // periods back to back. M: rows for Monday to Saturday only. N: no
        // calendar at all. E: an evening-only weekday and blanks. X: shut
        // every day.
        g_varCloseDay = MakeSelectResult(
            {QStringLiteral("CLOSE_BGN_DAY"), QStringLiteral("CLOSE_END_DAY"), QStringLiteral("EXT_DAYS"), QStringLiteral("LOCATION")},
            {
                {QStringLiteral("2024-05-01"), QStringLiteral("2024-05-03"), 0.0, QStringLiteral("B")},
                {QStringLiteral("2024-05-04"), QStringLiteral("2024-05-05"), 0.0, QStringLiteral("B")},
                {QStringLiteral("2024-01-20"), QStringLiteral("2024-02-10"), 0.0, QStringLiteral("L0")},
                {QStringLiteral("2024-01-20"), QStringLiteral("2024-02-10"), 2.0, QStringLiteral("L2")},
            });
        QList<QVariantList> open;
        open << week(QStringLiteral("B"), {QStringLiteral("SUN")});
        open << week(QStringLiteral("L0"), {QStringLiteral("SUN")});
        open << week(QStringLiteral("L2"), {QStringLiteral("SUN")});
        open << week(QStringLiteral("M"), {},
                     {QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"), QStringLiteral("THU"),
                      QStringLiteral("FRI"), QStringLiteral("SAT")});
        // Location E has only Sunday and Monday rows; Sunday opens at 18:00 alone, and the test
        // expects that one evening opening to make the day open.
        open << QVariantList{QStringLiteral("00:00"), QStringLiteral("00:00"), QStringLiteral("18:00"), QStringLiteral("SUN"), QStringLiteral("E")};
        // Monday at E has blanks around each 00:00; the cases expect them trimmed, so Monday still
        // counts as shut.
        open << QVariantList{QStringLiteral(" 00:00"), QStringLiteral("00:00 "), QStringLiteral(" 00:00 "), QStringLiteral("MON"), QStringLiteral("E")};
        open << week(QStringLiteral("X"), {QStringLiteral("SUN"), QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"),
                                          QStringLiteral("THU"), QStringLiteral("FRI"), QStringLiteral("SAT")});
        g_varOpenTime = MakeSelectResult({QStringLiteral("MORN_OPEN_TIME"), QStringLiteral("AFTN_OPEN_TIME"), QStringLiteral("EVEN_OPEN_TIME"),
                                          QStringLiteral("WEEK"), QStringLiteral("LOCATION")},
                                         open);
    }
    void TearDown() override { ResetSharedState(); }
};

TEST_F(DueDate, RuleInDaysIsMovedOffClosedDays) {
    // The location shut every day leaves a line in the day's log.
    TempProgramFolder home;
    // Settings are read from the temporary program folder, where the shut-every-day case writes
    // its log line.
    LIB_ReadIniFile();
    struct Case {
        const char* name;
        const char* rule;
        const char* location;
        const char* today;
        const char* due;
    };
    // Worked example for the first case: 2024-01-05 plus 30 days is 2024-02-04, inside L0's period
    // of 2024-01-20 to 2024-02-10; the day after the period, 2024-02-11, is a Sunday and L0 is
    // shut on Sundays, so the due date becomes 2024-02-12. With L2 the two extra days carry it to
    // 2024-02-13 instead.
    const Case cases[] = {
        {"inside the period, then off its Sunday", "D30", "L0", "2024-01-05", "2024-02-12"},
        {"inside the period with two extra days", "D30", "L2", "2024-01-05", "2024-02-13"},
        {"on the period's first day", "D15", "L0", "2024-01-05", "2024-02-12"},
        {"on the period's last day", "D36", "L0", "2024-01-05", "2024-02-12"},
        {"a Sunday outside every period", "D30", "L0", "2024-02-02", "2024-03-04"},
        {"an open Monday stays", "D30", "L0", "2024-02-03", "2024-03-04"},
        {"back-to-back periods, then the Sunday", "D15", "B", "2024-04-17", "2024-05-06"},
        {"no row for Sunday: it stays", "D30", "M", "2024-02-02", "2024-03-03"},
        {"no calendar: unchanged", "D30", "N", "2024-01-05", "2024-02-04"},
        {"a weekday open in the evening only", "D30", "E", "2024-02-02", "2024-03-03"},
        {"blanks around 00:00 still shut", "D30", "E", "2024-02-03", "2024-03-05"},
        {"shut every day: the date unshifted", "D30", "X", "2024-01-05", "2024-02-04"},
        {"another location's period does not count", "D30", "M", "2024-01-05", "2024-02-04"},
    };
    // The back-to-back case: 2024-04-17 plus 15 days is 2024-05-02, in B's first period; the day
    // after it, 2024-05-04, opens B's second period, and the day after that, 2024-05-06, is an
    // open Monday.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rule = FindCircRuleByNo(QString::fromLatin1(c.rule));
        // An unknown rule number gives -1, which would only make strDueDateFrom return an empty
        // string, so the case stops here with its name in the trace.
        ASSERT_GE(rule, 0);
        EXPECT_EQ(strDueDateFrom(rule, QString::fromLatin1(c.location), QString::fromLatin1(c.today), QStringLiteral("10:00:00")),
                  QString::fromLatin1(c.due));
    }
}

TEST_F(DueDate, RuleInHoursIsNeverMoved) {
    struct Case {
        const char* rule;
        const char* location;
        const char* today;
        const char* time;
        const char* due;
    };
    // Results are the date and the time run together with no separator; 10:00:00 plus 4 hours is
    // 14:00:00 on the same day, and 22:30:00 on 2024-12-31 plus 4 hours is 02:30:00 on 2025-01-01.
    // Neither a Sunday, a closed period nor the all-shut location moves them.
    const Case cases[] = {
        {"H4", "L0", "2024-02-04", "10:00:00", "2024-02-0414:00:00"},  // inside a period, on a Sunday
        {"d4", "L0", "2024-02-04", "10:00:00", "2024-02-0414:00:00"},  // lower-case "d" counts hours
        {"E4", "X", "2024-03-03", "09:15:30", "2024-03-0313:15:30"},   // empty unit counts hours
        {"H4", "N", "2024-12-31", "22:30:00", "2025-01-0102:30:00"},   // over midnight and the year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(strDueDateFrom(FindCircRuleByNo(QString::fromLatin1(c.rule)), QString::fromLatin1(c.location),
                                 QString::fromLatin1(c.today), QString::fromLatin1(c.time)),
                  QString::fromLatin1(c.due));
    }
}

TEST_F(DueDate, NoRuleOrNoDateGivesNoDueDate) {
    EXPECT_EQ(FindCircRuleByNo(QStringLiteral("NONE")), -1);
    EXPECT_EQ(strDueDateFrom(-1, QStringLiteral("L0"), QStringLiteral("2024-01-05"), QStringLiteral("10:00:00")), QString());
    // Index 99 lies past the six rule rows and, like -1, gives an empty string.
    EXPECT_EQ(strDueDateFrom(99, QStringLiteral("L0"), QStringLiteral("2024-01-05"), QStringLiteral("10:00:00")), QString());
    // An empty date gives nothing even for a day rule.
    EXPECT_EQ(strDueDateFrom(0, QStringLiteral("L0"), QString(), QStringLiteral("10:00:00")), QString());
    // An hour rule with no time of day gives nothing either.
    EXPECT_EQ(strDueDateFrom(FindCircRuleByNo(QStringLiteral("H4")), QStringLiteral("L0"), QStringLiteral("2024-01-05"), QString()),
              QString());
}

TEST_F(DueDate, TheLocationsCalendarStaysForTheFineWindow) {
    // The result is not checked; the call is made for the calendar of L2 that it leaves in the two
    // location tables.
    strDueDateFrom(0, QStringLiteral("L2"), QStringLiteral("2024-01-05"), QStringLiteral("10:00:00"));
    // L2 has one closed period and seven weekday rows; the extra-days cell of its period reads
    // "2".
    ASSERT_EQ(g_varLocaCloseDay.RecordCount(), 1);
    EXPECT_EQ(g_varLocaCloseDay.text(2, 2), QStringLiteral("2"));
    EXPECT_EQ(g_varLocaOpenTime.RecordCount(), 7);
    // strShiftDueDateAt moves a date already counted: 2024-01-20, L0's first closed day, becomes
    // 2024-02-12 as in the first test, and the kept calendar is now L0's, whose extra days are 0.
    EXPECT_EQ(strShiftDueDateAt(QStringLiteral("2024-01-20"), QStringLiteral("L0")), QStringLiteral("2024-02-12"));
    EXPECT_EQ(g_varLocaCloseDay.text(2, 2), QStringLiteral("0"));
}

// Counted from the server's clock.
class DueDateNow : public DatabaseSuite {};

TEST_F(DueDateNow, CountsFromTheServersDateAndTime) {
    ASSERT_EQ(connectClient(), 0);
    // Only two rules here, so index 0 is D30 and index 1 is H4.
    g_varCircRule = MakeSelectResult(kRuleFields, {{QStringLiteral("D30"), QStringLiteral("30天"), QStringLiteral("D"), 30.0},
                                                   {QStringLiteral("H4"), QStringLiteral("4小时"), QStringLiteral("H"), 4.0}});
    g_varCloseDay = MakeSelectResult(
        {QStringLiteral("CLOSE_BGN_DAY"), QStringLiteral("CLOSE_END_DAY"), QStringLiteral("EXT_DAYS"), QStringLiteral("LOCATION")},
        {{QStringLiteral("2024-01-20"), QStringLiteral("2024-02-10"), 2.0, QStringLiteral("L2")}});
    SetServerClock(QStringLiteral("2024-01-05 23:30:00"));
    // 2024-01-05 plus 30 days is 2024-02-04, inside L2's period, and its two extra days give
    // 2024-02-13; the clock's time of day plays no part in a day rule.
    EXPECT_EQ(strDueDate(0, QStringLiteral("L2")), QStringLiteral("2024-02-13"));
    // 23:30 plus 4 hours crosses midnight to 03:30:00 on the next day.
    EXPECT_EQ(strDueDate(1, QStringLiteral("L2")), QStringLiteral("2024-01-0603:30:00"));
    LIB_DB_Disconnect();
    // With the connection gone the server's clock can't be read, so no due date comes back.
    EXPECT_EQ(strDueDate(0, QStringLiteral("L2")), QString()) << "no clock, no due date";
    // Clears the error the failed clock read left behind.
    LIB_ClearError();
}
