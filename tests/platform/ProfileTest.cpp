/*
 * Tests the INI-style profile functions against GBK files written in a temporary directory,
 * checking reads, writes, integer parsing and path lookup that ignores letter case. Each test gets
 * a fresh temporary directory and an ini path inside it from the fixture, so tests never share a
 * file. Reads are checked through a table of section, key, default and buffer size with the
 * expected text. Writes are checked byte for byte on the resulting file, which also shows which
 * lines are kept, moved or removed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/gbk.h"
#include "platform/profile.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected content instead of failing here.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed ASSERT in a void helper only leaves this function, so the calling test goes on and
    // reports its own mismatches.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lines joined with CR LF and written in GBK, as the program's files are.
void writeProfile(const QString& path, const QStringList& lines) {
    // The join adds no separator after the last line, so one more CR LF is appended and every
    // line, the last included, ends the same way.
    writeBytes(path, GbkFromString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a valid temporary directory every path below would be meaningless, so the whole
        // test stops here.
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("quorin.ini"));
    }
    QTemporaryDir dir;
    QString ini;
};

}  // namespace

TEST_F(Profile, ReadsValuesByTheWindowsRules) {
    writeProfile(ini, {
        QStringLiteral("TopKey=before any section"),
        QStringLiteral("; connection of the desk"),
        QStringLiteral("[LIB-DATA]"),
        QStringLiteral("DSN=host=db port=5432"),
        QStringLiteral("UID=lib"),
        QStringLiteral("  PWD   =   secret   "),
        QStringLiteral("Empty="),
        QStringLiteral("Quoted=\"  spaced  \""),
        QStringLiteral(";Commented=yes"),
        QStringLiteral("Chinese=北京大学图书馆"),
        QStringLiteral("Long=") + QString(300, QLatin1Char('x')),
        QStringLiteral("LongChinese=") + QString(300, QChar(0x4E2D)),
        QStringLiteral("Dup=first"),
        QStringLiteral("Dup=second"),
        QStringLiteral(""),
        QStringLiteral("  [ Other ]  "),
        QStringLiteral("DSN=other"),
    });
    // Never created, so reading from it can only yield the default.
    const QString missingFile = dir.filePath(QStringLiteral("nothing.ini"));
    // Each case carries its own reason, which is printed on failure to tell which rule broke.
    const struct {
        const char* section;
        const char* key;
        const char* defaultValue;
        int bufferSize;
        QString expected;
        const char* why;
    } cases[] = {
        {"LIB-DATA", "DSN", "d", kProfileBufferSize, QStringLiteral("host=db port=5432"), "value holds ="},
        {"lib-data", "dsn", "d", kProfileBufferSize, QStringLiteral("host=db port=5432"), "names ignore case"},
        {"Lib-Data", "UID", "d", kProfileBufferSize, QStringLiteral("lib"), "section ignores case"},
        {"LIB-DATA", "PWD", "d", kProfileBufferSize, QStringLiteral("secret"), "blanks around = and value"},
        {"LIB-DATA", "Empty", "d", kProfileBufferSize, QString(), "empty value is no default"},
        {"LIB-DATA", "Quoted", "d", kProfileBufferSize, QStringLiteral("  spaced  "), "quotes keep blanks"},
        {"LIB-DATA", "Commented", "d", kProfileBufferSize, QStringLiteral("d"), "comment line"},
        {"LIB-DATA", "; connection of the desk", "d", kProfileBufferSize, QStringLiteral("d"), "comment line"},
        {"LIB-DATA", "Chinese", "d", kProfileBufferSize, QStringLiteral("北京大学图书馆"), "GBK value"},
        {"LIB-DATA", "Long", "d", kProfileBufferSize, QString(254, QLatin1Char('x')), "cut to 254 bytes"},
        {"LIB-DATA", "LongChinese", "d", kProfileBufferSize, QString(127, QChar(0x4E2D)), "cut to 254 bytes"},
        {"LIB-DATA", "Long", "d", 10, QString(9, QLatin1Char('x')), "caller's buffer"},
        {"LIB-DATA", "LongChinese", "d", 10, QString(4, QChar(0x4E2D)), "no split character"},
        {"LIB-DATA", "Dup", "d", kProfileBufferSize, QStringLiteral("first"), "first key wins"},
        {"LIB-DATA", "Missing", "d", kProfileBufferSize, QStringLiteral("d"), "missing key"},
        {"LIB-DATA", "TopKey", "d", kProfileBufferSize, QStringLiteral("d"), "key outside any section"},
        {"Other", "DSN", "d", kProfileBufferSize, QStringLiteral("other"), "section with blanks"},
        {"Other", "UID", "d", kProfileBufferSize, QStringLiteral("d"), "key of another section"},
        {"Nowhere", "DSN", "d", kProfileBufferSize, QStringLiteral("d"), "missing section"},
        {"LIB-DATA", "Missing", "dflt   ", kProfileBufferSize, QStringLiteral("dflt"), "default loses trailing blanks"},
        {"LIB-DATA", "Missing", "  d", kProfileBufferSize, QStringLiteral("  d"), "default keeps leading blanks"},
        {"LIB-DATA", "Missing", "", kProfileBufferSize, QString(), "empty default"},
    };
    // Expected texts show the length rules: with buffer 10 the 300 'x' give 9, one less than the
    // buffer, and the two-byte characters give 4 (8 bytes), since a fifth would need bytes 9 and
    // 10 and is dropped whole.
    for (const auto& c : cases) {
        EXPECT_EQ(GetPrivateProfileString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                          QString::fromUtf8(c.defaultValue), ini, c.bufferSize),
                  c.expected)
            << c.section << "/" << c.key << ": " << c.why;
    }
    // The default overload for the buffer size is used here; an absent file behaves like an absent
    // key.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("LIB-DATA"), QStringLiteral("DSN"),
                                      QStringLiteral("d"), missingFile),
              QStringLiteral("d"));
    // Sections come in file order with their bracket blanks stripped; the key above the first
    // section adds no section.
    EXPECT_EQ(GetPrivateProfileSections(ini), (QStringList{QStringLiteral("LIB-DATA"), QStringLiteral("Other")}));
    // The section name is matched ignoring case, and only that section's keys are listed.
    EXPECT_EQ(GetPrivateProfileKeys(QStringLiteral("other"), ini), QStringList{QStringLiteral("DSN")});
}

// "12mm" yields 12 from its leading digits, "x" and an empty value yield 0 rather than the
// default, and only a missing key gives 7.
TEST_F(Profile, ReadsIntegersFromTheLeadingDigits) {
    writeProfile(ini, {QStringLiteral("[Print]"), QStringLiteral("Top=12mm"), QStringLiteral("Left=-3"),
                       QStringLiteral("Bad=x"), QStringLiteral("None=")});
    EXPECT_EQ(GetPrivateProfileInt(QStringLiteral("print"), QStringLiteral("top"), 7, ini), 12);
    EXPECT_EQ(GetPrivateProfileInt(QStringLiteral("Print"), QStringLiteral("Left"), 7, ini), -3);
    EXPECT_EQ(GetPrivateProfileInt(QStringLiteral("Print"), QStringLiteral("Bad"), 7, ini), 0);
    EXPECT_EQ(GetPrivateProfileInt(QStringLiteral("Print"), QStringLiteral("None"), 7, ini), 0);
    EXPECT_EQ(GetPrivateProfileInt(QStringLiteral("Print"), QStringLiteral("Missing"), 7, ini), 7);
}

TEST_F(Profile, WriteCreatesFileSectionAndKeyInGbkWithCrLf) {
    // Neither the CFG directory nor the file exists yet, so the first write must create both.
    const QString path = dir.filePath(QStringLiteral("CFG/new.ini"));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("Caption"), QStringLiteral("Title"),
                                          QStringLiteral("图书馆"), path));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("Caption"), QStringLiteral("Width"),
                                          QStringLiteral("80"), path));
    // Section header first, keys in write order, each line ending in CR LF with no extra blank
    // line; the middle bytes are the expected encoding of the title value.
    const QByteArray expected = QByteArray("[Caption]\r\nTitle=") + QByteArray::fromHex("CDBCCAE9B9DD") +
                                QByteArray("\r\nWidth=80\r\n");
    EXPECT_EQ(readBytes(path), expected);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("CAPTION"), QStringLiteral("title"), QString(), path),
              QStringLiteral("图书馆"));
}

TEST_F(Profile, WriteKeepsTheRestOfTheFile) {
    writeProfile(ini, {QStringLiteral("; settings"), QStringLiteral("[A]"), QStringLiteral("One = 1"),
                       QStringLiteral(""), QStringLiteral("[B]"), QStringLiteral("Two=2")});
    // A new key goes after the section's last key, an existing one is
    // rewritten in place under its own spelling, a new section at the end.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("a"), QStringLiteral("Three"), QStringLiteral("3"), ini));
    // Key matched ignoring case but the stored spelling "Two" is kept, as the expected text shows.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("B"), QStringLiteral("two"), QStringLiteral("二"), ini));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("C"), QStringLiteral("Four"), QStringLiteral("4"), ini));
    EXPECT_EQ(GbkToString(readBytes(ini)).toStdString(),
              std::string("; settings\r\n[A]\r\nOne = 1\r\nThree=3\r\n\r\n[B]\r\nTwo=二\r\n[C]\r\nFour=4\r\n"));

    // A null value removes the key, a null key the whole section.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("one"), QString(), ini));
    // Removing section B drops its header and keys, while the blank line before it stays and now
    // separates A from C.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("b"), QString(), QString(), ini));
    EXPECT_EQ(GbkToString(readBytes(ini)).toStdString(), std::string("; settings\r\n[A]\r\nThree=3\r\n\r\n[C]\r\nFour=4\r\n"));
    // An empty value is kept as an empty value.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("C"), QStringLiteral("Four"), QStringLiteral(""), ini));
    // An existing key with an empty value reads back empty, not as the default "d".
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("C"), QStringLiteral("Four"), QStringLiteral("d"), ini), QString());
}

TEST_F(Profile, ReadsFilesWithBareLineFeeds) {
    // Only LF, no CR, so the reader must accept both line endings.
    writeBytes(ini, GbkFromString(QStringLiteral("[S]\nK=值\n")));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QString(), ini), QStringLiteral("值"));
}

TEST_F(Profile, RoundTripsGbkValues) {
    // Each value is written over the same key, so every round also checks that rewriting replaces
    // the previous value; the last one has 127 characters, the count the read test keeps after
    // cutting.
    const QString values[] = {QStringLiteral("北京大学图书馆"), QStringLiteral("a，b；c"),
                              QStringLiteral("Zelvan文献信息服务系统"), QString(127, QChar(0x9986))};
    for (const QString& v : values) {
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), v, ini));
        EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QString(), ini), v);
    }
}

TEST_F(Profile, FindsFilesWhateverTheLetterCaseOfThePath) {
    // The real directories use one spelling and the lookups below another.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("LT/Rule")));
    const QString real = dir.filePath(QStringLiteral("LT/Rule/Bar.ini"));
    writeProfile(real, {QStringLiteral("[Rule]"), QStringLiteral("Len=10")});
    const QString asWritten = dir.filePath(QStringLiteral("Lt/rule/BAR.INI"));
    // The path given in other letter cases resolves to the spelling on disk.
    EXPECT_EQ(ResolvePathIgnoringCase(asWritten), real);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Rule"), QStringLiteral("Len"), QString(), asWritten),
              QStringLiteral("10"));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("Rule"), QStringLiteral("Len"), QStringLiteral("12"), asWritten));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Rule"), QStringLiteral("Len"), QString(), real),
              QStringLiteral("12"));
    // The write went to the existing file, not to a second spelling.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Lt"))));
    const QString none = dir.filePath(QStringLiteral("lt/none.ini"));
    // When nothing matches on disk, the path comes back unchanged.
    EXPECT_EQ(ResolvePathIgnoringCase(none), none);
}
