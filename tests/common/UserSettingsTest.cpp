#include "testsupport.h"

#include "UserSettings.h"

#include <QFile>
#include <QSettings>

namespace {

class UserSettingsTest : public ::testing::Test {
protected:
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
    EXPECT_NE(OpenUserSettings(kProgramTitle)->fileName(), OpenUserSettings(kCircFamilyApp)->fileName());

    SaveSetting(kProgramTitle, "Option", "Other", "中文");
    DeleteSetting(kProgramTitle, "Option", "Sdsd");
    EXPECT_EQ(GetSetting(kProgramTitle, "Option", "Sdsd", "dflt"), "dflt");
    EXPECT_EQ(GetSetting(kProgramTitle, "Option", "Other"), "中文");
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
    EXPECT_EQ(store.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    SaveSecretSetting(kProgramTitle, "Option", "Secret", "");
    EXPECT_EQ(GetSecretSetting(kProgramTitle, "Option", "Secret", "x"), "");
    SaveSetting(kProgramTitle, "Option", "Secret", "clear");  // an older version's value
    EXPECT_EQ(GetSecretSetting(kProgramTitle, "Option", "Secret"), "clear");
}

}  // namespace
