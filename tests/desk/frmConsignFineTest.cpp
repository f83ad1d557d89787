// The desk's reader load with the fine window on: what the worker settles
// or waives there is committed when the window closes, and the load then
// reads on (the reader's loans, the server's clock, her arrived holds and
// requests). A read that fails there is told once with what was done, never
// as the bare database error, and the desk takes the card again.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "DeskFlowFixture.h"
#include "FinesWindows.h"
#include "OraDatabase.h"
#include "basFine.h"
#include "frmLendFine.h"

class DeskFineLoad : public DeskFlowSuite {
protected:
    void SetUp() override {
        DeskFlowSuite::SetUp();
        RegisterFinesWindows();
        sql("delete from deposit_account_lst");
        // The desk QT01 collects the fines of the stacks SK01.
        QList<QVariantList> table;
        for (const char* loca : {"SK01", "QT01"})
            table << QVariantList{QString::fromLatin1(loca), QStringLiteral("x"), QStringLiteral("01"), QString(),
                                  QStringLiteral("QT01"), QStringLiteral("QT01"), QStringLiteral("QT01,SK01")};
        g_varWorkLocation = MakeSelectResult({"location", "location_name", "location_property", "short_loca_name",
                                              "lend_location", "ret_location", "fine_location"},
                                             table);
        GiveRights({QStringLiteral("4026"), QStringLiteral("4027"), QStringLiteral("4028"), QStringLiteral("4024"),
                    QStringLiteral("4040"), QStringLiteral("4043"), QStringLiteral("4051")});
        g_intDefaultPayType = 0;
        g_intPrintFineReceipt = 0;
    }

    void TearDown() override {
        RestoreServerClock(dbConnInfo());
        boxes->setHandler({});
        DeskFlowSuite::TearDown();
    }

    // R1 owes one fine of 2.00 on a copy of the stacks, with its loan's
    // closed history row.
    void addFine() {
        sql("insert into exceed_fine_lst (prop_no, cert_id, lend_date, ret_date, norm_ret_date, fine_amt, "
            "debt_deal_flag, rule_no_f, remark, time_unit, location_f) values "
            "('P2', 'R1', '2026-01-0209:00:00', '2026-02-1110:00:00', '2026-02-01', 2, '0', 'R1', '10首期天 * 0.20', "
            "'D', 'SK01');"
            "insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, rule_no_f) values "
            "('P2', 'R1', '2026-01-0209:00:00', '2026-02-1110:00:00', 10, 'R1');"
            "update reader set debt_flag = 2 where cert_id = 'R1'");
    }

    // Enters a card as the worker does with the fine window on: `act` works
    // the window when it shows (it is modal: the load goes on once it is
    // closed). Returns whether it showed.
    bool enterWithFineWindow(const QString& card, const std::function<void(frmLendFine*)>& act) {
        g_intFineLend = 1;
        bool opened = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* fine = qobject_cast<frmLendFine*>(QApplication::activeModalWidget());
            if (!fine || opened) return;
            opened = true;
            watch.stop();
            QPointer<frmLendFine> guard(fine);
            act(fine);
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the fine window stayed open";
                guard->cmdCancel->click();
            }
        });
        watch.start();
        desk->txtReader->setText(card);
        QTest::keyClick(desk->txtReader, Qt::Key_Return);
        watch.stop();
        return opened;
    }

    bool enabled(const char* key) { return desk->tbConsign->Command(QString::fromLatin1(key))->Enabled(); }
};

// The worker settles (结算 → 确定), or waives (免交 → 确定) and closes the
// window with 取消(C); the first read of the load after the window closed
// fails: the clock procedure raising, the session ending as it reads the
// clock, or the session gone before the loans are read. One message (after
// a lost connection: the question to connect again and its success, each
// saying it) leads with what was done and names what is not shown; the
// money stays taken; the reader box waits, and the card entered again loads
// the reader with 申请列表 and 借阅信息 to hand.
TEST_F(DeskFineLoad, AReadFailingAfterTheFineWindowIsToldWithWhatWasDoneAndTheCardIsTakenAgain) {
    enum class Failure { ClockRaises, ClockEndsSession, SessionGoneAtClose };
    struct Operation {
        const char* name;
        const char* done;
        const char* button;  // the window's button that does it
        bool thenCancel;     // the window stays open: the worker closes it
        QString question;
    };
    const Operation operations[] = {
        {"settlement", "交款已完成", "cmdOK", false,
         QStringLiteral("已选择1条记录,即将进行交款操作,是否继续?")},
        {"waiver, then 取消(C)", "所选超期违约金已免交", "cmdCancelExceed", true, shown(QStringLiteral("WLT285"))},
    };
    const QString raised = ClockRaisedText(dbConnInfo());
    ASSERT_FALSE(raised.isEmpty());
    const QString clockMissing = QStringLiteral("读不到服务器时间，读者的借阅信息没有显示，请重新输入读者证件");
    const QString loansMissing = QStringLiteral("读者的借阅信息没有读出，请重新输入读者证件");
    bool first = true;
    for (const Operation& op : operations) {
        for (Failure failure : {Failure::ClockRaises, Failure::ClockEndsSession, Failure::SessionGoneAtClose}) {
            SCOPED_TRACE(op.name);
            SCOPED_TRACE(failure == Failure::ClockRaises        ? "the clock raises"
                         : failure == Failure::ClockEndsSession ? "the session ends as the clock is read"
                                                                : "the session is gone before the loans are read");
            if (!first) {
                TearDown();
                SetUp();
            }
            first = false;
            addFine();
            ASSERT_NE(openDesk("Apply"), nullptr);
            boxes->setHandler([&](const MsgRecord& r) {
                // The worker confirms; from then on the server's clock fails.
                if (r.text == op.question && failure != Failure::SessionGoneAtClose)
                    FailServerClockFrom(dbConnInfo(), 1,
                                        failure == Failure::ClockRaises ? ClockFailure::Raise : ClockFailure::EndSession,
                                        1);
                return kMsgOk;
            });
            const bool opened = enterWithFineWindow(QStringLiteral("K1"), [&](frmLendFine* fine) {
                if (failure == Failure::SessionGoneAtClose)
                    QObject::connect(fine, &QDialog::finished, [] {
                        ExecSql(dbConnInfo(), QStringLiteral("select pg_terminate_backend(%1, %2)")
                                                  .arg(g_objOraDatabase->BackendPid()).arg(LongWaitMs()));
                    });
                QTest::mouseClick(fine->findChild<QPushButton*>(QString::fromLatin1(op.button)), Qt::LeftButton);
                if (op.thenCancel) {
                    ASSERT_TRUE(fine->isVisible()) << "the window stays open on what is left";
                    QTest::mouseClick(fine->cmdCancel, Qt::LeftButton);
                }
            });
            ASSERT_TRUE(opened);
            const int reads = ServerClockReads(dbConnInfo());
            RestoreServerClock(dbConnInfo());

            // Done, and told so with what is missing: never the bare error.
            EXPECT_EQ(sql("select debt_deal_flag from exceed_fine_lst"), QStringLiteral("1"));
            EXPECT_EQ(sql("select debt_flag = 0 from reader where cert_id = 'R1'"), QStringLiteral("t"));
            const QString missing = failure == Failure::SessionGoneAtClose ? loansMissing : clockMissing;
            const QString lead = QString::fromUtf8(op.done) + QStringLiteral("。") + missing;
            const QStringList told =
                failure == Failure::ClockRaises
                    ? QStringList{op.question, lead + QStringLiteral("（") + raised + QStringLiteral("）")}
                    : QStringList{op.question, lead + QStringLiteral("。网络非正常中断，重新连接数据库？"),
                                  QStringLiteral("数据库连接成功！") + lead + QStringLiteral("。")};
            EXPECT_EQ(boxes->texts(), told);
            if (failure != Failure::SessionGoneAtClose) {
                EXPECT_EQ(reads, 1) << "the load's own reading failed";
            }

            // The reader box waits for the card, and the card loads the reader.
            EXPECT_TRUE(desk->txtReader->text().isEmpty());
            EXPECT_TRUE(desk->fraBack[frmConsign::FRA_READER]->isEnabled());
            boxes->setHandler({});
            boxes->clear();
            SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
            desk->txtReader->setText(QStringLiteral("K1"));
            QTest::keyClick(desk->txtReader, Qt::Key_Return);
            EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
            EXPECT_FALSE(desk->fraBack[frmConsign::FRA_READER]->isEnabled()) << "the reader is loaded";
            EXPECT_TRUE(desk->fraBack[frmConsign::FRA_APPLY]->isEnabled());
            EXPECT_TRUE(enabled("ApplyList"));
            EXPECT_TRUE(enabled("LendDetail"));
            EXPECT_EQ(desk->txtDetail[8]->text(), QStringLiteral("0.00"));
        }
    }
}

// Nothing fails: the window's settlement closes it and the load goes on
// without a word; a window closed with nothing done leaves no text.
TEST_F(DeskFineLoad, WithNothingFailingTheLoadGoesOnSilently) {
    for (bool settle : {true, false}) {
        SCOPED_TRACE(settle ? "settled" : "closed with nothing done");
        if (!settle) {
            TearDown();
            SetUp();
        }
        addFine();
        ASSERT_NE(openDesk("Apply"), nullptr);
        boxes->setHandler([](const MsgRecord&) { return kMsgOk; });
        const bool opened = enterWithFineWindow(QStringLiteral("K1"), [&](frmLendFine* fine) {
            EXPECT_TRUE(fine->m_strDone.isEmpty());
            QTest::mouseClick(settle ? fine->cmdOK : fine->cmdCancel, Qt::LeftButton);
        });
        ASSERT_TRUE(opened);
        EXPECT_EQ(boxes->texts(),
                  settle ? QStringList{QStringLiteral("已选择1条记录,即将进行交款操作,是否继续?")} : QStringList{});
        EXPECT_FALSE(desk->fraBack[frmConsign::FRA_READER]->isEnabled()) << "the reader is loaded";
        EXPECT_TRUE(enabled("ApplyList"));
        EXPECT_EQ(desk->txtDetail[8]->text(), settle ? QStringLiteral("0.00") : QStringLiteral("2.00"));
    }
}
