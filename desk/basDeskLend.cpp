/*
 * Shared steps of lending on hold: the SQL for a copy row, a comparison of lending grades, the
 * lock on a reader's loans, the lending-limit tests, the reservation-arrival lookup, the requester
 * test, helpers that end the transaction and show a message or database error, and grid helpers
 * that keep one highlighted top row. Selects go through the global g_strSql and fill SelectResult
 * tables whose data rows start at index 2, so a result of n records uses rows 2 to n+1. The ending
 * helpers answer -1, so a routine can return their result directly.
 */
#include "basDeskLend.h"

#include <QPalette>

#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "units.h"
#include "GridCaptions.h"

namespace {
constexpr unsigned int kHighlight = 0xFFFFC0;

// A select through the shared buffer: when it fails, the log names it.
int selectNamed(const QString& sql, SelectResult& result) {
    // Overwrites g_strSql, so each call replaces the statement text left by the previous one.
    g_strSql = sql;
    return LIB_DB_SelectData(g_strSql, result, 0);
}

}  // namespace

int intRefuseAfterCommit(const QString& message) {
    LIB_DB_CommitTrans();
    LIB_ShowMsg(message);
    return -1;
}

int intDueDateRefused() {
    // The error code is checked first, so a pending database error is reported after a rollback
    // instead of being hidden behind the ELT193 refusal.
    if (g_lngErrCode != 0) return intRollbackAndReport();
    return intRefuseAfterCommit(QStringLiteral("ELT193"));
}

int intRollbackAndReport() {
    LIB_DB_Rollback();
    LIB_ShowDBError();
    return -1;
}

int intCommitAndReport() {
    LIB_DB_CommitTrans();
    LIB_ShowDBError();
    return -1;
}

// Only the value goes through LIB_SqlQuote; the column is inserted as given, so callers pass a
// fixed column name.
QString strLendCopySql(const QString& column, const QString& value) {
    return QStringLiteral(" SELECT item.prop_no, ") + QStringLiteral("        item.marc_rec_no, ") +
           QStringLiteral("        item.location, ") + QStringLiteral("        item.call_no, ") +
           QStringLiteral("        item.bar_code, ") + QStringLiteral("        item.book_stat_code, ") +
           QStringLiteral("        item.book_lend_flag, ") + QStringLiteral("        item.attachment, ") +
           QStringLiteral("        call_no_lst.lend_grd, ") + QStringLiteral("        call_no_lst.circ_type_code, ") +
           QStringLiteral("        item.price,") + QStringLiteral("        item.in_date ") +
           QStringLiteral("   FROM item, call_no_lst") + QStringLiteral("  WHERE ") + column + QStringLiteral(" = ") +
           LIB_SqlQuote(value) + QStringLiteral("    AND call_no_lst.call_no = item.call_no");
}

// Example: reader "9" against title "10" compares as 9 < 10, which is true; as texts "9" sorts
// after "10". When either side is not a number, as with "A" and "B", text order decides.
bool blnLendGradeBelow(const QString& reader, const QString& title) {
    bool a = false, b = false;
    const double x = reader.trimmed().toDouble(&a);
    const double y = title.trimmed().toDouble(&b);
    if (a && b) return x < y;
    return reader < title;
}

// The rows it selects into g_varResult are not used; only the lock and the status matter.
int intLockReaderLoans(const QString& certId) {
    // Another workstation lending to the same reader waits here until this
    // lending ends, so two desks never both pass a limit with one loan left.
    return selectNamed(QStringLiteral(" SELECT cert_id ") + QStringLiteral("   FROM lend_lst ") +
                           QStringLiteral("  WHERE cert_id = ") + LIB_SqlQuote(certId) + QStringLiteral(" FOR UPDATE"),
                       g_varResult);
}

int intCheckLendLimits(const QString& certId, const QString& readerType, const SelectResult& copy,
                       const QString& location, bool ownReservation, int& ruleIndex, QString& refusal,
                       bool loansLocked) {
    ruleIndex = -1;
    refusal.clear();
    // The loans are locked before any of them is read, so the counts below see a list no other
    // desk can change until this transaction ends.
    if (!loansLocked && intLockReaderLoans(certId) < 0) return intCommitAndReport();
    SelectResult loans;
    if (selectNamed(QStringLiteral(" SELECT lend_lst.cert_id, ") + QStringLiteral("        item.location, ") +
                        QStringLiteral("        call_no_lst.circ_type_code,") +
                        QStringLiteral("        call_no_lst.call_no") +
                        QStringLiteral("   FROM lend_lst, item, call_no_lst") +
                        QStringLiteral("  WHERE lend_lst.cert_id = ") + LIB_SqlQuote(certId) +
                        QStringLiteral("    AND lend_lst.prop_no = item.prop_no ") +
                        QStringLiteral("    AND item.call_no = call_no_lst.call_no"),
                    loans) < 0)
        return intCommitAndReport();
    const QString callNo = copy.text(kCopyCallNo, 2);
    // When system parameter 4 is false, a loan with the same call number refuses, whatever the
    // count.
    if (!LIB_GetSysPara(4).toBool()) {
        // Loan columns follow the select above: 1 is the location, 2 the circulation type and 3
        // the call number.
        for (int row = 2; row < loans.RecordCount() + 2; ++row)
            if (loans.text(3, row) == callNo) {
                refusal = QStringLiteral("ELT118");
                return 1;
            }
    }
    const QString circType = copy.text(kCopyCircType, 2);
    const int rule = FindCircRule(location, circType, readerType);
    if (rule < 0) {
        refusal = QStringLiteral("ELT119");
        return 1;
    }
    // FindCircRule answers an index counted from 0, while g_varCircRule's data rows start at 2, so
    // rule 0 is row 2.
    const int ruleRow = rule + 2;
    int atLocation = 0, ofType = 0;
    // Only loans at the copy's location count toward either limit, and the type limit counts only
    // those that also share its circulation type.
    for (int row = 2; row < loans.RecordCount() + 2; ++row) {
        if (loans.text(1, row) != location) continue;
        ++atLocation;
        if (loans.text(2, row) == circType) ++ofType;
    }
    // The comparison is >= because the new loan would be one more: with a maximum of 3 and 3 loans
    // held, a fourth is refused.
    if (atLocation >= g_varCircRule.number(kRuleMaxLendQty, ruleRow)) {
        refusal = QStringLiteral("ELT120");
        return 1;
    }
    if (ofType >= g_varCircRule.number(kRuleLimtLendQty, ruleRow)) {
        refusal = QStringLiteral("ELT121");
        return 1;
    }
    if (!ownReservation) {
        SelectResult onShelf;
        if (selectNamed(QStringLiteral(" SELECT prop_no FROM item ") + QStringLiteral("  WHERE call_no = ") +
                            LIB_SqlQuote(callNo) + QStringLiteral("    AND book_stat_code = ") +
                            LIB_SqlQuote(QStringLiteral("41")) + QStringLiteral("    AND book_lend_flag = ") +
                            LIB_SqlQuote(QStringLiteral("0")),
                        onShelf) < 0)
            return intCommitAndReport();
        // The shelf must hold more copies than the rule keeps. With a keep of 2, two lendable
        // copies (status "41", lend flag "0") refuse and three pass.
        if (onShelf.RecordCount() <= g_varCircRule.number(kRuleKeepBookQty, ruleRow)) {
            refusal = QStringLiteral("ELT122");
            return 1;
        }
    }
    // ruleIndex stays -1 after every refusal and failure; it is set only once all tests have
    // passed.
    ruleIndex = rule;
    return 0;
}

int intReservationArrivals(const QString& certId, const QString& propNo, const QString& callNo, bool& own,
                           bool& sameTitle) {
    own = sameTitle = false;
    SelectResult arrived;
    if (selectNamed(QStringLiteral(" SELECT prop_no, call_no_f FROM preg_arri_lst WHERE cert_id = ") + LIB_SqlQuote(certId),
                    arrived) < 0)
        return -1;
    // One pass over the arrivals sets both flags independently. A failed select leaves both false
    // and returns -1 without reporting or ending the transaction.
    for (int row = 2; row < arrived.RecordCount() + 2; ++row) {
        if (arrived.text(0, row) == propNo) own = true;
        if (arrived.text(1, row) == callNo) sameTitle = true;
    }
    return 0;
}

void subAddTopRow(PlatformGrid* grid, const QStringList& cells, const QColor& textColor) {
    // Redrawing stays off while the rows change, so the grid paints once at the end.
    grid->SetRedraw(false);
    const int cols = grid->MaxCols();
    // The current row 1 loses its colour before AddRow pushes it down to row 2; an empty grid has
    // no row to clear.
    if (grid->MaxRows() > 0) grid->SetRangeBackColor(1, 1, 1, cols, grid->palette().color(QPalette::Base));
    grid->AddRow(QStringList(), 1);
    // Cells beyond the grid's columns are dropped, and any columns left without a cell stay empty.
    for (int c = 0; c < cells.size() && c < cols; ++c) grid->SetText(c + 1, 1, cells.at(c));
    grid->SetRangeBackColor(1, 1, 1, cols, ColorFromBgr(kHighlight));
    // A default, invalid QColor leaves the text colour as it is.
    if (textColor.isValid()) grid->SetRangeForeColor(1, 1, 1, cols, textColor);
    KeepRowWhole(grid, 1);
    grid->SetRedraw(true);
}

void subClearHighlight(PlatformGrid* grid) {
    const QColor mark = ColorFromBgr(kHighlight);
    const QColor plain = grid->palette().color(QPalette::Base);
    for (int row = 1; row <= grid->MaxRows(); ++row)
        if (grid->CellBackColor(row, 1) == mark) grid->SetRangeBackColor(row, 1, row, grid->MaxCols(), plain);
}

QString strLocationNames(const QString& codes) {
    QStringList names;
    QString rest = codes;
    while (!rest.isEmpty()) names << GetLocationName(LIB_SplitToken(rest, QStringLiteral(",")));
    return names.join(QLatin1Char(','));
}

namespace {

// Columns of the requester's reader row.
enum {
    // Indexes into the 22-column reader select below. Columns 13 to 17 and 21 fall on repeated
    // reader.sex placeholders that the reader-type limits overwrite.
    kRdrCertId = 0, kRdrType = 1, kRdrVoltFlag = 7, kRdrDebt = 8, kRdrFlag = 11, kRdrTypeName = 13,
    kRdrChkValidity = 14, kRdrMaxLendQty = 15, kRdrMaxDebt = 16, kRdrMaxPregQty = 17, kRdrCertBgn = 19,
    kRdrCertEnd = 20, kRdrMaxPregDays = 21
};

}  // namespace

int intCheckHoldRequester(const QString& certId, SelectResult& reader, RequesterDebtTest debtTest,
                          bool overdueRefuses, RequesterTransaction transaction, const QString& givenToday) {
    const bool own = transaction == RequesterTransaction::Own;
    // A refusal while the requester's rows are locked in a transaction of
    // the test's own: they go with it.
    auto refuseRequester = [own] {
        if (own) LIB_DB_CommitTrans();
        return -1;
    };
    // A failed select: in a transaction of its own the locks go and the
    // failure is reported; in the caller's, the caller ends the transaction
    // first and then reports, so that no box waits while its locks are held.
    auto failedRequesterCheck = [own] {
        if (own) intCommitAndReport();
        return kRequesterCheckFailed;
    };
    // The transaction starts before the FOR UPDATE select, so the reader and card rows stay locked
    // through the violation check.
    if (own) LIB_DB_BeginTrans();
    const QString sql =
        QStringLiteral(" SELECT reader.cert_id, reader.redr_type_code, reader.lend_grd, reader.id_card, reader.name, "
                       "        reader.dept, reader.sex, reader.volt_flag, reader.debt_flag, reader.total_lend_qty, "
                       "        reader.year_lend_qty, reader.redr_flag, reader.redr_del_day, "
                       "        reader.sex, reader.sex, reader.sex, reader.sex, reader.sex, "
                       "        reader_cert.cert_flag, reader_cert.bgn_date, "
                       "        reader_cert.end_date, reader.sex ") +
        QStringLiteral("   FROM reader,reader_cert") + QStringLiteral("  WHERE reader.cert_id=") + LIB_SqlQuote(certId) +
        QStringLiteral("    AND reader_cert.cert_flag=") + LIB_SqlQuote(QStringLiteral("1")) +
        QStringLiteral("    AND reader.cert_id = reader_cert.cert_id") + QStringLiteral("    FOR UPDATE");
    g_strSql = sql;
    if (LIB_DB_SelectData(g_strSql, reader, 0) < 0) return failedRequesterCheck();
    // No reader with a card flagged "1" is a refusal of the requester, not a failed check.
    if (reader.RecordCount() == 0) return refuseRequester();
    // The limits of the reader's type go into the placeholders; a type the
    // table does not know leaves them empty (and an empty maximum is 0).
    for (int f : {kRdrTypeName, kRdrChkValidity, kRdrMaxLendQty, kRdrMaxDebt, kRdrMaxPregQty, kRdrMaxPregDays})
        reader.setData(f, 2, QVariant());
    const QString type = reader.text(kRdrType, 2);
    for (int row = 2; row < g_varReaderType.RecordCount() + 2; ++row) {
        if (g_varReaderType.text(0, row) != type) continue;
        // Columns 1 to 6 of g_varReaderType go, in that order, to the six placeholder columns;
        // only the first matching type row is used.
        const int from[6] = {1, 2, 3, 4, 5, 6};
        const int to[6] = {kRdrTypeName, kRdrChkValidity, kRdrMaxLendQty, kRdrMaxDebt, kRdrMaxPregQty, kRdrMaxPregDays};
        for (int i = 0; i < 6; ++i) reader.setData(to[i], 2, g_varReaderType.data(from[i], row));
        break;
    }
    // A redr_flag of "0" refuses before today's date is needed.
    if (reader.text(kRdrFlag, 2) == QLatin1String("0")) return refuseRequester();
    // Without today neither the card nor the loans can be judged: an empty
    // date would refuse a valid card and let every overdue loan pass. That
    // is a failure of the check, not a refusal of the requester.
    QString today = givenToday;
    if (today.isEmpty() && !LIB_GetSysValue(1, today)) return failedRequesterCheck();
    if (reader.text(kRdrChkValidity, 2) == QLatin1String("1")) {
        // An empty end date sorts before any date: such a card is not valid.
        if (reader.text(kRdrCertEnd, 2).left(10) < today || reader.text(kRdrCertBgn, 2).left(10) > today)
            return refuseRequester();
    }
    // The violation list is read only when volt_flag is above 0; any violation whose deal flag is
    // not "0" refuses.
    if (reader.number(kRdrVoltFlag, 2) > 0) {
        SelectResult volts;
        const QString voltSql =
            QStringLiteral(" SELECT cert_id, punish_date, volt_code, prop_no, location_f, real_fine_amt, fine_date, "
                           "bill_no, froz_end_date, volt_deal_flag, resp_wkr, remark ") +
            QStringLiteral("   FROM reader_volt_lst ") + QStringLiteral("  WHERE cert_id=") +
            LIB_SqlQuote(reader.text(kRdrCertId, 2)) + QStringLiteral("    AND reader_volt_lst.volt_deal_flag <> ") +
            LIB_SqlQuote(QStringLiteral("0")) + QStringLiteral(" FOR UPDATE");
        g_strSql = voltSql;
        if (LIB_DB_SelectData(g_strSql, volts, 0) < 0) return failedRequesterCheck();
        if (volts.RecordCount() > 0) return refuseRequester();
    }
    // In Own mode the transaction ends here, so the debt and loan tests below run outside it; in
    // Callers mode they stay inside the caller's.
    if (own) LIB_DB_CommitTrans();

    const double debt = reader.number(kRdrDebt, 2);
    // A debt under 0.1 counts as none and leaves g_dblReaderDebt unchanged. Example: with a debt
    // of 5 and a maximum of 5, AtOrAboveMax refuses, AboveMax passes, and None tests neither.
    if (debt >= 0.1) {
        g_dblReaderDebt = debt;
        const double maxDebt = reader.number(kRdrMaxDebt, 2);
        if (debtTest == RequesterDebtTest::AtOrAboveMax && debt >= maxDebt) return -1;
        if (debtTest == RequesterDebtTest::AboveMax && debt > maxDebt) return -1;
    }
    SelectResult loans;
    const QString loanSql =
        QStringLiteral(" SELECT lend_lst.cert_id, lend_lst.prop_no, lend_lst.lend_date, lend_lst.norm_ret_date, "
                       "        item.marc_rec_no, item.bar_code, item.call_no, item.book_stat_code, item.location, "
                       "        item.book_lend_flag "
                       "   FROM lend_lst, item "
                       "  WHERE lend_lst.prop_no = item.prop_no "
                       "    AND lend_lst.cert_id = ") +
        LIB_SqlQuote(certId) + QStringLiteral("  ORDER BY lend_lst.lend_date");
    g_strSql = loanSql;
    if (LIB_DB_SelectData(g_strSql, loans, 0) < 0) {
        // No commit here, since in Own mode the transaction has already ended; only the error is
        // shown.
        if (own) LIB_ShowDBError();
        return kRequesterCheckFailed;
    }
    bool overdue = false, irregular = false;
    for (int row = 2; row < loans.RecordCount() + 2; ++row) {
        // norm_ret_date is compared as text with today, so a due date before today marks the
        // reader overdue.
        if (loans.text(3, row) < today) overdue = true;
        // A loan whose copy is not in status "41" refuses, whatever overdueRefuses says.
        if (loans.text(7, row) != QLatin1String("41")) irregular = true;
    }
    if (overdueRefuses && overdue) return -1;
    if (irregular) return -1;
    // The new loan must fit under the limit: with a maximum of 5, a reader holding 5 loans is
    // refused.
    if (loans.RecordCount() >= reader.number(kRdrMaxLendQty, 2)) return -1;
    return 0;
}
