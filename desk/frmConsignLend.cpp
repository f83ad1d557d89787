// The desk's lending page: a reader collects an arrived hold, or borrows a
// copy that nobody holds, at the counter.
#include <QLineEdit>
#include <QPalette>
#include <algorithm>
#include <exception>

#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "MainSettings.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCaption.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "basDeskLend.h"
#include "basDueDate.h"
#include "frmAttachment.h"
#include "frmConsign.h"
#include "msgbox.h"
#include "settings.h"
#include "units.h"
#include "zvCommandBar.h"

namespace {

// Columns of m_varReader read here.
enum { kRdrCertId = 0, kRdrType = 1, kRdrLendGrd = 2 };

// Lend flags of a copy.
const QString kOnShelf = QStringLiteral("0");
const QString kLent = QStringLiteral("1");
const QString kReserved = QStringLiteral("2");
const QString kLentOnHold = QStringLiteral("3");

constexpr unsigned int kHighlight = 0xFFFFC0;

QString quote(const QString& text) { return LIB_SqlQuote(text); }

// The plain error boxes of the lending page (not in the message table).
void showPlainError(const QString& text) {
    PlatformMessageBox(MsgKind::Error, text, kProgramTitle, MsgButtons::Ok, kMsgOk);
}

}  // namespace

void frmConsign::txtLendBook_KeyPress(int keyAscii) {
    if (keyAscii != 13) return;
    txtLendBook->setText(txtLendBook->text().trimmed());
    txtLendBook->setText(txtLendBook->text().toUpper());
    if (txtLendBook->text().isEmpty()) return;
    const QString nextReader = LIB_GetSysPara(22).toString().trimmed();
    if (!nextReader.isEmpty() && nextReader == txtLendBook->text()) {
        tbConsign_ButtonClick(tbConsign->Command(QStringLiteral("Lend")));
        return;
    }
    QPointer<frmConsign> alive(this);
    intLendArrived();
    if (!alive) return;
    txtLendBook->clear();
    txtLendBook->setFocus();
}

int frmConsign::intLendArrived() {
    return intGuarded("intLendArrived", [&]() -> int {
        const QString barcode = txtLendBook->text();
        SelectResult copy;
        if (LIB_DB_SelectData(QStringLiteral(" SELECT prop_no,location ") + QStringLiteral(" FROM item ") +
                                  QStringLiteral(" WHERE bar_code=") + quote(barcode),
                              copy, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        if (copy.RecordCount() == 0) {
            showPlainError(QStringLiteral("该书条码不存在。"));
            return -1;
        }
        const QString propNo = copy.text(0, 2);
        const QString location = copy.text(1, 2);
        // Today tells a hold still kept from one whose keep period ended.
        QString today;
        if (!LIB_GetSysValue(1, today)) {
            LIB_ShowDBError();
            return -1;
        }

        // A: anybody's open hold of the copy still inside its keep period;
        // B: this reader's open holds of the copy, whatever their keep end.
        SelectResult anyones, readers;
        if (LIB_DB_SelectData(QStringLiteral(" SELECT relegate_keep_end_date ") + QStringLiteral(" FROM relegate_arri_lst") +
                                  QStringLiteral(" WHERE prop_no=") + quote(propNo) +
                                  QStringLiteral(" AND relegate_end_flag<") + quote(QStringLiteral("3")) +
                                  QStringLiteral(" AND relegate_keep_end_date>=") + quote(today),
                              anyones, 0) < 0 ||
            LIB_DB_SelectData(QStringLiteral(" SELECT relegate_keep_end_date ") + QStringLiteral(" FROM relegate_arri_lst") +
                                  QStringLiteral(" WHERE cert_id=") + quote(g_strCurCertId) +
                                  QStringLiteral(" AND prop_no=") + quote(propNo) +
                                  QStringLiteral(" AND relegate_end_flag<") + quote(QStringLiteral("3")),
                              readers, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        const bool held = anyones.RecordCount() > 0;
        const bool mine = readers.RecordCount() > 0;
        if (!held && !mine) return intLendBook(barcode);
        if (held && !mine) {
            showPlainError(QStringLiteral("该书不是该读者的委托到书。"));
            return -1;
        }
        if (!held) {
            // Every open hold of this reader has passed its keep end date
            // (an empty date counts as passed).
            showPlainError(QStringLiteral("已经超过到书保留截至日期。"));
            return -1;
        }

        subClearHighlight(spdLendBook);
        int gridRow = 0;
        for (int row = 1; row <= spdLendBook->MaxRows(); ++row) {
            if (spdLendBook->GetText(1, row) == barcode) {
                gridRow = row;
                break;
            }
        }
        // The reader's loans were listed before the stacks lent this copy on
        // hold: saying nothing would look like a completed hand-over.
        if (gridRow == 0) {
            LIB_ShowMsg(QStringLiteral("ELT191"));
            return -1;
        }

        LIB_DB_BeginTrans();
        // Under lock: the hold is still this reader's, still open and inside
        // its keep period, and its loan is still the reader's. Another desk
        // that hands over the same copy waits here and then finds it closed.
        SelectResult now;
        if (LIB_DB_SelectData(QStringLiteral(" SELECT relegate_keep_end_date ") + QStringLiteral(" FROM relegate_arri_lst") +
                                  QStringLiteral(" WHERE cert_id=") + quote(g_strCurCertId) +
                                  QStringLiteral(" AND prop_no=") + quote(propNo) +
                                  QStringLiteral(" AND relegate_end_flag<") + quote(QStringLiteral("3")) +
                                  QStringLiteral(" AND relegate_keep_end_date>=") + quote(today) +
                                  QStringLiteral(" FOR UPDATE"),
                              now, 0) < 0)
            return intRollbackAndReport();
        SelectResult loan;
        if (LIB_DB_SelectData(QStringLiteral(" SELECT rule_no_f,cert_id ") + QStringLiteral(" FROM lend_lst ") +
                                  QStringLiteral(" WHERE prop_no=") + quote(propNo) + QStringLiteral(" FOR UPDATE"),
                              loan, 0) < 0)
            return intRollbackAndReport();
        if (now.RecordCount() == 0 || loan.RecordCount() == 0 || loan.text(1, 2) != g_strCurCertId)
            return intRefuseAfterCommit(QStringLiteral("ELT192"));

        // A loan whose rule is no longer in the rule table cannot get a due
        // date; it is refused rather than falling due at once.
        const int rule = FindCircRuleByNo(loan.text(0, 2));
        if (rule < 0) return intRefuseAfterCommit(QStringLiteral("ELT119"));
        const QString due = strDueDate(rule, location);
        if (due.isEmpty()) return intDueDateRefused();

        // The loan, the copy and the arrival record change together or not at
        // all: each update must find its row.
        QString lendTime;
        if (!LIB_GetSysValue(0, lendTime)) return intRollbackAndReport();
        const QString statements[3] = {
            QStringLiteral(" UPDATE lend_lst SET lend_date=") + quote(lendTime) + QStringLiteral(",") +
                QStringLiteral(" norm_ret_date=") + quote(due) + QStringLiteral(",") + QStringLiteral(" resp_wkr=") +
                quote(LIB_GetSysValue(4).toString()) + QStringLiteral(" WHERE prop_no=") + quote(propNo),
            QStringLiteral(" UPDATE item SET book_lend_flag=") + quote(kLent) + QStringLiteral(" WHERE prop_no=") +
                quote(propNo),
            QStringLiteral(" UPDATE relegate_arri_lst SET relegate_end_flag=") + quote(QStringLiteral("3")) +
                QStringLiteral(",") + QStringLiteral(" relegate_Lend_date=") + quote(lendTime.left(10)) +
                QStringLiteral(" WHERE cert_id=") + quote(g_strCurCertId) + QStringLiteral(" AND prop_no=") +
                quote(propNo) + QStringLiteral(" AND relegate_end_flag<") + quote(QStringLiteral("3"))};
        for (const QString& statement : statements) {
            if (LIB_DB_Execute(statement, 0) < 0) return intRollbackAndReport();
            if (LIB_DB_RowsAffected() == 0) {
                LIB_DB_Rollback();
                LIB_ShowMsg(QStringLiteral("ELT192"));
                return -1;
            }
        }
        if (LIB_DB_CommitTrans() < 0) {
            LIB_ShowDBError();
            return -1;
        }

        spdLendBook->SetText(4, gridRow, lendTime);
        spdLendBook->SetText(5, gridRow, due);
        spdLendBook->SetText(7, gridRow, QStringLiteral("借出"));
        spdLendBook->SetRangeBackColor(gridRow, 1, gridRow, spdLendBook->MaxCols(), ColorFromBgr(kHighlight));
        return 0;
    });
}

int frmConsign::intLendBook(const QString& barcode) {
    return intGuarded("intLendBook", [&]() -> int {
        SelectResult copy;
        if (LIB_DB_SelectData(strLendCopySql(QStringLiteral("item.bar_code"), barcode), copy, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        if (copy.RecordCount() == 0) return -1;
        const QString propNo = copy.text(kCopyPropNo, 2);
        const QString location = copy.text(kCopyLocation, 2);
        const QString callNo = copy.text(kCopyCallNo, 2);
        const QString lendFlag = copy.text(kCopyLendFlag, 2);
        const QString certId = m_varReader.text(kRdrCertId, 2);

        // Lending location: a copy of this campus is lent only at its lending
        // desks; a copy of another campus anywhere.
        SelectResult group;
        if (LIB_DB_SelectData(QStringLiteral("SELECT location_property FROM location_lst WHERE location=") +
                                  quote(location),
                              group, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        if (group.RecordCount() > 0 && group.text(0, 2) == g_varLocalProperty.text(0, 2)) {
            const QString allowed = GetCircLocation(location, LIB_GetSysValue(3).toString(), kCircLend);
            if (!allowed.isEmpty()) {
                LIB_ShowMsg(QStringLiteral("ELT111") + strLocationNames(allowed));
                return -1;
            }
        }
        if (lendFlag == kLent) {
            SelectResult loan;
            if (LIB_DB_SelectData(QStringLiteral("SELECT cert_id FROM lend_lst WHERE prop_no=") + quote(propNo), loan,
                                  0) < 0) {
                LIB_ShowDBError();
                return -1;
            }
            if (loan.RecordCount() > 0) {
                LIB_ShowMsg(loan.text(0, 2) == certId ? QStringLiteral("ELT112") : QStringLiteral("ELT113"));
                return -1;
            }
        }
        if (lendFlag == kLentOnHold) {
            LIB_ShowMsg(QStringLiteral("E该书处于委托借出状态，请在委托借阅模块中处理。"));
            return -1;
        }
        if (copy.text(kCopyStat, 2) != QLatin1String("41")) {
            LIB_ShowMsg(QStringLiteral("ELT114") + GetBookStatText(copy.text(kCopyStat, 2)));
            return -1;
        }
        if (blnLendGradeBelow(m_varReader.text(kRdrLendGrd, 2), copy.text(kCopyLendGrd, 2))) {
            LIB_ShowMsg(QStringLiteral("ELT115") + copy.text(kCopyLendGrd, 2));
            return -1;
        }
        bool ownReservation = false;
        if (lendFlag == kReserved) {
            bool sameTitle = false;
            if (intReservationArrivals(certId, propNo, callNo, ownReservation, sameTitle) < 0) {
                LIB_ShowDBError();
                return -1;
            }
            if (!ownReservation) {
                LIB_ShowMsg(sameTitle ? QStringLiteral("ELT116") : QStringLiteral("ELT117"));
                return -1;
            }
        }

        // The limits are tested before the worker is asked about the
        // accessories and told the price, and tested again under the locks
        // that the lending keeps: the reader's loans are not held while a
        // dialog or a box waits.
        int rule = -1;
        QString due;
        auto checkLimits = [&]() -> int {
            LIB_DB_BeginTrans();
            QString refusal;
            const int checked =
                intCheckLendLimits(certId, m_varReader.text(kRdrType, 2), copy, location, ownReservation, rule, refusal);
            if (checked < 0) return -1;
            if (checked > 0) return intRefuseAfterCommit(refusal);
            due = strDueDate(rule, location);
            if (due.isEmpty()) return intDueDateRefused();
            return 0;
        };
        if (checkLimits() < 0) return -1;
        LIB_DB_CommitTrans();

        const QString attachment = copy.text(kCopyAttachment, 2).trimmed();
        if (!attachment.isEmpty()) {
            m_strAttachment = attachment;
            QPointer<frmConsign> alive(this);
            frmAttachment::Ask(this);
            if (!alive) return -1;
        } else {
            m_strAttachment.clear();
        }
        const QVariant price = copy.data(kCopyPrice, 2);
        const double priceValue = price.isNull() ? 0 : price.toString().trimmed().toDouble();
        if (priceValue >= LIB_GetSysPara(6).toDouble()) LIB_ShowMsg(QStringLiteral("ILT104") + price.toString());
        if (checkLimits() < 0) return -1;

        const int ruleRow = rule + 2;
        const QStringList args{certId, propNo, due, g_varCircRule.text(kRuleNo, ruleRow), m_strAttachment,
                               LIB_GetSysValue(4).toString(), QStringLiteral("0"), QStringLiteral("1")};
        QString call = QStringLiteral("LT_lendbook_new ");
        for (int i = 0; i < args.size(); ++i) call += (i ? QStringLiteral(",") : QString()) + quote(args.at(i));
        if (LIB_DB_CallProc(call, 0) < 0) return intRollbackAndReport();
        LIB_AddWorkQty(QStringLiteral("401"), 0, 1, 0);
        if (LIB_DB_CommitTrans() < 0) {
            LIB_ShowDBError();
            return -1;
        }
        // Lent: the row is listed whatever fails from here on, and a failure
        // is told with the loan, once.
        LIB_AfterCommit told(QStringLiteral("该书已借出"), QStringLiteral("借书记录的显示不完整"));
        QString lent;
        if (!LIB_GetSysValue(0, lent)) LIB_ShowDBError(QStringLiteral("读不到服务器时间，借书日期没有显示"));

        g_udtCurMarc = BM_ReadMarc(copy.text(kCopyMarcRecNo, 2));
        // Columns 1 to 10 of the lending grid; display items 1, 2 go into
        // 8 and 9 (the grid has no room for more before 书刊状态).
        QStringList cells(10);
        cells[0] = copy.text(kCopyBarCode, 2);
        cells[2] = callNo;
        cells[3] = lent;
        cells[4] = due;
        cells[5] = GetLocationName(location);
        cells[6] = GetLendStatText(kLent);
        cells[9] = GetBookStatText(copy.text(kCopyStat, 2));
        const int items = std::min(g_intLendItemCount, static_cast<int>(g_udtLendItem.size()));
        if (items > 0) cells[1] = BM_GetMarcItem(g_udtCurMarc, g_udtLendItem[0].item.toInt());
        for (int i = 1; i < items && i + 7 <= 9; ++i)
            cells[i + 6] = BM_GetMarcItem(g_udtCurMarc, g_udtLendItem[i].item.toInt());
        subAddTopRow(spdLendBook, cells);
        return 0;
    });
}
