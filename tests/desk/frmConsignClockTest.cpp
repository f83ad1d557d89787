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
