#include "basRedrLend.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>

#include <algorithm>

#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "basDueDate.h"
#include "basRedrFormat.h"
#include "frmRedrInfo.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// The fields of a lending-history query, the same for the history table and
// its backup; the last one (pda_flag) only colours the row.
QString histSelect(const QString& table) {
    const QString t = table + QLatin1Char('.');
    return QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.marc_rec_no, item.marc_rec_no, ") +
           t + QStringLiteral("lend_date, ") + t + QStringLiteral("ret_date, ") + t + QStringLiteral("excd_days, ") + t +
           QStringLiteral("renew_date, ") + t + QStringLiteral("renew_times, ") + t + QStringLiteral("asback_date, ") + t +
           QStringLiteral("asback_times, item.location, ") + t + QStringLiteral("resp_wkr, ") + t +
           QStringLiteral("ret_wkr, ") + t + QStringLiteral("code1, ") + t + QStringLiteral("code2, item.marc_rec_no, ") +
           t + QStringLiteral("cls_id, ") + t + QStringLiteral("attachment, ") + t + QStringLiteral("preg_flag, ") + t +
           QStringLiteral("rele_flag, ") + t + QStringLiteral("copy_flag, ") + t + QStringLiteral("rule_no_f, ") + t +
           QStringLiteral("pda_flag FROM item, ") + table + QStringLiteral(", reader ");
}

// The reader's rows of a history table joined with their copies.
QString histWhere(const QString& table) {
    return QStringLiteral(" WHERE ") + table + QStringLiteral(".cert_id_f = ") + LIB_SqlQuote(g_strRedrCertId) +
           QStringLiteral("    AND item.prop_no = ") + table + QStringLiteral(".prop_no_f ");
}

// The reader's returned loans. A loan still out has its history row
// already, without a return date: it is no returned loan.
QString returnedWhere() {
    return histWhere(QStringLiteral("lend_hist")) + QStringLiteral("    AND lend_hist.ret_date IS NOT NULL");
}

const BriefMarc& briefOf(const QString& marcRecNo) { return g_udtBriefMarc[BM_FindBriefMarc(marcRecNo)]; }

// The brief records by number, for pages of thousands of rows: what
// BM_FindBriefMarc finds (the first record of the number; a missing one the
// trailing empty element) without a walk of the table per row.
class BriefIndex {
public:
    BriefIndex() {
        const int last = static_cast<int>(g_udtBriefMarc.size()) - 1;
        m_index.reserve(last);
        for (int i = last - 1; i >= 0; --i) m_index.insert(g_udtBriefMarc.at(i).marc_rec_no, i);
        m_missing = std::max(0, last);
    }
    const BriefMarc& of(const QString& marcRecNo) const { return g_udtBriefMarc[m_index.value(marcRecNo, m_missing)]; }

private:
    QHash<QString, int> m_index;
    int m_missing = 0;
};

}  // namespace

void RegisterRedrLendLoaders() {
    RegisterRedrInfoLoader(QStringLiteral("LendInfo"), subShowLendInfo);
    RegisterRedrInfoLoader(QStringLiteral("LendHistoryInfo"), subShowLendHistoryInfo);
    RegisterRedrInfoLoader(kRedrLoaderLendHistBak, subShowLendHistBak);
    RegisterRedrInfoLoader(QStringLiteral("VoltInfo"), subShowVoltInfo);
    RegisterRedrInfoLoader(QStringLiteral("ExceedInfo"), subShowExceedInfo);
    RegisterRedrInfoLoader(QStringLiteral("Deposit"), subShowDeposit);
    RegisterRedrInfoLoader(QStringLiteral("LostInfo"), subShowLostInfo);
}

// ---------------------------------------------------------------- current loans

QString strLoanTimeUnit(const QString& ruleNo) {
    int rule = FindCircRuleByNo(ruleNo);
    // A loan whose rule has since gone is judged by the first rule; with no
    // rules at all by days, so that every loan is still listed.
    if (rule < 0) rule = 0;
    if (rule >= g_varCircRule.RecordCount()) return QStringLiteral("D");
    return g_varCircRule.text(kRuleTimeUnit, rule + 2);
}

bool blnLoanOverdue(const QString& dueDate, const QString& timeUnit, const QString& serverDate,
                    const QString& serverDateTime) {
    if (timeUnit == QLatin1String("D")) return dueDate < serverDate;
    return dueDate < serverDateTime;
}

void subShowLendInfo(frmRedrInfo& w) {
    PlatformGrid* g = w.vsInfo;
    const SelectResult& r = w.m_varInfo;
    const QString cert = LIB_SqlQuote(g_strRedrCertId);
    bool briefLoaded = false;
    try {
        const int records = w.intFillPage(
            QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.marc_rec_no, item.marc_rec_no, "
                           "lend_lst.lend_date, lend_lst.norm_ret_date, lend_lst.renew_date, lend_lst.renew_times, "
                           "lend_lst.asback_date, lend_lst.asback_times, item.location, lend_lst.resp_wkr, "
                           "lend_lst.attachment, lend_lst.rule_no_f, lend_lst.pda_flag FROM item, lend_lst, reader "
                           "WHERE lend_lst.cert_id = ") +
                cert +
                QStringLiteral(" AND item.prop_no = lend_lst.prop_no AND reader.cert_id = lend_lst.cert_id "
                               "ORDER BY lend_lst.lend_date DESC"),
            [&](int row) -> QStringList {
                // The titles of the reader's loans, once, before the first row.
                if (!briefLoaded) {
                    briefLoaded = true;
                    BM_LoadBriefMarc(QStringLiteral("SELECT item.marc_rec_no FROM lend_lst, item WHERE lend_lst.cert_id = ") +
                                         cert + QStringLiteral(" AND lend_lst.prop_no = item.prop_no"),
                                     0);
                }
                const BriefMarc& b = briefOf(r.text(3, row));
                return {QString::number(row - 1), r.text(0, row), r.text(1, row), r.text(2, row), b.m_title,
                        b.m_author, RedrDateTimeLend(r.text(5, row)), RedrDateTimeLend(r.text(6, row)),
                        RedrDateTimeLend(r.text(7, row)), r.text(8, row), RedrDateTimeLend(r.text(9, row)),
                        r.text(10, row), GetLocationName(r.text(11, row)), r.text(12, row), r.text(13, row),
                        r.text(14, row)};
            });
        if (records <= 0) return;
        // One look at the server's clock for the whole page: every loan is
        // judged against the same moment.
        const QString now = LIB_GetSysValue(0).toString();
        const QString today = now.left(10);
        const int last = g->Cols() - 1;
        g->SetRedraw(false);
        for (int k = 1; k <= records; ++k) {
            const int row = k + 1;
            const bool overdue = blnLoanOverdue(r.text(6, row), strLoanTimeUnit(r.text(14, row)), today, now);
            g->SetRangeForeColor(k, 0, k, last, overdue ? kRedrRed : kBlack);
            g->SetRangeBackColor(k, 0, k, last, r.text(15, row) == QLatin1String("1") ? kRedrPdaBack : kWhite);
        }
        g->SetRedraw(true);
    } catch (...) {
        // The rows written so far stay.
        g->SetRedraw(true);
    }
}

// ---------------------------------------------------------------- lending history

QString strLendHistSql(const QString& from, const QString& to, bool onReturnDate) {
    const QString on = onReturnDate ? QStringLiteral("lend_hist.ret_date") : QStringLiteral("lend_hist.lend_date");
    return histSelect(QStringLiteral("lend_hist")) + returnedWhere() +
           QStringLiteral("    AND reader.cert_id = lend_hist.cert_id_f ") + QStringLiteral("    AND substr(") + on +
           QStringLiteral(",1,10) >= ") + LIB_SqlQuote(from) + QStringLiteral("    AND substr(") + on +
           QStringLiteral(",1,10) <= ") + LIB_SqlQuote(to) + QStringLiteral("  ORDER BY lend_hist.ret_date DESC");
}

void subShowPageLendHist(frmRedrInfo& w, int intStartLine) {
    PlatformGrid* g = w.vsInfo;
    const SelectResult& r = w.m_varInfo;
    g->SetRedraw(false);
    try {
        const int records = r.RecordCount();
        const BriefIndex brief;
        QVector<QStringList> rows;
        rows.reserve(records);
        for (int i = 0; i < records; ++i) {
            const int row = i + 2;
            const BriefMarc& b = brief.of(r.text(3, row));
            // Sized once: the row is 25 cells, and growing it cell by cell
            // reallocated it several times per row.
            QStringList cells;
            cells.reserve(25);
            cells << QString::number(intStartLine + i + 1) << r.text(0, row) << r.text(1, row) << r.text(2, row)
                  << b.m_title << b.m_author << RedrDateTimeLend(r.text(5, row)) << RedrDateTimeLend(r.text(6, row))
                  << r.text(7, row) << RedrDateTimeLend(r.text(8, row)) << r.text(9, row)
                  << RedrDateTimeLend(r.text(10, row)) << r.text(11, row) << GetLocationName(r.text(12, row))
                  << r.text(13, row) << r.text(14, row) << GetLocationName(r.text(15, row))
                  << GetLocationName(r.text(16, row));
            for (int f = 17; f <= 23; ++f) cells << r.text(f, row);
            rows.append(std::move(cells));
        }
        // The rows go in as one block below the start line (a long history
        // is thousands of rows); the rows the caller reserved are the ones
        // replaced.
        const int reserved = g->Rows();
        g->SetRows(intStartLine + 1);
        g->AddRows(rows);
        if (g->Rows() < reserved) g->SetRows(reserved);
        const int last = g->Cols() - 1;
        for (int i = 0; i < records; ++i) {
            const int row = i + 2;
            const int k = intStartLine + i + 1;
            g->SetRangeForeColor(k, 1, k, last, r.number(7, row) > 0 ? kRedrRed : kBlack);
            g->SetRangeBackColor(k, 1, k, last, r.text(24, row) == QLatin1String("1") ? kRedrPdaBack : kWhite);
        }
    } catch (...) {
        LIB_ShowDBError();
    }
    g->SetRedraw(true);
}

void subShowLendHistoryInfo(frmRedrInfo& w) {
    PlatformGrid* g = w.vsInfo;
    try {
        g_strSql = strLendHistSql(w.dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd")),
                                  w.dtpTo->date().toString(QStringLiteral("yyyy-MM-dd")), w.cboLend->currentIndex() != 0);
        if (LIB_DB_SelectData(g_strSql, w.m_varInfo) < 0) {
            LIB_ShowDBError();
            return;
        }
        const int records = w.m_varInfo.RecordCount();
        // A refresh replaces what an earlier range showed.
        g->SetRows(1);
        if (records == 0) {
            g->SetTextMatrix(0, 0, QString());
            return;
        }
        g->SetRows(records + 1);
        g->SetTextMatrix(0, 0, QString::number(records));
        BM_LoadBriefMarc(QStringLiteral("SELECT item.marc_rec_no FROM item, lend_hist") + returnedWhere(), 0);
        subShowPageLendHist(w, 0);
    } catch (...) {
        g->SetRedraw(true);
        LIB_ShowDBError();
    }
}

void subShowLendHistBak(frmRedrInfo& w) {
    PlatformGrid* g = w.vsInfo;
    try {
        const QString where = histWhere(QStringLiteral("lend_hist_bak"));
        g_strSql = histSelect(QStringLiteral("lend_hist_bak")) + where +
                   QStringLiteral("    AND reader.cert_id = lend_hist_bak.cert_id_f ") +
                   QStringLiteral("  ORDER BY lend_hist_bak.ret_date DESC");
        if (LIB_DB_SelectData(g_strSql, w.m_varInfo) < 0) {
            LIB_ShowDBError();
            return;
        }
        const int records = w.m_varInfo.RecordCount();
        if (records == 0) return;
        const int old = g->Rows();
        g->SetRows(old + records);
        g->SetTextMatrix(0, 0, QString::number(records + g->TextMatrix(0, 0).toInt()));
        // The titles of exactly the rows listed: every backup row, returned
        // or not, finds its own record.
        BM_LoadBriefMarc(QStringLiteral("SELECT item.marc_rec_no FROM item, lend_hist_bak") + where, 0);
        subShowPageLendHist(w, old - 1);
    } catch (...) {
        g->SetRedraw(true);
        LIB_ShowDBError();
    }
}
