// A pickup desk whose worker leaves the keep-days dialog open (the phone
// rings) while the stacks, another client process, serve the same title's
// queue: the stacks serve at once, and the desk's later OK takes the place
// the queue has then, or the refusal its reader's situation now calls for.
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <poll.h>

#include "HoldLifeFixture.h"
#include "OraDatabase.h"
#include "racebarrier.h"

namespace {

const char* const kDialogConn = "QUORIN_E2E_DIALOG_CONN";

}  // namespace

// The desk, in a process of its own on the test's database. Its steps:
//   "open" card      the request page with the reader loaded and I247/1 listed
//   "submit"         the stacks row's "提交": answers "dialog" and its session's
//                    pid as soon as the keep-days dialog is up, then waits with
//                    it open for the next step, "ok" or "cancel", whose answer
//                    is the button's caption and the boxes shown.
class HoldLifeDialogDesk : public HoldLifeSuite {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}

    void SetUp() override {
        DatabaseSuite::SetUp();
        if (qEnvironmentVariableIsEmpty(kDialogConn)) GTEST_SKIP() << "run by the dialog tests in a process of its own";
        startWorkstation(qEnvironmentVariable(kDialogConn));
        if (HasFatalFailure()) return;
        startHoldWorkstation();
        atDesk(QStringLiteral("QT01"), QStringLiteral("D001"));
    }

    void TearDown() override {
        if (home)
            HoldLifeSuite::TearDown();
        else
            DatabaseSuite::TearDown();
    }

    int stacksRow() {
        for (int r = 1; desk && r <= desk->spdApplyBook->MaxRows(); ++r)
            if (desk->spdApplyBook->GetText(10, r) == QLatin1String("SK01")) return r;
        return 0;
    }

    QStringList openStep(const QString& card) {
        if (!openDesk("Apply")) return {QStringLiteral("desk not opened")};
        boxes->clear();
        desk->txtReader->setText(card);
        QTest::keyClick(desk->txtReader, Qt::Key_Return);
        desk->cmbQuery->setCurrentIndex(0);
        desk->txtApplyBook->setText(QStringLiteral("I247/1"));
        QTest::keyClick(desk->txtApplyBook, Qt::Key_Return);
        return QStringList{stacksRow() > 0 ? QStringLiteral("ready") : QStringLiteral("no stacks row")} + boxes->texts();
    }

    QStringList submitStep() {
        const int row = stacksRow();
        if (row == 0) return {QStringLiteral("no stacks row")};
        boxes->clear();
        SelectResult pid;
        LIB_DB_SelectData(QStringLiteral("select pg_backend_pid()"), pid, 0);
        // The worker's hand: once the dialog is up the test is told, and the
        // dialog stays open until the test sends the worker's answer.
        QTimer hand;
        hand.setInterval(20);
        QObject::connect(&hand, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<frmReleKeepDay*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible()) return;
            hand.stop();
            StationAnswer({QStringLiteral("dialog"), pid.text(0, 2)});
            // The desk keeps painting (on a display the dialog is seen open)
            // until the test sends the answer.
            pollfd input{0, POLLIN, 0};
            while (poll(&input, 1, 0) == 0) QApplication::processEvents(QEventLoop::AllEvents, 20);
            const QStringList answer = StationNextStep();
            (answer.value(0) == QLatin1String("ok") ? dlg->cmdOK : dlg->cmdCancel)->click();
        });
        hand.start();
        emit desk->spdApplyBook->ButtonClicked(row, 9);
        hand.stop();
        return QStringList{desk->spdApplyBook->GetText(9, row)} + boxes->texts();
    }
};

TEST_F(HoldLifeDialogDesk, DISABLED_PlaysTheStepsItIsSent) {
    for (QStringList step = StationNextStep(); !step.isEmpty(); step = StationNextStep()) {
        if (step.value(0) == QLatin1String("open"))
            StationAnswer(openStep(step.value(1)));
        else if (step.value(0) == QLatin1String("submit"))
            StationAnswer(submitStep());
        else
            StationAnswer({QStringLiteral("unknown step"), step.value(0)});
    }
}

class HoldLifeDialog : public HoldLifeSuite {
protected:
    std::unique_ptr<StationProcess> startDesk() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kDialogConn), dbConnInfo());
        return std::make_unique<StationProcess>(QStringLiteral("HoldLifeDialogDesk.*"), env);
    }
    // Starts the desk's process and brings reader 1's request to the keep
    // days dialog, which stays open; the desk holds nothing while its worker
    // is on the phone.
    void deskWithDialogOpen(std::unique_ptr<StationProcess>& desk) {
        desk = startDesk();
        ASSERT_EQ(desk->step({QStringLiteral("open"), QStringLiteral("K1")}), QStringList{QStringLiteral("ready")});
        const QStringList up = desk->step({QStringLiteral("submit")});
        ASSERT_EQ(up.value(0), QStringLiteral("dialog")) << up.join('/').toStdString();
        EXPECT_EQ(sessionOf(up.value(1)), QStringLiteral("idle|0"));
    }
    // The stacks scan a copy in their fulfilment window; no box comes up.
    void scanAtStacks(const QString& barcode, frmFind*& f) {
        atStacks();
        f = openFind();
        ASSERT_NE(f, nullptr);
        boxes->clear();
        scan(f->txtFindBook, barcode);
        EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('/').toStdString();
    }
    // What the desk's session holds while its dialog is open: its state and
    // its locks of any kind.
    QString sessionOf(const QString& pid) {
        return sql(QStringLiteral("select coalesce((select state from pg_stat_activity where pid = %1), 'gone') || '|' || "
                                  "(select count(*) from pg_locks where pid = %1)")
                       .arg(pid));
    }
    // The pending numbers of the title at the stacks: unique and 1..n.
    bool numbersWhole() {
        const QStringList numbers = rows("select relegate_no from relegate_lst where call_no = 'I247/1' "
                                         "and location = 'SK01' and relegate_flag = '0' order by relegate_no");
        for (int i = 0; i < numbers.size(); ++i)
            if (numbers[i] != QString::number(i + 1)) return false;
        return true;
    }
};

// Two readers wait for the title; reader 1 asks at the desk, and while the
// keep days are asked the stacks serve a copy: the first requester gets it
// at once, and the desk's OK puts reader 1 after the one still waiting.
TEST_F(HoldLifeDialog, TheStacksServeTheFirstRequesterWhileTheDesksDialogIsOpenAndTheDeskGetsThePlaceAfter) {
    addRequest("R2", 1, QStringLiteral("SK01"), QStringLiteral("2026-04-09"));
    addRequest("R3", 2, QStringLiteral("SK01"), QStringLiteral("2026-04-09"));
    std::unique_ptr<StationProcess> deskProcess;
    ASSERT_NO_FATAL_FAILURE(deskWithDialogOpen(deskProcess));
    StationProcess& deskStation = *deskProcess;

    // The stacks scan a copy: served at once, to the first in the queue.
    frmFind* f = nullptr;
    ASSERT_NO_FATAL_FAILURE(scanAtStacks(QStringLiteral("B1"), f));
    EXPECT_EQ(arrival("P1").section(QLatin1Char('|'), 0, 1), QStringLiteral("R2|1"));
    EXPECT_EQ(queue(), (QStringList{"R2:0:1:QT01", "R3:1:0:QT01"}));
    // On a display (QT_QPA_PLATFORM=xcb): a picture of the screen with both
    // workstations, the desk's dialog still open, when the test is asked.
    if (const QString shot = qEnvironmentVariable("QUORIN_E2E_SHOT"); !shot.isEmpty()) {
        f->move(0, 430);
        f->resize(700, 580);
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 50);
        QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xwininfo -root -tree > %1.txt").arg(shot)});
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
    }

    // The worker comes back and confirms: reader 1 is second now.
    const QStringList done = deskStation.step({QStringLiteral("ok")});
    EXPECT_EQ(done, QStringList{QStringLiteral("提交成功")});
    EXPECT_EQ(queue(), (QStringList{"R1:2:0:QT01", "R2:0:1:QT01", "R3:1:0:QT01"}));
    EXPECT_TRUE(numbersWhole());
    EXPECT_EQ(logs("44001"), QStringList{QString::fromUtf8("D001|R1||总馆书库|I247/1")});
    EXPECT_EQ(logs("44002"), QStringList{QString::fromUtf8("S001|R2|P1|总馆书库|I247/1")});
    QString output;
    EXPECT_EQ(deskStation.finish(&output), 0) << output.toStdString();
}

// While the desk asks the keep days for reader 1, the stacks serve reader 1
// a copy of another title at the same location, which takes the last loan
// the lending rule allows there: the desk's OK is refused with the rule's
// message and writes nothing; the queue stays whole.
TEST_F(HoldLifeDialog, TheDesksOkIsRefusedWhenTheStacksChangedItsReadersSituationMeanwhile) {
    sql("update circ_rule set max_lend_qty = 1;"
        "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca, book_stat_code, book_lend_flag, "
        "price, in_date) values ('P6', '0000000002', 'I247/2', 'B6', 'SK01', 'SK01', '41', '0', '20.00', '2025-05-06');"
        "insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca) "
        "  values ('P6', 'B6', '0000000002', 'I247/2', 'SK01', 'SK01')");
    ASSERT_EQ(LoadBaseCodes(), 0);
    addRequest("R2", 1, QStringLiteral("SK01"), QStringLiteral("2026-04-09"));
    addRequest("R1", 1, QStringLiteral("SK01"), QStringLiteral("2026-04-09"), QStringLiteral("0"), QStringLiteral("I247/2"));
    std::unique_ptr<StationProcess> deskProcess;
    ASSERT_NO_FATAL_FAILURE(deskWithDialogOpen(deskProcess));
    StationProcess& deskStation = *deskProcess;

    frmFind* f = nullptr;
    ASSERT_NO_FATAL_FAILURE(scanAtStacks(QStringLiteral("B6"), f));
    EXPECT_EQ(loans(), QStringList{"R1|P6|2026-03-1010:00:00|2026-04-09"});

    const QStringList done = deskStation.step({QStringLiteral("ok")});
    EXPECT_EQ(done, (QStringList{QStringLiteral("提交"), shown(QStringLiteral("ELT120"))}));
    EXPECT_EQ(queue(), QStringList{"R2:1:0:QT01"});
    EXPECT_EQ(sql("select relegate_no || ':' || relegate_flag from relegate_lst where call_no = 'I247/2'"), "0:1");
    EXPECT_TRUE(numbersWhole());
    EXPECT_TRUE(logs("44001").isEmpty());
    QString output;
    EXPECT_EQ(deskStation.finish(&output), 0) << output.toStdString();
}
