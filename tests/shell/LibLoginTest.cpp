// The login core: lock-out, password comparison in plain and MD5 mode, the
// strength rule, the workstation and the login state, rights, the change of
// password and the command-line words.
#include "LoginFixture.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cstring>

#include "clsMD5Chi.h"

class LibLogin : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        connectAndLoad();
    }
    QString storedPassword(const QString& worker) {
        return sql(QStringLiteral("select password from lib_worker where wkr_no = '%1'").arg(worker));
    }
    QString loginLog(const QString& worker) {
        return sql(QStringLiteral("select error_count || '|' || coalesce(to_char(limit_login_time, 'yyyy-mm-dd hh24:mi:ss'), '') "
                                  "from login_log where wkr_no = '%1'").arg(worker));
    }
};

TEST_F(LibLogin, AcceptedLoginFillsTheLoginState) {
    ASSERT_EQ(LIB_Login("D001", "Desk1"), 0);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(g_strWorkerNo, "D001");
    EXPECT_EQ(g_strComputerName, m_host);
    EXPECT_EQ(g_intTerminalMode, 0);
    EXPECT_EQ(g_strWorkerPwd, "Desk1");
    EXPECT_EQ(g_strWorkerEmail, "desk@library.example");
    EXPECT_EQ(g_strWorkerTele, "8101");
    EXPECT_EQ(g_strCatalogLevel, "2");
    EXPECT_TRUE(g_blnWorkerCode2);
    EXPECT_EQ(g_strLocation, "QT01");
    EXPECT_EQ(g_strBranchId, "");  // parameter 47 is not "1"
    EXPECT_EQ(g_varUserAuth.RecordCount(), 3);
    EXPECT_EQ(g_varUserLocation.RecordCount(), 2);
    EXPECT_TRUE(operLog().isEmpty());
}

TEST_F(LibLogin, RefusalsShowTheirMessageAndCountNothingWithLockOutOff) {
    struct Case {
        const char* worker;
        const char* password;
        const char* code;
    };
    const Case cases[] = {
        {"Z999", "x", "ECM500"},  // no such worker
        {"X001", "x", "ECM501"},  // may not log in
        {"D001", "Desk2", "ECM502"},
        {"D001", "Desk1 ", "ECM502"},  // a trailing blank is part of the password
        {"E001", "x", "ECM502"},       // empty stored password: only "" opens it
    };
    for (const Case& c : cases) {
        boxes->clear();
        EXPECT_EQ(LIB_Login(c.worker, c.password), -1) << c.worker;
        ASSERT_EQ(boxes->count(), 1) << c.worker;
        EXPECT_EQ(boxes->lastText(), msg(c.code)) << c.worker;
        EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error);
        EXPECT_EQ(g_strWorkerNo, c.worker);
    }
    // Lock-out off: the table is never touched and no refusal is logged.
    EXPECT_TRUE(rows("select wkr_no from login_log").isEmpty());
    EXPECT_TRUE(operLog().isEmpty());
    EXPECT_EQ(LIB_Login("E001", ""), 0);
}

TEST_F(LibLogin, PlainPasswordsIgnoreCaseOnlyWithoutARule) {
    for (const char* typed : {"Desk1", "DESK1", "desk1"}) EXPECT_EQ(LIB_Login("D001", typed), 0) << typed;
    setParams({{"73", "00001"}});  // a rule with nothing but a length of one
    reload();
    EXPECT_EQ(LIB_Login("D001", "Desk1"), 0);
    boxes->clear();
    EXPECT_EQ(LIB_Login("D001", "desk1"), -1);
    EXPECT_EQ(boxes->lastText(), msg("ECM502"));
}

TEST_F(LibLogin, Md5ModeComparesDigestsOfTheTypedPassword) {
    setParams({{"74", "1"}});
    reload();
    // Without a rule the digest is of the upper-cased password.
    sql("insert into lib_worker (wkr_no, password, wkr_flag) values "
        "('M001', upper(md5('SECRET')), '1'), ('P001', 'plainpw', '1')");
    const QString digest = storedPassword("M001");
    for (const char* typed : {"secret", "Secret", "SECRET"}) EXPECT_EQ(LIB_Login("M001", typed), 0) << typed;
    EXPECT_EQ(g_strWorkerPwd, digest);  // kept as stored
    // A password not yet digested still opens through the plain comparison.
    EXPECT_EQ(LIB_Login("P001", "PLAINPW"), 0);

    // The stored digest typed as the password opens nothing, in either case.
    for (const QString& typed : {digest, digest.toLower()}) {
        boxes->clear();
        EXPECT_EQ(LIB_Login("M001", typed), -1);
        EXPECT_EQ(boxes->lastText(), msg("ECM502"));
    }

    // With a rule the digest is of the password as typed: case matters.
    setParams({{"73", "00001"}});
    reload();
    sql("update lib_worker set password = upper(md5('Secret')) where wkr_no = 'M001'");
    EXPECT_EQ(LIB_Login("M001", "Secret"), 0);
    EXPECT_EQ(LIB_Login("M001", "secret"), -1);
    EXPECT_EQ(LIB_Login("M001", storedPassword("M001")), -1);
}

TEST_F(LibLogin, DigestOfAChinesePasswordIsOverItsCodePageBytes) {
    setParams({{"74", "1"}, {"73", "00001"}});
    reload();
    clsMD5Chi md5;
    const QString digest = md5.Md5_String_Calc(QStringLiteral("图书馆1"));
    // The same bytes as the server computes over the GBK text.
    EXPECT_EQ(digest, sql("select upper(md5(convert_to('图书馆1', 'GBK')))"));
    sql(QStringLiteral("insert into lib_worker (wkr_no, password, wkr_flag) values ('M001', '%1', '1')").arg(digest));
    EXPECT_EQ(LIB_Login("M001", QStringLiteral("图书馆1")), 0);
}

TEST_F(LibLogin, LockOutCountsRefusalsLocksForItsMinutesAndReleases) {
    setParams({{"70", "30"}, {"71", "3"}});
    reload();
    SetServerClock("2026-03-02 10:00:00");

    // Below the limit: counted, logged, ECM502.
    for (int i = 1; i <= 2; ++i) {
        boxes->clear();
        EXPECT_EQ(LIB_Login("D001", "wrong"), -1);
        EXPECT_EQ(boxes->texts(), QStringList{msg("ECM502")});
        EXPECT_EQ(loginLog("D001"), QStringLiteral("%1|").arg(i));
    }
    // The third refusal locks the worker for parameter 70's minutes.
    boxes->clear();
    EXPECT_EQ(LIB_Login("D001", "wrong"), -1);
    EXPECT_EQ(boxes->texts(), QStringList{"密码输入错误过多，账号被限制登录30分钟"});
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error);
    EXPECT_EQ(loginLog("D001"), "3|2026-03-02 10:00:00");
    // Every refusal left a 60042 record under the number tried.
    const QString refused = QStringLiteral("60042|D001|%1|Solvane|密码输入错误,登录失败|").arg(m_host);
    EXPECT_EQ(operLog(), QStringList({refused, refused, refused}));

    // While locked even the right password is refused, and nothing counts.
    SetServerClock("2026-03-02 10:29:59");
    boxes->clear();
    EXPECT_EQ(LIB_Login("D001", "Desk1"), -1);
    EXPECT_EQ(boxes->texts(), QStringList{"账号被限制登录，请在 10:30:00 之后重试"});
    EXPECT_EQ(loginLog("D001"), "3|2026-03-02 10:00:00");
    EXPECT_EQ(operLog().size(), 3);

    // Once the time has run out the right password logs in and clears the row.
    SetServerClock("2026-03-02 10:30:00");
    boxes->clear();
    EXPECT_EQ(LIB_Login("D001", "Desk1"), 0);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_TRUE(rows("select wkr_no from login_log").isEmpty());
}

TEST_F(LibLogin, FirstRefusalAfterAnExpiredLockStartsTheCountAgain) {
    setParams({{"70", "5"}, {"71", "3"}});
    reload();
    sql("insert into login_log (wkr_no, error_count, limit_login_time) values ('D001', 3, '2026-03-02 09:00:00')");
    SetServerClock("2026-03-02 09:06:00");
    EXPECT_EQ(LIB_Login("D001", "wrong"), -1);
    // The expired row was deleted before the password was tested; the
    // refusal is counted afresh and logged.
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM502")});
    EXPECT_EQ(loginLog("D001"), "1|");
    EXPECT_EQ(operLog().size(), 1);
    EXPECT_EQ(LIB_Login("D001", "wrong"), -1);
    EXPECT_EQ(loginLog("D001"), "2|");
}

// A count that is already past the limit (refusals from several
// workstations at once) locks as well: the lock never waits for an exact
// match that has gone by.
TEST_F(LibLogin, CountPastTheLimitLocks) {
    setParams({{"70", "10"}, {"71", "3"}});
    reload();
    SetServerClock("2026-03-02 11:00:00");
    sql("insert into login_log (wkr_no, error_count) values ('D001', 5)");
    EXPECT_EQ(LIB_Login("D001", "wrong"), -1);
    EXPECT_EQ(boxes->texts(), QStringList{"密码输入错误过多，账号被限制登录10分钟"});
    EXPECT_EQ(loginLog("D001"), "6|2026-03-02 11:00:00");
}

TEST_F(LibLogin, NoLimitNeverLocksAndUnreadableParametersRefuseSilently) {
    setParams({{"70", "10"}, {"71", "0"}});
    reload();
    for (int i = 0; i < 4; ++i) LIB_Login("D001", "wrong");
    EXPECT_EQ(loginLog("D001"), "4|");
    EXPECT_EQ(boxes->texts(), QStringList(4, msg("ECM502")));

    // A lock-out parameter that is no whole number (an empty one included)
    // makes every login fail without a message.
    for (const char* value : {"", "ten", "1.5"}) {
        setParams({{"70", QString::fromUtf8(value)}});
        reload();
        boxes->clear();
        EXPECT_EQ(LIB_Login("D001", "Desk1"), -1) << value;
        EXPECT_EQ(boxes->count(), 0) << value;
    }
    // A missing one reads as 0.
    setParams({{"70", QString()}});
    reload();
    EXPECT_EQ(LIB_Login("D001", "Desk1"), 0);
}

TEST_F(LibLogin, WorkstationDecidesTheLocation) {
    // Not registered for this worker: refused, but the row values are copied.
    sql(QStringLiteral("delete from user_comp_lst where wkr_no = 'D001' and comp_name = %1").arg(quoted(m_host)));
    EXPECT_EQ(LIB_Login("D001", "Desk1"), -1);
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM503")});
    EXPECT_EQ(g_strWorkerPwd, "Desk1");
    EXPECT_EQ(g_strLocation, "");

    // ROOT without a registered workstation works at "99999".
    boxes->clear();
    EXPECT_EQ(LIB_Login("ROOT", "ROOTPW"), 0);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(g_strLocation, "99999");
    // ROOT on a registered workstation takes its location.
    sql(QStringLiteral("insert into user_comp_lst (wkr_no, comp_name) values ('ROOT', %1)").arg(quoted(m_host)));
    EXPECT_EQ(LIB_Login("ROOT", "rootpw"), 0);
    EXPECT_EQ(g_strLocation, "QT01");

    // Workstation names compare without regard to letter case.
    sql(QStringLiteral("update loca_comp_lst set comp_name = lower(comp_name) where comp_name = %1;"
                       "update user_comp_lst set comp_name = lower(comp_name) where comp_name = %1")
            .arg(quoted(m_host)));
    EXPECT_EQ(LIB_Login("N001", "none"), 0);
    EXPECT_EQ(g_strLocation, "QT01");
}

TEST_F(LibLogin, BranchIsReadOnlyWhenParameter47IsOne) {
    setParams({{"47", "1"}});
    reload();
    ASSERT_EQ(LIB_Login("D001", "Desk1"), 0);
    EXPECT_EQ(g_strBranchId, "B01");
}

TEST_F(LibLogin, TerminalModeUsesTheClientName) {
    LIB_SetCommandLine("-t");
    qputenv("CLIENTNAME", QStringLiteral("ｔｅｒｍ-01").toUtf8());  // full-width letters narrowed
    ASSERT_EQ(LIB_Login("D001", "Desk1"), 0);
    EXPECT_EQ(g_intTerminalMode, 1);
    EXPECT_EQ(g_strComputerName, "TERM-01");
    EXPECT_EQ(g_strLocation, "QT02");

    // No client name: the workstation name is empty; only ROOT gets in.
    qunsetenv("CLIENTNAME");
    boxes->clear();
    EXPECT_EQ(LIB_Login("D001", "Desk1"), -1);
    EXPECT_EQ(g_strComputerName, "");
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM503")});
    EXPECT_EQ(LIB_Login("ROOT", "rootpw"), 0);
    EXPECT_EQ(g_strLocation, "99999");

    // "-t" counts only as the first word, and only in lower case.
    for (const char* line : {"-T", "x -t", "ROOT/x"}) {
        LIB_SetCommandLine(QString::fromUtf8(line));
        LIB_Login("D001", "Desk1");
        EXPECT_EQ(g_intTerminalMode, 0) << line;
        EXPECT_EQ(g_strComputerName, m_host) << line;
    }
}

TEST_F(LibLogin, HasRight) {
    ASSERT_EQ(LIB_Login("D001", "Desk1"), 0);
    EXPECT_TRUE(LIB_HasRight("4026", 0, true));
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_FALSE(LIB_HasRight("4027", 0, false));
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_FALSE(LIB_HasRight("4027", 0, true));
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM504", "4027")});
    EXPECT_TRUE(LIB_HasRight("4027", 4, true));
    EXPECT_TRUE(LIB_HasRight("4027", 5, true));  // code2 is "1"
    boxes->clear();
    EXPECT_FALSE(LIB_HasRight("4026", 7, true));
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM504", "4026")});

    ASSERT_EQ(LIB_Login("ROOT", "rootpw"), 0);
    boxes->clear();
    for (int mode : {0, 5, 7}) EXPECT_TRUE(LIB_HasRight("9999", mode, true));
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(LibLogin, StrengthRuleChecks) {
    struct Case {
        const char* rule;
        const char* password;
        bool ok;
    };
    const Case cases[] = {
        {"00000", "", true},
        {"", "x", true},
        {"00008", "abcdefgh", true},
        {"00008", "abcdefg", false},
        {"00008", "中文 中文 中文", true},  // blanks and Chinese count as length
        {"11118", "Abcdef1!", true},
        {"11118", "abcdef1!", false},  // no upper case
        {"11118", "ABCDEF1!", false},  // no lower case
        {"11118", "Abcdefg!", false},  // no digit
        {"11118", "Abcdefg1", false},  // no other character
        {"01106", "abc123", true},
        {"01106", "123456", false},
        {"01106", "abcdef", false},
        {"01106", "ab12", false},
        {"00016", "123 56", true},  // a blank is another character
        {"00016", "中文中文中文", true},
        {"1111", "Abcdef1!", false},   // too short to be a rule
        {"1111x", "Abcdef1!", false},  // length not a number
    };
    for (const Case& c : cases) {
        setParams({{"73", QString::fromUtf8(c.rule)}});
        reload();
        EXPECT_EQ(LIB_CheckPwdRule(QString::fromUtf8(c.password)), c.ok) << c.rule << " " << c.password;
    }
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(LibLogin, StrengthRuleTexts) {
    struct Case {
        const char* rule;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {"00000", ""},
        {"00008", "长度不少于8位"},
        {"11118", "长度不少于8位,包含大小写字母、数字、符号"},
        {"00116", "长度不少于6位,包含数字、符号"},
        {"01106", "长度不少于6位,包含字母、数字"},
        {"10006", "长度不少于6位,包含大小写"},
        {"000112", "长度不少于12位,包含符号"},
    };
    for (const Case& c : cases) {
        setParams({{"73", QString::fromUtf8(c.rule)}});
        reload();
        bool valid = false;
        EXPECT_EQ(LIB_PwdRuleText(&valid), QString::fromUtf8(c.text)) << c.rule;
        EXPECT_TRUE(valid) << c.rule;
    }
    setParams({{"73", "1111"}});
    reload();
    bool valid = true;
    EXPECT_EQ(LIB_PwdRuleText(&valid), "");
    EXPECT_FALSE(valid);
}

TEST_F(LibLogin, ChangePasswordTestsRuleAndConfirmationThenStoresTrimmed) {
    setParams({{"73", "11118"}});
    reload();
    EXPECT_FALSE(LIB_ChangePassword("w001", "abc", "abc"));
    EXPECT_EQ(boxes->texts(), QStringList{"密码长度不少于8位,包含大小写字母、数字、符号"});
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error);
    boxes->clear();
    // The confirmation is compared before any trimming.
    EXPECT_FALSE(LIB_ChangePassword("w001", "Abcdef1!", "Abcdef1! "));
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM510")});
    EXPECT_EQ(storedPassword("W001"), "abc");

    boxes->clear();
    EXPECT_TRUE(LIB_ChangePassword(" w001 ", " Abcdef1! ", " Abcdef1! "));
    EXPECT_EQ(boxes->texts(), QStringList{"成功修改登录口令！"});
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Information);
    EXPECT_EQ(storedPassword("W001"), "Abcdef1!");
}

TEST_F(LibLogin, ChangePasswordInMd5ModeStoresTheDigest) {
    setParams({{"74", "1"}});
    reload();
    ASSERT_TRUE(LIB_ChangePassword("W001", "newpass", "newpass"));
    // No rule: the digest of the upper-cased password.
    EXPECT_EQ(storedPassword("W001"), sql("select upper(md5('NEWPASS'))"));
    EXPECT_EQ(LIB_Login("W001", "NewPass"), 0);

    setParams({{"73", "01106"}});
    reload();
    ASSERT_TRUE(LIB_ChangePassword("W001", "Pass12", "Pass12"));
    EXPECT_EQ(storedPassword("W001"), sql("select upper(md5('Pass12'))"));
    EXPECT_EQ(LIB_Login("W001", "Pass12"), 0);
    EXPECT_EQ(LIB_Login("W001", "pass12"), -1);
}

TEST_F(LibLogin, ChangePasswordWithAnUnreadableRuleStoresNothing) {
    setParams({{"73", "111"}});
    reload();
    EXPECT_FALSE(LIB_ChangePassword("W001", "Abcdef1!", "Abcdef1!"));
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error);
    EXPECT_EQ(storedPassword("W001"), "abc");
}

TEST_F(LibLogin, ChangePasswordFailureKeepsThePasswordOutOfTheLog) {
    // A password longer than the column: the update fails and is rolled back.
    const QString longPassword = QString(70, QLatin1Char('s'));
    EXPECT_FALSE(LIB_ChangePassword("W001", longPassword, longPassword));
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(storedPassword("W001"), "abc");
    EXPECT_FALSE(g_strSql.contains(longPassword));
    EXPECT_EQ(g_lngErrCode, 0);  // nothing left pending for a later report
    QDir log(m_home->path() + "/LOG");
    for (const QString& f : log.entryList(QDir::Files)) {
        QFile file(log.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(longPassword.toLatin1())) << f.toStdString();
    }
}

TEST_F(LibLogin, CommandLineWords) {
    struct Case {
        const char* line;
        int max;
        QStringList words;
    };
    const Case cases[] = {
        {"", 10, {""}},
        {"-t  second", 10, {"", "-t", "second"}},
        {"  a\tb ", 10, {"", "a", "b"}},
        {"a b c", 2, {"", "a", "b"}},
        {"\"a b\"", 10, {"", "\"a", "b\""}},  // quotes mean nothing
    };
    for (const Case& c : cases) {
        LIB_SetCommandLine(QString::fromUtf8(c.line));
        EXPECT_EQ(LIB_GetArgs(c.max), c.words) << c.line;
    }
}

TEST_F(LibLogin, NamesOfThisWorkstation) {
    // The name as the system reports it; the login upper-cases it.
    EXPECT_EQ(LIB_GetComputerName(), QSysInfo::machineHostName());
    EXPECT_FALSE(LIB_GetComputerName().isEmpty());
    qunsetenv("CLIENTNAME");
    EXPECT_EQ(LIB_GetClientName(), "");
    qputenv("CLIENTNAME", QStringLiteral("ＰＣ０１　Ａ").toUtf8());
    EXPECT_EQ(LIB_GetClientName(), "PC01 A");
    EXPECT_EQ(g_lngProcessId, QCoreApplication::applicationPid());
}

// A worker number holding "%1" must not let the new password leave its
// quotes and rewrite every worker's password.
TEST_F(LibLogin, ChangePasswordKeepsPasswordInsideItsQuotes) {
    sql("insert into lib_worker (wkr_no, password, wkr_flag) values ('P%1', 'old', '1')");
    EXPECT_TRUE(LIB_ChangePassword("P%1", "OR 1=1 --", "OR 1=1 --"));
    EXPECT_EQ(storedPassword("P%1"), "OR 1=1 --");
    EXPECT_EQ(storedPassword("W001"), "abc");
}

// In MD5 mode a sibling program hands this client "worker/stored password",
// the stored digest: on that hand-over it opens, typed into the window it
// does not.
TEST_F(LibLogin, HandOverOpensWithTheStoredValueOnly) {
    setParams({{"74", "1"}, {"70", "10"}, {"71", "3"}});
    reload();
    sql("insert into lib_worker (wkr_no, password, wkr_flag) values ('M001', upper(md5('SECRET')), '1')");
    const QString digest = storedPassword("M001");
    EXPECT_EQ(LIB_Login("M001", digest, true), 0);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(g_strWorkerPwd, digest);
    // The password itself still opens on a hand-over (a plain-mode sibling).
    EXPECT_EQ(LIB_Login("M001", "secret", true), 0);
    // Typed, the digest is a wrong password, and counted as one.
    EXPECT_EQ(LIB_Login("M001", digest), -1);
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM502")});
    EXPECT_EQ(loginLog("M001"), "1|");
    // A hand-over of anything but the stored value is refused as well.
    boxes->clear();
    EXPECT_EQ(LIB_Login("M001", digest.toLower(), true), -1);
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM502")});
    // An empty stored password is never matched by an empty hand-over
    // through this door (the plain comparison decides, as for a typed one).
    EXPECT_EQ(LIB_Login("E001", "", true), 0);
    EXPECT_EQ(LIB_Login("E001", "x", true), -1);
}

// The server writes a failing statement to its log: a failed change of
// password must not put the new password, or its digest, there.
TEST_F(LibLogin, FailedPasswordChangeLeavesNoPasswordInTheServerLog) {
    const QString logFile = sql("select current_setting('data_directory') || '/../server.log'");
    auto logSize = [&] { return sql(QStringLiteral("select (pg_stat_file(%1)).size").arg(quoted(logFile))).toLongLong(); };
    ASSERT_GT(logSize(), 0) << "the cluster's log is not at " << logFile.toStdString();
    // A trigger refuses every change of a worker row: the update fails on
    // the server, which logs the failing statement.
    sql("create function pwd_refuse() returns trigger language plpgsql as "
        "$$ begin raise exception 'worker rows are read-only'; end $$;"
        "create trigger pwd_refuse before update on lib_worker for each row execute function pwd_refuse()");
    const QString newPassword = QStringLiteral("Zq7wwwwwww");
    for (const char* md5 : {"0", "1"}) {
        SCOPED_TRACE(md5);
        setParams({{"74", QString::fromLatin1(md5)}});
        reload();
        const qint64 before = logSize();
        const QString stored = QString::fromLatin1(md5) == "1" ? LIB_PasswordDigest(newPassword) : newPassword;
        EXPECT_FALSE(LIB_ChangePassword("W001", newPassword, newPassword));
        EXPECT_EQ(storedPassword("W001"), "abc");
        const QString written = sql(QStringLiteral("select pg_read_file(%1, %2, %3)")
                                        .arg(quoted(logFile))
                                        .arg(before)
                                        .arg(logSize() - before));
        // The failing statement is in the log, without the value it set.
        EXPECT_TRUE(written.contains("UPDATE lib_worker SET password=$1")) << written.toStdString();
        EXPECT_FALSE(written.contains(stored)) << written.toStdString();
        EXPECT_FALSE(written.contains(stored.toLower())) << written.toStdString();
        EXPECT_FALSE(written.contains(newPassword)) << written.toStdString();
    }
    sql("drop trigger pwd_refuse on lib_worker; drop function pwd_refuse()");
}

// The password part of "worker/password" is blanked in the arguments the
// process list shows; the command line itself keeps it.
TEST(CommandLinePassword, TakenThenBlankedInTheArguments) {
    char program[] = "quorin";
    char first[] = "D001/Se";
    char second[] = "cret/9";
    char* argv[] = {program, first, second, nullptr};
    LIB_TakeCommandLine(3, argv);
    EXPECT_EQ(LIB_CommandLine(), "D001/Se cret/9");
    EXPECT_STREQ(argv[1], "D001/");
    EXPECT_STREQ(argv[2], "");
    EXPECT_EQ(std::memcmp(first, "D001/\0\0", sizeof first), 0);

    char terminal[] = "-t";
    char worker[] = "W001";
    char* noPassword[] = {program, terminal, worker, nullptr};
    LIB_TakeCommandLine(3, noPassword);
    EXPECT_EQ(LIB_CommandLine(), "-t W001");
    EXPECT_STREQ(noPassword[2], "W001");
    LIB_SetCommandLine(QString());
}
