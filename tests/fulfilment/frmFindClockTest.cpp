#include "FindFixture.h"

#include <functional>

#include "OraDatabase.h"
#include "PlatformGrid.h"

// The stacks when the server's clock cannot be read, the clock procedure
// raising with the session alive or the session ending while it reads: every
// read of the clock a lending or a receipt makes is failed in turn. None of
// them may write a loan, an arrival or a receipt without its dates, pass a
// requester over for what is not her refusal, or stay silent.

class FindClock : public FindSuite {
protected:
    void SetUp() override {
        FindSuite::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(ReadProgramFolderKeepingConnection());
    }
    void TearDown() override {
        RestoreServerClock(dbConnInfo());
        FindSuite::TearDown();
    }

    // The queue R01, R02, R03 of TP311/1 at SK01, nothing lent or held, and
    // what the case adds.
    void resetQueue(const char* extra) {
        sql(QStringLiteral("delete from relegate_lst; delete from relegate_arri_lst; delete from lend_lst;"
                           "delete from log_detl; delete from wkr_job_qty; update item set book_lend_flag = '0';"
                           "update reader set redr_type_code = '01';") +
            QString::fromUtf8(extra));
        addRequest("R01", 1);
        addRequest("R02", 2);
        addRequest("R03", 3);
    }

    // Everything a lending or a receipt writes, as another workstation sees it.
    QStringList written() {
        QStringList all;
        for (const char* q :
             {"select cert_id, prop_no, lend_date, norm_ret_date, rule_no_f from lend_lst order by 1, 2",
              "select prop_no, book_lend_flag from item order by 1",
              "select cert_id, prop_no, relegate_arri_date, relegate_noti_date, relegate_keep_end_date, "
              "relegate_end_flag from relegate_arri_lst order by 1, 2",
              "select cert_id, relegate_no, relegate_flag from relegate_lst order by 1",
              "select count(*) from log_detl", "select count(*) from wkr_job_qty"})
            all << QStringLiteral("--") << rows(QString::fromLatin1(q));
        return all;
    }

    // Runs the act once with each of its clock reads failing in turn: each
    // such run answers -1, writes nothing, tells the worker and logs the
    // clock's call, with nothing left open; healthy(result) checks the run
    // that met a working clock.
    void expectNothingWithoutTheClock(ClockFailure how, const std::function<int()>& act,
                                      const std::function<void(int)>& healthy) {
        const QStringList before = written();
        int result = 0;
        ForEachClockRead(
            dbConnInfo(), how,
            [&] {
                // Each run on the clock of the fixture (a new session has none).
                SetServerClock(QStringLiteral("2026-03-02 09:30:00"));
                boxes->clear();
                m_logLines = static_cast<int>(LogTexts(*home).size());
                result = act();
            },
            [&](int) {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(written(), before);
                EXPECT_EQ(boxes->texts(), ClockFailureTexts(how, m_raised));
                const QStringList log = LogTexts(*home).mid(m_logLines);
                EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("SYS_GetServerDate")))
                    << log.join(QLatin1Char('\n')).toStdString();
                EXPECT_FALSE(g_objOraDatabase->InTransaction());
            },
            [&] { healthy(result); });
    }

    QString m_raised;
    int m_logLines = 0;
};

TEST_F(FindClock, NoLendingWithoutTheClockAndTheWalkPassesNobodyOver) {
    struct Case {
        const char* name;
        const char* setUp;
        const char* served;  // the requester a working clock serves
    };
    const Case cases[] = {
        {"a plain queue", "", "R01"},
        // Parameter 56 at 0: an overdue requester is passed over; an empty
        // today would make her loan look on time.
        {"the first requester overdue",
         "insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, renew_times, asback_times, resp_wkr, "
         "  rule_no_f, location_f) values ('R01', 'P3', '2026-01-3009:00:00', '2026-03-01', 0, 0, 'W9', 'R1', 'SK01');"
         "update item set book_lend_flag = '1' where prop_no = 'P3';",
         "R02"},
        // A type whose card validity is tested: an empty today would refuse
        // her valid card.
        {"the first requester's card tested", "update reader set redr_type_code = '02' where cert_id = 'R01';", "R01"},
    };
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    m_raised = ClockRaisedText(dbConnInfo());
    for (const Case& c : cases) {
        for (ClockFailure how : {ClockFailure::Raise, ClockFailure::EndSession}) {
            SCOPED_TRACE(c.name);
            resetQueue(c.setUp);
            expectNothingWithoutTheClock(
                how, [&] { return f->intFindBook(QStringLiteral("B1")); },
                [&](int result) {
                    EXPECT_EQ(result, 0) << boxes->texts().join(QLatin1Char('\n')).toStdString();
                    EXPECT_EQ(boxes->count(), 0);
                    const QString served = QString::fromLatin1(c.served);
                    EXPECT_EQ(sql("select string_agg(cert_id, ',') from relegate_lst where relegate_flag = '1'"), served);
                    EXPECT_EQ(sql("select cert_id || '|' || relegate_arri_date || '|' || relegate_noti_date || '|' || "
                                  "relegate_keep_end_date from relegate_arri_lst where prop_no = 'P1'"),
                              served + QStringLiteral("|2026-03-0209:30:00|2026-03-02|2026-03-09"));
                    EXPECT_EQ(sql("select book_lend_flag from item where prop_no = 'P1'"), QStringLiteral("3"));
                    EXPECT_EQ(sql("select lend_date || '|' || norm_ret_date from lend_lst where prop_no = 'P1'"),
                              QStringLiteral("2026-03-0209:30:00|2026-04-01"));
                });
        }
    }
}

TEST_F(FindClock, NoReceiptRestartsTheKeepPeriodWithoutTheClock) {
    setSysPara("39", "1");
    frmFind* f = openFind();
    ASSERT_NE(f, nullptr);
    m_raised = ClockRaisedText(dbConnInfo());
    // P1 lent on hold for R01, P2 for R02, both on their way.
    auto reset = [&] {
        sql("delete from relegate_arri_lst; delete from log_detl;"
            "update item set book_lend_flag = case when prop_no in ('P1', 'P2') then '3' else '0' end;"
            "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date, "
            "  relegate_keep_end_date, relegate_keep_days, relegate_location, relegate_find_location, "
            "  relegate_end_flag, resp_wkr) values "
            "  ('R01', 'P1', 'TP311/1', '2026-02-2710:00:00', '2026-02-27', '2026-03-06', 7, 'QT01', 'SK01', '1', 'W009'),"
            "  ('R02', 'P2', 'TP311/1', '2026-02-2710:05:00', '2026-02-27', '2026-03-06', 7, 'QT02', 'SK01', '1', 'W009');");
    };
    auto listRow = [&](const QString& prop, const QString& cert) {
        QStringList cells(16);
        cells[1] = QStringLiteral("TP311/1");
        cells[3] = prop;
        cells[6] = cert;
        cells[13] = QStringLiteral("M1");
        cells[14] = QStringLiteral("3");
        f->spdFindList->AddRow(cells);
    };
    struct Case {
        const char* name;
        std::function<int()> receive;
        const char* received;  // what a working clock writes
    };
    const Case cases[] = {
        {"one copy by its barcode", [&] { return f->intConnectBook(QStringLiteral("B1")); },
         "R01|2|2026-03-0209:30:00|2026-03-0209:30:00|2026-03-09/R02|1|2026-02-2710:05:00|2026-02-27|2026-03-06"},
        {"the arrival list in one batch",
         [&] {
             f->spdFindList->SetMaxRows(0);
             listRow(QStringLiteral("P1"), QStringLiteral("R01"));
             listRow(QStringLiteral("P2"), QStringLiteral("R02"));
             return f->intConnectList(f->spdFindList);
         },
         "R01|2|2026-03-0209:30:00|2026-03-0209:30:00|2026-03-05/R02|2|2026-03-0209:30:00|2026-03-0209:30:00|2026-03-05"},
    };
    for (const Case& c : cases) {
        for (ClockFailure how : {ClockFailure::Raise, ClockFailure::EndSession}) {
            SCOPED_TRACE(c.name);
            reset();
            expectNothingWithoutTheClock(how, c.receive, [&](int result) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(rows("select cert_id || '|' || relegate_end_flag || '|' || relegate_arri_date || '|' || "
                               "relegate_noti_date || '|' || relegate_keep_end_date from relegate_arri_lst "
                               "order by cert_id")
                              .join(QLatin1Char('/')),
                          QString::fromUtf8(c.received));
            });
        }
    }
}
