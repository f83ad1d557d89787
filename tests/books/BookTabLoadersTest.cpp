// The book window's record, holdings and loan tabs on a real database: the
// MARC text with its wrapping and subfield mark, the labelled summary, the
// call-number counts, the holdings register with its summary and the blue
// copy, the current loans with their overdue and pda colours, the loan
// history with the backup appended once, and the copy filter per path.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include "../records/MarcTestRecords.h"
#include "BookTabGrid.h"
#include "BookTabLoaders.h"
#include "BookWindowSuite.h"
#include "BooksWindows.h"
#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "MainSettings.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basBookInfo.h"
#include "basCaption.h"
#include "basCodeTable.h"
#include "frmBookInfo.h"
#include "gbk.h"
#include "testsupport.h"

namespace {

// Paths of the shipped configuration (see the window's own tests).
constexpr int kTitlePath = 0, kPropNoPath = 5, kBarcodePath = 6;

QString Lit(const QString& s) { return LIB_SqlQuote(s); }

// SelectTab counts tabs from one, so the key's zero-based position in BookTabKeys is shifted up by
// one. A key not in the list gives 0, because indexOf returns -1.
int TabIndex(const char* key) { return static_cast<int>(BookTabKeys().indexOf(QLatin1String(key))) + 1; }

// These are the colours the grids are checked against: red text marks an overdue or late loan, the
// pale yellow background marks a pda loan, and blue text marks the copy named in the quick search.
const QColor kRed(255, 0, 0), kYellow(255, 255, 223), kBlue(0, 0, 255);

// The rows seeded once in SetUpTestSuite are shared by every test. Each test adds its own loans,
// and TearDown removes them again.
class BookTabs : public BookWindowSuite {
public:
    // Seeds the shared rows after the base suite setup. There are two locations, a day rule RA and
    // an hour rule RB, two readers, and four titles. Only M1 and M3 have call numbers and register
    // rows. A02's bar code is the lower-case b001 beside A01's B001, so the case rules of the
    // search can be told apart. C01 sits at the unknown location L9 and has no item row.
    static void SetUpTestSuite() {
        BookWindowSuite::SetUpTestSuite();
        ExecSql(dbConnInfo(), QStringLiteral(
            "insert into location_lst (location, location_name) values ('L1', '一库'), ('L2', '二库');"
            "insert into circ_rule (rule_no, rule_name, time_unit) values ('RA', '按天', 'D'), ('RB', '按小时', 'H');"
            "insert into reader (cert_id, name, dept, occupation, code08) values "
            " ('P1', '甲', 'D01', '学生', 'RB001'), ('P2', '乙', 'D02', '教师', 'RB002');"
            "insert into marc (marc_rec_no, marc_type, m_title) values "
            " ('M1', 'C', '一'), ('M2', 'C', '二'), ('M3', 'C', '三'), ('M4', 'C', '四');"
            // M1: call number A with three copies (41, 41 lent, 38), B with one (33).
            "insert into call_no_lst (call_no, marc_rec_no, circ_type_code, lend_grd, cls_id, year_circ_times,"
            " total_circ_times, year_read_times, total_read_times, year_preg_times, total_preg_times) values"
            " ('A', 'M1', '01', '1', '1', 1, 2, 3, 4, 5, 6), ('B', 'M1', '02', '2', '2', 0, 0, 0, 0, 0, 0),"
            " ('C3', 'M3', '01', '1', '1', 0, 0, 0, 0, 0, 0);"
            "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, book_stat_code, book_lend_flag,"
            " year_circ_times, total_circ_times, fst_use_date, last_use_date) values"
            " ('A01', 'M1', 'A', 'B001', 'L1', '41', '0', 1, 4, '2020-01-0110:00:00', '2024-01-0110:00:00'),"
            " ('A02', 'M1', 'A', 'b001', 'L1', '41', '1', 2, 6, '', ''),"
            " ('A03', 'M1', 'A', 'B003', 'L2', '38', '0', 0, 9, '', ''),"
            " ('B01', 'M1', 'B', 'B101', 'L1', '33', '0', 0, 0, '', '');"
            "insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca, year, vol_peri,"
            " book_stat_code, price, in_date) values"
            " ('A01', 'B001', 'M1', 'A', 'L1', 'L2', '2010', 'v.3', '41', '20.00', '2020-01-01'),"
            " ('A02', 'b001', 'M1', 'A', 'L1', 'L1', '', '', '41', '', ''),"
            " ('A03', 'B003', 'M1', 'A', 'L2', 'L2', '', '', '38', '', ''),"
            " ('B01', 'B101', 'M1', 'B', 'L1', 'L1', '', '', '33', '', ''),"
            " ('C01', 'C001', 'M3', 'C3', 'L9', 'L9', '', '', '41', '', '');"));
    }

protected:
    // Loans are inserted per test, so all three loan tables are emptied before the base teardown.
    // Otherwise one test's loans would show up in the next test's tabs.
    void TearDown() override {
        sql("delete from lend_lst; delete from lend_hist; delete from lend_hist_bak");
        BookWindowSuite::TearDown();
    }
    // The tabs load the title named by m_strMarcNo each time one is selected. A test can therefore
    // switch titles by setting this field and selecting a tab again. The null check matches the
    // ASSERT_NE checks on the returned window.
    frmBookInfo* Open(const QString& marcNo) {
        frmBookInfo* w = BookWindowSuite::Open();
        if (w) w->m_strMarcNo = marcNo;
        return w;
    }
    // Stores a record in chunks as the loader does (marc01..marc03, 500
    // characters each).
    void StoreMarc(const QString& no, const QByteArray& iso) {
        // Old chunks are dropped first, so storing a shorter record again leaves no stale higher
        // serials behind.
        sql("delete from marc_data where marc_rec_no=" + Lit(no));
        const QString text = GbkToString(iso);
        int serial = 0;
        // Each marc_data row takes 1500 characters spread over three 500-character columns. For
        // example, 3200 characters give serial 1 (0 to 1499), serial 2 (1500 to 2999) and serial 3
        // (3000 to 3199 in marc01, with marc02 and marc03 null). Empty text writes no row at all.
        for (qsizetype at = 0; at < text.size(); at += 1500) {
            QStringList parts;
            for (int c = 0; c < 3; ++c) {
                const QString part = text.mid(at + c * 500, 500);
                // A column past the end of the text is stored as SQL null, not as an empty string.
                parts << (part.isEmpty() ? QStringLiteral("null") : Lit(part));
            }
            sql(QStringLiteral("insert into marc_data (marc_rec_no, data_serial, marc01, marc02, marc03) values (%1, %2, %3)")
                    .arg(Lit(no)).arg(++serial).arg(parts.join(',')));
        }
    }
    // An invalid QColor is how the tests read "no colour set"; expectations compare against
    // QColor() for plain cells.
    static QColor Fore(PlatformGrid* g, int r, int c) { return g->CellForeColor(r, c); }
    static QColor Back(PlatformGrid* g, int r, int c) { return g->CellBackColor(r, c); }

};

// ------------------------------------------------------------------- MARC

TEST(BookMarcText, WrapPositions) {
    // A pos of -1 means no wrap. The rows show that 1000 Latin characters or 500 of the CJK
    // character stay whole, while one more of either wraps.
    struct Case {
        QString text;
        int pos;
    } cases[] = {
        {"", -1},
        {"a", -1},
        {QString(1000, 'x'), -1},
        {QString(1001, 'x'), 1001},
        {QString(1500, 'x'), 1001},
        {QString(600, QChar(0x4E2D)), 501},
        {QString(500, QChar(0x4E2D)), -1},
        {QString(999, 'x') + QChar(0x4E2D) + "yz", 1001},
    };
    // The size is streamed on failure, because the texts themselves are too long to tell the cases
    // apart.
    for (const Case& c : cases) EXPECT_EQ(intWrapPos(c.text), c.pos) << c.text.size();
}

// A field line is the tag, a blank, the two indicators with # shown as blanks, a blank, then the
// body with $ replaced by the subfield mark. Control fields 001 and 009 get blanks where
// indicators would be. Repeated tags such as 606 each keep their own line in record order, and
// every line ends in \r\n.
TEST(BookMarcText, LinesPerField) {
    const QString s = QString(QChar(kMarcSubfieldMark));
    const MarcRecord rec = RecordOf({"001 0123456789", "009 abc", "200 1#$aMain title$eSub", "300 ##",
                                     "606 0#$a一", "606 0#$a二"});
    EXPECT_EQ(BookMarcText(rec), "001    0123456789\r\n"
                                 "009    abc\r\n"
                                 "200 1  " + s + "aMain title" + s + "eSub\r\n"
                                 "300    \r\n"
                                 "606 0  " + s + "a一\r\n"
                                 "606 0  " + s + "a二\r\n");
}

// Continuation lines are indented with seven blanks, the width of "500    ". A 1001-character body
// yields an empty second line, and 1500 characters split into 1001 and 499.
TEST(BookMarcText, LongBodiesWrap) {
    struct Case {
        QString body;
        QStringList lines;  // the bodies of the field's lines
    } cases[] = {
        {QString(1000, 'x'), {QString(1000, 'x')}},
        {QString(1001, 'x'), {QString(1001, 'x'), ""}},
        {QString(1500, 'x'), {QString(1001, 'x'), QString(499, 'x')}},
        {QString(600, QChar(0x4E2D)), {QString(501, QChar(0x4E2D)), QString(99, QChar(0x4E2D))}},
    };
    for (const Case& c : cases) {
        MarcRecord rec;
        // The record is built as ISO 2709 and parsed back, so BookMarcText sees what the real
        // parser produces.
        BM_ParseIso2709(BM_BuildIso2709(QString::fromLatin1(kTestLeader), {{"500", "  " + c.body}}), rec);
        QString want;
        for (int i = 0; i < c.lines.size(); ++i) want += (i == 0 ? QString("500    ") : QString(7, ' ')) + c.lines[i] + "\r\n";
        EXPECT_EQ(BookMarcText(rec), want) << c.body.size();
    }
}

// The mark setting is a character code. A code that names no single character gives empty text,
// and the caller then falls back to the built-in mark.
TEST(BookMarcText, SubfieldMarkCodes) {
    EXPECT_EQ(BookAnsiChar(36), "$");
    EXPECT_EQ(BookAnsiChar(31), QString(QChar(31)));
    EXPECT_EQ(BookAnsiChar(129), "");  // a lead byte alone names no character
    EXPECT_EQ(BookAnsiChar(-1), "");
    EXPECT_EQ(BookAnsiChar(0xB0A1), "啊");
}

// The tab honours g_intSubIdRep on every load and shows the text at point size 12. It also sets
// g_udtCurMarc to the loaded title.
TEST_F(BookTabs, MarcTabShowsTheRecordWithTheMarkSetting) {
    StoreMarc("M1", IsoOf({"001 0000000001", "200 1#$a三体$eSub", "606 0#$a科幻"}));
    frmBookInfo* w = Open("M1");
    ASSERT_NE(w, nullptr);
    const QString s = QString(QChar(kMarcSubfieldMark));
    struct Case {
        int rep;
        QString mark;
    } cases[] = {{36, "$"}, {31, s}, {129, s}};
    // Case 129 traces the fallback: BookAnsiChar(129) is empty, so the built-in kMarcSubfieldMark
    // is shown, just as with 31.
    for (const Case& c : cases) {
        // The global is set before SelectTab, because the tab reads it while loading, not at
        // display time.
        g_intSubIdRep = c.rep;
        w->SelectTab(TabIndex("MarcInfo"));
        EXPECT_EQ(w->txtMarc->TextMatrix(1, 1), "001    0000000001\r\n200 1  " + c.mark + "a三体" + c.mark +
                                                    "eSub\r\n606 0  " + c.mark + "a科幻\r\n")
            << c.rep;
        EXPECT_EQ(w->txtMarc->CellFont(1, 1).pointSize(), 12);
    }
    EXPECT_EQ(g_udtCurMarc.marc_rec_no, "M1");
    // A record that cannot be read shows an empty text.
    w->m_strMarcNo = "M9";
    w->SelectTab(TabIndex("MarcInfo"));
    EXPECT_EQ(w->txtMarc->TextMatrix(1, 1), "");
    delete w;
}

// A click on the record's text opens an editor holding all of it, lines
// and all, so that the worker can read and copy the whole record.
TEST_F(BookTabs, ClickingTheMarcTextOpensAnEditorWithTheWholeText) {
    // Twelve 606 fields and long 200 subfields make the text run well past 300 characters and over
    // many lines. This shows the editor holds more than one visible cell's worth.
    QVector<MarcField> fields{{"001", Sf("0000000001")},
                              {"200", Sf("1#$a" + QString(40, QChar(0x4E09)) + "$e" + QString(30, 'x'))}};
    for (int i = 0; i < 12; ++i) fields.append({"606", Sf(QStringLiteral("0#$a主题词%1$x细分").arg(i))});
    StoreMarc("M1", BM_BuildIso2709(QString::fromLatin1(kTestLeader), fields));
    frmBookInfo* w = Open("M1");
    ASSERT_NE(w, nullptr);
    // The window must be shown and exposed before the click, or the mouse event never reaches the
    // grid's viewport.
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(WaitExposed(w));
    w->SelectTab(TabIndex("MarcInfo"));
    QApplication::processEvents();
    const QString text = w->txtMarc->TextMatrix(1, 1);
    ASSERT_GT(text.size(), 300);
    QTest::mouseClick(w->txtMarc->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QApplication::processEvents();
    // The editor is looked up as a child of the viewport; a null or hidden editor means the click
    // opened nothing.
    auto* editor = w->txtMarc->viewport()->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    // The editor's lines are the record's lines (its own line ends).
    QString shown = editor->toPlainText();
    // Line counts are compared on \n alone, and the texts are then compared with \r stripped,
    // because the editor may use its own line ends.
    EXPECT_EQ(shown.count(QLatin1Char('\n')), text.count(QLatin1Char('\n')));
    EXPECT_EQ(shown.remove(QLatin1Char('\r')), QString(text).remove(QLatin1Char('\r')));
    // Copying everything takes the whole record.
    editor->selectAll();
    editor->copy();
    // The clipboard check strips \r for the same reason, so it compares content rather than line
    // endings.
    EXPECT_EQ(QApplication::clipboard()->text().remove(QLatin1Char('\r')), QString(text).remove(QLatin1Char('\r')));
    delete w;
}

// Labels sit in column 1, right-aligned, each ending in a full-width colon and two blanks; values
// sit in column 2, left-aligned. Cell (0,0) holds the data row count, Rows() - 1.
TEST_F(BookTabs, SummaryTabRows) {
    StoreMarc("M1", IsoOf({"001 0000000001", "200 1#$a三体$f某某著"}));
    frmBookInfo* w = Open("M1");
    w->SelectTab(TabIndex("Simple"));
    ASSERT_GE(w->vsInfo->Rows(), 2);
    EXPECT_TRUE(w->vsInfo->TextMatrix(1, 1).endsWith("：  "));
    bool title = false;
    for (int r = 1; r < w->vsInfo->Rows(); ++r) {
        EXPECT_EQ(w->vsInfo->CellAlignment(r, 1), Qt::AlignRight | Qt::AlignVCenter);
        EXPECT_TRUE(w->vsInfo->CellAlignment(r, 2).testFlag(Qt::AlignLeft));
        if (w->vsInfo->TextMatrix(r, 2).contains("三体")) title = true;
    }
    EXPECT_TRUE(title);
    EXPECT_EQ(w->vsInfo->font().pointSize(), 12);
    EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), QString::number(w->vsInfo->Rows() - 1));
    // No record (or a format other than C and U): one row with the bare
    // label end.
    for (const char* no : {"M9", "M2"}) {
        // M2 is given format X and a record only when the loop reaches it, so M9 runs first with
        // nothing stored at all.
        if (QString(no) == "M2") {
            sql("update marc set marc_type = 'X' where marc_rec_no = 'M2'");
            StoreMarc("M2", IsoOf({"001 2", "200 1#$aX"}));
        }
        w->m_strMarcNo = no;
        w->SelectTab(TabIndex("Simple"));
        ASSERT_EQ(w->vsInfo->Rows(), 2) << no;
        EXPECT_EQ(w->vsInfo->TextMatrix(1, 1), "：  ");
        EXPECT_EQ(w->vsInfo->TextMatrix(1, 2), "");
        EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), "1");
    }
    delete w;
}

// --------------------------------------------------------------- holdings

TEST_F(BookTabs, BaseInfoCountsPerCallNumber) {
    // BaseInfo has one row per call number of M1: A, then B. Columns 5 to 8 are counts over the
    // copies, with A having three copies and B one. Columns 9 to 14 are the six counters straight
    // from call_no_lst, which are 1 to 6 for A.
    frmBookInfo* w = Open("M1");
    w->SelectTab(TabIndex("BaseInfo"));
    ASSERT_EQ(w->vsInfo->Rows(), 3);
    const QStringList a = w->vsInfo->RowTexts(1), b = w->vsInfo->RowTexts(2);
    EXPECT_EQ(a.mid(0, 2), QStringList({"", "A"}));
    EXPECT_EQ(a.mid(5, 4), QStringList({"3", "2", "2", "1"}));
    EXPECT_EQ(a.mid(9, 6), QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(b[1], "B");
    EXPECT_EQ(b.mid(5, 4), QStringList({"1", "1", "0", "0"}));
    EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), "2");
    // A title without copies: the caption row alone.
    w->m_strMarcNo = "M2";
    w->SelectTab(TabIndex("BaseInfo"));
    // With no call numbers only the caption row remains, and (0,0) stays empty rather than showing
    // 0.
    EXPECT_EQ(w->vsInfo->Rows(), 1);
    EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), "");
    delete w;
}

TEST_F(BookTabs, HoldingsSummaryAndCopies) {
    // The copy grid lists register rows, four for M1, ordered by call number, location and
    // property number. Locations show their names from location_lst, with the home location in
    // column 4 and the current one in column 5. Year and volume are joined by a dash, which is why
    // two empty values give "-".
    frmBookInfo* w = Open("M1");
    w->SelectTab(TabIndex("CallNoInfo"));
    PlatformGrid* copies = w->vsItemInfo;
    ASSERT_EQ(copies->Rows(), 5);
    EXPECT_EQ(copies->TextMatrix(0, 0), "4");
    // Register order: call number, location, property number.
    EXPECT_EQ(copies->TextMatrix(1, 2), "A01");
    EXPECT_EQ(copies->TextMatrix(1, 4), "一库");
    EXPECT_EQ(copies->TextMatrix(1, 5), "二库");
    EXPECT_EQ(copies->TextMatrix(1, 6), "2010-v.3");
    EXPECT_EQ(copies->TextMatrix(2, 6), "-");
    EXPECT_EQ(copies->TextMatrix(1, 7), "可借");
    EXPECT_EQ(copies->TextMatrix(2, 8), "借出");
    EXPECT_EQ(copies->TextMatrix(1, 14), "1");
    EXPECT_EQ(copies->TextMatrix(1, 15), "4");
    EXPECT_EQ(copies->TextMatrix(1, 16), "2020-01-0110:00:00");
    EXPECT_EQ(copies->TextMatrix(3, 2), "A03");
    EXPECT_EQ(copies->TextMatrix(4, 2), "B01");
    EXPECT_EQ(copies->ColAlignment(3), Qt::AlignLeft | Qt::AlignVCenter);
    // No copy highlighted on a title path.
    for (int r = 1; r < copies->Rows(); ++r) EXPECT_FALSE(Fore(copies, r, 1).isValid());

    // Summary: A/L1 (2 copies, both in the library, sums 3 and 10), A/L2
    // (the lost copy: not in the library, rates empty), B/L1.
    PlatformGrid* sum = w->vsInfo;
    ASSERT_EQ(sum->Rows(), 4);
    // One summary row per call number and location. A/L1 sums A01 and A02: year counters 1+2=3 and
    // totals 4+6=10, each divided by the 2 copies in the library, giving 150.00% and 500.00%. A/L2
    // holds only the lost A03 with none in the library, so its rates stay empty, as
    // BookCircRate(x, 0) gives.
    EXPECT_EQ(sum->RowTexts(1).mid(1), QStringList({"A", "一库", "2", "2", "2", "1", "3", "10", "150.00%", "500.00%"}));
    EXPECT_EQ(sum->RowTexts(2).mid(1), QStringList({"A", "二库", "1", "0", "0", "0", "0", "9", "", ""}));
    EXPECT_EQ(sum->RowTexts(3).mid(1), QStringList({"B", "一库", "1", "1", "0", "0", "0", "0", "0.00%", "0.00%"}));
    EXPECT_EQ(sum->TextMatrix(0, 0), "3");

    // Register rows without copies: empty lending state, counters 0.
    w->m_strMarcNo = "M3";
    w->SelectTab(TabIndex("CallNoInfo"));
    ASSERT_EQ(copies->Rows(), 2);
    EXPECT_EQ(copies->TextMatrix(1, 4), "L9");  // an unknown location shows its code
    EXPECT_EQ(copies->TextMatrix(1, 8), "");
    EXPECT_EQ(copies->TextMatrix(1, 14), "0");
    EXPECT_EQ(copies->TextMatrix(1, 16), "");
    EXPECT_EQ(sum->RowTexts(1).mid(1), QStringList({"C3", "L9", "1", "1", "1", "0", "0", "0", "0.00%", "0.00%"}));
    // No register rows: both grids hold their captions alone.
    w->m_strMarcNo = "M2";
    w->SelectTab(TabIndex("CallNoInfo"));
    EXPECT_EQ(copies->Rows(), 1);
    EXPECT_EQ(sum->Rows(), 1);
    delete w;
}

// The cases show the search text trimmed and upper-cased before an exact comparison. " b001"
// becomes B001 and marks only A01, while A02, stored as b001, stays plain. With the tick off, or
// on the title path, nothing turns blue.
TEST_F(BookTabs, TheNamedCopyTurnsBlueInExactCase) {
    frmBookInfo* w = Open("M1");
    struct Case {
        int path;
        const char* text;
        bool ticked;
        QString blueProp;  // "" none
    } cases[] = {
        {kBarcodePath, " b001", true, "A01"},   // B001, not b001
        {kPropNoPath, "a02 ", true, "A02"},
        {kBarcodePath, " b001", false, ""},
        {kTitlePath, "A01", true, ""},
    };
    for (const Case& c : cases) {
        w->cboQuickSearch->setCurrentIndex(c.path);
        w->SetQuickSearchText(QString::fromUtf8(c.text));
        w->chkOnly->setChecked(c.ticked);
        w->SelectTab(TabIndex("CallNoInfo"));
        PlatformGrid* g = w->vsItemInfo;
        // All four copies stay listed in every case; only the colour changes.
        ASSERT_EQ(g->Rows(), 5) << c.text;  // the highlight does not filter
        for (int r = 1; r < g->Rows(); ++r) {
            const bool blue = g->TextMatrix(r, 2) == c.blueProp;
            EXPECT_EQ(Fore(g, r, 1), blue ? kBlue : QColor()) << c.text << " row " << r;
            // Both the first data column and the last column turn blue, while column 0 is never
            // coloured.
            EXPECT_EQ(Fore(g, r, g->Cols() - 1), blue ? kBlue : QColor());
            EXPECT_FALSE(Fore(g, r, 0).isValid());
        }
    }
    delete w;
}

// Each register row takes the lending data of the last copy row with its property number. So both
// P1 rows get lend flag 1, counters 40000 and 70000, and dates d2 and e2. P2 has no copy row and
// keeps an empty flag and zero counters.
TEST(BookHoldings, MergeGivesTheLastCopyRowOfAPropertyNumber) {
    const SelectResult reg = MakeSelectResult(
        {"call_no", "prop_no", "bar_code", "dis_location", "cur_loca", "year", "vol_peri", "book_stat_code", "price",
         "carrier_code", "attachment", "shelf_no", "in_date", "rec_flag_upt_date", "resp_wkr", "remark"},
        {{"A", "P1", "B1", "L1", "L1", "", "", "41", "", "", "", "", "", "", "", ""},
         {"A", "P2", "B2", "L1", "L1", "", "", "41", "", "", "", "", "", "", "", ""},
         {"A", "P1", "B3", "L1", "L1", "", "", "41", "", "", "", "", "", "", "", ""}});
    const SelectResult copies = MakeSelectResult(
        {"prop_no", "book_lend_flag", "year_circ_times", "total_circ_times", "fst_use_date", "last_use_date"},
        {{"P1", "0", 1.0, 2.0, "d1", "e1"}, {"P1", "1", 40000.0, 70000.0, "d2", "e2"}});
    const QVector<BookHolding> h = BookMergeHoldings(reg, copies);
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0].book_lend_flag, "1");
    EXPECT_EQ(h[0].year_circ_times, 40000);  // counters are not 16-bit
    EXPECT_EQ(h[0].total_circ_times, 70000);
    EXPECT_EQ(h[0].fst_use_date, "d2");
    EXPECT_EQ(h[1].book_lend_flag, "");
    EXPECT_EQ(h[1].year_circ_times, 0);
    EXPECT_EQ(h[2].last_use_date, "e2");
    // BookCircRate gives the sum over the count as a percentage with two decimals: 3/2 is 150.00%
    // and 70000/1 is 7000000.00%. A zero count gives empty text instead of a division.
    EXPECT_EQ(BookCircRate(3, 2), "150.00%");
    EXPECT_EQ(BookCircRate(10, 2), "500.00%");
    EXPECT_EQ(BookCircRate(70000, 1), "7000000.00%");
    EXPECT_EQ(BookCircRate(5, 0), "");
}

// ------------------------------------------------------------------ loans

TEST_F(BookTabs, CurrentLoansOverdueByTheRulesTimeUnit) {
    // Server time 2024-03-15 10:00:00.
    sql("insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, rule_no_f, pda_flag, renew_times) values"
        " ('P1', 'A01', '2024-03-0109:00:00', '2024-03-15', 'RA', '0', 1),"            // day rule, due today
        " ('P1', 'A02', '2024-03-0209:00:00', '2024-03-14', 'RA', '1', 0),"            // day rule, due yesterday
        " ('P2', 'A03', '2024-03-0309:00:00', '2024-03-1509:59:00', 'RB', '', 0),"     // hour rule, a minute ago
        " ('P2', 'B01', '2024-03-0409:00:00', '2024-03-15', 'ZZ', null, 0)");          // unknown rule: the first (day)
    // Loans are listed newest lend date first, from B01 lent on the 4th down to A01 on the 1st.
    // Column 0 stays unnumbered in this tab.
    frmBookInfo* w = Open("M1");
    w->SelectTab(TabIndex("LendInfo"));
    PlatformGrid* g = w->vsInfo;
    ASSERT_EQ(g->Rows(), 5);
    EXPECT_EQ(g->TextMatrix(0, 0), "4");
    EXPECT_EQ(g->Cols(), 19);
    // A01 is due today under the day rule, so it is not late. A02 is due yesterday and also has
    // pda_flag 1, so it is red on yellow. A03 is due a minute ago under the hour rule, so it is
    // red. B01 is judged by the day rule, so it is plain.
    struct Row {
        const char* prop;
        bool red;
        bool yellow;
    } want[] = {{"B01", false, false}, {"A03", true, false}, {"A02", true, true}, {"A01", false, false}};
    for (int i = 0; i < 4; ++i) {
        const int r = i + 1;
        EXPECT_EQ(g->TextMatrix(r, 2), want[i].prop);  // newest loan first
        EXPECT_EQ(g->TextMatrix(r, 0), "");
        // The colours cover the whole row, so the first, second and last columns are sampled.
        for (int c : {0, 1, 18}) {
            EXPECT_EQ(Fore(g, r, c), want[i].red ? kRed : QColor()) << want[i].prop << " col " << c;
            EXPECT_EQ(Back(g, r, c), want[i].yellow ? kYellow : QColor()) << want[i].prop << " col " << c;
        }
    }
    const QStringList a01 = g->RowTexts(4);
    // The lend date gets a blank between date and time, while the due date in column 10 is shown
    // as stored. Columns 17 and 18 hold the rule number and the reader's code08.
    EXPECT_EQ(a01.mid(1, 9), QStringList({"A", "A01", "B001", "一库", "P1", "甲", "D01", "学生",
                                          "2024-03-01 09:00:00"}));
    EXPECT_EQ(a01[10], "2024-03-15");
    EXPECT_EQ(a01[12], "1");
    EXPECT_EQ(a01[17], "RA");
    EXPECT_EQ(a01[18], "RB001");
    // A loan with an empty due date is overdue; without rules every loan is
    // judged by the date-time: due today at the bare date is then red too.
    sql("update lend_lst set norm_ret_date = '' where prop_no = 'A03'");
    // Clearing the global rule table before reloading makes the loader run with no rules, since
    // the tab reads them at load time.
    g_varCircRule = SelectResult();
    w->SelectTab(TabIndex("LendInfo"));
    for (int r = 1; r < g->Rows(); ++r) EXPECT_EQ(Fore(g, r, 1), kRed) << g->TextMatrix(r, 2).toStdString();
    // No loans: captions only.
    w->m_strMarcNo = "M2";
    w->SelectTab(TabIndex("LendInfo"));
    EXPECT_EQ(g->Rows(), 1);
    EXPECT_EQ(g->TextMatrix(0, 0), "");
    delete w;
}

TEST_F(BookTabs, CopyFilterNarrowsTheLoansPerPath) {
    // Three open loans on M1: A01 and A02 for P1, and B01 for P2.
    sql("insert into lend_lst (cert_id, prop_no, lend_date, norm_ret_date, rule_no_f) values"
        " ('P1', 'A01', '2024-03-0109:00:00', '2024-04-01', 'RA'),"
        " ('P1', 'A02', '2024-03-0209:00:00', '2024-04-01', 'RA'),"
        " ('P2', 'B01', '2024-03-0309:00:00', '2024-04-01', 'RA')");
    frmBookInfo* w = Open("M1");
    struct Case {
        int path;
        const char* text;
        bool ticked;
        QStringList props;
    } cases[] = {
        {kPropNoPath, " a0 ", true, {"A02", "A01"}},
        {kPropNoPath, "a01", true, {"A01"}},
        {kBarcodePath, " b00 ", true, {"A01"}},  // b001 is not B00...
        {kBarcodePath, "b1", true, {"B01"}},
        {kBarcodePath, "b1", false, {"B01", "A02", "A01"}},
        {kTitlePath, "b1", true, {"B01", "A02", "A01"}},
    };
    for (const Case& c : cases) {
        w->cboQuickSearch->setCurrentIndex(c.path);
        w->SetQuickSearchText(QString::fromUtf8(c.text));
        w->chkOnly->setChecked(c.ticked);
        w->SelectTab(TabIndex("LendInfo"));
        QStringList got;
        for (int r = 1; r < w->vsInfo->Rows(); ++r) got << w->vsInfo->TextMatrix(r, 2);
        EXPECT_EQ(got, c.props) << c.text;
        // The count in (0,0) follows the filtered rows, not all loans of the title.
        EXPECT_EQ(w->vsInfo->TextMatrix(0, 0), QString::number(c.props.size()));
    }
    delete w;
}

TEST_F(BookTabs, HistoryShowsReturnedLoansAndTheBackupOnce) {
    // Twelve returned loans (one late, one pda), one open; three backup rows.
    QStringList values;
    // The day i is used for both the lend date and the return date. Loan 3 has two days overdue,
    // loan 5 carries a renew date, and loan 7 is a pda loan. The extra A02 row has no return date.
    for (int i = 1; i <= 12; ++i) {
        const QString day = QStringLiteral("%1").arg(i, 2, 10, QChar('0'));
        values << "('A01', 'P1', '2023-01-" + day + "08:00:00', '2023-02-" + day + "17:30:00', " +
                      QString::number(i == 3 ? 2 : 0) + ", " +
                      (i == 5 ? QString("'2023-01-2010:00:00'") : QString("null")) + ", 'L1', 'L2', 'RA', " +
                      (i == 7 ? "'1'" : "'0'") + ", 'M1')";
    }
    values << "('A02', 'P2', '2024-03-0108:00:00', null, 0, null, 'L1', null, 'RA', '0', 'M1')";
    sql("insert into lend_hist (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, renew_date, code1, code2, "
        "rule_no_f, pda_flag, marc_rec_no_f) values " + values.join(","));
    // The backup rows carry no title number. One has no return date, and one has an unknown
    // current location ZZ, four days overdue and the pda flag.
    sql("insert into lend_hist_bak (prop_no_f, cert_id_f, lend_date, ret_date, excd_days, code1, code2, rule_no_f, pda_flag) values"
        " ('A01', 'P1', '2019-01-0108:00:00', '2019-02-0108:00:00', 0, 'L1', 'L1', 'RA', '0'),"
        " ('A03', 'P2', '2019-03-0108:00:00', '2019-03-0508:00:00', 4, 'L2', 'ZZ', 'RA', '1'),"
        " ('A01', 'P2', '2018-05-0108:00:00', null, 0, 'L1', null, 'RA', '0')");
    frmBookInfo* w = Open("M1");
    w->SelectTab(TabIndex("LendHistory"));
    PlatformGrid* g = w->vsInfo;
    // History rows are numbered from 1 in column 0 and sorted by latest return first. Grid row r
    // therefore holds the loan returned on day 13 - r: row 1 is day 12, and row 10 is day 3, the
    // late one.
    ASSERT_EQ(g->Rows(), 13);  // the open loan is not history yet
    EXPECT_EQ(g->Cols(), 28);
    EXPECT_EQ(g->TextMatrix(0, 0), "12");
    for (int r = 1; r <= 12; ++r) {
        EXPECT_EQ(g->TextMatrix(r, 0), QString::number(r));
        const int day = 13 - r;  // latest return first
        EXPECT_EQ(g->TextMatrix(r, 10), QStringLiteral("2023-02-%1 17:30:00").arg(day, 2, 10, QChar('0')));
        // A late return colours its text red across all 28 columns. The pda background starts at
        // column 1, because column 0 is the print-mark column.
        EXPECT_EQ(Fore(g, r, 0), day == 3 ? kRed : QColor()) << r;
        EXPECT_EQ(Fore(g, r, 27), day == 3 ? kRed : QColor()) << r;
        EXPECT_EQ(Back(g, r, 1), day == 7 ? kYellow : QColor()) << r;
        EXPECT_FALSE(Back(g, r, 0).isValid());  // the print-mark column keeps its colour
        // An empty renew date is shown as a single blank, as BookDateTimeText("") gives.
        EXPECT_EQ(g->TextMatrix(r, 12), day == 5 ? QString("2023-01-20 10:00:00") : QString(" "));
    }
    EXPECT_EQ(g->RowTexts(1).mid(1, 8), QStringList({"A", "A01", "B001", "一库", "P1", "甲", "D01", "学生"}));
    EXPECT_EQ(g->TextMatrix(1, 18), "一库");
    EXPECT_EQ(g->TextMatrix(1, 19), "二库");
    EXPECT_EQ(g->TextMatrix(1, 20), "M1");
    EXPECT_EQ(g->TextMatrix(1, 27), "RB001");

    // Insert twice: the backup rows come once, numbered on, dates as stored.
    for (int i = 0; i < 2; ++i) QTest::keyClick(g, Qt::Key_Insert);
    ASSERT_EQ(g->Rows(), 16);
    EXPECT_EQ(g->TextMatrix(0, 0), "15");
    // The backup rows keep their stored date text, and their empty return date stays empty rather
    // than becoming a blank.
    EXPECT_EQ(g->TextMatrix(13, 0), "13");
    EXPECT_EQ(g->TextMatrix(15, 0), "15");
    // Latest return first, the one never returned before them (as the
    // server sorts an empty value in descending order).
    EXPECT_EQ(g->TextMatrix(13, 10), "");  // a backup row without a return date is listed
    EXPECT_EQ(g->TextMatrix(14, 9), "2019-03-0108:00:00");  // no blank
    // An unknown location code shows as the code itself, as in the holdings grid.
    EXPECT_EQ(g->TextMatrix(14, 19), "ZZ");
    EXPECT_EQ(Fore(g, 14, 0), kRed);
    EXPECT_EQ(Back(g, 14, 1), kYellow);
    EXPECT_FALSE(Fore(g, 15, 0).isValid());
    // Another tab and back: the history again without the backup, which
    // may then be appended again.
    w->SelectTab(TabIndex("LendInfo"));
    w->SelectTab(TabIndex("LendHistory"));
    EXPECT_EQ(g->Rows(), 13);
    w->cmdBak_Click();
    EXPECT_EQ(g->Rows(), 16);
    // The copy filter narrows the backup too.
    w->cboQuickSearch->setCurrentIndex(kPropNoPath);
    w->SetQuickSearchText("a03");
    w->chkOnly->setChecked(true);
    w->SelectTab(TabIndex("LendHistory"));
    EXPECT_EQ(g->Rows(), 1);
    EXPECT_EQ(g->TextMatrix(0, 0), "");
    w->cmdBak_Click();
    ASSERT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 0), "1");
    EXPECT_EQ(g->TextMatrix(0, 0), "1");
    delete w;
}

// A long list is filled in ranges side by side: every row far down gets its
// own number, its dates turned, its rewrite and its colours, as the first
// rows do; repeated texts turned once still come out in every row.
TEST(BookTabGrid, ALongListIsFilledRowByRowAlike) {
    // The result rows are written from index 2 on, and the fill puts result row k+2 into grid row
    // k+1. With numbering on, grid column 0 holds k+1 and each result column c moves to grid
    // column c+1. hiddenTail drops the last result column, so "hidden" never shows.
    const int n = 30000;
    SelectResult r(n, 4);
    for (int k = 0; k < n; ++k) {
        const int row = k + 2;
        r.setData(0, row, QStringLiteral("P%1").arg(k));
        // The day cycles through 1 to 28 every 1000 rows. For example, k=12345 gives
        // 12345/1000=12, so day 13 and "2024-03-13 08:00:00" after the blank is put in.
        r.setData(1, row, QStringLiteral("2024-03-%1").arg(1 + k / 1000 % 28, 2, 10, QChar('0')) + "08:00:00");
        r.setData(2, row, k % 7 == 0 ? QStringLiteral("1") : QStringLiteral("0"));
        r.setData(3, row, QStringLiteral("hidden"));
    }
    BookGridFill how;
    how.forms = {{1, BookCellForm::DateTimeBlank}};
    how.hiddenTail = 1;
    how.numberRows = true;
    // The rewrite works on the grid's cells after numbering. cells[3] therefore holds the flag
    // from result column 2 and turns it into 是 or 否.
    how.rewrite = [](const SelectResult&, int, QStringList& cells) { cells[3] = cells[3] == "1" ? "是" : "否"; };
    how.colours = [](const SelectResult& res, int row) {
        BookRowColours c;
        // The colour callback reads the raw result row, so it sees the flag before the rewrite
        // replaced it.
        if (res.text(2, row) == QLatin1String("1")) c.fore = BookOverdueColour();
        return c;
    };
    PlatformGrid g;
    g.SetCols(4);
    ASSERT_EQ(BookFillFromResult(&g, r, how), n);
    ASSERT_EQ(g.Rows(), n + 1);
    // The sampled rows span the range edges and rows far down. Only k=0 is a multiple of 7 among
    // them, so it alone is coloured.
    for (int k : {0, 1, 999, 1000, 12345, 20001, n - 1}) {
        const int row = k + 1;
        SCOPED_TRACE(k);
        EXPECT_EQ(g.TextMatrix(row, 0), QString::number(k + 1));
        EXPECT_EQ(g.TextMatrix(row, 1), QStringLiteral("P%1").arg(k));
        EXPECT_EQ(g.TextMatrix(row, 2), QStringLiteral("2024-03-%1 08:00:00").arg(1 + k / 1000 % 28, 2, 10, QChar('0')));
        EXPECT_EQ(g.TextMatrix(row, 3), k % 7 == 0 ? QStringLiteral("是") : QStringLiteral("否"));
        EXPECT_EQ(g.CellForeColor(row, 1), k % 7 == 0 ? BookOverdueColour() : QColor());
    }
}

TEST(BookTabGrid, DateTimeWithABlank) {
    // A blank is put in after the ten-character date. Empty text becomes a single blank, and a
    // bare date gets a trailing blank.
    EXPECT_EQ(BookDateTimeText("2024-03-0110:00:00"), "2024-03-01 10:00:00");
    EXPECT_EQ(BookDateTimeText(""), " ");
    EXPECT_EQ(BookDateTimeText("2024-03-01"), "2024-03-01 ");
}

}  // namespace
