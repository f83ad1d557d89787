// The reader window's hold, details, rules and activity tabs on the real
// server, its clock set to 2024-03-05 12:00:00.
#include "testsupport.h"

#include <QDateEdit>
#include <QPushButton>

#include "../records/MarcTestRecords.h"
#include "CurrentReader.h"
#include "LibDb.h"
#include "LibMsg.h"
#include "PlatformGrid.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "basHoldState.h"
#include "basRedrAbout.h"
#include "basRedrHold.h"
#include "frmRedrInfo.h"
#include "gbk.h"

namespace {

// Colours the tests compare cells against. kRed is the foreground for entries that have run out or
// are waiting. kFound is the background for found, arrived or lent states. kCream is the
// background for the cancelled states.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kFound(166, 202, 240);
const QColor kCream(255, 251, 240);

// Tab positions (1..20).
constexpr int kTabBaseAuth = 1, kTabPartInfo = 2, kTabRule = 3, kTabPreg = 10, kTabPregArri = 11, kTabRele = 13,
              kTabReleArri = 14, kTabLimit = 16, kTabClass = 17, kTabCredit = 18, kTabSuggest = 19,
              kTabReadStat = 20;

// Quotes a value as an SQL literal through LIB_SqlQuote, so the helpers can build insert
// statements from their arguments.
QString lit(const QString& s) { return LIB_SqlQuote(s); }

}  // namespace

// Fixture for the reader window tabs, run against the database with a fixed server clock.
class RedrHold : public DatabaseSuite {
protected:
    // Runs once for the whole suite. It stores one MARC record (0000000201, title 委托书, author 某作者)
    // with call numbers CN1 and CN2, three items P1–P3/B1–B3 on CN1 at L1, locations L1 and Q1,
    // limit type 01 and credit type C1. SetUp never deletes these rows, so every test relies on
    // them.
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        // The record is built as ISO 2709 from the leader and the 001, 200 and 701 fields. It is
        // then turned from GBK bytes into a string and quoted into marc01.
        const QByteArray iso = BM_BuildIso2709(QString::fromLatin1(kTestLeader),
                                               {{"001", QStringLiteral("0000000201")},
                                                {"200", Sf(QStringLiteral("1#$a委托书$f某作者"))},
                                                {"701", Sf(QStringLiteral("#0$a某作者"))}});
        ExecSql(dbConnInfo(),
                QStringLiteral("insert into marc (marc_rec_no, marc_type, doc_type_code, lang_code, country_code, "
                               "marc_use_flag, m_title, m_author) values ('0000000201', 'C', '11', 'CHI', 'CN', '3', "
                               "'委托书', '某作者');"
                               "insert into marc_data (marc_rec_no, data_serial, marc01) values ('0000000201', 1, %1);"
                               "insert into call_no_lst (call_no, marc_rec_no) values ('CN1', '0000000201'), "
                               "('CN2', '0000000201');"
                               "insert into item (prop_no, marc_rec_no, call_no, bar_code, location) values "
                               "('P1', '0000000201', 'CN1', 'B1', 'L1'), ('P2', '0000000201', 'CN1', 'B2', 'L1'), "
                               "('P3', '0000000201', 'CN1', 'B3', 'L1');"
                               "insert into location_lst (location, location_name) values ('L1', '一号库'), "
                               "('Q1', '取书处');"
                               "insert into limit_type (limit_type_code, limit_type_name, limit_use_flag) values "
                               "('01', '暂停借阅', '1');"
                               "insert into reader_credit_type (credit_code, credit_name) values ('C1', '按时还书');")
                    .arg(lit(GbkToString(iso))));
    }

    // Order matters here: connect, load the base data, base codes and MARC index parameters, then
    // fix the clock. The loaders are registered before any window is built.
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        ASSERT_EQ(LoadBaseCodes(), 0);
        ASSERT_EQ(BM_InitMarcIndexParams(), 0);
        // The clock is fixed at 2024-03-05 12:00:00, so "today" is 2024-03-05 and an end date of
        // 2024-03-04 has run out.
        SetServerClock(QStringLiteral("2024-03-05 12:00:00"));
        RegisterRedrHoldLoaders();
        RegisterRedrAboutLoaders();
        // The per-test tables, reader included, are emptied before the five readers are inserted.
        // Each test therefore starts with exactly ME, O1, O2, O3 and O4, all of type 1 in
        // department D1.
        for (const char* t : {"relegate_lst", "relegate_arri_lst", "preg_lst", "preg_arri_lst", "reader_limit",
                              "reader_credit_detl", "suggest", "recm_doc", "reader_stat", "reader_book_stat",
                              "virtual_shelf_book", "virtual_shelf_class", "reader_cert", "reader", "reader_type",
                              "lend_grd", "rule_comp", "circ_rule"})
            sql(QStringLiteral("delete from ") + QString::fromLatin1(t));
        sql("insert into reader (cert_id, name, redr_type_code, r_dep_id) values ('ME', '本人', '1', 'D1'), "
            "('O1', '甲', '1', 'D1'), ('O2', '乙', '1', 'D1'), ('O3', '丙', '1', 'D1'), ('O4', '丁', '1', 'D1')");
    }

    // Makes ME the current reader before pInitialize and then selects the tab. A test about
    // another reader sets g_strRedrCertId itself and skips this helper.
    void open(frmRedrInfo& w, int tab) {
        g_strRedrCertId = QStringLiteral("ME");
        w.pInitialize();
        w.SelectTab(tab);
    }
    // A hold request: reader, call number, location, number, end date, state, requested at.
    void request(const QString& cert, const QString& call, const QString& loca, int no, const QString& end,
                 const QString& flag, const QString& at) {
        // Keep days, pickup location Q1 and send address are fixed. Each arg call fills the lowest
        // placeholders still open: the first fills %1–%3, the second fills %4 with the number, and
        // the last fills %5 with "at", %6 with "end" and %7 with "flag".
        sql(QStringLiteral("insert into relegate_lst (cert_id, call_no, location, relegate_no, relegate_date, "
                           "relegate_keep_days, relegate_end_date, relegate_location, relegate_flag, rele_send_addr) "
                           "values (%1, %2, %3, %4, %5, 7, %6, 'Q1', %7, '二号楼')")
                .arg(lit(cert), lit(call), lit(loca))
                .arg(no)
                .arg(lit(at), lit(end), lit(flag)));
    }
    // A reservation on CN1 at L1 with 5 keep days and take location Q1. The args fill cert, date
    // and end date into %1–%3, the number into %4 and the flag into %5.
    void reservation(const QString& cert, int no, const QString& end, const QString& flag, const QString& at) {
        sql(QStringLiteral("insert into preg_lst (cert_id, call_no, location, preg_date, preg_keep_days, preg_end_date, "
                           "preg_no, take_location, preg_send_addr, preg_flag) values (%1, 'CN1', 'L1', %2, 5, %3, %4, "
                           "'Q1', '', %5)")
                .arg(lit(cert), lit(at), lit(end))
                .arg(no)
                .arg(lit(flag)));
    }
    // The row whose column holds the text; -1 when none does.
    static int rowWith(const frmRedrInfo& w, int col, const QString& text) {
        // Row 0 holds the captions, so the search starts at row 1. The first matching row is
        // returned.
        for (int r = 1; r < w.vsInfo->Rows(); ++r)
            if (w.vsInfo->TextMatrix(r, col) == text) return r;
        return -1;
    }
};

// ---------------------------------------------------------------- state tables

TEST(HoldStates, WordsAndColoursOfEveryTable) {
    // Each request flag with its text and background. An unknown flag such as "9" shows its own
    // code with an invalid QColor, meaning no colour is set; an empty flag gives empty text.
    const struct {
        const char* flag;
        const char* text;
        QColor back;
    } requests[] = {{"0", "申请中", QColor()},     {"1", "已划到", kFound},       {"2", "取消", kCream},
                    {"3", "自助取消", kCream},     {"4", "未找到取消", kCream},   {"5", "直接外借取消", kCream},
                    {"9", "9", QColor()},          {"", "", QColor()}};
    for (const auto& c : requests) {
        EXPECT_EQ(HoldRequestStateText(c.flag), QString::fromUtf8(c.text)) << c.flag;
        EXPECT_EQ(HoldRequestStateBack(c.flag), c.back) << c.flag;
    }
    // In the reservation table flag "4" has no meaning, so it shows as its code with no colour,
    // unlike request flag "4".
    const struct {
        const char* flag;
        const char* text;
        QColor back;
    } reservations[] = {{"0", "申请中", QColor()}, {"1", "已到书", kFound}, {"2", "取消", kCream},
                        {"3", "自助取消", kCream}, {"4", "4", QColor()},   {"5", "直接外借取消", kCream}};
    for (const auto& c : reservations) {
        EXPECT_EQ(HoldReservationStateText(c.flag), QString::fromUtf8(c.text)) << c.flag;
        EXPECT_EQ(HoldReservationStateBack(c.flag), c.back) << c.flag;
    }
    // Reservation arrival flags: "0" waiting to lend, "1" lent with the found colour, "2"
    // cancelled with cream. An unknown "7" shows itself.
    EXPECT_EQ(HoldPregArrivalStateText("0"), "待借");
    EXPECT_EQ(HoldPregArrivalStateText("1"), "已借出");
    EXPECT_EQ(HoldPregArrivalStateBack("1"), kFound);
    EXPECT_EQ(HoldPregArrivalStateText("2"), "已取消");
    EXPECT_EQ(HoldPregArrivalStateBack("2"), kCream);
    EXPECT_EQ(HoldPregArrivalStateText("7"), "7");
    const char* arrivals[] = {"划到", "交接", "借出", "还回", "回库", "还书划到", "超期删除", "异馆直接还回"};
    // Entry i is the text for flag i+1; for example i = 7 gives flag "8", which reads 异馆直接还回 in
    // the reader window. The book window words flag "8" differently, and "0" falls outside the
    // table.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(HoldArrivalStateText(QString::number(i + 1), HoldWindow::Reader), QString::fromUtf8(arrivals[i]));
    EXPECT_EQ(HoldArrivalStateText("8", HoldWindow::Book), "异馆直接还书");
    EXPECT_EQ(HoldArrivalStateText("0", HoldWindow::Reader), "0");
    // Transport flag "1" reads as in transit, while "0" and an empty flag both read as arrived.
    EXPECT_EQ(HoldTransportText("1"), "运送中");
    EXPECT_EQ(HoldTransportText("0"), "已到馆");
    EXPECT_EQ(HoldTransportText(""), "已到馆");
}

// ---------------------------------------------------------------- requests

TEST_F(RedrHold, ReaderWithoutRequestsShowsCaptionsAlone) {
    // The responder counts message boxes; no tab should raise one for a reader with no rows.
    MessageResponder boxes;
    // Each tab gets a fresh window. With no rows only the caption row remains, and the count cell
    // (0,0) stays blank rather than showing 0.
    for (int tab : {kTabRele, kTabReleArri, kTabPreg, kTabPregArri, kTabLimit, kTabClass, kTabCredit, kTabSuggest,
                    kTabReadStat, kTabRule}) {
        frmRedrInfo w;
        open(w, tab);
        EXPECT_EQ(w.vsInfo->Rows(), 1) << tab;
        EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "") << tab;
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(RedrHold, RequestStatesTextsAndColours) {
    // Each on a call number of its own, so no place depends on another.
    request("ME", "CN1", "L1", 1, "2024-03-04", "0", "2024-02-0109:00:00");  // run out yesterday
    request("ME", "CN2", "L1", 1, "2024-03-05", "0", "2024-02-0209:00:00");  // ends today
    // Six more requests on CN2 at the unknown location L9, numbered 0, on 2024-02-03 to
    // 2024-02-08. The day is zero-padded, and remove(' ') joins date and time, so day 3 gives
    // "2024-02-0309:00:00" in the same form as the other inserts.
    const char* others[] = {"1", "2", "3", "4", "5", "9"};
    int day = 3;
    for (const char* f : others)
        request("ME", "CN2", "L9", 0, "2024-04-01", f, QStringLiteral("2024-02-%1 09:00:00").arg(day++, 2, 10, QChar('0')).remove(' '));
    frmRedrInfo w;
    open(w, kTabRele);
    // Eight requests plus the caption row; cell (0,0) holds the count, 8.
    ASSERT_EQ(w.vsInfo->Rows(), 9);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "8");
    // Newest first: row 8 is the oldest request.
    EXPECT_EQ(w.vsInfo->RowTexts(8), QStringList({"8", "CN1", "委托书", "某作者", "一号库", "2024-02-01 09:00:00",
                                                  "2024-03-04", "7", "", "取书处", "二号楼", "申请中"}));
    // A pending request that has run out turns red in columns 1 and 11.
    EXPECT_EQ(w.vsInfo->CellForeColor(8, 1), kRed);
    EXPECT_EQ(w.vsInfo->CellForeColor(8, 11), kRed);
    EXPECT_NE(w.vsInfo->CellForeColor(8, 0), kRed) << "column 0 keeps its own colour";
    // Row 7 is the CN2 request ending today. It still counts as unexpired, so it holds place 1 and
    // stays black.
    EXPECT_EQ(w.vsInfo->TextMatrix(7, 8), "1");
    EXPECT_EQ(w.vsInfo->CellForeColor(7, 1), kBlack);
    const struct {
        const char* text;
        QColor back;
    } want[] = {{"已划到", kFound}, {"取消", kCream},  {"自助取消", kCream},
                {"未找到取消", kCream}, {"直接外借取消", kCream}, {"9", QColor()}};
    // For every non-pending state, columns 1 and 11 take the state's background, and the text
    // stays black. L9 is missing from location_lst, so its code is shown, and no place is given.
    for (const auto& c : want) {
        const int r = rowWith(w, 11, QString::fromUtf8(c.text));
        ASSERT_GT(r, 0) << c.text;
        EXPECT_EQ(w.vsInfo->CellBackColor(r, 1), c.back) << c.text;
        EXPECT_EQ(w.vsInfo->CellBackColor(r, 11), c.back) << c.text;
        EXPECT_EQ(w.vsInfo->CellForeColor(r, 1), kBlack) << c.text;
        EXPECT_EQ(w.vsInfo->TextMatrix(r, 4), "L9") << "an unknown location shows its code";
        EXPECT_EQ(w.vsInfo->TextMatrix(r, 8), "") << "no place outside the queue";
    }
    // Column 0 never takes the state background.
    EXPECT_FALSE(w.vsInfo->CellBackColor(rowWith(w, 11, "已划到"), 0).isValid());
}

TEST_F(RedrHold, PlaceCountsOnlyPendingUnexpiredRequestsAhead) {
    // The queue for CN1 at L1 is O1 number 1, O2 number 2, then ME number 3.
    request("O1", "CN1", "L1", 1, "2024-03-20", "0", "2024-02-0109:00:00");
    request("O2", "CN1", "L1", 2, "2024-03-20", "0", "2024-02-0209:00:00");
    request("ME", "CN1", "L1", 3, "2024-03-20", "0", "2024-02-0309:00:00");
    // Not ahead: another location, a found request numbered 0, one behind.
    request("O3", "CN1", "L2", 1, "2024-03-20", "0", "2024-02-0409:00:00");
    request("O3", "CN1", "L1", 0, "2024-03-20", "1", "2024-02-0509:00:00");
    request("O4", "CN1", "L1", 4, "2024-03-20", "0", "2024-02-0609:00:00");
    {
        frmRedrInfo w;
        open(w, kTabRele);
        ASSERT_EQ(w.vsInfo->Rows(), 2);
        // ME's place is the count of pending, unexpired requests ahead of it plus one: O1 and O2
        // ahead give 3.
        EXPECT_EQ(w.vsInfo->TextMatrix(1, 8), "3");
    }
    // The first in the queue has run out (still pending, numbered 1).
    sql("update relegate_lst set relegate_end_date = '2024-03-04' where cert_id = 'O1'");
    // Arguments: queue kind, call number, location, own number, today. With O1 run out, only O2 is
    // ahead, giving place 2.
    EXPECT_EQ(intHoldQueuePlace(HoldQueue::Request, "CN1", "L1", 3, "2024-03-05"), 2);
    // Cancelled requests keep their number but hold no place either.
    sql("update relegate_lst set relegate_flag = '2' where cert_id = 'O2'");
    // With O2 cancelled as well, no one is ahead, so the place is 1.
    EXPECT_EQ(intHoldQueuePlace(HoldQueue::Request, "CN1", "L1", 3, "2024-03-05"), 1);
}

TEST_F(RedrHold, ArrivalRecordsShowTheirStatesAndBlankDates) {
    // P1 has null lend and return dates, the unknown return location ZZ and flag 8. P2 has both
    // dates and flag 5.
    sql("insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date, relegate_noti_date, "
        "relegate_keep_end_date, relegate_keep_days, relegate_lend_date, relegate_ret_date, relegate_location, "
        "relegate_find_location, relegate_ret_location, rele_send_addr, relegate_end_flag, resp_wkr) values "
        "('ME', 'P1', 'CN1', '2024-03-0110:00:00', '2024-03-02', '2024-03-08', 7, null, null, 'Q1', 'L1', 'ZZ', "
        "'', '8', 'S001'),"
        "('ME', 'P2', 'CN1', '2024-02-0110:00:00', '2024-02-02', '2024-02-08', 7, '2024-02-03', '2024-02-20', "
        "'Q1', 'L1', 'L1', '', '5', 'S002')");
    frmRedrInfo w;
    open(w, kTabReleArri);
    ASSERT_EQ(w.vsInfo->Rows(), 3);
    // Null dates show as a single space. ZZ shows its code, and flag 8 uses the reader-window
    // wording.
    EXPECT_EQ(w.vsInfo->RowTexts(1),
              QStringList({"1", "CN1", "P1", "B1", "委托书", "某作者", "一号库", "2024-03-01 10:00:00", "2024-03-02",
                           "2024-03-08", "7", " ", " ", "取书处", "一号库", "ZZ", "", "异馆直接还回", "S001"}));
    // A date-only value is shown with a trailing space.
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 11), "2024-02-03 ");
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 17), "回库");
}

// ---------------------------------------------------------------- reservations

TEST_F(RedrHold, ReservationsStatesPlacesAndColours) {
    // O1, O2 and ME queue as 1, 2 and 3. ME also has three more entries numbered 0: one run out,
    // one with flag 4 and one found. That makes four rows for ME plus the caption row.
    reservation("O1", 1, "2024-03-20", "0", "2024-02-0109:00:00");
    reservation("O2", 2, "2024-03-20", "0", "2024-02-0209:00:00");
    reservation("ME", 3, "2024-03-20", "0", "2024-02-0309:00:00");
    reservation("ME", 0, "2024-03-04", "0", "2024-02-0409:00:00");   // run out yesterday
    reservation("ME", 0, "2024-03-20", "4", "2024-02-0509:00:00");
    reservation("ME", 0, "2024-03-20", "1", "2024-02-0609:00:00");
    {
        frmRedrInfo w;
        open(w, kTabPreg);
        ASSERT_EQ(w.vsInfo->Rows(), 5);
        // Rows are located by their date in column 5 instead of by position.
        const int mine = rowWith(w, 5, "2024-02-03 09:00:00");
        EXPECT_EQ(w.vsInfo->TextMatrix(mine, 8), "3");
        EXPECT_EQ(w.vsInfo->TextMatrix(mine, 9), "取书处");
        const int old = rowWith(w, 5, "2024-02-04 09:00:00");
        // A pending reservation that has run out gets no place and turns red in column 2.
        EXPECT_EQ(w.vsInfo->TextMatrix(old, 8), "");
        EXPECT_EQ(w.vsInfo->TextMatrix(old, 11), "申请中");
        EXPECT_EQ(w.vsInfo->CellForeColor(old, 2), kRed);
        const int four = rowWith(w, 11, "4");
        ASSERT_GT(four, 0);
        EXPECT_FALSE(w.vsInfo->CellBackColor(four, 1).isValid());
        EXPECT_EQ(w.vsInfo->CellForeColor(four, 1), kBlack);
        const int found = rowWith(w, 11, "已到书");
        // The found reservation takes the found background in column 5 as well.
        EXPECT_EQ(w.vsInfo->CellBackColor(found, 5), kFound);
    }
    // Once O1 runs out, ME's place drops from 3 to 2 in a newly opened window.
    sql("update preg_lst set preg_end_date = '2024-03-04' where cert_id = 'O1'");
    frmRedrInfo w;
    open(w, kTabPreg);
    EXPECT_EQ(w.vsInfo->TextMatrix(rowWith(w, 5, "2024-02-03 09:00:00"), 8), "2");
}

TEST_F(RedrHold, ReservationArrivalsTransportAndKeepDates) {
    // take_flag '1' gives in transit, while a null one gives arrived. pregarri_deal_flag '0' gives
    // waiting and '1' gives lent. P1 waits past its keep end date, P2 waits with no keep end date,
    // and P3 is lent.
    sql("insert into preg_arri_lst (cert_id, prop_no, call_no_f, preg_arri_date, noti_send_date, keep_end_date, "
        "preg_keep_days, take_location, preg_send_addr, take_flag, pregarri_deal_flag, resp_wkr) values "
        "('ME', 'P1', 'CN1', '2024-03-0110:00:00', '2024-03-01', '2024-03-04', 3, 'Q1', '', '1', '0', 'S1'),"
        "('ME', 'P2', 'CN1', '2024-02-0110:00:00', '', null, 3, 'Q1', '', null, '0', 'S1'),"
        "('ME', 'P3', 'CN1', '2024-01-0110:00:00', '', '2024-03-04', 3, 'Q1', '', '0', '1', 'S1')");
    frmRedrInfo w;
    open(w, kTabPregArri);
    ASSERT_EQ(w.vsInfo->Rows(), 4);
    // This tab leaves column 0 empty. Rows run newest arrival first.
    EXPECT_EQ(w.vsInfo->RowTexts(1), QStringList({"", "CN1", "P1", "B1", "委托书", "某作者", "2024-03-01 10:00:00",
                                                  "2024-03-01", "2024-03-04", "3", "一号库", "S1", "取书处", "",
                                                  "运送中", "待借"}));
    EXPECT_EQ(w.vsInfo->CellForeColor(1, 1), kRed) << "waiting past its keep end date";
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 14), "已到馆");
    EXPECT_EQ(w.vsInfo->CellForeColor(2, 1), kRed) << "waiting without a keep end date";
    EXPECT_EQ(w.vsInfo->TextMatrix(3, 15), "已借出");
    EXPECT_EQ(w.vsInfo->CellForeColor(3, 1), kBlack);
    // A lent arrival is black with the found background, even though its keep end date has passed.
    EXPECT_EQ(w.vsInfo->CellBackColor(3, 1), kFound);
}

// ---------------------------------------------------------------- details

TEST_F(RedrHold, DetailsShowTheFirstCardAndHideThePrivateFields) {
    // ME gets a grade, contact fields, a password and two cards: CV valid and newer, CL lost and
    // older.
    sql("insert into reader_type (redr_type_code, redr_type_name) values ('1', '本科生');"
        "insert into lend_grd (lend_grd, remark) values ('1', '一级');"
        "update reader set lend_grd = '1', sex = 'M', id_card = '110101', tele = '6001', mobile = '139', "
        "email = 'me@x', password = 'secret77', deposit = 100, credit_num = 12 where cert_id = 'ME';"
        "insert into reader_cert (redr_cert_id, cert_id, cert_flag, oper_date) values "
        "('CV', 'ME', '1', '2024-01-0109:00:00'), ('CL', 'ME', '2', '2023-01-0109:00:00')");
    {
        frmRedrInfo w;
        open(w, kTabPartInfo);
        ASSERT_EQ(w.vsInfo->Rows(), 2);
        const QStringList cells = w.vsInfo->RowTexts(1);
        EXPECT_EQ(cells[1], "CL") << "a lost card before a valid one";
        EXPECT_EQ(cells[2], "ME");
        EXPECT_EQ(cells[6], "男");
        EXPECT_EQ(cells[7], "本科生");
        EXPECT_EQ(cells[8], "一级");
        EXPECT_EQ(cells[21], "100");
        // The password column shows RedrPasswordMask() and never the stored value.
        EXPECT_EQ(cells[36], RedrPasswordMask());
        EXPECT_EQ(cells[38], "12");
        EXPECT_FALSE(cells.join('|').contains("secret77")) << "the password is never shown";
        // Columns 4, 18, 19, 24 and 36 are hidden and all others shown. The checks after the loop
        // show that hidden columns still hold their values.
        for (int c = 1; c < w.vsInfo->Cols(); ++c) {
            const bool hidden = c == 4 || c == 18 || c == 19 || c == 24 || c == 36;
            EXPECT_EQ(w.vsInfo->ColHidden(c), hidden) << c;
        }
        EXPECT_EQ(cells[4], "110101");
        EXPECT_EQ(cells[24], "me@x");
    }
    // Two valid cards: the newer; no password stored: nothing in its column.
    sql("update reader_cert set cert_flag = '1' where redr_cert_id = 'CL';"
        "update reader set password = null, sex = 'F' where cert_id = 'ME'");
    frmRedrInfo w;
    open(w, kTabPartInfo);
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 1), "CV");
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 36), "");
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 6), "女");
}

TEST_F(RedrHold, DetailsOfAReaderWithoutCardTypeOrGrade) {
    // O1 gets an unknown sex, card type and grade. Unlike unknown locations, an unknown type shows
    // as empty rather than as its code.
    sql("update reader set sex = 'X', redr_type_code = 'NOPE', lend_grd = 'NOPE', dept = '某单位' where cert_id = 'O1'");
    g_strRedrCertId = QStringLiteral("O1");
    frmRedrInfo w;
    w.pInitialize();
    w.SelectTab(kTabPartInfo);
    ASSERT_EQ(w.vsInfo->Rows(), 2);
    // O1 has no card, so the card column is blank.
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 1), "");
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 2), "O1");
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 3), "甲");
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 6), "") << "neither M nor F";
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 7), "");
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 13), "某单位");
    EXPECT_EQ(RedrSexText("M"), "男");
    EXPECT_EQ(RedrSexText("F"), "女");
    EXPECT_EQ(RedrSexText(""), "");
}

// ---------------------------------------------------------------- rules

TEST(RedrRulePatterns, TypeAndDepartmentByTheLendingPatternRule) {
    // The type and department patterns accept a comma list of whole codes, a prefix ending in *,
    // or a lone *. Spaces around a pattern do not matter, and an empty department pattern passes
    // any reader. A named department does not match a reader with no department.
    const struct {
        const char* type;
        const char* dep;
        const char* readerType;
        const char* readerDep;
        bool match;
    } cases[] = {
        {"10,11", "", "1", "D1", false},  // a comma list names whole codes
        {"10,11", "", "11", "D1", true},
        {"0*", "", "01", "D1", true},     // prefix
        {"0*", "", "10", "D1", false},
        {"*", "", "9", "", true},
        {" * ", "*", "9", "D1", true},
        {"1", "D2,D3", "1", "D1", false},
        {"1", "D*", "1", "D1", true},
        {"1", "", "1", "", true},         // an empty department pattern passes every reader
        {"*", "D1", "1", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blnRuleAppliesToReader(c.type, c.dep, c.readerType, c.readerDep), c.match)
            << c.type << " / " << c.dep << " for " << c.readerType << " / " << c.readerDep;
}

TEST_F(RedrHold, RulesListEveryMatchingAssignmentWithItsRule) {
    // ME is type 1 in D1, so assignments 1, 2, 3 and 5 match it. Assignment 4 needs type 10 or 11,
    // and 6 needs department D2. Assignment 5 points at rule GONE, which does not exist.
    sql("insert into circ_rule (rule_no, rule_name, time_unit, norm_term, renew_calc_flag, rule_flag) values "
        "('R1', '小时规则', 'H', 4, '1', '0'), ('R2', '天规则', 'D', 30, '0', '0');"
        "insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c, r_dep_id) values "
        "(1, 'R1', '*', '*', '*', ''), (2, 'R1', 'SK*', '01', '1', 'D*'), (3, 'R1', 'QT01', '02', '0*,1', '*'),"
        "(4, 'R2', '*', '*', '10,11', ''), (5, 'GONE', '*', '*', '1', ''), (6, 'R2', '*', '*', '1', 'D2')");
    // The base codes are reloaded so the new rules are in the tables the window reads.
    ASSERT_EQ(LoadBaseCodes(), 0);
    frmRedrInfo w;
    open(w, kTabRule);
    // Numbers 5, 3, 2, 1 in the order the lending routines walk them.
    ASSERT_EQ(w.vsInfo->Rows(), 5);
    // Four matching assignments; cell (0,0) holds their count.
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "4");
    // The assignment whose rule is gone shows a row of empty cells.
    EXPECT_EQ(w.vsInfo->RowTexts(1), QStringList(QStringList(w.vsInfo->Cols(), QString()))) << "a rule that is gone";
    // Row 2 is assignment 3. Its columns are location, circulation type and department pattern,
    // then rule number, name, time unit (H shown as 小时) and term.
    EXPECT_EQ(w.vsInfo->RowTexts(2).mid(0, 8),
              QStringList({"", "QT01", "02", "*", "R1", "小时规则", "小时", "4"}));
    // renew_calc_flag '1' reads as counting from the expiry date, and '0' as counting from the
    // current day.
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 35), "期满日算起");
    EXPECT_EQ(w.vsInfo->TextMatrix(3, 1), "SK*");
    EXPECT_EQ(w.vsInfo->TextMatrix(4, 3), "");
    // Rows 2 to 4 all use R1, so every column from 4 on is the same.
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(w.vsInfo->RowTexts(r).mid(4), w.vsInfo->RowTexts(2).mid(4));
    // As type 11 in D2, ME now also matches assignment 4 (types 10 and 11), so R2 shows with unit
    // D, read as 天.
    sql("update reader set redr_type_code = '11', r_dep_id = 'D2' where cert_id = 'ME'");
    frmRedrInfo w2;
    open(w2, kTabRule);
    const int r2 = rowWith(w2, 4, "R2");
    ASSERT_GT(r2, 0);
    EXPECT_EQ(w2.vsInfo->TextMatrix(r2, 6), "天");
    EXPECT_EQ(w2.vsInfo->TextMatrix(r2, 35), "当前日算起");
}

// ---------------------------------------------------------------- activity

TEST_F(RedrHold, RestrictionsInForceRedAndOrphansLeftOut) {
    // Three limits: one in force, one finished with the unknown type 02 and an empty operation
    // date, and one whose f_cert_id GONE names no reader. The last is left out, leaving two rows.
    sql("insert into reader_limit (cert_id, limit_flag, limit_type_code, f_cert_id, limit_bgn_date, limit_end_date, "
        "oper_wkr, end_wkr, remark, oper_date) values "
        "('ME', '1', '01', 'O1', '2024-03-01', '2024-04-01', 'W1', '', '逾期', '2024-03-0110:00:00'),"
        "('ME', '0', '02', 'O2', '2024-01-01', '2024-02-01', 'W1', 'W2', '', ''),"
        "('ME', '1', '01', 'GONE', '2024-01-01', '2024-05-01', 'W1', '', '', '')");
    frmRedrInfo w;
    open(w, kTabLimit);
    ASSERT_EQ(w.vsInfo->Rows(), 3);
    // f_cert_id is shown with that reader's name. Flag 1 reads as in force and is red.
    EXPECT_EQ(w.vsInfo->RowTexts(1), QStringList({"1", "有效", "暂停借阅", "O1", "甲", "2024-03-01", "2024-04-01",
                                                  "W1", "", "逾期", "2024-03-01 10:00:00"}));
    EXPECT_EQ(w.vsInfo->CellForeColor(1, 1), kRed);
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 1), "完成");
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 2), "02") << "an unknown kind shows its code";
    // Flag 0 reads as finished and is black. An empty operation date shows as a single space.
    EXPECT_EQ(w.vsInfo->TextMatrix(2, 10), " ");
    EXPECT_EQ(w.vsInfo->CellForeColor(2, 1), kBlack);
}

TEST_F(RedrHold, CreditRangeEndsIncludedAndTheRefreshCount) {
    // The default range runs back 730 days from the fixed today, 2024-03-05, to 2022-03-06. Both
    // ends are included, so two of the four rows show.
    sql("insert into reader_credit_detl (cert_id, credit_code, credit_num, credit_cont, credit_date, resp_wkr) values "
        "('ME', 'C1', 5, '准时', '2024-03-0509:00:00', 'W1'),"   // today
        "('ME', 'C1', 3, '', '2022-03-0609:00:00', 'W1'),"       // 730 days back: the first day of the range
        "('ME', 'C1', 1, '', '2022-03-0509:00:00', 'W1'),"       // a day before it
        "('ME', 'C1', 2, '', '2021-01-0109:00:00', 'W1')");
    frmRedrInfo w;
    open(w, kTabCredit);
    EXPECT_EQ(w.dtpFrom->date(), QDate(2022, 3, 6));
    ASSERT_EQ(w.vsInfo->Rows(), 3);
    // Newest first; the count is 2.
    EXPECT_EQ(w.vsInfo->RowTexts(1), QStringList({"1", "C1", "按时还书", "5", "准时", "2024-03-05 09:00:00", "W1"}));
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "2");
    // Moving the range to 2021-01-01 to 2022-03-05 and refreshing picks up the other two rows. The
    // newer of them, worth 1, comes first.
    w.dtpFrom->setDate(QDate(2021, 1, 1));
    w.dtpTo->setDate(QDate(2022, 3, 5));
    w.cmdRefresh->click();
    ASSERT_EQ(w.vsInfo->Rows(), 3);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "2");
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 3), "1");
    // A range with no rows leaves only the captions and a blank count cell.
    w.dtpFrom->setDate(QDate(2020, 1, 1));
    w.dtpTo->setDate(QDate(2020, 12, 31));
    w.cmdRefresh->click();
    EXPECT_EQ(w.vsInfo->Rows(), 1);
    EXPECT_EQ(w.vsInfo->TextMatrix(0, 0), "");
}

TEST_F(RedrHold, SuggestionStatesFromBothSources) {
    // dczt 1 wins over everything. Otherwise dgzt 1, 2 and 3 give ordered, handled and cancelled
    // order, and dgzt 4 gives empty text that is not waiting. With dgzt 0, clzt 1 is handled,
    // while 0 or -1 is waiting and red.
    struct Case {
        int dczt, dgzt, clzt;
        const char* text;
        bool red;
    } cases[] = {{1, 1, 0, "已典藏", false}, {0, 1, 0, "已订购", false}, {0, 2, 0, "已处理", false},
                 {0, 3, 0, "退订", false},   {0, 4, 0, "", false},       {0, 0, 1, "已处理", false},
                 {0, 0, 0, "待处理", true},  {0, 0, -1, "待处理", true}};
    for (const Case& c : cases) {
        bool waiting = false;
        EXPECT_EQ(RedrSuggestStateText(c.dczt, c.dgzt, c.clzt, &waiting), QString::fromUtf8(c.text));
        EXPECT_EQ(waiting, c.red) << c.text;
    }
    // Both sources land in one list, newest first: 丙书 with order flag 4 and empty text, 乙书 with
    // 已典藏 and its reason, then 甲书 with all flags null, waiting and red. Dates are shown as stored,
    // with no space added.
    sql("insert into suggest (cert_id, m_title, m_author, m_publisher, sug_date, repeat_flag, reason, order_flag, "
        "dc_reply_flag) values ('ME', '甲书', '甲', '甲社', '2024-01-0109:00:00', null, '', null, null),"
        "('ME', '丙书', '丙', '丙社', '2024-03-0109:00:00', 0, '', 4, 0);"
        "insert into recm_doc (cert_id, m_title, m_author, m_publisher, recm_date, repeat_flag, reason, "
        "order_reply_flag, dc_reply_flag) values ('ME', '乙书', '乙', '乙社', '2024-02-0109:00:00', 0, '已到', 1, 1)");
    frmRedrInfo w;
    open(w, kTabSuggest);
    ASSERT_EQ(w.vsInfo->Rows(), 4);
    EXPECT_EQ(w.vsInfo->RowTexts(1), QStringList({"1", "丙书", "丙", "丙社", "2024-03-0109:00:00", "", ""}));
    EXPECT_EQ(w.vsInfo->RowTexts(2), QStringList({"2", "乙书", "乙", "乙社", "2024-02-0109:00:00", "已典藏", "已到"}));
    EXPECT_EQ(w.vsInfo->TextMatrix(3, 5), "待处理");
    EXPECT_EQ(w.vsInfo->CellForeColor(3, 1), kRed);
    EXPECT_NE(w.vsInfo->CellForeColor(2, 1), kRed);
}

TEST_F(RedrHold, VisitsShelfAndRights) {
    // One visit at L1 and one book registration at the unknown location XX. The tab shows both
    // newest first, with the location name where it is known and the code where it is not.
    sql("insert into reader_stat (cert_id, read_date_time, location_f, resp_wkr) values "
        "('ME', '2024-03-0109:00:00', 'L1', 'W1');"
        "insert into reader_book_stat (cert_id, prop_no, date_time, location_f, resp_wkr) values "
        "('ME', 'P9', '2024-03-0209:00:00', 'XX', 'W2');"
        "insert into virtual_shelf_class (class_name, class_id, user_id) values ('我的书架', 'S1', 'ME');"
        "insert into virtual_shelf_book (class_id, m_title, m_author, m_publisher, m_pub_year, m_call_no, m_isbn, "
        "in_date) values ('S1', '书', '人', '社', '2020', 'I1', '978', '2024-01-01');"
        "insert into reader_type (redr_type_code, redr_type_name, redr_attr_1, max_lend_qty, max_debt_amt, "
        "chk_validity_period, remark) values ('1', '本科生', '可借', 10, 2.5, '0', '说明')");
    {
        frmRedrInfo w;
        open(w, kTabReadStat);
        ASSERT_EQ(w.vsInfo->Rows(), 3);
        EXPECT_EQ(w.vsInfo->RowTexts(1), QStringList({"1", "读者图书登记", "P9", "2024-03-0209:00:00", "XX", "W2"}));
        EXPECT_EQ(w.vsInfo->RowTexts(2), QStringList({"2", "读者登到", "", "2024-03-0109:00:00", "一号库", "W1"}));
    }
    {
        frmRedrInfo w;
        open(w, kTabClass);
        ASSERT_EQ(w.vsInfo->Rows(), 2);
        EXPECT_EQ(w.vsInfo->RowTexts(1),
                  QStringList({"1", "我的书架", "S1", "书", "人", "社", "2020", "I1", "978", "2024-01-01"}));
    }
    {
        frmRedrInfo w;
        open(w, kTabBaseAuth);
        ASSERT_EQ(w.vsInfo->Rows(), 2);
        // The rights row leaves column 0 empty. chk_validity_period '0' reads as 否, and unset
        // number columns are shown as the select returns them.
        EXPECT_EQ(w.vsInfo->RowTexts(1),
                  QStringList({"", "本科生", "可借", "", "", "10", "2.5", "0", "0", "否", "说明"}))
            << "numbers without a value show as the select gives them";
    }
    // With chk_validity_period '1' the column reads 是.
    sql("update reader_type set chk_validity_period = '1'");
    frmRedrInfo w;
    open(w, kTabBaseAuth);
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 9), "是");
    EXPECT_EQ(w.vsInfo->TextMatrix(1, 0), "");
    // A type without its row: the captions alone.
    sql("update reader set redr_type_code = 'NOPE' where cert_id = 'ME'");
    frmRedrInfo w2;
    open(w2, kTabBaseAuth);
    EXPECT_EQ(w2.vsInfo->Rows(), 1);
}
