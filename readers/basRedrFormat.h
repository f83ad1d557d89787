#pragma once
// The value forms of the reader window's pages, in one place so that every
// tab shows a date, an amount or a card state the same way.
#include <QString>

// Date-times stored "yyyy-mm-ddhh:mm:ss". The lending pages show a value of
// more than ten characters with a blank after the date and leave shorter
// values (a bare date) as they are.
QString RedrDateTimeLend(const QString& stored);
// The other pages always put a blank after the tenth character (a bare date
// then ends in the blank).
QString RedrDateTimeText(const QString& stored);
// The date part alone: the first ten characters.
QString RedrDateText(const QString& stored);
// Money texts: ".00" (no lone 0 before the point) and "0.00". An empty or
// non-numeric value counts as 0.
QString RedrMoneyShort(const QString& amount);
QString RedrMoney(const QString& amount);
// An identity-card number masked: one "*" for every character stored.
QString RedrMaskIdCard(const QString& idCard);
// A card state code as text: "0" 注销, "2" 挂失, "3" 停借, anything else 有效.
QString RedrCertStateText(const QString& flag);
