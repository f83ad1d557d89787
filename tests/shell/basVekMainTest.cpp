// The start-up: from nothing to a waiting login window, the version check,
// and the command line tried as a login at once.
#include "LoginFixture.h"

#include <QComboBox>
#include <QLineEdit>

#include "basLTMore.h"
#include "msgbox.h"

class StartUp : public LoginFixture {
protected:
    frmCircLogo* logo() { return g_frmCircLogo.data(); }
};

TEST_F(StartUp, EndsAtAWaitingLoginWindow) {
    sql("insert into tmp_itemlist (itemtype, itemcontent) values ('11', '工程师'), ('11', '教师'), ('15', '文学院')");
    LIB_SetCommandLine(QString());
    Main();
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join("; ").toStdString();
    EXPECT_EQ(ended, 0);
    ASSERT_NE(logo(), nullptr);
    EXPECT_TRUE(logo()->isVisible());
    EXPECT_EQ(logo()->currentMode(), frmCircLogo::kModeLogin);
    EXPECT_EQ(logo()->lblStatus->text(), "用户登录");
    EXPECT_EQ(logo()->cboUser->currentText(), "");
    EXPECT_EQ(logo()->txtPwd->text(), "");
    EXPECT_EQ(logo()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(mainWindowOpen());
    // The pick lists of the reader search are loaded at start.
    EXPECT_EQ(g_varItemList11.RecordCount(), 2);
    EXPECT_EQ(g_varItemList15.RecordCount(), 1);
    EXPECT_EQ(g_varItemList12.RecordCount(), 0);
}

TEST_F(StartUp, VersionCheck) {
    EXPECT_EQ(LIB_ClientVersionText(), "8.2.10");
    struct Case {
        QString required;  // null: parameter 99 missing
        bool runs;
    };
    const Case cases[] = {{"8.2.10", true}, {"8.2", false}, {"8.2.1031", false}, {"8.3.10", false}, {QString(), false}};
    for (const Case& c : cases) {
        setParams({{"99", c.required}});
        Main();
        if (c.runs) {
            EXPECT_EQ(ended, 0);
            EXPECT_EQ(boxes->count(), 0);
            EXPECT_EQ(logo()->currentMode(), frmCircLogo::kModeLogin);
        } else {
            EXPECT_EQ(ended, 1) << c.required.toStdString();
            ASSERT_EQ(boxes->count(), 1);
            const MsgRecord& box = boxes->boxes().first();
            EXPECT_EQ(box.text, "客户端和服务端版本不一致。");
            EXPECT_EQ(box.title, "Zelvan文献信息服务系统");
            EXPECT_EQ(box.kind, MsgKind::Error);
            EXPECT_EQ(boxes->beeps(), 0);
            // The login window never offered input.
            EXPECT_EQ(logo()->currentMode(), "");
        }
        restartRun();
    }
}

TEST_F(StartUp, UnreachableDatabaseEndsTheProgram) {
    writeIni(TestClusterConnInfo() + " dbname=no_such_database");
    Main();
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes().first().kind, MsgKind::Error);
    EXPECT_EQ(logo()->currentMode(), "");
}

TEST_F(StartUp, CommandLineIsTriedAsALogin) {
    struct Case {
        const char* line;
        const char* worker;    // worker box afterwards
        const char* password;  // password box afterwards
        const char* shown;     // message code shown, "" for none
        bool loggedIn;
    };
    const Case cases[] = {
        {"b001/a b", "", "", "", true},                  // a blank inside the password
        {"D001/Desk1", "", "", "", true},
        {"D001/x/y", "D001", "x/y", "ECM502", false},    // everything after the first slash
        {"D001", "D001", "", "ECM502", false},           // no slash: the password is empty
        {"E001", "", "", "", true},                      // ... which opens an empty password
        {"-t", "-T", "", "ECM500", false},               // the terminal switch alone
    };
    for (const Case& c : cases) {
        LIB_SetCommandLine(QString::fromUtf8(c.line));
        Main();
        EXPECT_EQ(ended, 0) << c.line;
        EXPECT_EQ(mainWindowOpen(), c.loggedIn) << c.line;
        if (c.loggedIn) {
            EXPECT_EQ(boxes->count(), 0) << c.line << ": " << boxes->texts().join("; ").toStdString();
            EXPECT_FALSE(logo()->isVisible()) << c.line;
        } else {
            EXPECT_EQ(boxes->texts(), QStringList{msg(QString::fromUtf8(c.shown))}) << c.line;
            EXPECT_TRUE(logo()->isVisible()) << c.line;
            EXPECT_EQ(logo()->currentMode(), frmCircLogo::kModeLogin) << c.line;
            EXPECT_EQ(logo()->cboUser->currentText(), QString::fromUtf8(c.worker)) << c.line;
            EXPECT_EQ(logo()->txtPwd->text(), QString::fromUtf8(c.password)) << c.line;
            EXPECT_EQ(logo()->cursor().shape(), Qt::ArrowCursor) << c.line;
        }
        restartRun();
    }
}

TEST_F(StartUp, TerminalSwitchNamesTheWorkstationForEveryLogin) {
    qputenv("CLIENTNAME", "term-01");
    LIB_SetCommandLine("-t");
    Main();
    EXPECT_EQ(g_intTerminalMode, 1);
    EXPECT_EQ(g_strComputerName, "TERM-01");
    // A login typed afterwards still uses the terminal client's name.
    boxes->clear();
    logo()->cboUser->setEditText("D001");
    logo()->txtPwd->setText("Desk1");
    logo()->cmdLogin_Click();
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join("; ").toStdString();
    EXPECT_TRUE(mainWindowOpen());
    EXPECT_EQ(g_strLocation, "QT02");
    EXPECT_EQ(g_strCmdLine, "");
}

TEST_F(StartUp, WeakPasswordOnTheCommandLineLandsInTheChange) {
    setParams({{"73", "01106"}});
    LIB_SetCommandLine("W001/abc");
    Main();
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_FALSE(mainWindowOpen());
    EXPECT_EQ(logo()->currentMode(), frmCircLogo::kModeChangePwd);
    EXPECT_EQ(logo()->cboUser->currentText(), "W001");
    EXPECT_EQ(logo()->txtPwd->text(), "abc");
    EXPECT_EQ(g_strCmdLine, "abc");
}
