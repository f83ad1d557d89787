// The union-card window against a union-card service on 127.0.0.1: the
// details page, the three lists, failures, a busy transfer control, no
// service address, and the hand-over from the reader window.
#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "CommandRegistry.h"
#include "ControlArray.h"
#include "CurrentReader.h"
#include "LibDb.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "PlatformGrid.h"
#include "ReadersWindows.h"
#include "basGeneral.h"
#include "frmGeneralInfo.h"
#include "frmRedrInfo.h"
#include "gbk.h"
#include "httpserver.h"
#include "inet.h"
#include "zvCommandBar.h"

namespace {

// The tests also write these separators as escapes inside expected request targets: F is \x1f and
// R is \x1d. Both forms must stay in step or the handler and target checks stop matching.
const QChar F(31);  // field separator
const QChar L(30);  // record separator
const QChar R(29);  // answer end
// Cell colours are compared exactly, so a shade differing by one component fails.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Puts a separator only between values, with none at the end. {"a","b","c"} becomes a␟b␟c.
QString fields(const QStringList& list) { return list.join(F); }

// A details answer as the card query hands it on: fields 0 to last, each the
// field's number unless given.
QString detailAnswer(int last, const QHash<int, QString>& values = {}) {
    // Fields are numbered from 0, so last = 26 gives 27 fields. detailAnswer(2, {{1,"x"}}) yields
    // f0␟x␟f2.
    QStringList list;
    for (int k = 0; k <= last; ++k) list << values.value(k, QStringLiteral("f%1").arg(k));
    return fields(list);
}

// A list record of n fields "r<record>c<column>", some given.
QString record(int record, int n, const QHash<int, QString>& values = {}) {
    QStringList list;
    // Columns are numbered from 1, so a key of 13 replaces the thirteenth field. record(2, 3)
    // yields r2c1␟r2c2␟r2c3.
    for (int c = 1; c <= n; ++c) list << values.value(c, QStringLiteral("r%1c%2").arg(record).arg(c));
    return fields(list);
}

// A list answer as the service sends it: count, note, records.
QString listAnswer(const QString& count, const QStringList& records) {
    // The records are joined with the record separator after the count and note. listAnswer("2",
    // {a, b}) gives 2␟ok␟a␞b. A single element that already holds separators, as with two below,
    // passes through unchanged.
    return count + F + QStringLiteral("ok") + F + records.join(L);
}

}  // namespace

// Each test runs the window against a local HTTP server. The handler picks one of four stored
// answers by the query it sees, so a test only assigns cert, lend, hist or debt before calling the
// window.
class GeneralInfo : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0);
        // Fixes the server's date at 2026-06-15, which makes the loan colours deterministic:
        // earlier due dates are red, that day and later are black.
        SetServerClock(QStringLiteral("2026-06-15 10:00:00"));
        // The window builds every request from this base address. Clearing it makes the window
        // send nothing.
        g_strGeneralUrl = server.baseUrl();
        server.setHandler([this](const QByteArray& target) {
            HttpReply r;
            // The target is percent-decoded first, so the checks below can match the raw separator
            // bytes.
            const QByteArray query = QByteArray::fromPercentEncoding(target);
            QString body;
            // A details answer is status, message, then the card's fields. Status 0 with any
            // message counts as success.
            if (query.contains("certsearch")) body = QStringLiteral("0") + F + QStringLiteral("成功") + F + cert;
            else if (query.contains("strChr=1\x1f")) body = lend;
            else if (query.contains("strChr=2\x1f")) body = hist;
            else if (query.contains("strChr=3\x1f")) body = debt;
            // Every body is GBK-encoded and closed by R. A list that was never assigned is sent as
            // R alone.
            r.body = GbkFromString(body + R);
            return r;
        });
        // Form_Load runs before the card id is set. The id is read later by each query, which is
        // why GU1 appears in the expected targets.
        w = std::make_unique<frmGeneralInfo>();
        w->Form_Load();
        w->G_Cert_id = QStringLiteral("GU1");
    }
    void TearDown() override {
        // The window is destroyed before the clock is reset and the suite's connection is torn
        // down.
        w.reset();
        SetServerClock(QString());
        DatabaseSuite::TearDown();
    }
    // Counts every target the server has received. Tests compare it before and after an action to
    // prove a request was or was not sent.
    int requests() const { return static_cast<int>(server.targets().size()); }
    QString box(int k) const { return w->txtGeneral[k]->text(); }

    TestHttpServer server;
    // What the service answers to each query (without the answer end).
    QString cert, lend, hist, debt;
    // Held by pointer so TearDown can destroy the window before the suite's own teardown runs.
    std::unique_ptr<frmGeneralInfo> w;
};

// ---------------------------------------------------------------- layout

TEST_F(GeneralInfo, FourTabsTheirFramesBoxesAndGrids) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("通用证信息"));
    ASSERT_EQ(w->tabGeneral->count(), 4);
    const char* tabs[] = {"详细信息", "借阅信息", "借阅历史", "超期罚款"};
    // The fourth frame repeats the loans caption, so frame titles do not always match their tab.
    const char* frames[] = {"详细信息", "借阅信息", "借阅历史", "借阅信息"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w->tabGeneral->tabText(i), QString::fromUtf8(tabs[i]));
        EXPECT_EQ(w->fraInfo[i]->title(), QString::fromUtf8(frames[i]));
        EXPECT_EQ(w->fraInfo[i]->objectName(), QStringLiteral("fraInfo"));
        // Frames and boxes are control arrays: each member's index equals its place in the array,
        // and shares one object name.
        EXPECT_EQ(ControlIndex(w->fraInfo[i]), i);
    }
    EXPECT_EQ(w->tabGeneral->currentIndex(), 0);
    for (int k = 0; k < frmGeneralInfo::kDetailFields; ++k) {
        EXPECT_EQ(w->txtGeneral[k]->objectName(), QStringLiteral("txtGeneral"));
        EXPECT_EQ(ControlIndex(w->txtGeneral[k]), k);
    }
    // Fields with no place on the page are received but not seen.
    w->show();
    // Boxes 3, 4 and 6 to 11 still receive their fields from the answer but are not shown. A
    // field's box number never shifts with visibility.
    for (int k : {3, 4, 6, 7, 8, 9, 10, 11}) EXPECT_FALSE(w->txtGeneral[k]->isVisible()) << k;
    for (int k : {0, 1, 2, 5, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26})
        EXPECT_TRUE(w->txtGeneral[k]->isVisible()) << k;
    // The read-only and editable sets together cover every visible box.
    for (int k : {0, 1, 2, 5, 12, 16, 17, 20, 21, 22, 23, 24, 25}) EXPECT_TRUE(w->txtGeneral[k]->isReadOnly()) << k;
    for (int k : {13, 14, 15, 18, 19, 26}) EXPECT_FALSE(w->txtGeneral[k]->isReadOnly()) << k;
    // Labels carry the box's field and name it.
    for (QLabel* label : w->findChildren<QLabel*>(QStringLiteral("lblGeneral")))
        EXPECT_EQ(label->buddy(), w->txtGeneral[ControlIndex(label)]);

    const struct {
        PlatformGrid* grid;
        int columns;
        const char* last;
    } grids[] = {{w->spdLend, 15, "续借次数"}, {w->spdLendHist, 14, "还书日期"}, {w->spdDebt, 17, "处理时间"}};
    for (const auto& g : grids) {
        EXPECT_EQ(g.grid->MaxCols(), g.columns);
        EXPECT_EQ(g.grid->GetText(5, 0), QStringLiteral("Marc记录号"));
        EXPECT_EQ(g.grid->GetText(g.columns, 0), QString::fromUtf8(g.last));
        EXPECT_TRUE(g.grid->ColHidden(5));
        EXPECT_EQ(g.grid->MaxRows(), 0);
    }
}

// ---------------------------------------------------------------- details

TEST_F(GeneralInfo, DetailsShowTheFieldsAndStateTexts) {
    // As the cases expect, field 21 reads 有效 only for a value that is whole 1 once trimmed. Field
    // 25 also maps 2, or 2.0, to 挂失. Empty, text, fractional, negative, huge and infinite values
    // all read 注销.
    const struct {
        const char* reader;  // field 21
        const char* card;    // field 25
        const char* readerText;
        const char* cardText;
    } cases[] = {
        {"1", "2", "有效", "挂失"}, {"0", "3", "注销", "注销"}, {"1", "1", "有效", "有效"},
        {"", "", "注销", "注销"},   {"有效", "x2", "注销", "注销"}, {"1.5", "-1", "注销", "注销"}, {"1e300", "inf", "注销", "注销"}, {" 1 ", "2.0", "有效", "挂失"},
    };
    for (const auto& c : cases) {
        cert = detailAnswer(26, {{21, QString::fromUtf8(c.reader)}, {25, QString::fromUtf8(c.card)}});
        w->subShowDetail();
        EXPECT_EQ(box(21), QString::fromUtf8(c.readerText)) << c.reader;
        EXPECT_EQ(box(25), QString::fromUtf8(c.cardText)) << c.card;
        // Fields other than the two state fields are copied to their boxes unchanged.
        for (int k : {0, 2, 3, 11, 22, 26}) EXPECT_EQ(box(k), QStringLiteral("f%1").arg(k));
    }
    // A successful answer raises no message box in any case.
    EXPECT_EQ(boxes->count(), 0);
    // A details request sends CERT_ID and the card id, separated by F and closed by R.
    EXPECT_EQ(QByteArray::fromPercentEncoding(server.targets().last()),
              QByteArray("/general/certsearch.php?strChr=CERT_ID\x1fGU1\x1d"));
}

TEST_F(GeneralInfo, ShortAnswerLeavesTheLastBoxesEmptyAndExtraFieldsAreIgnored) {
    // Only 26 fields arrive, so box 26 is left empty while the state text is still derived.
    cert = detailAnswer(25, {{21, "1"}, {25, "2"}});
    w->subShowDetail();
    EXPECT_EQ(box(24), QStringLiteral("f24"));
    EXPECT_EQ(box(25), QStringLiteral("挂失"));
    EXPECT_EQ(box(26), QString());

    // The second answer also clears boxes 4 to 26 that the first answer filled. Because its field
    // 21 is missing, it reads 注销.
    cert = detailAnswer(3);
    w->subShowDetail();
    EXPECT_EQ(box(3), QStringLiteral("f3"));
    EXPECT_EQ(box(4), QString());
    EXPECT_EQ(box(21), QStringLiteral("注销"));

    // Beyond the 27 boxes: ignored, whatever the service adds.
    cert = detailAnswer(40) + F + QString(F) + F;
    w->subShowDetail();
    EXPECT_EQ(box(26), QStringLiteral("f26"));
    EXPECT_EQ(frmGeneralInfo::DetailFields(cert).size(), 27);
}

TEST_F(GeneralInfo, PasswordIsShownMasked) {
    cert = detailAnswer(26, {{16, QStringLiteral("s3cret")}});
    w->show();
    w->subShowDetail();
    // The password box masks the text while keeping one mask character per character: "s3cret"
    // shows as six.
    QLineEdit* pwd = w->txtGeneral[frmGeneralInfo::kPasswordField];
    EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(pwd->displayText().contains(QStringLiteral("s3cret")));
    EXPECT_EQ(pwd->displayText().size(), 6);
    // Nothing else on the window carries it in clear.
    for (QLineEdit* other : w->findChildren<QLineEdit*>())
        if (other != pwd) {
            EXPECT_FALSE(other->displayText().contains(QStringLiteral("s3cret")));
        }
    // No label or other box on the window repeats the password, and it is not put into a tooltip.
    for (QLabel* label : w->findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(pwd->toolTip().isEmpty());
}

TEST_F(GeneralInfo, DetailFailureShowsTheMessageAndKeepsThePage) {
    cert = detailAnswer(26);
    w->subShowDetail();
    ASSERT_EQ(box(0), QStringLiteral("f0"));
    // setReply sends a fixed answer here in place of the handler's. Status -1 is followed by the
    // service's own message.
    server.setReply({200, GbkFromString(QStringLiteral("-1") + F + QStringLiteral("证件不存在") + R)});
    w->subShowDetail();
    ASSERT_EQ(boxes->count(), 1);
    // The failure message is a fixed prefix, CR LF, then the service's text. The boxes keep the
    // previous card's values.
    EXPECT_EQ(boxes->lastText(), QStringLiteral("获取通用证信息失败!\r\n证件不存在"));
    EXPECT_EQ(box(0), QStringLiteral("f0"));
    EXPECT_EQ(box(26), QStringLiteral("f26"));
    // An empty answer changes nothing either.
    server.setReply({200, QByteArray()});
    w->subShowDetail();
    EXPECT_EQ(box(0), QStringLiteral("f0"));
    EXPECT_EQ(boxes->count(), 1);
}

// ---------------------------------------------------------------- lists

TEST_F(GeneralInfo, LoansBeforeTodayAreRedTodayAndLaterBlack) {
    // Field 13 of a loan is compared with the server date: 2020-01-01 is before it, 2026-06-15 is
    // the same day and 2026-07-01 is after. The third record carries 17 fields to check that the
    // grid truncates.
    lend = listAnswer(QStringLiteral("3"), {record(1, 15, {{13, "2020-01-01"}}), record(2, 15, {{13, "2026-06-15"}}),
                                            record(3, 17, {{13, "2026-07-01"}})});
    // Tab 1 queries list 1; the request carries the list number, F, the card id and R.
    w->tabGeneral_Click(1);
    ASSERT_EQ(w->spdLend->MaxRows(), 3);
    EXPECT_EQ(QByteArray::fromPercentEncoding(server.targets().last()),
              QByteArray("/general/redrsearch.php?strChr=1\x1fGU1\x1d"));
    const QColor expected[] = {kRed, kBlack, kBlack};
    // The colour covers the whole row, columns 1 to 15, not only the date cell.
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 15; ++col) EXPECT_EQ(w->spdLend->CellForeColor(row, col), expected[row - 1]) << row;
    // Column c shows field c - 1 of the record; fields beyond 15 are dropped.
    EXPECT_EQ(w->spdLend->GetText(1, 1), QStringLiteral("r1c1"));
    // GetText takes column then row. Column 15 of row 2 is the fifteenth field of record 2.
    EXPECT_EQ(w->spdLend->GetText(15, 2), QStringLiteral("r2c15"));
    EXPECT_EQ(w->spdLend->MaxCols(), 15);
    EXPECT_TRUE(w->spdLend->ColHidden(5));
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(GeneralInfo, FinesInStateZeroAreRedAndHistoryIsNotColoured) {
    // On the fines list, field 16 equal to "0" marks the whole row red; any other value leaves it
    // black.
    debt = listAnswer(QStringLiteral("2"), {record(1, 17, {{16, "0"}}), record(2, 17, {{16, "1"}})});
    w->tabGeneral_Click(3);
    ASSERT_EQ(w->spdDebt->MaxRows(), 2);
    EXPECT_EQ(w->spdDebt->CellForeColor(1, 1), kRed);
    EXPECT_EQ(w->spdDebt->CellForeColor(1, 17), kRed);
    EXPECT_EQ(w->spdDebt->CellForeColor(2, 1), kBlack);
    EXPECT_EQ(w->spdDebt->GetText(17, 2), QStringLiteral("r2c17"));
    EXPECT_TRUE(w->spdDebt->ColHidden(5));

    // History: 15 fields a record, 14 shown, no colour of its own.
    hist = listAnswer(QStringLiteral("1"), {record(1, 15, {{13, "2000-01-01"}})});
    w->tabGeneral_Click(2);
    ASSERT_EQ(w->spdLendHist->MaxRows(), 1);
    EXPECT_EQ(w->spdLendHist->GetText(14, 1), QStringLiteral("r1c14"));
    EXPECT_EQ(w->spdLendHist->MaxCols(), 14);
    EXPECT_FALSE(w->spdLendHist->CellForeColor(1, 1).isValid());
    EXPECT_TRUE(w->spdLendHist->ColHidden(5));
}

// The count against the records that came, on a grid that held rows before.
TEST_F(GeneralInfo, RowsFollowTheCountWithinItsLimits) {
    // Two records joined by the record separator. Each case passes them as one element, so the
    // count is the only thing that varies.
    const QString two = record(1, 15) + L + record(2, 15);
    const struct {
        QString answer;
        int rows;
    } cases[] = {
        {listAnswer(QStringLiteral("0"), {two}), 0},
        {QString(), 0},
        {QStringLiteral("3"), 3},  // a count and nothing else: three empty rows
        {listAnswer(QStringLiteral("3"), {two}), 3},
        {listAnswer(QStringLiteral("1"), {two}), 1},
        {listAnswer(QStringLiteral("2"), {two + L}), 2},
        {listAnswer(QStringLiteral("abc"), {two}), 0},
        {listAnswer(QStringLiteral("-2"), {two}), 0},
        {listAnswer(QStringLiteral("2件"), {two}), 2},
        {listAnswer(QStringLiteral("10000"), {two}), 10000},
        {listAnswer(QStringLiteral("10000000"), {two}), 2},
        {listAnswer(QStringLiteral("99999999999999999999999"), {two}), 2},
    };
    for (const auto& c : cases) {
        // Each case starts from a grid holding one row (count 1, empty note), so a result of 0
        // proves the old row was cleared.
        lend = QStringLiteral("1") + F + F + record(9, 15);
        w->subShowLend();
        ASSERT_EQ(w->spdLend->MaxRows(), 1);
        lend = c.answer;
        QElapsedTimer clock;
        clock.start();
        w->subShowLend();
        EXPECT_EQ(w->spdLend->MaxRows(), c.rows) << c.answer.toStdString();
        // Row 2 column 1 holds the second record's first field whenever at least two rows exist.
        if (c.rows >= 2 && c.answer.contains(QStringLiteral("r2c1"))) {
            EXPECT_EQ(w->spdLend->GetText(1, 2), QStringLiteral("r2c1"));
        }
        if (c.rows == 3) {
            // A row past the received records is empty in every column after column 0.
            EXPECT_EQ(w->spdLend->RowTexts(3).mid(1).join(QString()), QString());
        }
        // No count builds rows beyond the limit (ten million would take
        // minutes even on a quiet machine).
        EXPECT_LT(clock.elapsed(), LateMs()) << c.answer.toStdString();
    }
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(GeneralInfo, ListFailureShowsTheMessageAndLeavesTheListEmpty) {
    lend = listAnswer(QStringLiteral("1"), {record(1, 15)});
    w->subShowLend();
    ASSERT_EQ(w->spdLend->MaxRows(), 1);
    // A list failure carries no records. The message uses a different prefix from the details
    // failure.
    lend = QStringLiteral("-1") + F + QStringLiteral("系统维护中");
    w->subShowLend();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("获取信息失败!\r\n系统维护中"));
    // Unlike the details page, a failing list is emptied, and the wait cursor is removed.
    EXPECT_EQ(w->spdLend->MaxRows(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------- tabs

TEST_F(GeneralInfo, ChoosingATabAsksItsPageAnew) {
    cert = detailAnswer(26);
    lend = listAnswer(QStringLiteral("1"), {record(1, 15)});
    w->show();
    // The page on top is asked when the window shows.
    EXPECT_TRUE(WaitFor([&] { return box(0) == QStringLiteral("f0"); })) << box(0).toStdString();
    // Requests sent while showing are the baseline for the counts below.
    const int shown = requests();
    QTabBar* bar = w->tabGeneral->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(w->tabGeneral->currentIndex(), 1);
    EXPECT_EQ(requests(), shown + 1);
    EXPECT_EQ(w->spdLend->MaxRows(), 1);
    // The same tab again: asked again.
    lend = listAnswer(QStringLiteral("2"), {record(1, 15), record(2, 15)});
    // Clicking the tab that is already current still sends a new query and replaces the rows.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(requests(), shown + 2);
    EXPECT_EQ(w->spdLend->MaxRows(), 2);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    // Going back to the details tab asks for the card again.
    EXPECT_EQ(requests(), shown + 3);
    EXPECT_TRUE(QByteArray::fromPercentEncoding(server.targets().last()).contains("certsearch"));
}

// ---------------------------------------------------------------- limits

TEST_F(GeneralInfo, BusyControlAsksNothingAndSaysNothing) {
    cert = detailAnswer(26);
    lend = listAnswer(QStringLiteral("1"), {record(1, 15)});
    w->subShowDetail();
    w->subShowLend();
    ASSERT_EQ(w->spdLend->MaxRows(), 1);

    // An earlier request still running on the window's control.
    TestHttpServer silent;
    // The silent server never answers, so the window's transfer control stays busy until it is
    // cancelled.
    silent.setReply(HttpReply::Silent());
    ASSERT_TRUE(w->inetGeneral->Execute(silent.baseUrl() + QStringLiteral("/slow")));
    ASSERT_TRUE(w->inetGeneral->StillExecuting());
    const int before = requests();
    cert = detailAnswer(26, {{0, "changed"}});
    // While the control is busy neither call sends a request or raises a message. The details keep
    // their values, but the loans list is cleared to no rows.
    w->subShowDetail();
    w->subShowLend();
    EXPECT_EQ(requests(), before);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(box(0), QStringLiteral("f0"));
    EXPECT_EQ(w->spdLend->MaxRows(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Once the control is cancelled, the next details query goes through and shows the new field
    // 0.
    w->inetGeneral->Cancel();
    w->subShowDetail();
    EXPECT_EQ(box(0), QStringLiteral("changed"));
}

TEST_F(GeneralInfo, WithoutAServiceAddressTheWindowStaysUsableAndEmpty) {
    // With no service address, every tab click must leave the window idle.
    g_strGeneralUrl.clear();
    cert = detailAnswer(26);
    lend = listAnswer(QStringLiteral("1"), {record(1, 15)});
    w->show();
    QTabBar* bar = w->tabGeneral->tabBar();
    for (int tab : {1, 2, 3, 0}) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        EXPECT_EQ(w->tabGeneral->currentIndex(), tab);
    }
    // Lets anything queued by the clicks run before the count is checked.
    QApplication::processEvents();
    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(boxes->count(), 0);
    for (int k = 0; k < frmGeneralInfo::kDetailFields; ++k) EXPECT_EQ(box(k), QString()) << k;
    for (PlatformGrid* g : {w->spdLend, w->spdLendHist, w->spdDebt}) EXPECT_EQ(g->MaxRows(), 0);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------- hand-over

TEST_F(GeneralInfo, ReaderWindowHandsTheCardOverAndShowsItOnGeneral) {
    // Seeds once per process. The inserts skip existing rows, so later runs in the same database
    // do not fail on them.
    static bool seeded = false;
    if (!seeded) {
        seeded = true;
        // GR1's code02 "GU7-" names union card GU7. GR2 has no code, so it has no union card.
        sql("insert into reader_type (redr_type_code, redr_type_name) values ('GT1', '通用读者') "
            "on conflict do nothing;"
            "insert into lend_grd (lend_grd, remark) values ('GG1', '通用普通') on conflict do nothing;"
            "insert into reader (cert_id, redr_type_code, lend_grd, name, code02) values "
            "('GR1', 'GT1', 'GG1', '通用甲', 'GU7-'), ('GR2', 'GT1', 'GG1', '本馆乙', '');"
            "insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date) values "
            "('GB1', 'GR1', '1', '2024-01-01', '2027-01-01'), ('GB2', 'GR2', '1', '2024-01-01', '2027-01-01');");
    }
    // Base data is loaded after seeding so the new reader type and grade are found.
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    // Registers the reader windows, which lets the reader window load frmGeneralInfo by name.
    RegisterReadersWindows();
    cert = detailAnswer(26, {{0, "GU7"}});
    {
        frmRedrInfo r;
        g_strRedrCertId = QStringLiteral("GR1");
        // Initialising on GR1 loads the union-card window hidden and hands it the card id, both as
        // a member and as a property.
        r.pInitialize();
        auto* general = qobject_cast<frmGeneralInfo*>(LoadedWindow(QStringLiteral("frmGeneralInfo")));
        ASSERT_NE(general, nullptr);
        EXPECT_EQ(general->G_Cert_id, QStringLiteral("GU7"));
        EXPECT_EQ(general->property("G_Cert_id").toString(), QStringLiteral("GU7"));
        EXPECT_FALSE(general->isVisible());

        for (int round = 0; round < 2; ++round) {
            bool wasModal = false;
            QString shownId;
            // Choose opens the window modally and blocks, so the checks run from a zero-delay
            // timer inside that modal loop. Closing the window ends the loop.
            QTimer::singleShot(0, [&] {
                wasModal = general->isVisible() && general->isModal();
                WaitFor([&] { return !general->txtGeneral[0]->text().isEmpty(); });
                shownId = general->txtGeneral[0]->text();
                general->close();
            });
            // Box 0 is cleared each round so the wait sees the answer to this round's query, not
            // the last one.
            general->txtGeneral[0]->clear();
            r.tbStandard->Choose(QStringLiteral("General"));
            EXPECT_TRUE(wasModal) << round;
            EXPECT_EQ(shownId, QStringLiteral("GU7")) << round;
            // Closed, it stays loaded with its card for the next time.
            EXPECT_EQ(LoadedWindow(QStringLiteral("frmGeneralInfo")), general);
        }
        // The last request carries GU7 between F and R.
        EXPECT_TRUE(QByteArray::fromPercentEncoding(server.targets().last()).contains("\x1fGU7\x1d"));

        // A reader without a union card: the key goes off, the window keeps
        // the last card handed over.
        g_strRedrCertId = QStringLiteral("GR2");
        // Re-initialising on a reader without a union card turns the key off. The card id already
        // handed over is left in place.
        r.pInitialize();
        EXPECT_FALSE(r.tbStandard->Command(QStringLiteral("General"))->Enabled());
        EXPECT_EQ(general->G_Cert_id, QStringLiteral("GU7"));
    }
    // Deletes and unregisters the window so later tests do not find it loaded.
    delete LoadedWindow(QStringLiteral("frmGeneralInfo"));
    UnregisterWindow(QStringLiteral("frmGeneralInfo"));
}

// ---------------------------------------------------------------- look

// The window on the demo's union card UC0080, served by the demo's stand-in
// for the service; each tab saved to QUORIN_SCREENSHOT_DIR when it is set.
TEST_F(GeneralInfo, LooksRightOnTheDemoCard) {
    QTemporaryDir tmp;
    // Without the variable, the shots go to a temporary directory that is removed afterwards.
    const QString dir = qEnvironmentVariableIsSet("QUORIN_SCREENSHOT_DIR") ? qEnvironmentVariable("QUORIN_SCREENSHOT_DIR")
                                                                            : tmp.path();
    QProcess stub;
    // Port 0 lets the script choose a free port. The parent pid is passed along to it.
    stub.start(QStringLiteral("python3"), {TestSourceDir() + QStringLiteral("/scripts/union-card-stub"),
                                           QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--parent"),
                                           QString::number(QCoreApplication::applicationPid())});
    // The test is skipped, not failed, when the interpreter cannot start.
    if (!WaitStarted(stub)) GTEST_SKIP() << "python3 is not available";
    // The port it serves, on its first line once it listens (a busy machine
    // may take long to start the interpreter).
    const int port = WaitForLine(stub).toInt();
    ASSERT_GT(port, 0) << stub.readAllStandardError().toStdString();
    g_strGeneralUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Its answers, from a process of its own, as long as a busy machine needs.
    w->inetGeneral->setRequestTimeoutMsec(LongWaitMs());
    // Clears the fixed server date set in SetUp.
    SetServerClock(QString());
    w->G_Cert_id = QStringLiteral("UC0080");
    w->show();
    const char* names[] = {"details", "loans", "history", "fines"};
    for (int tab = 0; tab < 4; ++tab) {
        // Each tab is queried and rendered before it is grabbed and saved.
        w->tabGeneral_Click(tab);
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().toImage().save(dir + QStringLiteral("/union-card-%1.png").arg(QLatin1String(names[tab]))));
    }
    EXPECT_EQ(box(2), QStringLiteral("欧阳明"));
    EXPECT_EQ(box(25), QStringLiteral("有效"));
    ASSERT_EQ(w->spdLend->MaxRows(), 3);
    // Column 6 is checked on loans and fines alike: the first loan and first fine are red, the
    // third loan black.
    EXPECT_EQ(w->spdLend->CellForeColor(1, 6), kRed);
    EXPECT_EQ(w->spdLend->CellForeColor(3, 6), kBlack);
    EXPECT_EQ(w->spdLendHist->MaxRows(), 2);
    ASSERT_EQ(w->spdDebt->MaxRows(), 2);
    EXPECT_EQ(w->spdDebt->CellForeColor(1, 6), kRed);
    EXPECT_EQ(boxes->count(), 0);

    // A card the service does not know: its message.
    w->G_Cert_id = QStringLiteral("UC0082");
    w->tabGeneral_Click(1);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("获取信息失败!\r\n没有这张通用证：UC0082"));
    EXPECT_EQ(w->spdLend->MaxRows(), 0);
    // The script is killed and reaped so it does not outlive the test.
    stub.kill();
    WaitFinished(stub);
}
