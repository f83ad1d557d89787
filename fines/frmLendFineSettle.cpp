// The two operations of the fine window that book money: settling the
// selected fines (cmdOK) and waiving them (cmdCancelExceed), with the records
// both write: the fine update, the ledger entries under one bill number, an
// operation-log record per fine, the workload counts and the receipt lines.
#include "frmLendFine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibLogin.h"
#include "LibMoney.h"
#include "LibMsg.h"
#include "LibText.h"
#include "LoginState.h"
#include "PlatformGrid.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "basFine.h"
#include "basLTMore.h"

namespace {

QString quote(const QString& text) { return LIB_SqlQuote(text); }
double round2(double amount) { return LIB_RoundMoney(amount, 0); }
qint64 cents(double amount) { return std::llround(round2(amount) * 100); }

const QString kNoFines = QStringLiteral("E读者无未处理超期违约金记录,请检查!");

}  // namespace

// ------------------------------------------------------------------ record builders

int frmLendFine::intCheckBillNo(const QString& serverTime) {
    QString bill = txtBillNo->text().trimmed().toUpper();
    txtBillNo->setText(bill);
    if (bill.isEmpty() || bill == g_strCurCertId || bill == g_strRedrBarcode) {
        // worker, date "yyyymmdd", time "hhmmss" of the operation
        bill = g_strWorkerNo + serverTime.left(10).remove(QLatin1Char('-')) +
               serverTime.mid(10).remove(QLatin1Char(':'));
        txtBillNo->setText(bill);
    }
    const int count = GetDepositCount(txtBillNo->text());
    if (count >= 1) {
        LIB_ShowMsg(QStringLiteral("ELT179"));
        txtBillNo->setFocus();
        return 1;
    }
    return count < 0 ? -1 : 0;
}

int frmLendFine::intRecountBillNo(const QString& bill) {
    // Two desks may have passed the first count with the same number: the
    // number is taken in turn here and counted again, so only the first
    // booking of it stands.
    SelectResult lock;
    g_strSql = QStringLiteral("select lt_lock_bill_no(") + quote(bill) + QStringLiteral(")");
    if (LIB_DB_SelectData(g_strSql, lock, 0) < 0) {
        LIB_DB_Rollback();
        LIB_ShowDBError();
        return -1;
    }
    const int count = GetDepositCount(bill);
    if (count != 0) {
        LIB_DB_Rollback();
        if (count >= 1) {
            LIB_ShowMsg(QStringLiteral("ELT179"));
            txtBillNo->setFocus();
        }
        return -1;
    }
    return 0;
}

int frmLendFine::intLockReader(const QString& columns, SelectResult& reader) {
    const QString lockSql = QStringLiteral(" SELECT ") + columns + QStringLiteral("   FROM reader ") +
                            QStringLiteral("  WHERE cert_id = ") + quote(g_strCurCertId) +
                            QStringLiteral(" FOR UPDATE nowait ");
    g_strSql = lockSql;
    if (LIB_DB_SelectData(g_strSql, reader, 0) < 0) {
        const long errNo = g_lngErrNo;
        LIB_DB_Rollback();
        LIB_ShowDBError();
        if (errNo == 54) WaitRowLock(lockSql);
        return -1;
    }
    return 0;
}

QString frmLendFine::strNotOursMsg(const QString& locationName) {
    // No kind letter: shown whole in an error box without a beep.
    return QStringLiteral("本地无权处理 ") + locationName + QStringLiteral(" 的超期违约金");
}

int frmLendFine::intRefuseUncollectable(const QList<int>& rows) {
    for (int row : rows) {
        if (RowCollectable(row)) continue;
        LIB_ShowMsg(strNotOursMsg(spdFine->TextMatrix(row, 8)));
        return row;
    }
    return 0;
}

int frmLendFine::intCheckSelectedFines(const QList<int>& rows) {
    // The list may be older than the fines: after a failed operation the
    // window keeps it without locks, and another desk may have settled,
    // recomputed or moved a fine meanwhile. Each fine is taken again under
    // the reader's lock and must still be unsettled with the amount and the
    // location shown, and of a location this desk collects. One that fails
    // stops the whole operation before anything is written.
    for (int row : rows) {
        const int record = FineRecordOfRow(row);
        const QString check =
            QStringLiteral("select fine_amt,location_f from exceed_fine_lst where prop_no = ") +
            quote(m_varFine.text(kFinePropNo, record)) + QStringLiteral(" and cert_id = ") + quote(g_strCurCertId) +
            QStringLiteral(" and lend_date = ") + quote(m_varFine.text(kFineLendDate, record)) +
            QStringLiteral(" and debt_deal_flag = ") + quote(QStringLiteral("0")) + QStringLiteral(" for update nowait");
        SelectResult fine;
        g_strSql = check;
        if (LIB_DB_SelectData(g_strSql, fine, 0) < 0) {
            const long errNo = g_lngErrNo;
            LIB_DB_Rollback();
            LIB_ShowDBError();
            if (errNo == 54) WaitRowLock(check);
            return -1;
        }
        if (fine.RecordCount() == 1 && !DeskMayCollect(fine.text(1, 2))) {
            LIB_DB_Rollback();
            LIB_ShowMsg(strNotOursMsg(GetLocationName(fine.text(1, 2))));
            initShowForm();
            return -2;
        }
        if (fine.RecordCount() != 1 ||
            PlainDecimal(fine.number(0, 2)) != PlainDecimal(m_varFine.number(kFineAmt, record)) ||
            fine.text(1, 2) != m_varFine.text(kFineLocation, record)) {
            LIB_DB_Rollback();
            LIB_ShowMsg(QStringLiteral("ELT291"));
            initShowForm();
            return -2;
        }
    }
    return 0;
}

int frmLendFine::intUpdateFine(int record, const QString& paid, const QString& bill, const QString& serverTime,
                               const QString& remark) {
    QString call = QStringLiteral(" LT_UPD_exceed_fine_lst ") + quote(m_varFine.text(kFinePropNo, record)) +
                   QLatin1Char(',') + quote(g_strCurCertId) + QLatin1Char(',') +
                   quote(m_varFine.text(kFineLendDate, record));
    for (int i = 4; i <= 11; ++i) call += QStringLiteral(",NULL");
    call += QLatin1Char(',') + paid + QLatin1Char(',') + quote(bill) + QLatin1Char(',') + quote(serverTime) +
            QLatin1Char(',') + quote(QStringLiteral("1")) + QLatin1Char(',') +
            quote(LIB_GetSysValue(4).toString()) + QLatin1Char(',') + quote(remark) + QStringLiteral(",NULL,NULL");
    g_strSql = call;
    return LIB_DB_CallProc(call, 0) < 0 ? -1 : 0;
}

int frmLendFine::intInsertDeposit(const QString& kind, const QString& payKind, const QString& bill, double amount,
                                  const QString& remark, const QString& serverTime) {
    const QString call = QStringLiteral(" INSERT_DEPOSIT_ACCOUNT_LST ") + quote(g_strCurCertId) + QLatin1Char(',') +
                         quote(kind) + QLatin1Char(',') + quote(payKind) + QLatin1Char(',') +
                         quote(QStringLiteral("1")) + QLatin1Char(',') + quote(serverTime) + QLatin1Char(',') +
                         quote(bill) + QLatin1Char(',') + quote(g_strWorkerNo) + QLatin1Char(',') +
                         quote(PlainDecimal(amount)) + QLatin1Char(',') + quote(remark);
    g_strSql = call;
    return LIB_DB_CallProc(call, 0) < 0 ? -1 : 0;
}

void frmLendFine::subWriteFineLog(int record, int row, const QString& amountText) {
    // Not tested: a log that cannot be written does not undo the payment.
    LIB_WriteOperLog(QStringLiteral("42012"), m_varFine.text(kFineMarcRecNo, record),
                     m_varFine.text(kFinePropNo, record), g_strCurCertId, spdFine->TextMatrix(row, 8),
                     txtBillNo->text(), amountText);
    LIB_ClearError();
}

void frmLendFine::subAddDone(const QString& done) {
    if (m_strDone.split(QStringLiteral("；")).contains(done)) return;
    m_strDone += (m_strDone.isEmpty() ? QString() : QStringLiteral("；")) + done;
}

void frmLendFine::subAddReceiptLine(int row, const QString& paid) {
    QStringList line(18);
    for (int c = 1; c <= 10; ++c) line[c] = spdFine->TextMatrix(row, c);
    line[11] = paid;
    line[12] = m_strRedrName;
    line[13] = g_strCurCertId;
    line[14] = txtBillNo->text();
    line[15] = g_strWorkerNo;
    line[16] = m_redr_cert_id;
    line[17] = QStringLiteral("ExceedFine");
    m_varReceipt << line;
}

QList<int> frmLendFine::SelectedFineRows() const {
    QList<int> rows;
    for (int r = 1; r <= spdFine->MaxRows(); ++r)
        if (spdFine->IsRowSelected(r)) rows << r;
    return rows;
}

// ------------------------------------------------------------------ settlement

int frmLendFine::cmdOK_Click() {
    const double debtBefore = g_dblReaderDebt;
    auto failed = [this] {
        cmdOK->setEnabled(true);
        return -1;
    };
    try {
        if (!LIB_HasRight(QStringLiteral("4051"), 0, true)) return -1;
        const QString typed = txtTrueFineExceed->text().trimmed();
        txtTrueFineExceed->setText(typed);
        bool numeric = false;
        const double typedValue = typed.toDouble(&numeric);
        if (!numeric || typedValue < 0) {
            LIB_ShowMsg(QStringLiteral("E实交款额输入错误!"));
            txtTrueFineExceed->setFocus();
            return -1;
        }
        txtTrueFineExceed->setText(LIB_MoneyText(typedValue));
        // The settlement is dated by the server's clock; without it nothing
        // is written.
        QString serverTime;
        if (!LIB_GetSysValue(0, serverTime)) {
            LIB_ShowDBError();
            return -1;
        }
        const bool credit = chkCredit->isChecked();
        if (credit && txtCredit->text().trimmed().toLongLong() == 0) {
            LIB_ShowMsg(QStringLiteral("E未输入抵扣积分值!"));
            txtCredit->setFocus();
            return -1;
        }
        if (intCheckBillNo(serverTime) != 0) return -1;
        // The fines settled are decided here, once: the question counts
        // them, the payable total is theirs and the payment is shared over
        // exactly them.
        const QList<int> rows = SelectedFineRows();
        if (rows.isEmpty() || intRefuseUncollectable(rows) != 0) return -1;
        QVector<qint64> fineCents;
        qint64 payableCents = 0;
        for (int row : rows) {
            fineCents << cents(m_varFine.number(kFineAmt, FineRecordOfRow(row)));
            payableCents += fineCents.last();
        }
        if (LIB_ShowMsg(QStringLiteral("W已选择") + QString::number(rows.size()) +
                        QStringLiteral("条记录,即将进行交款操作,是否继续?")) != 1)
            return -1;

        const double payable = payableCents / 100.0;
        const double paid = round2(LIB_MoneyValue(txtTrueFineExceed->text()));
        m_dblMaxPay = round2(m_dblMaxPay);
        const double creditValue = credit ? round2(LIB_MoneyValue(lblRemark->text())) : 0.0;
        const double remainder = round2(payable - paid);
        const double waived = round2(remainder + creditValue);
        // Compared in whole fen: 9.95 is 0.05 short of 10.00, not 0.0499...
        const qint64 a = payableCents, p = cents(paid), m = cents(m_dblMaxPay);
        if (p <= a - 10) {
            if (p == 0) {
                LIB_ShowMsg(QStringLiteral("E实际交款额为0,请使用“免交”!"));
                txtTrueFineExceed->setFocus();
                return -1;
            }
            // Taking less than the fines is waiving the rest: the waiving
            // right is needed too.
            if (!LIB_HasRight(QStringLiteral("4024"), 0, true)) return -1;
        } else {
            if (p > m) {
                LIB_ShowMsg(QStringLiteral("E实际交款额过大!"));
                txtTrueFineExceed->setFocus();
                return -1;
            }
            if (p > a && LIB_ShowMsg(QStringLiteral("Q实际交款额超过最大可交款额,是否继续?")) != 1) {
                txtTrueFineExceed->setFocus();
                return -1;
            }
        }
        // The money is shared over the fines in whole fen: points worth more
        // than the amount paid would leave a negative payment to share.
        const qint64 moneyCents = p - cents(creditValue);
        if (moneyCents < 0) {
            LIB_ShowMsg(QStringLiteral("E超过所需抵扣金额,请重新输入"));
            txtCredit->setFocus();
            return -1;
        }
        const double money = moneyCents / 100.0;
        const qint64 points = credit ? std::max<qint64>(0, txtCredit->text().trimmed().toLongLong()) : 0;
        const int payKind = cboFineType->currentIndex();
        if (payKind == 2 && cents(LIB_MoneyValue(lblOB->text()) - money) < 0) {
            LIB_ShowMsg(QStringLiteral("E读者预付款不足(") + lblOB->text() + QStringLiteral("),不能交款!"));
            return -1;
        }

        // Card payment without a card interface is confirmed before the
        // writing transaction: the reader's row and the fines it locks are
        // wanted by the desks and the stacks while the box would wait.
        if (payKind == 1 && LIB_ShowMsg(QStringLiteral("Q未启用一卡通接口,是否确定以刷卡方式结算?")) != 1) return -1;

        // ---- writing, in the settlement's own transaction
        cmdOK->setEnabled(false);
        LIB_DB_Rollback();
        LIB_DB_BeginTrans();
        SelectResult reader;
        if (intLockReader(QStringLiteral("debt_flag,credit_num,obligate "), reader) < 0) return failed();
        const double debt = reader.number(0, 2);
        if (debt <= 0) {
            LIB_ShowMsg(kNoFines);
            LIB_DB_Rollback();
            g_dblReaderDebt = 0;
            cmdOK->setEnabled(true);
            subUnload();
            return -1;
        }
        g_dblReaderDebt = debt;
        // The balance as it stands now, not as it was when the window opened.
        const double balance = reader.number(2, 2);
        if (payKind == 2 && cents(balance - money) < 0) {
            LIB_DB_Rollback();
            lblOB->setText(LIB_MoneyText(balance));
            LIB_ShowMsg(QStringLiteral("E读者预付款不足(") + lblOB->text() + QStringLiteral("),不能交款!"));
            return failed();
        }
        // The points too: the window showed them when it opened, and another
        // desk may have spent them since. Points the reader no longer has
        // would be written off as paid and leave her balance below 0.
        if (credit) {
            const qint64 pointsNow = static_cast<qint64>(reader.number(1, 2));
            if (points > pointsNow) {
                LIB_DB_Rollback();
                lblCredit->setText(QString::number(pointsNow));
                LIB_ShowMsg(QStringLiteral("E读者积分不足(") + lblCredit->text() + QStringLiteral("),不能交款!"));
                txtCredit->setFocus();
                return failed();
            }
        }
        const QString bill = txtBillNo->text();
        if (intRecountBillNo(bill) < 0) return failed();
        // A stale list has been reloaded with its own buttons.
        const int checked = intCheckSelectedFines(rows);
        if (checked == -2) return -1;
        if (checked < 0) return failed();

        const QString creditText = credit ? QStringLiteral("～使用") + txtCredit->text() + QStringLiteral("积分抵扣") +
                                                lblRemark->text()
                                          : QString();
        m_varReceipt.clear();
        m_varReceipt << QStringList(18);
        // Whole fen, never below 0, adding up to the money paid; a fine is
        // paid more than its amount only when more than the total was paid.
        const QVector<qint64> shares = FinePaymentShares(moneyCents, fineCents);
        // Each fine's points go where its money fell short, so money and
        // points cover it and the remarks add up to the points used.
        const QVector<qint64> pointShares = ShareFinePoints(points, cents(creditValue), shares, fineCents).points;
        const int n = static_cast<int>(rows.size());
        for (int i = 0; i < n; ++i) {
            const int row = rows[i];
            const int record = FineRecordOfRow(row);
            const double amount = m_varFine.number(kFineAmt, record);
            const double share = shares[i] / 100.0;
            const qint64 pointShare = pointShares[i];
            const QString pointsText =
                credit ? QStringLiteral("～使用") + QString::number(pointShare) + QStringLiteral("积分抵扣") : QString();
            const QString remark =
                (txtRemark->text() + QStringLiteral("～") + m_varFine.text(kFineRemark, record) + pointsText).trimmed();
            if (intUpdateFine(record, PlainDecimal(share), bill, serverTime, remark) < 0) {
                LIB_DB_Rollback();
                LIB_ShowDBError();
                return failed();
            }
            subWriteFineLog(record, row,
                            QStringLiteral("应交:") + PlainDecimal(amount) + QStringLiteral(",实交:") +
                                PlainDecimal(share) + pointsText);
            subAddReceiptLine(row, PlainDecimal(share));
        }

        const double newDebt = std::max(0.0, round2(debt - payable));
        g_strSql = QStringLiteral(" update reader set debt_flag = ") + quote(LIB_MoneyText(newDebt));
        if (payKind == 2) g_strSql += QStringLiteral(",obligate = ") + quote(LIB_MoneyText(balance - money));
        g_strSql += QStringLiteral(" where cert_id = ") + quote(g_strCurCertId);
        if (LIB_DB_Execute(g_strSql, 0) < 0) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            return failed();
        }
        if (credit) {
            AddRedrCredit(g_strCurCertId, kCreditRateCode, static_cast<int>(-points),
                          QStringLiteral("积分抵扣超期违约金") + lblRemark->text(), serverTime);
            LIB_ClearError();
        }
        auto ledgerFailed = [&] {
            LIB_ShowDBError();
            LIB_DB_Rollback();
            return failed();
        };
        if (intInsertDeposit(QStringLiteral("5"), QString::number(payKind), bill, money,
                             txtRemark->text() + creditText, serverTime) < 0)
            return ledgerFailed();
        if (remainder > 0 && intInsertDeposit(QStringLiteral("6"), QStringLiteral("0"), bill + QStringLiteral("C"),
                                              remainder, txtRemark->text(), serverTime) < 0)
            return ledgerFailed();
        if (creditValue > 0 && intInsertDeposit(QStringLiteral("6"), QStringLiteral("3"), bill + QStringLiteral("F"),
                                                creditValue, txtRemark->text() + creditText, serverTime) < 0)
            return ledgerFailed();
        LIB_AddWorkQty(QStringLiteral("415"), n, n, LIB_MoneyValue(txtTrueFineExceed->text()));
        if (waived > 0) LIB_AddWorkQty(QStringLiteral("419"), n, n, waived);
        LIB_ClearError();
        if (LIB_DB_CommitTrans() < 0) {
            // Nothing was booked: the worker is told and the window stays.
            LIB_DB_Rollback();
            LIB_ShowDBError();
            g_dblReaderDebt = debtBefore;
            return failed();
        }
        g_dblReaderDebt = newDebt;
        const QString paidDone = QStringLiteral("交款已完成");
        subAddDone(paidDone);
        {
            // Paid: a receipt that cannot be made is told with the payment.
            // The receipts carry the settlement's own day; nothing is asked
            // of the server after the commit.
            LIB_AfterCommit told(paidDone, QStringLiteral("收款单没有打印"));
            if (g_intPrintFineReceipt == 1)
                HandFineReceipts(m_varReceipt, QStringLiteral("超期违约金收款单"), this, serverTime.left(10));
        }
        cmdOK->setEnabled(true);
        done(Accepted);
        return 0;
    } catch (...) {
        LIB_DB_Rollback();
        LIB_ShowDBError();
        cmdOK->setEnabled(true);
        subUnload();
        return -1;
    }
}

// ------------------------------------------------------------------ waiver

int frmLendFine::cmdCancelExceed_Click() {
    try {
        if (!LIB_HasRight(QStringLiteral("4024"), 0, true)) return -1;
        QString serverTime;
        if (!LIB_GetSysValue(0, serverTime)) {
            LIB_ShowDBError();
            return -1;
        }
        // The fines waived are decided here, once, before the question.
        const QList<int> rows = SelectedFineRows();
        if (rows.isEmpty() || intRefuseUncollectable(rows) != 0) return -1;
        if (intCheckBillNo(serverTime) == 1) return -1;
        if (LIB_ShowMsg(QStringLiteral("WLT285")) != 1) {
            txtBillNo->clear();
            return -1;
        }
        LIB_DB_Rollback();
        LIB_DB_BeginTrans();
        SelectResult reader;
        if (intLockReader(QStringLiteral("debt_flag "), reader) < 0) return -1;
        const double debt = reader.number(0, 2);
        if (debt <= 0) {
            LIB_ShowMsg(kNoFines);
            LIB_DB_Rollback();
            g_dblReaderDebt = 0;
            subUnload();
            return -1;
        }
        const QString bill = txtBillNo->text().trimmed();
        if (intRecountBillNo(bill) < 0) return -1;
        if (intCheckSelectedFines(rows) < 0) return -1;

        m_varReceipt.clear();
        m_varReceipt << QStringList(18);
        double total = 0;
        for (int row : rows) {
            const int record = FineRecordOfRow(row);
            const double amount = m_varFine.number(kFineAmt, record);
            if (intUpdateFine(record, QStringLiteral("0.00"), bill, serverTime, txtRemark->text()) < 0) {
                LIB_DB_Rollback();
                LIB_ShowDBError();
                return -1;
            }
            total += amount;
            subWriteFineLog(record, row, QStringLiteral("应交:") + PlainDecimal(amount) + QStringLiteral(",实交:0"));
            subAddReceiptLine(row, QStringLiteral("0"));
        }
        // Never below 0: a negative debt would swallow the reader's next fines.
        const double newDebt = std::max(0.0, round2(debt - total));
        g_strSql = QStringLiteral(" update reader set debt_flag = ") + quote(LIB_MoneyText(newDebt)) +
                   QStringLiteral(" where cert_id = ") + quote(g_strCurCertId);
        if (LIB_DB_Execute(g_strSql, 0) < 0) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            return -1;
        }
        if (intInsertDeposit(QStringLiteral("6"), QStringLiteral("0"), bill, total, txtRemark->text(), serverTime) <
            0) {
            LIB_ShowDBError();
            LIB_DB_Rollback();
            return -1;
        }
        const int n = static_cast<int>(rows.size());
        LIB_AddWorkQty(QStringLiteral("419"), n, n, total);
        LIB_ClearError();
        if (LIB_DB_CommitTrans() < 0) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            return -1;
        }
        g_dblReaderDebt = newDebt;
        const QString waivedDone = QStringLiteral("所选超期违约金已免交");
        subAddDone(waivedDone);
        cmdCancelExceed->setEnabled(false);
        txtRemark->clear();
        // Waived: a receipt or a reload that fails is told with the waiver,
        // once, naming the step that failed. The receipts carry the
        // waiver's own day.
        LIB_AfterCommit told(waivedDone, QStringLiteral("免交单没有打印"));
        if (g_intPrintFineReceipt == 1)
            HandFineReceipts(m_varReceipt, QStringLiteral("超期违约金免交单"), this, serverTime.left(10));
        told.SetMissing(QStringLiteral("欠款列表没有重新读出"));
        initShowForm();
        return 0;
    } catch (...) {
        LIB_DB_Rollback();
        LIB_ShowDBError();
        subUnload();
        return -1;
    }
}
