#pragma once
// Reading zip archives for cUnzip (and its fuzz target): the entry listing,
// the decoding of stored names, and the checks that decide whether an entry
// may be written below a target folder. No Qt object model here, so the
// routines can be exercised on their own.
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

struct zip;

// One file of an archive as the listing reports it.
struct UnzipEntry {
    QString FileName;               // the stored name after its last "/"
    QString FileDirectory;          // before it, without a trailing "/"; "" at the top
    qint64 FileSize = 0;            // unpacked size
    int FileCompressionRatio = 0;   // packed size as a percentage of the size
    QString FileCompressionMethod;  // "Stored", "Deflated", ...
    QDateTime FileDate;             // the entry's own date and time
    quint32 FileCRC = 0;
    bool FileEncrypted = false;
    bool FileSelected = true;
};

// The stored name of entry index: UTF-8 when the entry carries the UTF-8
// flag, else GBK (the packages' tools write GBK without the flag). "" when
// the entry cannot be read.
QString ZipStoredName(zip* archive, quint64 index);

// Splits a stored name at its last "/" that is not its first character: a
// name starting with "/" keeps that character and is not split at it.
void ZipSplitName(const QString& name, QString& directory, QString& fileName);

// Whether a stored name may be written below a target folder: relative (no
// leading "/" or "\"), no drive or stream ":", no ".." step (either
// separator counts), no NUL or control character, not empty.
bool ZipNameIsSafe(const QString& name);

// Whether the entry is stored as a symbolic link.
bool ZipEntryIsLink(zip* archive, quint64 index);

// The file entries of an archive in the archive's order (folder entries,
// whose file name is empty, are left out).
QList<UnzipEntry> ZipListEntries(zip* archive);

// The most one package may unpack to, all its entries together: 256 MiB.
// Real add-ins and themes unpack to a few MiB at most (the demo's to well
// under one); the bound is there for the crafted package, whose few KiB of
// deflated zeros can give GiB and fill the disk of the program folder.
inline constexpr qint64 kZipUnpackedLimit = 256LL * 1024 * 1024;

// The most entries one package may hold: 10,000. A real add-in or theme
// has a few hundred files; a package of a hundred thousand one-byte entries
// is under 10 MB yet would land as as many files and inodes and keep the
// installation busy for minutes.
inline constexpr qint64 kZipEntryLimit = 10000;

// What one entry counts against kZipUnpackedLimit at the least, whatever its
// size: 4 KiB, the disk block and the inode that even a one-byte file takes.
inline constexpr qint64 kZipEntryFloor = 4096;

// What an entry that unpacks to bytes counts against the bound.
inline qint64 ZipEntryCharge(qint64 bytes) { return bytes > kZipEntryFloor ? bytes : kZipEntryFloor; }

// A bound as the log names it: "256 MiB", "4 KiB", "100 字节".
QString ZipBoundText(qint64 bytes);

// Why a package may not be unpacked for the number of its entries (folder
// entries included), "" when it may; the reason names the count and the
// bound. Asked first, before any entry is looked at.
QString ZipCheckCount(zip* archive, qint64 most = kZipEntryLimit);

// How reading one entry ended.
enum class ZipRead {
    Whole,       // read to its end within both bounds
    PastHeader,  // it gave more bytes than its header says
    PastLimit,   // it gave more bytes than the room left under the limit
    Failed,      // the archive could not give its bytes (error says why)
    Stopped,     // the sink asked to stop
};

// Inflates entry index from its start and hands every chunk to sink (none:
// the bytes are only counted), stopping as soon as the entry gives more than
// its header says or more than room bytes: never more than one buffer past
// either bound is inflated, and nothing past it reaches the sink. read gets
// the bytes inflated; error the archive's reason when Failed.
ZipRead ZipReadEntry(zip* archive, quint64 index, qint64 room, qint64& read,
                     const std::function<bool(const char*, qint64)>& sink = {}, QString* error = nullptr);

// Why a package may not be unpacked for its sizes, "" when it may: every
// entry is inflated without writing and its bytes are counted, so a header
// that understates its entry counts for nothing; the entries' headers
// together, and then the bytes they give together, must stay within limit,
// each entry counting at least kZipEntryFloor. The reason names the entry
// and the bound it passed. Encrypted entries are never unpacked and are left
// out; an entry that cannot be read (damaged data) refuses the package too,
// the reason naming it and what the archive said.
QString ZipCheckSizes(zip* archive, qint64 limit = kZipUnpackedLimit);
// The same for the entries of the given indexes only (those to be written).
QString ZipCheckSizes(zip* archive, const QList<quint64>& indexes, qint64 limit = kZipUnpackedLimit);

// The first entry whose stored name another entry has too (separators read
// as "/", a folder's trailing "/" left off, letter case not counted, as on
// the systems the packages are made on); "" when every name is its own.
// Which of two such entries would land is a matter of order and overwrite
// answers, so a package holding them is refused.
QString ZipDuplicateName(zip* archive);

// The reason for a read that passed a bound or failed, naming the entry
// (its stored name) and the bound; "" for Whole.
QString ZipReadReason(ZipRead outcome, const QString& name, qint64 headerSize, qint64 limit, const QString& error);
