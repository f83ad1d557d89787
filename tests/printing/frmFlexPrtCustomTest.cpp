/*
 * Tests the preview's output settings dialog, run headless over a print table of three titles,
 * authors and copy counts. SetUp loads a list preview and keeps its dialog and both grids. Each
 * test calls open() to read the preview table into the settings grid, then edits settings rows or
 * presses buttons. It then applies them with cmdOK_Click and checks the preview table. Settings
 * rows from 1 match preview columns in order, and preview data rows start at 2.
 */
#include "PrintFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>

#include "PlatformGrid.h"
#include "frmFlexPrtCustom.h"
#include "units.h"

// The output settings dialog, driven headless as a worker drives it: the
// settings rows read from the preview's table, changed, applied with OK.

namespace {

// The designator pop-up as a worker answers it: Esc (nothing written) or
// the designators typed; the record's value is "recNo:designator".
void fakeMarc(bool accept) {
    // The first callable is the designator pop-up: it may write a spec into the cell it is given
    // and returns whether it was accepted. The second builds a record's cell value, so record "11"
    // with designator 200a gives "11:200a".
    frmFlexPrtCustom::SetMarcServices(
        [accept](PlatformGrid* g, int row, int col, const QString&, const QString&) {
            // Two designators separated by ';'. The cell value takes only the first one.
            if (accept) g->SetTextMatrix(row, col, QStringLiteral("200a;245a."));
            return accept;
        },
        [](const QString& recNo, const QString& cn, const QString&) { return recNo + QLatin1Char(':') + cn; });
}

}  // namespace

class OutputSettings : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        // The last list holds the record numbers, which become the preview rows' row data (row 2
        // reads back "11").
        FillPrintTable({QStringLiteral("题名"), QStringLiteral("著者"), QStringLiteral("册数")},
                       {{QStringLiteral("活着"), QStringLiteral("余华"), QStringLiteral("2")},
                        {QStringLiteral("围城"), QStringLiteral("钱钟书"), QStringLiteral("1")},
                        {QStringLiteral("边城"), QStringLiteral("沈从文"), QStringLiteral("3")}},
                       {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")});
        p = LoadPreview(QStringLiteral("委托申请清单"), 0);
        dlg = frmFlexPrtCustom::Of(p);
        g = p->grdOrder;
        s = dlg->grdSetup;
    }
    void TearDown() override {
        // The services are set through the class, not the dialog. They are cleared here so that
        // one test's fake cannot answer in the next test.
        frmFlexPrtCustom::SetMarcServices({}, {});
        delete p;
        PrintFixture::TearDown();
    }
    void open() {
        // Column 0 holds the line numbers. m_iAddOrder follows whether it is shown, and
        // subReadGrid ticks chkOrder from it.
        p->m_iAddOrder = g->ColHidden(0) ? 0 : 1;
        dlg->subReadGrid(g);
    }
    QStringList column(int col) const {
        QStringList out;
        // Rows 0 and 1 are heading rows, so the data starts at row 2.
        for (int r = 2; r < g->Rows(); ++r) out << g->TextMatrix(r, col);
        return out;
    }
    frmFlexPrint* p = nullptr;
    frmFlexPrtCustom* dlg = nullptr;
    PlatformGrid* g = nullptr;
    SettingsGrid* s = nullptr;
};

TEST_F(OutputSettings, LoadsWithItsCaptionsListsAndButtons) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("订单输出设置"));
    EXPECT_EQ(s->Cols(), 6);
    EXPECT_EQ(s->RowTexts(0).mid(1), (QStringList{"列内容", "列名", "是否输出", "是否排序", "对齐方式"}));
    EXPECT_EQ(s->ColType(3), PlatformGrid::CellType::Check);
    EXPECT_FALSE(dlg->cmdDel->isEnabled());
    EXPECT_FALSE(dlg->cmdUp->isEnabled());
    EXPECT_TRUE(dlg->chkOrder->isChecked());
    open();
    ASSERT_EQ(s->Rows(), 4);
    EXPECT_EQ(s->RowTexts(1).mid(1), (QStringList{"题名", "题名", "1", "0", "0"}));
    EXPECT_EQ(s->RowData(3).toInt(), 3);
    EXPECT_EQ(s->TextMatrix(3, 5), QStringLiteral("2"));  // 册数 is right-aligned
    EXPECT_EQ(s->ShownText(3, 5), QStringLiteral("右对齐"));
    EXPECT_EQ(s->ShownText(1, 4), QStringLiteral("不排序"));
    // A settings row's cell data in column 0 is the column width in twips: the preview's pixel
    // width times kTwipsPerPixel.
    EXPECT_EQ(s->CellData(1, 0).toInt(), g->ColWidth(1) * kTwipsPerPixel);
}

TEST_F(OutputSettings, OkWithoutAChangeRebuildsFromThePrintTable) {
    // A custom column with a typed cell, and the lines sorted descending.
    g->SetCols(g->Cols() + 1);
    const int custom = g->Cols() - 1;
    g->SetTextMatrix(0, custom, QStringLiteral("备注"));
    g->SetTextMatrix(2, custom, QStringLiteral("手写"));
    g->Sort(1, false);
    ASSERT_EQ(g->ColSort(1), 2);
    ASSERT_EQ(column(1), (QStringList{"边城", "活着", "围城"}));
    open();
    // Row data 0 marks a settings row that is tied to no print-table column.
    EXPECT_EQ(s->RowData(custom).toInt(), 0);
    EXPECT_EQ(s->CellData(custom, 1).toString(), QStringLiteral("NewField"));
    // ColSort reports 2 for a descending sort, and the settings row shows the same value. Setting
    // "0" asks for no sort.
    EXPECT_EQ(s->TextMatrix(1, 4), QStringLiteral("2"));
    s->SetTextMatrix(1, 4, QStringLiteral("0"));  // the worker undoes the sort
    dlg->cmdOK_Click();
    // OK refills the rows from the print table in its own order. The typed custom cell is
    // therefore lost, but its heading stays.
    EXPECT_EQ(column(1), (QStringList{"活着", "围城", "边城"}));
    EXPECT_EQ(column(custom), (QStringList{"", "", ""}));
    EXPECT_EQ(g->TextMatrix(0, custom), QStringLiteral("备注"));
    for (int c = 0; c < g->Cols(); ++c) EXPECT_EQ(g->CellBackColor(0, c), ColorFromBgr(0xE0E0E0)) << c;
    EXPECT_TRUE(g->RowHidden(1));
    EXPECT_EQ(g->RowData(2).toString(), QStringLiteral("11"));
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
}

TEST_F(OutputSettings, UntickedColumnHiddenAndListedUntickedOnReopening) {
    open();
    s->SetTextMatrix(2, 3, QStringLiteral("0"));
    dlg->cmdOK_Click();
    EXPECT_TRUE(g->ColHidden(2));
    // An unticked column is hidden with null column data. This differs from the "Hide" mark that
    // removal and unnumbering leave.
    EXPECT_TRUE(g->ColData(2).isNull());
    open();
    EXPECT_EQ(s->TextMatrix(2, 3), QStringLiteral("0"));
    EXPECT_EQ(s->TextMatrix(1, 3), QStringLiteral("1"));
}

TEST_F(OutputSettings, ARemovedColumnIsListedUntickedAndTickingShowsIt) {
    // "删除列" hides the column and marks it.
    g->SetColHidden(3, true);
    g->SetColData(3, QStringLiteral("Hide"));
    open();
    EXPECT_EQ(s->TextMatrix(3, 3), QStringLiteral("0"));
    s->SetTextMatrix(3, 3, QStringLiteral("1"));
    dlg->cmdOK_Click();
    EXPECT_FALSE(g->ColHidden(3));
    EXPECT_EQ(column(3), (QStringList{"2", "1", "3"}));
}

TEST_F(OutputSettings, RemoveOnlyForRowsWithoutAPrintTableColumn) {
    fakeMarc(true);
    open();
    dlg->cmdNewMarc_Click();
    const int marc = s->Rows() - 1;
    struct Case {
        int row;
        bool del;
    };
    // Rows 1 and 3 map to print-table columns and keep Del disabled. Only the MARC row can be
    // removed.
    for (const Case& c : {Case{1, false}, Case{3, false}, Case{marc, true}}) {
        dlg->grdSetup_MouseDown(Qt::LeftButton, c.row, 0);
        EXPECT_EQ(dlg->m_iSelRow, c.row);
        EXPECT_EQ(dlg->cmdDel->isEnabled(), c.del) << c.row;
        EXPECT_TRUE(dlg->cmdUp->isEnabled());
        // ColorFromBgr takes blue-green-red order, so 0xFF0000 is blue. It is the highlight of the
        // selected row's name cell.
        EXPECT_EQ(s->CellBackColor(c.row, 2), ColorFromBgr(0xFF0000));
    }
    // A right press or a press elsewhere selects nothing.
    dlg->grdSetup_MouseDown(Qt::RightButton, 2, 0);
    // The right press drops the selection to 0, which disables the move buttons.
    EXPECT_EQ(dlg->m_iSelRow, 0);
    EXPECT_FALSE(dlg->cmdUp->isEnabled());
    dlg->grdSetup_MouseDown(Qt::LeftButton, marc, 0);
    // A left press outside column 0 selects nothing and clears the earlier row's highlight.
    dlg->grdSetup_MouseDown(Qt::LeftButton, 1, 2);
    EXPECT_EQ(dlg->m_iSelRow, 0);
    EXPECT_FALSE(s->CellBackColor(marc, 2).isValid());
    dlg->grdSetup_MouseDown(Qt::LeftButton, marc, 0);
    dlg->cmdDel_Click();
    EXPECT_EQ(s->Rows(), 4);
    EXPECT_FALSE(dlg->cmdDel->isEnabled());
}

TEST_F(OutputSettings, UpOnTheFirstAndDownOnTheLastDoNothing) {
    open();
    const QVector<QStringList> before = {s->RowTexts(1), s->RowTexts(2), s->RowTexts(3)};
    dlg->grdSetup_MouseDown(Qt::LeftButton, 1, 0);
    dlg->cmdUp_Click();
    dlg->grdSetup_MouseDown(Qt::LeftButton, 3, 0);
    dlg->cmdDown_Click();
    EXPECT_EQ(s->RowTexts(1), before[0]);
    EXPECT_EQ(s->RowTexts(3), before[2]);
    // Moving the last row up takes its row data and width along and keeps it selected.
    const QVariant width = s->CellData(3, 0);
    dlg->cmdUp_Click();
    EXPECT_EQ(dlg->m_iSelRow, 2);
    EXPECT_EQ(s->RowTexts(2), before[2]);
    EXPECT_EQ(s->RowData(2).toInt(), 3);
    EXPECT_EQ(s->CellData(2, 0), width);
    dlg->cmdOK_Click();
    // After OK the preview's columns follow the settings order, so 册数 is now column 2.
    EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("册数"));
    EXPECT_EQ(g->TextMatrix(0, 3), QStringLiteral("著者"));
}

TEST_F(OutputSettings, RowsUnnumberedHideColumnZeroAndUntickOnReopening) {
    open();
    dlg->chkOrder->setChecked(false);
    dlg->cmdOK_Click();
    EXPECT_TRUE(g->ColHidden(0));
    // Unnumbering hides column 0, marks it "Hide", blanks the numbers and resets m_iAddOrder.
    EXPECT_EQ(g->ColData(0).toString(), QStringLiteral("Hide"));
    EXPECT_EQ(p->m_iAddOrder, 0);
    EXPECT_EQ(column(0), (QStringList{"", "", ""}));
    open();
    EXPECT_FALSE(dlg->chkOrder->isChecked());
    EXPECT_EQ(p->m_iAddOrder, 0);
}

TEST_F(OutputSettings, NewMarcRowThenEscLeavesTheRows) {
    fakeMarc(false);
    open();
    dlg->cmdNewMarc_Click();
    EXPECT_EQ(s->Rows(), 4);
}

TEST_F(OutputSettings, ANewMarcRowStandsLastNarrowAndLeftAligned) {
    fakeMarc(true);
    open();
    dlg->cmdNewMarc_Click();
    ASSERT_EQ(s->Rows(), 5);
    // The row holds the spec, an empty name, ticked output, no sort and an empty alignment. Its
    // width is 900 twips.
    EXPECT_EQ(s->RowTexts(4).mid(1), (QStringList{"200a;245a.", "", "1", "0", ""}));
    EXPECT_EQ(s->CellData(4, 0).toInt(), 900);
    dlg->cmdOK_Click();
    ASSERT_EQ(g->Cols(), 5);
    // The preview keeps the spec in heading row 1 with a "$" before it and leaves row 0 empty.
    // Each data row then gets the formatter's value for its record number.
    EXPECT_EQ(g->TextMatrix(1, 4), QStringLiteral("$200a;245a."));
    EXPECT_EQ(g->TextMatrix(0, 4), QString());
    EXPECT_EQ(g->ColWidth(4) * kTwipsPerPixel, 900);
    EXPECT_EQ(g->CellAlignment(2, 4), PlatformGrid::FlexAlignment(1));
    EXPECT_EQ(column(4), (QStringList{"11:200a", "12:200a", "13:200a"}));
    // Reopened it is a MARC row again, its spec without the "$".
    open();
    EXPECT_EQ(s->TextMatrix(4, 1), QStringLiteral("200a;245a."));
    EXPECT_EQ(s->RowData(4).toInt(), 0);
}

TEST_F(OutputSettings, CentredAlignmentIsReadBack) {
    open();
    // Alignment "1" is centred, and it is applied to the cells as FlexAlignment(4).
    s->SetTextMatrix(1, 5, QStringLiteral("1"));
    dlg->cmdOK_Click();
    EXPECT_EQ(g->CellAlignment(2, 1), PlatformGrid::FlexAlignment(4));
    open();
    EXPECT_EQ(s->TextMatrix(1, 5), QStringLiteral("1"));
    EXPECT_EQ(s->ShownText(1, 5), QStringLiteral("居中对齐"));
}

TEST_F(OutputSettings, NoMarcButtonForASimplePrint) {
    auto* simple = new frmFlexPrint(nullptr);
    // A simple print hides the MARC button, while the fixture's list preview keeps it.
    simple->m_iSimplePrint = 1;
    simple->EnsureLoaded();
    EXPECT_TRUE(frmFlexPrtCustom::Of(simple)->cmdNewMarc->isHidden());
    EXPECT_FALSE(dlg->cmdNewMarc->isHidden());
    delete simple;
}

// The dialog and the preview's template menu as a worker sees them, grabbed
// to PNG files (in QUORIN_SCREENSHOT_DIR when set) for a look.
TEST_F(OutputSettings, ScreensAreGrabbed) {
    // Without the variable the pictures go to the system temporary directory.
    const QString dir = qEnvironmentVariableIsSet("QUORIN_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("QUORIN_SCREENSHOT_DIR")
                            : QDir::tempPath();
    fakeMarc(true);
    open();
    dlg->cmdNewMarc_Click();
    // A named MARC row, a centred first row and a selected row 2 put each kind of cell state into
    // the picture.
    s->SetTextMatrix(4, 2, QStringLiteral("出版者"));
    s->SetTextMatrix(1, 5, QStringLiteral("1"));
    dlg->grdSetup_MouseDown(Qt::LeftButton, 2, 0);
    dlg->show();
    // Showing only queues the paint, so events are processed before grab() to get a drawn window.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->grab().save(dir + QStringLiteral("/frmFlexPrtCustom.png")));
    dlg->hide();
    p->resize(1000, 700);
    p->show();
    p->menuCustom->popup(p->mapToGlobal(QPoint(300, 20)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->menuCustom->grab().save(dir + QStringLiteral("/menuCustom.png")));
    EXPECT_TRUE(p->grab().save(dir + QStringLiteral("/preview.png")));
    p->menuCustom->hide();
    p->hide();
}
