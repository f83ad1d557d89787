#include "MarcRecord.h"

#include <cmath>
#include <cstring>

#include "gbk.h"

namespace {

// The value of the leading number of a text, as the record reader reads the
// numbers of the leader and the directory: blanks before it are passed over,
// a text without digits gives 0.
int leadingNumber(QStringView text) {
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
    // Most records end in their terminator and hold no line end: they are
    // not copied to find that out.
    const QByteArray& read = t;
    if (read.isEmpty() || read.back() != kMarcRecordEnd) t.append(kMarcRecordEnd);
    if (!read.contains('\r') && !read.contains('\n')) return;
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
QStringList describeDefects(QByteArrayView whole, const MarcRecord& rec, int base, int dirBytes) {
    QStringList found;
    if (whole.size() < 25) found << QStringLiteral("记录不足头标长度");
    const int stated = leadingNumber(GbkToString(whole.data(), static_cast<int>(qMin<qsizetype>(5, whole.size()))));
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

// The part of text that bytes [byteStart, byteStart + byteLength) of its GBK
// form `bytes` encode (byteStart from 1, a negative length to the end): the
// byte-position cut of the wide form, with the GBK form already at hand.
QString midByGbkBytes(const QString& text, const QByteArray& bytes, int byteStart, int byteLength) {
    if (text.isEmpty()) return QString();
    if (byteStart < 1) byteStart = 1;
    if (byteStart > bytes.size()) return QString();
    const int charPos = static_cast<int>(GbkToString(bytes.constData(), byteStart - 1).size());
    if (byteLength < 0) return text.mid(charPos);
    const int available = static_cast<int>(bytes.size()) - (byteStart - 1);
    const int chars = static_cast<int>(GbkToString(bytes.constData() + byteStart - 1, qMin(byteLength, available)).size());
    return text.mid(charPos, chars);
}

// Where the bytes of a field stand in the data area (normal form): false
// when the field has none there.
bool fieldBytes(const MarcRecord& rec, const MarcDirEntry& e, int* from, int* count) {
    if (e.start < 0 || e.length - 1 <= 0) return false;
    const qsizetype size = rec.field_data.size();
    if (e.start >= size) return false;
    int n = static_cast<int>(qMin<qsizetype>(e.length - 1, size - e.start));
    if (n < e.length - 1) {
        // The field runs past the end of a damaged record: what is there,
        // without the terminators it ran into.
        const char* d = rec.field_data.constData() + e.start;
        if (n > 0 && d[n - 1] == kMarcRecordEnd) --n;
        if (n > 0 && d[n - 1] == kMarcFieldEnd) --n;
    }
    *from = e.start;
    *count = n;
    return true;
}

// The text of one directory entry, decoded from the record's data area.
QString decodeField(const MarcRecord& rec, const MarcDirEntry& e, const QByteArray* wideBytes) {
    if (e.start < 0) return QString();
    if (rec.wide_offsets != 0 && !rec.field_text.isEmpty()) {
        // Positions of the two-byte form: two bytes a character.
        const int from = e.start / 2;
        const int chars = (e.length - 2) / 2;
        if (chars <= 0) return QString();
        return rec.field_text.mid(from, chars);
    }
    if (e.length - 1 <= 0) return QString();
    if (!rec.field_text.isEmpty()) {
        if (wideBytes) return midByGbkBytes(rec.field_text, *wideBytes, e.start + 1, e.length - 1);
        return BM_MidByBytes(rec.field_text, e.start + 1, e.length - 1);
    }
    int from = 0, n = 0;
    if (!fieldBytes(rec, e, &from, &n)) return QString();
    return GbkToString(rec.field_data.constData() + from, n);
}

// Decodes every field once, right after the record is taken apart. In the
// wide form field_data is the GBK form of field_text, which the byte cuts
// need, so it is not encoded again for each field.
void decodeFields(MarcRecord& rec) {
    MarcRecord::DecodedFields d;
    d.data = rec.field_data;
    d.text = rec.field_text;
    d.fields.resize(rec.dir_count);
    const QByteArray* wideBytes = rec.field_text.isEmpty() ? nullptr : &rec.field_data;
    for (int i = 0; i < rec.dir_count; ++i) {
        const MarcDirEntry& e = rec.directory.at(i);
        MarcRecord::DecodedField& f = d.fields[i];
        f.start = e.start;
        f.length = e.length;
        f.text = decodeField(rec, e, wideBytes);
    }
    rec.decoded = std::move(d);
}

// The steps shared by both forms once the record's bytes are known. wide is
// the Unicode text in wide databases, null otherwise.
bool parse(QByteArrayView t, const QString* wide, MarcRecord& rec, QString* problems) {
    if (problems) problems->clear();
    // The leader is a fixed text of 24: a record cut short inside it still
    // gets a leader of that width, blanks standing in for what is missing.
    const QString leader = BM_FixedText(GbkToString(t.data(), static_cast<int>(qMin<qsizetype>(24, t.size()))), 24);
    const int base = leadingNumber(leader.mid(12, 5));
    // Entries = (base - 25) / 12, rounded to the nearest whole number with
    // halves to even, as the directory has always been counted here.
    const double entries = std::nearbyint((base - 25) / 12.0);
    if (entries < 0) {
        rec.decoded = MarcRecord::DecodedFields();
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
        rec.field_data = base < t.size() ? t.sliced(base).toByteArray() : QByteArray();
        const qsizetype dirLength = qMax<qsizetype>(0, qMin<qsizetype>(t.size() - 24, qsizetype(rec.dir_count) * 12));
        dirText = dirLength > 0 ? GbkToString(t.data() + 24, static_cast<int>(dirLength)) : QString();
    }
    const int dirBytes = static_cast<int>(qMax<qsizetype>(0, qMin<qsizetype>(t.size() - 24, qsizetype(rec.dir_count) * 12)));
    // The leader states the length of the record as rebuilt from what was read.
    rec.leader = fiveDigits(qint64(dirText.size()) + rec.field_data.size() + 25) + leader.mid(5);
    rec.directory = QVector<MarcDirEntry>(rec.dir_count + 1);
    for (int i = 0; i < rec.dir_count; ++i) {
        const QStringView e = QStringView(dirText).mid(i * 12, 12);
        MarcDirEntry& d = rec.directory[i];
        d.tag = e.left(3).toString();
        d.length = leadingNumber(e.mid(3, 4));
        d.start = leadingNumber(e.mid(7, 5));
    }
    decodeFields(rec);
    if (problems) *problems = describeDefects(t, rec, base, dirBytes).join(QStringLiteral("；"));
    return true;
}

}  // namespace

QString BM_FixedText(const QString& value, int width) {
    if (value.size() >= width) return value.left(width);
    return value + QString(width - value.size(), QLatin1Char(' '));
}

bool BM_ParseIso2709(QByteArrayView gbkText, MarcRecord& rec, QString* problems) {
    // Most records end in their terminator and hold no line end: they are
    // read where they lie, without a copy.
    const char* p = gbkText.data();
    const size_t n = static_cast<size_t>(gbkText.size());
    if (n > 0 && p[n - 1] == kMarcRecordEnd && !std::memchr(p, '\r', n) && !std::memchr(p, '\n', n))
        return parse(gbkText, nullptr, rec, problems);
    QByteArray t = gbkText.toByteArray();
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
    const MarcRecord::DecodedFields& d = rec.decoded;
    if (rec.wide_offsets == 0 && index < d.fields.size() && d.data.constData() == rec.field_data.constData() &&
        d.data.size() == rec.field_data.size() && d.text.constData() == rec.field_text.constData() &&
        d.text.size() == rec.field_text.size()) {
        const MarcRecord::DecodedField& f = d.fields.at(index);
        if (f.start == e.start && f.length == e.length) return f.text;
    }
    return decodeField(rec, e, nullptr);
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

QVector<QByteArrayView> BM_SplitIso2709Views(QByteArrayView stream) {
    QVector<QByteArrayView> records;
    const char* p = stream.data();
    const qsizetype n = stream.size();
    // A record of a file is about a kilobyte: room for all of them at once
    // instead of growing the list a hundred thousand times.
    records.reserve(n / 512 + 1);
    qsizetype from = 0;
    while (from < n) {
        while (from < n && (p[from] == '\r' || p[from] == '\n')) ++from;
        if (from >= n) break;
        const void* end = std::memchr(p + from, kMarcRecordEnd, static_cast<size_t>(n - from));
        if (!end) {
            const QByteArrayView rest = stream.sliced(from);
            if (!rest.trimmed().isEmpty()) records << rest;
            break;
        }
        const qsizetype at = static_cast<const char*>(end) - p;
        records << stream.sliced(from, at - from + 1);
        from = at + 1;
    }
    return records;
}

QVector<QByteArray> BM_SplitIso2709Stream(const QByteArray& stream) {
    QVector<QByteArray> records;
    for (const QByteArrayView v : BM_SplitIso2709Views(stream)) records << v.toByteArray();
    return records;
}
