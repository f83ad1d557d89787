#pragma once
// Money as the screens show it. Amounts are yuan held as doubles; every
// window shows and stores them through these helpers so that one amount
// never shows two ways. Rounding is half away from zero at two decimals,
// done on the decimal text so that 1.005 does not become 1.00 through its
// binary form.
#include <QString>

// "0.00": two decimals, a leading 0 before the point (0.5 -> "0.50").
QString LIB_MoneyText(double amount);
// ".00": the same without a lone 0 before the point (0 -> ".00",
// 0.5 -> ".50", 12.5 -> "12.50", -0.5 -> "-.50").
QString LIB_MoneyTextShort(double amount);
// A text as an amount for these forms: "" and texts that are not numbers
// count as 0.
double LIB_MoneyValue(const QString& text);
// The amount rounded to its "0.00" text and then cut by system parameter 9:
// 1 cuts to 0.1 yuan, 2 rounds half up to 0.1 yuan, anything else keeps two
// decimals (fine 1.26: 1 gives 1.2, 2 gives 1.3, 0 keeps 1.26).
double LIB_RoundMoney(double amount, int para9);
// The same with system parameter 9 as loaded.
double LIB_RoundMoney(double amount);
