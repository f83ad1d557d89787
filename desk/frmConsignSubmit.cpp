// The desk's request submission: the tests a request must pass, the keep
// days the worker confirms, and the request at the end of its queue.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

#include "CurrentReader.h"
#include "LeadingNumber.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "basHoldServer.h"
#include "frmConsign.h"
#include "frmReleKeepDay.h"
#include "msgbox.h"

namespace {

// Columns of m_varReader read here.
enum { RC_TYPE_CODE = 1, RC_LEND_GRD = 2, RC_MAX_RELE = 17, RC_MAX_RELE_DAYS = 21 };

QString quote(const QString& text) { return LIB_SqlQuote(text); }
QString quote(const char* text) { return LIB_SqlQuote(QString::fromUtf8(text)); }

int wholeNumber(const QString& text) { return static_cast<int>(LeadingNumber(text)); }

void refuseWith(const char* text) {
    PlatformMessageBox(MsgKind::Warning, QString::fromUtf8(text), QStringLiteral("委托申请"));
}

// A lending grade above another: numerically when both are numbers.
bool gradeAbove(const QString& title, const QString& reader) {
    bool a = false, b = false;
    const double x = title.trimmed().toDouble(&a), y = reader.trimmed().toDouble(&b);
    if (a && b) return x > y;
    return title > reader;
}

}  // namespace

// A select inside a transaction that fails or finds what refuses the
// request: the transaction is committed (no lock is left behind) and the
// worker told.
int frmConsign::intSubmitFails(const QString& message) {
    LIB_DB_CommitTrans();
    if (message.isEmpty())
        LIB_ShowDBError();
    else
        LIB_ShowMsg(message);
    return -1;
}

// The reader's tests of a submission, in the order the worker meets them:
// reservations, arrived reservations, arrived holds and loans of the title,
// then the loans at the location and the reader's waiting requests. Before
// the keep days are asked (underLock false) they run in two transactions of
// their own, each committed, and leave nothing locked. After the answer
// (underLock true) they run again inside the writing transaction, after the
// queue's lock, so that what the worker confirmed is tested as it is now;
// the end of the queue is then read into queueNo and the transaction stays
// open. 0 passed; -1 refused or failed (the worker has been told, the
// transaction ended).
int frmConsign::intSubmitReaderChecks(const QString& callNo, const QString& location, const QString& circType,
                                      const QString& today, bool underLock, int& queueNo) {
    // Today decides which arrivals still wait for the reader.
    const QString cert = quote(g_strCurCertId);
    if (!underLock) LIB_DB_BeginTrans();
    SelectResult found;
    g_strSql = QStringLiteral(" SELECT call_no ") + QStringLiteral("   FROM preg_lst ") + QStringLiteral("  WHERE cert_id = ") +
               cert + QStringLiteral("    AND preg_flag=") + quote("0") + QStringLiteral("    FOR UPDATE ");
    if (LIB_DB_SelectData(g_strSql, found, 0) < 0) return intSubmitFails(QString());
    for (int r = 2; r < found.RecordCount() + 2; ++r)
        if (found.text(0, r) == callNo) return intSubmitFails(QStringLiteral("E该读者已经预约了该种书"));
    g_strSql = QStringLiteral(" SELECT call_no_f ") + QStringLiteral("   FROM preg_arri_lst ") +
               QStringLiteral("  WHERE cert_id = ") + cert + QStringLiteral("    AND call_no_f= ") + quote(callNo) +
               QStringLiteral("    AND keep_end_date>=") + quote(today) + QStringLiteral("    AND pregarri_deal_flag=") +
               quote("0") + QStringLiteral(" FOR UPDATE");
    if (LIB_DB_SelectData(g_strSql, found, 0) < 0) return intSubmitFails(QString());
    if (found.RecordCount() > 0) return intSubmitFails(QStringLiteral("E该读者已预约该书并已到书"));
    g_strSql = QStringLiteral(" SELECT call_no ") + QStringLiteral("   FROM relegate_arri_lst ") +
               QStringLiteral("  WHERE cert_id = ") + cert + QStringLiteral("    AND call_no= ") + quote(callNo) +
               QStringLiteral("    AND relegate_keep_end_date>=") + quote(today) +
               QStringLiteral("    AND relegate_end_flag<") + quote("3") + QStringLiteral(" FOR UPDATE");
    if (LIB_DB_SelectData(g_strSql, found, 0) < 0) return intSubmitFails(QString());
    if (found.RecordCount() > 0) return intSubmitFails(QStringLiteral("E该读者已委托该书并已到书"));
    g_strSql = QStringLiteral(" SELECT item.call_no ") + QStringLiteral("   FROM item,lend_lst ") +
               QStringLiteral("  WHERE lend_lst.cert_id = ") + cert + QStringLiteral("    AND item.prop_no = lend_lst.prop_no") +
               QStringLiteral("    AND item.call_no = ") + quote(callNo) + QStringLiteral(" FOR UPDATE");
    if (LIB_DB_SelectData(g_strSql, found, 0) < 0) return intSubmitFails(QString());
    if (found.RecordCount() > 0) return intSubmitFails(QStringLiteral("ELT165"));
    if (!underLock) {
        LIB_DB_CommitTrans();
        LIB_DB_BeginTrans();
    }

    g_strSql = QStringLiteral(" SELECT cert_id ") + QStringLiteral("   FROM lend_lst ") + QStringLiteral("  WHERE cert_id = ") +
               cert + QStringLiteral(" FOR UPDATE");
    if (LIB_DB_SelectData(g_strSql, found, 0) < 0) return intSubmitFails(QString());
    SelectResult loans;
    g_strSql = QStringLiteral(" SELECT lend_lst.cert_id, ") + QStringLiteral("        item.location, ") +
               QStringLiteral("        call_no_lst.circ_type_code,") + QStringLiteral("        call_no_lst.call_no") +
               QStringLiteral("   FROM lend_lst, item, call_no_lst") + QStringLiteral("  WHERE lend_lst.cert_id = ") + cert +
               QStringLiteral("    AND lend_lst.prop_no = item.prop_no ") +
               QStringLiteral("    AND item.call_no = call_no_lst.call_no");
    if (LIB_DB_SelectData(g_strSql, loans, 0) < 0) return intSubmitFails(QString());
    int here = 0, hereOfType = 0;
    for (int r = 2; r < loans.RecordCount() + 2; ++r) {
        if (loans.text(1, r) != location) continue;
        ++here;
        if (loans.text(2, r) == circType) ++hereOfType;
    }
    const int ruleRow = m_intRuleNo + 2;
    if (here >= wholeNumber(g_varCircRule.text(kRuleMaxLendQty, ruleRow))) return intSubmitFails(QStringLiteral("ELT120"));
    if (hereOfType >= wholeNumber(g_varCircRule.text(kRuleLimtLendQty, ruleRow)))
        return intSubmitFails(QStringLiteral("ELT121"));
    g_strSql = QStringLiteral(" SELECT call_no ") + QStringLiteral("   FROM relegate_lst ") +
               QStringLiteral("  WHERE cert_id = ") + cert + QStringLiteral("    AND relegate_flag=") + quote("0") +
               QStringLiteral("    FOR UPDATE ");
    if (LIB_DB_SelectData(g_strSql, found, 0) < 0) return intSubmitFails(QString());
    for (int r = 2; r < found.RecordCount() + 2; ++r)
        if (found.text(0, r) == callNo) return intSubmitFails(QStringLiteral("E该读者已经委托了该种书"));
    const QString maxRele = m_varReader.text(RC_MAX_RELE, 2);
    if (found.RecordCount() >= wholeNumber(maxRele))
        return intSubmitFails(QStringLiteral("E该读者已达到最大委托册数：") + maxRele + QStringLiteral("册"));
    if (!underLock) {
        LIB_DB_CommitTrans();
        return 0;
    }
    SelectResult last;
    g_strSql = QStringLiteral(" SELECT max(relegate_no) ") + QStringLiteral(" FROM relegate_lst ") +
               QStringLiteral(" WHERE call_no=") + quote(callNo) + QStringLiteral(" AND location=") + quote(location) +
               QStringLiteral(" AND relegate_flag=") + quote("0");
    if (LIB_DB_SelectData(g_strSql, last, 0) < 0) return intSubmitFails(QString());
    queueNo = wholeNumber(last.text(0, 2)) + 1;
    return 0;
}

int frmConsign::intSubmitRequest() {
    try {
        const int row = spdApplyBook->Row();
        if (row < 1 || row > spdApplyBook->MaxRows()) return -1;
        const QString location = spdApplyBook->GetText(10, row);
        if (location.isEmpty()) return -1;
        m_varLocation = location;
        const int lendable = wholeNumber(spdApplyBook->GetText(6, row));
        const int available = wholeNumber(spdApplyBook->GetText(7, row));
        const int waiting = wholeNumber(spdApplyBook->GetText(8, row));
        const bool ownCampusHasCopy = spdApplyBook->GetText(12, row) == QLatin1String("1");
        const bool otherCampus = spdApplyBook->GetText(13, row) == QLatin1String("1");
        // The title of this row, whatever row was chosen before the press.
        int titleRow = row;
        while (titleRow > 1 && spdApplyBook->GetText(1, titleRow).isEmpty()) --titleRow;
        m_varCallNo = spdApplyBook->GetText(1, titleRow);
        const QString callNo = m_varCallNo.toString();

        if (LIB_GetSysPara(44).toString() == QLatin1String("0") && ownCampusHasCopy && otherCampus) {
            refuseWith("本校区存在可借阅书刊，不能委托。");
            return -1;
        }
        if (LIB_GetSysPara(46).toString() == QLatin1String("0") && available == 0) {
            refuseWith("该馆藏地无可借阅书刊，不能委托。");
            return -1;
        }
        SelectResult title;
        g_strSql = QStringLiteral(" SELECT circ_type_code,marc_rec_no FROM call_no_lst") + QStringLiteral(" WHERE call_no=") +
                   quote(callNo);
        if (LIB_DB_SelectData(g_strSql, title, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        const QString circType = title.text(0, 2);
        const QString marcRecNo = title.text(1, 2);
        m_intRuleNo = FindCircRule(location, circType, m_varReader.text(RC_TYPE_CODE, 2));
        if (m_intRuleNo < 0) {
            LIB_ShowMsg(QStringLiteral("ELT161"));
            return -1;
        }
        SelectResult grade;
        g_strSql = QStringLiteral(" SELECT call_no_lst.lend_grd ") + QStringLiteral("   FROM call_no_lst ") +
                   QStringLiteral("    WHERE call_no_lst.call_no = ") + quote(callNo);
        if (LIB_DB_SelectData(g_strSql, grade, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        if (gradeAbove(grade.text(0, 2), m_varReader.text(RC_LEND_GRD, 2))) {
            LIB_ShowMsg(QStringLiteral("ELT164") + grade.text(0, 2));
            return -1;
        }
        const int n = wholeNumber(LIB_GetSysPara(8).toString());
        int lendableNow = lendable;
        const int cap = n < 0 ? -n : n * lendable;
        if (waiting >= cap) {
            LIB_ShowMsg(QStringLiteral("E该书已达到最大委托人数：") + QString::number(cap) + QStringLiteral("人"));
            return -1;
        }

        // The server's clock as the button is pressed: the tests before the
        // dialog judge by it and the dialog counts the keep days from its
        // date. Without it an arrived hold would compare as no hold.
        QString now;
        if (!LIB_GetSysValue(0, now)) {
            LIB_ShowDBError();
            return -1;
        }
        QString today = now.left(10);
        // The reader's tests run once before the keep days are asked, so a
        // refusal comes before the dialog; they leave nothing locked, so the
        // queue and the reader's rows are free while the worker answers.
        int queueNo = 0;
        if (intSubmitReaderChecks(callNo, location, circType, today, false, queueNo) < 0) return -1;

        if (!m_frmReleKeepDay) m_frmReleKeepDay = new frmReleKeepDay(this);
        const QString maxDays = m_varReader.text(RC_MAX_RELE_DAYS, 2);
        m_frmReleKeepDay->lblBeginDate->setText(today);
        m_frmReleKeepDay->lblMaxKeepDay->setText(maxDays);
        m_frmReleKeepDay->txtKeepDay->setText(maxDays);
        QPointer<frmConsign> alive(this);
        m_frmReleKeepDay->exec();
        if (!alive || !m_frmReleKeepDay || !m_frmReleKeepDay->m_blnOk) return -1;
        const QString keepDays = m_frmReleKeepDay->txtKeepDay->text();
        LIB_UnloadForm(m_frmReleKeepDay);

        // The writing transaction: the queue's lock first (two desks, or a
        // desk and the stacks, take its numbers one after the other; an
        // empty queue has no rows to lock), then everything the answer may
        // have outlived is read again: the waiting requesters against the
        // cap, the reader's reservations, arrivals, loans and requests, and
        // the place at the end of the queue as it is now.
        LIB_DB_BeginTrans();
        if (LockRequestQueue(callNo, location) < 0) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            return -1;
        }
        // The worker may answer after midnight: the tests under the lock
        // judge by the day as it is now (a request or an arrived hold that
        // ended the day before counts no more), and the request is dated by
        // this reading.
        if (!LIB_GetSysValue(0, now)) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            return -1;
        }
        today = now.left(10);
        // The keep days the worker confirmed are counted from the request's
        // own date, not from the day the dialog showed: confirmed after
        // midnight, a request would otherwise keep a day less than it was
        // given, and one kept 0 days would be stored already ended, served
        // by nobody while it stops the reader asking for the title again.
        // The dialog takes whole days only, so the end is never before the
        // date; it is held there all the same, dates compared as texts.
        const QString endDate = std::max(frmReleKeepDay::strEndDate(today, keepDays), today);
        if (n >= 0) {
            SelectResult copies;
            g_strSql = QStringLiteral(" SELECT count(*) FROM item WHERE call_no=") + quote(callNo) +
                       QStringLiteral(" AND location=") + quote(location) + QStringLiteral(" AND book_stat_code=") +
                       quote("41");
            if (LIB_DB_SelectData(g_strSql, copies, 0) < 0) return intSubmitFails(QString());
            lendableNow = wholeNumber(copies.text(0, 2));
        }
        SelectResult waitingNow;
        g_strSql = QStringLiteral(" SELECT count(*) FROM relegate_lst") + QStringLiteral(" WHERE call_no=") + quote(callNo) +
                   QStringLiteral(" AND location=") + quote(location) + QStringLiteral(" AND relegate_end_date>=") +
                   quote(today) + QStringLiteral(" AND relegate_flag=") + quote("0");
        if (LIB_DB_SelectData(g_strSql, waitingNow, 0) < 0) return intSubmitFails(QString());
        const int capNow = n < 0 ? -n : n * lendableNow;
        const int waitingBefore = wholeNumber(waitingNow.text(0, 2));
        if (waitingBefore >= capNow)
            return intSubmitFails(QStringLiteral("E该书已达到最大委托人数：") + QString::number(capNow) +
                                  QStringLiteral("人"));
        if (intSubmitReaderChecks(callNo, location, circType, today, true, queueNo) < 0) return -1;

        const QString cert = quote(g_strCurCertId);
        g_strSql = QStringLiteral(" INSERT INTO relegate_lst(cert_id,call_no,location,relegate_no,relegate_date,") +
                   QStringLiteral(" relegate_keep_days,relegate_end_date,relegate_location,wkr_no,relegate_flag,") +
                   QStringLiteral(" rele_key_no,rele_send_addr) VALUES(") + cert + QLatin1Char(',') + quote(callNo) +
                   QLatin1Char(',') + quote(location) + QLatin1Char(',') + QString::number(queueNo) + QLatin1Char(',') +
                   quote(now) + QLatin1Char(',') + quote(keepDays) + QLatin1Char(',') +
                   quote(endDate) + QLatin1Char(',') + quote(LIB_GetSysValue(3).toString()) + QLatin1Char(',') +
                   quote(LIB_GetSysValue(4).toString()) + QLatin1Char(',') + quote("0") + QLatin1Char(',') +
                   QStringLiteral("nextval('s_rele_key_no')") + QLatin1Char(',') + quote("") + QLatin1Char(')');
        if (LIB_DB_Execute(g_strSql, 0) < 0) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            return -1;
        }
        LIB_WriteOperLog(QStringLiteral("44001"), marcRecNo, QString(), g_strCurCertId, GetLocationName(location), callNo,
                         QString());
        if (LIB_DB_CommitTrans() < 0) {
            LIB_ShowDBError();
            return -1;
        }
        // What is read from here on only shows the request: a failure is
        // told with it, after a lost connection through the reconnect's
        // boxes too, never as if nothing were stored.
        LIB_AfterCommit told(QStringLiteral("委托申请已提交"), QStringLiteral("委托申请列表没有重新读出"));
        // The row's waiting requests as the queue now stands, known from
        // under the lock: nothing is read for it after the commit.
        spdApplyBook->SetText(8, row, QString::number(waitingBefore + 1));
        if (intShowApplyList(1) < 0)
            subClearGrid(spdApplyList);
        else
            spdApplyBook->SetText(9, row, QStringLiteral("提交成功"));
        return 0;
    } catch (...) {
        subRunTimeFailure("intSubmitRequest");
    }
    return -1;
}
