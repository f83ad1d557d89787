/*
 * Works out how late a returned loan is and its fine from plain rule values and date strings, and
 * finds a loan's rule in g_varCircRule. blnFineRuleOf fills a FineRule that CalcOverdueFine then
 * reads. Each unit first compares the grace end with today or now as text in the same fixed
 * format, and only parses the second value once the loan is late.
 */
#include "basOverdueFine.h"

#include <QDateTime>
#include <QTimeZone>

#include "LibMoney.h"
#include "LibText.h"
#include "basCircRule.h"
#include "basCodeTable.h"

namespace {

// Only the first ten characters are read; text that cannot be parsed gives an invalid date.
QDate dateOf(const QString& text) { return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")); }

// "yyyy-mm-ddhh:mm:ss" (or with a blank between) on a clock without summer
// time, like the due time itself.
QDateTime dateTimeOf(const QString& text) {
    const QDate d = dateOf(text);
    QString rest = text.mid(10).trimmed();
    // A date alone reads as midnight.
    if (rest.isEmpty()) rest = QStringLiteral("00:00:00");
    const QTime t = QTime::fromString(rest, QStringLiteral("hh:mm:ss"));
    if (!d.isValid() || !t.isValid()) return QDateTime();
    // UTC keeps the added grace hours and the hour cut free of any summer-time jump.
    return QDateTime(d, t, QTimeZone::utc());
}

QString number(qint64 n) { return QString::number(n); }

}  // namespace

OverdueFine CalcOverdueFine(const FineRule& rule, const QString& due, const QString& today, const QString& now,
                            int para9) {
    OverdueFine r;
    const bool days = rule.timeUnit == QLatin1String("D");
    if (days) {
        const QDate dueDate = dateOf(due);
        if (!dueDate.isValid()) return r;
        const QString graceEnd = dueDate.addDays(rule.graceUnits).toString(QStringLiteral("yyyy-MM-dd"));
        r.dateArgument = graceEnd;
        // The text comparison works because both sides are "yyyy-MM-dd". With due day D and a
        // grace of 3, the loan is not overdue on D+3 but is on D+4, with a count of 4.
        if (!(graceEnd < today)) return r;
        const QDate todayDate = dateOf(today);
        if (!todayDate.isValid()) return r;
        r.dateArgument = dueDate.toString(QStringLiteral("yyyy-MM-dd"));
        // Counted from the due date, not from the grace end, so the grace days are charged once
        // the loan is late.
        r.count = dueDate.daysTo(todayDate);
        r.unit = QStringLiteral("D");
    } else {
        const QDateTime dueTime = dateTimeOf(due);
        if (!dueTime.isValid()) return r;
        const QDateTime graceTime = dueTime.addSecs(rule.graceUnits * 3600);
        const QString graceEnd = graceTime.toString(QStringLiteral("yyyy-MM-ddhh:mm:ss"));
        r.dateArgument = graceEnd;
        if (!(graceEnd < now)) return r;
        const QDateTime nowTime = dateTimeOf(now);
        if (!nowTime.isValid()) return r;
        // Hour boundaries passed: both cut to their whole hour.
        auto hourOf = [](const QDateTime& t) { return t.toSecsSinceEpoch() / 3600; };
        // Unlike days, hours count from the grace end. A grace end at 10:40 and a now of 13:05
        // give hours 10 and 13, so 3.
        r.count = hourOf(nowTime) - hourOf(graceTime);
        r.unit = QStringLiteral("H");
    }
    const QString first = days ? QStringLiteral("首期天 * ") : QStringLiteral("首期小时 * ");
    const QString other = days ? QStringLiteral("附加天 * ") : QStringLiteral("附加小时 * ");
    // With F=3, P1=0.5, P2=1 and a count of 5: extra is 2, and the fine is 3*0.5+2*1=3.5.
    const qint64 extra = r.count - rule.firstUnits;
    double fine;
    if (extra > 0) {
        fine = static_cast<double>(rule.firstUnits) * rule.firstPrice + static_cast<double>(extra) * rule.otherPrice;
        r.detail = number(rule.firstUnits) + first + LIB_MoneyText(rule.firstPrice) + QStringLiteral("+") +
                   number(extra) + other + LIB_MoneyText(rule.otherPrice);
    } else {
        // Within the first units, every unit is charged at the first price.
        fine = rule.firstPrice * static_cast<double>(r.count);
        r.detail = number(r.count) + first + LIB_MoneyText(rule.firstPrice);
    }
    r.fine = LIB_RoundMoney(fine, para9);
    return r;
}

bool blnFineRuleOf(const QString& ruleNo, FineRule& rule) {
    if (g_varCircRule.RecordCount() <= 0) return false;
    // Table rows start at 2; with no matching rule_no, row stays 2, the first rule.
    int row = 2;
    for (int i = 0; i < g_varCircRule.RecordCount(); ++i) {
        if (g_varCircRule.text(kRuleNo, i + 2) == ruleNo) {
            row = i + 2;
            break;
        }
    }
    rule.timeUnit = g_varCircRule.text(kRuleTimeUnit, row);
    rule.graceUnits = static_cast<qint64>(g_varCircRule.number(kRuleUnfineExtDays, row));
    rule.firstUnits = static_cast<qint64>(g_varCircRule.number(kRuleFstFineDays, row));
    rule.firstPrice = g_varCircRule.number(kRuleFstFinePrice, row);
    rule.otherPrice = g_varCircRule.number(kRuleOtherFinePrice, row);
    return true;
}
