// The print click hands the list's own texts to the print table and the
// preview: nothing is copied on the way, and neither side's later changes
// reach the other.
#include "PlatformGrid.h"
#include "PrintFixture.h"

class PrintTableSharing : public PrintFixture {
protected:
    // A list on the screen as the request list holds it: column 0 the row
    // header, the record number in column 4.
    static void fillList(PlatformGrid& list) {
        list.SetCols(5);
        list.SetTable({{"", QStringLiteral("红楼梦"), QStringLiteral("曹雪芹"), QStringLiteral("I242/1"), "1001"},
                       {"", QStringLiteral("三国演义"), QStringLiteral("罗贯中"), QStringLiteral("I242/2"), "1002"}});
    }
};

TEST_F(PrintTableSharing, TheListsRowsArePrintedWithoutACopy) {
    PlatformGrid list;
    fillList(list);
    FillPrintTableFromGrid(&list, {QStringLiteral("书名"), QStringLiteral("索书号"), QStringLiteral("著者"), QStringLiteral("备注")},
                           {1, 3, 2, 9}, [&list](int r) { return list.GetText(4, r); });
    EXPECT_EQ(g_lngPrintRows, 2);
    EXPECT_EQ(g_lngPrintCols, 4);
    EXPECT_EQ(g_varPrintData.Text(0, 2), QStringLiteral("索书号"));
    EXPECT_FALSE(g_varPrintData.Cell(0, 0).isValid());
    EXPECT_EQ(g_varPrintData.Text(1, 2), QStringLiteral("I242/1"));
    EXPECT_EQ(g_varPrintData.Text(2, 3), QStringLiteral("罗贯中"));
    EXPECT_EQ(g_varPrintData.Cell(2, 0).toString(), QStringLiteral("1002"));
    EXPECT_FALSE(g_varPrintData.Cell(1, 4).isValid()) << "a column the list does not have";
    EXPECT_FALSE(g_varPrintData.Cell(3, 1).isValid());
    // The very characters the list holds.
    EXPECT_EQ(g_varPrintData.Text(2, 1).constData(), list.TextMatrix(2, 1).constData());

    // The list changed afterwards: the table keeps what was handed over.
    list.SetTextMatrix(1, 1, QStringLiteral("改过"));
    EXPECT_EQ(g_varPrintData.Text(1, 1), QStringLiteral("红楼梦"));
    // A cell written in the table: read back, the list untouched.
    EXPECT_TRUE(g_varPrintData.SetCell(2, 3, 42));
    EXPECT_EQ(g_varPrintData.Text(2, 3), QStringLiteral("42"));
    EXPECT_EQ(g_varPrintData.Text(2, 1), QStringLiteral("三国演义"));
    EXPECT_EQ(list.TextMatrix(2, 2), QStringLiteral("罗贯中"));
    EXPECT_FALSE(g_varPrintData.SetCell(3, 1, QStringLiteral("x")));

    // A list without records leaves column 0 empty.
    FillPrintTableFromGrid(&list, {QStringLiteral("书名")}, {1}, nullptr);
    EXPECT_FALSE(g_varPrintData.Cell(1, 0).isValid());
    EXPECT_EQ(g_varPrintData.Text(1, 1), QStringLiteral("改过"));
    // Dimensioned anew, the table is a table of empty cells again.
    g_varPrintData.Redim(1, 1);
    EXPECT_FALSE(g_varPrintData.Cell(1, 1).isValid());
}

// Lines handed over as lists: entry 0 the record, a short line's missing
// cells empty, the lines shared with the caller.
TEST_F(PrintTableSharing, LinesAreSharedWithTheirCaller) {
    const QVector<QStringList> lines{{"1001", QStringLiteral("红楼梦"), QStringLiteral("I242/1")}, {"1002", QStringLiteral("水浒传")}};
    ::FillPrintTable({QStringLiteral("书名"), QStringLiteral("索书号")}, lines);
    EXPECT_EQ(g_lngPrintRows, 2);
    EXPECT_EQ(g_lngPrintCols, 2);
    EXPECT_EQ(g_varPrintData.Text(1, 0), QStringLiteral("1001"));
    EXPECT_EQ(g_varPrintData.Text(1, 2), QStringLiteral("I242/1"));
    EXPECT_FALSE(g_varPrintData.Cell(2, 2).isValid());
    EXPECT_EQ(g_varPrintData.Text(2, 1).constData(), lines[1][1].constData());
}

// The preview shows what the list holds, numbered, with each line's record
// as its row data, its texts still the list's own.
TEST_F(PrintTableSharing, ThePreviewShowsTheListsOwnTexts) {
    PlatformGrid list;
    fillList(list);
    FillPrintTableFromGrid(&list, {QStringLiteral("书名"), QStringLiteral("著者")}, {1, 2},
                           [&list](int r) { return list.GetText(4, r); });
    frmFlexPrint* w = LoadPreview(QStringLiteral("委托申请清单"), 0, QStringLiteral("委托申请清单"));
    PlatformGrid* g = w->grdOrder;
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("书名"));
    EXPECT_EQ(g->TextMatrix(3, 0), QStringLiteral("2"));
    EXPECT_EQ(g->TextMatrix(3, 2), QStringLiteral("罗贯中"));
    EXPECT_EQ(g->RowData(2).toString(), QStringLiteral("1001"));
    EXPECT_EQ(g->TextMatrix(2, 1).constData(), list.TextMatrix(1, 1).constData());
    w->close();
}

// A list showing a select's rows as they stand (columns read through a map)
// hands those rows on whole, each printed column read where the list reads
// it; once a row of the list has been written, the list's texts as shown.
TEST_F(PrintTableSharing, AListSharingItsRowsPrintsWhatItShows) {
    const QVector<QStringList> rows{{"1001", QStringLiteral("I242/1"), QStringLiteral("红楼梦"), QStringLiteral("曹雪芹")},
                                    {"1002", QStringLiteral("I242/2"), QStringLiteral("三国演义")}};
    PlatformGrid list;
    list.SetSharedTable(rows, {-1, 2, 1, 3});
    const auto print = [&list] {
        FillPrintTableFromGrid(&list, {QStringLiteral("书名"), QStringLiteral("索书号"), QStringLiteral("著者")}, {1, 2, 3},
                               [&list](int r) { return QString::number(r); });
    };
    print();
    ASSERT_EQ(g_lngPrintRows, 2);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(g_varPrintData.Text(r, c), list.TextMatrix(r, c)) << r << " " << c;
    EXPECT_EQ(g_varPrintData.Text(1, 1).constData(), rows[0][2].constData());
    EXPECT_EQ(g_varPrintData.Text(2, 0), QStringLiteral("2"));
    // The preview shows what the list shows, numbered.
    frmFlexPrint* w = LoadPreview(QStringLiteral("委托申请清单"), 0, QStringLiteral("委托申请清单"));
    PlatformGrid* g = w->grdOrder;
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_EQ(g->TextMatrix(3, 0), QStringLiteral("2"));
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(g->TextMatrix(r + 1, c), list.TextMatrix(r, c)) << r << " " << c;
    EXPECT_EQ(g->RowData(3).toString(), QStringLiteral("2"));
    w->close();

    list.SetTextMatrix(2, 3, QStringLiteral("罗贯中"));
    print();
    EXPECT_EQ(g_varPrintData.Text(2, 3), QStringLiteral("罗贯中"));
    EXPECT_EQ(g_varPrintData.Text(1, 2), QStringLiteral("I242/1"));
    EXPECT_EQ(g_varPrintData.Text(2, 1), QStringLiteral("三国演义"));
    EXPECT_EQ(rows[1].size(), 3) << "the shared rows stay as they were";
}

// A list whose shared lines hold each line's record hands the records on in
// the lines: the print table and the preview read them there, the record
// routine is not asked, and a record follows its line wherever the list
// sorted it. Once a row of the list has been written, the routine gives them.
TEST_F(PrintTableSharing, RecordsTravelInTheListsLines) {
    const QVector<QStringList> rows{{"1001", QStringLiteral("I242/1"), QStringLiteral("红楼梦")},
                                    {"1002", QStringLiteral("I242/2"), QStringLiteral("三国演义")},
                                    {"1003", QStringLiteral("I242/3"), QStringLiteral("水浒传")}};
    PlatformGrid list;
    list.SetSharedTable(rows, {-1, 2, 1});
    list.Sort(1, false);  // the lines no longer in the select's order
    int asked = 0;
    const auto print = [&] {
        FillPrintTableFromGrid(&list, {QStringLiteral("书名"), QStringLiteral("索书号")}, {1, 2},
                               [&](int r) {
                                   ++asked;
                                   return QStringLiteral("R%1").arg(r);
                               },
                               0);
    };
    print();
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(g_lngPrintRows, 3);
    for (int r = 1; r <= 3; ++r) {
        const QString callNo = g_varPrintData.Text(r, 2);
        EXPECT_EQ(g_varPrintData.Text(r, 0), QStringLiteral("100") + callNo.right(1)) << r;
        EXPECT_EQ(g_varPrintData.Cell(r, 0).toString(), g_varPrintData.Text(r, 0));
    }
    frmFlexPrint* w = LoadPreview(QStringLiteral("委托申请清单"), 0, QStringLiteral("委托申请清单"));
    PlatformGrid* g = w->grdOrder;
    ASSERT_EQ(g->Rows(), 5);
    for (int r = 2; r < 5; ++r) EXPECT_EQ(g->RowData(r).toString(), g_varPrintData.Text(r - 1, 0)) << r;
    // Sorted in the preview, each line keeps its record.
    g->Sort(2, true);
    for (int r = 2; r < 5; ++r)
        EXPECT_EQ(g->RowData(r).toString(), QStringLiteral("100") + g->TextMatrix(r, 2).right(1)) << r;
    w->close();

    list.SetTextMatrix(2, 1, QStringLiteral("改过"));
    print();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(g_varPrintData.Text(2, 0), QStringLiteral("R2"));
    EXPECT_EQ(g_varPrintData.Text(2, 1), QStringLiteral("改过"));
}

// A list showing a select's lines where they stand, in their order, hands
// the select's lists on whole, the records in them and what it measured of
// them: the table and the preview read the lines there, line 1 being the
// list's first row; what each does afterwards (the preview sorting, the
// list writing a cell) reaches neither the other nor the lists.
TEST_F(PrintTableSharing, AListShowingLinesInPlaceHandsThemOnWhole) {
    const QVector<QStringList> rows{{"header", "of", "the select"},
                                    {"1001", QStringLiteral("I242/1"), QStringLiteral("红楼梦")},
                                    {"1002", QStringLiteral("I242/2"), QStringLiteral("三国演义")},
                                    {"1003", QStringLiteral("I242/3"), QStringLiteral("水浒传")},
                                    {"after", "the", "list"}};
    PlatformGrid list;
    list.SetSharedTable(rows, {-1, 2, 1}, 1, 3);
    const int callNumbers = list.MaxTextColWidths({2}).value(0);
    int asked = 0;
    FillPrintTableFromGrid(&list, {QStringLiteral("书名"), QStringLiteral("索书号")}, {1, 2},
                           [&](int r) {
                               ++asked;
                               return QStringLiteral("R%1").arg(r);
                           },
                           0);
    EXPECT_EQ(asked, 0);
    QVector<QStringList> handed;
    qsizetype first = -1;
    QVector<int> at;
    PlatformGrid::LinesMeasured measured;
    ASSERT_TRUE(g_varPrintData.SharedLines(handed, first, at, &measured));
    EXPECT_EQ(handed.constData(), rows.constData()) << "the select's own lists, not a list of them";
    EXPECT_EQ(first, 1);
    EXPECT_EQ(measured.font, list.font());
    EXPECT_EQ(measured.widest.value(1, -1), callNumbers - 8) << "the call numbers' widest, without margins";
    EXPECT_FALSE(measured.widest.contains(2)) << "the titles were not measured";
    ASSERT_EQ(g_lngPrintRows, 3);
    ASSERT_EQ(g_lngPrintCols, 2);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(g_varPrintData.Text(r, 0), rows[r][0]) << r;
        for (int c = 1; c <= 2; ++c) EXPECT_EQ(g_varPrintData.Text(r, c), list.TextMatrix(r, c)) << r << " " << c;
    }
    EXPECT_FALSE(g_varPrintData.Cell(4, 1).isValid()) << "the lines after the list are not printed";

    frmFlexPrint* w = LoadPreview(QStringLiteral("委托申请清单"), 0, QStringLiteral("委托申请清单"));
    PlatformGrid* g = w->grdOrder;
    ASSERT_EQ(g->Rows(), 5);
    for (int r = 2; r < 5; ++r) {
        EXPECT_EQ(g->TextMatrix(r, 0), QString::number(r - 1));
        EXPECT_EQ(g->TextMatrix(r, 1), rows[r - 1][2]);
        EXPECT_EQ(g->RowData(r).toString(), rows[r - 1][0]);
    }
    EXPECT_EQ(g->TextMatrix(2, 1).constData(), rows[1][2].constData());
    g->Sort(2, false);
    EXPECT_EQ(g->TextMatrix(2, 2), QStringLiteral("I242/3"));
    EXPECT_EQ(g->RowData(2).toString(), QStringLiteral("1003"));
    EXPECT_EQ(g->TextMatrix(2, 0), QStringLiteral("1"));
    EXPECT_EQ(list.TextMatrix(1, 2), QStringLiteral("I242/1")) << "the list keeps its order";
    w->close();

    list.SetTextMatrix(2, 1, QStringLiteral("改过"));
    EXPECT_EQ(g_varPrintData.Text(2, 1), QStringLiteral("三国演义"));
    EXPECT_EQ(rows[2][2], QStringLiteral("三国演义"));
}
