// The preview's menus as the worker meets them on the shown window: the
// "序号" caption's right click, a deleted column brought back, the style
// dialog's pages in any order, and the page texts' caret.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "PrintFixture.h"
#include "frmFlexPrtStyle.h"
#include "msgbox.h"

class PreviewMenus : public PrintFixture {
protected:
    void TearDown() override {
        frmFlexPrint::SetShownHook(nullptr);
        if (w) w->close();
        QApplication::processEvents();
        PrintFixture::TearDown();
    }
    // A list of `cols` columns ("列1".., the cells "r-c") shown as the
    // worker sees it.
    void Show(int cols, int lines = 6) {
        FillSized(cols, lines);
        w = LoadPreview(QStringLiteral("委托申请清单"), 0);
        g = w->grdOrder;
        w->setWindowState(Qt::WindowNoState);
        w->resize(1280, 1000);
        w->show();
        QApplication::processEvents();
    }
    // The widths of the printed boxes of a column's cells (its caption in
    // row 0 gives the column), in twips; 0 when it is not printed.
    int PrintedWidth(const QString& caption) {
        w->subPrintDoc();
        int width = 0;
        for (const PagePrinter::TextBox& b : w->vpOrder->PageTextBoxes(1))
            if (b.text == caption) width = b.rect.width();
        w->vpOrder->KillDoc();
        return width;
    }
    QAction* InsertItem(const QString& caption) {
        for (QAction* a : w->menuInsert->actions())
            if (a->text() == caption) return a;
        return nullptr;
    }

    frmFlexPrint* w = nullptr;
    PlatformGrid* g = nullptr;
    MessageResponder boxes;
};

TEST_F(PreviewMenus, RightClickOnTheRowNumberCaptionOpensDisplayStyles) {
    Show(3);
    ASSERT_EQ(g->TextMatrix(0, 0), QStringLiteral("序号"));
    // The "序号" caption is the corner over the row numbers.
    QAbstractButton* corner = g->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(corner, nullptr);
    ASSERT_TRUE(corner->isVisible());
    w->m_iCurCol = 2;
    QTest::mouseClick(corner, Qt::RightButton, {}, corner->rect().center());
    EXPECT_EQ(w->LastPopup(), w->menuDisplay);
    EXPECT_TRUE(w->menuDisplay->isVisible());
    EXPECT_EQ(w->m_iCurCol, 0);
    EXPECT_EQ(w->m_vntMouseRow.toInt(), 0);
    w->menuDisplay->hide();
    EXPECT_FALSE(w->menuGrid->isVisible());
}

// A list column deleted and brought back through "插入列" shows again at the
// width it had, on the page and in print. Lists of up to 12 columns have
// fitted widths, longer ones the grid's own.
TEST_F(PreviewMenus, ColumnBroughtBackHasItsFormerWidthOnPageAndInPrint) {
    for (int cols : {4, 15}) {
        SCOPED_TRACE(cols);
        Show(cols);
        const QString caption = QStringLiteral("列2");
        ASSERT_EQ(g->TextMatrix(1, 2), caption);
        const int width = g->ColWidth(2);
        const int shown = g->columnWidth(2 - g->FixedCols());
        const int printed = PrintedWidth(caption);
        QVector<int> widths;
        for (int c = 0; c < g->Cols(); ++c) widths << g->ColWidth(c);
        ASSERT_GT(width, 20);
        ASSERT_GT(printed, 0);

        w->m_iCurCol = 2;
        w->findChild<QAction*>(QStringLiteral("menuCut"))->trigger();
        EXPECT_EQ(PrintedWidth(caption), 0) << "a deleted column does not print";
        QAction* item = InsertItem(caption);
        ASSERT_NE(item, nullptr);
        w->m_iCurCol = 2;
        item->trigger();
        QApplication::processEvents();
        ASSERT_EQ(g->TextMatrix(1, 2), caption);
        EXPECT_FALSE(g->ColHidden(2));
        EXPECT_EQ(g->ColWidth(2), width);
        EXPECT_EQ(g->columnWidth(2 - g->FixedCols()), shown) << "on the page";
        EXPECT_TRUE(g->visualRect(g->model()->index(0, 2 - g->FixedCols())).isValid());
        EXPECT_EQ(PrintedWidth(caption), printed) << "in print";
        // Its neighbours kept theirs through the delete and the return.
        for (int c = 0; c < g->Cols(); ++c) EXPECT_EQ(g->ColWidth(c), widths[c]) << "column " << c;
        w->close();
        w = nullptr;
        QApplication::processEvents();
    }
}

// Two list columns of one caption: the deleted one comes back, the shown one
// stays where it is.
TEST_F(PreviewMenus, DeletedColumnComesBackNotItsNamesake) {
    FillPrintTable({QStringLiteral("日期"), QStringLiteral("书名"), QStringLiteral("日期")},
                   {{QStringLiteral("2026-12-01"), QStringLiteral("红楼梦"), QStringLiteral("2026-12-09")},
                    {QStringLiteral("2026-12-02"), QStringLiteral("水浒传"), QStringLiteral("2026-12-10")}});
    w = LoadPreview(QStringLiteral("委托申请清单"), 0);
    g = w->grdOrder;
    w->m_iCurCol = 3;
    w->findChild<QAction*>(QStringLiteral("menuCut"))->trigger();
    QAction* item = InsertItem(QStringLiteral("日期"));
    ASSERT_NE(item, nullptr);
    w->m_iCurCol = 3;
    item->trigger();
    for (int c = 1; c <= 3; ++c) EXPECT_FALSE(g->ColHidden(c)) << c;
    EXPECT_EQ(g->TextMatrix(2, 1), QStringLiteral("2026-12-01"));
    EXPECT_EQ(g->TextMatrix(2, 3), QStringLiteral("2026-12-09"));
}

// "颜色" shows its four colour rows and "网格线" its two line rows, whatever
// was opened before and how often.
TEST_F(PreviewMenus, StylePagesShowTheirRowsInAnyOrder) {
    Show(3);
    const QStringList colourRows = {QStringLiteral("背景颜色"), QStringLiteral("前景颜色"), QStringLiteral("网格线颜色"),
                                    QStringLiteral("外边框颜色")};
    const char* sequence[] = {"menuGridColor", "menuGridLine", "menuGridColor", "menuGridLine",
                              "menuGridLine",  "menuGridColor", "menuGridColor"};
    int showing = 0;
    for (const char* name : sequence) {
        ++showing;
        const bool colours = QByteArray(name) == "menuGridColor";
        QStringList seen;
        bool checked = false;
        OnNextModal<frmFlexPrtStyle>([&](frmFlexPrtStyle* d) {
            QApplication::processEvents();
            PlatformGrid* grid = d->grdColor;
            const QRect view = grid->viewport()->rect();
            for (int r = 0; r < 6; ++r) {
                const QRect cell = grid->visualRect(grid->model()->index(r, 0));
                if (!grid->RowHidden(r) && cell.height() > 0 && view.contains(cell)) seen << grid->TextMatrix(r, 0);
            }
            // The buttons stand inside the dialog, under the grid.
            EXPECT_TRUE(d->rect().contains(d->cmdOK->geometry()));
            EXPECT_GT(d->cmdOK->geometry().top(), grid->geometry().bottom());
            checked = true;
            d->cmdCancel->click();
        });
        w->m_iCurCol = 1;
        w->findChild<QAction*>(QString::fromLatin1(name))->trigger();
        ASSERT_TRUE(checked) << "showing " << showing;
        const QStringList expected =
            colours ? colourRows : QStringList{QStringLiteral("网格线样式"), QStringLiteral("网格线宽度")};
        EXPECT_EQ(seen.join(QLatin1Char(',')).toStdString(), expected.join(QLatin1Char(',')).toStdString())
            << "showing " << showing;
    }
}

// Shown as the list windows show it, the page has no caret in its title
// (nor in any page text) until the worker clicks into one.
TEST_F(PreviewMenus, TitleShowsNoCaretUntilClicked) {
    FillSized(3, 4);
    bool checked = false;
    frmFlexPrint::SetShownHook([&](frmFlexPrint* p) {
        // The window manager hands the shown window the keyboard.
        QApplication::setActiveWindow(p);
        QApplication::processEvents();
        ASSERT_NE(p->focusWidget(), nullptr);
        for (QTextEdit* t : p->lblInfo) {
            EXPECT_FALSE(t->hasFocus()) << t->objectName().toStdString();
            EXPECT_NE(p->focusWidget(), t) << t->objectName().toStdString();
        }
        // A click writes in it.
        QTest::mouseClick(p->lblInfo[0]->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        EXPECT_TRUE(p->lblInfo[0]->hasFocus());
        checked = true;
        p->close();
    });
    QWidget* preview = FlexPrintPreview(nullptr);
    SetWindowValue(preview, "m_iSimplePrint", 0);
    SetWindowValue(preview, "m_strApp", QStringLiteral("委托申请清单"));
    FlexPrintSetInfo(preview, 0, QStringLiteral("委托申请清单"));
    FlexPrintShowModal(preview);
    EXPECT_TRUE(checked);
}
