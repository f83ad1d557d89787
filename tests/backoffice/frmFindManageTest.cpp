// The arrival management window: the list of copies waiting at a pickup
// desk, the keep days, the cancel of uncollected holds with the penalty of
// system parameter 34, and the hand-over to a reservation, on the real
// server with the server clock fixed.
#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <libpq-fe.h>

#include "BackofficeWindows.h"
#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "basCodeTable.h"
#include "frmFindEdit.h"
#include "frmFindManage.h"
#include "frmMain.h"
#include "settings.h"
#include "testsupport.h"
#include "zvCommandBar.h"

namespace {

const char* const kToday = "2026-12-01";
const char* const kRaceDb = "QUORIN_ARRIVAL_RACE_DB";
const char* const kRaceRole = "QUORIN_ARRIVAL_RACE_ROLE";

// The library every test starts from: the stacks SK01 and two pickup desks
// registered for holds, one branch location (BR01) that is not, four readers
// and ten copies of five titles.
const char* const kLibrary = R"(
insert into location_lst (location, location_name, location_property, rele_flag, rele_trans_flag) values
    ('SK01', '闭架书库', '01', '1', '1'),
    ('QT01', '总馆取书处', '01', '1', '0'),
    ('QT02', '东区取书处', '13', '0', '1'),
    ('JY01', '总馆借书处', '01', '0', '0'),
    ('BR01', '分馆书库', '13', '1', '1');
insert into location_sort (location, oper_type, sequence) values
    ('QT02', '3', 1), ('SK01', '3', 2), ('QT01', '3', 3), ('JY01', '3', 4), ('BR01', '1', 1);
insert into reader (cert_id, name, volt_flag, redr_flag) values
    ('R1', '张晓明', 0, '1'), ('R2', '李华', 0, '1'), ('R3', '王芳', 0, '1'), ('R4', '周敏', 0, '1');
insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_lend_flag) values
    ('P01', 'M1', 'I1/1', 'B01', 'SK01', 'SK01', '0'),
    ('P02', 'M1', 'I1/1', 'B02', 'SK01', 'SK01', '0'),
    ('P03', 'M2', 'I2/2', 'B03', 'SK01', 'SK01', '0'),
    ('P04', 'M2', 'I2/2', 'B04', 'QT02', 'QT02', '0'),
    ('P05', 'M3', 'I3/3', 'B05', 'SK01', 'SK01', '0'),
    ('P06', 'M3', 'I3/3', 'B06', 'BR01', 'BR01', '0'),
    ('P07', 'M4', 'I4/4', 'B07', 'SK01', 'SK01', '0'),
    ('P08', 'M4', 'I4/4', 'B08', 'SK01', 'SK01', '0'),
    ('P09', 'M5', 'I5/5', 'B09', 'SK01', 'SK01', '0'),
    ('P10', 'M5', 'I5/5', 'B10', 'SK01', 'SK01', '0');
)";

// What the tests empty before each case.
const char* const kClean = R"(
delete from relegate_arri_lst; delete from lend_lst; delete from lend_hist; delete from reader_volt_lst;
delete from log_detl; delete from preg_lst; delete from preg_arri_lst; delete from preg_renew;
update item set book_lend_flag = '0'; update reader set volt_flag = 0;
)";

}  // namespace

class ArrivalManagement : public DatabaseSuite {
protected:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(), QString::fromUtf8(kLibrary));
    }

    void SetUp() override {
        DatabaseSuite::SetUp();
        sql(QString::fromUtf8(kClean));
        setPenalty(QStringLiteral("0"));
        ResetCommandRegistry();
        RegisterBackofficeWindows();
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        g_strWorkerNo = QStringLiteral("D001");
        g_strComputerName = QStringLiteral("BACK-1");
        g_strLocation = QStringLiteral("QT01");
        ASSERT_EQ(LoadBaseCodes(), 0);
        SetServerClock(QStringLiteral("%1 10:00:00").arg(QLatin1String(kToday)));
    }

    void TearDown() override {
        delete form.data();
        ResetCommandRegistry();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LIB_DB_Disconnect();
        DatabaseSuite::TearDown();
    }

    // System parameter 34 as stored ("" stores NULL; "missing" deletes it),
    // read by the client as at start.
    void setPenalty(const QString& value) {
        sql("delete from sys_comm_para where sys_para_code = '34'");
        if (value != QLatin1String("missing"))
            sql(QStringLiteral("insert into sys_comm_para (sys_para_code, sys_para_value) values ('34', %1)")
                    .arg(value.isEmpty() ? QStringLiteral("null") : LIB_SqlQuote(value)));
        if (g_objOraDatabase && g_objOraDatabase->IsOpen()) {
            ASSERT_EQ(LIB_LoadBaseData(), 0);
        }
    }

    // A copy lent on hold to a reader and waiting at a pickup desk: the hold
    // loan, its open history row, lend flag '3' and the open arrival record
    // with its keep end date (days after today, negative: before).
    void hold(const QString& prop, const QString& cert, int endInDays, const QString& pickup = QStringLiteral("QT01"),
              const QString& flag = QStringLiteral("2")) {
        sql(QStringLiteral(
                "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, location_f) "
                "select '%2', prop_no, '2026-11-2009:00:00', '2026-12-20', location from item where prop_no = '%1';"
                "insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, rele_flag) "
                "values ('%1', '%2', '2026-11-2009:00:00', null, '1');")
                .arg(prop, cert));
        arrive(prop, cert, endInDays, pickup, flag);
    }
    // The same hold lent through the server's lending procedure (the desk's
    // hand-on form), with everything that lending counts.
    void lendOnHold(const QString& prop, const QString& cert, int endInDays) {
        sql(QStringLiteral("call lt_lendbook('%2', '%1', '2026-12-20', 'R1', '', 'S001')").arg(prop, cert));
        arrive(prop, cert, endInDays, QStringLiteral("QT01"), QStringLiteral("2"));
    }
    // Lend flag '3' and the open arrival record of a copy lent on hold.
    void arrive(const QString& prop, const QString& cert, int endInDays, const QString& pickup, const QString& flag) {
        const QString end = QDate::fromString(QLatin1String(kToday), Qt::ISODate).addDays(endInDays).toString(Qt::ISODate);
        sql(QStringLiteral(
                "update item set book_lend_flag = '3' where prop_no = '%1';"
                "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date, "
                "relegate_keep_end_date, relegate_keep_days, relegate_location, relegate_find_location, "
                "relegate_end_flag, resp_wkr) "
                "select '%2', prop_no, call_no, '2026-11-2009:00:00', '2026-11-2015:30:00', '%3', 5, '%4', location, "
                "'%5', 'S001' from item where prop_no = '%1'")
                .arg(prop, cert, end, pickup, flag));
    }
    // The counts lending adds to: "reader:total/year", "copy:year/total",
    // "title:year/total".
    QStringList counts() {
        return rows("select cert_id || ':' || coalesce(total_lend_qty, 0) || '/' || coalesce(year_lend_qty, 0) "
                    "from reader order by cert_id") +
               rows("select prop_no || ':' || coalesce(year_circ_times, 0) || '/' || coalesce(total_circ_times, 0) "
                    "from item order by prop_no") +
               rows("select call_no || ':' || coalesce(year_circ_times, 0) || '/' || coalesce(total_circ_times, 0) "
                    "from call_no_lst where call_no like 'I_/_' order by call_no");
    }

    frmFindManage* open() {
        form = new frmFindManage;
        form->resize(1000, 600);
        form->show();
        QApplication::processEvents();
        return form;
    }

    // The copy, its loan, its history rows and its arrival record.
    QString state(const QString& prop) {
        return sql(QStringLiteral(
                       "select (select book_lend_flag from item where prop_no = '%1') || '|' || "
                       "(select count(*) from lend_lst where prop_no = '%1') || '|' || "
                       "(select count(*) from lend_hist where prop_no_f = '%1') || '|' || "
                       "coalesce((select string_agg(relegate_end_flag || ',' || coalesce(relegate_lend_date, '') || ','"
                       " || coalesce(relegate_ret_date, '') || ',' || coalesce(relegate_ret_location, ''), ';') "
                       "from relegate_arri_lst where prop_no = '%1'), '')")
                       .arg(prop));
    }
    QStringList violations(const QString& cert) {
        return rows(QStringLiteral("select volt_code, volt_deal_flag, coalesce(prop_no, ''), coalesce(location_f, ''), "
                                   "coalesce(to_char(real_fine_amt, 'FM9990.00'), ''), coalesce(froz_end_date, ''), "
                                   "coalesce(resp_wkr, ''), coalesce(remark, '') from reader_volt_lst "
                                   "where cert_id = '%1' order by volt_deal_flag, prop_no")
                        .arg(cert));
    }
    QStringList operLog() {
        return rows("select log_type, coalesce(marc_rec_no, ''), coalesce(prop_no, ''), coalesce(cert_id, ''), "
                    "coalesce(data1, ''), coalesce(data2, ''), coalesce(data3, '') from log_detl order by log_type, prop_no");
    }
    // The grid row of a copy (0 when not listed).
    int rowOf(const QString& prop) {
        for (int r = 1; r <= form->spdBook->MaxRows(); ++r)
            if (form->spdBook->GetText(frmFindManage::COL_PROP_NO, r) == prop) return r;
        return 0;
    }
    QStringList listed() {
        QStringList out;
        for (int r = 1; r <= form->spdBook->MaxRows(); ++r) out << form->spdBook->GetText(frmFindManage::COL_PROP_NO, r);
        return out;
    }
    void chooseLocation(const QString& name) {
        form->cmbLocation->setCurrentIndex(form->cmbLocation->findText(name));
        form->cmbLocation_Click();
    }
    // Cancels the hold of a copy as the worker does: its row active, "删除".
    int cancel(const QString& prop) {
        const int row = rowOf(prop);
        EXPECT_GT(row, 0) << prop.toStdString();
        form->spdBook->SetActiveCell(1, row);
        return form->intCancelArrival();
    }

    QPointer<frmFindManage> form;
};

TEST_F(ArrivalManagement, OpensFromTheMainWindowBehindItsRight) {
    TempProgramFolder home;
    DeleteSetting(kProgramTitle);
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    frmMain* main = OpenTestMainWindow(1100, 760);

    GiveRights({QStringLiteral("4029")});
    main->subOpenFindManage();
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmFindManage")), nullptr);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("您没有此项操作权限（4032）！"));

    GiveRights({QStringLiteral("4032")});
    main->subOpenFindManage();
    QApplication::processEvents();
    auto* w = qobject_cast<frmFindManage*>(LoadedWindow(QStringLiteral("frmFindManage")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("委托划到管理"));
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    main->subOpenFindManage();
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);
    EXPECT_EQ(boxes->count(), 1);
    main->Form_Unload();
    delete main;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeleteSetting(kProgramTitle);
}

TEST_F(ArrivalManagement, CommandBarCarriesTheLocationListAndTheFourKeys) {
    frmFindManage* w = open();
    zvBar* bar = w->tbFindManage->ActiveBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Name(), QStringLiteral("Standard"));
    EXPECT_EQ(bar->Caption(), QStringLiteral("工具栏"));
    EXPECT_EQ(bar->Keys(), QStringList({"Split1", "Search", "Split2", "Modify", "Delete", "Split3", "DeleteOld", "Split4",
                                        "Email", "Split5"}));
    const QStringList captions = {"修改", "删除", "清空", "邮件"};
    const QStringList keys = {"Modify", "Delete", "DeleteOld", "Email"};
    for (int i = 0; i < keys.size(); ++i) {
        zvCommand* c = w->tbFindManage->Command(keys[i]);
        EXPECT_EQ(c->Caption(), captions[i]);
        EXPECT_EQ(c->TipText(), captions[i]);
        EXPECT_EQ(c->ImageKey(), keys[i]);
    }
    EXPECT_EQ(w->tbFindManage->Command("Search")->Control(), w->imgSearch);
    EXPECT_EQ(w->lblTitle->text(), QStringLiteral("馆藏地："));
    EXPECT_EQ(w->fraBack->title(), QStringLiteral("到书调整"));
    // Hold locations in their order, then every location.
    QStringList items;
    for (int i = 0; i < w->cmbLocation->count(); ++i) items << w->cmbLocation->itemText(i);
    EXPECT_EQ(items, QStringList({"东区取书处", "闭架书库", "总馆取书处", "不限馆藏地"}));
    EXPECT_EQ(w->cmbLocation->currentText(), QStringLiteral("不限馆藏地"));
    EXPECT_FALSE(w->cmbLocation->isEditable());
    // An empty list: every key does nothing.
    EXPECT_EQ(w->spdBook->MaxRows(), 0);
    for (const QString& key : keys) w->tbFindManage->Choose(key);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
}

TEST_F(ArrivalManagement, ListsOpenArrivalsOfHoldLocationsWithExpiredOnesInRed) {
    hold("P01", "R1", -1);                      // expired yesterday
    hold("P03", "R2", 0, "QT02", "1");          // ends today, not yet received
    hold("P04", "R3", 3);                        // copy of QT02
    hold("P06", "R4", -5);                       // BR01 is no hold location
    hold("P07", "R1", -2);
    sql("update relegate_arri_lst set relegate_end_flag = '7' where prop_no = 'P07'");
    frmFindManage* w = open();
    // QT02 first (its sequence), then SK01 by call number.
    EXPECT_EQ(listed(), QStringList({"P04", "P01", "P03"}));
    const int r = rowOf("P01");
    PlatformGrid* g = w->spdBook;
    EXPECT_EQ(g->MaxCols(), 14);
    const QStringList expected = {"I1/1", "P01", "", "R1", "张晓明", "2026-11-20 09:00:00", "2026-11-20 15:30:00", "5",
                                  "2026-11-30", "M1", "SK01", "闭架书库", "QT01", ""};
    for (int col = 1; col <= 14; ++col) EXPECT_EQ(g->GetText(col, r), expected[col - 1]) << col;
    for (int col : {10, 11, 13}) EXPECT_TRUE(g->ColHidden(col)) << col;
    EXPECT_EQ(g->GetText(9, 0), QStringLiteral("保留截止日期"));
    EXPECT_EQ(g->GetText(12, 0), QStringLiteral("馆藏地"));
    for (int col = 1; col <= 14; ++col) EXPECT_EQ(g->CellForeColor(r, col), QColor(255, 0, 0)) << col;
    EXPECT_NE(g->CellForeColor(rowOf("P03"), 1), QColor(255, 0, 0));
    EXPECT_NE(g->CellForeColor(rowOf("P04"), 1), QColor(255, 0, 0));
    // Chosen by the worker, the expired row still reads red on the screen:
    // the selection does not paint over its colour.
    ASSERT_TRUE(WaitExposed(w));
    const QRect cell = g->visualRect(g->model()->index(r - 1, 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(g->SelectedRows(), QList<int>{r});
    QApplication::processEvents();
    const QImage shown = g->viewport()->grab().toImage();
    int reddest = 0;
    for (int x = cell.left(); x < cell.right(); ++x)
        for (int y = cell.top(); y < cell.bottom(); ++y) {
            const QColor c(shown.pixel(x, y));
            reddest = std::max(reddest, c.red() - std::max(c.green(), c.blue()));
        }
    EXPECT_GT(reddest, 120) << "the row's red text";

    chooseLocation(QStringLiteral("东区取书处"));
    EXPECT_EQ(listed(), QStringList({"P04"}));
    chooseLocation(QStringLiteral("总馆取书处"));
    EXPECT_EQ(listed(), QStringList());
    chooseLocation(QStringLiteral("不限馆藏地"));
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(ArrivalManagement, CancelOfAnExpiredHoldRemovesTheLoanAndClosesTheArrival) {
    hold("P01", "R1", -1);
    // An earlier, returned loan of the same copy keeps its history row.
    sql("insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date) values "
        "('P01', 'R1', '2026-01-0109:00:00', '2026-01-1009:00:00')");
    open();
    boxes->answer(1);
    EXPECT_EQ(cancel("P01"), 0);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes().first().text, QStringLiteral("确实要删除选择的记录吗？"));
    EXPECT_EQ(state("P01"), QStringLiteral("0|0|1|7,2026-12-01,2026-12-01,QT01"));
    EXPECT_EQ(operLog(), QStringList({"44008|M1|P01|R1|SK01|I1/1|"}));
    EXPECT_TRUE(violations("R1").isEmpty());
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(ArrivalManagement, CancelDeclinedOrWithoutAnOpenHistoryRow) {
    hold("P01", "R1", -1);
    hold("P02", "R2", -1);
    sql("delete from lend_hist where prop_no_f = 'P02'");
    open();
    boxes->answer(2);
    EXPECT_EQ(cancel("P01"), 0);
    EXPECT_EQ(state("P01"), QStringLiteral("3|1|1|2,,,"));
    boxes->answer(1);
    EXPECT_EQ(cancel("P02"), 0);
    EXPECT_EQ(state("P02"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));
}

// The count;mode;value of parameter 34 against the expired holds one reader
// leaves, cancelled in one bulk cancel.
TEST_F(ArrivalManagement, PenaltyFollowsParameter34) {
    struct Case {
        const char* param;
        int expired;
        QStringList violations;  // code|flag|prop|location|amount|end|worker|remark
        int voltFlag;
    };
    const QString remark = QStringLiteral("因超过委托到书超期限制违章");
    auto pen = [&](const char* flag, const QString& amount, const QString& end) {
        return QStringLiteral("98|%1|||%2|%3|D001|%4").arg(QLatin1String(flag), amount, end, remark);
    };
    const Case cases[] = {
        {"3;1;5", 2, {"98|5|P01|SK01|||D001|", "98|5|P02|SK01|||D001|"}, 0},
        {"3;1;5", 3, {pen("2", "5.00", "")}, 1},
        {"3;0;7", 3, {pen("1", "", "2026-12-08")}, 1},
        {"3;2;30", 3, {pen("7", "", "2026-12-31")}, 0},
        {"1;0;7", 2, {pen("1", "", "2026-12-08"), pen("1", "", "2026-12-08")}, 1},
        {"0;0;7", 3, {}, 0},
        {"", 3, {}, 0},
        {"missing", 3, {}, 0},
        {"3", 3, {pen("7", "", "")}, 1},
        {"2.6;1;abc", 3, {pen("2", "0.00", "")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 with %2 expired").arg(QLatin1String(c.param)).arg(c.expired).toStdString());
        sql(QString::fromUtf8(kClean));
        setPenalty(QString::fromUtf8(c.param));
        const QStringList props = {"P01", "P02", "P03"};
        for (int i = 0; i < c.expired; ++i) hold(props[i], "R1", -1 - i);
        hold("P05", "R1", 2);  // within its keep period: passed over
        delete form.data();
        open();
        boxes->clear();
        boxes->answer(1);
        EXPECT_EQ(form->intClearExpiredArrivals(), 0);
        EXPECT_EQ(boxes->count(), 1) << boxes->lastText().toStdString();
        EXPECT_EQ(violations("R1"), c.violations);
        EXPECT_EQ(sql("select volt_flag from reader where cert_id = 'R1'"), QString::number(c.voltFlag));
        EXPECT_EQ(listed(), QStringList({"P05"}));
        EXPECT_EQ(state("P05"), QStringLiteral("3|1|1|2,,,"));
        EXPECT_EQ(operLog().size(), c.expired);
    }
}

TEST_F(ArrivalManagement, PenaltyCleanUpKeepsTheReadersOtherViolations) {
    setPenalty(QStringLiteral("2;0;7"));
    sql("insert into reader_volt_lst (cert_id, punish_date, volt_code, volt_deal_flag, remark) values "
        "('R1', '2026-10-0110:00:00', '01', '5', '污损'), ('R2', '2026-10-0110:00:00', '98', '5', null)");
    hold("P01", "R1", -1);
    hold("P02", "R1", -3);
    open();
    boxes->answer(1);
    ASSERT_EQ(form->intClearExpiredArrivals(), 0);
    // The other code's row in state '5' is neither counted nor deleted, and
    // the other reader's expiry stays.
    EXPECT_EQ(rows("select volt_code || '|' || volt_deal_flag from reader_volt_lst where cert_id = 'R1' order by 1"),
              QStringList({"01|5", "98|1"}));
    EXPECT_EQ(sql("select count(*) from reader_volt_lst where cert_id = 'R2'"), "1");
}

TEST_F(ArrivalManagement, HoldWithinItsKeepPeriodIsCancelledWithoutPenalty) {
    setPenalty(QStringLiteral("1;0;7"));
    hold("P01", "R1", 0);  // ends today
    hold("P02", "R1", 4);
    open();
    boxes->answer({1, 1});
    // The bulk cancel passes both over.
    EXPECT_EQ(form->intClearExpiredArrivals(), 0);
    EXPECT_EQ(listed(), QStringList({"P01", "P02"}));
    EXPECT_TRUE(operLog().isEmpty());
    EXPECT_EQ(cancel("P01"), 0);
    EXPECT_EQ(state("P01"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));
    EXPECT_TRUE(violations("R1").isEmpty());
    EXPECT_EQ(operLog().size(), 1);
}

TEST_F(ArrivalManagement, BulkCancelTouchesOnlyTheListedRecords) {
    hold("P01", "R1", -1);
    hold("P04", "R2", -2);                        // copy of QT02
    hold("P06", "R3", -4);                        // BR01: never listed
    open();
    chooseLocation(QStringLiteral("闭架书库"));
    boxes->answer(1);
    ASSERT_EQ(form->intClearExpiredArrivals(), 0);
    EXPECT_EQ(state("P01"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));
    EXPECT_EQ(state("P04"), QStringLiteral("3|1|1|2,,,"));
    chooseLocation(QStringLiteral("不限馆藏地"));
    boxes->answer(1);
    ASSERT_EQ(form->intClearExpiredArrivals(), 0);
    EXPECT_EQ(state("P04"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));
    // The unlisted record keeps its loan and stays open.
    EXPECT_EQ(state("P06"), QStringLiteral("3|1|1|2,,,"));
    EXPECT_EQ(operLog(), QStringList({"44008|M1|P01|R1|SK01|I1/1|", "44008|M2|P04|R2|QT02|I2/2|"}));
}

// Lending on hold counted a loan for the reader and a circulation for the
// copy and its title; cancelling the hold before it was collected, singly
// or in the bulk cancel, takes exactly that back. A hold collected after the
// list was loaded is not cancelled and keeps its counts.
TEST_F(ArrivalManagement, CancelTakesBackWhatLendingOnHoldCounted) {
    sql("insert into call_no_lst (call_no, year_circ_times, total_circ_times) values "
        "  ('I1/1', 3, 9), ('I4/4', 1, 4), ('I5/5', 0, 2) "
        "  on conflict (call_no) do update set year_circ_times = excluded.year_circ_times, "
        "  total_circ_times = excluded.total_circ_times;"
        "update reader set total_lend_qty = 12, year_lend_qty = 2;"
        "update item set year_circ_times = 1, total_circ_times = 6");
    const QStringList before = counts();
    lendOnHold("P01", "R1", 2);   // cancelled singly within its keep period
    lendOnHold("P07", "R2", -1);  // expired: the bulk cancel
    lendOnHold("P09", "R3", 2);   // collected before the cancel
    const QStringList lent = counts();
    EXPECT_EQ(lent, (QStringList{"R1:13/3", "R2:13/3", "R3:13/3", "R4:12/2", "P01:2/7", "P02:1/6", "P03:1/6",
                                 "P04:1/6", "P05:1/6", "P06:1/6", "P07:2/7", "P08:1/6", "P09:2/7", "P10:1/6",
                                 "I1/1:4/10", "I4/4:2/5", "I5/5:1/3"}));
    EXPECT_EQ(sql("select string_agg(prop_no_f || ':' || rele_flag, ',' order by prop_no_f) from lend_hist"),
              QStringLiteral("P01:1,P07:1,P09:1"))
        << "each hold loan's history row carries the hold mark";
    open();
    // P09's reader collects it at a desk after the list was loaded.
    sql("update relegate_arri_lst set relegate_end_flag = '3' where prop_no = 'P09';"
        "update item set book_lend_flag = '1' where prop_no = 'P09'");

    boxes->answer(1);
    EXPECT_EQ(cancel("P09"), -1);
    EXPECT_EQ(state("P09"), QStringLiteral("1|1|1|3,,,"));
    boxes->answer(1);
    EXPECT_EQ(cancel("P01"), 0);
    EXPECT_EQ(state("P01"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));
    boxes->answer(1);
    ASSERT_EQ(form->intClearExpiredArrivals(), 0);
    EXPECT_EQ(state("P07"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));

    QStringList expected = before;
    // Only the collected hold's counts stay: its reader's, its copy's, its title's.
    for (const QString& kept : {QStringLiteral("R3:"), QStringLiteral("P09:"), QStringLiteral("I5/5:")})
        for (int i = 0; i < expected.size(); ++i)
            if (expected[i].startsWith(kept)) expected[i] = lent[i];
    EXPECT_EQ(counts(), expected);
}

TEST_F(ArrivalManagement, CancelPassesTheCopyToTheFirstReservation) {
    hold("P01", "R1", -1, "QT01");
    sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, "
        "take_location, preg_flag) values "
        "('R2', 'I1/1', 'SK01', '2026-11-2510:00:00', 7, '2026-12-10', 2, 'QT02', '0'),"
        "('R3', 'I1/1', 'SK01', '2026-11-2410:00:00', 7, '2026-12-10', 3, 'QT01', '0'),"
        "('R4', 'I1/1', 'SK01', '2026-11-0110:00:00', 7, '2026-11-30', 1, 'QT01', '0')");
    open();
    boxes->answer({1, 1});
    ASSERT_EQ(cancel("P01"), 0);
    ASSERT_EQ(boxes->count(), 2);
    EXPECT_EQ(boxes->boxes()[1].text, QStringLiteral("有读者预约该书，是否将该书转为预约到书？"));
    // R4's reservation has ended: R2 (lowest live number) gets the copy; her
    // pickup desk is in another location group, so the copy is carried.
    EXPECT_EQ(rows("select cert_id || '|' || prop_no || '|' || take_location || '|' || take_flag || '|' || "
                   "pregarri_deal_flag || '|' || resp_wkr from preg_arri_lst"),
              QStringList({"R2|P01|QT02|1|0|D001"}));
    EXPECT_EQ(rows("select cert_id || '|' || preg_flag from preg_lst order by cert_id"),
              QStringList({"R2|1", "R3|0", "R4|0"}));
    EXPECT_EQ(sql("select book_lend_flag from item where prop_no = 'P01'"), "2");
    EXPECT_EQ(rows("select oper_date || '|' || oper_time || '|' || prop_no || '|' || call_no || '|' || "
                   "coalesce(m_title, '') || '|' || loca_name || '|' || rele_loca_name || '|' || take_loca_name || '|' || "
                   "cert_id || '|' || name || '|' || wkr_no || '|' || marc_rec_no from preg_renew"),
              QStringList({"2026-12-01|10:00:00|P01|I1/1||闭架书库|总馆取书处|东区取书处|R2|李华|D001|M1"}));
    EXPECT_EQ(operLog(), QStringList({"42015|M1|P01|R2|闭架书库|I1/1|", "44008|M1|P01|R1|SK01|I1/1|"}));
    EXPECT_EQ(sql("select relegate_end_flag from relegate_arri_lst where prop_no = 'P01'"), "7");
}

TEST_F(ArrivalManagement, ReservationHandOverDeclinedOrNotOffered) {
    hold("P01", "R1", -1);
    hold("P03", "R1", -1);
    sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, "
        "take_location, preg_flag) values "
        "('R2', 'I1/1', 'SK01', '2026-11-2510:00:00', 7, '2026-12-10', 1, 'QT01', '0'),"
        "('R3', 'I2/2', 'SK01', '2026-11-2510:00:00', 7, '2026-12-10', 1, 'QT01', '1'),"
        "('R4', 'I2/2', 'SK01', '2026-11-2510:00:00', 7, '2026-11-30', 2, 'QT01', '0')");
    open();
    // No: the cancel alone is committed.
    boxes->answer({1, 2});
    ASSERT_EQ(cancel("P01"), 0);
    EXPECT_EQ(boxes->count(), 2);
    EXPECT_EQ(state("P01"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));
    EXPECT_EQ(sql("select count(*) from preg_arri_lst"), "0");
    EXPECT_EQ(sql("select preg_flag from preg_lst where cert_id = 'R2'"), "0");
    // A served and an ended reservation lead to no question.
    boxes->clear();
    boxes->answer(1);
    ASSERT_EQ(cancel("P03"), 0);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(state("P03"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));
}

// The worker is asked about the reservation before anything of the cancel
// is locked; under the locks the reservations are read again, and a
// reservation served meanwhile leaves the cancel to go alone - the worker
// who asked for the hand-over is told that the copy was not handed over.
TEST_F(ArrivalManagement, TheReservationQuestionWaitsWithNothingOfTheCancelLocked) {
    struct Case {
        const char* name;
        const char* meanwhile;  // another desk, while the question is open
        QStringList handed;     // reservation arrivals afterwards
        QStringList log;
        QStringList told;       // after the two questions
    } cases[] = {
        {"the reservation still waits", "", {"R2|P01"}, {"42015|M1|P01|R2|闭架书库|I1/1|", "44008|M1|P01|R1|SK01|I1/1|"}, {}},
        {"the reservation was served meanwhile", "update preg_lst set preg_flag = '1' where cert_id = 'R2'", {},
         {"44008|M1|P01|R1|SK01|I1/1|"},
         {QStringLiteral("该书的预约已被处理，没有转为预约到书；到书记录已删除。")}},
    };
    for (const Case& c : cases) {
        sql(QString::fromUtf8(kClean));
        sql("delete from preg_lst; delete from preg_arri_lst; delete from preg_renew");
        hold("P01", "R1", -1);
        sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, "
            "take_location, preg_flag) values ('R2', 'I1/1', 'SK01', '2026-11-2510:00:00', 7, '2026-12-10', 1, 'QT01', '0')");
        delete form.data();
        open();
        boxes->clear();
        QStringList seen;
        boxes->setHandler([&](const MsgRecord& m) {
            if (m.text.contains(QStringLiteral("是否将该书转为预约到书"))) {
                for (const char* probe : {"select count(*) from (select 1 from relegate_arri_lst where prop_no = 'P01' "
                                          "for update nowait) x",
                                          "select count(*) from (select 1 from item where prop_no = 'P01' for update nowait) x",
                                          "select count(*) from (select 1 from lend_lst where prop_no = 'P01' for update nowait) x",
                                          "select count(*) from (select 1 from preg_lst for update nowait) x"})
                    seen << ExecSql(dbConnInfo(), QString::fromLatin1(probe), true);
                if (*c.meanwhile) sql(QString::fromUtf8(c.meanwhile));
            }
            return 1;
        });
        EXPECT_EQ(cancel("P01"), 0) << c.name;
        boxes->setHandler(nullptr);
        EXPECT_EQ(seen, (QStringList{"1", "1", "1", "1"})) << c.name;
        EXPECT_EQ(state("P01"), c.handed.isEmpty() ? QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01")
                                                   : QStringLiteral("2|0|0|7,2026-12-01,2026-12-01,QT01"))
            << c.name;
        EXPECT_EQ(rows("select cert_id || '|' || prop_no from preg_arri_lst"), c.handed) << c.name;
        EXPECT_EQ(operLog(), c.log) << c.name;
        EXPECT_EQ(boxes->texts().mid(2), c.told) << c.name;
        EXPECT_FALSE(g_objOraDatabase->InTransaction()) << c.name;
    }
}

// The worker leaves the reservation question open over midnight: the hold
// whose keep period ended that day has expired by the time the cancel
// writes, and the cancel, the penalty and the hand-over's record are dated
// by the server's clock read then, not by the day the question was asked on.
TEST_F(ArrivalManagement, TheDayTurningWhileTheQuestionIsOpenDatesTheCancelByTheNewDay) {
    setPenalty(QStringLiteral("1;0;7"));
    hold("P01", "R1", 0);
    sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, "
        "take_location, preg_flag) values ('R2', 'I1/1', 'SK01', '2026-11-2510:00:00', 7, '2026-12-10', 1, 'QT01', '0')");
    SetServerClock(QStringLiteral("%1 23:59:59").arg(QLatin1String(kToday)));
    open();
    EXPECT_NE(form->spdBook->CellForeColor(rowOf(QStringLiteral("P01")), 1), QColor(255, 0, 0)) << "not expired yet";
    boxes->setHandler([&](const MsgRecord& m) {
        if (m.text.contains(QStringLiteral("是否将该书转为预约到书")))
            SetServerClock(QStringLiteral("2026-12-02 00:00:01"));
        return 1;
    });
    EXPECT_EQ(cancel("P01"), 0);
    boxes->setHandler(nullptr);
    EXPECT_EQ(boxes->count(), 2) << boxes->lastText().toStdString();
    EXPECT_EQ(state("P01"), QStringLiteral("2|0|0|7,2026-12-02,2026-12-02,QT01"));
    EXPECT_EQ(rows("select punish_date || '|' || volt_deal_flag || '|' || froz_end_date from reader_volt_lst "
                   "where cert_id = 'R1'"),
              QStringList{"2026-12-0200:00:02|1|2026-12-09"});
    EXPECT_EQ(rows("select oper_date || '|' || oper_time || '|' || cert_id from preg_renew"),
              QStringList{"2026-12-02|00:00:01|R2"});
}

// A violation is addressed by reader and punish date, so a reader's records
// may not share a second; the server's clock stands still here, as it
// would for records written in one second. Each record of a reader comes a
// second after the reader's latest one, also across cancels, and the bulk
// cancel reads the clock once however many holds it cancels.
TEST_F(ArrivalManagement, AReadersPenaltyRecordsAreASecondApartFromOneClockReading) {
    setPenalty(QStringLiteral("2;0;7"));
    hold("P01", "R1", -3);
    hold("P02", "R1", -2);
    hold("P03", "R1", -1);
    hold("P05", "R2", -1);
    hold("P07", "R3", -1);
    // A record a desk wrote for R3 in the coming seconds.
    sql("insert into reader_volt_lst (cert_id, punish_date, volt_code, volt_deal_flag) "
        "values ('R3', '2026-12-0110:00:30', '01', '0')");
    hold("P04", "R2", -1);
    open();
    chooseLocation(QStringLiteral("闭架书库"));
    ASSERT_EQ(listed(), QStringList({"P01", "P02", "P03", "P05", "P07"}));
    const ServerClockRestorer restore{dbConnInfo()};
    FailServerClockFrom(dbConnInfo(), 1000, ClockFailure::Raise);
    boxes->answer(1);
    ASSERT_EQ(form->intClearExpiredArrivals(), 0);
    // One read for the cancels, one for the list read again.
    EXPECT_EQ(ServerClockReads(dbConnInfo()), 2);
    RestoreServerClock(dbConnInfo());
    // R2's other hold (a copy of the east desk), cancelled singly in the
    // same second: dated after R2's expiry of the bulk cancel.
    chooseLocation(QStringLiteral("东区取书处"));
    boxes->answer(1);
    ASSERT_EQ(cancel("P04"), 0);
    EXPECT_EQ(boxes->count(), 2) << boxes->lastText().toStdString();
    EXPECT_EQ(rows("select cert_id || '|' || punish_date || '|' || volt_code || '|' || volt_deal_flag || '|' || "
                   "coalesce(prop_no, '') || '|' || coalesce(froz_end_date, '') from reader_volt_lst "
                   "order by cert_id, punish_date"),
              QStringList({// R1: the second expiry reaches the count; the third starts again.
                           "R1|2026-12-0110:00:02|98|1||2026-12-08", "R1|2026-12-0110:00:03|98|5|P03|",
                           "R2|2026-12-0110:00:02|98|1||2026-12-08",
                           "R3|2026-12-0110:00:30|01|0||", "R3|2026-12-0110:00:31|98|5|P07|"}));
}

// Anything thrown while a command runs ends that command the way the
// window fails: reported, the window closed, the program and its session
// going on with nothing left open.
TEST_F(ArrivalManagement, ARunTimeFailureInACommandIsReportedAndClosesOnlyTheWindow) {
    hold("P01", "R1", -1);
    sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, "
        "take_location, preg_flag) values ('R2', 'I1/1', 'SK01', '2026-11-2510:00:00', 7, '2026-12-10', 1, 'QT01', '0')");
    for (const char* key : {"Delete", "DeleteOld"}) {
        delete form.data();
        open();
        ASSERT_GT(rowOf(QStringLiteral("P01")), 0);
        form->spdBook->SetActiveCell(1, rowOf(QStringLiteral("P01")));
        boxes->clear();
        bool thrown = false;
        boxes->setHandler([&](const MsgRecord&) -> int {
            if (!thrown) {
                thrown = true;
                throw std::runtime_error("a failure in the middle of the command");
            }
            return 1;
        });
        form->tbFindManage->RaiseCommandClick(form->tbFindManage->Command(QString::fromLatin1(key)));
        boxes->setHandler(nullptr);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(thrown) << key;
        EXPECT_TRUE(form.isNull()) << key << ": the window stays open";
        ASSERT_GE(boxes->count(), 1) << key;
        EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error) << key;
        EXPECT_TRUE(boxes->lastText().contains(QStringLiteral("程序运行出错"))) << boxes->lastText().toStdString();
        EXPECT_FALSE(g_objOraDatabase->InTransaction()) << key;
        EXPECT_EQ(state("P01"), QStringLiteral("3|1|1|2,,,")) << key;
        EXPECT_TRUE(operLog().isEmpty()) << key;
    }
}

// A read that fails once the cancel with its hand-over is committed (the
// list's reload asks the server's clock: it raises, or the session ends on
// it) is told with the cancel: the worker's last word says that the cancel
// and the hand-over were done and what the list does not show, in one
// message however many reads fail after the first, never the bare database
// error. With the penalty on, the penalty stands with them.
TEST_F(ArrivalManagement, AReadFailingAfterTheCancelIsToldWithTheCancelOnce) {
    const QString raised = ClockRaisedText(dbConnInfo());
    ASSERT_FALSE(raised.isEmpty());
    const QString done = QStringLiteral("到书记录已删除，该书已转为预约到书。");
    const QString uncoloured = QStringLiteral("列表已重新读出，但读不到服务器日期，超过保留期的记录没有标为红色");
    struct Case {
        const char* name;
        ClockFailure how;
        const char* penalty;
        // The cancel reads the clock for the day before its questions and
        // again under its locks; every read from this one on fails.
        int failFrom;
        QStringList told;  // after the two questions
        MsgKind kind;      // of the first of them
        QStringList violations;
    } cases[] = {
        {"the clock raises", ClockFailure::Raise, "0", 3,
         {done + uncoloured + QStringLiteral("（") + raised + QStringLiteral("）")}, MsgKind::Error, {}},
        {"the clock raises, the penalty on", ClockFailure::Raise, "1;0;7", 3,
         {done + uncoloured + QStringLiteral("（") + raised + QStringLiteral("）")}, MsgKind::Error,
         {QStringLiteral("98|1||||2026-12-08|D001|因超过委托到书超期限制违章")}},
        {"the session ends", ClockFailure::EndSession, "0", 3,
         {done + uncoloured + QStringLiteral("。网络非正常中断，重新连接数据库？"),
          QStringLiteral("数据库连接成功！") + done + uncoloured + QStringLiteral("。")},
         MsgKind::Question, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetServerClock(QStringLiteral("%1 10:00:00").arg(QLatin1String(kToday)));
        sql(QString::fromUtf8(kClean));
        setPenalty(QString::fromLatin1(c.penalty));
        hold("P01", "R1", -1);
        hold("P05", "R3", -2);
        sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, "
            "take_location, preg_flag) values ('R2', 'I1/1', 'SK01', '2026-11-2510:00:00', 7, '2026-12-10', 1, 'QT01', '0')");
        delete form.data();
        open();
        ASSERT_EQ(form->spdBook->CellForeColor(rowOf(QStringLiteral("P05")), 1), QColor(255, 0, 0));
        boxes->clear();
        boxes->answer({1, 1});
        FailServerClockFrom(dbConnInfo(), c.failFrom, c.how);
        EXPECT_EQ(cancel(QStringLiteral("P01")), 0);
        RestoreServerClock(dbConnInfo());
        // The cancel and the hand-over stand.
        EXPECT_EQ(state("P01"), QStringLiteral("2|0|0|7,2026-12-01,2026-12-01,QT01"));
        EXPECT_EQ(rows("select cert_id || '|' || prop_no from preg_arri_lst"), QStringList{"R2|P01"});
        EXPECT_EQ(boxes->texts().mid(2), c.told);
        ASSERT_GE(boxes->count(), 3);
        EXPECT_EQ(boxes->boxes()[2].kind, c.kind);
        for (const QString& text : boxes->texts()) EXPECT_FALSE(text == raised) << "the bare database error";
        // The list was read again, without its colours.
        EXPECT_EQ(listed(), QStringList{"P05"});
        EXPECT_NE(form->spdBook->CellForeColor(rowOf(QStringLiteral("P05")), 1), QColor(255, 0, 0));
        EXPECT_EQ(violations("R1"), c.violations);
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
    }
}

// One failed read of the server's clock gives one message, wherever it
// falls in the window's work: the list read when the window opens and read
// again for a location. Each read is failed once in turn, the clock raising
// or the session ending; the boxes are counted and nothing is written.
TEST_F(ArrivalManagement, OneFailedClockReadShowsOneMessage) {
    const QString raised = ClockRaisedText(dbConnInfo());
    ASSERT_FALSE(raised.isEmpty());
    const ServerClockRestorer restore{dbConnInfo()};
    hold("P01", "R1", -1);
    hold("P05", "R3", -2);
    struct Step {
        const char* name;
        std::function<void()> run;
    } steps[] = {
        {"opening the window", [&] {
             delete form.data();
             open();
         }},
        {"reading the list again", [&] { form->cmbLocation_Click(); }},
    };
    const QStringList before = rows("select prop_no || '|' || relegate_end_flag from relegate_arri_lst order by 1");
    for (const Step& step : steps) {
        for (ClockFailure how : {ClockFailure::Raise, ClockFailure::EndSession}) {
            int failedRuns = 0;
            for (int k = 1;; ++k) {
                SCOPED_TRACE(testing::Message() << step.name << ", clock read " << k
                                                << (how == ClockFailure::Raise ? " raises" : " ends the session"));
                ASSERT_LE(k, 20);
                SetServerClock(QStringLiteral("%1 10:00:00").arg(QLatin1String(kToday)));
                if (!form) open();
                boxes->clear();
                boxes->answer(kMsgOk);
                FailServerClockFrom(dbConnInfo(), k, how, 1);
                step.run();
                const int reads = ServerClockReads(dbConnInfo());
                RestoreServerClock(dbConnInfo());
                if (reads < k) break;
                ++failedRuns;
                EXPECT_EQ(boxes->texts(), ClockFailureTexts(how, raised));
            }
            EXPECT_GE(failedRuns, 1) << step.name;
        }
    }
    EXPECT_EQ(rows("select prop_no || '|' || relegate_end_flag from relegate_arri_lst order by 1"), before);
}

TEST_F(ArrivalManagement, SameGroupPickupLeavesTheTakeFlag) {
    hold("P01", "R1", -1);
    sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, "
        "take_location, preg_flag) values ('R2', 'I1/1', 'SK01', '2026-11-2510:00:00', 7, '2026-12-10', 1, 'QT01', '0')");
    open();
    boxes->answer({1, 1});
    ASSERT_EQ(cancel("P01"), 0);
    EXPECT_EQ(sql("select take_flag from preg_arri_lst"), "0");
}

TEST_F(ArrivalManagement, LockedReservationsUndoTheCancelAndWaitForTheOtherDesk) {
    hold("P01", "R1", -1);
    sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, "
        "take_location, preg_flag) values ('R2', 'I1/1', 'SK01', '2026-11-2510:00:00', 7, '2026-12-10', 1, 'QT01', '0')");
    // Another desk holds the reservation rows.
    PGconn* other = PQconnectdb(dbConnInfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    PQclear(PQexec(other, "begin"));
    PGresult* locked = PQexec(other, "select * from preg_lst for update");
    ASSERT_EQ(PQresultStatus(locked), PGRES_TUPLES_OK);
    PQclear(locked);
    open();
    bool released = false;
    boxes->setHandler([&](const MsgRecord& m) {
        // The other desk lets go once the worker has read the message; the
        // wait then ends.
        if (m.text.contains(QStringLiteral("锁定"))) {
            PQclear(PQexec(other, "commit"));
            released = true;
        }
        return 1;
    });
    sql("update reader set total_lend_qty = 4, year_lend_qty = 1");
    const QStringList countsBefore = counts();
    EXPECT_EQ(cancel("P01"), -1);
    EXPECT_TRUE(released);
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("该记录已经被锁定!"));
    // Nothing of the cancel stays, the counts it took back neither, and the
    // wait left no lock behind.
    EXPECT_EQ(state("P01"), QStringLiteral("3|1|1|2,,,"));
    EXPECT_EQ(counts(), countsBefore);
    EXPECT_TRUE(operLog().isEmpty());
    EXPECT_FALSE(g_objOraDatabase->InTransaction());
    PQfinish(other);
    boxes->setHandler(nullptr);
    boxes->answer({1, 2});
    EXPECT_EQ(cancel("P01"), 0);
    EXPECT_EQ(state("P01"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));
}

// The list is read; then another workstation changes keep ends (the keep
// days of one hold lengthened, as the pickup desk's reception restarting the
// keep period would; another's shortened) before the worker presses "清空"
// or "删除" with the penalty on (one expiry makes a 5.00 fine). The keep end
// as stored, read under the record's lock, decides: the bulk cancel passes
// over the hold kept longer (its loan, copy and record untouched; listed
// again with its new keep end) and cancels and fines the others now ended;
// the single cancel of the hold kept longer fines nothing, and the one
// shortened to an end before today is fined.
TEST_F(ArrivalManagement, TheKeepEndAsStoredUnderTheLockDecidesTheCancelAndItsPenalty) {
    const QString fined = QStringLiteral("98|2|||5.00||D001|因超过委托到书超期限制违章");
    const QString cancelled = QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01");
    const QString untouched = QStringLiteral("3|1|1|2,,,");
    struct Case {
        const char* name;
        const char* key;   // the command pressed
        const char* prop;  // the row chosen for "删除"
        QStringList states;  // of P01 (kept longer), P03 (shortened), P05 (expired as listed)
        QStringList violations;  // of R1, R2, R3: "" none, else the fine
        QStringList listed;      // afterwards: prop|keep days|keep end
    } cases[] = {
        {"清空", "DeleteOld", "", {untouched, cancelled, cancelled}, {"", fined, fined},
         {"P01|20|2026-12-10"}},
        {"删除 of the hold kept longer", "Delete", "P01", {cancelled, untouched, untouched}, {"", "", ""},
         {"P03|5|2026-11-28", "P05|5|2026-11-29"}},
        {"删除 of the hold shortened", "Delete", "P03", {untouched, cancelled, untouched}, {"", "", fined},
         {"P01|20|2026-12-10", "P05|5|2026-11-29"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql(QString::fromUtf8(kClean));
        setPenalty(QStringLiteral("1;1;5"));
        hold("P01", "R1", -1);  // ends 2026-11-30
        hold("P03", "R3", 3);   // ends 2026-12-04
        hold("P05", "R2", -2);  // ends 2026-11-29
        delete form.data();
        open();
        ASSERT_EQ(listed(), QStringList({"P01", "P03", "P05"}));
        EXPECT_EQ(form->spdBook->CellForeColor(rowOf(QStringLiteral("P01")), 1), QColor(255, 0, 0));
        EXPECT_NE(form->spdBook->CellForeColor(rowOf(QStringLiteral("P03")), 1), QColor(255, 0, 0));
        // Another workstation, on a session of its own.
        sql("update relegate_arri_lst set relegate_keep_days = 20, relegate_keep_end_date = '2026-12-10' "
            "where prop_no = 'P01';"
            "update relegate_arri_lst set relegate_keep_end_date = '2026-11-28' where prop_no = 'P03'");
        ASSERT_TRUE(WaitExposed(form));
        if (*c.prop) {
            // The worker clicks the hold's row, still showing what was read.
            PlatformGrid* g = form->spdBook;
            const int r = rowOf(QString::fromLatin1(c.prop));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(r - 1, 1)).center());
            ASSERT_EQ(g->Row(), r);
        }
        boxes->clear();
        boxes->answer(1);
        QToolButton* button = form->tbFindManage->ButtonOf(QString::fromLatin1(c.key));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("确实要删除选择的记录吗？")});
        EXPECT_EQ((QStringList{state("P01"), state("P03"), state("P05")}), c.states);
        QStringList fines;
        for (const char* cert : {"R1", "R2", "R3"}) fines << violations(QString::fromLatin1(cert)).join(QLatin1Char(';'));
        EXPECT_EQ(fines, c.violations);
        QStringList shown;
        for (int r = 1; r <= form->spdBook->MaxRows(); ++r)
            shown << QStringList{form->spdBook->GetText(frmFindManage::COL_PROP_NO, r),
                                 form->spdBook->GetText(frmFindManage::COL_KEEP_DAYS, r),
                                 form->spdBook->GetText(frmFindManage::COL_KEEP_END, r)}
                         .join(QLatin1Char('|'));
        EXPECT_EQ(shown, c.listed);
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
    }
}

// The other workstation's change is still being written (its transaction
// open, the record locked) as the worker presses "清空": the bulk cancel
// waits for the record and judges the keep end that workstation then
// commits, not the one stored before it; the hold kept longer is passed
// over and nobody is fined for it.
TEST_F(ArrivalManagement, TheBulkCancelWaitsForAKeepEndBeingChangedAndJudgesTheNewOne) {
    setPenalty(QStringLiteral("1;1;5"));
    hold("P01", "R1", -1);
    hold("P05", "R2", -2);
    open();
    ASSERT_EQ(listed(), QStringList({"P01", "P05"}));
    PGconn* other = PQconnectdb(dbConnInfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    auto run = [other](const char* q) {
        PGresult* r = PQexec(other, q);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    };
    ASSERT_TRUE(run("begin"));
    ASSERT_TRUE(run("update relegate_arri_lst set relegate_keep_days = 20, relegate_keep_end_date = '2026-12-10' "
                    "where prop_no = 'P01'"));
    // It commits as soon as the client waits for the record, and not before.
    const QByteArray commitWhenWaited =
        QStringLiteral("do $$ begin for i in 1..30000 loop "
                       "exit when exists (select 1 from pg_locks where pid = %1 and not granted); "
                       "perform pg_sleep(0.01); end loop; end $$; commit")
            .arg(g_objOraDatabase->BackendPid())
            .toUtf8();
    ASSERT_EQ(PQsendQuery(other, commitWhenWaited.constData()), 1);
    boxes->answer(1);
    QTest::mouseClick(form->tbFindManage->ButtonOf(QStringLiteral("DeleteOld")), Qt::LeftButton);
    bool committed = true;
    while (PGresult* r = PQgetResult(other)) {
        committed = committed && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    PQfinish(other);
    EXPECT_TRUE(committed);
    EXPECT_EQ(boxes->count(), 1) << boxes->lastText().toStdString();
    EXPECT_EQ(state("P01"), QStringLiteral("3|1|1|2,,,"));
    EXPECT_TRUE(violations("R1").isEmpty());
    EXPECT_EQ(state("P05"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));
    EXPECT_EQ(violations("R2"), QStringList{QStringLiteral("98|2|||5.00||D001|因超过委托到书超期限制违章")});
    EXPECT_EQ(listed(), QStringList{"P01"});
    EXPECT_EQ(form->spdBook->GetText(frmFindManage::COL_KEEP_END, 1), QStringLiteral("2026-12-10"));
}

TEST_F(ArrivalManagement, ArrivalClosedElsewhereStopsTheCancel) {
    hold("P01", "R1", -1);
    open();
    // The reader collected the copy at a desk after the list was loaded.
    sql("update relegate_arri_lst set relegate_end_flag = '3' where prop_no = 'P01';"
        "update item set book_lend_flag = '1' where prop_no = 'P01'");
    boxes->answer(1);
    EXPECT_EQ(cancel("P01"), -1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("该到书记录已被处理（取走或删除），没有删除。"));
    EXPECT_EQ(state("P01"), QStringLiteral("1|1|1|3,,,"));
    EXPECT_TRUE(operLog().isEmpty());
    EXPECT_TRUE(listed().isEmpty());
}

// The penalty is written with its cancel, all or nothing: a refusal at its
// last write (the reader's violation flag, after the expiry and the penalty
// were recorded) undoes the cancel too, singly or in the bulk cancel, and is
// reported; the hold is still there to be cancelled again.
TEST_F(ArrivalManagement, AFailedPenaltyUndoesItsCancel) {
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "bulk cancel" : "single cancel");
        sql(QString::fromUtf8(kClean));
        setPenalty(QStringLiteral("1;0;7"));
        hold("P01", "R1", -1);
        hold("P05", "R2", -2);
        sql("update reader set total_lend_qty = 4, year_lend_qty = 1");
        const QStringList countsBefore = counts();
        sql("create function arrival_test_refuse() returns trigger language plpgsql as "
            "$$ begin if new.cert_id = 'R2' then raise exception 'reader locked for the test'; end if; "
            "return new; end $$;"
            "create trigger arrival_test_refuse before update of volt_flag on reader for each row "
            "execute function arrival_test_refuse()");
        delete form.data();
        open();
        boxes->clear();
        boxes->answer(1);
        EXPECT_EQ(bulk ? form->intClearExpiredArrivals() : cancel("P05"), -1);
        sql("drop trigger arrival_test_refuse on reader; drop function arrival_test_refuse()");
        ASSERT_EQ(boxes->count(), 2);
        EXPECT_EQ(boxes->boxes()[1].kind, MsgKind::Error);
        EXPECT_EQ(boxes->lastText(), QStringLiteral("数据库操作出错！"));
        EXPECT_TRUE(rows("select cert_id from reader_volt_lst").isEmpty());
        EXPECT_EQ(sql("select string_agg(volt_flag::text, ',' order by cert_id) from reader"), "0,0,0,0");
        EXPECT_EQ(state("P01"), QStringLiteral("3|1|1|2,,,"));
        EXPECT_EQ(state("P05"), QStringLiteral("3|1|1|2,,,"));
        EXPECT_EQ(counts(), countsBefore);
        EXPECT_TRUE(operLog().isEmpty());
        EXPECT_FALSE(g_objOraDatabase->InTransaction());
        EXPECT_EQ(listed(), QStringList({"P01", "P05"}));
        boxes->answer(1);
        EXPECT_EQ(bulk ? form->intClearExpiredArrivals() : cancel("P05"), 0);
        EXPECT_EQ(state("P05"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));
        EXPECT_EQ(violations("R2"), QStringList{QStringLiteral("98|1||||2026-12-08|D001|因超过委托到书超期限制违章")});
    }
}

// Each read of the server's clock in a cancel of an expired hold with the
// penalty on is made to fail in turn, the clock raising or the session
// ending. A read before the commit, the one the penalty's records are dated
// by included, leaves nothing of the cancel and tells the worker; the cancel
// done again records the expiry and the penalty with it. A read after the
// commit (the list's) leaves the cancel and its penalty, told with the
// cancel.
TEST_F(ArrivalManagement, AClockFailingBeforeTheCommitUndoesTheCancelWithItsPenalty) {
    const QString raised = ClockRaisedText(dbConnInfo());
    ASSERT_FALSE(raised.isEmpty());
    const ServerClockRestorer restore{dbConnInfo()};
    // R1 has one expiry on record; with a count of 2 this cancel's expiry
    // turns both into a week's suspension.
    setPenalty(QStringLiteral("2;0;7"));
    const QStringList earlier = {QStringLiteral("98|5|P09|SK01|||D001|")};
    const QStringList penalised = {QStringLiteral("98|1||||2026-12-08|D001|因超过委托到书超期限制违章")};
    struct Run {
        const char* name;
        bool bulk;
        const char* done;
        int penaltyRead;  // the read the penalty's records are dated by
        int reads;        // with none failing
    } runs[] = {
        // The day before the reservation question, the reading under the
        // cancel's locks (the penalty's), the list read again.
        {"single cancel", false, "到书记录已删除", 2, 3},
        // One reading for the run, the list read again.
        {"bulk cancel", true, "超过保留期的到书记录已删除", 1, 2},
    };
    for (const Run& run : runs) {
        for (ClockFailure how : {ClockFailure::Raise, ClockFailure::EndSession}) {
            for (int k = 1;; ++k) {
                SCOPED_TRACE(testing::Message() << run.name << ", clock read " << k
                                                << (how == ClockFailure::Raise ? " raises" : " ends the session"));
                ASSERT_LE(k, 10);
                // A session begun again after the last run has the server's
                // own clock.
                SetServerClock(QStringLiteral("%1 10:00:00").arg(QLatin1String(kToday)));
                sql(QString::fromUtf8(kClean));
                sql("insert into reader_volt_lst (cert_id, punish_date, volt_code, prop_no, location_f, volt_deal_flag, "
                    "resp_wkr) values ('R1', '2026-11-2509:00:00', '98', 'P09', 'SK01', '5', 'D001')");
                hold("P01", "R1", -1);
                sql("update reader set total_lend_qty = 4, year_lend_qty = 1");
                const QStringList countsBefore = counts();
                delete form.data();
                open();
                boxes->clear();
                boxes->answer(1);
                FailServerClockFrom(dbConnInfo(), k, how, 1);
                const int rc = run.bulk ? form->intClearExpiredArrivals() : cancel("P01");
                const int reads = ServerClockReads(dbConnInfo());
                RestoreServerClock(dbConnInfo());
                if (reads < k) {
                    EXPECT_EQ(k, run.reads + 1) << "reads of a cancel with nothing failing";
                    EXPECT_EQ(rc, 0);
                    EXPECT_EQ(boxes->count(), 1) << boxes->lastText().toStdString();
                    EXPECT_EQ(violations("R1"), penalised);
                    break;
                }
                const QStringList told = boxes->texts().mid(1);
                if (k == run.penaltyRead) {
                    EXPECT_EQ(rc, -1) << "the penalty's reading failed";
                }
                if (rc == -1) {
                    EXPECT_EQ(told, ClockFailureTexts(how, raised));
                    EXPECT_EQ(state("P01"), QStringLiteral("3|1|1|2,,,"));
                    EXPECT_EQ(violations("R1"), earlier);
                    EXPECT_EQ(counts(), countsBefore);
                    EXPECT_TRUE(operLog().isEmpty());
                    EXPECT_FALSE(g_objOraDatabase->InTransaction());
                    // Done again, with the clock working.
                    SetServerClock(QStringLiteral("%1 10:00:00").arg(QLatin1String(kToday)));
                    boxes->clear();
                    boxes->answer(1);
                    EXPECT_EQ(run.bulk ? form->intClearExpiredArrivals() : cancel("P01"), 0);
                    EXPECT_EQ(boxes->count(), 1) << boxes->lastText().toStdString();
                } else {
                    EXPECT_EQ(rc, 0);
                    ASSERT_FALSE(told.isEmpty());
                    for (const QString& text : told)
                        EXPECT_TRUE(text.contains(QString::fromUtf8(run.done))) << text.toStdString();
                }
                // Either way the cancel now stands with its penalty.
                EXPECT_EQ(state("P01"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01"));
                EXPECT_EQ(violations("R1"), penalised);
                EXPECT_EQ(sql("select volt_flag from reader where cert_id = 'R1'"), "1");
                EXPECT_EQ(operLog(), QStringList({"44008|M1|P01|R1|SK01|I1/1|"}));
            }
        }
    }
}

TEST_F(ArrivalManagement, KeepDaysChangeThroughTheDialog) {
    hold("P01", "R1", -1);
    open();
    const int row = rowOf("P01");
    // The dialog as the worker fills it: returns what it showed first.
    auto runDialog = [&](std::function<void(frmFindEdit*)> act) {
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmFindEdit*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no keep-days dialog";
                return;
            }
            shown << d->windowTitle() << d->lblBeginDate->text() << d->lblOldKeepDay->text()
                  << d->txtNewKeepDay->text() << d->lblEndDate->text();
            act(d);
        });
        emit form->spdBook->CellDoubleClicked(row, 2);
        return shown;
    };
    // Cancel: nothing changes, nothing is logged.
    EXPECT_EQ(runDialog([](frmFindEdit* d) { d->cmdCancel->click(); }),
              QStringList({"修改", "2026-11-20", "5", "5", "2026-11-30"}));
    EXPECT_EQ(sql("select relegate_keep_days || '|' || relegate_keep_end_date from relegate_arri_lst"), "5|2026-11-30");
    EXPECT_TRUE(operLog().isEmpty());
    // Ten days: the end date follows, log 44007, the row no longer red.
    runDialog([](frmFindEdit* d) {
        d->txtNewKeepDay->setText("15");
        EXPECT_EQ(d->lblEndDate->text(), QStringLiteral("2026-12-05"));
        d->cmdOK->click();
    });
    EXPECT_EQ(sql("select relegate_keep_days || '|' || relegate_keep_end_date from relegate_arri_lst"), "15|2026-12-05");
    EXPECT_EQ(operLog(), QStringList({"44007|M1|P01|R1|SK01|I1/1|"}));
    EXPECT_EQ(form->spdBook->GetText(frmFindManage::COL_KEEP_END, rowOf("P01")), QStringLiteral("2026-12-05"));
    EXPECT_NE(form->spdBook->CellForeColor(rowOf("P01"), 1), QColor(255, 0, 0));
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(ArrivalManagement, KeepDaysDialogRefusesWhatIsNotAWholeNumberInRange) {
    hold("P01", "R1", 3);
    open();
    form->m_strBeginDate = QStringLiteral("2026-11-20 09:00:00");
    form->m_strKeepDay = QStringLiteral("5");
    form->m_strEndDate = QStringLiteral("2026-11-25");
    frmFindEdit d(form);
    EXPECT_FALSE(g_blnOk);
    for (const char* bad : {"abc", "5x", "-3", "1000", "99999999999999999999", "2.5"}) {
        SCOPED_TRACE(bad);
        boxes->clear();
        d.txtNewKeepDay->setText(QString::fromUtf8(bad));
        d.cmdOK->click();
        EXPECT_EQ(boxes->count(), 1);
        EXPECT_EQ(boxes->lastText(), QStringLiteral("保留天数必须是0至999之间的整数。"));
        EXPECT_FALSE(g_blnOk);
        EXPECT_EQ(form->m_strKeepDay, QStringLiteral("5"));
    }
    // Emptied: the old keep days come back and the dialog stays.
    boxes->clear();
    d.txtNewKeepDay->setText(QString());
    d.cmdOK->click();
    EXPECT_EQ(d.txtNewKeepDay->text(), QStringLiteral("5"));
    EXPECT_FALSE(g_blnOk);
    EXPECT_EQ(boxes->count(), 0);
    d.txtNewKeepDay->setText(QStringLiteral("0"));
    d.cmdOK->click();
    EXPECT_TRUE(g_blnOk);
    EXPECT_EQ(form->m_strKeepDay, QStringLiteral("0"));
    EXPECT_EQ(form->m_strEndDate, QStringLiteral("2026-11-20"));
}

TEST(ArrivalKeepEndDate, CountsTheLeadingNumberOfDays) {
    struct Case {
        const char* begin;
        const char* days;
        const char* end;
    };
    for (const Case c : {Case{"2026-11-20", "10", "2026-11-30"}, Case{"2026-11-2009:00:00", "3abc", "2026-11-23"},
                         Case{"2026-11-20", "abc", "2026-11-20"}, Case{"2026-11-20", "-5", "2026-11-15"},
                         Case{"2026-11-20", "", "2026-11-20"}, Case{"2026-12-31", "1", "2027-01-01"},
                         Case{"2026-11-20", "1e300", "2126-10-27"}, Case{"not a date", "3", ""}}) {
        EXPECT_EQ(frmFindEdit::strKeepEndDate(QString::fromUtf8(c.begin), QString::fromUtf8(c.days)),
                  QString::fromUtf8(c.end))
            << c.begin << " + " << c.days;
    }
}

TEST_F(ArrivalManagement, KeepDaysOfARecordClosedElsewhereAreNotLogged) {
    hold("P01", "R1", 3);
    open();
    sql("update relegate_arri_lst set relegate_end_flag = '3'");
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<frmFindEdit*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->txtNewKeepDay->setText("9");
        d->cmdOK->click();
    });
    EXPECT_EQ(form->intModifyKeepDays(rowOf("P01")), -1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("该到书记录已被处理（取走或删除），保留天数没有修改。"));
    EXPECT_EQ(sql("select relegate_keep_days from relegate_arri_lst"), "5");
    EXPECT_TRUE(operLog().isEmpty());
}

namespace {
// A stand-in for the arrival-notice dialog: it keeps what it was handed.
class MailStandIn : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString m_strLocation MEMBER m_strLocation)
public:
    QString m_strLocation;
    static QString s_last;

protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        s_last = m_strLocation;
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};
QString MailStandIn::s_last;
}  // namespace

TEST_F(ArrivalManagement, EmailKeyOpensTheNoticeDialogWithTheLocation) {
    hold("P01", "R1", 3);
    hold("P04", "R2", 3);
    open();
    // Without the dialog registered the key says so.
    UnregisterWindow(QStringLiteral("frmEmail"));
    form->tbFindManage->Choose(QStringLiteral("Email"));
    EXPECT_EQ(boxes->lastText(), kMsgNotAvailable.mid(1));
    RegisterWindow(QStringLiteral("frmEmail"), [](QWidget*) -> QWidget* { return new MailStandIn; });
    form->tbFindManage->Choose(QStringLiteral("Email"));
    EXPECT_EQ(MailStandIn::s_last, QStringLiteral("ALL"));
    chooseLocation(QStringLiteral("东区取书处"));
    form->tbFindManage->Choose(QStringLiteral("Email"));
    EXPECT_EQ(MailStandIn::s_last, QStringLiteral("QT02"));
}

// ---- A cancel racing a collection at the desk, or the keep days changed at
// another workstation

// One side of the race, as a process of its own with its own session: the
// back office's cancel of P01's hold through the window ("cancel"), the
// desk's collection of the same copy ("collect": the arrival record closed
// as collected and the hold loan kept as the reader's loan), the bulk cancel
// 清除超期 of the list as the window loaded it ("clear"), or another
// workstation's keep days of P01 set to 20 through the keep-days dialog
// ("keepdays": the dialog open when it says it is ready). Each says
// "ready", waits for the release on its standard input, acts and prints
// what it saw.
TEST(ArrivalRaceSide, DISABLED_OneSide) {
    const QString db = qEnvironmentVariable(kRaceDb);
    if (db.isEmpty()) GTEST_SKIP() << "run by ArrivalManagement.CancelRacingACollectionNeverDeletesTheCollectedLoan";
    MessageResponder boxes;
    ASSERT_EQ(ConnectClient(db), 0) << g_strErrDesc.toStdString();
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    ASSERT_EQ(LoadBaseCodes(), 0);
    g_strWorkerNo = QStringLiteral("D001");
    g_strLocation = QStringLiteral("QT01");
    SetServerClock(QStringLiteral("%1 10:00:00").arg(QLatin1String(kToday)));
    const QString role = qEnvironmentVariable(kRaceRole);
    const bool cancelSide = role == QLatin1String("cancel");
    auto waitForRelease = [] {
        std::printf("RACE ready\n");
        std::fflush(stdout);
        std::string release;
        std::getline(std::cin, release);
    };
    std::unique_ptr<frmFindManage> w;
    if (role != QLatin1String("collect")) {
        w = std::make_unique<frmFindManage>();
        w->spdBook->SetActiveCell(1, 1);
        boxes.answer(1);
    }
    int result = 0;
    if (role == QLatin1String("keepdays")) {
        // Ready with the dialog open, as a worker who has not yet pressed
        // its OK; released, the worker types 20 days and confirms.
        int row = 0;
        for (int r = 1; r <= w->spdBook->MaxRows(); ++r)
            if (w->spdBook->GetText(frmFindManage::COL_PROP_NO, r) == QLatin1String("P01")) row = r;
        QTimer::singleShot(0, [&waitForRelease] {
            auto* d = qobject_cast<frmFindEdit*>(QApplication::activeModalWidget());
            if (!d) {
                std::printf("RACE no dialog\n");
                return;
            }
            waitForRelease();
            d->txtNewKeepDay->setText(QStringLiteral("20"));
            d->cmdOK->click();
        });
        result = w->intModifyKeepDays(row);
    } else if (role == QLatin1String("clear")) {
        waitForRelease();
        result = w->intClearExpiredArrivals();
    } else if (cancelSide) {
        waitForRelease();
        result = w->intCancelArrival();
    } else {
        waitForRelease();
        LIB_DB_BeginTrans();
        result = LIB_DB_Execute("update relegate_arri_lst set relegate_end_flag = '3', relegate_lend_date = '2026-12-01' "
                                "where prop_no = 'P01' and cert_id = 'R1' and relegate_end_flag < '3'");
        const qint64 collected = LIB_DB_RowsAffected();
        if (result == 0 && collected == 1)
            result = LIB_DB_Execute("update item set book_lend_flag = '1' where prop_no = 'P01'");
        if (result == 0 && collected == 1)
            result = LIB_DB_Execute("update lend_lst set norm_ret_date = '2026-12-31' where prop_no = 'P01'");
        if (result == 0) result = LIB_DB_CommitTrans();
        if (collected == 0) result = 1;
    }
    std::printf("RACE result %d|%s\n", result, boxes.texts().join(QLatin1Char(';')).toUtf8().constData());
    std::fflush(stdout);
    w.reset();
    LIB_DB_Disconnect();
}

namespace {

using RaceSides = std::vector<std::unique_ptr<QProcess>>;

// One side per role, each a client process of its own on the test's
// database, started and waited for until it says it is ready; false (the
// failure added) when one never does.
bool StartRaceSides(const QString& db, const QStringList& roles, RaceSides& sides) {
    sides.clear();
    for (const QString& role : roles) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRaceDb, db);
        env.insert(kRaceRole, role);
        sides.push_back(std::make_unique<QProcess>());
        sides.back()->setProcessEnvironment(env);
        sides.back()->start(QCoreApplication::applicationFilePath(),
                            {"--gtest_also_run_disabled_tests", "--gtest_filter=ArrivalRaceSide.DISABLED_OneSide"});
    }
    for (auto& p : sides) {
        QByteArray out;
        if (!WaitForOutput(*p, "RACE ready", &out)) {
            ADD_FAILURE() << "a side was never ready: " << out.toStdString() << p->readAllStandardError().toStdString();
            return false;
        }
    }
    return true;
}

// Releases the sides together: each is told before any is waited for.
void ReleaseRaceSides(const QList<QProcess*>& sides) {
    for (QProcess* p : sides) p->write("go\n");
    for (QProcess* p : sides) p->waitForBytesWritten(LongWaitMs());
}

// What each side printed as its result ("<result>|<messages>"), once ended.
QStringList RaceResults(RaceSides& sides) {
    QStringList said;
    for (auto& p : sides) {
        EXPECT_TRUE(WaitFinished(*p));
        const QByteArray out = p->readAllStandardOutput();
        const int at = static_cast<int>(out.indexOf("RACE result "));
        EXPECT_GE(at, 0) << out.toStdString() << p->readAllStandardError().toStdString();
        said << QString::fromUtf8(out.mid(at + 12, out.indexOf('\n', at) - at - 12));
    }
    return said;
}

}  // namespace

TEST_F(ArrivalManagement, CancelRacingACollectionNeverDeletesTheCollectedLoan) {
    int collectedRounds = 0;
    int cancelledRounds = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        sql(QString::fromUtf8(kClean));
        hold("P01", "R1", -1);
        RaceSides sides;
        ASSERT_TRUE(StartRaceSides(dbConnInfo(), {"cancel", "collect"}, sides));
        ReleaseRaceSides({sides[0].get(), sides[1].get()});
        const QStringList said = RaceResults(sides);
        const QString after = state("P01");
        if (after.startsWith(QLatin1String("1|"))) {
            // Collected: the loan is the reader's and stays.
            EXPECT_EQ(after, QStringLiteral("1|1|1|3,2026-12-01,,")) << said.join('\n').toStdString();
            EXPECT_TRUE(said[0].startsWith(QLatin1String("-1|"))) << said.join('\n').toStdString();
            EXPECT_TRUE(operLog().isEmpty());
            ++collectedRounds;
        } else {
            EXPECT_EQ(after, QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01")) << said.join('\n').toStdString();
            EXPECT_TRUE(said[1].startsWith(QLatin1String("1|"))) << said.join('\n').toStdString();
            ++cancelledRounds;
        }
    }
    EXPECT_EQ(collectedRounds + cancelledRounds, 6);
}

// Two back offices, each a client of its own: one loaded its list while the
// hold of P01 had ended (on 2026-11-30) and runs 清除超期; the other gives
// that hold 20 keep days (to 2026-12-10) through its keep-days dialog. The
// stored keep end decides whichever comes first, the dialog left open
// meanwhile or not: a hold whose keep days were changed first is passed
// over and fined for nothing, a hold cancelled first keeps its cancel and
// its fine and the late keep days change nothing. Nothing of the other
// reader's expired hold (P05) depends on it.
TEST_F(ArrivalManagement, TheKeepDaysOfAnotherWorkstationAndTheBulkCancelOfAListLoadedBeforeAgree) {
    setPenalty(QStringLiteral("1;1;5"));
    const QString p05Cancelled = QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01");
    const QStringList p05Fine{QStringLiteral("98|2|||5.00||D001|因超过委托到书超期限制违章")};
    // The release orders: the keep days first, the bulk cancel first (the
    // dialog open all the while), or both at once (either may win).
    enum Order { KeepFirst, ClearFirst, Together };
    for (const Order order : {KeepFirst, ClearFirst, Together, Together, Together}) {
        SCOPED_TRACE(order);
        sql(QString::fromUtf8(kClean));
        hold("P01", "R1", -1);
        hold("P05", "R2", -2);
        RaceSides sides;
        ASSERT_TRUE(StartRaceSides(dbConnInfo(), {"keepdays", "clear"}, sides));
        if (order == Together) {
            ReleaseRaceSides({sides[0].get(), sides[1].get()});
        } else {
            QProcess* first = sides[order == KeepFirst ? 0 : 1].get();
            QProcess* second = sides[order == KeepFirst ? 1 : 0].get();
            ReleaseRaceSides({first});
            ASSERT_TRUE(WaitFinished(*first));
            ReleaseRaceSides({second});
        }
        const QStringList said = RaceResults(sides);
        const std::string seen = said.join('\n').toStdString();
        // The other reader's hold had ended whatever happened to P01's.
        EXPECT_EQ(state("P05"), p05Cancelled) << seen;
        EXPECT_EQ(violations("R2"), p05Fine) << seen;
        const QString keep = sql("select relegate_keep_days || '|' || relegate_keep_end_date from relegate_arri_lst "
                                 "where prop_no = 'P01'");
        if (keep == QLatin1String("20|2026-12-10")) {
            // The keep days came first: P01 is passed over, nobody fined R1.
            EXPECT_NE(order, ClearFirst) << seen;
            EXPECT_EQ(state("P01"), QStringLiteral("3|1|1|2,,,")) << seen;
            EXPECT_TRUE(violations("R1").isEmpty()) << seen;
            EXPECT_TRUE(said[0].startsWith(QLatin1String("0|"))) << seen;
        } else {
            // The cancel came first: P01's hold is cancelled and fined once,
            // and the keep days found the record closed and wrote nothing.
            EXPECT_NE(order, KeepFirst) << seen;
            EXPECT_EQ(keep, QStringLiteral("5|2026-11-30")) << seen;
            EXPECT_EQ(state("P01"), QStringLiteral("0|0|0|7,2026-12-01,2026-12-01,QT01")) << seen;
            EXPECT_EQ(violations("R1"), QStringList{QStringLiteral("98|2|||5.00||D001|因超过委托到书超期限制违章")}) << seen;
            EXPECT_EQ(said[0], QStringLiteral("-1|该到书记录已被处理（取走或删除），保留天数没有修改。")) << seen;
        }
        EXPECT_TRUE(said[1].startsWith(QLatin1String("0|"))) << seen;
    }
}

#include "frmFindManageTest.moc"
