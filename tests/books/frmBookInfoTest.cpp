// The book window driven headless on a real database: opening, the quick
// search per path, the search dialog, the tab grids with their captions,
// column menu and marks, printing a tab, the loan-history date filter, and
// closing (also during a long listing) and opening again.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "BookPrintLink.h"
#include "PrintTable.h"
#include "BookWindowSuite.h"
#include "BooksWindows.h"
#include "CommandRegistry.h"
#include "EditGridHook.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basBookInfo.h"
#include "basCaption.h"
#include "basLTMore.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "frmBookInfo.h"
#include "previewcapture.h"
#include "frmMarcNoSeek.h"
#include "settings.h"
#include "testsupport.h"

namespace {

// Paths of the shipped configuration: 题名 02, 责任者 03, ISBN 05, 出版者 09,
// 索书号 91, 财产号 92, 条码号 93.
enum Path { kTitle = 0, kAuthor = 1, kIsbn = 2, kPublisher = 3, kCallNo = 4, kPropNo = 5, kBarcode = 6 };


// Fixture for the book window's tests: the suite-wide rows are inserted once, each test starts
// without a remembered quick-search path, and two helpers read grid captions and run a quick
// search the way the worker does.
class BookInfoTest : public BookWindowSuite {
public:
    // Runs once for the whole suite, after the base suite's own setup, so every test sees the same
    // four bibliographic records, their index entries by group code, five call numbers (record 4
    // has two, one with a backslash) and three copies (two of record 1, one of record 4). The ISBN
    // group holds the 13-digit form for record 1 and a 10-digit form for record 4, which lets one
    // ISBN search find both.
    static void SetUpTestSuite() {
        BookWindowSuite::SetUpTestSuite();
        // Three titles by one author, one more by another; copies of two.
        ExecSql(dbConnInfo(), QStringLiteral(
            "insert into marc (marc_rec_no, marc_type, doc_type_code, lang_code, country_code, marc_use_flag, m_title, "
            "m_author, m_publisher, m_isbn, m_call_no) values "
            " ('0000000001', 'C', '11', 'CHI', 'CN', '3', '三体', '刘某', '重庆出版社', '978-7-5366-9293-0', 'I247.5/1'),"
            " ('0000000002', 'C', '11', 'CHI', 'CN', '3', '三体Ⅱ', '刘某', '重庆出版社', '9787536692930', 'I247.5/2'),"
            " ('0000000003', 'C', '11', 'CHI', 'CN', '3', '三体Ⅲ', '刘某', '重庆出版社', '', 'I247.5/3'),"
            " ('0000000004', 'C', '11', 'CHI', 'CN', '3', '围城', '钱某', '人民文学出版社', '', 'I246.5/9');"
            "insert into marc_idx (marc_rec_no, marc_idx_grp, marc_idx_cont) values "
            " ('0000000001', '03', '刘某'), ('0000000002', '03', '刘某'), ('0000000003', '03', '刘某'),"
            " ('0000000004', '03', '钱某'), ('0000000001', '02', '三体'), ('0000000002', '02', '三体Ⅱ'),"
            " ('0000000001', '05', '9787536692930'), ('0000000004', '05', '7536692931');"
            "insert into call_no_lst (call_no, marc_rec_no) values "
            " ('I247.5/1', '0000000001'), ('I247.5/2', '0000000002'), ('I247.5/3', '0000000003'),"
            " ('I246.5/9', '0000000004'), ('TP\\3/1', '0000000004');"
            "insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no) values "
            " ('A0001', 'T0001', '0000000001', 'I247.5/1'), ('A0002', 'T0002', '0000000001', 'I247.5/1'),"
            " ('B0001', 'T0101', '0000000004', 'I246.5/9');"));
    }

protected:
    void SetUp() override {
        BookWindowSuite::SetUp();
        // Removing the stored path index makes Open fall back to index 0 in every test, whatever
        // an earlier test saved when it closed the window.
        OpenUserSettings(kProgramTitle)->remove(QStringLiteral("Settings/QuickList"));
    }
    // Starts at column 1 because column 0 of the caption row holds the row count, not a caption;
    // the result lines up with the lists from BookTabColumns and BookCopyColumns.
    static QStringList Captions(PlatformGrid* g) {
        QStringList c;
        for (int i = 1; i < g->Cols(); ++i) c << g->TextMatrix(0, i);
        return c;
    }
    // Chooses the path by its combo index, sets the box text, then calls the same handler Enter
    // calls, so the text is prepared and searched exactly as typed input would be.
    static void Search(frmBookInfo* w, int path, const QString& text) {
        w->cboQuickSearch->setCurrentIndex(path);
        w->SetQuickSearchText(text);
        w->subSearchOnEnter();
    }

};

// On first opening the hit grid has its caption row only, 12 columns with column 11 hidden; later
// tests read the record number from that hidden column.
TEST_F(BookInfoTest, FirstOpeningShowsAnEmptyWindowOnTheFirstTab) {
    frmBookInfo* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "书刊信息");
    EXPECT_EQ(w->vsBookInfo->Rows(), 1);
    EXPECT_EQ(w->vsBookInfo->Cols(), 12);
    EXPECT_EQ(w->vsBookInfo->TextMatrix(0, 1), "题名");
    EXPECT_EQ(w->vsBookInfo->TextMatrix(0, 10), "记录状态");
    EXPECT_TRUE(w->vsBookInfo->ColHidden(11));
    EXPECT_EQ(w->vsBook->TextMatrix(1, 1), "题    名：");
    EXPECT_EQ(w->vsBook->TextMatrix(5, 7), "记录状态：");
    EXPECT_EQ(w->vsBook->TextMatrix(1, 2), "");
    // One tab per key in EveryTabHasItsCaptionRow, so 17.
    EXPECT_EQ(w->tbsBookInfo->count(), 17);
    EXPECT_EQ(w->SelectedTabKey(), "BaseInfo");
    EXPECT_EQ(w->tbsBookInfo->tabText(w->tbsBookInfo->currentIndex()), "基本信息");
    EXPECT_EQ(Captions(w->vsInfo), BookTabColumns("BaseInfo"));
    EXPECT_EQ(w->vsInfo->Rows(), 1);
    EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), "");
    // Seven paths listed; the default remembered index 9 lies past them.
    EXPECT_EQ(w->cboQuickSearch->count(), 7);
    // Index 0 here comes from the fallback, since SetUp removed the stored value.
    EXPECT_EQ(w->cboQuickSearch->currentIndex(), 0);
    EXPECT_EQ(w->dtpTo->date(), QDate(2024, 3, 15));
    // The From date is one year before the server clock plus one day, so the default loan range
    // covers exactly one year ending on the clock's day.
    EXPECT_EQ(w->dtpFrom->date(), QDate(2023, 3, 16));
    EXPECT_EQ(w->cboLend->currentText(), "借阅时间范围");
    EXPECT_FALSE(w->ChkOnlyShown());
    EXPECT_EQ(w->QuickSearchText(), "");
    // boxes records every message box the window raises; opening must raise none.
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(BookInfoTest, PathIndexIsRememberedAcrossRuns) {
    struct Case {
        const char* stored;
        int selected;
    };
    // A stored index is taken only when it lies in 0..6; "-3" and anything from 7 up, the number
    // of paths, falls back to 0.
    const Case cases[] = {{"5", 5}, {"-3", 0}, {"6", 6}, {"7", 0}, {"12", 0}};
    for (const Case& c : cases) {
        SaveSetting(kProgramTitle, "Settings", "QuickList", QString::fromLatin1(c.stored));
        frmBookInfo* w = Open();
        EXPECT_EQ(w->cboQuickSearch->currentIndex(), c.selected) << c.stored;
        w->close();
    }
    // Closing writes the current combo index back as text, and the next Open reads it again.
    frmBookInfo* w = Open();
    w->cboQuickSearch->setCurrentIndex(4);
    w->close();
    EXPECT_EQ(GetSetting(kProgramTitle, "Settings", "QuickList"), "4");
    w = Open();
    EXPECT_EQ(w->cboQuickSearch->currentIndex(), 4);
}

// BookSearchValue prepares the typed text and BookQuickSearchSql builds the query for the path
// code. The cases show the rules: blanks trimmed at both ends, inner runs of blanks cut to one,
// letters upper-cased, a single quote doubled, % and _ left as wildcards, a backslash doubled in
// the literal. A 10-digit ISBN adds a second pattern of 978 plus its first nine digits (7536692931
// gives 978753669293); non-digit text such as abc gets one pattern only.
TEST_F(BookInfoTest, QuickSearchSqlPerPath) {
    ASSERT_NE(Open(), nullptr);  // reloads the paths
    struct Case {
        const char* code;
        const char* typed;
        const char* sql;
    };
    const Case cases[] = {
        {"91", " i247 .5 ", "SELECT distinct marc_rec_no FROM call_no_lst WHERE call_no LIKE 'I247 .5%'"},
        {"92", "a0001", "SELECT distinct marc_rec_no FROM indi_acct WHERE prop_no LIKE 'A0001%'"},
        {"93", " t00 ", "SELECT distinct marc_rec_no FROM indi_acct WHERE bar_code LIKE 'T00%'"},
        {"03", "  liu   mou ", "SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = '03' AND  marc_idx_cont LIKE 'LIU MOU%'"},
        // The title group drops its stopwords.
        {"02", "the three-body", "SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = '02' AND  marc_idx_cont LIKE 'THREE-BODY%'"},
        {"05", "7536692931", "SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = '05' AND  ( marc_idx_cont LIKE '7536692931%' OR marc_idx_cont LIKE '978753669293%')"},
        {"05", "abc", "SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = '05' AND  marc_idx_cont LIKE 'ABC%'"},
        {"03", "o'neil", "SELECT distinct marc_rec_no FROM marc_idx WHERE marc_idx_grp = '03' AND  marc_idx_cont LIKE 'O''NEIL%'"},
        // A backslash is an ordinary character of the pattern.
        {"91", "tp\\3", "SELECT distinct marc_rec_no FROM call_no_lst WHERE call_no LIKE 'TP\\\\3%'"},
        {"91", "a%b_", "SELECT distinct marc_rec_no FROM call_no_lst WHERE call_no LIKE 'A%B_%'"},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        // The typed text is passed through the path's preparation first, so each case checks both
        // steps together.
        EXPECT_EQ(BookQuickSearchSql(code, BookSearchValue(code, QString::fromUtf8(c.typed))), QString::fromUtf8(c.sql))
            << c.typed;
    }
    // 31 Chinese characters are cut to 30 (60 display columns); 60 letters pass.
    const QString chinese = QString(31, QChar(0x4E2D));
    EXPECT_EQ(BookSearchValue("03", chinese), QString(30, QChar(0x4E2D)));
    // Letters count one column each, so all 60 fit and are only upper-cased.
    EXPECT_EQ(BookSearchValue("03", QString(60, 'a')), QString(60, 'A'));
}

// A registered loader replaces the tab's own query; it counts its runs, records the record it ran
// for and adds two rows.
TEST_F(BookInfoTest, QuickSearchListsHitsAndShowsTheFirst) {
    frmBookInfo* w = Open();
    int loads = 0;
    QString loadedFor;
    frmBookInfo::RegisterBookTabLoader("CallNoInfo", [&](frmBookInfo* b) {
        ++loads;
        loadedFor = b->m_strMarcNo;
        b->vsInfo->AddRow({QString(), "I247.5/1", "总馆"});
        b->vsInfo->AddRow({QString(), "I247.5/1", "分馆"});
    });
    // The author prefix matches the three records whose group 03 entry starts with it, so no
    // message box appears.
    Search(w, kAuthor, "刘");
    EXPECT_EQ(boxes->count(), 0);
    // Four rows: the caption row and three hits.
    ASSERT_EQ(w->vsBookInfo->Rows(), 4);
    QStringList numbers, nos;
    for (int r = 1; r <= 3; ++r) {
        numbers << w->vsBookInfo->TextMatrix(r, 0);
        nos << w->vsBookInfo->TextMatrix(r, 11);
    }
    // Column 0 numbers the hits from 1; the record numbers are sorted before comparing because the
    // order of hits is not asserted.
    EXPECT_EQ(numbers, QStringList({"1", "2", "3"}));
    nos.sort();
    EXPECT_EQ(nos, QStringList({"0000000001", "0000000002", "0000000003"}));
    EXPECT_EQ(w->vsBookInfo->Row(), 1);
    const QString first = w->vsBookInfo->TextMatrix(1, 11);
    EXPECT_EQ(w->m_strMarcNo, first);
    // After a quick search the window moves to the call-number tab and loads it once, for the
    // first hit.
    EXPECT_EQ(w->SelectedTabKey(), "CallNoInfo");
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(loadedFor, first);
    // The corner cell counts the loader's two rows.
    EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), "2");
    EXPECT_EQ(w->vsInfo->ColAlignment(1), Qt::AlignLeft | Qt::AlignVCenter);
    // The header: nine values of the hit, never its ISBN.
    EXPECT_EQ(w->vsBook->TextMatrix(1, 2), w->vsBookInfo->TextMatrix(1, 1));
    EXPECT_EQ(w->vsBook->TextMatrix(3, 2), "刘某");
    EXPECT_EQ(w->vsBook->TextMatrix(5, 2), "重庆出版社");
    EXPECT_EQ(w->vsBook->TextMatrix(1, 8), "CN");
    EXPECT_EQ(w->vsBook->TextMatrix(5, 8), "已编");
    // Scans every header cell for the ISBN prefix of the shared records.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 10; ++c) EXPECT_FALSE(w->vsBook->TextMatrix(r, c).contains("978")) << r << "," << c;

    // Picking the second hit replaces the header and reloads the tab.
    w->vsBookInfo->SetCurrentCell(2, 1);
    // Picking a hit reads the current row of the hit grid.
    w->subPickHit();
    EXPECT_EQ(w->m_strMarcNo, w->vsBookInfo->TextMatrix(2, 11));
    EXPECT_EQ(w->vsBook->TextMatrix(1, 2), w->vsBookInfo->TextMatrix(2, 1));
    EXPECT_EQ(loads, 2);

    // A search without hits leaves the list as it was.
    Search(w, kAuthor, "张");
    EXPECT_EQ(boxes->lastText(), "没有找到符合条件的书目记录。");
    EXPECT_EQ(w->vsBookInfo->Rows(), 4);
}

// Each holdings path searches its own table: call numbers by prefix in call_no_lst, property and
// barcode numbers in indi_acct. The property prefix matches both copies of record 1, and DISTINCT
// leaves one hit.
TEST_F(BookInfoTest, QuickSearchByHoldingsPathsAndIsbn) {
    frmBookInfo* w = Open();
    struct Case {
        Path path;
        const char* typed;
        QStringList found;
    };
    const Case cases[] = {
        {kCallNo, "i247.5/", {"0000000001", "0000000002", "0000000003"}},
        {kPropNo, "a00", {"0000000001"}},
        {kBarcode, "t01", {"0000000004"}},
        // The other ISBN form finds the 13-digit entry.
        {kIsbn, "7536692931", {"0000000001", "0000000004"}},
        // A typed backslash matches a backslash.
        {kCallNo, "tp\\3", {"0000000004"}},
    };
    for (const Case& c : cases) {
        Search(w, c.path, QString::fromUtf8(c.typed));
        QStringList nos;
        // Rows are read from 1 to skip the caption row.
        for (int r = 1; r < w->vsBookInfo->Rows(); ++r) nos << w->vsBookInfo->TextMatrix(r, 11);
        nos.sort();
        EXPECT_EQ(nos, c.found) << c.typed;
    }
    EXPECT_EQ(boxes->count(), 0);
}

// A blank barcode is ignored without a message, while an empty call number still runs and reports
// that nothing was found.
TEST_F(BookInfoTest, EmptyBoxOnBarcodeDoesNothingOnCallNumberSaysNothingFound) {
    frmBookInfo* w = Open();
    Search(w, kBarcode, "   ");
    EXPECT_EQ(boxes->count(), 0);
    Search(w, kCallNo, "");
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), "没有找到符合条件的书目记录。");
    // A barcode typed in lower case with blanks is written back prepared.
    Search(w, kBarcode, "  t0101 ");
    EXPECT_EQ(w->QuickSearchText(), "T0101");
    // T0101 is the barcode of the one copy of record 4.
    EXPECT_EQ(w->vsBookInfo->TextMatrix(1, 11), "0000000004");
}

// The box is edited through its grid hook; Return in that editor must run the search just as the
// window's Enter handler does.
TEST_F(BookInfoTest, EnterInTheBoxEditorSearches) {
    frmBookInfo* w = Open();
    w->cboQuickSearch->setCurrentIndex(kAuthor);
    w->QuickSearchHook()->StartEdit();
    QApplication::processEvents();
    QLineEdit* editor = w->QuickSearchHook()->Editor();
    ASSERT_NE(editor, nullptr);
    // insert adds committed text without key events, as an input method does.
    editor->insert("钱");  // as an input method commits it
    EXPECT_EQ(w->QuickSearchText(), "钱");
    QTest::keyClick(editor, Qt::Key_Return);
    // Two rows: the caption row and the single record whose author entry starts with the typed
    // character.
    ASSERT_EQ(w->vsBookInfo->Rows(), 2);
    EXPECT_EQ(w->vsBookInfo->TextMatrix(1, 1), "围城");
}

// The copy filter check box is shown only on the property and barcode paths, and its text names
// the current path.
TEST_F(BookInfoTest, CopyFilterCheckBoxFollowsThePath) {
    frmBookInfo* w = Open();
    w->cboQuickSearch->setCurrentIndex(kPropNo);
    EXPECT_TRUE(w->ChkOnlyShown());
    EXPECT_EQ(w->chkOnly->text(), "仅显示本财产相关流通信息");
    w->SetQuickSearchText(" a0'1 ");
    // The filter uses the box text prepared as in a search: trimmed, upper-cased, quote doubled,
    // then a prefix LIKE on the given alias's column.
    EXPECT_EQ(w->CopyFilterSql("item"), " AND item.prop_no LIKE 'A0''1%'");
    w->cboQuickSearch->setCurrentIndex(kBarcode);
    EXPECT_EQ(w->chkOnly->text(), "仅显示本条码相关流通信息");
    EXPECT_EQ(w->CopyFilterSql("item"), " AND item.bar_code LIKE 'A0''1%'");
    w->chkOnly->setChecked(false);
    // Unchecked gives no filter.
    EXPECT_EQ(w->CopyFilterSql("item"), "");
    w->chkOnly->setChecked(true);
    w->cboQuickSearch->setCurrentIndex(kTitle);
    EXPECT_FALSE(w->ChkOnlyShown());
    // Hiding the box keeps its checked state, but CopyFilterSql then returns no filter.
    EXPECT_TRUE(w->chkOnly->isChecked());
    EXPECT_EQ(w->CopyFilterSql("item"), "");

    // Clicking the check box reloads the current tab.
    int loads = 0;
    // Two loads: SelectTab loads the tab once, and the click loads it again.
    frmBookInfo::RegisterBookTabLoader("LendInfo", [&](frmBookInfo*) { ++loads; });
    w->m_strMarcNo = "0000000001";
    w->SelectTab(3);
    w->chkOnly_Click();
    EXPECT_EQ(loads, 2);
}

// BookSeekSql builds the search dialog's query from five rows of path, operator and value.
// Operator 0 is a prefix match, 1 a contains match, 2 equality; index paths get a marc_idx alias
// named by row, call numbers the alias idx91, property and barcode numbers idx92 and idx93.
TEST_F(BookInfoTest, SearchDialogSqlForTheDesignExamples) {
    ASSERT_NE(Open(), nullptr);
    QVector<BookSeekRow> rows(5);
    rows[0] = {kTitle, 0, "abc"};
    rows[1] = {kCallNo, 1, "tp3"};
    EXPECT_EQ(BookSeekSql(rows),
              " SELECT DISTINCT idx0.marc_rec_no FROM  marc_idx idx0, call_no_lst idx91 WHERE (idx0.marc_idx_grp = '02' "
              "AND  idx0.marc_idx_cont Like 'ABC%') AND  idx91.call_no Like '%TP3%' And  idx91.marc_rec_no = "
              "idx0.marc_rec_no ");
    rows = QVector<BookSeekRow>(5);
    rows[0] = {kPropNo, 2, "a01"};
    // One equality row on property numbers needs no join and no LIKE.
    EXPECT_EQ(BookSeekSql(rows), " SELECT DISTINCT idx92.marc_rec_no FROM indi_acct idx92 WHERE idx92.prop_no = 'A01' ");

    // Five index rows: five aliases chained, the select list on the last.
    rows = {{kTitle, 0, "q"}, {kAuthor, 1, "b"}, {kIsbn, 2, "7536692931"}, {kPublisher, 0, "d"}, {kIsbn, 0, "7536692931"}};
    // Equality on an ISBN keeps the one value, while the prefix row adds the 978 form; each alias
    // joins the next on marc_rec_no.
    EXPECT_EQ(BookSeekSql(rows),
              " SELECT DISTINCT idx4.marc_rec_no FROM  marc_idx idx0, marc_idx idx1, marc_idx idx2, marc_idx idx3, "
              "marc_idx idx4 WHERE (idx0.marc_idx_grp = '02' AND  idx0.marc_idx_cont Like 'Q%') AND "
              "(idx1.marc_idx_grp = '03' AND  idx1.marc_idx_cont Like '%B%') AND (idx2.marc_idx_grp = '05' AND  "
              "idx2.marc_idx_cont = '7536692931') AND (idx3.marc_idx_grp = '09' AND  idx3.marc_idx_cont Like 'D%') AND "
              "(idx4.marc_idx_grp = '05' AND  (idx4.marc_idx_cont Like '7536692931%' OR idx4.marc_idx_cont Like "
              "'978753669293%')) AND idx0.marc_rec_no = idx1.marc_rec_no AND idx1.marc_rec_no = idx2.marc_rec_no AND "
              "idx2.marc_rec_no = idx3.marc_rec_no AND idx3.marc_rec_no = idx4.marc_rec_no ");

    // Property and barcode rows only: indi_acct idx92 is the main table.
    rows = QVector<BookSeekRow>(5);
    // Rows 0, 2 and 4 stay empty; with only holdings rows, idx92 leads the FROM list and idx93
    // joins to it, whatever the row order.
    rows[1] = {kBarcode, 0, "t0"};
    // The value keeps its quote doubled and its backslash doubled in the literal.
    rows[3] = {kPropNo, 0, "o'k\\"};
    EXPECT_EQ(BookSeekSql(rows),
              " SELECT DISTINCT idx92.marc_rec_no FROM indi_acct idx92, indi_acct idx93 WHERE idx93.bar_code Like 'T0%' "
              "AND idx92.prop_no Like 'O''K\\\\%' AND  idx93.marc_rec_no = idx92.marc_rec_no ");

    // Rows without a path, or with only stopwords, take no part.
    rows = QVector<BookSeekRow>(5);
    // A row with path -1 is skipped, and a title row of stopwords only prepares to nothing, so no
    // query is built at all.
    rows[0] = {-1, 0, "abc"};
    rows[1] = {kTitle, 0, " the of "};
    EXPECT_EQ(BookSeekSql(rows), "");
}

// Building the dialog sets g_intMarcNoSeekLoaded to 1. Each of the five rows starts on the path of
// its own index with the prefix operator; each list has the seven paths plus an eighth entry that
// clears the row.
TEST_F(BookInfoTest, SearchDialogLoadsOnTheFirstPathsAndTakesTheQuickSearchOver) {
    frmBookInfo* w = Open();
    {
        frmMarcNoSeek dlg(w);
        EXPECT_EQ(dlg.windowTitle(), "图书检索");
        EXPECT_EQ(g_intMarcNoSeekLoaded, 1);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(dlg.cboIndex[i]->currentIndex(), i);
            EXPECT_EQ(dlg.cboIndex[i]->count(), 8);
            EXPECT_EQ(dlg.cboOperator[i]->currentText(), "前方匹配");
            EXPECT_TRUE(dlg.cboOperator[i]->isEnabled());
            EXPECT_EQ(dlg.RowValue(i), "");
        }
        EXPECT_EQ(dlg.cboIndex[0]->itemText(7), "<不定>");
        // "<不定>" clears the row.
        dlg.cboIndex[2]->setCurrentIndex(7);
        // Choosing the eighth entry leaves no selection and disables the row's operator.
        dlg.cboIndex_Click(2);
        EXPECT_EQ(dlg.cboIndex[2]->currentIndex(), -1);
        EXPECT_FALSE(dlg.cboOperator[2]->isEnabled());
        // No condition: EBM003, nothing handed over.
        EXPECT_EQ(dlg.intBookSeek(), -1);
        EXPECT_EQ(boxes->lastText(), "请输入检索条件！");
    }
    w->cboQuickSearch->setCurrentIndex(kCallNo);
    w->SetQuickSearchText("i246");
    // A dialog built after a quick search copies its path into row 0 and its text as typed, not
    // upper-cased.
    frmMarcNoSeek dlg(w);
    EXPECT_EQ(dlg.cboIndex[0]->currentIndex(), kCallNo);
    EXPECT_EQ(dlg.RowValue(0), "i246");
    EXPECT_TRUE(dlg.cmdSearch->isEnabled());
    EXPECT_FALSE(w->yesSel);
    // The search fills varBookLst and sets the owner's yesSel; column 2 of the result holds the
    // record number, record 4 for the I246 call-number prefix.
    dlg.cmdSearch_Click();
    EXPECT_TRUE(w->yesSel);
    ASSERT_EQ(dlg.varBookLst.RecordCount(), 1);
    EXPECT_EQ(dlg.varBookLst.text(0, 2), "0000000004");
}

// With g_intAutoSearch at 1, the constructor searches at once and resets the flag to 0; empty rows
// make that search report a missing condition and leave yesSel false.
TEST_F(BookInfoTest, AutoSearchFlagRunsTheSearchAtOnce) {
    frmBookInfo* w = Open();
    g_intAutoSearch = 1;
    frmMarcNoSeek dlg(w);
    // Its rows are empty: the search asks for a condition.
    EXPECT_EQ(boxes->lastText(), "请输入检索条件！");
    EXPECT_EQ(g_intAutoSearch, 0);
    EXPECT_FALSE(w->yesSel);
}

// Reuse rule: while the quick-search text is unchanged since its last search, the hidden dialog is
// shown again; a changed text unloads it and builds a new one.
TEST_F(BookInfoTest, DialogSearchListsHitsOnTheFirstTabAndIsReused) {
    frmBookInfo* w = Open();
    int baseLoads = 0;
    frmBookInfo::RegisterBookTabLoader("BaseInfo", [&](frmBookInfo*) { ++baseLoads; });
    QList<frmMarcNoSeek*> shown;
    // Each modal showing: the test acts on the dialog as a worker would.
    auto whileShown = [&](std::function<void(frmMarcNoSeek*)> act) {
        QTimer::singleShot(0, w, [&, act] {
            frmMarcNoSeek* d = w->SeekDialog();
            shown << d;
            if (d) act(d);
        });
    };
    // Blank box: the toolbar opens the dialog, which starts afresh.
    whileShown([](frmMarcNoSeek* d) {
        EXPECT_FALSE(d->cmdSearch->isEnabled());
        d->SetRowValue(1, "刘");
        d->cmdSearch_Click();
    });
    // With a blank box the toolbar search opens a fresh dialog; its hits go to the hit grid and
    // the first tab, and the dialog is hidden, not destroyed, so the loaded flag stays 1.
    w->tbStandard_ButtonClick("Search");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(w->yesSel);
    EXPECT_EQ(w->vsBookInfo->Rows(), 4);
    EXPECT_EQ(w->SelectedTabKey(), "BaseInfo");
    EXPECT_GE(baseLoads, 1);
    EXPECT_EQ(g_intMarcNoSeekLoaded, 1);
    frmMarcNoSeek* first = shown[0];
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isHidden());

    // The quick search's text unchanged since its last search: the waiting
    // dialog comes back with its rows as left. A search there without hits
    // leaves the list alone, though the dialog's yesSel is still set.
    w->cboQuickSearch->setCurrentIndex(kAuthor);
    Search(w, kAuthor, "钱");
    ASSERT_EQ(w->vsBookInfo->Rows(), 2);
    whileShown([](frmMarcNoSeek* d) {
        EXPECT_EQ(d->RowValue(1), "刘");
        d->SetRowValue(1, "张");
        d->cmdSearch_Click();
    });
    // The same dialog object comes back; a search without hits leaves the hit grid with the
    // earlier quick-search hit.
    w->cmdBookSeek_Click();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], first);
    EXPECT_TRUE(w->yesSel);
    EXPECT_EQ(first->varBookLst.RecordCount(), 0);
    EXPECT_EQ(w->vsBookInfo->Rows(), 2);
    EXPECT_EQ(w->vsBookInfo->TextMatrix(1, 1), "围城");

    // Another text: the waiting dialog is unloaded and a new one starts from
    // the quick-search path and text. Cancel hands nothing over.
    w->SetQuickSearchText("刘");
    whileShown([](frmMarcNoSeek* d) {
        EXPECT_EQ(d->cboIndex[0]->currentIndex(), kAuthor);
        EXPECT_EQ(d->RowValue(0), "刘");
        EXPECT_EQ(d->RowValue(1), "");
        d->cmdCancel_Click();
    });
    // Cancel clears yesSel, unloads the dialog, and leaves the hit grid as it was.
    w->cmdBookSeek_Click();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_NE(shown[2], nullptr);
    EXPECT_FALSE(w->yesSel);
    EXPECT_EQ(g_intMarcNoSeekLoaded, 0);
    EXPECT_EQ(w->SeekDialog(), nullptr);
    EXPECT_EQ(w->vsBookInfo->Rows(), 2);
}

// Tabs are selected by 1-based index in the order of the cases. Each grid has one fixed caption
// row and a count column 0, so Cols is the caption count plus 1; the MARC tab has no captions,
// only column 0.
TEST_F(BookInfoTest, EveryTabHasItsCaptionRow) {
    frmBookInfo* w = Open();
    struct Case {
        const char* key;
        int n;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"BaseInfo", 14, "索书号", "总计预约次数"},   {"CallNoInfo", 10, "索书号", "总借阅率"},
        {"LendInfo", 18, "索书号", "读者条码号"},     {"LendHistory", 27, "索书号", "读者条码号"},
        {"PregInfo", 14, "索书号", "读者条码号"},     {"PregArri", 18, "索书号", "读者条码号"},
        {"LostInfo", 19, "索书号", "读者条码号"},     {"VoltInfo", 18, "索书号", "读者条码号"},
        {"OperateInfo", 13, "索书号", "说明"},        {"AdjustInfo", 11, "索书号", "说明"},
        {"ExceedInfo", 21, "索书号", "读者条码号"},   {"ArriInfo", 14, "索书号", "经手人"},
        {"MarcInfo", 0, "", ""},                      {"ReleInfo", 14, "索书号", "读者条码号"},
        {"ReleArri", 21, "索书号", "读者条码号"},     {"Simple", 2, "字段名称", "内容"},
        {"Transport", 14, "财产号", "批次状态"},
    };
    ASSERT_EQ(std::size(cases), 17u);
    for (int i = 0; i < 17; ++i) {
        const Case& c = cases[i];
        w->SelectTab(i + 1);
        ASSERT_EQ(w->SelectedTabKey(), c.key);
        EXPECT_EQ(w->vsInfo->Cols(), c.n + 1) << c.key;
        EXPECT_EQ(w->vsInfo->Rows(), 1) << c.key;
        EXPECT_EQ(w->vsInfo->FixedRows(), 1) << c.key;
        EXPECT_EQ(w->vsInfo->FixedCols(), 0) << c.key;
        EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), "") << c.key;
        if (c.n > 0) {
            EXPECT_EQ(w->vsInfo->TextMatrix(0, 1), QString::fromUtf8(c.first)) << c.key;
            EXPECT_EQ(w->vsInfo->TextMatrix(0, c.n), QString::fromUtf8(c.last)) << c.key;
        }
    }
    // LendHistory, then AdjustInfo: 12 columns, nothing of the old tab left.
    w->SelectTab(4);
    w->SelectTab(10);
    EXPECT_EQ(w->vsInfo->Cols(), 12);
    EXPECT_EQ(Captions(w->vsInfo),
              QStringList({"索书号", "财产号", "条码号", "调拨日期", "调拨批次", "原馆藏地", "新馆藏地", "原状态",
                           "新状态", "经手人", "说明"}));
    // The copy grid of 馆藏情况: 20 captions, 当前所在地 hidden.
    w->SelectTab(2);
    EXPECT_EQ(Captions(w->vsItemInfo), BookCopyColumns());
    EXPECT_EQ(BookCopyColumns().size(), 20);
    EXPECT_TRUE(w->vsItemInfo->ColHidden(5));
    EXPECT_EQ(w->vsItemInfo->TextMatrix(0, 5), "当前所在地");
    // The two option buttons swap the grids without a query.
    EXPECT_TRUE(w->vsItemInfo->isVisibleTo(w));
    // Index 0 shows the tab grid and hides the copy grid; index 1 does the reverse.
    w->optInfo_Click(0);
    EXPECT_TRUE(w->vsInfo->isVisibleTo(w));
    EXPECT_FALSE(w->vsItemInfo->isVisibleTo(w));
}

// The column menu is rebuilt per grid: it lists the visible captions and, once cleared, keeps two
// actions. Columns of the tab grid hidden through it come back on the next tab load, while the
// copy grid keeps its hidden columns across loads.
TEST_F(BookInfoTest, ColumnMenuHidesAndShowsColumns) {
    frmBookInfo* w = Open();
    // The hit grid's menu lists its ten captions, not the record number.
    w->subFillColumnMenu(w->vsBookInfo);
    QStringList items;
    for (QAction* a : w->mnuItem)
        if (a->isVisible()) items << a->text();
    EXPECT_EQ(items, QStringList({"题名", "责任者", "出版社", "ISBN", "文献类型", "语种", "国家代码", "MARC类型",
                                  "索书号", "记录状态"}));
    w->subClearColumnMenu();
    EXPECT_EQ(w->mnuItem.size(), 2);

    // 证件号 of LendInfo hidden through the menu comes back after a switch.
    w->SelectTab(3);
    // The queued call runs inside the popup's event loop started by subShowColumnMenu, clicks the
    // item and closes the menu so that call returns.
    QTimer::singleShot(0, [w] {
        w->mnuItem_Click(5);  // 证件号
        w->mnuPopup->close();
    });
    w->subShowColumnMenu(w->vsInfo);
    EXPECT_TRUE(w->vsInfo->ColHidden(5));
    w->subFillColumnMenu(w->vsInfo);
    // A hidden column shows an unchecked item; each click toggles the column.
    EXPECT_FALSE(w->mnuItem[5]->isChecked());
    w->mnuItem_Click(5);
    EXPECT_FALSE(w->vsInfo->ColHidden(5));
    w->mnuItem_Click(5);
    EXPECT_TRUE(w->vsInfo->ColHidden(5));
    // 18 is the last caption of the lend tab.
    w->mnuItem_Click(18);  // the last column
    EXPECT_TRUE(w->vsInfo->ColHidden(18));
    w->SelectTab(1);
    w->SelectTab(3);
    // Reloading the tab restores both columns.
    EXPECT_FALSE(w->vsInfo->ColHidden(5));
    EXPECT_FALSE(w->vsInfo->ColHidden(18));

    // A hidden copy-grid column stays hidden across reloads; 当前所在地 can
    // be shown through the menu.
    w->SelectTab(2);
    QTimer::singleShot(0, [w] {
        // The hidden location column starts unchecked.
        EXPECT_FALSE(w->mnuItem[5]->isChecked());
        w->mnuItem_Click(3);  // 条码号
        w->mnuItem_Click(5);  // 当前所在地
        w->mnuPopup->close();
    });
    w->subShowColumnMenu(w->vsItemInfo);
    EXPECT_TRUE(w->vsItemInfo->ColHidden(3));
    EXPECT_FALSE(w->vsItemInfo->ColHidden(5));
    w->SelectTab(1);
    w->SelectTab(2);
    EXPECT_TRUE(w->vsItemInfo->ColHidden(3));
    // After a reload the location column is hidden again even though the menu showed it, while the
    // barcode column stays hidden.
    EXPECT_TRUE(w->vsItemInfo->ColHidden(5));
}

// The loader adds one row of 19 cells, column 0 and the lend tab's 18 columns.
TEST_F(BookInfoTest, TopLeftCellOpensTheColumnMenuAndColumnZeroMarks) {
    frmBookInfo* w = Open();
    frmBookInfo::RegisterBookTabLoader("LendInfo", [](frmBookInfo* b) { b->vsInfo->AddRow(QStringList(19, "x")); });
    w->m_strMarcNo = "0000000001";
    w->SelectTab(3);
    QStringList listed;
    QTimer::singleShot(0, [w, &listed] {
        for (QAction* a : w->mnuItem)
            if (a->isVisible()) listed << a->text();
        w->mnuPopup->close();
    });
    QWidget* corner = w->vsInfo->horizontalHeader()->viewport();
    // A click near the header's top-left corner opens the column menu, which lists the 18
    // captions.
    QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(listed.size(), 18);
    EXPECT_EQ(listed.first(), "索书号");
    // A click on column 0 of a data row marks it.
    const QRect cell = w->vsInfo->visualRect(w->vsInfo->model()->index(0, 0));
    // The first model row is grid row 1, since TextMatrix counts the caption row as 0; clicking
    // its column 0 marks it.
    QTest::mouseClick(w->vsInfo->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w->vsInfo->CellBackColor(1, 0), QColor(255, 225, 225));
}

TEST_F(BookInfoTest, ResizingKeepsTheTabLayout) {
    frmBookInfo* w = Open();
    w->SelectTab(4);
    w->resize(1100, 760);
    QApplication::processEvents();
    EXPECT_LT(w->fraDate->geometry().bottom(), w->vsInfo->geometry().top());
    EXPECT_EQ(w->fraDate->x(), w->vsInfo->x());
    w->SelectTab(13);
    w->resize(900, 700);
    QApplication::processEvents();
    EXPECT_TRUE(w->txtMarc->isVisibleTo(w));
    EXPECT_FALSE(w->vsInfo->isVisibleTo(w));
    EXPECT_GE(w->txtMarc->RowHeight(1), w->txtMarc->height() - 4);
}

// The loader adds three rows whose cells name their row and column, so the print table can be
// checked cell by cell.
TEST_F(BookInfoTest, MarksAndPrintTable) {
    frmBookInfo* w = Open();
    frmBookInfo::RegisterBookTabLoader("LendInfo", [](frmBookInfo* b) {
        for (int i = 1; i <= 3; ++i) {
            QStringList row{QString()};
            for (int c = 1; c <= 18; ++c) row << QStringLiteral("r%1c%2").arg(i).arg(c);
            b->vsInfo->AddRow(row);
        }
    });
    w->m_strMarcNo = "0000000001";
    w->SelectTab(3);
    ASSERT_EQ(w->vsInfo->Rows(), 4);
    // The corner cell counts the three rows.
    EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), "3");

    // Clicking column 0 twice leaves the row unmarked.
    w->subToggleMark(w->vsInfo, 2);
    EXPECT_EQ(w->vsInfo->CellBackColor(2, 0), QColor(255, 225, 225));
    w->subToggleMark(w->vsInfo, 2);
    EXPECT_EQ(w->vsInfo->CellBackColor(2, 0), QColor(Qt::white));
    w->subToggleMark(w->vsInfo, 3);

    // No preview registered yet: the worker is told so.
    boxes->answer(1);
    w->tbStandard_ButtonClick("Print");
    ASSERT_EQ(boxes->count(), 2);
    EXPECT_EQ(boxes->boxes()[0].text, "点击确定打印全部记录，否则打印选中记录");
    EXPECT_EQ(boxes->boxes()[0].defaultButton, kMsgCancel);
    EXPECT_EQ(boxes->lastText(), "该功能暂未提供。");
    // The print table is filled before the preview is looked for: row 0 holds captions, column 0
    // stays empty, and the rows follow in grid order.
    ASSERT_EQ(g_lngPrintCols, 18);
    ASSERT_EQ(g_lngPrintRows, 3);
    EXPECT_EQ(PrintTableText(1, 0), "");
    EXPECT_EQ(PrintTableText(0, 1), "索书号");
    EXPECT_EQ(PrintTableText(3, 18), "r3c18");

    // Once the printing windows are registered the preview opens; PreviewCapture records what it
    // received.
    RegisterPrintingWindows();
    PreviewCapture preview;
    boxes->clear();
    boxes->answer(2);  // marked rows
    w->subPrintTab();
    ASSERT_EQ(preview.count(), 1);
    ASSERT_EQ(g_lngPrintRows, 1);
    EXPECT_EQ(PrintTableText(0, 1), "索书号");
    EXPECT_EQ(PrintTableText(1, 1), "r3c1");
    EXPECT_EQ(preview.last().simplePrint, 1);
    EXPECT_EQ(preview.last().strApp, "书刊信息");
    // The page texts carry the tab's list title, the clock's day and the worker number set in
    // SetUp.
    EXPECT_EQ(preview.last().pageTexts.mid(0, 7),
              QStringList({"借阅信息清单", "", "", "制表日期：2024-03-15", "制表人：D001", "", ""}));
    EXPECT_EQ(preview.last().captions().value(0), "索书号");
    EXPECT_EQ(preview.last().line(1).value(0), "r3c1");
    // The marks stay.
    EXPECT_EQ(w->vsInfo->CellBackColor(3, 0), QColor(255, 225, 225));

    // Marked rows without a mark: nothing; the MARC tab: nothing at all.
    w->subToggleMark(w->vsInfo, 3);
    boxes->clear();
    boxes->answer(2);
    w->subPrintTab();
    EXPECT_EQ(preview.count(), 1);
    EXPECT_EQ(boxes->count(), 1);
    // The MARC tab prints nothing and asks nothing.
    w->SelectTab(13);
    boxes->clear();
    w->subPrintTab();
    EXPECT_EQ(boxes->count(), 0);
    // A reload drops the marks.
    w->SelectTab(3);
    w->subToggleMark(w->vsInfo, 1);
    // Selecting the current tab again reloads it, and the reload clears the marks.
    w->SelectTab(3);
    EXPECT_NE(w->vsInfo->CellBackColor(1, 0), QColor(255, 225, 225));
}

// Printing marked copy rows keeps all 20 copy captions, the hidden location column among them.
TEST_F(BookInfoTest, PrintsMarkedCopyRowsWithEveryCopyCaption) {
    frmBookInfo* w = Open();
    frmBookInfo::RegisterBookTabLoader("CallNoInfo", [](frmBookInfo* b) {
        for (int i = 1; i <= 3; ++i) {
            QStringList row{QString()};
            for (int c = 1; c <= 20; ++c) row << QStringLiteral("c%1-%2").arg(i).arg(c);
            b->vsItemInfo->AddRow(row);
        }
    });
    w->m_strMarcNo = "0000000001";
    w->SelectTab(2);
    // Index 1 shows the copy grid, so the print takes it rather than the tab grid.
    w->optInfo_Click(1);
    w->subToggleMark(w->vsItemInfo, 1);
    w->subToggleMark(w->vsItemInfo, 3);
    boxes->answer(2);
    w->subPrintTab();
    ASSERT_EQ(g_lngPrintRows, 2);
    ASSERT_EQ(g_lngPrintCols, 20);
    EXPECT_EQ(PrintTableText(0, 5), "当前所在地");
    EXPECT_EQ(PrintTableText(2, 20), "c3-20");
}

// The loan-history filter hides rows out of range instead of removing them, and the corner cell
// counts the visible rows.
TEST_F(BookInfoTest, LoanHistoryDateFilter) {
    frmBookInfo* w = Open();
    frmBookInfo::RegisterBookTabLoader("LendHistory", [](frmBookInfo* b) {
        // 20 loans, one a day from 2024-01-01; returned ten days later.
        for (int i = 0; i < 20; ++i) {
            // 28 cells: column 0 and the tab's 27 columns; cell 9 holds the loan time and cell 10
            // the return time.
            QStringList row(28);
            const QDate d = QDate(2024, 1, 1).addDays(i);
            row[9] = d.toString("yyyy-MM-dd") + " 09:00:00";
            // The last loan has no return time.
            row[10] = i == 19 ? QString() : d.addDays(10).toString("yyyy-MM-dd") + " 09:00:00";
            b->vsInfo->AddRow(row);
        }
    });
    int backups = 0;
    frmBookInfo::RegisterBookBackupLoader([&](frmBookInfo*) { ++backups; });
    w->m_strMarcNo = "0000000001";
    w->SelectTab(4);
    ASSERT_EQ(w->vsInfo->Rows(), 21);
    EXPECT_FALSE(w->fraDate->isHidden());
    w->dtpFrom->setDate(QDate(2024, 1, 3));
    w->dtpTo->setDate(QDate(2024, 1, 7));
    w->cmdRefresh_Click();
    // From day 3 to day 7 of the loans, both ends included: five rows.
    EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), "5");
    int visible = 0;
    for (int r = 1; r < 21; ++r) visible += w->vsInfo->RowHidden(r) ? 0 : 1;
    EXPECT_EQ(visible, 5);
    // By the return date: loans of 01-01 .. 01-05 came back 01-11 .. 01-15.
    w->cboLend->setCurrentIndex(1);
    w->dtpFrom->setDate(QDate(2024, 1, 11));
    w->dtpTo->setDate(QDate(2024, 1, 15));
    w->cmdRefresh_Click();
    EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), "5");
    EXPECT_FALSE(w->vsInfo->RowHidden(1));
    EXPECT_TRUE(w->vsInfo->RowHidden(20));  // not returned: hidden
    // Printing all rows copies the hidden ones as well.
    boxes->answer(1);
    w->subPrintTab();
    // All 20 rows are printed, hidden ones included.
    EXPECT_EQ(g_lngPrintRows, 20);
    // A start past the end leaves no row visible.
    w->dtpFrom->setDate(QDate(2024, 2, 1));
    w->cmdRefresh_Click();
    EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), "0");

    // The backup history is appended once per record and tab load.
    QTest::keyClick(w->tbsBookInfo, Qt::Key_Insert);
    QTest::keyClick(w->vsInfo, Qt::Key_Insert);
    // One backup load per record and tab load; a second click before a reload adds nothing.
    w->cmdBak_Click();
    EXPECT_EQ(backups, 1);
    w->SelectTab(3);
    // Reloading the tab allows the backup history to load again.
    w->SelectTab(4);
    w->cmdBak_Click();
    EXPECT_EQ(backups, 2);
}

// 5000 hits in one column, record numbers as R plus six zero-padded digits, are listed row by row.
TEST_F(BookInfoTest, ClosingDuringALongListingStopsIt) {
    frmBookInfo* w = Open();
    g_varBookHitList = SelectResult(5000, 1);
    for (int i = 0; i < 5000; ++i) g_varBookHitList.setData(0, i + 2, QStringLiteral("R%1").arg(i, 6, 10, QChar('0')));
    // The close is queued, so it runs while frmBookInfoSet lists the hits, and the listing must
    // stop with fewer than all 5000 rows.
    QTimer::singleShot(0, w, [w] { w->close(); });
    // One row leaves the caption row only, so every listed row comes from this listing.
    w->vsBookInfo->SetRows(1);
    w->frmBookInfoSet();
    EXPECT_TRUE(w->isHidden());
    EXPECT_LT(w->vsBookInfo->Rows(), 5001);
}

// Closing hides the window; opening again returns the same object with only the last picked record
// listed, numbered 1, its header filled and the first tab loaded for it.
TEST_F(BookInfoTest, ReopeningShowsTheLastRecordAlone) {
    frmBookInfo* w = Open();
    int baseLoads = 0;
    QString baseFor;
    frmBookInfo::RegisterBookTabLoader("BaseInfo", [&](frmBookInfo* b) {
        ++baseLoads;
        baseFor = b->m_strMarcNo;
    });
    Search(w, kAuthor, "刘");
    w->vsBookInfo->SetCurrentCell(3, 1);
    w->subPickHit();
    const QString current = w->m_strMarcNo;
    w->close();
    EXPECT_TRUE(w->isHidden());
    frmBookInfo* again = Open();
    EXPECT_EQ(again, w);
    ASSERT_EQ(w->vsBookInfo->Rows(), 2);
    EXPECT_EQ(w->vsBookInfo->TextMatrix(1, 11), current);
    EXPECT_EQ(w->vsBookInfo->TextMatrix(1, 0), "1");
    EXPECT_EQ(w->vsBook->TextMatrix(3, 2), "刘某");
    EXPECT_EQ(w->SelectedTabKey(), "BaseInfo");
    EXPECT_EQ(baseFor, current);
    EXPECT_GE(baseLoads, 1);
}

// The main window reaches the window through the registry by name only: the window is built,
// pInitialize is called and m_strMarcNo is set by name.
TEST_F(BookInfoTest, MainWindowCommandOpensTheWindowByName) {
    EXPECT_TRUE(IsWindowRegistered("frmBookInfo"));
    QWidget* w = LoadRegisteredWindow("frmBookInfo", nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(CallWindowProc(w, "pInitialize"));
    EXPECT_TRUE(SetWindowValue(w, "m_strMarcNo", QString("0000000004")));
}

}  // namespace

