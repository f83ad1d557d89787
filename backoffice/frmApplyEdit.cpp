/*
 * Gives frmFindEdit's keep-days dialog the request's rules: the captions passed to the base, a
 * live end-date preview while typing, and the check made on confirm. Both the preview and the
 * check get the end date from strRequestEndDate, which adds the days to the first ten characters
 * of the request date shown in lblBeginDate.
 */
#include "frmApplyEdit.h"

#include <QDate>
#include <QLabel>
#include <QRegularExpression>
#include <limits>

#include "LeadingNumber.h"
#include "LibMsg.h"

frmApplyEdit::frmApplyEdit(QObject* owner, QWidget* parent)
    : frmFindEdit(owner, {"修改", "委托日期：", "原委托保留天数：", "现委托保留天数：", "委托截止日期：", "确认(&O)"},
                  parent) {
    setObjectName(QStringLiteral("frmApplyEdit"));
}

QString frmApplyEdit::strRequestEndDate(const QString& beginDate, qint64 days) {
    const QDate begin = QDate::fromString(beginDate.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!begin.isValid()) return QString();
    // Beyond some three million years addDays itself is undefined: such a
    // count is off the calendar anyway.
    if (days > 3660000 || days < -3660000) return QString();
    const QDate end = begin.addDays(days);
    // The year bounds keep the result a four-digit yyyy-MM-dd; for example 2024-01-31 plus 30 days
    // gives 2024-03-01.
    if (!end.isValid() || end.year() < 1 || end.year() > 9999) return QString();
    return end.toString(QStringLiteral("yyyy-MM-dd"));
}

QString frmApplyEdit::strEndDateFor(const QString& keepDays) const {
    // While typing: the number the text begins with (none counts 0).
    const double n = LeadingNumber(keepDays);
    // NaN and values outside ±1e9 fail this test, so the cast to qint64 only sees finite numbers.
    if (!(n > -1e9 && n < 1e9)) return QString();
    return strRequestEndDate(lblBeginDate->text(), static_cast<qint64>(n));
}

bool frmApplyEdit::blnAcceptKeepDays(const QString& text, QString& keepDays, QString& endDate) {
    // At most ten digits with an optional sign, then narrowed to the int range: "-5" passes, and
    // "3000000000" matches the pattern but fails the range test with the integer message.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,10}$"));
    bool ok = whole.match(text).hasMatch();
    const qint64 days = ok ? text.toLongLong(&ok) : 0;
    ok = ok && days >= std::numeric_limits<int>::min() && days <= std::numeric_limits<int>::max();
    const QString end = ok ? strRequestEndDate(lblBeginDate->text(), days) : QString();
    if (!ok) {
        LIB_ShowMsg(QStringLiteral("E委托保留天数必须是整数。"));
        return false;
    }
    if (end.isEmpty()) {
        LIB_ShowMsg(QStringLiteral("E委托截止日期超出了日历范围，请减少保留天数。"));
        return false;
    }
    // The days are stored as the parsed number, so "007" is written back as "7".
    keepDays = QString::number(days);
    endDate = end;
    return true;
}
