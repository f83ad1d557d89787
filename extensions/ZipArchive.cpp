/*
 * Wraps libzip for unpacking packages: it decodes stored names, lists file entries, and runs
 * checks that each return "" to accept and a reason for the log to refuse. ZipReadEntry is the
 * only place that inflates bytes. ZipCheckSizes drives it without a sink and only counts the
 * bytes. It first sums the header sizes as a cheap early refusal, then sums what the entries
 * really give. Every entry is charged at least kZipEntryFloor through ZipEntryCharge.
 */
#include "ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <limits>

#include <QSet>

#include "gbk.h"

QString ZipStoredName(zip* archive, quint64 index) {
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw) return QString();
    const QByteArray bytes(raw);
    // libzip turns a name without the UTF-8 flag into UTF-8 from the old DOS
    // code page when asked strictly; a name that comes back unchanged either
    // carries the flag or is plain ASCII, and is UTF-8 either way.
    const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    if (strict && bytes == QByteArray(strict)) return QString::fromUtf8(bytes);
    // A name that strict decoding changed had no UTF-8 flag, and its raw bytes are read as GBK
    // rather than taking libzip's code-page conversion.
    return GbkToString(bytes);
}

void ZipSplitName(const QString& name, QString& directory, QString& fileName) {
    const qsizetype at = name.lastIndexOf(QLatin1Char('/'));
    // Covers both no slash (-1) and a slash only at position 0. "a/b/c.txt" gives "a/b" and
    // "c.txt", while "dir/" gives "dir" and "", which the listing skips.
    if (at <= 0) {
        directory.clear();
        fileName = name;
        return;
    }
    directory = name.left(at);
    fileName = name.mid(at + 1);
}

bool ZipNameIsSafe(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c == QLatin1Char(':')) return false;
    QString steps = name;
    // Backslashes are read as separators here, so "a\..\b" is refused. Only a whole ".." step
    // counts: "a/..b" passes.
    steps.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& step : steps.split(QLatin1Char('/')))
        if (step == QLatin1String("..")) return false;
    return true;
}

bool ZipEntryIsLink(zip* archive, quint64 index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    // The Unix mode sits in the high 16 bits of the external attributes and is read only when the
    // made-by system is Unix. A failed query counts as no link.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

namespace {

QString methodText(zip_uint16_t method) {
    switch (method) {
    case ZIP_CM_STORE: return QStringLiteral("Stored");
    case ZIP_CM_DEFLATE: return QStringLiteral("Deflated");
    case ZIP_CM_DEFLATE64: return QStringLiteral("Deflate64");
    case ZIP_CM_BZIP2: return QStringLiteral("BZip2");
    case ZIP_CM_LZMA: return QStringLiteral("LZMA");
    case ZIP_CM_XZ: return QStringLiteral("XZ");
    // An unknown method shows as its zero-padded three-digit code, for example 99 gives "Unk:099".
    default: return QStringLiteral("Unk:%1").arg(method, 3, 10, QLatin1Char('0'));
    }
}

}  // namespace

QList<UnzipEntry> ZipListEntries(zip* archive) {
    QList<UnzipEntry> out;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry whose stat fails is left out of the listing.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        UnzipEntry e;
        ZipSplitName(ZipStoredName(archive, static_cast<zip_uint64_t>(i)), e.FileDirectory, e.FileName);
        if (e.FileName.isEmpty()) continue;
        if (st.valid & ZIP_STAT_SIZE) e.FileSize = static_cast<qint64>(st.size);
        // Integer percent of packed over unpacked size: 300 of 1000 gives 30. A zero size keeps
        // the ratio at 0 instead of dividing.
        if ((st.valid & ZIP_STAT_COMP_SIZE) && e.FileSize > 0)
            e.FileCompressionRatio = static_cast<int>(static_cast<qint64>(st.comp_size) * 100 / e.FileSize);
        if (st.valid & ZIP_STAT_COMP_METHOD) e.FileCompressionMethod = methodText(st.comp_method);
        if (st.valid & ZIP_STAT_MTIME) e.FileDate = QDateTime::fromSecsSinceEpoch(st.mtime);
        if (st.valid & ZIP_STAT_CRC) e.FileCRC = st.crc;
        if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) e.FileEncrypted = st.encryption_method != ZIP_EM_NONE;
        out << e;
    }
    return out;
}

QString ZipBoundText(qint64 bytes) {
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = 1024 * kib;
    // Only exact multiples get a unit: 1048576 gives "1 MiB", 2048 gives "2 KiB", and 1536 stays
    // in bytes.
    if (bytes >= mib && bytes % mib == 0) return QStringLiteral("%1 MiB").arg(bytes / mib);
    if (bytes >= kib && bytes % kib == 0) return QStringLiteral("%1 KiB").arg(bytes / kib);
    return QStringLiteral("%1 字节").arg(bytes);
}

QString ZipCheckCount(zip* archive, qint64 most) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count <= most) return QString();
    return QStringLiteral("压缩包有 %1 个条目，超过上限 %2 个").arg(count).arg(most);
}

namespace {

// The entry's size as its header says, -1 when the header gives none.
qint64 headerSize(const zip_stat_t& st) {
    if (!(st.valid & ZIP_STAT_SIZE)) return -1;
    // Clamped to the qint64 maximum so the cast cannot turn a huge header size negative.
    constexpr zip_uint64_t most = static_cast<zip_uint64_t>(std::numeric_limits<qint64>::max());
    return static_cast<qint64>(st.size > most ? most : st.size);
}

bool encrypted(const zip_stat_t& st) {
    return (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
}

}  // namespace

ZipRead ZipReadEntry(zip* archive, quint64 index, qint64 room, qint64& read,
                     const std::function<bool(const char*, qint64)>& sink, QString* error) {
    read = 0;
    zip_stat_t st;
    zip_stat_init(&st);
    // A failed stat leaves header at -1, so only room bounds the read.
    const qint64 header = zip_stat_index(archive, index, 0, &st) == 0 ? headerSize(st) : -1;
    zip_file_t* in = zip_fopen_index(archive, index, 0);
    if (!in) {
        if (error) *error = QString::fromLocal8Bit(zip_strerror(archive));
        return ZipRead::Failed;
    }
    // The header is not believed: the bytes are counted as they come, and
    // the first buffer past a bound ends the read before it is handed on.
    char buffer[65536];
    ZipRead outcome = ZipRead::Whole;
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer, sizeof buffer);
        if (n < 0) {
            if (error) *error = QString::fromLocal8Bit(zip_file_strerror(in));
            outcome = ZipRead::Failed;
            break;
        }
        if (n == 0) break;
        read += n;
        // The header bound is tested before room, so a buffer that passes both reports PastHeader.
        if (header >= 0 && read > header) {
            outcome = ZipRead::PastHeader;
            break;
        }
        // A room of 0 ends the read at the first non-empty buffer.
        if (read > room) {
            outcome = ZipRead::PastLimit;
            break;
        }
        if (sink && !sink(buffer, n)) {
            outcome = ZipRead::Stopped;
            break;
        }
    }
    // Reached on every outcome once the entry is open, so the file is always closed.
    zip_fclose(in);
    return outcome;
}

QString ZipReadReason(ZipRead outcome, const QString& name, qint64 headerSize, qint64 limit, const QString& error) {
    switch (outcome) {
    case ZipRead::Whole: return QString();
    case ZipRead::PastHeader:
        return QStringLiteral("压缩包条目解压后大于其头部所记的 %1：%2").arg(ZipBoundText(headerSize), name);
    case ZipRead::PastLimit: return QStringLiteral("压缩包解压后超过上限 %1：%2").arg(ZipBoundText(limit), name);
    case ZipRead::Failed: return QStringLiteral("压缩包条目无法读取：%1（%2）").arg(name, error);
    case ZipRead::Stopped: return QStringLiteral("压缩包条目未读完：%1").arg(name);
    }
    // Returned only for a value outside the enumerators.
    return QString();
}

QString ZipCheckSizes(zip* archive, const QList<quint64>& indexes, qint64 limit) {
    // The headers first: a package that says it is too big is refused
    // without inflating anything.
    // Each entry counts at least its floor; the reason says so when the
    // floor, not the bytes, carried the sum past the bound.
    const auto floorReason = [&](quint64 index) {
        return QStringLiteral("压缩包条目（每个至少计 %1）合计超过上限 %2：%3")
            .arg(ZipBoundText(kZipEntryFloor), ZipBoundText(limit), ZipStoredName(archive, index));
    };
    qint64 said = 0;
    qint64 saidBytes = 0;
    for (const quint64 index : indexes) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Encrypted entries and entries whose stat fails are skipped in both passes.
        if (zip_stat_index(archive, index, 0, &st) != 0 || encrypted(st)) continue;
        // A missing header counts as 0 bytes but still as one floor. A size is capped at limit +
        // 1, which keeps the sums from overflowing while still passing the bound: a header
        // claiming 2^62 bytes counts as limit + 1.
        const qint64 size = std::min(std::max<qint64>(headerSize(st), 0), limit + 1);
        saidBytes += size;
        said += ZipEntryCharge(size);
        // The byte sum is tested first, so the floor reason appears only when floors alone carry
        // the sum over. At 256 MiB, 65537 one-byte entries charge 65537 × 4096 bytes, one floor
        // over the limit.
        if (saidBytes > limit)
            return QStringLiteral("压缩包条目所记大小合计超过上限 %1：%2")
                .arg(ZipBoundText(limit), ZipStoredName(archive, index));
        if (said > limit) return floorReason(index);
    }
    // Then what the entries really give. An entry that cannot be read (its
    // data damaged, a method not known) refuses the package as a bound
    // does: unpacked, it would leave a package in pieces.
    qint64 total = 0;
    for (const quint64 index : indexes) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, index, 0, &st) != 0 || encrypted(st)) continue;
        qint64 read = 0;
        QString error;
        // Room is what remains under limit, so no single entry may inflate beyond it.
        const ZipRead outcome = ZipReadEntry(archive, index, limit - total, read, {}, &error);
        if (outcome != ZipRead::Whole)
            return ZipReadReason(outcome, ZipStoredName(archive, index), headerSize(st), limit, error);
        total += ZipEntryCharge(read);
        // A read within room cannot pass the limit by its own bytes, so here only the floor can:
        // 100 bytes read against 100 left still charge 4096.
        if (total > limit) return floorReason(index);
    }
    return QString();
}

QString ZipCheckSizes(zip* archive, qint64 limit) {
    QList<quint64> all;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Every index, folder entries included.
    for (zip_int64_t i = 0; i < count; ++i) all << static_cast<quint64>(i);
    return ZipCheckSizes(archive, all, limit);
}

QString ZipDuplicateName(zip* archive) {
    QSet<QString> seen;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = ZipStoredName(archive, static_cast<zip_uint64_t>(i));
        QString key = name;
        // "Docs\A.txt" and "docs/a.txt" share a key, and so do "docs/" and "docs". The name
        // returned is that of the later entry.
        key.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (key.endsWith(QLatin1Char('/'))) key.chop(1);
        key = key.toCaseFolded();
        if (seen.contains(key)) return name;
        seen.insert(key);
    }
    return QString();
}
