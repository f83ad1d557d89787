#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

#include "PlatformGrid.h"
#include "gridcells.h"
#include "units.h"
#include "testwait.h"

namespace {

QStringList column(const PlatformGrid& g, int col) {
    QStringList out;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) out << g.TextMatrix(r, col);
    return out;
}

}  // namespace

TEST(PlatformGrid, SpreadAndFlexNumberingAddressTheSameCells) {
    PlatformGrid g;
    g.SetMaxCols(3);
    g.SetMaxRows(2);
    EXPECT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.Rows(), 3);
    g.SetText(2, 1, QStringLiteral("甲"));  // column 2, row 1
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("甲"));
    EXPECT_EQ(g.model()->index(0, 1).data().toString(), QStringLiteral("甲"));
    g.SetText(1, 0, QStringLiteral("书名"));  // header row
    EXPECT_EQ(g.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("书名"));
    g.SetText(0, 2, QStringLiteral("2"));  // row header column
    EXPECT_EQ(g.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    EXPECT_EQ(g.TextMatrix(9, 9), QString()) << "outside the grid reads empty";
    g.SetTextMatrix(9, 9, QStringLiteral("x"));  // and writes nothing
    EXPECT_EQ(g.Rows(), 3);
}

TEST(PlatformGrid, FlexGridWithoutFixedCellsShowsNoHeaders) {
    PlatformGrid g;
    g.SetFixedRows(0);
    g.SetFixedCols(0);
    g.SetCols(2);
    g.SetRows(2);
    EXPECT_TRUE(g.horizontalHeader()->isHidden());
    EXPECT_TRUE(g.verticalHeader()->isHidden());
    g.SetTextMatrix(0, 0, QStringLiteral("a"));
    EXPECT_EQ(g.model()->index(0, 0).data().toString(), QStringLiteral("a"));
}

TEST(PlatformGrid, TableFillsInOnePassAndRowsCanBeAddedAndRemoved) {
    PlatformGrid g;
    g.SetCols(3);
    QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);
    QVector<QStringList> rows;
    for (int i = 0; i < 1000; ++i) rows << QStringList{QString::number(i), QStringLiteral("t%1").arg(i), QString()};
    g.SetTable(rows);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(g.MaxRows(), 1000);
    EXPECT_EQ(g.TextMatrix(1000, 1), QStringLiteral("t999"));
    g.AddItem(QStringLiteral("x\ty\tz"));
    EXPECT_EQ(g.RowTexts(1001), (QStringList{"x", "y", "z"}));
    g.AddRow({QStringLiteral("first")}, 1);
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("first"));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("t0"));
    g.RemoveItem(1);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("t0"));
    EXPECT_EQ(g.MaxRows(), 1001);
    g.ClearData();
    EXPECT_EQ(g.TextMatrix(1, 1), QString());
    EXPECT_EQ(g.MaxRows(), 1001);

    // The rows handed over stay the caller's: neither side's later changes
    // (a short row widened, a cell written, the grid shrunk) reach the other.
    QVector<QStringList> kept{{"", "a", "b"}, {"", "c"}};
    g.SetTable(kept);
    g.SetTextMatrix(1, 1, QStringLiteral("changed"));
    g.SetRows(2);
    g.AddRows(kept);
    g.SetTextMatrix(3, 2, QStringLiteral("grown"));
    kept[0][2] = QStringLiteral("theirs");
    EXPECT_EQ(kept, (QVector<QStringList>{{"", "a", "theirs"}, {"", "c"}}));
    EXPECT_EQ(g.RowTexts(1), (QStringList{"", "changed", "b"}));
    EXPECT_EQ(g.RowTexts(2), (QStringList{"", "a", "b"}));
    EXPECT_EQ(g.RowTexts(3), (QStringList{"", "c", "grown"}));
}

TEST(PlatformGrid, WidthsHiddenColumnsAndRows) {
    PlatformGrid g;
    g.SetCols(4);
    g.SetRows(4);
    g.SetColWidthTwips(1, 1500);
    EXPECT_EQ(g.ColWidth(1), 100);
    EXPECT_EQ(g.columnWidth(0), 100);
    g.SetColHidden(2, true);
    EXPECT_TRUE(g.ColHidden(2));
    EXPECT_TRUE(g.isColumnHidden(1));
    g.SetColHidden(0, true);  // the row-header column
    EXPECT_TRUE(g.verticalHeader()->isHidden());
    g.SetRowHidden(0, true);  // the caption row
    EXPECT_TRUE(g.horizontalHeader()->isHidden());
    g.SetRowHidden(2, true);
    EXPECT_TRUE(g.isRowHidden(1));
    g.SetColWidthChars(3, 10);
    EXPECT_NEAR(g.ColWidthChars(3), 10, 0.5);
}

TEST(PlatformGrid, HiddenColumnsRowsAndWidthsSurviveRefillsAndClears) {
    // A window hides its key column and sets its widths once, then clears and
    // refills the list many times: the grid must keep its shape through each.
    struct Change {
        const char* name;
        std::function<void(PlatformGrid&)> run;
    };
    const Change changes[] = {
        {"ClearData", [](PlatformGrid& g) { g.ClearData(); }},
        {"ClearAll", [](PlatformGrid& g) { g.ClearAll(); }},
        {"SetTable", [](PlatformGrid& g) { g.SetTable({{"", "a", "b", "c"}, {"", "d", "e", "f"}, {"", "g", "h", "i"}}); }},
        {"SetRows", [](PlatformGrid& g) { g.SetRows(2); g.SetRows(4); }},
        {"Sort", [](PlatformGrid& g) { g.Sort(1, false); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        PlatformGrid g;
        g.SetCols(4);
        g.SetTable({{"", "a", "b", "c"}, {"", "d", "e", "f"}, {"", "g", "h", "i"}});
        g.SetColHidden(3, true);
        g.SetColWidth(1, 77);
        g.SetRowHidden(2, true);
        c.run(g);
        EXPECT_TRUE(g.ColHidden(3));
        EXPECT_TRUE(g.isColumnHidden(2)) << "the hidden column stays hidden on screen";
        EXPECT_EQ(g.columnWidth(0), 77) << "the width stays on screen";
        if (g.Rows() > 2) {
            EXPECT_EQ(g.isRowHidden(1), g.RowHidden(2)) << "rows show as the grid says";
        }
    }
}

// A right press on a caption opens a column menu, which takes the release:
// a column then hidden from that menu and shown again comes back at the
// width it had, with its own width or the view's.
TEST(PlatformGrid, ColumnHiddenFromACaptionMenuComesBackAtItsWidth) {
    for (const int own : {77, -1}) {
        SCOPED_TRACE(own);
        PlatformGrid g;
        g.SetCols(4);
        g.SetTable({{"", "a", "b", "c"}, {"", "d", "e", "f"}});
        if (own > 0) g.SetColWidth(2, own);
        const int width = g.ColWidth(2);
        ASSERT_GT(width, 0);
        QHeaderView* h = g.horizontalHeader();
        QTest::mousePress(h->viewport(), Qt::RightButton, {}, QPoint(h->sectionViewportPosition(1) + 2, 2));
        g.SetColHidden(2, true);
        g.MoveCol(2, 3);
        g.SetColHidden(3, false);
        g.MoveCol(3, 2);
        EXPECT_EQ(g.ColWidth(2), width);
        EXPECT_FALSE(g.isColumnHidden(1));
        EXPECT_EQ(g.columnWidth(1), width) << "the column shows at its width";
        // The button goes up again (on the screen the menu takes it): a
        // later press would find it still held and be no click.
        QTest::mouseRelease(h->viewport(), Qt::RightButton, {}, QPoint(h->sectionViewportPosition(1) + 2, 2));
    }
}

TEST(PlatformGrid, AlignmentColoursAndFonts) {
    PlatformGrid g;
    g.SetCols(3);
    g.SetRows(3);
    g.SetTextMatrix(1, 1, QStringLiteral("12.5"));
    g.SetTextMatrix(1, 2, QStringLiteral("abc"));
    // General alignment: numbers right, texts left.
    EXPECT_TRUE(g.CellAlignment(1, 1) & Qt::AlignRight);
    EXPECT_TRUE(g.CellAlignment(1, 2) & Qt::AlignLeft);
    g.SetColAlignment(2, PlatformGrid::FlexAlignment(4));
    EXPECT_EQ(g.CellAlignment(1, 2), Qt::AlignHCenter | Qt::AlignVCenter);
    g.SetCellAlignment(1, 2, Qt::AlignRight | Qt::AlignTop);
    EXPECT_EQ(g.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignTop));

    g.SetCellBackColor(1, 1, ColorFromBgr(0x0000FF));
    EXPECT_EQ(g.model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    g.SetRangeForeColor(1, 1, 2, 2, Qt::blue);
    EXPECT_EQ(g.CellForeColor(2, 2), QColor(Qt::blue));
    EXPECT_FALSE(g.CellBackColor(2, 2).isValid());
    g.SetCellFontBold(2, 1, true);
    EXPECT_TRUE(g.CellFontBold(2, 1));
    EXPECT_TRUE(g.model()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
}

TEST(PlatformGrid, CellColoursFollowRangesColumnMovesAndClears) {
    PlatformGrid g;
    g.SetCols(3);
    g.SetRows(4);
    // A range given corner to corner either way, clipped to the grid.
    g.SetRangeForeColor(5, 9, 2, 1, Qt::red);
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g.CellForeColor(r, c), r >= 2 && c >= 1 ? QColor(Qt::red) : QColor()) << r << c;
    EXPECT_FALSE(g.CellBackColor(2, 1).isValid());
    EXPECT_FALSE(g.CellForeColor(9, 1).isValid());
    // A column added after the colours: none of its own until given one.
    g.SetCols(4);
    EXPECT_FALSE(g.CellForeColor(2, 3).isValid());
    g.SetCellBackColor(2, 3, Qt::yellow);
    g.SetCellForeColor(3, 3, Qt::blue);
    EXPECT_EQ(g.model()->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    // Rows coloured alike by the range: a cell given a look of its own in
    // one of them leaves the others as they were.
    EXPECT_FALSE(g.CellBackColor(3, 3).isValid());
    EXPECT_FALSE(g.CellForeColor(2, 3).isValid());
    EXPECT_EQ(g.CellForeColor(2, 2), QColor(Qt::red));
    g.SetCellFontBold(2, 2, true);
    EXPECT_FALSE(g.CellFontBold(3, 2));
    // Moving a column takes its cells' colours along.
    g.MoveCol(3, 1);
    EXPECT_EQ(g.CellBackColor(2, 1), QColor(Qt::yellow));
    EXPECT_EQ(g.CellForeColor(3, 1), QColor(Qt::blue));
    EXPECT_FALSE(g.CellForeColor(2, 1).isValid());
    EXPECT_EQ(g.CellForeColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(g.CellForeColor(3, 3), QColor(Qt::red));
    // Row colours stay with their row when a row is inserted above.
    g.AddRow({"", "new"}, 1);
    EXPECT_FALSE(g.CellBackColor(2, 1).isValid());
    EXPECT_EQ(g.CellBackColor(3, 1), QColor(Qt::yellow));
    g.ClearData();
    EXPECT_FALSE(g.CellBackColor(3, 1).isValid());
    EXPECT_FALSE(g.CellForeColor(3, 2).isValid());
}

TEST(PlatformGrid, SortMovesWholeRowsWithTheirDataAndColours) {
    PlatformGrid g;
    g.SetCols(3);
    g.SetTable({{"", "10", "b"}, {"", "9", "a"}, {"", "100", "c"}});
    g.SetRowData(1, 1);
    g.SetRowData(2, 2);
    g.SetRowData(3, 3);
    g.SetCellBackColor(2, 2, Qt::yellow);
    g.Sort(1, true);  // numbers compare as numbers
    EXPECT_EQ(column(g, 1), (QStringList{"9", "10", "100"}));
    EXPECT_EQ(g.RowData(1).toInt(), 2);
    EXPECT_EQ(g.CellBackColor(1, 2), QColor(Qt::yellow));
    g.Sort(2, false);
    EXPECT_EQ(column(g, 2), (QStringList{"c", "b", "a"}));
    // Heading clicks sort and turn the order.
    g.SetSortOnHeaderClick(true);
    emit g.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(g, 2), (QStringList{"a", "b", "c"}));
    emit g.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(g, 2), (QStringList{"c", "b", "a"}));
}

// The arrow on a caption tells how the lines are sorted: a click that sorts
// shows it, a click a window holds back (its caption answers a double-click
// with something else) or a click on a grid that does not sort by its
// captions leaves it as it was.
// A long list gives its rows their record numbers at once: every row of
// the range gets its own value (the rows taken in ranges side by side), the
// rows outside it keep theirs, bounds past the grid are cut to it, and the
// values travel with their rows when the list is sorted.
TEST(PlatformGrid, RowDataOfManyRowsGivenAtOnceFollowsTheirRows) {
    PlatformGrid g;
    g.SetCols(2);
    const int rows = 50000;
    QVector<QStringList> lines;
    lines.reserve(rows);
    for (int r = 1; r <= rows; ++r) lines << QStringList{QString(), QString::number(rows + 1 - r)};
    g.SetTable(lines);
    g.SetRowData(0, QStringLiteral("captions"));
    g.SetRowData(rows, QStringLiteral("last"));
    g.SetRowData(1, rows - 1, [](int row) { return QVariant(QStringLiteral("R%1").arg(row)); });
    EXPECT_EQ(g.RowData(0).toString(), QStringLiteral("captions"));
    EXPECT_EQ(g.RowData(rows).toString(), QStringLiteral("last"));
    int wrong = 0;
    for (int r = 1; r < rows; ++r)
        if (g.RowData(r).toString() != QStringLiteral("R%1").arg(r)) ++wrong;
    EXPECT_EQ(wrong, 0);
    // Bounds past the rows are cut to them; a range the wrong way round
    // gives nothing.
    g.SetRowData(rows - 1, rows + 500, [](int row) { return QVariant(row); });
    EXPECT_EQ(g.RowData(rows).toInt(), rows);
    EXPECT_EQ(g.RowData(rows + 1), QVariant());
    g.SetRowData(10, 5, [](int) { return QVariant(QStringLiteral("never")); });
    EXPECT_EQ(g.RowData(7).toString(), QStringLiteral("R7"));
    // Sorted by the numbers (which run downwards), the data follows its row.
    g.Sort(1, true);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("1"));
    EXPECT_EQ(g.RowData(1).toInt(), rows);
    EXPECT_EQ(g.TextMatrix(rows, 1), QString::number(rows));
    EXPECT_EQ(g.RowData(rows).toString(), QStringLiteral("R1"));
}

// A row's value stays with its row when rows are added or taken out above
// it, goes when it is set to nothing or the data are cleared, and an empty
// text is a value of its own.
TEST(PlatformGrid, RowValuesStayWithTheirRowsUntilCleared) {
    PlatformGrid g;
    g.SetCols(2);
    g.SetTable({{"", "a"}, {"", "b"}, {"", "c"}});
    g.SetRowData(1, QStringLiteral("A"));
    g.SetRowData(3, 3);
    g.AddRow({"", "new"}, 1);
    EXPECT_FALSE(g.RowData(1).isValid());
    EXPECT_EQ(g.RowData(2).toString(), QStringLiteral("A"));
    EXPECT_EQ(g.RowData(4).toInt(), 3);
    g.RemoveItem(2);
    EXPECT_EQ(g.RowData(3).toInt(), 3);
    g.SetRowData(3, QVariant());
    EXPECT_FALSE(g.RowData(3).isValid());
    g.SetRowData(2, QString());
    EXPECT_TRUE(g.RowData(2).isValid());
    g.SetRowData(1, 7);
    g.SetRowData(1, 8);
    EXPECT_EQ(g.RowData(1).toInt(), 8);
    g.ClearData();
    for (int r = 0; r < g.Rows(); ++r) EXPECT_FALSE(g.RowData(r).isValid()) << r;
}

// Hiding a caption row (a window's identity row, hidden again at every
// layout) changes the captions alone: the captions go when every caption
// row is hidden and come back with one, and hidden data rows, fitted heights
// and widths stay as they were however often it is done.
TEST(PlatformGrid, CaptionRowsHiddenAndShownLeaveTheDataRowsAlone) {
    PlatformGrid g;
    g.SetCols(3);
    g.SetFixedRows(2);
    g.SetTable({{"", "a", "b"}, {"", "c", "d"}, {"", "e", "f"}});
    g.SetTextMatrix(0, 1, QStringLiteral("书名"));
    g.SetTextMatrix(1, 1, QStringLiteral("$200a"));
    g.SetRowHidden(3, true);
    g.SetRowHeight(4, 40);
    g.SetColWidth(2, 77);
    for (int round = 0; round < 3; ++round) {
        g.SetRowHidden(1, true);
        EXPECT_FALSE(g.horizontalHeader()->isHidden());
        EXPECT_EQ(g.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("书名"));
    }
    g.SetRowHidden(0, true);
    EXPECT_TRUE(g.horizontalHeader()->isHidden()) << "no caption row left shown";
    g.SetRowHidden(1, false);
    EXPECT_FALSE(g.horizontalHeader()->isHidden());
    EXPECT_EQ(g.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("$200a"));
    g.SetRowHidden(0, false);
    g.SetRowHidden(1, true);
    EXPECT_EQ(g.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("书名"));
    EXPECT_TRUE(g.isRowHidden(1)) << "the hidden data row";
    EXPECT_FALSE(g.isRowHidden(0));
    EXPECT_EQ(g.rowHeight(2), 40);
    EXPECT_EQ(g.columnWidth(1), 77);
}

// The row headers take the width the row-number column was given, however
// wide their numbers: on the screen and as the rows are fitted and scrolled.
// Without a width of their own they are as wide as their numbers need, and
// the column's width answers what the numbers need.
TEST(PlatformGrid, RowHeadersOfAGivenWidthKeepItAsRowsAreFitted) {
    const QString wraps = QString(30, QChar(0x8BFB));
    QVector<QStringList> lines;
    for (int r = 1; r <= 3000; ++r) lines << QStringList{QString::number(100000 + r), wraps};
    PlatformGrid free;
    free.resize(500, 300);
    free.SetCols(2);
    free.SetTable(lines);
    free.show();
    QApplication::processEvents();
    const int needed = free.ColWidth(0);
    EXPECT_GT(needed, 30);
    EXPECT_GE(free.verticalHeader()->width(), needed);

    PlatformGrid g;
    g.resize(500, 300);
    g.SetCols(2);
    g.SetTable(lines);
    g.SetColWidth(0, 30);
    g.SetColWidth(1, 120);
    g.SetAutoSizeMode(1);
    g.AutoSize(1);
    g.show();
    QApplication::processEvents();
    (void)g.grab();
    EXPECT_EQ(g.verticalHeader()->width(), 30);
    EXPECT_GT(g.rowHeight(0), g.verticalHeader()->defaultSectionSize()) << "the shown rows fitted";
    g.scrollTo(g.model()->index(2500, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    (void)g.grab();
    EXPECT_EQ(g.verticalHeader()->width(), 30);
    EXPECT_EQ(g.ColWidth(0), 30);
    EXPECT_EQ(g.verticalHeader()->QHeaderView::sizeHint().width(), free.verticalHeader()->QHeaderView::sizeHint().width())
        << "what the numbers need is still known";
}

TEST(PlatformGrid, SortArrowShowsOnlyASortThatHappened) {
    PlatformGrid g;
    g.SetCols(3);
    g.SetTable({{"", "b", "2"}, {"", "c", "1"}, {"", "a", "3"}});
    g.resize(400, 200);
    g.show();
    ASSERT_TRUE(WaitExposed(&g));
    QHeaderView* header = g.horizontalHeader();
    auto caption = [&](int col) {
        const int section = col - g.FixedCols();
        return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    };
    auto arrow = [&] {
        if (header->sortIndicatorSection() < 0) return QString();
        return QString::number(header->sortIndicatorSection() + g.FixedCols()) +
               (header->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral("+") : QStringLiteral("-"));
    };
    // A click the window holds back: the header sees it, no sort follows.
    auto heldBack = [&](int col) {
        const bool blocked = header->blockSignals(true);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption(col));
        header->blockSignals(blocked);
    };

    g.SetSortOnHeaderClick(true);
    EXPECT_EQ(arrow(), QString());
    heldBack(1);
    EXPECT_EQ(arrow(), QString()) << "no sort, no arrow";
    EXPECT_EQ(column(g, 1), (QStringList{"b", "c", "a"}));

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption(1));
    EXPECT_EQ(column(g, 1), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(arrow(), QStringLiteral("1+"));
    heldBack(2);
    EXPECT_EQ(arrow(), QStringLiteral("1+")) << "the arrow stays on the sorted column";
    heldBack(1);
    EXPECT_EQ(arrow(), QStringLiteral("1+"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption(1));
    EXPECT_EQ(column(g, 1), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(arrow(), QStringLiteral("1-"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption(2));
    EXPECT_EQ(column(g, 2), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(arrow(), QStringLiteral("2+"));

    // A window that sorts by itself sets its own arrow; the grid leaves it be.
    g.SetSortOnHeaderClick(false);
    header->setSortIndicatorShown(true);
    QObject::connect(header, &QHeaderView::sectionClicked, &g,
                     [&](int section) { header->setSortIndicator(section, Qt::DescendingOrder); });
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption(1));
    EXPECT_EQ(arrow(), QStringLiteral("1-"));
}

// The sort arrow takes its room beside the caption, not from it: a column
// fitted to its caption shows the caption whole beside the arrow while the
// arrow is on it (in the platform's look and under the grid's own grid
// colour), and its own width again once the arrow has moved on; the width
// the column was given, which the print takes, stays as it was.
TEST(PlatformGrid, ACaptionShowsWholeBesideItsSortArrow) {
    for (const bool coloured : {false, true}) {
        SCOPED_TRACE(coloured ? "grid colour set" : "platform look");
        PlatformGrid g;
        g.SetCols(3);
        g.SetTable({{"", "b", "2"}, {"", "c", "1"}, {"", "a", "3"}});
        g.SetTextMatrix(0, 1, QStringLiteral("新增Marc子字段"));
        g.SetTextMatrix(0, 2, QStringLiteral("索书号"));
        if (coloured) g.SetGridColor(QColor(0xD4, 0xD0, 0xC8));
        g.SetAutoSizeMode(0);
        g.AutoSize(0, 2);
        g.SetSortOnHeaderClick(true);
        g.resize(500, 200);
        g.show();
        ASSERT_TRUE(WaitExposed(&g));
        const int given1 = g.ColWidth(1);
        const int given2 = g.ColWidth(2);
        QHeaderView* header = g.horizontalHeader();
        auto click = [&](int col) {
            const int section = col - g.FixedCols();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                     header->height() / 2));
        };
        click(2);
        EXPECT_EQ(column(g, 2), (QStringList{"1", "2", "3"}));
        EXPECT_TRUE(CaptionWholeBesideSortArrow(&g, 2));
        click(1);
        EXPECT_EQ(column(g, 1), (QStringList{"a", "b", "c"}));
        EXPECT_TRUE(CaptionWholeBesideSortArrow(&g, 1));
        EXPECT_EQ(g.columnWidth(1), given2) << "the column the arrow left shows its own width";
        click(1);
        EXPECT_EQ(column(g, 1), (QStringList{"c", "b", "a"}));
        EXPECT_TRUE(CaptionWholeBesideSortArrow(&g, 1));
        EXPECT_EQ(g.ColWidth(1), given1);
        EXPECT_EQ(g.ColWidth(2), given2);
    }
}

TEST(PlatformGrid, MergedColumnsSpanEqualNeighbours) {
    PlatformGrid g;
    g.SetCols(3);
    g.SetTable({{"", "A", "1"}, {"", "A", "2"}, {"", "B", "3"}, {"", "", "4"}, {"", "", "5"}});
    g.SetMergeCells(true);
    g.SetMergeCol(1, true);
    EXPECT_EQ(g.rowSpan(0, 0), 2);
    EXPECT_EQ(g.rowSpan(2, 0), 1);
    EXPECT_EQ(g.rowSpan(3, 0), 1) << "empty cells are not merged";
    g.SetMergeRow(5, true);
    g.SetTextMatrix(5, 2, QString());
    g.RefreshMerges();
    EXPECT_EQ(g.columnSpan(4, 0), 2);
    g.SetSpan(1, 2, 1, 1);
    g.SetMergeCells(false);
    EXPECT_EQ(g.rowSpan(0, 0), 1);
}

TEST(PlatformGrid, ButtonListAndCheckCells) {
    PlatformGrid g;
    g.SetCols(4);
    g.SetRows(2);
    g.resize(400, 200);
    g.show();
    g.SetColType(1, PlatformGrid::CellType::Button);
    g.SetTextMatrix(1, 1, QStringLiteral("详细"));
    QSignalSpy buttons(&g, &PlatformGrid::ButtonClicked);
    const QRect r = g.visualRect(g.model()->index(0, 0));
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons[0][0].toInt(), 1);
    EXPECT_EQ(buttons[0][1].toInt(), 1);

    g.SetEditable(PlatformGrid::Editable::KeyboardMouse);
    g.SetColType(3, PlatformGrid::CellType::Check);
    QSignalSpy changes(&g, &PlatformGrid::CellChanged);
    g.model()->setData(g.model()->index(0, 2), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(g.CellChecked(1, 3));
    EXPECT_EQ(changes.count(), 1);
    g.SetColLocked(3, true);
    EXPECT_FALSE(g.model()->flags(g.model()->index(0, 2)) & Qt::ItemIsUserCheckable);

    g.SetCellType(1, 2, PlatformGrid::CellType::List);
    g.SetColList(2, {QStringLiteral("是"), QStringLiteral("否")});
    EXPECT_EQ(g.CellList(1, 2), (QStringList{"是", "否"}));
    g.SetCellList(1, 2, {QStringLiteral("甲")});
    EXPECT_EQ(g.CellList(1, 2), QStringList{QStringLiteral("甲")});
}

TEST(PlatformGrid, CurrentCellAndMaxTextWidth) {
    PlatformGrid g;
    g.SetCols(3);
    g.SetTable({{"", "短", "x"}, {"", "一个很长很长的文本", "y"}});
    QSignalSpy moves(&g, &PlatformGrid::RowColChange);
    g.SetCurrentCell(2, 1);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(moves.count(), 1);
    EXPECT_GT(g.MaxTextColWidth(1), g.MaxTextColWidth(2));
    EXPECT_EQ(g.RowData(99), QVariant());
}

TEST(PlatformGrid, ColumnDataSortSettingsAndTheSortNotice) {
    PlatformGrid g;
    g.SetCols(3);
    g.SetTable({{"", "b", "2"}, {"", "a", "10"}, {"", "c", "1"}});
    g.SetColData(2, QStringLiteral("Hide"));
    EXPECT_EQ(g.ColData(2).toString(), QStringLiteral("Hide"));
    EXPECT_FALSE(g.ColData(1).isValid());
    EXPECT_FALSE(g.ColData(9).isValid());
    QSignalSpy sorted(&g, &PlatformGrid::AfterSort);
    g.Sort(2, false);
    ASSERT_EQ(sorted.count(), 1);
    EXPECT_EQ(sorted.first().at(0).toInt(), 2);
    EXPECT_EQ(sorted.first().at(1).toInt(), 2);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("10"));
    g.SetColSort(2, 2);
    EXPECT_EQ(g.ColSort(2), 2);
    EXPECT_EQ(g.ColSort(1), 0);
}

TEST(PlatformGrid, AutoSizeFitsWidthsAndWrapsLongTextsIntoTallerRows) {
    PlatformGrid g;
    g.resize(600, 400);
    g.SetCols(3);
    const QString longText = QString(60, QChar(0x6C49));
    g.SetTable({{"", "short", "x"}, {"", longText, "y"}, {"", "s", "z"}});
    g.SetAutoSizeMode(0);
    g.SetAutoSizeMaxWidth(100);
    g.AutoSize(1);
    EXPECT_EQ(g.ColWidth(1), 100) << "the widest a fitted column becomes";
    g.AutoSize(2);
    EXPECT_LT(g.ColWidth(2), 40);
    g.SetAutoSizeMode(1);
    g.SetRowHeightMin(20);
    g.AutoSize(1, 2);
    EXPECT_GT(g.RowHeight(2), 2 * g.RowHeight(1)) << "the long text wraps onto several lines";
    EXPECT_EQ(g.RowHeight(1), g.RowHeight(3));
    EXPECT_GE(g.RowHeight(1), 20);
}

// Fitted again, or after a new least height, a tall row stays tall on the
// screen, not only in the grid's own count.
TEST(PlatformGrid, RowsFittedTwiceKeepTheirHeightsOnScreen) {
    PlatformGrid g;
    g.resize(600, 400);
    g.SetCols(2);
    g.SetTable({{"", "one"}, {"", "a\r\nb\r\nc\r\nd"}});
    g.SetAutoSizeMode(1);
    g.AutoSize(1);
    const int tall = g.RowHeight(2);
    ASSERT_GT(tall, 2 * g.RowHeight(1));
    EXPECT_EQ(g.rowHeight(1), tall);
    g.AutoSize(1);
    EXPECT_EQ(g.rowHeight(1), tall);
    g.SetRowHeightMin(g.RowHeight(1) + 2);
    g.AutoSize(1);
    EXPECT_EQ(g.RowHeight(2), tall);
    EXPECT_EQ(g.rowHeight(1), tall) << "the new default height must not shrink the fitted row";
    EXPECT_EQ(g.rowHeight(0), g.RowHeight(1));
}

TEST(PlatformGrid, CellFontsAndTheCornerCaption) {
    PlatformGrid g;
    g.SetCols(2);
    g.SetRows(3);
    QFont f(QStringLiteral("Serif"));
    f.setPointSize(15);
    f.setItalic(true);
    g.SetCellFont(1, 1, f);
    EXPECT_EQ(g.CellFont(1, 1).pointSize(), 15);
    EXPECT_TRUE(g.CellFont(1, 1).italic());
    EXPECT_EQ(g.CellFont(2, 1), g.font());
    g.SetCellFontBold(2, 1, true);
    EXPECT_TRUE(g.CellFont(2, 1).bold());
    g.SetTextMatrix(0, 0, QStringLiteral("序号"));
    g.resize(300, 200);
    g.show();
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("序号"));
    EXPECT_EQ(g.CellRowSpan(1, 1), 1);
    EXPECT_EQ(g.CellColSpan(1, 1), 1);
}

namespace {

// The colour the grid shows in the right end of a cell (its background:
// texts are left-aligned and short).
QColor shownBackground(PlatformGrid& g, int row, int col) {
    QApplication::processEvents();
    const QImage image = g.viewport()->grab().toImage();
    const QRect cell = g.visualRect(g.model()->index(row - g.FixedRows(), col - g.FixedCols()));
    return QColor(image.pixel(cell.right() - 3, cell.center().y()));
}

}  // namespace

// A selected row keeps the colours a window gave it: its own background
// under a light tint of the selection, its own text colour; rows without
// colours of their own show the selection as usual.
TEST(PlatformGrid, SelectedRowsKeepTheirOwnColours) {
    PlatformGrid g;
    g.SetCols(3);
    g.SetRows(4);
    g.SetSelectionByRow(true);
    for (int r = 1; r < 4; ++r) g.SetTextMatrix(r, 1, QStringLiteral("第%1行").arg(r));
    const QColor red(255, 0, 0);
    const QColor cyan(192, 255, 255);
    g.SetRangeForeColor(1, 1, 1, 2, red);
    g.SetRangeBackColor(2, 1, 2, 2, cyan);
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(WaitExposed(&g));
    const QColor highlight = g.palette().color(QPalette::Highlight);
    const QColor base = g.palette().color(QPalette::Base);

    for (int row : {1, 2, 3}) {
        g.SetCurrentCell(row, 1);
        g.selectRow(row - 1);
        const QColor shown = shownBackground(g, row, 2);
        if (row == 3) {
            EXPECT_EQ(shown, highlight) << "a plain row shows the selection";
            continue;
        }
        EXPECT_NE(shown, highlight) << row;
        EXPECT_NE(shown, row == 1 ? base : cyan) << row << ": still seen as chosen";
        // The tint is light: nearer the row's own background than the selection.
        const QColor under = row == 1 ? base : cyan;
        auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        EXPECT_LT(distance(shown, under), distance(shown, highlight)) << row;
    }
    // The red row's text stays red.
    g.SetCurrentCell(1, 1);
    g.selectRow(0);
    QApplication::processEvents();
    const QImage image = g.viewport()->grab().toImage();
    const QRect cell = g.visualRect(g.model()->index(0, 0));
    int reddest = 0;
    for (int x = cell.left(); x < cell.right(); ++x)
        for (int y = cell.top(); y < cell.bottom(); ++y) {
            const QColor c(image.pixel(x, y));
            reddest = std::max(reddest, c.red() - std::max(c.green(), c.blue()));
        }
    EXPECT_GT(reddest, 120);
    // With the highlight off the row shows its own colour exactly.
    g.SetHighLight(0);
    g.SetCurrentCell(2, 1);
    g.selectRow(1);
    EXPECT_EQ(shownBackground(g, 2, 2), cyan);
}

// A grid with a row guard never selects a refused row, whichever way the
// selection is asked for; unselecting stays free.
TEST(PlatformGrid, RowsTheGuardRefusesAreNeverSelected) {
    PlatformGrid g;
    g.SetCols(3);
    g.SetRows(6);
    g.SetSelectionByRow(true);
    g.SetRowSelected(2, true);
    g.SetRowSelected(3, true);
    auto odd = [](int row) { return row % 2 == 1; };
    // Rows selected before the guard came are let go.
    g.SetRowSelectable(odd);
    auto selected = [&g] {
        QList<int> rows;
        for (const QModelIndex& i : g.selectionModel()->selectedIndexes())
            if (!rows.contains(i.row() + 1)) rows << i.row() + 1;
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(selected(), QList<int>{3});
    g.selectAll();
    EXPECT_EQ(selected(), (QList<int>{1, 3, 5}));
    g.SetRowSelected(4, true);
    QItemSelectionModel* sel = g.selectionModel();
    sel->select(g.model()->index(1, 0), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    sel->select(QItemSelection(g.model()->index(0, 0), g.model()->index(4, 1)), QItemSelectionModel::Select);
    sel->select(g.model()->index(3, 1), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    sel->setCurrentIndex(g.model()->index(1, 1), QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    EXPECT_EQ(selected(), (QList<int>{1, 3, 5}));
    g.SetRowSelected(3, false);
    EXPECT_EQ(selected(), (QList<int>{1, 5}));
    // Toggling a range turns only the rows it may select.
    sel->select(QItemSelection(g.model()->index(0, 0), g.model()->index(4, 0)),
                QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    EXPECT_EQ(selected(), QList<int>{3});
    g.SetRowSelectable({});
    g.SetRowSelected(4, true);
    EXPECT_EQ(selected(), (QList<int>{3, 4}));
}

// In a list ticked row by row the corner selects all only when the grid
// itself refuses the rows the window does not take.
TEST(PlatformGrid, TheCornerOfATickedListSelectsOnlyBehindAGuard) {
    PlatformGrid g;
    g.SetCols(3);
    g.SetRows(4);
    g.SetMultiSelect(true);
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(WaitExposed(&g));
    auto* corner = g.findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    QTest::mouseClick(corner, Qt::LeftButton);
    EXPECT_TRUE(g.SelectedRows().isEmpty());
    g.SetRowSelectable([](int row) { return row != 2; });
    QTest::mouseClick(corner, Qt::LeftButton);
    EXPECT_EQ(g.SelectedRows(), (QList<int>{1, 3}));
}

// A cell of many lines opens an editor holding the whole text, lines and
// all; a one-line cell keeps the one-line editor and its limit.
TEST(PlatformGrid, ACellOfManyLinesIsEditedWhole) {
    PlatformGrid g;
    g.SetCols(2);
    g.SetRows(2);
    g.SetEditable(PlatformGrid::Editable::KeyboardMouse);
    g.SetEditMaxLength(60);
    QStringList lines;
    for (int i = 0; i < 20; ++i) lines << QStringLiteral("第%1行：").arg(i) + QString(40, QChar(0x5B57));
    const QString text = lines.join(QStringLiteral("\r\n"));
    g.resize(400, 300);
    g.SetRowHeight(1, 280);
    g.show();
    ASSERT_TRUE(WaitExposed(&g));
    // One line: the one-line editor with its limit.
    g.SetTextMatrix(1, 1, lines[0] + lines[1]);
    g.SetCurrentCell(1, 1);
    g.EditCell();
    QApplication::processEvents();
    auto* line = g.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().size(), 60);
    QTest::keyClick(line, Qt::Key_Escape);
    QApplication::processEvents();

    g.SetTextMatrix(1, 1, text);
    g.EditCell();
    QApplication::processEvents();
    auto* editor = g.viewport()->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->toPlainText(), lines.join(QLatin1Char('\n')));
    // An edit goes back with the cell's own line ends.
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(QStringLiteral("\n末行"));
    g.itemDelegate()->setModelData(editor, g.model(), g.currentIndex());
    EXPECT_TRUE(g.TextMatrix(1, 1).endsWith(QStringLiteral("\r\n末行")));
    EXPECT_EQ(g.TextMatrix(1, 1).count(QStringLiteral("\r\n")), 20);
}

// A long list's rows are fitted in ranges side by side from the advances
// the first rows looked up: a row far down whose text wraps, or that has a
// line break, or characters no row before it had, is fitted as the first
// rows are; a short text of new characters keeps one line.
TEST(PlatformGrid, RowsFarDownALongListAreFittedAsTheFirst) {
    PlatformGrid g;
    g.resize(600, 400);
    g.SetCols(3);
    QVector<QStringList> lines;
    const int rows = 40000;
    for (int r = 0; r < rows; ++r) lines << QStringList{QString(), QString::number(r), QStringLiteral("TP%1").arg(r % 97)};
    const QString wraps = QString(40, QChar(0x8BFB));
    lines[3][2] = wraps;
    lines[30000][2] = wraps;
    lines[30001][2] = QStringLiteral("a\nb");
    lines[30002][2] = QStringLiteral("ÉÇ");
    lines[30003][2] = QStringLiteral("ÉÇ ").repeated(20);
    g.SetTable(lines);
    g.SetColWidth(2, 120);
    g.SetAutoSizeMode(1);
    g.AutoSize(1, 2);
    const int one = g.RowHeight(1);
    EXPECT_GT(g.RowHeight(4), one);
    EXPECT_EQ(g.RowHeight(30001), g.RowHeight(4)) << "the same text fitted alike far down";
    EXPECT_GT(g.RowHeight(30002), one) << "a line break";
    EXPECT_EQ(g.RowHeight(30003), one) << "new characters, short";
    EXPECT_GT(g.RowHeight(30004), one) << "new characters that wrap";
    EXPECT_EQ(g.RowHeight(rows), one);
    // Shown as fitted.
    EXPECT_EQ(g.rowHeight(30000), g.RowHeight(30001));
}

// Rows are fitted as a virtual table fits them: a long list of wrapping
// texts shows its first screen fitted at once, a row out of sight keeps the
// one-line height on the screen until it is scrolled into view, and the
// height asked for is the fitted one at any time.
TEST(PlatformGrid, RowsOutOfSightAreFittedWhenShownOrAskedFor) {
    PlatformGrid g;
    g.resize(600, 400);
    g.SetCols(2);
    const QString wraps = QString(40, QChar(0x8BFB));
    const int rows = 20000;
    g.SetTable(QVector<QStringList>(rows, QStringList{QString(), wraps}));
    g.SetColWidth(1, 120);
    g.SetAutoSizeMode(1);
    g.AutoSize(1);
    const int one = g.verticalHeader()->defaultSectionSize();
    const int tall = g.rowHeight(0);
    EXPECT_GT(tall, 2 * one) << "the first screen is fitted at once";
    EXPECT_EQ(g.rowHeight(15000), one) << "a row out of sight waits with one line";
    g.show();
    g.scrollTo(g.model()->index(15000, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    (void)g.grab();
    EXPECT_EQ(g.rowHeight(15000), tall) << "shown, it is fitted";
    EXPECT_EQ(g.rowHeight(17000), one);
    EXPECT_EQ(g.RowHeight(17001), tall) << "asked for, it is fitted";
    EXPECT_EQ(g.rowHeight(17000), tall) << "and shown as fitted";
    EXPECT_EQ(g.RowHeight(rows), tall);
}

// A fit still waiting for its rows gives them what a fit of every row at
// once would have: a height set by the window wins, rows sorted take their
// fits along, a moved column keeps its fit, and a new least height ends the
// fit as it resets every fitted row.
TEST(PlatformGrid, AWaitingFitGivesWhatAWholeFitWould) {
    const QString wraps = QString(40, QChar(0x8BFB));
    const int rows = 5000;
    auto make = [&](PlatformGrid& g) {
        g.resize(600, 300);
        g.SetCols(3);
        QVector<QStringList> lines;
        for (int r = 0; r < rows; ++r)
            lines << QStringList{QString(), QString::number(r), r % 2 ? wraps : QStringLiteral("短")};
        g.SetTable(lines);
        g.SetColWidth(1, 120);
        g.SetColWidth(2, 120);
        g.SetAutoSizeMode(1);
        g.AutoSize(2);
    };
    const int far = rows - 101;  // grid row far + 1 holds line far, odd: it wraps
    struct Case {
        const char* what;
        std::function<void(PlatformGrid&)> then;
        std::function<void(PlatformGrid&, int one, int tall)> check;
    };
    const std::vector<Case> cases = {
        {"a height set wins", [&](PlatformGrid& g) { g.SetRowHeight(far + 1, 55); },
         [&](PlatformGrid& g, int, int) {
             EXPECT_EQ(g.RowHeight(far + 1), 55);
             EXPECT_EQ(g.rowHeight(far), 55);
         }},
        {"sorted rows take their fits along",
         [&](PlatformGrid& g) { g.Sort(2, true); },  // "短" sorts before the wrapping ideographs
         [&](PlatformGrid& g, int one, int tall) {
             EXPECT_EQ(g.RowHeight(rows / 2 - 10), one);
             EXPECT_EQ(g.RowHeight(rows / 2 + 10), tall);
         }},
        {"a moved column keeps its fit", [&](PlatformGrid& g) { g.MoveCol(2, 1); },
         [&](PlatformGrid& g, int one, int tall) {
             EXPECT_EQ(g.RowHeight(far + 1), tall);
             EXPECT_EQ(g.RowHeight(far + 2), one);
             EXPECT_EQ(g.TextMatrix(far + 1, 2), QString::number(far));
         }},
        {"a new least height ends the fit", [&](PlatformGrid& g) { g.SetRowHeightMin(g.RowHeight(1) + 3); },
         [&](PlatformGrid& g, int, int tall) {
             EXPECT_LT(g.RowHeight(far + 1), tall);
             EXPECT_EQ(g.rowHeight(far), g.verticalHeader()->defaultSectionSize());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlatformGrid g;
        make(g);
        const int one = g.RowHeight(1);
        const int tall = g.RowHeight(2);
        ASSERT_GT(tall, 2 * one);
        ASSERT_EQ(g.rowHeight(far), one) << "the row far down waits";
        c.then(g);
        c.check(g, one, tall);
    }
}

// A row's list handed out shared (a print of the list) stays shared while
// the grid shows, measures and fits the row; a change of the row later gives
// the grid a list of its own and leaves the one handed out as it was.
TEST(PlatformGrid, RowsHandedOutStaySharedUntilChanged) {
    PlatformGrid g;
    g.resize(400, 300);
    g.SetCols(3);
    g.SetMergeCells(true);
    g.SetMergeCol(1, true);
    g.SetTable({{"", "a", QString(40, QChar(0x8BFB))}, {"", "a", "c"}});
    const QStringList held = g.SharedRowTexts(1);
    g.SetAutoSizeMode(1);
    g.AutoSize(1, 2);
    g.show();
    QApplication::processEvents();
    (void)g.grab();
    (void)g.RowHeight(1);
    (void)g.MaxTextColWidths({1, 2});
    g.RefreshMerges();
    EXPECT_EQ(g.SharedRowTexts(1).constData(), held.constData()) << "read, never copied";
    g.SetTextMatrix(1, 1, QStringLiteral("x"));
    EXPECT_EQ(held.at(1), QStringLiteral("a"));
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("x"));
    EXPECT_NE(g.SharedRowTexts(1).constData(), held.constData());
}

// A list handed to the grid is shared, never changed for its owner.
TEST(PlatformGrid, AListHandedOverStaysTheCallers) {
    PlatformGrid g;
    g.SetCols(3);
    const QVector<QStringList> lines{{"", "a", "b"}, {"", "c"}};
    g.SetTable(lines);
    g.SetTextMatrix(1, 1, QStringLiteral("changed"));
    EXPECT_EQ(lines[0][1], QStringLiteral("a"));
    EXPECT_EQ(lines[1].size(), 2);
    EXPECT_EQ(g.TextMatrix(2, 2), QString()) << "a short line widened in the grid";
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("c"));
}

// A window laying itself out again asks for the same widths over and over;
// the grid answers from what it measured last, and whatever changes the
// cells must give the width a grid measuring afresh gives.
TEST(PlatformGrid, MeasuredWidthsFollowEveryChangeOfTheCells) {
    const QString wide = QStringLiteral("一段比别的都宽得多的说明文字");
    const auto filled = [](PlatformGrid& g) {
        g.SetCols(4);
        g.SetTextMatrix(0, 1, QStringLiteral("书名"));
        g.SetTextMatrix(0, 2, QStringLiteral("著者"));
        g.SetTable(QVector<QStringList>{{"1", "甲", "乙", "x"}, {"2", "丙丁", "戊", "y"}, {"3", "己", "庚辛壬", "z"}});
    };
    const auto edited = [&wide](PlatformGrid& g, QAbstractItemModel* m) {
        m->setData(m->index(0, 1), wide, Qt::EditRole);
    };
    struct Case {
        const char* change;
        std::function<void(PlatformGrid&)> apply;
    };
    const std::vector<Case> cases{
        {"a cell's text", [&wide](PlatformGrid& g) { g.SetTextMatrix(2, 1, wide); }},
        {"a cell edited", [&edited](PlatformGrid& g) { edited(g, g.model()); }},
        {"a caption", [&wide](PlatformGrid& g) { g.SetTextMatrix(0, 2, wide); }},
        {"a row added", [&wide](PlatformGrid& g) { g.AddRow({"4", wide, "", ""}); }},
        {"rows added", [&wide](PlatformGrid& g) { g.AddRows({{"4", "", wide, ""}}); }},
        {"the widest row removed", [](PlatformGrid& g) { g.RemoveItem(3); }},
        {"a refill", [](PlatformGrid& g) { g.SetTable(QVector<QStringList>{{"1", "甲", "乙", "x"}}); }},
        {"the data cleared", [](PlatformGrid& g) { g.ClearData(); }},
        {"everything cleared", [](PlatformGrid& g) { g.ClearAll(); }},
        {"a column moved", [](PlatformGrid& g) { g.MoveCol(1, 3); }},
        {"a bold cell", [](PlatformGrid& g) { g.SetCellFontBold(2, 2, true); }},
        {"a cell's own font", [](PlatformGrid& g) {
             QFont f = g.font();
             f.setPointSize(f.pointSize() * 3);
             g.SetCellFont(1, 1, f);
         }},
        {"the grid's font", [](PlatformGrid& g) {
             QFont f = g.font();
             f.setPointSize(f.pointSize() * 2);
             g.setFont(f);
         }},
        {"a fixed row more", [](PlatformGrid& g) { g.SetFixedRows(2); }},
        {"fewer rows", [](PlatformGrid& g) { g.SetRows(2); }},
        {"a line sorted to the top", [](PlatformGrid& g) { g.Sort(2, false); }},
    };
    const QVector<int> cols{0, 1, 2, 3};
    for (const Case& c : cases) {
        PlatformGrid g;
        filled(g);
        (void)g.MaxTextColWidths(cols);  // measured once, then known
        (void)g.MaxTextColWidth(1);
        c.apply(g);
        // A grid measuring afresh: the same cells, fonts and styles.
        PlatformGrid fresh;
        filled(fresh);
        c.apply(fresh);
        EXPECT_EQ(g.MaxTextColWidths(cols), fresh.MaxTextColWidths(cols)) << c.change;
        for (int col : cols) EXPECT_EQ(g.MaxTextColWidth(col), fresh.MaxTextColWidth(col)) << c.change << " " << col;
    }
}

// A print of a list shows the list's own lines through a map of its columns,
// numbered by place; what the preview does to them never reaches the list,
// and every way of reading a cell gives what a grid filled with copies gives.
TEST(PlatformGrid, ASharedTableReadsTheListsLinesThroughItsColumns) {
    const QVector<QStringList> lines{{"r1", "甲", "x", "9"}, {"r2", "乙", "y", "10"}, {"r3", "丙", "z", "8"}};
    const QVector<int> at{PlatformGrid::kLineNumber, 3, 1, -1, 7};
    // The same grid made of copies, as the preview made it.
    const auto copied = [&lines] {
        QVector<QStringList> rows;
        for (int i = 0; i < lines.size(); ++i)
            rows << QStringList{QString::number(i + 1), lines[i][3], lines[i][1], QString(), QString()};
        return rows;
    };
    const auto make = [](PlatformGrid& g) {
        // The preview numbers the lines again after a sort.
        QObject::connect(&g, &PlatformGrid::AfterSort, &g, [&g] {
            for (int r = g.FixedRows(); r < g.Rows(); ++r)
                g.SetTextMatrix(r, 0, QString::number(r - g.FixedRows() + 1));
        });
        g.SetCols(5);
        g.SetFixedRows(2);
        g.SetTextMatrix(0, 1, QStringLiteral("数"));
        g.SetTextMatrix(1, 1, QStringLiteral("id"));
    };
    struct Case {
        const char* change;
        std::function<void(PlatformGrid&)> apply;
    };
    const std::vector<Case> cases{
        {"nothing", [](PlatformGrid&) {}},
        {"sort by a column", [](PlatformGrid& g) { g.Sort(1, true); }},
        {"sort by a column, descending", [](PlatformGrid& g) { g.Sort(2, false); }},
        {"sort by the numbers", [](PlatformGrid& g) { g.Sort(0, false); }},
        {"a cell written", [](PlatformGrid& g) { g.SetTextMatrix(3, 2, QStringLiteral("改")); }},
        {"a number written", [](PlatformGrid& g) { g.SetTextMatrix(2, 0, QStringLiteral("7")); }},
        {"an empty column written", [](PlatformGrid& g) { g.SetTextMatrix(4, 4, QStringLiteral("新")); }},
        {"a column moved", [](PlatformGrid& g) { g.MoveCol(1, 3); }},
        {"a column added", [](PlatformGrid& g) { g.SetCols(6); }},
        {"a column removed", [](PlatformGrid& g) { g.SetCols(3); }},
        {"a column added and written", [](PlatformGrid& g) {
             g.SetCols(6);
             g.SetTextMatrix(3, 5, QStringLiteral("加"));
         }},
        {"cut to one column and widened", [](PlatformGrid& g) {
             g.SetCols(1);
             g.SetCols(5);
         }},
        {"a row inserted", [](PlatformGrid& g) { g.AddRow({"", "新行"}, 3); }},
        {"a row removed", [](PlatformGrid& g) { g.RemoveItem(2); }},
        {"rows cut", [](PlatformGrid& g) { g.SetRows(4); }},
        {"rows cut and grown", [](PlatformGrid& g) {
             g.SetRows(3);
             g.SetRows(5);
         }},
        {"rows appended", [](PlatformGrid& g) { g.AddRows({{"", "末"}}); }},
        {"data cleared", [](PlatformGrid& g) { g.ClearData(); }},
        {"a row's value given", [](PlatformGrid& g) { g.SetRowData(3, QStringLiteral("own")); }},
        {"a row's value taken away", [](PlatformGrid& g) { g.SetRowData(2, QVariant()); }},
        {"a row's value given, then sorted", [](PlatformGrid& g) {
             g.SetRowData(4, 5);
             g.Sort(1, false);
         }},
        {"a row's value given, then a cell written", [](PlatformGrid& g) {
             g.SetRowData(2, QStringLiteral("own"));
             g.SetTextMatrix(2, 1, QStringLiteral("改"));
         }},
        {"a row hidden", [](PlatformGrid& g) { g.SetRowHidden(3, true); }},
        {"a row hidden and shown again", [](PlatformGrid& g) {
             g.SetRowHidden(3, true);
             g.SetRowHidden(3, false);
         }},
        {"a row shown that was never hidden", [](PlatformGrid& g) { g.SetRowHidden(4, false); }},
        {"a row's height set", [](PlatformGrid& g) { g.SetRowHeight(3, 41); }},
        {"rows fitted, then sorted", [](PlatformGrid& g) {
             g.SetColWidth(1, 12);
             g.SetAutoSizeMode(1);
             g.AutoSize(1, 4);
             (void)g.RowHeight(3);
             g.Sort(1, false);
         }},
        {"a cell coloured", [](PlatformGrid& g) { g.SetCellBackColor(3, 2, QColor(Qt::red)); }},
        {"rows coloured as a range", [](PlatformGrid& g) { g.SetRangeForeColor(2, 1, 4, 2, QColor(Qt::blue)); }},
        {"a cell made bold", [](PlatformGrid& g) { g.SetCellFontBold(4, 1, true); }},
        {"a row marked as merging", [](PlatformGrid& g) { g.SetMergeRow(2, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        PlatformGrid shared, plain;
        make(shared);
        make(plain);
        shared.SetSharedTable(lines, at);
        // Each line carries its record (entry 0) as its value, read in the
        // line itself; the copies carry it as a value given to each row.
        shared.SetSharedRowData(0);
        plain.SetTable(copied());
        for (int i = 0; i < lines.size(); ++i) plain.SetRowData(i + 2, lines[i][0]);
        c.apply(shared);
        c.apply(plain);
        ASSERT_EQ(shared.Rows(), plain.Rows());
        ASSERT_EQ(shared.Cols(), plain.Cols());
        for (int r = 0; r < plain.Rows(); ++r) {
            EXPECT_EQ(shared.RowData(r), plain.RowData(r)) << "row " << r;
            EXPECT_EQ(shared.RowTexts(r), plain.RowTexts(r)) << "row " << r;
            EXPECT_EQ(shared.SharedRowTexts(r), plain.SharedRowTexts(r)) << "row " << r;
            EXPECT_EQ(shared.RowHidden(r), plain.RowHidden(r)) << "row " << r;
            EXPECT_EQ(shared.RowHeight(r), plain.RowHeight(r)) << "row " << r;
            EXPECT_EQ(shared.MergeRow(r), plain.MergeRow(r)) << "row " << r;
            for (int col = 0; col < plain.Cols(); ++col) {
                EXPECT_EQ(shared.CellBackColor(r, col), plain.CellBackColor(r, col)) << r << " " << col;
                EXPECT_EQ(shared.CellForeColor(r, col), plain.CellForeColor(r, col)) << r << " " << col;
                EXPECT_EQ(shared.CellFontBold(r, col), plain.CellFontBold(r, col)) << r << " " << col;
                const QModelIndex sm = shared.model()->index(r - 2, col - 1);
                if (r >= 2 && col >= 1) {
                    EXPECT_EQ(shared.model()->data(sm), plain.model()->data(plain.model()->index(r - 2, col - 1)));
                }
            }
        }
        EXPECT_EQ(shared.MaxTextColWidths({0, 1, 2, 3}), plain.MaxTextColWidths({0, 1, 2, 3}));
        EXPECT_EQ(shared.UnbreakableColWidths({0, 1, 2, 3}), plain.UnbreakableColWidths({0, 1, 2, 3}));
        // The list keeps its lines as they were.
        EXPECT_EQ(lines[1], (QStringList{"r2", "乙", "y", "10"}));
        EXPECT_EQ(lines[2], (QStringList{"r3", "丙", "z", "8"}));
    }
}

// Numbers follow the lines' places after a sort (as the preview renumbers),
// and a shared table handed over again replaces the last one whole.
TEST(PlatformGrid, ASharedTableNumbersLinesByPlace) {
    PlatformGrid g;
    g.SetFixedRows(1);
    const QVector<QStringList> lines{{"b"}, {"c"}, {"a"}};
    g.SetSharedTable(lines, {PlatformGrid::kLineNumber, 0});
    EXPECT_EQ(column(g, 0), (QStringList{"1", "2", "3"}));
    g.Sort(1, true);
    EXPECT_EQ(column(g, 1), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(column(g, 0), (QStringList{"1", "2", "3"}));
    g.SetSharedTable({{"x"}}, {-1, 0});
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, 0), QString());
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("x"));
    g.SetTable({{"", "y"}, {"", "z"}});
    EXPECT_EQ(column(g, 1), (QStringList{"y", "z"}));
    EXPECT_EQ(column(g, 0), (QStringList{"", ""}));
}

namespace {

// How a list's lines reach its grid: all at once through the model, cell by
// cell as a window fills a grid of a set number of rows, or shown where they
// stand in the list they are taken from (a print of a list).
enum class Fill { Model, Cells, InPlace };

// A long list whose rows are fitted as they come into view, of one to several
// lines each, on the screen, and what the worker sees of it.
class FittedList {
public:
    static constexpr int kLines = 2000;

    // Each line's text holds from 4 to 3 + longest characters.
    explicit FittedList(Fill fill = Fill::Model, int longest = 70) {
        g.resize(640, 420);
        g.SetCols(3);
        QVector<QStringList> table;
        for (int r = 0; r < kLines; ++r)
            table << QStringList{QString(), QString::number(r + 1), QString(4 + (r * 37) % longest, QChar(0x8BFB))};
        if (fill == Fill::InPlace) {
            // A line more on each side in the lists they are taken from.
            table.prepend({QStringLiteral("before")});
            table << QStringList{QStringLiteral("after")};
            g.SetSharedTable(table, {-1, 1, 2}, 1, kLines);
        } else if (fill == Fill::Cells) {
            g.SetMaxRows(kLines);
            for (int r = 0; r < kLines; ++r)
                for (int c = 1; c <= 2; ++c) g.SetTextMatrix(r + g.FixedRows(), c, table[r][c]);
        } else {
            g.SetTable(table);
        }
        g.SetColWidth(1, 70);
        g.SetColWidth(2, 220);
        g.SetAutoSizeMode(1);
        g.AutoSize(1, 2);
        g.show();
        g.setFocus();
    }

    // The view after the events of a move are handled: every row painted
    // (and fitted) and the view laid out for their heights.
    void settle() {
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
            (void)g.grab();
        }
        QApplication::processEvents();
    }

    testing::AssertionResult whollyShown(int row) const { return RowWhollyShown(&g, row); }

    // The rows on the screen show their fitted heights.
    testing::AssertionResult shownFitted() const {
        for (int v = std::max(0, g.rowAt(0)); v < kLines && g.rowViewportPosition(v) < g.viewport()->height(); ++v) {
            // As shown first: asked for, a row waiting is fitted there and then.
            const int shown = g.rowHeight(v);
            const int fitted = g.RowHeight(v + g.FixedRows());
            if (shown != fitted)
                return testing::AssertionFailure() << "row " << v + g.FixedRows() << " shown " << shown
                                                   << " high, fitted " << fitted;
        }
        return testing::AssertionSuccess();
    }

    PlatformGrid g;
};

}  // namespace

namespace {

// A key pressed a number of times.
struct Move {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int times;
};

// Presses the keys in a list fitted as it is shown: after each, once the view
// has settled, the current row is wholly on the screen, the rows shown are
// fitted, and a page moves a screenful of rows as shown, none skipped.
void walkKeys(FittedList& list, const std::vector<Move>& moves, const char* shots) {
    PlatformGrid& g = list.g;
    const int lines = FittedList::kLines;
    // The fitted heights of rows first..last.
    auto heights = [&](int first, int last) {
        int sum = 0;
        for (int r = first; r <= last; ++r) sum += g.RowHeight(r);
        return sum;
    };
    int before = g.Row();
    for (const Move& m : moves) {
        for (int k = 1; k <= m.times; ++k) {
            SCOPED_TRACE(std::string(m.what) + " #" + std::to_string(k) + " from row " + std::to_string(before));
            QTest::keyClick(&g, m.key, m.mods);
            list.settle();
            EXPECT_TRUE(list.whollyShown(g.Row()));
            EXPECT_TRUE(list.shownFitted());
            if (m.key == Qt::Key_PageDown && before < lines) {
                EXPECT_GT(g.Row(), before);
                EXPECT_LE(heights(before, g.Row() - 1), g.viewport()->height()) << "rows skipped";
            }
            if (m.key == Qt::Key_PageUp && before > 1) {
                EXPECT_LT(g.Row(), before);
                EXPECT_LE(heights(g.Row() + 1, before), g.viewport()->height()) << "rows skipped";
            }
            before = g.Row();
        }
        if (m.mods == Qt::ControlModifier) {
            EXPECT_EQ(g.Row(), m.key == Qt::Key_End ? lines : 1) << m.what;
        }
        if (const QString dir = qEnvironmentVariable("QUORIN_SHOT_DIR"); !dir.isEmpty())
            g.grab().save(dir + QStringLiteral("/%1-%2-%3.png").arg(QString::fromLatin1(shots)).arg(&m - moves.data() + 1).arg(m.what));
    }
}

// Wherever the worker goes with the keys in a list fitted as it is shown,
// the current row is wholly on the screen once the view has settled, the
// rows shown are fitted, and rows never shown still wait for their fit:
// about the list, and from its end straight after Ctrl+End (the rows above
// the screen not fitted yet, and taller than one line when they are).
void keyMovesKeepTheCurrentRowOnTheScreen(Fill fill) {
    const int lines = FittedList::kLines;
    {
        FittedList list(fill);
        PlatformGrid& g = list.g;
        ASSERT_TRUE(WaitExposed(&g));
        const int one = g.verticalHeader()->defaultSectionSize();
        ASSERT_GT(g.RowHeight(lines), 2 * one) << "the last line wraps";
        g.SetCurrentCell(1, 1);
        list.settle();
        SCOPED_TRACE("about the list");
        walkKeys(list,
                 {
                     {"PageDown", Qt::Key_PageDown, {}, 12},  {"Down", Qt::Key_Down, {}, 25},
                     {"Up", Qt::Key_Up, {}, 30},              {"PageUp", Qt::Key_PageUp, {}, 4},
                     {"PageDown", Qt::Key_PageDown, {}, 3},   {"End", Qt::Key_End, {}, 1},
                     {"Home", Qt::Key_Home, {}, 1},           {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 1},
                     {"PageUp", Qt::Key_PageUp, {}, 3},       {"PageDown", Qt::Key_PageDown, {}, 4},
                     {"Up", Qt::Key_Up, {}, 12},              {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1},
                     {"PageDown", Qt::Key_PageDown, {}, 5},   {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 1},
                     {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1},
                 },
                 "fitted-list");
        // A window going to a line far off (a search finding it), down the
        // list and back up.
        for (int row : {1200, 1500, 1490, 1300}) {
            SCOPED_TRACE("row " + std::to_string(row) + " made current from row " + std::to_string(g.Row()));
            g.SetRow(row);
            list.settle();
            EXPECT_TRUE(list.whollyShown(row));
            EXPECT_TRUE(list.shownFitted());
        }
        EXPECT_EQ(g.rowHeight(lines / 2), one) << "a row never shown still waits for its fit";
        EXPECT_EQ(g.TextMatrix(lines, 1), QString::number(lines));
    }
    {
        // Lines of up to a dozen lines each: rows a page holds a few of.
        FittedList list(fill, 200);
        PlatformGrid& g = list.g;
        ASSERT_TRUE(WaitExposed(&g));
        const int one = g.verticalHeader()->defaultSectionSize();
        g.SetCurrentCell(1, 1);
        list.settle();
        SCOPED_TRACE("from the end");
        walkKeys(list,
                 {
                     {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 1},
                     {"PageUp", Qt::Key_PageUp, {}, 8},       {"PageDown", Qt::Key_PageDown, {}, 10},
                     {"Down", Qt::Key_Down, {}, 3},           {"Up", Qt::Key_Up, {}, 4},
                     {"PageUp", Qt::Key_PageUp, {}, 1},       {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 1},
                     {"Up", Qt::Key_Up, {}, 1},               {"PageUp", Qt::Key_PageUp, {}, 2},
                     {"Down", Qt::Key_Down, {}, 2},           {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1},
                     {"Up", Qt::Key_Up, {}, 3},               {"PageUp", Qt::Key_PageUp, {}, 2},
                     {"Down", Qt::Key_Down, {}, 2},           {"PageDown", Qt::Key_PageDown, {}, 3},
                     {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 1},
                     {"PageUp", Qt::Key_PageUp, {}, 1},       {"Down", Qt::Key_Down, {}, 1},
                 },
                 "fitted-list-from-the-end");
        EXPECT_EQ(g.rowHeight(lines / 2), one) << "a row never shown still waits for its fit";
    }
}

}  // namespace

TEST(PlatformGrid, KeyMovesKeepTheCurrentRowOnTheScreenOfAListFittedAsShown) {
    keyMovesKeepTheCurrentRowOnTheScreen(Fill::Model);
}

// The same of a list a window fills cell by cell.
TEST(PlatformGrid, KeyMovesKeepTheCurrentRowOnTheScreenOfAListFilledCellByCell) {
    keyMovesKeepTheCurrentRowOnTheScreen(Fill::Cells);
}

// The same of a long print's lines, shown where they stand in its list.
TEST(PlatformGrid, KeyMovesKeepTheCurrentRowOnTheScreenOfLinesShownInPlace) {
    keyMovesKeepTheCurrentRowOnTheScreen(Fill::InPlace);
}

namespace {

// However a list fitted as it is shown is scrolled to its end, its last row
// is wholly on the screen, fitted.
void scrolledToItsEndShowsItsLastRowWhole(Fill fill) {
    auto wheelTurned = [](FittedList& list) {
        PlatformGrid& g = list.g;
        QScrollBar* bar = g.verticalScrollBar();
        for (int notch = 0; notch < FittedList::kLines && bar->value() < bar->maximum(); ++notch) {
            const QPointF at(g.viewport()->width() / 2.0, g.viewport()->height() / 2.0);
            QWheelEvent wheel(at, g.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(g.viewport(), &wheel);
            if (notch % 20 == 0) list.settle();
        }
    };
    struct Case {
        const char* how;
        std::function<void(FittedList&)> scroll;
    };
    const std::vector<Case> cases = {
        {"the scroll bar set to its end", [](FittedList& l) {
             l.g.verticalScrollBar()->setValue(l.g.verticalScrollBar()->maximum());
         }},
        {"the scroll bar's own move to its end", [](FittedList& l) {
             l.g.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
         }},
        {"the thumb dragged past the end", [](FittedList& l) { DragThumbPastTheEnd(l.g.verticalScrollBar()); }},
        {"the wheel turned to the end", [&](FittedList& l) { wheelTurned(l); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        FittedList list(fill);
        ASSERT_TRUE(WaitExposed(&list.g));
        list.settle();
        c.scroll(list);
        list.settle();
        QScrollBar* bar = list.g.verticalScrollBar();
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_TRUE(list.whollyShown(FittedList::kLines)) << "the last row";
        if (const QString shots = qEnvironmentVariable("QUORIN_SHOT_DIR"); !shots.isEmpty())
            list.g.grab().save(shots + QStringLiteral("/fitted-list-end-%1.png").arg(&c - cases.data() + 1));
        EXPECT_TRUE(list.shownFitted());
        EXPECT_EQ(list.g.rowHeight(FittedList::kLines / 2), list.g.verticalHeader()->defaultSectionSize())
            << "a row never shown still waits for its fit";
    }
}

}  // namespace

TEST(PlatformGrid, AListFittedAsShownScrolledToItsEndShowsItsLastRowWhole) {
    scrolledToItsEndShowsItsLastRowWhole(Fill::Model);
    scrolledToItsEndShowsItsLastRowWhole(Fill::Cells);
}

TEST(PlatformGrid, LinesShownInPlaceScrolledToTheirEndShowTheLastWhole) {
    scrolledToItsEndShowsItsLastRowWhole(Fill::InPlace);
}

// Long lists are numbered whatever their length, the numbers of a shorter
// list shown before a longer one staying right once the longer one is
// numbered, and a number's text is a text like any other.
TEST(PlatformGrid, LongSharedTablesAreNumberedThrough) {
    const auto linesOf = [](int n) {
        QVector<QStringList> lines(n);
        for (int i = 0; i < n; ++i) lines[i] << QStringLiteral("L%1").arg(i + 1);
        return lines;
    };
    PlatformGrid shorter, longer;
    const QVector<QStringList> few = linesOf(1234), many = linesOf(123456);
    shorter.SetSharedTable(few, {PlatformGrid::kLineNumber, 0});
    longer.SetSharedTable(many, {PlatformGrid::kLineNumber, 0});
    for (int line : {1, 9, 10, 11, 99, 100, 101, 999, 1000, 1234})
        EXPECT_EQ(shorter.TextMatrix(line, 0), QString::number(line)) << line;
    for (int line : {1, 9, 10, 1234, 1235, 9999, 10000, 99999, 100000, 123455, 123456})
        EXPECT_EQ(longer.TextMatrix(line, 0), QString::number(line)) << line;
    EXPECT_EQ(longer.TextMatrix(123456, 1), QStringLiteral("L123456"));
    // Taken and changed elsewhere, a number changes only there.
    QString taken = longer.TextMatrix(4321, 0);
    taken += QLatin1Char('a');
    EXPECT_EQ(taken, QStringLiteral("4321a"));
    EXPECT_EQ(longer.TextMatrix(4321, 0), QStringLiteral("4321"));
    // Read as a text ending in a null character, as C interfaces read it.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(longer.TextMatrix(77, 0).utf16())), QStringLiteral("77"));
    EXPECT_EQ(longer.RowTexts(100000), (QStringList{"100000", "L100000"}));
}

// A long numbered list measures its numbers as a grid holding them as texts
// does, whether its lines are shown in place, are rows of the grid's own
// (one of them coloured), or have made the numbers their own (sorted by
// them), the numbers then read side by side on the machine's cores.
TEST(PlatformGrid, ALongListsNumbersMeasureAsTheirTexts) {
    constexpr int kLines = 54321;
    QVector<QStringList> lines(kLines), copies(kLines);
    for (int i = 0; i < kLines; ++i) {
        lines[i] << QStringLiteral("L%1").arg(i + 1);
        copies[i] << QString::number(i + 1) << lines[i][0];
    }
    PlatformGrid plain;
    plain.SetTable(copies);
    const QVector<int> widths = plain.MaxTextColWidths({0, 1});
    const QVector<int> unbreakable = plain.UnbreakableColWidths({0, 1});
    struct Case {
        const char* how;
        std::function<void(PlatformGrid&)> apply;
    };
    const std::vector<Case> cases{
        {"shown in place", [](PlatformGrid&) {}},
        {"rows of the grid's own", [](PlatformGrid& g) { g.SetCellBackColor(5, 1, QColor(Qt::red)); }},
        {"numbers of their own", [](PlatformGrid& g) { g.Sort(0, true); }},
    };
    for (const Case& c : cases) {
        PlatformGrid g;
        g.SetSharedTable(lines, {PlatformGrid::kLineNumber, 0});
        c.apply(g);
        EXPECT_EQ(g.MaxTextColWidths({0, 1}), widths) << c.how;
        EXPECT_EQ(g.UnbreakableColWidths({0, 1}), unbreakable) << c.how;
        EXPECT_EQ(g.TextMatrix(kLines, 0), QString::number(kLines)) << c.how;
    }
}

// Lines shown in place stay the lists they were handed as, handed on whole,
// while they are shown, fitted, measured and given heights (as a print's
// preview shows them); whatever gives one of them something of its own
// makes them the grid's rows, each still showing its line.
TEST(PlatformGrid, LinesShownInPlaceAreHandedOnWholeUntilOneHasSomethingOfItsOwn) {
    const QVector<QStringList> lines{{"before"}, {"丙"}, {"甲"}, {"乙"}, {"after"}};
    struct Case {
        const char* change;
        std::function<void(PlatformGrid&)> apply;
        bool inPlace;
        QStringList shown;
    };
    const QStringList asGiven{"丙", "甲", "乙"};
    const std::vector<Case> cases{
        {"nothing", [](PlatformGrid&) {}, true, asGiven},
        {"shown, fitted, measured and given a height", [](PlatformGrid& g) {
             g.resize(300, 200);
             g.SetAutoSizeMode(1);
             g.AutoSize(1);
             g.show();
             QApplication::processEvents();
             (void)g.grab();
             (void)g.RowHeight(3);
             (void)g.MaxTextColWidths({0, 1});
             (void)g.UnbreakableColWidths({0, 1});
             g.SetRowHeight(2, 33);
             g.SetRowHidden(3, false);
             g.RefreshMerges();
         }, true, asGiven},
        {"a cell written", [](PlatformGrid& g) { g.SetTextMatrix(2, 1, QStringLiteral("改")); }, false,
         {"丙", "改", "乙"}},
        {"sorted", [](PlatformGrid& g) { g.Sort(1, true); }, false, {"丙", "乙", "甲"}},
        {"a row hidden", [](PlatformGrid& g) { g.SetRowHidden(3, true); }, false, asGiven},
        {"a cell coloured", [](PlatformGrid& g) { g.SetCellForeColor(3, 1, QColor(Qt::red)); }, false, asGiven},
        {"a row's value given", [](PlatformGrid& g) { g.SetRowData(2, 7); }, false, asGiven},
        {"a row added", [](PlatformGrid& g) { g.AddRows({{"", "丁"}}); }, false, {"丙", "甲", "乙", "丁"}},
        {"rows cut", [](PlatformGrid& g) { g.SetRows(3); }, false, {"丙", "甲"}},
        {"emptied", [](PlatformGrid& g) { g.SetMaxRows(0); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        PlatformGrid g;
        g.SetCols(2);
        g.SetSharedTable(lines, {PlatformGrid::kLineNumber, 0}, 1, 3);
        c.apply(g);
        QVector<QStringList> handed;
        qsizetype first = -1;
        EXPECT_EQ(g.SharedLinesInPlace(handed, first), c.inPlace);
        if (c.inPlace) {
            EXPECT_EQ(handed.constData(), lines.constData());
            EXPECT_EQ(first, 1);
        }
        EXPECT_EQ(column(g, 1), c.shown);
        // The lines are numbered; a row added is not one of them.
        QStringList numbers;
        for (int i = 1; i <= c.shown.size(); ++i) numbers << (i <= lines.size() - 2 ? QString::number(i) : QString());
        EXPECT_EQ(column(g, 0), numbers);
        EXPECT_EQ(g.model()->rowCount(), c.shown.size());
    }
    EXPECT_EQ(lines[1], QStringList{"丙"}) << "the lists stay as they were";
}
