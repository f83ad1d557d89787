/*
 * Tests the per-user settings store. Texts are kept by application name and section through
 * GetSetting, SaveSetting and DeleteSetting. Secrets go through SaveSecretSetting and
 * GetSecretSetting and stay out of the file in clear, and an environment variable moves the whole
 * store into another folder. OpenUserSettings exposes the backing QSettings file, which the tests
 * read directly.
 */
#include "testsupport.h"

#include "UserSettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

class UserSettingsTest : public ::testing::Test {
protected:
    // Clears the Option section of both applications, so a value left by an earlier run cannot
    // pass for a default. TearDown repeats this so nothing is left behind.
    void SetUp() override {
        DeleteSetting(kProgramTitle, QStringLiteral("Option"));
        DeleteSetting(kCircFamilyApp, QStringLiteral("Option"));
    }
    void TearDown() override { SetUp(); }
};

TEST_F(UserSettingsTest, StoresTextsPerApplicationAndSection) {
    EXPECT_EQ(GetSetting(kProgramTitle, "Option", "Sdsd", "0"), "0");
    SaveSetting(kProgramTitle, "Option", "Sdsd", "1");
    EXPECT_EQ(GetSetting(kProgramTitle, "Option", "Sdsd", "0"), "1");
    // Another application name is another store.
    EXPECT_EQ(GetSetting(kCircFamilyApp, "Option", "Sdsd", "0"), "0");
    // Each application name has its own file, which is why the Sdsd value saved above is not seen
    // there.
    EXPECT_NE(OpenUserSettings(kProgramTitle)->fileName(), OpenUserSettings(kCircFamilyApp)->fileName());

    SaveSetting(kProgramTitle, "Option", "Other", "中文");
    DeleteSetting(kProgramTitle, "Option", "Sdsd");
    EXPECT_EQ(GetSetting(kProgramTitle, "Option", "Sdsd", "dflt"), "dflt");
    EXPECT_EQ(GetSetting(kProgramTitle, "Option", "Other"), "中文");
    // With no key, the whole section is removed.
    DeleteSetting(kProgramTitle, "Option");
    EXPECT_EQ(GetSetting(kProgramTitle, "Option", "Other", "gone"), "gone");
}

TEST_F(UserSettingsTest, SecretsAreNotStoredInClear) {
    SaveSecretSetting(kProgramTitle, "Option", "Secret", "pa55 word");
    EXPECT_EQ(GetSecretSetting(kProgramTitle, "Option", "Secret"), "pa55 word");
    EXPECT_NE(GetSetting(kProgramTitle, "Option", "Secret"), "pa55 word");
    QFile store(OpenUserSettings(kProgramTitle)->fileName());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_FALSE(store.readAll().contains("pa55"));
    // The store file must grant no read access to group or others.
    EXPECT_EQ(store.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // An empty secret is kept as empty, so the default "x" is not returned.
    SaveSecretSetting(kProgramTitle, "Option", "Secret", "");
    EXPECT_EQ(GetSecretSetting(kProgramTitle, "Option", "Secret", "x"), "");
    SaveSetting(kProgramTitle, "Option", "Secret", "clear");  // an older version's value
    EXPECT_EQ(GetSecretSetting(kProgramTitle, "Option", "Secret"), "clear");
}

// A folder of settings named by QUORIN_SETTINGS_HOME (the demo's) takes every
// value; the user's own store is neither read nor written meanwhile.
TEST_F(UserSettingsTest, ASettingsFolderOfItsOwnLeavesTheUsersStoreAlone) {
    SaveSetting(kProgramTitle, "Option", "FineLend", "0");
    const QString own = OpenUserSettings(kProgramTitle)->fileName();
    QFile ownFile(own);
    ASSERT_TRUE(ownFile.open(QIODevice::ReadOnly));
    const QByteArray before = ownFile.readAll();
    ownFile.close();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // While the variable is set, the same key reads its default and writes go to the application's
    // file in that folder. Once it is unset, the user's file is byte-for-byte as before and still
    // reads "0".
    qputenv("QUORIN_SETTINGS_HOME", folder.path().toLocal8Bit());
    EXPECT_EQ(GetSetting(kProgramTitle, "Option", "FineLend", "none"), "none");
    SaveSetting(kProgramTitle, "Option", "FineLend", "1");
    EXPECT_EQ(GetSetting(kProgramTitle, "Option", "FineLend"), "1");
    EXPECT_EQ(OpenUserSettings(kProgramTitle)->fileName(), folder.filePath("Quorin/Solvane.conf"));
    QFile demoFile(folder.filePath("Quorin/Solvane.conf"));
    ASSERT_TRUE(demoFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(demoFile.readAll().contains("FineLend=1"));
    qunsetenv("QUORIN_SETTINGS_HOME");

    ASSERT_TRUE(ownFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(ownFile.readAll(), before);
    EXPECT_EQ(GetSetting(kProgramTitle, "Option", "FineLend"), "0");
}

}  // namespace
