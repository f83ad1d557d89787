#include "LibMoney.h"

#include <cmath>

#include "LibEnv.h"

QString LIB_MoneyText(double amount) {
    if (!std::isfinite(amount)) return QStringLiteral("0.00");
    // 1.005 is held as 1.00499...: a nudge far below a cent but far above
    // the binary error puts such amounts on the side their text shows.
    const double scaled = amount * 100.0;
    double cents = std::round(scaled + (scaled >= 0 ? 1e-7 : -1e-7));
    if (cents == 0) cents = 0;  // no "-0.00"
    return QString::number(cents / 100.0, 'f', 2);
}

QString LIB_MoneyTextShort(double amount) {
    QString text = LIB_MoneyText(amount);
    if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
    return text;
}

double LIB_MoneyValue(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

double LIB_RoundMoney(double amount, int para9) {
    QString text = LIB_MoneyText(amount);
    if (para9 == 2) text = LIB_MoneyText(text.toDouble() + (text.toDouble() < 0 ? -0.05 : 0.05));
    if (para9 == 1 || para9 == 2) text[text.size() - 1] = QLatin1Char('0');
    return text.toDouble();
}

double LIB_RoundMoney(double amount) { return LIB_RoundMoney(amount, LIB_GetSysPara(9).toInt()); }
