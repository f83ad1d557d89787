// The update hand-off file, the updater start and the cloud link.
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>

#include "LibEnv.h"
#include "basLibCommon.h"
#include "gbk.h"
#include "testsupport.h"

namespace {

// Codes used in this file: 1 is the library name, 2 is the address the update url starts from, and
// 99 is the local version.
void LoadParameters(const QList<QPair<QString, QString>>& rows) {
    QList<QVariantList> cells;
    for (const auto& row : rows) cells << QVariantList{row.first, row.second};
    g_varSysPara = MakeSelectResult({QStringLiteral("sys_para_code"), QStringLiteral("sys_para_value")}, cells);
}

// Returns "<missing>" for a file that cannot be opened, so its absence shows in a failed
// comparison.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

// Each test gets its own program folder with CFG/Update made in SetUp, since LIB_StartUpdate
// writes ver.ini only when that folder already exists.
class UpdateHandOff : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        LIB_ReadIniFile();
        QDir().mkpath(handOffDir());
    }
    void TearDown() override { ResetSharedState(); }
    QString handOffDir() const { return home.path() + QStringLiteral("/CFG/Update"); }
    QString handOffFile() const { return handOffDir() + QStringLiteral("/ver.ini"); }
    TempProgramFolder home;
    MessageResponder boxes;
};

TEST_F(UpdateHandOff, FileHoldsExactlyTheFourLines) {
    LoadParameters({{QStringLiteral("1"), QStringLiteral("清河市图书馆")},
                    {QStringLiteral("2"), QStringLiteral("http://opac.qinghe.example:8080")},
                    {QStringLiteral("99"), QStringLiteral("5.6.10")}});
    // url is parameter 2 with "/cloud" appended and locVer is parameter 99. error is written as 0,
    // each line ends in CR LF, and no box is shown.
    EXPECT_EQ(LIB_StartUpdate(), 0);
    EXPECT_EQ(ReadFile(handOffFile()),
              QByteArray("[sys]\r\nurl=http://opac.qinghe.example:8080/cloud\r\nlocVer=5.6.10\r\nerror=0\r\n"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(UpdateHandOff, MissingParametersLeaveTheirValuesEmptyAndOldContentGoes) {
    QFile old(handOffFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[sys]\r\nurl=http://old/cloud\r\nlocVer=1.0.00\r\nerror=1\r\nextra=line\r\n");
    old.close();
    // The file is rewritten whole, so the old error=1 and the extra line vanish. With no
    // parameters, url is just "/cloud" and locVer is empty.
    EXPECT_EQ(LIB_StartUpdate(), 0);
    EXPECT_EQ(ReadFile(handOffFile()), QByteArray("[sys]\r\nurl=/cloud\r\nlocVer=\r\nerror=0\r\n"));
}

TEST_F(UpdateHandOff, MissingUpdateFolderIsNoFailure) {
    QDir(handOffDir()).removeRecursively();
    LoadParameters({{QStringLiteral("99"), QStringLiteral("5.6.10")}});
    // Still returns 0 with no error and no box, and the folder is not created.
    EXPECT_EQ(LIB_StartUpdate(), 0);
    EXPECT_FALSE(QDir(handOffDir()).exists());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(g_lngErrCode, 0);
}

TEST_F(UpdateHandOff, StartsTheUpdaterWithoutArgumentsAfterTheFileIsWritten) {
    // A stand-in updater that shows what it found when it started.
    const QString updater = home.path() + QStringLiteral("/") + QLatin1String(kUpdaterProgram);
    QFile script(updater);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script uses relative paths, so it must start in the program folder. mv makes args.txt
    // appear only after seen.tmp is complete, which is what the polling below waits on.
    script.write("#!/bin/sh\necho $# > args.tmp\ncp CFG/Update/ver.ini seen.tmp\nmv args.tmp args.txt\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    LoadParameters({{QStringLiteral("2"), QStringLiteral("http://x")}, {QStringLiteral("99"), QStringLiteral("5.6.10")}});

    EXPECT_EQ(LIB_StartUpdate(), 0);

    const QString args = home.path() + QStringLiteral("/args.txt");
    PollFor([&] { return QFile::exists(args); });
    // A $# of 0 means no arguments. seen.tmp shows the hand-off file was already complete when the
    // updater started.
    EXPECT_EQ(ReadFile(args), QByteArray("0\n"));
    EXPECT_EQ(ReadFile(home.path() + QStringLiteral("/seen.tmp")),
              QByteArray("[sys]\r\nurl=http://x/cloud\r\nlocVer=5.6.10\r\nerror=0\r\n"));
}

// ---------------------------------------------------------------------------
// Cloud link

struct NameCase {
    const char* library;
    const char* encoded;
};

// Every occurrence of 图书馆 is removed, then each remaining UTF-8 byte is percent-encoded in
// upper-case hex, ASCII letters, digits and spaces included: "Ab1 -" becomes "%41%62%31%20%2D".
TEST(CloudLink, NameLosesEveryLibraryWordAndEncodesEveryUtf8Byte) {
    ResetSharedState();
    const NameCase cases[] = {
        {"清河市图书馆", "%E6%B8%85%E6%B2%B3%E5%B8%82"},
        {"图书馆A图书馆", "%41"},
        {"Ab1 -", "%41%62%31%20%2D"},
        {"", ""},
    };
    for (const NameCase& c : cases) {
        LoadParameters({{QStringLiteral("1"), QString::fromUtf8(c.library)}});
        const QString encoded = LIB_CloudName();
        EXPECT_EQ(encoded, QString::fromUtf8(c.encoded)) << c.library;
        // Nine characters per Chinese character, three per other byte.
        EXPECT_EQ(encoded.size(), 3 * QString::fromUtf8(c.library).remove(QStringLiteral("图书馆")).toUtf8().size());
    }
    ResetSharedState();
}

TEST(CloudLink, CheckValueIsSevenHexCharactersOfTheDigestThatChangeWithTheDate) {
    const QString tag = QStringLiteral("QUORIN_HOLDS_CLIENT");
    // md5 over the GBK bytes of "QUORIN_HOLDS_CLIENT清河市20240305" is
    // 611e3684cf7a62d50c6236b2e9e82331: characters 4 to 10.
    EXPECT_EQ(LIB_CloudCheckValue(tag, QStringLiteral("清河市"), QStringLiteral("2024-03-05")), QStringLiteral("e3684cf"));
    EXPECT_EQ(LIB_CloudCheckValue(tag, QStringLiteral("清河市"), QStringLiteral("2024-03-06")), QStringLiteral("4f25cd6"));
}

// Runs against a database because LIB_OpenCloud takes the date from the server clock. Settings
// come from CFG/Cloud.ini, and links that would be opened are collected in browser.opened.
class CloudLinkOnServer : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        LIB_ReadIniFile();
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
        LoadParameters({{QStringLiteral("1"), QStringLiteral("清河市图书馆")}});
    }
    void TearDown() override {
        LIB_DB_Disconnect();
        ResetSharedState();
        DatabaseSuite::TearDown();
    }
    void writeCloudSettings(const QString& host) {
        QFile ini(home.path() + QStringLiteral("/CFG/Cloud.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Host and Tag lines in CR LF form; the values here are ASCII, so the Latin-1 conversion
        // keeps them intact.
        ini.write(("[Cloud]\r\nHost=" + host + "\r\nTag=QUORIN_HOLDS_CLIENT\r\n").toLatin1());
    }
    TempProgramFolder home;
    BrowserStandIn browser;
};

TEST_F(CloudLinkOnServer, OpensTheLibrarysPageWithNameAndTheDaysCheckValue) {
    writeCloudSettings(QStringLiteral("http://cloud.test.invalid/"));
    // Server dates 03-05 and 03-06 give the same check values as LIB_CloudCheckValue above, so the
    // link uses the server's date rather than the workstation's.
    SetServerClock(QStringLiteral("2024-03-05 10:00:00"));
    LIB_OpenCloud();
    SetServerClock(QStringLiteral("2024-03-06 10:00:00"));
    LIB_OpenCloud();
    ASSERT_EQ(browser.opened.size(), 2);
    const QUrl first = browser.opened[0];
    EXPECT_EQ(first.host(), QStringLiteral("cloud.test.invalid"));
    // A trailing slash on Host does not double the slash before the path.
    EXPECT_EQ(first.path(), QStringLiteral("/zvcloud/visit.action"));
    const QUrlQuery query(first);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("清河市"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("crc")), QStringLiteral("e3684cf"));
    EXPECT_EQ(QUrlQuery(browser.opened[1]).queryItemValue(QStringLiteral("crc")), QStringLiteral("4f25cd6"));
    // The tag the check value is made from never leaves the program.
    for (const QUrl& u : browser.opened) EXPECT_FALSE(u.toString().contains(QStringLiteral("QUORIN_HOLDS_CLIENT")));
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(CloudLinkOnServer, NothingOpensWithoutTheSettings) {
    // Without Cloud.ini nothing opens and no box is shown.
    QFile::remove(home.path() + QStringLiteral("/CFG/Cloud.ini"));
    LIB_OpenCloud();
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_EQ(boxes->count(), 0);
}

}  // namespace
