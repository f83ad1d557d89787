#pragma once
// The library the back-office tests of the stacks and the request queues
// work in, on the real server with the server clock fixed: the stacks SK01
// and two pickup desks, all of location group '01' (the workstation's), a
// branch BR01 of group '13'; three titles with records; readers with and
// without an e-mail address; copies of the titles in the stacks and at the
// branch.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

#include "BackofficeWindows.h"
#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "MainSettings.h"
#include "MarcRecord.h"
#include "basBMFunc.h"
#include "gbk.h"
#include "OraDatabase.h"
#include "frmMain.h"
#include "settings.h"
#include "basCodeTable.h"
#include "racebarrier.h"
#include "testsupport.h"

class BackOfficeSuite : public DatabaseSuite {
public:
    static constexpr const char* kToday = "2026-12-01";

protected:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(), QStringLiteral(R"(
insert into location_lst (location, location_name, location_property, location_dept, rele_flag, rele_trans_flag) values
    ('SK01', '闭架书库', '01', null, '1', '1'),
    ('QT01', '总馆取书处', '01', null, '1', '0'),
    ('QT03', '南区取书处', '01', null, '0', '1'),
    ('JY01', '总馆借书处', '01', null, '0', '0'),
    ('BR01', '分馆书库', '13', '东区分馆', '1', '1');
insert into location_sort (location, oper_type, sequence) values
    ('QT03', '3', 1), ('SK01', '3', 2), ('QT01', '3', 3), ('JY01', '3', 4), ('BR01', '3', 5);
insert into marc (marc_rec_no, marc_type, marc_use_flag, m_title, m_author, m_publisher, m_call_no) values
    ('M1', 'C', '3', '围城', '钱锺书', '人民文学出版社', 'I246/1'),
    ('M2', 'C', '3', '边城', '沈从文', '北岳文艺出版社', 'I246/2'),
    ('M3', 'C', '3', '呐喊', '鲁迅', '人民文学出版社', 'I210/3');
insert into call_no_lst (call_no, marc_rec_no, circ_type_code, lend_grd, cls_id) values
    ('I246/1', 'M1', '01', '1', 'I'), ('I246/2', 'M2', '01', '1', 'I'), ('I210/3', 'M3', '01', '1', 'I');
insert into reader_type (redr_type_code, redr_type_name, code_use_flag) values ('01', '教师', '1');
insert into lend_grd (lend_grd, remark, code_use_flag) values ('1', '一级', '1');
insert into reader (cert_id, redr_type_code, lend_grd, name, email, volt_flag, redr_flag) values
    ('R1', '01', '1', '张晓明', 'zhang@reader.example', 0, '1'),
    ('R2', '01', '1', '李华', ' ', 0, '1'),
    ('R3', '01', '1', '王芳', null, 0, '1'),
    ('R4', '01', '1', '周敏', '', 0, '1'),
    ('R5', '01', '1', '陈静', 'chen@reader.example', 0, '1');
)"));
        // The records as the catalogue stores them, for the lists' titles.
        const struct {
            const char* no;
            const char* title;
            const char* author;
            const char* publisher;
        } records[] = {{"M1", "围城", "钱锺书", "人民文学出版社"},
                       {"M2", "边城", "沈从文", "北岳文艺出版社"},
                       {"M3", "呐喊", "鲁迅", "人民文学出版社"}};
        const QString mark = QString(QChar(kMarcSubfieldMark));
        for (const auto& r : records) {
            const QString iso = GbkToString(BM_BuildIso2709(
                QStringLiteral("00000nam0 2200000   450 "),
                {{QStringLiteral("001"), QString::fromLatin1(r.no)},
                 {QStringLiteral("200"), QStringLiteral("1 ") + mark + QStringLiteral("a") + QString::fromUtf8(r.title) +
                                             mark + QStringLiteral("f") + QString::fromUtf8(r.author)},
                 {QStringLiteral("210"), QStringLiteral("  ") + mark + QStringLiteral("c") + QString::fromUtf8(r.publisher)}}));
            ExecSql(dbConnInfo(), QStringLiteral("insert into marc_data (marc_rec_no, data_serial, marc01) values ('%1', 1, %2)")
                                      .arg(QString::fromLatin1(r.no), LIB_SqlQuote(iso)));
        }
    }

    void SetUp() override {
        DatabaseSuite::SetUp();
        sql(QStringLiteral(R"(
delete from relegate_arri_lst; delete from relegate_lst; delete from log_detl; delete from mail_data;
delete from item; delete from indi_acct;
insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag,
                  attachment, price, in_date) values
    ('P01', 'M1', 'I246/1', 'B01', 'SK01', 'QT01', '41', '0', '光盘1张', '28.00', '2024-03-05'),
    ('P02', 'M1', 'I246/1', 'B02', 'SK01', 'QT01', '41', '0', null, '28.00', '2024-03-05'),
    ('P03', 'M2', 'I246/2', 'B03', 'SK01', 'QT03', '41', '0', null, '19.50', '2023-09-01'),
    ('P04', 'M2', 'I246/2', 'B04', 'QT01', 'QT03', '41', '0', null, '19.50', '2023-09-01'),
    ('P05', 'M3', 'I210/3', 'B05', 'BR01', 'QT01', '41', '0', null, '12.00', '2022-01-10'),
    ('P06', 'M3', 'I210/3', 'B06', 'SK01', 'SK01', '41', '0', null, '12.00', '2022-01-10');
insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca)
    select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca from item;
)"));
        ResetCommandRegistry();
        RegisterBackofficeWindows();
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        ASSERT_EQ(LoadBaseCodes(), 0);
        ASSERT_EQ(BM_InitMarcIndexParams(), 0);  // the display items of the records
        g_strWorkerNo = QStringLiteral("S001");
        g_strComputerName = QStringLiteral("STACKS-1");
        g_strLocation = QStringLiteral("SK01");
        g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {{QStringLiteral("01")}});
        SetServerClock(QStringLiteral("%1 10:00:00").arg(QLatin1String(kToday)));
    }

    void TearDown() override {
        ResetCommandRegistry();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LIB_DB_Disconnect();
        DatabaseSuite::TearDown();
    }

    // An arrival record of a copy for a reader in a state, with its notice
    // and return dates as stored (empty: NULL).
    void arrival(const QString& prop, const QString& cert, const QString& flag, const QString& retDate,
                 const QString& notiDate = QString(), const QString& arriDate = QStringLiteral("2026-11-2009:00:00"),
                 const QString& keepEnd = QStringLiteral("2026-11-27")) {
        auto v = [](const QString& s) { return s.isEmpty() ? QStringLiteral("null") : LIB_SqlQuote(s); };
        sql(QStringLiteral("insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, "
                           "relegate_noti_date, relegate_keep_end_date, relegate_keep_days, relegate_location, "
                           "relegate_find_location, relegate_ret_date, relegate_end_flag, resp_wkr) "
                           "select %2, prop_no, call_no, %6, %5, %7, 7, 'QT01', location, %4, %3, 'S001' "
                           "from item where prop_no = %1")
                .arg(v(prop), v(cert), v(flag), v(retDate), v(notiDate), v(arriDate), v(keepEnd)));
    }

    QStringList operLog() {
        return rows("select log_type || '|' || coalesce(marc_rec_no, '') || '|' || coalesce(prop_no, '') || '|' || "
                    "coalesce(cert_id, '') || '|' || coalesce(data1, '') || '|' || coalesce(data2, '') || '|' || "
                    "coalesce(data3, '') from log_detl order by log_type, prop_no, cert_id");
    }
};

// ---- The main window around a window under test

// The main window shown as after a login, on a temporary program folder with
// no stored settings, for as long as it lives.
class MainWindowSession {
public:
    MainWindowSession() {
        DeleteSetting(kProgramTitle);
        main = OpenTestMainWindow();
    }
    ~MainWindowSession() {
        main->Form_Unload();
        delete main;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeleteSetting(kProgramTitle);
    }
    MainWindowSession(const MainWindowSession&) = delete;
    MainWindowSession& operator=(const MainWindowSession&) = delete;

    TempProgramFolder home;
    frmMain* main = nullptr;
};

// ---- Workstations racing each other
//
// Concurrency is shown with workstations that are client processes of their
// own (the client keeps one database session per process), all released
// together from a barrier: an advisory lock the test holds while they line
// up behind it. A workstation is a disabled test of this program run alone
// in its process; it reads its part from the environment and prints one line
// "RESULT ..." for the test to read.

constexpr int kRaceBarrierKey = 4724;
// The environment names a workstation reads.
constexpr const char* kRaceConn = "QUORIN_BACKOFFICE_RACE_CONN";
// The session name RaceRun gives each workstation.
constexpr const char* kRaceName = "QUORIN_RACE_NAME";
constexpr const char* kRaceRole = "QUORIN_BACKOFFICE_RACE_ROLE";

// In a workstation: connects the client to the test's database at the test's
// day as a stacks worker of the local group 01, names its session and waits
// at the barrier. False when it is not run by a race (skip) or failed.
inline bool ConnectAndWaitAtRaceBarrier() {
    if (qEnvironmentVariableIsEmpty(kRaceConn)) return false;
    ResetSharedState();
    // The others may take a while to line up on a busy machine: the wait at
    // the barrier must not run into the client's bounds.
    OraSetAnswerBound(TestWaitMs(300000) / 1000);
    if (ConnectClient(qEnvironmentVariable(kRaceConn)) != 0) return false;
    SetServerClock(QStringLiteral("%1 10:00:00").arg(QLatin1String(BackOfficeSuite::kToday)));
    if (LIB_LoadBaseData() != 0 || LoadBaseCodes() != 0) return false;
    g_strWorkerNo = QStringLiteral("S001");
    g_strComputerName = qEnvironmentVariable(kRaceName);
    g_strLocation = QStringLiteral("SK01");
    g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {{QStringLiteral("01")}});
    return RaceWaitAtBarrier(kRaceBarrierKey, qEnvironmentVariable(kRaceName)) == 0;
}

// In a workstation: its one line for the test.
inline void PrintRaceResult(const QString& text) {
    std::printf("RESULT %s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// In the test (the client connected to connInfo): runs one workstation per
// role (the disabled tests matching filter), lets them go together once all
// wait at the barrier, and returns what each printed after "RESULT " in role
// order ("none" when it printed nothing).
inline QStringList RunWorkstationsTogether(const QString& connInfo, const QString& filter, const QStringList& roles) {
    QList<QProcessEnvironment> envs;
    for (const QString& role : roles) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRaceConn), connInfo);
        env.insert(QString::fromLatin1(kRaceRole), role);
        envs << env;
    }
    return RaceRun(connInfo, kRaceBarrierKey, QStringLiteral("backoffice-race-"), filter, envs);
}

