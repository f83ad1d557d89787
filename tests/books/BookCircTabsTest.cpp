// The book window's hold, transport, reservation, penalty and processing
// tabs on a real database, the server clock at 2024-03-15 10:00:00: state
// words and colours, display forms, orders, the copy filter where it
// applies and its absence elsewhere, and the corner count.
#include <QCheckBox>
#include <QComboBox>

#include "BookCircTabLoaders.h"
#include "BookWindowSuite.h"
#include "LibDb.h"
#include "PlatformGrid.h"
#include "basBookInfo.h"
#include "basLTMore.h"
#include "frmBookInfo.h"
#include "gridcells.h"
#include "testsupport.h"

namespace {

// Tests the window's circulation tabs. The fixture seeds readers, locations, two titles and four
// copies once per suite, then empties every circulation table before each test. Each test inserts
// its own rows, opens a window on a title with Open, and optionally sets the copy filter controls
// with Filter. It then loads a tab through SelectTab and reads the shared grid vsInfo. Filter only
// sets the controls, so a tab must be selected again after it for the filter to take effect.
constexpr int kTitlePath = 0, kPropNoPath = 5, kBarcodePath = 6;

// Tab numbers are one past the key's position in BookTabKeys, so the key at position 2 gives tab
// 3; QStringList::indexOf returns -1 for an absent key, which makes this 0.
int TabIndex(const char* key) { return static_cast<int>(BookTabKeys().indexOf(QLatin1String(key))) + 1; }

// These are compared with the grid's cell colours; an invalid QColor() in the tables below means
// the cell was left uncoloured.
const QColor kRed(255, 0, 0), kBlack(0, 0, 0), kNavy(0, 0, 128), kFound(166, 202, 240), kCream(255, 251, 240),
    kPink(255, 225, 225), kWhite(255, 255, 255);

// Every test in this fixture shares one seeded database, and SetUp resets everything except the
// suite's reference rows.
class BookCircTabs : public BookWindowSuite {
public:
    // Runs once for the whole suite; these rows survive every test because SetUp deletes only
    // circulation tables and items whose prop_no starts with N.
    static void SetUpTestSuite() {
        BookWindowSuite::SetUpTestSuite();
        // Call numbers A and B belong to M1 and Z to M2. Copy B01 sits at L9, which has no
        // location_lst row, so grids show the raw code 'L9' for it; indi_acct copies the same four
        // items.
        ExecSql(dbConnInfo(), QStringLiteral(
            "insert into location_lst (location, location_name) values ('L1', '一库'), ('Q1', '取书处');"
            "insert into violate_code (volt_code, volt_name, code_use_flag) values ('V1', '污损', '1');"
            "insert into reader (cert_id, name, dept, occupation, code08) values "
            " ('P1', '甲', 'D01', '学生', 'RB001'), ('P2', '乙', 'D02', '教师', 'RB002');"
            "insert into marc (marc_rec_no, marc_type, m_title) values ('M1', 'C', '一'), ('M2', 'C', '二');"
            "insert into call_no_lst (call_no, marc_rec_no) values ('A', 'M1'), ('B', 'M1'), ('Z', 'M2');"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, book_stat_code, year, vol_peri, price,"
            " carrier_code, attachment, in_date, rec_flag_upt_date, resp_wkr) values"
            " ('A01', 'M1', 'A', 'B001', 'L1', '41', '', '', '', '', '', '', '', ''),"
            " ('A02', 'M1', 'A', 'B002', 'L1', '41', '', '', '', '', '', '', '', ''),"
            " ('B01', 'M1', 'B', 'C001', 'L9', '41', '', '', '', '', '', '', '', ''),"
            " ('Z01', 'M2', 'Z', 'Z001', 'L1', '41', '', '', '', '', '', '', '', '');"
            "insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, book_stat_code)"
            " select prop_no, bar_code, marc_rec_no, call_no, location, book_stat_code from item;"));
    }

protected:
    void SetUp() override {
        BookWindowSuite::SetUp();
        // Clears each table the tabs read, so row counts and corner counts reflect only what the
        // running test inserted.
        for (const char* t : {"relegate_lst", "relegate_arri_lst", "preg_lst", "preg_arri_lst", "transport_detl",
                              "transport_batch", "lost_recoup_lst", "reader_volt_lst", "exceed_fine_lst", "lend_hist",
                              "deal_log", "deal_batch_lst", "goto_detl", "goto_batch"})
            sql(QStringLiteral("delete from ") + QString::fromLatin1(t));
        // Removes the extra copies added by the arriving-copies test, so the four suite copies
        // stay the only items in other tests.
        sql("delete from item where prop_no like 'N%'");
    }
    // The base may return null; the marc number is set only on a real window. The caller deletes
    // the window.
    frmBookInfo* Open(const QString& marcNo) {
        frmBookInfo* w = BookWindowSuite::Open();
        if (w) w->m_strMarcNo = marcNo;
        return w;
    }
    // The texts of a column, rows 1 on.
    static QStringList Column(PlatformGrid* g, int c) {
        QStringList out;
        for (int r = 1; r < g->Rows(); ++r) out << g->TextMatrix(r, c);
        return out;
    }
    // Loads a tab with the copy filter set (path, text, ticked).
    static void Filter(frmBookInfo* w, int path, const QString& text, bool ticked) {
        w->cboQuickSearch->setCurrentIndex(path);
        w->SetQuickSearchText(text);
        w->chkOnly->setChecked(ticked);
    }
};

}  // namespace

// ------------------------------------------------------------------- words

TEST(BookCircWords, CodesAndForms) {
    EXPECT_EQ(BookTransportBookFlagText("0"), "未接收");
    EXPECT_EQ(BookTransportBookFlagText("1"), "已接收");
    EXPECT_EQ(BookTransportBookFlagText(""), "") << "an empty book_flag stays empty";
    const char* types[] = {"新书上架物流", "预约到书物流", "委托到书物流", "还书回库物流"};
    // Codes 1 to 4 map in order to the four names; any other code, such as 9, is shown as the code
    // itself.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(BookTransportBatchTypeText(QString::number(i + 1)), QString::fromUtf8(types[i]));
    EXPECT_EQ(BookTransportBatchTypeText("9"), "9");
    EXPECT_EQ(BookTransportBatchFlagText("0"), "未完成");
    EXPECT_EQ(BookTransportBatchFlagText("1"), "已完成");
    EXPECT_EQ(BookTransportBatchFlagText(""), "");
    const char* volts[] = {"已处理", "停借", "交款", "交款并停借", "预约到书过期", "委托到书过期", "停止预约", "停止委托"};
    // States 0 to 7 map to the eight names; unknown and empty codes pass through unchanged.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(BookVoltStateText(QString::number(i)), QString::fromUtf8(volts[i]));
    EXPECT_EQ(BookVoltStateText("9"), "9");
    EXPECT_EQ(BookVoltStateText(""), "");
    EXPECT_EQ(BookDealStateText("0"), "处理中");
    EXPECT_EQ(BookDealStateText("1"), "处理结束");
    // Unlike the other decoders, an empty deal state reads as ended rather than staying empty.
    EXPECT_EQ(BookDealStateText(""), "处理结束");
    EXPECT_EQ(BookExceedLengthText("5", "D"), "5天");
    EXPECT_EQ(BookExceedLengthText("5", "H"), "5小时");
    // Only upper-case D and H add a unit, so lower-case d and h leave the bare number.
    EXPECT_EQ(BookExceedLengthText("5", "d"), "5");
    EXPECT_EQ(BookExceedLengthText("5", "h"), "5");
    // The hyphen is always kept, so two empty parts give "-".
    EXPECT_EQ(BookYearVolumeText("2009", "3"), "2009-3");
    EXPECT_EQ(BookYearVolumeText("2009", ""), "2009-");
    EXPECT_EQ(BookYearVolumeText("", "3"), "-3");
    EXPECT_EQ(BookYearVolumeText("", ""), "-");
    // Both second-argument values, 0 and 1, return the code unchanged here.
    EXPECT_EQ(GetCodeName("C01", 0), "C01") << "the campus table is empty: codes show as codes";
    EXPECT_EQ(GetCodeName("C01", 1), "C01");
}

// For each of eleven tabs, an empty title leaves only the caption row; the corner cell stays blank
// while column 1 carries a caption.
TEST_F(BookCircTabs, EveryTabOfATitleWithoutRowsShowsItsCaptionsAlone) {
    frmBookInfo* w = Open("M1");
    for (const char* key : {"ReleInfo", "ReleArri", "Transport", "PregInfo", "PregArri", "LostInfo", "VoltInfo",
                            "ExceedInfo", "OperateInfo", "AdjustInfo", "ArriInfo"}) {
        w->SelectTab(TabIndex(key));
        EXPECT_EQ(w->vsInfo->Rows(), 1) << key;
        EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), "") << key;
        EXPECT_FALSE(w->vsInfo->TextMatrix(0, 1).isEmpty()) << key;
    }
    delete w;
}

// ------------------------------------------------------------------- hold requests

TEST_F(BookCircTabs, HoldRequestsStatesColoursAndOrder) {
    // One hold request: its call number, request time, keep end date, flag, and the state text and
    // colours expected for it.
    struct Row {
        const char* call;
        const char* at;
        const char* end;
        const char* flag;
        const char* text;
        QColor fore, back;
    } rows[] = {
        {"A", "2024-03-0109:00:00", "2024-03-14", "0", "申请中", kRed, QColor()},     // ended yesterday
        {"A", "2024-03-0209:00:00", "2024-03-15", "0", "申请中", kBlack, QColor()},   // ends today
        {"B", "2024-03-0309:00:00", "", "0", "申请中", kRed, QColor()},               // no end date
        {"A", "2024-03-0409:00:00", "2024-03-01", "1", "已划到", kBlack, kFound},
        {"B", "2024-03-0509:00:00", "2024-03-01", "2", "取消", kBlack, kCream},
        {"A", "2024-03-0609:00:00", "2024-03-01", "3", "自助取消", kBlack, kCream},
        {"A", "2024-03-0709:00:00", "2024-03-01", "4", "未找到取消", kBlack, kCream},
        {"A", "2024-03-0809:00:00", "2024-03-01", "5", "直接外借取消", kBlack, kCream},
        {"A", "2024-03-0909:00:00", "2024-03-01", "9", "9", kBlack, QColor()},
    };
    // Inserts the nine requests; k % 2 + 1 alternates the reader (k=0 gives P1, k=1 gives P2), and
    // relegate_no is k + 1.
    for (int k = 0; k < 9; ++k) {
        const Row& r = rows[k];
        sql(QStringLiteral("insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, "
                           "relegate_keep_days, relegate_end_date, relegate_location, relegate_flag, rele_send_addr) "
                           "values ('P%1', '%2', 'L1', %3, '%4', 7, '%5', 'Q1', '%6', '')")
                .arg(k % 2 + 1)
                .arg(QString::fromLatin1(r.call))
                .arg(k + 1)
                .arg(QString::fromLatin1(r.at), QString::fromLatin1(r.end), QString::fromLatin1(r.flag)));
    }
    // Call number Z belongs to M2, so this row must not appear; 10 rows means the caption plus the
    // nine M1 requests.
    sql("insert into relegate_lst (cert_id, call_no, location, relegate_date, relegate_flag) values "
        "('P1', 'Z', 'L1', '2024-03-0109:00:00', '0')");  // another title
    frmBookInfo* w = Open("M1");
    // The copy filter never narrows requests: they belong to call numbers.
    Filter(w, kPropNoPath, "A01", true);
    w->SelectTab(TabIndex("ReleInfo"));
    PlatformGrid* g = w->vsInfo;
    ASSERT_EQ(g->Rows(), 10);
    // The corner cell carries the number of data rows.
    EXPECT_EQ(g->TextMatrix(0, 0), "9");
    // The stored "2024-03-0109:00:00" is shown with a blank between date and time, and location
    // and reader codes are joined to their names.
    EXPECT_EQ(g->RowTexts(1), QStringList({"1", "A", "一库", "2024-03-01 09:00:00", "2024-03-14", "7", "取书处", "P1",
                                           "甲", "D01", "学生", "1", "", "申请中", "RB001"}));
    // Rows come back in insertion order, which here is also ascending request time.
    for (int k = 0; k < 9; ++k) {
        const int r = k + 1;
        EXPECT_EQ(g->TextMatrix(r, 0), QString::number(r));
        EXPECT_EQ(g->TextMatrix(r, 13), QString::fromUtf8(rows[k].text)) << k;
        // Pending requests (flag 0) are red when their end date, 2024-03-14, is before the clock's
        // day or when the date is empty; one ending on 2024-03-15 stays black.
        EXPECT_EQ(g->CellForeColor(r, 1), rows[k].fore) << k;
        EXPECT_EQ(g->CellForeColor(r, 14), rows[k].fore) << k;
        EXPECT_EQ(g->CellBackColor(r, 1), rows[k].back) << k;
        EXPECT_EQ(g->CellBackColor(r, 14), rows[k].back) << k;
        // Colouring covers columns 1 to 14 only, never the row number.
        EXPECT_NE(g->CellForeColor(r, 0), kRed) << "column 0 is left alone";
    }
    // The request dates show whole ("2024-03-01 09:00:00"), the keep end
    // dates and the reader's ids too.
    EXPECT_EQ(CutCells(g, {1, 3, 4, 5, 7, 10, 14}), QStringList());
    delete w;
}

TEST_F(BookCircTabs, ArrivalsFormsStatesAndTheCopyFilter) {
    // A01 has null lend and return dates, the unknown return location XX and end flag 8; B01 has
    // end flag 0.
    sql("insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date, "
        "relegate_keep_end_date, relegate_keep_days, relegate_lend_date, relegate_ret_date, relegate_location, "
        "relegate_find_location, relegate_ret_location, rele_send_addr, relegate_end_flag, resp_wkr) values "
        "('P1', 'A01', 'A', '2024-03-0110:00:00', '2024-03-02', '2024-03-08', 7, null, null, 'Q1', 'L1', 'XX', "
        "'', '8', 'S1'),"
        "('P2', 'A02', 'A', '2024-02-0110:00:00', '', '', 7, '2024-02-03', '2024-02-20', 'Q1', 'L1', 'L1', "
        "'', '3', 'S2'),"
        "('P2', 'B01', 'B', '2024-01-0110:00:00', '', '', 7, '', '', 'Q1', 'L1', 'L1', '', '0', 'S2')");
    frmBookInfo* w = Open("M1");
    Filter(w, kTitlePath, "", false);
    w->SelectTab(TabIndex("ReleArri"));
    PlatformGrid* g = w->vsInfo;
    ASSERT_EQ(g->Rows(), 4);
    // Ordered by arrival date: B01 (January), A02 (February), then A01 (March).
    EXPECT_EQ(Column(g, 2), QStringList({"B01", "A02", "A01"})) << "oldest arrival first";
    // Null lend and return dates show as a single blank, XX stays raw, and end flag 8 reads
    // 异馆直接还书.
    EXPECT_EQ(g->RowTexts(3), QStringList({"3", "A", "A01", "B001", "一库", "P1", "甲", "D01", "学生",
                                           "2024-03-01 10:00:00", "2024-03-02", "2024-03-08", "7", " ", " ", "取书处",
                                           "一库", "XX", "", "异馆直接还书", "S1", "RB001"}));
    // A bare stored date gains a trailing blank, as in "2024-02-03 ".
    EXPECT_EQ(g->TextMatrix(2, 13), "2024-02-03 ");
    EXPECT_EQ(g->TextMatrix(2, 14), "2024-02-20 ");
    EXPECT_EQ(g->TextMatrix(2, 19), "借出");
    // B01's end flag 0 has no text and shows as the code.
    EXPECT_EQ(g->TextMatrix(1, 19), "0");
    EXPECT_EQ(g->TextMatrix(1, 4), "L9") << "an unknown location shows its code";
    // One filter setting and the copies expected to survive it, oldest arrival first.
    struct Case {
        int path;
        const char* text;
        bool ticked;
        QStringList props;
    } cases[] = {
        {kPropNoPath, " a0 ", true, {"A02", "A01"}},
        {kBarcodePath, "c", true, {"B01"}},
        {kBarcodePath, "", true, {"B01", "A02", "A01"}},
        {kBarcodePath, "c", false, {"B01", "A02", "A01"}},
        {kTitlePath, "c", true, {"B01", "A02", "A01"}},
    };
    for (const Case& c : cases) {
        Filter(w, c.path, QString::fromUtf8(c.text), c.ticked);
        w->SelectTab(TabIndex("ReleArri"));
        EXPECT_EQ(Column(g, 2), c.props) << c.text;
        // The corner count follows the filtered rows, and numbering restarts at 1 after each
        // reload.
        EXPECT_EQ(g->TextMatrix(0, 0), QString::number(c.props.size()));
        EXPECT_EQ(g->TextMatrix(1, 0), "1");
    }
    delete w;
}

TEST_F(BookCircTabs, TransportDecodesItsFieldsAndOrdersByCopy) {
    // T3 has null campuses and flag and the undecoded type 7; B01's detail row is almost all
    // nulls.
    sql("insert into transport_batch (batch_no, source_campus, target_campus, batch_type, batch_flag) values "
        "('T1', 'C01', 'C02', '1', '0'), ('T2', 'C02', 'C01', '4', '1'), ('T3', null, null, '7', null);"
        "insert into transport_detl (prop_no, batch_no, book_flag, send_date, send_oper, send_loca, rece_date, "
        "rece_oper, rece_loca) values "
        "('A02', 'T1', '0', '2024-03-0110:00:00', 'W1', 'L1', '', '', ''),"
        "('A01', 'T1', '1', '2024-03-0110:00:00', 'W1', 'L1', '2024-03-0210:00:00', 'W2', 'Q1'),"
        "('A01', 'T2', '1', '2024-03-0510:00:00', 'W2', 'Q1', '2024-03-0610:00:00', 'W1', 'L1'),"
        "('B01', 'T3', null, null, null, 'ZZ', null, null, null)");
    frmBookInfo* w = Open("M1");
    // A ticked prop-no filter of "B" would keep only B01, yet all four detail rows load.
    Filter(w, kPropNoPath, "B", true);  // no copy filter on this tab
    w->SelectTab(TabIndex("Transport"));
    PlatformGrid* g = w->vsInfo;
    ASSERT_EQ(g->Rows(), 5);
    EXPECT_EQ(g->TextMatrix(0, 0), "4");
    // A01's rows come first, its T2 row before its T1. Times stay in their stored form without the
    // added blank, campus codes show as codes, and column 0 stays empty.
    EXPECT_EQ(g->RowTexts(1), QStringList({"", "A01", "B001", "T2", "已接收", "2024-03-0510:00:00", "W2", "取书处",
                                           "2024-03-0610:00:00", "W1", "一库", "C02", "C01", "还书回库物流", "已完成"}));
    EXPECT_EQ(g->TextMatrix(2, 3), "T1");
    EXPECT_EQ(g->RowTexts(3).mid(3), QStringList({"T1", "未接收", "2024-03-0110:00:00", "W1", "一库", "", "", "",
                                                  "C01", "C02", "新书上架物流", "未完成"}));
    // Nulls display as empty strings, while ZZ and type 7 stay raw.
    EXPECT_EQ(g->RowTexts(4).mid(1), QStringList({"B01", "C001", "T3", "", "", "", "ZZ", "", "", "", "", "", "7", ""}));
    delete w;
}

// ------------------------------------------------------------------- reservations

TEST_F(BookCircTabs, ReservationsAndTheirArrivals) {
    // Six reservations with flags 0, 0, 0, 1, 4 and 2; the pending ones end 2024-03-14, 2024-03-15
    // and never.
    sql("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, preg_no, "
        "take_location, preg_send_addr, preg_flag) values "
        "('P1', 'A', 'L1', '2024-03-0109:00:00', 5, '2024-03-14', 1, 'Q1', '', '0'),"
        "('P2', 'B', 'L1', '2024-03-0209:00:00', 5, '2024-03-15', 2, 'Q1', '', '0'),"
        "('P1', 'A', 'L1', '2024-03-0309:00:00', 5, '', 3, 'Q1', '', '0'),"
        "('P2', 'A', 'L1', '2024-03-0409:00:00', 5, '2024-03-01', 0, 'Q1', '', '1'),"
        "('P2', 'B', 'L1', '2024-03-0509:00:00', 5, '2024-03-01', 0, 'Q1', '', '4'),"
        "('P2', 'A', 'L1', '2024-03-0609:00:00', 5, '2024-03-01', 0, 'Q1', '', '2');"
        "insert into preg_arri_lst (cert_id, prop_no, call_no_f, preg_arri_date, noti_send_date, keep_end_date, "
        "preg_keep_days, take_location, preg_send_addr, take_flag, pregarri_deal_flag, resp_wkr) values "
        "('P1', 'A01', 'A', '2024-03-0110:00:00', '2024-03-01', '2024-03-14', 5, 'Q1', '', '1', '0', 'S1'),"
        "('P2', 'A02', 'A', '2024-03-0210:00:00', '', '2024-03-20', 5, 'Q1', '', null, '1', 'S1'),"
        "('P2', 'B01', 'B', '2024-03-0310:00:00', '', '2024-03-01', 5, 'Q1', '', '0', '2', 'S1')");
    frmBookInfo* w = Open("M1");
    // Barcode prefix B00 matches B001 and B002, which are copies A01 and A02.
    Filter(w, kBarcodePath, "B00", true);
    w->SelectTab(TabIndex("PregInfo"));
    PlatformGrid* g = w->vsInfo;
    // Seven rows are the caption plus all six reservations, despite the ticked filter.
    ASSERT_EQ(g->Rows(), 7) << "reservations are never narrowed to a copy";
    EXPECT_EQ(g->RowTexts(1), QStringList({"", "A", "一库", "2024-03-01 09:00:00", "2024-03-14", "5", "P1", "甲", "D01",
                                           "学生", "1", "取书处", "", "申请中", "RB001"}));
    const struct {
        QColor fore, back;
        const char* text;
    } want[] = {{kRed, QColor(), "申请中"}, {kBlack, QColor(), "申请中"}, {kRed, QColor(), "申请中"},
                {kBlack, kFound, "已到书"}, {kBlack, QColor(), "4"},     {kBlack, kCream, "取消"}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(g->TextMatrix(k + 1, 13), QString::fromUtf8(want[k].text)) << k;
        EXPECT_EQ(g->CellForeColor(k + 1, 5), want[k].fore) << k;
        EXPECT_EQ(g->CellBackColor(k + 1, 5), want[k].back) << k;
    }
    EXPECT_EQ(CutCells(g, {1, 3, 4, 5, 6, 10, 14}), QStringList()) << "reservation dates whole";
    // This tab does narrow: B01 (barcode C001) is dropped, leaving the caption plus A01 and A02.
    w->SelectTab(TabIndex("PregArri"));
    ASSERT_EQ(g->Rows(), 3) << "arrivals keep to the copies the box names";
    // For A01, take flag 1 reads 待借 and deal flag 0 reads 运送中.
    EXPECT_EQ(g->RowTexts(1), QStringList({"", "A", "A01", "B001", "一库", "P1", "甲", "D01", "学生",
                                           "2024-03-01 10:00:00", "2024-03-01", "2024-03-14", "5", "取书处", "",
                                           "待借", "运送中", "S1", "RB001"}));
    EXPECT_EQ(g->CellForeColor(1, 1), kRed);
    // For A02, a null take flag reads 已借出 and deal flag 1 reads 已到馆.
    EXPECT_EQ(g->TextMatrix(2, 15), "已借出");
    EXPECT_EQ(g->TextMatrix(2, 16), "已到馆");
    EXPECT_EQ(g->CellBackColor(2, 1), kFound);
    EXPECT_EQ(g->CellForeColor(2, 1), kBlack);
    // Unticking and reloading brings back B01, whose take flag 0 reads 已取消 on cream.
    w->chkOnly->setChecked(false);
    w->SelectTab(TabIndex("PregArri"));
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_EQ(g->TextMatrix(3, 15), "已取消");
    EXPECT_EQ(g->CellBackColor(3, 1), kCream);
    EXPECT_EQ(g->TextMatrix(3, 4), "L9");
    delete w;
}

// ------------------------------------------------------------------- penalties

TEST_F(BookCircTabs, LossesKindsColoursAndFilter) {
    // Kinds 4, 9 and 1; the third compensation has an empty date.
    sql("insert into lost_recoup_lst (prop_no, cert_id, recoup_date, src_price, tech_fee, serv_fee, real_recoup_amt, "
        "bill_no, recoup_type, recoup_flag, resp_wkr, remark) values "
        "('A01', 'P1', '2024-03-0114:22:05', 20, 1, 2, 23, 'B1', '4', '0', 'W1', ''),"
        "('A02', 'P2', '2024-03-0214:22:05', 20, 0, 0, 20, '', '9', '1', 'W1', ''),"
        "('B01', 'P2', '', 10, 0, 0, 10, '', '1', '1', 'W1', '')");
    frmBookInfo* w = Open("M1");
    Filter(w, kTitlePath, "", false);
    w->SelectTab(TabIndex("LostInfo"));
    PlatformGrid* g = w->vsInfo;
    ASSERT_EQ(g->Rows(), 4);
    // Oldest compensation first; one without a date (stored as null) last.
    EXPECT_EQ(Column(g, 2), QStringList({"A01", "A02", "B01"}));
    EXPECT_EQ(g->RowTexts(1), QStringList({"", "A", "A01", "B001", "一库", "P1", "甲", "D01", "学生",
                                           "2024-03-01 14:22:05", "20", "1", "2", "23", "B1", "赔书预处理", "0", "W1",
                                           "", "RB001"}));
    // The missing date shows as a single blank.
    EXPECT_EQ(g->TextMatrix(3, 9), " ");
    EXPECT_EQ(g->TextMatrix(3, 15), "赔书");
    // Kind 4 reads 赔书预处理 and reddens the whole row from column 0 to 19. Kind 9 stays raw and
    // uncoloured, and kind 1 reads 赔书.
    EXPECT_EQ(g->CellForeColor(1, 0), kRed) << "kind 4 paints column 0 too";
    EXPECT_EQ(g->CellForeColor(1, 19), kRed);
    EXPECT_EQ(g->TextMatrix(2, 15), "9");
    EXPECT_NE(g->CellForeColor(2, 1), kRed);
    // The text is trimmed and upper-cased, its quote doubled and % appended, giving the LIKE
    // prefix A0''1%.
    Filter(w, kPropNoPath, " a0'1 ", true);
    EXPECT_TRUE(w->CopyFilterSql("item").contains("item.prop_no LIKE 'A0''1%'"));
    // Lower-case " a01 " still keeps only A01.
    Filter(w, kPropNoPath, " a01 ", true);
    w->SelectTab(TabIndex("LostInfo"));
    EXPECT_EQ(Column(g, 2), QStringList({"A01"}));
    delete w;
}

TEST_F(BookCircTabs, ViolationsStatesNavyRedAndNoFilter) {
    // Nine violations, f = 0..8. Odd f goes to A01 and even f to B01, giving four and five rows.
    // Punish dates run 2024-03-01 to 2024-03-09, and the state is f, except that f = 8 has an
    // empty state.
    QStringList values;
    for (int f = 0; f <= 8; ++f)
        values << QStringLiteral("('%1', 'P1', 'V1', '2024-03-0%2', 5, '', '', '', '%3', 'W1', '')")
                      .arg(f % 2 ? "A01" : "B01")
                      .arg(f + 1)
                      .arg(f == 8 ? QString() : QString::number(f));
    sql("insert into reader_volt_lst (prop_no, cert_id, volt_code, punish_date, real_fine_amt, bill_no, fine_date, "
        "froz_end_date, volt_deal_flag, resp_wkr, remark) values " + values.join(','));
    frmBookInfo* w = Open("M1");
    Filter(w, kPropNoPath, "A01", true);
    w->SelectTab(TabIndex("VoltInfo"));
    PlatformGrid* g = w->vsInfo;
    // Ten rows are the caption plus all nine violations, although only A01 is ticked.
    ASSERT_EQ(g->Rows(), 10) << "every copy, whatever the filter";
    // Copy A01 (call A) has four rows before B01's five.
    EXPECT_EQ(Column(g, 1), QStringList({"A", "A", "A", "A", "B", "B", "B", "B", "B"})) << "call number first";
    // States 1 to 3 are painted red, 4 to 7 navy and 0 black.
    const QHash<QString, QColor> fore{{"已处理", kBlack},       {"停借", kRed},           {"交款", kRed},
                                      {"交款并停借", kRed},     {"预约到书过期", kNavy}, {"委托到书过期", kNavy},
                                      {"停止预约", kNavy},      {"停止委托", kNavy}};
    int seen = 0;
    for (int r = 1; r < g->Rows(); ++r) {
        const QString state = g->TextMatrix(r, 15);
        EXPECT_EQ(g->TextMatrix(r, 9), "污损");
        // The stored "2024-03-01" is 10 characters, and the shown form is 11.
        EXPECT_EQ(g->TextMatrix(r, 10).size(), 11) << "a bare date gains a blank";
        // Only the f = 8 row has an empty state.
        if (state.isEmpty()) {
            EXPECT_FALSE(g->CellForeColor(r, 1).isValid()) << "an empty state keeps the default colours";
            continue;
        }
        ++seen;
        EXPECT_EQ(g->CellForeColor(r, 0), fore.value(state)) << state.toStdString();
        EXPECT_EQ(g->CellForeColor(r, 18), fore.value(state)) << state.toStdString();
    }
    // Eight rows carry a state; the ninth was skipped above.
    EXPECT_EQ(seen, 8);
    delete w;
}

TEST_F(BookCircTabs, FinesAmountsUnitsColoursAndFilter) {
    // Excess days come from lend_hist. The 2023 fine for A01 has no matching history row, since
    // its dates match none.
    sql("insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days) values "
        "('A01', 'P1', '2024-01-0109:00:00', '2024-02-0114:22:05', 5),"
        "('A02', 'P2', '2024-01-0109:00:00', '2024-02-0214:22:05', 3),"
        "('B01', 'P2', '2024-01-0109:00:00', '2024-02-0314:22:05', 7);"
        "insert into exceed_fine_lst (prop_no, cert_id, lend_date, ret_date, norm_ret_date, fine_amt, real_fine_amt, "
        "bill_no, fine_date, debt_deal_flag, resp_wkr, remark, time_unit) values "
        "('A01', 'P1', '2024-01-0109:00:00', '2024-02-0114:22:05', '2024-01-31', 12.5, 0, 'F1', '', '0', 'W1', '', 'H'),"
        "('A02', 'P2', '2024-01-0109:00:00', '2024-02-0214:22:05', '2024-01-28', 3, -3, 'F2', '2024-02-0215:00:00', "
        "'1', 'W1', '退款', 'D'),"
        "('B01', 'P2', '2024-01-0109:00:00', '2024-02-0314:22:05', '2024-01-27', 7, 7, '', '2024-02-03', '1', 'W1', "
        "'', 'd'),"
        "('A01', 'P1', '2023-01-0109:00:00', '2023-02-0114:22:05', '2023-01-31', 1, 1, '', '', '1', 'W1', '', 'D')");
    frmBookInfo* w = Open("M1");
    Filter(w, kTitlePath, "", false);
    w->SelectTab(TabIndex("ExceedInfo"));
    PlatformGrid* g = w->vsInfo;
    ASSERT_EQ(g->Rows(), 5) << "a fine without its history row is listed too";
    // Return times descend: 3, 2 and 1 February 2024, then 2023.
    EXPECT_EQ(Column(g, 2), QStringList({"B01", "A02", "A01", "A01"})) << "newest return first";
    // Unit H turns 5 into "5小时", amounts get two decimals (12.5 becomes "12.50"), an empty fine
    // date shows a blank, and debt flag 0 reads 未处理.
    EXPECT_EQ(g->RowTexts(3), QStringList({"", "A", "A01", "B001", "一库", "P1", "甲", "D01", "学生",
                                           "2024-01-01 09:00:00", "2024-02-01 14:22:05", "2024-01-31", "5小时",
                                           "12.50", "0.00", "F1", " ", "未处理", "W1", "", "H", "RB001"}));
    // The unsettled fine is red in column 0, with a white background at column 5.
    EXPECT_EQ(g->CellForeColor(3, 0), kRed);
    EXPECT_EQ(g->CellBackColor(3, 5), kWhite);
    EXPECT_EQ(g->TextMatrix(2, 12), "3天");
    // A negative paid amount keeps its sign and turns the row pink across columns 0 to 21; flag 1
    // reads 处理完毕 in black.
    EXPECT_EQ(g->TextMatrix(2, 14), "-3.00");
    EXPECT_EQ(g->CellBackColor(2, 0), kPink);
    EXPECT_EQ(g->CellBackColor(2, 21), kPink);
    EXPECT_EQ(g->TextMatrix(2, 17), "处理完毕");
    EXPECT_EQ(g->CellForeColor(2, 1), kBlack);
    EXPECT_EQ(g->TextMatrix(1, 12), "7") << "lower-case d: the value alone";
    EXPECT_EQ(g->TextMatrix(1, 16), "2024-02-03 ");
    // Without a history row the excess is 0, which unit D shows as "0天".
    EXPECT_EQ(g->TextMatrix(4, 12), "0天") << "no history row: the select's 0";
    // Lower-case "b00" matches B001 and B002, so B01 drops out and the corner shows 3.
    Filter(w, kBarcodePath, "b00", true);
    w->SelectTab(TabIndex("ExceedInfo"));
    EXPECT_EQ(Column(g, 2), QStringList({"A02", "A01", "A01"}));
    EXPECT_EQ(g->TextMatrix(0, 0), "3");
    delete w;
}

// ------------------------------------------------------------------- processing, transfers, arriving copies

TEST_F(BookCircTabs, ProcessingAndTransfers) {
    // Batch D3 has a null state, and A02's log has kind 06 and the unknown source state XX.
    sql("insert into deal_batch_lst (deal_batch_no, deal_stat_flag) values ('D1', '0'), ('D2', '1'), ('D3', null);"
        "insert into deal_log (prop_no, deal_type_code, deal_batch_no, log_date, source_state, fee, book_target, "
        "resp_wkr, remark) values "
        "('A01', '01', 'D2', '2024-03-01', '41', 2.5, '装订室', 'W1', ''),"
        "('A01', '01', 'D1', '2024-03-02', '33', null, '', 'W1', ''),"
        "('A02', '06', 'D3', '2024-03-03', 'XX', 0, '', 'W1', '');"
        "insert into goto_batch (batch_no, dst_loca, remark) values ('G1', 'Q1', '调往取书处'), ('G2', 'L1', '');"
        "insert into goto_detl (prop_no, batch_no, deal_date, src_loca, src_book_stat, dst_book_stat, wkr_no) values "
        "('A02', 'G2', '2024-03-02', 'Q1', '43', '41', 'W2'),"
        "('A01', 'G1', '2024-03-01', 'L1', '41', '43', 'W1')");
    frmBookInfo* w = Open("M1");
    // No filter is set before this tab loads.
    w->SelectTab(TabIndex("OperateInfo"));
    PlatformGrid* g = w->vsInfo;
    ASSERT_EQ(g->Rows(), 4);
    // Within A01 the 2024-03-02 log (D1) comes before the 2024-03-01 one (D2). Kind 01 reads 书刊修补,
    // and a null fee shows "0".
    EXPECT_EQ(g->RowTexts(1), QStringList({"", "A", "A01", "B001", "一库", "书刊修补", "D1", "处理中", "2024-03-02",
                                           GetBookStatText("33"), "0", "", "W1", ""}));
    EXPECT_EQ(g->TextMatrix(2, 7), "处理结束");
    // Fees here are not padded to two decimals, unlike fines.
    EXPECT_EQ(g->TextMatrix(2, 10), "2.5");
    EXPECT_EQ(g->TextMatrix(3, 5), "") << "a kind outside 01 to 05";
    EXPECT_EQ(g->TextMatrix(3, 7), "处理结束") << "an empty batch state";
    // Source state XX yields an empty text.
    EXPECT_EQ(g->TextMatrix(3, 9), "");
    w->SelectTab(TabIndex("AdjustInfo"));
    ASSERT_EQ(g->Rows(), 3);
    // The target location and remark come from the batch row; state codes are decoded through
    // GetBookStatText.
    EXPECT_EQ(g->RowTexts(1), QStringList({"", "A", "A01", "B001", "2024-03-01", "G1", "一库", "取书处",
                                           GetBookStatText("41"), GetBookStatText("43"), "W1", "调往取书处"}));
    EXPECT_EQ(g->TextMatrix(2, 2), "A02");
    delete w;
}

TEST_F(BookCircTabs, ArrivingCopiesInTheirFiveStatesOnly) {
    // The N copies of M1 cover states 11 to 17, with N17 at the unknown location L9. N41 is state
    // 11 but belongs to M2.
    sql("insert into item (prop_no, marc_rec_no, call_no, bar_code, location, book_stat_code, book_lend_flag, year, "
        "vol_peri, price, carrier_code, attachment, in_date, rec_flag_upt_date, resp_wkr) values "
        "('N11', 'M1', 'B', 'N11', 'L1', '11', '0', '2009', '3', '20.00', 'ZZ', '光盘', '2024-03-01', '2024-03-02', 'W1'),"
        "('N12', 'M1', 'A', 'N12', 'L1', '12', '0', '2009', '', '', '', '', '', '', ''),"
        "('N13', 'M1', 'A', 'N13', 'L1', '13', '0', '', '3', '', '', '', '', '', ''),"
        "('N14', 'M1', 'A', 'N14', 'L1', '14', '0', null, null, null, '', '', '', '', ''),"
        "('N17', 'M1', 'A', 'N17', 'L9', '17', '0', '', '', '', '', '', '', '', ''),"
        "('N15', 'M1', 'A', 'N15', 'L1', '15', '0', '', '', '', '', '', '', '', ''),"
        "('N16', 'M1', 'A', 'N16', 'L1', '16', '0', '', '', '', '', '', '', '', ''),"
        "('N41', 'M2', 'Z', 'N41', 'L1', '11', '0', '', '', '', '', '', '', '', '')");
    frmBookInfo* w = Open("M1");
    w->SelectTab(TabIndex("ArriInfo"));
    PlatformGrid* g = w->vsInfo;
    // Six rows are the caption plus N11 to N14 and N17; N15, N16 and N41 are excluded.
    ASSERT_EQ(g->Rows(), 6);
    EXPECT_EQ(g->TextMatrix(0, 0), "5");
    QStringList props = Column(g, 2);
    // N11 has call number B, so it sorts after all the call-A copies.
    EXPECT_EQ(props.last(), "N11") << "call number, then location";
    props.sort();
    EXPECT_EQ(props, QStringList({"N11", "N12", "N13", "N14", "N17"}));
    EXPECT_EQ(g->RowTexts(5), QStringList({"", "B", "N11", "N11", "一库", "2009-3", GetBookStatText("11"), "", "20.00",
                                           "ZZ", "", "光盘", "2024-03-01", "2024-03-02", "W1"}));
    QStringList forms;
    // Rows 1 to 4 hold the call-A copies, whose position among themselves is not fixed here, so
    // their forms are compared sorted: N12 gives "2009-", N13 "-3", and both N14 (nulls) and N17
    // give "-".
    for (int r = 1; r < 5; ++r) forms << g->TextMatrix(r, 5);
    forms.sort();
    EXPECT_EQ(forms, QStringList({"-", "-", "-3", "2009-"}));
    // N17's row is looked up rather than assumed, since it shares call number A with three other
    // copies.
    const int n17 = static_cast<int>(Column(g, 2).indexOf("N17")) + 1;
    EXPECT_EQ(g->TextMatrix(n17, 4), "L9");
    delete w;
}
