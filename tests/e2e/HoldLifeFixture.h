#pragma once
// The library a hold lives its whole life in: the stacks SK01, the pickup
// desks QT01 and QT02 (both of campus 01), the title I247/1 "活着" with four
// copies in the stacks, one lending rule for everything, readers with
// e-mail addresses and valid cards, and a lending check key the server and
// the workstations' connection files share. Each step is played by the
// workstation that does it in the library: a desk (its location and
// worker), the stacks or the back office, through the routines their
// windows' controls call.
#include <QComboBox>
#include <QFile>

#include <functional>
#include <ostream>
#include <QPushButton>

#include "BackofficeWindows.h"
#include "../desk/DeskFlowFixture.h"
#include "FulfilmentWindows.h"
#include "basMailQueue.h"
#include "frmFind.h"
#include "frmFindManage.h"
#include "frmReleKeepDay.h"
#include "frmReturnManage.h"
#include "testsupport.h"

class HoldLifeSuite : public DeskFlowSuite {
public:
    static constexpr const char* kCheckKey = "h0ld27life";

protected:
    static void SetUpTestSuite() {
        DeskFlowSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(), QStringLiteral(
            "update location_lst set rele_flag = '1', rele_trans_flag = '1' where location = 'SK01';"
            "update location_lst set location_property = '01' where location = 'QT02';"
            "update reader_type set max_rele_qty = 5, max_rele_days = 30;"
            // The stacks in the back office's location lists.
            "insert into location_sort (location, oper_type, sequence) values ('SK01', '3', 1);"
            "insert into lt_server_para (para_code, para_value) values ('LEND_CHECK_KEY', 'h0ld27life');"));
    }

    void SetUp() override {
        DeskFlowSuite::SetUp();
        sql(QStringLiteral(
            "delete from mail_data; delete from indi_acct;"
            "update reader set email = lower(cert_id) || '@reader.example';"
            "update item set cur_loca = location;"
            "insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca) "
            "  select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca from item;"
            "delete from sys_comm_para where sys_para_code = '34';"
            "insert into sys_comm_para (sys_para_code, sys_para_value) values ('34', '1;0;7');"));
        startHoldWorkstation();
    }

    // What a workstation of this library has beyond a desk's: the tables
    // read again, the lending check key in its connection file, the
    // fulfilment and back-office windows and the rights to all of them.
    void startHoldWorkstation() {
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        QFile ini(home->path() + QStringLiteral("/quorin.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[LIB-DATA]\r\nDSN=x\r\nLENDKEY=%1\r\n").arg(QLatin1String(kCheckKey)).toLatin1());
        ini.close();
        RegisterFulfilmentWindows();
        RegisterBackofficeWindows();
        SelectResult rights(7, 1);
        rights.setData(0, 0, QStringLiteral("MODU_CODE"));
        rights.setData(0, 1, 10);
        int c = 2;
        for (const char* code : {"4026", "4027", "4028", "4029", "4030", "4031", "4032"})
            rights.setData(0, c++, QString::fromLatin1(code));
        g_varUserAuth = rights;
    }

    void TearDown() override {
        delete find.data();
        delete manage.data();
        delete checkIn.data();
        DeskFlowSuite::TearDown();
    }

    // The workstation that does the next step.
    static void atDesk(const QString& location, const QString& worker) {
        g_strLocation = location;
        g_strWorkerNo = worker;
        g_strComputerName = QStringLiteral("DESK-") + location;
        setDeskLocations(location, location);
    }
    static void atStacks() {
        g_strLocation = QStringLiteral("SK01");
        g_strWorkerNo = QStringLiteral("S001");
        g_strComputerName = QStringLiteral("STACKS-1");
    }

    // The workstations of the walk, and the place each of them is.
    enum class Station { Desk1, Desk2, Stacks };
    static void atStation(Station station) {
        if (station == Station::Desk1)
            atDesk(QStringLiteral("QT01"), QStringLiteral("D001"));
        else if (station == Station::Desk2)
            atDesk(QStringLiteral("QT02"), QStringLiteral("D002"));
        else
            atStacks();
    }

    // One step of the walk at a workstation: {step, server time,
    // arguments...} in, what its window showed out (the steps and their
    // answers are listed at playStep). Played by this process switching
    // workstation, or sent to the client process of that workstation.
    using PlayStep = std::function<QStringList(Station, const QStringList&)>;
    // The whole life of two holds on the title, every step's rows, states,
    // queue numbers and log records checked as it is done.
    void walkTwoHolds(const PlayStep& at);
    // This process as the workstation plays one step.
    QStringList playStep(Station station, const QStringList& step);

    // A desk's request page with the reader of a card loaded, the title
    // listed and the stacks row's "提交" pressed (the keep days offered are
    // confirmed, after what `meanwhile` does while the dialog is open). 0
    // when the request was stored.
    int submitAtDesk(const QString& card, const std::function<void()>& meanwhile = {}) {
        why = QStringLiteral("desk not opened");
        if (!openDesk("Apply")) return -1;
        why = QStringLiteral("reader not loaded");
        desk->txtReader->setText(card);
        QTest::keyClick(desk->txtReader, Qt::Key_Return);
        if (desk->fraBack[frmConsign::FRA_READER]->isEnabled()) return -1;
        desk->cmbQuery->setCurrentIndex(0);
        desk->txtApplyBook->setText(QStringLiteral("I247/1"));
        QTest::keyClick(desk->txtApplyBook, Qt::Key_Return);
        int row = 0;
        for (int r = 1; r <= desk->spdApplyBook->MaxRows(); ++r)
            if (desk->spdApplyBook->GetText(10, r) == QLatin1String("SK01")) row = r;
        why = QStringLiteral("no stacks row among %1 rows").arg(desk->spdApplyBook->MaxRows());
        if (row == 0) return -1;
        onModal([meanwhile](QWidget* w) {
            auto* dlg = qobject_cast<frmReleKeepDay*>(w);
            if (!dlg) return;
            if (meanwhile) meanwhile();
            dlg->cmdOK->click();
        });
        emit desk->spdApplyBook->ButtonClicked(row, 9);
        why = desk->spdApplyBook->GetText(9, row) + QLatin1Char('/') + boxes->texts().join(QLatin1Char('/'));
        return desk->spdApplyBook->GetText(9, row) == QStringLiteral("提交成功") ? 0 : -1;
    }

    // A window of the workstation, in place of the one it had open.
    template <class W>
    static W* open(QPointer<W>& slot, QWidget* window, int height) {
        delete slot.data();
        slot = qobject_cast<W*>(window);
        if (slot) {
            slot->resize(1000, height);
            slot->show();
            QApplication::processEvents();
        }
        return slot;
    }
    frmFind* openFind() { return open(find, LoadRegisteredWindow(QStringLiteral("frmFind"), nullptr), 700); }
    frmFindManage* openManage() { return open(manage, new frmFindManage, 600); }
    frmReturnManage* openCheckIn() { return open(checkIn, new frmReturnManage, 600); }

    // The queue of the title: "cert:no:flag:pickup" by cert.
    QStringList queue() {
        return rows("select cert_id || ':' || relegate_no || ':' || relegate_flag || ':' || relegate_location "
                    "from relegate_lst where call_no = 'I247/1' order by cert_id");
    }
    // The arrival record of a copy: "cert|flag|arrived|keep end|lent|returned|return location|pickup".
    QString arrival(const QString& prop) {
        return sql(QStringLiteral("select cert_id || '|' || relegate_end_flag || '|' || relegate_arri_date || '|' || "
                                  "relegate_keep_end_date || '|' || coalesce(relegate_lend_date, '-') || '|' || "
                                  "coalesce(relegate_ret_date, '-') || '|' || coalesce(relegate_ret_location, '-') || '|' "
                                  "|| relegate_location from relegate_arri_lst where prop_no = '%1'")
                       .arg(prop));
    }
    // The copy: "lend flag|current location|account's current location".
    QString copy(const QString& prop) {
        return sql(QStringLiteral("select book_lend_flag || '|' || coalesce(cur_loca, '-') || '|' || "
                                  "coalesce((select cur_loca from indi_acct a where a.prop_no = i.prop_no), '-') "
                                  "from item i where prop_no = '%1'")
                       .arg(prop));
    }
    QStringList loans() {
        return rows("select cert_id || '|' || prop_no || '|' || lend_date || '|' || norm_ret_date from lend_lst order by prop_no");
    }
    // The log records of one kind: "worker|cert|prop|data1|data2".
    QStringList logs(const char* type) {
        return rows(QStringLiteral("select wkr_no || '|' || coalesce(cert_id, '') || '|' || coalesce(prop_no, '') || '|' || "
                                   "coalesce(data1, '') || '|' || coalesce(data2, '') from log_detl "
                                   "where log_type = '%1' order by cert_id, prop_no")
                        .arg(QLatin1String(type)));
    }

    // What lending counts, in this order: R1's and R2's total and year
    // loans, P1's and P2's year and total circulations, and the title's.
    QList<int> counts() {
        QList<int> out;
        for (const QString& v :
             rows("select x from (select 1 o, cert_id k, coalesce(total_lend_qty, 0) a, coalesce(year_lend_qty, 0) b "
                  "  from reader where cert_id in ('R1', 'R2') "
                  "union all select 2, prop_no, coalesce(year_circ_times, 0), coalesce(total_circ_times, 0) "
                  "  from item where prop_no in ('P1', 'P2') "
                  "union all select 3, call_no, coalesce(year_circ_times, 0), coalesce(total_circ_times, 0) "
                  "  from call_no_lst where call_no = 'I247/1') t, lateral (values (1, a), (2, b)) v(n, x) order by o, k, n"))
            out << v.toInt();
        return out;
    }
    static QList<int> plus(QList<int> counts, const QList<int>& added) {
        for (int i = 0; i < counts.size() && i < added.size(); ++i) counts[i] += added[i];
        return counts;
    }

    // The loan history: "cert|prop|lent|returned".
    QStringList history() {
        return rows("select cert_id_f || '|' || prop_no_f || '|' || lend_date || '|' || coalesce(ret_date, '-') "
                    "from lend_hist order by prop_no_f, lend_date");
    }
    // Every log record of a day: "type|worker|workstation|its location|cert|prop".
    QStringList dayLog(const char* day) {
        return rows(QStringLiteral("select log_type || '|' || wkr_no || '|' || computer || '|' || "
                                   "coalesce(location_name, '') || '|' || coalesce(cert_id, '') || '|' || "
                                   "coalesce(prop_no, '') from log_detl where log_date = '%1' order by 1")
                        .arg(QLatin1String(day)));
    }

    // The steps playStep does, each through the window the workstation's
    // worker uses.
    QStringList requestStep(const QString& card);
    QStringList serveStep(const QString& barcode);
    QStringList receiveStep(const QString& barcode);
    QStringList noticesStep(const QDate& day);
    QStringList collectStep(const QString& card, const QString& barcode);
    QStringList cancelStep(const QString& prop);
    QStringList returnStep(const QString& barcode);
    QStringList checkInStep(const QDate& from, const QDate& to, const QString& barcode);

    QString why;  // what stopped the last submitAtDesk
    QPointer<frmFind> find;
    QPointer<frmFindManage> manage;
    QPointer<frmReturnManage> checkIn;
};
