// 打印(&P) through the print dialog as the worker fills it in: the pages
// (all, from-to, the page shown in the printed document's preview) and the
// copies he asked for, read back from the PDF file the dialog names; a list
// printed as it is laid out comes out as the whole document would; a long
// print shows the progress window, whose cancel ends it.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "LibEnv.h"
#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "PrintFixture.h"
#include "PrintRun.h"
#include "frmShowRate.h"
#include "msgbox.h"
#include "pdfwords.h"

namespace {

// What the worker sets in the dialog.
struct DialogChoice {
    enum Pages { All, FromTo, Current } pages = All;
    int from = 0;
    int to = 0;
    int copies = 1;
    bool collate = true;
};

// Fills in the open print dialog as the worker does (the file's name, the
// pages, the copies) and presses its print button.
void FillInAndPrint(QPrintDialog* d, const QString& file, const DialogChoice& c) {
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(name, nullptr);
    name->setText(file);
    const char* radio = c.pages == DialogChoice::FromTo    ? "printRange"
                        : c.pages == DialogChoice::Current ? "printCurrentPage"
                                                           : "printAll";
    auto* pages = d->findChild<QRadioButton*>(QString::fromLatin1(radio));
    ASSERT_NE(pages, nullptr);
    pages->setChecked(true);
    if (c.pages == DialogChoice::FromTo) {
        d->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(c.from);
        d->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(c.to);
    }
    d->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(c.copies);
    d->findChild<QCheckBox*>(QStringLiteral("collate"))->setChecked(c.collate);
    auto* buttons = d->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* b : buttons->buttons())
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) return b->click();
    FAIL() << "the dialog has no print button";
}

// The page number each sheet of a PDF carries ("第 n 页，共 N 页"), and N.
struct Sheets {
    QVector<int> numbers;
    QVector<int> totals;
    QVector<QStringList> cells;  // the table's cell texts ("r-c") on each sheet
};
Sheets ReadSheets(const QString& pdf) {
    static const QRegularExpression number(QStringLiteral("第(\\d+)页,共(\\d+)页"));
    static const QRegularExpression cell(QStringLiteral("^\\d+-\\d+$"));
    Sheets s;
    for (const QVector<PdfWord>& page : PdfPageWords(pdf)) {
        QString text;
        QStringList cells;
        for (const PdfWord& w : page) {
            text += w.text;
            if (cell.match(w.text).hasMatch()) cells << w.text;
        }
        const auto m = number.match(PdfPlainText(text));
        s.numbers << (m.hasMatch() ? m.captured(1).toInt() : -1);
        s.totals << (m.hasMatch() ? m.captured(2).toInt() : -1);
        s.cells << cells;
    }
    return s;
}

}  // namespace

class PrintRange : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        // 400 lines of three columns: ten pages of A4 with the page texts.
        FillSized(3, 400);
        w = LoadPreview(QStringLiteral("委托申请清单"), 1);
        FlexPrintSetInfo(w, 1, QStringLiteral("申请起始日期：2026-01-01"));
        FlexPrintSetInfo(w, 5, QStringLiteral("总计：400册"));
        // The cells each page of the whole document holds.
        w->subPrintDoc();
        for (int n = 1; n <= w->vpOrder->PageCount(); ++n) {
            QStringList cells;
            for (const QString& t : w->vpOrder->PageTexts(n))
                if (QRegularExpression(QStringLiteral("^\\d+-\\d+$")).match(t).hasMatch()) cells << t;
            pageCells << cells;
        }
        w->vpOrder->KillDoc();
    }
    void TearDown() override {
        if (w) w->close();
        QApplication::processEvents();
        PrintFixture::TearDown();
    }
    // One preview is open at a time: a test of other lines closes the
    // ten-page one first.
    void CloseTenPages() {
        if (w) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Presses 打印(&P) and answers the dialog with the choice; false when no
    // dialog came.
    bool PrintWith(const QString& file, const DialogChoice& c) {
        bool seen = false;
        auto waiting = OnNextModal<QPrintDialog>([&](QPrintDialog* d) {
            seen = true;
            FillInAndPrint(d, file, c);
        });
        w->menuPrint->trigger();
        *waiting = false;
        return seen;
    }

    QPointer<frmFlexPrint> w;
    QVector<QStringList> pageCells;
    QTemporaryDir dir;
    MessageResponder boxes;
};

TEST_F(PrintRange, DialogChoicesPrintThePagesAndCopiesAsked) {
    ASSERT_EQ(pageCells.size(), 10) << "the list is meant to fill ten pages";
    const struct {
        const char* what;
        DialogChoice choice;
        QVector<int> sheets;  // the page printed on each sheet, in order
    } cases[] = {
        {"pages 2 to 3", {DialogChoice::FromTo, 2, 3}, {2, 3}},
        {"every page", {DialogChoice::All}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"pages 9 to 12: the document ends at 10", {DialogChoice::FromTo, 9, 12}, {9, 10}},
        {"page 1 alone", {DialogChoice::FromTo, 1, 1}, {1}},
        {"pages 2 to 3 twice, collated", {DialogChoice::FromTo, 2, 3, 2, true}, {2, 3, 2, 3}},
        {"pages 2 to 3 twice, not collated", {DialogChoice::FromTo, 2, 3, 2, false}, {2, 2, 3, 3}},
        {"every page twice", {DialogChoice::All, 0, 0, 2, true},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = dir.filePath(QStringLiteral("print%1.pdf").arg(++k));
        ASSERT_TRUE(PrintWith(pdf, c.choice));
        ASSERT_TRUE(QFileInfo::exists(pdf));
        const Sheets s = ReadSheets(pdf);
        EXPECT_EQ(s.numbers, c.sheets);
        for (int i = 0; i < s.numbers.size(); ++i) {
            EXPECT_EQ(s.totals[i], 10) << "sheet " << i + 1;
            // The sheet holds what that page of the document holds.
            if (s.numbers[i] >= 1 && s.numbers[i] <= 10) {
                EXPECT_EQ(s.cells[i], pageCells[s.numbers[i] - 1]) << "sheet " << i + 1;
            }
        }
        EXPECT_EQ(w->vpOrder->PageCount(), 0) << "printing keeps no document";
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    if (qEnvironmentVariableIsSet("QUORIN_SCREENSHOT_DIR"))  // to look at it
        QFile::copy(dir.filePath(QStringLiteral("print1.pdf")),
                    qEnvironmentVariable("QUORIN_SCREENSHOT_DIR") + QStringLiteral("/pages2to3.pdf"));
}

// The dialog offers the current page while the printed document's preview
// shows a page, and prints that page; over the page view it offers none.
TEST_F(PrintRange, CurrentPageIsThePageThePreviewShows) {
    w->show();
    bool offered = true;
    auto waiting = OnNextModal<QPrintDialog>([&](QPrintDialog* d) {
        offered = !d->findChild<QRadioButton*>(QStringLiteral("printCurrentPage"))->isHidden();
        d->reject();
    });
    w->menuPrint->trigger();
    *waiting = false;
    EXPECT_FALSE(offered) << "the page view shows no page of the document";

    w->menuPreview->trigger();
    auto* preview = w->vpOrder->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->pageCount(), 10);
    for (int page : {4, 10}) {
        for (int copies : {1, 2}) {
            preview->setCurrentPage(page);
            ASSERT_EQ(preview->currentPage(), page);
            const QString pdf = dir.filePath(QStringLiteral("current%1x%2.pdf").arg(page).arg(copies));
            DialogChoice c{DialogChoice::Current};
            c.copies = copies;
            ASSERT_TRUE(PrintWith(pdf, c));
            const Sheets s = ReadSheets(pdf);
            EXPECT_EQ(s.numbers, QVector<int>(copies, page)) << "page " << page;
            if (!s.cells.isEmpty()) {
                EXPECT_EQ(s.cells[0], pageCells[page - 1]);
            }
            // Printing discards the document, as it always has: the
            // preview shows it again when switched to anew.
            w->menuPreview->trigger();
            w->menuPreview->trigger();
        }
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
}

// Pages the document does not have: the worker is told how many it has, and
// no file is written.
TEST_F(PrintRange, PagesPastTheEndAreRefusedWithTheCount) {
    const QString pdf = dir.filePath(QStringLiteral("none.pdf"));
    ASSERT_TRUE(PrintWith(pdf, {DialogChoice::FromTo, 11, 12}));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("所选的页不在文档中：文档共 10 页。"));
}

// Printed as it is laid out, a page at a time, the list comes out as the
// whole document: merged cells that run over a page break, wrapped texts,
// the page texts before and after the table.
TEST_F(PrintRange, LaidOutPageByPageAsTheWholeDocument) {
    CloseTenPages();
    QVector<QStringList> lines;
    for (int i = 1; i <= 260; ++i)
        lines << QStringList{QStringLiteral("馆藏组%1").arg(i / 40),
                             i % 9 == 0 ? QStringLiteral("一部书名很长很长的图书的第一卷与第二卷合订本第%1册").arg(i)
                                        : QStringLiteral("书名%1").arg(i),
                             QString::number(i)};
    FillPrintTable({QStringLiteral("馆藏组"), QStringLiteral("书名"), QStringLiteral("册数")}, lines);
    frmFlexPrint* p = LoadPreview(QStringLiteral("委托申请清单"), 1);
    FlexPrintSetInfo(p, 1, QStringLiteral("申请起始日期：2026-01-01"));
    FlexPrintSetInfo(p, 5, QStringLiteral("总计：260册"));
    FlexPrintSetInfo(p, 6, QStringLiteral("制表日期：2026-02-01"));
    p->m_iCurCol = 1;
    p->subUnionCol(true);  // 合并相同项 on 馆藏组

    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    p->subPrintDoc();
    const int pages = p->vpOrder->PageCount();
    ASSERT_GT(pages, 3);
    ASSERT_TRUE(p->vpOrder->PrintToPdf(whole));
    p->vpOrder->KillDoc();
    const QString laid = dir.filePath(QStringLiteral("laid.pdf"));
    ASSERT_EQ(p->PrintToPdf(laid), pages);

    const QVector<QVector<PdfWord>> a = PdfPageWords(whole);
    const QVector<QVector<PdfWord>> b = PdfPageWords(laid);
    ASSERT_EQ(a.size(), pages);
    ASSERT_EQ(b.size(), pages);
    for (int n = 0; n < pages; ++n) {
        ASSERT_EQ(a[n].size(), b[n].size()) << "page " << n + 1;
        for (int i = 0; i < a[n].size(); ++i) {
            EXPECT_EQ(a[n][i].text, b[n][i].text) << "page " << n + 1;
            EXPECT_EQ(a[n][i].box, b[n][i].box) << "page " << n + 1 << " " << a[n][i].text.toStdString();
        }
    }
    p->close();
}

// A long list asked for some of its pages prints those, numbered of the
// whole count, as the whole document has them, and leaves no document
// behind: its first three pages (kept as the pages are counted) and 25 pages
// in the middle (laid out again after the count, the rest not).
TEST_F(PrintRange, PagesOfALongListAreThoseOfTheWholeDocument) {
    CloseTenPages();
    FillSized(3, 6000);
    frmFlexPrint* p = LoadPreview(QStringLiteral("委托申请清单"), 1);
    p->subPrintDoc();
    const int pages = p->vpOrder->PageCount();
    QVector<QStringList> whole;
    for (int n = 1; n <= pages; ++n) {
        QStringList cells;
        for (const QString& t : p->vpOrder->PageTexts(n))
            if (QRegularExpression(QStringLiteral("^\\d+-\\d+$")).match(t).hasMatch()) cells << t;
        whole << cells;
    }
    p->vpOrder->KillDoc();
    ASSERT_GT(pages, 130);

    for (const auto& [from, to] : {std::pair{1, 3}, std::pair{100, 124}}) {
        SCOPED_TRACE(from);
        const QString pdf = dir.filePath(QStringLiteral("from%1.pdf").arg(from));
        bool seen = false;
        auto waiting = OnNextModal<QPrintDialog>([&, from = from, to = to](QPrintDialog* d) {
            seen = true;
            FillInAndPrint(d, pdf, {DialogChoice::FromTo, from, to});
        });
        p->menuPrint->trigger();
        *waiting = false;
        ASSERT_TRUE(seen);
        const Sheets s = ReadSheets(pdf);
        QVector<int> asked;
        for (int n = from; n <= to; ++n) asked << n;
        EXPECT_EQ(s.numbers, asked);
        EXPECT_EQ(s.totals, QVector<int>(asked.size(), pages));
        EXPECT_EQ(s.cells, whole.mid(from - 1, asked.size()));
        EXPECT_EQ(p->vpOrder->PageCount(), 0);
    }
    p->close();
}

// On a long print the progress window shows over the preview; its cancel
// ends the print and the file begun is removed, with no message.
class PrintRangeProgress : public PrintRange {
protected:
    void SetUp() override {
        PrintRange::SetUp();
        // The progress window's picture is in the program folder.
        home = std::make_unique<TempProgramFolder>();
        ASSERT_EQ(LIB_ReadIniFile(), 0);
        PrintRun::SetProgressDelay(0);
    }
    void TearDown() override {
        PrintRun::SetProgressDelay(delay);
        PrintRange::TearDown();
        home.reset();
    }
    std::unique_ptr<TempProgramFolder> home;
    const int delay = PrintRun::ProgressDelay();
};

TEST_F(PrintRangeProgress, ProgressWindowShowsAndItsCancelEndsThePrint) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "to the end");
        CloseTenPages();
        FillSized(3, 3000);
        frmFlexPrint* p = LoadPreview(QStringLiteral("委托申请清单"), 1);
        p->show();
        // The progress window as it shows, once, and what it says then.
        QPointer<frmShowRate> shown;
        bool modal = false;
        QString count;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (shown) return;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* rate = qobject_cast<frmShowRate*>(top); rate && rate->isVisible()) {
                    shown = rate;
                    modal = QApplication::activeModalWidget() == rate;
                    count = rate->lblCount->text();
                    if (cancel) QTest::mouseClick(rate->cmdCancel, Qt::LeftButton);
                }
        });
        look.start(0);
        const QString pdf = dir.filePath(QStringLiteral("long%1.pdf").arg(cancel));
        bool seen = false;
        auto waiting = OnNextModal<QPrintDialog>([&](QPrintDialog* d) {
            seen = true;
            FillInAndPrint(d, pdf, {DialogChoice::All});
        });
        p->menuPrint->trigger();
        *waiting = false;
        look.stop();
        ASSERT_TRUE(seen);
        EXPECT_TRUE(shown) << "the progress window showed";
        EXPECT_TRUE(modal) << "over the preview, which waits for the print";
        // The work counted in the list's lines.
        EXPECT_TRUE(count.startsWith(QStringLiteral("总计 3000条, 现 "))) << count.toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(shown) << "the progress window is gone with the print";
        EXPECT_EQ(QFileInfo::exists(pdf), !cancel);
        if (!cancel) {
            const Sheets s = ReadSheets(pdf);
            EXPECT_EQ(s.numbers.size(), s.totals.value(0)) << "every page once";
        }
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        EXPECT_EQ(p->vpOrder->PageCount(), 0);
        p->close();
        QApplication::processEvents();
    }
}
