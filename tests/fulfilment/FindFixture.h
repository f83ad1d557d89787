/*
 * Builds the database fixture that the fulfilment window tests share, on top of DatabaseSuite.
 * SetUpTestSuite inserts, once per suite, rows that SetUp never deletes: locations, reader types,
 * call numbers, one circulation rule that rule_comp matches for every location, circulation type
 * and reader type through '*', and the server's lending check key. Each SetUp then empties the
 * request, loan, arrival, log and reader tables, resets system parameters and rule quantities, and
 * inserts six readers and three shelved copies. Only after that does it write the program folder,
 * connect the client, fix the server clock and load base data and code tables. Tests add requests
 * with addRequest, open the window with openFind and read the queue back with requests.
 */
#pragma once
// The library the fulfilment tests work in: a stacks location and two
// pickup locations of two campuses, one title with three copies in the
// stacks, one lending rule for everything, readers with valid cards, and a
// client logged in at the pickup desk QT01 whose connection file carries the
// lending check key the server knows.
#include <QApplication>
#include <QFile>
#include <QPointer>

#include <memory>

#include "CommandRegistry.h"
#include "FulfilmentWindows.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "MainSettings.h"
#include "basCodeTable.h"
#include "frmFind.h"
#include "testsupport.h"

class FindSuite : public DatabaseSuite {
public:
    // Same value as the LEND_CHECK_KEY row inserted below; writeCheckKey puts it in the client's
    // ini, so a test that writes any other value meets the server's refusal.
    static constexpr const char* kCheckKey = "f1nd7keyq2";

protected:
    // The program folder read as at start, so the daily log has its place;
    // the connection stays the test database's.
    static void ReadProgramFolderKeepingConnection() {
        // LIB_ReadIniFile sets the connection globals from the program folder's ini, whose DSN
        // entry is not the test database, so they are saved here and put back afterwards.
        const QString db = g_strDbName, user = g_strDbUser, password = g_strDbPassword;
        // Being an ASSERT in a void helper, a failure only returns from this function; callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_EQ(LIB_ReadIniFile(), 0);
        g_strDbName = db;
        g_strDbUser = user;
        g_strDbPassword = password;
    }

    static void SetUpTestSuite() {
        // Reader type '01' has no card-validity test and a maximum of 10 loans, '02' tests
        // validity and allows 2. Both have a debt maximum of 5. Rule R1 lends for 30 days and
        // keeps an arrival 7 days. QT02's location property '13' differs from the '01' of QT01,
        // which drives the campus tests of parameter 40.
        DatabaseSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(), QStringLiteral(
            "insert into location_lst (location, location_name, location_property) values "
            "  ('SK01', '总馆书库', '01'), ('QT01', '总馆取书处', '01'), ('QT02', '东区取书处', '13');"
            "insert into reader_type (redr_type_code, redr_type_name, chk_validity_period, max_lend_qty, max_debt_amt, "
            "                         code_use_flag) values "
            "  ('01', '教师', '0', 10, 5, '1'), ('02', '学生', '1', 2, 5, '1');"
            "insert into call_no_lst (call_no, marc_rec_no, circ_type_code, lend_grd, cls_id) values "
            "  ('TP311/1', 'M1', '01', '1', 'T'), ('TP311/2', 'M2', '01', '1', 'T');"
            "insert into circ_rule (rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, "
            "                       keep_book_qty, rele_keep_days, rule_flag) values "
            "  ('R1', '普通', 'D', 30, 10, 10, 0, 7, '1');"
            "insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c) values "
            "  (1, 'R1', '*', '*', '*');"
            "insert into lt_server_para (para_code, para_value) values ('LEND_CHECK_KEY', 'f1nd7keyq2');"));
    }

    void SetUp() override {
        // The statement below also puts back the circ_rule quantities that tests raise or lower.
        // It gives every reader type '01', grade 1 and a valid card, and every copy status '41'
        // with lend flag '0'.
        DatabaseSuite::SetUp();
        // Every test starts from the same readers and copies, no requests,
        // loans or arrivals.
        sql(QStringLiteral(
            "delete from relegate_lst; delete from relegate_arri_lst; delete from lend_lst; delete from lend_hist;"
            "delete from reader_volt_lst; delete from preg_arri_lst; delete from log_detl; delete from wkr_job_qty;"
            "delete from item; delete from reader_cert; delete from reader;"
            "update sys_comm_para set sys_para_value = '0' where sys_para_code in ('4', '39', '40', '56');"
            "update circ_rule set norm_term = 30, limt_lend_qty = 10, max_lend_qty = 10, keep_book_qty = 0;"
            "insert into reader (cert_id, redr_type_code, lend_grd, name, volt_flag, debt_flag, redr_flag) values "
            "  ('R01', '01', '1', '甲', 0, 0, '1'), ('R02', '01', '1', '乙', 0, 0, '1'),"
            "  ('R03', '01', '1', '丙', 0, 0, '1'), ('R04', '01', '1', '丁', 0, 0, '1'),"
            "  ('R05', '01', '1', '戊', 0, 0, '1'), ('R06', '01', '1', '己', 0, 0, '1');"
            "insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date) "
            "  select 'C' || cert_id, cert_id, '1', '2025-01-01', '2027-12-31' from reader;"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, "
            "                  book_lend_flag, price, in_date) values "
            "  ('P1', 'M1', 'TP311/1', 'B1', 'SK01', 'SK01', '41', '0', '35.00', '2025-05-06'),"
            "  ('P2', 'M1', 'TP311/1', 'B2', 'SK01', 'SK01', '41', '0', '35.00', '2025-05-06'),"
            "  ('P3', 'M1', 'TP311/1', 'B3', 'SK01', 'SK01', '41', '0', '35.00', '2025-05-06');"));
        // A fresh program folder for each test; its ini, with the check key, is written before
        // connectClient runs.
        home = std::make_unique<TempProgramFolder>();
        writeCheckKey(QString::fromLatin1(kCheckKey));
        ResetCommandRegistry();
        RegisterFulfilmentWindows();
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
        // A fixed server clock makes every lend, return, notice and keep date the tests compare
        // predictable.
        SetServerClock(QStringLiteral("2026-03-02 09:30:00"));
        // Base data and code tables are loaded after the parameters above were reset, so each
        // window starts with parameters 4, 39, 40 and 56 at '0'.
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        ASSERT_EQ(LoadBaseCodes(), 0);
        g_strWorkerNo = QStringLiteral("W001");
        g_strComputerName = QStringLiteral("STACKS-1");
        g_strLocation = QStringLiteral("QT01");
        // The workstation's group as a one-row select result, '01' like the property of QT01; the
        // batch receipt compares it with the chosen collection group.
        g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {{QStringLiteral("01")}});
    }

    void TearDown() override {
        // QPointer reads null once the window is already gone, and deleting null does nothing, so
        // this is a no-op for a test that never opened it.
        delete find.data();
        ResetCommandRegistry();
        // Widgets deleted with deleteLater go now, before the database connection and the program
        // folder are removed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LIB_DB_Disconnect();
        home.reset();
        DatabaseSuite::TearDown();
    }

    void writeCheckKey(const QString& key) {
        // Truncate lets a second call replace the key written by SetUp.
        QFile ini(home->path() + QStringLiteral("/quorin.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[LIB-DATA]\r\nDSN=x\r\nLENDKEY=%1\r\n").arg(key).toLatin1());
    }

    // A system parameter as the window reads it (the table is loaded again).
    void setSysPara(const QString& code, const QString& value) {
        // Code and value go into the statement as literals; LIB_LoadBaseData must run again,
        // otherwise the client keeps the value loaded in SetUp.
        sql(QStringLiteral("update sys_comm_para set sys_para_value = '%2' where sys_para_code = '%1'").arg(code, value));
        ASSERT_EQ(LIB_LoadBaseData(), 0);
    }

    // A pending (or other) request of the title TP311/1.
    void addRequest(const QString& cert, int no, const QString& location = QStringLiteral("SK01"),
                    const QString& endDate = QStringLiteral("2026-03-20"), const QString& flag = QStringLiteral("0"),
                    const QString& callNo = QStringLiteral("TP311/1")) {
        // The first two arg calls fill %1 and %2; the last one fills %3 to %6 in order: location,
        // end date, flag and call number. Every request names QT01 as pickup, 30 keep days and
        // worker W002.
        sql(QStringLiteral("insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, "
                           "relegate_keep_days, relegate_end_date, relegate_location, wkr_no, relegate_flag, "
                           "rele_send_addr) values ('%1', '%6', '%3', %2, '2026-02-2010:00:00', 30, '%4', 'QT01', "
                           "'W002', '%5', '三号楼')")
                .arg(cert)
                .arg(no)
                .arg(location, endDate, flag, callNo));
    }

    // The queue of the title at a location: "cert_id:no:flag" by cert_id.
    QStringList requests(const QString& location = QStringLiteral("SK01")) {
        // Ordering by cert_id then number puts a reader's cancelled request after her pending one,
        // e.g. "R01:1:0" before "R01:6:2".
        return rows(QStringLiteral("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst "
                                   "where location = '%1' order by cert_id, relegate_no")
                        .arg(location));
    }

    frmFind* openFind() {
        // The window is made through the registry that RegisterFulfilmentWindows filled;
        // qobject_cast leaves find null if that is not a frmFind, and the test then sees null.
        find = qobject_cast<frmFind*>(LoadRegisteredWindow(QStringLiteral("frmFind"), nullptr));
        if (find) {
            // A fixed size and show, then processEvents, delivers the pending show and layout
            // events before the test drives the window.
            find->resize(1000, 700);
            find->show();
            QApplication::processEvents();
        }
        return find;
    }

    std::unique_ptr<TempProgramFolder> home;
    QPointer<frmFind> find;
};
