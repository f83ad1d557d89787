// Listing and extracting packages, on archives the tests build.
#include "testsupport.h"
#include "AddinSupport.h"
#include "ZipSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

#include "cUnzip.h"
#include "gbk.h"

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Unzip : public ::testing::Test {
protected:
    void SetUp() override {
        zipPath = dir.filePath("package.zpz");
        target = dir.filePath("out");
    }
    // Builds the archive and lists it into a fresh table.
    void load(const QList<Item>& items) {
        ASSERT_TRUE(makeZip(zipPath, items));
        unzip.SetZipFile(zipPath);
        EXPECT_EQ(unzip.Directory(), 0);
        unzip.UnzipFolder = target;
        unzip.UseFolderNames = true;
    }
    QTemporaryDir dir;
    QString zipPath;
    QString target;
    cUnzip unzip;
};

}  // namespace

TEST_F(Unzip, FolderEntryIsNotListedItsFileIs) {
    load({{"blue/", {}, Item::Folder}, {"blue/theme.xml", QByteArray(1000, 'a')}});
    ASSERT_EQ(unzip.FileCount(), 1);
    EXPECT_EQ(unzip.FileName(1), "theme.xml");
    EXPECT_EQ(unzip.FileDirectory(1), "blue");
    EXPECT_EQ(unzip.FileSize(1), 1000);
    EXPECT_NE(unzip.FileCRC(1), 0u);
    EXPECT_EQ(unzip.FileDate(1), QDateTime::fromSecsSinceEpoch(kEntryTime));
    EXPECT_EQ(unzip.FileCompressionMethod(1), "Deflated");
    EXPECT_LT(unzip.FileCompressionRatio(1), 100);
    EXPECT_EQ(unzip.FilePackedSize(1), unzip.FileSize(1) * unzip.FileCompressionRatio(1) / 100);
    EXPECT_FALSE(unzip.FileEncrypted(1));
    EXPECT_TRUE(unzip.FileSelected(1));
    EXPECT_TRUE(unzip.IsExistFile("THEME.xml"));
    EXPECT_FALSE(unzip.IsExistFile("blue"));
    QStringList where;
    EXPECT_EQ(unzip.GetFilePath("theme.XML", where), 1);
    EXPECT_EQ(where, (QStringList{"", "blue"}));
    // Out of range: empty answers, no crash.
    EXPECT_EQ(unzip.FileName(0), "");
    EXPECT_EQ(unzip.FileName(2), "");
    EXPECT_FALSE(unzip.FileSelected(5));

    // Listing again without setting the archive lists everything twice;
    // setting it empties the table.
    unzip.Directory();
    EXPECT_EQ(unzip.FileCount(), 2);
    unzip.SetZipFile(zipPath);
    EXPECT_EQ(unzip.FileCount(), 0);
    EXPECT_FALSE(unzip.IsExistFile("theme.xml"));
    EXPECT_EQ(unzip.GetFilePath("theme.xml", where), 0);
    EXPECT_EQ(where, QStringList{""});
}

TEST_F(Unzip, NamesAreSplitAtTheirLastSlashNotALeadingOne) {
    load({{"/x.txt", "1"}, {"a/b/c.txt", "2"}, {"top.txt", "3"}});
    ASSERT_EQ(unzip.FileCount(), 3);
    EXPECT_EQ(unzip.FileName(1), "/x.txt");
    EXPECT_EQ(unzip.FileDirectory(1), "");
    EXPECT_EQ(unzip.FileDirectory(2), "a/b");
    EXPECT_EQ(unzip.FileName(2), "c.txt");
    EXPECT_EQ(unzip.FileDirectory(3), "");
}

TEST_F(Unzip, GbkAndUtf8NamesReadRight) {
    load({{GbkFromString("插件/说明.txt"), "gbk"}, {QStringLiteral("主题/样式.xml").toUtf8(), "utf8"}});
    ASSERT_EQ(unzip.FileCount(), 2);
    EXPECT_EQ(unzip.FileDirectory(1), "插件");
    EXPECT_EQ(unzip.FileName(1), "说明.txt");
    EXPECT_EQ(unzip.FileDirectory(2), "主题");
    EXPECT_EQ(unzip.FileName(2), "样式.xml");
    EXPECT_TRUE(unzip.Unzip());
    EXPECT_EQ(contents(target + "/插件/说明.txt"), "gbk");
    EXPECT_EQ(contents(target + "/主题/样式.xml"), "utf8");
}

TEST_F(Unzip, OneSelectedEntryExtractsOnlyIt) {
    load({{"a/", {}, Item::Folder}, {"a/b/", {}, Item::Folder}, {"a/b/one.txt", "one"}, {"two.txt", "two"},
          {"a/three.txt", "three"}});
    ASSERT_EQ(unzip.FileCount(), 3);
    unzip.SetFileSelected(2, false);
    unzip.SetFileSelected(3, false);
    EXPECT_EQ(unzip.IncludeList(), QStringList{"a/b/one.txt"});
    EXPECT_TRUE(unzip.Unzip());
    EXPECT_EQ(filesUnder(target), (QStringList{"a", "a/b", "a/b/one.txt"}));
    EXPECT_EQ(contents(target + "/a/b/one.txt"), "one");
    // The written file carries the entry's date.
    EXPECT_EQ(QFileInfo(target + "/a/b/one.txt").lastModified(), QDateTime::fromSecsSinceEpoch(kEntryTime));
}

TEST_F(Unzip, AllOrNoneSelectedExtractsTheWholeArchive) {
    const QList<Item> items{{"a/b/one.txt", "one"}, {"two.txt", "two"}, {"empty/", {}, Item::Folder}};
    const QStringList whole{"a", "a/b", "a/b/one.txt", "empty", "two.txt"};
    load(items);
    EXPECT_TRUE(unzip.IncludeList().isEmpty());
    EXPECT_TRUE(unzip.Unzip());
    EXPECT_EQ(filesUnder(target), whole);

    QDir(target).removeRecursively();
    for (int i = 1; i <= unzip.FileCount(); ++i) unzip.SetFileSelected(i, false);
    EXPECT_TRUE(unzip.IncludeList().isEmpty());
    EXPECT_TRUE(unzip.Unzip());
    EXPECT_EQ(filesUnder(target), whole);

    // Without folder names every file lands in the folder itself.
    QDir(target).removeRecursively();
    unzip.UseFolderNames = false;
    EXPECT_TRUE(unzip.Unzip());
    EXPECT_EQ(filesUnder(target), (QStringList{"one.txt", "two.txt"}));
}

TEST_F(Unzip, UnsafeArchivesWriteNothingAnywhere) {
    QTemporaryDir outside;
    const QString abs = outside.filePath("abs.txt");
    struct Case {
        QByteArray bad;
        Item::Kind kind;
    };
    const QList<Case> cases{{"../evil.txt", Item::File},
                            {"a/../../evil.txt", Item::File},
                            {abs.toUtf8(), Item::File},
                            {"C:/evil.txt", Item::File},
                            {"a\\..\\..\\evil.txt", Item::File},
                            {"lnk", Item::Link}};
    for (const Case& c : cases) {
        QDir(target).removeRecursively();
        load({{"good.txt", "good"}, {"sub/ok.txt", "ok"}, {c.bad, outside.path().toUtf8(), c.kind}});
        EXPECT_FALSE(unzip.Unzip()) << c.bad.constData();
        EXPECT_FALSE(unzip.LastError().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target)) << c.bad.constData();
        EXPECT_TRUE(filesUnder(outside.path()).isEmpty()) << c.bad.constData();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("evil.txt")));
        // Selecting only the good entry changes nothing: the archive is refused.
        for (int i = 1; i <= unzip.FileCount(); ++i) unzip.SetFileSelected(i, i == 1);
        EXPECT_FALSE(unzip.Unzip());
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST_F(Unzip, APathThroughALinkAlreadyThereIsRefused) {
    QTemporaryDir outside;
    QDir().mkpath(target);
    ASSERT_TRUE(QFile::link(outside.path(), target + "/themes"));
    load({{"good.txt", "good"}, {"themes/blue/theme.xml", "x"}});
    EXPECT_FALSE(unzip.Unzip());
    EXPECT_TRUE(filesUnder(outside.path()).isEmpty());
    EXPECT_EQ(filesUnder(target), QStringList{"themes"});
    // A link where the file itself would go: refused as well.
    QFile::remove(target + "/themes");
    ASSERT_TRUE(QFile::link(outside.filePath("victim"), target + "/good.txt"));
    EXPECT_FALSE(unzip.Unzip());
    EXPECT_FALSE(QFileInfo::exists(outside.filePath("victim")));
}

TEST_F(Unzip, EncryptedEntriesAreNeverExtracted) {
    if (!makeZip(zipPath, {{"plain.txt", "plain"}, {"secret.txt", "secret", Item::Encrypted}}))
        GTEST_SKIP() << "libzip built without encryption";
    load({{"plain.txt", "plain"}, {"secret.txt", "secret", Item::Encrypted}});
    ASSERT_EQ(unzip.FileCount(), 2);
    EXPECT_TRUE(unzip.FileEncrypted(2));
    int asked = 0;
    QObject::connect(&unzip, &cUnzip::PasswordRequest, [&](QString& password, bool&) {
        ++asked;
        password = "secret";  // even a right password is not used
    });
    EXPECT_FALSE(unzip.Unzip());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(filesUnder(target), QStringList{"plain.txt"});
}

TEST_F(Unzip, ExistingFilesAreKeptUnlessTheAnswerOrOptionSaysReplace) {
    load({{"a.txt", "new"}});
    QDir().mkpath(target);
    {
        QFile f(target + "/a.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QStringList asked;
    int answer = kUnzipReplaceNo;
    QObject::connect(&unzip, &cUnzip::OverwritePrompt, [&](const QString& file, int& response) {
        asked << file + ":" + QString::number(response);
        response = answer;
    });
    EXPECT_TRUE(unzip.Unzip());
    EXPECT_EQ(asked, QStringList{"a.txt:100"});
    EXPECT_EQ(contents(target + "/a.txt"), "old");
    answer = kUnzipReplaceYes;
    EXPECT_TRUE(unzip.Unzip());
    EXPECT_EQ(contents(target + "/a.txt"), "new");
    {
        QFile f(target + "/a.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    asked.clear();
    unzip.OverwriteExisting = true;
    EXPECT_TRUE(unzip.Unzip());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(contents(target + "/a.txt"), "new");
    EXPECT_EQ(filesUnder(target), QStringList{"a.txt"}) << "no copy of the old file is left";
}

// A cancel stops the run and leaves the folder as the run found it: the
// file it replaced holds its old bytes again, what it created is gone (the
// folder itself too when the run made it), and no kept copy stays behind.
TEST_F(Unzip, ACancelledRunPutsBackWhatItReplacedAndRemovesWhatItMade) {
    load({{"a.txt", "new a"}, {"sub/", {}, Item::Folder}, {"sub/b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}});
    QStringList seen;
    QString stopAt;
    QObject::connect(&unzip, &cUnzip::Cancel, [&](const QString& name, bool& cancel) {
        seen << name;
        cancel = name == stopAt;
    });

    // Nothing there before: the run's own folder goes as well.
    stopAt = "c.txt";
    EXPECT_FALSE(unzip.Unzip());
    EXPECT_EQ(seen, (QStringList{"a.txt", "sub/", "sub/b.txt", "c.txt"}));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(unzip.LastError().startsWith(QStringLiteral("解压已取消"))) << unzip.LastError().toStdString();

    // A folder with files of its own, one of them replaced before the cancel.
    QDir().mkpath(target);
    WriteTextFile(target + "/a.txt", "old a");
    WriteTextFile(target + "/mine.txt", "mine");
    unzip.OverwriteExisting = true;
    stopAt = "d.txt";
    EXPECT_FALSE(unzip.Unzip());
    EXPECT_EQ(contents(target + "/a.txt"), "old a");
    EXPECT_EQ(filesUnder(target), (QStringList{"a.txt", "mine.txt"}));
    EXPECT_TRUE(unzip.LastError().contains(QStringLiteral("被替换的文件已放回"))) << unzip.LastError().toStdString();

    // Not cancelled, the same run stands and keeps no copy of the old file.
    stopAt.clear();
    EXPECT_TRUE(unzip.Unzip()) << unzip.LastError().toStdString();
    EXPECT_EQ(contents(target + "/a.txt"), "new a");
    EXPECT_EQ(filesUnder(target), (QStringList{"a.txt", "c.txt", "d.txt", "mine.txt", "sub", "sub/b.txt"}));
}

TEST_F(Unzip, NoArchiveOrABadOneFails) {
    EXPECT_FALSE(unzip.Unzip());
    QFile f(zipPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no zip archive");
    f.close();
    unzip.SetZipFile(zipPath);
    QStringList messages;
    QObject::connect(&unzip, &cUnzip::Progress, [&](int count, const QString& m) {
        EXPECT_EQ(count, 1);
        messages << m;
    });
    EXPECT_EQ(unzip.Directory(), 0);
    EXPECT_EQ(unzip.FileCount(), 0);
    EXPECT_FALSE(unzip.IsExistFile("addin.xml"));
    EXPECT_EQ(messages.size(), 1);
    unzip.UnzipFolder = target;
    EXPECT_FALSE(unzip.Unzip());
    EXPECT_FALSE(QFileInfo::exists(target));

    int major = -1, minor = -1, revision = -1;
    QDateTime date;
    QString extra;
    unzip.GetVersion(major, minor, revision, date, extra);
    EXPECT_GE(major, 1);
    EXPECT_FALSE(date.isValid());
    EXPECT_EQ(extra, "libzip");
}

TEST(UnzipCheck, EntriesAreCheckedWithoutWriting) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.zpz");
    const struct {
        const char* name;
        QList<Item> items;
        bool ok;
    } cases[] = {
        {"plain", {{"A/x.txt", "x"}, {"A/B/y.txt", "y"}, {"top.txt", "t"}, {"C/", "", Item::Folder}}, true},
        {"escape", {{"A/x.txt", "x"}, {"../x.txt", "x"}}, false},
        {"link", {{"A/l", "/etc", Item::Link}}, false},
        {"encrypted", {{"A/e", "e", Item::Encrypted}}, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(makeZip(path, c.items)) << c.name;
        cUnzip unzip;
        unzip.SetZipFile(path);
        QStringList tops;
        EXPECT_EQ(unzip.CheckEntries(&tops).isEmpty(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(tops, (QStringList{"A/", "top.txt", "C/"}));
        }
    }
    cUnzip none;
    none.SetZipFile(dir.filePath("missing.zpz"));
    EXPECT_FALSE(none.CheckEntries().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"p.zpz"});
}

// ---- what a package may unpack to

namespace {

constexpr qint64 kMiB = 1 << 20;

// Unzip refuses, says why (naming the entry and the bound) and leaves
// nothing behind: not the target folder, not a file beside it.
void expectRefused(cUnzip& unzip, const QString& dir, const QString& target, const QString& why, const char* label) {
    const QStringList before = filesUnder(dir);
    unzip.SetZipFile(unzip.ZipFile());
    unzip.Directory();
    const QString checked = unzip.CheckEntries();
    EXPECT_FALSE(unzip.Unzip()) << label;
    EXPECT_TRUE(checked.contains(why)) << label << ": " << checked.toStdString();
    EXPECT_TRUE(unzip.LastError().contains(why)) << label << ": " << unzip.LastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(target)) << label;
    EXPECT_EQ(filesUnder(dir), before) << label;
}

}  // namespace

// A package of about 1 MB that inflates to 1 GiB, told truly or not by its
// header; an entry that gives more than its header says; headers that add
// up past the bound; two entries of one name: each refused before anything
// is written, and quickly (a refusal never waits for the GiB).
TEST_F(Unzip, PackagesPastTheirHeadersOrTheBoundAreRefusedWhole) {
    ASSERT_EQ(kZipUnpackedLimit, 256 * kMiB);
    const struct {
        const char* label;
        QList<RawEntry> entries;
        QString why;  // a part of the reason: the bound and the entry
    } cases[] = {
        {"a GiB said", {storedEntry("Bomb/addin.xml", "<addin id=\"Bomb\"/>"), zerosEntry("Bomb/zeros.bin", 1024)},
         "超过上限 256 MiB：Bomb/zeros.bin"},
        {"a GiB said to be 100 bytes", {storedEntry("Bomb/addin.xml", "<a/>"), zerosEntry("Bomb/zeros.bin", 1024, 100)},
         "大于其头部所记的 100 字节：Bomb/zeros.bin"},
        {"8 MiB said to be 100 bytes", {zerosEntry("Liar/data.bin", 8, 100), storedEntry("Liar/addin.xml", "<a/>")},
         "大于其头部所记的 100 字节：Liar/data.bin"},
        {"headers past the bound together",
         {zerosEntry("Two/a.bin", 200), zerosEntry("Two/b.bin", 100), storedEntry("Two/addin.xml", "<a/>")},
         "超过上限 256 MiB：Two/b.bin"},
        {"two entries of one name",
         {storedEntry("Twin/addin.xml", "<addin id=\"A\"/>"), storedEntry("Twin/addin.xml", "<addin id=\"B\"/>")},
         "同名条目，未解压任何文件：Twin/addin.xml"},
        {"one name in two cases", {storedEntry("Twin/addin.xml", "<a/>"), storedEntry("twin/ADDIN.XML", "<b/>")},
         "同名条目，未解压任何文件：twin/ADDIN.XML"},
        {"a file and a folder of one name", {storedEntry("Twin", "x"), storedEntry("Twin/", "")},
         "同名条目，未解压任何文件：Twin/"},
        {"20,001 entries of one byte", oneByteEntries(20001), "压缩包有 20001 个条目，超过上限 10000 个（未解压任何文件）"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeRawZip(zipPath, c.entries)) << c.label;
        unzip.SetZipFile(zipPath);
        unzip.UnzipFolder = target;
        unzip.UseFolderNames = true;
        expectRefused(unzip, dir.path(), target, c.why, c.label);
    }
    // The GiB travels in about a MiB.
    ASSERT_TRUE(writeRawZip(zipPath, {zerosEntry("Bomb/zeros.bin", 1024)}));
    EXPECT_LT(QFileInfo(zipPath).size(), 2 * kMiB);
    EXPECT_GT(QFileInfo(zipPath).size(), kMiB / 2);
}

// The bound itself is unpacked: a package of exactly 256 MiB passes the
// check, one byte more does not.
TEST_F(Unzip, ThePackageAtTheBoundPassesOneByteMoreDoesNot) {
    ASSERT_TRUE(writeRawZip(zipPath, {zerosEntry("Big/zeros.bin", 256)}));
    unzip.SetZipFile(zipPath);
    EXPECT_EQ(unzip.CheckEntries(), QString());
    ASSERT_TRUE(writeRawZip(zipPath, {zerosEntry("Big/zeros.bin", 256), storedEntry("Big/one.txt", "1")}));
    unzip.SetZipFile(zipPath);
    EXPECT_TRUE(unzip.CheckEntries().contains(QStringLiteral("超过上限 256 MiB：Big/one.txt")));
}

// Reading an entry stops at the first buffer past a bound, and nothing past
// the bound reaches the writer: the GiB is never inflated.
TEST_F(Unzip, AReadStopsAtTheFirstBufferPastABound) {
    ASSERT_TRUE(writeRawZip(zipPath, {zerosEntry("said.bin", 1024), zerosEntry("liar.bin", 1024, 100),
                                      storedEntry("true.txt", "twelve bytes")}));
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(z, nullptr);
    qint64 handed = 0;
    const auto sink = [&handed](const char*, qint64 n) {
        handed += n;
        return true;
    };
    const struct {
        quint64 index;
        qint64 room;
        ZipRead outcome;
        qint64 mostRead;
        qint64 handed;
    } cases[] = {
        {0, kZipUnpackedLimit, ZipRead::PastLimit, kZipUnpackedLimit + 65536, kZipUnpackedLimit},
        {0, 10, ZipRead::PastLimit, 65536, 0},
        {1, kZipUnpackedLimit, ZipRead::PastHeader, 65536, 0},
        {2, 100, ZipRead::Whole, 12, 12},
        {2, 11, ZipRead::PastLimit, 12, 0},
    };
    for (const auto& c : cases) {
        handed = 0;
        qint64 read = -1;
        EXPECT_EQ(ZipReadEntry(z, c.index, c.room, read, sink), c.outcome) << c.index << " " << c.room;
        EXPECT_LE(read, c.mostRead) << c.index << " " << c.room;
        EXPECT_GT(read, 0) << c.index << " " << c.room;
        EXPECT_LE(handed, c.handed) << c.index << " " << c.room;
        if (c.outcome == ZipRead::Whole) {
            EXPECT_EQ(handed, c.handed);
        }
    }
    zip_discard(z);
}

// A package within its bounds is written as before: the zeros whole.
TEST_F(Unzip, AnHonestPackageOfZerosIsWrittenWhole) {
    ASSERT_TRUE(writeRawZip(zipPath, {storedEntry("Fine/addin.xml", "<a/>"), zerosEntry("Fine/zeros.bin", 3)}));
    unzip.SetZipFile(zipPath);
    unzip.Directory();
    unzip.UnzipFolder = target;
    unzip.UseFolderNames = true;
    EXPECT_EQ(unzip.CheckEntries(), QString());
    EXPECT_TRUE(unzip.Unzip()) << unzip.LastError().toStdString();
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/Fine/zeros.bin")).size(), 3 * kMiB);
    EXPECT_EQ(contents(target + QStringLiteral("/Fine/zeros.bin")), QByteArray(3 * kMiB, '\0'));
    EXPECT_EQ(contents(target + QStringLiteral("/Fine/addin.xml")), QByteArray("<a/>"));
}

// The number of entries is bounded apart from their bytes: 10,000 pass, one
// more does not, folder entries counted too.
TEST_F(Unzip, TheEntryCountIsBoundedAtTenThousand) {
    ASSERT_EQ(kZipEntryLimit, 10000);
    const struct {
        int files;
        bool folder;
        QString why;
    } cases[] = {
        {10000, false, ""},
        {10001, false, "压缩包有 10001 个条目，超过上限 10000 个"},
        {9999, true, ""},
        {10000, true, "压缩包有 10001 个条目，超过上限 10000 个"},
    };
    for (const auto& c : cases) {
        QList<RawEntry> entries = oneByteEntries(c.files);
        if (c.folder) entries.prepend(storedEntry("Many/", ""));
        ASSERT_TRUE(writeRawZip(zipPath, entries));
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(ZipCheckCount(z), c.why) << c.files << (c.folder ? " and a folder" : "");
        zip_discard(z);
        // A package of too many entries is not even listed.
        cUnzip listing;
        listing.SetZipFile(zipPath);
        listing.Directory();
        EXPECT_EQ(listing.FileCount(), c.why.isEmpty() ? c.files : 0) << c.files;
        EXPECT_EQ(listing.LastError(), c.why) << c.files;
    }
}

// Every entry counts at least 4 KiB against the bound, whatever its bytes:
// 255 MiB and 256 one-byte files fill the 256 MiB exactly, one file more
// passes it although its bytes do not; a folder entry counts as a file.
TEST_F(Unzip, EachEntryCountsAtLeastFourKiB) {
    ASSERT_EQ(kZipEntryFloor, 4096);
    QList<RawEntry> entries{zerosEntry("Small/zeros.bin", 255)};
    entries += oneByteEntries(256, "Small/");
    ASSERT_TRUE(writeRawZip(zipPath, entries));
    unzip.SetZipFile(zipPath);
    EXPECT_EQ(unzip.CheckEntries(), QString());

    const QString why = QStringLiteral("压缩包条目（每个至少计 4 KiB）合计超过上限 256 MiB：");
    for (const RawEntry& more : {storedEntry("Small/257.txt", "1"), storedEntry("Small/sub/", "")}) {
        ASSERT_TRUE(writeRawZip(zipPath, QList<RawEntry>(entries) << more));
        unzip.SetZipFile(zipPath);
        unzip.UnzipFolder = target;
        unzip.UseFolderNames = true;
        expectRefused(unzip, dir.path(), target, why + QString::fromUtf8(more.name), more.name.constData());
    }
}

// The package changes on the disk while it is unpacked (read a second time,
// it gives more than its header says): the run stops there, and the file it
// had already replaced holds its old bytes again, what it created is gone.
TEST_F(Unzip, ARunRefusedHalfWayPutsBackWhatItReplaced) {
    const RawEntry swell = storedBlockEntry("Pkg/swell.bin", QByteArray(8192, 'v'));
    QByteArray padding(256 * 1024, '\0');
    for (qsizetype i = 0; i < padding.size(); ++i) padding[i] = char((i * 7919) >> 3);
    // The padding keeps what the check read last far from the entry, so
    // the swapped bytes are read from the disk, not from a buffer.
    ASSERT_TRUE(writeRawZip(zipPath, {storedEntry("Pkg/keep.txt", "new keep"), storedEntry("Pkg/new/fresh.txt", "fresh"),
                                      swell, storedEntry("Pkg/padding.bin", padding)}));
    const QByteArray swollen = swellingDeflate(static_cast<int>(swell.packed.size()));
    ASSERT_EQ(swollen.size(), swell.packed.size());
    const qsizetype at = contents(zipPath).indexOf(swell.packed);
    ASSERT_GT(at, 0);

    QDir().mkpath(target + "/Pkg");
    WriteTextFile(target + "/Pkg/keep.txt", "old keep");
    unzip.SetZipFile(zipPath);
    unzip.Directory();
    unzip.UnzipFolder = target;
    unzip.UseFolderNames = true;
    unzip.OverwriteExisting = true;
    QStringList seen;
    QObject::connect(&unzip, &cUnzip::Cancel, [&](const QString& name, bool&) {
        // After the check, before the first write: the package is swapped.
        if (seen.isEmpty()) {
            QFile f(zipPath);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(at));
            ASSERT_EQ(f.write(swollen), swollen.size());
        }
        seen << name;
    });
    EXPECT_FALSE(unzip.Unzip());
    EXPECT_EQ(seen, (QStringList{"Pkg/keep.txt", "Pkg/new/fresh.txt", "Pkg/swell.bin"}));
    EXPECT_TRUE(unzip.LastError().contains(QStringLiteral("大于其头部所记的 8 KiB：Pkg/swell.bin")))
        << unzip.LastError().toStdString();
    EXPECT_TRUE(unzip.LastError().contains(QStringLiteral("被替换的文件已放回"))) << unzip.LastError().toStdString();
    EXPECT_EQ(contents(target + "/Pkg/keep.txt"), "old keep");
    EXPECT_EQ(filesUnder(target), (QStringList{"Pkg", "Pkg/keep.txt"}));
}

// A package one of whose entries is damaged (its deflate data broken, its
// CRC and sizes in the directory true), unpacked with replacing on over the
// files of an earlier one: refused whole, whether the damage is there from
// the start or appears after the check (the package changed on the disk as
// it is unpacked). The files it would have replaced keep their old bytes,
// byte for byte, nothing of it stays, and the reason names the entry.
TEST_F(Unzip, ADamagedEntryRefusesThePackageAndPutsBackWhatItReplaced) {
    const QByteArray oldBroken("old bytes of broken.bin \x00\x01\xFE\xFF", 28);
    const QByteArray newData(8192, 'v');
    QByteArray padding(256 * 1024, '\0');
    for (qsizetype i = 0; i < padding.size(); ++i) padding[i] = char((i * 7919) >> 3);
    const struct {
        const char* label;
        bool damagedAfterCheck;
        QString why;  // parts of the reason
        QString done;
    } cases[] = {
        {"damaged in the package", false, QStringLiteral("压缩包条目无法读取：Pkg/broken.bin（"),
         QStringLiteral("（未解压任何文件）")},
        {"damaged after the check", true, QStringLiteral("压缩包条目无法读取：Pkg/broken.bin（"),
         QStringLiteral("被替换的文件已放回")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(target).removeRecursively();
        // The installed package: its files, one of them the damaged entry's.
        QDir().mkpath(target + "/Pkg");
        WriteTextFile(target + "/Pkg/keep.txt", "old keep");
        {
            QFile f(target + "/Pkg/broken.bin");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(oldBroken);
        }
        WriteTextFile(target + "/Pkg/mine.txt", "mine");
        const QStringList before = filesUnder(target);

        // Damaged after the check: whole in the package, its block's first
        // byte broken on the disk once the check has read it. The padding
        // keeps the check's last reads far from it, so the broken byte is
        // read from the disk.
        const RawEntry broken =
            c.damagedAfterCheck ? storedBlockEntry("Pkg/broken.bin", newData) : damagedEntry("Pkg/broken.bin", newData);
        ASSERT_EQ(broken.crc, storedEntry("Pkg/broken.bin", newData).crc);
        ASSERT_TRUE(writeRawZip(zipPath, {storedEntry("Pkg/keep.txt", "new keep"),
                                          storedEntry("Pkg/new/fresh.txt", "fresh"), broken,
                                          storedEntry("Pkg/after.txt", "after"), storedEntry("Pkg/padding.bin", padding)}));
        const qsizetype at = contents(zipPath).indexOf(broken.packed);
        ASSERT_GT(at, 0);
        unzip.SetZipFile(zipPath);
        unzip.Directory();
        EXPECT_EQ(unzip.FileCount(), 5);
        unzip.UnzipFolder = target;
        unzip.UseFolderNames = true;
        unzip.OverwriteExisting = true;
        const QString checked = unzip.CheckEntries();
        EXPECT_EQ(checked.contains(c.why), !c.damagedAfterCheck) << checked.toStdString();

        QStringList seen;
        QMetaObject::Connection watch = QObject::connect(&unzip, &cUnzip::Cancel, [&](const QString& name, bool&) {
            if (c.damagedAfterCheck && seen.isEmpty()) {
                QFile f(zipPath);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.seek(at));
                ASSERT_EQ(f.write("\x07", 1), 1);  // the final block, of the reserved type
            }
            seen << name;
        });
        QStringList said;
        QMetaObject::Connection progress =
            QObject::connect(&unzip, &cUnzip::Progress, [&](int, const QString& m) { said << m; });
        EXPECT_FALSE(unzip.Unzip());
        QObject::disconnect(watch);
        QObject::disconnect(progress);

        const QString why = unzip.LastError();
        EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
        EXPECT_TRUE(why.contains(c.done)) << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("部分文件未解压"))) << why.toStdString();
        EXPECT_EQ(said, QStringList{why}) << "one failure, one message";
        if (c.damagedAfterCheck) {
            EXPECT_EQ(seen, (QStringList{"Pkg/keep.txt", "Pkg/new/fresh.txt", "Pkg/broken.bin"}));
        } else {
            EXPECT_TRUE(seen.isEmpty()) << "refused before anything is written";
        }
        EXPECT_EQ(contents(target + "/Pkg/keep.txt"), "old keep");
        EXPECT_EQ(contents(target + "/Pkg/broken.bin"), oldBroken);
        EXPECT_EQ(contents(target + "/Pkg/mine.txt"), "mine");
        EXPECT_EQ(filesUnder(target), before) << "nothing new, no kept copy left";
    }
}
