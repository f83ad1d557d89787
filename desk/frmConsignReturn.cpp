// The desk's return page: a copy comes back at the counter, its overdue days
// and fine are counted, and it goes on to a waiting reservation, back towards
// its own campus, or at once to the next requester of its title.
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <exception>
#include <optional>

#include "CurrentReader.h"
#include "LeadingNumber.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMoney.h"
#include "LibMsg.h"
#include "LibText.h"
#include "MainSettings.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCaption.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "basDeskLend.h"
#include "basDueDate.h"
#include "basHoldServer.h"
#include "basOverdueFine.h"
#include "frmConsign.h"
#include "msgbox.h"
#include "settings.h"
#include "units.h"
#include "zvCommandBar.h"

namespace {

// Columns of the locked loan row of a return.
enum {
    // Each value is the position of a column in the SELECT list of loanSql. The three reader.sex
    // columns at 22 to 24 are cleared and then refilled from g_varReaderType with the type name,
    // the validity check and the loan maximum. Columns without a name here are read by nothing in
    // this file.
    LR_DUE = 0, LR_RULE = 1, LR_PROP_NO = 2, LR_MARC = 3, LR_LOCATION = 4, LR_CALL_NO = 5, LR_BAR_CODE = 6,
    LR_BOOK_STAT = 7, LR_LEND_FLAG = 8, LR_ATTACHMENT = 9, LR_CERT_ID = 10, LR_TYPE = 11, LR_NAME = 14, LR_DEPT = 15,
    LR_SEX = 16, LR_DEBT = 18, LR_TOTAL_LEND = 19, LR_YEAR_LEND = 20, LR_TYPE_NAME = 22, LR_CHK_VALIDITY = 23,
    LR_MAX_LEND = 24, LR_CARD_END = 27, LR_PRICE = 28, LR_CARD = 29, LR_LEND_DATE = 30
};

// Columns of the requester (m_varReader) and of the queue (m_varRequesters).
enum { kRdrCertId = 0, kRdrType = 1, kRdrLendGrd = 2 };
// m_varRequesters is filled by intPassToRequester in the order cert_id, relegate_no,
// relegate_location, so kReqPickup is the requester's relegate_location that goes into the hand-on
// record.
enum { kReqCertId = 0, kReqNo = 1, kReqPickup = 2 };

// Colour value passed to ColorFromBgr to paint the new top row of the return list when the return
// was late.
constexpr unsigned int kOverdue = 0xFF;

// Every value built into the SQL text of this file passes through this wrapper of LIB_SqlQuote.
QString quote(const QString& text) { return LIB_SqlQuote(text); }

// Shows an Information box that has only an OK button and uses the program title.
void showPlainInfo(const QString& text) {
    PlatformMessageBox(MsgKind::Information, text, kProgramTitle, MsgButtons::Ok, kMsgOk);
}

// Runs one statement of an open transaction; a failure rolls it back.
int execOrRollback(const QString& sql) { return LIB_DB_Execute(sql, 0) < 0 ? intRollbackAndReport() : 0; }

}  // namespace

// Only Enter (13) acts. The scanned barcode is trimmed and upper-cased before the lookup, and
// blank input is ignored. The QPointer catches the form being destroyed while intReturnBook's
// message boxes are open; only a live form has its box cleared and refocused for the next scan.
void frmConsign::txtReturnBook_KeyPress(int keyAscii) {
    if (keyAscii != 13) return;
    txtReturnBook->setText(txtReturnBook->text().trimmed());
    txtReturnBook->setText(txtReturnBook->text().toUpper());
    if (txtReturnBook->text().isEmpty()) return;
    QPointer<frmConsign> alive(this);
    intReturnBook();
    if (!alive) return;
    txtReturnBook->clear();
    txtReturnBook->setFocus();
}

// Gives 0 once the return is committed, even if later notes fail, and -1 when the copy is refused
// or a step before or around the commit fails. The steps run in order: copy lookup, desk check,
// locked loan read, borrower panel, accessory and same-day checks, the fine, the return procedure,
// follow-ups, and the list row.
int frmConsign::intReturnBook() {
    return intGuarded("intReturnBook", [&]() -> int {
        const QString barcode = txtReturnBook->text();
        // System value 3 is used throughout as this desk's location. It decides the campus check
        // and is written as the return location.
        const QString deskLocation = LIB_GetSysValue(3).toString();
        SelectResult copy;
        // This read runs outside any transaction. Column 0 is the copy's location and column 1 is
        // marc_use_flag, which is read again at the end for the ILT102 note. Result rows start at
        // index 2.
        if (LIB_DB_SelectData(QStringLiteral(" SELECT item.location,") + QStringLiteral("        marc.marc_use_flag") +
                                  QStringLiteral("   FROM item,marc") + QStringLiteral("  WHERE item.bar_code = ") +
                                  quote(barcode) + QStringLiteral("    AND item.marc_rec_no = marc.marc_rec_no"),
                              copy, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        // An unknown barcode stops the return before any transaction is opened.
        if (copy.RecordCount() == 0) {
            LIB_ShowMsg(QStringLiteral("ELT130"));
            return -1;
        }
        const QString copyLocation = copy.text(0, 2);
        SelectResult group;
        if (LIB_DB_SelectData(QStringLiteral("SELECT location_property FROM location_lst WHERE location=") +
                                  quote(copyLocation),
                              group, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        // A copy of this campus comes back only at its return desks; a copy
        // of another campus at any desk.
        const bool ownCampus = group.RecordCount() > 0 && group.text(0, 2) == g_varLocalProperty.text(0, 2);
        if (ownCampus) {
            // A non-empty result means this desk may not take the copy. The message then appends
            // the names of the locations that may.
            const QString allowed = GetCircLocation(copyLocation, deskLocation, kCircReturn);
            if (!allowed.isEmpty()) {
                LIB_ShowMsg(QStringLiteral("ELT131") + strLocationNames(allowed));
                return -1;
            }
        }

        // The transaction exists only so that FOR UPDATE locks the loan row while it is read. It
        // is committed again before the worker is asked anything.
        LIB_DB_BeginTrans();
        SelectResult loan;
        const QString loanSql =
            QStringLiteral(" SELECT lend_lst.norm_ret_date, ") +
            QStringLiteral("        lend_lst.rule_no_f, item.prop_no, item.marc_rec_no, item.location, item.call_no, "
                           "        item.bar_code, item.book_stat_code, item.book_lend_flag, lend_lst.attachment, "
                           "        reader.cert_id, reader.redr_type_code, reader.lend_grd, reader.id_card, "
                           "        reader.name, reader.dept, reader.sex, reader.volt_flag, reader.debt_flag, "
                           "        reader.total_lend_qty, reader.year_lend_qty, reader.redr_flag, "
                           "        reader.sex, reader.sex, reader.sex, "
                           "        reader_cert.cert_flag, reader_cert.bgn_date, reader_cert.end_date, item.price, "
                           "        reader_cert.redr_cert_id, lend_lst.lend_date ") +
            QStringLiteral("   FROM lend_lst,item, reader, reader_cert") + QStringLiteral("  WHERE item.bar_code = ") +
            quote(barcode) + QStringLiteral("    AND item.prop_no = lend_lst.prop_no") +
            QStringLiteral("    AND lend_lst.cert_id = reader.cert_id") +
            QStringLiteral("    AND reader_cert.cert_id = reader.cert_id") + QStringLiteral(" FOR UPDATE");
        // A failed read is ended and reported by intCommitAndReport, so no lock is kept.
        if (LIB_DB_SelectData(loanSql, loan, 0) < 0) {
            return intCommitAndReport();
        }
        // No lend_lst row means the copy is not on loan. The commit releases the empty lock first.
        if (loan.RecordCount() == 0) {
            LIB_DB_CommitTrans();
            LIB_ShowMsg(QStringLiteral("ELT132"));
            return -1;
        }
        // Flag 3 is what intLendToRequester writes to item.book_lend_flag on a hand-on. A copy in
        // that state is refused here.
        if (loan.text(LR_LEND_FLAG, 2) == QLatin1String("3")) {
            LIB_DB_CommitTrans();
            LIB_ShowMsg(QStringLiteral("E该书处于委托借出状态，请在委托借阅模块中处理。"));
            return -1;
        }

        // The borrower on the panel.
        const QString certId = loan.text(LR_CERT_ID, 2);
        // m_strRetRedr is the key for the borrower's relegate rows in this method and in the
        // follow-ups. It is also compared with m_strLastRetRedr when the list is cleared.
        m_strRetRedr = certId;
        // The three slots are nulled first. If no row of g_varReaderType matches the type code in
        // its column 0, they stay null: the type name is left blank and the loan maximum after
        // "?/" is empty.
        for (int f : {LR_TYPE_NAME, LR_CHK_VALIDITY, LR_MAX_LEND}) loan.setData(f, 2, QVariant());
        for (int row = 2; row < g_varReaderType.RecordCount() + 2; ++row) {
            if (g_varReaderType.text(0, row) != loan.text(LR_TYPE, 2)) continue;
            loan.setData(LR_TYPE_NAME, 2, g_varReaderType.data(1, row));
            loan.setData(LR_CHK_VALIDITY, 2, g_varReaderType.data(2, row));
            loan.setData(LR_MAX_LEND, 2, g_varReaderType.data(3, row));
            break;
        }
        // The panel is cleared before it is filled. has() skips null columns, so those fields stay
        // empty rather than showing stale values of the previous reader.
        subClearReader();
        auto has = [&loan](int col) { return !loan.data(col, 2).isNull(); };
        if (has(LR_NAME)) txtDetail[0]->setText(loan.text(LR_NAME, 2));
        const QString sex = loan.text(LR_SEX, 2);
        // Only "M" and "F" are mapped; any other or null value shows <不定>.
        txtDetail[1]->setText(sex == QLatin1String("M")   ? QStringLiteral("男")
                              : sex == QLatin1String("F") ? QStringLiteral("女")
                                                          : QStringLiteral("<不定>"));
        if (has(LR_DEPT)) txtDetail[2]->setText(loan.text(LR_DEPT, 2));
        if (has(LR_CARD)) txtDetail[3]->setText(loan.text(LR_CARD, 2));
        if (has(LR_TYPE_NAME)) txtDetail[4]->setText(loan.text(LR_TYPE_NAME, 2));
        if (has(LR_CARD_END)) txtDetail[5]->setText(loan.text(LR_CARD_END, 2));
        // The count of loans still held is unknown until the recount after the return, which
        // replaces the "?".
        txtDetail[6]->setText(QStringLiteral("?/") + loan.text(LR_MAX_LEND, 2));
        if (has(LR_YEAR_LEND) && has(LR_TOTAL_LEND))
            txtDetail[7]->setText(loan.text(LR_YEAR_LEND, 2) + QStringLiteral("/") + loan.text(LR_TOTAL_LEND, 2));
        // The debt is kept from before the return so that the panel can show it with this return's
        // fine added once the return is committed.
        const double debt = loan.number(LR_DEBT, 2);
        if (has(LR_DEBT)) txtDetail[8]->setText(LIB_MoneyText(debt));
        ShowReaderPortrait(certId, imgPhoto, ilsPhoto->Icon(QStringLiteral("Photo")).pixmap(89, 107));
        // The current reader is published globally, and the Detail, Auth and Rule commands are
        // enabled for it.
        g_strCurCertId = certId;
        for (const char* key : {"Detail", "Auth", "Rule"}) tbConsign->Command(QString::fromLatin1(key))->SetEnabled(true);

        // The loan's rows are let go before the worker is asked anything:
        // the checks below only read what was read here, and the return
        // itself runs in a transaction of its own (a desk returning the same
        // copy meanwhile has the procedure refuse the second return).
        LIB_DB_CommitTrans();

        // Accessories lent with the copy must come back with it.
        const QString attachment = loan.text(LR_ATTACHMENT, 2);
        // m_strAttachment is passed to LT_lendbook by intLendToRequester. A copy handed on in the
        // follow-ups therefore carries the accessories of this return, or none.
        if (attachment.isEmpty()) {
            m_strAttachment.clear();
        } else {
            // Only answer 1 continues. Any other answer ends the return with nothing written,
            // because the lock transaction has already been committed.
            QPointer<frmConsign> alive(this);
            const int answer = LIB_ShowMsg(QStringLiteral("QLT102") + attachment);
            if (!alive) return -1;
            if (answer != 1) return -1;
            m_strAttachment = attachment;
        }

        // Same-day returns: allowed only when parameter 23 is -1.
        const qint64 sameDay = static_cast<qint64>(LeadingNumber(LIB_GetSysPara(23).toString()));
        // One reading of the clock for the day and the fine: without it an
        // overdue loan would be returned with no fine at all.
        QString now;
        // The clock read fails before any write, so a return never goes ahead without a time to
        // count lateness against.
        if (!LIB_GetSysValue(0, now)) {
            LIB_ShowDBError();
            return -1;
        }
        // today is the first ten characters of the clock value. It is compared with the lend date
        // cut the same way, and it dates every record written below.
        const QString today = now.left(10);
        // ~sameDay is 0 only when sameDay is -1. A parameter of "-1" skips the check, while "0"
        // gives ~0 = -1, which is not 0, so a copy lent today is refused with ELT171.
        if (~sameDay != 0 && loan.text(LR_LEND_DATE, 2).left(10) == today) {
            LIB_ShowMsg(QStringLiteral("ELT171"));
            return -1;
        }

        // Overdue count and fine from the loan's rule.
        const QString propNo = loan.text(LR_PROP_NO, 2);
        // The copy's location is used for the due-date shift, the reservation and queue lookups,
        // and the list row.
        const QString location = loan.text(LR_LOCATION, 2);
        OverdueFine late;
        FineRule rule;
        // If the rule number yields no fine rule, late keeps its default values, and those are
        // what the procedure receives.
        if (blnFineRuleOf(loan.text(LR_RULE, 2), rule)) {
            QString due = loan.text(LR_DUE, 2);
            // For a rule counted in days, the due value is shifted by strShiftDueDateAt for the
            // location and cut to its date part. Other units keep the full due value, which is
            // compared with now. System parameter 9 is passed on to CalcOverdueFine.
            if (rule.timeUnit == QLatin1String("D")) due = strShiftDueDateAt(due, location).left(10);
            late = CalcOverdueFine(rule, due, today, now, LIB_GetSysPara(9).toInt());
        }

        // The return: the procedure runs in a transaction of its own with
        // the workload and the hold record. A second desk returning the same
        // copy meanwhile is refused by the procedure, and nothing of its
        // return stays.
        LIB_DB_BeginTrans();
        // The arguments follow the procedure's order: property number, borrower,
        // late.dateArgument, count, fine as PlainDecimal text, unit, detail, and the worker
        // (system value 4).
        const QString call = QStringLiteral("LT_retbook_new ") + quote(propNo) + QStringLiteral(",") + quote(certId) +
                             QStringLiteral(",") + quote(late.dateArgument) + QStringLiteral(",") +
                             QString::number(late.count) + QStringLiteral(",") + PlainDecimal(late.fine) +
                             QStringLiteral(",") + quote(late.unit) + QStringLiteral(",") + quote(late.detail) +
                             QStringLiteral(",") + quote(LIB_GetSysValue(4).toString());
        // A refusal or failure of the procedure rolls back, so neither the work count nor the hold
        // update is kept.
        if (LIB_DB_CallProc(call, 0) < 0) return intRollbackAndReport();
        // Work item 402 is counted inside the return's transaction, so it is kept or undone
        // together with the return.
        LIB_AddWorkQty(QStringLiteral("402"), 0, 1, 0);
        SelectResult collected;
        // This looks for the borrower's collected hold record of this copy, in state 3. Only
        // exactly one such row is moved to state 4 with today's date and this desk. The row count
        // is passed on so the follow-ups write no second record.
        if (LIB_DB_SelectData(QStringLiteral(" SELECT cert_id ") + QStringLiteral(" FROM relegate_arri_lst ") +
                                  QStringLiteral(" WHERE cert_id=") + quote(m_strRetRedr) +
                                  QStringLiteral(" AND prop_no=") + quote(propNo) +
                                  QStringLiteral(" AND relegate_end_flag=") + quote(QStringLiteral("3")),
                              collected, 0) < 0)
            return intRollbackAndReport();
        if (collected.RecordCount() == 1 &&
            execOrRollback(QStringLiteral(" UPDATE relegate_arri_lst SET relegate_end_flag=") + quote(QStringLiteral("4")) +
                           QStringLiteral(",") + QStringLiteral(" relegate_ret_date=") + quote(today) +
                           QStringLiteral(",") + QStringLiteral(" relegate_ret_location=") + quote(deskLocation) +
                           QStringLiteral(" WHERE cert_id=") + quote(m_strRetRedr) + QStringLiteral(" AND prop_no=") +
                           quote(propNo) + QStringLiteral(" AND relegate_end_flag=") + quote(QStringLiteral("3"))) < 0)
            return -1;
        // A failed commit is reported as a plain database error, because at this point the return
        // is not made.
        if (LIB_DB_CommitTrans() < 0) {
            LIB_ShowDBError();
            return -1;
        }
        // The debt shown now includes this return's fine.
        txtDetail[8]->setText(LIB_MoneyText(debt + late.fine));

        // The return is committed: whatever fails from here (the hand-over
        // to a reservation or a requester, a clock read of the hand-on, the
        // reader's counts read again) is told once, at the end, with the
        // return, never as a bare database error the worker would take for
        // a return not made.
        std::optional<LIB_AfterCommit> told(std::in_place, QStringLiteral("该书已还"));
        const QString callNo = loan.text(LR_CALL_NO, 2);
        QPointer<frmConsign> alive(this);
        // The follow-ups report their own failures. A negative result still ends this method with
        // -1, even though the return itself stays committed.
        const int followed = intReturnFollowUps(propNo, callNo, location, m_strRetRedr, ownCampus,
                                                static_cast<int>(collected.RecordCount()), today);
        if (!alive || followed < 0) return -1;
        // From here on, a failure leaves only the return list incomplete.
        told->SetMissing(QStringLiteral("还书列表的显示不完整"));

        // The return page lists the returns, the latest on top.
        if (g_intReturnClear == 1 && m_strLastRetRedr != m_strRetRedr) spdReturnBook->SetMaxRows(0);
        m_strLastRetRedr = m_strRetRedr;
        g_udtCurMarc = BM_ReadMarc(loan.text(LR_MARC, 2));
        // There are nine cells. Cell 1 takes display item 0, and cells 7 and 8 take items 1 and 2.
        // Cell 6 is filled only for a late return.
        QStringList cells(9);
        cells[0] = loan.text(LR_BAR_CODE, 2);
        cells[2] = callNo;
        cells[3] = GetLocationName(location);
        cells[4] = loan.text(LR_LEND_DATE, 2);
        cells[5] = loan.text(LR_DUE, 2);
        if (late.count > 0)
            cells[6] = QString::number(late.count) +
                       (late.unit == QLatin1String("D") ? QStringLiteral("天") : QStringLiteral("小时"));
        // Display items 1 and 2 go into columns 8 and 9; the grid has no
        // columns for more.
        const int items = std::min(g_intLendItemCount, static_cast<int>(g_udtLendItem.size()));
        if (items > 0) cells[1] = BM_GetMarcItem(g_udtCurMarc, g_udtLendItem[0].item.toInt());
        // i + 7 <= 9 stops at i = 2. For example, items = 5 fills cell 7 from item 1 and cell 8
        // from item 2, and items 3 and 4 are dropped.
        for (int i = 1; i < items && i + 7 <= 9; ++i)
            cells[i + 6] = BM_GetMarcItem(g_udtCurMarc, g_udtLendItem[i].item.toInt());
        subAddTopRow(spdReturnBook, cells);
        // Row 1 is the row just added on top. It is painted across every column.
        if (late.count > 0) spdReturnBook->SetRangeForeColor(1, 1, 1, spdReturnBook->MaxCols(), ColorFromBgr(kOverdue));

        // Notes on the copy, and the fine window for a borrower who owes.
        SelectResult remaining;
        // The recount is done after the commit. A failure still returns 0, because the return is
        // made, and told is still alive to report the failure together with the return.
        if (LIB_DB_SelectData(QStringLiteral("SELECT prop_no FROM lend_lst WHERE cert_id=") + quote(certId), remaining,
                              0) < 0) {
            LIB_ShowDBError(QStringLiteral("读者的在借册数没有重新读出"));
            return 0;
        }
        txtDetail[6]->setText(QString::number(remaining.RecordCount()) + QStringLiteral("/") +
                              loan.text(LR_MAX_LEND, 2));
        SelectResult owed;
        // The debt is read again only when the fine window is enabled. The value read before the
        // return does not include the fine the procedure recorded.
        const bool fineWindow = g_intFineReturn != 0;
        if (fineWindow && LIB_DB_SelectData(QStringLiteral(" SELECT debt_flag FROM reader WHERE cert_id = ") +
                                                quote(certId),
                                            owed, 0) < 0) {
            LIB_ShowDBError(QStringLiteral("读者的欠款没有重新读出"));
            return 0;
        }
        // The return's follow-ups are over: the notes and the fine window
        // are no part of it (a failure in the fine window is its own).
        told.reset();
        // This note appears when the price's leading number reaches system parameter 6.
        if (has(LR_PRICE) && LeadingNumber(loan.text(LR_PRICE, 2)) >= LIB_GetSysPara(6).toDouble())
            LIB_ShowMsg(QStringLiteral("ILT105") + loan.text(LR_PRICE, 2));
        // A copy whose status was not 41 before the return is noted with its status text.
        if (loan.text(LR_BOOK_STAT, 2) != QLatin1String("41"))
            LIB_ShowMsg(QStringLiteral("ILT101") + GetBookStatText(loan.text(LR_BOOK_STAT, 2)));
        // A marc_use_flag of 2 from the first lookup gives note ILT102.
        if (copy.text(1, 2) == QLatin1String("2")) LIB_ShowMsg(QStringLiteral("ILT102"));
        if (fineWindow) {
            g_dblReaderDebt = owed.number(0, 2);
            // A debt under 0.1 does not open the fine window.
            if (g_dblReaderDebt >= 0.1) subShowFineWindow();
        }
        return 0;
    });
}

// The follow-ups run in this order: a reservation at the copy's location takes the copy; a copy of
// this campus stops there; otherwise a returned record is written unless a collected hold was
// updated; then the copy is offered to the next requester, and the record is marked. Failures
// return -1 and set told's missing text first. A failed or refused hand-on still returns 0.
int frmConsign::intReturnFollowUps(const QString& propNo, const QString& callNo, const QString& location,
                                   const QString& borrower, bool ownCampus, int collected, const QString& today) {
    // The desk location is read again for the returned record.
    const QString deskLocation = LIB_GetSysValue(3).toString();
    // The return is committed (the caller's scope tells a failure with it);
    // each step names what its failure leaves undone.
    LIB_AfterCommit* told = LIB_AfterCommit::Current();
    // Without a current LIB_AfterCommit scope, the missing texts are silently dropped.
    auto missing = [told](const char* text) {
        if (told) told->SetMissing(QString::fromUtf8(text));
    };
    // A reservation of the title at the copy's location takes it first.
    missing("该书没有转为预约到书");
    LIB_DB_BeginTrans();
    SelectResult reservations;
    // Any reservation of the call number still valid today at the same location counts. The
    // procedure then takes the copy, and the remaining steps still run.
    if (LIB_DB_SelectData(QStringLiteral(" SELECT cert_id FROM preg_lst") + QStringLiteral(" WHERE preg_lst.call_no = ") +
                              quote(callNo) + QStringLiteral(" AND preg_end_date>=") +
                              quote(today) + QStringLiteral(" AND location=") + quote(location),
                          reservations, 0) < 0)
        return intRollbackAndReport();
    if (reservations.RecordCount() > 0) {
        if (LIB_DB_CallProc(QStringLiteral("LT_retpregbook ") + quote(propNo), 0) < 0) return intRollbackAndReport();
        if (LIB_DB_CommitTrans() < 0) {
            LIB_ShowDBError();
            return -1;
        }
        LIB_ShowMsg(QStringLiteral("ILT103"));
    } else {
        // Nothing to hand over: the transaction still ends here.
        LIB_DB_CommitTrans();
    }
    // Copies of this campus get no relegate records and are never handed on from here.
    if (ownCampus) return 0;

    // A copy of another campus: a returned record for the stacks' check-in,
    // unless the borrower's collected hold already became one.
    if (collected == 0) {
        missing("该书的还回记录没有写入");
        LIB_DB_BeginTrans();
        // Arrival, lend and return dates are all today. The return location is this desk and the
        // state is 4.
        const QStringList values{quote(borrower), quote(propNo),       quote(callNo),
                                 quote(today),    quote(today),        quote(today),
                                 quote(deskLocation), quote(QStringLiteral("4")), quote(LIB_GetSysValue(4).toString())};
        if (execOrRollback(QStringLiteral(" INSERT INTO relegate_arri_lst(cert_id,prop_no,call_no,relegate_arri_date,"
                                          "relegate_lend_date,") +
                           QStringLiteral(" relegate_ret_date,relegate_ret_location,relegate_end_flag,resp_wkr) VALUES(") +
                           values.join(QLatin1Char(',')) + QStringLiteral(")")) < 0)
            return -1;
        if (LIB_DB_CommitTrans() < 0) {
            LIB_ShowDBError();
            return -1;
        }
    }
    missing("该书没有转给下一位委托读者");
    SelectResult requests;
    // This read is outside any transaction and only checks whether requests exist.
    // intPassToRequester reads the queue again, limited to relegate_flag 0.
    if (LIB_DB_SelectData(QStringLiteral(" SELECT cert_id ") + QStringLiteral(" FROM relegate_lst ") +
                              QStringLiteral(" WHERE call_no=") + quote(callNo) + QStringLiteral(" AND location=") +
                              quote(location) + QStringLiteral(" AND relegate_end_date>=") + quote(today),
                          requests, 0) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    if (requests.RecordCount() == 0) {
        showPlainInfo(QStringLiteral("该书为委托借阅书刊。"));
        return 0;
    }
    // A hand-on that finds no eligible requester, or that fails, still ends the follow-ups with 0
    // and only a plain note.
    if (intPassToRequester(propNo) != 0) {
        showPlainInfo(QStringLiteral("该书为委托借阅书刊。"));
        return 0;
    }
    showPlainInfo(QStringLiteral("该书为委托借阅书刊，有本地读者委托该书。"));
    missing("该书已转给下一位委托读者，但还回记录没有标为已转出");
    LIB_DB_BeginTrans();
    // The row matched is this borrower's record of the copy returned today. That is either the row
    // inserted above or the collected hold moved to state 4 in intReturnBook, and it is now set to
    // state 6.
    if (execOrRollback(QStringLiteral(" UPDATE relegate_arri_lst SET relegate_end_flag=") + quote(QStringLiteral("6")) +
                       QStringLiteral(" WHERE cert_id=") + quote(borrower) + QStringLiteral(" AND prop_no=") +
                       quote(propNo) + QStringLiteral(" AND relegate_ret_date=") + quote(today)) < 0)
        return -1;
    if (LIB_DB_CommitTrans() < 0) {
        LIB_ShowDBError();
        return -1;
    }
    return 0;
}

// ------------------------------------------------ hand-on to the next requester

int frmConsign::intPassToRequester(const QString& propNo) {
    // The clock date comes from system value 1. Open requests (flag 0) for the copy's call number
    // and location are read in relegate_no order into m_varRequesters, whose rows start at index
    // 2.
    return intGuarded("intPassToRequester", [&]() -> int {
        QString today;
        if (!LIB_GetSysValue(1, today)) {
            LIB_ShowDBError();
            return -1;
        }
        if (LIB_DB_SelectData(QStringLiteral(" SELECT relegate_lst.cert_id,") + QStringLiteral(" relegate_lst.relegate_no,") +
                                  QStringLiteral(" relegate_lst.relegate_location ") +
                                  QStringLiteral(" FROM relegate_lst,item ") + QStringLiteral(" WHERE item.prop_no=") +
                                  quote(propNo) + QStringLiteral(" AND relegate_lst.relegate_end_date>=") +
                                  quote(today) +
                                  QStringLiteral(" AND relegate_lst.call_no=item.call_no ") +
                                  QStringLiteral(" AND relegate_lst.location=item.location ") +
                                  QStringLiteral(" AND relegate_lst.relegate_flag=") + quote(QStringLiteral("0")) +
                                  QStringLiteral(" ORDER BY relegate_lst.relegate_no"),
                              m_varRequesters, 0) < 0) {
            // A failed queue read is ended and reported by intCommitAndReport.
            return intCommitAndReport();
        }
        // A requester refused by the check or by intLendToRequester (-1) is skipped. A result of 1
        // means the copy itself can no longer go, so the walk stops. m_intRequester is set first,
        // because intLendToRequester reads the pickup location from that row.
        for (int i = 0; i < m_varRequesters.RecordCount(); ++i) {
            // Only a refusal passes the copy on: a failed check (reported)
            // ends the hand-on, the first requester keeps her place.
            const int eligible = intCheckRequester(m_varRequesters.text(kReqCertId, i + 2));
            if (eligible == kRequesterCheckFailed) return -1;
            if (eligible != 0) continue;
            m_intRequester = i;
            const int lent = intLendToRequester(propNo);
            if (lent == 0) return 0;
            if (lent == 1 || lent == kHandOnFailed) return -1;
        }
        // An empty queue, or a queue in which everyone is refused, gives -1.
        return -1;
    });
}

// Fills m_varReader for intLendToRequester, which reads the requester's cert id, type and lend
// grade from it.
int frmConsign::intCheckRequester(const QString& certId) {
    return intGuarded("intCheckRequester", [&]() -> int {
        return intCheckHoldRequester(certId, m_varReader, RequesterDebtTest::AtOrAboveMax, true);
    });
}

// Returns 0 when the copy is lent, 1 when the copy cannot go to anyone (unknown, lent to another,
// status not 41, or an arrived reservation that is not this requester's, or a lend flag that
// changed under the lock), -1 when this requester is refused, and kHandOnFailed on a reported
// error.
int frmConsign::intLendToRequester(const QString& propNo) {
    return intGuarded("intLendToRequester", [&]() -> int {
        SelectResult copy;
        if (LIB_DB_SelectData(strLendCopySql(QStringLiteral("item.prop_no"), propNo), copy, 0) < 0) {
            LIB_ShowDBError();
            return kHandOnFailed;
        }
        if (copy.RecordCount() == 0) return 1;
        const QString certId = m_varReader.text(kRdrCertId, 2);
        const QString callNo = copy.text(kCopyCallNo, 2);
        const QString location = copy.text(kCopyLocation, 2);
        const QString lendFlag = copy.text(kCopyLendFlag, 2);
        // Flag 1 with an existing loan gives -1 if this requester already holds the copy and 1
        // otherwise. Flag 1 without a lend_lst row goes on to the next checks.
        if (lendFlag == QLatin1String("1")) {
            SelectResult loan;
            if (LIB_DB_SelectData(QStringLiteral("SELECT cert_id FROM lend_lst WHERE prop_no=") + quote(propNo), loan,
                                  0) < 0) {
                LIB_ShowDBError();
                return kHandOnFailed;
            }
            if (loan.RecordCount() > 0) return loan.text(0, 2) == certId ? -1 : 1;
        }
        // Status 41 is required before any lend.
        if (copy.text(kCopyStat, 2) != QLatin1String("41")) return 1;
        if (blnLendGradeBelow(m_varReader.text(kRdrLendGrd, 2), copy.text(kCopyLendGrd, 2))) return -1;
        bool ownReservation = false;
        // Flag 2 copies go only to a requester whose own reservation arrived. ownReservation is
        // then passed to the limit check.
        if (lendFlag == QLatin1String("2")) {
            bool sameTitle = false;
            if (intReservationArrivals(certId, propNo, callNo, ownReservation, sameTitle) < 0) {
                LIB_ShowDBError();
                return kHandOnFailed;
            }
            if (!ownReservation) return 1;
        }

        // The queue is taken before any row lock, as by every writer of a
        // queue; under it the request and the copy are read again: the stacks
        // or another desk may have served this request or lent this copy
        // since the walk read them.
        LIB_DB_BeginTrans();
        if (LockRequestQueue(callNo, location) < 0) {
            intRollbackAndReport();
            return kHandOnFailed;
        }
        // The subquery reads the copy's lend flag under the queue lock, together with this
        // requester's open request.
        SelectResult now;
        if (LIB_DB_SelectData(QStringLiteral(" SELECT relegate_lst.relegate_no, (SELECT book_lend_flag FROM item WHERE "
                                             "prop_no=") +
                                  quote(propNo) + QStringLiteral(") FROM relegate_lst WHERE cert_id=") + quote(certId) +
                                  QStringLiteral(" AND call_no=") + quote(callNo) + QStringLiteral(" AND location=") +
                                  quote(location) + QStringLiteral(" AND relegate_flag=") + quote(QStringLiteral("0")),
                              now, 0) < 0) {
            intCommitAndReport();
            return kHandOnFailed;
        }
        // A request already served or cancelled skips only this requester, so the walk moves on.
        if (now.RecordCount() == 0) {
            LIB_DB_CommitTrans();
            return -1;
        }
        // A lend flag that changed since the first read means the copy went elsewhere, so the walk
        // stops.
        if (now.text(1, 2) != lendFlag) {
            LIB_DB_CommitTrans();
            return 1;
        }
        // The served position is kept for the renumbering after the delete.
        const QString servedNo = now.text(0, 2);
        int rule = -1;
        QString refusal;
        // rule receives the index of the rule used, and refusal receives its text. A positive
        // result is a refusal: the commit releases the queue lock and the next requester is tried.
        const int checked =
            intCheckLendLimits(certId, m_varReader.text(kRdrType, 2), copy, location, ownReservation, rule, refusal);
        if (checked < 0) return kHandOnFailed;
        if (checked > 0) {
            LIB_DB_CommitTrans();
            return -1;
        }
        // An empty due date is either a refusal or a failed clock. g_lngErrCode is read before
        // intDueDateRefused runs, to tell the two apart.
        const QString due = strDueDate(rule, location);
        if (due.isEmpty()) {
            // Without the clock the due date is no refusal of this requester.
            const bool clockFailed = g_lngErrCode != 0;
            intDueDateRefused();
            return clockFailed ? kHandOnFailed : -1;
        }

        // Rule rows of g_varCircRule start at index 2, like every result here.
        const int ruleRow = rule + 2;
        const QString worker = LIB_GetSysValue(4).toString();
        QString today;
        if (!LIB_GetSysValue(1, today)) {
            intRollbackAndReport();
            return kHandOnFailed;
        }
        // The keep end is today plus the rule's keep days; for example, 7 days puts it a week
        // later in the same yyyy-MM-dd form. A today not in that form makes QDate invalid and
        // leaves keepEnd empty.
        const int keepDays = static_cast<int>(g_varCircRule.number(kRulePregKeepDays, ruleRow));
        const QString keepEnd =
            QDate::fromString(today, QStringLiteral("yyyy-MM-dd")).addDays(keepDays).toString(QStringLiteral("yyyy-MM-dd"));
        // Each argument is quoted and joined with commas: borrower, copy, due date, rule number,
        // the accessories of the return, and the worker.
        const QStringList args{certId, propNo, due, g_varCircRule.text(kRuleNo, ruleRow), m_strAttachment, worker};
        QString call = QStringLiteral("LT_lendbook ");
        for (int i = 0; i < args.size(); ++i) call += (i ? QStringLiteral(",") : QString()) + quote(args.at(i));
        if (LIB_DB_CallProc(call, 0) < 0) {
            intRollbackAndReport();
            return kHandOnFailed;
        }
        // Work item 401 is counted inside the hand-on transaction.
        LIB_AddWorkQty(QStringLiteral("401"), 0, 1, 0);
        // The record is written in state 1, with the requester's pickup location from the walked
        // row and this desk as the find location. The lend and return dates are left Null.
        const QStringList values{quote(certId),
                                 quote(propNo),
                                 quote(callNo),
                                 quote(today),
                                 quote(today),
                                 quote(keepEnd),
                                 QString::number(keepDays),
                                 QStringLiteral("Null"),
                                 QStringLiteral("Null"),
                                 quote(m_varRequesters.text(kReqPickup, m_intRequester + 2)),
                                 quote(LIB_GetSysValue(3).toString()),
                                 QStringLiteral("Null"),
                                 quote(QStringLiteral("1")),
                                 quote(worker)};
        if (execOrRollback(QStringLiteral(" INSERT INTO relegate_arri_lst(cert_id,prop_no,call_no,relegate_arri_date,"
                                          "relegate_noti_date,relegate_keep_end_date,relegate_keep_days,") +
                           QStringLiteral(" relegate_lend_date,relegate_ret_date,relegate_location,relegate_find_location,"
                                          "relegate_ret_location,relegate_end_flag,resp_wkr) VALUES(") +
                           values.join(QLatin1Char(',')) + QStringLiteral(")")) < 0)
            return kHandOnFailed;
        // Flag 3 marks a handed-on copy, which intReturnBook refuses later.
        if (execOrRollback(QStringLiteral(" UPDATE item SET book_lend_flag=") + quote(QStringLiteral("3")) +
                           QStringLiteral(" WHERE prop_no=") + quote(propNo)) < 0)
            return kHandOnFailed;
        // Only the request served leaves the queue: the requester's earlier,
        // served or cancelled requests of the title stay on record.
        if (execOrRollback(QStringLiteral(" DELETE FROM relegate_lst ") + QStringLiteral(" WHERE cert_id=") +
                           quote(certId) + QStringLiteral(" AND call_no=") + quote(callNo) +
                           QStringLiteral(" AND location=") + quote(location) + QStringLiteral(" AND relegate_flag=") +
                           quote(QStringLiteral("0"))) < 0)
            return kHandOnFailed;
        // Positions behind the served one move up by one; for example, with position 2 served, the
        // requests at 3 and 4 become 2 and 3.
        if (execOrRollback(QStringLiteral(" UPDATE relegate_lst ") + QStringLiteral(" SET relegate_no=relegate_no-1 ") +
                           QStringLiteral(" WHERE call_no=") + quote(callNo) + QStringLiteral(" AND location=") +
                           quote(location) + QStringLiteral(" AND relegate_no>") + quote(servedNo) +
                           QStringLiteral(" AND relegate_flag=") + quote(QStringLiteral("0"))) < 0)
            return kHandOnFailed;
        // A failed commit is reported, and the hand-on counts as failed.
        if (LIB_DB_CommitTrans() < 0) {
            LIB_ShowDBError();
            return kHandOnFailed;
        }
        return 0;
    });
}
