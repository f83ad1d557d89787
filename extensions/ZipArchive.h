#pragma once
// Reading zip archives for cUnzip (and its fuzz target): the entry listing,
// the decoding of stored names, and the checks that decide whether an entry
// may be written below a target folder. No Qt object model here, so the
// routines can be exercised on their own.
#include <QDateTime>
#include <QList>
#include <QString>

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
