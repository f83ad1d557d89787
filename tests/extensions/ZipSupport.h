#pragma once
// Zip archives built by the package tests with libzip: plain files, folder
// entries, links and encrypted entries, named by the bytes given.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

struct Item {
    QByteArray name;
    QByteArray data;
    enum Kind { File, Folder, Link, Encrypted } kind = File;
};

inline constexpr time_t kEntryTime = 1700000000;  // the entries' own date and time

// Writes an archive of the items; names go in as the bytes given (a name that
// is not UTF-8 is stored without the UTF-8 flag). False when libzip refuses.
inline bool makeZip(const QString& path, const QList<Item>& items) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return false;
    for (const Item& it : items) {
        zip_int64_t idx;
        if (it.kind == Item::Folder) {
            idx = zip_dir_add(z, it.name.constData(), ZIP_FL_ENC_GUESS);
        } else {
            zip_source_t* src = zip_source_buffer(z, it.data.constData(), it.data.size(), 0);
            idx = zip_file_add(z, it.name.constData(), src, ZIP_FL_ENC_GUESS);
            if (idx < 0) zip_source_free(src);
        }
        if (idx < 0) {
            zip_discard(z);
            return false;
        }
        zip_file_set_mtime(z, idx, kEntryTime, 0);
        if (it.kind == Item::Link)
            zip_file_set_external_attributes(z, idx, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        if (it.kind == Item::Encrypted && zip_file_set_encryption(z, idx, ZIP_EM_AES_256, "secret") != 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

// Every path below a folder, relative, sorted ("" entries for nothing).
inline QStringList filesUnder(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}


// ---- archives written byte by byte, for what libzip will not write: two
// entries of one name, a header that understates its entry, GiB of zeros.

// One entry as it goes into the archive: the packed bytes, the method
// (0 stored, 8 deflated), and what the headers say of it.
struct RawEntry {
    QByteArray name;
    QByteArray packed;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 size = 0;  // the unpacked size the headers give
};

// A stored entry of data, its headers true.
inline RawEntry storedEntry(const QByteArray& name, const QByteArray& data) {
    return {name, data, 0, static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), data.size())),
            static_cast<quint32>(data.size())};
}

// Raw deflate data for mib MiB of zeros, with their CRC, built without
// deflating them: one MiB deflated from a fresh stream and ended by a full
// flush refers to nothing before it and ends on a byte boundary, so the
// same bytes can stand for every MiB; an empty final block ends the data.
// A GiB costs about 1 MiB and no time.
inline QByteArray deflatedZeros(int mib, quint32& crc) {
    const QByteArray zeros(1 << 20, '\0');
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    QByteArray chunk(64 * 1024, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    zs.avail_in = static_cast<uInt>(zeros.size());
    zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
    zs.avail_out = static_cast<uInt>(chunk.size());
    const int flushed = deflate(&zs, Z_FULL_FLUSH);
    const bool whole = flushed == Z_OK && zs.avail_in == 0 && zs.avail_out > 0;
    chunk.truncate(chunk.size() - static_cast<int>(zs.avail_out));
    deflateEnd(&zs);
    if (!whole) return {};
    const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), zeros.size());
    uLong all = 0;
    QByteArray out;
    out.reserve(chunk.size() * mib + 2);
    for (int i = 0; i < mib; ++i) {
        out += chunk;
        all = i == 0 ? chunkCrc : crc32_combine(all, chunkCrc, 1 << 20);
    }
    out += QByteArray("\x03\x00", 2);  // a final fixed-code block with nothing in it
    crc = static_cast<quint32>(all);
    return out;
}

// mib MiB of zeros, deflated; its headers say `said` bytes (-1: the truth).
inline RawEntry zerosEntry(const QByteArray& name, int mib, qint64 said = -1) {
    RawEntry e;
    e.name = name;
    e.method = 8;
    e.packed = deflatedZeros(mib, e.crc);
    e.size = static_cast<quint32>(said < 0 ? qint64(mib) << 20 : said);
    return e;
}

// n entries of one byte each, "Many/1.txt" to "Many/<n>.txt", as the
// package that lands as a file and an inode per byte.
inline QList<RawEntry> oneByteEntries(int n, const QByteArray& folder = "Many/") {
    QList<RawEntry> out;
    out.reserve(n);
    for (int i = 1; i <= n; ++i) out << storedEntry(folder + QByteArray::number(i) + ".txt", "1");
    return out;
}

// A deflated entry of data whose packed bytes are data itself in one stored
// block: its packed bytes can later be swapped, in place and at the same
// length, for deflate data that gives far more (swellingDeflate).
inline RawEntry storedBlockEntry(const QByteArray& name, const QByteArray& data) {
    RawEntry e = storedEntry(name, data);
    const auto n = static_cast<quint16>(data.size());
    e.method = 8;
    e.packed = QByteArray(1, '\x01');  // the final block, stored
    e.packed.append(char(n & 0xFF)).append(char(n >> 8)).append(char(~n & 0xFF)).append(char((~n >> 8) & 0xFF));
    e.packed += data;
    return e;
}

// A deflated entry of data whose deflate data is damaged, its CRC and sizes
// still those of data: the directory shows nothing wrong, inflating it fails
// at its first block ("data error": a block of the reserved type).
inline RawEntry damagedEntry(const QByteArray& name, const QByteArray& data) {
    RawEntry e = storedEntry(name, data);
    e.method = 8;
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return e;
    QByteArray out(static_cast<int>(deflateBound(&zs, static_cast<uLong>(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&zs, Z_FINISH) == Z_STREAM_END;
    out.truncate(out.size() - static_cast<int>(zs.avail_out));
    deflateEnd(&zs);
    if (!done || out.isEmpty()) return e;
    out[0] = char(out[0] | 0x06);  // the first block's type bits: 11, reserved
    e.packed = out;
    return e;
}

// Deflate data of exactly length bytes that gives a MiB of zeros and some
// bytes more: the MiB, then a final stored block filling the rest. Empty
// when length is too short for the MiB.
inline QByteArray swellingDeflate(int length) {
    quint32 crc = 0;
    QByteArray out = deflatedZeros(1, crc);
    out.chop(2);  // not yet the end: the stored block below is
    const int rest = length - static_cast<int>(out.size()) - 5;
    if (rest < 0 || rest > 0xFFFF) return {};
    const auto n = static_cast<quint16>(rest);
    out.append('\x01').append(char(n & 0xFF)).append(char(n >> 8)).append(char(~n & 0xFF)).append(char((~n >> 8) & 0xFF));
    out += QByteArray(rest, 'z');
    return out;
}

// Writes a zip archive of the entries exactly as given (no data
// descriptors, no zip64: every size below 4 GiB). False when it cannot.
inline bool writeRawZip(const QString& path, const QList<RawEntry>& entries) {
    const auto u16 = [](QByteArray& b, quint32 v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&](QByteArray& b, quint32 v) { u16(b, v & 0xFFFF); u16(b, v >> 16); };
    constexpr quint32 dosTime = 0, dosDate = (44u << 9) | (1u << 5) | 1u;  // 2024-01-01 00:00
    QByteArray file, central;
    for (const RawEntry& e : entries) {
        const auto offset = static_cast<quint32>(file.size());
        const auto common = [&](QByteArray& b) {
            u16(b, 20);  // version needed
            u16(b, 0);   // flags
            u16(b, e.method);
            u16(b, dosTime);
            u16(b, dosDate);
            u32(b, e.crc);
            u32(b, static_cast<quint32>(e.packed.size()));
            u32(b, e.size);
            u16(b, static_cast<quint32>(e.name.size()));
            u16(b, 0);  // extra field
        };
        u32(file, 0x04034b50);
        common(file);
        file += e.name;
        file += e.packed;
        u32(central, 0x02014b50);
        u16(central, 20);  // made by
        common(central);
        u16(central, 0);  // comment
        u16(central, 0);  // disk
        u16(central, 0);  // internal attributes
        u32(central, 0);  // external attributes
        u32(central, offset);
        central += e.name;
    }
    const auto at = static_cast<quint32>(file.size());
    file += central;
    u32(file, 0x06054b50);
    u16(file, 0);
    u16(file, 0);
    u16(file, static_cast<quint32>(entries.size()));
    u16(file, static_cast<quint32>(entries.size()));
    u32(file, static_cast<quint32>(central.size()));
    u32(file, at);
    u16(file, 0);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}
