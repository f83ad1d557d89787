// MARC subfield columns of the print preview on a real database: the pop-up
// with its designator checks, the filling of a column from each line's record,
// and the caption double-click that reopens the pop-up.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "../records/MarcTestRecords.h"
#include "CommandRegistry.h"
#include "LibEnv.h"
#include "LibError.h"
#include "basLibCommon.h"
#include "PlatformGrid.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "frmFlexPrint.h"
#include "frmFlexPrtNode.h"
#include "gbk.h"
#include "gridcells.h"
#include "msgbox.h"
#include "PrintFixture.h"
#include "testsupport.h"

namespace {

// Makes an SQL string literal by doubling every single quote and wrapping the result in quotes:
// O'Neil becomes 'O''Neil'.
QString Lit(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("'") + t + QStringLiteral("'");
}

// The returned flag is kept by tests that must stop waiting for the pop-up. They set it to false
// once a wait in which no pop-up may open is over.
std::shared_ptr<bool> OnNextNode(std::function<void(frmFlexPrtNode*)> act) {
    return OnNextModal<frmFlexPrtNode>(std::move(act));
}

// Fills both designator boxes, then presses Return in the given box, which is the CN box when none
// is given. Passing the US box shows that Return in either box submits.
void Type(frmFlexPrtNode* d, const QString& cn, const QString& us, QLineEdit* enterIn = nullptr) {
    d->txtCN->setText(cn);
    d->txtUS->setText(us);
    QTest::keyClick(enterIn ? enterIn : d->txtCN, Qt::Key_Return);
}

}  // namespace

class MarcColumn : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        // The temporary program folder exists before the ini file is read, so settings and logs go
        // to it.
        home = std::make_unique<TempProgramFolder>();
        LIB_ReadIniFile();
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
        // The registry is emptied before the printing windows are registered, so the preview
        // window is found afresh for each test.
        ResetCommandRegistry();
        RegisterPrintingWindows();
        // Record 901 has both 010 and 200; record 902 has only 200. Together they show a field
        // present in one record and absent from another.
        Store("0000000901", "C",
              IsoOf({"001 0000000901", "010 ##$a978-7-02-000220-7$dCNY59.70", "200 1#$a红楼梦$f曹雪芹著"}));
        Store("0000000902", "C", IsoOf({"001 0000000902", "200 1#$a三国演义$f罗贯中著"}));
        // A US record: 245 carries its title, 200 nothing.
        Store("0000000903", "U", IsoOf({"001 0000000903", "245 10$aDream of the red chamber"}));
        // 700 twice, the first without $a.
        Store("0000000904", "C", IsoOf({"001 0000000904", "200 1#$a西游记", "700 #0$4著", "700 #0$a吴承恩"}));
        // The print table is filled before the preview opens, because the preview builds its grid
        // from that global table.
        FillPrint();
        w = qobject_cast<frmFlexPrint*>(FlexPrintPreview(nullptr));
        SetWindowValue(w, "m_iSimplePrint", 0);
        SetWindowValue(w, "m_strApp", QStringLiteral("委托申请清单"));
        FlexPrintSetInfo(w, 0, QStringLiteral("委托申请清单"));
        // Every check reads this order grid. Row 0 holds the captions, row 1 holds the identities,
        // and lines start at row 2.
        g = w->grdOrder;
    }
    void TearDown() override {
        // Events are processed after the window closes, so deferred deletions run before the
        // registry is reset and the folder is removed.
        if (w) w->close();
        QApplication::processEvents();
        ResetCommandRegistry();
        home.reset();
        DatabaseSuite::TearDown();
    }

    // Rows of both tables for this number are deleted first, so storing the same number again
    // replaces the record. The ISO bytes are decoded from GBK and stored as one data row with
    // serial 1.
    void Store(const QString& no, const char* type, const QByteArray& iso) {
        sql("delete from marc_data where marc_rec_no=" + Lit(no));
        sql("delete from marc where marc_rec_no=" + Lit(no));
        sql(QStringLiteral("insert into marc (marc_rec_no, marc_type) values (%1, '%2')").arg(Lit(no), QString::fromLatin1(type)));
        sql(QStringLiteral("insert into marc_data (marc_rec_no, data_serial, marc01) values (%1, 1, %2)")
                .arg(Lit(no), Lit(GbkToString(iso))));
    }

    // The request list: four lines with records, one without.
    static void FillPrint() {
        // Five lines; the empty last number is a line without a record. Column 0 of each line
        // carries its record number, and row 0 carries only the captions of columns 1 and 2.
        const QStringList recs = {"0000000901", "0000000902", "0000000903", "0000000904", ""};
        g_lngPrintCols = 2;
        g_lngPrintRows = static_cast<int>(recs.size());
        g_varPrintData.Redim(g_lngPrintRows, g_lngPrintCols);
        g_varPrintData.SetCell(0, 1, QStringLiteral("索书号"));
        g_varPrintData.SetCell(0, 2, QStringLiteral("读者"));
        for (int r = 1; r <= recs.size(); ++r) {
            g_varPrintData.SetCell(r, 0, recs[r - 1]);
            g_varPrintData.SetCell(r, 1, QStringLiteral("I242/%1").arg(r));
            g_varPrintData.SetCell(r, 2, QStringLiteral("读者%1").arg(r));
        }
    }

    // Starts at row 2 because rows 0 and 1 are the caption and the designator row. The result has
    // one entry per line.
    QStringList Column(int col) const {
        QStringList out;
        for (int r = 2; r < g->Rows(); ++r) out << g->TextMatrix(r, col);
        return out;
    }
    // The new column is inserted at column `at`, taken from m_iCurCol, and the column that stood
    // there moves one to the right.
    void NewMarcColumn(int at) {
        w->m_iCurCol = at;
        w->menuNewCol[0]->trigger();
    }

    std::unique_ptr<TempProgramFolder> home;
    frmFlexPrint* w = nullptr;
    PlatformGrid* g = nullptr;
};

TEST_F(MarcColumn, TitleColumnFillsFromEachLinesRecord) {
    MessageResponder boxes;
    const int cols = g->Cols();
    OnNextNode([](frmFlexPrtNode* d) {
        EXPECT_TRUE(d->txtCN->text().isEmpty());
        // When a screenshot folder is set in the environment, the pop-up is saved with a sample
        // designator before it is typed into.
        const QString shots = qEnvironmentVariable("QUORIN_SHOT_DIR");
        if (!shots.isEmpty()) {
            d->txtCN->setText(QStringLiteral("200a"));
            d->grab().save(shots + QStringLiteral("/marcnode.png"));
        }
        Type(d, QStringLiteral("200a"), QString());
    });
    NewMarcColumn(2);
    ASSERT_EQ(g->Cols(), cols + 1);
    EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("新增Marc子字段"));
    // The designator row stores "$", the CN designator, ";", the US designator and ".". Here the
    // US part is empty.
    EXPECT_EQ(g->TextMatrix(1, 2), QStringLiteral("$200a;."));
    // The list column that stood at column 2 has moved to column 3.
    EXPECT_EQ(g->TextMatrix(1, 3), QStringLiteral("读者"));
    // The US record stays empty while the US box is empty; so does the line
    // without a record number.
    EXPECT_EQ(Column(2), (QStringList{"红楼梦", "三国演义", "", "西游记", ""}));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(g->BeforeEdit(2, 2)) << "a MARC column's cells cannot be typed in";

    // A double-click on its caption reopens the pop-up with its designators;
    // a US designator added fills the US line.
    QString seenCn, seenUs;
    OnNextNode([&](frmFlexPrtNode* d) {
        seenCn = d->txtCN->text();
        seenUs = d->txtUS->text();
        Type(d, QStringLiteral("200a"), QStringLiteral("245a"), d->txtUS);
    });
    // A double-click on row 0, the caption of the MARC column, reopens the pop-up filled from the
    // designator row.
    w->grdOrder_DblClick(0, 2);
    EXPECT_EQ(seenCn, QStringLiteral("200a"));
    EXPECT_TRUE(seenUs.isEmpty());
    // With a US designator added, record 903 now shows its 245 title.
    EXPECT_EQ(g->TextMatrix(1, 2), QStringLiteral("$200a;245a."));
    EXPECT_EQ(Column(2), (QStringList{"红楼梦", "三国演义", "Dream of the red chamber", "西游记", ""}));

    // Double-clicks on a data cell or a list column's caption open nothing.
    bool opened = false;
    // A dismissing handler is armed, so a wrongly opened pop-up cannot block. `opened` records
    // whether one opened.
    auto waiting = OnNextNode([&](frmFlexPrtNode* d) {
        opened = true;
        d->reject();
    });
    // Row 3 is a data cell of the MARC column; column 1 at row 0 is a list column's caption.
    w->grdOrder_DblClick(3, 2);
    w->grdOrder_DblClick(0, 1);
    // Waits past pending timers, so an opening deferred by a timer would have happened before the
    // check.
    WaitPastTimers(30);
    *waiting = false;
    EXPECT_FALSE(opened);
}

TEST_F(MarcColumn, ControlFieldAndSecondOccurrence) {
    // A control field such as 001 gives its whole content for any code letter. For 700, the
    // occurrence without $a is skipped and the next one is used. A US record reads the US
    // designator.
    EXPECT_EQ(frmFlexPrint::MarcCellValue("0000000901", "001a", ""), QStringLiteral("0000000901"));
    EXPECT_EQ(frmFlexPrint::MarcCellValue("0000000904", "700a", ""), QStringLiteral("吴承恩"));
    EXPECT_EQ(frmFlexPrint::MarcCellValue("0000000901", "010a", ""), QStringLiteral("978-7-02-000220-7"));
    EXPECT_EQ(frmFlexPrint::MarcCellValue("0000000903", "200a", "245a"), QStringLiteral("Dream of the red chamber"));
    // An unknown record number, an empty number and a missing field each give an empty string, not
    // an error.
    EXPECT_EQ(frmFlexPrint::MarcCellValue("9999999999", "200a", "245a"), QString()) << "a record that cannot be read";
    EXPECT_EQ(frmFlexPrint::MarcCellValue("", "200a", "245a"), QString());
    EXPECT_EQ(frmFlexPrint::MarcCellValue("0000000902", "010a", ""), QString());
}

TEST_F(MarcColumn, DesignatorCheck) {
    struct Case {
        const char* text;
        int result;
    };
    // CheckMarcField returns 1 for three ASCII digits followed by a lower-case letter, 0 when
    // nothing remains after trimming, and -1 otherwise. That covers upper-case letters, two
    // digits, a letter among the digits, and full-width digits or letters. Any control-field tag
    // accepts any letter.
    const Case cases[] = {{"200a", 1},  {" 245a ", 1}, {"", 0},     {"  ", 0},    {"200A", -1},
                          {"20a", -1},  {"2x0a", -1},  {"２００a", -1}, {"200ａ", -1}, {"001z", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(frmFlexPrtNode::CheckMarcField(QString::fromUtf8(c.text)), c.result) << c.text;
}

TEST_F(MarcColumn, RefusedDesignatorsShowTheMessageAndOkEmptiesThatBox) {
    MessageResponder boxes;
    // One OK answer is queued for each of the three refusals the handler causes.
    boxes.answer({kMsgOk, kMsgOk, kMsgOk});
    QStringList after;
    OnNextNode([&](frmFlexPrtNode* d) {
        Type(d, QString(), QString());  // both empty: the sum is 0
        // The US designator has only two digits, so only the US box is emptied and the CN text
        // stays.
        Type(d, QStringLiteral("200a"), QStringLiteral("24a"), d->txtUS);
        after << d->txtCN->text() << d->txtUS->text();
        // The full-width CN designator is refused and its box is emptied; the US box was already
        // empty.
        Type(d, QStringLiteral("２００a"), QString());
        after << d->txtCN->text() << d->txtUS->text();
        Type(d, QStringLiteral("200a"), QStringLiteral("245a"));
    });
    NewMarcColumn(1);
    // Three messages: both boxes empty, the bad US designator and the full-width CN designator.
    // The final valid pair closes the pop-up and creates the column.
    ASSERT_EQ(boxes.count(), 3);
    for (const MsgRecord& m : boxes.boxes()) {
        EXPECT_EQ(m.text, QStringLiteral("Marc子字段格式错误!"));
        EXPECT_EQ(m.kind, MsgKind::Error);
        EXPECT_EQ(m.buttons, MsgButtons::OkCancel);
    }
    EXPECT_EQ(after, (QStringList{"200a", "", "", ""}));
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("$200a;245a."));
}

TEST_F(MarcColumn, CancelAfterTheMessageOrEscRemovesTheNewColumn) {
    MessageResponder boxes;
    boxes.answer(kMsgCancel);
    // Row 1 before the pop-up. An unchanged row shows that the new column was taken out again.
    const QStringList identities = g->RowTexts(1);
    // An upper-case code letter is refused; the queued Cancel answer to that message ends the
    // pop-up and takes out the new column.
    OnNextNode([](frmFlexPrtNode* d) { Type(d, QStringLiteral("200A"), QString()); });
    NewMarcColumn(1);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(g->RowTexts(1), identities);
    OnNextNode([](frmFlexPrtNode* d) {
        d->txtCN->setText(QStringLiteral("200a"));
        QTest::keyClick(d->txtCN, Qt::Key_Escape);
    });
    NewMarcColumn(2);
    EXPECT_EQ(g->RowTexts(1), identities);
    // After Esc, the column at 2 is still the list column, so no MARC column was inserted.
    EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("读者"));
}

TEST_F(MarcColumn, AnotherWindowBecomingActiveClosesThePopUpAsEsc) {
    w->show();
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.show();
    const QStringList identities = g->RowTexts(1);
    OnNextNode([&](frmFlexPrtNode* d) {
        // The pop-up is made active first, so the later switch to the other window is a real
        // change of the active window.
        d->activateWindow();
        QApplication::processEvents();
        d->txtCN->setText(QStringLiteral("200a"));
        other.activateWindow();
        // Set explicitly as well, because activateWindow alone may not change the active window on
        // every display.
        QApplication::setActiveWindow(&other);
    });
    NewMarcColumn(1);
    EXPECT_EQ(g->RowTexts(1), identities);
}

// The column reads the records of all its lines at once; every cell is what
// reading that line's record alone gives, for lines with missing records,
// repeated records, both formats, authority records, damaged and missing
// texts and lines without a record number.
TEST_F(MarcColumn, FillGivesEachLineTheValueOfItsRecordReadAlone) {
    Store("0000000905", "U", IsoOf({"001 0000000905", "100 1#$aCao, Xueqin", "245 10$aThe story of the stone"}));
    // The record type is a lower-case letter.
    Store("0000000906", "u", IsoOf({"001 0000000906", "100 1#$aLuo, Guanzhong"}));  // a US authority record
    sql("delete from marc_data where marc_rec_no in ('0000000907', '0000000908')");
    sql("delete from marc where marc_rec_no in ('0000000907', '0000000908')");
    // Record 907 has a marc row but no data row. Record 908 has a data row whose text is not a
    // record.
    sql("insert into marc (marc_rec_no, marc_type) values ('0000000907', 'C')");  // catalogued later: no text
    sql("insert into marc (marc_rec_no, marc_type) values ('0000000908', 'C')");
    sql("insert into marc_data (marc_rec_no, data_serial, marc01) values ('0000000908', 1, 'not a record')");
    // The lines repeat records 901 and 903 and include an empty number, blanks only, an unknown
    // number, the types above, and a line whose number has no text.
    const QStringList lines = {"0000000901", "0000000903", "0000000901", "", "  ", "9999999999", "0000000907",
                               "0000000906", "0000000904", "0000000905", "0000000908", "0000000903", "0000000902"};
    // Replaces the preview's lines: each grid row from 2 on carries one record number as its row
    // data, which the fill reads.
    g->SetRows(2 + static_cast<int>(lines.size()));
    for (int i = 0; i < lines.size(); ++i) g->SetRowData(2 + i, lines[i]);
    const int col = 1;

    const struct {
        const char* cn;
        const char* us;
    } designators[] = {{"200a", "245a"}, {"200a", ""}, {"", "245a"}, {"001a", "001z"}, {"700a", "100a"}, {"010d", "245b"}};
    // For each designator pair, the whole-column fill must equal MarcCellValue computed line by
    // line. Pairs with one side empty, control fields and repeated fields are all covered.
    for (const auto& d : designators) {
        const QString cn = QString::fromLatin1(d.cn), us = QString::fromLatin1(d.us);
        g->SetTextMatrix(1, col, QStringLiteral("$%1;%2.").arg(cn, us));
        w->subShowMarc(col);
        QStringList alone;
        for (const QString& no : lines) alone << frmFlexPrint::MarcCellValue(no, cn, us);
        EXPECT_EQ(Column(col), alone) << d.cn << ";" << d.us;
    }
    // What the lines show with the title designators, as a reader of the
    // list sees it.
    g->SetTextMatrix(1, col, QStringLiteral("$200a;245a."));
    w->subShowMarc(col);
    // With the title designators, 901 and 904 give their 200 title and 903 and 905 give their 245
    // title. Every line without readable text, or without that field, stays empty.
    EXPECT_EQ(Column(col), (QStringList{"红楼梦", "Dream of the red chamber", "红楼梦", "", "", "", "", "", "西游记",
                                        "The story of the stone", "", "Dream of the red chamber", "三国演义"}));
}

// The worker's mouse on the caption of a MARC subfield column: a
// double-click opens its boxes and leaves the lines in their order; a single
// click sorts by it, as on any caption, once no second click has come.
TEST_F(MarcColumn, CaptionDoubleClickOpensTheBoxesWithoutSorting) {
    MessageResponder boxes;
    OnNextNode([](frmFlexPrtNode* d) { Type(d, QStringLiteral("200a"), QString()); });
    NewMarcColumn(1);
    ASSERT_EQ(g->TextMatrix(1, 1), QStringLiteral("$200a;."));
    // The window is shown and sized, so the header has real section positions for the mouse
    // events.
    w->resize(1000, 700);
    w->show();
    QApplication::processEvents();
    const QStringList order = Column(2);
    QHeaderView* header = g->horizontalHeader();
    // The middle of header section 0, which is the MARC column at grid column 1, as the sort
    // checks below show.
    const QPoint caption(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2);

    int opened = 0;
    auto waiting = OnNextNode([&](frmFlexPrtNode* d) {
        ++opened;
        QTest::keyClick(d->txtCN, Qt::Key_Escape);
    });
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, caption);
    // Waits past the double-click interval, so a single-click sort still pending from the first
    // click would have run by now.
    WaitPastTimers(QApplication::doubleClickInterval() + 200);
    *waiting = false;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Column(2), order) << "the double-click sorted the lines";
    // Column 1 has no sort state and the header shows no arrow.
    EXPECT_EQ(g->ColSort(1), 0);
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "the double-click drew a sort arrow";
    // Once more as a display delivers it: press, release, press, the
    // double-click, release. Neither release may draw an arrow, looked at
    // before the double-click interval has passed as after it.
    waiting = OnNextNode([&](frmFlexPrtNode* d) {
        ++opened;
        QTest::keyClick(d->txtCN, Qt::Key_Escape);
    });
    // The order a display sends for a double-click: press, release, press, double-click, release.
    // No step may leave a sort arrow.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, caption);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "the double-click's first click drew a sort arrow";
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, caption);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, caption);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "the double-click drew a sort arrow";
    WaitPastTimers(QApplication::doubleClickInterval() + 200);
    *waiting = false;
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(Column(2), order);
    EXPECT_EQ(header->sortIndicatorSection(), -1);

    // One click: sorted by the column, ascending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "the arrow came before the sort";
    EXPECT_TRUE(WaitFor([&] { return g->ColSort(1) == 1; }));
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QStringList titles = Column(1);
    QStringList sorted = titles;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(titles, sorted);
    // The caption shows whole beside its arrow.
    EXPECT_TRUE(CaptionWholeBesideSortArrow(g, 1));
    if (const QString shots = qEnvironmentVariable("QUORIN_SHOT_DIR"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/marccaption-sorted.png"));
    EXPECT_EQ(boxes.count(), 0);
}
