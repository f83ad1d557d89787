// The desk when the server's clock cannot be read, the clock procedure
// raising with the session alive or the session ending while it reads: every
// read of the clock a return or a hand-over makes is failed in turn, and
// none of them may write a return without its fine or a loan without its
// dates, or stay silent.
#include <QLineEdit>

#include "DeskFlowFixture.h"
#include "OraDatabase.h"

class DeskClock : public DeskFlowSuite {
protected:
    void TearDown() override {
        RestoreServerClock(dbConnInfo());
        DeskFlowSuite::TearDown();
    }
};

TEST_F(DeskClock, NoReturnOrHandOverWithoutTheClock) {
    struct Case {
        const char* name;
        const char* page;
        std::function<void()> setUp;
        QLineEdit* frmConsign::*box;
        const char* barcode;
        const char* query;     // what a working clock writes
        const char* expected;
    };
    const Case cases[] = {
        {"an overdue return with its collected hold", "Return",
         [this] {
             sql("update reader set debt_flag = 0.5 where cert_id = 'R1'");
             addLoan("R1", "P2", "2026-01-2009:00:00", "2026-02-20");
             addArrival("R1", "P2", "3", "2026-01-25");
         },
         &frmConsign::txtReturnBook, "B2",
         "select f.fine_amt || '|' || r.debt_flag || '|' || a.relegate_end_flag || '|' || a.relegate_ret_date "
         "from exceed_fine_lst f, reader r, relegate_arri_lst a where r.cert_id = 'R1'",
         "1.8|2.3|4|2026-03-10"},
        {"an arrived hold handed over", "Lend",
         [this] {
             addLoan("R1", "P1", "2026-03-0809:00:00", "2026-04-07", "R1", "3");
             addArrival("R1", "P1", "2", "2026-03-10");
         },
         &frmConsign::txtLendBook, "B1",
         "select l.lend_date || '|' || l.norm_ret_date || '|' || a.relegate_end_flag || '|' || a.relegate_lend_date "
         "from lend_lst l, relegate_arri_lst a where l.prop_no = 'P1'",
         "2026-03-1010:00:00|2026-04-09|3|2026-03-10"},
    };
    bool first = true;
    for (const Case& c : cases) {
        for (ClockFailure how : {ClockFailure::Raise, ClockFailure::EndSession}) {
            SCOPED_TRACE(c.name);
            if (!first) {
                TearDown();
                SetUp();
            }
            first = false;
            c.setUp();
            if (QLatin1String(c.page) == QLatin1String("Lend")) {
                ASSERT_NE(openLending(QStringLiteral("K1")), nullptr);
            } else {
                ASSERT_NE(openDesk(c.page), nullptr);
            }
            const QString raised = ClockRaisedText(dbConnInfo());
            const QStringList before = written();
            int logLines = 0;
            ForEachClockRead(
                dbConnInfo(), how,
                [&] {
                    SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
                    boxes->clear();
                    logLines = static_cast<int>(LogTexts(*home).size());
                    scan(desk->*c.box, QString::fromLatin1(c.barcode));
                },
                [&](int) {
                    EXPECT_EQ(written(), before);
                    EXPECT_EQ(boxes->texts(), ClockFailureTexts(how, raised));
                    const QStringList log = LogTexts(*home).mid(logLines);
                    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("SYS_GetServerDate")))
                        << log.join(QLatin1Char('\n')).toStdString();
                    EXPECT_FALSE(g_objOraDatabase->InTransaction());
                },
                [&] {
                    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(QLatin1Char('/')).toStdString();
                    EXPECT_EQ(sql(QString::fromLatin1(c.query)), QString::fromUtf8(c.expected));
                });
        }
    }
}

// The hand-on of a copy of another campus to the next requester: whichever
// one read of the clock fails, the first requester is not passed over for
// it, so the second is never served in her place. A read failing after the
// return was committed is told with the return, once.
TEST_F(DeskClock, AFailedClockReadInTheHandOnServesNobodyInTheFirstRequestersPlace) {
    ASSERT_NE(openDesk("Return"), nullptr);
    auto reset = [this] {
        sql("delete from lend_lst; delete from lend_hist; delete from relegate_arri_lst; delete from relegate_lst;"
            "delete from log_detl; delete from wkr_job_qty; update item set book_lend_flag = '0'");
        addLoan("R1", "P5", "2026-03-0109:00:00", "2026-04-01");
        addRequest("R2", 1, QStringLiteral("SK02"), QStringLiteral("2026-03-20"), QStringLiteral("0"),
                   QStringLiteral("I247/2"));
        addRequest("R3", 2, QStringLiteral("SK02"), QStringLiteral("2026-03-20"), QStringLiteral("0"),
                   QStringLiteral("I247/2"));
    };
    auto queue = [this] {
        return rows("select cert_id || ':' || relegate_no || ':' || relegate_flag from relegate_lst order by 1");
    };
    const QStringList waiting{QStringLiteral("R2:1:0"), QStringLiteral("R3:2:0")};
    // The served request leaves the queue, the next moves up.
    const QStringList firstServed{QStringLiteral("R3:1:0")};
    const QString raised = ClockRaisedText(dbConnInfo());
    for (ClockFailure how : {ClockFailure::Raise, ClockFailure::EndSession}) {
        int stopped = 0;  // runs a failed read stopped with the queue as it was
        int afterReturn = 0;  // runs whose failed read came after the return's commit
        for (int k = 1;; ++k) {
            SCOPED_TRACE(testing::Message() << "clock read " << k);
            ASSERT_LE(k, 20);
            reset();
            SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
            FailServerClockFrom(dbConnInfo(), k, how, 1);
            boxes->clear();
            scan(desk->txtReturnBook, QStringLiteral("B5"));
            const int reads = ServerClockReads(dbConnInfo());
            RestoreServerClock(dbConnInfo());
            const QString holder = sql("select cert_id from lend_lst where prop_no = 'P5'");
            if (reads < k) {
                // A working clock hands the copy to the first requester.
                EXPECT_EQ(queue(), firstServed);
                EXPECT_EQ(holder, QStringLiteral("R2"));
                break;
            }
            EXPECT_GE(boxes->count(), 1);
            if (sql("select count(*) from lend_lst where prop_no = 'P5' and cert_id = 'R1'") == QLatin1String("0")) {
                // The return was committed before the read failed: the
                // worker's last message says so, and the failure is told
                // once, never as the bare error.
                const QStringList texts = boxes->texts();
                EXPECT_TRUE(boxes->lastText().contains(QStringLiteral("该书已还。"))) << texts.join('/').toStdString();
                EXPECT_FALSE(texts.contains(raised)) << texts.join('/').toStdString();
                EXPECT_EQ(texts.filter(QStringLiteral("该书已还。")).size(), how == ClockFailure::Raise ? 1 : 2)
                    << texts.join('/').toStdString();
                ++afterReturn;
            }
            // A failed read that only shows a date lets the hand-on go on to
            // the first requester; any other stops it with her first.
            if (queue() == firstServed) {
                EXPECT_EQ(holder, QStringLiteral("R2"));
            } else {
                EXPECT_EQ(queue(), waiting);
                EXPECT_NE(holder, QStringLiteral("R3"));
                ++stopped;
            }
        }
        EXPECT_GE(stopped, 2);
        EXPECT_GE(afterReturn, 2);
    }
}

// One failed read of the clock gives one message, wherever it falls in the
// loading of a reader at the desk (her card, her loans judged overdue, her
// list dated): each read is failed once in turn, the clock raising or the
// session ending, and the boxes are counted.
TEST_F(DeskClock, OneFailedClockReadWhileAReaderLoadsShowsOneMessage) {
    addLoan("R1", "P2", "2026-01-2009:00:00", "2026-02-20");
    addRequest("R1", 1, QStringLiteral("SK02"), QStringLiteral("2026-03-20"), QStringLiteral("0"),
               QStringLiteral("I247/2"));
    const QString raised = ClockRaisedText(dbConnInfo());
    ASSERT_FALSE(raised.isEmpty());
    for (ClockFailure how : {ClockFailure::Raise, ClockFailure::EndSession}) {
        int failedRuns = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(testing::Message() << "clock read " << k
                                            << (how == ClockFailure::Raise ? " raises" : " ends the session"));
            ASSERT_LE(k, 20);
            ASSERT_NE(openDesk("Lend"), nullptr);
            SetServerClock(QStringLiteral("2026-03-10 10:00:00"));
            boxes->clear();
            FailServerClockFrom(dbConnInfo(), k, how, 1);
            desk->txtReader->setText(QStringLiteral("K1"));
            QTest::keyClick(desk->txtReader, Qt::Key_Return);
            const int reads = ServerClockReads(dbConnInfo());
            RestoreServerClock(dbConnInfo());
            if (reads < k) break;
            ++failedRuns;
            // The overdue loan's own notices may come too; the failure
            // itself is told once (after an ended session: one question and
            // its success).
            const QStringList texts = boxes->texts();
            int failures = 0;
            for (const QString& text : texts)
                if (text == raised || text.contains(QStringLiteral("网络非正常中断"))) ++failures;
            EXPECT_EQ(failures, 1) << texts.join('/').toStdString();
            EXPECT_EQ(texts.count(QStringLiteral("数据库连接成功！")), how == ClockFailure::Raise ? 0 : 1)
                << texts.join('/').toStdString();
        }
        EXPECT_GE(failedRuns, 2);
    }
}
