// The operation-log count: groups per operation type and worker, the total,
// the business and operation types, the print with its total row.
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QDateEdit>

#include "LogFixture.h"
#include "PlatformGrid.h"
#include "frmLogStat.h"
#include "previewcapture.h"

// Test fixture over LogFixture: open builds a loaded form for January 2026, grid flattens its
// result rows, and choose picks a combo entry by prefix.
class LogStat : public LogFixture {
protected:
    // WA_DeleteOnClose is turned off so the unique_ptr alone owns the form. The log head is set
    // before Form_Load runs, and the period is then fixed to 2026-01-01 through 2026-01-31.
    std::unique_ptr<frmLogStat> open(const QString& head) {
        auto w = std::make_unique<frmLogStat>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->m_strLogHead = head;
        w->Form_Load();
        w->DTPicker1[0]->setDate(QDate(2026, 1, 1));
        w->DTPicker1[1]->setDate(QDate(2026, 1, 31));
        return w;
    }
    // Row 0 is the caption row and is skipped. Column 0 of each row is dropped, so a data row
    // reads like "流通|委托申请|D001|2".
    static QStringList grid(const PlatformGrid* g) {
        QStringList out;
        for (int r = 1; r <= g->MaxRows(); ++r) out << g->RowTexts(r).mid(1).join('|');
        return out;
    }
    // Selects the first item whose text starts with prefix and returns at once. If no item
    // matches, the test fails and the message names the prefix.
    static void choose(QComboBox* box, const QString& prefix) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(prefix)) return box->setCurrentIndex(i);
        FAIL() << prefix.toStdString();
    }
};

// Of the five logs, the 99001 and February entries drop out. D001 has two 44001 entries and S001
// has one, so the total is 3.
TEST_F(LogStat, CountsPerCodeAndWorkerWithTheTotal) {
    addLog("44001", "2026-01-05", "09:00:00", "D001");
    addLog("44001", "2026-01-06", "09:00:00", "D001");
    addLog("44001", "2026-01-06", "09:30:00", "S001");
    addLog("99001", "2026-01-06", "09:40:00", "D001");  // no log_type row: not counted
    addLog("44001", "2026-02-01", "09:00:00", "D001");  // after the period
    auto w = open("");
    EXPECT_EQ(w->spdShow->RowTexts(0).mid(1), QStringList({"业务类型", "操作类型", "工作人员", "操作次数"}));
    w->subStatLog();
    QStringList rows = grid(w->spdShow);
    // Two groups plus the total row.
    EXPECT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows.contains("流通|委托申请|D001|2"));
    EXPECT_TRUE(rows.contains("流通|委托申请|S001|1"));
    EXPECT_EQ(rows.last(), "合计|||3");

    w->DTPicker1[0]->setDate(QDate(2025, 1, 1));
    w->DTPicker1[1]->setDate(QDate(2025, 1, 2));
    w->subStatLog();
    // An empty period still shows the total row, with 0, and raises no message box.
    EXPECT_EQ(grid(w->spdShow), QStringList({"合计|||0"}));
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(LogStat, OperationTypeWinsOverBusinessTypeAndChannelsCountAlone) {
    addLog("44001", "2026-01-05", "09:00:00", "D001");
    addLog("44006", "2026-01-05", "09:00:00", "OPAC", "OPAC");
    addLog("44001", "2026-01-05", "09:10:00", "OPAC", "OPAC");
    addLog("60042", "2026-01-05", "08:00:00", "OPAC", "OPAC");
    auto w = open("");
    w->cboType->setCurrentIndex(4);  // 流通
    choose(w->cboTypeDetail, "44001");
    // The 流通 entry maps to business code "4".
    LogFilter f = w->ReadFilter();
    EXPECT_EQ(f.business, "4");
    const QString text = LogStatSql(f);
    // With an operation type chosen, the SQL matches LOG_TYPE exactly and drops the SUBSTR
    // business test.
    EXPECT_TRUE(text.contains(" AND b.LOG_TYPE = '44001'"));
    EXPECT_FALSE(text.contains("SUBSTR")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" GROUP BY a.LOG_TYPE,b.LOG_NAME,a.WKR_NO  ORDER BY a.LOG_TYPE"));
    // Only OPAC's 44001 entry is left; D001's entry with the same code is filtered out.
    choose(w->cboWkr, "OPAC");
    w->subStatLog();
    EXPECT_EQ(grid(w->spdShow), QStringList({"流通|委托申请|OPAC|1", "合计|||1"}));
    // The business type alone counts its area.
    w->cboTypeDetail->setCurrentIndex(0);
    // Without an operation type, OPAC's 44001 and 44006 both fall in area 4, while 60042 does not
    // show.
    w->subStatLog();
    EXPECT_EQ(grid(w->spdShow), QStringList({"流通|委托申请|OPAC|1", "流通|委托取消|OPAC|1", "合计|||2"}));
    // The count's worker names keep their leading blanks, losing the trailing.
    EXPECT_TRUE(w->cboWkr->findText("S001    李书库") >= 0);
    EXPECT_TRUE(w->cboWkr->findText("AB       短号") >= 0);
}

// The second count fails on the renamed table. It raises one message box and leaves the earlier
// rows in place.
TEST_F(LogStat, FailedCountKeepsTheLastResult) {
    addLog("44001", "2026-01-05", "09:00:00", "D001");
    auto w = open("4");
    w->subStatLog();
    ASSERT_EQ(grid(w->spdShow), QStringList({"流通|委托申请|D001|1", "合计|||1"}));
    sql("alter table log_detl rename to log_detl_away");
    w->subStatLog();
    // The table is restored right after the failing call, before the checks.
    sql("alter table log_detl_away rename to log_detl");
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(grid(w->spdShow), QStringList({"流通|委托申请|D001|1", "合计|||1"}));
}

// D001's two operation types give two rows plus the total. The operation line reads "[不限]" because
// no type was chosen.
TEST_F(LogStat, PrintCarriesTheTotalRow) {
    addLog("44001", "2026-01-05", "09:00:00", "D001");
    addLog("44002", "2026-01-05", "09:10:00", "D001");
    auto w = open("4");
    w->subStatLog();
    PreviewCapture preview;
    w->Toolbar1_ButtonClick("print");
    ASSERT_EQ(preview.count(), 1);
    const CapturedPreview& p = preview.last();
    EXPECT_EQ(p.pageTexts.value(0), "日志统计");
    EXPECT_EQ(p.pageTexts.value(1), "统计时期: 2026-01-01到2026-01-31");
    EXPECT_EQ(p.pageTexts.value(2), "工作人员：D001    王前台");
    EXPECT_EQ(p.pageTexts.value(3), "业务类型：流通");
    EXPECT_EQ(p.pageTexts.value(4), "操作类型：[不限]");
    EXPECT_EQ(p.captions(), QStringList({"业务类型", "操作类型", "工作人员", "操作次数"}));
    EXPECT_EQ(p.lines(), 3);
    // The third line is the total, 1 + 1 = 2, with the middle cells blank.
    EXPECT_EQ(p.line(3), QStringList({"合计", "", "", "2"}));
}

TEST_F(LogStat, WideningSharesTheWidthEvenly) {
    addLog("44001", "2026-01-05", "09:00:00", "D001");
    auto w = open("4");
    w->subStatLog();
    w->resize(w->width() + 200, w->height());
    QResizeEvent e(w->size(), w->size());
    // sendEvent delivers the resize synchronously, so the width check runs after the form has
    // handled it.
    QCoreApplication::sendEvent(w.get(), &e);
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(w->spdShow->ColWidth(c), w->spdShow->ColWidth(1));
}
