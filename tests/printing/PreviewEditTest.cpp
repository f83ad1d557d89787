// Reshaping the previewed list: the column commands of "表格操作", the display
// styles of "展现样式", the style dialog and page texts, driven headless on a
// preview filled as the fulfilment window fills its request list.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "PlatformGrid.h"
#include "PrintFixture.h"
#include "frmFlexPrtStyle.h"
#include "msgbox.h"
#include "units.h"


// Each test gets a freshly loaded preview of a four-column request list, with the window in w and
// its grid in g. The tests drive it through menu actions found by object name.
class PreviewEdit : public PrintFixture {
protected:
    void SetUp() override {
        // The base fixture's setup runs before the print table is filled and the preview is loaded
        // from it.
        PrintFixture::SetUp();
        // A request list: record numbers in column 0, the lines as the
        // fulfilment window hands them over.
        FillPrintTable({QStringLiteral("书名"), QStringLiteral("索书号"), QStringLiteral("册数"), QStringLiteral("读者")},
                       {{QStringLiteral("红楼梦"), QStringLiteral("I242/1"), QStringLiteral("10"), QStringLiteral("王伟")},
                        {QStringLiteral("三国演义"), QStringLiteral("I242/2"), QStringLiteral("9"), QStringLiteral("李娜")},
                        {QStringLiteral("水浒传"), QStringLiteral("I242/3"), QStringLiteral("100"), QStringLiteral("王伟")},
                        {QStringLiteral("西游记"), QStringLiteral("I242/4"), QStringLiteral("9"), QStringLiteral("张敏")}},
                       {QStringLiteral("901"), QStringLiteral("902"), QStringLiteral("903"), QStringLiteral("904")});
        // LoadPreview builds the window from the filled table. The list lines then sit from grid
        // row 2 on, because row 0 is the caption row and row 1 the identity row.
        w = LoadPreview(QStringLiteral("委托申请清单"), 0);
        g = w->grdOrder;
    }
    void TearDown() override {
        // w stays null if setup stopped before LoadPreview, so the check is needed. Processing
        // events afterwards lets what the close posted be handled before the base teardown.
        if (w) w->close();
        QApplication::processEvents();
        PrintFixture::TearDown();
    }
    void Trigger(const char* name, int col) {
        // The column commands read the column they act on from m_iCurCol, so it is set before the
        // action fires.
        w->m_iCurCol = col;
        QAction* a = w->findChild<QAction*>(QString::fromLatin1(name));
        // ASSERT_NE in a void helper returns only from the helper. The calling test goes on and
        // fails on its own checks if the action is missing.
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    QStringList Column(int col) const {
        // Only data lines are collected: starting at row 2 skips the caption and identity rows, so
        // a four-line list gives four entries.
        QStringList out;
        for (int r = 2; r < g->Rows(); ++r) out << g->TextMatrix(r, col);
        return out;
    }
    QStringList InsertItems() const {
        // Item texts come back in menu order. The tests compare whole lists, so an item added by a
        // deleted column must follow the fixed items.
        QStringList out;
        for (QAction* a : w->menuInsert->actions()) out << a->text();
        return out;
    }

    frmFlexPrint* w = nullptr;
    PlatformGrid* g = nullptr;
    // Records the message boxes the preview raises, so tests can read their texts.
    MessageResponder boxes;
};

// The sort compares values, not text: 10, 9, 100, 9 ascending gives 9, 9, 10, 100, where a text
// sort would put 10 and 100 first. The two 9s keep their list order, and column 0 is renumbered 1
// to 4 after each sort.
TEST_F(PreviewEdit, SortByNumberColumnOrdersByValueAndRenumbers) {
    Trigger("menuAsc", 3);
    EXPECT_EQ(Column(3), (QStringList{"9", "9", "10", "100"}));
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3", "4"}));
    // RowData holds the record number given as FillPrintTable's third argument, so it shows which
    // original line now sits in each row.
    EXPECT_EQ(g->RowData(2).toString(), QStringLiteral("902")) << "record numbers travel with their lines";
    EXPECT_EQ(g->RowData(5).toString(), QStringLiteral("903"));
    // ColSort records the direction: 1 after the ascending command, 2 after the descending one.
    EXPECT_EQ(g->ColSort(3), 1);
    Trigger("menuDesc", 3);
    EXPECT_EQ(Column(3), (QStringList{"100", "10", "9", "9"}));
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(g->ColSort(3), 2);
    EXPECT_EQ(g->TextMatrix(0, 3), QStringLiteral("册数"));
    EXPECT_EQ(g->TextMatrix(1, 3), QStringLiteral("册数")) << "caption and identity rows stay in place";
}

TEST_F(PreviewEdit, SortWithoutRowNumberingLetsTheNumbersTravel) {
    w->m_iAddOrder = 0;
    Trigger("menuDesc", 3);
    EXPECT_EQ(Column(3), (QStringList{"100", "10", "9", "9"}));
    EXPECT_EQ(Column(0), (QStringList{"3", "1", "2", "4"}));
}

TEST_F(PreviewEdit, ColumnAlignmentLeavesTheCaption) {
    // The column command writes 7 into rows 1 and below of column 1 only. Row 0 stays at 4, and a
    // data cell of another column stays at 1.
    Trigger("menuColRightAlign", 1);
    for (int r = 1; r < g->Rows(); ++r) EXPECT_EQ(g->CellAlignment(r, 1), PlatformGrid::FlexAlignment(7)) << r;
    EXPECT_EQ(g->CellAlignment(0, 1), PlatformGrid::FlexAlignment(4));
    EXPECT_EQ(g->CellAlignment(2, 2), PlatformGrid::FlexAlignment(1)) << "other columns untouched";
}

TEST_F(PreviewEdit, DisplayAlignmentTakesAllDataCellsOrOnlyTheSelection) {
    // With nothing highlighted, the display command covers every cell of columns 1 and up, caption
    // row included, and leaves the row-number column 0 alone.
    Trigger("menuCenterAlign", 2);
    for (int c = 1; c < g->Cols(); ++c) {
        for (int r = 1; r < g->Rows(); ++r) EXPECT_EQ(g->CellAlignment(r, c), PlatformGrid::FlexAlignment(4));
        EXPECT_EQ(g->CellAlignment(0, c), PlatformGrid::FlexAlignment(4));
    }
    EXPECT_NE(g->CellAlignment(2, 0), PlatformGrid::FlexAlignment(4)) << "row numbers untouched";

    // After "选中列" only that column's data cells.
    Trigger("menuSelect", 4);
    // Selecting a column highlights its data lines, rows 2 to the last. The order of r1 and r2 is
    // not fixed, hence min and max.
    EXPECT_EQ(g->HighLight(), 1);
    int r1, c1, r2, c2;
    g->SelectionRange(r1, c1, r2, c2);
    EXPECT_EQ(std::min(r1, r2), 2);
    EXPECT_EQ(std::max(r1, r2), g->Rows() - 1);
    EXPECT_EQ(c1, 4);
    EXPECT_EQ(c2, 4);
    // With HighLight at 1, the same kind of command touches only the selected cells of column 4,
    // so column 3 keeps the centring set before.
    Trigger("menuRightAlign", 1);
    for (int r = 2; r < g->Rows(); ++r) {
        EXPECT_EQ(g->CellAlignment(r, 4), PlatformGrid::FlexAlignment(7));
        EXPECT_EQ(g->CellAlignment(r, 3), PlatformGrid::FlexAlignment(4));
    }
    EXPECT_EQ(g->CellAlignment(1, 4), PlatformGrid::FlexAlignment(4)) << "the identity row is not selected";
}

TEST_F(PreviewEdit, DeletedListColumnWaitsUnderInsertAndComesBackAtTheCurrentColumn) {
    // Deleting a list column does not remove it. It moves to the last position, hidden and marked
    // "Hide" in ColData, with its identity text kept in row 1, and the columns after it shift left
    // one place.
    Trigger("menuCut", 2);  // 索书号
    const int last = g->Cols() - 1;
    EXPECT_EQ(g->TextMatrix(1, last), QStringLiteral("索书号"));
    EXPECT_TRUE(g->ColHidden(last));
    EXPECT_EQ(g->ColData(last).toString(), QStringLiteral("Hide"));
    EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("册数"));
    // The new insert item is named from the identity text and follows the two fixed items.
    // m_iLastColMenu holds its index, 2, and menuNewCol[2] is that item, named menuNewCol_2.
    EXPECT_EQ(InsertItems(), (QStringList{"新增Marc子字段", "自定义列", "索书号"}));
    EXPECT_EQ(w->m_iLastColMenu, 2);
    EXPECT_EQ(w->menuNewCol[2]->objectName(), QStringLiteral("menuNewCol_2"));

    // Back at column 1 (the current column), its item gone.
    w->m_iCurCol = 1;
    // Restoring moves the hidden column back in front of the current column 1, shows it and clears
    // its ColData, so the former column 1 shifts to 2. The item is removed, and the caption cell
    // has its caption colour again.
    w->menuNewCol[2]->trigger();
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("索书号"));
    EXPECT_FALSE(g->ColHidden(1));
    EXPECT_FALSE(g->ColData(1).isValid());
    EXPECT_EQ(Column(1), (QStringList{"I242/1", "I242/2", "I242/3", "I242/4"}));
    EXPECT_EQ(g->TextMatrix(1, 2), QStringLiteral("书名"));
    EXPECT_EQ(InsertItems(), (QStringList{"新增Marc子字段", "自定义列"}));
    EXPECT_EQ(g->CellBackColor(0, 1), ColorFromBgr(0xE0E0E0));

    // Deleted again, it gets a new item.
    Trigger("menuCut", 1);
    // A second delete of the same column makes a fresh item again.
    EXPECT_EQ(InsertItems(), (QStringList{"新增Marc子字段", "自定义列", "索书号"}));
}

TEST_F(PreviewEdit, ItemOfAColumnNoLongerThereLeavesTheGridAlone) {
    Trigger("menuCut", 2);
    // Entering and leaving the transposed view rebuilds the grid from the print table. The column
    // deleted first is visible again, while its item stays in the menu.
    w->menuTransPos->trigger();
    w->menuExitTransPos->trigger();  // rebuilt: the hidden column is gone
    Trigger("menuCut", 4);           // 读者, to have a hidden column anyway
    // The column count and identity row are kept to show that the restore below changes nothing.
    const int cols = g->Cols();
    const QStringList identities = g->RowTexts(1);
    w->m_iCurCol = 1;
    // The rebuilt table shows 索书号 again: rename its identity away to model
    // a template that left the column out.
    g->SetTextMatrix(1, 2, QStringLiteral("其他"));
    // The item's identity now matches no hidden column, so nothing moves. Only the renamed cell
    // differs from the kept identities, the item is dropped, and the item of the other hidden
    // column stays.
    w->menuNewCol[2]->trigger();  // 索书号
    EXPECT_EQ(g->Cols(), cols);
    QStringList now = g->RowTexts(1);
    now[2] = identities[2];
    EXPECT_EQ(now, identities);
    EXPECT_FALSE(InsertItems().contains(QStringLiteral("索书号"))) << "the item that restores nothing goes";
    EXPECT_TRUE(InsertItems().contains(QStringLiteral("读者")));
}

TEST_F(PreviewEdit, MarcAndCustomColumnsAreDeletedForGood) {
    const int cols = g->Cols();
    // The custom-column item inserts at the current column 2: its caption is filled, its identity
    // empty, and the later columns shift right. The grid is then editable by keyboard and mouse.
    Trigger("menuNewCol_1", 2);
    EXPECT_EQ(g->Cols(), cols + 1);
    EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("自定义列"));
    EXPECT_TRUE(g->TextMatrix(1, 2).isEmpty());
    EXPECT_EQ(g->TextMatrix(1, 3), QStringLiteral("索书号"));
    EXPECT_EQ(g->EditMode(), PlatformGrid::Editable::KeyboardMouse);
    // A custom column is removed outright on delete: the count is back to the start and no insert
    // item appears.
    Trigger("menuCut", 2);
    EXPECT_EQ(g->Cols(), cols);
    // A MARC subfield column (its spec in the identity row).
    g->SetTextMatrix(1, 1, QStringLiteral("$200a;245a."));
    // A column whose identity holds a MARC spec also goes for good: one column fewer than at the
    // start, and the insert menu keeps only its two fixed items.
    Trigger("menuCut", 1);
    EXPECT_EQ(g->Cols(), cols - 1);
    EXPECT_EQ(InsertItems(), (QStringList{"新增Marc子字段", "自定义列"}));
}

TEST_F(PreviewEdit, EditGuardAllowsCaptionsAndCustomCellsOnly) {
    // The custom column at 1 pushes the first list column to 2, which the checks below rely on.
    Trigger("menuNewCol_1", 1);
    EXPECT_TRUE(g->BeforeEdit(0, 2)) << "a list column's caption";
    EXPECT_FALSE(g->BeforeEdit(2, 2)) << "a list column's cell";
    EXPECT_TRUE(g->BeforeEdit(2, 1)) << "a custom column's cell";
    // Writing a MARC spec into column 3's identity row makes the guard treat that column as MARC.
    g->SetTextMatrix(1, 3, QStringLiteral("$200a;."));
    EXPECT_FALSE(g->BeforeEdit(3, 3)) << "a MARC column's cell";

    // Typing: the list cell refuses, the custom cell takes it.
    w->show();
    // Typing needs a shown window with focus on the grid. The key typed into the list cell is
    // refused and the text stays.
    g->SetCurrentCell(2, 2);
    g->setFocus();
    QTest::keyClicks(g, QStringLiteral("x"));
    QApplication::processEvents();
    EXPECT_EQ(g->TextMatrix(2, 2), QStringLiteral("红楼梦"));
    g->SetCurrentCell(2, 1);
    // For the custom cell the editor is opened explicitly. It is a QLineEdit child of the
    // viewport, and Return commits its text to the cell.
    g->EditCell();
    QApplication::processEvents();
    auto* editor = g->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("已核"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g->TextMatrix(2, 1), QStringLiteral("已核"));
}

TEST_F(PreviewEdit, RenameKeepsThePrintTableCaptionInTheIdentityRow) {
    w->show();
    // Rename opens a caption editor for the current column. Return writes the new text to row 0
    // only, while row 1 keeps the print table's caption.
    Trigger("menuRename", 4);
    QLineEdit* editor = g->CaptionEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("借阅人"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g->TextMatrix(0, 4), QStringLiteral("借阅人"));
    EXPECT_EQ(g->TextMatrix(1, 4), QStringLiteral("读者"));
    // The insert item made by the delete is named from row 1, so it shows the original caption,
    // not the renamed one.
    Trigger("menuCut", 4);
    EXPECT_EQ(InsertItems().last(), QStringLiteral("读者"));
    // Esc gives a rename up.
    Trigger("menuRename", 1);
    ASSERT_NE(g->CaptionEditor(), nullptr);
    g->CaptionEditor()->setText(QStringLiteral("题名"));
    // Escape closes the editor without writing, so the old caption stays.
    QTest::keyClick(g->CaptionEditor(), Qt::Key_Escape);
    EXPECT_EQ(g->TextMatrix(0, 1), QStringLiteral("书名"));
}

TEST_F(PreviewEdit, MergeAndUnmergeEqualNeighbours) {
    Trigger("menuAsc", 4);  // by code point: 张敏, 李娜, 王伟, 王伟
    ASSERT_EQ(Column(4), (QStringList{"张敏", "李娜", "王伟", "王伟"}));
    // Merging joins vertically adjacent equal cells of the column. The two equal names in rows 4
    // and 5 become one cell starting at row 4 with span 2, and a lone name keeps span 1.
    Trigger("menuUnion", 4);
    // RefreshMerges runs before each span is read, so the spans reflect the command just run.
    g->RefreshMerges();
    EXPECT_EQ(g->CellRowSpan(4, 4), 2);
    EXPECT_EQ(g->CellRowSpan(2, 4), 1);
    Trigger("menuDisUnion", 4);
    g->RefreshMerges();
    EXPECT_EQ(g->CellRowSpan(4, 4), 1);
}

TEST_F(PreviewEdit, FontChangeRefitsRowsAndCancelChangesNothing) {
    const QFont before = g->font();
    // OnNextModal handles the next QFontDialog as it opens. Rejecting it leaves the grid font as
    // it was.
    OnNextModal<QFontDialog>([](QFontDialog* d) { d->reject(); });
    Trigger("menuDataFont", 1);
    EXPECT_EQ(g->font(), before);

    const int height = g->RowHeight(2);
    // The accepted font has size 28 and underline. The size carries over, the underline is
    // dropped, and row 2 grows taller.
    OnNextModal<QFontDialog>([](QFontDialog* d) {
        QFont big(QStringLiteral("Noto Sans CJK SC"));
        big.setPointSize(28);
        big.setUnderline(true);
        d->setCurrentFont(big);
        d->accept();
    });
    Trigger("menuDataFont", 1);
    EXPECT_EQ(g->font().pointSize(), 28);
    EXPECT_FALSE(g->font().underline()) << "underline is not taken over";
    EXPECT_GT(g->RowHeight(2), height);
    EXPECT_TRUE(g->RowHidden(1)) << "the identity row stays hidden";

    // With a highlighted selection only its cells take the font.
    Trigger("menuSelect", 2);
    QFont small(QStringLiteral("Noto Sans CJK SC"));
    small.setPointSize(7);
    // subDataFont is called directly with a font. With column 2 highlighted, only its cells take
    // size 7, while column 1 keeps 28.
    w->subDataFont(small);
    EXPECT_EQ(g->CellFont(2, 2).pointSize(), 7);
    EXPECT_EQ(g->CellFont(2, 1).pointSize(), 28);
}

TEST_F(PreviewEdit, TextStyleGoesToSelectionOrWholeGrid) {
    // With nothing selected, the raised style goes to both TextStyle and TextStyleFixed as 1. With
    // column 3 selected, the inset style 2 goes to its cells only, and other cells still report 1.
    Trigger("menuTextRaised", 1);
    EXPECT_EQ(g->TextStyle(), 1);
    EXPECT_EQ(g->TextStyleFixed(), 1);
    Trigger("menuSelect", 3);
    Trigger("menuTextInset", 1);
    EXPECT_EQ(g->CellTextStyle(2, 3), 2);
    EXPECT_EQ(g->CellTextStyle(2, 1), 1);
}

TEST_F(PreviewEdit, PageTextsFromTheEntryBox) {
    // The click position is set in twips, as a single click on the page leaves it, and the double
    // click places the entry box there.
    w->m_iClickX = 600;
    w->m_iClickY = 7000;
    w->Frame1_DblClick();
    EXPECT_TRUE(w->txtAdd->isVisibleTo(w));
    EXPECT_EQ(w->txtAdd->toPlainText(), QStringLiteral("在这里插入文本"));
    // A blank-only entry is dropped. Return hides the box, and lblInfo keeps its seven page texts,
    // indices 0 to 6.
    w->txtAdd->setPlainText(QStringLiteral("   "));
    QTest::keyClick(w->txtAdd, Qt::Key_Return);
    EXPECT_FALSE(w->txtAdd->isVisibleTo(w));
    EXPECT_EQ(w->lblInfo.size(), 7) << "a blank entry creates nothing";
    EXPECT_EQ(w->m_iLastText, 6);

    w->Frame1_DblClick();
    // A real entry becomes page text 7 at the clicked point. Return and the keypad Enter both end
    // an entry.
    w->txtAdd->setPlainText(QStringLiteral("核对人："));
    QTest::keyClick(w->txtAdd, Qt::Key_Return);
    ASSERT_EQ(w->lblInfo.size(), 8);
    EXPECT_EQ(w->m_iLastText, 7);
    EXPECT_EQ(w->lblInfo[7]->objectName(), QStringLiteral("lblInfo_7"));
    EXPECT_EQ(w->lblInfo[7]->toPlainText(), QStringLiteral("核对人：")) << "Enter adds no line break";
    EXPECT_EQ(w->Twips(w->lblInfo[7]).topLeft(), QPoint(600, 7000));
    w->Frame1_DblClick();
    w->txtAdd->setPlainText(QStringLiteral("审核："));
    QTest::keyClick(w->txtAdd, Qt::Key_Enter);
    ASSERT_EQ(w->lblInfo.size(), 9);
    EXPECT_EQ(w->m_iLastText, 8);
    EXPECT_EQ(w->lblInfo[8]->toPlainText(), QStringLiteral("审核："));

    // No page text is ever current: the text commands change nothing.
    w->subLabelDel();
    w->subLabelHide();
    // Neither delete nor hide acted, since m_iCurText is -1 after the double click: the count and
    // the Tag are unchanged.
    EXPECT_EQ(w->lblInfo.size(), 9);
    EXPECT_TRUE(w->lblInfo[8]->property("Tag").toString().isEmpty());
    // Made current (as a later caller could), they act.
    w->m_iCurText = 7;
    // Hiding marks text 7 with Tag "Hide". Deleting then removes it, the later text shifts down
    // into index 7, and m_iLastText follows.
    w->subLabelHide();
    EXPECT_EQ(w->lblInfo[7]->property("Tag").toString(), QStringLiteral("Hide"));
    w->subLabelDel();
    ASSERT_EQ(w->lblInfo.size(), 8);
    EXPECT_EQ(w->lblInfo[7]->toPlainText(), QStringLiteral("审核："));
    EXPECT_EQ(w->m_iLastText, 7);
}

// ----------------------------------------------------------------- style

TEST_F(PreviewEdit, HorizontalLinesOnlyChangesJustTheLineMode) {
    // BackColor may be invalid if never set, so the check below counts invalid as white on both
    // sides.
    const QColor back = g->BackColor();
    // The line-style showing of the dialog hides row 0 and shows the line mode in row 4. Choosing
    // horizontal-only and pressing OK sets mode 4 on normal and fixed rows alike, keeps width 1
    // and leaves the back colour.
    OnNextModal<frmFlexPrtStyle>([](frmFlexPrtStyle* d) {
        EXPECT_EQ(d->lblHelp->text(), QStringLiteral("设定网格线风格："));
        EXPECT_TRUE(d->grdColor->RowHidden(0));
        EXPECT_FALSE(d->grdColor->RowHidden(4));
        EXPECT_EQ(d->grdColor->TextMatrix(4, 1), QStringLiteral("正常显示"));
        d->grdColor->SetTextMatrix(4, 1, QStringLiteral("只显示水平线"));
        d->cmdOK->click();
    });
    Trigger("menuGridLine", 1);
    EXPECT_EQ(g->GridLines(), 4);
    EXPECT_EQ(g->GridLinesFixed(), 4) << "the fixed rows too";
    EXPECT_EQ(g->GridLineWidth(), 1);
    EXPECT_EQ(g->BackColor().isValid() ? g->BackColor() : QColor(Qt::white), back.isValid() ? back : QColor(Qt::white));
    EXPECT_EQ(g->ShownBackColor(3, 2), QColor(Qt::white));
}

TEST_F(PreviewEdit, ColoursGoToTheHighlightedSelectionOnly) {
    // With column 2 highlighted, square 0 gives the back colour and square 1 the fore colour of
    // the selected cells only. Cell (3,1) stays white and the grid's own BackColor stays unset.
    Trigger("menuSelect", 2);
    OnNextModal<frmFlexPrtStyle>([](frmFlexPrtStyle* d) {
        EXPECT_EQ(d->lblHelp->text(), QStringLiteral("点击颜色方块重新设定："));
        d->SetSquareColor(0, QColor(0xFF, 0xFF, 0x00));
        d->SetSquareColor(1, QColor(0x00, 0x00, 0xFF));
        d->cmdOK->click();
    });
    Trigger("menuGridColor", 1);
    EXPECT_EQ(g->ShownBackColor(3, 2), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(g->ShownForeColor(3, 2), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(g->ShownBackColor(3, 1), QColor(Qt::white));
    EXPECT_FALSE(g->BackColor().isValid());
}

TEST_F(PreviewEdit, ColoursWithoutHighlightTakeTheGridAndTheCurrentCell) {
    // With HighLight at 0 the squares go to the whole grid: 0 to BackColor and BackColorFixed, 1
    // to ForeColor, 3 to SheetBorder. Square 0 also becomes the own colour of the current cell
    // (3,2).
    g->SetCurrentCell(3, 2);
    g->SetHighLight(0);
    OnNextModal<frmFlexPrtStyle>([](frmFlexPrtStyle* d) {
        d->SetSquareColor(0, QColor(0xEE, 0xEE, 0xFF));
        d->SetSquareColor(1, QColor(0x80, 0x00, 0x00));
        d->SetSquareColor(3, QColor(0xFF, 0x00, 0x00));
        d->cmdOK->click();
    });
    Trigger("menuGridColor", 1);
    EXPECT_EQ(g->BackColor(), QColor(0xEE, 0xEE, 0xFF));
    EXPECT_EQ(g->BackColorFixed(), QColor(0xEE, 0xEE, 0xFF));
    EXPECT_EQ(g->ForeColor(), QColor(0x80, 0x00, 0x00));
    EXPECT_EQ(g->CellBackColor(3, 2), QColor(0xEE, 0xEE, 0xFF)) << "the current cell's own colour";
    EXPECT_FALSE(g->CellBackColor(4, 2).isValid());
    EXPECT_EQ(g->SheetBorder(), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(g->CellBackColor(0, 2), ColorFromBgr(0xE0E0E0)) << "the caption row keeps its own colour";
}

TEST_F(PreviewEdit, CancelKeepsTheGridAndTheNextShowingReadsItAgain) {
    // Cancel discards both the square colour and the typed line settings, so the grid keeps an
    // unset back colour, mode 1 and width 1.
    OnNextModal<frmFlexPrtStyle>([](frmFlexPrtStyle* d) {
        d->SetSquareColor(0, QColor(0x12, 0x34, 0x56));
        d->grdColor->SetTextMatrix(4, 1, QStringLiteral("不显示"));
        d->grdColor->SetTextMatrix(5, 1, QStringLiteral("3"));
        d->cmdCancel->click();
    });
    Trigger("menuGridColor", 1);
    EXPECT_FALSE(g->BackColor().isValid());
    EXPECT_EQ(g->GridLines(), 1);
    EXPECT_EQ(g->GridLineWidth(), 1);
    QColor shown;
    QString mode;
    // The next showing reads the grid again, not the cancelled edits: the unset back colour shows
    // as white and the mode as normal.
    OnNextModal<frmFlexPrtStyle>([&](frmFlexPrtStyle* d) {
        shown = d->SquareColor(0);
        mode = d->grdColor->TextMatrix(4, 1);
        // An empty width cell keeps the width the table has.
        d->grdColor->SetTextMatrix(5, 1, QString());
        d->cmdOK->click();
    });
    Trigger("menuGridColor", 1);
    EXPECT_EQ(shown, QColor(Qt::white));
    EXPECT_EQ(mode, QStringLiteral("正常显示"));
    EXPECT_EQ(g->GridLineWidth(), 1);
    // A digit sets it; the cell takes one digit only.
    auto* d = w->StyleDialog();
    d->Form_Activate();
    d->grdColor->SetEditable(PlatformGrid::Editable::KeyboardMouse);
    d->grdColor->SetTextMatrix(5, 1, QStringLiteral("2"));
    d->cmdOK_Click();
    EXPECT_EQ(g->GridLineWidth(), 2);
}

// A styled table printed: horizontal lines only, raised text, colours, a
// border around the sheet, merged equal cells and a cell font all reach the
// document. With QUORIN_SHOT_DIR set the PDF and pictures of the pop-up
// menus, the style dialog and the MARC pop-up are kept there to be looked at.
TEST_F(PreviewEdit, StyledTablePrintsAndShowsItsStyles) {
    // When the variable is set, its folder keeps the files. Otherwise a temporary folder takes
    // them and is removed when the test ends.
    const QString shots = qEnvironmentVariable("QUORIN_SHOT_DIR");
    QTemporaryDir tmp;
    const QString out = shots.isEmpty() ? tmp.path() : shots;
    w->resize(1000, 760);
    w->show();
    // Sorting before merging puts the equal names together, so they print merged.
    Trigger("menuAsc", 4);
    Trigger("menuUnion", 4);
    g->SetGridLines(4);
    g->SetGridLinesFixed(4);
    g->SetGridLineWidth(2);
    g->SetGridColor(QColor(0x30, 0x60, 0xC0));
    g->SetSheetBorder(QColor(Qt::red));
    g->SetBackColor(QColor(0xFF, 0xF8, 0xE0));
    Trigger("menuTextRaised", 1);
    QFont bold(QStringLiteral("Noto Sans CJK SC"));
    bold.setPointSize(12);
    bold.setBold(true);
    g->SetCellFont(2, 1, bold);
    QApplication::processEvents();
    const QString pdf = out + QStringLiteral("/styled.pdf");
    // PrintToPdf must return at least 1, and the file must exceed 1000 bytes.
    ASSERT_GE(w->PrintToPdf(pdf), 1);
    EXPECT_TRUE(QFileInfo(pdf).size() > 1000);
    // Without the folder, no pictures are taken and the PDF checks are all that run.
    if (shots.isEmpty()) return;
    w->grab().save(out + QStringLiteral("/preview.png"));
    // Each menu is popped up in the window and grabbed after events are processed, so it has been
    // drawn.
    w->menuGrid->popup(w->mapToGlobal(QPoint(100, 100)));
    QApplication::processEvents();
    w->menuGrid->grab().save(out + QStringLiteral("/menuGrid.png"));
    w->menuGrid->hide();
    w->menuDisplay->popup(w->mapToGlobal(QPoint(100, 100)));
    QApplication::processEvents();
    w->menuDisplay->grab().save(out + QStringLiteral("/menuDisplay.png"));
    w->menuDisplay->hide();
    // The dialog is grabbed inside the handler while it is open, then cancelled so the grid keeps
    // its style. The second showing comes from the line command.
    OnNextModal<frmFlexPrtStyle>([out](frmFlexPrtStyle* d) {
        QApplication::processEvents();
        d->grab().save(out + QStringLiteral("/style0.png"));
        d->cmdCancel->click();
    });
    Trigger("menuGridColor", 1);
    OnNextModal<frmFlexPrtStyle>([out](frmFlexPrtStyle* d) {
        QApplication::processEvents();
        d->grab().save(out + QStringLiteral("/style1.png"));
        d->cmdCancel->click();
    });
    Trigger("menuGridLine", 1);
}
