// The start-up: from nothing to a waiting login window, the version check,
// and the command line tried as a login at once.
#include "LoginFixture.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QLineEdit>

#include "basLTMore.h"
#include "msgbox.h"
#include "testwait.h"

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
    EXPECT_EQ(LIB_ClientVersionText(), "5.6.10");
    struct Case {
        QString required;  // null: parameter 99 missing
        bool runs;
    };
    const Case cases[] = {{"5.6.10", true}, {"5.6", false}, {"5.6.1033", false}, {"5.7.10", false}, {QString(), false}};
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

TEST_F(StartUp, FailedLoadStepsEndTheProgram) {
    struct Case {
        const char* table;     // made unreadable for the run
        QStringList shownAfterTheError;  // boxes after the database error
    };
    const Case cases[] = {
        {"sys_comm_para", {"系统初始化出错，启动失败！"}},  // messages and parameters
        {"tmp_itemlist", {}},                                // pick lists: the error alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        sql(QStringLiteral("alter table %1 rename to %1_away").arg(QLatin1String(c.table)));
        Main();
        sql(QStringLiteral("alter table %1_away rename to %1").arg(QLatin1String(c.table)));
        EXPECT_EQ(ended, 1);
        ASSERT_EQ(boxes->count(), 1 + c.shownAfterTheError.size()) << boxes->texts().join("; ").toStdString();
        EXPECT_EQ(boxes->boxes().first().kind, MsgKind::Error);
        EXPECT_EQ(boxes->texts().mid(1), c.shownAfterTheError);
        EXPECT_EQ(logo()->currentMode(), "");
        restartRun();
    }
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

// The password box takes at most 30 typed characters; a longer password on
// the command line is still passed whole, not cut to what a worker could type.
TEST_F(StartUp, LongPasswordOnTheCommandLineIsNotCut) {
    const QString password = QStringLiteral("a-passphrase-of-forty-characters-123456");
    ASSERT_GT(password.size(), 30);
    sql(QStringLiteral("update lib_worker set password = '%1' where wkr_no = 'B001'").arg(password));
    LIB_SetCommandLine(QStringLiteral("B001/") + password);
    Main();
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join("; ").toStdString();
    EXPECT_TRUE(mainWindowOpen());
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

// The module switch of a sibling program in MD5 mode starts this client with
// the stored digest: it logs straight in, also under a strength rule the
// digest itself could never meet, while the same digest typed into the login
// window is refused.
TEST_F(StartUp, DigestHandOverLogsInWhileTheTypedDigestIsRefused) {
    setParams({{"74", "1"}, {"73", "11118"}});
    sql("update lib_worker set password = upper(md5('Desk-2024x')) where wkr_no = 'D001'");
    const QString digest = sql("select password from lib_worker where wkr_no = 'D001'");
    LIB_SetCommandLine(QStringLiteral("D001/") + digest);
    Main();
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join("; ").toStdString();
    EXPECT_TRUE(mainWindowOpen());
    EXPECT_EQ(g_strWorkerPwd, digest);
    restartRun();

    LIB_SetCommandLine(QString());
    Main();
    logo()->cboUser->setEditText("D001");
    logo()->txtPwd->setText(digest);
    logo()->cmdLogin_Click();
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM502")});
    EXPECT_FALSE(mainWindowOpen());
    // A refused hand-over leaves a typed attempt behind it: pressing the
    // button again with the digest still in the box is refused too.
    restartRun();
    LIB_SetCommandLine(QStringLiteral("D001/") + digest.toLower());
    Main();
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM502")});
    boxes->clear();
    logo()->txtPwd->setText(digest);
    logo()->cmdLogin_Click();
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM502")});
    EXPECT_FALSE(mainWindowOpen());
}

// A running client started with "worker/password" does not show the
// password in the process list.
TEST(ProcessList, RunningClientShowsNoPassword) {
    TempProgramFolder home;  // no connection file: the client stops at its error box and waits
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUORIN_HOME", home.path());
    client.setProcessEnvironment(env);
    client.start(QCoreApplication::applicationDirPath() + "/quorin", {"D001/Open", "Sesame-42"});
    ASSERT_TRUE(WaitStarted(client));
    const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(client.processId());
    QByteArray shown;
    PollFor([&] {
        QFile f(cmdline);
        if (f.open(QIODevice::ReadOnly)) shown = f.readAll();
        return shown.contains("D001/") && !shown.contains("Open") && !shown.contains("Sesame");
    });
    EXPECT_EQ(client.state(), QProcess::Running);
    EXPECT_TRUE(shown.contains("D001/")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Open")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Sesame")) << shown.toStdString();
    client.kill();
    WaitFinished(client);
}
