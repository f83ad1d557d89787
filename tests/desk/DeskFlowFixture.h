#pragma once
// The library the desk's lending and return tests work in: the stacks SK01
// and the pickup desk QT01 of campus 01, the pickup desk QT02 of campus 13,
// one title (I247/1 "活着") with four copies in the stacks, one lending rule
// for everything, readers with valid cards, and the desk opened on its own
// by a worker at QT01 whose rights reach every page.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "DeskWindows.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "MainSettings.h"
#include "MarcRecord.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCaption.h"
#include "basLibCommon.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "frmConsign.h"
#include "gbk.h"
#include "settings.h"
#include "testsupport.h"
#include "units.h"
#include "zvCommandBar.h"

class DeskFlowSuite : public DatabaseSuite {
protected:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(), QString::fromUtf8(
            "insert into location_lst (location, location_name, location_property) values "
            "  ('SK01', '总馆书库', '01'), ('QT01', '总馆取书处', '01'), ('QT02', '东区取书处', '13'),"
            "  ('SK02', '东区书库', '13');"
            "insert into reader_type (redr_type_code, redr_type_name, chk_validity_period, max_lend_qty, max_debt_amt, "
            "                         code_use_flag) values "
            "  ('1', '教师', '0', 10, 5, '1');"
            "insert into circ_rule (rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, "
            "                       keep_book_qty, rele_keep_days, preg_keep_days, unfine_ext_days, fst_fine_days, "
            "                       fst_fine_price, other_fine_price, rule_flag) values "
            "  ('R1', '普通', 'D', 30, 10, 10, 0, 7, 5, 3, 30, 0.1, 0.2, '1'),"
            "  ('R2', '小时', 'H', 4, 10, 10, 0, 7, 5, 1, 2, 0.5, 1, '1');"
            "insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c) values "
            "  (1, 'R1', '*', '*', '*');"));
        storeTitle(QStringLiteral("0000000001"), QStringLiteral("I247/1"), "活着");
        storeTitle(QStringLiteral("0000000002"), QStringLiteral("I247/2"), "围城");
    }

    void SetUp() override {
        DatabaseSuite::SetUp();
        // Every test starts from the same readers and copies and nothing on
        // loan, requested or held.
        sql(QStringLiteral(
            "delete from relegate_lst; delete from relegate_arri_lst; delete from lend_lst; delete from lend_hist;"
            "delete from exceed_fine_lst; delete from preg_lst; delete from preg_arri_lst;"
            "delete from reader_volt_lst; delete from log_detl; delete from wkr_job_qty;"
            "delete from item; delete from reader_cert; delete from reader;"
            "update sys_comm_para set sys_para_value = '0' where sys_para_code in ('4', '9', '23');"
            "update sys_comm_para set sys_para_value = '100' where sys_para_code = '6';"
            "update sys_comm_para set sys_para_value = 'NEXT' where sys_para_code = '22';"
            "update circ_rule set norm_term = case rule_no when 'R1' then 30 else 4 end, limt_lend_qty = 10, "
            "       max_lend_qty = 10, keep_book_qty = 0;"
            "update call_no_lst set lend_grd = '1', circ_type_code = '01';"
            "insert into reader (cert_id, redr_type_code, lend_grd, name, dept, sex, volt_flag, debt_flag, "
            "                    total_lend_qty, year_lend_qty, redr_flag) values "
            "  ('R1', '1', '1', '甲', '文学院', 'M', 0, 0, 12, 2, '1'), ('R2', '1', '1', '乙', '理学院', 'F', 0, 0, 0, 0, '1'),"
            "  ('R3', '1', '1', '丙', '理学院', 'F', 0, 0, 0, 0, '1'), ('R4', '1', '1', '丁', '理学院', 'F', 0, 0, 0, 0, '1');"
            "insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date) "
            "  select 'K' || substr(cert_id, 2), cert_id, '1', '2020-01-01', '2099-12-31', '2020-01-0110:00:00' "
            "    from reader;"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, "
            "                  book_lend_flag, price, in_date) values "
            "  ('P1', '0000000001', 'I247/1', 'B1', 'SK01', 'SK01', '41', '0', '35.00', '2025-05-06'),"
            "  ('P2', '0000000001', 'I247/1', 'B2', 'SK01', 'SK01', '41', '0', '35.00', '2025-05-06'),"
            "  ('P3', '0000000001', 'I247/1', 'B3', 'SK01', 'SK01', '41', '0', '35.00', '2025-05-06'),"
            "  ('P4', '0000000001', 'I247/1', 'B4', 'SK01', 'SK01', '41', '0', '35.00', '2025-05-06'),"
            "  ('P5', '0000000002', 'I247/2', 'B5', 'SK02', 'SK02', '41', '0', '20.00', '2025-05-06');"));
        startWorkstation(dbConnInfo());
    }

    // The client of this test as a desk workstation starts it against a
    // database (the suite's own, or the one of the test that started this
    // process): a program folder of its own, connected, its tables loaded,
    // its worker at QT01.
    void startWorkstation(const QString& connInfo) {
        home = std::make_unique<TempProgramFolder>();
        DeleteSetting(kProgramTitle);
        ResetCommandRegistry();
        RegisterDeskWindows();
        LIB_ReadIniFile();
        ASSERT_EQ(ConnectClient(connInfo), 0) << g_strErrDesc.toStdString();
        SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        ASSERT_EQ(LoadBaseCodes(), 0);
        ASSERT_EQ(BM_InitMarcIndexParams(), 0);
        // The lending and return grids' title and display columns.
        ASSERT_EQ(LoadBookConfig(), 0);
        g_strWorkerNo = QStringLiteral("D001");
        g_strComputerName = QStringLiteral("DESK-1");
        g_strLocation = QStringLiteral("QT01");
        g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {{QStringLiteral("01")}});
        setDeskLocations(QStringLiteral("QT01"), QStringLiteral("QT01"));
        g_intFineLend = 0;
        g_intFineReturn = 0;
        g_intReturnClear = 1;
        GiveRights({QStringLiteral("4026"), QStringLiteral("4027"), QStringLiteral("4028")});
    }

    void TearDown() override {
        delete desk.data();
        ResetCommandRegistry();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetServerClock(QString());
        DeleteSetting(kProgramTitle);
        LIB_DB_Disconnect();
        home.reset();
        DatabaseSuite::TearDown();
    }

    // The lending and return locations of the own campus's locations, as
    // the worker's location table gives them.
    static void setDeskLocations(const QString& lendAt, const QString& returnAt) {
        QList<QVariantList> table;
        for (const char* loca : {"SK01", "QT01"})
            table << QVariantList{QString::fromLatin1(loca), QStringLiteral("x"), QStringLiteral("01"), QString(), lendAt,
                                  returnAt, QString()};
        g_varWorkLocation = MakeSelectResult({"location", "location_name", "location_property", "short_loca_name",
                                              "lend_location", "ret_location", "fine_location"},
                                             table);
    }

    // Lending and return lists that differ between the copies' location SK01
    // and the desk's own location QT01, so that it shows whose list a page
    // reads.
    static void setLocationLists(const QString& stacksLend, const QString& stacksReturn, const QString& deskLend,
                                 const QString& deskReturn) {
        QList<QVariantList> table;
        table << QVariantList{QStringLiteral("SK01"), QStringLiteral("x"), QStringLiteral("01"), QString(), stacksLend,
                              stacksReturn, QString()}
              << QVariantList{QStringLiteral("QT01"), QStringLiteral("x"), QStringLiteral("01"), QString(), deskLend,
                              deskReturn, QString()};
        g_varWorkLocation = MakeSelectResult({"location", "location_name", "location_property", "short_loca_name",
                                              "lend_location", "ret_location", "fine_location"},
                                             table);
    }

    // The record of a title as the catalogue stores it (one chunk).
    static void storeTitle(const QString& marcRecNo, const QString& callNo, const char* title) {
        const QString iso = GbkToString(
            BM_BuildIso2709(QString::fromLatin1("00000nam0 2200000   450 "),
                            {{QStringLiteral("001"), marcRecNo},
                             {QStringLiteral("200"), QStringLiteral("1 ") + QChar(kMarcSubfieldMark) +
                                                         QStringLiteral("a") + QString::fromUtf8(title)}}));
        ExecSql(dbConnInfo(),
                QStringLiteral("insert into marc (marc_rec_no, marc_type, marc_use_flag) values ('%1', 'C', '3');"
                               "insert into marc_data (marc_rec_no, data_serial, marc01) values ('%1', 1, %2);"
                               "insert into call_no_lst (call_no, marc_rec_no) values ('%3', '%1');")
                    .arg(marcRecNo, LIB_SqlQuote(iso), callNo));
    }

    // A system parameter as the desk reads it (the table is loaded again).
    void setSysPara(const QString& code, const QString& value) {
        sql(QStringLiteral("update sys_comm_para set sys_para_value = %2 where sys_para_code = '%1'")
                .arg(code, LIB_SqlQuote(value)));
        ASSERT_EQ(LIB_LoadBaseData(), 0);
    }

    // A loan as the lending procedures leave it (lend flag of the copy set).
    void addLoan(const QString& cert, const QString& prop, const QString& lendDate, const QString& due,
                 const QString& rule = QStringLiteral("R1"), const QString& flag = QStringLiteral("1"),
                 const QString& attachment = QString()) {
        sql(QStringLiteral("insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, asback_times, "
                           "resp_wkr, attachment, rule_no_f, location_f) values ('%1', '%2', '%3', '%4', 0, 0, 'W9', %6, "
                           "'%5', (select location from item where prop_no = '%2'));"
                           "insert into lend_hist (prop_no_f, cert_id_f, lend_date, renew_times, asback_times, resp_wkr, "
                           "rule_no_f) values ('%2', '%1', '%3', 0, 0, 'W9', '%5');"
                           "update item set book_lend_flag = '%7' where prop_no = '%2';")
                .arg(cert, prop, lendDate, due, rule, attachment.isEmpty() ? QStringLiteral("null") : LIB_SqlQuote(attachment),
                     flag));
    }

    // An arrival record of the copy for the reader.
    void addArrival(const QString& cert, const QString& prop, const QString& flag, const QString& keepEnd,
                    const QString& retDate = QString()) {
        sql(QStringLiteral("insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, "
                           "relegate_keep_end_date, relegate_keep_days, relegate_location, relegate_find_location, "
                           "relegate_end_flag, resp_wkr, relegate_ret_date) select '%1', prop_no, call_no, "
                           "'2026-03-0809:00:00', '%4', 7, 'QT01', 'SK01', '%3', 'S001', %5 from item where prop_no = '%2'")
                .arg(cert, prop, flag, keepEnd, retDate.isEmpty() ? QStringLiteral("null") : LIB_SqlQuote(retDate)));
    }

    // A pending request of a title.
    void addRequest(const QString& cert, int no, const QString& location = QStringLiteral("SK01"),
                    const QString& endDate = QStringLiteral("2026-03-20"), const QString& flag = QStringLiteral("0"),
                    const QString& callNo = QStringLiteral("I247/1"), const QString& pickup = QStringLiteral("QT01")) {
        sql(QStringLiteral("insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, "
                           "relegate_keep_days, relegate_end_date, relegate_location, wkr_no, relegate_flag) values "
                           "('%1', '%6', '%3', %2, '2026-02-2010:00:00', 30, '%4', '%7', 'W002', '%5')")
                .arg(cert)
                .arg(no)
                .arg(location, endDate, flag, callNo, pickup));
    }

    frmConsign* openDesk(const char* page) {
        desk = qobject_cast<frmConsign*>(LoadRegisteredWindow(QStringLiteral("frmConsign"), nullptr));
        if (!desk) return nullptr;
        desk->resize(1100, 700);
        desk->show();
        QApplication::processEvents();
        desk->subPressCommand(QString::fromLatin1(page));
        boxes->clear();
        return desk;
    }

    // The lending page with the reader of a card loaded (the arrived-hold
    // list the load may offer is not installed here: its notice is dropped).
    frmConsign* openLending(const QString& card) {
        if (!openDesk("Lend")) return nullptr;
        desk->txtReader->setText(card);
        QTest::keyClick(desk->txtReader, Qt::Key_Return);
        boxes->clear();
        return desk->fraBack[frmConsign::FRA_READER]->isEnabled() ? nullptr : desk.data();
    }

    // The worker scans a barcode into a book box and presses Enter.
    static void scan(QLineEdit* box, const QString& barcode) {
        box->setText(barcode);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // What the box shows for a code (with its argument) or a literal text.
    static QString shown(const QString& message) {
        const QString text = LIB_GetMsgText(message);
        return text == message ? text.mid(1) : text;
    }

    // Answers the next modal window the desk opens.
    static void onModal(std::function<void(QWidget*)> act) {
        QTimer::singleShot(0, [act] {
            if (QWidget* w = QApplication::activeModalWidget()) act(w);
        });
    }

    // Everything a lending or return may write, as another desk sees it.
    QStringList written() {
        QStringList all;
        for (const char* q :
             {"select cert_id, prop_no, lend_date, norm_ret_date, resp_wkr, rule_no_f, attachment from lend_lst order by 2",
              "select prop_no_f, cert_id_f, lend_date, ret_date, excd_days from lend_hist order by 1, 3",
              "select prop_no, book_lend_flag from item order by 1",
              "select cert_id, prop_no, relegate_end_flag, relegate_lend_date, relegate_ret_date, relegate_ret_location "
              "from relegate_arri_lst order by 1, 2, 3",
              "select cert_id, call_no, location, relegate_no, relegate_flag from relegate_lst order by 1, 2",
              "select prop_no, cert_id, fine_amt from exceed_fine_lst order by 1",
              "select cert_id, debt_flag from reader order by 1",
              "select count(*) from log_detl", "select job_type, volume from wkr_job_qty order by 1"})
            all << QStringLiteral("--") << rows(QString::fromLatin1(q));
        return all;
    }

    std::unique_ptr<TempProgramFolder> home;
    QPointer<frmConsign> desk;
};
