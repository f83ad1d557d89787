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

