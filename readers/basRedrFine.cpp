// The reader window's money tabs: violations, overdue fines, the ledger and
// the compensations for lost copies.
#include <QStringList>

#include <cmath>
#include <functional>

#include "CurrentReader.h"
#include "LibDb.h"
#include "LibError.h"
#include "LibMoney.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCodeTable.h"
#include "basRedrFormat.h"
#include "basRedrLend.h"
#include "frmRedrInfo.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// Writes texts into a row from a column on.
void setCells(PlatformGrid* g, int row, int firstCol, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) g->SetTextMatrix(row, firstCol + i, texts[i]);
}

// Reads a copy's record into the shared current record; its title and author.
QStringList titleAuthor(const QString& marcRecNo) {
    g_udtCurMarc = BM_ReadMarc(marcRecNo);
    return {BM_GetMarcItem(g_udtCurMarc, 0), BM_GetMarcItem(g_udtCurMarc, 1)};
}

// Fills a page: the query into m_varInfo, then, with a grid row for each
// record and drawing suspended, writeRow(k, row) for grid row k and result
// row `row` until it answers false. A failed query is reported and the page
// keeps its caption row; a run-time failure ends the filling with the rows
// written so far, reported unless `silent`.
void fillPage(frmRedrInfo& w, const QString& sql, bool silent, const std::function<bool(int k, int row)>& writeRow) {
    PlatformGrid* g = w.vsInfo;
    g_strSql = sql;
    if (LIB_DB_SelectData(g_strSql, w.m_varInfo) < 0) {
        LIB_ShowDBError();
        return;
    }
    const int records = w.m_varInfo.RecordCount();
    g->SetRows(1);
    if (records == 0) return;
    g->SetRedraw(false);
    g->SetRows(records + 1);
    try {
        for (int k = 1; k <= records; ++k)
            if (!writeRow(k, k + 1)) break;
    } catch (...) {
        if (!silent) LIB_ShowDBError();
    }
    g->SetRedraw(true);
}

// The copy's call number, property number, barcode and the record twice
// (title and author), then its location: the first fields of the fine and
// lost-copy pages.
const QString kCopyFields = QStringLiteral(
    "SELECT item.call_no, item.prop_no, item.bar_code, item.marc_rec_no, item.marc_rec_no, item.location, ");

// A code as a whole number; false for a code that is not one.
bool codeNumber(const QString& code, int* number) {
    bool ok = false;
    const double v = code.trimmed().toDouble(&ok);
    if (!ok || v != static_cast<int>(v)) return false;
    *number = static_cast<int>(v);
    return true;
}

}  // namespace

QString RedrVoltStateText(const QString& flag) {
    static const QStringList texts{QStringLiteral("已处理"),     QStringLiteral("停借"),
                                   QStringLiteral("交款"),       QStringLiteral("交款并停借"),
                                   QStringLiteral("预约到书过期"), QStringLiteral("委托到书过期"),
                                   QStringLiteral("停止预约"),   QStringLiteral("停止委托")};
    if (flag.size() != 1 || flag[0] < QLatin1Char('0') || flag[0] > QLatin1Char('7')) return QString();
    return texts[flag[0].unicode() - '0'];
}

QString RedrPaymentItemName(const QString& code) {
    static const QStringList names{QStringLiteral("押金"),     QStringLiteral("手续费"),   QStringLiteral("违章处理"),
                                   QStringLiteral("遗失赔款"), QStringLiteral("书刊退赔"), QStringLiteral("超期违约金"),
                                   QStringLiteral("超期免交"), QStringLiteral("遗失赔书"), QStringLiteral("其他"),
                                   QStringLiteral("预付款")};
    int n = 0;
    if (codeNumber(code, &n)) return n >= 0 && n <= 9 ? names[n] : QString();
    if (code == QLatin1String("A")) return QStringLiteral("加工费1");
    if (code == QLatin1String("B")) return QStringLiteral("加工费2");
    return QString();
}

QString RedrPaymentTypeName(const QString& code) {
    static const QStringList names{QStringLiteral("现金"),       QStringLiteral("刷卡"),     QStringLiteral("预付款扣除"),
                                   QStringLiteral("积分抵扣"),   QStringLiteral("支付宝"),   QStringLiteral("微信"),
                                   QStringLiteral("银联"),       QStringLiteral("其他支付")};
    int n = 0;
    return codeNumber(code, &n) && n >= 0 && n <= 7 ? names[n] : QString();
}

QString RedrRecoupTypeText(const QString& code) {
    if (code == QLatin1String("1")) return QStringLiteral("赔书");
    if (code == QLatin1String("2")) return QStringLiteral("赔款");
    if (code == QLatin1String("3")) return QStringLiteral("退赔");
    if (code == QLatin1String("4")) return QStringLiteral("赔书预处理");
    return code;
}

// ---------------------------------------------------------------- violations

void subShowVoltInfo(frmRedrInfo& w) {
    PlatformGrid* g = w.vsInfo;
    const SelectResult& r = w.m_varInfo;
    const int last = g->Cols() - 1;
    fillPage(w,
             // The amount paid comes as text: a violation without a payment
             // (Null) shows an empty cell, where a number would read as a
             // payment of 0; trim_scale keeps an amount's shortest form
             // (12.5, not 12.50), as the number itself would show.
             QStringLiteral("SELECT cert_id, punish_date, volt_code, prop_no, location_f, "
                            "CAST(trim_scale(real_fine_amt) AS varchar) AS real_fine_amt, fine_date, "
                            "bill_no, froz_end_date, volt_deal_flag, resp_wkr, remark FROM reader_volt_lst WHERE cert_id = ") +
                 LIB_SqlQuote(g_strRedrCertId) + QStringLiteral(" ORDER BY punish_date DESC"),
             false, [&](int k, int row) {
                 g->SetTextMatrix(k, 0, QString::number(k));
                 // A violation need not concern a copy (using another reader's card, say).
                 const QString propNo = r.text(3, row);
                 if (!propNo.trimmed().isEmpty()) {
                     SelectResult copy;
                     g_strSql =
                         QStringLiteral("SELECT call_no, prop_no, bar_code, marc_rec_no FROM item WHERE item.prop_no = ") +
                         LIB_SqlQuote(propNo);
                     if (LIB_DB_SelectData(g_strSql, copy) < 0) {
                         LIB_ShowDBError();
                         return false;
                     }
                     if (copy.RecordCount() > 0)
                         setCells(g, k, 1,
                                  QStringList{copy.text(0, 2), copy.text(1, 2), copy.text(2, 2)} + titleAuthor(copy.text(3, 2)));
                 }
                 setCells(g, k, 6,
                          {GetViolateName(r.text(2, row)), GetLocationName(r.text(4, row)),
                           RedrDateTimeText(r.text(1, row)), r.text(5, row), r.text(7, row),
                           RedrDateTimeText(r.text(6, row)), r.text(8, row)});
                 const QString state = r.text(9, row);
                 g->SetRangeForeColor(k, 1, k, last, state == QLatin1String("0") ? kRedrNavy : kRedrRed);
                 setCells(g, k, 13, {RedrVoltStateText(state), r.text(10, row), r.text(11, row)});
                 return true;
             });
}

// ---------------------------------------------------------------- overdue fines

void subShowExceedInfo(frmRedrInfo& w) {
    PlatformGrid* g = w.vsInfo;
    const SelectResult& r = w.m_varInfo;
    const int last = g->Cols() - 1;
    // Outer join: a fine whose history row has gone is still listed.
    fillPage(w,
             kCopyFields +
                 QStringLiteral("exceed_fine_lst.lend_date, exceed_fine_lst.ret_date, exceed_fine_lst.norm_ret_date, "
                                "lend_hist.excd_days, exceed_fine_lst.fine_amt, exceed_fine_lst.real_fine_amt, "
                                "exceed_fine_lst.renew_date, exceed_fine_lst.renew_times, exceed_fine_lst.asback_date, "
                                "exceed_fine_lst.asback_times, exceed_fine_lst.bill_no, exceed_fine_lst.fine_date, "
                                "exceed_fine_lst.debt_deal_flag, exceed_fine_lst.rule_no_f, exceed_fine_lst.resp_wkr, "
                                "exceed_fine_lst.remark, exceed_fine_lst.time_unit "
                                "FROM item, exceed_fine_lst LEFT OUTER JOIN lend_hist "
                                "ON exceed_fine_lst.prop_no = lend_hist.prop_no_f "
                                "AND exceed_fine_lst.cert_id = lend_hist.cert_id_f "
                                "AND exceed_fine_lst.ret_date LIKE lend_hist.ret_date "
                                "WHERE exceed_fine_lst.cert_id = ") +
                 LIB_SqlQuote(g_strRedrCertId) +
                 QStringLiteral(" AND exceed_fine_lst.prop_no = item.prop_no ORDER BY exceed_fine_lst.ret_date DESC"),
             false, [&](int k, int row) {
                 g->SetTextMatrix(k, 0, QString::number(k));
                 // Both record numbers are the copy's: one read serves title and author.
                 const QStringList book = titleAuthor(r.text(3, row));
                 const QString paid = RedrMoney(r.text(11, row));
                 const bool hours = r.text(22, row) == QLatin1String("H");
                 setCells(g, k, 1,
                          {r.text(0, row), r.text(1, row), r.text(2, row), book[0], book[1],
                           GetLocationName(r.text(5, row)), RedrDateTimeText(r.text(6, row)),
                           RedrDateTimeText(r.text(7, row)), r.text(8, row),
                           r.text(9, row) + (hours ? QStringLiteral("小时") : QStringLiteral("天")),
                           RedrMoney(r.text(10, row)), paid});
                 g->SetRangeBackColor(k, 1, k, last, LIB_MoneyValue(paid) < 0 ? kRedrNegativeBack : kWhite);
                 const bool open = r.text(18, row) == QLatin1String("0");
                 setCells(g, k, 13,
                          {RedrDateTimeText(r.text(12, row)), r.text(13, row), RedrDateTimeText(r.text(14, row)),
                           r.text(15, row), r.text(16, row), RedrDateTimeText(r.text(17, row)),
                           open ? QStringLiteral("未处理") : QStringLiteral("处理完毕"), r.text(19, row),
                           r.text(20, row), r.text(21, row)});
                 g->SetRangeForeColor(k, 1, k, last, open ? kRedrRed : kRedrNavy);
                 return true;
             });
}

// ---------------------------------------------------------------- ledger

void subShowDeposit(frmRedrInfo& w) {
    const SelectResult& r = w.m_varInfo;
    fillPage(w,
             QStringLiteral("SELECT cert_id, payment_item, payment_time, payment_flag, payment_money, payment_type, "
                            "bill_no, resp_wkr, remark FROM deposit_account_lst WHERE cert_id = ") +
                 LIB_SqlQuote(g_strRedrCertId) + QStringLiteral(" ORDER BY payment_time DESC"),
             false, [&](int k, int row) {
                 // The column tells the direction, so the amount shows without
                 // its sign. A row without a flag has no direction: no amount.
                 const QString amount = LIB_MoneyText(std::abs(r.number(4, row)));
                 const bool flagged = !r.text(3, row).isEmpty();
                 const bool income = flagged && r.number(3, row) == 1;
                 const bool expense = flagged && r.number(3, row) == 0;
                 setCells(w.vsInfo, k, 0,
                          {QString::number(k), RedrPaymentItemName(r.text(1, row)), RedrDateTimeText(r.text(2, row)),
                           income ? amount : QString(), expense ? amount : QString(),
                           RedrPaymentTypeName(r.text(5, row)), r.text(6, row), r.text(7, row), r.text(8, row)});
                 return true;
             });
}

// ---------------------------------------------------------------- lost copies

void subShowLostInfo(frmRedrInfo& w) {
    PlatformGrid* g = w.vsInfo;
    const SelectResult& r = w.m_varInfo;
    const int last = g->Cols() - 1;
    fillPage(w,
             kCopyFields +
                 QStringLiteral("lost_recoup_lst.recoup_date, lost_recoup_lst.src_price, lost_recoup_lst.tech_fee, "
                                "lost_recoup_lst.serv_fee, lost_recoup_lst.real_recoup_amt, lost_recoup_lst.bill_no, "
                                "lost_recoup_lst.recoup_type, lost_recoup_lst.recoup_flag, lost_recoup_lst.resp_wkr, "
                                "lost_recoup_lst.remark FROM lost_recoup_lst, item WHERE lost_recoup_lst.cert_id = ") +
                 LIB_SqlQuote(g_strRedrCertId) +
                 QStringLiteral(" AND lost_recoup_lst.prop_no = item.prop_no ORDER BY lost_recoup_lst.recoup_date DESC"),
             true, [&](int k, int row) {
                 const QStringList book = titleAuthor(r.text(3, row));
                 const QString type = r.text(12, row);
                 setCells(g, k, 1,
                          {r.text(0, row), r.text(1, row), r.text(2, row), book[0], book[1],
                           GetLocationName(r.text(5, row)), RedrDateTimeText(r.text(6, row)), r.text(7, row),
                           r.text(8, row), r.text(9, row), r.text(10, row), r.text(11, row), RedrRecoupTypeText(type),
                           r.text(13, row), r.text(14, row), r.text(15, row)});
                 // A replacement copy promised but not yet handed in.
                 g->SetRangeForeColor(k, 0, k, last, type == QLatin1String("4") ? kRedrRed : kBlack);
                 return true;
             });
}
