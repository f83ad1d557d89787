// The environment: connection file, working directories, system values,
// system parameters, the server clock and the small window routines.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <functional>

#include "LibMsg.h"
#include "basLibCommon.h"
#include "OraDatabase.h"
#include "profile.h"
#include "testsupport.h"

namespace {

// Removes any earlier file first, so the file holds only the keys given here, all in section
// LIB-DATA. A failed ASSERT_TRUE in this void helper returns from the helper only, and the calling
// test goes on to its own checks.
void writeIni(const QString& folder, const QString& name, const QList<std::pair<QString, QString>>& keys) {
    const QString file = folder + QLatin1Char('/') + name;
    QFile::remove(file);
    for (const auto& [k, v] : keys) ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("LIB-DATA"), k, v, file));
}

}  // namespace

// --- Connection file --------------------------------------------------------------

TEST(ConnectionFile, FullFileGivesSettings) {
    // Starts from the reset shared state, so that globals set by an earlier test cannot pass for
    // values read here.
    ResetSharedState();
    TempProgramFolder home;
    // Only DSN, UID and PWD reach the globals, as the checks below show. The other keys carry
    // "ignored" and must not leak into any setting. DSN is taken whole as the connection string.
    writeIni(home.path(), QStringLiteral("quorin.ini"),
             {{QStringLiteral("LIB_SERVER"), QStringLiteral("ignored")},
              {QStringLiteral("DRIVER"), QStringLiteral("ignored")},
              {QStringLiteral("DSN"), QStringLiteral("host=/tmp/sock port=5433 dbname=quorin")},
              {QStringLiteral("SERVER"), QStringLiteral("ignored")},
              {QStringLiteral("UID"), QStringLiteral("circ")},
              {QStringLiteral("PWD"), LIB_ScramblePassword(QStringLiteral("s3cret/'x"))},
              {QStringLiteral("DATABASE"), QStringLiteral("ignored")}});
    // PWD was written in scrambled form. The reader must give back the plain password, with the
    // slash and the quote intact.
    EXPECT_EQ(LIB_ReadIniFile(), 0);
    EXPECT_EQ(g_strDbName, QStringLiteral("host=/tmp/sock port=5433 dbname=quorin"));
    EXPECT_EQ(g_strDbUser, QStringLiteral("circ"));
    EXPECT_EQ(g_strDbPassword, QStringLiteral("s3cret/'x"));
}

// No connection file is still a success. The stale name set just before must be cleared rather
// than kept, and the working directories are still set from the program folder.
TEST(ConnectionFile, MissingFileGivesEmptySettings) {
    ResetSharedState();
    TempProgramFolder home;
    g_strDbName = QStringLiteral("stale");
    EXPECT_EQ(LIB_ReadIniFile(), 0);
    EXPECT_EQ(g_strDbName, QString());
    EXPECT_EQ(g_strDbUser, QString());
    EXPECT_EQ(g_strDbPassword, QString());
    EXPECT_EQ(g_strPath[0], home.path() + QLatin1Char('/'));
}

// The file is named in upper case and its only key is written in lower case, yet both are found.
// The absent UID and PWD read as empty strings.
TEST(ConnectionFile, MissingKeysReadEmptyAndNameCaseIgnored) {
    ResetSharedState();
    TempProgramFolder home;
    writeIni(home.path(), QStringLiteral("QUORIN.INI"), {{QStringLiteral("dsn"), QStringLiteral("dbname=lib")}});
    EXPECT_EQ(LIB_ReadIniFile(), 0);
    EXPECT_EQ(g_strDbName, QStringLiteral("dbname=lib"));
    EXPECT_EQ(g_strDbUser, QString());
    EXPECT_EQ(g_strDbPassword, QString());
}

// A PWD value that is not in the scrambled form is dropped as a whole rather than used as a plain
// password, while UID in the same file is still read.
TEST(ConnectionFile, PasswordNotInScrambledFormReadsEmpty) {
    ResetSharedState();
    TempProgramFolder home;
    writeIni(home.path(), QStringLiteral("quorin.ini"),
             {{QStringLiteral("UID"), QStringLiteral("circ")}, {QStringLiteral("PWD"), QStringLiteral("plaintext")}});
    EXPECT_EQ(LIB_ReadIniFile(), 0);
    EXPECT_EQ(g_strDbUser, QStringLiteral("circ"));
    EXPECT_EQ(g_strDbPassword, QString());
}

// The order of this table is the index order of g_strPath. Each entry ends in a slash, so callers
// can append file names directly.
TEST(ConnectionFile, WorkingDirectoriesUnderProgramFolder) {
    ResetSharedState();
    TempProgramFolder home;
    ASSERT_EQ(LIB_ReadIniFile(), 0);
    const QString root = home.path() + QLatin1Char('/');
    const char* tails[kPathCount] = {"", "BIN/", "DOC/", "CFG/", "LOG/", "TMP/", "DAT/", "CFG/BM/BaseParam/",
                                     "CFG/BM/CardParam/", "CFG/BM/Template/", "CFG/BM/Z3950/"};
    for (int i = 0; i < kPathCount; ++i) EXPECT_EQ(g_strPath[i], root + QLatin1String(tails[i])) << i;
}

// Without QUORIN_HOME the program folder is the executable's folder. The variable is restored
// afterwards only if it was set before; otherwise it is left unset.
TEST(ConnectionFile, ProgramFolderIsExecutableFolderWithoutHome) {
    const QByteArray old = qgetenv("QUORIN_HOME");
    const bool had = qEnvironmentVariableIsSet("QUORIN_HOME");
    qunsetenv("QUORIN_HOME");
    EXPECT_EQ(LIB_ProgramFolder(), QCoreApplication::applicationDirPath());
    if (had) qputenv("QUORIN_HOME", old);
}

// A connection file that gives no service name: the connect's failure, as
// the log keeps it, names the file, its folder and what is missing in it.
TEST(ConnectionFile, FailedConnectNamesTheFileTheFolderAndTheKey) {
    // Each case names the situation, prepares the temporary folder through write, and gives the
    // text fragment that the problem description must contain.
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> write;
        const char* missing;
    };
    const Case cases[] = {
        {"no file", [](const QString&) {}, "不存在"},
        {"no section",
         [](const QString& folder) {
             // Puts DSN in a different section, so the file exists but has no LIB-DATA section.
             ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("OTHER"), QStringLiteral("DSN"),
                                                   QStringLiteral("dbname=x"), folder + QStringLiteral("/quorin.ini")));
         },
         "中没有节[LIB-DATA]"},
        {"no DSN key",
         [](const QString& folder) { writeIni(folder, QStringLiteral("quorin.ini"), {{QStringLiteral("UID"), QStringLiteral("circ")}}); },
         "键 DSN 为空或缺失"},
        {"empty DSN",
         [](const QString& folder) { writeIni(folder, QStringLiteral("quorin.ini"), {{QStringLiteral("DSN"), QStringLiteral("  ")}}); },
         "键 DSN 为空或缺失"},
    };
    // The last two cases share one expected text: a DSN of two blanks is reported the same way as
    // a missing key, so the value is judged after trimming.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSharedState();
        TempProgramFolder home;
        // The LOG folder is created so that LIB_ShowDBError has a place to write; LogTexts reads
        // the lines back from it.
        QDir(home.path()).mkdir(QStringLiteral("LOG"));
        MessageResponder boxes;
        c.write(home.path());
        // Reading still returns 0 when the file is unusable. The trouble is kept for
        // LIB_IniFileProblem, and the connect reports it.
        ASSERT_EQ(LIB_ReadIniFile(), 0);
        const QString problem = LIB_IniFileProblem();
        EXPECT_TRUE(problem.contains(QStringLiteral("quorin.ini"))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(home.path())) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.missing))) << problem.toStdString();
        // The connect fails with -1. LIB_ShowDBError must log both ORA-12154 and the full problem
        // text, so that the log line names the file, the folder and the missing part.
        EXPECT_EQ(LIB_DB_Connect(), -1);
        LIB_ShowDBError();
        const QString line = LogTexts(home).join(QLatin1Char('\n'));
        EXPECT_TRUE(line.contains(QStringLiteral("ORA-12154"))) << line.toStdString();
        EXPECT_TRUE(line.contains(problem)) << line.toStdString();
    }
    // A file that names its service has nothing to say.
    ResetSharedState();
    TempProgramFolder home;
    writeIni(home.path(), QStringLiteral("quorin.ini"), {{QStringLiteral("DSN"), QStringLiteral("dbname=lib")}});
    ASSERT_EQ(LIB_ReadIniFile(), 0);
    EXPECT_EQ(LIB_IniFileProblem(), QString());
}

// A stored database password in a file other users can read is warned
// about in the log; an owner-only file or a file without PWD is not.
TEST(ConnectionFile, PasswordInAFileOthersCanReadIsWarnedAbout) {
    // password tells whether PWD gets a scrambled value or an empty one, mode is the file
    // permission set, and warned is whether exactly one log line is expected.
    struct Case {
        bool password;
        QFileDevice::Permissions mode;
        bool warned;
    };
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Group read access alone is enough to warn, and owner-only access is not. An empty PWD is no
    // stored password, so even a world-readable file gives no warning.
    const Case cases[] = {
        {true, owner | QFileDevice::ReadGroup | QFileDevice::ReadOther, true},
        {true, owner | QFileDevice::ReadGroup, true},
        {true, owner, false},
        {false, owner | QFileDevice::ReadGroup | QFileDevice::ReadOther, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.password << " " << int(c.mode));
        ResetSharedState();
        TempProgramFolder home;
        QDir(home.path()).mkdir(QStringLiteral("LOG"));
        const QString file = home.path() + QStringLiteral("/quorin.ini");
        writeIni(home.path(), QStringLiteral("quorin.ini"),
                 {{QStringLiteral("DSN"), QStringLiteral("dbname=lib")},
                  {QStringLiteral("PWD"), c.password ? LIB_ScramblePassword(QStringLiteral("s3cret")) : QString()}});
        // Permissions are set after writing and before reading, because the check happens when the
        // file is read.
        ASSERT_TRUE(QFile::setPermissions(file, c.mode));
        ASSERT_EQ(LIB_ReadIniFile(), 0);
        // With a warning the log must hold exactly one line, naming the file and the folder but
        // never the password itself.
        const QStringList lines = LogTexts(home);
        EXPECT_EQ(lines.size(), c.warned ? 1 : 0) << lines.join('\n').toStdString();
        if (c.warned) {
            EXPECT_TRUE(lines.first().contains(QStringLiteral("警告"))) << lines.first().toStdString();
            EXPECT_TRUE(lines.first().contains(QStringLiteral("quorin.ini"))) << lines.first().toStdString();
            EXPECT_TRUE(lines.first().contains(home.path())) << lines.first().toStdString();
            EXPECT_FALSE(lines.first().contains(QStringLiteral("s3cret")));
        }
    }
}

// No file gives the default bound of 30. A TIMEOUT of 45 is taken as given. A TIMEOUT of 0 falls
// back to 30 rather than meaning no bound. Each writeIni replaces the file, so each read sees only
// one key.
TEST(ConnectionFile, TimeoutKeyBoundsTheWaitForTheServer) {
    ResetSharedState();
    TempProgramFolder home;
    ASSERT_EQ(LIB_ReadIniFile(), 0);
    EXPECT_EQ(OraAnswerBound(), 30);
    writeIni(home.path(), QStringLiteral("quorin.ini"), {{QStringLiteral("TIMEOUT"), QStringLiteral("45")}});
    ASSERT_EQ(LIB_ReadIniFile(), 0);
    EXPECT_EQ(OraAnswerBound(), 45);
    writeIni(home.path(), QStringLiteral("quorin.ini"), {{QStringLiteral("TIMEOUT"), QStringLiteral("0")}});
    ASSERT_EQ(LIB_ReadIniFile(), 0);
    EXPECT_EQ(OraAnswerBound(), 30);
    // Resets again so a changed bound cannot reach later tests.
    ResetSharedState();
}

// The passwords include a slash, a quote, a semicolon, non-Latin characters and a single
// character. Each must round-trip, start with QZ, be pure ASCII and not contain the plain text.
TEST(PasswordScrambling, RoundTripsAndHidesThePassword) {
    const QString passwords[] = {QStringLiteral("secret"), QStringLiteral("p@ss/w0rd' ;x"), QStringLiteral("中文密码"),
                                 QStringLiteral("a")};
    for (const QString& p : passwords) {
        const QString s = LIB_ScramblePassword(p);
        EXPECT_FALSE(s.contains(p)) << s.toStdString();
        EXPECT_TRUE(s.startsWith(QStringLiteral("QZ")));
        for (QChar c : s) EXPECT_LT(c.unicode(), 128);
        EXPECT_EQ(LIB_UnscramblePassword(s), p);
    }
    // An empty password scrambles to an empty string rather than to a bare prefix.
    EXPECT_EQ(LIB_ScramblePassword(QString()), QString());
    // Each of these is refused and gives an empty string: empty text, no prefix, the prefix alone,
    // a single digit, non-hexadecimal digits, and the prefix in lower case.
    for (const char* bad : {"", "secret", "QZ", "QZ1", "QZzz", "qz4142"})
        EXPECT_EQ(LIB_UnscramblePassword(QString::fromLatin1(bad)), QString()) << bad;
}

// The tool reads one line from standard input. The blank and the quote inside the password must
// survive, and the output is trimmed of its line end before unscrambling.
TEST(PasswordScrambling, ToolReadsPasswordFromStandardInput) {
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorin-scramble"), QStringList());
    ASSERT_TRUE(WaitStarted(tool));
    tool.write("pa ss'word\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(WaitFinished(tool));
    EXPECT_EQ(tool.exitCode(), 0);
    const QString out = QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
    EXPECT_EQ(LIB_UnscramblePassword(out), QStringLiteral("pa ss'word"));
}

// The reader keeps at most 255 characters of PWD: the tool refuses a
// password whose scrambled form would be longer, instead of writing one the
// client would cut and read as no password.
TEST(PasswordScrambling, ToolRefusesAPasswordTooLongForTheFile) {
    // Returns -1 if the tool fails to start or finish; otherwise fills out and err and returns the
    // exit code.
    auto scramble = [](const QByteArray& password, QByteArray* out, QByteArray* err) {
        QProcess tool;
        tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorin-scramble"), QStringList());
        if (!WaitStarted(tool)) return -1;
        tool.write(password + "\n");
        tool.closeWriteChannel();
        if (!WaitFinished(tool)) return -1;
        *out = tool.readAllStandardOutput();
        *err = tool.readAllStandardError();
        return tool.exitCode();
    };
    QByteArray out, err;
    // 126 bytes: "QZ" and 252 hexadecimal digits, 254 characters.
    const QByteArray fits(126, 'p');
    // Two hexadecimal digits per byte: 126 bytes give 2 + 252 = 254 characters, within
    // kIniValueMax.
    ASSERT_EQ(scramble(fits, &out, &err), 0) << err.toStdString();
    const QString scrambled = QString::fromLatin1(out).trimmed();
    EXPECT_LE(scrambled.size(), kIniValueMax);
    // It comes back whole through the connection file.
    ResetSharedState();
    {
        // The scope removes this temporary folder before the refusal cases run.
        TempProgramFolder home;
        writeIni(home.path(), QStringLiteral("quorin.ini"), {{QStringLiteral("PWD"), scrambled}});
        ASSERT_EQ(LIB_ReadIniFile(), 0);
        EXPECT_EQ(g_strDbPassword, QString::fromLatin1(fits));
    }
    // One byte more, or fewer characters of more bytes, are refused.
    for (const QByteArray& tooLong : {QByteArray(127, 'p'), QStringLiteral("图书馆").repeated(15).toUtf8()}) {
        // A refusal exits with 1, writes nothing to standard output and says "too long" on
        // standard error.
        EXPECT_EQ(scramble(tooLong, &out, &err), 1);
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        EXPECT_TRUE(err.contains("too long")) << err.toStdString();
    }
    ResetSharedState();
}

// --- System values and the server clock --------------------------------------------

class SysValues : public DatabaseSuite {
protected:
    // Every test in this suite starts connected. A failed connect aborts the test and shows the
    // client's error description.
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
    }
};

// Reads the connection file under the temporary folder and connects again, so the path indexes
// come from this folder and the clock is read on a fresh session.
TEST_F(SysValues, EveryIndex) {
    TempProgramFolder home;
    ASSERT_EQ(LIB_ReadIniFile(), 0);
    ASSERT_EQ(connectClient(), 0);
    SetServerClock(QStringLiteral("2026-12-01 10:00:09"));
    g_strLocation = QStringLiteral("0101");
    g_strWorkerNo = QStringLiteral("W01");
    g_strWorkerPwd = QStringLiteral("E10ADC3949BA59ABBE56E057F20F883E");
    const QString root = home.path() + QLatin1Char('/');
    struct Case {
        int index;
        QVariant value;
    };
    // Index 0 joins date and time with no separator, while 9 puts a blank between them. 8 is a
    // bool, not text. Paths from 10 to 20 follow their own order: 13 is TMP and 14 is CFG, unlike
    // g_strPath. 6, 21 and any index out of range give an empty string, not an invalid value.
    const Case cases[] = {
        {0, QStringLiteral("2026-12-0110:00:09")}, {1, QStringLiteral("2026-12-01")},
        {2, QStringLiteral("10:00:09")}, {3, QStringLiteral("0101")}, {4, QStringLiteral("W01")},
        {5, QStringLiteral("E10ADC3949BA59ABBE56E057F20F883E")}, {6, QStringLiteral("")},
        {7, QStringLiteral("2026")}, {8, true}, {9, QStringLiteral("2026-12-01 10:00:09")},
        {10, root}, {11, root + QStringLiteral("BIN/")}, {12, root + QStringLiteral("DOC/")},
        {13, root + QStringLiteral("TMP/")}, {14, root + QStringLiteral("CFG/")}, {15, root + QStringLiteral("LOG/")},
        {16, root + QStringLiteral("DAT/")}, {17, root + QStringLiteral("CFG/BM/BaseParam/")},
        {18, root + QStringLiteral("CFG/BM/CardParam/")}, {19, root + QStringLiteral("CFG/BM/Template/")},
        {20, root + QStringLiteral("CFG/BM/Z3950/")}, {21, QStringLiteral("")}, {-1, QStringLiteral("")},
        {999, QStringLiteral("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const QVariant v = LIB_GetSysValue(c.index);
        // Types are compared as well as values, so an empty string cannot pass where an invalid
        // QVariant comes back.
        EXPECT_EQ(v.typeId(), c.value.typeId());
        EXPECT_EQ(v, c.value);
    }
    // Reading index 0 also leaves its value in g_strServerDate.
    EXPECT_EQ(g_strServerDate, QStringLiteral("2026-12-0110:00:09"));
}

TEST_F(SysValues, ServerDateComesFromTheServerClock) {
    const QString d = LIB_GetServerDate();
    // The 18-character form yyyy-MM-ddHH:mm:ss. The unfixed clock must agree with the server's
    // localtimestamp to within 5 seconds.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d\\d\\d:\\d\\d:\\d\\d$"));
    EXPECT_TRUE(form.match(d).hasMatch()) << d.toStdString();
    EXPECT_EQ(d.size(), 18);
    const QDateTime server = QDateTime::fromString(d, QStringLiteral("yyyy-MM-ddHH:mm:ss"));
    const QDateTime other = QDateTime::fromString(sql("select to_char(localtimestamp, 'YYYY-MM-DDHH24:MI:SS')"),
                                                  QStringLiteral("yyyy-MM-ddHH:mm:ss"));
    EXPECT_LE(qAbs(server.secsTo(other)), 5);
    // The clock fixed for the session, then released.
    SetServerClock(QStringLiteral("2027-01-31 23:59:59"));
    EXPECT_EQ(LIB_GetServerDate(), QStringLiteral("2027-01-3123:59:59"));
    EXPECT_EQ(LIB_GetSysValue(7), QStringLiteral("2027"));
    SetServerClock(QString());
    EXPECT_TRUE(form.match(LIB_GetServerDate()).hasMatch());
    // Procedures stamp dates with the same clock.
    SetServerClock(QStringLiteral("2026-05-04 03:02:01"));
    SelectResult r;
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select to_char(quorin_now(), 'YYYY-MM-DD HH24:MI:SS')"), r), 0);
    EXPECT_EQ(r.text(0, 2), QStringLiteral("2026-05-04 03:02:01"));
}

// A clock that cannot be read gives no date: the status form says so and
// leaves the failure pending as a failed select does, naming the clock's
// call; the plain form shows it at once and leaves the caller's statement
// buffer as it was. Then the clock works again on the same parameter list.
TEST_F(SysValues, AFailedClockReadGivesNoDateAndIsReported) {
    // call is the statement text expected in g_strSql after a failed read. lost and back are the
    // two message texts expected when the connection was lost.
    const QString call = QStringLiteral("Begin SYS_GetServerDate(:SVRDATE); end;");
    const QString lost = QStringLiteral("网络非正常中断，重新连接数据库？");
    const QString back = QStringLiteral("数据库连接成功！");
    struct Case {
        const char* name;
        std::function<void()> breakClock;
        bool lostConnection;
    };
    // Three ways to break the clock: no connection at all, the clock procedure raising an error,
    // or the session ending during the call.
    const Case cases[] = {
        {"no connection", [] { LIB_DB_Disconnect(); }, true},
        {"the clock raises", [] { FailServerClockFrom(dbConnInfo(), 1, ClockFailure::Raise); }, false},
        {"the session ends", [] { FailServerClockFrom(dbConnInfo(), 1, ClockFailure::EndSession); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(connectClient(), 0);
        c.breakClock();
        boxes->clear();
        // These indexes need the clock. The status form returns false, empties the caller's value,
        // leaves error 1003 pending with the clock's call in g_strSql, and shows no message.
        for (int index : {0, 1, 2, 7, 9}) {
            SCOPED_TRACE(index);
            QString value = QStringLiteral("stale");
            EXPECT_FALSE(LIB_GetSysValue(index, value));
            EXPECT_EQ(value, QString());
            EXPECT_EQ(g_lngErrCode, 1003);
            EXPECT_EQ(g_strSql, call);
            LIB_ClearError();
            // A lost connection is dropped again after each read, so every index meets the same
            // broken state.
            if (c.lostConnection) LIB_DB_Disconnect();  // stays lost for the next read
        }
        EXPECT_EQ(boxes->count(), 0) << "pending, not shown";
        QString value;
        // Index 4 needs no clock, so it succeeds even with the clock broken.
        EXPECT_TRUE(LIB_GetSysValue(4, value)) << "no clock asked";

        // The plain form returns an invalid QVariant, restores the caller's statement buffer and
        // reports at once, leaving no pending code. A lost connection shows the reconnect question
        // and then the success message. A raising clock shows the ECM012 text without its first
        // character.
        g_strSql = QStringLiteral("select 1 from dual");
        const QVariant date = LIB_GetSysValue(1);
        EXPECT_FALSE(date.isValid());
        EXPECT_EQ(g_strSql, QStringLiteral("select 1 from dual"));
        EXPECT_EQ(g_lngErrCode, 0);
        if (c.lostConnection)
            EXPECT_EQ(boxes->texts(), (QStringList{lost, back}));
        else
            EXPECT_EQ(boxes->texts(), QStringList{LIB_GetMsgText(QStringLiteral("ECM012")).mid(1)});
        // The clock is restored and the client reconnected. Both forms must then give the
        // 18-character date again.
        RestoreServerClock(dbConnInfo());
        ASSERT_EQ(connectClient(), 0);
        EXPECT_EQ(LIB_GetServerDate().size(), 18);
        EXPECT_TRUE(LIB_GetServerDate(value));
        EXPECT_EQ(value.size(), 18);
    }
}

// A clock read inside an open transaction must not disturb it; the commit still returns 0.
TEST_F(SysValues, ServerDateInsideTransaction) {
    SetServerClock(QStringLiteral("2026-12-01 10:00:00"));
    LIB_DB_BeginTrans();
    EXPECT_EQ(LIB_GetServerDate(), QStringLiteral("2026-12-0110:00:00"));
    EXPECT_EQ(LIB_DB_CommitTrans(), 0);
}

// --- System parameters -------------------------------------------------------------

class SysParams : public SysValues {
protected:
    // Stores the parameter (nullptr: removes it) and reloads the table the
    // way the start-up loads it.
    void store(const char* code, const char* value) {
        // Through the client's own session: one connection for all cases.
        const QString quotedCode = LIB_SqlQuote(QString::fromLatin1(code));
        // Deletes first, so storing a code twice leaves one row, and a null value leaves none.
        ASSERT_EQ(LIB_DB_Execute(QStringLiteral("delete from sys_comm_para where sys_para_code = ") + quotedCode), 0);
        if (value) {
            ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into sys_comm_para (sys_para_code, sys_para_value) "
                                                    "values (%1, %2)")
                                         .arg(quotedCode, LIB_SqlQuote(QString::fromUtf8(value)))),
                      0);
        }
        // Reloads g_varSysPara sorted by code text, as the start-up does. The sort order decides
        // duplicate codes in a later test.
        ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select sys_para_code, sys_para_value from sys_comm_para "
                                                   "order by sys_para_code"),
                                    g_varSysPara),
                  0);
    }
};

TEST_F(SysParams, ConversionsByNumber) {
    struct Case {
        int number;
        const char* code;
        const char* stored;  // nullptr: missing
        QVariant expected;   // invalid: an empty value
    };
    const QString blank = QStringLiteral(" ");
    // number is what LIB_GetSysPara is asked for and code is the row written, so 142 reads the
    // second comma part of code 14. For 28, an empty or missing value gives the int -1, while a
    // set one gives trimmed text: the type depends on the value.
    const Case cases[] = {
        // Flags: exactly "1"; trailing blanks go with the select, a leading one stays.
        {3, "3", "1", true}, {4, "4", "1", true}, {7, "7", "1", true}, {11, "11", "1", true},
        {39, "39", "1", true}, {40, "40", "1", true},
        {4, "4", " 1", false}, {39, "39", " 1", false}, {40, "40", " 1", false},
        {4, "4", "1  ", true}, {4, "4", "0", false}, {4, "4", "", false}, {4, "4", nullptr, false},
        {4, "4", "yes", false},
        // 29: trimmed, then a flag.
        {29, "29", " 1 ", true}, {29, "29", "0", false}, {29, "29", nullptr, false},
        // Numbers: the leading number as a double.
        {5, "5", "abc", 0.0}, {6, "6", "12.5abc", 12.5}, {8, "8", "-3", -3.0}, {9, "9", "2", 2.0},
        {10, "10", "", 0.0}, {12, "12", nullptr, 0.0}, {6, "6", " 100", 100.0},
        {6, "6", ".5", 0.5}, {6, "6", "-.5 yuan", -0.5}, {6, "6", "1e3", 1000.0},
        // Words are no numbers, even those a number parser knows.
        {6, "6", "Infinite", 0.0}, {6, "6", "inf", 0.0}, {5, "5", "NaN", 0.0}, {6, "6", "-", 0.0},
        {6, "6", ".", 0.0},
        // 14 and its second part 142.
        {14, "14", "a,b,c", QStringLiteral("a")}, {142, "14", "a,b,c", QStringLiteral("b")},
        {142, "14", "a,b", QStringLiteral("b")}, {14, "14", "abc", QStringLiteral("abc")},
        {142, "14", "abc", QStringLiteral("")}, {14, "14", nullptr, QStringLiteral("")},
        // 20: empty is one blank; underscores become blanks.
        {20, "20", "", blank}, {20, "20", nullptr, blank}, {20, "20", "a_b_c", QStringLiteral("a b c")},
        // 22 trimmed; 28 trimmed, -1 when empty.
        {22, "22", "  NEXT  ", QStringLiteral("NEXT")}, {28, "28", "   ", -1}, {28, "28", nullptr, -1},
        {28, "28", " 5 ", QStringLiteral("5")},
        // Every other number: the stored text, an empty value when missing.
        {1, "1", "城南图书馆", QStringLiteral("城南图书馆")}, {2, "2", "http://x", QStringLiteral("http://x")},
        {16, "16", "agreement ", QStringLiteral("agreement")}, {23, "23", "-1", QStringLiteral("-1")},
        {34, "34", "3;1;5", QStringLiteral("3;1;5")}, {44, "44", "0", QStringLiteral("0")},
        {46, "46", "1", QStringLiteral("1")}, {47, "47", "1", QStringLiteral("1")},
        {50, "50", "0", QStringLiteral("0")}, {56, "56", "0", QStringLiteral("0")},
        {70, "70", "30", QStringLiteral("30")}, {71, "71", "5", QStringLiteral("5")},
        {72, "72", "0.5", QStringLiteral("0.5")}, {73, "73", "11118", QStringLiteral("11118")},
        {74, "74", "1", QStringLiteral("1")}, {99, "99", "5.6.10", QStringLiteral("5.6.10")},
        {77, "77", nullptr, QVariant()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " stored " << (c.stored ? c.stored : "<missing>"));
        store(c.code, c.stored);
        const QVariant v = LIB_GetSysPara(c.number);
        // Validity is compared first; type and value are compared only when a value is expected.
        EXPECT_EQ(v.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(v.typeId(), c.expected.typeId());
            EXPECT_EQ(v, c.expected);
        }
    }
}

TEST_F(SysParams, CodesReadByLeadingNumberFirstInTextOrderWins) {
    // Both "8" and "08" are read as parameter 8. "08" sorts first as text, so its 5.0 wins, and
    // once it is removed "8" gives -3.0.
    store("8", "-3");
    store("08", "5");
    EXPECT_EQ(LIB_GetSysPara(8), QVariant(5.0));
    store("08", nullptr);
    EXPECT_EQ(LIB_GetSysPara(8), QVariant(-3.0));
}

// An empty table gives the same conversions as a missing row: false, 0.0, one blank, -1, and an
// invalid value for a plain parameter.
TEST_F(SysParams, EmptyTableGivesEmptyConversions) {
    g_varSysPara = SelectResult();
    EXPECT_EQ(LIB_GetSysPara(4), QVariant(false));
    EXPECT_EQ(LIB_GetSysPara(6), QVariant(0.0));
    EXPECT_EQ(LIB_GetSysPara(20), QVariant(QStringLiteral(" ")));
    EXPECT_EQ(LIB_GetSysPara(28), QVariant(-1));
    EXPECT_FALSE(LIB_GetSysPara(1).isValid());
}

class SysParaDefaults : public SysValues {};

TEST_F(SysParaDefaults, ServerVersionMatchesThisClient) {
    // Loads the table as the server holds it, with no store call, to check the shipped defaults.
    ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("select sys_para_code, sys_para_value from sys_comm_para "
                                               "order by sys_para_code"),
                                g_varSysPara),
              0);
    // Only the first two digits of the revision take part: major.minor. followed by those two
    // digits.
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(QUORIN_VERSION_MAJOR)
                                .arg(QUORIN_VERSION_MINOR)
                                .arg(QString::number(QUORIN_VERSION_REVISION).left(2));
    EXPECT_EQ(LIB_GetSysPara(99), QVariant(version));
    EXPECT_FALSE(LIB_GetSysPara(1).toString().isEmpty());
    EXPECT_EQ(LIB_GetSysPara(73), QVariant(QStringLiteral("00000")));
    EXPECT_EQ(LIB_GetSysPara(70).toString(), QStringLiteral("0"));
}

// --- Windows -----------------------------------------------------------------------

TEST(CenterForm, PositionsByScreenSize) {
    // Each case gives the window's width and height, the top flag, and the expected left and top
    // relative to the screen's origin.
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        int w, h, topFlag, left, top;
    };
    const int sw = s.width(), sh = s.height();
    // With the top flag 0, the window sits at half the free height less 18 pixels, but only when
    // that half exceeds 18. Free 36 gives 18 and stays there, free 38 gives 19 - 18 = 1, and an
    // oversize window keeps -200 unlifted. The flag 1 puts it at 0. Left is the truncated half of
    // the free width: -101 / 2 is -50.
    const Case cases[] = {
        {sw / 2, sh / 2, 0, (sw - sw / 2) / 2, (sh - sh / 2) / 2 - 18},
        {sw / 2, sh / 2, 1, (sw - sw / 2) / 2, 0},
        // Exactly 270 twips (18 pixels) of free space above: placed there.
        {200, sh - 36, 0, (sw - 200) / 2, 18},
        {200, sh - 38, 0, (sw - 200) / 2, 19 - 18},
        // Taller and wider than the screen: negative, not clamped.
        {sw + 101, sh + 400, 0, -50, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " top " << c.topFlag);
        QWidget w;
        w.resize(c.w, c.h);
        LIB_CenterForm(&w, c.topFlag);
        EXPECT_EQ(w.pos(), QPoint(s.x() + c.left, s.y() + c.top));
        // Placement must never resize the window.
        EXPECT_EQ(w.size(), QSize(c.w, c.h));
    }
    // A null window is passed last; the test expects the call to return normally.
    LIB_CenterForm(nullptr, 0);
}

namespace {
// Ignores every close request, so that the unload is tested against a window that refuses to
// close.
class RefusingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};
}  // namespace

// LIB_UnloadForm takes the pointer by reference and sets it to null. Deletion is checked only
// after posted deferred deletes have run, so a deferred delete also passes.
TEST(UnloadForm, ClosesDeletesAndClearsReference) {
    QWidget* w = new QWidget;
    w->show();
    QPointer<QWidget> guard(w);
    LIB_UnloadForm(w);
    EXPECT_EQ(w, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // Nothing to unload is no failure.
    LIB_UnloadForm(w);
    QPointer<QWidget> gone;
    LIB_UnloadForm(gone);

    // A window that refuses to close stays; the reference is cleared.
    RefusingWindow* r = new RefusingWindow;
    QPointer<QWidget> rguard(r);
    // The refused window survives and the reference is still cleared, so the test deletes the
    // window itself.
    LIB_UnloadForm(r);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r, nullptr);
    EXPECT_FALSE(rguard.isNull());
    delete rguard.data();
}

TEST(UnloadForm, WaitWindowUnloaded) {
    // g_frmWaitMsg is a guarded pointer. Unloading clears it, the window goes after the deferred
    // deletes run, and a second call with nothing shown must return normally.
    g_frmWaitMsg = new QWidget;
    QPointer<QWidget> guard(g_frmWaitMsg);
    LIB_UnloadWaitMsg();
    EXPECT_TRUE(g_frmWaitMsg.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    LIB_UnloadWaitMsg();
}

TEST(EndProgram, EndsTheProcess) {
    // The threadsafe style runs the death test in a fresh process. LIB_EndProgram must exit with
    // code 0, whatever it writes to standard error.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LIB_EndProgram(), ::testing::ExitedWithCode(0), "");
}
