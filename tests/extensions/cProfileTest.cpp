// The ini-file profile of the message centre's settings, over GBK files with
// CR LF lines as the program writes them.
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include "cProfile.h"
#include "gbk.h"

namespace {

// Each test gets a fresh temporary folder holding setting.ini and a cProfile already read from it.
// The file is written as GBK bytes with CR LF line ends and holds a number, an empty value,
// Chinese text, non-numeric text, a value too big to read as a whole number, and a 300-character
// value.
class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        ini = dir.filePath("setting.ini");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GbkFromString(QStringLiteral("[NewsChannel]\r\nCheckCycle=30\r\nTimeout=\r\nName=新书通报\r\n"
                                             "Bad=abc\r\nBig=70000\r\nLong=%1\r\n")
                                  .arg(QString(300, QLatin1Char('x')))));
        f.close();
        // If this fails, the fatal assertion stops SetUp and the test body does not run, so no
        // test works against a profile that was never read.
        ASSERT_TRUE(profile.ReadFile(ini));
    }
    // Gives the file's raw bytes so a test can check the GBK encoding and CR LF endings directly;
    // a file that cannot be opened gives an empty array.
    QByteArray bytes() {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString ini;
    cProfile profile;
};

}  // namespace

TEST_F(Profile, ReadsValuesWithTheDefaultForEmptyAndMissing) {
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Section and key names match without regard to case. An empty value such as Timeout= gives
    // the caller's default, just as a missing key or a missing section does.
    for (const Case& c : {Case{"NewsChannel", "CheckCycle", "30"}, Case{"newschannel", "checkcycle", "30"},
                          Case{"NewsChannel", "Name", "新书通报"}, Case{"NewsChannel", "Timeout", "dflt"},
                          Case{"NewsChannel", "Missing", "dflt"}, Case{"Other", "CheckCycle", "dflt"}})
        EXPECT_EQ(profile.GetValues(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "dflt"),
                  QString::fromUtf8(c.expected))
            << c.key;
    // A long value is cut where the 255-character buffer ends.
    EXPECT_EQ(profile.GetValues("NewsChannel", "Long", ""), QString(254, QLatin1Char('x')));
}

TEST_F(Profile, ReadsWholeNumbers) {
    struct Case {
        const char* key;
        int expected;
    };
    // Non-numeric text and 70000 both read as 0, not as the default; only a missing key or an
    // empty value gives the default 7.
    for (const Case& c : {Case{"CheckCycle", 30}, Case{"Bad", 0}, Case{"Big", 0}, Case{"Missing", 7},
                          Case{"Timeout", 7}})
        EXPECT_EQ(profile.GetValueI("NewsChannel", QString::fromUtf8(c.key), 7), c.expected) << c.key;
}

TEST_F(Profile, WritesGbkWithCrLfCreatingWhatIsMissing) {
    // SetValue answers 1 on success. The second call creates a new section and a new key, both
    // with Chinese names, and the raw-byte checks below show they are stored in GBK with CR LF
    // endings.
    EXPECT_EQ(profile.SetValue("NewsChannel", "LastNewsTime", "2026-12-12 08:00:00", false), 1);
    EXPECT_EQ(profile.SetValue("新栏目", "名称", "通知", true), 1);
    EXPECT_EQ(profile.GetValues("NewsChannel", "LastNewsTime", ""), "2026-12-12 08:00:00");
    EXPECT_EQ(profile.GetValues("新栏目", "名称", ""), "通知");
    const QByteArray raw = bytes();
    EXPECT_TRUE(raw.contains(GbkFromString("[新栏目]\r\n名称=通知\r\n")));
    EXPECT_TRUE(raw.contains("LastNewsTime=2026-12-12 08:00:00\r\n"));

    // A missing file and folder-less name: created by the write.
    cProfile fresh;
    // ReadFile on a missing file answers false but still keeps the path in File, so the later
    // SetValue creates the file and Read then succeeds on it.
    EXPECT_FALSE(fresh.ReadFile(dir.filePath("new.ini")));
    EXPECT_EQ(fresh.File, dir.filePath("new.ini"));
    EXPECT_EQ(fresh.SetValue("A", "B", "C", false), 1);
    EXPECT_TRUE(fresh.Read());
    // A file that cannot be written answers 0.
    cProfile nowhere;
    // The parent of this path is the existing setting.ini file, so nothing can be created there:
    // SetValue answers 0 and reads fall back to the default.
    nowhere.File = dir.filePath("setting.ini/x.ini");  // under a file, not a folder
    EXPECT_EQ(nowhere.SetValue("A", "B", "C"), 0);
    EXPECT_EQ(nowhere.GetValues("A", "B", "d"), "d");
}
