// Reader lists from a text file: the reading of the ids, the import through
// the format and file dialogs, the server's collection of the readers, and
// two sessions importing at once.
#include "testsupport.h"

#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "ReadersWindows.h"
#include "basCodeTable.h"
#include "basLTMore.h"
#include "frmDataType.h"
#include "frmRedrSearch.h"
#include "gbk.h"
#include "racebarrier.h"

namespace {

// The doubled quotes are SQL escapes. They store card IB'4 and the name O'NEIL, so the import can
// be checked on ids that hold a quote. IC5 is a reader the card files never name.
const char* kSeed =
    "insert into reader_type (redr_type_code, redr_type_name, code_use_flag) values ('T1', '本科', '1');"
    "insert into reader (cert_id, redr_type_code, name, redr_flag, redr_reg_day) values "
    "('IC1', 'T1', '张一', '1', '2024-01-01'), ('IC2', 'T1', '张二', '1', '2024-01-01'),"
    "('IC3', 'T1', '张三', '1', '2024-01-01'), ('IC4', 'T1', 'O''NEIL', '1', '2024-01-01'),"
    "('IC5', 'T1', '无关', '1', '2024-01-01');"
    "insert into reader_cert (redr_cert_id, cert_id, cert_flag, end_date, oper_date, resp_wkr) values "
    "('IB1', 'IC1', '1', '2027-01-01', '2024-01-0109:00:00', 'w1'),"
    "('IB2', 'IC2', '1', '2027-01-01', '2024-01-0109:00:00', 'w1'),"
    "('IB3', 'IC3', '1', '2027-01-01', '2024-01-0109:00:00', 'w1'),"
    "('IB''4', 'IC4', '1', '2027-01-01', '2024-01-0109:00:00', 'w1'),"
    "('IB5', 'IC5', '1', '2027-01-01', '2024-01-0109:00:00', 'w1');";

// How a test answers the two dialogs of an import.
struct ImportAnswer {
    bool formatOk = true;       // false: 取消 in the format dialog
    int format = 0;             // 0 one id per line, 1 separator
    QString separator;
    QString file;               // empty: the file dialog is cancelled
};

// Answers the import's dialogs as they come up (each is modal, so the answer
// is given from the event loop the dialog runs).
class DialogDriver : public QObject {
public:
    // Every 5 ms the timer looks at the active modal widget, because each dialog's exec blocks the
    // test. The driver lives only as long as one Import call.
    explicit DialogDriver(const ImportAnswer& a) : m_a(a) {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
    }
    bool sawFormat = false, sawFile = false;

private:
    void step() {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* f = qobject_cast<frmDataType*>(w)) {
            // Each dialog is answered only once; later ticks while it is closing are ignored.
            if (sawFormat) return;
            sawFormat = true;
            if (!m_a.formatOk) { f->cmdCancel->click(); return; }
            // The optSelect index is the format, taken from ImportAnswer::format.
            f->optSelect[m_a.format]->click();
            f->txtInput->setText(m_a.separator);
            f->cmdOk->click();
        } else if (auto* d = qobject_cast<QFileDialog*>(w)) {
            if (sawFile) return;
            sawFile = true;
            if (m_a.file.isEmpty()) { d->reject(); return; }
            ChooseInFileDialog(d, m_a.file);
        }
    }
    ImportAnswer m_a;
    QTimer m_timer;
};

// Row 0 is the header, and column 3 holds the reader's certificate number. Empty cells are
// skipped, so blank rows never count as readers.
QStringList ResultIds(const frmRedrSearch& s) {
    QStringList out;
    for (int r = 1; r < s.spdQueryResult->Rows(); ++r)
        if (!s.spdQueryResult->TextMatrix(r, 3).isEmpty()) out << s.spdQueryResult->TextMatrix(r, 3);
    return out;
}

// One search window in mode 5, then the import answered as told.
QStringList Import(frmRedrSearch* s, int optOut, const ImportAnswer& a) {
    // Tests pass optOut 1 with files of card barcodes and 0 with files of certificate numbers.
    s->optSel[5]->click();
    s->optOut[optOut]->click();
    // The driver is built before the click, so its timer is already running when the first dialog
    // starts its loop.
    DialogDriver driver(a);
    s->cmdFile->click();
    return ResultIds(*s);
}

// The file is written as GBK bytes without error checks; a failed write shows up as a wrong import
// result.
QString WriteGbk(const QTemporaryDir& dir, const QString& name, const QString& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(GbkFromString(text));
    return path;
}

constexpr int kBarrierKey = 3030;
// Names of the environment variables through which the race hands each child its connection and
// its file.
const char* const kChildConn = "QUORIN_IMPORT_RACE_CONN";
const char* const kChildFile = "QUORIN_IMPORT_RACE_FILE";

}  // namespace

class RedrImport : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        // Keyed on the connection string, so a new database is seeded again while the same one is
        // seeded only once.
        static QString seeded;
        if (seeded != dbConnInfo()) {
            seeded = dbConnInfo();
            sql(kSeed);
        }
        ASSERT_EQ(LoadBaseCodes(), 0);
        RegisterReadersWindows();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // A leftover search window is closed and its deferred delete run, so the next test loads a
        // fresh window.
        if (QWidget* s = LoadedWindow("frmRedrSearch")) s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseSuite::TearDown();
    }
    frmRedrSearch* openSearch() {
        auto* s = qobject_cast<frmRedrSearch*>(LoadRegisteredWindow("frmRedrSearch", nullptr));
        EXPECT_NE(s, nullptr);
        // Form_Load is called explicitly after the window is loaded by name.
        s->Form_Load();
        return s;
    }
    // The client session's state as a second connection sees it.
    QString sessionState() {
        // The client connection's backend pid is read, then another connection looks it up. "idle"
        // means no transaction was left open.
        SelectResult pid;
        EXPECT_EQ(LIB_DB_SelectData("select pg_backend_pid()", pid, 0), 0);
        return sql("select state from pg_stat_activity where pid = " + pid.text(0, 2));
    }
    QTemporaryDir dir;
};

// Ids are trimmed and uppercased, empty pieces and NULs are dropped, and a line break always ends
// an id. The separator splits only at its whole text: "a1;;a2;a3;;" splits at ";;" into a1, a2;a3
// and an empty piece, giving A1 and A2;A3.
TEST(RedrImportParse, IdsAsTheFileHoldsThem) {
    struct Case {
        const char* name;
        QString text, separator;
        QStringList ids;
    } cases[] = {
        {"one per line, blanks and empty lines", "  a001 \r\n\r\n   \r\nA002\nb3\r", "", {"A001", "A002", "B3"}},
        {"separator without a final one", "a001, a002 ,A003", ",", {"A001", "A002", "A003"}},
        {"a line break also ends an id", "a1,a2\r\na3,a4\na5", ",", {"A1", "A2", "A3", "A4", "A5"}},
        {"a separator of several characters splits at the whole text", "a1;;a2;a3;;", ";;", {"A1", "A2;A3"}},
        {"empty pieces are dropped", ",,a1,, ,", ",", {"A1"}},
        {"an empty text", "", "", {}},
        {"a quote stays in the id", "o'neil", "", {"O'NEIL"}},
        {"a NUL is dropped", QStringLiteral("a") + QChar(0) + "1", "", {"A1"}},
        {"Chinese text", "证号一\r\n证号二", "", {"证号一", "证号二"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRedrIds(c.text, c.separator), c.ids) << c.name;
}

TEST_F(RedrImport, CardBarcodesAndCertificateNumbersListExactlyTheirReaders) {
    frmRedrSearch* s = openSearch();
    // The file is read as GBK; blank lines and blanks go, case is ignored.
    const QString cards = WriteGbk(dir, "cards.txt", "ib1\r\n\r\n  IB3  \r\nNOPE\r\nIB'4\r\n");
    // NOPE has no card and drops out. The quoted card IB'4 is still found.
    EXPECT_EQ(Import(s, 1, {true, 0, "", cards}), QStringList({"IC1", "IC3", "IC4"}));
    EXPECT_EQ(sessionState(), "idle");
    const QString certs = WriteGbk(dir, "certs.txt", "ic2, ic5\r\nib1,无此号");
    // The separator " , " acts as ",". ib1 is a card, not a certificate number, and 无此号 matches
    // nothing, so only IC2 and IC5 are listed.
    EXPECT_EQ(Import(s, 0, {true, 1, " , ", certs}), QStringList({"IC2", "IC5"}));
    EXPECT_EQ(sessionState(), "idle");
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('/').toStdString();
}

TEST_F(RedrImport, ACancelledOrEmptyImportListsNobody) {
    frmRedrSearch* s = openSearch();
    const QString cards = WriteGbk(dir, "cards.txt", "IB1\r\nIB2\r\n");
    const QString empty = WriteGbk(dir, "empty.txt", "\r\n  \r\n");
    struct Case {
        const char* name;
        ImportAnswer answer;
        bool fileDialog;
    } cases[] = {
        {"format cancelled", {false, 0, "", cards}, false},
        {"blank separator", {true, 1, "  ", cards}, false},
        {"file dialog cancelled", {true, 0, "", ""}, true},
        {"empty file", {true, 0, "", empty}, true},
    };
    for (const Case& c : cases) {
        // A good import first: what follows must never show its readers.
        ASSERT_EQ(Import(s, 1, {true, 0, "", cards}), QStringList({"IC1", "IC2"}));
        EXPECT_EQ(Import(s, 1, c.answer), QStringList()) << c.name;
        EXPECT_EQ(s->lblQueryResult->text(), "0") << c.name;
        EXPECT_EQ(sessionState(), "idle") << c.name;
    }
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('/').toStdString();
    // No caller is left registered once the imports are done.
    EXPECT_EQ(g_objImportCaller, nullptr);
    // A file that cannot be read gives no ids.
    EXPECT_EQ(ReadRedrFile(dir.filePath("gone.txt"), QString()), QStringList());
}

TEST_F(RedrImport, AFailedServerCallIsReportedAndListsNobody) {
    frmRedrSearch* s = openSearch();
    const QString cards = WriteGbk(dir, "cards.txt", "IB1\r\n");
    ASSERT_EQ(Import(s, 1, {true, 0, "", cards}), QStringList({"IC1"}));
    // Renaming the server procedure makes the call fail. It is renamed back before any assertion
    // can end the test early.
    sql("alter procedure lt_common.getreaderdata(numeric, varchar[]) rename to getreaderdata_off");
    boxes->clear();
    const QStringList listed = Import(s, 1, {true, 0, "", cards});
    sql("alter procedure lt_common.getreaderdata_off(numeric, varchar[]) rename to getreaderdata");
    EXPECT_EQ(listed, QStringList());
    // The failure gives exactly one non-empty message, and the session is idle, so the failed call
    // left no transaction open.
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_FALSE(boxes->texts().first().isEmpty());
    EXPECT_EQ(sessionState(), "idle");
}

TEST_F(RedrImport, TheIdsTravelAsOneBoundArray) {
    // The statement names the array; no id is part of its text.
    g_objOraDatabase->AddParameter("KIND", 1, kOraParamInput, kOraTypeNumber);
    g_objOraDatabase->AddParameter("CONDITION", QStringList{"IB1", "x') ; drop table reader; --"}, kOraParamInputTable,
                                   kOraTypeVarchar2);
    // TranslateSql rewrites the named parameters for the server, and the id list becomes a single
    // array parameter $1.
    const QString text = g_objOraDatabase->TranslateSql("Begin LT_COMMON.GetReaderData( :KIND, :CONDITION); End;");
    EXPECT_FALSE(text.contains("drop")) << text.toStdString();
    EXPECT_TRUE(text.contains("CAST($1 AS varchar[])")) << text.toStdString();
    g_objOraDatabase->RemoveParameter("KIND");
    g_objOraDatabase->RemoveParameter("CONDITION");
    // Quotes, backslashes, braces and commas inside ids reach the server whole.
    ASSERT_EQ(LIB_DB_BeginTrans(), 0);
    // Of the four ids, only IB'4 and IB2 match cards. The odd characters must neither break the
    // array nor split it into extra ids.
    ASSERT_EQ(CallGetReaderData(1, {"IB'4", "a\\\"b", "{x,y}", "IB2"}), 0);
    SelectResult r;
    // The rows are read inside the same transaction that made the call. Ordered by text, rows 2
    // and 3 of column 0 are IC2 and IC4.
    ASSERT_EQ(LIB_DB_SelectData("select text from lt_tmp_table order by text", r, 0), 0);
    EXPECT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(r.text(0, 2), "IC2");
    EXPECT_EQ(r.text(0, 3), "IC4");
    ASSERT_EQ(LIB_DB_CommitTrans(), 0);
    // The reader table still holds its five rows.
    EXPECT_EQ(sql("select count(*) from reader"), "5");
    // An empty list sends nothing.
    EXPECT_EQ(CallGetReaderData(1, {}), -1);
}

// One client importing a file, run by the race below in a process of its own.
TEST(RedrImportRaceChild, DISABLED_ImportsOneFile) {
    // The DISABLED_ prefix and this skip keep the test out of ordinary runs; it only works when a
    // parent process has set the connection variable.
    if (qEnvironmentVariableIsEmpty(kChildConn)) GTEST_SKIP() << "run by RedrImportRace in a process of its own";
    ResetSharedState();
    MessageResponder boxes;
    TempProgramFolder home;
    ASSERT_EQ(ConnectClient(qEnvironmentVariable(kChildConn)), 0) << g_strErrDesc.toStdString();
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    ResetCommandRegistry();
    RegisterReadersWindows();
    auto* s = qobject_cast<frmRedrSearch*>(LoadRegisteredWindow("frmRedrSearch", nullptr));
    ASSERT_NE(s, nullptr);
    s->Form_Load();
    // Every child waits at the shared barrier before importing, so the imports overlap.
    ASSERT_EQ(RaceWaitAtBarrier(kBarrierKey, qEnvironmentVariable("QUORIN_RACE_NAME")), 0) << g_strErrDesc.toStdString();
    const QStringList ids = Import(s, 1, {true, 0, "", qEnvironmentVariable(kChildFile)});
    // The result goes to stdout as a RESULT line and is flushed before the process goes on.
    std::printf("RESULT %s\n", ids.join(',').toUtf8().constData());
    std::fflush(stdout);
    s->close();
    LIB_DB_Disconnect();
}

TEST_F(RedrImport, TwoSessionsImportingAtOnceEachSeeTheirOwnReaders) {
    const QString a = WriteGbk(dir, "a.txt", "IB1\r\nIB2\r\n");
    const QString b = WriteGbk(dir, "b.txt", "IB3\r\nIB5\r\n");
    QList<QProcessEnvironment> envs;
    for (const QString& file : {a, b}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildConn), dbConnInfo());
        env.insert(QString::fromLatin1(kChildFile), file);
        envs << env;
    }
    const QStringList out =
        RaceRun(dbConnInfo(), kBarrierKey, "import-race-", "RedrImportRaceChild.*", envs);
    // Each child must list exactly its own file's readers, with none of the other's.
    EXPECT_EQ(out, QStringList({"IC1,IC2", "IC3,IC5"}));
}

TEST(RedrImportLook, FormatDialogScreenshot) {
    QTemporaryDir tmp;
    // Screenshots go to QUORIN_SCREENSHOT_DIR when it is set, otherwise to a temporary folder
    // removed afterwards.
    const QString dir = qEnvironmentVariableIsSet("QUORIN_SCREENSHOT_DIR") ? qEnvironmentVariable("QUORIN_SCREENSHOT_DIR")
                                                                            : tmp.path();
    frmDataType d;
    EXPECT_EQ(d.windowTitle(), "数据导入格式选择");
    EXPECT_TRUE(d.optSelect[0]->isChecked());
    EXPECT_FALSE(d.txtInput->isEnabled());
    // Choosing the separator format enables the separator box, which is disabled for one id per
    // line.
    d.optSelect_Click(1);
    EXPECT_TRUE(d.txtInput->isEnabled());
    d.txtInput->setText(",");
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().toImage().save(dir + "/data-type.png"));
    d.hide();
}
