#pragma once
// Shared test support: the Qt application, a fresh database per suite on the
// throwaway cluster, the message responder, the server clock and the reset of
// the program's shared state. Later tests add cases, not harnesses.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

#include "SelectResult.h"
#include "msgbox.h"
#include "testwait.h"

// Texts readable in a failure message.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The source tree (server/*.sql, CFG templates, test data).
QString TestSourceDir();

// Connection string of the throwaway cluster (QUORIN_TEST_PG), without dbname.
QString TestClusterConnInfo();

// Creates a fresh database from the server files (copied from a template that
// is built once per change of those files) and returns its connection string.
QString CreateTestDatabase();
void DropTestDatabase(const QString& connInfo);

// Runs SQL on the given database through a connection of its own (a second
// session, as another desk would be). Fails the test on error unless
// allowFailure; returns the first column of the first row.
QString ExecSql(const QString& connInfo, const QString& sql, bool allowFailure = false);
// All rows, columns joined with "|".
QStringList QuerySql(const QString& connInfo, const QString& sql);

// Loads the demo library into the given database as `scripts/dev-db start
// DIR --demo` builds it: the demo's SQL files, then its loader script
// (records, copies and the rows that need the copies). A failure fails the
// test.
void LoadDemoLibrary(const QString& connInfo);

// The pending requests of one queue (a title at a location) that share a
// queue number with another, as "call_no@location#number" (count); none
// where the data keep the rule that a number belongs to one pending request
// of its queue. A list compared in queue order is in a unique order only
// then.
QStringList PendingQueueTies(const QString& connInfo);

// Points the client's connection settings at the given database and runs
// LIB_DB_Connect; returns its status.
int ConnectClient(const QString& connInfo);

// Fixes the server clock (quorin_now, SYS_GetServerDate) of the client's
// session at "yyyy-mm-dd hh:mm:ss"; an empty text lets it run again.
void SetServerClock(const QString& dateTime);

// Makes reads of the server clock (SYS_GetServerDate) on the given database
// fail from the n-th read after this call on (1: the very next read), as a
// clock procedure that raises with the session alive (Raise) or as a
// session that ends while it reads the clock (EndSession: the reading
// session's server process exits). RestoreServerClock puts the clock back.
enum class ClockFailure { Raise, EndSession };
// With times above 0 only that many reads fail, the later ones work again.
void FailServerClockFrom(const QString& connInfo, int n, ClockFailure how, int times = 0);
void RestoreServerClock(const QString& connInfo);
// Puts the clock back when the test leaves its scope, however it leaves.
struct ServerClockRestorer {
    QString connInfo;
    ~ServerClockRestorer() { RestoreServerClock(connInfo); }
};
// The clock reads made since FailServerClockFrom (the failing ones included).
int ServerClockReads(const QString& connInfo);
// Runs an operation once with each of its clock reads failing in turn (the
// first, the second, ...: from that read on every read fails), then once
// more with the read after its last: run() starts from the same state each
// time; failed(k) checks a run whose k-th read failed; healthy() the run in
// which no read failed (the clock already restored). A run that makes more
// than maxReads reads fails the test.
// The text the worker reads when the clock procedure raises (one read that
// fails, shown at once; the boxes of the current responder are cleared).
QString ClockRaisedText(const QString& connInfo);
// The boxes a writer shows when its clock read failed: the failure's own
// message, or for an ended session the question to connect again and its
// success.
QStringList ClockFailureTexts(ClockFailure how, const QString& raised);
void ForEachClockRead(const QString& connInfo, ClockFailure how, const std::function<void()>& run,
                      const std::function<void(int)>& failed, const std::function<void()>& healthy,
                      int maxReads = 40);

// Puts back the program's shared state (SQL buffer, results, error state,
// login state, loaded tables) as a fresh run has it.
void ResetSharedState();

// A select result built by hand (tests of routines that read loaded tables):
// field names in row 0, text type codes in row 1, the rows from row 2. A
// value that is a double arrives as the select routine gives numbers.
// A stand-in for the server's DUMP(column, 16) of a wide national-character
// column (big-endian UTF-16 bytes in hexadecimal after a type and length
// header), for tests of the wide-column reads.
extern const char* const kDumpFunction;

SelectResult MakeSelectResult(const QStringList& fields, const QList<QVariantList>& rows);

// A suite that owns one fresh database for all its tests.
class DatabaseSuite : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;
    // The suite database's connection string.
    static QString dbConnInfo() { return s_connInfo; }
    QString sql(const QString& q) { return ExecSql(s_connInfo, q); }
    QStringList rows(const QString& q) { return QuerySql(s_connInfo, q); }
    // Connects the client (the program's one session) to the suite database.
    int connectClient() { return ConnectClient(s_connInfo); }

    MessageResponder* boxes = nullptr;

private:
    static QString s_connInfo;
};

// A temporary folder laid out as a program folder (QUORIN_HOME) with the CFG
// tree copied from the source tree's shipped configuration.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return m_path; }

private:
    QString m_path;
    QByteArray m_oldHome;
    bool m_hadHome = false;
};

// The texts of the daily log lines under the folder's LOG (every day's file,
// so a test that runs over midnight still finds its line), without their
// date and time stamp.
QStringList LogTexts(const TempProgramFolder& home);

// Stands in for the system's browser while it lives: every http, https and
// mailto address the program hands to the desktop is recorded, none opened.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    BrowserStandIn();
    ~BrowserStandIn() override;
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// A test on a fresh temporary program folder (shared state reset, the folder
// read as the program reads it at start), with its message boxes recorded.
class ProgramFolderSuite : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TempProgramFolder> home;
    MessageResponder boxes;
};

// A main window loaded and shown as the program shows it after a login (the
// login state set by the caller), its keep-alive timer stopped so that tests
// step its ticks by hand, at 1024 by 700 unless told otherwise.
// (Window tests that show more of a child window pass a larger size.)
class frmMain;
frmMain* OpenTestMainWindow(int width = 1024, int height = 700);
// Closes such a main window (its close steps, unless it has run them) and
// deletes it; nothing when there is none.
void CloseTestMainWindow(QPointer<frmMain>& main);

// The logged-in worker's rights, as the login loads them.
void GiveRights(const QStringList& codes);

// Answers an open file dialog (the toolkit's own, not the desktop's) with a
// file, as a worker who types its path into the name box and presses 打开:
// selectFile() leaves the name box alone while it has the focus, so a dialog
// that became active first would never be answered that way.
class QFileDialog;
void ChooseInFileDialog(QFileDialog* dialog, const QString& path);
