// The print hand-over and the preview's table: what a list window hands over
// is what the worker sees, numbered, aligned and transposable.
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include "PlatformGrid.h"
#include "PrintFixture.h"
#include "gridcells.h"
#include "msgbox.h"
#include "units.h"
#include "previewcapture.h"
#include "testwait.h"

namespace {

const QStringList kRequestCaptions = {QStringLiteral("单价"), QStringLiteral("书名"), QStringLiteral("单价"),
                                      QStringLiteral("册数"), QStringLiteral("索书号")};

QVector<QStringList> requestLines() {
    return {
        {QStringLiteral("12.50"), QStringLiteral("红楼梦"), QStringLiteral("12.50"), QStringLiteral("2"), QStringLiteral("I242/1")},
        {QStringLiteral("30.00"), QStringLiteral("三国演义"), QStringLiteral("30.00"), QStringLiteral("1"), QStringLiteral("I242/2")},
        {QStringLiteral("8.00"), QStringLiteral("水浒传"), QStringLiteral("8.00"), QStringLiteral("3"), QStringLiteral("I242/3")},
    };
}

bool actionVisible(QWidget* w, const char* name) {
    auto* a = w->findChild<QAction*>(QString::fromLatin1(name));
    return a && a->isVisible();
}

}  // namespace

class FlexPrint : public PrintFixture {};

// A list with record numbers, handed over as the request list does it and
// shown modally: the capture sees the caption, page texts, grid and row data.
TEST_F(FlexPrint, RecordListArrivesNumberedWithItsRowData) {
    FillPrintTable(kRequestCaptions, requestLines(), {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")});
    MessageResponder boxes;
    PreviewCapture capture;
    QWidget* w = FlexPrintPreview(nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(qobject_cast<frmFlexPrint*>(w)->IsLoaded()) << "creating the preview must not load it";
    SetWindowValue(w, "m_iSimplePrint", 0);
    SetWindowValue(w, "m_strApp", QStringLiteral("委托申请清单"));
    const QStringList texts = {QStringLiteral("委托申请清单"), QStringLiteral("申请起始日期：2026-01-01"),
                               QStringLiteral("申请截止日期：2026-01-31"), QStringLiteral("委托馆藏组：总馆"),
                               QStringLiteral("馆藏地：中文书库"), QStringLiteral("总计：3册"),
                               QStringLiteral("制表日期：2026-02-01  经手人：W01")};
    for (int i = 0; i < texts.size(); ++i) FlexPrintSetInfo(w, i, texts[i]);
    FlexPrintShowModal(w);

    ASSERT_EQ(capture.count(), 1);
    const CapturedPreview& p = capture.last();
    EXPECT_EQ(p.caption, QStringLiteral("打印预览－委托申请清单"));
    EXPECT_EQ(p.pageTexts.mid(0, 7), texts);
    EXPECT_EQ(p.strApp, QStringLiteral("委托申请清单"));
    EXPECT_EQ(p.addOrder, 1);
    EXPECT_EQ(p.lines(), 3);
    EXPECT_EQ(p.cell(0, 0), QStringLiteral("序号"));
    EXPECT_EQ(p.captions(), kRequestCaptions);
    EXPECT_EQ(p.cells[1].mid(1), kRequestCaptions) << "the hidden identity row holds the captions";
    EXPECT_TRUE(p.rowHidden[1]);
    EXPECT_FALSE(p.colHidden[0]);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(p.cell(n + 1, 0), QString::number(n));
        EXPECT_EQ(p.line(n), requestLines()[n - 1]);
    }
    EXPECT_EQ(p.rowData[2].toString(), QStringLiteral("1001"));
    EXPECT_EQ(p.rowData[4].toString(), QStringLiteral("1003"));
    EXPECT_EQ(boxes.count(), 0);

    // Closed, the preview is released: the next print gets a fresh window
    // with its members back at their start.
    QWidget* next = FlexPrintPreview(nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, w);
    EXPECT_FALSE(qobject_cast<frmFlexPrint*>(next)->IsLoaded());
    EXPECT_TRUE(next->property("m_strApp").toString().isEmpty());
}

// A plain list: no record numbers, no report name.
TEST_F(FlexPrint, PlainListKeepsTheDesignCaptionAndHidesTemplateAndMarcItems) {
    FillPrintTable({QStringLiteral("工号"), QStringLiteral("操作")},
                   {{QStringLiteral("W01"), QStringLiteral("借书")}, {QStringLiteral("W02"), QStringLiteral("还书")}});
    PreviewCapture capture;
    QWidget* w = FlexPrintPreview(nullptr);
    SetWindowValue(w, "m_iSimplePrint", 1);
    SetWindowValue(w, "m_strApp", QString());
    FlexPrintSetInfo(w, 0, QStringLiteral("日志查询"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("打印预览"));
    auto* custom = w->findChild<QMenu*>(QStringLiteral("menuCustom"));
    ASSERT_NE(custom, nullptr);
    EXPECT_FALSE(custom->menuAction()->isVisible());
    EXPECT_FALSE(actionVisible(w, "menuNewCol_0"));
    EXPECT_TRUE(actionVisible(w, "menuNewCol_1"));
    FlexPrintShowModal(w);
    ASSERT_EQ(capture.count(), 1);
    EXPECT_EQ(capture.last().caption, QStringLiteral("打印预览"));
    EXPECT_EQ(capture.last().simplePrint, 1);
    EXPECT_FALSE(capture.last().rowData[2].isValid());
    EXPECT_EQ(capture.last().line(2), (QStringList{QStringLiteral("W02"), QStringLiteral("还书")}));
}

TEST_F(FlexPrint, ReportNameShowsTemplateMenuAndMarcItemWhenRecordsCome) {
    FillPrintTable(kRequestCaptions, requestLines());
    frmFlexPrint* w = LoadPreview(QStringLiteral("书刊划到清单"), 0);
    EXPECT_TRUE(w->menuCustom->menuAction()->isVisible());
    EXPECT_TRUE(actionVisible(w, "menuNewCol_0"));
    // The pop-up menus are in the bar but hidden there.
    EXPECT_FALSE(w->menuLabel->menuAction()->isVisible());
    EXPECT_FALSE(w->menuGrid->menuAction()->isVisible());
    EXPECT_FALSE(w->menuDisplay->menuAction()->isVisible());
    // Every command of the bar with its caption.
    const QList<QPair<const char*, QString>> bar = {
        {"menuSetup", QStringLiteral("打印机设置(&S)")}, {"menuChan", QStringLiteral("输出项设置(&C)")},
        {"menuPage", QStringLiteral("页面设置(&A)")},    {"menuPrint", QStringLiteral("打印(&P)")},
        {"menuPreview", QStringLiteral("打印预览(&V)")}, {"menuTransPos", QStringLiteral("转置")},
        {"menuExitTransPos", QStringLiteral("取消转置")}, {"menuSave", QStringLiteral("保存到历史报表")},
        {"menuExp03", QStringLiteral("导出Excel文件")},   {"menuCustom2", QStringLiteral("按用户模板打印")},
        {"menuUnion", QStringLiteral("合并相同项")},      {"menuGridLine", QStringLiteral("网格线")},
    };
    for (const auto& [name, caption] : bar) {
        auto* a = w->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), caption) << name;
    }
    EXPECT_EQ(w->mnuData->title(), QStringLiteral("数据"));
    EXPECT_EQ(w->menuExport->title(), QStringLiteral("导出(&E)"));
    EXPECT_EQ(w->menuCustom->title(), QStringLiteral("模板(&M)"));
    w->close();
}

TEST_F(FlexPrint, AlignmentRuleSparesTheFirstDataColumn) {
    FillPrintTable(kRequestCaptions, requestLines());
    frmFlexPrint* w = LoadPreview(QStringLiteral("委托申请清单"), 0);
    PlatformGrid* g = w->grdOrder;
    const Qt::Alignment left = PlatformGrid::FlexAlignment(1);
    const Qt::Alignment right = PlatformGrid::FlexAlignment(7);
    const Qt::Alignment centre = PlatformGrid::FlexAlignment(4);
    struct Case { int col; Qt::Alignment align; };
    // 单价 first: left; 书名: left; 单价 later: right; 册数: right; 索书号: left.
    for (const Case& c : {Case{1, left}, Case{2, left}, Case{3, right}, Case{4, right}, Case{5, left}}) {
        for (int r = 1; r < g->Rows(); ++r) EXPECT_EQ(g->CellAlignment(r, c.col), c.align) << "col " << c.col << " row " << r;
        EXPECT_EQ(g->CellAlignment(0, c.col), centre);
    }
    EXPECT_EQ(g->FixedRows(), 2);
    EXPECT_EQ(g->FixedCols(), 1);
    EXPECT_EQ(g->Rows(), 5);
    EXPECT_EQ(g->Cols(), 6);
    EXPECT_EQ(g->HighLight(), 0);
    EXPECT_EQ(g->CellBackColor(0, 3), QColor(0xE0, 0xE0, 0xE0));
    w->close();
}

TEST_F(FlexPrint, LoadingNumbersTheRowsWhateverTheCallerLeft) {
    FillSized(3, 12);
    QWidget* w = FlexPrintPreview(nullptr);
    SetWindowValue(w, "m_iAddOrder", 0);
    SetWindowValue(w, "m_strApp", QStringLiteral("书刊信息"));
    FlexPrintSetInfo(w, 0, QStringLiteral("借阅清单"));
    auto* f = qobject_cast<frmFlexPrint*>(w);
    EXPECT_EQ(f->m_iAddOrder, 1);
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(f->grdOrder->TextMatrix(n + 1, 0), QString::number(n));
    EXPECT_TRUE(f->grdOrder->ColData(0).toString().isEmpty());
    f->close();
    EXPECT_EQ(f->m_iAddOrder, 0);
    EXPECT_TRUE(f->m_strApp.isEmpty());
    EXPECT_EQ(f->m_iSimplePrint, 0);
}

// The advice to transpose comes only for more than 45 columns and more
// columns than lines; the window opens all the same.
TEST_F(FlexPrint, TooManyColumnsAdvisesTransposition) {
    struct Case { int cols; int lines; bool message; };
    for (const Case& c : {Case{46, 45, true}, Case{46, 46, false}, Case{45, 10, false}, Case{45, 44, false}}) {
        FillSized(c.cols, c.lines);
        MessageResponder boxes;
        frmFlexPrint* w = LoadPreview(QString(), 1, QStringLiteral("宽表"));
        ASSERT_EQ(boxes.count(), c.message ? 1 : 0) << c.cols << "x" << c.lines;
        if (c.message) {
            EXPECT_EQ(boxes.lastText(), QStringLiteral("表格中的列数过多，建议在“数据”菜单中选择转置后再打印"));
            EXPECT_EQ(boxes.boxes().last().kind, MsgKind::Information);
        }
        EXPECT_EQ(w->grdOrder->Cols(), c.cols + 1);
        w->close();
    }
}

TEST_F(FlexPrint, TransposeAndBack) {
    FillPrintTable(kRequestCaptions, requestLines(), {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")});
    frmFlexPrint* w = LoadPreview(QStringLiteral("委托申请清单"), 0);
    PlatformGrid* g = w->grdOrder;
    const CapturedPreview before = PreviewCapture::Read(w);

    w->menuTransPos->trigger();
    EXPECT_EQ(w->m_iSimplePrint, 1);
    EXPECT_EQ(g->Rows(), 6);   // M + 1
    EXPECT_EQ(g->Cols(), 5);   // N + 2
    EXPECT_EQ(g->FixedRows(), 2);
    // Print-table cell (row r, column c) is grid (c, r + 1).
    EXPECT_EQ(g->TextMatrix(2, 1), QStringLiteral("书名"));
    EXPECT_EQ(g->TextMatrix(2, 3), QStringLiteral("三国演义"));
    EXPECT_EQ(g->TextMatrix(4, 4), QStringLiteral("3"));
    // Row 1 (hidden) is the first data column, row 0 shows it.
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("单价"));
    EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("12.50"));
    EXPECT_EQ(g->TextMatrix(0, 1), QStringLiteral("单价"));
    EXPECT_TRUE(g->RowHidden(1));
    // Rows numbered 1..M-1.
    EXPECT_EQ(g->TextMatrix(2, 0), QStringLiteral("1"));
    EXPECT_EQ(g->TextMatrix(5, 0), QStringLiteral("4"));
    EXPECT_FALSE(g->RowData(2).isValid());

    // A column renamed and one hidden: "取消转置" gives back the print table.
    w->menuExitTransPos->trigger();
    g->SetTextMatrix(0, 2, QStringLiteral("题名"));
    g->SetColData(3, QStringLiteral("Hide"));
    g->SetColHidden(3, true);
    w->menuTransPos->trigger();
    w->menuExitTransPos->trigger();
    const CapturedPreview after = PreviewCapture::Read(w);
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_EQ(after.rowData, before.rowData);
    EXPECT_EQ(after.colHidden, before.colHidden);
    EXPECT_EQ(after.cell(0, 0), QStringLiteral("序号"));
    EXPECT_EQ(w->m_iSimplePrint, 1) << "取消转置 leaves the lines without record numbers";
    w->close();
}

namespace {
int totalWidth(const PlatformGrid* g) {
    int t = 0;
    for (int c = 0; c < g->Cols(); ++c) t += g->ColWidth(c);
    return t;
}
}  // namespace

// Up to 12 grid columns the widths are scaled to the table's width; wider
// tables keep their widths and only get fitted row heights.
TEST_F(FlexPrint, TransposedElevenLinesFitHeightsTenLinesScaleWidths) {
    FillSized(4, 10);
    frmFlexPrint* w = LoadPreview(QString(), 1, QStringLiteral("十行"));
    w->menuTransPos->trigger();
    ASSERT_EQ(w->grdOrder->Cols(), 12);
    const int table = TwipsToPixels(w->Twips(w->grdOrder).width());
    EXPECT_NEAR(totalWidth(w->grdOrder), table, 12);
    w->close();

    FillSized(4, 11);
    w = LoadPreview(QString(), 1, QStringLiteral("十一行"));
    // Give the columns widths of their own, then transpose: they are kept.
    w->menuTransPos->trigger();
    ASSERT_EQ(w->grdOrder->Cols(), 13);
    const int widthBefore = totalWidth(w->grdOrder);
    EXPECT_GT(std::abs(widthBefore - TwipsToPixels(w->Twips(w->grdOrder).width())), 12);
    // A long caption wraps: its row grows, the others keep the least height.
    g_varPrintData.SetCell(0, 2, QStringLiteral("一个很长很长很长很长很长很长很长很长很长很长很长很长的列名"));
    w->menuTransPos->trigger();
    EXPECT_GT(w->grdOrder->RowHeight(2), w->grdOrder->RowHeight(3));
    EXPECT_EQ(w->grdOrder->RowHeight(3), w->grdOrder->RowHeight(4));
    EXPECT_GE(w->grdOrder->RowHeight(3), TwipsToPixels(300));
    w->close();
}

TEST_F(FlexPrint, RowNumbersArePlainDecimals) {
    FillSized(2, 11);
    frmFlexPrint* w = LoadPreview(QString(), 1, QStringLiteral("编号"));
    QStringList numbers;
    for (int r = 2; r < w->grdOrder->Rows(); ++r) numbers << w->grdOrder->TextMatrix(r, 0);
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
    w->close();
}

// A print table whose bounds say more than it holds shows the missing cells
// empty instead of failing.
TEST_F(FlexPrint, BoundsThatDisagreeWithTheTableNeverCrash) {
    FillSized(3, 2);
    g_lngPrintCols = 5;
    g_lngPrintRows = 4;
    frmFlexPrint* w = LoadPreview(QString(), 1, QStringLiteral("短表"));
    PlatformGrid* g = w->grdOrder;
    EXPECT_EQ(g->Rows(), 6);
    EXPECT_EQ(g->Cols(), 6);
    EXPECT_EQ(g->TextMatrix(2, 3), QStringLiteral("1-3"));
    EXPECT_TRUE(g->TextMatrix(5, 5).isEmpty());
    EXPECT_TRUE(g->TextMatrix(0, 5).isEmpty());
    w->menuTransPos->trigger();
    EXPECT_EQ(g->Rows(), 6);
    w->close();

    // Not dimensioned at all.
    g_varPrintData.Clear();
    w = LoadPreview(QString(), 1, QStringLiteral("空表"));
    EXPECT_EQ(w->grdOrder->Rows(), 6);
    w->close();
}

TEST_F(FlexPrint, PrintTableRefusesWritesOutsideItsBounds) {
    PrintTable t;
    t.Redim(2, 3);
    EXPECT_TRUE(t.SetCell(2, 3, 7));
    EXPECT_EQ(t.Text(2, 3), QStringLiteral("7"));
    EXPECT_FALSE(t.SetCell(3, 0, QStringLiteral("x")));
    EXPECT_FALSE(t.SetCell(0, -1, QStringLiteral("x")));
    EXPECT_FALSE(t.Cell(9, 9).isValid());
    t.Redim(1, 1);
    EXPECT_FALSE(t.Cell(1, 1).isValid()) << "dimensioned anew: every cell empty";
}

// The capture helper lets a test act on the open preview before it is read.
TEST_F(FlexPrint, CaptureRunsStepsOnTheShownPreview) {
    FillPrintTable(kRequestCaptions, requestLines());
    PreviewCapture capture;
    capture.onShown([](frmFlexPrint* w) { w->menuTransPos->trigger(); });
    QWidget* w = FlexPrintPreview(nullptr);
    SetWindowValue(w, "m_strApp", QStringLiteral("委托到书清单(全部)"));
    FlexPrintShowModal(w);  // loads at the show when no page text was written
    ASSERT_EQ(capture.count(), 1);
    EXPECT_EQ(capture.last().cell(2, 1), QStringLiteral("书名"));
    EXPECT_EQ(capture.last().simplePrint, 1);
}

// 取消转置 gives the lines back aligned as 转置 found them: the log windows
// centre every cell, a worker may have aligned a column; a column the fill
// would align otherwise keeps what it had.
TEST_F(FlexPrint, UntransposingRestoresTheAlignmentFound) {
    FillPrintTable(kRequestCaptions, requestLines());
    frmFlexPrint* w = LoadPreview(QStringLiteral("委托申请清单"), 0);
    PlatformGrid* g = w->grdOrder;
    // As the log windows leave it: every cell centred, captions too.
    for (int c = 0; c < g->Cols(); ++c) {
        g->SetColAlignment(c, Qt::AlignCenter);
        for (int r = 0; r < g->FixedRows() + 1; ++r) g->SetCellAlignment(r, c, Qt::AlignCenter);
    }
    // The worker aligns 册数 (right by the fill's rule) to the left.
    w->m_iCurCol = 4;
    w->subColAlign(1);
    auto alignments = [g] {
        QVector<int> out;
        for (int r = 0; r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c) out << static_cast<int>(g->CellAlignment(r, c));
        return out;
    };
    const QVector<int> found = alignments();
    for (int round = 0; round < 2; ++round) {
        w->menuTransPos->trigger();
        if (round == 1) w->menuTransPos->trigger();  // twice: the first one's alignment counts
        w->menuExitTransPos->trigger();
        EXPECT_EQ(alignments(), found) << round;
    }
    // 取消转置 without a transposition keeps it too.
    w->menuExitTransPos->trigger();
    EXPECT_EQ(alignments(), found);
    EXPECT_EQ(g->CellAlignment(2, 4), PlatformGrid::FlexAlignment(1));
    EXPECT_EQ(g->CellAlignment(2, 2), Qt::AlignCenter);
    w->close();
}

// A long log list in the preview, its remarks wrapping onto several lines and
// its rows fitted as they come into view: the keys keep the current line
// wholly in the table's view, and the thumb dragged to the end shows the
// last line whole.
TEST_F(FlexPrint, ALongWrappingListKeepsTheCurrentAndLastLineInView) {
    const int count = 1004;
    QVector<QStringList> lines;
    for (int r = 1; r <= count; ++r)
        lines << QStringList{QStringLiteral("2026-03-%1 10:%2:00").arg(1 + r % 28, 2, 10, QLatin1Char('0')).arg(r % 60, 2, 10, QLatin1Char('0')),
                             QStringLiteral("QT%1").arg(r % 7 + 1, 2, 10, QLatin1Char('0')), QStringLiteral("还书"),
                             QStringLiteral("条码%1 ").arg(100000 + r) + QString(5 + (r * 37) % 120, QChar(0x8BB0)),
                             QStringLiteral("总馆")};
    FillPrintTable({QStringLiteral("操作时间"), QStringLiteral("工号"), QStringLiteral("操作类型"), QStringLiteral("事务内容"),
                    QStringLiteral("计算机馆藏地")},
                   lines);
    frmFlexPrint* w = LoadPreview(QStringLiteral("日志查询"), 1, QStringLiteral("操作日志"));
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(WaitExposed(w));
    PlatformGrid* g = w->grdOrder;
    const int last = g->Rows() - 1;
    ASSERT_EQ(last, count + 1);
    ASSERT_GT(g->RowHeight(last), 2 * g->verticalHeader()->defaultSectionSize()) << "the last line wraps";
    auto settle = [&] {
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
            (void)g->grab();
        }
    };
    settle();

    DragThumbPastTheEnd(g->verticalScrollBar());
    settle();
    EXPECT_EQ(g->verticalScrollBar()->value(), g->verticalScrollBar()->maximum());
    EXPECT_TRUE(RowWhollyShown(g, last)) << "the thumb at the end";
    const QString shots = qEnvironmentVariable("QUORIN_SHOT_DIR");
    if (!shots.isEmpty()) w->grab().save(shots + QStringLiteral("/log-preview-thumb-end.png"));

    g->setFocus();
    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    settle();
    EXPECT_EQ(g->Row(), g->FixedRows());
    for (int page = 1; page <= 6; ++page) {
        const int from = g->Row();
        QTest::keyClick(g, Qt::Key_PageDown);
        settle();
        EXPECT_GT(g->Row(), from);
        EXPECT_TRUE(RowWhollyShown(g, g->Row())) << "PageDown " << page << " from line " << from;
    }
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    settle();
    EXPECT_EQ(g->Row(), last);
    EXPECT_TRUE(RowWhollyShown(g, last)) << "Ctrl+End";
    if (!shots.isEmpty()) w->grab().save(shots + QStringLiteral("/log-preview-ctrl-end.png"));
    w->close();
}
