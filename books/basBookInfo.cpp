/*
 * Holds what the book window and its search dialog share: the hit list and the dialog's loaded
 * flag, the seventeen tabs with their captions and column captions, the preparation of search
 * values, the SQL of the quick and dialog searches, and the print table built from a grid. The tab
 * key list and the column table are built once, on first use, as function-local statics. Every
 * search value goes through BookSearchValue, then Pattern gives its prefix, part or exact form.
 * Codes 91, 92 and 93 are searched in their holdings tables and every other code in marc_idx.
 * ResetBookInfo clears the hit list, the flag and the stored print table.
 */
#include "basBookInfo.h"

#include <QHash>

#include "BookPrintLink.h"
#include "LibDb.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCaption.h"
#include "units.h"

SelectResult g_varBookHitList;
int g_intMarcNoSeekLoaded = 0;

namespace {

// One tab: the key that the loaders and column table are keyed by, and the caption shown on the
// tab bar; the order of kTabs is the order of the tabs.
struct TabDef {
    const char* key;
    const char* caption;
};
const TabDef kTabs[] = {
    {"BaseInfo", "基本信息"},   {"CallNoInfo", "馆藏情况"}, {"LendInfo", "借阅信息"},
    {"LendHistory", "借阅历史"}, {"PregInfo", "预约情况"},   {"PregArri", "预约到馆"},
    {"LostInfo", "遗失赔偿"},   {"VoltInfo", "使用违章"},   {"OperateInfo", "处理情况"},
    {"AdjustInfo", "调拨情况"}, {"ExceedInfo", "超期违约"}, {"ArriInfo", "即将到馆"},
    {"MarcInfo", "MARC信息"},   {"ReleInfo", "委托情况"},   {"ReleArri", "委托到馆"},
    {"Simple", "书目信息"},     {"Transport", "物流情况"},
};

// Splits a comma list into captions; kReaderSet ends with a comma so that joining it with the rest
// gives no empty caption.
QStringList Split(const char* list) { return QString::fromUtf8(list).split(QLatin1Char(',')); }

// The captions the reader-related tabs begin with.
const char* const kReaderSet = "索书号,财产号,条码号,馆藏地,证件号,读者姓名,单位,职业,";

// The captions are built once by an immediately invoked lambda. withReader puts the eight reader
// captions first, so LendInfo has 8 + 10 = 18 columns and its loan date falls in column 9.
const QHash<QString, QStringList>& ColumnTable() {
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        const QString reader = QString::fromUtf8(kReaderSet);
        auto withReader = [&](const char* rest) { return (reader + QString::fromUtf8(rest)).split(QLatin1Char(',')); };
        t.insert(QStringLiteral("BaseInfo"),
                 Split("索书号,流通类型,借阅等级,分类法,总复本数,在馆复本,可借复本,借出复本,当年流通次数,"
                       "总计流通次数,当年阅览次数,总计阅览次数,当年预约次数,总计预约次数"));
        t.insert(QStringLiteral("CallNoInfo"),
                 Split("索书号,馆藏地,总复本数,在馆复本,可借复本,已借册数,当年借阅次数,总计借阅次数,年借阅率,总借阅率"));
        t.insert(QStringLiteral("LendInfo"),
                 withReader("借阅日期,应还日期,续借日期,续借次数,催还日期,催还次数,附件,经手人,借阅规则,读者条码号"));
        t.insert(QStringLiteral("LendHistory"),
                 withReader("借阅日期,归还日期,超期时间,续借日期,续借次数,催还日期,催还次数,借书经手人,还书经手人,"
                            "借书地,还书地,MARC记录号,分类法代码,附件,预约标识,委托标识,复印外借标识,借阅规则,读者条码号"));
        t.insert(QStringLiteral("PregInfo"),
                 Split("索书号,馆藏地,预约日期,保留截止日期,到书保留天数,证件号,读者姓名,单位,职业,当前排列号,取书地,"
                       "送书地,预约状态,读者条码号"));
        t.insert(QStringLiteral("PregArri"),
                 withReader("到书时间,通知时间,到书保留截止日期,到书保留天数,取书地,送书地,到书状态,物流状态,经手人,"
                            "读者条码号"));
        t.insert(QStringLiteral("LostInfo"),
                 withReader("操作日期,原始价格,加工费1,加工费2,实际赔款额,票据号,赔偿遗失类型,赔偿遗失操作状态,经手人,说明,"
                            "读者条码号"));
        t.insert(QStringLiteral("VoltInfo"),
                 withReader("违章类型,处理日期,实际交款额,票据号,交款时间,停借截止日期,当前处理状态,经手人,说明,读者条码号"));
        t.insert(QStringLiteral("ExceedInfo"),
                 withReader("借阅时间,归还日期,应还日期,超期时间,应交款额,实交款额,票据号,交款日期,欠款执行情况,经手人,说明,"
                            "计时方式,读者条码号"));
        t.insert(QStringLiteral("OperateInfo"),
                 Split("索书号,财产号,条码号,馆藏地,处理类型,处理批次,处理日志标识,发生日期,原状态,费用,书刊去向,经手人,说明"));
        t.insert(QStringLiteral("AdjustInfo"),
                 Split("索书号,财产号,条码号,调拨日期,调拨批次,原馆藏地,新馆藏地,原状态,新状态,经手人,说明"));
        t.insert(QStringLiteral("ArriInfo"),
                 Split("索书号,财产号,条码号,馆藏地,年代-卷-期,书刊状态,批次,价格,载体,获得方式,附件,入藏日期,记录变更日期,"
                       "经手人"));
        t.insert(QStringLiteral("ReleInfo"),
                 Split("索书号,馆藏地,委托日期,保留截止日期,申请保留天数,委托馆藏地,证件号,姓名,单位,职业,当前排列号,送书地,"
                       "委托状态,读者条码号"));
        t.insert(QStringLiteral("ReleArri"),
                 Split("索书号,财产号,条码号,馆藏地,证件号,姓名,单位,职业,划到时间,通知时间,划到保留截止日期,划到保留天数,"
                       "委托借阅日期,委托还书日期,委托馆藏地,划到馆藏地,委托还书馆藏地,送书地,委托处理标识,经手人,读者条码号"));
        t.insert(QStringLiteral("Transport"),
                 Split("财产号,条码号,批次号,状态,送交日期,送交经手人,送交馆藏地,接收日期,接收经手人,接收馆藏地,源校区,"
                       "目标校区,批次类型,批次状态"));
        t.insert(QStringLiteral("Simple"), Split("字段名称,内容"));
        return t;
    }();
    return table;
}

// The alias of a joined table: Idx(2) gives "idx2"; holdings tables take their group number, as in
// idx91.
QString Idx(int i) { return QStringLiteral("idx") + QString::number(i); }

}  // namespace

// Built once from kTabs in order, so position 0 is BaseInfo.
const QStringList& BookTabKeys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const TabDef& t : kTabs) k << QString::fromLatin1(t.key);
        return k;
    }();
    return keys;
}

// A linear search of kTabs; a key that is not listed gives an empty caption.
QString BookTabCaption(const QString& key) {
    for (const TabDef& t : kTabs)
        if (key == QLatin1String(t.key)) return QString::fromUtf8(t.caption);
    return QString();
}

// QHash::value gives an empty list for a key with no entry, as for MarcInfo.
QStringList BookTabColumns(const QString& key) { return ColumnTable().value(key); }

QStringList BookCopyColumns() {
    return Split("索书号,财产号,条码号,馆藏地,当前所在地,年代/卷/期,书刊状态,借阅状态,价格,载体,附件,排架号,入藏日期,"
                 "当年流通次数,总计流通次数,首次使用日期,最后使用日期,记录变更日期,经手人,说明");
}

// Codes beginning with '9' are the holdings paths, whose call, property and barcode numbers keep
// their inner blanks.
QString BookSearchValue(const QString& code, const QString& text) {
    QString value = LIB_Trim(text).toUpper();
    if (BM_GroupUsesStopwords(code)) value = BM_StripStopwords(value);
    // Holdings values (call, property and barcode numbers) keep their inner
    // blanks; index text is stored with single blanks.
    if (!code.startsWith(QLatin1Char('9'))) value = LIB_TrimBlanks(value);
    // BM_FitWidth gives how many characters fit within the width, and left() keeps that many.
    return value.left(BM_FitWidth(value, g_intMaxSearchWidth)).toUpper();
}

namespace {

// The pattern of operator op for a prepared value: a prefix, a part, or the
// value itself. Only the LIKE forms treat a backslash specially.
QString Pattern(int op, const QString& v) {
    // Prefix form: the value with its LIKE characters escaped, then "%"; "ABC" becomes "ABC%".
    if (op == 0) return LIB_LikeText(v) + QStringLiteral("%");
    // Part form: "%ABC%".
    if (op == 1) return QStringLiteral("%") + LIB_LikeText(v) + QStringLiteral("%");
    // Exact form: compared with "=", so nothing is escaped.
    return v;
}

// An ISBN (group 05) is also looked for in its other length, with the same
// operator; an exact match and any other group have no second form (empty).
QString IsbnOtherPattern(const QString& code, int op, const QString& v) {
    // Only the ISBN group has a second form, and only for the two LIKE operators.
    if (code != QLatin1String("05") || op == 2) return QString();
    const QString other = BM_IsbnOtherForm(v);
    // No other form: empty, so callers build a single condition.
    return other.isEmpty() ? other : Pattern(op, other);
}

// The holdings groups are searched in their own tables, not in marc_idx.
struct Holding {
    int no;
    const char* table;
    const char* column;
};
// The three holdings groups, with the table and column each one is searched in.
const Holding kHoldings[] = {{91, "call_no_lst", "call_no"}, {92, "indi_acct", "prop_no"}, {93, "indi_acct", "bar_code"}};

// Gives a pointer into the static array, or null for any code that is searched through marc_idx.
const Holding* HoldingOf(const QString& code) {
    for (const Holding& h : kHoldings)
        if (code == QString::number(h.no)) return &h;
    return nullptr;
}

}  // namespace

// The quick search always uses the prefix form. For code 91 and value TP3 it selects the distinct
// marc_rec_no from call_no_lst where call_no LIKE the quoted TP3%.
QString BookQuickSearchSql(const QString& code, const QString& value) {
    const QString p = Pattern(0, value);
    if (const Holding* h = HoldingOf(code))
        return QStringLiteral("SELECT distinct marc_rec_no FROM %1 WHERE %2 LIKE ")
                   .arg(QLatin1String(h->table), QLatin1String(h->column)) +
               LIB_SqlQuote(p);
    const QString other = IsbnOtherPattern(code, 0, value);
    const QString head =
        QStringLiteral("SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = ") + LIB_SqlQuote(code);
    // An ISBN is matched in either form by ORing the two LIKE conditions on the same group.
    if (!other.isEmpty())
        return head + QStringLiteral(" AND  ( marc_idx_cont LIKE ") + BM_SqlValue(p) +
               QStringLiteral(" OR marc_idx_cont LIKE ") + BM_SqlValue(other) + QStringLiteral(")");
    return head + QStringLiteral(" AND  marc_idx_cont LIKE ") + BM_SqlValue(p);
}

// The list index is the op value that Pattern expects: 0 prefix, 1 any part, 2 exact.
const QVector<MatchOperator>& BookMatchOperators() {
    static const QVector<MatchOperator> ops = {
        {QStringLiteral("前方匹配"), QStringLiteral(" Like ")},
        {QStringLiteral("任意匹配"), QStringLiteral(" Like ")},
        {QStringLiteral("完全匹配"), QStringLiteral(" = ")},
    };
    return ops;
}

// Every condition is closed with " AND " (or " And "). At the end the last four characters are cut
// off the WHERE text and the trailing comma is cut off the FROM list.
QString BookSeekSql(const QVector<BookSeekRow>& rows) {
    QString from = QStringLiteral(" FROM ");
    QString where;
    bool any = false, has91 = false, has92 = false, has93 = false;
    QList<int> indexRows;
    const QVector<MatchOperator>& ops = BookMatchOperators();
    // Only the first five rows are read.
    for (int i = 0; i < rows.size() && i < 5; ++i) {
        const BookSeekRow& row = rows[i];
        // A row whose path lies outside the path table is left out.
        if (row.path < 0 || row.path >= g_udtSearchPath.size()) continue;
        // An operator index out of range falls back to the prefix form.
        const int op = (row.op >= 0 && row.op < ops.size()) ? row.op : 0;
        const QString code = g_udtSearchPath[row.path].code;
        const QString v = BookSearchValue(code, row.value);
        // A value that is empty after preparation (blank, or only stopwords) adds no condition.
        if (v.isEmpty()) continue;
        any = true;
        const QString p = Pattern(op, v);
        const QString sqlOp = ops[op].op;
        // The holdings conditions name the aliases idx91, idx92 and idx93; their tables are added
        // to FROM after the loop.
        if (code == QLatin1String("91")) {
            where += QStringLiteral(" idx91.call_no") + sqlOp + LIB_SqlQuote(p) + QStringLiteral(" And ");
            has91 = true;
        } else if (code == QLatin1String("92")) {
            where += QStringLiteral("idx92.prop_no") + sqlOp + LIB_SqlQuote(p) + QStringLiteral(" AND ");
            has92 = true;
        } else if (code == QLatin1String("93")) {
            where += QStringLiteral("idx93.bar_code") + sqlOp + LIB_SqlQuote(p) + QStringLiteral(" AND ");
            has93 = true;
        } else {
            // Each index row gets its own marc_idx alias, named by its row index, so that two rows
            // on the same group are matched independently.
            indexRows << i;
            from += QStringLiteral(" marc_idx ") + Idx(i) + QStringLiteral(",");
            where += QStringLiteral("(") + Idx(i) + QStringLiteral(".marc_idx_grp = ") + LIB_SqlQuote(code) +
                     QStringLiteral(" AND ");
            const QString other = IsbnOtherPattern(code, op, v);
            const QString cont = Idx(i) + QStringLiteral(".marc_idx_cont") + sqlOp;
            if (!other.isEmpty())
                where += QStringLiteral(" (") + cont + BM_SqlValue(p) + QStringLiteral(" OR ") + cont +
                         BM_SqlValue(other) + QStringLiteral(")) AND ");
            else
                where += QStringLiteral(" ") + cont + BM_SqlValue(p) + QStringLiteral(") AND ");
        }
    }
    // No usable row: empty, and the caller runs nothing.
    if (!any) return QString();

    QString select;
    int k = -1;
    // When there are index rows, the alias of the last one supplies the selected marc_rec_no.
    bool mainSet = !indexRows.isEmpty();
    if (mainSet) {
        k = indexRows.last();
        select = QStringLiteral(" SELECT DISTINCT ") + Idx(k) + QStringLiteral(".marc_rec_no");
    }
    const bool present[] = {has91, has92, has93};
    for (const Holding& h : kHoldings) {
        // The pointer difference gives h's position in kHoldings, which is also its position in
        // present.
        if (!present[&h - kHoldings]) continue;
        const QString alias = Idx(h.no);
        // With a main alias, each holdings table is joined to it on marc_rec_no.
        if (mainSet) {
            from += QStringLiteral(" ") + QLatin1String(h.table) + QStringLiteral(" ") + alias + QStringLiteral(",");
            where += QStringLiteral(" ") + alias + QStringLiteral(".marc_rec_no = ") + Idx(k) +
                     QStringLiteral(".marc_rec_no AND ");
        } else {
            // Without index rows, the first holdings table present becomes the main one and later
            // ones join it. With only 92 and 93 the statement reads SELECT DISTINCT
            // idx92.marc_rec_no FROM indi_acct idx92, indi_acct idx93 WHERE ... AND
            // idx93.marc_rec_no = idx92.marc_rec_no.
            select = QStringLiteral(" SELECT DISTINCT ") + alias + QStringLiteral(".marc_rec_no");
            from = QStringLiteral(" FROM ") + QLatin1String(h.table) + QStringLiteral(" ") + alias + QStringLiteral(",");
            k = h.no;
            mainSet = true;
        }
    }
    // The index rows are chained pairwise: rows 0, 2 and 3 give idx0 = idx2 and idx2 = idx3.
    for (int n = 0; n + 1 < indexRows.size(); ++n)
        where += Idx(indexRows[n]) + QStringLiteral(".marc_rec_no = ") + Idx(indexRows[n + 1]) +
                 QStringLiteral(".marc_rec_no AND ");
    return select + from.chopped(1) + QStringLiteral(" WHERE ") + where.chopped(4);
}

QColor BookRowMarkColor() { return ColorFromBgr(0xE1E1FF); }

// Row 0 (the captions) is always taken; data rows are added when allRows is set or when they carry
// the mark. Table slot 0 stays empty strings.
QVector<QVector<QString>> BookPrintTable(const PlatformGrid* grid, bool allRows) {
    QVector<QVector<QString>> table;
    // Nothing to print from a null grid or from a grid that holds only the caption row.
    if (!grid || grid->Rows() <= 1) return table;
    QList<int> rows{0};
    for (int r = 1; r < grid->Rows(); ++r) {
        if (allRows || grid->CellBackColor(r, 0) == BookRowMarkColor()) rows << r;
    }
    // No row marked: only the caption row was taken, so the table is empty.
    if (rows.size() == 1) return table;
    const int cols = grid->Cols() - 1;
    // Column-major: with 5 grid columns and rows 0 and 2 taken, the table has 5 vectors of 2
    // entries each, and table[3][1] is the text of cell (2, 3).
    table = QVector<QVector<QString>>(cols + 1, QVector<QString>(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 1; c <= cols; ++c) table[c][i] = grid->TextMatrix(rows[i], c);
    return table;
}

// Clears the hit list, the dialog flag and the stored print table.
void ResetBookInfo() {
    g_varBookHitList = SelectResult();
    g_intMarcNoSeekLoaded = 0;
    StorePrintTable({});
}
