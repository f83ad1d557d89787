#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "MainSettings.h"
#include "frmOption.h"
#include "settings.h"
#include "testsupport.h"

namespace {

class OptionsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        DeleteSetting(kProgramTitle);
    }
    void TearDown() override {
        if (frmOption::Current()) frmOption::Current()->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeleteSetting(kProgramTitle);
        ResetSharedState();
    }
    static QString stored(const char* section, const char* key) {
        return GetSetting(kProgramTitle, QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
};

}  // namespace

TEST_F(OptionsWindow, ShowsOnlyTheCheckDigitOptionWithItsCaptions) {
    frmOption* f = frmOption::ShowOption(nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("系统选项"));
    EXPECT_EQ(f->tabOption->count(), 1);
    EXPECT_EQ(f->tabOption->tabText(0), QStringLiteral("通用设置"));
    EXPECT_EQ(f->chkSdsd->text(), QStringLiteral("图书条码忽略校验位"));
    EXPECT_TRUE(f->chkSdsd->isVisibleTo(f));
    EXPECT_FALSE(f->fraBase->isVisibleTo(f));
    EXPECT_FALSE(f->fraReturnClear->isVisibleTo(f));
    EXPECT_EQ(f->fraBase->title(), QStringLiteral("基本设置"));
    EXPECT_EQ(f->fraReturnClear->title(), QStringLiteral("还书清屏"));
    EXPECT_EQ(f->chkFineLend->text(), QStringLiteral("借书时可以处理超期罚款"));
    EXPECT_EQ(f->chkFineReturn->text(), QStringLiteral("还书时可以处理超期罚款"));
    EXPECT_EQ(f->optReturnClear[0]->text(), QStringLiteral("切换不同读者时清屏"));
    EXPECT_EQ(f->optReturnClear[1]->text(), QStringLiteral("不清屏"));
    EXPECT_EQ(f->cmdOK->text(), QStringLiteral("确认(&O)"));
    EXPECT_EQ(f->cmdCancel->text(), QStringLiteral("取消(&C)"));
    // A second ShowOption call must return the same pointer rather than a new window.
    EXPECT_EQ(frmOption::ShowOption(nullptr), f) << "one instance: the command shows the same window";
}

TEST_F(OptionsWindow, OkWithoutChangeWritesTheFourCurrentValues) {
    frmOption* f = frmOption::ShowOption(nullptr);
    f->cmdOK->click();
    // With the reset defaults, OK writes FineLend 0, FineReturn 0, ReturnClear 1 and Sdsd 0,
    // including the options whose frames are hidden.
    EXPECT_EQ(stored("Settings", "FineLend"), QStringLiteral("0"));
    EXPECT_EQ(stored("Settings", "FineReturn"), QStringLiteral("0"));
    EXPECT_EQ(stored("Settings", "ReturnClear"), QStringLiteral("1"));
    EXPECT_EQ(stored("Option", "Sdsd"), QStringLiteral("0"));
    EXPECT_FALSE(f->isVisible());
}

TEST_F(OptionsWindow, CheckingTheCheckDigitTakesEffectAtOnceAndIsSaved) {
    frmOption* f = frmOption::ShowOption(nullptr);
    EXPECT_FALSE(f->chkSdsd->isChecked());
    f->chkSdsd->click();
    f->cmdOK->click();
    // OK updates the global in force as well as the stored setting.
    EXPECT_EQ(g_strSdsd, QStringLiteral("1"));
    EXPECT_EQ(stored("Option", "Sdsd"), QStringLiteral("1"));
    // Carries out deletions posted during the close before the window is asked for again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Opened again, it shows the value now in force.
    EXPECT_TRUE(frmOption::ShowOption(nullptr)->chkSdsd->isChecked());
}

TEST_F(OptionsWindow, CancelKeepsValueAndSetting) {
    SaveSetting(kProgramTitle, QStringLiteral("Option"), QStringLiteral("Sdsd"), QStringLiteral("0"));
    frmOption* f = frmOption::ShowOption(nullptr);
    f->chkSdsd->click();
    f->cmdCancel->click();
    EXPECT_EQ(g_strSdsd, QStringLiteral("0"));
    EXPECT_EQ(stored("Option", "Sdsd"), QStringLiteral("0"));
    EXPECT_FALSE(f->isVisible());
}

TEST_F(OptionsWindow, HiddenDeskOptionsAreWrittenBackAsTheyStand) {
    g_intReturnClear = 0;
    g_intFineLend = 1;
    frmOption* f = frmOption::ShowOption(nullptr);
    // The stored value and the radio index differ: ReturnClear 0 selects optReturnClear[1], while
    // the default 1 gives optReturnClear[0].
    EXPECT_TRUE(f->optReturnClear[1]->isChecked()) << "不清屏 selected";
    EXPECT_TRUE(f->chkFineLend->isChecked());
    f->cmdOK->click();
    EXPECT_EQ(stored("Settings", "ReturnClear"), QStringLiteral("0"));
    EXPECT_EQ(stored("Settings", "FineLend"), QStringLiteral("1"));
    EXPECT_EQ(g_intReturnClear, 0);
}
