// The printed document: the title in every page's header, the page texts,
// the table across pages, "第 n 页，共 N 页" on each; read back from the PDF.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>

#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "PrintFixture.h"
#include "testwait.h"

namespace {

// The text of one page of a PDF file, as pdftotext reads it.
QString pdfPageText(const QString& file, int page) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), QStringLiteral("-layout"), file, QStringLiteral("-")});
    WaitFinished(p);
    // The CJK fonts give some ideographs the glyph of a radical, and the PDF's
    // text map then names the radical (日 read back as the Kangxi radical ⽇,
    // 页 as ⻚): read them back as the ideographs they stand for.
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    text.replace(QChar(0x2EDA), QChar(0x9875));  // ⻚ 页
    return text;
}

// A text as pdfPageText reads it back (full-width punctuation made plain).
QString asRead(const QString& s) { return s.normalized(QString::NormalizationForm_KC); }

int pdfPages(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    WaitFinished(p);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

}  // namespace

class Printing : public PrintFixture {
protected:
    // 110 lines: three pages of A4 with the page texts.
    frmFlexPrint* LoadLongList() {
        QVector<QStringList> lines;
        for (int i = 1; i <= 110; ++i)
            lines << QStringList{QStringLiteral("书名%1").arg(i), QStringLiteral("隐藏值%1").arg(i), QString::number(i % 7 + 1)};
        FillPrintTable({QStringLiteral("书名"), QStringLiteral("隐藏列"), QStringLiteral("册数")}, lines);
        frmFlexPrint* w = LoadPreview(QStringLiteral("委托申请清单"), 1);
        const QStringList texts = {QStringLiteral("委托申请清单"), QStringLiteral("申请起始日期：2026-01-01"),
                                   QStringLiteral("申请截止日期：2026-01-31"), QStringLiteral("委托馆藏组：总馆"),
                                   QStringLiteral("馆藏地：中文书库"), QStringLiteral("总计：110册"),
                                   QStringLiteral("制表日期：2026-02-01")};
        for (int i = 0; i < 7; ++i) FlexPrintSetInfo(w, i, texts[i]);
        return w;
    }
    QTemporaryDir dir;
};

TEST_F(Printing, ThreePagesEachWithTitleAndNumber) {
    frmFlexPrint* w = LoadLongList();
    // A page text the worker hid, and a column the worker removed.
    w->lblInfo[6]->setProperty("Tag", QStringLiteral("Hide"));
    w->grdOrder->SetColData(2, QStringLiteral("Hide"));
    w->grdOrder->SetColHidden(2, true);
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    ASSERT_EQ(w->PrintToPdf(pdf), 3);
    EXPECT_EQ(w->vpOrder->PageCount(), 0) << "printing discards the document";
    ASSERT_EQ(pdfPages(pdf), 3);
    if (qEnvironmentVariableIsSet("QUORIN_SCREENSHOT_DIR"))  // to look at it
        QFile::copy(pdf, qEnvironmentVariable("QUORIN_SCREENSHOT_DIR") + QStringLiteral("/list.pdf"));
    for (int n = 1; n <= 3; ++n) {
        const QString text = pdfPageText(pdf, n);
        EXPECT_TRUE(text.contains(QStringLiteral("委托申请清单"))) << "page " << n << ":\n" << text.toStdString();
        EXPECT_TRUE(text.contains(asRead(QStringLiteral("第 %1 页，共 3 页").arg(n)))) << "page " << n << ":\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("隐藏"))) << "hidden column printed on page " << n;
        EXPECT_FALSE(text.contains(QStringLiteral("制表日期"))) << "a hidden page text printed";
        EXPECT_TRUE(text.contains(QStringLiteral("书名"))) << "the captions head every page";
    }
    const QString first = pdfPageText(pdf, 1);
    // Page texts 3 and 4 print before the table, 5 after it.
    const int text3 = first.indexOf(asRead(QStringLiteral("委托馆藏组：总馆")));
    const int text4 = first.indexOf(asRead(QStringLiteral("馆藏地：中文书库")));
    const int table = first.indexOf(QStringLiteral("书名1 "));
    ASSERT_GE(text3, 0);
    ASSERT_GE(text4, 0);
    ASSERT_GE(table, 0);
    EXPECT_LT(text3, table);
    EXPECT_LT(text4, table);
    EXPECT_TRUE(pdfPageText(pdf, 3).contains(asRead(QStringLiteral("总计：110册"))));
    EXPECT_TRUE(pdfPageText(pdf, 3).contains(QStringLiteral("书名110")));
    w->close();
}

TEST_F(Printing, DocumentCarriesTitleFontAndEveryLineOnce) {
    frmFlexPrint* w = LoadLongList();
    w->subPrintDoc();
    ASSERT_EQ(w->vpOrder->PageCount(), 3);
    EXPECT_EQ(w->vpOrder->Header, QStringLiteral("|委托申请清单"));
    EXPECT_EQ(w->vpOrder->HeaderFont.family(), w->lblInfo[0]->font().family());
    EXPECT_DOUBLE_EQ(w->vpOrder->HeaderFont.pointSizeF(), 14.25);
    EXPECT_TRUE(w->vpOrder->HeaderFont.bold());
    // Every line exactly once across the pages, the number last on each page.
    int lines = 0;
    for (int n = 1; n <= 3; ++n) {
        const QStringList texts = w->vpOrder->PageTexts(n);
        EXPECT_EQ(texts.last(), QStringLiteral("第 %1 页，共 3 页").arg(n));
        for (const QString& t : texts)
            if (t.startsWith(QStringLiteral("书名")) && t != QStringLiteral("书名")) ++lines;
    }
    EXPECT_EQ(lines, 110);
    // An empty page text still prints its paragraph of five blanks.
    w->lblInfo[2]->setPlainText(QString());
    w->subPrintDoc();
    EXPECT_TRUE(w->vpOrder->PageTexts(1).contains(QStringLiteral("     ")));
    w->vpOrder->KillDoc();
    w->close();
}

TEST_F(Printing, LandscapeDocumentIsWider) {
    frmFlexPrint* w = LoadLongList();
    w->vpOrder->SetOrientation(QPageLayout::Landscape);
    w->subAfterPageSetup();
    const QString pdf = dir.filePath(QStringLiteral("landscape.pdf"));
    ASSERT_GT(w->PrintToPdf(pdf), 0);
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    WaitFinished(p);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    // A4 turned: 842 x 595 points.
    EXPECT_TRUE(info.contains(QStringLiteral("842")) && info.contains(QStringLiteral("595"))) << info.toStdString();
    w->close();
}

// The printed list can be searched: its text layer names each character by
// its own code point (用 is not the Kangxi radical ⽤ that shares its glyph).
TEST_F(Printing, PdfTextLayerKeepsEachCharacter) {
    FillPrintTable({QStringLiteral("工作人员"), QStringLiteral("读者")},
                   {{QStringLiteral("用户管理员"), QStringLiteral("人民日报社读者")}});
    frmFlexPrint* w = LoadPreview(QStringLiteral("委托申请清单"), 1);
    const QString pdf = dir.filePath(QStringLiteral("words.pdf"));
    ASSERT_GT(w->PrintToPdf(pdf), 0);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    WaitFinished(p);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());  // as a search reads it: not normalised
    for (const char* word : {"用户", "工作人员", "读者", "人民日报", "委托申请清单"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " not found in: " << text.toStdString();
    w->close();
}
