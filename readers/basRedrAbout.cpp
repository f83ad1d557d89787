/*
 * Fills the reader window's pages about the reader from the database, one loader per page, each
 * paired with a page name in RegisterRedrAboutLoaders. Every loader builds its SQL in g_strSql
 * around the quoted g_strRedrCertId, selects, and turns each record into one grid row of text.
 * Records start at row 2 of a SelectResult, so a row's visible number is row - 1. Most pages go
 * through fillPage, which passes the SQL and a per-row callback to RedrFillPage. The details,
 * rules, rights and credit pages select and add their rows themselves. The rules page also reads
 * the rule tables g_varRuleComp and g_varCircRule.
 */
#include "basRedrAbout.h"

#include <QColor>
#include <QDateEdit>
#include <QVector>

#include "CurrentReader.h"
#include "LibDb.h"
#include "LibError.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "basDueDate.h"
#include "basLTMore.h"
#include "basRedrHold.h"
#include "frmRedrInfo.h"

namespace {

// Red marks rows that still need attention: restrictions in force and suggestions waiting to be
// handled; black marks the rest.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// The cells of a record copied through: column 0 the row number (or empty),
// column k field k - 1 for the fields given.
QStringList copyThrough(const SelectResult& r, int row, int fields, bool numbered) {
    // Records start at row 2, so row 2 is numbered "1".
    QStringList cells{numbered ? QString::number(row - 1) : QString()};
    // Field f goes to column f + 1, so column indexes below are always one more than the field
    // index.
    for (int f = 0; f < fields; ++f) cells << r.text(f, row);
    return cells;
}

// The pages of this file colour at most the text of a row.
void fillPage(frmRedrInfo& w, const QString& sql, const std::function<QStringList(int row, QColor& fore)>& rowOf) {
    // Only the foreground colour is handed to the row function; these pages leave the other
    // colours in RedrRowColours alone.
    RedrFillPage(w, sql, [&](int row, RedrRowColours& c) { return rowOf(row, c.fore); });
}

// Every query embeds the cert id through LIB_SqlQuote rather than as raw text.
QString cert() { return LIB_SqlQuote(g_strRedrCertId); }

}  // namespace

// Eight page names, each paired with the loader that fills that page.
void RegisterRedrAboutLoaders() {
    RegisterRedrInfoLoader(QStringLiteral("PartInfo"), subShowPartInfo);
    RegisterRedrInfoLoader(QStringLiteral("Rule"), subShowRule);
    RegisterRedrInfoLoader(QStringLiteral("BaseAuth"), subShowBaseAuth);
    RegisterRedrInfoLoader(QStringLiteral("Limit"), subShowLimit);
    RegisterRedrInfoLoader(QStringLiteral("Class"), subShowClass);
    RegisterRedrInfoLoader(QStringLiteral("Credit"), subShowCredit);
    RegisterRedrInfoLoader(QStringLiteral("Suggest"), subShowSuggest);
    RegisterRedrInfoLoader(QStringLiteral("ReadStat"), subShowReadStat);
}

// The mask has a fixed length, so it says nothing about the stored password's length.
QString RedrPasswordMask() { return QStringLiteral("******"); }

// The comparison is exact: "m" or an empty sex gives an empty cell.
QString RedrSexText(const QString& sex) {
    if (sex == QLatin1String("M")) return QStringLiteral("男");
    if (sex == QLatin1String("F")) return QStringLiteral("女");
    return QString();
}

// ---------------------------------------------------------------- details

void subShowPartInfo(frmRedrInfo& w) {
    PlatformGrid* g = w.vsInfo;
    // Outer joins from the reader: a reader without a card, or whose type or
    // grade is missing from its table, still shows the fields that exist.
    // The password is never read: only whether one is stored.
    g_strSql = QStringLiteral(
                   "SELECT reader_cert.redr_cert_id, reader.cert_id, reader.name, reader.id_card, reader.birthday, "
                   "reader.sex, reader_type.redr_type_name, lend_grd.remark, reader.education, reader.occupation, "
                   "reader.duty, reader.position, reader.dept, reader.code01, reader.r_dep_id, reader.address, "
                   "reader.postcode, reader.tele, reader.mobile, reader_cert.charge, reader.deposit, reader.obligate, "
                   "reader.code02, reader.email, reader_cert.oper_date, reader.redr_reg_day, reader_cert.bgn_date, "
                   "reader_cert.end_date, reader.redr_del_day, reader.volt_flag, reader.debt_flag, "
                   "reader.total_lend_qty, reader.year_lend_qty, reader_cert.resp_wkr, reader.remark, "
                   "CASE WHEN length(reader.password) > 0 THEN '1' ELSE '0' END, reader.code06, "
                   "reader.credit_num, reader.credit_total_num "
                   "FROM reader LEFT JOIN reader_cert ON reader.cert_id = reader_cert.cert_id "
                   "LEFT JOIN reader_type ON reader.redr_type_code = reader_type.redr_type_code "
                   "LEFT JOIN lend_grd ON reader.lend_grd = lend_grd.lend_grd WHERE reader.cert_id = ") +
               cert() +
               QStringLiteral(" ORDER BY reader_cert.cert_flag DESC NULLS LAST, reader_cert.oper_date DESC NULLS LAST");
    // On a failed select the error is shown and the grid is left as it was.
    if (LIB_DB_SelectData(g_strSql, w.m_varInfo) < 0) {
        LIB_ShowDBError();
        return;
    }
    const SelectResult& r = w.m_varInfo;
    // One row, from the first record (the card in the highest state, the
    // newest of those); empty cells when the reader has no row.
    QStringList cells = copyThrough(r, 2, 39, false);
    cells[6] = RedrSexText(cells[6]);
    // An empty department id stays empty without a name lookup.
    cells[15] = cells[15].isEmpty() ? QString() : GetDepartmentName(cells[15]);
    cells[36] = cells[36] == QLatin1String("1") ? RedrPasswordMask() : QString();
    // Redraw stays off while the row is added and columns are hidden, so the grid repaints once.
    g->SetRedraw(false);
    g->AddRows({cells});
    // With the one-column shift, 4 is id_card (field 3), 18 and 19 are tele and mobile, and 24 is
    // email (field 23).
    for (int c : kRedrDetailHidden) g->SetColHidden(c, true);
    g->SetRedraw(true);
}

// ---------------------------------------------------------------- rules

bool blnRuleAppliesToReader(const QString& typePattern, const QString& depPattern, const QString& readerType,
                            const QString& readerDep) {
    // The type pattern is always checked. The department is checked only when the assignment gives
    // a pattern, so an empty pattern fits every department.
    if (!MatchRuleValue(readerType, typePattern)) return false;
    return depPattern.isEmpty() || MatchRuleValue(readerDep, depPattern);
}

void subShowRule(frmRedrInfo& w) {
    // This uses a local result, so w.m_varInfo keeps whatever it held before.
    SelectResult reader;
    g_strSql = QStringLiteral("SELECT redr_type_code, r_dep_id FROM reader WHERE cert_id = ") + cert();
    g_intRet = LIB_DB_SelectData(g_strSql, reader);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return;
    }
    // The first record (row 2) gives the type and department matched against every assignment.
    const QString type = reader.text(0, 2);
    const QString dep = reader.text(1, 2);
    QVector<QStringList> rows;
    // Every assignment that applies is listed, in the order the lending
    // routines try them; location and circulation type take no part.
    for (int a = 2; a < g_varRuleComp.RecordCount() + 2; ++a) {
        if (!blnRuleAppliesToReader(g_varRuleComp.text(4, a), g_varRuleComp.text(5, a), type, dep)) continue;
        QStringList cells{QString()};
        const int rule = FindCircRuleByNo(g_varRuleComp.text(1, a));
        // An assignment naming a rule that is not there: an empty row.
        if (rule >= 0) {
            // The rule's index becomes a record row: index 0 is row 2.
            const int rr = rule + 2;
            // After the empty first cell come assignment fields 2, 3 and 5, then rule fields 0 to
            // 32, so a full row has 37 cells.
            cells << g_varRuleComp.text(2, a) << g_varRuleComp.text(3, a) << g_varRuleComp.text(5, a);
            for (int f = 0; f <= 32; ++f) {
                const QString v = g_varCircRule.text(f, rr);
                // Only "H" reads as hours; any other unit shows as days. Likewise only "0" in
                // field 31 counts from the current day.
                if (f == kRuleTimeUnit)
                    cells << (v == QLatin1String("H") ? QStringLiteral("小时") : QStringLiteral("天"));
                else if (f == 31)  // renew_calc_flag
                    cells << (v == QLatin1String("0") ? QStringLiteral("当前日算起") : QStringLiteral("期满日算起"));
                else
                    cells << v;
            }
        }
        // A row is added even when the rule is missing, so there is one row per applying
        // assignment.
        rows.append(cells);
    }
    PlatformGrid* g = w.vsInfo;
    g->SetRedraw(false);
    g->AddRows(rows);
    g->SetRedraw(true);
}

// ---------------------------------------------------------------- rights of the type

void subShowBaseAuth(frmRedrInfo& w) {
    SelectResult reader;
    g_strSql = QStringLiteral("SELECT redr_type_code FROM reader WHERE cert_id = ") + cert();
    // A failed reader select stops before the type query.
    if (LIB_DB_SelectData(g_strSql, reader) < 0) {
        LIB_ShowDBError();
        return;
    }
    g_strSql = QStringLiteral("SELECT redr_type_name, redr_attr_1, redr_attr_2, redr_attr_3, max_lend_qty, "
                              "max_debt_amt, max_preg_qty, max_preg_days, chk_validity_period, remark "
                              "FROM reader_type WHERE redr_type_code = ") +
               LIB_SqlQuote(reader.text(0, 2));
    if (LIB_DB_SelectData(g_strSql, w.m_varInfo) < 0) {
        LIB_ShowDBError();
        return;
    }
    // When the type code has no row, the grid stays empty.
    if (w.m_varInfo.RecordCount() == 0) return;
    QStringList cells = copyThrough(w.m_varInfo, 2, 10, false);
    // Column 9 is field 8, chk_validity_period; only "1" shows as yes.
    cells[9] = cells[9] == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
    w.vsInfo->AddRows({cells});
}

// ---------------------------------------------------------------- restrictions and guarantees

void subShowLimit(frmRedrInfo& w) {
    // The row function reads records by reference from w.m_varInfo.
    const SelectResult& r = w.m_varInfo;
    // Inner join: a restriction whose related reader has gone is not listed.
    fillPage(w,
             QStringLiteral("SELECT reader_limit.limit_flag, reader_limit.limit_type_code, reader_limit.f_cert_id, "
                            "reader.name, reader_limit.limit_bgn_date, reader_limit.limit_end_date, "
                            "reader_limit.oper_wkr, reader_limit.end_wkr, reader_limit.remark, reader_limit.oper_date "
                            "FROM reader_limit, reader WHERE reader_limit.f_cert_id = reader.cert_id "
                            "AND reader_limit.cert_id = ") +
                 cert() + QStringLiteral(" ORDER BY reader_limit.limit_end_date DESC"),
             [&](int row, QColor& fore) {
                 // Column 1 is limit_flag, column 2 the type code, and column 10 oper_date (field
                 // 9).
                 QStringList cells = copyThrough(r, row, 10, true);
                 // The flag is read before column 1 is overwritten with its word; reversing the
                 // two lines would compare the word and never find "1".
                 const bool inForce = cells[1] == QLatin1String("1");
                 cells[2] = GetLimitTypeName(cells[2]);
                 cells[1] = inForce ? QStringLiteral("有效") : QStringLiteral("完成");
                 cells[10] = LIB_DateTimeBlank(cells[10]);
                 // A restriction in force shows red, a finished one black.
                 fore = inForce ? kRed : kBlack;
                 return cells;
             });
}

// ---------------------------------------------------------------- virtual bookshelf

void subShowClass(frmRedrInfo& w) {
    const SelectResult& r = w.m_varInfo;
    // The bookshelf rows are matched by user_id, grouped by class id, and copied through without
    // colour.
    fillPage(w,
             QStringLiteral("SELECT c.class_name, c.class_id, b.m_title, b.m_author, b.m_publisher, b.m_pub_year, "
                            "b.m_call_no, b.m_isbn, b.in_date FROM virtual_shelf_class c, virtual_shelf_book b "
                            "WHERE c.class_id = b.class_id AND c.user_id = ") +
                 cert() + QStringLiteral(" ORDER BY c.class_id, b.in_date"),
             [&](int row, QColor&) { return copyThrough(r, row, 9, true); });
}

// ---------------------------------------------------------------- credit points

void subShowCredit(frmRedrInfo& w) {
    PlatformGrid* g = w.vsInfo;
    const SelectResult& r = w.m_varInfo;
    // Both bounds are inclusive and compared as text on the first ten characters of credit_date.
    // This works because the date bar's dates are written in the same yyyy-MM-dd form.
    g_strSql = QStringLiteral("SELECT d.credit_code, t.credit_name, d.credit_num, d.credit_cont, d.credit_date, "
                              "d.resp_wkr FROM reader_credit_detl d, reader_credit_type t "
                              "WHERE d.credit_code = t.credit_code AND d.cert_id = ") +
               cert() + QStringLiteral(" AND substr(d.credit_date, 1, 10) >= ") +
               LIB_SqlQuote(w.dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd"))) +
               QStringLiteral(" AND substr(d.credit_date, 1, 10) <= ") +
               LIB_SqlQuote(w.dtpTo->date().toString(QStringLiteral("yyyy-MM-dd"))) +
               QStringLiteral(" ORDER BY d.credit_date DESC");
    if (LIB_DB_SelectData(g_strSql, w.m_varInfo) < 0) {
        LIB_ShowDBError();
        return;
    }
    // A refresh replaces what an earlier range showed, the corner count too.
    const int records = r.RecordCount();
    // Keeping only the header row clears the rows of an earlier range before anything new is
    // added.
    g->SetRows(1);
    g->SetTextMatrix(0, 0, records > 0 ? QString::number(records) : QString());
    // An empty range still clears the grid and blanks the corner before returning.
    if (records == 0) return;
    QVector<QStringList> rows;
    rows.reserve(records);
    for (int row = 2; row < records + 2; ++row) {
        QStringList cells = copyThrough(r, row, 6, true);
        // Column 5 is field 4, credit_date.
        cells[5] = LIB_DateTimeBlank(cells[5]);
        rows.append(cells);
    }
    g->SetRedraw(false);
    g->AddRows(rows);
    g->SetRedraw(true);
}

// ---------------------------------------------------------------- purchase suggestions

QString RedrSuggestStateText(double dczt, double dgzt, double clzt, bool* waiting) {
    // The flag is reset first, so it is defined on every return path.
    if (waiting) *waiting = false;
    // A collection reply outranks every order or handling state.
    if (dczt > 0) return QStringLiteral("已典藏");
    if (dgzt == 1) return QStringLiteral("已订购");
    if (dgzt == 2) return QStringLiteral("已处理");
    if (dgzt == 3) return QStringLiteral("退订");
    // An order flag outside 0 to 3 gives an empty word and is not waiting; for example, dgzt 5
    // gives "".
    if (dgzt != 0) return QString();
    if (clzt > 0) return QStringLiteral("已处理");
    // Waiting is set only here: dczt at most 0, dgzt exactly 0 and clzt at most 0.
    if (waiting) *waiting = true;
    return QStringLiteral("待处理");
}

void subShowSuggest(frmRedrInfo& w) {
    const SelectResult& r = w.m_varInfo;
    // Both tables use the same column aliases, so the union lines up and ORDER BY jgrq sorts the
    // two kinds together. recm_doc supplies order_reply_flag as dgzt.
    fillPage(w,
             QStringLiteral("SELECT m_title tm, m_author zrz, m_publisher cbs, sug_date jgrq, repeat_flag clzt, "
                            "reason bz, order_flag dgzt, dc_reply_flag dczt FROM suggest WHERE cert_id = ") +
                 cert() +
                 QStringLiteral(" UNION ALL SELECT m_title tm, m_author zrz, m_publisher cbs, recm_date jgrq, "
                                "repeat_flag clzt, reason bz, order_reply_flag dgzt, dc_reply_flag dczt "
                                "FROM recm_doc WHERE cert_id = ") +
                 cert() + QStringLiteral(" ORDER BY jgrq DESC"),
             [&](int row, QColor& fore) -> QStringList {
                 bool waiting = false;
                 // Null flags read as 0.
                 const QString state = RedrSuggestStateText(r.number(7, row), r.number(6, row), r.number(4, row), &waiting);
                 if (waiting) fore = kRed;
                 // The flag fields 4, 6 and 7 appear only through the state word; field 5, the
                 // reason, fills the last column.
                 return {QString::number(row - 1), r.text(0, row), r.text(1, row), r.text(2, row), r.text(3, row),
                         state, r.text(5, row)};
             });
}

// ---------------------------------------------------------------- reading-room visits

void subShowReadStat(frmRedrInfo& w) {
    const SelectResult& r = w.m_varInfo;
    // Visits have no property number, so an empty varchar stands in for it to keep both branches'
    // columns the same type.
    fillPage(w,
             QStringLiteral("SELECT 'read' lx, CAST('' AS varchar(20)) prop_no, read_date_time dt, location_f, resp_wkr "
                            "FROM reader_stat WHERE cert_id = ") +
                 cert() +
                 QStringLiteral(" UNION ALL SELECT 'readbook' lx, prop_no, date_time dt, location_f, resp_wkr "
                                "FROM reader_book_stat WHERE cert_id = ") +
                 cert() + QStringLiteral(" ORDER BY dt DESC"),
             [&](int row, QColor&) -> QStringList {
                 // Only the 'read' marker shows as a visit; any other kind shows as a book
                 // registration. The location code is shown through GetLocationName.
                 return {QString::number(row - 1),
                         r.text(0, row) == QLatin1String("read") ? QStringLiteral("读者登到") : QStringLiteral("读者图书登记"),
                         r.text(1, row), r.text(2, row), GetLocationName(r.text(3, row)), r.text(4, row)};
             });
}
