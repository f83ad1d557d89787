/*
 * Tests that a preview's user arrangement can be saved as a template and applied to a later list
 * of the same report. The fixture points configuration path slot 3 at a temporary CFG folder and
 * builds three-column lists through FillPrintTable and LoadPreview. It drives the customising
 * dialog to make an arrangement, and takes a snapshot of grid, title and margins to compare
 * previews. SaveUserTemplate saves and CustomPrint applies; both return 0 on success and -1 on
 * failure. Message boxes are caught and counted by MessageResponder.
 */
#include "PrintFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextEdit>

#include "LibEnv.h"
#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "PrintTemplate.h"
#include "frmFlexPrtCustom.h"
#include "gbk.h"

// User print templates: saved from one list of a report, applied to a later
// list of the same report, in a configuration folder of the test's own.

namespace {
// The report name is both the preview's application name and the file name of the template inside
// each configuration folder.
const QString kApp = QStringLiteral("委托申请清单");

// A file that cannot be opened reads as empty bytes, so comparing it to expected content fails
// rather than throwing.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class Templates : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.path() + QStringLiteral("/CFG"));
        // The trailing slash matters: template paths are formed by appending folder and file
        // names, as cfg() does below.
        g_strPath[3] = dir.path() + QStringLiteral("/CFG/");
    }
    void TearDown() override {
        release();
        PrintFixture::TearDown();
    }
    // A list of three columns and lines, loaded into a fresh preview.
    frmFlexPrint* list(int lines, const QString& app = kApp) {
        // The previous preview is closed before the next list replaces the shared print table.
        release();
        QVector<QStringList> rows;
        for (int i = 1; i <= lines; ++i)
            rows << QStringList{QStringLiteral("书%1").arg(i), QStringLiteral("著者%1").arg(lines - i),
                                QString::number(i)};
        FillPrintTable({QStringLiteral("题名"), QStringLiteral("著者"), QStringLiteral("册数")}, rows);
        p = LoadPreview(app, 0, QStringLiteral("委托申请清单"));
        // Page text 1 carries the line count, so a test can check that applying a template keeps
        // the new list's own total.
        p->SetInfoText(1, QStringLiteral("总计：%1册").arg(lines));
        return p;
    }
    void release() {
        if (p) {
            p->close();
            // Runs any deleteLater the close posted now, before the next preview is loaded or the
            // fixture tears down.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The arrangement the worker makes: 著者 first, renamed and centred,
    // 册数 left out, no row numbers, the title reworded, page text 2 hidden
    // and page text 1 red and bold, wider margins.
    void arrange() {
        frmFlexPrtCustom* dlg = frmFlexPrtCustom::Of(p);
        dlg->subReadGrid(p->grdOrder);
        SettingsGrid* s = dlg->grdSetup;
        // Selects setup row 2 (著者) and moves it up, so row 1 now describes 著者 and rows 2 and 3
        // describe 题名 and 册数.
        dlg->grdSetup_MouseDown(Qt::LeftButton, 2, 0);
        dlg->cmdUp_Click();
        // The applying test later expects this column captioned 作者, sorted ascending and given
        // alignment 4.
        s->SetTextMatrix(1, 2, QStringLiteral("作者"));
        s->SetTextMatrix(1, 5, QStringLiteral("1"));
        s->SetTextMatrix(1, 4, QStringLiteral("1"));
        // Row 3 is 册数; 0 in column 3 leaves it out, so the applied grid has three columns in all.
        s->SetTextMatrix(3, 3, QStringLiteral("0"));
        // Without row numbers the applied preview has m_iAddOrder 0 and column 0 hidden.
        dlg->chkOrder->setChecked(false);
        dlg->cmdOK_Click();
        // The line break is expected to be gone once the title is applied to another list.
        p->SetInfoText(0, QStringLiteral("委托申请清单\n（第一季度）"));
        p->lblInfo[2]->setProperty("Tag", QStringLiteral("Hide"));
        QFont f(QStringLiteral("黑体"), 12);
        f.setBold(true);
        p->lblInfo[1]->setFont(f);
        QPalette pal = p->lblInfo[1]->palette();
        pal.setColor(QPalette::Text, Qt::red);
        p->lblInfo[1]->setPalette(pal);
        // Only left and top change; the right margin is expected to stay at 680 after applying.
        p->vpOrder->SetMarginLeft(900);
        p->vpOrder->SetMarginTop(1000);
    }
    // A snapshot of what the preview shows, used to prove that a refused or repeated apply changes
    // nothing.
    struct Shown {
        QVector<QStringList> cells;
        QVector<bool> hidden;
        QVector<int> align;
        QString title;
        // Left, right, top and bottom, in that order, as shown() fills them.
        int margins[4];
        bool operator==(const Shown& o) const {
            return cells == o.cells && hidden == o.hidden && align == o.align && title == o.title &&
                   std::equal(margins, margins + 4, o.margins);
        }
    };
    Shown shown() const {
        Shown s;
        PlatformGrid* g = p->grdOrder;
        // Every row is read, caption row included, with each column's hidden flag and alignment.
        for (int r = 0; r < g->Rows(); ++r) s.cells << g->RowTexts(r);
        for (int c = 0; c < g->Cols(); ++c) {
            s.hidden << g->ColHidden(c);
            s.align << static_cast<int>(g->ColAlignment(c));
        }
        s.title = p->InfoText(0);
        s.margins[0] = p->vpOrder->MarginLeft();
        s.margins[1] = p->vpOrder->MarginRight();
        s.margins[2] = p->vpOrder->MarginTop();
        s.margins[3] = p->vpOrder->MarginBottom();
        return s;
    }
    QString cfg(const QString& rel) const { return dir.path() + QStringLiteral("/CFG/") + rel; }

    QTemporaryDir dir;
    QPointer<frmFlexPrint> p;
};

// Checks the first save: no message, both configuration folders made, and the text file exact to
// the byte in GBK.
TEST_F(Templates, FirstSaveWritesBothFoldersAndThreeFiles) {
    list(12);
    MessageResponder boxes;
    ASSERT_EQ(SaveUserTemplate(p), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(QFile::exists(cfg(QStringLiteral("打印配置1/") + kApp)));
    EXPECT_TRUE(QFile::exists(cfg(QStringLiteral("打印配置2/") + kApp)));
    const QByteArray text = fileBytes(cfg(QStringLiteral("打印配置2/") + kApp + QStringLiteral(".txt")));
    // Header line ends with the title; the first data line ends with page text 1; output is -1,
    // and 册数 has alignment 2; three empty lines close the file.
    const QString expected = QStringLiteral(
        "列内容|列名|是否输出|是否排序|对齐方式|委托申请清单|\r\n"
        "题名|题名|-1|0|0|总计：12册|\r\n"
        "著者|著者|-1|0|0||\r\n"
        "册数|册数|-1|0|2||\r\n"
        "||||||\r\n||||||\r\n||||||\r\n");
    EXPECT_EQ(text, GbkFromString(expected)) << GbkToString(text).toStdString();
    // The printer settings cell holds six semicolon fields, two of them the 680 default margins.
    const QString printer = frmFlexPrtCustom::Of(p)->grdSetup->CellData(0, 0).toString();
    EXPECT_TRUE(printer.contains(QStringLiteral(";680;680;"))) << printer.toStdString();
    EXPECT_EQ(printer.split(QLatin1Char(';')).size(), 6);
    // The grid files are ASCII (GBK-safe) and say what they are.
    const QByteArray settings = fileBytes(cfg(QStringLiteral("打印配置2/") + kApp));
    EXPECT_TRUE(settings.contains("\"quorin-print-settings\""));
    EXPECT_TRUE(settings.contains("\r\n"));
    // Every byte of the grid settings file is below 0x80.
    for (char ch : settings) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "non-ASCII byte";
    // A second save replaces the three files and writes the same text.
    ASSERT_EQ(SaveUserTemplate(p), 0);
    EXPECT_EQ(fileBytes(cfg(QStringLiteral("打印配置2/") + kApp + QStringLiteral(".txt"))), text);
    // Only the grid file and its .txt remain, so replacing the files leaves nothing else behind.
    EXPECT_EQ(QDir(cfg(QStringLiteral("打印配置2"))).entryList(QDir::Files).size(), 2);
}

// Saved from a list of three lines and applied to one of five, so the template carries no row
// contents.
TEST_F(Templates, AppliedToAnotherListTheArrangementComesBack) {
    list(3);
    arrange();
    ASSERT_EQ(SaveUserTemplate(p), 0);
    const QFont font = p->lblInfo[1]->font();

    list(5);
    EXPECT_FALSE(p->grdOrder->ColHidden(0));
    MessageResponder boxes;
    ASSERT_EQ(CustomPrint(p), 0);
    EXPECT_EQ(boxes.count(), 0);
    PlatformGrid* g = p->grdOrder;
    ASSERT_EQ(g->Cols(), 3);  // 册数 left out altogether
    EXPECT_EQ(g->TextMatrix(0, 1), QStringLiteral("作者"));
    EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("题名"));
    EXPECT_EQ(g->ColAlignment(1), PlatformGrid::FlexAlignment(4));
    // Sorted ascending by 作者 (著者4 .. 著者0).
    EXPECT_EQ(g->TextMatrix(2, 1), QStringLiteral("著者0"));
    EXPECT_EQ(g->TextMatrix(6, 2), QStringLiteral("书1"));
    EXPECT_TRUE(g->ColHidden(0));
    EXPECT_EQ(p->m_iAddOrder, 0);
    EXPECT_EQ(p->InfoText(0), QStringLiteral("委托申请清单（第一季度）"));
    EXPECT_EQ(p->InfoText(1), QStringLiteral("总计：5册"));
    EXPECT_EQ(p->lblInfo[1]->font(), font);
    EXPECT_EQ(p->lblInfo[1]->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(p->lblInfo[2]->property("Tag").toString(), QStringLiteral("Hide"));
    EXPECT_EQ(p->vpOrder->MarginLeft(), 900);
    EXPECT_EQ(p->vpOrder->MarginRight(), 680);
    EXPECT_EQ(p->vpOrder->MarginTop(), 1000);
    // Applying the same template a second time gives the same preview.
    const Shown once = shown();
    ASSERT_EQ(CustomPrint(p), 0);
    EXPECT_TRUE(shown() == once);
}

// With no template saved, applying fails with an error box and leaves the preview as it was.
TEST_F(Templates, WithoutATemplateTheMessageAndThePreviewUnchanged) {
    list(3);
    const Shown before = shown();
    MessageResponder boxes;
    EXPECT_EQ(CustomPrint(p), -1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("配置文件不存在或被破坏"));
    EXPECT_EQ(boxes.boxes().last().kind, MsgKind::Error);
    EXPECT_TRUE(shown() == before);
}

// A bar in a caption becomes an extra field on its line, and the shifted line makes the template
// unusable.
TEST_F(Templates, ACaptionHoldingABarShiftsItsLineAndNoColumnIsLeft) {
    list(3);
    frmFlexPrtCustom* dlg = frmFlexPrtCustom::Of(p);
    dlg->subReadGrid(p->grdOrder);
    dlg->grdSetup->SetTextMatrix(2, 2, QStringLiteral("著|者"));
    dlg->cmdOK_Click();
    ASSERT_EQ(SaveUserTemplate(p), 0);
    const QString text = GbkToString(fileBytes(cfg(QStringLiteral("打印配置2/") + kApp + QStringLiteral(".txt"))));
    // The caption 著|者 is written raw, so the line has one field more than the header.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n著者|著|者|-1|0|0||\r\n")));
    list(4);
    const Shown before = shown();
    MessageResponder boxes;
    EXPECT_EQ(CustomPrint(p), -1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("配置文件不存在或被破坏"));
    EXPECT_TRUE(shown() == before);
}

// Both random bytes and a settings file claiming version 9 are refused; the file is overwritten
// before each attempt.
TEST_F(Templates, ADamagedOrForeignFileIsRefused) {
    list(3);
    ASSERT_EQ(SaveUserTemplate(p), 0);
    const QString settings = cfg(QStringLiteral("打印配置2/") + kApp);
    QByteArray bytes = fileBytes(settings);
    // The replacement is made on a copy, so bytes keeps the saved content.
    for (const QByteArray& bad : {QByteArray("garbage"), QByteArray(bytes).replace("\"version\": 1", "\"version\": 9")}) {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
        f.close();
        MessageResponder boxes;
        EXPECT_EQ(CustomPrint(p), -1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("配置文件不存在或被破坏"));
    }
}

// The second save fails part-way, and the first template must be left whole.
TEST_F(Templates, AFailedSaveSaysWhyAndTheEarlierTemplateStillApplies) {
    list(3);
    arrange();
    ASSERT_EQ(SaveUserTemplate(p), 0);
    const QString layout = cfg(QStringLiteral("打印配置1/") + kApp);
    const QByteArray oldLayout = fileBytes(layout);
    const QByteArray oldText = fileBytes(cfg(QStringLiteral("打印配置2/") + kApp + QStringLiteral(".txt")));
    // The text file cannot be written (its place is taken by a folder), the
    // layout file before it could.
    list(3);
    // A new font makes the second save differ, so unchanged files show that nothing was replaced.
    p->grdOrder->setFont(QFont(QStringLiteral("宋体"), 15));
    // A folder at the temporary text path stops that write; the layout file is written first and
    // must not be kept.
    ASSERT_TRUE(QDir().mkpath(cfg(QStringLiteral("打印配置2/") + kApp + QStringLiteral(".txt.new"))));
    {
        MessageResponder boxes;
        EXPECT_EQ(SaveUserTemplate(p), -1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral(".txt.new"))) << boxes.lastText().toStdString();
    }
    EXPECT_EQ(fileBytes(layout), oldLayout);
    EXPECT_EQ(fileBytes(cfg(QStringLiteral("打印配置2/") + kApp + QStringLiteral(".txt"))), oldText);
    // The layout file's temporary copy is removed after the failure.
    EXPECT_FALSE(QFile::exists(layout + QStringLiteral(".new")));
    MessageResponder boxes;
    ASSERT_EQ(CustomPrint(p), 0);
    EXPECT_EQ(p->grdOrder->TextMatrix(0, 1), QStringLiteral("作者"));
}

// Names with a slash, a backslash or ".." are refused for saving and for applying, each with one
// message.
TEST_F(Templates, AReportNameThatCannotBeAFileName) {
    for (const QString& app : {QStringLiteral("委托/清单"), QStringLiteral("委托\\清单"), QStringLiteral("..")}) {
        list(2, app);
        MessageResponder boxes;
        EXPECT_EQ(SaveUserTemplate(p), -1);
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(CustomPrint(p), -1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("配置文件不存在或被破坏"));
    }
    // No configuration folder is created for any of the refused names.
    EXPECT_FALSE(QFile::exists(cfg(QStringLiteral("打印配置1"))));
}
