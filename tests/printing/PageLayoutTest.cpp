// The preview's page: as wide as the printer's paper, the table between the
// margins, the page texts around it, scroll bars when the window is narrow.
#include <QApplication>
#include <QMenu>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "PrintFixture.h"
#include "units.h"

class PageLayout : public PrintFixture {
protected:
    frmFlexPrint* ShowPreview(int widthPx, int heightPx) {
        FillPrintTable({QStringLiteral("书名"), QStringLiteral("册数")},
                       {{QStringLiteral("红楼梦"), QStringLiteral("2")},
                        {QStringLiteral("三国演义"), QStringLiteral("1")},
                        {QStringLiteral("水浒传"), QStringLiteral("3")}});
        frmFlexPrint* w = LoadPreview(QStringLiteral("书刊划到清单"), 0);
        w->setWindowState(Qt::WindowNoState);
        w->resize(widthPx, heightPx);
        w->show();
        QApplication::processEvents();
        return w;
    }
};

TEST_F(PageLayout, TableSitsBetweenTheMarginsAndTheRedLineAtTheRightOne) {
    frmFlexPrint* w = ShowPreview(1200, 900);
    const int page = w->vpOrder->PageWidth();
    EXPECT_EQ(w->Twips(w->Frame1).width(), page);
    EXPECT_EQ(w->Twips(w->grdOrder).width(), page - 1360);
    EXPECT_EQ(w->Twips(w->grdOrder).x(), 680);
    EXPECT_EQ(w->Twips(w->lineScope).x(), page - 680);
    EXPECT_EQ(w->Twips(w->lineScope).height(), w->Twips(w->Frame1).height());
    // The page is centred in a window wider than it, with no scroll bar.
    const int inner = PixelsToTwips(w->clientArea->width());
    EXPECT_EQ(w->Twips(w->Frame1).x(), (inner - page) / 2);
    EXPECT_FALSE(w->hsb->isVisible());
    // Title at 300, centred; the upper texts under it, the table under them.
    EXPECT_EQ(w->Twips(w->lblInfo[0]).y(), 300);
    EXPECT_EQ(w->Twips(w->lblInfo[0]).x(), (page - 9645) / 2);
    EXPECT_EQ(w->Twips(w->lblInfo[1]).y(), 300 + 825 + 225);
    EXPECT_EQ(w->Twips(w->lblInfo[2]).x(), 680 + 4920 + 225);
    // The next layout takes the table's top from page text 1's laid-out top.
    w->subLayout();
    EXPECT_EQ(w->Twips(w->grdOrder).y(), 1350 + 495 + 200);
    const QRect table = w->Twips(w->grdOrder);
    EXPECT_EQ(w->Twips(w->lblInfo[3]).y(), table.y() + table.height() + 200);
    EXPECT_EQ(w->Twips(w->lblInfo[5]).y(), w->Twips(w->lblInfo[3]).y() + 540 + 200);
    EXPECT_EQ(w->Twips(w->lblInfo[6]).y(), w->Twips(w->lblInfo[5]).y() + 660 + 200);
    w->close();
}

TEST_F(PageLayout, SecondTextMovesUnderTheFirstWhenItWouldStartRightOfTheTable) {
    frmFlexPrint* w = ShowPreview(1200, 900);
    const int page = w->vpOrder->PageWidth();
    QRect wide = w->Twips(w->lblInfo[1]);
    wide.setWidth(page);  // page text 1 as wide as the page
    w->SetTwips(w->lblInfo[1], wide);
    QRect wide3 = w->Twips(w->lblInfo[3]);
    wide3.setWidth(page);
    w->SetTwips(w->lblInfo[3], wide3);
    w->subLayout();
    const QRect one = w->Twips(w->lblInfo[1]);
    EXPECT_EQ(w->Twips(w->lblInfo[2]).x(), 680);
    EXPECT_EQ(w->Twips(w->lblInfo[2]).y(), one.y() + one.height() + 100);
    const QRect three = w->Twips(w->lblInfo[3]);
    EXPECT_EQ(w->Twips(w->lblInfo[4]).x(), 680);
    EXPECT_EQ(w->Twips(w->lblInfo[4]).y(), three.y() + three.height() + 100);
    w->close();
}

TEST_F(PageLayout, LandscapePageWidensPageAndTable) {
    frmFlexPrint* w = ShowPreview(1400, 900);
    const int portrait = w->vpOrder->PageWidth();
    w->vpOrder->SetOrientation(QPageLayout::Landscape);
    w->subAfterPageSetup();
    const int landscape = w->vpOrder->PageWidth();
    EXPECT_GT(landscape, portrait);
    EXPECT_EQ(w->Twips(w->Frame1).width(), landscape);
    EXPECT_EQ(w->Twips(w->grdOrder).width(), landscape - 1360);
    EXPECT_EQ(w->Twips(w->lineScope).x(), landscape - 680);
    w->close();
}

TEST_F(PageLayout, NarrowWindowScrollsThePageAndAWideOneCentresItAgain) {
    frmFlexPrint* w = ShowPreview(500, 700);
    const int page = w->vpOrder->PageWidth();
    EXPECT_TRUE(w->hsb->isVisible());
    EXPECT_EQ(w->Twips(w->Frame1).x(), 0);
    EXPECT_EQ(w->Twips(w->Frame1).width(), page);
    EXPECT_EQ(w->hsb->maximum(), page - PixelsToTwips(w->clientArea->width()) + w->Twips(w->hsb).height());
    w->hsb->setValue(300);
    EXPECT_EQ(w->Twips(w->Frame1).x(), -300);
    w->resize(1300, 700);
    QApplication::processEvents();
    EXPECT_FALSE(w->hsb->isVisible());
    EXPECT_EQ(w->Twips(w->Frame1).width(), page);
    EXPECT_EQ(w->Twips(w->grdOrder).width(), page - 1360);
    // The printed document's own preview hides the bar, the page view shows it again.
    w->resize(500, 700);
    QApplication::processEvents();
    w->menuPreview->trigger();
    EXPECT_FALSE(w->m_blnPageView);
    EXPECT_FALSE(w->hsb->isVisible());
    EXPECT_TRUE(w->vpOrder->isVisible());
    EXPECT_FALSE(w->Frame1->isVisible());
    w->menuPreview->trigger();
    EXPECT_TRUE(w->m_blnPageView);
    EXPECT_TRUE(w->hsb->isVisible());
    EXPECT_FALSE(w->vpOrder->isVisible());
    w->close();
}

TEST_F(PageLayout, RightClickOpensTheColumnMenuOnCaptionsAndTheStyleMenuElsewhere) {
    frmFlexPrint* w = ShowPreview(1200, 900);
    QHeaderView* header = w->grdOrder->horizontalHeader();
    const QPoint onCaption(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::RightButton, {}, onCaption);
    EXPECT_EQ(w->LastPopup(), w->menuGrid);
    EXPECT_EQ(w->m_iCurCol, 1);
    EXPECT_EQ(w->m_vntMouseRow.toInt(), 0);
    w->menuGrid->hide();
    // Column 0's caption and the cells open the style menu.
    w->grdOrder_MouseDown(Qt::RightButton, 0, 0);
    EXPECT_EQ(w->LastPopup(), w->menuDisplay);
    w->menuDisplay->hide();
    const QRect cell = w->grdOrder->visualRect(w->grdOrder->model()->index(0, 1));
    QTest::mouseClick(w->grdOrder->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_EQ(w->LastPopup(), w->menuDisplay);
    EXPECT_EQ(w->m_iCurCol, 2);
    EXPECT_EQ(w->m_vntMouseRow.toInt(), 2);
    w->menuDisplay->hide();
    // A left click in the row numbers highlights the lines, elsewhere not.
    w->grdOrder_MouseDown(Qt::LeftButton, 3, 0);
    EXPECT_EQ(w->grdOrder->HighLight(), 1);
    QTest::mouseClick(w->grdOrder->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w->grdOrder->HighLight(), 0);
    w->close();
}

TEST_F(PageLayout, SortingByACaptionRenumbersTheLines) {
    frmFlexPrint* w = ShowPreview(1200, 900);
    PlatformGrid* g = w->grdOrder;
    QHeaderView* header = g->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    // Sorted by 册数: 1, 2, 3 — lines moved, numbers still read 1, 2, 3.
    EXPECT_EQ(g->TextMatrix(2, 1), QStringLiteral("三国演义"));
    EXPECT_EQ(g->TextMatrix(4, 1), QStringLiteral("水浒传"));
    EXPECT_EQ(g->ColSort(2), 1);
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(g->TextMatrix(r, 0), QString::number(r - 1));
    g->Sort(2, false);
    EXPECT_EQ(g->ColSort(2), 2);
    EXPECT_EQ(g->TextMatrix(2, 1), QStringLiteral("水浒传"));
    EXPECT_EQ(g->TextMatrix(2, 0), QStringLiteral("1"));

    // With the row numbers switched off nothing is renumbered.
    w->m_iAddOrder = 0;
    g->Sort(2, true);
    EXPECT_EQ(g->TextMatrix(2, 0), QStringLiteral("3"));
    w->close();
}

TEST_F(PageLayout, HiddenColumnsAndIdentityRowStayHiddenAfterAResize) {
    frmFlexPrint* w = ShowPreview(1200, 900);
    PlatformGrid* g = w->grdOrder;
    g->SetColData(2, QStringLiteral("Hide"));
    g->SetColHidden(2, false);
    g->SetRowHidden(1, false);
    w->grdOrder_AfterUserResize(1);
    EXPECT_TRUE(g->ColHidden(2));
    EXPECT_TRUE(g->RowHidden(1));
    g->SetColHidden(2, false);
    w->resize(1100, 800);
    QApplication::processEvents();
    EXPECT_TRUE(g->ColHidden(2));
    w->close();
}

TEST_F(PageLayout, DoubleClickOnThePageOpensTheEntryBoxWhereItWasPressed) {
    frmFlexPrint* w = ShowPreview(1200, 900);
    QTest::mouseClick(w->Frame1, Qt::LeftButton, {}, QPoint(40, 500));
    EXPECT_EQ(w->m_iClickX, 600);
    EXPECT_EQ(w->m_iClickY, 7500);
    QTest::mouseDClick(w->Frame1, Qt::LeftButton, {}, QPoint(40, 500));
    EXPECT_TRUE(w->txtAdd->isVisible());
    EXPECT_EQ(w->txtAdd->toPlainText(), QStringLiteral("在这里插入文本"));
    EXPECT_EQ(w->Twips(w->txtAdd), QRect(600, 7500, 2000, 255));
    EXPECT_EQ(w->m_iCurText, -1);
    w->close();
}

// What the worker sees: a white page on the grey window, the red margin line
// at the right edge of the printable width. The grabs land in
// QUORIN_SCREENSHOT_DIR when it is set (to look at them), else in a
// temporary folder.
TEST_F(PageLayout, GrabShowsWhitePageAndRedMarginLine) {
    QTemporaryDir tmp;
    const QString dir = qEnvironmentVariableIsSet("QUORIN_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("QUORIN_SCREENSHOT_DIR")
                            : tmp.path();
    for (int width : {1300, 560}) {
        frmFlexPrint* w = ShowPreview(width, 820);
        w->SetInfoText(1, QStringLiteral("总计：3册"));
        w->SetInfoText(2, QStringLiteral("制表日期：2026-02-01"));
        w->SetInfoText(3, QStringLiteral("经手人：W01"));
        QApplication::processEvents();
        const QImage shot = w->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        shot.save(QStringLiteral("%1/preview-%2.png").arg(dir).arg(width));
        const QPoint origin = w->Frame1->mapTo(w, QPoint(0, 0));
        // Inside the page, left of the table: white.
        EXPECT_EQ(shot.pixelColor(origin + QPoint(10, 300)), QColor(Qt::white)) << width;
        // The margin line: red dots down the page (when the window shows it).
        const int lineX = origin.x() + w->lineScope->x();
        if (lineX >= shot.width()) {
            EXPECT_TRUE(w->hsb->isVisible()) << "a page wider than the window scrolls";
            w->close();
            continue;
        }
        int red = 0;
        for (int y = 0; y < 200; ++y) {
            const QColor c = shot.pixelColor(lineX, origin.y() + 200 + y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
        }
        EXPECT_GT(red, 40) << width;
        w->close();
    }
}
