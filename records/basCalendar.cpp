#include "basCalendar.h"

#include "basCodeTable.h"
#include "basLibCommon.h"

#include <QDate>

#include <cmath>

SelectResult g_varLocaCloseDay;
SelectResult g_varLocaOpenTime;

namespace {

const QString kDateForm = QStringLiteral("yyyy-MM-dd");

// A "yyyy-mm-dd" text as a date (month and day may lack their leading zero);
// an invalid date when the text is not one.
QDate readDate(const QString& text) {
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-M-d"));
}

// The records of a code table whose field `locationField` equals the code.
SelectResult recordsOfLocation(const SelectResult& table, int locationField, const QString& location) {
    const int n = table.RecordCount();
    QList<int> rows;
    for (int i = 0; i < n; ++i)
        if (table.text(locationField, i + 2) == location) rows << i + 2;
    const int fields = table.FieldCount();
    SelectResult result(static_cast<int>(rows.size()), fields);
    for (int f = 0; f < fields; ++f) {
        result.setData(f, 0, table.data(f, 0));
        result.setData(f, 1, table.data(f, 1));
    }
    for (int r = 0; r < rows.size(); ++r)
        for (int f = 0; f < fields; ++f) result.setData(f, r + 2, table.data(f, rows[r]));
    return result;
}

QString weekdayCode(const QDate& d) {
    static const char* const codes[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    return QLatin1String(codes[d.dayOfWeek() - 1]);
}

// A weekday is closed when its first row of the location has "00:00" in all
// three opening times; a weekday without a row is open.
bool isClosedWeekday(const QDate& d, const SelectResult& openTimes) {
    const QString code = weekdayCode(d);
    const int n = openTimes.RecordCount();
    for (int i = 0; i < n; ++i) {
        if (openTimes.text(3, i + 2) != code) continue;
        const QString shut = QStringLiteral("00:00");
        return openTimes.text(0, i + 2).trimmed() == shut && openTimes.text(1, i + 2).trimmed() == shut &&
               openTimes.text(2, i + 2).trimmed() == shut;
    }
    return false;
}

// Extra days of a period: empty counts as none; a text that is no number
// makes the period unreadable.
bool readExtraDays(const QVariant& v, qint64* days) {
    const QString t = v.toString().trimmed();
    if (!v.isValid() || t.isEmpty()) {
        *days = 0;
        return true;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 100000) return false;
    *days = static_cast<qint64>(std::floor(d));
    return true;
}

QString calendarLocation(const SelectResult& closeDays, const SelectResult& openTimes) {
    if (closeDays.RecordCount() > 0) return closeDays.text(3, 2);
    if (openTimes.RecordCount() > 0) return openTimes.text(4, 2);
    return QString();
}

}  // namespace

SelectResult GetLocationCloseDays(const QString& location) { return recordsOfLocation(g_varCloseDay, 3, location); }

SelectResult GetLocationOpenTimes(const QString& location) { return recordsOfLocation(g_varOpenTime, 4, location); }

int CountClosedDays(const QString& beginDate, const QString& endDate, const SelectResult& closeDays) {
    const QDate end = readDate(endDate);
    if (!readDate(beginDate).isValid() || !end.isValid()) return 0;
    qint64 count = 0;
    const int n = closeDays.RecordCount();
    for (int i = 0; i < n; ++i) {
        const QString first = closeDays.text(0, i + 2);
        const QString last = closeDays.text(1, i + 2);
        const QDate f = readDate(first);
        const QDate l = readDate(last);
        if (!f.isValid() || !l.isValid()) return 0;
        if (beginDate <= first && endDate >= last) {
            count += f.daysTo(l) + 1;
        } else if (beginDate <= first && first <= endDate && endDate < last) {
            count += f.daysTo(end) + 1;
        }
    }
    return static_cast<int>(count);
}

QString strShiftDueDate(const QString& date, const SelectResult& closeDays, const SelectResult& openTimes) {
    QDate current = readDate(date);
    if (!current.isValid()) return date;
    QString text = date;
    const int periods = closeDays.RecordCount();
    const bool hasHours = openTimes.RecordCount() > 0;
    for (int moves = 0; moves <= kMaxDueDateMoves; ++moves) {
        bool moved = false;
        for (int i = 0; i < periods && !moved; ++i) {
            const int row = i + 2;
            if (!(closeDays.text(0, row) <= text && text <= closeDays.text(1, row))) continue;
            const QDate end = readDate(closeDays.text(1, row));
            qint64 extra = 0;
            if (!end.isValid() || !readExtraDays(closeDays.data(2, row), &extra)) return text;
            current = end.addDays(extra + 1);
            moved = true;
        }
        if (!moved && hasHours && isClosedWeekday(current, openTimes)) {
            current = current.addDays(1);
            moved = true;
        }
        if (!moved) return text;
        text = current.toString(kDateForm);
    }
    // The calendar never lets the date rest: lend for the rule's own period
    // rather than hold the desk, and leave a trace for whoever keeps the
    // calendar.
    LIB_WriteLogFile(QStringLiteral("应还日期"),
                     QStringLiteral("馆藏地[%1]的闭馆日设置无法避开，应还日期%2未按闭馆日顺延。")
                         .arg(calendarLocation(closeDays, openTimes), date),
                     0);
    return date;
}

void ResetCalendar() {
    g_varLocaCloseDay = SelectResult();
    g_varLocaOpenTime = SelectResult();
}
