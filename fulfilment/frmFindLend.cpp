// The find page: a copy scanned in the stacks, the walk of its title's
// request queue at the copy's location, the eligibility test of each
// requester and the lending on hold to the first one who may have it.
#include <QLineEdit>
#include <QSet>

#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "basDeskLend.h"
#include "basDueDate.h"
#include "basHoldServer.h"
#include "frmAttachment.h"
#include "frmFind.h"
#include "msgbox.h"
#include "settings.h"

namespace {

// Fields of a request in the queue.
enum { kReqCertId = 0, kReqNo = 1, kReqReleLocation = 2, kReqDate = 3, kReqKeyNo = 4, kReqSendAddr = 5 };
// Fields of the requester (m_varReader).
enum { kRdrCertId = 0, kRdrType = 1, kRdrLendGrd = 2, kRdrName = 4 };
// The location whose copies stand nowhere yet: such a copy is served as if
// it stood at the desk's location.
const QString kNoLocation = QStringLiteral("99999");

void showPlainInfo(const QString& text) {
    PlatformMessageBox(MsgKind::Information, text, kProgramTitle, MsgButtons::Ok, kMsgOk);
}

}  // namespace

void frmFind::txtFindBook_KeyPress(int keyAscii) {
    if (keyAscii != 13) return;
    subClearFindBook();
    txtFindBook->setText(strCleanBarcode(txtFindBook->text()));
    if (txtFindBook->text().isEmpty()) return;
    intFindBook(txtFindBook->text());
    txtFindBook->clear();
    txtFindBook->setFocus();
}

int frmFind::intFindBook(const QString& barcode) {
    // The scan's reading of the clock ends with the scan, whatever way it
    // ends.
    struct ScanTime {
        QString& time;
        ~ScanTime() { time.clear(); }
    } scanTime{m_strScanTime};
    const int walked = intGuarded("intFindBook", kWalkFailed, true, [&]() -> int {
        // Without today the queue cannot be told from its expired requests.
        // This reading serves the walk until a lending reads the clock
        // again under the queue's lock (see m_strScanTime).
        QString now;
        if (!LIB_GetSysValue(0, now)) {
            LIB_ShowDBError();
            return kWalkFailed;
        }
        m_strScanTime = now;
        // The queue by the day last read: after a refusal under the lock,
        // perhaps past midnight, the requests that ended the day before are
        // no longer waiting.
        const auto queueSql = [&] {
            return QStringLiteral(" SELECT relegate_lst.cert_id,") + QStringLiteral(" relegate_lst.relegate_no,") +
                   QStringLiteral(" relegate_lst.relegate_location,") + QStringLiteral(" relegate_lst.relegate_date,") +
                   QStringLiteral(" relegate_lst.rele_key_no,") + QStringLiteral(" relegate_lst.rele_send_addr ") +
                   QStringLiteral(" FROM relegate_lst,item ") + QStringLiteral(" WHERE item.bar_code=") +
                   LIB_SqlQuote(barcode) + QStringLiteral(" AND relegate_lst.relegate_end_date>=") +
                   LIB_SqlQuote(m_strScanTime.left(10)) + QStringLiteral(" AND relegate_lst.relegate_flag=") +
                   LIB_SqlQuote(QStringLiteral("0")) + QStringLiteral(" AND relegate_lst.call_no=item.call_no ") +
                   QStringLiteral(" AND relegate_lst.location=item.location ") +
                   QStringLiteral(" ORDER BY relegate_lst.relegate_no");
        };
        // The requests whose lending was refused in this scan, by key. After
        // a refusal under the queue's lock the walk forgets what it decided
        // of everybody else and decides again from the top of the queue as
        // it is now (a requester passed over a moment ago may borrow again);
        // but a requester refused in her lending is not asked again in this
        // scan, so the walk ends once a pass finds nobody else.
        QSet<QString> refused;
        for (bool first = true;; first = false) {
            if (intSelect(queueSql(), m_varRequesters) < 0) {
                intCommitAndReport();
                return kWalkFailed;
            }
            if (first && m_varRequesters.RecordCount() == 0) {
                showPlainInfo(QStringLiteral("没有任何读者委托该书。"));
                return -1;
            }
            bool fromTheTop = false;
            for (int i = 0; i < m_varRequesters.RecordCount() && !fromTheTop; ++i) {
                const QString key = m_varRequesters.text(kReqKeyNo, i + 2);
                if (refused.contains(key)) continue;
                // Only a refusal of this requester passes the copy on to the
                // next one. A failure belongs to the copy's queue, not to the
                // requester: going on would serve a later requester while the
                // first, perhaps eligible, keeps waiting.
                const int eligible = intCheckReader(m_varRequesters.text(kReqCertId, i + 2));
                if (eligible == kWalkFailed) return kWalkFailed;
                if (eligible != 0) continue;
                m_intRequester = i;
                m_blnRefusedUnderLock = false;
                const int lent = intLendOnHold(barcode);
                if (lent == 0) return 0;
                if (lent == 1 || lent == kWalkFailed) return lent;
                refused.insert(key);
                // Refused under the queue's lock, perhaps after the worker
                // answered the accessories question at leisure: the queue as
                // it is now, not as it was read, decides who comes next.
                fromTheTop = m_blnRefusedUnderLock;
            }
            if (!fromTheTop) break;
        }
        showPlainInfo(QStringLiteral("没有任何读者符合借阅该书的条件。"));
        return -1;
    });
    return walked == 0 ? 0 : -1;
}

int frmFind::intCheckReader(const QString& certId) {
    return intGuarded("intCheckReader", kWalkFailed, true,
                      [&]() -> int { return intCheckRequester(certId, RequesterTransaction::Own); });
}

int frmFind::intCheckRequester(const QString& certId, RequesterTransaction transaction) {
    // Parameter 56 at "0": a requester with an overdue loan or a debt beyond
    // the type's maximum is passed over; otherwise neither is tested.
    const bool strict = m_strPara56 == QLatin1String("0");
    const int checked =
        intCheckHoldRequester(certId, m_varReader, strict ? RequesterDebtTest::AboveMax : RequesterDebtTest::None,
                              strict, transaction, m_strScanTime.left(10));
    return checked == kRequesterCheckFailed ? kWalkFailed : checked;
}

int frmFind::intCopyDecision(const SelectResult& copy, bool& ownReservation, QString& refusal) {
    ownReservation = false;
    refusal.clear();
    const QString propNo = copy.text(kCopyPropNo, 2);
    const QString lendFlag = copy.text(kCopyLendFlag, 2);
    const QString certId = m_varReader.text(kRdrCertId, 2);
    if (lendFlag == QLatin1String("1")) {
        SelectResult loan;
        if (intSelect(QStringLiteral("SELECT cert_id FROM lend_lst WHERE prop_no=") + LIB_SqlQuote(propNo), loan) < 0)
            return kWalkFailed;
        if (loan.RecordCount() > 0) {
            if (loan.text(0, 2) == certId) {
                refusal = QStringLiteral("E读者已经借阅本书刊，无需重复借阅");
                return -1;
            }
            refusal = QStringLiteral("ELT113");
            return 1;
        }
    }
    // A copy lent on hold cannot serve anybody in the queue: one message,
    // and the walk stops (the next requester would meet the same copy).
    if (lendFlag == QLatin1String("3")) {
        refusal = QStringLiteral("E该书处于委托借出状态，无法划到，请查询相关划到信息。");
        return 1;
    }
    if (copy.text(kCopyStat, 2) != QLatin1String("41")) {
        refusal = QStringLiteral("ELT114") + GetBookStatText(copy.text(kCopyStat, 2));
        return 1;
    }
    if (blnLendGradeBelow(m_varReader.text(kRdrLendGrd, 2), copy.text(kCopyLendGrd, 2))) {
        refusal = QStringLiteral("ELT115") + copy.text(kCopyLendGrd, 2);
        return -1;
    }
    if (lendFlag == QLatin1String("2")) {
        bool sameTitle = false;
        if (intReservationArrivals(certId, propNo, copy.text(kCopyCallNo, 2), ownReservation, sameTitle) < 0)
            return kWalkFailed;
        if (!ownReservation) {
            refusal = sameTitle ? QStringLiteral("ELT116") : QStringLiteral("ELT117");
            return 1;
        }
    }
    return 0;
}

void frmFind::subShowFindBook(const SelectResult& copy) {
    subShowCopy(copy, txtFindBook->text().trimmed().toUpper(),
                {txtPropno, txtBarCode, txtLocation, txtState, txtCallno, txtBookName, txtAuthor, txtPubl, txtPrice,
                 txtInDate, txtAttach});
}

int frmFind::intLendOnHold(const QString& barcode) {
    return intGuarded("intLendOnHold", kWalkFailed, true, [&]() -> int {
        SelectResult copy;
        if (const int read = intReadCopy(barcode, copy); read != 0) return read < 0 ? kWalkFailed : read;
        subShowFindBook(copy);

        const QString propNo = copy.text(kCopyPropNo, 2);
        const QString callNo = copy.text(kCopyCallNo, 2);
        const QString storedLocation = copy.text(kCopyLocation, 2);
        const QString deskLocation = LIB_GetSysValue(3).toString();
        const bool relocate = storedLocation == kNoLocation;
        const QString location = relocate ? deskLocation : storedLocation;
        const int req = m_intRequester + 2;
        const QString certId = m_varReader.text(kRdrCertId, 2);
        const QString keyNo = m_varRequesters.text(kReqKeyNo, req);
        {
            bool ownReservation = false;
            QString refusal;
            const int decided = intCopyDecision(copy, ownReservation, refusal);
            if (decided == kWalkFailed) {
                LIB_ShowDBError();
                return kWalkFailed;
            }
            if (decided != 0) {
                LIB_ShowMsg(refusal);
                return decided;
            }
        }

        // The checks of the lending first, so that a requester the rule
        // refuses is never asked about; then the worker's answers, with no
        // lock held: the queue's lock and the reader's loans would otherwise
        // stop every desk and workstation of this title while the dialog
        // waits for a person. The writing transaction decides everything
        // again under the lock, the requester's own test included, and
        // writes nothing if she no longer stands. With nothing to ask and
        // nothing to point out, nobody waits between the checks and the
        // writes: one transaction decides and writes.
        const QString attachment = copy.text(kCopyAttachment, 2).trimmed();
        const QVariant price = copy.data(kCopyPrice, 2);
        const bool pricePointedOut = !price.isNull() && !price.toString().isEmpty() &&
                                     price.toString().trimmed().toDouble() >= LIB_GetSysPara(6).toDouble();
        int rule = -1;
        QString servedNo;
        const auto lockAndCheck = [&](LendingClock clock) {
            const int checked = intLockAndCheck(copy, location, clock, rule, servedNo);
            if (checked == -1) m_blnRefusedUnderLock = true;
            return checked;
        };
        const bool asking = !attachment.isEmpty() || pricePointedOut;
        if (const int checked = lockAndCheck(asking ? LendingClock::AsRead : LendingClock::ReadUnderLock); checked != 0)
            return checked;
        if (asking) {
            if (LIB_DB_CommitTrans() < 0) {
                LIB_ShowDBError();
                return kWalkFailed;
            }
            if (!attachment.isEmpty()) {
                m_strAttachment = attachment;
                frmAttachment::Ask(this);
            } else {
                m_strAttachment.clear();
            }
            if (pricePointedOut) LIB_ShowMsg(QStringLiteral("ILT104") + price.toString());
            if (const int checked = lockAndCheck(LendingClock::ReadUnderLock); checked != 0) return checked;
        } else {
            m_strAttachment.clear();
        }
        // The reading under the lock that decided the lending dates the
        // loan, its due date and the arrival.
        const QString lendTime = m_strScanTime;
        const int ruleRow = rule + 2;
        const QString dueDate = strDueDateFrom(rule, location, lendTime.left(10), lendTime.right(8));
        if (dueDate.isEmpty()) {
            LIB_DB_Rollback();
            if (g_lngErrCode == 0)
                LIB_SetPendingError(1005, -1, QStringLiteral("无法读取服务器时间，不能计算应还日期"),
                                    QStringLiteral("intLendOnHold"));
            LIB_ShowDBError();
            return kWalkFailed;
        }

        // The writes: one transaction, all or nothing.
        const QString check = strLendCheckValue(lendTime, propNo);
        const QString worker = LIB_GetSysValue(4).toString();
        QStringList args{certId, propNo, dueDate, g_varCircRule.text(kRuleNo, ruleRow), m_strAttachment, worker,
                         QStringLiteral("0"), QStringLiteral("1"), QString(), QString(), lendTime, check};
        QString call = QStringLiteral("LT_lendbook_new ");
        for (int i = 0; i < args.size(); ++i) call += (i ? QStringLiteral(",") : QString()) + LIB_SqlQuote(args.at(i));
        if (intCallOrRollback(call) < 0) return kWalkFailed;
        // The workload and the operation log belong to the lending: when
        // either cannot be written the lending is undone and the worker is
        // told, rather than a loan standing that the records do not show.
        if (LIB_AddWorkQty(QStringLiteral("401"), 0, 1, 0) < 0) {
            intRollbackAndReport();
            return kWalkFailed;
        }
        const QString today = lendTime.left(10);
        const int keepDays = static_cast<int>(g_varCircRule.number(kRuleReleKeepDays, ruleRow));
        const QString keepEnd = strDatePlusDays(today, keepDays);
        const QString releLocation = m_varRequesters.text(kReqReleLocation, req);
        const QStringList values{LIB_SqlQuote(certId),
                                 LIB_SqlQuote(propNo),
                                 LIB_SqlQuote(callNo),
                                 LIB_SqlQuote(lendTime),
                                 LIB_SqlQuote(today),
                                 LIB_SqlQuote(keepEnd),
                                 QString::number(keepDays),
                                 QStringLiteral("Null"),
                                 QStringLiteral("Null"),
                                 LIB_SqlQuote(releLocation),
                                 LIB_SqlQuote(deskLocation),
                                 QStringLiteral("Null"),
                                 LIB_SqlQuote(QStringLiteral("1")),
                                 LIB_SqlQuote(worker),
                                 LIB_SqlQuote(m_varRequesters.text(kReqDate, req)),
                                 LIB_SqlQuote(keyNo),
                                 LIB_SqlQuote(m_varRequesters.text(kReqSendAddr, req))};
        if (intExecOrRollback(
                QStringLiteral(" INSERT INTO relegate_arri_lst(cert_id,prop_no,call_no,relegate_arri_date,"
                               "relegate_noti_date,relegate_keep_end_date,relegate_keep_days,") +
                QStringLiteral(" relegate_lend_date,relegate_ret_date,relegate_location,relegate_find_location,"
                               "relegate_ret_location,relegate_end_flag,resp_wkr,relegate_date,") +
                // The server takes no table name before a column of the list.
                QStringLiteral(" rele_key_no,rele_send_addr) VALUES(") +
                values.join(QLatin1Char(',')) + QStringLiteral(")")) < 0)
            return kWalkFailed;
        if (intExecOrRollback(QStringLiteral(" UPDATE item SET book_lend_flag=") + LIB_SqlQuote(QStringLiteral("3")) +
                              QStringLiteral(" WHERE prop_no=") + LIB_SqlQuote(propNo)) < 0)
            return kWalkFailed;
        if (intExecOrRollback(QStringLiteral(" UPDATE relegate_lst SET ") + QStringLiteral(" relegate_flag=") +
                              LIB_SqlQuote(QStringLiteral("1")) + QStringLiteral(",") + QStringLiteral(" relegate_no=0 ") +
                              QStringLiteral(" WHERE cert_id=") + LIB_SqlQuote(certId) + QStringLiteral(" AND call_no=") +
                              LIB_SqlQuote(callNo) + QStringLiteral(" AND relegate_flag=") +
                              LIB_SqlQuote(QStringLiteral("0"))) < 0)
            return kWalkFailed;
        if (intExecOrRollback(QStringLiteral(" UPDATE relegate_lst ") +
                              QStringLiteral(" SET relegate_no=relegate_no-1 ") + QStringLiteral(" WHERE call_no=") +
                              LIB_SqlQuote(callNo) + QStringLiteral(" AND location=") + LIB_SqlQuote(storedLocation) +
                              QStringLiteral(" AND relegate_no>") + LIB_SqlQuote(servedNo) +
                              QStringLiteral(" AND relegate_flag=") + LIB_SqlQuote(QStringLiteral("0"))) < 0)
            return kWalkFailed;
        if (LIB_WriteOperLog(QStringLiteral("44002"), copy.text(kCopyMarcRecNo, 2), propNo, certId,
                             GetLocationName(location), callNo, QString()) < 0) {
            intRollbackAndReport();
            return kWalkFailed;
        }
        if (LIB_DB_CommitTrans() < 0) {
            // The server refused the commit: nothing of the lending stands.
            LIB_ShowDBError();
            return kWalkFailed;
        }

        if (relocate) {
            LIB_DB_BeginTrans();
            if (LIB_DB_CallProc(QStringLiteral("LT_ModiLoca ") + LIB_SqlQuote(propNo) + QStringLiteral(",") +
                                    LIB_SqlQuote(deskLocation),
                                0) < 0) {
                LIB_DB_Rollback();
                LIB_ClearError();
            } else {
                LIB_DB_CommitTrans();
            }
        }

        const QString shownDate = lendTime.left(10);
        subAddTopRow(spdFind, {callNo, GetLocationName(location), propNo, txtBookName->text(),
                               GetLocationName(releLocation), certId, m_varReader.text(kRdrName, 2), shownDate,
                               strDatePlusDays(shownDate, keepDays), QString(), QString(), QString(),
                               copy.text(kCopyMarcRecNo, 2)});
        return 0;
    });
}

int frmFind::intLockAndCheck(const SelectResult& copy, const QString& location, LendingClock clock, int& rule,
                             QString& servedNo) {
    const QString propNo = copy.text(kCopyPropNo, 2);
    const QString callNo = copy.text(kCopyCallNo, 2);
    const QString certId = m_varReader.text(kRdrCertId, 2);
    const QString keyNo = m_varRequesters.text(kReqKeyNo, m_intRequester + 2);

    // The queue is taken before any row lock, as every writer of a queue
    // does; under it everything that chose this requester for this copy is
    // read and decided again, because the walk read it without a lock and,
    // with the accessories question between, a person may have taken any
    // time: another workstation may have served or withdrawn the request,
    // lent the copy, or the requester may no longer borrow (suspended, card
    // ended, a violation, debt, an overdue loan, a lower grade).
    LIB_DB_BeginTrans();
    if (LockRequestQueue(callNo, copy.text(kCopyLocation, 2)) < 0) {
        intRollbackAndReport();
        return kWalkFailed;
    }
    // The day, too, is the one under the lock: a question answered after
    // midnight must not let a requester borrow whose loan fell due the day
    // before, nor date her lending by a day that has ended. This reading
    // serves the rest of the scan.
    if (clock == LendingClock::ReadUnderLock) {
        QString now;
        if (!LIB_GetSysValue(0, now)) {
            intRollbackAndReport();
            return kWalkFailed;
        }
        m_strScanTime = now;
    }
    SelectResult request;
    if (intSelect(QStringLiteral(" SELECT relegate_flag, relegate_no, relegate_end_date FROM relegate_lst WHERE "
                                 "rele_key_no=") +
                      LIB_SqlQuote(keyNo),
                  request) < 0) {
        intRollbackAndReport();
        return kWalkFailed;
    }
    // Still waiting, and not ended by the day as it is now.
    if (request.RecordCount() == 0 || request.text(0, 2) != QLatin1String("0") ||
        request.text(2, 2).left(10) < m_strScanTime.left(10)) {
        LIB_DB_CommitTrans();
        return -1;
    }
    servedNo = request.text(1, 2);

    // The requester's loans before her reader row, in the order every
    // lending takes them; then the very test the walk made of her, now
    // inside this transaction, so her rows stay as tested until the commit.
    if (intLockReaderLoans(certId) < 0) {
        intRollbackAndReport();
        return kWalkFailed;
    }
    const int eligible = intCheckRequester(certId, RequesterTransaction::Callers);
    if (eligible == kWalkFailed) {
        intRollbackAndReport();
        return kWalkFailed;
    }
    if (eligible != 0) {
        LIB_DB_CommitTrans();
        return -1;
    }

    // The copy as it is now, against the requester as she is now.
    SelectResult now;
    if (intSelect(strLendCopySql(QStringLiteral("item.prop_no"), propNo), now) < 0) {
        intRollbackAndReport();
        return kWalkFailed;
    }
    if (now.RecordCount() == 0) {
        intRefuseAfterCommit(QStringLiteral("ELT130"));
        return 1;
    }
    bool ownReservation = false;
    QString refusal;
    const int decided = intCopyDecision(now, ownReservation, refusal);
    if (decided == kWalkFailed) {
        intRollbackAndReport();
        return kWalkFailed;
    }
    if (decided != 0) {
        intRefuseAfterCommit(refusal);
        return decided;
    }

    const int checked =
        intCheckLendLimits(certId, m_varReader.text(kRdrType, 2), now, location, ownReservation, rule, refusal, true);
    if (checked < 0) return kWalkFailed;
    if (checked > 0) {
        // The stacks tell the worker which limit was reached.
        if (refusal == QLatin1String("ELT120") || refusal == QLatin1String("ELT121")) {
            const int limitRow = FindCircRule(location, now.text(kCopyCircType, 2), m_varReader.text(kRdrType, 2)) + 2;
            refusal += QStringLiteral("最大册数[") +
                       g_varCircRule.text(refusal == QLatin1String("ELT120") ? kRuleMaxLendQty : kRuleLimtLendQty,
                                          limitRow) +
                       QStringLiteral("]");
        }
        return intRefuseAfterCommit(refusal);
    }
    return 0;
}
