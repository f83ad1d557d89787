#pragma once
// A database with workers, rights and this machine as a registered
// workstation, the client connected to it with messages and parameters
// loaded, and the end of the program caught: the login tests read the boxes
// shown, the rows written and whether the program would have ended.
#include <QCoreApplication>
#include <QFile>
#include <memory>
#include <QRegularExpression>
#include <QString>

#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "basMainHost.h"
#include "basVekMain.h"
#include "frmCircLogo.h"
#include "testsupport.h"

class LoginFixture : public DatabaseSuite {
public:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        // Workstations, locations and workers every login test starts from.
        ExecSql(dbConnInfo(), QStringLiteral(
            "insert into location_lst (location, location_name, location_property, branch_id) values "
            "  ('QT01', '总馆取书处', '01', 'B01'), ('JY01', '总馆借书处', '01', 'B02'), ('QT02', '东区取书处', '13', 'B03');"
            "insert into location_sort (location, oper_type, sequence) values "
            "  ('QT01', '3', 1), ('QT02', '3', 2), ('JY01', '1', 1);"
            "insert into user_auth_lst (wkr_no, modu_code) values "
            "  ('D001', '4025'), ('D001', '4026'), ('D001', '4031'), ('N001', '4026'), ('W001', '4025'),"
            "  ('M001', '4025'), ('P001', '4025'), ('B001', '4025'), ('E001', '4025');"
            "insert into user_location (wkr_no, location) values ('D001', 'QT01'), ('D001', 'JY01');"));
    }

protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        m_home = std::make_unique<TempProgramFolder>();
        // Workstations are registered upper-cased, as the login compares them.
        m_host = LIB_GetComputerName().toUpper();
        ended = 0;
        LIB_SetEndProgramHook([this] { ++ended; });
        RegisterLoginWindows();
        resetRows();
        writeIni(dbConnInfo());
    }

    void TearDown() override {
        closeWindows();
        ResetCommandRegistry();
        LIB_SetEndProgramHook(nullptr);
        qunsetenv("CLIENTNAME");
        ResetSharedState();
        m_home.reset();
        DatabaseSuite::TearDown();
    }

    // The rows tests change, back to where every test starts: lock-out off
    // (5 refusals allowed), no strength rule, plain passwords, branches off,
    // this client's version required.
    void resetRows() {
        m_statements = QStringLiteral(
            "delete from login_log; delete from log_detl;"
            "delete from lib_worker; delete from user_comp_lst; delete from loca_comp_lst;"
            "insert into lib_worker (wkr_no, wkr_name, password, wkr_flag, code2, wkr_email, wkr_tele, catalog_level) values "
            "  ('ROOT', '管理员', 'rootpw', '1', '0', null, null, '9'),"
            "  ('D001', '王前台', 'Desk1', '1', '1', 'desk@library.example', '8101', '2'),"
            "  ('N001', '赵借书', 'none', '1', '0', null, null, '1'),"
            "  ('X001', '钱停用', 'x', '0', '0', null, null, '1'),"
            "  ('W001', '孙新人', 'abc', '1', '0', null, null, '1'),"
            "  ('B001', '周空格', 'a b', '1', '0', null, null, '1'),"
            "  ('E001', '吴空口令', '', '1', '0', null, null, '1');"
            "insert into loca_comp_lst (comp_name, location) values (%1, 'QT01'), ('TERM-01', 'QT02'), ('OTHER-PC', 'JY01');"
            "insert into user_comp_lst (wkr_no, comp_name) values "
            "  ('D001', %1), ('N001', %1), ('W001', %1), ('B001', %1), ('E001', %1), ('M001', %1), ('P001', %1),"
            "  ('D001', 'TERM-01'), ('X001', %1);")
                           .arg(quoted(m_host));
        setParams({{"70", "0"}, {"71", "5"}, {"73", "00000"}, {"74", "0"}, {"47", "0"},
                   {"99", LIB_ClientVersionText()}, {"1", "城南图书馆"}});
    }

    static QString quoted(const QString& text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

    // Stores system parameters (a null value removes the row). Loaded into
    // the client only by the next LIB_LoadBaseData (reload()). Runs on the
    // client's own session once it is connected: a new connection per change
    // would cost more than the tests themselves.
    void setParams(std::initializer_list<std::pair<const char*, QString>> params) {
        QStringList statements;
        for (const auto& [code, value] : params) {
            if (value.isNull())
                statements << QStringLiteral("delete from sys_comm_para where sys_para_code = '%1'").arg(QLatin1String(code));
            else
                statements << QStringLiteral("insert into sys_comm_para (sys_para_code, sys_para_value) values ('%1', %2) "
                                             "on conflict (sys_para_code) do update set sys_para_value = excluded.sys_para_value")
                                  .arg(QLatin1String(code), value.isEmpty() ? QStringLiteral("null") : quoted(value));
        }
        if (m_clientConnected) {
            for (const QString& st : statements) ASSERT_EQ(LIB_DB_Execute(st), 0) << st.toStdString();
        } else {
            sql(m_statements + statements.join(QLatin1Char(';')));
            m_statements.clear();
        }
    }

    void writeIni(const QString& dsn) {
        QFile ini(m_home->path() + QStringLiteral("/quorin.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[LIB-DATA]\r\nDSN=%1\r\nUID=\r\nPWD=\r\n").arg(dsn).toUtf8());
    }

    // The client connected, with the connection file read and messages and
    // parameters loaded, as after the start-up's first steps.
    void connectAndLoad() {
        ASSERT_EQ(LIB_ReadIniFile(), 0);
        ASSERT_EQ(LIB_DB_Connect(), 0);
        m_clientConnected = true;
        reload();
    }

    // Back to a fresh run within a test (windows closed, client
    // disconnected), the end of the program still caught.
    void restartRun() {
        closeWindows();
        ResetSharedState();
        m_clientConnected = false;
        boxes->clear();
        ended = 0;
        LIB_SetEndProgramHook([this] { ++ended; });
    }
    void reload() { ASSERT_EQ(LIB_LoadBaseData(), 0); }

    // The text a message code shows, from the server's message table, its
    // "%S" replaced by the argument.
    QString msg(const QString& code, const QString& arg = QString()) {
        QString text = sql(QStringLiteral("select msg_content from msg_mst where msg_id = '%1'").arg(code));
        const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("%[sS]")));
        if (at >= 0) text.replace(at, 2, arg);
        return text;
    }

    QStringList operLog() {
        return rows(QStringLiteral("select log_type || '|' || coalesce(wkr_no, '') || '|' || coalesce(computer, '') || '|' || "
                                   "coalesce(data1, '') || '|' || coalesce(data2, '') || '|' || coalesce(data3, '') "
                                   "from log_detl order by log_date, log_time"));
    }

    // A login window as the start-up leaves it: in login mode, waiting.
    frmCircLogo* loginWindow() {
        auto* w = new frmCircLogo;
        g_frmCircLogo = w;
        w->show();
        w->subShowMode(frmCircLogo::kModeLogin);
        return w;
    }

    void flushDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    void closeWindows() {
        delete g_frmCircLogo.data();
        delete g_frmMainHost.data();
        flushDeletes();
    }

    bool mainWindowOpen() const { return g_frmMainHost && g_frmMainHost->isVisible(); }

    std::unique_ptr<TempProgramFolder> m_home;
    QString m_statements;  // the baseline rows, sent with the first parameters
    bool m_clientConnected = false;
    QString m_host;
    int ended = 0;
};
