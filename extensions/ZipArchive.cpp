#include "ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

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
    return GbkToString(bytes);
}

void ZipSplitName(const QString& name, QString& directory, QString& fileName) {
    const qsizetype at = name.lastIndexOf(QLatin1Char('/'));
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
    steps.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& step : steps.split(QLatin1Char('/')))
        if (step == QLatin1String("..")) return false;
    return true;
}

bool ZipEntryIsLink(zip* archive, quint64 index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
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
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        UnzipEntry e;
        ZipSplitName(ZipStoredName(archive, static_cast<zip_uint64_t>(i)), e.FileDirectory, e.FileName);
        if (e.FileName.isEmpty()) continue;
        if (st.valid & ZIP_STAT_SIZE) e.FileSize = static_cast<qint64>(st.size);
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
