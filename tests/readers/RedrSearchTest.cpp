// Finding readers: the lookups by key, the reader window's query box and the
// general reader search window.
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "MainSettings.h"
#include "PlatformGrid.h"
#include "ReadersWindows.h"
#include "basBarReadRule.h"
#include "basCodeTable.h"
#include "desktopkeys.h"
#include "desktoppaste.h"
#include "basLTMore.h"
#include "settings.h"
#include "frmBarReadRule.h"
#include "frmRedrInfo.h"
#include "frmRedrSearch.h"
#include "units.h"
#include "zvCommandBar.h"

namespace {

// Each reader in the seed exists for some case below. S1 has two cards (A120, A121), so a barcode
// prefix reaches it twice. S3 has no card. S4 and S5 hold 123 and 1A3 for the "_" wildcard. S6 has
// type TX, which reader_type lacks. S7 has a doubled quote in its name, redr_flag 0 and card state
// 3. S8 and S9 each have two cards with different states. S11 holds A0150 for "%50", and B\1,
// where the C++ escape leaves one backslash in the barcode.
const char* kSeed =
    "insert into reader_type (redr_type_code, redr_type_name, code_use_flag) values "
    "  ('T1', '本科', '1'), ('T2', '研究', '1');"
    "insert into department (dep_id, dep_name, use_flag) values ('D1', '文学院', '1'), ('D2', '理学院', '1');"
    "insert into tmp_itemlist (itemtype, itemcontent) values ('11', '2024级'), ('11', '2023级'), "
    "  ('15', '文学院中文系'), ('12', '学生'), ('12', '教师'), ('13', '教授'), ('14', '院长');"
    "insert into reader (cert_id, redr_type_code, id_card, name, dept, occupation, code01, code06, r_dep_id, "
    "  redr_flag, redr_reg_day) values "
    "('S1', 'T1', '110A', 'ZHANG SAN', '文学院中文系', '学生', '2024级', 'K001', 'D1', '1', '2023-01-05'),"
    "('S2', 'T2', '220B', '张三', '理学院', '教师', '2023级', '', 'D2', '1', '2023-12-31'),"
    "('S3', 'T1', '330', '无证', '', '', '', '', 'D1', '1', '2022-06-01'),"
    "('S4', 'T1', '', '甲', '', '', '', '', 'D1', '1', '2024-01-01'),"
    "('S5', 'T1', '', '乙', '', '', '', '', 'D1', '1', '2024-01-02'),"
    "('S6', 'TX', '', '缺类型', '', '', '', '', 'D2', '1', '2024-02-01'),"
    "('S7', 'T2', '', 'O''NEIL', '', '', '', '', 'D2', '0', '2024-03-01'),"
    "('S8', 'T1', '', '丙', '', '', '', '', 'D1', '1', '2024-04-01'),"
    "('S9', 'T1', '', '丁', '', '', '', '', 'D1', '1', '2024-05-01'),"
    "('S10', 'T1', '', 'Li Si', '', '', '', '', 'D1', '1', '2024-06-01'),"
    "('S11', 'T2', '', '戊', '', '', '', '', 'D2', '1', '2024-07-01');"
    "insert into reader_cert (redr_cert_id, cert_id, cert_flag, end_date, oper_date, resp_wkr) values "
    "('A120', 'S1', '1', '2026-05-01', '2023-01-0509:00:00', 'w1'),"
    "('A121', 'S1', '1', '2026-05-01', '2023-02-0509:00:00', 'w1'),"
    "('A125', 'S2', '1', '2027-01-01', '2023-12-3109:00:00', 'w2'),"
    "('123', 'S4', '1', '2025-01-01', '2024-01-0109:00:00', 'w1'),"
    "('1A3', 'S5', '1', '2025-01-02', '2024-01-0209:00:00', 'w1'),"
    "('M001', 'S6', '1', '2025-02-01', '2024-02-0109:00:00', 'w1'),"
    "('Q001', 'S7', '3', '2025-03-01', '2024-03-0109:00:00', 'w1'),"
    "('V001', 'S8', '1', '2025-04-01', '2024-04-0109:00:00', 'w1'),"
    "('V002', 'S8', '0', '2025-04-01', '2025-04-0109:00:00', 'w1'),"
    "('L001', 'S9', '2', '2025-05-01', '2023-05-0109:00:00', 'w1'),"
    "('L002', 'S9', '1', '2025-05-01', '2025-05-0109:00:00', 'w1'),"
    "('L003', 'S10', '1', '2025-06-01', '2024-06-0109:00:00', 'w1'),"
    "('A0150', 'S11', '1', '2025-07-01', '2024-07-0109:00:00', 'w1'),"
    "('B\\1', 'S11', '0', '2020-07-01', '2020-07-0109:00:00', 'w1');";

// The readers that hold a card (the general search lists cards).
const QStringList kReadersWithCards = {"S1", "S10", "S11", "S2", "S4", "S5", "S6", "S7", "S8", "S9"};

}  // namespace

// A database suite seeded once with kSeed, with helpers that open the reader window and the search
// window the way the program does and read back the cert ids their grids show.
class RedrFind : public DatabaseSuite {
protected:
    // The order matters: connect, load base data, seed, then load the code tables and item lists,
    // so the seeded reader types, departments and lists reach memory.
    void SetUp() override {
        DatabaseSuite::SetUp();
        ASSERT_EQ(connectClient(), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        // Once per suite database (the read-rule suite has a database of
        // its own).
        static QString seeded;
        // The static string outlives each test, so the seed runs once per suite database; running
        // it for every test would insert the same rows again into the kept database.
        if (seeded != dbConnInfo()) {
            seeded = dbConnInfo();
            sql(kSeed);
        }
        // Loaded after seeding so that T1/T2 and D1/D2 appear in the search window's value lists.
        ASSERT_EQ(LoadBaseCodes(), 0);
        int noLimit = 0;
        ASSERT_EQ(LoadItemLists(noLimit), 0);
        // Without registration, LoadRegisteredWindow and LoadedWindow cannot find frmRedrSearch or
        // frmBarReadRule.
        RegisterReadersWindows();
    }
    void TearDown() override {
        // A search window a test left loaded is closed, and deferred deletes are run so it is
        // really gone before the next test asks for a loaded window.
        if (QWidget* s = LoadedWindow("frmRedrSearch")) s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseSuite::TearDown();
    }
    // A reader window as the main window opens it, with no reader.
    std::unique_ptr<frmRedrInfo> openWindow() {
        auto w = std::make_unique<frmRedrInfo>();
        // These globals carry over between tests; clearing them before pInitialize makes the
        // window open with no reader, as the main window does.
        g_strRedrCertId.clear();
        g_strRedrBarcode.clear();
        w->pInitialize();
        return w;
    }
    static QStringList listed(const frmRedrInfo& w) {
        QStringList out;
        // Row 0 is the header, so reading starts at row 1; column 2 holds the cert id of each
        // listed reader.
        for (int r = 1; r < w.vsRedrInfo->Rows(); ++r) out << w.vsRedrInfo->TextMatrix(r, 2);
        return out;
    }
    static void pressEnter(QWidget* target) {
        // The event carries "\r" as its text as well as Key_Return, and sendEvent delivers it at
        // once, so the handler has run when this returns.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(target, &press);
    }
    // A search window opened as the reader window opens it, not shown.
    frmRedrSearch* openSearch(int kind = 0, const QString& text = QString()) {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        auto* s = qobject_cast<frmRedrSearch*>(LoadRegisteredWindow("frmRedrSearch", nullptr));
        EXPECT_NE(s, nullptr);
        // The kind and text are set before Form_Load because Form_Load reads them to fill the
        // matching condition row and, when text is given, to run the search at once.
        s->idxCbo = kind;
        s->txtCbo = text;
        s->Form_Load();
        return s;
    }
    static QStringList resultIds(const frmRedrSearch& s) {
        QStringList out;
        // Column 3 of the result grid is the cert id (column 1 is the cancelled tick, column 2 the
        // barcode).
        for (int r = 1; r < s.spdQueryResult->Rows(); ++r) out << s.spdQueryResult->TextMatrix(r, 3);
        return out;
    }
    // The client session's state as a second connection sees it.
    QString sessionState() {
        // The client's own backend pid is read through its connection, and the state is then read
        // through sql(), a second connection. "idle" means no open transaction, where "idle in
        // transaction" would mean one was left open.
        SelectResult pid;
        EXPECT_EQ(LIB_DB_SelectData("select pg_backend_pid()", pid, 0), 0);
        return sql("select state from pg_stat_activity where pid = " + pid.text(0, 2));
    }
};

// ---------------------------------------------------------------- lookups by key

TEST_F(RedrFind, BarcodePrefixOfTwoReadersListsBothAndShowsTheFirst) {
    auto w = openWindow();
    // Cleared so the test can see that a lookup with several readers sets it to 1.
    g_intAutoSearch = 0;
    // "A12" matches the cards A120, A121 (both S1) and A125 (S2): three cards, but each reader is
    // listed once, giving two rows.
    SeekRedrByBarcode("A12", w.get(), "");
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(listed(*w), QStringList({"S1", "S2"}));  // cert order, each reader once
    EXPECT_EQ(g_strRedrCertId, "S1");                  // the first is shown
    EXPECT_EQ(w->vsRedr->TextMatrix(3, 2), "S1");
    // lRedrSearch holds how many readers the last lookup listed.
    EXPECT_EQ(w->lRedrSearch, 2);
    EXPECT_EQ(g_intAutoSearch, 1);
}

TEST_F(RedrFind, OneReaderThroughTwoCardsIsShownAtOnce) {
    auto w = openWindow();
    g_intAutoSearch = 0;
    // The two-row list from this call must be replaced by the next, single-reader lookup.
    SeekRedrByBarcode("A12", w.get(), "");  // leaves a list behind
    g_intAutoSearch = 0;
    // A120 is one card of one reader, so the reader is shown directly and the auto-search flag is
    // not touched.
    SeekRedrByBarcode("A120", w.get(), "");
    EXPECT_EQ(listed(*w), QStringList({"S1"}));
    EXPECT_EQ(g_strRedrCertId, "S1");
    EXPECT_EQ(g_strRedrBarcode, "S1");  // the cert id stands for the barcode
    EXPECT_EQ(w->lRedrSearch, 0);
    EXPECT_EQ(g_intAutoSearch, 0);  // untouched
    // A single match puts the window on the loans tab.
    EXPECT_EQ(w->SelectedKey(), "LendInfo");
}

TEST_F(RedrFind, EachKindFindsItsKey) {
    struct Case {
        // All the seek functions share one signature, so the cases can call them through a
        // pointer.
        void (*seek)(const QString&, frmRedrInfo*, const QString&);
        const char* text;
        QStringList found;
    };
    const Case cases[] = {
        {&SeekRedrByCertId, "S3", {"S3"}},            // a reader without cards
        {&SeekRedrByCertId, "s1", {"S1", "S10", "S11"}},  // upper-cased, a prefix
        {&SeekRedrByIdCard, "110a", {"S1"}},
        {&SeekRedrByCode06, "k00", {"S1"}},
        {&SeekRedrByName, "张", {"S2"}},
        {&SeekRedrByName, "O'N", {"S7"}},             // a quote is doubled in the literal
        {&SeekRedrByBarcode, "1_3", {"S4", "S5"}},    // "_" keeps its pattern meaning
        {&SeekRedrByBarcode, "%50", {"S11"}},         // "%" too
        {&SeekRedrByBarcode, "B\\", {"S11"}},         // a backslash is an ordinary character
        {&SeekRedrByBarcode, "q001", {"S7"}},
    };
    // A fresh window per case keeps one case's list from showing in the next.
    for (const Case& c : cases) {
        auto w = openWindow();
        boxes->clear();
        c.seek(c.text, w.get(), "");
        // On failure, the last message text is printed next to the searched text.
        EXPECT_EQ(boxes->count(), 0) << c.text << boxes->lastText().toStdString();
        EXPECT_EQ(listed(*w), c.found) << c.text;
    }
}

TEST_F(RedrFind, NameKeepsItsCaseAndNothingFoundLeavesTheWindow) {
    // S2 is shown first so that every failing case below can check the window still shows S2.
    auto w = openWindow();
    SeekRedrByBarcode("A125", w.get(), "");
    ASSERT_EQ(listed(*w), QStringList({"S2"}));
    struct Case {
        void (*seek)(const QString&, frmRedrInfo*, const QString&);
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {&SeekRedrByName, "LI", "没有找到符合条件的读者！"},  // stored "Li Si"
        {&SeekRedrByName, "zhang", "没有找到符合条件的读者！"},
        {&SeekRedrByBarcode, "ZZ", "读者条码不存在！"},
        {&SeekRedrByCertId, "ZZ", "读者证件不存在！"},
        {&SeekRedrByIdCard, "ZZ", "没有找到符合条件的读者！"},
        {&SeekRedrByCode06, "ZZ", "没有找到符合条件的读者！"},
        {&SeekRedrByBarcode, "B\\\\", "读者条码不存在！"},  // two backslashes are two characters
    };
    for (const Case& c : cases) {
        boxes->clear();
        c.seek(c.text, w.get(), "");
        ASSERT_EQ(boxes->count(), 1) << c.text;
        EXPECT_EQ(boxes->lastText(), QString::fromUtf8(c.message)) << c.text;
        // A lookup that finds nothing leaves both the list and the current reader as they were.
        EXPECT_EQ(listed(*w), QStringList({"S2"})) << c.text;
        EXPECT_EQ(g_strRedrCertId, "S2");
    }
    // The busy cursor is restored after each lookup, failing ones included.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    SeekRedrByName("Li", w.get(), "");
    EXPECT_EQ(listed(*w), QStringList({"S10"}));
}

TEST_F(RedrFind, AFailedLookupIsReportedAndHandsNothingOver) {
    auto w = openWindow();
    // Renaming the card table makes the barcode query fail; the name is restored at once, before
    // any check, so the shared database is whole again even if a check fails.
    sql("alter table reader_cert rename to reader_cert_away");
    SeekRedrByBarcode("A12", w.get(), "");
    sql("alter table reader_cert_away rename to reader_cert");
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes().first().kind, MsgKind::Error);
    // Only the header row: nothing from the failed query reaches the list.
    EXPECT_EQ(w->vsRedrInfo->Rows(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RedrFind, CodeNameLookups) {
    EXPECT_EQ(GetLimitTypeName("01"), GetLimitTypeName("01"));
    // "on conflict do nothing" because the suite database is kept between tests, so a second run
    // would meet the row already there.
    sql("insert into limit_type (limit_type_code, limit_type_name, limit_use_flag) values ('L9', '测试限制', '1') "
        "on conflict do nothing");
    // The new limit type reaches the name lookup only after the code tables are reloaded.
    ASSERT_EQ(LoadBaseCodes(), 0);
    EXPECT_EQ(GetLimitTypeName("L9"), "测试限制");
    // An unknown code, or one that differs only in case, comes back unchanged.
    EXPECT_EQ(GetLimitTypeName("l9"), "l9");  // exact, case kept
    EXPECT_EQ(GetLimitTypeName("NONE"), "NONE");
    // The campus table is never loaded: every campus shows its code.
    EXPECT_EQ(GetCodeName("C1", 0), "C1");
    EXPECT_EQ(GetCodeName("C1", 1), "C1");
    // Filled by hand with two rows for C1. Second argument 0 reads the NAME column and 7 the NAME2
    // column, and the first matching row wins.
    g_varCampusCode = MakeSelectResult({"CODE", "NAME", "NAME2"}, {{"C1", "东校区", "东区"}, {"C1", "重复", "重复"}});
    EXPECT_EQ(GetCodeName("C1", 0), "东校区");  // the first of two
    EXPECT_EQ(GetCodeName("C1", 7), "东区");
    // Emptied again so later tests see the campus table unloaded.
    g_varCampusCode = SelectResult();
}

// ---------------------------------------------------------------- the query box

TEST_F(RedrFind, EnterTrimsUpperCasesAndSelectsTheText) {
    auto w = openWindow();
    // Combo index 0 is the barcode kind; 1 cert id, 2 id card, 3 name and 4 code06, as the next
    // test's cases use them.
    w->cboQuery->setCurrentIndex(0);
    w->txtQuery->setText(" a12 ");
    // " a12 " becomes "A12", is looked up, and stays selected so the next scan or typing replaces
    // it.
    pressEnter(w->txtQuery);
    EXPECT_EQ(w->txtQuery->text(), "A12");
    EXPECT_EQ(w->txtQuery->selectedText(), "A12");
    EXPECT_EQ(listed(*w), QStringList({"S1", "S2"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RedrFind, EveryKindIsUpperCased) {
    struct Case {
        int kind;
        const char* typed;
        const char* shown;
        QStringList found;
    };
    const Case cases[] = {
        {1, "s3", "S3", {"S3"}},
        {2, "110a", "110A", {"S1"}},
        {3, "zhang", "ZHANG", {"S1"}},  // a Latin name is looked up in upper case
        {4, "k001", "K001", {"S1"}},
    };
    for (const Case& c : cases) {
        auto w = openWindow();
        w->cboQuery->setCurrentIndex(c.kind);
        w->txtQuery->setText(c.typed);
        // txtQuery_Enter returns true when it took the text up and false when the box held
        // nothing.
        EXPECT_TRUE(w->txtQuery_Enter());
        EXPECT_EQ(w->txtQuery->text(), c.shown);
        EXPECT_EQ(listed(*w), c.found) << c.typed;
    }
}

TEST_F(RedrFind, AnEmptyBoxLooksNothingUp) {
    auto w = openWindow();
    w->txtQuery->setText("   ");
    // A sentinel: if no query is built, g_strSql keeps this value.
    g_strSql = "untouched";
    EXPECT_FALSE(w->txtQuery_Enter());
    // Blanks alone are trimmed to nothing, and nothing is looked up or reported.
    EXPECT_EQ(w->txtQuery->text(), "");
    EXPECT_EQ(g_strSql, "untouched");
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(RedrFind, OnlyQrTypesOneThreeAndFourDecode) {
    // A long scanned code: with these types it is looked up as it stands.
    g_strQrAddr = "http://127.0.0.1:1/decode/";
    g_strQrId = "WXCD";
    // With these types the upper-cased scan is looked up as a plain barcode and only the barcode
    // not-found message appears.
    for (const char* type : {"2", "0", ""}) {
        g_strQrType = type;
        auto w = openWindow();
        boxes->clear();
        w->txtQuery->setText("wxcd0123456789abcdefghijkl");
        w->txtQuery_Enter();
        EXPECT_EQ(boxes->texts(), QStringList({"读者条码不存在！"})) << type;
        EXPECT_EQ(w->txtQuery->text(), "WXCD0123456789ABCDEFGHIJKL");
    }
    // With type 3 the scan is sent to the decode address, and the failure is reported.
    g_strQrType = "3";
    auto w = openWindow();
    boxes->clear();
    w->txtQuery->setText("wxcd0123456789abcdefghijkl");
    w->txtQuery_Enter();
    EXPECT_TRUE(boxes->texts().contains("解码失败"));  // asked, and told
}

TEST_F(RedrFind, AResolutionOrReadRuleGivingNothingStops) {
    auto w = openWindow();
    // S2 is shown first so the checks can see the window unchanged.
    SeekRedrByBarcode("A125", w.get(), "");
    // The e-card service cannot be reached: the worker is told and the
    // lookup stops.
    g_strQrType = "1";
    g_strQrAddr = "http://127.0.0.1:1/ecard";
    g_strQrId = "WXCD";
    boxes->clear();
    g_strSql = "untouched";
    w->txtQuery->setText("WXCD01234567890123");
    // The method still returns true: it took the text up even though the lookup stopped.
    EXPECT_TRUE(w->txtQuery_Enter());
    EXPECT_EQ(boxes->texts(), QStringList({"网络忙"}));
    // No reader query was built after the service failed.
    EXPECT_EQ(g_strSql, "untouched");
    EXPECT_EQ(listed(*w), QStringList({"S2"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A read rule that finds no reader code in the scan.
    g_strQrType = "0";
    // The rule is switched on in the mode g_blnBarReadRuleType false selects, and it yields no
    // reader code from "ABCDEFG025", so nothing is looked up and nothing is said.
    g_intBarReadRuleUsed = 1;
    g_blnBarReadRuleType = false;
    boxes->clear();
    w->txtQuery->setText("ABCDEFG025");
    EXPECT_TRUE(w->txtQuery_Enter());
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(g_strSql, "untouched");
    EXPECT_EQ(listed(*w), QStringList({"S2"}));
    // The rule's answer is what is looked up.
    w->txtQuery->setText("a120");
    g_intBarReadRuleUsed = 1;
    g_blnBarReadRuleType = true;
    // One pair, start 1 and length 3: "a120" is upper-cased to "A120", characters 1-3 give "A12",
    // and that finds S1 and S2.
    g_udtBarReadPair = {{"1", "3"}};
    w->txtQuery_Enter();
    EXPECT_EQ(w->txtQuery->text(), "A12");
    EXPECT_EQ(listed(*w), QStringList({"S1", "S2"}));
}

TEST_F(RedrFind, ChangingTheKindEmptiesTheBox) {
    auto w = openWindow();
    w->txtQuery->setText("A12");
    w->txtQuery_Enter();
    // Changing the kind empties the box, so text typed for one kind is never searched as another.
    w->cboQuery->setCurrentIndex(3);
    EXPECT_EQ(w->txtQuery->text(), "");
}

// ---------------------------------------------------------------- the search window

TEST_F(RedrFind, OpensEmptyWithoutAText) {
    frmRedrSearch* s = openSearch();
    EXPECT_EQ(s->windowTitle(), "读者通用查询");
    // Loading the window sets the loaded flag; closing it sets the flag back to 0, as later tests
    // check.
    EXPECT_EQ(g_intRedrSearchLoaded, 1);
    // Query and OK stay disabled until a condition is entered or a result is picked.
    EXPECT_FALSE(s->cmdQuery->isEnabled());
    EXPECT_FALSE(s->cmdOK->isEnabled());
    EXPECT_EQ(s->spdQueryResult->Rows(), 1);
    EXPECT_EQ(s->lblQueryResult->text(), "0");
    EXPECT_TRUE(s->optSel[0]->isChecked());
    EXPECT_TRUE(s->optFrontMatch->isChecked());
    EXPECT_FALSE(s->txtFrom->isEnabled());
    EXPECT_FALSE(s->txtFromDate->isVisibleTo(s));
    EXPECT_TRUE(s->txtFrom->isVisibleTo(s));
    EXPECT_FALSE(s->fraSelOut->isVisibleTo(s));
    // Thirteen condition rows below a header row; row 13 is the card state.
    EXPECT_EQ(s->spdRedrQuery->MaxRows(), 13);
    EXPECT_EQ(s->spdRedrQuery->TextMatrix(13, 0), "证件状态");
    EXPECT_EQ(s->spdRedrQuery->TextMatrix(0, 1), "检 索 条 件");
    // The value lists: types and departments end with "[不定]".
    EXPECT_EQ(s->RowEntries(5), QStringList({"本科", "研究", "[不定]"}));
    EXPECT_EQ(s->RowEntries(9), QStringList({"文学院", "理学院", "[不定]"}));
    // The grades come out as 2023级, 2024级, though the seed inserted them the other way round.
    EXPECT_EQ(s->RowEntries(6), QStringList({"2023级", "2024级"}));
    EXPECT_EQ(s->RowEntries(7), QStringList({"文学院中文系"}));
    EXPECT_EQ(s->RowEntries(8), QStringList({"学生", "教师"}));
    EXPECT_EQ(s->RowEntries(11), QStringList({"教授"}));
    EXPECT_EQ(s->RowEntries(12), QStringList({"院长"}));
    // Each state entry carries its code, which the query uses (entry "挂失 2" gives cert_flag '2').
    EXPECT_EQ(s->RowEntries(13), QStringList({"注销 0", "有效 1", "挂失 2", "停借 3"}));
    for (int row = 1; row <= 13; ++row) {
        EXPECT_EQ(s->RowValue(row), "") << row;
        EXPECT_EQ(s->RowEntry(row), -1) << row;
    }
    // Column 0 has no heading of its own, so it is dropped before the headings are compared.
    const QStringList heads = s->spdQueryResult->RowTexts(0).mid(1);
    EXPECT_EQ(heads, QStringList({"已注销", "条码号", "有效证件号", "姓名", "身份证号", "单位", "职业", "读者类型",
                                  "年级组", "办证日期", "经手人", "证件状态"}));
}

TEST_F(RedrFind, TheCallersTextIsSearchedAtOnceInTheRowOfItsKind) {
    // Each kind from the reader window lands in its own row: 0 barcode in row 2, 1 cert id in row
    // 1, 2 id card in row 4, 3 name in row 3, 4 code06 in row 10.
    const struct {
        int kind;
        const char* text;
        int row;
        QStringList found;
    } cases[] = {
        {0, "A12", 2, {"S1", "S2"}},
        {1, "S1", 1, {"S1", "S10", "S11"}},
        {2, "220", 4, {"S2"}},
        {3, "张", 3, {"S2"}},
        {4, "K0", 10, {"S1"}},
    };
    for (const auto& c : cases) {
        // Set to 1 so the test can see the search run by Form_Load reset it to 0.
        g_intAutoSearch = 1;
        frmRedrSearch* s = openSearch(c.kind, c.text);
        EXPECT_EQ(s->RowValue(c.row), c.text);
        EXPECT_EQ(resultIds(*s), c.found) << c.text;
        EXPECT_EQ(s->lblQueryResult->text(), QString::number(c.found.size()));
        EXPECT_EQ(g_intAutoSearch, 0);
        // Closing unloads the window; the deferred delete then destroys it, so it can no longer be
        // found.
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(g_intRedrSearchLoaded, 0);
        EXPECT_EQ(LoadedWindow("frmRedrSearch"), nullptr);
    }
}

TEST_F(RedrFind, ConditionsAsTheQueryWritesThem) {
    frmRedrSearch* s = openSearch();
    s->SetRowValue(3, "ZHANG");
    // Entry 2 of the state list is "挂失 2", so the condition is cert_flag '2'.
    s->ChooseRowEntry(13, 2);
    ASSERT_EQ(s->cmdQuery_Click(), 0);
    // The double space before LIKE and "=" is part of the text the query writes, and the checks
    // match it exactly.
    EXPECT_TRUE(g_strSql.contains(" AND (READER.name  LIKE 'ZHANG%') AND (READER_cert.cert_flag  = '2' ) ORDER BY"))
        << g_strSql.toStdString();
    EXPECT_TRUE(resultIds(*s).isEmpty());  // ZHANG SAN's cards are valid
    // Exact match: the name must equal the row text, so "ZHANG SAN" finds S1.
    s->optAllMatch->click();
    s->ChooseRowEntry(13, -1);
    s->SetRowValue(3, "ZHANG SAN");
    ASSERT_EQ(s->cmdQuery_Click(), 0);
    EXPECT_TRUE(g_strSql.contains(" AND (READER.name  = 'ZHANG SAN')")) << g_strSql.toStdString();
    EXPECT_EQ(resultIds(*s), QStringList({"S1"}));
    // Clicking the checked radio button leaves exact match on, so "ZHANG" alone finds nothing.
    s->optAllMatch->click();
    s->SetRowValue(3, "ZHANG");
    s->cmdQuery_Click();
    EXPECT_TRUE(resultIds(*s).isEmpty());
    // An empty result leaves the grid disabled and the count at 0.
    EXPECT_FALSE(s->spdQueryResult->isEnabled());
    EXPECT_EQ(s->lblQueryResult->text(), "0");
    // Front match with a quote.
    s->optFrontMatch->click();
    s->SetRowValue(3, "O'N");
    ASSERT_EQ(s->cmdQuery_Click(), 0);
    // The quote is doubled inside the literal, and the front match adds "%".
    EXPECT_TRUE(g_strSql.contains("'O''N%'"));
    EXPECT_EQ(resultIds(*s), QStringList({"S7"}));
    EXPECT_TRUE(s->spdQueryResult->isEnabled());
}

TEST_F(RedrFind, ListRowsAndCardStates) {
    frmRedrSearch* s = openSearch();
    // "停借 3" adds its state; a typed text in that row adds nothing.
    s->ChooseRowEntry(13, 3);
    s->cmdQuery_Click();
    EXPECT_TRUE(g_strSql.contains(" = '3' )"));
    EXPECT_EQ(resultIds(*s), QStringList({"S7"}));
    // Text typed to look like an entry is not an entry (RowEntry stays -1), so no state condition
    // is added and every card is listed.
    s->SetRowValue(13, "停借 3");
    EXPECT_EQ(s->RowEntry(13), -1);
    s->cmdQuery_Click();
    EXPECT_FALSE(g_strSql.contains("cert_flag  ="));
    EXPECT_EQ(resultIds(*s), kReadersWithCards);
    s->SetRowValue(13, "");
    // "[不定]" adds nothing; another entry adds its code.
    s->ChooseRowEntry(5, 2);
    s->ChooseRowEntry(9, 2);
    s->cmdQuery_Click();
    EXPECT_FALSE(g_strSql.contains("redr_type_code  ="));
    EXPECT_FALSE(g_strSql.contains("r_dep_id  ="));
    EXPECT_EQ(resultIds(*s).size(), kReadersWithCards.size());
    // Entry 1 is T2 in the type list and D2 in the department list. S6 is in D2 but has type TX,
    // so the result is S11, S2 and S7 in cert-id order.
    s->ChooseRowEntry(5, 1);
    s->ChooseRowEntry(9, 1);
    s->cmdQuery_Click();
    EXPECT_TRUE(g_strSql.contains(" AND (READER.redr_type_code  = 'T2')"));
    EXPECT_TRUE(g_strSql.contains(" AND (READER.r_dep_id  = 'D2')"));
    EXPECT_EQ(resultIds(*s), QStringList({"S11", "S2", "S7"}));
    // A pick-list row counts whether chosen or typed.
    s->ChooseRowEntry(5, 2);
    s->ChooseRowEntry(9, 2);
    // Entry 1 of the grade list is "2024级" (the list reads 2023级, 2024级), written as a prefix
    // LIKE, so S1 is found.
    s->ChooseRowEntry(6, 1);
    s->cmdQuery_Click();
    EXPECT_TRUE(g_strSql.contains(" AND (READER.code01  LIKE '2024级%')"));
    EXPECT_EQ(resultIds(*s), QStringList({"S1"}));
    // Typed text in a pick-list row is also a prefix: "2023" finds S2's "2023级".
    s->SetRowValue(6, "2023");
    s->cmdQuery_Click();
    EXPECT_EQ(resultIds(*s), QStringList({"S2"}));
}

TEST_F(RedrFind, OneRowPerReaderWithTheBestCard) {
    frmRedrSearch* s = openSearch();
    // Enter with every row empty runs the query without conditions, giving one row per reader with
    // a card.
    s->spdRedrQuery_Enter();  // every row empty: every card
    const QStringList ids = resultIds(*s);
    EXPECT_EQ(ids, kReadersWithCards);
    EXPECT_EQ(s->lblQueryResult->text(), QString::number(kReadersWithCards.size()));
    // indexOf is 0-based and grid row 0 is the header, hence the +1.
    auto rowOf = [&](const QString& id) { return static_cast<int>(ids.indexOf(id)) + 1; };
    // Valid before cancelled, lost before valid, the newest of equal ones.
    EXPECT_EQ(s->spdQueryResult->TextMatrix(rowOf("S8"), 2), "V001");
    EXPECT_EQ(s->spdQueryResult->TextMatrix(rowOf("S8"), 12), "有效");
    EXPECT_EQ(s->spdQueryResult->TextMatrix(rowOf("S9"), 2), "L001");
    EXPECT_EQ(s->spdQueryResult->TextMatrix(rowOf("S9"), 12), "挂失");
    EXPECT_EQ(s->spdQueryResult->TextMatrix(rowOf("S1"), 2), "A121");
    EXPECT_EQ(s->spdQueryResult->TextMatrix(rowOf("S7"), 12), "停借");
    // A cancelled reader is ticked; a missing reader type shows empty.
    EXPECT_TRUE(s->spdQueryResult->CellChecked(rowOf("S7"), 1));
    EXPECT_FALSE(s->spdQueryResult->CellChecked(rowOf("S1"), 1));
    // S6's type TX has no name in reader_type, so its type cell is empty while its other fields
    // still show.
    EXPECT_EQ(s->spdQueryResult->TextMatrix(rowOf("S6"), 8), "");
    EXPECT_EQ(s->spdQueryResult->TextMatrix(rowOf("S6"), 4), "缺类型");
    // mid(2) skips column 0 and the tick column, leaving barcode through card state.
    EXPECT_EQ(s->spdQueryResult->RowTexts(rowOf("S1")).mid(2),
              QStringList({"A121", "S1", "ZHANG SAN", "110A", "文学院中文系", "学生", "本科", "2024级",
                           "2023-02-0509:00:00", "w1", "有效"}));
}

TEST_F(RedrFind, RangesAndTheirMessages) {
    frmRedrSearch* s = openSearch();
    // Mode 1 is the barcode range and mode 2 the cert-id range; either enables the query button
    // and the range boxes.
    s->optSel[1]->click();
    EXPECT_TRUE(s->cmdQuery->isEnabled());
    EXPECT_TRUE(s->txtFrom->isEnabled());
    struct Case {
        int mode;
        const char* from;
        const char* to;
        const char* message;
    };
    // Each case is refused before any query, with an error box: an empty bound, a bound that is
    // only blanks, and bounds of different lengths (5 against 4).
    const Case refused[] = {
        {1, "", "A0200", "条码号或者证件号区间不许为空!"},
        {2, "S1", "  ", "条码号或者证件号区间不许为空!"},
        {1, "A0100", "A100", "条码号或者证件号起止长度不一致!"},
    };
    for (const Case& c : refused) {
        s->optSel[c.mode]->click();
        s->txtFrom->setText(c.from);
        s->txtTo->setText(c.to);
        g_strSql = "untouched";
        boxes->clear();
        EXPECT_EQ(s->cmdQuery_Click(), -1);
        EXPECT_EQ(boxes->texts(), QStringList({QString::fromUtf8(c.message)}));
        EXPECT_EQ(boxes->boxes().first().kind, MsgKind::Error);
    }
    s->optSel[1]->click();
    s->txtFrom->setText("A0100");
    s->txtTo->setText("A0200");
    ASSERT_EQ(s->cmdQuery_Click(), 0);
    // The range also fixes the barcode length to that of its bounds, so A0100-A0200 finds only
    // A0150 (S11); the 4-character A120 and A125 fall outside.
    EXPECT_TRUE(g_strSql.contains(" AND length(READER_CERT.redr_cert_id) = 5"));
    EXPECT_EQ(resultIds(*s), QStringList({"S11"}));
    s->optSel[2]->click();
    s->txtFrom->setText("S1");
    s->txtTo->setText("S5");
    ASSERT_EQ(s->cmdQuery_Click(), 0);
    // Fixing the length to 2 keeps S10 and S11 out even though they sort between "S1" and "S5"; S3
    // has no card.
    EXPECT_EQ(resultIds(*s), QStringList({"S1", "S2", "S4", "S5"}));
    // The range combines with a filled row.
    s->SetRowValue(3, "张");
    ASSERT_EQ(s->cmdQuery_Click(), 0);
    EXPECT_EQ(resultIds(*s), QStringList({"S2"}));
    // Lower case bounds are upper-cased when the box is left.
    s->txtFrom->setText(" s1 ");
    // Leaving the box trims and upper-cases the bound.
    s->txtFrom_LostFocus();
    EXPECT_EQ(s->txtFrom->text(), "S1");
}

TEST_F(RedrFind, DateRanges) {
    frmRedrSearch* s = openSearch();
    // Mode 4 compares redr_reg_day and swaps the text bounds for the date boxes.
    s->optSel[4]->click();
    EXPECT_TRUE(s->txtFromDate->isVisibleTo(s));
    EXPECT_FALSE(s->txtFrom->isVisibleTo(s));
    s->txtFromDate->setText("2023-01-05");
    s->txtToDate->setText("2023-12-31");
    ASSERT_EQ(s->cmdQuery_Click(), 0);
    EXPECT_TRUE(g_strSql.contains(" AND reader.redr_reg_day>='2023-01-05' AND reader.redr_reg_day<='2023-12-31'"));
    // S1 registered on 2023-01-05 and S2 on 2023-12-31, exactly the bounds, so both are found.
    EXPECT_EQ(resultIds(*s), QStringList({"S1", "S2"}));  // both ends included
    // Other date forms are rewritten; anything else is refused.
    s->optSel[3]->click();
    s->txtFromDate->setText("2025/3/1");
    s->txtToDate->setText("2025年4月1日");
    ASSERT_EQ(s->cmdQuery_Click(), 0);
    // Other written forms are rewritten to yyyy-mm-dd in the boxes before the query runs.
    EXPECT_EQ(s->txtFromDate->text(), "2025-03-01");
    EXPECT_EQ(s->txtToDate->text(), "2025-04-01");
    EXPECT_EQ(resultIds(*s), QStringList({"S7", "S8"}));
    // Empty, impossible, unreadable, partial or day-first dates each stop the query with the same
    // message.
    for (const char* bad : {"", "2025-02-30", "2025-13-01", "abc", "2025-1", "01/05/2023"}) {
        s->txtFromDate->setText(bad);
        s->txtToDate->setText("2025-04-01");
        boxes->clear();
        EXPECT_EQ(s->cmdQuery_Click(), -1) << bad;
        EXPECT_EQ(boxes->texts(), QStringList({"时间输入错误!"})) << bad;
    }
    // Typing goes through the date mask in the date modes.
    s->txtFromDate->clear();
    // Each character goes in as a separate key press; the date mask drops "x" and "a" and keeps
    // the rest.
    for (QChar ch : QStringLiteral("2x0a25-01-07")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(s->txtFromDate, &press);
    }
    EXPECT_EQ(s->txtFromDate->text(), "2025-01-07");
    EXPECT_FALSE(s->txtFromDate->text().contains('a'));
}

TEST_F(RedrFind, DateBoxesAnswerTheDesktopKeys) {
    frmRedrSearch* s = openSearch();
    // The window must be the active one for the desktop key simulation to reach its boxes.
    ASSERT_TRUE(ActivateForKeys(s));
    for (int kind : {3, 4}) {
        s->optSel[kind]->click();
        // Each entry gives a box, its starting text, the keys to type and the text expected; an
        // empty list back means every entry behaved as expected.
        EXPECT_EQ(DesktopKeyFaults({
                      {s->txtFromDate, "2023-01-05", "1-", ""},
                      {s->txtFromDate, "2023-01-0", "0x", "5"},
                      {s->txtToDate, "2023-1", "3/", "2"},
                      {s->txtToDate, "", "0a", "2"},
                  }),
                  QStringList())
            << kind;
    }
}

TEST_F(RedrFind, PastedDatesMeetTheDateMaskOrGoInAsTyped) {
    frmRedrSearch* s = openSearch();
    ASSERT_TRUE(ActivateForKeys(s));
    for (int kind : {3, 4}) {
        s->optSel[kind]->click();
        EXPECT_EQ(DesktopPasteFaults({
                      // Refused whole: what the date mask would not let through.
                      {s->txtFromDate, "", "abc", ""},
                      {s->txtFromDate, "", "01/05/2025", ""},
                      {s->txtFromDate, "2025-", "13-01", "2025-"},
                      {s->txtToDate, "", "2025-1-5x", ""},
                      {s->txtToDate, "2025-04-01", "1", "2025-04-01"},
                      // A date the query reads goes in as the keys type it.
                      {s->txtFromDate, "", "2025/3/1", "2025-03-01"},
                      {s->txtToDate, "", " 2025年4月1日 ", "2025-04-01"},
                      {s->txtToDate, "", "20250401", "2025-04-01"},
                      {s->txtFromDate, "2025-0", "3-01", "2025-03-01"},
                      // The mask passes it; the query tells it is no date.
                      {s->txtFromDate, "", "2025-02-30", "2025-02-30"},
                  }),
                  QStringList())
            << kind;
    }
    boxes->clear();
    s->txtFromDate->setFocus();
    s->txtFromDate->clear();
    // A date form the mask refuses is rejected whole: the box stays empty and one message names
    // the box and the accepted form.
    ASSERT_EQ(PasteIntoBox(s->txtFromDate, "1.5.2025", PasteWay::CtrlV), "");
    EXPECT_EQ(boxes->texts(), QStringList{"粘贴的“1.5.2025”不能放入“起始日期”：只能输入“yyyy-mm-dd”形式的日期。"});
    // Pasted dates are looked up as typed ones.
    s->optSel[3]->click();
    s->txtFromDate->setFocus();
    // Ctrl+V and Shift+Insert are both pasted, and each date is rewritten as if typed.
    ASSERT_EQ(PasteIntoBox(s->txtFromDate, "2025/3/1", PasteWay::CtrlV), "");
    s->txtToDate->setFocus();
    ASSERT_EQ(PasteIntoBox(s->txtToDate, "2025年4月1日", PasteWay::ShiftInsert), "");
    boxes->clear();
    // The pasted bounds run the query with no message and find the same S7 and S8 as the typed
    // ones.
    ASSERT_EQ(s->cmdQuery_Click(), 0);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(resultIds(*s), QStringList({"S7", "S8"}));
}

TEST_F(RedrFind, InputCleanUp) {
    frmRedrSearch* s = openSearch();
    s->SetRowValue(1, "   ");
    // A row holding only blanks is emptied, and with no condition left, the query button stays
    // disabled.
    s->subCheckRows();
    EXPECT_EQ(s->RowValue(1), "");  // a leading blank row is emptied
    EXPECT_FALSE(s->cmdQuery->isEnabled());
    s->SetRowValue(3, " zhang ");
    s->SetRowValue(6, " ab ");
    s->SetRowValue(8, " xy ");
    EXPECT_TRUE(s->cmdQuery->isEnabled());
    // Leaving the grid trims and upper-cases rows 3 and 6; row 8 is not among the rows it cleans.
    s->spdRedrQuery_LostFocus();
    EXPECT_EQ(s->RowValue(3), "ZHANG");
    EXPECT_EQ(s->RowValue(6), "AB");
    EXPECT_EQ(s->RowValue(8), " xy ");  // not among the cleaned rows
    s->SetRowValue(3, " zhang san ");
    s->SetRowValue(6, "");
    s->SetRowValue(8, "");
    // Enter cleans the rows the same way before running the query, so " zhang san " finds S1.
    s->spdRedrQuery_Enter();
    EXPECT_EQ(s->RowValue(3), "ZHANG SAN");
    EXPECT_EQ(resultIds(*s), QStringList({"S1"}));
    // A mode other than combination enables the query button on its own.
    s->SetRowValue(3, "");
    EXPECT_FALSE(s->cmdQuery->isEnabled());
    // Date mode 3 needs no condition row to enable the query button; mode 5 disables it and shows
    // the fraSelOut frame.
    s->optSel[3]->click();
    EXPECT_TRUE(s->cmdQuery->isEnabled());
    s->optSel[5]->click();
    EXPECT_FALSE(s->cmdQuery->isEnabled());
    EXPECT_TRUE(s->fraSelOut->isVisibleTo(s));
    s->optSel[0]->click();
    EXPECT_FALSE(s->fraSelOut->isVisibleTo(s));
}

TEST_F(RedrFind, EnterInTheGridRunsTheQuery) {
    frmRedrSearch* s = openSearch();
    s->show();
    // Each condition row has its own line edit, named txtCond_ followed by the row number.
    auto* row3 = s->findChild<QLineEdit*>("txtCond_3");
    ASSERT_NE(row3, nullptr);
    row3->setText("zhang");
    pressEnter(row3);
    EXPECT_EQ(s->RowValue(3), "ZHANG");
    EXPECT_EQ(resultIds(*s), QStringList({"S1"}));
    s->hide();
}

TEST_F(RedrFind, SelectionOkAndCancel) {
    frmRedrSearch* s = openSearch(0, "A12");
    ASSERT_EQ(resultIds(*s), QStringList({"S1", "S2"}));
    EXPECT_FALSE(s->cmdOK->isEnabled());
    // The selection is toggled in the model and then the click handler is called, as a mouse click
    // would do both; grid row r is model row r-1.
    auto click = [&](int row) {
        const QModelIndex i = s->spdQueryResult->model()->index(row - 1, 3);
        s->spdQueryResult->selectionModel()->select(i, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        s->spdQueryResult_Click(row);
    };
    click(1);
    EXPECT_EQ(s->SelectedRows(), QList<int>({1}));
    EXPECT_TRUE(s->cmdOK->isEnabled());
    // Only one row stays selected: picking row 2 drops row 1.
    click(2);
    EXPECT_EQ(s->SelectedRows(), QList<int>({2}));
    click(2);  // clicked again: no row
    EXPECT_TRUE(s->SelectedRows().isEmpty());
    EXPECT_FALSE(s->cmdOK->isEnabled());
    click(2);
    // OK copies the reader id, card barcode and state code of the selected row, and hides the
    // window rather than unloading it.
    s->cmdOK_Click();
    EXPECT_TRUE(s->m_blnIfSelect);
    EXPECT_EQ(s->m_strRedrID, "S2");
    EXPECT_EQ(s->m_strRedrBarcode, "A125");
    EXPECT_EQ(s->m_strCertFlag, "1");
    EXPECT_EQ(g_intRedrSearchLoaded, 1);  // hidden, still loaded
    // Exit also only hides the window, and clears the picked flag.
    s->cmdExit_Click();
    EXPECT_FALSE(s->m_blnIfSelect);
    EXPECT_EQ(g_intRedrSearchLoaded, 1);
    // The suspended card's state comes back as its code.
    s->SetRowValue(2, "Q0");
    s->cmdQuery_Click();
    click(1);
    s->cmdOK_Click();
    EXPECT_EQ(s->m_strCertFlag, "3");
    EXPECT_EQ(s->m_strRedrID, "S7");
}

TEST_F(RedrFind, OkHandsBackTheShownCardAndItsStateCode) {
    frmRedrSearch* s = openSearch();
    const struct {
        const char* card;  // typed into the card barcode row
        const char* id;
        const char* barcode;
        const char* flag;
    } cases[] = {
        {"V", "S8", "V001", "1"},
        {"L001", "S9", "L001", "2"},
        {"Q", "S7", "Q001", "3"},
        {"B\\", "S11", "B\\1", "0"},  // a backslash is an ordinary character here too
    };
    for (const auto& c : cases) {
        s->SetRowValue(2, c.card);
        ASSERT_EQ(s->cmdQuery_Click(), 0);
        ASSERT_EQ(resultIds(*s), QStringList({c.id})) << c.card;
        const QModelIndex i = s->spdQueryResult->model()->index(0, 0);
        // Only one result, so model row 0 is the one to select.
        s->spdQueryResult->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        s->spdQueryResult_Click(1);
        s->cmdOK_Click();
        EXPECT_TRUE(s->m_blnIfSelect);
        EXPECT_EQ(s->m_strRedrID, c.id);
        EXPECT_EQ(s->m_strRedrBarcode, c.barcode);
        EXPECT_EQ(s->m_strCertFlag, c.flag) << c.card;
    }
}

// ---------------------------------------------------------------- query button of the reader window

TEST_F(RedrFind, ThePickIsShownOnTheLoansTab) {
    auto w = openWindow();
    SeekRedrByBarcode("A12", w.get(), "");
    ASSERT_EQ(listed(*w), QStringList({"S1", "S2"}));
    w->txtQuery->clear();
    bool seen = false;
    // The toolbar button opens the search window and returns only once it is closed, so a
    // zero-delay timer is what drives the dialog from inside that wait.
    QTimer::singleShot(0, [&] {
        auto* s = qobject_cast<frmRedrSearch*>(LoadedWindow("frmRedrSearch"));
        ASSERT_NE(s, nullptr);
        seen = true;
        EXPECT_TRUE(s->isVisible());
        // The query box was emptied first, so the search window opens with every condition row
        // empty.
        EXPECT_EQ(s->RowValue(2), "");  // an empty box: empty conditions
        // 丙 is S8's name; its shown card is V001.
        s->SetRowValue(3, "丙");
        s->spdRedrQuery_Enter();
        const QModelIndex i = s->spdQueryResult->model()->index(0, 1);
        s->spdQueryResult->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        s->spdQueryResult_Click(1);
        s->cmdOK_Click();
    });
    w->tbStandard_ButtonClick(w->tbStandard->Command("Search"));
    // seen proves the timer ran while the dialog was open, not after the button returned.
    ASSERT_TRUE(seen);
    EXPECT_EQ(g_strRedrCertId, "S8");
    EXPECT_EQ(g_strRedrBarcode, "V001");
    // The picked reader replaces the two-reader list and is shown with no search count.
    EXPECT_EQ(listed(*w), QStringList({"S8"}));
    EXPECT_EQ(w->vsRedr->TextMatrix(3, 2), "S8");
    EXPECT_EQ(w->lRedrSearch, 0);
    EXPECT_EQ(w->SelectedKey(), "LendInfo");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The session is left outside any transaction.
    EXPECT_EQ(sessionState(), "idle");
}

TEST_F(RedrFind, CancelAndTheCloseBoxLeaveTheWindowAsItWas) {
    auto w = openWindow();
    SeekRedrByBarcode("A125", w.get(), "");
    // Exit hides the window and keeps it loaded (flag 1); the close box unloads it (flag 0).
    // Either way the reader window keeps S2.
    for (bool closeBox : {false, true}) {
        QTimer::singleShot(0, [&] {
            auto* s = qobject_cast<frmRedrSearch*>(LoadedWindow("frmRedrSearch"));
            ASSERT_NE(s, nullptr);
            s->spdRedrQuery_Enter();
            if (closeBox) s->close();
            else s->cmdExit_Click();
        });
        w->txtQuery->clear();
        // This call returns only after the timer callback has ended the dialog.
        w->cmdRedrQuery_Click();
        EXPECT_EQ(listed(*w), QStringList({"S2"}));
        EXPECT_EQ(g_strRedrCertId, "S2");
        EXPECT_EQ(g_intRedrSearchLoaded, closeBox ? 0 : 1);
    }
    // The window unloaded by the close box is destroyed only when deferred deletes run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LoadedWindow("frmRedrSearch"), nullptr);
    EXPECT_EQ(sessionState(), "idle");
}

TEST_F(RedrFind, ReopenedForTheSameTextTheDialogIsKept) {
    auto w = openWindow();
    w->txtQuery->setText("A12");
    // Enter with "A12" lists two readers and leaves that text in the box for the query button.
    w->txtQuery_Enter();
    // QPointer turns null when the dialog is destroyed, which tells whether it was kept or
    // replaced.
    QPointer<frmRedrSearch> first;
    QTimer::singleShot(0, [&] {
        first = qobject_cast<frmRedrSearch*>(LoadedWindow("frmRedrSearch"));
        ASSERT_TRUE(first);
        // The box text was put in the barcode row and searched at once.
        EXPECT_EQ(resultIds(*first), QStringList({"S1", "S2"}));  // pre-filled and run
        first->SetRowValue(3, "张");
        first->cmdQuery_Click();
        first->cmdExit_Click();
    });
    w->cmdRedrQuery_Click();
    ASSERT_TRUE(first);
    // The same text: the same dialog with its conditions and results.
    QTimer::singleShot(0, [&] {
        auto* s = qobject_cast<frmRedrSearch*>(LoadedWindow("frmRedrSearch"));
        EXPECT_EQ(s, first.data());
        EXPECT_EQ(s->RowValue(3), "张");
        EXPECT_EQ(resultIds(*s), QStringList({"S2"}));
        s->cmdExit_Click();
    });
    // The box still holds "A12", so the hidden dialog is shown again with its own conditions and
    // results.
    w->cmdRedrQuery_Click();
    // Another text: a fresh dialog.
    w->txtQuery->setText("A120");
    QTimer::singleShot(0, [&] {
        auto* s = qobject_cast<frmRedrSearch*>(LoadedWindow("frmRedrSearch"));
        EXPECT_NE(s, first.data());
        EXPECT_EQ(s->RowValue(3), "");
        EXPECT_EQ(s->RowValue(2), "A120");
        EXPECT_EQ(resultIds(*s), QStringList({"S1"}));
        s->cmdExit_Click();
    });
    w->cmdRedrQuery_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The first dialog was deleted once the new one replaced it.
    EXPECT_TRUE(first.isNull());
}

TEST_F(RedrFind, Screenshots) {
    QTemporaryDir tmp;
    // The images go to the directory named by the environment variable when it is set, otherwise
    // to a temporary directory removed when tmp goes out of scope.
    const QString dir = qEnvironmentVariableIsSet("QUORIN_SCREENSHOT_DIR") ? qEnvironmentVariable("QUORIN_SCREENSHOT_DIR")
                                                                            : tmp.path();
    auto w = openWindow();
    // The form's size is given in twips and converted to pixels.
    w->resize(TwipsToPixels(14760), TwipsToPixels(10680));
    w->show();
    w->txtQuery->setText("a12");
    w->txtQuery_Enter();
    // Pending events are run so the list and layout are painted before the grab.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().toImage().save(dir + "/reader-query-box.png"));
    frmRedrSearch* s = openSearch(0, "A12");
    s->show();
    // Entry 0 of the type row is chosen so the picture shows a filled pick-list row.
    s->ChooseRowEntry(5, 0);
    QApplication::processEvents();
    EXPECT_TRUE(s->grab().toImage().save(dir + "/reader-search.png"));
    s->hide();
    w->close();
}

// ---------------------------------------------------------------- barcode read rule settings

class BarRule : public RedrFind {
protected:
    void SetUp() override {
        RedrFind::SetUp();
        // A temporary program folder, so the rule file and configuration are written in a place of
        // its own.
        home = std::make_unique<TempProgramFolder>();
        // The program folder's paths (the configuration directory); the
        // session stays connected.
        LIB_ReadIniFile();
        // The stored setting and the rule file are removed and the globals reset, so each test
        // starts with no rule.
        DeleteSetting(kCircFamilyApp, QStringLiteral("BarReadRule"));
        QFile::remove(ruleFile());
        ResetBarReadRule();
    }
    void TearDown() override {
        DeleteSetting(kCircFamilyApp, QStringLiteral("BarReadRule"));
        home.reset();
        // The globals are reset after the folder is gone, so later RedrFind tests read scans with
        // no rule in force.
        ResetBarReadRule();
        RedrFind::TearDown();
    }
    // The rule file lives under the program folder's CFG/LT directory.
    QString ruleFile() const { return home->path() + QStringLiteral("/CFG/LT/BarReadRule.ini"); }
    static QStringList rows(const frmBarReadRule& d) {
        QStringList out;
        for (int i = 0; i < d.lstContent->count(); ++i) out << d.lstContent->item(i)->text();
        return out;
    }
    // The start and length are typed into their boxes, then New checks them and adds the row.
    static void add(frmBarReadRule& d, const QString& start, const QString& length) {
        d.txtStart->setText(start);
        d.txtLength->setText(length);
        d.cmdNew_Click();
    }
    std::unique_ptr<TempProgramFolder> home;
};

TEST_F(BarRule, FirstUseSaveAndTheQueryBoxFollowsAtOnce) {
    LoadBarReadRule();
    auto* d = qobject_cast<frmBarReadRule*>(LoadRegisteredWindow("frmBarReadRule", nullptr));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "读者条码读取规则");
    // On first use the second type (separators) is chosen, the rule is off and the list is empty.
    EXPECT_TRUE(d->optType[1]->isChecked());  // separators
    EXPECT_FALSE(d->chkBarReadRule->isChecked());
    EXPECT_EQ(d->lstContent->count(), 0);
    add(*d, " 1 ", "4");
    add(*d, "9", " 6 ");
    // Each row is a two-digit number, eight spaces, the start, thirteen spaces and the length; " 1
    // " and " 6 " were trimmed.
    EXPECT_EQ(rows(*d), QStringList({"01" + QString(8, ' ') + "1" + QString(13, ' ') + "4",
                                     "02" + QString(8, ' ') + "9" + QString(13, ' ') + "6"}));
    d->optType[0]->setChecked(true);
    d->chkBarReadRule->setChecked(true);
    ASSERT_EQ(d->cmdOK_Click(), 0);
    QFile f(ruleFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One "start,length" line per row, each ending in CRLF, in list order.
    EXPECT_EQ(f.readAll(), QByteArray("1,4\r\n9,6\r\n"));
    EXPECT_EQ(GetSetting(kCircFamilyApp, "BarReadRule", "Type", ""), "True");
    EXPECT_EQ(GetSetting(kCircFamilyApp, "BarReadRule", "Used", ""), "1");
    // Saving puts the new rule in force at once, without reloading it from the file.
    EXPECT_EQ(g_intBarReadRuleUsed, 1);
    EXPECT_TRUE(g_blnBarReadRuleType);
    ASSERT_EQ(g_udtBarReadPair.size(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // OK unloads the dialog, and the deferred delete destroys it.
    EXPECT_EQ(LoadedWindow("frmBarReadRule"), nullptr);  // closed
    // The reader window reads the next scan by the new rule: characters
    // 1-4 and 9-14.
    auto w = openWindow();
    // Characters 1-4 give "A125" and characters 9-14 give "V00199"; joined, "A125V00199" is no
    // barcode.
    w->txtQuery->setText("A125xxxxV00199");
    w->txtQuery_Enter();
    EXPECT_EQ(w->txtQuery->text(), "A125V00199");
    EXPECT_EQ(boxes->texts(), QStringList({"读者条码不存在！"}));
    // Characters 9-14 lie past the end of "A120xxxx" and give nothing, so only "A120" is looked
    // up, finding S1.
    w->txtQuery->setText("A120xxxx");
    w->txtQuery_Enter();
    EXPECT_EQ(w->txtQuery->text(), "A120");
    EXPECT_EQ(listed(*w), QStringList({"S1"}));
    // Opened again, the dialog shows the rule in use.
    auto* again = qobject_cast<frmBarReadRule*>(LoadRegisteredWindow("frmBarReadRule", nullptr));
    EXPECT_TRUE(again->optType[0]->isChecked());
    EXPECT_TRUE(again->chkBarReadRule->isChecked());
    EXPECT_EQ(rows(*again).size(), 2);
    again->cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(BarRule, DeleteRenumbersAndBadPiecesAreRefused) {
    frmBarReadRule d;
    d.Form_Load();
    add(d, "1", "4");
    add(d, "5", "2");
    add(d, "9", "6");
    d.lstContent->setCurrentRow(0);
    // Deleting the first row renumbers the rest from 01.
    d.cmdDelete_Click();
    EXPECT_EQ(rows(d), QStringList({"01" + QString(8, ' ') + "5" + QString(13, ' ') + "2",
                                    "02" + QString(8, ' ') + "9" + QString(13, ' ') + "6"}));
    d.lstContent->clearSelection();
    // With no row current, Delete does nothing.
    d.lstContent->setCurrentRow(-1);
    d.cmdDelete_Click();  // no row: nothing
    EXPECT_EQ(d.lstContent->count(), 2);
    // Letters, zero, a negative number, a fraction, 40000 and an inner blank are each refused with
    // one error box, first as a start and then as a length, and no row is added.
    for (const char* bad : {"abc", "0", "-1", "1.5", "40000", "1 2"}) {
        boxes->clear();
        add(d, bad, "3");
        EXPECT_EQ(boxes->count(), 1) << bad;
        EXPECT_EQ(boxes->boxes().first().kind, MsgKind::Error);
        add(d, "3", bad);
        EXPECT_EQ(boxes->count(), 2) << bad;
        EXPECT_EQ(d.lstContent->count(), 2) << bad;
    }
    boxes->clear();
    // An empty start is ignored silently.
    add(d, "", "3");  // an empty box: nothing, nothing said
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(d.lstContent->count(), 2);
}

TEST_F(BarRule, ASaveThatCannotWriteTheFileChangesNothing) {
    {
        QFile f(ruleFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2,3\r\n");
    }
    SaveSetting(kCircFamilyApp, "BarReadRule", "Type", "True");
    SaveSetting(kCircFamilyApp, "BarReadRule", "Used", "0");
    // The file and settings written above are loaded, so the rule in force has one pair starting
    // at 2.
    LoadBarReadRule();
    ASSERT_EQ(g_udtBarReadPair.size(), 1);
    frmBarReadRule d;
    d.Form_Load();
    add(d, "1", "4");
    d.chkBarReadRule->setChecked(true);
    d.optType[1]->setChecked(true);
    // The rule file's folder is gone.
    QFile::remove(ruleFile());
    // Removing the CFG/LT directory makes the rule file impossible to write.
    ASSERT_TRUE(QDir(home->path() + "/CFG/LT").removeRecursively());
    // The save stops with -1 and one message, before the settings or the globals change.
    EXPECT_EQ(d.cmdOK_Click(), -1);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_TRUE(boxes->lastText().startsWith("读取规则文件无法保存"));
    EXPECT_EQ(GetSetting(kCircFamilyApp, "BarReadRule", "Type", ""), "True");
    EXPECT_EQ(GetSetting(kCircFamilyApp, "BarReadRule", "Used", ""), "0");
    EXPECT_EQ(g_intBarReadRuleUsed, 0);
    EXPECT_TRUE(g_blnBarReadRuleType);
    ASSERT_EQ(g_udtBarReadPair.size(), 1);
    EXPECT_EQ(g_udtBarReadPair.first().start, "2");
    // The failed save leaves no rule file behind.
    EXPECT_FALSE(QFile::exists(ruleFile()));
}

TEST_F(BarRule, Screenshot) {
    QTemporaryDir tmp;
    const QString dir = qEnvironmentVariableIsSet("QUORIN_SCREENSHOT_DIR") ? qEnvironmentVariable("QUORIN_SCREENSHOT_DIR")
                                                                            : tmp.path();
    frmBarReadRule d;
    d.Form_Load();
    add(d, "1", "4");
    add(d, "9", "6");
    // Type 0 and the rule switched on, as a worker would set them, so the picture shows a filled
    // dialog.
    d.optType[0]->setChecked(true);
    d.chkBarReadRule->setChecked(true);
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().toImage().save(dir + "/bar-read-rule.png"));
    d.hide();
}
