#include "MarcRecord.h"

#include <cmath>

#include "gbk.h"

namespace {

// The value of the leading number of a text, as the record reader reads the
// numbers of the leader and the directory: blanks before it are passed over,
// a text without digits gives 0.
int leadingNumber(const QString& text) {
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t'))) ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > 1000000000) break;  // no directory number comes near this
        ++i;
    }
    return static_cast<int>(negative ? -value : value);
}

QString fiveDigits(qint64 n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

// Terminator appended when missing, line ends as blanks: the same positions
// as the stored text, whatever way a chunk was written to the database.
void normaliseBytes(QByteArray& t) {
    if (t.isEmpty() || t.back() != kMarcRecordEnd) t.append(kMarcRecordEnd);
    char* p = t.data();
    for (qsizetype i = 0; i < t.size(); ++i)
        if (p[i] == '\r' || p[i] == '\n') p[i] = ' ';
}

void normaliseText(QString& t) {
    if (t.isEmpty() || t.back() != QLatin1Char(kMarcRecordEnd)) t.append(QLatin1Char(kMarcRecordEnd));
    for (QChar& c : t)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
}

// Checks of a taken-apart record that the reader itself does not need but a
// librarian does: each defect that can make a field read short or wrong.
QStringList describeDefects(const QByteArray& whole, const MarcRecord& rec, int base, int dirBytes) {
    QStringList found;
    if (whole.size() < 25) found << QStringLiteral("记录不足头标长度");
    const int stated = leadingNumber(GbkToString(whole.left(5)));
    if (stated != whole.size())
        found << QStringLiteral("头标记录长度%1与实际长度%2不符").arg(stated).arg(whole.size());
    if (base > whole.size()) {
        found << QStringLiteral("数据基地址%1超出记录末尾").arg(base);
    } else {
        if ((base - 25) % 12 != 0) found << QStringLiteral("目录长度不是12的倍数");
        if (base >= 1 && whole.at(base - 1) != kMarcFieldEnd) found << QStringLiteral("目录结束符缺失");
    }
    if (dirBytes < rec.dir_count * 12) found << QStringLiteral("目录被截断");
    int shown = 0;
    const int size = static_cast<int>(rec.field_data.size());
    for (int i = 0; i < rec.dir_count && shown < 5; ++i) {
        const MarcDirEntry& e = rec.directory.at(i);
        QString what;
        if (e.length < 1 || e.start < 0) {
            what = QStringLiteral("字段%1目录项无效").arg(e.tag);
        } else if (qint64(e.start) + e.length > size) {
            what = QStringLiteral("字段%1超出记录末尾").arg(e.tag);
        } else if (rec.field_data.at(e.start + e.length - 1) != kMarcFieldEnd) {
            what = QStringLiteral("字段%1结束符缺失").arg(e.tag);
        }
        if (!what.isEmpty()) {
            found << what;
            ++shown;
        }
    }
    return found;
}

// The steps shared by both forms once the record's bytes are known. wide is
// the Unicode text in wide databases, null otherwise.
bool parse(const QByteArray& t, const QString* wide, MarcRecord& rec, QString* problems) {
    if (problems) problems->clear();
    const QString leader = GbkToString(t.left(24));
    const int base = leadingNumber(leader.mid(12, 5));
    // Entries = (base - 25) / 12, rounded to the nearest whole number with
    // halves to even, as the directory has always been counted here.
    const double entries = std::nearbyint((base - 25) / 12.0);
    if (entries < 0) {
        if (problems) *problems = QStringLiteral("头标数据基地址无效");
        return false;
    }
    rec.dir_count = static_cast<int>(entries);
    QString dirText;
    if (wide) {
        rec.field_text = BM_MidByBytes(*wide, base + 1, -1);
        rec.field_data = GbkFromString(rec.field_text);
        dirText = BM_MidByBytes(*wide, 25, rec.dir_count * 12);
    } else {
        rec.field_text.clear();
        rec.field_data = base < t.size() ? t.mid(base) : QByteArray();
        dirText = GbkToString(t.mid(24, rec.dir_count * 12));
    }
    const int dirBytes = static_cast<int>(qMax<qsizetype>(0, qMin<qsizetype>(t.size() - 24, qsizetype(rec.dir_count) * 12)));
    // The leader states the length of the record as rebuilt from what was read.
    rec.leader = fiveDigits(qint64(dirText.size()) + rec.field_data.size() + 25) + leader.mid(5);
    rec.directory = QVector<MarcDirEntry>(rec.dir_count + 1);
    for (int i = 0; i < rec.dir_count; ++i) {
        const QString e = dirText.mid(i * 12, 12);
        MarcDirEntry& d = rec.directory[i];
        d.tag = e.left(3);
        d.length = leadingNumber(e.mid(3, 4));
        d.start = leadingNumber(e.mid(7, 5));
    }
    if (problems) *problems = describeDefects(t, rec, base, dirBytes).join(QStringLiteral("；"));
    return true;
}

}  // namespace

QString BM_FixedText(const QString& value, int width) {
    if (value.size() >= width) return value.left(width);
    return value + QString(width - value.size(), QLatin1Char(' '));
}

bool BM_ParseIso2709(const QByteArray& gbkText, MarcRecord& rec, QString* problems) {
    QByteArray t = gbkText;
    normaliseBytes(t);
    return parse(t, nullptr, rec, problems);
}

bool BM_ParseIso2709Wide(const QString& text, MarcRecord& rec, QString* problems) {
    QString t = text;
    normaliseText(t);
    return parse(GbkFromString(t), &t, rec, problems);
}

QString BM_MidByBytes(const QString& text, int byteStart, int byteLength) {
    if (text.isEmpty()) return QString();
    if (byteStart < 1) byteStart = 1;
    const QByteArray bytes = GbkFromString(text);
    if (byteStart > bytes.size()) return QString();
    const int charPos = static_cast<int>(GbkToString(bytes.left(byteStart - 1)).size());
    if (byteLength < 0) return text.mid(charPos);
    const int chars = static_cast<int>(GbkToString(bytes.mid(byteStart - 1, byteLength)).size());
    return text.mid(charPos, chars);
}

QString BM_FieldTextAt(const MarcRecord& rec, int index) {
    if (index < 0 || index >= rec.dir_count || index >= rec.directory.size()) return QString();
    const MarcDirEntry& e = rec.directory.at(index);
    if (e.start < 0) return QString();
    if (rec.wide_offsets != 0 && !rec.field_text.isEmpty()) {
        // Positions of the two-byte form: two bytes a character.
        const int from = e.start / 2;
        const int chars = (e.length - 2) / 2;
        if (chars <= 0) return QString();
        return rec.field_text.mid(from, chars);
    }
    if (e.length - 1 <= 0) return QString();
    if (!rec.field_text.isEmpty()) return BM_MidByBytes(rec.field_text, e.start + 1, e.length - 1);
    const qsizetype size = rec.field_data.size();
    if (e.start >= size) return QString();
    int n = static_cast<int>(qMin<qsizetype>(e.length - 1, size - e.start));
    if (n < e.length - 1) {
        // The field runs past the end of a damaged record: what is there,
        // without the terminators it ran into.
        const char* d = rec.field_data.constData() + e.start;
        if (n > 0 && d[n - 1] == kMarcRecordEnd) --n;
        if (n > 0 && d[n - 1] == kMarcFieldEnd) --n;
    }
    return GbkToString(rec.field_data.constData() + e.start, n);
}

QByteArray BM_BuildIso2709(const QString& leader, const QVector<MarcField>& fields) {
    QByteArray dir;
    QByteArray data;
    for (const MarcField& f : fields) {
        QByteArray bytes = GbkFromString(f.data);
        bytes.append(kMarcFieldEnd);
        dir += BM_FixedText(f.tag, 3).toLatin1();
        dir += QStringLiteral("%1").arg(bytes.size(), 4, 10, QLatin1Char('0')).toLatin1();
        dir += QStringLiteral("%1").arg(data.size(), 5, 10, QLatin1Char('0')).toLatin1();
        data += bytes;
    }
    const qint64 base = 24 + dir.size() + 1;
    const qint64 total = base + data.size() + 1;
    const QString l = BM_FixedText(leader, 24);
    QByteArray out = (fiveDigits(total) + l.mid(5, 7) + fiveDigits(base) + l.mid(17)).toLatin1();
    out += dir;
    out.append(kMarcFieldEnd);
    out += data;
    out.append(kMarcRecordEnd);
    return out;
}

QVector<QByteArray> BM_SplitIso2709Stream(const QByteArray& stream) {
    QVector<QByteArray> records;
    qsizetype from = 0;
    const qsizetype n = stream.size();
    while (from < n) {
        while (from < n && (stream.at(from) == '\r' || stream.at(from) == '\n')) ++from;
        if (from >= n) break;
        const qsizetype end = stream.indexOf(kMarcRecordEnd, from);
        if (end < 0) {
            const QByteArray rest = stream.mid(from);
            if (!rest.trimmed().isEmpty()) records << rest;
            break;
        }
        records << stream.mid(from, end - from + 1);
        from = end + 1;
    }
    return records;
}
