/*
 * Runs selects against the bibliographic records and, in wide mode (g_blnWideMarcDb), turns their
 * text columns into hexadecimal dumps and back. LIB_DB_SelectMarc rewrites an ordinary query with
 * LIB_WideMarcQuery; LIB_DB_SelectDump takes a query that already holds its dumps. Both go through
 * selectDecoded, which calls LIB_DB_Select and then LIB_DecodeDumpValues. That function hands each
 * dump cell to BM_DumpToBytes, which rebuilds UTF-16 text from the dumped bytes.
 */
#include "LibDbMarc.h"

#include "LibDb.h"
#include "LibText.h"
#include "msgbox.h"

namespace {

// The words that mark a column of the record summary (searched in the
// upper-cased column expression, anywhere in it).
const char16_t* const kSummaryWords[] = {
    u"M_CALL_NO", u"M_TITLE", u"M_AUTHOR", u"M_PUBLISHER", u"M_PUB_YEAR", u"M_ISBN",
    u"M_CLASSNO", u"M_HEADING", u"M_SEE", u"M_SEEALSO",
    u"题名", u"责任者", u"出版社", u"出版年", u"标准号"};

// The match is by substring, so any upper-cased piece that contains a listed word counts,
// including expressions and aliases.
bool isSummaryColumn(const QString& piece) {
    for (const char16_t* w : kSummaryWords)
        if (piece.contains(QString::fromUtf16(w))) return true;
    return false;
}

// A failure of the decoding counts as a failed select.
int decodeFailure() {
    return LIB_SetPendingError(1003, LIB_DB_OraErrNo(), QStringLiteral("MARC字段值不是有效的十六进制转储"),
                               QStringLiteral("LIB_DB_Select"));
}

// The select with the value rule of the dump reads: text values that arrive
// as dumps are decoded before the caller sees them.
int selectDecoded(const QString& sql, SelectResult& result) {
    // The read goes into a local result, so the caller's result is left untouched when the select
    // or the decoding fails.
    SelectResult read;
    const int status = LIB_DB_Select(sql, read);
    if (status < 0) return status;
    if (g_blnWideMarcDb && !LIB_DecodeDumpValues(read)) return decodeFailure();
    result = read;
    return 0;
}

}  // namespace

QString BM_DumpToBytes(const QString& dump, bool* ok) {
    if (ok) *ok = true;
    // Both "" and "NULL" give an empty text, and ok stays true.
    if (dump.isEmpty() || dump == QLatin1String("NULL")) return QString();
    const qsizetype colon = dump.indexOf(QLatin1Char(':'));
    if (colon < 0) return QString();
    const QString rest = LIB_Trim(dump.mid(colon + 1));
    if (rest.isEmpty()) return QString();
    QByteArray bytes;
    for (QString token : rest.split(QLatin1Char(','))) {
        // A one-digit byte is padded: "a" becomes "0a", which is 10.
        if (token.size() == 1) token.prepend(QLatin1Char('0'));
        bool good = false;
        const uint b = token.toUInt(&good, 16);
        if (!good || token.size() != 2 || b > 0xFF) {
            if (ok) *ok = false;
            return QString();
        }
        bytes.append(static_cast<char>(b));
    }
    // With an odd byte count, the last byte becomes the high byte of a unit with a zero low byte.
    // For example, "41,42,43" gives U+4142 and U+4300.
    if (bytes.size() % 2) bytes.append('\0');
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2)
        text.append(QChar(static_cast<char16_t>((static_cast<uchar>(bytes[i]) << 8) | static_cast<uchar>(bytes[i + 1]))));
    return text;
}

QString LIB_WideMarcQuery(const QString& sql) {
    int start = 0;
    QString s = LIB_Replace(sql, QStringLiteral("select"), QStringLiteral("SELECT"), start);
    s = LIB_Replace(s, QStringLiteral("distinct"), QStringLiteral("DISTINCT"), start);
    s = LIB_Replace(s, QStringLiteral("from"), QStringLiteral("FROM"), start);
    // Drops everything up to and including SELECT.
    LIB_SplitToken(s, QStringLiteral("SELECT"));
    QString query = QStringLiteral("SELECT ");
    if (s.left(9).contains(QLatin1String("DISTINCT"))) query += QStringLiteral(" DISTINCT ");
    QString columns = LIB_SplitToken(s, QStringLiteral("FROM"));
    const QString tail = s;
    columns = LIB_Replace(columns, QStringLiteral("DISTINCT"), QStringLiteral(" "), start);
    for (;;) {
        // The loop stops at the first empty piece, so any columns after it are lost.
        QString piece = LIB_Trim(LIB_SplitToken(columns, QStringLiteral(",")).toUpper());
        if (piece.isEmpty()) break;
        // For example, "m_title" becomes " dump(M_TITLE,16) ".
        if (isSummaryColumn(piece)) piece = QStringLiteral(" dump(") + piece + QStringLiteral(",16) ");
        query += piece + QStringLiteral(",");
    }
    // Removes the comma that follows the last column.
    query.chop(1);
    return query + QStringLiteral(" FROM ") + tail;
}

bool LIB_DecodeDumpValues(SelectResult& result) {
    for (int f = 0; f < result.FieldCount(); ++f) {
        // Only fields whose type row (row 1) holds 10 are decoded; data rows start at row 2.
        if (result.data(f, 1).toInt() != 10) continue;
        for (int row = 2; row < result.RecordCount() + 2; ++row) {
            const QVariant v = result.data(f, row);
            if (!v.isValid()) continue;
            const QString s = v.toString();
            if (!s.startsWith(QLatin1String("Typ=")) && s != QLatin1String("NULL")) continue;
            bool ok = true;
            const QString decoded = BM_DumpToBytes(s, &ok);
            // Stops at the first bad value, and cells already decoded keep their new text.
            if (!ok) return false;
            result.setData(f, row, decoded);
        }
    }
    return true;
}

// option is ignored, and the abort flag and the pending error are left as they are.
int LIB_DB_SelectDump(const QString& sql, SelectResult& result, int option) {
    Q_UNUSED(option);
    return selectDecoded(sql, result);
}

int LIB_DB_SelectMarc(QString& sql, SelectResult& result, int option) {
    Q_UNUSED(option);
    LIB_ClearError();
    // The abort request is used up here, so it applies only to this one call.
    if (g_blnSqlAbort) {
        g_blnSqlAbort = false;
        return -1;
    }
    if (g_blnWideMarcDb) sql = LIB_WideMarcQuery(sql);
    return selectDecoded(sql, result);
}
