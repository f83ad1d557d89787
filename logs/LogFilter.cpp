/*
 * Holds the tables and text builders that the operation-log windows share. The business names and
 * codes are parallel lists read by position, so GetBusinessCode, GetBusinessName and
 * BusinessPositionOfHead all turn on one index. LogWorkerEntry and LogEntryKey are a pair: the key
 * reads back what the entry wrote. Both the search and the count selects start from periodClauses
 * and add a quoted AND clause only for each non-empty filter value. The three detail selects
 * return fixed column orders that frmLogSearch reads by index.
 */
#include "LogFilter.h"

#include "LibDb.h"

// Position 0 is the no-limit entry. Its code is the empty string, so choosing it adds no business
// clause.
const QStringList kLogBusinessNames = {QStringLiteral("[不限]"), QStringLiteral("采访"), QStringLiteral("编目"),
                                       QStringLiteral("典藏"),   QStringLiteral("流通"), QStringLiteral("期刊"),
                                       QStringLiteral("统计"),   QStringLiteral("系统")};
// These are read in step with the names. Position 6 carries "7" and position 7 carries "6", which
// is why BusinessPositionOfHead swaps those two digits.
const QStringList kLogBusinessCodes = {QString(),          QStringLiteral("1"), QStringLiteral("2"),
                                       QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                       QStringLiteral("7"), QStringLiteral("6")};

// Each entry pairs the code a channel logs under in the worker column with its caption.
const PseudoWorker kPseudoWorkers[11] = {
    {"ACS", "自助借还接口"}, {"API", "标准接口"}, {"APP", "应用服务"}, {"IVR", "语音自助"},
    {"MAPP", "移动APP"},     {"MAPI", "移动接口"}, {"MWEI", "微信服务"}, {"MWEB", "移动OPAC"},
    {"OPAC", "OPAC"},        {"SELF", "自助服务"}, {"SMS", "短信服务"},
};

QString GetBusinessCode(const QString& name) {
    const int i = kLogBusinessNames.indexOf(name);
    // Position 0 and unknown names both fall to "0". For example, the name at position 7 yields
    // "6".
    return i >= 1 ? kLogBusinessCodes[i] : QStringLiteral("0");
}

QString GetBusinessName(const QString& logType) {
    const QString digit = logType.left(1);
    if (digit.isEmpty()) return QString();
    const int i = kLogBusinessCodes.indexOf(digit);
    // The i >= 1 test keeps position 0's empty code from being returned. For example, "7..." finds
    // "7" at position 6 and returns the name at position 6.
    return i >= 1 ? kLogBusinessNames[i] : QString();
}

int BusinessPositionOfHead(const QString& head) {
    const QString h = head.trimmed();
    if (h.isEmpty()) return 0;
    const QChar c = h.at(0);
    // Only the digits 0..7 name a position; "8" or a letter selects the no-limit entry.
    if (c < QLatin1Char('0') || c > QLatin1Char('7')) return 0;
    int pos = c.digitValue();
    // A head beginning with "6" selects position 7 and one beginning with "7" selects position 6,
    // so that kLogBusinessCodes at the result gives back the same digit. A head beginning with "0"
    // gives position 0.
    if (pos == 6) pos = 7;
    else if (pos == 7) pos = 6;
    return pos;
}

QString LogWorkerEntry(const QString& wkrNo, const QString& name) {
    // leftJustified pads short numbers without cutting long ones. "12" becomes "12" plus two
    // blanks, then four more blanks and the name, so LogEntryKey reads "12" back.
    return wkrNo.trimmed().leftJustified(4, QLatin1Char(' ')) + QStringLiteral("    ") + name;
}

QString LogEntryKey(const QString& entry) {
    const int blank = entry.indexOf(QLatin1Char(' '));
    // An entry with no blank is all key.
    return (blank < 0 ? entry : entry.left(blank)).trimmed();
}

namespace {

// The period and the join that both selects begin their conditions with.
QString periodClauses(const LogFilter& f) {
    // Dates are compared as quoted text, which sorts correctly in the "yyyy-mm-dd" form. The join
    // to LOG_TYPE supplies LOG_NAME. This must come first because every later clause begins with
    // AND.
    return QStringLiteral("  WHERE a.LOG_DATE >= ") + LIB_SqlQuote(f.startDate) +
           QStringLiteral("  AND   a.LOG_DATE <= ") + LIB_SqlQuote(f.endDate) +
           QStringLiteral("  AND   a.LOG_TYPE = b.LOG_TYPE ");
}

QString workerComputerClauses(const LogFilter& f) {
    QString s;
    // An empty worker or computer means any.
    if (!f.worker.isEmpty()) s += QStringLiteral(" AND a.WKR_NO = ") + LIB_SqlQuote(f.worker);
    if (!f.computer.isEmpty()) s += QStringLiteral(" AND a.COMPUTER = ") + LIB_SqlQuote(f.computer);
    return s;
}

}  // namespace

QString LogSearchSql(const LogFilter& f) {
    // frmLogSearch::subFillLog relies on this field order. Field 2, LOG_TYPE, is replaced there by
    // its business name, and fields 6 to 8 land in grid columns 7 to 9.
    QString s = QStringLiteral(" SELECT a.LOG_DATE || ' ' || a.LOG_TIME,b.LOG_NAME,a.LOG_TYPE,a.WKR_NO,a.COMPUTER,") +
                QStringLiteral("        a.LOCATION_NAME,a.MARC_REC_NO,a.PROP_NO,a.CERT_ID, ") +
                QStringLiteral("        a.DATA1,a.DATA2,a.DATA3 ") + QStringLiteral("  FROM  LOG_DETL a , LOG_TYPE b") +
                periodClauses(f);
    // The business digit is the first character of the operation code, so area "1" matches every
    // code that starts with 1.
    if (!f.business.isEmpty()) s += QStringLiteral(" AND SUBSTR(a.LOG_TYPE,1,1) = ") + LIB_SqlQuote(f.business);
    if (!f.logType.isEmpty()) s += QStringLiteral(" AND b.LOG_TYPE = ") + LIB_SqlQuote(f.logType);
    s += workerComputerClauses(f);
    const QString marc = f.marcRecNo.trimmed();
    // Record numbers are ten characters: a partly typed one filters nothing.
    if (marc.size() == 10) s += QStringLiteral(" AND a.MARC_REC_NO = ") + LIB_SqlQuote(marc);
    // The copy number and the certificate id filter at any non-empty length, unlike the record
    // number.
    if (!f.propNo.trimmed().isEmpty()) s += QStringLiteral(" AND a.PROP_NO = ") + LIB_SqlQuote(f.propNo.trimmed());
    if (!f.certId.trimmed().isEmpty()) s += QStringLiteral(" AND a.CERT_ID = ") + LIB_SqlQuote(f.certId.trimmed());
    for (int k = 0; k < 3; ++k) {
        const QString v = f.data[k].trimmed();
        // k = 0..2 become DATA1..DATA3, and each non-empty value adds its own clause.
        if (!v.isEmpty()) s += QStringLiteral(" AND a.DATA%1 = ").arg(k + 1) + LIB_SqlQuote(v);
    }
    return s + QStringLiteral(" ORDER BY a.LOG_DATE,a.LOG_TIME ");
}

QString LogStatSql(const LogFilter& f) {
    QString s = QStringLiteral(" SELECT a.LOG_TYPE,b.LOG_NAME,a.WKR_NO,COUNT(*)") +
                QStringLiteral("  FROM  LOG_DETL a , LOG_TYPE b") + periodClauses(f);
    // A chosen operation code already fixes its first digit, so the business clause is added only
    // when no code is chosen.
    if (!f.logType.isEmpty()) s += QStringLiteral(" AND b.LOG_TYPE = ") + LIB_SqlQuote(f.logType);
    else if (!f.business.isEmpty()) s += QStringLiteral(" AND SUBSTR(a.LOG_TYPE,1,1) = ") + LIB_SqlQuote(f.business);
    s += workerComputerClauses(f);
    // The grouping matches the non-aggregate fields, so the select yields one count per code and
    // worker.
    return s + QStringLiteral(" GROUP BY a.LOG_TYPE,b.LOG_NAME,a.WKR_NO ") + QStringLiteral(" ORDER BY a.LOG_TYPE");
}

QString LogReaderSql(const QString& certId) {
    // A reader keeps the cards it had before (cancelled, lost): the pane
    // shows the card in force, so the highest flag comes first.
    return QStringLiteral(" SELECT reader.name,") + QStringLiteral("        reader.cert_id,") +
           QStringLiteral("        reader_cert.redr_cert_id ,") + QStringLiteral("        reader.redr_type_code,") +
           QStringLiteral("        reader.dept,") + QStringLiteral("        reader.code01,") +
           QStringLiteral("        reader.r_dep_id ") + QStringLiteral("   FROM reader,reader_cert ") +
           QStringLiteral("  WHERE reader.cert_id = ") + LIB_SqlQuote(certId) +
           QStringLiteral("    AND reader.cert_id = reader_cert.cert_id ") +
           QStringLiteral("  ORDER BY reader_cert.cert_flag DESC,reader_cert.oper_date DESC");
}

// Reaches the record through the copy's MARC_REC_NO, and the call number comes from the copy row.
// The seven fields follow LogMarcSql's order: six texts, then a document type code.
QString LogItemSql(const QString& propNo) {
    return QStringLiteral(" SELECT  a.CALL_NO,b.M_TITLE,b.M_AUTHOR, ") +
           QStringLiteral("         b.M_ISBN,b.M_PUBLISHER, ") + QStringLiteral("         b.M_PUB_YEAR,b.DOC_TYPE_CODE ") +
           QStringLiteral(" FROM    INDI_ACCT a ,MARC b ") + QStringLiteral(" WHERE   a.PROP_NO = ") +
           LIB_SqlQuote(propNo) + QStringLiteral(" AND     a.MARC_REC_NO = b.MARC_REC_NO ");
}

// Returns the same seven fields as LogItemSql, with the record's own call number, so
// fillTitleColumn reads both alike.
QString LogMarcSql(const QString& marcRecNo) {
    return QStringLiteral(" SELECT  M_CALL_NO,M_TITLE,M_AUTHOR, ") + QStringLiteral("         M_ISBN,M_PUBLISHER, ") +
           QStringLiteral("         M_PUB_YEAR,DOC_TYPE_CODE ") + QStringLiteral(" FROM    MARC ") +
           QStringLiteral(" WHERE MARC.MARC_REC_NO = ") + LIB_SqlQuote(marcRecNo);
}
