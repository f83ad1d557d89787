/*
 * Holds the fine window's payment switches and credit-point table as process globals, and the
 * computations that need no controls: reading a credit rate, booking points through a stored
 * procedure, percent-encoding text, pricing an overdue fine from a lending rule row, and splitting
 * money and points over several fines in whole fen. FinePaymentShares and ShareFinePoints both
 * rest on ShareInProportion, and ShareFinePoints expects the money shares FinePaymentShares gave
 * for the same fines. ResetFineState puts every global here back to its starting value.
 */
#include "basFine.h"

#include <QDate>
#include <QDialog>

#include <algorithm>
#include <numeric>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibMoney.h"
#include "PrintTable.h"
#include "CommandRegistry.h"
#include "basCalendar.h"
#include "basCircRule.h"
#include "basCodeTable.h"

// The switches among these count as on only where the code tests them against 1;
// g_intDefaultPayType is instead an index into the payment kinds.
int g_intCardQr = 0;
int g_intDeductCloseDay = 0;
int g_intExtraPayTypes = 0;
int g_intDefaultPayType = 0;
QString g_strCardPayUrl;
int g_intPrintFineReceipt = 0;
SelectResult g_varCreditRule;

int GetCreditRate(const QString& code) {
    // Data rows of a SelectResult start at row 2, so the loop runs over rows 2 to RecordCount()+1.
    // Only the first row with the code is read: its flag in column 4 must be exactly "1" after
    // trimming and its number in column 3, cut to an int, must be nonzero, else kNoCreditRate is
    // answered with no later row tried.
    for (int row = 2; row < g_varCreditRule.RecordCount() + 2; ++row) {
        if (g_varCreditRule.text(0, row) != code) continue;
        if (g_varCreditRule.text(4, row).trimmed() != QLatin1String("1")) return kNoCreditRate;
        const int rate = static_cast<int>(g_varCreditRule.number(3, row));
        return rate == 0 ? kNoCreditRate : rate;
    }
    return kNoCreditRate;
}

QVector<qint64> ShareInProportion(qint64 total, const QVector<qint64>& weights) {
    const qsizetype n = weights.size();
    QVector<qint64> parts(n, 0);
    if (n == 0) return parts;
    qint64 sum = 0;
    // Negative weights count as 0 both in the sum and in each quota, so they take no part of the
    // total.
    for (qint64 w : weights) sum += std::max<qint64>(w, 0);
    // With nothing to weigh, the last part takes the whole total instead of dividing by 0.
    if (sum == 0) {
        parts[n - 1] = total;
        return parts;
    }
    // Quotas in exact integer arithmetic: a rounded share per part would let
    // the parts miss the total, and a last part taking the difference could
    // go below 0.
    QVector<qint64> remainders(n);
    qint64 given = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // The product goes through __int128 so that total times weight cannot overflow 64 bits
        // before the division. Example: 10 over weights {1,1,1} gives quotas of 3 with remainder 1
        // each, so 9 are given and the one unit left goes to part 0, giving {4,3,3}.
        const __int128 exact = static_cast<__int128>(total) * std::max<qint64>(weights[i], 0);
        parts[i] = static_cast<qint64>(exact / sum);
        remainders[i] = static_cast<qint64>(exact % sum);
        given += parts[i];
    }
    QVector<qsizetype> order(n);
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps equal remainders in index order, which is what gives earlier parts the
    // leftover units first.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return remainders[a] > remainders[b]; });
    // The units left equal the sum of the remainders divided by sum, so there are fewer of them
    // than parts and order[k] stays in range.
    for (qsizetype k = 0; k < total - given; ++k) ++parts[order[k]];
    return parts;
}

// Example with fines {300, 200} fen: paying 400 shares as {240, 160}; paying 600 pays both in full
// and puts the 100 over on the last, giving {300, 300}.
QVector<qint64> FinePaymentShares(qint64 paid, const QVector<qint64>& fines) {
    qint64 sum = 0;
    for (qint64 f : fines) sum += std::max<qint64>(f, 0);
    // An empty fine list also goes to ShareInProportion, which answers an empty list;
    // shares.last() below needs at least one fine.
    if (paid < sum || fines.isEmpty()) return ShareInProportion(paid, fines);
    QVector<qint64> shares(fines.size());
    for (qsizetype i = 0; i < fines.size(); ++i) shares[i] = std::max<qint64>(fines[i], 0);
    shares.last() += paid - sum;
    return shares;
}

FinePointShares ShareFinePoints(qint64 points, qint64 pointsCents, const QVector<qint64>& moneyShares,
                                const QVector<qint64>& fines) {
    const qsizetype n = fines.size();
    FinePointShares out;
    out.cents = QVector<qint64>(n, 0);
    if (n == 0) {
        // With no fines the points still go through ShareInProportion, which gives an empty list.
        out.points = ShareInProportion(points, {});
        return out;
    }
    QVector<qint64> shortfall(n, 0);
    qint64 totalShort = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // A money list shorter than the fines counts the missing shares as 0. Example: fines {300,
        // 200} with money {240, 160} leave shortfalls {60, 40}; 100 fen of points then write off
        // {60, 40} and 1000 points split as {600, 400}.
        shortfall[i] = std::max<qint64>(0, std::max<qint64>(fines[i], 0) - (i < moneyShares.size() ? moneyShares[i] : 0));
        totalShort += shortfall[i];
    }
    // A negative amount written off counts as 0.
    pointsCents = std::max<qint64>(pointsCents, 0);
    if (pointsCents >= totalShort) {
        out.cents = shortfall;
        out.cents[n - 1] += pointsCents - totalShort;
    } else {
        // Part of the fines is waived besides: the points cover each fine's
        // shortfall in the same proportion, never more than it.
        out.cents = ShareInProportion(pointsCents, shortfall);
    }
    // The points follow the fen they write off. Points worth less than a fen
    // together write off nothing booked; they are noted where money fell
    // short all the same.
    qint64 written = 0;
    for (qint64 c : out.cents) written += c;
    // When nothing is written off the points are still spread by the shortfalls; with no shortfall
    // either, ShareInProportion puts them all on the last fine.
    out.points = ShareInProportion(points, written > 0 ? out.cents : shortfall);
    return out;
}

int AddRedrCredit(const QString& certId, const QString& code, int points, const QString& content,
                  const QString& dateTime) {
    // Every argument, the point count included, is quoted as text into one call string; the last
    // is system value 4, read at call time. Only a negative result of LIB_DB_CallProc counts as
    // failure; any other result becomes 0.
    const QString call = QStringLiteral("XT_reader_credit ") + LIB_SqlQuote(certId) + QLatin1Char(',') +
                         LIB_SqlQuote(code) + QLatin1Char(',') + LIB_SqlQuote(QString::number(points)) +
                         QLatin1Char(',') + LIB_SqlQuote(content) + QLatin1Char(',') + LIB_SqlQuote(dateTime) +
                         QLatin1Char(',') + LIB_SqlQuote(LIB_GetSysValue(4).toString());
    return LIB_DB_CallProc(call, 0) < 0 ? -1 : 0;
}

QString UrlEncodeUtf8(const QString& text) {
    if (text.isEmpty()) return text;
    QString out;
    const QByteArray bytes = text.toUtf8();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 128 pass unchanged, reserved characters such as '&', '=' and space included.
        if (b < 128) out += QLatin1Char(c);
        else out += QLatin1Char('%') + QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return out;
}

FinePrice PriceOverdueFine(const QString& dueDate, const QString& retDate, const QString& timeUnit,
                           const QString& ruleNo, const QString& location) {
    FinePrice price;
    // Hours are priced by the hour when the copy comes back; counting them
    // as days here would turn a few hours into whole days' fines.
    if (timeUnit.trimmed() != QLatin1String("D")) return price;
    const QDate due = QDate::fromString(dueDate.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate ret = QDate::fromString(retDate.left(10), QStringLiteral("yyyy-MM-dd"));
    // A date that does not parse leaves priced false, so the caller keeps the stored amount.
    if (!due.isValid() || !ret.isValid()) return price;
    int rule = -1;
    // The first rule row whose number equals ruleNo is used.
    for (int row = 2; row < g_varCircRule.RecordCount() + 2; ++row) {
        if (g_varCircRule.text(kRuleNo, row) == ruleNo) {
            rule = row;
            break;
        }
    }
    // Another loan's rule would give another reader's price.
    if (rule < 0 || ruleNo.isEmpty()) return price;

    int days = static_cast<int>(due.daysTo(ret));
    QString note;
    if (g_intDeductCloseDay == 1) {
        // Loading the location's closed days and open times writes the shared g_varLocaCloseDay
        // and g_varLocaOpenTime, which stay set for that location after this returns.
        g_varLocaCloseDay = GetLocationCloseDays(location);
        g_varLocaOpenTime = GetLocationOpenTimes(location);
        const int closed = CountClosedDays(due.toString(QStringLiteral("yyyy-MM-dd")),
                                           ret.toString(QStringLiteral("yyyy-MM-dd")), g_varLocaCloseDay);
        days -= closed;
        if (closed >= 1) note = QStringLiteral("已扣减闭馆日%1天；").arg(closed);
    }
    // Example with firstDays 10, firstPrice 0.1, laterPrice 0.2 and grace 3: 15 days give 10*0.1 +
    // 5*0.2 = 2.0; 7 days give 0.7; 3 days are not above the grace and leave amount 0 while priced
    // is true, so the stored fine becomes 0.
    const double grace = g_varCircRule.number(kRuleUnfineExtDays, rule);
    const int firstDays = static_cast<int>(g_varCircRule.number(kRuleFstFineDays, rule));
    const double firstPrice = g_varCircRule.number(kRuleFstFinePrice, rule);
    const double laterPrice = g_varCircRule.number(kRuleOtherFinePrice, rule);
    price.priced = true;
    price.remark = note;
    // Grace only decides whether anything is due; once above it, every day from the first is
    // charged, grace days included.
    if (days - grace > 0) {
        const int extra = days - firstDays;
        if (extra > 0) {
            price.amount = firstDays * firstPrice + extra * laterPrice;
            price.remark += QString::number(firstDays) + QStringLiteral("首期天 * ") + LIB_MoneyText(firstPrice) +
                            QStringLiteral("+") + QString::number(extra) + QStringLiteral("附加天 * ") +
                            LIB_MoneyText(laterPrice);
        } else {
            price.amount = days * firstPrice;
            price.remark += QString::number(days) + QStringLiteral("首期天 * ") + LIB_MoneyText(firstPrice);
        }
        price.amount = LIB_RoundMoney(price.amount, 0);
    }
    return price;
}

void HandFineReceipts(const QVector<QStringList>& lines, const QString& app, QWidget* owner, const QString& date) {
    const int n = static_cast<int>(lines.size()) - 1;
    if (n < 1) return;
    g_varPrintData.Redim(n, 17);
    for (int row = 1; row <= n; ++row)
        for (int col = 1; col <= 17 && col < lines[row].size(); ++col) g_varPrintData.SetCell(row, col, lines[row][col]);
    g_lngPrintRows = n;
    g_lngPrintCols = 17;
    QWidget* preview = LoadRegisteredWindow(QStringLiteral("frmPrtABF"), owner);
    if (!preview) return;
    SetWindowValue(preview, "m_iAddOrder", 1);
    SetWindowValue(preview, "m_Cols", 1);
    SetWindowValue(preview, "m_strApp", app);
    SetWindowValue(preview, "m_strSlipDate", date);
    // A preview that is not a QDialog is never shown, yet it is still released and deleted.
    if (auto* dialog = qobject_cast<QDialog*>(preview)) dialog->exec();
    ReleaseRegisteredWindow(QStringLiteral("frmPrtABF"));
    preview->deleteLater();
}

void ResetFineState() {
    // Every global of this file goes back to its initial value, the credit table to an empty
    // SelectResult, so the credit-point payment stays hidden afterwards.
    g_intCardQr = 0;
    g_intDeductCloseDay = 0;
    g_intExtraPayTypes = 0;
    g_intDefaultPayType = 0;
    g_strCardPayUrl.clear();
    g_intPrintFineReceipt = 0;
    g_varCreditRule = SelectResult();
}
