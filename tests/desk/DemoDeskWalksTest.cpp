// The README's walks at the desk on the demo library as `scripts/dev-db start
// DIR --demo` builds it: worker D001 at the demo's workstation DEMO-PC (the
// pickup desk QT01) enters the readers with fines and returns the overdue
// copy, and gets what the README says on a fresh demo, whatever the day of
// the week it is made.
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

#include "DeskFlowFixture.h"
#include "FinesWindows.h"
#include "LibMoney.h"
#include "basDueDate.h"
#include "basOverdueFine.h"
#include "frmLendFine.h"

class DemoDesk : public DeskFlowSuite {
protected:
    // The demo library in place of the desk tests' own.
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        LoadDemoLibrary(dbConnInfo());
        // The demo's rows are dated from the day it is made.
        s_demoDay = ExecSql(dbConnInfo(), QStringLiteral("select to_char(current_date, 'YYYY-MM-DD')"));
    }

    void SetUp() override {
        DatabaseSuite::SetUp();
        // The desk workstation as the desk tests start it, then what the
        // login of D001 at the demo's workstation loads in place of their
        // stand-ins: its location, the worker's rights and the locations the
        // desk works for, with their lending, return and fine lists.
        startWorkstation(dbConnInfo());
        RegisterFinesWindows();
        SetServerClock(s_demoDay + QStringLiteral(" 11:00:00"));
        g_strComputerName = QStringLiteral("DEMO-PC");
        g_strLocation = sql(QStringLiteral("select location from loca_comp_lst where comp_name = 'DEMO-PC'"));
        ASSERT_EQ(g_strLocation, QStringLiteral("QT01"));
        ASSERT_EQ(LIB_LoadWorkerRights(), 0);
        ASSERT_EQ(LoadWorkerLocations(3), 0);
        ASSERT_EQ(LIB_DB_SelectData(QStringLiteral("SELECT location_property FROM location_lst WHERE location=") +
                                        LIB_SqlQuote(g_strLocation),
                                    g_varLocalProperty),
                  0);
    }

    // Enters a card on the lending page as the worker does, with the fine
    // window on (FineLend=1, as scripts/demo sets it): `act` works the window
    // the desk opens for a reader who owes, which is then closed with its
    // close button (it is modal: the entry goes on once it is closed).
    // Returns whether the window opened.
    bool enterWithFineWindow(const QString& card, const std::function<void(frmLendFine*)>& act) {
        g_intFineLend = 1;
        if (!openDesk("Lend")) return false;
        bool opened = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QPointer<frmLendFine> fine = qobject_cast<frmLendFine*>(QApplication::activeModalWidget());
            if (!fine || opened) return;
            opened = true;
            watch.stop();
            act(fine);
            if (fine && fine->isVisible()) QTest::mouseClick(fine->cmdCancel, Qt::LeftButton);
        });
        watch.start();
        desk->txtReader->setText(card);
        QTest::keyClick(desk->txtReader, Qt::Key_Return);
        watch.stop();
        return opened;
    }

    // The worker clicks a row of the fine list.
    static void clickFine(frmLendFine* fine, int row) {
        PlatformGrid* g = fine->spdFine;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row - 1, 2)).center());
    }

    // The fine rows as "mark|barcode|amount|location".
    static QStringList fineRows(frmLendFine* fine) {
        QStringList out;
        for (int r = 1; r <= fine->spdFine->MaxRows(); ++r)
            out << QStringList{fine->spdFine->TextMatrix(r, 0), fine->spdFine->TextMatrix(r, 2),
                               fine->spdFine->TextMatrix(r, 7), fine->spdFine->TextMatrix(r, 8)}
                       .join(QLatin1Char('|'));
        return out;
    }
    // Whether every cell of a fine row is red (the fine of a location the
    // desk may not collect), or none is.
    static bool redRow(frmLendFine* fine, int row) {
        bool red = true;
        for (int c = 1; c < fine->spdFine->Cols(); ++c)
            red = red && fine->spdFine->CellForeColor(row, c) == QColor(255, 0, 0);
        return red;
    }
    static bool noRedCell(frmLendFine* fine, int row) {
        for (int c = 1; c < fine->spdFine->Cols(); ++c)
            if (fine->spdFine->CellForeColor(row, c) == QColor(255, 0, 0)) return false;
        return true;
    }

    // With QUORIN_SHOT_DIR set, the window as the screen shows it (on a real
    // X server; offscreen as the window paints itself) is saved there.
    static void shot(QWidget* w, const char* name) {
        const QString dir = qEnvironmentVariable("QUORIN_SHOT_DIR");
        if (dir.isEmpty()) return;
        QApplication::processEvents();
        const QPixmap seen =
            QGuiApplication::platformName() == QLatin1String("xcb") ? w->screen()->grabWindow(w->winId()) : w->grab();
        EXPECT_TRUE(seen.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    }

    // The demo's day, "yyyy-mm-dd", and the server's time of the tests on it.
    static QString demoTime(const char* time) { return s_demoDay + QString::fromLatin1(time); }

    inline static QString s_demoDay;
};

// ------------------------------------------------------------------ fines

class DemoFineWalk : public DemoDesk {};

// 宋雨 (C0043) owes two small fines, of 总馆取书处 and 总馆借书处: both are
// QT01's to collect, so both are selected, neither is red, a click takes
// either out and puts it back; "免交" waives both as the demo's desk worker
// and the window stays open on what is left, nothing.
TEST_F(DemoFineWalk, C0043sTwoFinesAreCollectedAtQT01AndWaived) {
    const bool opened = enterWithFineWindow(QStringLiteral("C0043"), [this](frmLendFine* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("超期违约金处理 (宋雨：R0043)"));
        EXPECT_EQ(fineRows(f), (QStringList{QStringLiteral("★1|T230107|0.80|总馆取书处"),
                                            QStringLiteral("★2|T230108|1.20|总馆借书处")}));
        for (int r = 1; r <= f->spdFine->MaxRows(); ++r) {
            EXPECT_TRUE(f->spdFine->IsRowSelected(r)) << r;
            EXPECT_TRUE(noRedCell(f, r)) << r;
        }
        EXPECT_EQ(f->txtAllowFine->text(), QStringLiteral("2.00"));
        EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("2.00"));
        shot(f, "demo-fines-C0043");

        // Either row is the worker's to leave out and take back.
        const char* const left[] = {"1.20", "0.80"};
        for (int r = 1; r <= 2; ++r) {
            clickFine(f, r);
            EXPECT_FALSE(f->spdFine->IsRowSelected(r)) << r;
            EXPECT_EQ(f->txtAllowFine->text(), QString::fromLatin1(left[r - 1])) << r;
            clickFine(f, r);
            EXPECT_TRUE(f->spdFine->IsRowSelected(r)) << r;
            EXPECT_EQ(f->txtAllowFine->text(), QStringLiteral("2.00")) << r;
        }
        EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();

        ASSERT_TRUE(f->cmdCancelExceed->isEnabled());
        boxes->answer(kMsgOk);  // 确实要免交…？
        QTest::mouseClick(f->cmdCancelExceed, Qt::LeftButton);
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("确实要免交选择的超期违约金吗？")});
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->spdFine->MaxRows(), 0);
    });
    ASSERT_TRUE(opened) << boxes->texts().join(QLatin1Char('/')).toStdString();

    // Waived by D001 at the server's time, nothing paid, under the bill
    // number made of the worker, the date and the time.
    const QString time = demoTime("11:00:00");
    const QString bill =
        QStringLiteral("D001") + QString(s_demoDay).remove(QLatin1Char('-')) + QStringLiteral("110000");
    EXPECT_EQ(
        rows(
            "select prop_no || '|' || fine_amt || '|' || real_fine_amt || '|' || bill_no || '|' || fine_date || '|' || "
            "debt_deal_flag || '|' || resp_wkr from exceed_fine_lst where cert_id = 'R0043' order by prop_no"),
        (QStringList{QStringLiteral("T230107|0.80|0.00|%1|%2|1|D001").arg(bill, time),
                     QStringLiteral("T230108|1.20|0.00|%1|%2|1|D001").arg(bill, time)}));
    EXPECT_EQ(
        rows("select payment_item || '|' || payment_type || '|' || payment_time || '|' || bill_no || '|' || "
             "resp_wkr || '|' || to_char(payment_money, 'FM990.00') from deposit_account_lst where cert_id = 'R0043'"),
        QStringList{QStringLiteral("6|0|%1|%2|D001|2.00").arg(time, bill)});
    EXPECT_EQ(rows("select log_type || '|' || prop_no || '|' || wkr_no from log_detl where cert_id = 'R0043' "
                   "and log_type = '42012' order by prop_no"),
              (QStringList{QStringLiteral("42012|T230107|D001"), QStringLiteral("42012|T230108|D001")}));
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R0043'"), QStringLiteral("0.00"));
    // The desk goes on with the reader, who owes nothing now.
    EXPECT_FALSE(desk->fraBack[frmConsign::FRA_READER]->isEnabled())
        << boxes->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(desk->txtDetail[8]->text(), QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(g_dblReaderDebt, 0);
}

// 陈默 (C0040): of his four fines QT01 collects those of 总馆取书处 and
// 总馆借书处 (4.70 of 7.70); those of 闭架书库 and 东区取书处 are red, and a
// click on one is refused with its location and selects nothing. Closed
// again, the window leaves his fines and debt as they were.
TEST_F(DemoFineWalk, C0040sFinesOfOtherLocationsAreRedAtQT01) {
    const bool opened = enterWithFineWindow(QStringLiteral("C0040"), [this](frmLendFine* f) {
        QStringList selected, red;
        for (int r = 1; r <= f->spdFine->MaxRows(); ++r) {
            const QString at = f->spdFine->TextMatrix(r, 8) + QLatin1Char(' ') + f->spdFine->TextMatrix(r, 7);
            if (f->spdFine->IsRowSelected(r)) {
                selected << at;
                EXPECT_TRUE(f->spdFine->TextMatrix(r, 0).startsWith(QStringLiteral("★"))) << r;
                EXPECT_TRUE(noRedCell(f, r)) << r;
            }
            if (redRow(f, r)) red << at;
        }
        selected.sort();
        red.sort();
        EXPECT_EQ(selected, (QStringList{QStringLiteral("总馆借书处 3.20"), QStringLiteral("总馆取书处 1.50")}));
        EXPECT_EQ(red, (QStringList{QStringLiteral("东区取书处 2.00"), QStringLiteral("闭架书库 1.00")}));
        EXPECT_EQ(f->txtAllowFine->text(), QStringLiteral("4.70"));
        EXPECT_EQ(f->txtTotalFine->text(), QStringLiteral("7.70"));
        shot(f, "demo-fines-C0040");

        for (int r = 1; r <= f->spdFine->MaxRows(); ++r) {
            if (!redRow(f, r)) continue;
            boxes->clear();
            clickFine(f, r);
            EXPECT_EQ(boxes->texts(),
                      QStringList{QStringLiteral("本地无权处理 %1 的超期违约金").arg(f->spdFine->TextMatrix(r, 8))});
            EXPECT_FALSE(f->spdFine->IsRowSelected(r)) << r;
            EXPECT_EQ(f->txtAllowFine->text(), QStringLiteral("4.70"));
        }
        boxes->clear();
    });
    ASSERT_TRUE(opened) << boxes->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(sql("select count(*) || '|' || sum(fine_amt) from exceed_fine_lst where cert_id = 'R0040' "
                  "and debt_deal_flag = '0'"),
              QStringLiteral("4|7.70"));
    EXPECT_EQ(sql("select debt_flag from reader where cert_id = 'R0040'"), QStringLiteral("7.70"));
    EXPECT_EQ(desk->txtDetail[8]->text(), QStringLiteral("7.70"));
}

// ------------------------------------------------------------------ return

class DemoReturnWalk : public DemoDesk {};

// 马骏's 边城 (T210201), scanned on the return page on the day the demo is
// made, comes back fifteen days late with a fine of 1.50, its row in red.
// The clock is before the hour it was lent at: whole days count, not hours.
TEST_F(DemoReturnWalk, T210201ComesBackFifteenDaysLateWithAFineInRed) {
    SetServerClock(s_demoDay + QStringLiteral(" 08:00:00"));
    ASSERT_NE(openDesk("Return"), nullptr);
    scan(desk->txtReturnBook, QStringLiteral("T210201"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();

    PlatformGrid* g = desk->spdReturnBook;
    ASSERT_EQ(g->MaxRows(), 1);
    EXPECT_EQ(g->GetText(1, 1), QStringLiteral("T210201"));
    EXPECT_EQ(g->GetText(2, 1), QStringLiteral("边城"));
    EXPECT_EQ(g->GetText(4, 1), QStringLiteral("总馆借书处"));
    EXPECT_EQ(g->GetText(7, 1), QStringLiteral("15天"));
    for (int c = 1; c <= g->MaxCols(); ++c) EXPECT_EQ(g->CellForeColor(1, c), ColorFromBgr(0xFF)) << "column " << c;
    EXPECT_EQ(desk->txtDetail[0]->text(), QStringLiteral("马骏"));
    EXPECT_EQ(desk->txtDetail[8]->text(), QStringLiteral("1.50"));
    shot(desk, "demo-return-T210201");

    EXPECT_EQ(sql("select to_char(fine_amt, 'FM990.00') || '|' || time_unit || '|' || remark || '|' || debt_deal_flag "
                  "from exceed_fine_lst where prop_no = 'T210201' and cert_id = 'R0023'"),
              QStringLiteral("1.50|D|15首期天 * 0.10|0"));
    EXPECT_EQ(
        sql("select excd_days || '|' || ret_date from lend_hist where prop_no_f = 'T210201' and cert_id_f = 'R0023'"),
        QStringLiteral("15|") + demoTime("08:00:00"));
    EXPECT_EQ(sql("select count(*) from lend_lst where prop_no = 'T210201'"), QStringLiteral("0"));
    EXPECT_EQ(sql("select to_char(debt_flag, 'FM990.00') from reader where cert_id = 'R0023'"), QStringLiteral("1.50"));
}

// On a demo of its own: the loan is read as the demo leaves it.
class DemoReturnDay : public DemoDesk {};

// Whichever day of the week the demo is made (its loan due fifteen days
// before), T210201 comes back fifteen days late with 1.50, at any hour: the
// return moves a due day off the closed days of the copy's location, and
// the copy's, the lending desk's, are none, while the stacks' Sunday would
// move a due day on a Sunday to the Monday, a day less late. The return's
// own routines over the demo's calendar, on the seven days from the one the
// demo was made.
TEST_F(DemoReturnDay, T210201IsFifteenDaysLateWhicheverDayTheDemoIsMade) {
    const QStringList loan = sql("select i.location || '|' || l.rule_no_f || '|' || l.norm_ret_date from lend_lst l "
                                 "join item i on i.prop_no = l.prop_no where i.bar_code = 'T210201'")
                                 .split(QLatin1Char('|'));
    ASSERT_EQ(loan.size(), 3);
    const QString location = loan[0];
    FineRule rule;
    ASSERT_TRUE(blnFineRuleOf(loan[1], rule));
    const QDate due = QDate::fromString(loan[2], QStringLiteral("yyyy-MM-dd"));
    const QDate made = QDate::fromString(s_demoDay, QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(due.isValid() && made.isValid());
    const int para9 = LIB_GetSysPara(9).toInt();

    int sundays = 0;
    for (int k = 0; k < 7; ++k) {
        const QString dueDay = due.addDays(k).toString(QStringLiteral("yyyy-MM-dd"));
        const QString today = made.addDays(k).toString(QStringLiteral("yyyy-MM-dd"));
        SCOPED_TRACE((QStringLiteral("made ") + today + QStringLiteral(", due ") + dueDay + QLatin1Char(' ') +
                      QLocale::c().dayName(due.addDays(k).dayOfWeek()))
                         .toStdString());
        const QString shifted = strShiftDueDateAt(dueDay, location).left(10);
        EXPECT_EQ(shifted, dueDay);
        for (const char* hour : {"00:00:00", "10:30:00", "23:59:59"}) {
            const OverdueFine late = CalcOverdueFine(rule, shifted, today, today + QString::fromLatin1(hour), para9);
            EXPECT_EQ(late.count, 15) << hour;
            EXPECT_EQ(late.unit, QStringLiteral("D")) << hour;
            EXPECT_EQ(LIB_MoneyText(late.fine), QStringLiteral("1.50")) << hour;
        }
        if (due.addDays(k).dayOfWeek() == Qt::Sunday) {
            ++sundays;
            EXPECT_GT(strShiftDueDateAt(dueDay, QStringLiteral("SK01")).left(10), dueDay)
                << "the stacks are closed on Sundays";
        }
    }
    EXPECT_EQ(sundays, 1);
}
