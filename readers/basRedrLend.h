#pragma once
// The reader window's lending and money tabs: current loans, returned loans
// (with the backup history on request), violations, overdue fines, the money
// ledger and the compensations for lost copies. Each loader fills the page
// grid of the window for the reader in g_strRedrCertId; none of them writes
// to the database.
//
// RegisterRedrLendLoaders plugs them into the window's tab dispatch by tab
// key (RegisterReadersWindows calls it; tests call it themselves).
#include <QColor>
#include <QString>

class frmRedrInfo;

// Row colours of these pages.
inline const QColor kRedrRed(255, 0, 0);
inline const QColor kRedrNavy(0, 0, 128);
inline const QColor kRedrPdaBack(255, 255, 223);     // a loan made on a hand-held terminal
inline const QColor kRedrNegativeBack(255, 225, 225);  // a fine paid back (negative amount)

void RegisterRedrLendLoaders();

// ---- loans and lending history
void subShowLendInfo(frmRedrInfo& w);
// The returned loans of the range in the date bar (lending or return date by
// cboLend), newest return first.
void subShowLendHistoryInfo(frmRedrInfo& w);
// The query of that page for the reader in g_strRedrCertId: returned loans
// lent (or, onReturnDate, returned) from `from` to `to` ("yyyy-mm-dd", both
// days included).
QString strLendHistSql(const QString& from, const QString& to, bool onReturnDate);
// Appends the reader's backup history below the rows on the page, numbers
// and the corner count continuing.
void subShowLendHistBak(frmRedrInfo& w);
// Writes every record of the lending-history result in w.m_varInfo into the
// page, the first into grid row intStartLine + 1.
void subShowPageLendHist(frmRedrInfo& w, int intStartLine);

// Whether a loan is overdue: under a rule counted in days ("D") when its due
// date is before the server's date, under any other unit when it is before
// the server's date and time (both compared as stored text).
bool blnLoanOverdue(const QString& dueDate, const QString& timeUnit, const QString& serverDate,
                    const QString& serverDateTime);
// The time unit of the rule a loan names: that rule's, else the first rule's;
// "D" when there are no rules at all.
QString strLoanTimeUnit(const QString& ruleNo);

// ---- violations, overdue fines, ledger, lost copies
void subShowVoltInfo(frmRedrInfo& w);
void subShowExceedInfo(frmRedrInfo& w);
void subShowDeposit(frmRedrInfo& w);
void subShowLostInfo(frmRedrInfo& w);

// Texts of the codes these pages show ("" for a code outside the table,
// except the compensation type, which then shows itself).
QString RedrVoltStateText(const QString& flag);
QString RedrPaymentItemName(const QString& code);
QString RedrPaymentTypeName(const QString& code);
QString RedrRecoupTypeText(const QString& code);
