/*
 * Turns a table of library notices into printable slip texts, one per row. The kind in the last
 * column of row 1 picks a group; MakeSlip first fills that group's site template from the LT
 * folder, replacing bracketed placeholders with row columns, and falls back to a fixed built-in
 * layout when the template gives no text. subMakeSlips runs MakeSlip over every row and places the
 * slips one or two to an output row in the print globals. It keeps each row's SlipError as a
 * failure, and SlipFailureMessage groups those failures by reason. While a build runs, SlipDating
 * sets the day the slips carry; without one, each slip asks the server.
 */
#include "NoticeSlips.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <cmath>

#include "LeadingNumber.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMoney.h"
#include "LibText.h"
#include "PrintTable.h"
#include "basCaption.h"
#include "gbk.h"

// The reason is kept as QString in m_reason, so subMakeSlips gets it back through reason() without
// a round trip through the std::string that runtime_error holds.
SlipError::SlipError(const QString& reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}

namespace {

// Every layout line, the last blank one included, ends with CR LF.
const QString kCrLf = QStringLiteral("\r\n");

// One notice row. A column the row does not have is a failure, and so is
// the kind's own column: a kind that reads it would print its code as a
// value.
class NoticeRow {
public:
    // Holds a reference to the table, so a NoticeRow must not outlive it; here it lives only
    // inside BuiltInSlip and fromTemplate while the table exists.
    NoticeRow(const PrintTable& table, int row) : m_table(table), m_row(row) {}
    QString col(int n) const {
        // The last column holds the kind code that SlipKindOf reads, so only columns before it are
        // data. With LastCol 12, col(1) to col(11) read, and col(12) throws, saying 11 data
        // columns and column 12 asked for.
        const int kindCol = m_table.LastCol();
        if (n >= kindCol)
            throw SlipError(QStringLiteral("只有%1列数据，这类通知单要用到第%2列").arg(std::max(0, kindCol - 1)).arg(n));
        return m_table.Text(m_row, n);
    }

private:
    const PrintTable& m_table;
    int m_row;
};

// Asked of the system parameters on every call, so each slip and each template fill reads it
// again.
QString libraryName() { return LIB_GetSysPara(1).toString(); }

// The day the notices of the build under way carry when their operation
// gives its own ("": none given).
QString s_slipDate;

// The operation's own day when it gives one: a receipt carries the day its
// payment was booked, and the receipts of a settlement ask the server
// nothing after it was committed. Otherwise asked of the server for every
// notice: a print that runs over midnight dates its later notices with the
// new day.
QString serverDate() { return s_slipDate.isEmpty() ? LIB_GetSysValue(1).toString() : s_slipDate; }

// Surrounding blanks are trimmed before parsing; text that does not parse, or that parses to an
// infinity or NaN, answers false and leaves *value untouched. Example: " 12.5 " gives 12.5.
bool numberOf(const QString& text, double* value) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// column serves only the message: an empty or blank text and a non-numeric text fail with
// different reasons, and either failure fails the whole slip of that row.
double requireNumber(const QString& text, int column) {
    double v = 0;
    if (numberOf(text, &v)) return v;
    if (text.trimmed().isEmpty()) throw SlipError(QStringLiteral("第%1列是空的，不是数字").arg(column));
    throw SlipError(QStringLiteral("第%1列“%2”不是数字").arg(column).arg(text));
}

// Codes 1 to 4 get a name; any other code, the empty one included, answers "", which drops the way
// line of builtInRecp and empties the [方式] placeholder of strRecpSlip.
QString wayName(const QString& code) {
    if (code == QLatin1String("1")) return QStringLiteral("赔书");
    if (code == QLatin1String("2")) return QStringLiteral("赔款");
    if (code == QLatin1String("3")) return QStringLiteral("退赔");
    if (code == QLatin1String("4")) return QStringLiteral("赔书预处理");
    return QString();
}

// ---- built-in layouts

// A body line: 8 blanks, the label as it stands, the value.
QString line(const QString& label, const QString& value = QString()) {
    // No separator is added, since every label ends in a full-width colon; with no value the line
    // is just the indented sentence.
    return QString(8, QLatin1Char(' ')) + label + value;
}

// The shape is a blank line, the title indented 20, emptyAfterTitle blank lines, the body, an
// optional blank line, then library name, footer and date, each indented 26, and a closing blank
// line. Example: 1 blank after the title, 14 body lines and a blank before the footer make
// 1+1+1+14+1+4 = 22 lines.
QString layout(const QString& title, int emptyAfterTitle, const QStringList& body, bool emptyBeforeFooter,
               const QString& footer) {
    QStringList lines;
    lines << QString() << QString(20, QLatin1Char(' ')) + title;
    for (int i = 0; i < emptyAfterTitle; ++i) lines << QString();
    lines << body;
    if (emptyBeforeFooter) lines << QString();
    const QString indent(26, QLatin1Char(' '));
    // serverDate is called here for each slip, so within one print the date can differ between
    // slips when no day was set for the build.
    lines << indent + libraryName() << indent + footer << indent + serverDate() << QString();
    QString text;
    for (const QString& l : lines) text += l + kCrLf;
    return text;
}

// Shared labels of the built-in layouts; the inner spaces pad two- and three-character labels to
// the width of four full-width characters, so values start in the same column.
const QString kUnit = QStringLiteral("【单    位】：");
const QString kName = QStringLiteral("【姓    名】：");
const QString kCert = QStringLiteral("【证 件 号】：");
const QString kCard = QStringLiteral("【读者条码】：");
const QString kCallNo = QStringLiteral("【索 书 号】：");
const QString kBarcode = QStringLiteral("【条 码 号】：");
const QString kTitle = QStringLiteral("【题    名】：");
const QString kAuthor = QStringLiteral("【责 任 者】：");
const QString kBill = QStringLiteral("【票 据 号】：");
const QString kDetail = QStringLiteral("【明    细】：");
const QString kPaid = QStringLiteral("【实交款额】：");
const QString kAmount = QStringLiteral("【金    额】：");
const QString kPayItem = QStringLiteral("【交款项目】：");
const QString kPayTime = QStringLiteral("【交款时间】：");
const QString kPayWay = QStringLiteral("【交款方式】：");
const QString kProp = QStringLiteral("【财 产 号】：");
const QString kLocation = QStringLiteral("【馆 藏 地】：");
const QString kDue = QStringLiteral("【应还日期】：");
const QString kLent = QStringLiteral("【借阅日期】：");
const QString kAttachment = QStringLiteral("【附    件】：");

// Reads columns up to 16, so the kind must sit in column 17 or later; a table whose kind is in
// column 16 fails on every row with the too-few-columns reason.
QString builtInRecall(const NoticeRow& r) {
    const QStringList body = {
        line(kUnit, r.col(9)), line(kName, r.col(1)), line(kCert, r.col(11)), line(kCard, r.col(16)), QString(),
        line(QStringLiteral("您所借阅的书刊：")), QString(), line(kCallNo, r.col(2)), line(kBarcode, r.col(3)),
        line(kTitle, r.col(4)), line(kAuthor, r.col(5)), line(QStringLiteral("【原还书日期】："), r.col(6)),
        line(QStringLiteral("【要求还书日期】："), r.col(7)), QString(),
        line(QStringLiteral("请在指定还书日期前将图书归还本馆！"))};
    // All recall kinds share this title; the footer is column 8.
    return layout(QStringLiteral("催还通知单"), 1, body, true, r.col(8));
}

// kind is the whole table's kind, taken from row 1, not this row's; only OverAsback gets the
// recall title, and every other remind kind gets the due-date reminder title.
QString builtInRemind(const NoticeRow& r, const QString& kind) {
    const QStringList body = {
        line(kUnit, r.col(8)), line(kName, r.col(1)), line(kCert, r.col(10)), line(kCard, r.col(15)), QString(),
        line(QStringLiteral("您所借阅的书刊：")), QString(), line(kCallNo, r.col(2)), line(kBarcode, r.col(3)),
        line(kTitle, r.col(4)), line(kAuthor, r.col(5)), line(QStringLiteral("【应还书日期】："), r.col(6)), QString(),
        line(QStringLiteral("请尽快将图书归还本馆！"))};
    const QString title =
        kind == QLatin1String("OverAsback") ? QStringLiteral("催还通知单") : QStringLiteral("到期提醒通知单");
    // Remind slips leave two blank lines after the title where recall slips leave one.
    return layout(title, 2, body, true, r.col(7));
}

// Column 7 is the amount due and column 11 the amount paid; column 16 is the highest read, so the
// kind must come after it.
QString builtInExceedFine(const NoticeRow& r) {
    const QStringList body = {line(kTitle, r.col(3)),
                              line(kProp, r.col(1)),
                              line(kLocation, r.col(8)),
                              line(QStringLiteral("【借书日期】："), r.col(4)),
                              line(kDue, r.col(9)),
                              line(QStringLiteral("【还书日期】："), r.col(5)),
                              QString(),
                              line(kName, r.col(12)),
                              line(kCert, r.col(13)),
                              line(kCard, r.col(16)),
                              line(QStringLiteral("【应交款额】："), r.col(7)),
                              line(kPaid, r.col(11)),
                              line(kBill, r.col(14)),
                              line(kDetail, r.col(10))};
    return layout(QStringLiteral("超期违约金交款单"), 2, body, true, r.col(15));
}

// Volt slips never use a template (MakeSlip skips it), so this layout is the only one they have.
QString builtInVolt(const NoticeRow& r) {
    const QStringList body = {line(kName, r.col(12)), line(kCert, r.col(13)), line(kCard, r.col(16)),
                              line(QStringLiteral("【违章类型】："), r.col(7)), line(kPaid, r.col(11)),
                              line(kBill, r.col(14)), line(kDetail, r.col(10))};
    return layout(QStringLiteral("违章处理单"), 2, body, true, r.col(15));
}

// The loan and return receipts share their reader and copy lines.
QStringList lendLines(const NoticeRow& r, const QString& sentence) {
    return {line(kUnit, r.col(1)),   line(kName, r.col(2)),    line(kCert, r.col(3)),   QString(),
            line(sentence),          QString(),                line(kCallNo, r.col(4)), line(kBarcode, r.col(5)),
            line(kTitle, r.col(6)),  line(kAuthor, r.col(7)),  line(kLent, r.col(8)),   line(kDue, r.col(9))};
}

// Adds column 10 as attachment and takes column 11 as footer, so a loan table needs its kind in
// column 12 or later.
QString builtInLend(const NoticeRow& r) {
    QStringList body = lendLines(r, QStringLiteral("您所借阅的书刊："));
    body << line(kAttachment, r.col(10));
    return layout(QStringLiteral("读者借阅单"), 1, body, true, r.col(11));
}

// Column 11 passes through SlipOverdueDays; the attachment is column 12 and the footer column 13.
QString builtInRet(const NoticeRow& r) {
    QStringList body = lendLines(r, QStringLiteral("您所归还的书刊："));
    body << line(QStringLiteral("【还书日期】："), r.col(10))
         << line(QStringLiteral("【超期天数】："), SlipOverdueDays(r.col(11))) << line(kAttachment, r.col(12));
    return layout(QStringLiteral("读者还书单"), 1, body, true, r.col(13));
}

// The amount is column 5 minus column 6 through SlipMoneyAmount, which throws when either is not a
// number; the card barcode here is column 12, where the template reads 13.
QString builtInMoney(const NoticeRow& r) {
    const QStringList body = {line(kUnit, r.col(3)),
                              line(kName, r.col(2)),
                              line(kCert, r.col(1)),
                              line(kCard, r.col(12)),
                              QString(),
                              line(kPayItem, r.col(10)),
                              line(kAmount, SlipMoneyAmount(r.col(5), r.col(6))),
                              line(kPayTime, r.col(7)),
                              line(kPayWay, r.col(4)),
                              line(kBill, r.col(8)),
                              line(QStringLiteral("【说    明】："), r.col(11))};
    return layout(QStringLiteral("读者交款单"), 1, body, true, r.col(9));
}

// The amount goes through SlipPrintAmount, which reads the columns with LeadingNumber instead of
// requireNumber.
QString builtInPrint(const NoticeRow& r) {
    const QStringList body = {line(kName, r.col(2)),
                              line(kCert, r.col(1)),
                              line(kCard, r.col(11)),
                              QString(),
                              line(kPayItem, r.col(4)),
                              line(kAmount, SlipPrintAmount(r.col(5), r.col(6))),
                              line(kPayTime, r.col(3)),
                              line(kPayWay, r.col(7)),
                              line(kBill, r.col(8))};
    return layout(QStringLiteral("读者交款单"), 1, body, true, r.col(9));
}

// The only layout without a blank line before the footer; a non-numeric column 4 is printed as it
// stands.
QString builtInReg(const NoticeRow& r) {
    const QStringList body = {line(kUnit, r.col(3)),        line(kName, r.col(2)),
                              line(kCert, r.col(1)),        line(kCard, r.col(8)),
                              QString(),                    line(kPayItem, r.col(7)),
                              line(kAmount, SlipRegAmount(r.col(4))), line(kPayTime, r.col(5))};
    return layout(QStringLiteral("读者交款单"), 1, body, false, r.col(6));
}

// Recp is also the group of every kind SlipGroupOf does not know. The way line and its blank
// follow only for a known code in column 14; the detail line lists columns 19, 16, 17 and 20 in
// that order.
QString builtInRecp(const NoticeRow& r) {
    QStringList body;
    const QString way = wayName(r.col(14));
    if (!way.isEmpty()) body << line(QStringLiteral("【方    式】："), way) << QString();
    body << line(kTitle, r.col(1)) << line(kAuthor, r.col(2)) << line(QStringLiteral("【出 版 社】："), r.col(3))
         << line(QStringLiteral("【出 版 年】："), r.col(4)) << line(kLocation, r.col(5)) << line(kCallNo, r.col(6))
         << line(kProp, r.col(7)) << line(kBarcode, r.col(8)) << QString() << line(kName, r.col(9))
         << line(kCert, r.col(10)) << line(kCard, r.col(21))
         << line(QStringLiteral("【总    额】："), SlipRecpTotal(r.col(18)))
         << line(QStringLiteral("【赔偿额 + 加工费1 + 加工费2 + 超期额】："),
                 r.col(19) + QStringLiteral(" + ") + r.col(16) + QStringLiteral(" + ") + r.col(17) +
                     QStringLiteral(" + ") + r.col(20))
         << line(kBill, r.col(15)) << line(QStringLiteral("【备    注】："), r.col(13));
    // Two blank lines after the title; the footer is column 11.
    return layout(QStringLiteral("遗失赔偿单"), 2, body, true, r.col(11));
}

using Placeholders = QVector<QPair<QString, QString>>;

// A template function: the file read for this row, then its placeholders
// filled from the row; "" without a file.
template <class Values>
QString fromTemplate(const QString& fileName, const PrintTable& notices, int row, Values values) {
    // "" here (no file name, templates off, no file, or an empty file) skips the placeholders
    // entirely, so the values lambda and its column checks run only when a template exists.
    const QString text = ReadSlipTemplate(fileName);
    if (text.isEmpty()) return QString();
    // The lambda is called once with a fresh NoticeRow over the same table and row.
    return FillSlipPlaceholders(text, values(NoticeRow(notices, row)));
}

// The reader and copy placeholders of the loan and return receipts.
Placeholders lendPlaceholders(const NoticeRow& r) {
    // The same columns as lendLines, so a loan or return template and its built-in layout show the
    // same reader and copy data.
    return {{QStringLiteral("[单位]"), r.col(1)},     {QStringLiteral("[姓名]"), r.col(2)},
            {QStringLiteral("[证件号]"), r.col(3)},   {QStringLiteral("[索书号]"), r.col(4)},
            {QStringLiteral("[条码号]"), r.col(5)},   {QStringLiteral("[题名]"), r.col(6)},
            {QStringLiteral("[责任者]"), r.col(7)},   {QStringLiteral("[借阅日期]"), r.col(8)},
            {QStringLiteral("[应还日期]"), r.col(9)}};
}

}  // namespace

// ------------------------------------------------------------------ kinds

SlipGroup SlipGroupOf(const QString& kind) {
    // Matching is exact and case-sensitive: money, print and reg are written in lower case.
    static const QHash<QString, SlipGroup> groups = {
        {QStringLiteral("RedrAsback"), SlipGroup::Recall}, {QStringLiteral("BookAsback"), SlipGroup::Recall},
        {QStringLiteral("PregAsback"), SlipGroup::Recall}, {QStringLiteral("StopAsback"), SlipGroup::Recall},
        {QStringLiteral("OverAsback"), SlipGroup::Remind}, {QStringLiteral("RetAsback"), SlipGroup::Remind},
        {QStringLiteral("ExceedFine"), SlipGroup::ExceedFine}, {QStringLiteral("Volt"), SlipGroup::Volt},
        {QStringLiteral("Lend"), SlipGroup::Lend},         {QStringLiteral("Ret"), SlipGroup::Ret},
        {QStringLiteral("money"), SlipGroup::Money},       {QStringLiteral("print"), SlipGroup::Print},
        {QStringLiteral("reg"), SlipGroup::Reg},
    };
    // Any kind not in the table, the empty one included, falls to Recp. Example: "Lend " with a
    // trailing blank gives Recp, not Lend.
    return groups.value(kind, SlipGroup::Recp);
}

// Only row 1 is read: every row is taken to be of the table's kind.
QString SlipKindOf(const PrintTable& notices) { return notices.Text(1, notices.LastCol()); }

// --------------------------------------------------------------- templates

QString SlipTemplateFile(SlipGroup group, const QString& kind) {
    // Volt answers "" so it never reads a file; Remind is the one group whose file depends on the
    // kind.
    switch (group) {
    case SlipGroup::Recall: return QStringLiteral("LT_ForceAsb.ini");
    case SlipGroup::Remind:
        return kind == QLatin1String("OverAsback") ? QStringLiteral("LT_ExceedAsb.ini") : QStringLiteral("LT_RetAsb.ini");
    case SlipGroup::ExceedFine: return QStringLiteral("LT_ExceedFine.ini");
    case SlipGroup::Volt: return QString();
    case SlipGroup::Lend: return QStringLiteral("LT_PrtLend.ini");
    case SlipGroup::Ret: return QStringLiteral("LT_PrtRet.ini");
    case SlipGroup::Money: return QStringLiteral("LT_PrtMoney.ini");
    case SlipGroup::Print: return QStringLiteral("LT_PrtPrint.ini");
    case SlipGroup::Reg: return QStringLiteral("LT_PrtReg.ini");
    case SlipGroup::Recp: return QStringLiteral("LT_PrtRecp.ini");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

QString ReadSlipTemplate(const QString& fileName) {
    // When system value 14 reads as empty, every call answers "", so every slip uses its built-in
    // layout.
    if (fileName.isEmpty() || LIB_GetSysValue(14).toString().isEmpty()) return QString();
    const QString path = CfgFilePath(QStringLiteral("LT/") + fileName);
    // A missing file is not a failure: the slip falls back to the built-in layout. A file that
    // exists but cannot be opened or read throws instead, and that row fails.
    if (!QFileInfo::exists(path)) return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw SlipError(QStringLiteral("模板文件%1无法读取").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw SlipError(QStringLiteral("模板文件%1无法读取").arg(path));
    // The file's bytes are decoded as GBK, whatever the file holds.
    return GbkToString(bytes);
}

// For a name given twice, the first value wins. Inserted values are not scanned again, so a value
// holding "[姓名]" stays as written.
QString FillSlipPlaceholders(const QString& text, const QVector<QPair<QString, QString>>& values) {
    QHash<QString, QString> byName;
    for (const auto& v : values)
        if (!byName.contains(v.first)) byName.insert(v.first, v.second);
    QString out;
    // Only a size guess; the result may grow past it.
    out.reserve(text.size() * 2);
    qsizetype i = 0;
    while (i < text.size()) {
        // An unknown bracket is copied as one character and scanning goes on after it. Example:
        // "[[姓名]" finds no "[[姓名]", copies "[", then replaces "[姓名]", giving "[" plus the name.
        if (text[i] == QLatin1Char('[')) {
            // A placeholder holds no bracket: the one starting here, if any,
            // ends at the next "]".
            const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
            // With no "]" after it, the rest of the text is copied unchanged.
            if (close < 0) {
                out += QStringView(text).mid(i);
                break;
            }
            // The key looked up includes both brackets.
            const auto found = byName.constFind(text.mid(i, close - i + 1));
            if (found != byName.constEnd()) {
                out += *found;
                i = close + 1;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

// One file serves every recall kind; columns match builtInRecall, and [催还日期] takes the slip date.
QString strAsbackSlip(const PrintTable& notices, int row) {
    return fromTemplate(QStringLiteral("LT_ForceAsb.ini"), notices, row, [](const NoticeRow& r) {
        return Placeholders{
            {QStringLiteral("[单位]"), r.col(9)},          {QStringLiteral("[姓名]"), r.col(1)},
            {QStringLiteral("[证件号]"), r.col(11)},       {QStringLiteral("[读者条码]"), r.col(16)},
            {QStringLiteral("[题名]"), r.col(4)},          {QStringLiteral("[责任者]"), r.col(5)},
            {QStringLiteral("[索书号]"), r.col(2)},        {QStringLiteral("[条码号]"), r.col(3)},
            {QStringLiteral("[原还书日期]"), r.col(6)},    {QStringLiteral("[要求还书日期]"), r.col(7)},
            {QStringLiteral("[图书馆]"), libraryName()},   {QStringLiteral("[催还日期]"), serverDate()},
            {QStringLiteral("[馆藏地]"), r.col(8)}};
    });
}

QString strRemindSlip(const PrintTable& notices, int row) {
    // The file follows the kind of the whole table, never of this row.
    return fromTemplate(SlipTemplateFile(SlipGroup::Remind, SlipKindOf(notices)), notices, row, [](const NoticeRow& r) {
        // Columns match builtInRemind, with column 7 filling [馆藏地] where the built-in layout uses
        // it as footer.
        return Placeholders{
            {QStringLiteral("[单位]"), r.col(8)},          {QStringLiteral("[姓名]"), r.col(1)},
            {QStringLiteral("[证件号]"), r.col(10)},       {QStringLiteral("[读者条码]"), r.col(15)},
            {QStringLiteral("[题名]"), r.col(4)},          {QStringLiteral("[责任者]"), r.col(5)},
            {QStringLiteral("[索书号]"), r.col(2)},        {QStringLiteral("[条码号]"), r.col(3)},
            {QStringLiteral("[应还书日期]"), r.col(6)},    {QStringLiteral("[图书馆]"), libraryName()},
            {QStringLiteral("[催还日期]"), serverDate()},  {QStringLiteral("[馆藏地]"), r.col(7)}};
    });
}

// Two names each reach columns 7 and 11, so a template may write the due and paid amounts either
// way.
QString strExceedFineSlip(const PrintTable& notices, int row) {
    return fromTemplate(QStringLiteral("LT_ExceedFine.ini"), notices, row, [](const NoticeRow& r) {
        return Placeholders{
            {QStringLiteral("[姓名]"), r.col(12)},         {QStringLiteral("[证件号]"), r.col(13)},
            {QStringLiteral("[读者条码]"), r.col(16)},     {QStringLiteral("[题名]"), r.col(3)},
            {QStringLiteral("[财产号]"), r.col(1)},        {QStringLiteral("[借书日期]"), r.col(4)},
            {QStringLiteral("[还书日期]"), r.col(5)},      {QStringLiteral("[应还日期]"), r.col(9)},
            {QStringLiteral("[应罚款额]"), r.col(7)},      {QStringLiteral("[应交款额]"), r.col(7)},
            {QStringLiteral("[实罚款额]"), r.col(11)},     {QStringLiteral("[实交款额]"), r.col(11)},
            {QStringLiteral("[票据号]"), r.col(14)},       {QStringLiteral("[明细]"), r.col(10)},
            {QStringLiteral("[图书馆]"), libraryName()},   {QStringLiteral("[经手人]"), r.col(15)},
            {QStringLiteral("[单据日期]"), serverDate()},  {QStringLiteral("[馆藏地]"), r.col(8)}};
    });
}

// The loan placeholders plus column 10 as [附件] and column 11 as [经手人].
QString strLendSlip(const PrintTable& notices, int row) {
    return fromTemplate(QStringLiteral("LT_PrtLend.ini"), notices, row, [](const NoticeRow& r) {
        return lendPlaceholders(r) + Placeholders{{QStringLiteral("[附件]"), r.col(10)},
                                                  {QStringLiteral("[图书馆]"), libraryName()},
                                                  {QStringLiteral("[经手人]"), r.col(11)},
                                                  {QStringLiteral("[单据日期]"), serverDate()}};
    });
}

// Columns 10 to 13 follow the reader and copy placeholders, as in builtInRet.
QString strRetSlip(const PrintTable& notices, int row) {
    return fromTemplate(QStringLiteral("LT_PrtRet.ini"), notices, row, [](const NoticeRow& r) {
        return lendPlaceholders(r) + Placeholders{{QStringLiteral("[还书日期]"), r.col(10)},
                                                  {QStringLiteral("[超期天数]"), SlipOverdueDays(r.col(11))},
                                                  {QStringLiteral("[附件]"), r.col(12)},
                                                  {QStringLiteral("[图书馆]"), libraryName()},
                                                  {QStringLiteral("[经手人]"), r.col(13)},
                                                  {QStringLiteral("[单据日期]"), serverDate()}};
    });
}

// [金额] goes through SlipMoneyAmount, so non-numeric columns 5 or 6 fail the row even when a
// template exists.
QString strMoneySlip(const PrintTable& notices, int row) {
    return fromTemplate(QStringLiteral("LT_PrtMoney.ini"), notices, row, [](const NoticeRow& r) {
        // The card barcode of a template is column 13; the built-in layout
        // of the same kind reads 12. Sites' templates rely on it.
        return Placeholders{
            {QStringLiteral("[交款项目]"), r.col(10)},     {QStringLiteral("[单位]"), r.col(3)},
            {QStringLiteral("[姓名]"), r.col(2)},          {QStringLiteral("[证件号]"), r.col(1)},
            {QStringLiteral("[读者条码]"), r.col(13)},     {QStringLiteral("[交款方式]"), r.col(4)},
            {QStringLiteral("[金额]"), SlipMoneyAmount(r.col(5), r.col(6))},
            {QStringLiteral("[交款时间]"), r.col(7)},      {QStringLiteral("[票据号]"), r.col(8)},
            {QStringLiteral("[说明]"), r.col(11)},         {QStringLiteral("[图书馆]"), libraryName()},
            {QStringLiteral("[经手人]"), r.col(9)},        {QStringLiteral("[单据日期]"), serverDate()}};
    });
}

// Columns as in builtInPrint; [经手人] is column 9, the built-in footer.
QString strPrintSlip(const PrintTable& notices, int row) {
    return fromTemplate(QStringLiteral("LT_PrtPrint.ini"), notices, row, [](const NoticeRow& r) {
        return Placeholders{
            {QStringLiteral("[交款项目]"), r.col(4)},      {QStringLiteral("[姓名]"), r.col(2)},
            {QStringLiteral("[证件号]"), r.col(1)},        {QStringLiteral("[读者条码]"), r.col(11)},
            {QStringLiteral("[交款方式]"), r.col(7)},
            {QStringLiteral("[金额]"), SlipPrintAmount(r.col(5), r.col(6))},
            {QStringLiteral("[交款时间]"), r.col(3)},      {QStringLiteral("[票据号]"), r.col(8)},
            {QStringLiteral("[图书馆]"), libraryName()},   {QStringLiteral("[经手人]"), r.col(9)},
            {QStringLiteral("[单据日期]"), serverDate()}};
    });
}

// Columns as in builtInReg; a non-numeric column 4 fills [金额] as it stands.
QString strRegSlip(const PrintTable& notices, int row) {
    return fromTemplate(QStringLiteral("LT_PrtReg.ini"), notices, row, [](const NoticeRow& r) {
        return Placeholders{
            {QStringLiteral("[交款项目]"), r.col(7)},      {QStringLiteral("[单位]"), r.col(3)},
            {QStringLiteral("[姓名]"), r.col(2)},          {QStringLiteral("[证件号]"), r.col(1)},
            {QStringLiteral("[读者条码]"), r.col(8)},      {QStringLiteral("[金额]"), SlipRegAmount(r.col(4))},
            {QStringLiteral("[交款时间]"), r.col(5)},      {QStringLiteral("[图书馆]"), libraryName()},
            {QStringLiteral("[经手人]"), r.col(6)},        {QStringLiteral("[单据日期]"), serverDate()}};
    });
}

// [方式] carries its own label only when the way code is known, else it is empty. [明细] labels each
// addend after the first, where the built-in layout names them in its label.
QString strRecpSlip(const PrintTable& notices, int row) {
    return fromTemplate(QStringLiteral("LT_PrtRecp.ini"), notices, row, [](const NoticeRow& r) {
        const QString way = wayName(r.col(14));
        return Placeholders{
            {QStringLiteral("[方式]"), way.isEmpty() ? QString() : QStringLiteral("方式：") + way},
            {QStringLiteral("[姓名]"), r.col(9)},          {QStringLiteral("[证件号]"), r.col(10)},
            {QStringLiteral("[读者条码]"), r.col(21)},     {QStringLiteral("[题名]"), r.col(1)},
            {QStringLiteral("[责任者]"), r.col(2)},        {QStringLiteral("[索书号]"), r.col(6)},
            {QStringLiteral("[出版社]"), r.col(3)},        {QStringLiteral("[出版年]"), r.col(4)},
            {QStringLiteral("[馆藏地]"), r.col(5)},        {QStringLiteral("[财产号]"), r.col(7)},
            {QStringLiteral("[条码号]"), r.col(8)},        {QStringLiteral("[总额]"), SlipRecpTotal(r.col(18))},
            {QStringLiteral("[明细]"), r.col(19) + QStringLiteral(" + 加工费1") + r.col(16) +
                                           QStringLiteral(" + 加工费2") + r.col(17) + QStringLiteral(" + 超期额") +
                                           r.col(20)},
            {QStringLiteral("[票据号]"), r.col(15)},       {QStringLiteral("[备注]"), r.col(13)},
            {QStringLiteral("[图书馆]"), libraryName()},   {QStringLiteral("[经手人]"), r.col(11)},
            {QStringLiteral("[单据日期]"), serverDate()}};
    });
}

// ------------------------------------------------------- computed values

QString SlipOverdueDays(const QString& column11) { return PlainDecimal(LeadingNumber(column11)); }

// Strict: both columns must be numbers. Example: "50" and "20" print LIB_MoneyText(30); an empty
// column 5 throws, naming column 5.
QString SlipMoneyAmount(const QString& column5, const QString& column6) {
    const double a = requireNumber(column5, 5);
    const double b = requireNumber(column6, 6);
    return LIB_MoneyText(a - b);
}

// Unlike SlipMoneyAmount, the columns are read with LeadingNumber, not requireNumber.
QString SlipPrintAmount(const QString& column5, const QString& column6) {
    return LIB_MoneyText(LeadingNumber(column5) - LeadingNumber(column6));
}

// Never fails: a number is shown as money text, anything else is returned unchanged.
QString SlipRegAmount(const QString& column4) {
    double v = 0;
    return numberOf(column4, &v) ? LIB_MoneyText(v) : column4;
}

// The sign is dropped. Example: "-35.5" gives PlainDecimal(35.5); a non-numeric column 18 throws,
// naming column 18.
QString SlipRecpTotal(const QString& column18) { return PlainDecimal(std::fabs(requireNumber(column18, 18))); }

// ------------------------------------------------------------------ build

QString BuiltInSlip(SlipGroup group, const PrintTable& notices, int row) {
    // One NoticeRow serves the whole layout; the first missing column it reads throws and ends the
    // slip.
    const NoticeRow r(notices, row);
    switch (group) {
    case SlipGroup::Recall: return builtInRecall(r);
    // Remind alone needs the table's kind, for its title.
    case SlipGroup::Remind: return builtInRemind(r, SlipKindOf(notices));
    case SlipGroup::ExceedFine: return builtInExceedFine(r);
    case SlipGroup::Volt: return builtInVolt(r);
    case SlipGroup::Lend: return builtInLend(r);
    case SlipGroup::Ret: return builtInRet(r);
    case SlipGroup::Money: return builtInMoney(r);
    case SlipGroup::Print: return builtInPrint(r);
    case SlipGroup::Reg: return builtInReg(r);
    case SlipGroup::Recp: return builtInRecp(r);
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

QString MakeSlip(SlipGroup group, const PrintTable& notices, int row) {
    QString text;
    switch (group) {
    case SlipGroup::Recall: text = strAsbackSlip(notices, row); break;
    case SlipGroup::Remind: text = strRemindSlip(notices, row); break;
    case SlipGroup::ExceedFine: text = strExceedFineSlip(notices, row); break;
    case SlipGroup::Volt: break;  // no template: always the built-in layout
    case SlipGroup::Lend: text = strLendSlip(notices, row); break;
    case SlipGroup::Ret: text = strRetSlip(notices, row); break;
    case SlipGroup::Money: text = strMoneySlip(notices, row); break;
    case SlipGroup::Print: text = strPrintSlip(notices, row); break;
    case SlipGroup::Reg: text = strRegSlip(notices, row); break;
    case SlipGroup::Recp: text = strRecpSlip(notices, row); break;
    }
    // Any empty template result falls back, including a template whose placeholders all filled to
    // nothing.
    return text.isEmpty() ? BuiltInSlip(group, notices, row) : text;
}

namespace {

// The day of a build, for its length; the scope's step while the build asks
// the clock.
class SlipDating {
public:
    // With a date given, the slips carry it; otherwise the current after-commit scope, if any, is
    // taken so a clock failure is reported as a missing slip date.
    explicit SlipDating(const QString& date) : m_told(date.isEmpty() ? LIB_AfterCommit::Current() : nullptr) {
        s_slipDate = date;
        if (!m_told) return;
        // After a commit a clock that cannot be read leaves the notices
        // without their date: that is what is missing, not the operation's
        // next step.
        m_missing = m_told->Missing();
        // The scope's former text is saved just above, so the destructor can restore it.
        m_told->SetMissing(QStringLiteral("单据上没有日期"));
    }
    // Clearing s_slipDate makes slips built outside a build ask the server again; it runs even
    // when the build throws.
    ~SlipDating() {
        s_slipDate.clear();
        if (m_told) m_told->SetMissing(m_missing);
    }
    // A copy would clear the date and restore the scope's text a second time.
    SlipDating(const SlipDating&) = delete;
    SlipDating& operator=(const SlipDating&) = delete;

private:
    LIB_AfterCommit* m_told;
    QString m_missing;
};

}  // namespace

// cols 2 gives two slips per output row; any other value gives one.
QVector<SlipFailure> subMakeSlips(const PrintTable& notices, int cols, const QString& date) {
    const SlipDating dating(date);
    const int c = cols == 2 ? 2 : 1;
    // A negative row count is taken as zero.
    const int n = std::max(0, notices.LastRow());
    // Two-column pages round up. Example: n = 5 and c = 2 give 3 rows, and the second cell of row
    // 3 stays empty.
    const int rows = c == 1 ? n : (n + 1) / 2;
    PrintTable out;
    // Sized before the data check, so the globals get a table of the right shape even when there
    // is nothing to build.
    out.Redim(rows, c);
    QVector<SlipFailure> failures;
    // No rows or no columns produce one failure with row 0, which SlipFailureMessage shows on its
    // own.
    if (n < 1 || notices.LastCol() < 1) {
        failures << SlipFailure{0, QStringLiteral("没有通知单数据")};
    } else {
        // The group is decided once, from row 1, for every row.
        const SlipGroup group = SlipGroupOf(SlipKindOf(notices));
        // Every slip without a day of its operation asks the clock for its
        // date; a clock that cannot be read is told once for the print, not
        // once per slip.
        LIB_OneClockMessage oneMessage;
        for (int r = 1; r <= n; ++r) {
            // Only SlipError is caught: a failing row leaves its cell empty and the loop goes on,
            // while any other exception ends the build.
            try {
                const QString text = MakeSlip(group, notices, r);
                if (c == 2)
                    out.SetCell((r + 1) / 2, r % 2 == 1 ? 1 : 2, text);
                else
                    out.SetCell(r, 1, text);
            } catch (const SlipError& e) {
                failures << SlipFailure{r, e.reason()};
            }
        }
    }
    // The globals are written even when some or all rows failed.
    g_varPrintData = out;
    g_lngPrintRows = rows;
    g_lngPrintCols = c;
    return failures;
}

QString SlipFailureMessage(const QVector<SlipFailure>& failures) {
    // No failures, no message.
    if (failures.isEmpty()) return QString();
    // The lone row-0 failure shows only its reason, with the same leading E as the grouped
    // message.
    if (failures.size() == 1 && failures[0].row == 0) return QStringLiteral("E") + failures[0].reason + QStringLiteral("！");
    // Rows that failed for the same reason are named together (a table too
    // narrow for its kind fails on every row alike).
    QStringList reasons;
    // The QMap only collects rows; reasons keeps the order each reason first appeared, which
    // QMap's sorted keys would lose.
    QMap<QString, QList<int>> rowsOf;
    for (const SlipFailure& f : failures) {
        if (!rowsOf.contains(f.reason)) reasons << f.reason;
        rowsOf[f.reason] << f.row;
    }
    // At most 10 row numbers are listed per reason. Example: 25 rows failing alike list rows 1 to
    // 10, then the total of 25.
    constexpr int kShownRows = 10;
    QString text = QStringLiteral("E以下通知单无法生成，没有显示：");
    for (const QString& reason : reasons) {
        const QList<int>& rows = rowsOf[reason];
        QStringList numbers;
        for (int i = 0; i < rows.size() && i < kShownRows; ++i) numbers << QString::number(rows[i]);
        QString which = QStringLiteral("第") + numbers.join(QStringLiteral("、")) + QStringLiteral("行");
        if (rows.size() > kShownRows) which += QStringLiteral("等%1行").arg(rows.size());
        // Each reason starts its own line after its row list.
        text += QStringLiteral("\n") + which + QStringLiteral("：") + reason;
    }
    return text;
}
