#pragma once
// basFine: the services of the fine window that stand apart from its
// controls: the switches of the payment features this client keeps off, the
// credit-point rate and booking, the percent-encoding of a payment form, the
// pricing of an overdue fine by its lending rule.
#include <QString>
#include <QStringList>
#include <QVector>

#include "SelectResult.h"

// Switches and values no part of the client sets (0 / empty): the campus-card
// QR payment, the deduction of closed days from recomputed fines, the
// payment kinds beyond the first three, the default payment kind, the
// campus-card payment address, and the printing of fine receipts.
extern int g_intCardQr;
extern int g_intDeductCloseDay;
extern int g_intExtraPayTypes;
extern int g_intDefaultPayType;
extern QString g_strCardPayUrl;
extern int g_intPrintFineReceipt;

// The credit-point kinds (credit_code, credit_name, credit_type, credit_num,
// credit_flag). Nothing loads it, so the credit-point payment stays hidden;
// tests fill it to drive that path.
extern SelectResult g_varCreditRule;

// The credit code under which points pay for overdue fines.
inline const QString kCreditRateCode = QStringLiteral("900002");
// The rate answered when a code has no usable rate.
constexpr int kNoCreditRate = -99999999;

// Points per 0.1 yuan of the first credit kind whose code equals code: its
// credit_num when its flag is 1, else kNoCreditRate; kNoCreditRate when the
// code is absent. A rate of 0 would make every point worth infinitely much:
// it counts as no rate.
int GetCreditRate(const QString& code);

// Books points (signed; negative for a deduction) for a reader through
// XT_reader_credit with the worker number. 0, or -1 with the database error
// left pending (nothing is shown).
int AddRedrCredit(const QString& certId, const QString& code, int points, const QString& content,
                  const QString& dateTime);

// The text with every character from 128 on written as its UTF-8 bytes,
// each "%" and two upper-case hexadecimal digits; characters below 128 stay.
// A character outside the Basic Multilingual Plane is one 4-byte sequence.
QString UrlEncodeUtf8(const QString& text);

// A recomputed fine. priced is false when the fine cannot be priced in days
// by its own rule (an hour loan, no rule of its number, a date that does not
// read as a date): such a fine keeps its stored amount and remark.
struct FinePrice {
    bool priced = false;
    double amount = 0;
    QString remark;
};
// Prices a loan due on dueDate and returned on retDate ("yyyy-mm-dd", the
// first ten characters are read) by the rule of g_varCircRule with number
// ruleNo; closed days of location are taken off when g_intDeductCloseDay is 1.
FinePrice PriceOverdueFine(const QString& dueDate, const QString& retDate, const QString& timeUnit,
                           const QString& ruleNo, const QString& location);

// total (whole units, 0 or more) split over parts in proportion to weights
// (negative weights count as 0): each part gets the whole units of its exact
// quota, and the units left go one each to the parts with the largest
// remainders, earlier parts first among equal ones. The parts are never below
// 0 and add up to total exactly. With every weight 0 the last part takes all.
QVector<qint64> ShareInProportion(qint64 total, const QVector<qint64>& weights);
// The money paid for fines (fen, 0 or more) as the shares of the fines (fen,
// in the order given): up to their total it is shared in proportion to the
// fines, so no fine gets more than its amount; beyond it every fine is paid
// in full and the last takes what is paid over.
QVector<qint64> FinePaymentShares(qint64 paid, const QVector<qint64>& fines);
// The credit points used (whole points) and the amount they write off (fen)
// laid over the fines after their money shares (fen, as FinePaymentShares
// gave them): the points go where the money fell short of a fine, so money
// and points together cover each fine, and a fine paid in full in money
// carries no points. When the points write off more than the money left
// short (a payment above the total) the rest lies on the last fine, as the
// money paid over does. Both lists add up to their totals exactly and are
// never below 0.
struct FinePointShares {
    QVector<qint64> points;  // whole points of each fine
    QVector<qint64> cents;   // fen each fine's points write off
};
FinePointShares ShareFinePoints(qint64 points, qint64 pointsCents, const QVector<qint64>& moneyShares,
                                const QVector<qint64>& fines);

// Hands the receipt lines of a settlement or waiver (line 0 empty, then one
// per fine, cells 0..17, kind "ExceedFine" in cell 17) to the notice and
// receipt preview: the print table becomes lines 1..n by cells 0..17, and
// the preview frmPrtABF, when a printing module registered it, is shown
// modally with the report name app ("超期违约金收款单" or "超期违约金免交单").
// date: the day the receipts carry ("yyyy-mm-dd"), the operation's own
// reading of the server's clock ("": the server's date when they are made).
// The fine window calls it only while g_intPrintFineReceipt is 1.
class QWidget;
void HandFineReceipts(const QVector<QStringList>& lines, const QString& app, QWidget* owner,
                      const QString& date = QString());

// Back to a fresh run's state (test support).
void ResetFineState();
