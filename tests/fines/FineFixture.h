#pragma once
// The library the fine-window tests work in: a stacks location whose fines
// the desk QT01 may collect (SK01) and one whose fines it may not (SK02):
// the desk's own fine list decides, and the stacks' own lists say the
// opposite, so a window reading the wrong list fails; the lending desk JY01
// and the east pickup desk QT02 with a copy each (and one at QT01); lending
// rules (3 days' grace, 10 days at 0.10, then 0.20), titles and copies, and
// reader R01 (甲, prepayment 20.00, 300 points). Each test adds the fines it
// needs with their closed loan-history rows.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <memory>

#include <libpq-fe.h>

#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "FinesWindows.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "OraDatabase.h"
#include "LoginState.h"
#include "MainSettings.h"
#include "PlatformGrid.h"
#include "basCodeTable.h"
#include "basFine.h"
#include "frmLendFine.h"
#include "testsupport.h"

// Another desk's session holding rows locked (the select given, FOR UPDATE)
// while it lives.
class HeldRows {
public:
    HeldRows(const QString& connInfo, const char* lockingSelect) {
        m_conn = PQconnectdb(connInfo.toUtf8().constData());
        EXPECT_EQ(PQstatus(m_conn), CONNECTION_OK);
        PQclear(PQexec(m_conn, "begin"));
        PGresult* r = PQexec(m_conn, lockingSelect);
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }
    ~HeldRows() { release(); }
    void release() {
        if (!m_conn) return;
        PQclear(PQexec(m_conn, "rollback"));
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    HeldRows(const HeldRows&) = delete;
    HeldRows& operator=(const HeldRows&) = delete;

private:
    PGconn* m_conn = nullptr;
};

class FineSuite : public DatabaseSuite {
protected:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(), QStringLiteral(
            "insert into location_lst (location, location_name, location_property, lend_location, ret_location, "
            "                          fine_location) values "
            "  ('SK01', '总馆书库', '01', 'QT01', 'QT01', 'JY01'), ('SK02', '东区书库', '13', 'QT02', 'QT02', 'QT02,QT01'),"
            "  ('QT01', '总馆取书处', '01', 'QT01', 'QT01', 'QT01,SK01'), ('JY01', '总馆借书处', '01', 'JY01', 'JY01', 'JY01'),"
            "  ('QT02', '东区取书处', '13', 'QT02', 'QT02', 'QT02,QT01');"
            "insert into circ_rule (rule_no, rule_name, time_unit, norm_term, unfine_ext_days, fst_fine_days, "
            "                       fst_fine_price, other_fine_price, rule_flag) values "
            "  ('R1', '普通', 'D', 30, 3, 10, 0.10, 0.20, '1'), ('R2', '快借', 'H', 4, 0, 10, 1.00, 1.00, '1');"
            "insert into marc (marc_rec_no, m_title) values ('M1', '围城'), ('M2', '三体'), ('M3', '活着');"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, "
            "                  book_lend_flag) values "
            "  ('P1', 'M1', 'I1', 'B1', 'SK01', 'SK01', '41', '0'), ('P2', 'M2', 'I2', 'B2', 'SK01', 'SK01', '41', '0'),"
            "  ('P3', 'M3', 'I3', 'B3', 'SK02', 'SK02', '41', '0'), ('P4', 'M1', 'I1', 'B4', 'SK01', 'SK01', '41', '0'),"
            "  ('P5', 'M2', 'I2', 'B5', 'SK01', 'SK01', '41', '0'), ('P6', 'M3', 'I3', 'B6', 'SK01', 'SK01', '41', '0'),"
            "  ('P7', 'M1', 'I1', 'B7', 'SK01', 'SK01', '41', '0'), ('P8', 'M2', 'I2', 'B8', 'QT01', 'QT01', '41', '0'),"
            "  ('P9', 'M3', 'I3', 'B9', 'JY01', 'JY01', '41', '0'), ('P10', 'M1', 'I1', 'B10', 'QT02', 'QT02', '41', '0');"));
    }

    void SetUp() override {
        DatabaseSuite::SetUp();
        sql(QStringLiteral(
            "delete from exceed_fine_lst; delete from lend_hist; delete from deposit_account_lst; delete from log_detl;"
            "delete from wkr_job_qty; delete from reader_credit_detl; delete from reader;"
            "update sys_comm_para set sys_para_value = '0' where sys_para_code in ('9', '50');"
            "insert into reader (cert_id, redr_type_code, lend_grd, name, code08, volt_flag, debt_flag, obligate, "
            "                    credit_num, redr_flag) values "
            "  ('R01', '01', '1', '甲', 'X-08', 0, 0, 20, 300, '1'), ('R02', '01', '1', '乙', 'Y-08', 0, 0, 0, 0, '1');"));
        home = std::make_unique<TempProgramFolder>();
        ResetCommandRegistry();
        RegisterFinesWindows();
        // The program folder read as at start: the daily log and the
        // receipts' templates have their places.
        ASSERT_EQ(LIB_ReadIniFile(), 0);
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
        SetServerClock(QStringLiteral("2026-03-02 09:30:00"));
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        ASSERT_EQ(LoadBaseCodes(), 0);
        ASSERT_EQ(LoadWorkerLocations(-1), 0);
        g_strWorkerNo = QStringLiteral("W07");
        g_strComputerName = QStringLiteral("DESK-1");
        g_strLocation = QStringLiteral("QT01");
        setRights({QStringLiteral("4040"), QStringLiteral("4043"), QStringLiteral("4051"), QStringLiteral("4024")});
        g_strCurCertId = QStringLiteral("R01");
        g_strRedrBarcode = QStringLiteral("C-R01");
    }

    void TearDown() override {
        delete fine.data();
        ResetCommandRegistry();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LIB_DB_Disconnect();
        home.reset();
        DatabaseSuite::TearDown();
    }

    // The client gives up waiting for a held row after a second. Set before
    // the window opens: a setting made inside the transaction the window
    // keeps open would go with its rollback, and the wait with it.
    void shortLockWait() {
        ASSERT_FALSE(g_objOraDatabase->InTransaction()) << "set inside a transaction, the bound would not last";
        ASSERT_EQ(LIB_DB_Execute(QStringLiteral("set lock_timeout = '1s'")), 0);
    }

    void setRights(const QStringList& codes) {
        QList<QVariantList> rows;
        for (const QString& c : codes) rows << QVariantList{c};
        g_varUserAuth = MakeSelectResult({QStringLiteral("modu_code")}, rows);
    }

    void setSysPara(const QString& code, const QString& value) {
        sql(QStringLiteral("update sys_comm_para set sys_para_value = '%2' where sys_para_code = '%1'").arg(code, value));
        ASSERT_EQ(LIB_LoadBaseData(), 0);
    }

    // Points offset fines (parameter 50) at the given rate of the credit
    // kind 900002 (negative: points spent per jiao).
    void setCreditRate(int pointsPerJiao) {
        setSysPara(QStringLiteral("50"), QStringLiteral("1"));
        g_varCreditRule = MakeSelectResult(
            {QStringLiteral("credit_code"), QStringLiteral("credit_name"), QStringLiteral("credit_type"),
             QStringLiteral("credit_num"), QStringLiteral("credit_flag")},
            {{QStringLiteral("900002"), QStringLiteral("抵扣"), QStringLiteral("2"), pointsPerJiao, QStringLiteral("1")}});
    }

    // An unsettled fine of the reader on a copy, with its closed loan-history
    // row (histRows of them; 0: none). Dates "yyyy-mm-dd"; the return time
    // is 10:00:00 of ret.
    struct Fine {
        QString prop;
        double amount;
        QString due = QStringLiteral("2026-02-01");
        QString ret = QStringLiteral("2026-02-11");
        QString unit = QStringLiteral("D");
        QString rule = QStringLiteral("R1");
        QString remark = QStringLiteral("10首期天 * 0.10");
        int histRows = 1;
        QString cert = QStringLiteral("R01");
        QString lend = QStringLiteral("2026-01-0209:00:00");
        int excd = 10;
    };
    void addFine(const Fine& f) {
        const QString retStamp = f.unit == QLatin1String("H") ? f.ret : f.ret + QStringLiteral("10:00:00");
        const QString due = f.due;
        sql(QStringLiteral("insert into exceed_fine_lst (prop_no, cert_id, lend_date, ret_date, norm_ret_date, "
                           "fine_amt, debt_deal_flag, rule_no_f, remark, time_unit, location_f) "
                           "select '%1', '%2', '%3', '%4', '%5', %6, '0', '%7', %8, '%9', location from item "
                           "where prop_no = '%1'")
                .arg(f.prop, f.cert, f.lend, retStamp, due, PlainDecimalText(f.amount), f.rule,
                     f.remark.isEmpty() ? QStringLiteral("null") : QStringLiteral("'") + f.remark + QStringLiteral("'"),
                     f.unit));
        for (int i = 0; i < f.histRows; ++i)
            sql(QStringLiteral("insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, rule_no_f) "
                               "values ('%1', '%2', '%3', '%4', %5, '%6')")
                    .arg(f.prop, f.cert, f.lend, retStamp)
                    .arg(f.excd)
                    .arg(f.rule));
    }
    static QString PlainDecimalText(double v) { return QString::number(v, 'f', 2); }

    // The stored debt of the reader.
    void setDebt(const QString& cert, double debt) {
        sql(QStringLiteral("update reader set debt_flag = %2 where cert_id = '%1'").arg(cert).arg(debt));
        g_dblReaderDebt = debt;
    }

    // Loads the window by name as the desk does and prepares it.
    int open() {
        fine = qobject_cast<frmLendFine*>(LoadRegisteredWindow(QStringLiteral("frmLendFine"), nullptr));
        if (!fine) return -99;
        const int r = fine->initShowForm();
        if (r == 0) fine->show();
        return r;
    }

    // The grid's data rows as "col0|prop|...|col10".
    QStringList gridRows() {
        QStringList out;
        for (int r = 1; r <= fine->spdFine->MaxRows(); ++r) out << fine->spdFine->RowTexts(r).join(QLatin1Char('|'));
        return out;
    }

    // Clicks a row as the worker does: the grid turns it over, the window reacts.
    void clickRow(int row) {
        fine->spdFine->SetRowSelected(row, !fine->spdFine->IsRowSelected(row));
        fine->spdFine_Click(1, row);
    }

    std::unique_ptr<TempProgramFolder> home;
    QPointer<frmLendFine> fine;
};
