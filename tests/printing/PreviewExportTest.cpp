// Exports of the previewed list: text, HTML and XML files, the Excel workbook
// (read back through libzip) and the database file (read back with sqlite3),
// driven through the preview's menu and its save dialog.
#include <sqlite3.h>
#include <zip.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include "LibMsg.h"
#include "PlatformGrid.h"
#include "PrintFixture.h"
#include "basExport.h"
#include "frmExp2Table.h"
#include "gbk.h"
#include "msgbox.h"

namespace {

// Installs a handler for the next file dialog. It must be called before the action that opens that
// dialog, because the dialog blocks until answered.
void SaveAs(const QString& path) {
    OnNextModal<QFileDialog>([path](QFileDialog* d) {
        // Typed into the name box as a person types it.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The folder is set first and only the file name typed, as a person picks a folder and
        // then types a name.
        d->setDirectory(QFileInfo(path).absolutePath());
        name->setText(QFileInfo(path).fileName());
        static_cast<QDialog*>(d)->accept();
    });
}

void CancelSave() {
    // The dialog is rejected as its Cancel button would; the tests expect no export after it.
    OnNextModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
}

QByteArray ReadFile(const QString& path) {
    // A missing or unreadable file reads as an empty array, so byte checks fail instead of
    // stopping the run.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The cells of the workbook's first sheet, "A1" → text.
QMap<QString, QString> ReadXlsx(const QString& path) {
    // A cell with no value never gets a key, which is why the tests check absence with contains.
    QMap<QString, QString> cells;
    int err = 0;
    // If the workbook cannot be opened, the map comes back empty.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return cells;
    // Reads one zip entry whole. A missing or unopenable entry gives an empty array, which the XML
    // reader then finds nothing in.
    auto entry = [z](const char* name) {
        QByteArray out;
        zip_stat_t st;
        if (zip_stat(z, name, 0, &st) != 0) return out;
        zip_file_t* f = zip_fopen(z, name, 0);
        if (!f) return out;
        out.resize(static_cast<qsizetype>(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
        return out;
    };
    // Shared strings are kept in document order: the n-th t element is string n, which a cell of
    // type "s" refers to by number.
    QStringList shared;
    {
        QXmlStreamReader x(entry("xl/sharedStrings.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t")) shared << x.readElementText();
    }
    QXmlStreamReader x(entry("xl/worksheets/sheet1.xml"));
    QString ref, type;
    // Each c element sets the cell reference and type used for the v or t inside it. For example,
    // c r="B3" t="s" holding v 2 maps B3 to shared string 2, an inline t maps straight to its
    // text, and any other v is taken as written.
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            type = x.attributes().value(QLatin1String("t")).toString();
        } else if (x.name() == QLatin1String("t")) {
            cells[ref] = x.readElementText();
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            // shared.value gives an empty string for an index past the end.
            cells[ref] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    zip_close(z);
    return cells;
}

// Rows of a query on a database file, cells joined by "|".
QStringList Query(const QString& path, const QString& sql) {
    // Cells are joined with "|", and NULL reads as "<null>" to tell it apart from empty text.
    QStringList out;
    sqlite3* db = nullptr;
    // Opening a missing file read-only fails and gives the single row "cannot open". The handle is
    // closed even then, because sqlite3 may return one on failure.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("cannot open")};
    }
    sqlite3_stmt* st = nullptr;
    // A failing statement, such as one naming a table that does not exist, returns one "error: "
    // row holding the database's message.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        out << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                cells << (sqlite3_column_type(st, i) == SQLITE_NULL
                              ? QStringLiteral("<null>")
                              : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            out << cells.join(QLatin1Char('|'));
        }
    }
    // sqlite3_finalize accepts a null statement, so both paths end here.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

}  // namespace

class PreviewExport : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        // The preview looks its box texts up by id in this table. Tests read the overwrite
        // question and the run-error text back from it.
        g_varMsgTable = MakeSelectResult({"msg_id", "msg_content"},
                                         {{"WCF011", QStringLiteral("文件已经存在，是否覆盖？")},
                                          {"ECM206", QStringLiteral("程序运行出错！")}});
        // Captions with a blank and a slash test how field names are made. The cells carry markup,
        // a pipe, quotes, a character outside GBK and the Basic Multilingual Plane, and an empty
        // cell.
        FillPrintTable({QStringLiteral("题 名"), QStringLiteral("册/数"), QStringLiteral("索书号"), QStringLiteral("读者")},
                       {{QStringLiteral("红楼梦"), QStringLiteral("10"), QStringLiteral("I242/1"), QStringLiteral("王伟")},
                        {QStringLiteral("<script>x</script>&"), QStringLiteral("9"), QStringLiteral("A|B"),
                         QStringLiteral("O'Neil \"Jr\"")},
                        {QStringLiteral("水浒传\U0001F600"), QStringLiteral("100"), QStringLiteral("I242/3"), QString()}});
        // Load is shared with tests that refill the table and load again.
        Load();
    }
    void TearDown() override {
        if (w) w->close();
        QApplication::processEvents();
        PrintFixture::TearDown();
    }
    void Load() {
        w = LoadPreview(QStringLiteral("委托申请清单"), 0);
        const QStringList texts = {QString(), QStringLiteral("申请起始日期：2026-01-01"), QStringLiteral("申请截止日期：2026-01-31"),
                                   QStringLiteral("委托馆藏组：总馆"), QString(), QStringLiteral("总计：3册"),
                                   QStringLiteral("制表日期：2026-02-01  经手人：W01")};
        // Page texts 1 to 6 are set from the list, with text 4 empty. Index 0 is skipped, so the
        // title stays as LoadPreview set it.
        for (int i = 1; i < texts.size(); ++i) FlexPrintSetInfo(w, i, texts[i]);
        g = w->grdOrder;
    }
    // Every file goes into the fixture's temporary folder, removed with the fixture.
    QString File(const QString& name) const { return dir.filePath(name); }
    // Triggers an action by object name, as a click on its menu item would.
    void Menu(const char* name) { w->findChild<QAction*>(QString::fromLatin1(name))->trigger(); }

    QTemporaryDir dir;
    frmFlexPrint* w = nullptr;
    PlatformGrid* g = nullptr;
    MessageResponder boxes;
};

// ------------------------------------------------------------------ text

TEST_F(PreviewExport, TextFileByteForByte) {
    // With column 3 hidden, the expected file is traced as: title, 81 "=" signs, page texts 1 to 5
    // (text 4 blank), the separator again, then captions and rows without the row-number column.
    // Each line is GBK-encoded and ends in CR LF.
    g->SetColHidden(3, true);  // 索书号 hidden: absent from the file
    SaveAs(File("list.txt"));
    Menu("menuExp01");
    const QByteArray crlf("\r\n");
    const QString sep(81, QLatin1Char('='));
    const QStringList lines = {QStringLiteral("委托申请清单"), sep, QStringLiteral("申请起始日期：2026-01-01"),
                               QStringLiteral("申请截止日期：2026-01-31"), QStringLiteral("委托馆藏组：总馆"), QString(),
                               QStringLiteral("总计：3册"), sep, QStringLiteral("题 名|册/数|读者"),
                               QStringLiteral("红楼梦|10|王伟"), QStringLiteral("<script>x</script>&|9|O'Neil \"Jr\""),
                               QStringLiteral("水浒传\U0001F600|100|")};
    QByteArray expected;
    for (const QString& l : lines) expected += GbkFromString(l) + crlf;
    const QByteArray got = ReadFile(File("list.txt"));
    EXPECT_EQ(got, expected);
    // No UTF-8 byte-order mark is written.
    EXPECT_FALSE(got.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(got.contains(GbkFromString(QStringLiteral("水浒传")) + "?")) << "a character GBK lacks is written as ?";
    EXPECT_FALSE(got.contains(GbkFromString(QStringLiteral("制表日期")))) << "page text 6 is not written";
    EXPECT_EQ(boxes.lastText(), QStringLiteral("文件导出完毕！"));

    // A "|" in a cell goes as it is.
    g->SetColHidden(3, false);
    // With the column shown again, a name typed without an extension is written under that bare
    // name.
    SaveAs(File("pipe"));
    Menu("menuExp01");
    EXPECT_TRUE(QFile::exists(File("pipe"))) << "no extension at the first text export";
    EXPECT_TRUE(ReadFile(File("pipe")).contains(GbkFromString(QStringLiteral("|9|A|B|O'Neil"))));
}

TEST_F(PreviewExport, TextFileWithoutRowsOrWithAllColumnsHidden) {
    for (int c = 1; c < g->Cols(); ++c) g->SetColHidden(c, true);
    SaveAs(File("hidden.txt"));
    Menu("menuExp01");
    // Split at LF, the 12 CR LF lines give 13 pieces: 0 title, 1 separator, 2 to 6 texts 1 to 5, 7
    // separator, 8 captions, 9 to 11 rows. With every column hidden, pieces 8 to 11 hold only the
    // CR.
    const QList<QByteArray> lines = ReadFile(File("hidden.txt")).split('\n');
    ASSERT_EQ(lines.size(), 13);  // 12 lines and the end after the last CR LF
    for (int i = 8; i <= 11; ++i) EXPECT_EQ(lines[i], QByteArray("\r")) << i;

    // No rows: the file ends with the caption line.
    w->close();
    // An empty row list leaves only the caption line after the second separator.
    FillPrintTable({QStringLiteral("书名")}, {});
    Load();
    SaveAs(File("empty.txt"));
    Menu("menuExp01");
    EXPECT_TRUE(ReadFile(File("empty.txt")).endsWith(GbkFromString(QStringLiteral("=\r\n书名\r\n"))));
}

TEST_F(PreviewExport, ExistingTextFileAnsweredCancelStaysAndExtensionsFollowEarlierExports) {
    QFile keep(File("keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("old");
    keep.close();
    // The responder's answer decides the next box. keep.txt already exists, so the export asks
    // first: Cancel keeps "old", OK then writes the list over it.
    boxes.answer(kMsgCancel);
    SaveAs(File("keep.txt"));
    Menu("menuExp01");
    EXPECT_EQ(boxes.lastText(), QStringLiteral("文件已经存在，是否覆盖？"));
    EXPECT_EQ(ReadFile(File("keep.txt")), QByteArray("old"));
    boxes.answer(kMsgOk);
    SaveAs(File("keep.txt"));
    Menu("menuExp01");
    EXPECT_TRUE(ReadFile(File("keep.txt")).startsWith(GbkFromString(QStringLiteral("委托申请清单"))));

    // Typed without an extension: HTML and XML add theirs; the text export
    // then takes what the last export left.
    SaveAs(File("page"));
    // HTML and XML add .html and .xml to a bare name. The text export after them adds .xml too,
    // the extension the last export used.
    Menu("menuExp04");
    EXPECT_TRUE(QFile::exists(File("page.html")));
    SaveAs(File("rows"));
    Menu("menuExp05");
    EXPECT_TRUE(QFile::exists(File("rows.xml")));
    SaveAs(File("again"));
    Menu("menuExp01");
    EXPECT_TRUE(QFile::exists(File("again.xml")));

    // Cancel writes nothing.
    const int before = boxes.count();
    // The save dialog is cancelled and the HTML export raises no box, so the count stays.
    CancelSave();
    Menu("menuExp04");
    EXPECT_EQ(boxes.count(), before);
}

TEST_F(PreviewExport, UnwritableFileSaysWhyAndKeepsNothingHalfWritten) {
    // The path's folder does not exist. The box starts with the failure text and carries a reason
    // after it, so it is longer than the prefix alone.
    w->subExpTextFile(g, File("no/such/folder/list.txt"));
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("文件导出失败："))) << boxes.lastText().toStdString();
    EXPECT_GT(boxes.lastText().size(), QStringLiteral("文件导出失败：").size());
}

// ------------------------------------------------------------------ HTML

TEST_F(PreviewExport, HtmlMatchesItsPiecesWithEveryTextEscaped) {
    // The title is given markup so its escaping can be checked.
    w->SetInfoText(0, QStringLiteral("清单<b>&"));
    SaveAs(File("list.html"));
    Menu("menuExp04");
    const QByteArray got = ReadFile(File("list.html"));
    ASSERT_TRUE(got.endsWith("\r\n"));
    // The page is one line ending in CR LF, so exactly one is counted.
    EXPECT_EQ(got.count("\r\n"), 1) << "one single line";
    // The text is read back as GBK after the final CR LF is cut off.
    const QString html = GbkToString(got.chopped(2));
    QString expected = QStringLiteral(
        "<html><head> <meta http-equiv=Content-Type content='text/html; charset=gb2312'> <link href='style.css' "
        "rel='stylesheet' type='text/css'><STYLE>");
    EXPECT_TRUE(html.startsWith(expected));
    // Page texts 1 to 5 are joined by single blanks, so the empty text 4 leaves two blanks before
    // the total, and text 6 is absent. The emoji is written as &#128512;, the decimal form of
    // U+1F600, and the quotes as &#39; and &quot;.
    const QString body = QStringLiteral(
        " </STYLE><title></title></head><body><div align='center'><p><width='20' height='23'> <strong><font size='5'>"
        "清单&lt;b&gt;&amp;</font></strong></p></div><div align='center'><p><width='20' height='23'> <font size='3.5'>"
        "申请起始日期：2026-01-01 申请截止日期：2026-01-31 委托馆藏组：总馆  总计：3册</font></p></div>"
        "<table width='100%' border='1' cellpadding='0' cellspacing='2'>"
        " <tr> <td class='c2'>题 名</td><td class='c2'>册/数</td><td class='c2'>索书号</td><td class='c2'>读者</td></tr>"
        " <tr> <td class='c2'>红楼梦</td><td class='c2'>10</td><td class='c2'>I242/1</td><td class='c2'>王伟</td></tr>"
        " <tr> <td class='c2'>&lt;script&gt;x&lt;/script&gt;&amp;</td><td class='c2'>9</td><td class='c2'>A|B</td>"
        "<td class='c2'>O&#39;Neil &quot;Jr&quot;</td></tr>"
        " <tr> <td class='c2'>水浒传&#128512;</td><td class='c2'>100</td><td class='c2'>I242/3</td><td class='c2'></td></tr>"
        "</table><br></body></html>");
    EXPECT_TRUE(html.endsWith(body)) << html.toStdString();
    // The style block holds a c3 rule, though every cell uses c2.
    EXPECT_TRUE(html.contains(QStringLiteral(" .c3 {background: #e8f0ff;}")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
}

// ------------------------------------------------------------------- XML

TEST_F(PreviewExport, XmlReadsBackWithEveryCaption) {
    // With column 2 hidden, only the three shown columns appear, and each cell element names its
    // caption in an attribute.
    g->SetColHidden(2, true);
    SaveAs(File("list.xml"));
    Menu("menuExp05");
    const QByteArray bytes = ReadFile(File("list.xml"));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QXmlStreamReader x(bytes);
    int rows = 0;
    QStringList root;
    QList<QStringList> captions;
    QStringList firstRow;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        // The first start element read is the root.
        if (root.isEmpty()) root << x.name().toString();
        // Each bb element is one data line, three in all; the captions are collected per line and
        // must match on every line.
        if (x.name() == QLatin1String("bb")) {
            ++rows;
            captions << QStringList();
        } else if (x.name() == QLatin1String("cell")) {
            captions.last() << x.attributes().value(QLatin1String("caption")).toString();
            const QString text = x.readElementText();
            // rows counts the bb elements seen so far, so rows == 2 collects the second data line.
            // That is the line with markup, a pipe and quotes, which must come back unescaped.
            if (rows == 2) firstRow << text;
        }
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    EXPECT_EQ(root, QStringList{"aa"});
    EXPECT_EQ(rows, 3);
    for (const QStringList& c : captions) EXPECT_EQ(c, (QStringList{"题 名", "索书号", "读者"}));
    EXPECT_EQ(firstRow, (QStringList{"<script>x</script>&", "A|B", "O'Neil \"Jr\""}));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("文件导出完毕！"));
}

// ----------------------------------------------------------------- Excel

TEST_F(PreviewExport, WorkbookHoldsTitleInformationCaptionsAndRowsAsText) {
    // With column 3 hidden, the checks trace this layout. Row 1 holds the title from B with a
    // blank after it. Row 2 holds page texts 1 to 6, each followed by one blank. Row 3 holds the
    // captions, with the serial caption over the number column. Rows 4 on hold the data.
    g->SetColHidden(3, true);
    SaveAs(File("list"));
    Menu("menuExp03");
    EXPECT_EQ(boxes.lastText(), QStringLiteral("导出到Excel完成！"));
    const QMap<QString, QString> cells = ReadXlsx(File("list.xlsx"));
    ASSERT_FALSE(cells.isEmpty());
    EXPECT_FALSE(cells.contains("A1"));
    EXPECT_EQ(cells.value("B1"), QStringLiteral("委托申请清单 ")) << "a blank after it: the number column shows";
    EXPECT_EQ(cells.value("C1"), QStringLiteral(" "));
    EXPECT_FALSE(cells.contains("E1")) << "under a column whose left neighbour is hidden";
    // Unlike the text and HTML files, the workbook's information row includes page text 6.
    EXPECT_EQ(cells.value("B2"),
              QStringLiteral("申请起始日期：2026-01-01 申请截止日期：2026-01-31 委托馆藏组：总馆  总计：3册 制表日期：2026-02-01  经手人：W01 "));
    EXPECT_EQ(cells.value("A3"), QStringLiteral("序号"));
    EXPECT_EQ(cells.value("B3"), QStringLiteral("题 名"));
    EXPECT_FALSE(cells.contains("D3")) << "a hidden column's caption is empty";
    EXPECT_EQ(cells.value("E3"), QStringLiteral("读者"));
    EXPECT_EQ(cells.value("A4"), QStringLiteral("1"));
    EXPECT_EQ(cells.value("C4"), QStringLiteral("10"));
    EXPECT_EQ(cells.value("B5"), QStringLiteral("<script>x</script>&"));
    EXPECT_EQ(cells.value("C6"), QStringLiteral("100"));
    // The preview is as it was: numbers still sort by value.
    EXPECT_EQ(g->Rows(), 5);
    g->Sort(2, true);
    EXPECT_EQ(g->TextMatrix(2, 2), QStringLiteral("9"));
    EXPECT_EQ(g->TextMatrix(4, 2), QStringLiteral("100"));

    // With the number column hidden, no blank after the title.
    g->SetColHidden(0, true);
    // With column 0 hidden as well, the title has no trailing blank.
    SaveAs(File("bare.xlsx"));
    Menu("menuExp03");
    EXPECT_EQ(ReadXlsx(File("bare.xlsx")).value("B1"), QStringLiteral("委托申请清单"));
}

TEST_F(PreviewExport, UnwritableWorkbookSaysWhyAndAnExistingOneStays) {
    // The arguments are the grid, the path, an empty string and the title. A missing folder gives
    // an error-kind box whose text goes past the fixed prefix.
    w->subExpToExcelFile(g, File("missing/list.xlsx"), QString(), QStringLiteral("清单"));
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("导出到Excel错误！"))) << boxes.lastText().toStdString();
    EXPECT_GT(boxes.lastText().size(), QStringLiteral("导出到Excel错误！").size());
    EXPECT_EQ(boxes.boxes().last().kind, MsgKind::Error);
    // A folder where the file should go: the export fails, nothing is lost.
    QDir(dir.path()).mkdir(QStringLiteral("taken.xlsx"));
    // A folder in the file's place makes the write fail. The folder stays, and neither attempt
    // leaves any file in the test folder, hidden ones included.
    w->subExpToExcelFile(g, File("taken.xlsx"), QString(), QStringLiteral("清单"));
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("导出到Excel错误！")));
    EXPECT_TRUE(QFileInfo(File("taken.xlsx")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no temporary file left";
}

// The workbook's file mode follows the umask as the text export's does (a
// new file), and a workbook written over an older one keeps its mode.
TEST_F(PreviewExport, WorkbookModeIsTheOtherExportsMode) {
    struct Case {
        mode_t umask;
        QFileDevice::Permissions expected;
    };
    using P = QFileDevice;
    // Each expected mode is 0666 masked by the umask: 022 gives 0644, 027 gives 0640 and 002 gives
    // 0664.
    const Case cases[] = {
        {022, P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther},
        {027, P::ReadOwner | P::WriteOwner | P::ReadGroup},
        {002, P::ReadOwner | P::WriteOwner | P::ReadGroup | P::WriteGroup | P::ReadOther},
    };
    // umask returns the old mask while setting 022, so it can be restored at the end.
    const mode_t saved = ::umask(022);
    for (const Case& c : cases) {
        ::umask(c.umask);
        // arg(c.umask, 0, 8) writes the mask in octal, so 022 names mode22.xlsx, reused below.
        const QString xlsx = File(QStringLiteral("mode%1.xlsx").arg(c.umask, 0, 8));
        const QString txt = File(QStringLiteral("mode%1.txt").arg(c.umask, 0, 8));
        w->subExpToExcelFile(g, xlsx, QString(), QStringLiteral("清单"));
        w->subExpTextFile(g, txt);
        // QFileInfo also reports the bits for the current user. Masking those out leaves the
        // owner, group and other bits the cases list.
        const auto owner = [](const QString& f) {
            return QFileInfo(f).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        EXPECT_EQ(owner(xlsx), c.expected) << std::oct << c.umask;
        EXPECT_EQ(owner(xlsx), owner(txt)) << std::oct << c.umask;
    }
    // Written over: the old file's mode stays.
    const QString kept = File(QStringLiteral("mode22.xlsx"));
    // By now the umask is 002, which would give a new file group and other read. An overwrite that
    // keeps the owner-only mode shows neither.
    QFile::setPermissions(kept, P::ReadOwner | P::WriteOwner);
    w->subExpToExcelFile(g, kept, QString(), QStringLiteral("清单"));
    EXPECT_EQ(QFileInfo(kept).permissions() & (P::ReadGroup | P::ReadOther), P::Permissions());
    EXPECT_FALSE(ReadXlsx(kept).isEmpty());
    ::umask(saved);
}

// ---------------------------------------------------------------- Access

TEST_F(PreviewExport, NewTableNamedAndFieldsNamedFromCaptions) {
    // Every data cell of grid row 3 is emptied, and that line does not reach the table. The single
    // empty cell in row 4 does reach it, as NULL.
    g->SetTextMatrix(3, 2, QString());
    g->SetTextMatrix(3, 1, QString());
    g->SetTextMatrix(3, 3, QString());
    g->SetTextMatrix(3, 4, QString());  // line 2: every data cell empty
    // Column 0 is hidden, so the fields are the four captions.
    g->SetColHidden(0, true);
    SaveAs(File("list"));
    // On a new file the dialog offers only a new table, and OK is enabled once a name is typed. "
    // t1 " is stored as T1, both in g_strExpTable and in the file.
    OnNextModal<frmExp2Table>([](frmExp2Table* d) {
        EXPECT_TRUE(d->optTable[0]->isChecked());
        EXPECT_FALSE(d->optTable[1]->isEnabled());
        EXPECT_FALSE(d->cmdOK->isEnabled());
        d->txtTable->setText(QStringLiteral(" t1 "));
        EXPECT_TRUE(d->cmdOK->isEnabled());
        d->cmdOK->click();
    });
    Menu("menuExp02");
    EXPECT_EQ(boxes.lastText(), QStringLiteral("数据导出完毕!"));
    EXPECT_EQ(g_strExpTable, QStringLiteral("T1"));
    const QString db = File("list.db");
    EXPECT_EQ(Query(db, "select name from sqlite_master where type='table'"), QStringList{"T1"});
    // The blank is dropped from the first caption and the slash becomes an underscore in the
    // second.
    EXPECT_EQ(Query(db, "select name from pragma_table_info('T1')"), (QStringList{"题名", "册_数", "索书号", "读者"}));
    EXPECT_EQ(Query(db, "select * from T1 order by rowid"),
              (QStringList{"红楼梦|10|I242/1|王伟", "水浒传\U0001F600|100|I242/3|<null>"}));

    // Into the existing table of the same file: a quote in a cell is kept.
    g->SetTextMatrix(3, 4, QStringLiteral("O'Neil"));
    // Choosing the same file again opens the dialog on the existing-table option with T1 listed,
    // and clicking it fills the name. Rows are appended: 2 from before and 3 now, the formerly
    // empty line counting because it now has a value.
    SaveAs(db);
    OnNextModal<frmExp2Table>([](frmExp2Table* d) {
        EXPECT_TRUE(d->optTable[1]->isChecked());
        ASSERT_EQ(d->lstTable->count(), 1);
        d->lstTable->setCurrentRow(0);
        emit d->lstTable->itemClicked(d->lstTable->item(0));
        EXPECT_EQ(d->txtTable->text(), QStringLiteral("T1"));
        d->cmdOK->click();
    });
    Menu("menuExp02");
    EXPECT_EQ(Query(db, "select 读者 from T1 where 读者 like 'O%'"), QStringList{"O'Neil"});
    EXPECT_EQ(Query(db, "select count(*) from T1"), QStringList{"5"});
}

TEST_F(PreviewExport, FailuresLeaveNoRowsAndSayWhy) {
    const QString db = File("f.db");
    // Two captions that come to one field name.
    g->SetTextMatrix(0, 3, QStringLiteral("题名"));
    SaveAs(db);
    OnNextModal<frmExp2Table>([](frmExp2Table* d) {
        d->txtTable->setText(QStringLiteral("t2"));
        d->cmdOK->click();
    });
    Menu("menuExp02");
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("数据导出失败："))) << boxes.lastText().toStdString();
    EXPECT_TRUE(Query(db, "select name from sqlite_master").isEmpty()) << "no table made";

    // An existing table without a field of that name: the database's text,
    // and none of the rows.
    g->SetTextMatrix(0, 3, QStringLiteral("索书号"));
    // OLD is made directly with sqlite3 and lacks fields the list needs. Exporting into it fails
    // with the database's own message and inserts no row, so the count stays 0.
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(db).constData(), &h);
    sqlite3_exec(h, "create table OLD (序号 text, 题名 text)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    SaveAs(db);
    OnNextModal<frmExp2Table>([](frmExp2Table* d) {
        d->lstTable->setCurrentRow(0);
        emit d->lstTable->itemClicked(d->lstTable->item(0));
        d->cmdOK->click();
    });
    Menu("menuExp02");
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("has no column named"))) << boxes.lastText().toStdString();
    EXPECT_EQ(Query(db, "select count(*) from OLD"), QStringList{"0"});
}

TEST_F(PreviewExport, CancelAfterANewFileLeavesAnEmptyDatabase) {
    // A bare name gets .db. Cancelling the table dialog still leaves that file, with no table, and
    // g_strExpFile holds its path.
    SaveAs(File("c"));
    OnNextModal<frmExp2Table>([](frmExp2Table* d) { d->cmdCancel->click(); });
    Menu("menuExp02");
    ASSERT_TRUE(QFile::exists(File("c.db")));
    EXPECT_TRUE(Query(File("c.db"), "select name from sqlite_master").isEmpty());
    EXPECT_EQ(g_strExpFile, File("c.db"));
}

TEST_F(PreviewExport, FiftyOneVisibleColumnsExportFiftyTwoStopBeforeAnyFile) {
    w->close();
    // FillSized(50, 2) plus the number column gives 51 columns, all becoming fields of W. With 51
    // filled columns, 52 in all, the export stops with the run-error text before any file dialog,
    // so no SaveAs is set and the folder holds only wide51.db.
    FillSized(50, 2);  // with the number column: 51
    Load();
    SaveAs(File("wide51"));
    OnNextModal<frmExp2Table>([](frmExp2Table* d) {
        d->txtTable->setText(QStringLiteral("w"));
        d->cmdOK->click();
    });
    Menu("menuExp02");
    EXPECT_EQ(Query(File("wide51.db"), "select count(*) from pragma_table_info('W')"), QStringList{"51"});
    w->close();
    FillSized(51, 2);
    Load();
    Menu("menuExp02");  // no dialog comes
    EXPECT_EQ(boxes.lastText(), QStringLiteral("程序运行出错！"));
    EXPECT_FALSE(w->dlgFile && w->dlgFile->isVisible());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// The umask is read, never set: from the process's status where it says
// it, else from a file made for the purpose (and removed), else 022. (A
// made file shows only the read and write bits, all an export needs.)
TEST(ReadUmask, ReadsTheMaskWithoutSettingIt) {
    QTemporaryDir dir;
    const QString noLine = dir.filePath(QStringLiteral("status"));
    QFile f(noLine);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The status file is written without a mask line, so the reader must fall back.
    f.write("Name:\tquorin\nState:\tR (running)\n");
    f.close();
    // The mask is set to 026 for every case. The last case, with neither a status file nor a
    // folder to probe, must answer 022 anyway.
    const mode_t saved = ::umask(026);
    const struct {
        const char* label;
        QString status;
        QString folder;
        unsigned expected;
    } cases[] = {
        {"the process's status", QStringLiteral("/proc/self/status"), dir.path(), 026},
        {"a status without the line", noLine, dir.path(), 026},
        {"no status at all", dir.filePath(QStringLiteral("missing")), dir.path(), 026},
        {"nothing to read it from", dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("none/here")), 022},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadUmask(c.folder, c.status), c.expected) << c.label;
        // umask(026) returns the mask in force, which must still be 026 after each call. The same
        // call sets it back to 026 for the next case.
        const mode_t now = ::umask(026);
        EXPECT_EQ(now, mode_t(026)) << c.label << ": the mask is as it was";
        // Only the status file may remain, so any probe file must be removed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"status"}) << c.label;
    }
    ::umask(saved);
}
