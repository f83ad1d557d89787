#include "basDueDate.h"

#include <QDateTime>
#include <QTimeZone>

#include "LibEnv.h"
#include "basCalendar.h"
#include "basCircRule.h"
#include "basCodeTable.h"

int FindCircRuleByNo(const QString& ruleNo) {
    const int n = g_varCircRule.RecordCount();
    for (int i = 0; i < n; ++i)
        if (g_varCircRule.text(kRuleNo, i + 2) == ruleNo) return i;
    return -1;
}

QString strShiftDueDateAt(const QString& date, const QString& location) {
    g_varLocaCloseDay = GetLocationCloseDays(location);
    g_varLocaOpenTime = GetLocationOpenTimes(location);
    return strShiftDueDate(date, g_varLocaCloseDay, g_varLocaOpenTime);
}

QString strDueDateFrom(int ruleIndex, const QString& location, const QString& serverDate, const QString& serverTime) {
    if (ruleIndex < 0 || ruleIndex >= g_varCircRule.RecordCount()) return QString();
    const int row = ruleIndex + 2;
    // Whole days or hours; a fraction in the table counts as its whole part.
    const qint64 term = static_cast<qint64>(g_varCircRule.data(kRuleNormTerm, row).toDouble());
    const QDate date = QDate::fromString(serverDate.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return QString();
    if (g_varCircRule.text(kRuleTimeUnit, row) == QLatin1String("D")) {
        return strShiftDueDateAt(date.addDays(term).toString(QStringLiteral("yyyy-MM-dd")), location);
    }
    const QTime time = QTime::fromString(serverTime.trimmed(), QStringLiteral("hh:mm:ss"));
    if (!time.isValid()) return QString();
    // Counted on a clock without summer time, so an hour rule is always the
    // same number of hours.
    const QDateTime start(date, time, QTimeZone::utc());
    return start.addSecs(term * 3600).toString(QStringLiteral("yyyy-MM-ddhh:mm:ss"));
}

QString strDueDate(int ruleIndex, const QString& location) {
    // One reading of the clock for both parts: two readings could straddle
    // midnight and pair today's date with tomorrow's first second.
    QString now;
    if (!LIB_GetSysValue(0, now)) return QString();  // the failure stays pending for the caller
    if (now.size() != 18) return QString();
    return strDueDateFrom(ruleIndex, location, now.left(10), now.right(8));
}
