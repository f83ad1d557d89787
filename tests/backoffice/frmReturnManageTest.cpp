// The return-to-stacks window and the check-in at the stacks, on the real
// server: returned, expired and elsewhere-returned hold copies shelved again,
// the window's pages and location lists, and two workstations checking in
// the same copy at once (separate client processes).
#include "BackOfficeFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>

#include <stdexcept>


#include "PlatformGrid.h"
#include "basEmailOption.h"
#include "frmMain.h"
#include "frmReturnManage.h"
#include "settings.h"
#include "zvCommandBar.h"

namespace {

const QColor kCyan(192, 255, 255);
const QColor kBlue(0, 0, 255);

}  // namespace

class ReturnToStacks : public BackOfficeSuite {
protected:
    void TearDown() override {
        delete form.data();
        g_strSdsd = QStringLiteral("0");
        BackOfficeSuite::TearDown();
    }

    // The window on its check-in page with the return-date window set.
    frmReturnManage* open(const QDate& from = QDate(2026, 11, 28), const QDate& to = QDate(2026, 12, 1)) {
        form = new frmReturnManage;
        form->resize(1000, 700);
        form->show();
        form->subPressCommand(QStringLiteral("Check"));
        form->dtpBegin->setDate(from);
        form->dtpEnd->setDate(to);
        QApplication::processEvents();
        return form;
    }
    // Scans a barcode as the worker does (typed, then Enter).
    void scan(const QString& typed) {
        form->txtCheckBook->setText(typed);
        QTest::keyClick(form->txtCheckBook, Qt::Key_Return);
    }
    QString flags(const QString& prop) {
        return sql(QStringLiteral("select coalesce(string_agg(cert_id || ':' || relegate_end_flag, ',' order by cert_id, "
                                  "relegate_ret_date), '') from relegate_arri_lst where prop_no = '%1'")
                       .arg(prop));
    }
    QString curLoca(const QString& prop) {
        return sql(QStringLiteral("select cur_loca || '/' || (select cur_loca from indi_acct where prop_no = '%1') "
                                  "from item where prop_no = '%1'")
                       .arg(prop));
    }
    QStringList gridRow(int r) { return form->spdCheck->RowTexts(r).mid(1); }

    QPointer<frmReturnManage> form;
};

// A returned, an expired and an elsewhere-returned hold: each shelved, its
// location restored, both records written, listed on top in black.
TEST_F(ReturnToStacks, ChecksInReturnedExpiredAndElsewhereReturnedCopies) {
    const struct {
        const char* state;
        const char* prop;
        const char* barcode;
        const char* oldLoca;
    } cases[] = {{"4", "P01", "B01", "QT01"}, {"7", "P03", "B03", "QT03"}, {"8", "P04", "B04", "QT03"}};
    for (const auto& c : cases) arrival(c.prop, QStringLiteral("R1"), c.state, QStringLiteral("2026-11-30"));
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const QString prop = QString::fromLatin1(c.prop);
        boxes->clear();
        ASSERT_EQ(form->intCheckInBook(QString::fromLatin1(c.barcode)), 0) << boxes->texts().join('/').toStdString();
        EXPECT_EQ(boxes->count(), 0);
        EXPECT_EQ(flags(prop), QStringLiteral("R1:5"));
        const QString home = sql(QStringLiteral("select location from item where prop_no = '%1'").arg(prop));
        EXPECT_EQ(curLoca(prop), home + QLatin1Char('/') + home);
        const QString marc = sql(QStringLiteral("select marc_rec_no from item where prop_no = '%1'").arg(prop));
        const QString callNo = sql(QStringLiteral("select call_no from item where prop_no = '%1'").arg(prop));
        EXPECT_EQ(rows(QStringLiteral("select log_type || '|' || marc_rec_no || '|' || prop_no || '|' || "
                                      "coalesce(cert_id, '') || '|' || coalesce(data1, '') || '|' || "
                                      "coalesce(data2, '') || '|' || coalesce(data3, '') || '|' || wkr_no "
                                      "from log_detl where prop_no = '%1' order by log_type")
                           .arg(prop)),
                  QStringList({QStringLiteral("41006|%1|%2||%3|%4||S001").arg(marc, prop, QLatin1String(c.oldLoca), home),
                               QStringLiteral("44004|%1|%2|R1|%3|%4||S001").arg(marc, prop, GetLocationName(home), callNo)}));
        EXPECT_EQ(gridRow(1).mid(0, 2), QStringList({callNo, prop}));
        EXPECT_EQ(form->spdCheck->CellForeColor(1, 1), QColor(Qt::black));
    }
    ASSERT_EQ(form->spdCheck->MaxRows(), 3);
    // Newest on top; only it is highlighted.
    EXPECT_EQ(gridRow(1), QStringList({"I246/2", "P04", "边城", "沈从文", "北岳文艺出版社", "总馆取书处", "M2"}));
    EXPECT_EQ(gridRow(3).mid(0, 6), QStringList({"I246/1", "P01", "围城", "钱锺书", "人民文学出版社", "闭架书库"}));
    EXPECT_EQ(form->spdCheck->CellBackColor(1, 3), kCyan);
    EXPECT_NE(form->spdCheck->CellBackColor(2, 3), kCyan);
    EXPECT_NE(form->spdCheck->CellBackColor(3, 3), kCyan);
    EXPECT_TRUE(form->spdCheck->ColHidden(frmReturnManage::COL_MARC));
    // The copy fields show the last copy scanned.
    EXPECT_EQ(form->txtPropno->text(), QStringLiteral("P04"));
    EXPECT_EQ(form->txtBookName->text(), QStringLiteral("边城"));
    EXPECT_EQ(form->txtLocation->text(), QStringLiteral("总馆取书处"));
    EXPECT_EQ(form->txtPrice->text(), QStringLiteral("19.50"));
}

// Nothing waiting in the window: shelved all the same, logged without a
// reader, listed in blue; open and finished records stay as they are.
TEST_F(ReturnToStacks, CopyWithNothingWaitingIsCheckedInAndListedInBlue) {
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("2"), QString());
    arrival(QStringLiteral("P01"), QStringLiteral("R3"), QStringLiteral("3"), QStringLiteral("2026-11-30"));
    arrival(QStringLiteral("P01"), QStringLiteral("R4"), QStringLiteral("6"), QStringLiteral("2026-11-30"));
    open();
    ASSERT_EQ(form->intCheckInBook(QStringLiteral("B01")), 0);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(flags(QStringLiteral("P01")), QStringLiteral("R1:2,R3:3,R4:6"));
    EXPECT_EQ(curLoca(QStringLiteral("P01")), QStringLiteral("SK01/SK01"));
    EXPECT_EQ(rows("select log_type || '|' || coalesce(cert_id, '') from log_detl order by log_type"),
              QStringList({"41006|", "44004|"}));
    EXPECT_EQ(form->spdCheck->CellForeColor(1, 1), kBlue);
    EXPECT_EQ(form->spdCheck->CellForeColor(1, 6), kBlue);
    // The same copy scanned again after a real check-in: nothing waits any
    // more, so the second row is blue as well and both records are written
    // again.
    arrival(QStringLiteral("P02"), QStringLiteral("R1"), QStringLiteral("4"), QStringLiteral("2026-11-29"));
    ASSERT_EQ(form->intCheckInBook(QStringLiteral("B02")), 0);
    EXPECT_EQ(form->spdCheck->CellForeColor(1, 1), QColor(Qt::black));
    ASSERT_EQ(form->intCheckInBook(QStringLiteral("B02")), 0);
    EXPECT_EQ(form->spdCheck->CellForeColor(1, 1), kBlue);
    EXPECT_EQ(form->spdCheck->MaxRows(), 3);
    EXPECT_EQ(sql("select count(*) from log_detl where prop_no = 'P02' and log_type = '44004'"), QStringLiteral("2"));
    EXPECT_EQ(sql("select count(*) from log_detl where prop_no = 'P02' and log_type = '44004' and cert_id = 'R1'"),
              QStringLiteral("1"));
}

// Several records waiting: all shelved in the one update; the record names
// the reader of the latest return.
TEST_F(ReturnToStacks, SeveralWaitingRecordsAllShelvedLatestReaderLogged) {
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("4"), QStringLiteral("2026-11-28"));
    arrival(QStringLiteral("P01"), QStringLiteral("R5"), QStringLiteral("7"), QStringLiteral("2026-11-30"));
    arrival(QStringLiteral("P01"), QStringLiteral("R3"), QStringLiteral("8"), QStringLiteral("2026-11-29"));
    open();
    ASSERT_EQ(form->intCheckInBook(QStringLiteral("B01")), 0);
    EXPECT_EQ(flags(QStringLiteral("P01")), QStringLiteral("R1:5,R3:5,R5:5"));
    EXPECT_EQ(sql("select cert_id from log_detl where log_type = '44004'"), QStringLiteral("R5"));
}

// The window's days: both ends included, compared with the stored text; a
// first day after the last matches nothing.
TEST_F(ReturnToStacks, ReturnDateWindowIncludesBothEndsOnly) {
    const struct {
        const char* retDate;
        QDate from, to;
        const char* expected;
    } cases[] = {
        {"2026-11-28", QDate(2026, 11, 28), QDate(2026, 12, 1), "5"},
        {"2026-12-01", QDate(2026, 11, 28), QDate(2026, 12, 1), "5"},
        {"2026-11-27", QDate(2026, 11, 28), QDate(2026, 12, 1), "4"},
        {"2026-12-02", QDate(2026, 11, 28), QDate(2026, 12, 1), "4"},
        {"2026-11-30", QDate(2026, 12, 1), QDate(2026, 11, 28), "4"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retDate);
        sql("delete from relegate_arri_lst");
        arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("4"), QString::fromLatin1(c.retDate));
        form->dtpBegin->setDate(c.from);
        form->dtpEnd->setDate(c.to);
        ASSERT_EQ(form->intCheckInBook(QStringLiteral("B01")), 0);
        EXPECT_EQ(flags(QStringLiteral("P01")), QStringLiteral("R1:") + QLatin1String(c.expected));
        EXPECT_EQ(form->spdCheck->CellForeColor(1, 1), *c.expected == '5' ? QColor(Qt::black) : kBlue);
        EXPECT_EQ(form->m_strDateFrom, c.from.toString(Qt::ISODate));
        EXPECT_EQ(form->m_strDateTo, c.to.toString(Qt::ISODate));
    }
}

// A workstation whose location has no location group: the check-in list's
// locations are those of no group (none), so the list finds what its query
// for the local group finds, which is nothing, not the copies of whatever
// location of another group would have come first.
TEST_F(ReturnToStacks, AWorkstationWithoutALocationGroupListsNoOtherGroupsLocations) {
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("4"), QStringLiteral("2026-11-30"));
    g_varLocalProperty = MakeSelectResult({QStringLiteral("LOCATION_PROPERTY")}, {});
    open();
    QStringList entries;
    for (int i = 0; i < form->cmbCheckLocation->count(); ++i) entries << form->cmbCheckLocation->itemText(i);
    EXPECT_EQ(entries, QStringList({"所有馆藏地"}));
    EXPECT_TRUE(form->m_varCheckLocation.RecordCount() == 0);
    boxes->clear();
    form->tbReturnManage_ButtonClick(form->tbReturnManage->Command(QStringLiteral("CheckList")));
    form->dtpCheckBegin->setDate(QDate(2026, 11, 28));
    form->dtpCheckEnd->setDate(QDate(2026, 12, 1));
    form->cmdCheckSearch->click();
    EXPECT_EQ(form->spdCheckList->MaxRows(), 0);
    EXPECT_EQ(boxes->texts(), QStringList({"没有任何委托验收数据。"}));
}

// A run-time failure while a copy is checked in ends as the window fails:
// reported, the window closed, the program going on.
TEST_F(ReturnToStacks, ARunTimeFailureAtTheCheckInClosesTheWindowAndNotTheProgram) {
    open();
    boxes->setHandler([](const MsgRecord&) -> int { throw std::runtime_error("a failure while the copy is looked up"); });
    scan(QStringLiteral("B99"));
    boxes->setHandler(nullptr);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "the window stays open";
    ASSERT_GE(boxes->count(), 2);
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error);
    EXPECT_TRUE(boxes->lastText().contains(QStringLiteral("程序运行出错"))) << boxes->lastText().toStdString();
    EXPECT_FALSE(g_objOraDatabase->InTransaction());
}

// Refusals: an unknown barcode and a copy of another location group change
// nothing and list nothing.
TEST_F(ReturnToStacks, RefusesUnknownBarcodeAndCopyOfAnotherGroup) {
    arrival(QStringLiteral("P05"), QStringLiteral("R1"), QStringLiteral("4"), QStringLiteral("2026-11-30"));
    open();
    scan(QStringLiteral("B99"));
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error);
    EXPECT_TRUE(form->txtPropno->text().isEmpty());
    boxes->clear();
    scan(QStringLiteral("B05"));
    EXPECT_EQ(boxes->texts(), QStringList({"该书不是本馆藏组的书刊"}));
    // The fields keep showing the copy; nothing changed.
    EXPECT_EQ(form->txtPropno->text(), QStringLiteral("P05"));
    EXPECT_EQ(form->txtLocation->text(), QStringLiteral("分馆书库"));
    EXPECT_EQ(flags(QStringLiteral("P05")), QStringLiteral("R1:4"));
    EXPECT_EQ(curLoca(QStringLiteral("P05")), QStringLiteral("QT01/QT01"));
    EXPECT_TRUE(operLog().isEmpty());
    EXPECT_EQ(form->spdCheck->MaxRows(), 0);
    EXPECT_TRUE(form->txtCheckBook->text().isEmpty());
}

// The barcode field: blanks only do nothing; the check character goes after
// the blanks are trimmed; the entry is upper-cased; the field is emptied.
TEST_F(ReturnToStacks, BarcodeEntryTrimsThenStripsTheCheckCharacter) {
    arrival(QStringLiteral("P02"), QStringLiteral("R1"), QStringLiteral("4"), QStringLiteral("2026-11-30"));
    open();
    form->txtBookName->setText(QStringLiteral("旧的"));
    scan(QStringLiteral("   "));
    EXPECT_TRUE(form->txtBookName->text().isEmpty());
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(form->spdCheck->MaxRows(), 0);

    g_strSdsd = QStringLiteral("1");
    scan(QStringLiteral(" b027  "));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    EXPECT_EQ(flags(QStringLiteral("P02")), QStringLiteral("R1:5"));
    EXPECT_EQ(form->txtBarCode->text(), QStringLiteral("B02"));
    EXPECT_TRUE(form->txtCheckBook->text().isEmpty());
    EXPECT_TRUE(form->txtCheckBook->hasFocus() || !form->isActiveWindow());
}

// A failing shelving (the copy vanished between the read and the update, here
// a procedure refusing) rolls everything back and lists nothing.
TEST_F(ReturnToStacks, FailedShelvingRollsBackAndListsNothing) {
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("4"), QStringLiteral("2026-11-30"));
    sql("create or replace procedure lt_recover_curloca(p_prop_no text, p_location text) language plpgsql as $$ "
        "begin raise exception 'shelving refused'; end; $$");
    open();
    EXPECT_EQ(form->intCheckInBook(QStringLiteral("B01")), -1);
    sql(QString::fromUtf8(R"(
create or replace procedure lt_recover_curloca(p_prop_no text, p_location text)
language plpgsql as $$
declare
    v_prop text := lt_arg(p_prop_no);
    v_loca text;
begin
    select coalesce(lt_arg(p_location), location) into v_loca from item where prop_no = v_prop for update;
    if not found then
        raise exception 'copy % does not exist', coalesce(v_prop, '(none)');
    end if;
    update item set cur_loca = v_loca where prop_no = v_prop;
    update indi_acct set cur_loca = v_loca where prop_no = v_prop;
end;
$$;)"));
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error);
    EXPECT_EQ(flags(QStringLiteral("P01")), QStringLiteral("R1:4"));
    EXPECT_EQ(curLoca(QStringLiteral("P01")), QStringLiteral("QT01/QT01"));
    EXPECT_TRUE(operLog().isEmpty());
    EXPECT_EQ(form->spdCheck->MaxRows(), 0);
}

// The server procedure itself: the passed home location, the copy's own
// when none is passed, a missing copy refused.
TEST_F(ReturnToStacks, RecoverCurrentLocationProcedure) {
    ASSERT_EQ(LIB_DB_CallProc(QStringLiteral("lt_recover_curloca 'P01','SK01'"), 0), 0);
    EXPECT_EQ(curLoca(QStringLiteral("P01")), QStringLiteral("SK01/SK01"));
    ASSERT_EQ(LIB_DB_CallProc(QStringLiteral("lt_recover_curloca 'P04',''"), 0), 0);
    EXPECT_EQ(curLoca(QStringLiteral("P04")), QStringLiteral("QT01/QT01"));
    EXPECT_LT(LIB_DB_CallProc(QStringLiteral("lt_recover_curloca 'P99','SK01'"), 0), 0);
    LIB_ClearError();
}

// The pages: each button checks itself and brings its frame forward; Check
// empties the barcode field and takes the focus.
TEST_F(ReturnToStacks, CommandBarPagesAndLoad) {
    open();
    zvBar* bar = form->tbReturnManage->ActiveBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Name(), QStringLiteral("Standard"));
    EXPECT_EQ(bar->Caption(), QStringLiteral("工具栏"));
    EXPECT_EQ(bar->Keys(), QStringList({"Split1", "Check", "ReturnList", "CheckList", "Split2"}));
    const QStringList keys = {"Check", "ReturnList", "CheckList"};
    const QStringList captions = {"书刊验收", "回库清单", "验收清单"};
    for (int i = 0; i < 3; ++i) {
        zvCommand* c = form->tbReturnManage->Command(keys[i]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Caption(), captions[i]);
        EXPECT_EQ(c->TipText(), captions[i]);
    }
    auto front = [this] {
        // The frame drawn last among the three is the one in front.
        const QObjectList kids = form->children();
        int best = -1, at = -1;
        for (int i = 0; i < 3; ++i) {
            const int pos = static_cast<int>(kids.indexOf(form->fraBack[i]));
            if (pos > at) at = pos, best = i;
        }
        return best;
    };
    for (int i : {1, 2, 0, 2}) {
        form->subPressCommand(keys[i]);
        EXPECT_EQ(front(), i);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(form->tbReturnManage->Command(keys[k])->Checked(), k == i);
    }
    form->txtCheckBook->setText(QStringLiteral("B0"));
    form->subPressCommand(QStringLiteral("Check"));
    form->subPressCommand(QStringLiteral("Check"));
    EXPECT_TRUE(form->txtCheckBook->text().isEmpty());
    EXPECT_EQ(front(), 0);
    // Dates start at the workstation's day; the grids empty; option 0.
    frmReturnManage fresh;
    for (QDateEdit* d : {fresh.dtpBegin, fresh.dtpEnd, fresh.dtpReturnBegin, fresh.dtpReturnEnd, fresh.dtpCheckBegin,
                         fresh.dtpCheckEnd})
        EXPECT_EQ(d->date(), QDate::currentDate());
    EXPECT_TRUE(fresh.optType[0]->isChecked());
    EXPECT_EQ(fresh.spdCheck->MaxRows() + fresh.spdReturnList->MaxRows() + fresh.spdCheckList->MaxRows(), 0);
    EXPECT_TRUE(fresh.txtBookName->isReadOnly());
    EXPECT_EQ(fresh.txtBookName->palette().color(QPalette::Base), QColor(192, 192, 192));
}

// The group lists and the hold locations of each page; the location column
// of a list shows only for "所有馆藏地".
TEST_F(ReturnToStacks, GroupAndLocationLists) {
    sql("insert into location_lst (location, location_name, location_property) values ('X01', '临时书库', '07')");
    open();
    auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    };
    // 07 is the second group: "新增组02" (the position after the word, as
    // this window names it); 13 is named by its one department.
    EXPECT_EQ(items(form->cmbReturnTeam), QStringList({"借书处", "新增组02", "东区分馆"}));
    EXPECT_EQ(items(form->cmbCheckTeam), QStringList({"借书处", "新增组02", "东区分馆", "所有馆藏组"}));
    EXPECT_EQ(form->cmbCheckTeam->currentIndex(), 0);
    EXPECT_EQ(items(form->cmbReturnLocation), QStringList({"南区取书处", "闭架书库", "总馆取书处", "所有馆藏地"}));
    EXPECT_EQ(items(form->cmbCheckLocation), QStringList({"南区取书处", "闭架书库", "总馆取书处", "所有馆藏地"}));
    EXPECT_EQ(form->m_varReturnLocation.text(0, 2), QStringLiteral("QT03"));
    EXPECT_TRUE(form->spdReturnList->ColHidden(frmReturnManage::kListLocationCol));
    EXPECT_TRUE(form->spdCheckList->ColHidden(frmReturnManage::kListLocationCol));
    EXPECT_TRUE(form->spdReturnList->ColHidden(7));
    EXPECT_FALSE(form->spdReturnList->ColHidden(8));

    form->cmbReturnLocation->setCurrentIndex(3);
    form->cmbReturnLocation_Click();
    EXPECT_FALSE(form->spdReturnList->ColHidden(frmReturnManage::kListLocationCol));
    form->cmbCheckLocation->setCurrentIndex(3);
    form->cmbCheckLocation_Click();
    EXPECT_FALSE(form->spdCheckList->ColHidden(frmReturnManage::kListLocationCol));
    form->cmbCheckLocation->setCurrentIndex(1);
    form->cmbCheckLocation_Click();
    EXPECT_TRUE(form->spdCheckList->ColHidden(frmReturnManage::kListLocationCol));

    // A group without hold locations leaves only the entry for all.
    form->cmbReturnTeam->setCurrentIndex(1);
    form->cmbReturnTeam_Click();
    EXPECT_EQ(items(form->cmbReturnLocation), QStringList({"所有馆藏地"}));
    EXPECT_FALSE(form->spdReturnList->ColHidden(frmReturnManage::kListLocationCol));
    form->cmbReturnTeam->setCurrentIndex(2);
    form->cmbReturnTeam_Click();
    EXPECT_EQ(items(form->cmbReturnLocation), QStringList({"分馆书库", "所有馆藏地"}));
    // The check-in list's locations follow the local group, not its group list.
    form->cmbCheckTeam->setCurrentIndex(2);
    EXPECT_EQ(items(form->cmbCheckLocation).size(), 4);
    sql("delete from location_lst where location = 'X01'");
}

// Opened from the main window's commands behind right 4030, once.
TEST_F(ReturnToStacks, OpensFromTheMainWindowBehindItsRight) {
    MainWindowSession session;
    frmMain* main = session.main;
    GiveRights({QStringLiteral("4029")});
    main->subOpenReturnList();
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmReturnManage")), nullptr);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("您没有此项操作权限（4030）！"));
    GiveRights({QStringLiteral("4030")});
    main->subOpenReturnList();
    QApplication::processEvents();
    auto* w = qobject_cast<frmReturnManage*>(LoadedWindow(QStringLiteral("frmReturnManage")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("委托回库"));
    EXPECT_TRUE(w->tbReturnManage->Command(QStringLiteral("ReturnList"))->Checked());
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    main->subOpenCheck();
    EXPECT_TRUE(w->tbReturnManage->Command(QStringLiteral("Check"))->Checked());
    EXPECT_FALSE(w->tbReturnManage->Command(QStringLiteral("ReturnList"))->Checked());
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);
    // A check-in through the window the main window opened.
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("7"), QDate::currentDate().toString(Qt::ISODate));
    w->txtCheckBook->setText(QStringLiteral("B01"));
    QTest::keyClick(w->txtCheckBook, Qt::Key_Return);
    EXPECT_EQ(flags(QStringLiteral("P01")), QStringLiteral("R1:5"));
}

// Grabs the window for a look (QUORIN_SCREENSHOT_DIR keeps the pictures).
TEST_F(ReturnToStacks, Screenshot) {
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("4"), QStringLiteral("2026-11-30"));
    open();
    form->resize(1200, 720);
    ASSERT_EQ(form->intCheckInBook(QStringLiteral("B02")), 0);
    ASSERT_EQ(form->intCheckInBook(QStringLiteral("B01")), 0);
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("QUORIN_SCREENSHOT_DIR");
    for (int page = 0; page < 3; ++page) {
        form->subPressCommand(QStringList({"Check", "ReturnList", "CheckList"})[page]);
        QApplication::processEvents();
        const QImage shot = form->grab().toImage();
        EXPECT_GT(shot.width(), 800);
        if (!dir.isEmpty()) shot.save(dir + QStringLiteral("/frmReturnManage-%1.png").arg(page));
    }
}

// One stacks workstation of the race below, run as a process of its own.
TEST(CheckInRaceWorkstation, DISABLED_ScansOneCopy) {
    MessageResponder answers;
    if (!ConnectAndWaitAtRaceBarrier()) GTEST_SKIP() << "run by ReturnToStacks in a process of its own";
    frmReturnManage f;
    f.dtpBegin->setDate(QDate(2026, 11, 28));
    f.dtpEnd->setDate(QDate(2026, 12, 1));
    const int result = f.intCheckInBook(QStringLiteral("B01"));
    const QColor fore = f.spdCheck->MaxRows() > 0 ? f.spdCheck->CellForeColor(1, 1) : QColor();
    PrintRaceResult(QStringLiteral("%1 %2 %3")
                        .arg(result)
                        .arg(fore == kBlue ? QStringLiteral("blue") : QStringLiteral("black"))
                        .arg(answers.texts().join(QLatin1Char('/'))));
    LIB_DB_Disconnect();
}

// Two workstations check in the same returned copy at the same moment: the
// record is shelved once, one workstation lists it black and names the
// reader, the other finds nothing waiting (blue, no reader in its record).
TEST_F(ReturnToStacks, TwoWorkstationsCheckInTheSameCopyAtOnce) {
    arrival(QStringLiteral("P01"), QStringLiteral("R1"), QStringLiteral("4"), QStringLiteral("2026-11-30"));
    QStringList results = RunWorkstationsTogether(dbConnInfo(), QStringLiteral("CheckInRaceWorkstation.*"),
                                                  {QStringLiteral("a"), QStringLiteral("b")});
    results.sort();
    EXPECT_EQ(results, QStringList({"0 black", "0 blue"}));
    EXPECT_EQ(flags(QStringLiteral("P01")), QStringLiteral("R1:5"));
    EXPECT_EQ(rows("select coalesce(cert_id, '') from log_detl where log_type = '44004' order by 1"),
              QStringList({"", "R1"}));
    EXPECT_EQ(sql("select count(*) from log_detl where log_type = '41006'"), QStringLiteral("2"));
}
