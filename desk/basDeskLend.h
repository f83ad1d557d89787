#pragma once
// basDeskLend: the pieces every lending of the hold flow shares - the desk's
// direct lending, the hand-on of a returned copy to the next requester and
// the fulfilment window's lending on hold. They read the copy the same way,
// compare lending grades the same way, apply the same limits of the lending
// rule under the same lock, and list a new loan the same way, so a copy one
// window refuses is never lent by another.
#include <QColor>
#include <QString>
#include <QStringList>

#include "SelectResult.h"

class PlatformGrid;

// Fields of the copy row of strLendCopySql.
enum LendCopyField {
    kCopyPropNo = 0,
    kCopyMarcRecNo = 1,
    kCopyLocation = 2,
    kCopyCallNo = 3,
    kCopyBarCode = 4,
    kCopyStat = 5,
    kCopyLendFlag = 6,
    kCopyAttachment = 7,
    kCopyLendGrd = 8,
    kCopyCircType = 9,
    kCopyPrice = 10,
    kCopyInDate = 11
};

// The copy with its title's lending grade and circulation type (twelve
// fields above), by a column of item ("item.bar_code", "item.prop_no") and
// its value; a copy whose title has no call_no_lst row is not found.
QString strLendCopySql(const QString& column, const QString& value);

// A reader's lending grade below a title's: numerically when both are
// numbers, as texts otherwise.
bool blnLendGradeBelow(const QString& reader, const QString& title);

// The reader's loans locked (" SELECT cert_id FROM lend_lst WHERE cert_id =
// ... FOR UPDATE") inside the caller's transaction: another lending to the
// same reader waits until that transaction ends. Every lending takes them
// before it touches the reader's own row (the lending procedures count the
// loan on it), so two lendings to one reader never wait on each other
// crosswise. The select's status; a failure is pending, not shown.
int intLockReaderLoans(const QString& certId);

// The tests a lending makes inside its transaction, after the reader's loans
// are locked (intLockReaderLoans, done here first): one copy per title unless system parameter 4
// allows two (ELT118), a rule for the copy's location, circulation type and
// reader type (ELT119), the rule's limits counted over the reader's loans at
// the copy's location (ELT120, ELT121), and, unless the copy is the reader's
// own reservation, more lendable copies of the title on the shelf than the
// rule keeps (ELT122). `location` is where the copy is lent from.
//   0   all passed; ruleIndex is the rule's index in g_varCircRule;
//   1   refused; refusal holds the message code (nothing shown);
//   -1  a select failed: the transaction has been committed (releasing the
//       reader's loans) and the error reported.
// A caller that has locked the loans itself in this transaction (before
// other rows of the reader) says so with loansLocked, and they are not
// locked a second time.
int intCheckLendLimits(const QString& certId, const QString& readerType, const SelectResult& copy,
                       const QString& location, bool ownReservation, int& ruleIndex, QString& refusal,
                       bool loansLocked = false);

// A reserved copy (lend flag '2') against the reader's reservation
// arrivals, whatever their state: own when one of them is this copy,
// sameTitle when one is of the copy's title. 0, or -1 after a failed select
// (pending, for the caller to report once it has let its locks go).
int intReservationArrivals(const QString& certId, const QString& propNo, const QString& callNo, bool& own,
                           bool& sameTitle);

// How a lending or return ends early inside its transaction; each answers
// -1 for the routine to return.
// A refusal: the transaction is committed (the rows it locked go) before
// the worker reads the message.
int intRefuseAfterCommit(const QString& message);
// A due date that could not be had (strDueDate answered ""): when the server's
// clock could not be read that failure is reported after a rollback;
// otherwise the loan is refused with ELT193 after a commit. -1 either way.
int intDueDateRefused();
// A failed statement: nothing of the transaction stays; the error is shown.
int intRollbackAndReport();
// A failed select before anything was written: the locks go; the error is
// shown.
int intCommitAndReport();

// A loan put on top of a lending or return grid: the grid grows by one row,
// the former first row loses the highlight, the new row 1 gets the cells
// (cells[0] in column 1, an empty text leaves a cell empty) and the
// highlight &HFFFFC0, the only highlighted row; its text takes the colour
// given (the grid's own when none is given).
void subAddTopRow(PlatformGrid* grid, const QStringList& cells, const QColor& textColor = QColor());

// The highlight of the row acted on last (&HFFFFC0) taken off every row.
void subClearHighlight(PlatformGrid* grid);

// A list of location codes as the worker reads it in ELT111 and ELT131: each
// comma-separated code replaced by its location's name (a text that is no
// code stays as it is), joined again by ",".
QString strLocationNames(const QString& codes);

// ---- A hold requester's reader test
//
// The silent test of a requester before a copy is lent to them on hold (the
// desk's hand-on of a returned copy, the fulfilment window's queue walk):
// the reader and a valid card are read and locked into `reader` (the desk's
// 22-column reader layout, the type's name, chk_validity_period,
// max_lend_qty, max_debt_amt, max_preg_qty and max_preg_days in columns 13
// to 17 and 21), then the reader's state, the card's validity, unsettled
// violations, debt and loans are tested. Shows nothing but database errors.
//
// The transaction: by default the test opens and ends its own, and reports
// a failed select itself. A lending that decides under its queue's lock
// runs the same test inside that transaction (RequesterTransaction::Callers):
// the reader's rows then stay locked until the caller commits, the test
// neither begins, commits nor rolls back, and a failure is left pending for
// the caller to report once it has ended the transaction.
enum class RequesterTransaction { Own, Callers };
enum class RequesterDebtTest {
    AtOrAboveMax,  // a debt reaching max_debt_amt refuses
    AboveMax,      // only a debt beyond it refuses
    None,          // debt is not tested
};
// 0 the requester may borrow; -1 refused; kRequesterCheckFailed when a
// statement failed (reported): not the requester's doing, so a walk over a
// queue stops there rather than passing the copy to the next requester.
constexpr int kRequesterCheckFailed = -2;
// `today` ("yyyy-mm-dd") is the server's date the caller has already read
// for the operation; empty, the test reads the server's clock itself.
int intCheckHoldRequester(const QString& certId, SelectResult& reader, RequesterDebtTest debtTest,
                          bool overdueRefuses, RequesterTransaction transaction = RequesterTransaction::Own,
                          const QString& today = QString());
