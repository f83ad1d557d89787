/*
 * Checks CalcOverdueFine and blnFineRuleOf on their own, with no database, by feeding fixed rules,
 * due dates and clock readings and comparing every field of the result. A table of cases covers
 * the grace period, the first and later prices, day and hour units, very long loans and an
 * unreadable due date. A second table covers how parameter nine changes the fine. A last test
 * fills the shared circulation rule table by hand to show how a rule number is looked up and what
 * a missing one falls back to.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "basCircRule.h"
#include "basCodeTable.h"
#include "basOverdueFine.h"
#include "testsupport.h"

// The overdue count and fine of a returned loan, case by case, without a
// server.

namespace {

// Positional fields: time unit, grace units, units at the first price, first price, later price.
const FineRule kDays{QStringLiteral("D"), 3, 30, 0.1, 0.2};
const FineRule kHours{QStringLiteral("H"), 1, 2, 0.5, 1.0};

// One expected result: the inputs of CalcOverdueFine and the count, unit, fine, detail text and
// date argument it should give back.
struct Case {
    const char* name;
    FineRule rule;
    const char* due;
    const char* now;  // "yyyy-mm-ddhh:mm:ss"; today is its first ten characters
    // Passed as the last argument; every row here uses 0, so the fine is not changed by it.
    int para9;
    qint64 count;
    const char* unit;
    double fine;
    const char* detail;
    const char* dateArgument;
};

}  // namespace

// For days the count runs from the due date once the grace is over (due 2026-03-01 and today
// 2026-03-05 give 4 days, not 1). For hours it counts the clock-hour boundaries passed after the
// grace end: due 08:50 with a one-hour grace ends at 09:50, and now 10:05 has passed only 10:00,
// so the count is 1. Worked price: 35 days give 30 × 0.1 + 5 × 0.2 = 4.
TEST(OverdueFine, EachCaseCountsAndPricesAsTheRuleSays) {
    const Case cases[] = {
        // Days: grace 3 days after the due date.
        {"inside the grace", kDays, "2026-03-01", "2026-03-0310:00:00", 0, 0, "", 0, "", "2026-03-04"},
        {"the grace ends today", kDays, "2026-03-01", "2026-03-0410:00:00", 0, 0, "", 0, "", "2026-03-04"},
        {"one day after the grace: counted from the due date", kDays, "2026-03-01", "2026-03-0510:00:00", 0, 4, "D",
         0.4, "4首期天 * 0.10", "2026-03-01"},
        {"into the later price", kDays, "2026-01-01", "2026-02-0510:00:00", 0, 35, "D", 4, "30首期天 * 0.10+5附加天 * 0.20",
         "2026-01-01"},
        {"the first period exactly", kDays, "2026-01-01", "2026-01-3110:00:00", 0, 30, "D", 3, "30首期天 * 0.10",
         "2026-01-01"},
        {"a due date with a time (only the date counts)", kDays, "2026-03-0118:00:00", "2026-03-0510:00:00", 0, 4, "D",
         0.4, "4首期天 * 0.10", "2026-03-01"},
        // Hours: grace 1 hour.
        {"hours inside the grace", kHours, "2026-03-0508:00:00", "2026-03-0508:59:59", 0, 0, "", 0, "",
         "2026-03-0509:00:00"},
        {"hours: the grace end passed within the same clock hour", kHours, "2026-03-0508:10:00", "2026-03-0509:50:00", 0,
         0, "H", 0, "0首期小时 * 0.50", "2026-03-0509:10:00"},
        {"hours: boundaries passed, not hours elapsed", kHours, "2026-03-0508:50:00", "2026-03-0510:05:00", 0, 1, "H",
         0.5, "1首期小时 * 0.50", "2026-03-0509:50:00"},
        {"hours into the later price", kHours, "2026-03-0500:00:00", "2026-03-0506:30:00", 0, 5, "H", 4,
         "2首期小时 * 0.50+3附加小时 * 1.00", "2026-03-0501:00:00"},
        {"hours across midnight", kHours, "2026-03-0522:00:00", "2026-03-0602:00:00", 0, 3, "H", 2,
         "2首期小时 * 0.50+1附加小时 * 1.00", "2026-03-0523:00:00"},
        // Far beyond a 16-bit counter: still counted.
        {"five years of hours", kHours, "2021-03-0500:00:00", "2026-03-0500:00:00", 0, 43823, "H", 43822,
         "2首期小时 * 0.50+43821附加小时 * 1.00", "2021-03-0501:00:00"},
        {"a century of days", kDays, "1926-03-01", "2026-03-0110:00:00", 0, 36525, "D", 7302,
         "30首期天 * 0.10+36495附加天 * 0.20", "1926-03-01"},
        // A due date that cannot be read is not overdue.
        {"no due date", kDays, "", "2026-03-0510:00:00", 0, 0, "", 0, "", ""},
    };
    // SCOPED_TRACE puts the case name on any failed expectation inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString now = QString::fromLatin1(c.now);
        // Today is passed separately from the full clock reading, so day counts use the date and
        // hour counts use the time.
        const OverdueFine r = CalcOverdueFine(c.rule, QString::fromLatin1(c.due), now.left(10), now, c.para9);
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(r.unit, QString::fromLatin1(c.unit));
        EXPECT_DOUBLE_EQ(r.fine, c.fine);
        EXPECT_EQ(r.detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(r.dateArgument, QString::fromLatin1(c.dateArgument));
    }
}

TEST(OverdueFine, ParameterNineRoundsTheFine) {
    // 1.26 and 1.24 yuan: 0.1 per day for the first 10 days, then 0.02 / 0.01.
    struct Round {
        double otherPrice;
        int para9;
        double fine;
    };
    // From the rows: with 1, 1.26 becomes 1.2; with 2, 1.26 becomes 1.3 and 1.24 becomes 1.2; with
    // 0 the fine is left as it is.
    const Round rounds[] = {{0.02, 1, 1.2}, {0.02, 2, 1.3}, {0.02, 0, 1.26}, {0.01, 2, 1.2}, {0.01, 0, 1.24}};
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.para9);
        const FineRule rule{QStringLiteral("D"), 0, 10, 0.1, r.otherPrice};
        // 10 days at 0.1 and the rest at the later price: 1.26 or 1.24.
        const int later = r.otherPrice == 0.02 ? 13 : 24;
        const QString today = QDate(2026, 3, 1).addDays(10 + later).toString(QStringLiteral("yyyy-MM-dd"));
        const OverdueFine f = CalcOverdueFine(rule, QStringLiteral("2026-03-01"), today, today + "10:00:00", r.para9);
        EXPECT_DOUBLE_EQ(f.fine, r.fine);
    }
}

// The rule table is shared state, so it is reset both before and after this test.
TEST(OverdueFine, ALoanWhoseRuleIsGoneIsCountedUnderTheFirstRule) {
    ResetSharedState();
    FineRule none;
    EXPECT_FALSE(blnFineRuleOf(QStringLiteral("R1"), none)) << "no rules loaded";
    QList<QVariantList> rules;
    for (const char* no : {"R1", "R2"}) {
        QVariantList row;
        // Each row is 37 empty columns, and only the ones the fine rule reads are filled, through
        // the kRule index constants.
        for (int c = 0; c < 37; ++c) row << QVariant();
        row[kRuleNo] = QString::fromLatin1(no);
        row[kRuleTimeUnit] = QString::fromLatin1(no[1] == '1' ? "D" : "H");
        row[kRuleUnfineExtDays] = no[1] == '1' ? 3.0 : 1.0;
        row[kRuleFstFineDays] = 30.0;
        row[kRuleFstFinePrice] = 0.1;
        row[kRuleOtherFinePrice] = 0.2;
        rules << row;
    }
    QStringList fields;
    // The field names are placeholders, so the lookup can only succeed if it reads the columns by
    // position.
    for (int c = 0; c < 37; ++c) fields << QStringLiteral("F%1").arg(c);
    g_varCircRule = MakeSelectResult(fields, rules);
    FineRule rule;
    ASSERT_TRUE(blnFineRuleOf(QStringLiteral("R2"), rule));
    EXPECT_EQ(rule.timeUnit, QStringLiteral("H"));
    EXPECT_EQ(rule.graceUnits, 1);
    // An unknown rule number still succeeds and gives the first row's values (R1: days, grace 3).
    ASSERT_TRUE(blnFineRuleOf(QStringLiteral("GONE"), rule));
    EXPECT_EQ(rule.timeUnit, QStringLiteral("D"));
    EXPECT_EQ(rule.graceUnits, 3);
    EXPECT_EQ(rule.firstUnits, 30);
    EXPECT_DOUBLE_EQ(rule.otherPrice, 0.2);
    ResetSharedState();
}
