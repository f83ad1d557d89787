// The notice and receipt preview headless: the fine window's hand-over, one
// and two notices to a row, the page, page texts that stay on the screen,
// and the printed document read back from a PDF file.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include "NoticeFixture.h"
#include "NoticeSlips.h"
#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "PrintTemplate.h"
#include "basFine.h"
#include "frmPrtABF.h"
#include "previewcapture.h"
#include "units.h"
#include "testwait.h"

namespace {

// The receipt lines as the fine window keeps them: line 0 empty, cells 0..17.
QVector<QStringList> receiptLines(int n, const QString& extraDetail = QString(), int extraAt = 0) {
    QVector<QStringList> lines{QStringList()};
    for (int i = 1; i <= n; ++i) {
        QStringList cells(18);
        const QMap<int, QString> v = FineReceiptLine(QStringLiteral("P%1").arg(i), QStringLiteral("书%1").arg(i));
        for (auto it = v.cbegin(); it != v.cend(); ++it) cells[it.key()] = it.value();
        if (i == extraAt) cells[10] += extraDetail;
        cells[17] = QStringLiteral("ExceedFine");
        lines << cells;
    }
    return lines;
}

// Fills the print table with the lines as HandFineReceipts does.
void handOver(const QVector<QStringList>& lines) {
    const int n = static_cast<int>(lines.size()) - 1;
    g_varPrintData.Redim(n, 17);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= 17; ++c) g_varPrintData.SetCell(r, c, lines[r][c]);
}

QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    WaitFinished(p);
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    text.replace(QChar(0x2EDA), QChar(0x9875));  // ⻚ read back as 页
    return text;
}

// Page 1 rendered at 144 dpi (one pixel is 10 twips).
QImage pdfPage(const QString& file, const QString& dir) {
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"), file,
                                         dir + QStringLiteral("/page")});
    WaitFinished(p);
    QImage img(dir + QStringLiteral("/page-1.png"));
    if (img.isNull()) img.load(dir + QStringLiteral("/page-01.png"));
    return img;
}

bool dark(QRgb c) { return qGray(c) < 128; }

}  // namespace

class PrtABF : public NoticeSuite {
protected:
    void TearDown() override {
        delete w.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NoticeSuite::TearDown();
    }
    // Takes the window as the fine window does and loads it without showing.
    frmPrtABF* load(const QVector<QStringList>& lines, int cols = 1, const QString& app = QStringLiteral("超期违约金收款单")) {
        handOver(lines);
        w = qobject_cast<frmPrtABF*>(LoadRegisteredWindow(QStringLiteral("frmPrtABF"), nullptr));
        if (!w) return nullptr;
        SetWindowValue(w, "m_iAddOrder", 1);
        SetWindowValue(w, "m_Cols", cols);
        SetWindowValue(w, "m_strApp", app);
        w->EnsureLoaded();
        return w;
    }
    QStringList notices(int n) {
        PrintTable t;
        handOver(receiptLines(n));
        t = g_varPrintData;
        QStringList out;
        for (int r = 1; r <= n; ++r) out << MakeSlip(SlipGroup::ExceedFine, t, r);
        return out;
    }
    QPointer<frmPrtABF> w;
    QTemporaryDir dir;
};

TEST_F(PrtABF, TheFineWindowsHandOverOneThenTwoToARowAndBack) {
    const QStringList texts = notices(3);
    PreviewCapture capture;
    CapturedPreview one, two;
    QVector<int> twoWidths;
    int tableWidth = 0;
    capture.onShown([&](frmFlexPrint* shown) {
        auto* abf = qobject_cast<frmPrtABF*>(shown);
        ASSERT_NE(abf, nullptr);
        EXPECT_FALSE(abf->isMaximized());
        one = PreviewCapture::Read(abf);
        abf->menuCol2->trigger();
        EXPECT_EQ(abf->m_Cols, 2);
        EXPECT_TRUE(abf->menuCol2->isChecked());
        EXPECT_FALSE(abf->menuCol1->isChecked());
        two = PreviewCapture::Read(abf);
        tableWidth = abf->Twips(abf->grdOrder).width();
        for (int c = 0; c < abf->grdOrder->Cols(); ++c) twoWidths << abf->grdOrder->ColWidth(c);
        abf->menuCol1->trigger();
        EXPECT_TRUE(abf->menuCol1->isChecked());
        EXPECT_FALSE(abf->menuCol2->isChecked());
    });
    HandFineReceipts(receiptLines(3), QStringLiteral("超期违约金收款单"), nullptr);
    ASSERT_EQ(capture.count(), 1);

    EXPECT_EQ(one.caption, QStringLiteral("打印预览－超期违约金收款单"));
    EXPECT_EQ(one.addOrder, 1);
    ASSERT_EQ(one.cells.size(), 5);
    ASSERT_EQ(one.colHidden.size(), 2);
    EXPECT_TRUE(one.rowHidden[0] && one.rowHidden[1]) << "no caption rows";
    EXPECT_TRUE(one.colHidden[0]) << "the row numbers are never shown";
    for (int r = 1; r <= 3; ++r) {
        EXPECT_FALSE(one.rowHidden[r + 1]);
        EXPECT_EQ(one.cell(r + 1, 0), QString::number(r)) << "numbered in the hidden column";
        EXPECT_EQ(one.cell(r + 1, 1), texts[r - 1]);
    }
    EXPECT_EQ(one.printRows, 3);
    EXPECT_EQ(one.printCols, 1);

    ASSERT_EQ(two.cells.size(), 4);
    ASSERT_EQ(two.colHidden.size(), 3);
    EXPECT_EQ(two.cell(2, 1), texts[0]);
    EXPECT_EQ(two.cell(2, 2), texts[1]);
    EXPECT_EQ(two.cell(3, 1), texts[2]);
    EXPECT_TRUE(two.cell(3, 2).isEmpty());
    EXPECT_EQ(two.printRows, 2);
    // Half the table's width each.
    ASSERT_EQ(twoWidths.size(), 3);
    EXPECT_EQ(twoWidths[1], twoWidths[2]);
    EXPECT_NEAR(twoWidths[1] * kTwipsPerPixel, tableWidth / 2, kTwipsPerPixel);

    // Back to one a row: the first layout, rebuilt from the saved rows.
    const CapturedPreview& back = capture.last();
    EXPECT_EQ(back.cells, one.cells);
    // Closed: released, the built notices left in the print table.
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmPrtABF")), nullptr);
    EXPECT_EQ(g_varPrintData.LastRow(), 3);
    EXPECT_EQ(g_varPrintData.LastCol(), 1);
    EXPECT_EQ(g_varPrintData.Text(2, 1), texts[1]);
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(PrtABF, MenusCaptionAndHiddenPageTexts) {
    ASSERT_NE(load(receiptLines(1), 2, QString()), nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("打印预览"));
    QStringList bar;
    for (QAction* a : w->menuBar->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{QStringLiteral("打印机设置(&S)"), QStringLiteral("页面设置(&A)"), QStringLiteral("打印(&P)"),
                                QStringLiteral("打印预览(&V)"), QStringLiteral("每行列数选择")}));
    QStringList items;
    for (QAction* a : w->menuCol->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("每行一列"), QStringLiteral("每行两列")}));
    EXPECT_TRUE(w->menuCol2->isChecked());
    EXPECT_FALSE(w->menuCol1->isChecked());
    EXPECT_EQ(w->objectName(), QStringLiteral("frmPrtABF"));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w->width(), TwipsToPixels(11745));
    ASSERT_GE(w->lblInfo.size(), 7);
    EXPECT_EQ(w->lblInfo[0]->toPlainText(), QStringLiteral("     标题    "));
    EXPECT_EQ(w->lblInfo[6]->toPlainText(), QStringLiteral("label6"));
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(w->lblInfo[i]->isHidden()) << i;
    // A right click on the table opens nothing.
    w->grdOrder_MouseDown(Qt::RightButton, 2, 1);
    EXPECT_EQ(w->LastPopup(), nullptr);
    EXPECT_EQ(w->m_iCurCol, 1);
    // Loading wrote no page text and no number of columns message.
    EXPECT_EQ(boxes->count(), 0);
    // The four margins of the document.
    EXPECT_EQ(w->vpOrder->MarginLeft(), 50);
    EXPECT_EQ(w->vpOrder->MarginTop(), 50);
    EXPECT_EQ(w->vpOrder->MarginRight(), 50);
    EXPECT_EQ(w->vpOrder->MarginBottom(), 50);
}

TEST_F(PrtABF, EachRowAsTallAsItsLongestNotice) {
    // Notice 2 has three more lines than the others.
    const QVector<QStringList> lines = receiptLines(3, QStringLiteral("\r\n第二行\r\n第三行\r\n第四行"), 2);
    ASSERT_NE(load(lines), nullptr);
    PlatformGrid* g = w->grdOrder;
    const int shortRow = g->RowHeight(2);
    const int tallRow = g->RowHeight(3);
    EXPECT_GT(tallRow, shortRow);
    EXPECT_EQ(g->RowHeight(4), shortRow);
    const QFontMetrics fm(g->font());
    EXPECT_GE(tallRow - shortRow, 3 * fm.lineSpacing() - 2);
    // Two to a row: the row holding notice 2 takes its height.
    w->menuCol_Click(2);
    EXPECT_EQ(g->RowHeight(2), tallRow);
    EXPECT_EQ(g->RowHeight(3), shortRow);
}

TEST_F(PrtABF, ThePageAndItsTable) {
    ASSERT_NE(load(receiptLines(3)), nullptr);
    w->show();
    QApplication::processEvents();
    const int W = PixelsToTwips(w->clientArea->width());
    const int H = PixelsToTwips(w->clientArea->height());
    const int page = w->vpOrder->PageWidth();
    ASSERT_GT(page, 0);
    const QRect table = w->Twips(w->grdOrder);
    EXPECT_EQ(table.x(), 50);
    EXPECT_EQ(table.y(), 200);
    EXPECT_EQ(table.width(), page - 200);
    EXPECT_EQ(table.height(), H - 2275);
    EXPECT_EQ(w->Twips(w->lineScope).x(), page - 50);
    EXPECT_NEAR(w->grdOrder->ColWidth(1) * kTwipsPerPixel, table.width(), kTwipsPerPixel);
    // A window narrower than the page scrolls it sideways.
    if (W < page) {
        EXPECT_TRUE(w->hsb->isVisible());
    }
    // Laid out after the fill, the rows keep their notices' heights on the
    // screen (a notice is twenty-odd lines).
    const QFontMetrics fm(w->grdOrder->font());
    EXPECT_GT(w->grdOrder->rowHeight(0), 15 * fm.lineSpacing());
    EXPECT_EQ(w->grdOrder->rowHeight(0), w->grdOrder->RowHeight(2));
    w->menuCol_Click(2);
    EXPECT_NEAR(w->grdOrder->ColWidth(1) * kTwipsPerPixel, table.width() / 2, kTwipsPerPixel);
    EXPECT_EQ(w->Twips(w->grdOrder), table) << "the page is not laid out again";
}

TEST_F(PrtABF, PrintedNoticesAndPageNumbersOnly) {
    ASSERT_NE(load(receiptLines(3)), nullptr);
    w->show();
    QApplication::processEvents();
    // A page text the worker added stays on the screen.
    w->Frame1_MouseDown(Qt::LeftButton, 3000, 3000);
    w->Frame1_DblClick();
    w->txtAdd->setPlainText(QStringLiteral("屏幕备注"));
    w->subAddText();
    ASSERT_EQ(w->lblInfo.size(), 8);

    w->subPrintDoc();
    // The notices in their order and a page number on every page, nothing
    // else (no title, no page texts).
    const int pages = w->vpOrder->PageCount();
    ASSERT_GE(pages, 1);
    QStringList printed;
    for (int n = 1; n <= pages; ++n) {
        const QStringList onPage = w->vpOrder->PageTexts(n);
        ASSERT_FALSE(onPage.isEmpty());
        EXPECT_EQ(onPage.last(), QStringLiteral("第 %1 页，共 %2 页").arg(n).arg(pages));
        printed << onPage.mid(0, onPage.size() - 1);
    }
    EXPECT_EQ(printed, notices(3));
    w->vpOrder->KillDoc();

    const QString pdf = dir.filePath(QStringLiteral("notices.pdf"));
    ASSERT_EQ(w->PrintToPdf(pdf), pages);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("超期违约金交款单")));
    EXPECT_TRUE(text.contains(QStringLiteral("书3")));
    EXPECT_TRUE(text.contains(QStringLiteral("第 1 页,共 %1 页").arg(pages))) << text.toStdString();
    for (const char* absent : {"标题", "label1", "屏幕备注", "打印预览"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;

    // The table's lines start 50 twips from the paper's left edge and 90
    // from its top (the margin and the 40 twips before the table); at 144
    // dpi a pixel is 10 twips.
    const QImage img = pdfPage(pdf, dir.path());
    ASSERT_FALSE(img.isNull());
    int left = img.width(), top = img.height();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (dark(img.pixel(x, y))) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    EXPECT_NEAR(left, 5, 1);
    EXPECT_NEAR(top, 9, 1);
}

TEST_F(PrtABF, PageTextsTheWorkerAdds) {
    ASSERT_NE(load(receiptLines(1)), nullptr);
    w->show();
    QApplication::processEvents();
    // Blanks only: nothing new on the page.
    w->Frame1_MouseDown(Qt::LeftButton, 1200, 1500);
    w->Frame1_DblClick();
    EXPECT_TRUE(w->txtAdd->isVisible());
    EXPECT_EQ(w->Twips(w->txtAdd), QRect(1200, 1500, 2000, 255));
    w->txtAdd->setPlainText(QStringLiteral("   "));
    w->subAddText();
    EXPECT_FALSE(w->txtAdd->isVisible());
    EXPECT_EQ(w->lblInfo.size(), 7);
    // A text: the first added is page text 7, a label where the box was.
    w->Frame1_DblClick();
    w->txtAdd->setPlainText(QStringLiteral("已核对"));
    w->subAddText();
    ASSERT_EQ(w->lblInfo.size(), 8);
    QTextEdit* label = w->lblInfo[7];
    EXPECT_EQ(label->objectName(), QStringLiteral("lblInfo_7"));
    EXPECT_EQ(label->toPlainText(), QStringLiteral("已核对"));
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->isReadOnly());
    EXPECT_EQ(w->Twips(label).topLeft(), QPoint(1200, 1500));
    // A left press opens the entry box over it; Enter writes it back.
    w->lblInfo_MouseDown(7, Qt::LeftButton);
    EXPECT_EQ(w->m_iCurText, 7);
    EXPECT_TRUE(w->txtAdd->isVisible());
    EXPECT_EQ(w->txtAdd->toPlainText(), QStringLiteral("已核对"));
    EXPECT_EQ(w->Twips(w->txtAdd), w->Twips(label));
    w->txtAdd->setPlainText(QStringLiteral("已核对无误"));
    w->subAddText();
    EXPECT_EQ(label->toPlainText(), QStringLiteral("已核对无误"));
    EXPECT_EQ(w->m_iCurText, -1);
    EXPECT_EQ(w->lblInfo.size(), 8);
    // The mouse reaches it on the page as well.
    w->lblInfo_MouseDown(7, Qt::RightButton);
    EXPECT_EQ(w->m_iCurText, -1);
}

TEST_F(PrtABF, ANoticeThatCannotBeBuiltIsReported) {
    // "money" rows, the second without its second amount.
    g_varPrintData.Redim(3, 13);
    const QStringList second[] = {{QStringLiteral("20"), QStringLiteral("5")}, {QStringLiteral("20"), QString()},
                                  {QStringLiteral("8"), QStringLiteral("2")}};
    for (int r = 1; r <= 3; ++r) {
        g_varPrintData.SetCell(r, 2, QStringLiteral("读者%1").arg(r));
        g_varPrintData.SetCell(r, 5, second[r - 1][0]);
        g_varPrintData.SetCell(r, 6, second[r - 1][1]);
        g_varPrintData.SetCell(r, 13, QStringLiteral("money"));
    }
    w = qobject_cast<frmPrtABF*>(LoadRegisteredWindow(QStringLiteral("frmPrtABF"), nullptr));
    ASSERT_NE(w, nullptr);
    w->m_Cols = 1;
    w->EnsureLoaded();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("以下通知单无法生成，没有显示：\n第2行：第6列是空的，不是数字"));
    EXPECT_EQ(boxes->boxes().last().kind, MsgKind::Error);
    ASSERT_EQ(w->m_lastFailures.size(), 1);
    // The built notices show; the failed one is an empty cell, never the
    // notice row itself; the bounds are the table's.
    EXPECT_EQ(g_lngPrintRows, g_varPrintData.LastRow());
    EXPECT_EQ(g_lngPrintCols, g_varPrintData.LastCol());
    EXPECT_EQ(w->grdOrder->Rows(), 5);
    EXPECT_EQ(w->grdOrder->Cols(), 2);
    EXPECT_TRUE(w->grdOrder->TextMatrix(2, 1).contains(QStringLiteral("【姓    名】：读者1")));
    EXPECT_TRUE(w->grdOrder->TextMatrix(3, 1).isEmpty());
    EXPECT_TRUE(w->grdOrder->TextMatrix(4, 1).contains(QStringLiteral("【金    额】：6.00")));
    // Two to a row: the same report again, the same notices.
    w->menuCol_Click(2);
    EXPECT_EQ(boxes->count(), 2);
    EXPECT_TRUE(w->grdOrder->TextMatrix(2, 2).isEmpty());
    EXPECT_TRUE(w->grdOrder->TextMatrix(3, 1).contains(QStringLiteral("读者3")));
}

TEST_F(PrtABF, ClosingWhileTheDocumentIsShownDiscardsIt) {
    ASSERT_NE(load(receiptLines(2)), nullptr);
    w->show();
    QApplication::processEvents();
    w->menuPreview_Click();
    EXPECT_FALSE(w->m_blnPageView);
    EXPECT_TRUE(w->vpOrder->isVisible());
    EXPECT_FALSE(w->hsb->isVisible());
    EXPECT_GT(w->vpOrder->PageCount(), 0);
    w->close();
    EXPECT_EQ(w->vpOrder->PageCount(), 0);
    EXPECT_TRUE(w->m_strApp.isEmpty());
    EXPECT_EQ(w->m_iAddOrder, 0);
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmPrtABF")), nullptr);
    // The built notices stay in the print table.
    EXPECT_EQ(g_varPrintData.LastRow(), 2);
    EXPECT_TRUE(g_varPrintData.Text(2, 1).contains(QStringLiteral("书2")));
}

// The list preview's template procedures work on this window's own table,
// page texts and printer control (no command of the window calls them).
TEST_F(PrtABF, UserTemplatesOverItsOwnTable) {
    ASSERT_NE(load(receiptLines(2)), nullptr);
    ASSERT_EQ(SaveUserTemplate(w), 0);
    EXPECT_TRUE(QFileInfo::exists(TemplateLayoutPath(QStringLiteral("超期违约金收款单"))));
    EXPECT_TRUE(QFileInfo::exists(TemplateSettingsPath(QStringLiteral("超期违约金收款单"))));
    w->vpOrder->SetMarginLeft(700);
    w->vpOrder->SetMarginBottom(700);
    ASSERT_EQ(CustomPrint(w), 0);
    EXPECT_EQ(w->vpOrder->MarginLeft(), 50) << "the saved printer settings back";
    EXPECT_EQ(w->vpOrder->MarginBottom(), 50);
    EXPECT_EQ(w->lblInfo[0]->toPlainText(), QStringLiteral("     标题    "));
    EXPECT_TRUE(w->lblInfo[0]->isHidden());
    EXPECT_EQ(boxes->count(), 0);
}

// The preview to look at, one and two notices to a row (under xvfb-run with
// QUORIN_SCREENSHOT_DIR set).
TEST_F(PrtABF, Screenshots) {
    const QString out = qEnvironmentVariable("QUORIN_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set QUORIN_SCREENSHOT_DIR to keep the pictures";
    ASSERT_NE(load(receiptLines(5)), nullptr);
    w->show();
    QApplication::processEvents();
    w->grab().save(out + QStringLiteral("/prtabf-one.png"));
    w->menuCol_Click(2);
    QApplication::processEvents();
    w->grab().save(out + QStringLiteral("/prtabf-two.png"));
    w->menuPreview_Click();
    QApplication::processEvents();
    w->grab().save(out + QStringLiteral("/prtabf-document.png"));
    const QString pdf = out + QStringLiteral("/prtabf.pdf");
    w->menuPreview_Click();
    w->PrintToPdf(pdf);
}
