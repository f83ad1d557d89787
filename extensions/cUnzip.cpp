#include "cUnzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QRandomGenerator>

#include <zip.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

struct ArchiveCloser {
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

Archive openArchive(const QString& path, QString& why) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        why = path + QStringLiteral(": ") + QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
    }
    return Archive(z);
}

// The stored name as the table and the include list write it.
QString storedForm(const QString& directory, const QString& fileName) {
    return directory.isEmpty() ? fileName : directory + QLatin1Char('/') + fileName;
}

struct Job {
    zip_uint64_t index = 0;
    QString name;    // as stored, in "/" form
    QString target;  // the path written
    bool folder = false;
    bool encrypted = false;
    QDateTime date;
};

// "" when every entry of the archive may be written below a folder, else
// why not: a name that leads out of it, or a link.
QString unsafeEntry(zip_t* z) {
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = ZipStoredName(z, static_cast<zip_uint64_t>(i));
        if (!ZipNameIsSafe(name) || ZipEntryIsLink(z, static_cast<zip_uint64_t>(i)))
            return QStringLiteral("不安全的压缩包条目，未解压任何文件：") + name;
    }
    if (const QString twin = ZipDuplicateName(z); !twin.isEmpty())
        return QStringLiteral("压缩包含同名条目，未解压任何文件：") + twin;
    return QString();
}

// What one run has changed in the folder, so that a run refused or
// cancelled half-way leaves the folder as it found it: the files that were
// not there, the folders it made, and the files it replaced. A replaced file
// is moved aside, beside itself under a name of its own, just before the new
// one takes its place, and is deleted only when the run stands.
struct Changes {
    QStringList files;
    QStringList folders;                      // in the order made, outer ones first
    QList<QPair<QString, QString>> replaced;  // the file, and where its old bytes wait

    // Moves the file at target aside; false (the file where it was) when it
    // cannot be.
    bool moveAside(const QString& target, QString& kept) const {
        const QFileInfo info(target);
        for (int n = 0;; ++n) {
            kept = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                   QStringLiteral(".unzip-kept-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            if (!QFileInfo(kept).exists() && !QFileInfo(kept).isSymLink()) break;
            if (n == 16) return false;
        }
        return QFile::rename(target, kept);
    }
    // Puts a kept file back over what stands at target now.
    static bool putBack(const QString& kept, const QString& target) {
        std::error_code error;
        std::filesystem::rename(QFileInfo(kept).filesystemFilePath(), QFileInfo(target).filesystemFilePath(), error);
        return !error;
    }

    bool makeFolder(const QString& path) {
        QStringList missing;
        for (QString walk = QDir::cleanPath(path); !walk.isEmpty() && !QFileInfo::exists(walk);
             walk = QFileInfo(walk).path()) {
            missing.prepend(walk);
            if (QFileInfo(walk).path() == walk) break;
        }
        if (!QDir().mkpath(path)) return false;
        folders += missing;
        return true;
    }
    // Puts back every file the run replaced and removes what it created;
    // says what was done, and names a replaced file that could not be put
    // back and where its old bytes are.
    QString takeBack() const {
        QStringList stuck;
        for (auto it = replaced.crbegin(); it != replaced.crend(); ++it)
            if (!putBack(it->second, it->first)) stuck << it->first + QStringLiteral(" → ") + it->second;
        for (const QString& f : files) QFile::remove(f);
        for (auto it = folders.crbegin(); it != folders.crend(); ++it) QDir().rmdir(*it);
        QString done = QStringLiteral("（已解压的文件已删除");
        if (!replaced.isEmpty()) done += QStringLiteral("，被替换的文件已放回");
        if (!stuck.isEmpty()) done += QStringLiteral("；未能放回：") + stuck.join(QStringLiteral("、"));
        return done + QStringLiteral("）");
    }
    // The run stands: the old bytes of the replaced files go.
    void settle() const {
        for (const auto& r : replaced) QFile::remove(r.second);
    }
};

}  // namespace

cUnzip::cUnzip(QObject* parent) : QObject(parent) {}

const UnzipEntry* cUnzip::entry(int lIndex) const {
    return lIndex >= 1 && lIndex <= m_entries.size() ? &m_entries[lIndex - 1] : nullptr;
}

QString cUnzip::FileName(int i) const { return entry(i) ? entry(i)->FileName : QString(); }
QString cUnzip::FileDirectory(int i) const { return entry(i) ? entry(i)->FileDirectory : QString(); }
qint64 cUnzip::FileSize(int i) const { return entry(i) ? entry(i)->FileSize : 0; }
qint64 cUnzip::FilePackedSize(int i) const {
    return entry(i) ? entry(i)->FileSize * entry(i)->FileCompressionRatio / 100 : 0;
}
int cUnzip::FileCompressionRatio(int i) const { return entry(i) ? entry(i)->FileCompressionRatio : 0; }
QDateTime cUnzip::FileDate(int i) const { return entry(i) ? entry(i)->FileDate : QDateTime(); }
quint32 cUnzip::FileCRC(int i) const { return entry(i) ? entry(i)->FileCRC : 0; }
QString cUnzip::FileCompressionMethod(int i) const { return entry(i) ? entry(i)->FileCompressionMethod : QString(); }
bool cUnzip::FileEncrypted(int i) const { return entry(i) && entry(i)->FileEncrypted; }
bool cUnzip::FileSelected(int i) const { return entry(i) && entry(i)->FileSelected; }
void cUnzip::SetFileSelected(int i, bool selected) {
    if (entry(i)) m_entries[i - 1].FileSelected = selected;
}

void cUnzip::SetZipFile(const QString& path) {
    m_zipFile = path;
    m_entries.clear();
}

bool cUnzip::failRun(const QString& why) {
    m_lastError = why;
    emit Progress(1, why);
    return false;
}

int cUnzip::Directory() {
    m_lastError.clear();
    QString why;
    Archive z = openArchive(m_zipFile, why);
    if (!z) {
        failRun(why);
        return 0;
    }
    // A package of more entries than may be unpacked is not listed either:
    // its table would hold every one of them, however many a small file
    // packs.
    if (const QString many = ZipCheckCount(z.get()); !many.isEmpty()) {
        failRun(many);
        return 0;
    }
    m_entries += ZipListEntries(z.get());
    return 0;
}

QString cUnzip::CheckEntries(QStringList* topNames) const {
    QString why;
    Archive z = openArchive(m_zipFile, why);
    if (!z) return why;
    if (const QString many = ZipCheckCount(z.get()); !many.isEmpty())
        return many + QStringLiteral("（未解压任何文件）");
    if (const QString unsafe = unsafeEntry(z.get()); !unsafe.isEmpty()) return unsafe;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        QString name = ZipStoredName(z.get(), index);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), index, 0, &st) != 0) return QStringLiteral("压缩包条目无法读取：") + name;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return QStringLiteral("压缩包含加密条目：") + name;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QString top = name.section(QLatin1Char('/'), 0, 0);
        if (name.size() > top.size()) top += QLatin1Char('/');
        if (topNames && !top.isEmpty() && !topNames->contains(top)) topNames->append(top);
    }
    if (const QString big = ZipCheckSizes(z.get()); !big.isEmpty())
        return big + QStringLiteral("（未解压任何文件）");
    return QString();
}

QStringList cUnzip::IncludeList() const {
    QStringList names;
    for (const UnzipEntry& e : m_entries)
        if (e.FileSelected) names << storedForm(e.FileDirectory, e.FileName);
    if (names.size() == m_entries.size()) names.clear();
    return names;
}

bool cUnzip::Unzip() {
    m_lastError.clear();
    if (m_zipFile.isEmpty()) return false;
    QString why;
    Archive z = openArchive(m_zipFile, why);
    if (!z) return failRun(why);

    const QStringList include = IncludeList();
    const Qt::CaseSensitivity cs = CaseSensitiveFileNames ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString folder =
        QDir::cleanPath(QDir(UnzipFolder.isEmpty() ? QDir::currentPath() : UnzipFolder).absolutePath());
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);

    // First every entry is checked and every target worked out; nothing is
    // written unless the whole archive is safe. The count comes first: it
    // costs nothing, and a package of a hundred thousand entries is not
    // walked entry by entry.
    if (const QString many = ZipCheckCount(z.get()); !many.isEmpty())
        return failRun(many + QStringLiteral("（未解压任何文件）"));
    if (const QString unsafe = unsafeEntry(z.get()); !unsafe.isEmpty()) return failRun(unsafe);
    QList<Job> jobs;
    for (zip_int64_t i = 0; i < count; ++i) {
        Job job;
        job.index = static_cast<zip_uint64_t>(i);
        job.name = ZipStoredName(z.get(), job.index);
        job.name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        job.folder = job.name.endsWith(QLatin1Char('/'));
        QString rel = job.folder ? job.name.chopped(1) : job.name;
        if (!include.isEmpty()) {
            if (job.folder || !include.contains(rel, cs)) continue;
        }
        if (!UseFolderNames) {
            if (job.folder) continue;
            rel = rel.mid(rel.lastIndexOf(QLatin1Char('/')) + 1);
        }
        if (SpaceToUnderScore) rel.replace(QLatin1Char(' '), QLatin1Char('_'));
        job.target = folder + QLatin1Char('/') + rel;
        // A link already in the folder would carry the write elsewhere.
        QString walk = folder;
        for (const QString& step : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            walk += QLatin1Char('/') + step;
            if (QFileInfo(walk).isSymLink())
                return failRun(QStringLiteral("解压路径经过链接，未解压任何文件：") + job.name);
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), job.index, 0, &st) == 0) {
            if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) job.encrypted = st.encryption_method != ZIP_EM_NONE;
            if (st.valid & ZIP_STAT_MTIME) job.date = QDateTime::fromSecsSinceEpoch(st.mtime);
        }
        jobs << job;
    }

    // Then the sizes: every entry to be written is inflated and counted
    // (a folder too: it takes its block like a file), so a package too big
    // for the disk is refused before anything lands.
    QList<quint64> toRead;
    for (const Job& job : jobs)
        if (!job.encrypted) toRead << job.index;
    if (const QString big = ZipCheckSizes(z.get(), toRead); !big.isEmpty())
        return failRun(big + QStringLiteral("（未解压任何文件）"));

    Changes created;
    if (!TestZip && !created.makeFolder(folder)) return failRun(QStringLiteral("无法创建文件夹：") + folder);
    // The bytes are counted again while they are written: the archive is
    // read a second time and need not give what it gave the first.
    qint64 total = 0;
    bool all = true;
    bool replaceAll = false;
    bool replaceNone = false;
    bool passwordAsked = false;
    for (const Job& job : jobs) {
        bool cancel = false;
        emit Cancel(job.name, cancel);
        if (cancel) return failRun(QStringLiteral("解压已取消") + created.takeBack());
        if (job.folder) {
            if (!TestZip && !created.makeFolder(job.target)) all = false;
            continue;
        }
        if (job.encrypted) {
            if (!passwordAsked) {
                QString password;
                bool stop = false;
                emit PasswordRequest(password, stop);
                passwordAsked = true;
            }
            emit Progress(1, QStringLiteral("加密的文件未解压：") + job.name);
            all = false;
            continue;
        }
        const QFileInfo existing(job.target);
        if (!TestZip && existing.exists()) {
            bool replace = false;
            if (OverwriteExisting || replaceAll) replace = true;
            else if (replaceNone) replace = false;
            else if (ExtractOnlyNewer) replace = job.date.isValid() && job.date > existing.lastModified();
            else {
                int answer = kUnzipReplaceNo;
                emit OverwritePrompt(job.name, answer);
                replace = answer == kUnzipReplaceYes || answer == kUnzipReplaceAll;
                replaceAll = answer == kUnzipReplaceAll;
                replaceNone = answer == kUnzipReplaceNone;
            }
            if (!replace) continue;
            if (existing.isDir()) {
                all = false;
                continue;
            }
        }
        std::unique_ptr<QSaveFile> out;
        const bool isNew = !existing.exists();
        if (!TestZip) {
            created.makeFolder(QFileInfo(job.target).absolutePath());
            out = std::make_unique<QSaveFile>(job.target);
            if (!out->open(QIODevice::WriteOnly)) {
                emit Progress(1, job.target + QStringLiteral(": ") + out->errorString());
                all = false;
                continue;
            }
        }
        qint64 read = 0;
        QString error;
        ZipRead outcome = ZipReadEntry(
            z.get(), job.index, kZipUnpackedLimit - total, read,
            [&out](const char* data, qint64 n) { return !out || out->write(data, n) == n; }, &error);
        // Counted as the check counted it, the floor included.
        total += outcome == ZipRead::Whole ? ZipEntryCharge(read) : read;
        if (outcome == ZipRead::Whole && total > kZipUnpackedLimit) outcome = ZipRead::PastLimit;
        // An entry that gives more than it should, or whose data is damaged,
        // refuses the whole package, as a cancel does: the files the run
        // replaced get their old bytes back and what it made goes. Kept as
        // far as it got, the package would be half new and half old, and
        // the old bytes of the files already replaced lost.
        if (outcome == ZipRead::PastHeader || outcome == ZipRead::PastLimit || outcome == ZipRead::Failed) {
            if (out) out->cancelWriting();
            out.reset();
            const QString done = created.takeBack();
            zip_stat_t st;
            zip_stat_init(&st);
            const qint64 header =
                zip_stat_index(z.get(), job.index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
            return failRun(ZipReadReason(outcome, job.name, header, kZipUnpackedLimit, error) + done);
        }
        bool good = outcome == ZipRead::Whole;
        if (out) {
            if (!good) out->cancelWriting();
            // The file there is moved aside, not lost, so that a run refused
            // or cancelled further on can put it back.
            QString kept;
            if (good && !isNew && !created.moveAside(job.target, kept)) {
                emit Progress(1, job.target + QStringLiteral(": 原文件无法保留，未替换"));
                out->cancelWriting();
                good = false;
            }
            if (!out->commit()) {
                good = false;
                if (!kept.isEmpty() && !Changes::putBack(kept, job.target))
                    emit Progress(1, job.target + QStringLiteral(": 原文件未能放回，保留为 ") + kept);
                kept.clear();
            }
            out.reset();
            if (!kept.isEmpty()) created.replaced.append({job.target, kept});
            if (good && isNew) created.files << job.target;
            if (good && job.date.isValid()) {
                QFile stamp(job.target);
                if (stamp.open(QIODevice::Append)) stamp.setFileTime(job.date, QFileDevice::FileModificationTime);
            }
        }
        if (!good) all = false;
    }
    created.settle();
    if (!all) m_lastError = QStringLiteral("部分文件未解压");
    return all;
}

void cUnzip::GetVersion(int& lMajor, int& lMinor, int& lRevision, QDateTime& dDate, QString& sExtraInfo) const {
    Q_UNUSED(dDate);
    const QStringList parts = QString::fromLatin1(zip_libzip_version()).split(QLatin1Char('.'));
    lMajor = parts.value(0).toInt();
    lMinor = parts.value(1).toInt();
    lRevision = parts.value(2).toInt();
    sExtraInfo = QStringLiteral("libzip");
}

bool cUnzip::IsExistFile(const QString& strFile) const {
    for (const UnzipEntry& e : m_entries)
        if (e.FileName.compare(strFile, Qt::CaseInsensitive) == 0) return true;
    return false;
}

int cUnzip::GetFilePath(const QString& strFile, QStringList& varResult) const {
    varResult = QStringList{QString()};
    for (const UnzipEntry& e : m_entries)
        if (e.FileName.compare(strFile, Qt::CaseInsensitive) == 0) varResult << e.FileDirectory;
    return varResult.size() - 1;
}
