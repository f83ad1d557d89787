// The worker's own workload: the periods, the range boxes and their colours,
// plain numbers, and a failed select that leaves nothing stale.
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "LogFixture.h"
#include "BoxTexts.h"
#include "PlatformGrid.h"
#include "WindowSizeGuard.h"
#include "desktopkeys.h"
#include "desktoppaste.h"
#include "frmStatJob.h"

namespace {
// The colour a range box paints its text area with; the tests read white as the box that takes the
// next calendar day and kGrey as a box that does not.
QColor base(const QLineEdit* box) { return box->palette().color(QPalette::Base); }
const QColor kGrey(212, 212, 212);
}  // namespace

class StatJob : public LogFixture {
protected:
    void SetUp() override {
        LogFixture::SetUp();
        // Only D001's rows whose job type starts with 4 count. For 401 the volumes are 1
        // (January), 2 (1 March), 3 (5 March) and 7 (2024), so year 2023 gives 6, March gives 5
        // and the day gives 3. The two 415 rows sum to kinds 2, volume 2 and amount 1.2+1.3=2.5.
        // The S001 row and the 501 row never appear.
        sql("insert into wkr_job_qty values "
            "('401', 0, 1, 0, 'D001', '2023-01-10'), ('401', 0, 2, 0, 'D001', '2023-03-01'),"
            "('401', 0, 3, 0, 'D001', '2023-03-05'), ('415', 1, 1, 1.2, 'D001', '2023-03-05'),"
            "('415', 1, 1, 1.3, 'D001', '2023-03-05'), ('401', 0, 50, 0, 'S001', '2023-03-05'),"
            "('401', 0, 7, 0, 'D001', '2024-03-05'), ('501', 4, 4, 4, 'D001', '2023-03-05')");
        // The server clock fixes the default day at 2023-03-05, so the calendar, the boxes and
        // every LIKE pattern are known in advance.
        SetServerClock("2023-03-05 10:00:00");
    }
    void TearDown() override {
        // Clears the clock set in SetUp so that later fixtures read the server's own time.
        SetServerClock("");
        LogFixture::TearDown();
    }
    // The head is set before Form_Load because the load lists only the job types that this LIKE
    // pattern matches.
    std::unique_ptr<frmStatJob> open(const QString& head = "4%") {
        auto w = std::make_unique<frmStatJob>();
        // Without this, closing the window would delete it while the unique_ptr still owns it.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->m_strJobHead = head;
        w->Form_Load();
        return w;
    }
    // Row 0 is the caption row, so only rows 1 to MaxRows are joined; a row with no counts reads
    // like "借书|||".
    static QStringList cells(const PlatformGrid* g) {
        QStringList out;
        for (int r = 1; r <= g->MaxRows(); ++r) out << g->RowTexts(r).join('|');
        return out;
    }
    // A click, unlike setChecked, runs the window's option handlers, and those enable or disable
    // the range boxes.
    static void choose(frmStatJob& w, int option) {
        w.optStatType[option]->click();
    }
};

TEST_F(StatJob, OpensOnTheServerDayWithTheHeadsJobTypes) {
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "工作量统计");
    EXPECT_EQ(w->lblTitle[0]->text(), "工号:D001");
    EXPECT_EQ(cells(w->spdJob), QStringList({"借书|||", "还书|||", "收取超期违约金|||", "免交超期违约金|||"}));
    EXPECT_EQ(w->spdJob->RowTexts(0).mid(1), QStringList({"种数", "册数", "价格"}));
    EXPECT_EQ(w->calJob->selectedDate(), QDate(2023, 3, 5));
    EXPECT_EQ(w->txtBgnDay->text(), "2023-03-05");
    EXPECT_EQ(w->txtEndDay->text(), "2023-03-05");
    EXPECT_TRUE(w->optStatType[frmStatJob::StatDay]->isChecked());
    EXPECT_FALSE(w->txtBgnDay->isEnabled());
    EXPECT_TRUE(w->txtBgnDay->isReadOnly());
    EXPECT_EQ(base(w->txtBgnDay), QColor(Qt::white));
    auto none = open("");
    // A head of "" gives a table with no rows at all.
    EXPECT_EQ(none->spdJob->MaxRows(), 0) << "an empty head matches no job type";
}

TEST_F(StatJob, PeriodsCountTheirDaysInPlainNumbers) {
    auto w = open();
    const struct {
        int option;
        QStringList expected;
    } cases[] = {
        {frmStatJob::StatYear, {"借书|0|6|0", "还书|||", "收取超期违约金|2|2|2.5", "免交超期违约金|||"}},
        {frmStatJob::StatMonth, {"借书|0|5|0", "还书|||", "收取超期违约金|2|2|2.5", "免交超期违约金|||"}},
        {frmStatJob::StatDay, {"借书|0|3|0", "还书|||", "收取超期违约金|2|2|2.5", "免交超期违约金|||"}},
    };
    // The same window is reused, so each Stat click must overwrite the previous period's numbers.
    for (const auto& c : cases) {
        choose(*w, c.option);
        w->cmdStat_Click();
        EXPECT_EQ(cells(w->spdJob), c.expected) << c.option;
    }
    // After the loop the last statement built is the day's.
    EXPECT_TRUE(g_strSql.contains(" AND oper_date LIKE '2023-03-05%'"));
    // The quote in the worker number is doubled inside the literal.
    EXPECT_EQ(StatJobSql("O'N", "2023", false, "", ""),
              " SELECT job_type, SUM(kind),SUM(volume),SUM(amount) FROM wkr_job_qty WHERE wkr_no_f='O''N'"
              " AND oper_date LIKE '2023%' GROUP BY job_type ORDER BY job_type");
    // Whole amounts show with no decimal point.
    EXPECT_EQ(StatJobNumber(2.5), "2.5");
    EXPECT_EQ(StatJobNumber(3), "3");
    // No message was shown for any of these counts.
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(StatJob, RangeBoxesTakeCalendarDaysAndBoundTheCount) {
    auto w = open();
    choose(*w, frmStatJob::StatRange);
    EXPECT_TRUE(w->txtBgnDay->isEnabled());
    EXPECT_EQ(base(w->txtBgnDay), kGrey);
    EXPECT_EQ(base(w->txtEndDay), kGrey);
    // Choosing the range option leaves both boxes grey, so this day lands in neither box.
    w->calJob_DateClick(QDate(2023, 3, 1));
    EXPECT_EQ(w->txtBgnDay->text(), "2023-03-05") << "both boxes grey: the day goes nowhere";
    w->txtBgnDay_Click();
    EXPECT_EQ(base(w->txtBgnDay), QColor(Qt::white));
    EXPECT_EQ(base(w->txtEndDay), kGrey);
    w->calJob_DateClick(QDate(2023, 3, 1));
    // Clicking the end box greys the begin box, so only one box takes the day at a time.
    w->txtEndDay_Click();
    EXPECT_EQ(base(w->txtBgnDay), kGrey);
    w->calJob_DateClick(QDate(2023, 3, 5));
    EXPECT_EQ(w->txtBgnDay->text(), "2023-03-01");
    EXPECT_EQ(w->txtEndDay->text(), "2023-03-05");
    w->cmdStat_Click();
    // 2 on 1 March plus 3 on 5 March gives 5.
    EXPECT_EQ(cells(w->spdJob).first(), "借书|0|5|0") << "both ends included";
    EXPECT_TRUE(g_strSql.contains(" AND oper_date >= '2023-03-01' AND oper_date<='2023-03-05'"));

    // A reversed range finds nothing and leaves every cell empty.
    w->txtBgnDay_Click();
    // A begin of 2023-03-06 is later than the end of 2023-03-05, so the range is reversed.
    w->calJob_DateClick(QDate(2023, 3, 6));
    w->cmdStat_Click();
    EXPECT_EQ(cells(w->spdJob), QStringList({"借书|||", "还书|||", "收取超期违约金|||", "免交超期违约金|||"}));

    // Another option disables the boxes, keeping their colours; a calendar
    // click then changes neither and only counts that day when asked.
    choose(*w, frmStatJob::StatDay);
    EXPECT_FALSE(w->txtBgnDay->isEnabled());
    EXPECT_EQ(base(w->txtBgnDay), QColor(Qt::white));
    // The day count reads the calendar's selected date, 1 March, which has volume 2, while the
    // disabled boxes keep 2023-03-06.
    w->calJob->setSelectedDate(QDate(2023, 3, 1));
    w->calJob_DateClick(QDate(2023, 3, 1));
    EXPECT_EQ(w->txtBgnDay->text(), "2023-03-06");
    w->cmdStat_Click();
    EXPECT_EQ(cells(w->spdJob).first(), "借书|0|2|0");
}

TEST_F(StatJob, RangeBoxesAnswerTheDesktopKeys) {
    auto w = open();
    ASSERT_TRUE(ActivateForKeys(w.get()));
    choose(*w, frmStatJob::StatRange);
    // The boxes take their days from the calendar only: Delete and typing
    // change nothing, the caret and the focus move as in any box.
    for (QLineEdit* box : {w->txtBgnDay, w->txtEndDay})
        EXPECT_EQ(DesktopKeyFaults(box, "2023-03-05", "1-x"), QStringList());
    EXPECT_EQ(w->txtBgnDay->text(), "2023-03-05");
}

TEST_F(StatJob, RangeBoxesTakeNothingPastedOrDropped) {
    auto w = open();
    ASSERT_TRUE(ActivateForKeys(w.get()));
    choose(*w, frmStatJob::StatRange);
    // Locked: the calendar alone gives them their days, whatever the
    // clipboard holds.
    EXPECT_EQ(DesktopPasteFaults({
                  {w->txtBgnDay, "2023-03-05", "2024-01-01", "2023-03-05"},
                  {w->txtEndDay, "2023-03-05", "abc", "2023-03-05"},
                  {w->txtEndDay, "", "2023-03-05", ""},
              }),
              QStringList());
}

TEST_F(StatJob, FailedCountIsReportedAndLeavesNoStaleNumbers) {
    auto w = open();
    w->cmdStat_Click();
    ASSERT_EQ(cells(w->spdJob).first(), "借书|0|3|0");
    // Renaming the table makes the next select fail.
    sql("alter table wkr_job_qty rename to wkr_job_qty_away");
    w->cmdStat_Click();
    // The table is renamed back before any expectation is checked, so a failing check cannot leave
    // it missing for later tests.
    sql("alter table wkr_job_qty_away rename to wkr_job_qty");
    // The failure produces exactly one message, and the earlier 0|3|0 is cleared rather than left
    // standing.
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(cells(w->spdJob), QStringList({"借书|||", "还书|||", "收取超期违约金|||", "免交超期违约金|||"}));
}

// Shown as the main window shows it (its size guarded): the window is as
// large as its contents need, so the dates read whole, the table lies beside
// the 类型 frame and the calendar shows all six week rows.
TEST_F(StatJob, ShownWholeWithWholeDatesAndSixCalendarWeeks) {
    auto w = std::make_unique<frmStatJob>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->m_strJobHead = "4%";
    GuardWindowSize(w.get());
    w->show();
    QApplication::processEvents();
    const QRect inside = w->rect();
    for (QLineEdit* box : {w->txtBgnDay, w->txtEndDay}) {
        EXPECT_EQ(box->text(), "2023-03-05");
        EXPECT_FALSE(BoxTextCut(box)) << box->objectName().toStdString() << " " << box->width();
    }
    // Maps a child's rectangle into the window's coordinates, so widgets with different parents
    // can be compared.
    auto at = [&w](const QWidget* c) { return QRect(c->mapTo(w.get(), QPoint(0, 0)), c->size()); };
    EXPECT_FALSE(at(w->spdJob).intersects(at(w->fraStatType))) << "the table runs under the frame";
    for (const QWidget* c : std::initializer_list<const QWidget*>{w->spdJob, w->fraStatType, w->cmdStat, w->cmdExit,
                                                                  w->calJob})
        EXPECT_TRUE(inside.contains(at(c))) << c->objectName().toStdString() << " reaches past the window";
    // Row 0 of the calendar's own table holds the weekday names, so at least 7 rows means a
    // caption row plus six weeks.
    auto* days = w->calJob->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    const int rows = days->model()->rowCount();
    ASSERT_GE(rows, 7);
    // The last week row must end inside the viewport; otherwise that row is cut.
    EXPECT_LE(days->rowViewportPosition(rows - 1) + days->rowHeight(rows - 1), days->viewport()->height())
        << "the sixth week row is cut";
    w->close();
}

