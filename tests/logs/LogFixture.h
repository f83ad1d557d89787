#pragma once
// Shared set-up of the operation-log tests: a suite database with the demo
// library's code tables and a few workers, the client connected and logged
// in as D001, the log windows and the print preview registered.
#include <QFile>
#include <QStringList>

#include "CommandRegistry.h"
#include "LibDb.h"
#include "LoginState.h"
#include "LogsWindows.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "basCodeTable.h"
#include "testsupport.h"

class LogFixture : public DatabaseSuite {
public:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        QFile demo(TestSourceDir() + QStringLiteral("/server/demo/10_library.sql"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        ExecSql(dbConnInfo(), QString::fromUtf8(demo.readAll()));
        ExecSql(dbConnInfo(),
                "insert into lib_worker (wkr_no, wkr_name, wkr_flag) values "
                "('D001', '王前台', '1'), ('S001', '李书库  ', '1'), ('AB', ' 短号 ', '1'), ('W0001', '五位', '1');"
                "insert into loca_comp_lst (comp_name, location) values ('DEMO-PC', 'QT01'), ('STACKS-PC', 'SK01')");
    }

protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        ResetCommandRegistry();
        RegisterPrintingWindows();
        RegisterLogsWindows();
        ASSERT_EQ(connectClient(), 0);
        g_strWorkerNo = QStringLiteral("D001");
        sql("delete from log_detl; delete from wkr_job_qty");
    }
    void TearDown() override {
        ResetCommandRegistry();
        DatabaseSuite::TearDown();
    }

    // One log row: code, date, time, worker, computer, then the optional
    // record, copy, reader and data fields.
    void addLog(const QString& type, const QString& date, const QString& time, const QString& worker,
                const QString& computer = QStringLiteral("DEMO-PC"), const QString& marc = QString(),
                const QString& prop = QString(), const QString& cert = QString(),
                const QStringList& data = {}) {
        auto q = [](const QString& v) { return v.isEmpty() ? QStringLiteral("null") : LIB_SqlQuote(v); };
        sql(QStringLiteral("insert into log_detl values (%1, %2, %3, %4, %5, '总馆取书处', %6, %7, %8, %9, %10, %11)")
                .arg(q(type), q(date), q(time), q(worker), q(computer), q(marc), q(prop), q(cert), q(data.value(0)),
                     q(data.value(1)), q(data.value(2))));
    }
};
