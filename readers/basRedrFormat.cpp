/*
 * Turns stored reader-window values into display text: date-times split after the date, amounts
 * run through the money library's value and text functions, identity numbers replaced by stars,
 * card state codes named.
 */
#include "basRedrFormat.h"

#include "LibMoney.h"

QString RedrDateTimeLend(const QString& stored) {
    return stored.size() > 10 ? RedrDateTimeText(stored) : stored;
}

QString RedrDateTimeText(const QString& stored) {
    if (stored.isEmpty()) return stored;
    // A stored "yyyy-mm-ddhh:mm:ss" becomes "yyyy-mm-dd hh:mm:ss".
    return stored.left(10) + QLatin1Char(' ') + stored.mid(10);
}

QString RedrDateText(const QString& stored) { return stored.left(10); }

QString RedrMoneyShort(const QString& amount) { return LIB_MoneyTextShort(LIB_MoneyValue(amount)); }

QString RedrMoney(const QString& amount) { return LIB_MoneyText(LIB_MoneyValue(amount)); }

// Only the length survives.
QString RedrMaskIdCard(const QString& idCard) { return QString(idCard.size(), QLatin1Char('*')); }

QString RedrCertStateText(const QString& flag) {
    if (flag == QLatin1String("0")) return QStringLiteral("注销");
    if (flag == QLatin1String("2")) return QStringLiteral("挂失");
    if (flag == QLatin1String("3")) return QStringLiteral("停借");
    return QStringLiteral("有效");
}
