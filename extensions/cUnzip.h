#pragma once
// cUnzip: lists a zip package (add-in "*.zpz", theme "*.ztz") into an entry
// table, answers whether and where a file of a given name is in it, and
// extracts the selected entries into a folder.
//
// The package managers use it in this order: set ZipFile, Directory(),
// IsExistFile(descriptor), set UnzipFolder and UseFolderNames = true,
// Unzip(), GetFilePath(descriptor).
//
// Names in the table and in the signals use "/" between folders. Stored
// names are UTF-8 when the archive says so, else GBK.
//
// Extraction is all or nothing as far as safety goes: before anything is
// written, every entry of the archive is checked, and one that would land
// outside UnzipFolder (an absolute name or a drive, a "." or ".." step, a
// link entry, or a path that runs through a link already in the folder)
// refuses the whole run; so do two entries of one name. Encrypted entries
// are never extracted: no password is ever passed on.
//
// What is unpacked is bounded: an archive of more than kZipEntryLimit
// (10,000) entries writes nothing; every entry to be written is first
// inflated without writing and its bytes counted, each entry counting at
// least kZipEntryFloor (4 KiB), and a run whose entries give more than their
// headers say, or more than kZipUnpackedLimit (256 MiB) together, writes
// nothing. The bytes are counted again while they are written; a bound
// passed then ends the run, and so does a cancel: either way every file the
// run replaced is put back and every file and folder it created is removed.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "ZipArchive.h"

// Answers to OverwritePrompt.
constexpr int kUnzipReplaceNo = 100;    // keep the file there (the default)
constexpr int kUnzipReplaceYes = 102;   // replace this one
constexpr int kUnzipReplaceAll = 103;   // replace this one and every later one
constexpr int kUnzipReplaceNone = 104;  // keep this one and every later one

class cUnzip : public QObject {
    Q_OBJECT
public:
    explicit cUnzip(QObject* parent = nullptr);

    // Options; all off in a new object.
    bool ExtractOnlyNewer = false;        // replace an existing file only with a newer entry
    bool SpaceToUnderScore = false;       // blanks of written names become "_"
    bool PromptToOverwrite = false;       // ask OverwritePrompt for existing files (asked anyway unless OverwriteExisting)
    int MessageLevel = 0;                 // kept for callers; every message goes to Progress
    bool TestZip = false;                 // read and check the entries, write nothing
    bool UseFolderNames = false;          // re-create stored folders (else every file lands in UnzipFolder)
    bool OverwriteExisting = false;       // replace existing files without asking
    bool ConvertCRToCRLF = false;         // kept for callers; files are written as stored
    bool CaseSensitiveFileNames = false;  // the include list matches names with letter case

    // The entry table, indexes from 1 to FileCount(). An index outside that
    // range answers an empty value (and false).
    int FileCount() const { return m_entries.size(); }
    QString FileName(int lIndex) const;
    QString FileDirectory(int lIndex) const;
    qint64 FileSize(int lIndex) const;
    qint64 FilePackedSize(int lIndex) const;  // FileSize * FileCompressionRatio / 100
    int FileCompressionRatio(int lIndex) const;
    QDateTime FileDate(int lIndex) const;
    quint32 FileCRC(int lIndex) const;
    QString FileCompressionMethod(int lIndex) const;
    bool FileEncrypted(int lIndex) const;
    bool FileSelected(int lIndex) const;
    void SetFileSelected(int lIndex, bool selected);

    // Lists ZipFile and appends every file entry to the table with
    // FileSelected true (it does not empty the table first). An archive that
    // cannot be read, or of more than kZipEntryLimit entries, leaves the
    // table as it was (Progress and LastError tell why). 0.
    int Directory();

    // Extracts into UnzipFolder (created when missing) the selected entries,
    // or the whole archive when every entry or none is selected. True when
    // everything asked for was written (a file kept there by the overwrite
    // answer counts as done); False with nothing set in ZipFile, an archive
    // that cannot be read, an unsafe archive or one of too many entries or
    // too big (nothing of it left, the folder as it was), a cancelled run
    // (the folder as it was), an encrypted entry asked for, or a write that
    // failed.
    bool Unzip();

    // Checks every entry of ZipFile without writing: "" when the archive can
    // be read, every name stays below a folder, no entry is a link and none
    // is encrypted, no two entries share a name, there are no more than
    // kZipEntryLimit entries, and the entries unpack within their headers
    // and the bound (each is inflated and counted);
    // else why not, naming the entry. topNames (when given) gets the first step
    // of every stored name (the folders, ending in "/", and the files the
    // archive would create directly in the folder), in archive order, each
    // once.
    QString CheckEntries(QStringList* topNames = nullptr) const;

    // The stored names the next Unzip asks for: the selected entries as
    // FileDirectory + "/" + FileName (FileName alone at the top); empty when
    // every entry or none is selected.
    QStringList IncludeList() const;

    QString UnzipFolder;
    QString ZipFile() const { return m_zipFile; }
    // Sets the archive and empties the entry table.
    void SetZipFile(const QString& path);

    // The zip library's version; dDate is left as it is.
    void GetVersion(int& lMajor, int& lMinor, int& lRevision, QDateTime& dDate, QString& sExtraInfo) const;

    // Whether some entry's FileName is strFile, without regard to case.
    bool IsExistFile(const QString& strFile) const;
    // The FileDirectory of every entry named strFile (without regard to
    // case), in table order at positions 1..n of varResult (element 0 is
    // empty); answers n.
    int GetFilePath(const QString& strFile, QStringList& varResult) const;

    // Why the last Directory or Unzip failed ("" after success).
    QString LastError() const { return m_lastError; }

signals:
    // Before each entry is extracted; set bCancel to stop the run.
    void Cancel(const QString& sMsg, bool& bCancel);
    // A file to be written exists already; eResponse starts as
    // kUnzipReplaceNo (keep it).
    void OverwritePrompt(const QString& sFile, int& eResponse);
    // An encrypted entry was asked for. Whatever the answer, the entry is not
    // extracted; bCancel stops the question for the rest of the run.
    void PasswordRequest(QString& sPassword, bool& bCancel);
    // A message of the run (lCount is always 1).
    void Progress(int lCount, const QString& sMsg);

private:
    const UnzipEntry* entry(int lIndex) const;
    bool failRun(const QString& why);

    QString m_zipFile;
    QList<UnzipEntry> m_entries;
    QString m_lastError;
};
