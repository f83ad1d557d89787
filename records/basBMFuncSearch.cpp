// basBMFunc: preparing search values for the book search (width, stop words,
// ISBN forms, escapes) and the UTF-8 percent encoding.
#include "basBMFunc.h"

#include "LibText.h"

namespace {

// Keeps each character of text that does not occur anywhere in set; an empty set returns text
// unchanged.
QString removeCharacters(const QString& text, const QString& set) {
    if (set.isEmpty()) return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!set.contains(c)) out.append(c);
    return out;
}

// Two uppercase hex digits, zero-padded: 10 gives "0A".
QString hex2(unsigned value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

// Counts a double-byte character as two columns and returns how many characters fit in width. For
// example, "a中b" with width 3 gives 2, and with width 2 gives 1 because 中 would overrun.
int BM_FitWidth(const QString& text, int width) {
    int running = 0;
    int n = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        running += LIB_IsDoubleByte(QString(text.at(i))) ? 2 : 1;
        if (running == width) {
            n = static_cast<int>(i) + 1;
            break;
        }
        if (running > width) {
            n = static_cast<int>(i);
            break;
        }
    }
    // A text narrower than width returns its length plus one, not its length.
    if (n < 0) return static_cast<int>(text.size()) + 1;
    // Blanks at the cut are not worth a search column.
    while (n > 0 && text.at(n - 1) == QLatin1Char(' ')) --n;
    return n;
}

QString BM_StripStopwords(const QString& text) {
    QString t = LIB_Trim(text);
    if (t.isEmpty()) return QString();
    // Entries 2 and 3 are character sets removed anywhere, entry 0 is a comma list of whole words,
    // and entry 1 is a comma list of items passed to LIB_Replace with an empty replacement.
    t = removeCharacters(t, g_strStopword[2]);
    t = removeCharacters(t, g_strStopword[3]);
    // The commas on both sides stop "AN" matching inside "AND". Words are upper-cased first, so
    // only upper-case list entries match.
    const QString stopList = QStringLiteral(",") + g_strStopword[0] + QStringLiteral(",");
    QStringList kept;
    for (const QString& word : LIB_Trim(t).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!stopList.contains(QStringLiteral(",") + word.toUpper() + QStringLiteral(","))) kept << word;
    t = LIB_Trim(kept.join(QLatin1Char(' ')));
    for (const QString& item : g_strStopword[1].split(QLatin1Char(','))) {
        int start = 0;
        t = LIB_Replace(t, LIB_Trim(item), QString(), start);
    }
    return t;
}

bool BM_GroupUsesStopwords(const QString& group) {
    // Only the CN search groups decide, whatever the format searched.
    const int rows = qMin(g_intIdxParaMaxRow, static_cast<int>(g_udtIdxParaSearch.size()));
    for (int r = 0; r < rows; ++r) {
        const MarcIdxPara& p = g_udtIdxParaSearch.at(r).at(0);
        if (p.marc_idx_grp == group) return p.stopword_flag == 1;
    }
    return false;
}

// Moves between the 10- and 13-digit forms and drops the check digit without recomputing it. For
// example, "7301123456" gives "978730112345". Any other length gives empty.
QString BM_IsbnOtherForm(const QString& isbn) {
    const qsizetype n = isbn.size();
    if (isbn.contains(QLatin1Char('-'))) {
        if (n == 13) return QStringLiteral("978-") + isbn.left(12);
        if (n == 17) return isbn.mid(4, 12);
        return QString();
    }
    if (n == 10) return QStringLiteral("978") + isbn.left(9);
    if (n == 13) return isbn.startsWith(QLatin1String("977")) ? isbn.mid(3, 7) : isbn.mid(3, 9);
    return QString();
}

QString BM_ToUnistrEscapes(const QString& text) {
    QString out;
    out.reserve(text.size() * 5);
    // Each UTF-16 unit becomes a backslash and four hex digits, high byte first: 'A' gives
    // "\0041".
    for (QChar c : text) out += QLatin1Char('\\') + hex2(c.unicode() >> 8) + hex2(c.unicode() & 0xFF);
    return out;
}

QString BM_UrlEncodeUtf8(const QString& text) {
    QString out;
    const QByteArray bytes = text.toUtf8();
    out.reserve(bytes.size() * 3);
    // Every byte is encoded, letters and digits too: "é" gives "%C3%A9".
    for (char b : bytes) out += QLatin1Char('%') + hex2(static_cast<unsigned char>(b));
    return out;
}
