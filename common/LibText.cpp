#include "LibText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>

#include "platform/gbk.h"

namespace {

const QString kBlank = QStringLiteral(" ");

// 1-based position of search in s from position start, 0 when absent; an
// empty search is found where the search starts, nothing is found in an
// empty text or beyond its end. Every routine here counts this way.
int inStr(int start, const QString& s, const QString& search) {
    if (start < 1) start = 1;
    if (s.isEmpty() || start > s.size()) return 0;
    if (search.isEmpty()) return start;
    const qsizetype idx = s.indexOf(search, start - 1, Qt::CaseSensitive);
    return idx < 0 ? 0 : static_cast<int>(idx) + 1;
}

QString dropLeadingSpaces(const QString& s) {
    qsizetype b = 0;
    while (b < s.size() && s.at(b) == QLatin1Char(' ')) ++b;
    return s.mid(b);
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool allAsciiDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (!isAsciiDigit(c)) return false;
    return true;
}

// Reads "yyyy-m-d" or "yyyy-m" (the first of the month). Two-digit and
// day-first texts are not guessed at.
QDate readYearFirstDate(const QString& s) {
    const QStringList parts = s.split(QLatin1Char('-'));
    if (parts.size() < 2 || parts.size() > 3) return {};
    for (const QString& p : parts)
        if (!allAsciiDigits(p)) return {};
    if (parts[0].size() != 4 || parts[1].size() > 2) return {};
    if (parts.size() == 3 && parts[2].size() > 2) return {};
    const int day = parts.size() == 3 ? parts[2].toInt() : 1;
    return QDate(parts[0].toInt(), parts[1].toInt(), day);
}

QString writeDate(const QDate& d, const QString& pattern) {
    auto startsWith = [&](qsizetype at, const char* token) {
        return pattern.mid(at).startsWith(QLatin1String(token), Qt::CaseInsensitive);
    };
    auto pad = [](int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); };
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        if (startsWith(i, "yyyy")) { out += pad(d.year(), 4); i += 4; }
        else if (startsWith(i, "yy")) { out += pad(d.year() % 100, 2); i += 2; }
        else if (startsWith(i, "mm")) { out += pad(d.month(), 2); i += 2; }
        else if (startsWith(i, "m")) { out += QString::number(d.month()); i += 1; }
        else if (startsWith(i, "dd")) { out += pad(d.day(), 2); i += 2; }
        else if (startsWith(i, "d")) { out += QString::number(d.day()); i += 1; }
        else { out += pattern.at(i); i += 1; }
    }
    return out;
}

}  // namespace

QString LIB_TrimBlanks(const QString& text) {
    QString s = LIB_Trim(text);
    if (s.isEmpty()) return QString();

    // Runs of blanks become one blank.
    int i = inStr(1, s, kBlank);
    while (i > 0) {
        s = s.left(i - 1) + kBlank + dropLeadingSpaces(s.mid(i));
        i = inStr(i + 1, s, kBlank);
    }

    // A blank next to a double-byte character is dropped: Chinese text is
    // written without word spaces, so a typed blank there is noise and would
    // defeat a search.
    i = inStr(1, s, kBlank);
    while (i > 0) {
        const bool before = i > 1 && LIB_IsDoubleByte(s.mid(i - 2, 1));
        const bool after = LIB_IsDoubleByte(s.mid(i, 1));
        if (before || after) s.remove(i - 1, 1);
        i = inStr(i + 1, s, kBlank);
    }
    return s;
}

QString LIB_Replace(const QString& text, const QString& search, const QString& replacement,
                    int& start) {
    const int from = start == 0 ? 1 : start;
    start = 0;
    if (text.isEmpty() || search.isEmpty() || from < 0) return text;

    QString s = text;
    int pos = inStr(from, s, search);
    while (pos > 0) {
        s = s.left(pos - 1) + replacement + s.mid(pos - 1 + search.size());
        // Go on behind the replacement: doubling "'" must not loop forever.
        pos = inStr(pos + static_cast<int>(replacement.size()), s, search);
    }
    return s;
}

QString LIB_SplitToken(QString& text, const QString& separator) {
    // An empty separator would hand back "" and leave the text as it was,
    // and a caller looping until the text is used up would never end.
    const int p = separator.isEmpty() ? 0 : inStr(1, text, separator);
    if (p == 0) {
        QString whole = text;
        text = QString();
        return whole;
    }
    QString token = text.left(p - 1);
    text = text.mid(p - 1 + separator.size());
    return token;
}

QString LIB_GetBetween(QString& text, const QString& first, const QString& second, bool* ok) {
    if (ok) *ok = true;
    const int p = inStr(1, text, first);
    if (p == 0) {
        text = QString();
        return QString();
    }
    // The second delimiter is searched from where the first stands, so a
    // second delimiter that overlaps the first one is a malformed text.
    const int q = inStr(p, text, second);
    const int length = q - p - static_cast<int>(first.size());
    if (q == 0 || length < 0) {
        if (ok) *ok = false;
        text = QString();
        return QString();
    }
    QString between = text.mid(p - 1 + first.size(), length);
    text = text.mid(q - 1 + second.size());
    return between;
}

bool LIB_IsDoubleByte(const QString& ch) { return GbkIsDoubleByte(ch); }

QString LIB_FormatDate(const QVariant& value, const QString& pattern) {
    if (!value.isValid() || value.isNull()) return QString();

    // The value's own text is what comes back when it is no date.
    QString kept;
    switch (value.typeId()) {
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            if (!d.isValid()) return QString();
            kept = d.toString(QStringLiteral("yyyy-MM-dd"));
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            if (!dt.isValid()) return QString();
            kept = dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            break;
        }
        default:
            kept = value.toString();
    }

    QString s = kept;
    const bool rocYear = s.startsWith(QStringLiteral("民国")) || s.startsWith(QStringLiteral("民國"));

    // Words before the date ("出版于1998年") go; a text without digits stays.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (isAsciiDigit(s.at(i))) {
            s = s.mid(i);
            break;
        }
    }
    // The date ends at the first character that is no digit or separator:
    // "1998年5月" keeps 1998, "1998/05/01 10:20" keeps the date.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!isAsciiDigit(c) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('/')) {
            s = s.left(i);
            break;
        }
    }

    if (s.size() == 2 && allAsciiDigits(s)) {
        const int n = s.toInt();
        if (rocYear) s = QString::number(n + 1911);
        else s = (n <= 50 ? QStringLiteral("20") : QStringLiteral("19")) + s;
    }
    if (s.size() == 4) s += QStringLiteral("-01");
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!isAsciiDigit(s.at(i))) s[i] = QLatin1Char('-');

    if (pattern == QLatin1String("yyyy")) return s.left(4);

    const QDate d = readYearFirstDate(s);
    if (!d.isValid()) return kept;
    return writeDate(d, pattern).left(pattern.size());
}

QString LIB_Trim(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' ')) ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' ')) --e;
    return text.mid(b, e - b);
}

QString PlainDecimal(double value) {
    const double shown = QString::number(value, 'g', 15).toDouble();
    if (shown == 0.0) return QStringLiteral("0");
    return QString::number(shown, 'f', QLocale::FloatingPointShortest);
}

QString LIB_LikeText(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return t;
}

QString LIB_DateTimeBlank(const QString& stored) {
    // Built in one piece: long lists turn every date of every row.
    const QStringView whole(stored);
    QString shown;
    shown.reserve(stored.size() + 1);
    shown.append(whole.left(10)).append(QLatin1Char(' ')).append(whole.mid(std::min<qsizetype>(10, whole.size())));
    return shown;
}
