// Messages by code, message boxes by kind letter and the daily log file.
#include <QDate>
#include <QDir>
#include <QFile>

#include "LibEnv.h"
#include "basLibCommon.h"
#include "gbk.h"
#include "testsupport.h"

namespace {

// A loaded message table as the start-up select leaves it (msg_id, msg_content).
void LoadMessages(const QList<QPair<QString, QString>>& rows) {
    // Each pair becomes one two-cell row in list order, and the result replaces whatever
    // g_varMsgTable held, so a test sees exactly the rows it passes.
    QList<QVariantList> cells;
    for (const auto& row : rows) cells << QVariantList{row.first, row.second};
    g_varMsgTable = MakeSelectResult({QStringLiteral("msg_id"), QStringLiteral("msg_content")}, cells);
}

// Builds g_varSysPara the same way; the row whose code is 1 gives the title that every message box
// below is expected to carry.
void LoadParameters(const QList<QPair<QString, QString>>& rows) {
    QList<QVariantList> cells;
    for (const auto& row : rows) cells << QVariantList{row.first, row.second};
    g_varSysPara = MakeSelectResult({QStringLiteral("sys_para_code"), QStringLiteral("sys_para_value")}, cells);
}

// Every test starts from cleared shared state with twelve message rows and parameter 1 loaded, and
// clears again afterwards so no other suite sees these tables.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing first keeps globals left by an earlier test out of this one.
        ResetSharedState();
        // The EAA rows exist only to exercise placeholder and line-break handling. E1 is two
        // characters long, shorter than the six-character codes, so it is never looked up.
        LoadMessages({
            {QStringLiteral("WLT285"), QStringLiteral("确实要免交选择的超期违约金吗？")},
            {QStringLiteral("QCM000"), QStringLiteral("确实要退出系统吗？")},
            {QStringLiteral("ILT003"), QStringLiteral("本机不是委托借阅工作站，请与系统管理员联系！")},
            {QStringLiteral("ELT130"), QStringLiteral("该书刊条码不存在！")},
            {QStringLiteral("ELT111"), QStringLiteral("该书不能在本借书处外借，可借地点：%s")},
            {QStringLiteral("ECM504"), QStringLiteral("您没有此项操作权限（%S）！")},
            {QStringLiteral("ECM010"), QStringLiteral("记录重复，不能保存！")},
            {QStringLiteral("EAA001"), QStringLiteral("第一行\\N第二行\\N第三行")},
            {QStringLiteral("EAA002"), QStringLiteral("甲%S乙%S丙")},
            {QStringLiteral("EAA003"), QStringLiteral("上\\n下")},
            {QStringLiteral("EAA004"), QStringLiteral("前%S后")},
            {QStringLiteral("E1"), QStringLiteral("短代码%S")},
        });
        LoadParameters({{QStringLiteral("1"), QStringLiteral("清河市图书馆")}});
    }
    void TearDown() override { ResetSharedState(); }
    // Records each box LIB_ShowMsg would show and each beep, and hands out queued answers in place
    // of the worker's clicks.
    MessageResponder boxes;
};

struct MsgTextCase {
    const char* text;
    const char* expected;
};

TEST_F(Messages, GetMsgText_FillsPlaceholdersOfKnownCodes) {
    // The first six characters are the code and everything after them is the argument:
    // "ECM5044026" looks up ECM504 and puts "4026" where %S stands. Unknown, lower-case, literal,
    // empty and too-short texts come back as given.
    const MsgTextCase cases[] = {
        {"ECM5044026", "您没有此项操作权限（4026）！"},        // %S takes the rest after the code
        {"ELT111总馆,分馆", "该书不能在本借书处外借，可借地点：总馆,分馆"},  // %s in lower case
        {"EAA001", "第一行\r第二行\\N第三行"},                 // only the first \N breaks the line
        {"EAA003", "上\r下"},                                  // \n in lower case
        {"EAA002X", "甲X乙%S丙"},                              // only the first %S is filled
        {"EAA004a\\Nb", "前a\rb后"},                           // a \N the argument brings counts
        {"ECM504", "您没有此项操作权限（）！"},                // no argument: the placeholder goes
        {"ELT130多余", "该书刊条码不存在！"},                   // no placeholder: the argument is dropped
        {"ELT999", "ELT999"},                                  // unknown code: unchanged
        {"ecm504", "ecm504"},                                  // codes compare exactly
        {"E该记录已经被锁定!", "E该记录已经被锁定!"},          // literal text: unchanged
        {"", ""},
        {"E1", "E1"},                                          // shorter than a code: unchanged
    };
    // The loop runs every row, so the streamed input labels whichever case fails.
    for (const MsgTextCase& c : cases)
        EXPECT_EQ(LIB_GetMsgText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

struct ShowCase {
    const char* text;
    QList<int> answers;  // what the worker clicks; none = the default button
    // 1 means OK and 2 means Cancel; a single-button box returns 1 even when Cancel is queued.
    int result;
    MsgKind kind;
    MsgButtons buttons;
    // Checked only for OK/Cancel boxes.
    int defaultButton;
    bool beep;
    const char* shown;
};

TEST_F(Messages, ShowMsg_KindLetterChoosesBoxBeepAndResult) {
    const ShowCase cases[] = {
        {"ECM010", {}, 1, MsgKind::Error, MsgButtons::Ok, kMsgOk, true, "记录重复，不能保存！"},
        {"ECM010", {kMsgCancel}, 1, MsgKind::Error, MsgButtons::Ok, kMsgOk, true, "记录重复，不能保存！"},
        {"ILT003", {}, 1, MsgKind::Information, MsgButtons::Ok, kMsgOk, false, "本机不是委托借阅工作站，请与系统管理员联系！"},
        {"WLT285", {kMsgOk}, 1, MsgKind::Warning, MsgButtons::OkCancel, kMsgCancel, true, "确实要免交选择的超期违约金吗？"},
        {"WLT285", {kMsgCancel}, 2, MsgKind::Warning, MsgButtons::OkCancel, kMsgCancel, true, "确实要免交选择的超期违约金吗？"},
        {"WLT285", {}, 2, MsgKind::Warning, MsgButtons::OkCancel, kMsgCancel, true, "确实要免交选择的超期违约金吗？"},
        {"QCM000", {kMsgOk}, 1, MsgKind::Question, MsgButtons::OkCancel, kMsgCancel, true, "确实要退出系统吗？"},
        {"QCM000", {}, 2, MsgKind::Question, MsgButtons::OkCancel, kMsgCancel, true, "确实要退出系统吗？"},
        {"S网络非正常中断，重新连接数据库？", {}, 1, MsgKind::Question, MsgButtons::OkCancel, kMsgOk, true, "网络非正常中断，重新连接数据库？"},
        {"S网络非正常中断，重新连接数据库？", {kMsgCancel}, 2, MsgKind::Question, MsgButtons::OkCancel, kMsgOk, true, "网络非正常中断，重新连接数据库？"},
        {"E该记录已经被锁定!", {}, 1, MsgKind::Error, MsgButtons::Ok, kMsgOk, true, "该记录已经被锁定!"},
        {"I数据库连接成功！", {}, 1, MsgKind::Information, MsgButtons::Ok, kMsgOk, false, "数据库连接成功！"},
        {"ELT999", {}, 1, MsgKind::Error, MsgButtons::Ok, kMsgOk, true, "LT999"},  // unknown code: its own letters
        {"与数据库连接失败，启动失败！", {}, 1, MsgKind::Error, MsgButtons::Ok, kMsgOk, false, "与数据库连接失败，启动失败！"},
        {"eCM010", {}, 1, MsgKind::Error, MsgButtons::Ok, kMsgOk, false, "eCM010"},  // letters are upper case
        {"", {}, 1, MsgKind::Error, MsgButtons::Ok, kMsgOk, false, ""},
        {"ECM5044026", {}, 1, MsgKind::Error, MsgButtons::Ok, kMsgOk, true, "您没有此项操作权限（4026）！"},
    };
    for (const ShowCase& c : cases) {
        // Resets boxes, beeps and answers so that count and beeps below are per case.
        boxes.clear();
        // With nothing queued the box takes its default button, which is why WLT285 and QCM000
        // with no answer return 2.
        for (int a : c.answers) boxes.answer(a);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(LIB_ShowMsg(text, 0), c.result) << c.text;
        // Exactly one box per call; ASSERT stops the loop here because first() below needs it.
        ASSERT_EQ(boxes.count(), 1) << c.text;
        const MsgRecord& box = boxes.boxes().first();
        EXPECT_EQ(box.kind, c.kind) << c.text;
        EXPECT_EQ(box.buttons, c.buttons) << c.text;
        if (c.buttons == MsgButtons::OkCancel) {
            EXPECT_EQ(box.defaultButton, c.defaultButton) << c.text;
        }
        EXPECT_EQ(box.text, QString::fromUtf8(c.shown)) << c.text;
        // Parameter 1 is the title for every kind and for literal text alike.
        EXPECT_EQ(box.title, QStringLiteral("清河市图书馆")) << c.text;
        EXPECT_EQ(boxes.beeps(), c.beep ? 1 : 0) << c.text;
    }
}

TEST_F(Messages, ShowMsg_BeforeTablesAreLoadedShowsCodesAsLiteralsWithoutTitle) {
    // Undoes SetUp, so no message text is known and the parameter table has no rows.
    ResetSharedState();
    g_varSysPara = SelectResult();
    EXPECT_EQ(LIB_ShowMsg(QStringLiteral("ECM010")), 1);
    ASSERT_EQ(boxes.count(), 1);
    // With no message rows a known code is treated like an unknown one: its kind letter is dropped
    // and the rest is shown.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("CM010"));
    // A missing parameter 1 gives an empty title rather than a failure.
    EXPECT_EQ(boxes.boxes().first().title, QString());
}

// ---------------------------------------------------------------------------
// Daily log file

class LogFile : public ::testing::Test {
protected:
    // Each test works in its own program folder, and LIB_ReadIniFile runs before every write so
    // that the log is expected under that folder's LOG directory.
    void SetUp() override {
        ResetSharedState();
        UseProgramFolder();
    }
    void TearDown() override { ResetSharedState(); }
    void UseProgramFolder() { LIB_ReadIniFile(); }
    QString logDir() const { return home.path() + QStringLiteral("/LOG"); }
    // A file that cannot be opened reads as "<missing>", which no expected log equals, so its
    // absence shows plainly in a failed comparison. Names are the date plus "_Log.log", for
    // example 2024-03-05_Log.log.
    QByteArray readLog(const QString& date) const {
        QFile f(logDir() + QStringLiteral("/") + date + QStringLiteral("_Log.log"));
        if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
        return f.readAll();
    }
    // Members are built before SetUp runs, so home exists by the time UseProgramFolder is called.
    TempProgramFolder home;
    MessageResponder boxes;
};

TEST_F(LogFile, LineCarriesDateTimeAndTextInGbkWithCrLf) {
    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 5, 7));
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(15, 30, 0));
    // Mode 0 appends. The second argument is not written: each line is the time as yyyy-MM-dd
    // HH:mm:ss, a semicolon and the third argument.
    ASSERT_EQ(LIB_WriteLogFileAt(morning, QStringLiteral("系统初始化"), QStringLiteral("初始化文件出错"), 0), 0);
    ASSERT_EQ(LIB_WriteLogFileAt(afternoon, QStringLiteral("SQL语法:"), QStringLiteral("SELECT 1"), 0), 0);
    // Only the first line needs GBK conversion; the second is plain ASCII, whose bytes are the
    // same either way. Each line ends in CR LF.
    const QByteArray expected = GbkFromString(QStringLiteral("2024-03-05 09:05:07;初始化文件出错")) + "\r\n" +
                                QByteArray("2024-03-05 15:30:00;SELECT 1\r\n");
    EXPECT_EQ(readLog(QStringLiteral("2024-03-05")), expected);
    // A successful write leaves no error code pending.
    EXPECT_EQ(g_lngErrCode, 0);
}

TEST_F(LogFile, TextOverSeveralLinesIsWrittenAsOneLine) {
    const QDateTime t(QDate(2024, 3, 5), QTime(8, 0, 0));
    // A run of line-break and tab characters becomes a single space: "\n\t" and "\r\n" each turn
    // into one blank, so the entry stays on one line.
    ASSERT_EQ(LIB_WriteLogFileAt(t, QString(), QStringLiteral("ORA-03113: closed\n\tThis probably means\r\nend"), 0), 0);
    EXPECT_EQ(readLog(QStringLiteral("2024-03-05")), QByteArray("2024-03-05 08:00:00;ORA-03113: closed This probably means end\r\n"));
}

TEST_F(LogFile, EachDayHasItsOwnFile) {
    // The file follows the date of the time passed, so two entries one second apart across the
    // year end land in two files.
    ASSERT_EQ(LIB_WriteLogFileAt(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), QString(), QStringLiteral("a"), 0), 0);
    ASSERT_EQ(LIB_WriteLogFileAt(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0)), QString(), QStringLiteral("b"), 0), 0);
    EXPECT_EQ(readLog(QStringLiteral("2024-12-31")), QByteArray("2024-12-31 23:59:59;a\r\n"));
    EXPECT_EQ(readLog(QStringLiteral("2025-01-01")), QByteArray("2025-01-01 00:00:00;b\r\n"));
}

TEST_F(LogFile, WritesTodaysFileByTheWorkstationClock) {
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // LIB_WriteLogFile stamps the line with the current local time and writes to that day's file.
    ASSERT_EQ(LIB_WriteLogFile(QStringLiteral("x"), QStringLiteral("现在"), 0), 0);
    const QByteArray log = readLog(today);
    ASSERT_TRUE(log.startsWith(today.toLatin1() + ' ')) << log.constData();
    EXPECT_TRUE(log.endsWith(GbkFromString(QStringLiteral(";现在")) + "\r\n")) << log.constData();
    // 19 characters of date and time, the semicolon, the GBK bytes of the text and CR LF: the file
    // holds this one line and nothing else.
    EXPECT_EQ(log.size(), 20 + GbkByteLength(QStringLiteral("现在")) + 2);
}

TEST_F(LogFile, ModeOneReplacesTheDaysFile) {
    const QDateTime t(QDate(2024, 3, 5), QTime(8, 0, 0));
    LIB_WriteLogFileAt(t, QString(), QStringLiteral("old"), 0);
    // Mode 1 truncates the day's file before writing, so the earlier "old" line is gone.
    ASSERT_EQ(LIB_WriteLogFileAt(t, QString(), QStringLiteral("new"), 1), 0);
    EXPECT_EQ(readLog(QStringLiteral("2024-03-05")), QByteArray("2024-03-05 08:00:00;new\r\n"));
}

TEST_F(LogFile, MissingLogFolderIsCreated) {
    QDir(logDir()).removeRecursively();
    // The LOG folder is created when it is missing, and the write still succeeds.
    ASSERT_EQ(LIB_WriteLogFileAt(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)), QString(), QStringLiteral("x"), 0), 0);
    EXPECT_EQ(readLog(QStringLiteral("2024-03-05")), QByteArray("2024-03-05 08:00:00;x\r\n"));
}

TEST_F(LogFile, UnwritableLogLeavesCode1007Pending) {
    // A file where the folder should be: the folder can be neither used nor made.
    QDir(logDir()).removeRecursively();
    QFile blocker(logDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The failure returns -1 and records code 1007, the routine name and a description. It beeps
    // once without showing a box, leaving the report to the caller.
    EXPECT_EQ(LIB_WriteLogFileAt(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)), QString(), QStringLiteral("x"), 0), -1);
    EXPECT_EQ(g_lngErrCode, 1007);
    EXPECT_EQ(g_strErrFunc, QStringLiteral("LIB_WriteLogFile"));
    EXPECT_FALSE(g_strErrDesc.isEmpty());
    EXPECT_EQ(boxes.beeps(), 1);
    EXPECT_EQ(boxes.count(), 0);

    // Reported later as a failure that is no database error.
    LoadMessages({{QStringLiteral("ECM002"), QStringLiteral("系统处理出错，请查看日志文件！")}});
    // The pending 1007 is reported through message ECM002, the call returns 0 and the code is
    // cleared.
    EXPECT_EQ(LIB_ShowDBError(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("系统处理出错，请查看日志文件！")});
    EXPECT_EQ(g_lngErrCode, 0);
}

TEST_F(LogFile, UnknownModeFails) {
    // Mode 2 fails with 1007 before any file is made, unlike modes 0 and 1 above.
    EXPECT_EQ(LIB_WriteLogFileAt(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)), QString(), QStringLiteral("x"), 2), -1);
    EXPECT_EQ(g_lngErrCode, 1007);
    EXPECT_EQ(readLog(QStringLiteral("2024-03-05")), QByteArray("<missing>"));
}

}  // namespace
