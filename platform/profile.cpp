/*
 * Reads and writes INI-style settings files stored in GBK, following the Windows profile calls.
 * Each call reads the whole file into lines and finds a section by its name, ignoring case. A
 * write rewrites the whole file with CRLF line ends, and paths are first matched against the disk
 * ignoring case. Nothing is kept between calls, and a file that cannot be opened reads as empty,
 * so lookups return their default.
 */
#include "profile.h"

#include "gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QStringList readLines(const QString& fileName, bool* exists) {
    QFile f(ResolvePathIgnoringCase(fileName));
    *exists = f.open(QIODevice::ReadOnly);
    if (!*exists) return {};
    QString text = GbkToString(f.readAll());
    // Both CRLF and a lone CR become one line break, and the empty piece a final newline leaves is
    // dropped: "a\r\nb\r\n" gives two lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Windows trims blanks and tabs around names and values.
QString trimBlanks(const QString& s) {
    int b = 0, e = static_cast<int>(s.size());
    while (b < e && (s[b] == QLatin1Char(' ') || s[b] == QLatin1Char('\t'))) ++b;
    while (e > b && (s[e - 1] == QLatin1Char(' ') || s[e - 1] == QLatin1Char('\t'))) --e;
    return s.mid(b, e - b);
}

// "  [ Main ]" gives "Main"; with no closing bracket the rest of the line is the name, and a line
// not starting with '[' is no header.
bool sectionName(const QString& line, QString* name) {
    QString t = trimBlanks(line);
    if (!t.startsWith(QLatin1Char('['))) return false;
    int close = static_cast<int>(t.indexOf(QLatin1Char(']')));
    *name = trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
    return true;
}

// Blank and ';' lines are not entries. Only the first '=' splits, so "a = b=c" gives a and b=c,
// and a line with none is a key with an empty value.
bool keyValue(const QString& line, QString* key, QString* value) {
    QString t = trimBlanks(line);
    if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) return false;
    int eq = static_cast<int>(t.indexOf(QLatin1Char('=')));
    if (eq < 0) {
        *key = t;
        *value = QString();
        return true;
    }
    *key = trimBlanks(t.left(eq));
    *value = trimBlanks(t.mid(eq + 1));
    return true;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool writeLines(const QString& fileName, const QStringList& lines) {
    QString path = ResolvePathIgnoringCase(fileName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file as it was;
    // missing folders are made first.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray out;
    for (const QString& l : lines) {
        out += GbkFromString(l);
        out += "\r\n";
    }
    f.write(out);
    return f.commit();
}

}  // namespace

// Keeps each path part that exists, otherwise takes the first entry of that folder equal to it
// ignoring case; with no such entry the path comes back unchanged. "conf/APP.ini" gives
// "Conf/app.ini" when that is what is on disk.
QString ResolvePathIgnoringCase(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    QString clean = QDir::fromNativeSeparators(path);
    const bool absolute = clean.startsWith(QLatin1Char('/'));
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    for (int i = 0; i < parts.size(); ++i) {
        QString candidate = QDir(current).filePath(parts[i]);
        if (!QFileInfo::exists(candidate)) {
            const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            QString found;
            for (const QString& e : entries)
                if (sameName(e, parts[i])) { found = e; break; }
            if (found.isEmpty()) return path;
            candidate = QDir(current).filePath(found);
        }
        current = candidate;
    }
    if (!absolute && current.startsWith(QLatin1String("./"))) current = current.mid(2);
    return current;
}

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& fileName,
                                int bufferSize) {
    // bufferSize - 1 bytes leave room for the terminator a Windows buffer holds: with 5, a
    // six-byte "中文字" comes back as "中文".
    auto cut = [bufferSize](const QString& v) { return GbkLeftBytes(v, bufferSize - 1); };
    bool exists = false;
    const QStringList lines = readLines(fileName, &exists);
    bool inSection = false;
    for (const QString& line : lines) {
        QString name;
        if (sectionName(line, &name)) {
            // Only the first section with that name is read; a later one of the same name is never
            // reached.
            if (inSection) break;
            inSection = sameName(name, section);
            continue;
        }
        if (!inSection) continue;
        QString k, v;
        if (!keyValue(line, &k, &v) || !sameName(k, key)) continue;
        // Matching quotes at both ends are dropped: 'abc' gives abc, while 'abc" keeps both marks.
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
            v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        return cut(v);
    }
    // Windows drops the default's trailing blanks only.
    QString def = defaultValue;
    while (def.endsWith(QLatin1Char(' '))) def.chop(1);
    return cut(def);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& fileName) {
    // The marker tells a missing key, which gives the default, from a present one, whose leading
    // sign and digits are converted: "42abc" gives 42, "-7" gives -7, and an empty or non-numeric
    // value gives 0.
    const QString marker = QStringLiteral("\x01missing");
    QString v = GetPrivateProfileString(section, key, marker, fileName);
    if (v == marker) return defaultValue;
    int i = 0;
    if (i < v.size() && (v[i] == QLatin1Char('-') || v[i] == QLatin1Char('+'))) ++i;
    while (i < v.size() && v[i].isDigit()) ++i;
    return v.left(i).toInt();
}

bool WritePrivateProfileString(const QString& section, const QString& key,
                               const QString& value, const QString& fileName) {
    bool exists = false;
    QStringList lines = readLines(fileName, &exists);
    int sectionStart = -1, sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (sectionName(lines[i], &name)) {
            if (sectionStart >= 0) { sectionEnd = i; break; }
            if (sameName(name, section)) sectionStart = i;
        }
    }
    if (sectionStart >= 0 && sectionEnd < 0) sectionEnd = static_cast<int>(lines.size());

    // A null key, not an empty one, removes the section from its header up to the next header; a
    // missing section needs no write.
    if (key.isNull()) {
        if (sectionStart < 0) return true;
        lines.erase(lines.begin() + sectionStart, lines.begin() + sectionEnd);
        return writeLines(fileName, lines);
    }
    if (sectionStart < 0) {
        if (value.isNull()) return true;
        lines << QStringLiteral("[%1]").arg(section) << key + QLatin1Char('=') + value;
        return writeLines(fileName, lines);
    }
    // A new key goes after the last entry of the section, so blank and comment lines after it stay
    // before the next header. An existing key keeps its own spelling, and only its first
    // occurrence is changed, or removed for a null value.
    int lastKeyLine = sectionStart;
    for (int i = sectionStart + 1; i < sectionEnd; ++i) {
        QString k, v;
        if (!keyValue(lines[i], &k, &v)) continue;
        lastKeyLine = i;
        if (sameName(k, key)) {
            if (value.isNull()) lines.removeAt(i);
            else lines[i] = k + QLatin1Char('=') + value;
            return writeLines(fileName, lines);
        }
    }
    if (value.isNull()) return true;
    lines.insert(lastKeyLine + 1, key + QLatin1Char('=') + value);
    return writeLines(fileName, lines);
}

QStringList GetPrivateProfileKeys(const QString& section, const QString& fileName) {
    bool exists = false;
    const QStringList lines = readLines(fileName, &exists);
    QStringList keys;
    bool inSection = false;
    for (const QString& line : lines) {
        QString name;
        if (sectionName(line, &name)) {
            if (inSection) break;
            inSection = sameName(name, section);
            continue;
        }
        QString k, v;
        // Every entry counts, a line without '=' included, and a repeated key is listed each time.
        if (inSection && keyValue(line, &k, &v)) keys << k;
    }
    return keys;
}

QStringList GetPrivateProfileSections(const QString& fileName) {
    bool exists = false;
    const QStringList lines = readLines(fileName, &exists);
    QStringList names;
    for (const QString& line : lines) {
        QString name;
        if (sectionName(line, &name)) names << name;
    }
    return names;
}
