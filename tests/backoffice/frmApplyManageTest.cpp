// The request management window and its queue operations on the real server
// with the server clock fixed: the titles with their requester summaries and
// colours, the queue, keep days, cancel, not found with its '106' notice,
// moves, the purges of expired requests, and the desk submitting into a
// queue while the window works on it (separate client processes).
#include "BackOfficeFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "PlatformGrid.h"
#include "basHoldServer.h"
#include "frmApplyEdit.h"
#include "frmApplyManage.h"
#include "frmMain.h"
#include "settings.h"
#include "zvCommandBar.h"

namespace {

const QColor kRed(255, 0, 0);
const QColor kDarkBlue(0, 0, 128);

}  // namespace

class RequestManagement : public BackOfficeSuite {
protected:
    void TearDown() override {
        delete form.data();
        BackOfficeSuite::TearDown();
    }

    // A request of a reader for a title at a location, its number, end date
    // and state.
    void request(const QString& cert, const QString& callNo, const QString& location, int no,
                 const QString& endDate = QStringLiteral("2026-12-20"), const QString& flag = QStringLiteral("0")) {
        sql(QStringLiteral("insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, "
                           "relegate_keep_days, relegate_end_date, relegate_location, wkr_no, relegate_flag) values "
                           "('%1', '%2', '%3', %4, '2026-11-2010:15:00', 30, '%5', 'QT01', 'D001', '%6')")
                .arg(cert, callNo, location)
                .arg(no)
                .arg(endDate, flag));
    }
    // The queue of four for 围城 at the stacks: R1 ... R4 numbered 1 ... 4.
    void queueOfFour() {
        for (int i = 1; i <= 4; ++i) request(QStringLiteral("R%1").arg(i), QStringLiteral("I246/1"), QStringLiteral("SK01"), i);
    }
    // "cert:no:flag" of a title's requests at a location, by cert.
    QStringList queue(const QString& callNo = QStringLiteral("I246/1"), const QString& location = QStringLiteral("SK01")) {
        return rows(QStringLiteral("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst "
                                   "where call_no = '%1' and location = '%2' order by cert_id")
                        .arg(callNo, location));
    }

    frmApplyManage* open() {
        form = new frmApplyManage;
        form->resize(1100, 700);
        form->show();
        QApplication::processEvents();
        return form;
    }
    int titleRow(const QString& callNo, const QString& location = QStringLiteral("SK01")) {
        for (int r = 1; r <= form->spdBook->MaxRows(); ++r)
            if (form->spdBook->GetText(frmApplyManage::COL_CALL_NO, r) == callNo &&
                form->spdBook->GetText(frmApplyManage::COL_LOCATION, r) == location)
                return r;
        return 0;
    }
    // Selects a title as the worker does (a click on its row) and a
    // requester of its queue.
    void select(const QString& callNo, const QString& location = QStringLiteral("SK01"), const QString& cert = QString()) {
        const int row = titleRow(callNo, location);
        ASSERT_GT(row, 0);
        form->spdBook->SetActiveCell(1, row);
        form->spdBook_Click(row, 1);
        if (cert.isEmpty()) return;
        for (int r = 1; r <= form->spdReader->MaxRows(); ++r)
            if (form->spdReader->GetText(frmApplyManage::RCOL_CERT_ID, r) == cert) form->spdReader->SetActiveCell(1, r);
    }
    QStringList queueGrid() {
        QStringList out;
        for (int r = 1; r <= form->spdReader->MaxRows(); ++r) out << form->spdReader->GetText(1, r);
        return out;
    }
    void press(const QString& key) { form->tbFindManage_ButtonClick(form->tbFindManage->Command(key)); }

    QPointer<frmApplyManage> form;
};

TEST_F(RequestManagement, CommandBarAndLocations) {
    open();
    zvBar* bar = form->tbFindManage->ActiveBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Keys(), QStringList({"Split1", "Search", "Split2", "Modify", "Delete", "DeleteUnFind", "Up", "Down",
                                        "Split3", "DeleteOld", "DeleteAllOld", "Split4"}));
    const struct {
        const char* key;
        const char* caption;
        const char* tip;
    } buttons[] = {{"Modify", "修改", "修改选择的申请记录"},
                   {"Delete", "删除", "删除选择的申请记录"},
                   {"DeleteUnFind", "无效", "将选择的申请记录置为未找到图书状态"},
                   {"Up", "上移", "提高选择的申请读者优先级"},
                   {"Down", "下移", "降低选择的申请读者优先级"},
                   {"DeleteOld", "清除", "删除选择的书目所有过期申请记录"},
                   {"DeleteAllOld", "清空", "删除选择的馆藏地所有过期申请记录"}};
    for (const auto& b : buttons) {
        zvCommand* c = form->tbFindManage->Command(QString::fromLatin1(b.key));
        ASSERT_NE(c, nullptr) << b.key;
        EXPECT_EQ(c->Caption(), QString::fromUtf8(b.caption));
        EXPECT_EQ(c->TipText(), QString::fromUtf8(b.tip));
    }
    QStringList locations;
    for (int i = 0; i < form->cmbLocation->count(); ++i) locations << form->cmbLocation->itemText(i);
    EXPECT_EQ(locations, QStringList({"南区取书处", "闭架书库", "总馆取书处", "分馆书库", "不限馆藏地"}));
    EXPECT_EQ(form->cmbLocation->currentIndex(), 4);
    // Nothing pending: every command does nothing.
    for (const auto& b : buttons) press(QString::fromLatin1(b.key));
    EXPECT_EQ(boxes->count(), 0);
}

// Titles with their summaries and colours: all expired red, some dark blue,
// none the grid's colour; a title at two locations twice.
TEST_F(RequestManagement, TitlesWithSummariesAndColours) {
    request(QStringLiteral("R1"), QStringLiteral("I246/1"), QStringLiteral("SK01"), 1, QStringLiteral("2026-11-30"));
    request(QStringLiteral("R2"), QStringLiteral("I246/1"), QStringLiteral("SK01"), 2, QStringLiteral("2026-11-25"));
    request(QStringLiteral("R3"), QStringLiteral("I246/2"), QStringLiteral("SK01"), 1, QStringLiteral("2026-11-30"));
    request(QStringLiteral("R4"), QStringLiteral("I246/2"), QStringLiteral("SK01"), 2, QStringLiteral("2026-12-01"));
    request(QStringLiteral("R5"), QStringLiteral("I246/1"), QStringLiteral("QT01"), 1, QStringLiteral("2026-12-05"));
    request(QStringLiteral("R5"), QStringLiteral("I210/3"), QStringLiteral("SK01"), 0, QStringLiteral("2026-11-01"),
            QStringLiteral("2"));  // cancelled: not listed
    open();
    ASSERT_EQ(form->spdBook->MaxRows(), 3);
    // By location order (SK01 before QT01), then call number.
    EXPECT_EQ(form->spdBook->RowTexts(1).mid(1),
              QStringList({"I246/1", "围城", "钱锺书", "人民文学出版社", "一级", "M1", "SK01", "闭架书库",
                           "[2026-11-25|2026-11-20|李华][2026-11-30|2026-11-20|张晓明]"}));
    EXPECT_EQ(form->spdBook->GetText(1, 2), QStringLiteral("I246/2"));
    EXPECT_EQ(form->spdBook->GetText(frmApplyManage::COL_LOCATION, 3), QStringLiteral("QT01"));
    EXPECT_EQ(form->spdBook->CellForeColor(1, 1), kRed);
    EXPECT_EQ(form->spdBook->CellForeColor(2, 9), kDarkBlue);
    EXPECT_NE(form->spdBook->CellForeColor(3, 1), kRed);
    EXPECT_NE(form->spdBook->CellForeColor(3, 1), kDarkBlue);
    EXPECT_TRUE(form->spdBook->ColHidden(frmApplyManage::COL_MARC_REC_NO));
    EXPECT_TRUE(form->spdBook->ColHidden(frmApplyManage::COL_LOCATION));
    EXPECT_EQ(form->spdReader->MaxRows(), 0);
    EXPECT_TRUE(form->m_strCurLocation.isEmpty());

    form->cmbLocation->setCurrentIndex(form->cmbLocation->findText(QStringLiteral("总馆取书处")));
    ASSERT_EQ(form->cmbLocation_Click(), 0);
    ASSERT_EQ(form->spdBook->MaxRows(), 1);
    EXPECT_EQ(form->m_strCurLocation, QStringLiteral("QT01"));

    // The queue of a title; expired rows red; a key released in the titles
    // grid loads the queue of its active row.
    form->cmbLocation->setCurrentIndex(4);
    form->cmbLocation_Click();
    select(QStringLiteral("I246/2"));
    EXPECT_EQ(form->spdReader->RowTexts(1).mid(1),
              QStringList({"R3", "王芳", "教师", "一级", "2026-11-2010:15:00", "30", "2026-11-30"}));
    EXPECT_EQ(form->spdReader->CellForeColor(1, 1), kRed);
    EXPECT_NE(form->spdReader->CellForeColor(2, 1), kRed);
    form->spdBook->setFocus();
    form->spdBook->SetActiveCell(1, 1);
    QTest::keyRelease(form->spdBook, Qt::Key_Up);
    EXPECT_EQ(queueGrid(), QStringList({"R1", "R2"}));
    EXPECT_EQ(form->m_strCallNo, QStringLiteral("I246/1"));
}

// Cancelling the second of four: state '2', number 0, the others 1, 2, 3 —
// also with a queue the desk has changed since the list was loaded.
TEST_F(RequestManagement, CancelRenumbersTheQueue) {
    queueOfFour();
    open();
    select(QStringLiteral("I246/1"), QStringLiteral("SK01"), QStringLiteral("R2"));
    boxes->answer(1);
    press(QStringLiteral("Delete"));
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(queue(), QStringList({"R1:1:0", "R2:0:2", "R3:2:0", "R4:3:0"}));
    EXPECT_EQ(queueGrid(), QStringList({"R1", "R3", "R4"}));
    EXPECT_EQ(operLog(), QStringList({"44006|M1||R2|SK01|I246/1|"}));
    // Declined: nothing.
    boxes->answer(2);
    press(QStringLiteral("Delete"));
    EXPECT_EQ(queue(), QStringList({"R1:1:0", "R2:0:2", "R3:2:0", "R4:3:0"}));

    // The stacks serve R1 meanwhile (the rest move up): the list still shows
    // R4 with number 3; its cancel reads its number now and leaves no gap.
    sql("update relegate_lst set relegate_flag = '1', relegate_no = 0 where cert_id = 'R1';"
        "update relegate_lst set relegate_no = relegate_no - 1 where relegate_flag = '0'");
    select(QStringLiteral("I246/1"), QStringLiteral("SK01"), QStringLiteral("R3"));
    sql("update relegate_lst set relegate_flag = '1', relegate_no = 0 where cert_id = 'R3';"
        "update relegate_lst set relegate_no = relegate_no - 1 where relegate_flag = '0'");
    boxes->answer(1);
    press(QStringLiteral("Delete"));
    // R3 was served in between: nothing changes, the worker is told.
    EXPECT_EQ(queue(), QStringList({"R1:0:1", "R2:0:2", "R3:0:1", "R4:1:0"}));
    EXPECT_TRUE(boxes->lastText().contains(QStringLiteral("已被处理")));
    EXPECT_EQ(queueGrid(), QStringList({"R4"}));
}

// Not found: the '106' notice for a reader with an address (one row per
// title and location), none for readers without, state '4'.
TEST_F(RequestManagement, NotFoundQueuesTheNoticeAndCancels) {
    queueOfFour();
    request(QStringLiteral("R5"), QStringLiteral("I246/1"), QStringLiteral("SK01"), 5);
    open();
    select(QStringLiteral("I246/1"), QStringLiteral("SK01"), QStringLiteral("R1"));
    boxes->answer(1);
    press(QStringLiteral("DeleteUnFind"));
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes().last().text, QStringLiteral("是否将选择记录置为无效并给读者发送未找到图书通知？"));
    EXPECT_EQ(boxes->boxes().last().buttons, MsgButtons::OkCancel);
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Question);
    EXPECT_EQ(boxes->boxes().last().title, QStringLiteral("委托申请管理"));
    // Two copies of 围城 in the register: still one notice.
    EXPECT_EQ(rows("select cert_id, name, email, type_code, get_date, server_date, m_title, m_author, marc_rec_no, "
                   "m_call_no, loca_name, coalesce(prop_no, '-') from mail_data"),
              QStringList({"R1|张晓明|zhang@reader.example|106|2026-12-01|2026-12-01|围城|钱锺书|M1|I246/1|闭架书库|-"}));
    EXPECT_EQ(queue(), QStringList({"R1:0:4", "R2:1:0", "R3:2:0", "R4:3:0", "R5:4:0"}));
    EXPECT_EQ(operLog(), QStringList({"44006|M1||R1|SK01|I246/1|"}));
    // No address (" ", NULL, ""): no notice, no message, still cancelled.
    for (const char* cert : {"R2", "R3", "R4"}) {
        select(QStringLiteral("I246/1"), QStringLiteral("SK01"), QString::fromLatin1(cert));
        boxes->clear();
        boxes->answer(1);
        press(QStringLiteral("DeleteUnFind"));
        EXPECT_EQ(boxes->count(), 1);
    }
    EXPECT_EQ(sql("select count(*) from mail_data"), QStringLiteral("1"));
    EXPECT_EQ(queue(), QStringList({"R1:0:4", "R2:0:4", "R3:0:4", "R4:0:4", "R5:1:0"}));
    // No: nothing.
    select(QStringLiteral("I246/1"), QStringLiteral("SK01"), QStringLiteral("R5"));
    boxes->answer(2);
    press(QStringLiteral("DeleteUnFind"));
    EXPECT_EQ(queue().last(), QStringLiteral("R5:1:0"));
}

// Moves: the third of four up swaps 3 and 2 with two records; the ends and a
// queue of one do nothing; a move reads the numbers as they are now.
TEST_F(RequestManagement, MovesSwapWithTheNeighbourOfNow) {
    queueOfFour();
    request(QStringLiteral("R5"), QStringLiteral("I246/2"), QStringLiteral("SK01"), 1);
    open();
    select(QStringLiteral("I246/1"), QStringLiteral("SK01"), QStringLiteral("R3"));
    press(QStringLiteral("Up"));
    EXPECT_EQ(queue(), QStringList({"R1:1:0", "R2:3:0", "R3:2:0", "R4:4:0"}));
    EXPECT_EQ(operLog(), QStringList({"44005|M1||R2|SK01|I246/1|", "44005|M1||R3|SK01|I246/1|"}));
    EXPECT_EQ(queueGrid(), QStringList({"R1", "R3", "R2", "R4"}));
    EXPECT_EQ(form->spdReader->Row(), 2);
    press(QStringLiteral("Down"));
    EXPECT_EQ(queue(), QStringList({"R1:1:0", "R2:2:0", "R3:3:0", "R4:4:0"}));
    sql("delete from log_detl");
    select(QStringLiteral("I246/1"), QStringLiteral("SK01"), QStringLiteral("R1"));
    press(QStringLiteral("Up"));
    select(QStringLiteral("I246/1"), QStringLiteral("SK01"), QStringLiteral("R4"));
    press(QStringLiteral("Down"));
    select(QStringLiteral("I246/2"), QStringLiteral("SK01"), QStringLiteral("R5"));
    press(QStringLiteral("Up"));
    press(QStringLiteral("Down"));
    EXPECT_EQ(queue(), QStringList({"R1:1:0", "R2:2:0", "R3:3:0", "R4:4:0"}));
    EXPECT_TRUE(operLog().isEmpty());
    EXPECT_EQ(boxes->count(), 0);

    // The list shows R1..R4; the stacks serve R1 (the rest move up to 1..3).
    // Moving R4 down is now a move of the last: nothing. Moving R3 up swaps
    // it with R2, its neighbour now.
    select(QStringLiteral("I246/1"), QStringLiteral("SK01"), QStringLiteral("R3"));
    sql("update relegate_lst set relegate_flag = '1', relegate_no = 0 where cert_id = 'R1';"
        "update relegate_lst set relegate_no = relegate_no - 1 where relegate_flag = '0' and call_no = 'I246/1'");
    press(QStringLiteral("Up"));
    EXPECT_EQ(queue(), QStringList({"R1:0:1", "R2:2:0", "R3:1:0", "R4:3:0"}));
    EXPECT_EQ(queueGrid(), QStringList({"R3", "R2", "R4"}));
}

// Keep days through the dialog: a whole number (negative too) is stored with
// its end date; text that is no whole number and dates off the calendar are
// refused; an empty box restores the old value.
TEST_F(RequestManagement, KeepDaysThroughTheDialog) {
    queueOfFour();
    open();
    select(QStringLiteral("I246/1"), QStringLiteral("SK01"), QStringLiteral("R2"));
    QStringList shown;
    auto runDialog = [&](std::function<void(frmApplyEdit*)> act) {
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmApplyEdit*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            shown << d->windowTitle() + QLatin1Char('|') + d->lblBeginDate->text() + QLatin1Char('|') +
                         d->lblOldKeepDay->text() + QLatin1Char('|') + d->lblEndDate->text() + QLatin1Char('|') +
                         d->cmdOK->text();
            act(d);
        });
        return form->intModifyKeepDays(2);
    };
    auto stored = [this] {
        return sql("select relegate_keep_days || '|' || relegate_end_date from relegate_lst where cert_id = 'R2'");
    };
    EXPECT_EQ(runDialog([](frmApplyEdit* d) { d->cmdCancel->click(); }), 0);
    EXPECT_EQ(shown.last(), QStringLiteral("修改|2026-11-20|30|2026-12-20|确认(&O)"));
    EXPECT_EQ(stored(), QStringLiteral("30|2026-12-20"));

    EXPECT_EQ(runDialog([](frmApplyEdit* d) {
                  d->txtNewKeepDay->setText(QStringLiteral("10"));
                  EXPECT_EQ(d->lblEndDate->text(), QStringLiteral("2026-11-30"));
                  d->cmdOK->click();
              }),
              0);
    EXPECT_EQ(stored(), QStringLiteral("10|2026-11-30"));
    EXPECT_EQ(operLog(), QStringList({"44005|M1||R2|SK01|I246/1|"}));
    EXPECT_EQ(form->spdReader->GetText(frmApplyManage::RCOL_KEEP_DAYS, 2), QStringLiteral("10"));

    EXPECT_EQ(runDialog([](frmApplyEdit* d) {
                  d->txtNewKeepDay->setText(QStringLiteral("-5"));
                  d->cmdOK->click();
              }),
              0);
    EXPECT_EQ(stored(), QStringLiteral("-5|2026-11-15"));

    // Refusals keep the dialog open; then Cancel.
    const char* const refused[] = {"abc", "7天", "1.5", "99999999999", "3000000"};
    for (const char* text : refused) {
        boxes->clear();
        runDialog([text](frmApplyEdit* d) {
            d->txtNewKeepDay->setText(QString::fromUtf8(text));
            d->cmdOK->click();
            EXPECT_TRUE(d->isVisible()) << text;
            d->cmdCancel->click();
        });
        EXPECT_EQ(boxes->count(), 1) << text;
        EXPECT_EQ(stored(), QStringLiteral("-5|2026-11-15")) << text;
    }
    // Empty: the old value comes back, the dialog stays.
    runDialog([](frmApplyEdit* d) {
        d->txtNewKeepDay->clear();
        d->cmdOK->click();
        EXPECT_EQ(d->txtNewKeepDay->text(), QStringLiteral("-5"));
        EXPECT_TRUE(d->isVisible());
        d->cmdCancel->click();
    });
    EXPECT_EQ(frmApplyEdit::strRequestEndDate(QStringLiteral("2026-11-2010:15:00"), 3'000'000), QString());
    EXPECT_EQ(frmApplyEdit::strRequestEndDate(QStringLiteral("2026-11-20"), -740'000), QString());
    EXPECT_EQ(frmApplyEdit::strRequestEndDate(QStringLiteral("2026-11-20"), 36500), QStringLiteral("2126-10-27"));
    // The header row opens nothing.
    form->spdReader_DblClick(0, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The title purge: the expired requests '2' and 0, the others keep their
// numbers, one record per request cancelled; none expired: nothing.
TEST_F(RequestManagement, PurgeOfATitle) {
    request(QStringLiteral("R1"), QStringLiteral("I246/1"), QStringLiteral("SK01"), 1, QStringLiteral("2026-11-30"));
    request(QStringLiteral("R2"), QStringLiteral("I246/1"), QStringLiteral("SK01"), 2, QStringLiteral("2026-12-01"));
    request(QStringLiteral("R3"), QStringLiteral("I246/1"), QStringLiteral("SK01"), 3, QStringLiteral("2026-11-02"));
    request(QStringLiteral("R4"), QStringLiteral("I246/1"), QStringLiteral("QT01"), 1, QStringLiteral("2026-11-02"));
    request(QStringLiteral("R5"), QStringLiteral("I246/2"), QStringLiteral("SK01"), 1, QStringLiteral("2026-12-09"));
    open();
    select(QStringLiteral("I246/1"));
    boxes->answer(1);
    press(QStringLiteral("DeleteOld"));
    EXPECT_EQ(queue(), QStringList({"R1:0:2", "R2:2:0", "R3:0:2"}));
    EXPECT_EQ(queue(QStringLiteral("I246/1"), QStringLiteral("QT01")), QStringList({"R4:1:0"}));
    EXPECT_EQ(operLog(), QStringList({"44006|M1||R1|SK01|I246/1|", "44006|M1||R3|SK01|I246/1|"}));
    EXPECT_EQ(queueGrid(), QStringList({"R2"}));
    sql("delete from log_detl");
    select(QStringLiteral("I246/2"));
    boxes->answer(1);
    press(QStringLiteral("DeleteOld"));
    EXPECT_EQ(queue(QStringLiteral("I246/2")), QStringList({"R5:1:0"}));
    EXPECT_TRUE(operLog().isEmpty());
    EXPECT_EQ(queueGrid(), QStringList({"R5"}));
}

// The location purge: the expired requests of the chosen location, or of all
// with "不限馆藏地", with one log row each; the titles are loaded again.
TEST_F(RequestManagement, PurgeOfALocationAndOfAll) {
    request(QStringLiteral("R1"), QStringLiteral("I246/1"), QStringLiteral("SK01"), 1, QStringLiteral("2026-11-30"));
    request(QStringLiteral("R2"), QStringLiteral("I246/1"), QStringLiteral("SK01"), 2, QStringLiteral("2026-12-01"));
    request(QStringLiteral("R3"), QStringLiteral("I246/2"), QStringLiteral("SK01"), 1, QStringLiteral("2026-11-02"));
    request(QStringLiteral("R4"), QStringLiteral("I246/1"), QStringLiteral("QT01"), 1, QStringLiteral("2026-11-02"));
    request(QStringLiteral("R5"), QStringLiteral("I246/1"), QStringLiteral("QT01"), 2, QStringLiteral("2026-12-02"));
    g_strLocation = QStringLiteral("SK01");
    open();
    form->cmbLocation->setCurrentIndex(form->cmbLocation->findText(QStringLiteral("闭架书库")));
    form->cmbLocation_Click();
    select(QStringLiteral("I246/1"));
    boxes->answer(1);
    press(QStringLiteral("DeleteAllOld"));
    EXPECT_EQ(rows("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst order by cert_id"),
              QStringList({"R1:0:2", "R2:2:0", "R3:0:2", "R4:1:0", "R5:2:0"}));
    EXPECT_EQ(rows("select log_type, log_date, log_time, wkr_no, computer, location_name, marc_rec_no, "
                   "coalesce(prop_no, '-'), cert_id, data1, data2 from log_detl order by cert_id"),
              QStringList({"44006|2026-12-01|10:00:00|S001|STACKS-1|闭架书库|M1|-|R1|闭架书库|I246/1",
                           "44006|2026-12-01|10:00:00|S001|STACKS-1|闭架书库|M2|-|R3|闭架书库|I246/2"}));
    EXPECT_EQ(form->spdBook->MaxRows(), 1);  // the titles loaded again
    EXPECT_EQ(form->spdReader->MaxRows(), 0);
    sql("delete from log_detl");
    form->cmbLocation->setCurrentIndex(form->cmbLocation->count() - 1);
    form->cmbLocation_Click();
    boxes->answer(1);
    press(QStringLiteral("DeleteAllOld"));
    EXPECT_EQ(rows("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst order by cert_id"),
              QStringList({"R1:0:2", "R2:2:0", "R3:0:2", "R4:0:2", "R5:2:0"}));
    EXPECT_EQ(rows("select cert_id || '|' || data1 from log_detl"), QStringList({"R4|总馆取书处"}));
    // Nothing expired: nothing changes, nothing logged.
    sql("delete from log_detl");
    boxes->answer(1);
    press(QStringLiteral("DeleteAllOld"));
    EXPECT_TRUE(operLog().isEmpty());
}

// Opened from the main window behind right 4031, focused, once.
TEST_F(RequestManagement, OpensFromTheMainWindowBehindItsRight) {
    MainWindowSession session;
    frmMain* main = session.main;
    GiveRights({QStringLiteral("4030")});
    main->subOpenApplyManage();
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmApplyManage")), nullptr);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("您没有此项操作权限（4031）！"));
    GiveRights({QStringLiteral("4031")});
    main->subOpenApplyManage();
    QApplication::processEvents();
    auto* w = qobject_cast<frmApplyManage*>(LoadedWindow(QStringLiteral("frmApplyManage")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("委托申请管理"));
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    main->subOpenApplyManage();
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1);
}

// Grabs the window for a look (QUORIN_SCREENSHOT_DIR keeps the picture).
TEST_F(RequestManagement, Screenshot) {
    queueOfFour();
    request(QStringLiteral("R5"), QStringLiteral("I246/2"), QStringLiteral("SK01"), 1, QStringLiteral("2026-11-02"));
    sql("update relegate_lst set relegate_end_date = '2026-11-25' where cert_id = 'R3'");
    open();
    form->resize(1200, 720);
    select(QStringLiteral("I246/1"), QStringLiteral("SK01"), QStringLiteral("R2"));
    form->spdBook->SetActiveCell(1, 2);  // the first title's colour shows
    QApplication::processEvents();
    // No text is cut.
    for (PlatformGrid* g : {form->spdBook, form->spdReader})
        for (int c = 1; c <= g->MaxCols(); ++c)
            if (!g->ColHidden(c)) {
                EXPECT_GE(g->ColWidth(c), g->MaxTextColWidth(c)) << c;
            }
    const QImage shot = form->grab().toImage();
    EXPECT_GT(shot.width(), 800);
    const QString dir = qEnvironmentVariable("QUORIN_SCREENSHOT_DIR");
    if (!dir.isEmpty()) shot.save(dir + QStringLiteral("/frmApplyManage.png"));
}

// One workstation of the race below: the desk submitting a request into the
// queue as the desk's submission does it (the queue's lock, the last number
// read under it, the next one inserted), or the request management window
// moving a requester up or cancelling one. The role is "desk:", "up:" or
// "cancel:" followed by the reader.
TEST(QueueRaceWorkstation, DISABLED_WorksOnTheQueue) {
    MessageResponder answers;
    answers.setHandler([](const MsgRecord&) { return kMsgOk; });
    const QString role = qEnvironmentVariable(kRaceRole);
    const QString cert = role.section(QLatin1Char(':'), 1);
    std::unique_ptr<frmApplyManage> manage;
    if (!qEnvironmentVariableIsEmpty(kRaceConn) && !role.startsWith(QLatin1String("desk"))) {
        // The window with its list loaded before the others start.
        ResetSharedState();
        ASSERT_EQ(ConnectClient(qEnvironmentVariable(kRaceConn)), 0);
        ASSERT_EQ(LoadBaseCodes(), 0);
        manage = std::make_unique<frmApplyManage>();
        for (int r = 1; r <= manage->spdBook->MaxRows(); ++r)
            if (manage->spdBook->GetText(1, r) == QLatin1String("I246/1")) manage->spdBook->SetActiveCell(1, r);
        manage->spdBook_Click(manage->spdBook->Row(), 1);
        for (int r = 1; r <= manage->spdReader->MaxRows(); ++r)
            if (manage->spdReader->GetText(1, r) == cert) manage->spdReader->SetActiveCell(1, r);
        LIB_DB_Disconnect();
    }
    if (!ConnectAndWaitAtRaceBarrier()) GTEST_SKIP() << "run by RequestManagement in a process of its own";
    int result = -1;
    if (role.startsWith(QLatin1String("desk"))) {
        LIB_DB_BeginTrans();
        result = LockRequestQueue(QStringLiteral("I246/1"), QStringLiteral("SK01"));
        SelectResult last;
        if (result == 0)
            result = LIB_DB_SelectData(QStringLiteral("select max(relegate_no) from relegate_lst where call_no = 'I246/1' "
                                                      "and location = 'SK01' and relegate_flag = '0'"),
                                       last, 0);
        if (result == 0)
            result = LIB_DB_Execute(QStringLiteral("insert into relegate_lst (cert_id, call_no, location, relegate_no, "
                                                   "relegate_date, relegate_keep_days, relegate_end_date, relegate_flag) "
                                                   "values (%1, 'I246/1', 'SK01', %2, '2026-12-0110:00:00', 30, "
                                                   "'2026-12-31', '0')")
                                        .arg(LIB_SqlQuote(cert))
                                        .arg(static_cast<int>(last.number(0, 2)) + 1));
        if (result == 0)
            result = LIB_DB_CommitTrans();
        else
            LIB_DB_Rollback();
    } else if (role.startsWith(QLatin1String("up"))) {
        result = manage->intMoveRequest(0);
    } else if (role.startsWith(QLatin1String("cancel"))) {
        result = manage->intCancelRequest(QStringLiteral("2"));
    }
    PrintRaceResult(QStringLiteral("%1 %2").arg(result).arg(answers.texts().join(QLatin1Char('/'))));
    LIB_DB_Disconnect();
}

// The desk submits into a queue of four while the window moves a requester
// up and cancels another, each a client process of its own released
// together: the pending queue stays numbered 1 ... n without a gap or a
// double, the move and the cancel both done.
TEST_F(RequestManagement, DeskSubmissionsDuringAMoveAndACancelLeaveAConsistentQueue) {
    sql("insert into reader (cert_id, name, volt_flag, redr_flag) values ('R6', '刘洋', 0, '1'), ('R7', '赵磊', 0, '1') "
        "on conflict do nothing");
    queueOfFour();
    const QStringList results = RunWorkstationsTogether(dbConnInfo(), QStringLiteral("QueueRaceWorkstation.*"),
                                                        {"desk:R6", "up:R3", "cancel:R2", "desk:R7"});
    for (const QString& r : results) EXPECT_TRUE(r.startsWith(QLatin1String("0"))) << r.toStdString();
    // Five pending (R1, R3, R4, R6, R7), numbered 1 ... 5 once each.
    EXPECT_EQ(rows("select relegate_no from relegate_lst where relegate_flag = '0' order by relegate_no"),
              QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(sql("select relegate_flag || ':' || relegate_no from relegate_lst where cert_id = 'R2'"), QStringLiteral("2:0"));
    // R3 moved up past whoever was right before it at that moment: R2 when
    // the move came first (R2 then cancelled), R1 when the cancel did.
    const QStringList order = rows("select cert_id from relegate_lst where relegate_flag = '0' and cert_id in "
                                   "('R1', 'R3', 'R4') order by relegate_no");
    EXPECT_TRUE(order == QStringList({"R3", "R1", "R4"}) || order == QStringList({"R1", "R3", "R4"}))
        << order.join(',').toStdString();
    EXPECT_EQ(rows("select cert_id from relegate_lst where relegate_flag = '0' and relegate_no > 3 order by cert_id"),
              QStringList({"R6", "R7"}));
}
