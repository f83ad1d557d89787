// The operation-log search: the filter panel's lists, the select built from
// the filters, the rows and the detail pane, the print and the split bar.
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QRadioButton>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QTime>
#include <QResizeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "LogFixture.h"
#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "desktopkeys.h"
#include "frmMain.h"
#include "frmFlexPrint.h"
#include "frmLogSearch.h"
#include "pdfwords.h"
#include "printedcells.h"
#include "previewcapture.h"
#include "units.h"

namespace {

// Item texts of a combo box in order, used to compare whole lists.
QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// Entries that follow the real workers in the worker box. Each code is padded to eight characters
// before the name.
const QStringList kPseudoEntries = {
    "ACS     自助借还接口", "API     标准接口", "APP     应用服务", "IVR     语音自助",
    "MAPP    移动APP",      "MAPI    移动接口", "MWEI    微信服务", "MWEB    移动OPAC",
    "OPAC    OPAC",         "SELF    自助服务", "SMS     短信服务"};

// Base colour of a line edit. White marks an editable data box, grey a read-only one.
QColor base(const QLineEdit* box) { return box->palette().color(QPalette::Base); }

}  // namespace

// Fixture for the log search window on top of LogFixture's database and login as D001.
class LogSearch : public LogFixture {
protected:
    // m_strLogHead is set before Form_Load, because loading reads it to choose the business area
    // and whether the worker is fixed. Delete-on-close is off because the unique_ptr owns the
    // window.
    std::unique_ptr<frmLogSearch> open(const QString& head) {
        auto w = std::make_unique<frmLogSearch>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->m_strLogHead = head;
        w->Form_Load();
        return w;
    }
    // DTPicker1[0] is the start date and DTPicker1[1] the end date, both given as yyyy-MM-dd.
    void setPeriod(frmLogSearch& w, const QString& from, const QString& to) {
        w.DTPicker1[0]->setDate(QDate::fromString(from, "yyyy-MM-dd"));
        w.DTPicker1[1]->setDate(QDate::fromString(to, "yyyy-MM-dd"));
    }
    // Index of the first item starting with the prefix, or -1 if none does.
    static int indexOfPrefix(const QComboBox* box, const QString& prefix) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(prefix)) return i;
        return -1;
    }
};

// Head "4" opens on the circulation area. Its detail list holds only codes starting with '4', and
// the worker box is fixed to the logged-in D001 and disabled, so ReadFilter gives just the code.
TEST_F(LogSearch, HeadFourOpensOnCirculationAndTheLoggedInWorker) {
    auto w = open("4");
    EXPECT_EQ(w->cboType->currentText(), "流通");
    EXPECT_EQ(items(w->cboType), QStringList({"[不限]", "采访", "编目", "典藏", "流通", "期刊", "统计", "系统"}));
    const QStringList types = items(w->cboTypeDetail);
    EXPECT_EQ(types.first(), "[不限]");
    EXPECT_EQ(types.value(1), "41006 恢复现馆藏地");
    for (int i = 1; i < types.size(); ++i) EXPECT_TRUE(types[i].startsWith('4')) << types[i].toStdString();
    EXPECT_TRUE(types.contains("44008 委托到书取消"));
    EXPECT_EQ(items(w->cboWkr), QStringList({"[不限]", "D001    王前台"}) + kPseudoEntries);
    EXPECT_EQ(w->cboWkr->currentIndex(), 1);
    EXPECT_FALSE(w->cboWkr->isEnabled());
    EXPECT_EQ(w->ReadFilter().worker, "D001");
    EXPECT_EQ(items(w->cboCpt), QStringList({"[不限]", "DEMO-PC", "STACKS-PC"}));
    // The start date defaults to the workstation's current day.
    EXPECT_EQ(w->DTPicker1[0]->date(), QDate::currentDate()) << "the workstation's day";
    EXPECT_EQ(boxes->count(), 0);
}

// Maps the head to the area's position in the type box: "6" gives 7 and "7" gives 6, while an
// empty or unknown head gives position 0.
TEST_F(LogSearch, HeadsSixSevenAndEmpty) {
    const struct {
        const char* head;
        int position;
        const char* name;
    } cases[] = {{"6", 7, "系统"}, {"7", 6, "统计"}, {"", 0, "[不限]"}, {"9", 0, "[不限]"}};
    for (const auto& c : cases) {
        auto w = open(c.head);
        EXPECT_EQ(w->cboType->currentIndex(), c.position) << c.head;
        EXPECT_EQ(w->cboType->currentText(), c.name) << c.head;
    }
    auto w = open("");
    // Without a head the worker box is open and starts at its any-worker entry.
    EXPECT_TRUE(w->cboWkr->isEnabled());
    EXPECT_EQ(w->cboWkr->currentIndex(), 0);
    // Short numbers are filled to four characters, longer ones are not; the
    // search window trims the names.
    EXPECT_EQ(items(w->cboWkr).mid(0, 5),
              QStringList({"[不限]", "AB      短号", "D001    王前台", "S001    李书库", "W0001    五位"}));
    w->cboWkr->setCurrentIndex(w->cboWkr->count() - 1);
    // The last entry is the SMS service code, so the filter's worker is "SMS". With the area left
    // at index 0, the business filter stays empty.
    EXPECT_EQ(w->ReadFilter().worker, "SMS");
    EXPECT_TRUE(w->ReadFilter().business.isEmpty());
}

// Choosing an area refills the operation list with that area's codes, and choosing any area again
// restores all 14 plus the any entry. The business code is the first digit of the type code; 8 and
// non-digits have no name.
TEST_F(LogSearch, OperationTypesFollowTheBusinessArea) {
    auto w = open("");
    EXPECT_GT(w->cboTypeDetail->count(), 14);
    w->cboType->setCurrentIndex(7);  // 系统
    EXPECT_EQ(items(w->cboTypeDetail), QStringList({"[不限]", "60042 登录", "60043 退出"}));
    EXPECT_EQ(w->ReadFilter().business, "6");
    w->cboType->setCurrentIndex(0);
    EXPECT_EQ(w->cboTypeDetail->count(), 15);
    EXPECT_EQ(GetBusinessName("12345"), "采访");
    EXPECT_EQ(GetBusinessName("70001"), "统计");
    EXPECT_EQ(GetBusinessName("80001"), "");
    EXPECT_EQ(GetBusinessName("X1"), "");
    EXPECT_EQ(GetBusinessCode("期刊"), "5");
    EXPECT_EQ(GetBusinessCode("[不限]"), "0");
}

// A log_type row with captions for the first and third data fields and null for the second. The
// null caption falls back to the default, and its box turns read-only grey.
TEST_F(LogSearch, DataCaptionsFreeTheBoxesTheCodeNames) {
    sql("insert into log_type values ('49001', '测试', '甲项', null, '丙项')");
    auto w = open("4");
    w->cboTypeDetail->setCurrentIndex(indexOfPrefix(w->cboTypeDetail, "49001"));
    EXPECT_EQ(w->lblData[0]->text(), "甲项");
    EXPECT_EQ(w->lblData[1]->text(), "事务内容二");
    EXPECT_EQ(w->lblData[2]->text(), "丙项");
    EXPECT_FALSE(w->txtData[0]->isReadOnly());
    EXPECT_TRUE(w->txtData[1]->isReadOnly());
    EXPECT_FALSE(w->txtData[2]->isReadOnly());
    EXPECT_EQ(base(w->txtData[0]), QColor(Qt::white));
    // Grey here is RGB 192, 192, 192.
    EXPECT_EQ(base(w->txtData[1]), QColor(192, 192, 192));

    w->txtData[0]->setText("x");
    // Choosing the any entry restores the default captions, reopens all three boxes and empties
    // them, as the text typed above shows.
    w->cboTypeDetail->setCurrentIndex(0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(w->txtData[k]->isReadOnly());
        EXPECT_EQ(base(w->txtData[k]), QColor(Qt::white));
        EXPECT_TRUE(w->txtData[k]->text().isEmpty()) << "a new choice empties the data boxes";
    }
    EXPECT_EQ(w->lblData[0]->text(), "事务内容一");
    EXPECT_EQ(w->lblData[2]->text(), "事务内容三");
    // SetUp clears only the log and job tables, so the added type row is removed here to keep it
    // out of later tests.
    sql("delete from log_type where log_type = '49001'");
}

// The select LogSearchSql builds. The date range is always present. Each filter adds its clause
// before the ORDER BY: the area first, then the type, then the rest.
TEST_F(LogSearch, SearchTextPerFilter) {
    LogFilter base;
    base.startDate = "2026-01-01";
    base.endDate = "2026-01-31";
    const QString head =
        " SELECT a.LOG_DATE || ' ' || a.LOG_TIME,b.LOG_NAME,a.LOG_TYPE,a.WKR_NO,a.COMPUTER,"
        "        a.LOCATION_NAME,a.MARC_REC_NO,a.PROP_NO,a.CERT_ID,         a.DATA1,a.DATA2,a.DATA3 "
        "  FROM  LOG_DETL a , LOG_TYPE b  WHERE a.LOG_DATE >= '2026-01-01'  AND   a.LOG_DATE <= '2026-01-31'"
        "  AND   a.LOG_TYPE = b.LOG_TYPE ";
    // Rows come back sorted by date, then time.
    const QString tail = " ORDER BY a.LOG_DATE,a.LOG_TIME ";
    EXPECT_EQ(LogSearchSql(base), head + tail);

    // The cases show that the record number is trimmed and used only when exactly ten characters
    // long (" 0000000001 " counts, 9 or 11 do not), that quotes are doubled ("T'1" gives 'T''1')
    // and that a blank data value adds no clause.
    const struct {
        std::function<void(LogFilter&)> set;
        const char* clause;
    } cases[] = {
        {[](LogFilter& f) { f.business = "4"; }, " AND SUBSTR(a.LOG_TYPE,1,1) = '4'"},
        {[](LogFilter& f) { f.logType = "44001"; }, " AND b.LOG_TYPE = '44001'"},
        {[](LogFilter& f) { f.business = "4"; f.logType = "44001"; },
         " AND SUBSTR(a.LOG_TYPE,1,1) = '4' AND b.LOG_TYPE = '44001'"},
        {[](LogFilter& f) { f.worker = "OPAC"; }, " AND a.WKR_NO = 'OPAC'"},
        {[](LogFilter& f) { f.computer = "DEMO-PC"; }, " AND a.COMPUTER = 'DEMO-PC'"},
        {[](LogFilter& f) { f.marcRecNo = " 0000000001 "; }, " AND a.MARC_REC_NO = '0000000001'"},
        {[](LogFilter& f) { f.marcRecNo = "000000001"; }, ""},
        {[](LogFilter& f) { f.marcRecNo = "00000000011"; }, ""},
        {[](LogFilter& f) { f.propNo = " T'1 "; }, " AND a.PROP_NO = 'T''1'"},
        {[](LogFilter& f) { f.certId = "R0001"; }, " AND a.CERT_ID = 'R0001'"},
        {[](LogFilter& f) { f.data[0] = "a"; f.data[2] = "c'"; }, " AND a.DATA1 = 'a' AND a.DATA3 = 'c'''"},
        {[](LogFilter& f) { f.data[1] = "   "; }, ""},
    };
    for (const auto& c : cases) {
        LogFilter f = base;
        c.set(f);
        EXPECT_EQ(LogSearchSql(f), head + QString::fromUtf8(c.clause) + tail) << c.clause;
    }
}

// Six rows: three fall in the period and belong to D001. The 01-06 row is after the period, S001's
// is filtered out by the fixed worker, and 99999 has no log_type row, so the join drops it.
TEST_F(LogSearch, RowsAndColumnsOfThePeriod) {
    addLog("44002", "2026-01-05", "09:00:00", "D001", "DEMO-PC", "0000000001", "T1", "R1", {"书库", "I/1"});
    addLog("44001", "2026-01-04", "10:00:00", "D001");
    addLog("60042", "2026-01-05", "08:00:00", "D001");
    addLog("44001", "2026-01-06", "08:00:00", "D001");  // after the period
    addLog("44001", "2026-01-05", "08:30:00", "S001");  // another worker
    addLog("99999", "2026-01-05", "08:40:00", "D001");  // a code without its row
    auto w = open("4");
    // Area 0 lets the system login code through, though the window opened on circulation.
    w->cboType->setCurrentIndex(0);  // every area, still only D001's rows
    setPeriod(*w, "2026-01-04", "2026-01-05");
    w->subSearchLog();
    PlatformGrid* g = w->spdLog;
    ASSERT_EQ(g->MaxRows(), 3);
    EXPECT_EQ(g->MaxCols(), 12);
    // Row 0 holds the twelve captions, checked from column 1. Each data row starts with date and
    // time joined by a space.
    EXPECT_EQ(g->RowTexts(0).mid(1), QStringList({"操作日期", "操作类型", "业务类型", "工作人员", "计算机名",
                                                  "计算机馆藏地", "MARC记录号", "财产号", "读者证件号",
                                                  "事务内容一", "事务内容二", "事务内容三"}));
    EXPECT_EQ(g->GetText(1, 1), "2026-01-04 10:00:00");
    EXPECT_EQ(g->GetText(1, 2), "2026-01-05 08:00:00");
    EXPECT_EQ(g->GetText(3, 2), "系统");
    EXPECT_EQ(g->RowTexts(3).mid(1),
              QStringList({"2026-01-05 09:00:00", "委托借出", "流通", "D001", "DEMO-PC", "总馆取书处", "0000000001",
                           "T1", "R1", "书库", "I/1", ""}));

    // A start after the end finds nothing; equal dates find that day.
    setPeriod(*w, "2026-01-05", "2026-01-04");
    w->subSearchLog();
    EXPECT_EQ(w->spdLog->MaxRows(), 0);
    EXPECT_EQ(w->spdLog->GetText(1, 0), "操作日期");
    setPeriod(*w, "2026-01-05", "2026-01-05");
    w->subSearchLog();
    EXPECT_EQ(w->spdLog->MaxRows(), 2);

    // Column 10 takes the caption of the chosen operation type at the next
    // query, and the default again after "[不限]".
    w->cboTypeDetail->setCurrentIndex(indexOfPrefix(w->cboTypeDetail, "44002"));
    w->subSearchLog();
    EXPECT_EQ(w->spdLog->GetText(10, 0), "馆藏地");
    EXPECT_EQ(w->spdLog->MaxRows(), 1);
    w->cboTypeDetail->setCurrentIndex(0);
    w->subSearchLog();
    EXPECT_EQ(w->spdLog->GetText(10, 0), "事务内容一");
    EXPECT_EQ(boxes->count(), 0);
}

// The detail grid spdInfo fills columns 2 and 4, rows 1 to 7, from the clicked log row's copy,
// record and reader.
TEST_F(LogSearch, DetailPaneShowsTheCopyTheRecordAndTheReader) {
    // Base codes are loaded so that document type, reader type and department names resolve.
    ASSERT_EQ(LoadBaseCodes(), 0);
    sql("insert into marc (marc_rec_no, m_title, m_author, m_isbn, m_publisher, m_pub_year, doc_type_code, m_call_no) "
        "values ('L000000001', '活着', '余华', '978-7', '作家出版社', '2012', '11', 'REC/1');"
        "insert into indi_acct (prop_no, marc_rec_no, call_no) values ('LP1', 'L000000001', 'COPY/1');"
        "insert into reader (cert_id, name, redr_type_code, dept, code01, r_dep_id) "
        "values ('LR1', '吴换卡', '1', '一单位', '2021', 'D01');"
        "insert into reader_cert (redr_cert_id, cert_id, cert_flag, oper_date) values "
        "('LC-OLD', 'LR1', '0', '2025-06-0110:00:00'), ('LC-NEW', 'LR1', '1', '2024-03-0110:00:00')");
    addLog("44002", "2026-01-05", "09:00:00", "D001", "DEMO-PC", "L000000001", "LP1", "LR1");
    addLog("44001", "2026-01-05", "09:01:00", "D001", "DEMO-PC", "L000000001");
    addLog("60042", "2026-01-05", "09:02:00", "D001");
    addLog("44002", "2026-01-05", "09:03:00", "D001", "DEMO-PC", "L000000001", "NOCOPY");
    auto w = open("4");
    w->cboType->setCurrentIndex(0);
    setPeriod(*w, "2026-01-05", "2026-01-05");
    w->subSearchLog();
    ASSERT_EQ(w->spdLog->MaxRows(), 4);
    PlatformGrid* info = w->spdInfo;
    auto col = [&](int c) {
        QStringList out;
        for (int r = 1; r <= 7; ++r) out << info->GetText(c, r);
        return out;
    };
    EXPECT_EQ(info->RowTexts(0).mid(1), QStringList({"书目信息", "  ", "读者信息", "  "}));
    EXPECT_EQ(info->GetText(1, 4), "I  S  B N");
    // The first row shows at once: the copy with its own call number, and
    // the reader's card in force, not the cancelled one changed later.
    EXPECT_EQ(col(2), QStringList({"COPY/1", "活着", "余华", "978-7", "作家出版社", "2012",
                                   GetDocTypeName("11")}));
    EXPECT_EQ(col(4), QStringList({"吴换卡", "LR1", "LC-NEW", GetReaderTypeName("1"), "一单位", "2021",
                                   GetDepartmentName("D01")}));
    // A row with only a record number shows the record's own call number and clears the reader
    // column.
    w->spdLog_Click(1, 2);
    EXPECT_EQ(col(2).first(), "REC/1") << "a record alone shows the record's call number";
    EXPECT_EQ(col(4), QStringList(7, QString()));
    w->spdLog_Click(1, 3);
    EXPECT_EQ(col(2), QStringList(7, QString()));
    // A copy number that matches no copy leaves the book column empty, even though the record
    // exists.
    w->spdLog_Click(1, 4);
    EXPECT_EQ(col(2), QStringList(7, QString())) << "an unknown copy shows nothing, not the record";
    EXPECT_EQ(boxes->count(), 0);
}

// The worker table is hidden while the window opens, so the worker list fails. One box reports it,
// the box stays empty and disabled, and the search still keeps to D001.
TEST_F(LogSearch, RestrictedWindowStaysRestrictedWhenTheWorkerListFails) {
    addLog("44001", "2026-01-05", "09:00:00", "D001");
    addLog("44001", "2026-01-05", "09:01:00", "S001");
    sql("alter table lib_worker rename to lib_worker_away");
    auto w = open("4");
    // The table is renamed back right after loading, so the search itself can run.
    sql("alter table lib_worker_away rename to lib_worker");
    EXPECT_EQ(boxes->count(), 1) << "the failed list is reported";
    EXPECT_EQ(w->cboWkr->count(), 0);
    EXPECT_FALSE(w->cboWkr->isEnabled());
    setPeriod(*w, "2026-01-05", "2026-01-05");
    w->subSearchLog();
    ASSERT_EQ(w->spdLog->MaxRows(), 1);
    EXPECT_EQ(w->spdLog->GetText(4, 1), "D001");
}

// Printing an empty grid opens no preview. A later print describes the search that filled the
// grid, not filters changed since, and every printed cell is centred.
TEST_F(LogSearch, PrintDescribesTheQueryThatFilledTheGrid) {
    addLog("44002", "2026-01-05", "09:00:00", "D001", "DEMO-PC", "0000000001", "T1", "R1", {"书库"});
    addLog("44001", "2026-01-05", "10:00:00", "D001");
    auto w = open("4");
    PreviewCapture preview;
    w->Toolbar1_ButtonClick("print");
    EXPECT_EQ(preview.count(), 0) << "an empty grid prints nothing";

    setPeriod(*w, "2026-01-05", "2026-01-05");
    w->cboTypeDetail->setCurrentIndex(indexOfPrefix(w->cboTypeDetail, "44002"));
    w->subSearchLog();
    ASSERT_EQ(w->spdLog->MaxRows(), 1);
    // Filters changed after the search do not describe the printed rows.
    setPeriod(*w, "2026-02-01", "2026-02-02");
    w->cboType->setCurrentIndex(0);
    bool centred = true;
    preview.onShown([&](frmFlexPrint* p) {
        PlatformGrid* g = FlexPrintGrid(p);
        for (int r = 0; r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c)
                if (g->CellAlignment(r, c) != Qt::AlignCenter) centred = false;
    });
    // The print date comes from the server clock, so it is pinned here and cleared again after the
    // print.
    SetServerClock("2026-03-01 12:00:00");
    w->Toolbar1_ButtonClick("print");
    SetServerClock("");
    ASSERT_EQ(preview.count(), 1);
    const CapturedPreview& p = preview.last();
    EXPECT_EQ(p.pageTexts.mid(0, 7),
              QStringList({"日志查询", "统计时期: 2026-01-05到2026-01-05", "工作人员：D001    王前台",
                           "业务类型：流通", "操作类型：44002 委托借出", "制表人：D001", "制表日期：2026-03-01"}));
    EXPECT_EQ(p.caption, "打印预览");
    EXPECT_EQ(p.simplePrint, 1);
    EXPECT_TRUE(p.strApp.isEmpty());
    EXPECT_EQ(p.printCols, 12);
    EXPECT_EQ(p.printRows, 1);
    // Captions are counted from 0 here, so index 9 is column 10, renamed for 44002.
    EXPECT_EQ(p.captions().value(9), "馆藏地");
    EXPECT_EQ(p.line(1).mid(0, 4), QStringList({"2026-01-05 09:00:00", "委托借出", "流通", "D001"}));
    EXPECT_TRUE(centred);
}

// The list printed on A4, upright and turned, whatever its texts: 24-letter
// workstation names, and tokens of 35 and 36 letters in the transaction
// texts beside Chinese ones. No type under 7 pt; the Chinese columns (the
// operation and business types, the location, their captions) keep two
// characters a line; workers, workstations and numbers stay on one line, a
// date with its time or over it; a token breaks after "-" or "_" where it can, and only where its
// part is longer than the line anywhere else. Read back from the PDF word by
// word (pdftotext -bbox); with QUORIN_SHOT_DIR set the PDFs are kept there.
TEST_F(LogSearch, PrintKeepsTypeAndChineseWhateverTheTexts) {
    // 124 rows with long tokens. The operation comes from r % 4 and the data from r % 3; n is the
    // row number padded to six digits, and each time lies 7·r seconds after 08:00.
    const char* operations[] = {"44007", "44001", "42012", "44003"};
    for (int r = 1; r <= 124; ++r) {
        const QString n = QString::number(r).rightJustified(6, '0');
        const QStringList data[] = {
            {"总馆取书处", "UNBREAKABLE-TOKEN-" + n + "-ABCDEFGHIJ", "保留天数由7天改为10天"},
            {"SELF_CHECK_" + n + "_NORTH_WING", "UNBREAKABLE-TOKEN-" + n + "-ABCDEFGHIJ",
             "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
            {"社科阅览室", "UNBREAKABLE-TOKEN-" + n + "-ABCDEFGHIJ", QString()}};
        addLog(operations[r % 4], "2026-01-05", QTime(8, 0).addSecs(r * 7).toString("hh:mm:ss"), "D001",
               "WORKSTATION-LONGNAME-" + n.right(3), n.rightJustified(10, '0'), "T" + n.rightJustified(9, '0'),
               "11010119900307" + n.right(4), data[r % 3]);
    }
    auto w = open("4");
    w->cboType->setCurrentIndex(0);
    setPeriod(*w, "2026-01-05", "2026-01-05");
    w->subSearchLog();
    ASSERT_EQ(w->spdLog->MaxRows(), 124);

    // Columns whose cells must each print on one line; the date column is checked separately.
    const QStringList whole = {"操作日期", "工作人员", "计算机名", "MARC记录号", "财产号", "读者证件号"};
    const QStringList chinese = {"操作类型", "业务类型", "计算机馆藏地"};
    QTemporaryDir dir;
    // Each orientation is laid out on A4 with no margins. The page is set up again and printed to
    // a PDF that is read back cell by cell.
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const QString name = orientation == QPageLayout::Portrait ? "log-long-texts-portrait" : "log-long-texts-landscape";
        SCOPED_TRACE(name.toStdString());
        QVector<PrintedCell> cells;
        PreviewCapture preview;
        preview.onShown([&](frmFlexPrint* p) {
            p->vpOrder->SetPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF()));
            p->subAfterPageSetup();
            cells = PrintTableCells(p, dir.filePath(name + ".pdf"));
        });
        w->Toolbar1_ButtonClick("print");
        ASSERT_EQ(preview.count(), 1);
        QSet<QString> columns;
        for (const PrintedCell& c : cells) columns << c.column;
        for (const QString& caption : whole + chinese + QStringList{"事务内容一", "事务内容二", "事务内容三"})
            EXPECT_TRUE(columns.contains(caption)) << caption.toStdString() << " not printed";
        int tokens = 0;
        for (const PrintedCell& c : cells) {
            const std::string where = "page " + std::to_string(c.page) + ", " + c.column.toStdString() + ": \"" +
                                      c.text.toStdString() + "\" as " + c.lines.join('|').toStdString();
            // The printed lines, joined, must give the whole text, so nothing is cut.
            EXPECT_EQ(c.lines.join(QString()), PdfPlainText(c.text)) << where;
            // Type size is in twentieths of a point, so 140 means 7 pt.
            EXPECT_GE(c.type, 7 * 20) << where << " in type under 7 pt";
            // The date cell may break only as IdentifierFault allows; other identifier cells must
            // stay on one line.
            if (!c.caption && c.column == "操作日期") {
                EXPECT_EQ(IdentifierFault(c), QString()) << where;
            } else if (!c.caption && whole.contains(c.column)) {
                EXPECT_EQ(c.lines.size(), 1) << where;
            }
            EXPECT_TRUE(ReadsAsChinese(c)) << where;
            if (c.text.startsWith("UNBREAKABLE-") || c.text.startsWith("SELF_") || c.text.startsWith("ABCDEFGHIJ")) {
                ++tokens;
                EXPECT_TRUE(BrokenAfterSigns(c)) << where;
            }
        }
        // Every row's second data field is a token, and two row kinds add another, so more than
        // 124 tokens must be read back.
        EXPECT_GT(tokens, 124) << "the tokens are read back";
    }
}

namespace {

// Seventeen shelf marks of one title, as a list gives them.
QString seventeenShelves() {
    // Gives "M-03-1,M-03-2,…,M-03-17", one comma-joined text.
    QStringList shelves;
    for (int k = 1; k <= 17; ++k) shelves << QStringLiteral("M-03-%1").arg(k);
    return shelves.join(',');
}

}  // namespace

// The log printed on A4, upright and turned, with identifiers as long as a
// site keeps them: 18-digit cards, 12-letter copies and 24-letter
// workstations; and identifiers that alone are wider than the paper (46-
// letter workstations, 30-letter cards, 20-letter copies). In every case no
// type under 7 pt, every column of Chinese (the types, the location, the
// captions, "序号" over the row numbers) two characters a line, every row's
// texts all there in their row and the rows in order. Identifiers print
// whole, a date over its time or a list after its commas where that gives
// room; they break at their signs, and anywhere only where a part alone is
// too long, in 7 pt only. Read back from the PDF word by word (pdftotext
// -bbox); with QUORIN_SHOT_DIR set the PDFs are kept there.
TEST_F(LogSearch, PrintKeepsTheFloorWhateverTheIdentifiers) {
    // One identifier case: its name, its row count, and builders for the computer, card and copy
    // from the padded row number.
    struct Case {
        const char* name;
        int rows;
        QString (*computer)(const QString& n);
        QString (*card)(const QString& n);
        QString (*copy)(const QString& n);
    };
    // The first case uses lengths a site keeps; the second uses identifiers that alone are wider
    // than the paper.
    const Case cases[] = {
        {"log-identifiers", 44, [](const QString& n) { return "WORKSTATION-LONGNAME-" + n.right(3); },
         [](const QString& n) { return "11010119900307" + n.right(4); },
         [](const QString& n) { return "T" + n.rightJustified(11, '0'); }},
        {"log-wider-than-paper", 30,
         [](const QString& n) { return "SELF-SERVICE-KIOSK-NORTH-WING-READING-ROOM-" + n.right(3); },
         [](const QString& n) { return "110101199003071234ABCDEFGHI" + n.right(3); },
         [](const QString& n) { return "T" + n.rightJustified(19, '0'); }},
    };
    const char* operations[] = {"44007", "44001", "60042", "42012"};
    const QStringList identifiers = {"序号", "操作日期", "工作人员", "计算机名", "MARC记录号", "财产号", "读者证件号"};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        // Log rows from the previous case are cleared first.
        sql("delete from log_detl");
        for (int r = 1; r <= c.rows; ++r) {
            const QString n = QString::number(r).rightJustified(6, '0');
            const QStringList data[] = {
                {"总馆取书处", "UNBREAKABLE-TOKEN-" + n + "-ABCDEFGHIJ", "保留天数由7天改为10天"},
                {"SELF_CHECK_" + n + "_NORTH_WING", "I246.57/156", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
                {"Solvane", "密码输入错误,登录失败", QString()},
                {"社科阅览室", seventeenShelves(), "2.50"}};
            addLog(operations[r % 4], "2026-01-05", QTime(8, 0).addSecs(r * 7).toString("hh:mm:ss"), "D001",
                   c.computer(n), n.rightJustified(10, '0'), c.copy(n), c.card(n), data[r % 4]);
        }
        auto w = open("4");
        w->cboType->setCurrentIndex(0);
        setPeriod(*w, "2026-01-05", "2026-01-05");
        w->subSearchLog();
        ASSERT_EQ(w->spdLog->MaxRows(), c.rows);
        // Each row's texts by caption, as the log shows them.
        QVector<QHash<QString, QString>> shown(c.rows + 1);
        for (int r = 1; r <= c.rows; ++r) {
            shown[r].insert("序号", QString::number(r));
            for (int col = 1; col <= w->spdLog->MaxCols(); ++col)
                if (!w->spdLog->GetText(col, r).isEmpty())
                    shown[r].insert(w->spdLog->GetText(col, 0), w->spdLog->GetText(col, r));
        }

        for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
            const QString name = QString::fromLatin1(c.name) +
                                 (orientation == QPageLayout::Portrait ? "-portrait" : "-landscape");
            SCOPED_TRACE(name.toStdString());
            QVector<PrintedCell> cells;
            PreviewCapture preview;
            preview.onShown([&](frmFlexPrint* p) {
                p->vpOrder->SetPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF()));
                p->subAfterPageSetup();
                cells = PrintTableCells(p, dir.filePath(name + ".pdf"));
            });
            w->Toolbar1_ButtonClick("print");
            ASSERT_EQ(preview.count(), 1);
            ASSERT_FALSE(cells.isEmpty());

            // The rows by their row numbers: where each row stands.
            QHash<QPair<int, int>, int> rowAt;
            QVector<QPair<int, int>> order;
            for (const PrintedCell& p : cells)
                if (!p.caption && p.column == "序号") {
                    rowAt.insert({p.page, qRound(p.box.top())}, p.text.toInt());
                    order << QPair<int, int>(p.page, qRound(p.box.top()));
                }
            ASSERT_EQ(order.size(), c.rows);
            for (int k = 0; k < order.size(); ++k) {
                EXPECT_EQ(rowAt.value(order[k]), k + 1) << "the rows in order";
                if (k > 0) {
                    EXPECT_LT(order[k - 1], order[k]);
                }
            }
            QVector<QHash<QString, QString>> printed(c.rows + 1);
            int broken = 0;
            for (const PrintedCell& p : cells) {
                const std::string where = "page " + std::to_string(p.page) + ", " + p.column.toStdString() +
                                          ": \"" + p.text.toStdString() + "\" as " + p.lines.join('|').toStdString() +
                                          " in " + std::to_string(p.type / 20.0) + " pt";
                EXPECT_EQ(p.lines.join(QString()), PdfPlainText(p.text)) << where;
                EXPECT_GE(p.type, 7 * 20) << where << " in type under 7 pt";
                EXPECT_TRUE(ReadsAsChinese(p)) << where;
                if (p.caption) continue;
                // Each other cell is placed in a row by the same page and top, so a cell not
                // aligned with a row number fails here.
                const int row = rowAt.value({p.page, qRound(p.box.top())});
                ASSERT_GT(row, 0) << where << " stands in no row";
                printed[row].insert(p.column, p.text);
                if (identifiers.contains(p.column)) {
                    EXPECT_EQ(IdentifierFault(p), QString()) << where;
                    // The date column is not counted, because a date over its time is allowed;
                    // every other identifier printed on more than one line counts as broken.
                    broken += p.lines.size() > 1 && p.column != "操作日期";
                }
                if (p.text.startsWith("M-03-")) {
                    EXPECT_TRUE(BrokenAfterSigns(p)) << where;
                }
            }
            // Each row's printed texts must equal what the grid shows for that row.
            for (int r = 1; r <= c.rows; ++r) EXPECT_EQ(printed[r], shown[r]) << "row " << r;
            // Only the wider-than-paper case in portrait must break an identifier, or it would
            // test no breaking.
            if (c.rows == 30 && orientation == QPageLayout::Portrait) {
                EXPECT_GT(broken, 0) << "identifiers wider than the paper break (else the case tests nothing)";
            }
        }
    }
}

// The demo's own log of a day (two logins, a request and a loan, with the
// call numbers they name) prints its call numbers whole, upright and turned:
// the type gets smaller for them, not under 7 pt.
TEST_F(LogSearch, DemoLogKeepsItsCallNumbersWhole) {
    // Four demo rows, two of them naming call numbers; the type may shrink but must keep each call
    // number on one line.
    addLog("60042", "2026-01-05", "08:00:05", "D001", "DEMO-PC", "", "", "", {"Solvane"});
    addLog("44001", "2026-01-05", "09:20:18", "D001", "DEMO-PC", "0000000008", "", "R0009", {"闭架书库", "I246.57/156"});
    addLog("44002", "2026-01-05", "09:21:40", "D001", "DEMO-PC", "0000000001", "T000103", "R0003",
           {"总馆借书处", "I247.57/107"});
    addLog("60042", "2026-01-05", "10:02:33", "D001", "DEMO-PC", "", "", "", {"Solvane"});
    auto w = open("4");
    w->cboType->setCurrentIndex(0);
    setPeriod(*w, "2026-01-05", "2026-01-05");
    w->subSearchLog();
    ASSERT_EQ(w->spdLog->MaxRows(), 4);
    QTemporaryDir dir;
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const QString name = orientation == QPageLayout::Portrait ? "log-demo-portrait" : "log-demo-landscape";
        SCOPED_TRACE(name.toStdString());
        QVector<PrintedCell> cells;
        PreviewCapture preview;
        preview.onShown([&](frmFlexPrint* p) {
            p->vpOrder->SetPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF()));
            p->subAfterPageSetup();
            cells = PrintTableCells(p, dir.filePath(name + ".pdf"));
        });
        w->Toolbar1_ButtonClick("print");
        ASSERT_EQ(preview.count(), 1);
        QStringList calls;
        for (const PrintedCell& p : cells) {
            const std::string where = p.column.toStdString() + ": \"" + p.text.toStdString() + "\" as " +
                                      p.lines.join('|').toStdString() + " in " + std::to_string(p.type / 20.0) + " pt";
            EXPECT_EQ(p.lines.join(QString()), PdfPlainText(p.text)) << where;
            EXPECT_GE(p.type, 7 * 20) << where;
            EXPECT_TRUE(ReadsAsChinese(p)) << where;
            if (p.text.startsWith("I24")) {
                calls << p.text;
                EXPECT_EQ(p.lines.size(), 1) << where;
            }
        }
        // Both call numbers are found once, in row order.
        EXPECT_EQ(calls, QStringList({"I246.57/156", "I247.57/107"}));
    }
}

// Drags the split bar of a 13650 × 8670 twip window and checks its limits and how the grids
// follow.
TEST_F(LogSearch, SplitBarKeepsItsLimits) {
    auto w = open("4");
    w->resize(TwipsToPixels(13650), TwipsToPixels(8670));
    w->subArrange();
    const int logTop = w->spdLog->y();
    const int logHeight = w->spdLog->height();
    // Down to 500 twips above the bottom edge: it stops 800 twips above it.
    w->picSplit_MouseDown();
    EXPECT_TRUE(w->lblSplit->isVisibleTo(w.get()));
    w->picSplit_MouseMove(w->height() - TwipsToPixels(500) - w->picSplit->y());
    // The bar stops 800 twips above the bottom however far down it is dragged.
    EXPECT_EQ(w->SplitPosition(), w->height() - TwipsToPixels(800));
    w->picSplit_MouseUp();
    EXPECT_FALSE(w->lblSplit->isVisibleTo(w.get()));
    EXPECT_EQ(w->spdLog->y() + w->spdLog->height(), w->height() - TwipsToPixels(800));
    // After release the detail grid starts just below the bar.
    EXPECT_EQ(w->spdInfo->y(), w->picSplit->y() + w->picSplit->height());

    // Up to 1000 twips from the top: held at 1200, above the grid's top, so
    // the grid keeps its height and the bar returns to its bottom edge.
    const int before = w->spdLog->height();
    w->picSplit_MouseDown();
    w->picSplit_MouseMove(TwipsToPixels(1000) - w->picSplit->y());
    // Dragged too high, the bar is held 1200 twips from the top. That is above the grid's top, so
    // on release the grid keeps its height and the bar returns to the grid's bottom.
    EXPECT_EQ(w->SplitPosition(), TwipsToPixels(1200));
    w->picSplit_MouseUp();
    EXPECT_EQ(w->spdLog->y(), logTop);
    EXPECT_EQ(w->spdLog->height(), before);
    EXPECT_EQ(w->picSplit->y(), w->spdLog->y() + w->spdLog->height());

    // The next resize gives the detail grid its height again.
    w->resize(w->width() + 10, w->height());
    w->subArrange();
    EXPECT_EQ(w->spdLog->height(), logHeight);
}

// Loaded by name with the main window as owner. The head is set by name before showing, showing
// loads the window, and exit removes it from the loaded windows.
TEST_F(LogSearch, MainWindowCommandOpensItOwnedAndRestricted) {
    QWidget main;
    QWidget* w = LoadRegisteredWindow("frmLogSearch", &main);
    ASSERT_NE(w, nullptr);
    SetWindowValue(w, "m_strLogHead", "4");
    w->show();
    auto* s = qobject_cast<frmLogSearch*>(w);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsLoaded());
    EXPECT_EQ(s->cboType->currentText(), "流通");
    EXPECT_EQ(w->windowTitle(), "日志查询");
    s->Toolbar1_ButtonClick("exit");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LoadedWindow("frmLogSearch"), nullptr);
}

// Opened from the main window's menu, the log search's own 查询(S) and
// 打印(P) on its toolbar answer Alt+S and Alt+P (the toolbar shows the
// letters; the main menus 统计查询(S) and 参数代码(P) carry the same ones);
// back in the main window, Alt+S opens 统计查询 again.
TEST_F(LogSearch, AltLettersPressItsToolbarButtonsOpenedFromTheMainWindow) {
    // The wait is an upper bound; each qWaitFor returns as soon as its condition holds.
    const int wait = LongWaitMs();  // a loaded machine's; met conditions return at once
    addLog("44002", "2026-01-05", "09:00:00", "D001", "DEMO-PC", "0000000001", "T1", "R1", {"书库"});
    QPointer<frmMain> main = OpenTestMainWindow();
    main->subMenuCommand(QStringLiteral("mnuStatLogSearch"));
    QPointer<frmLogSearch> w = qobject_cast<frmLogSearch*>(LoadedWindow(QStringLiteral("frmLogSearch")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(ActivateForKeys(w));
    setPeriod(*w, "2026-01-05", "2026-01-05");
    // Focus sits in the worker box, so the keys have to reach the toolbar from a child widget.
    w->cboWkr->setFocus(Qt::OtherFocusReason);
    QStringList pressed;
    for (const char* key : {"go", "print", "exit"}) {
        auto* a = w->findChild<QAction*>(QString::fromLatin1(key));
        ASSERT_NE(a, nullptr) << key;
        // Records each toolbar action's name when it fires, to show which buttons the keys
        // pressed.
        QObject::connect(a, &QAction::triggered, w, [&pressed, key] { pressed << QString::fromLatin1(key); });
    }
    PreviewCapture preview;

    QTest::keyClick(w->focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pressed.isEmpty(); }, wait)) << "Alt+S pressed nothing";
    EXPECT_EQ(pressed, QStringList{"go"});
    EXPECT_EQ(w->spdLog->MaxRows(), 1) << "the query ran";
    // No popup menu is open after the key, so Alt+S did not open the main window's menu.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";

    QTest::keyClick(w->focusWidget(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.count() == 1; }, wait)) << "Alt+P printed nothing";
    EXPECT_EQ(pressed, (QStringList{"go", "print"}));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";

    ASSERT_TRUE(ActivateForKeys(main));
    main->setFocus(Qt::OtherFocusReason);
    // Back in the main window, Alt+S opens its 统计查询 menu, and the window's buttons are not pressed
    // again.
    QTest::keyClick(main->focusWidget() ? main->focusWidget() : main.data(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, wait));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("统计查询(&S)"));
    menu->close();
    EXPECT_EQ(pressed, (QStringList{"go", "print"}));
    EXPECT_EQ(boxes->count(), 0);

    // The window may already be gone, hence the QPointer check before exit.
    if (w) w->Toolbar1_ButtonClick(QStringLiteral("exit"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CloseTestMainWindow(main);
}
