#include "FindFixture.h"

#include <QTimer>

#include <string>

#include "OraDatabase.h"
#include "frmAttachment.h"

// What a scan in the stacks costs the server: every statement is one wait
// for its answer, and under load each wait grows, so a scan is held to a
// number of them; and it reads the server's clock twice: as it begins, for
// the queue and the walk, and under the queue's lock where the lending is
// decided and written, which dates it.

namespace {

// The statements that read the server's clock among those sent.
int findClockReads(const QStringList& sent) {
    int reads = 0;
    for (const QString& text : sent)
        if (text.contains(QStringLiteral("sys_getserverdate"), Qt::CaseInsensitive)) ++reads;
    return reads;
}

// Whether the last reading of the clock is taken inside the transaction
// that writes the lending, after its queue lock: between the lock and the
// reading no transaction ends, and the lending follows before one does.
bool lastClockReadUnderTheWritingLock(const QStringList& sent) {
    auto is = [&](qsizetype i, const char* text) {
        return sent.at(i).contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    qsizetype read = sent.size() - 1;
    while (read >= 0 && !is(read, "sys_getserverdate")) --read;
    if (read < 0) return false;
    bool locked = false;
    for (qsizetype i = read - 1; i >= 0 && !locked; --i) {
        if (is(i, "commit") || is(i, "rollback") || sent.at(i).trimmed() == QLatin1String("begin")) return false;
        locked = is(i, "lt_lock_rele_queue");
    }
    for (qsizetype i = read + 1; i < sent.size(); ++i) {
        if (is(i, "lt_lendbook_new")) return locked;
        if (is(i, "commit") || is(i, "rollback")) return false;
    }
    return false;
}

}  // namespace

class FindRoundTrips : public FindSuite {
protected:
    void SetUp() override {
        FindSuite::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(ReadProgramFolderKeepingConnection());
    }
};

TEST_F(FindRoundTrips, AScanSendsAtMostAHundredStatementsAndReadsTheClockAtTheScanAndUnderTheLock) {
    struct Case {
        const char* name;
        const char* before;  // the library before the scan, beyond the fixture
        int asked;           // accessories questions
        QStringList boxes;
        const char* served;
    };
    const Case cases[] = {
        {"the first requester served", "", 0, {}, "R01"},
        {"the first requester passed over, the second served",
         "update reader set redr_flag = '0' where cert_id = 'R01'", 0, {}, "R02"},
        // The worker's answers come between a check and a re-check under the
        // lock: the dearest scan.
        {"the second served after the accessories question and the price",
         "update reader set redr_flag = '0' where cert_id = 'R01';"
         "update item set attachment = '光盘1张', price = '100' where prop_no = 'P1'",
         1, {LIB_GetMsgText(QStringLiteral("ILT104100"))}, "R02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        addRequest("R01", 1);
        addRequest("R02", 2);
        addRequest("R03", 3);
        if (*c.before) sql(QString::fromUtf8(c.before));
        frmFind* f = openFind();
        ASSERT_NE(f, nullptr);
        int asked = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<frmAttachment*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            ++asked;
            dialog->cmdYes_Click();
        });
        answer.start(10);
        boxes->clear();
        QStringList sent;
        const quint64 before = g_objOraDatabase->StatementsSent();
        g_objOraDatabase->WatchStatements(&sent);
        const int result = f->intFindBook(QStringLiteral("B1"));
        g_objOraDatabase->WatchStatements(nullptr);
        answer.stop();
        EXPECT_EQ(result, 0) << boxes->texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(boxes->texts(), c.boxes);
        EXPECT_EQ(sql("select cert_id from lend_lst where prop_no = 'P1'"), QString::fromLatin1(c.served));
        EXPECT_EQ(g_objOraDatabase->StatementsSent() - before, static_cast<quint64>(sent.size()));
        EXPECT_LE(sent.size(), 100) << sent.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(findClockReads(sent), 2) << sent.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lastClockReadUnderTheWritingLock(sent)) << sent.join(QLatin1Char('\n')).toStdString();
        // The reading under the lock dates the loan, its due date and the
        // arrival.
        EXPECT_EQ(sql("select lend_date || '|' || norm_ret_date from lend_lst where prop_no = 'P1'"),
                  QStringLiteral("2026-03-0209:30:00|2026-04-01"));
        EXPECT_EQ(sql("select relegate_arri_date || '|' || relegate_noti_date || '|' || relegate_keep_end_date "
                      "from relegate_arri_lst where prop_no = 'P1'"),
                  QStringLiteral("2026-03-0209:30:00|2026-03-02|2026-03-09"));
        RecordProperty("statements" + std::to_string(&c - cases), static_cast<int>(sent.size()));
    }
}
