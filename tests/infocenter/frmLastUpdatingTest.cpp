// The update-notes window: the reading of the note folder and the grid the
// worker folds, zooms, sorts and opens notes from.
#include "testsupport.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "PlatformGrid.h"
#include "frmLastUpdating.h"

namespace {

// Module signature a note file must carry in its signature property for its items to be read; the
// tests pass it both to LoadUpdatings and to m_Signature.
const char* const kTag = "zv.quorin.vek";

// A note file: the properties (signature, issue time) and the items as XML.
QByteArray noteFile(const QString& tag, const QString& issue, const QString& items, const char* root = "updates") {
    // A null tag or issue leaves that property element out entirely, while an empty string keeps
    // the element with an empty value; the reading table depends on this difference to tell "no
    // issue time" from "an empty issue time".
    QString props;
    if (!tag.isNull()) props += QStringLiteral("<property name=\"数字签名\" value=\"%1\"/>").arg(tag);
    if (!issue.isNull()) props += QStringLiteral("<property name=\"发布时间\" value=\"%1\"/>").arg(issue);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1><properties>%2</properties>%3</%1>")
        .arg(QString::fromLatin1(root), props, items)
        .toUtf8();
}

// The defaults fill every attribute, so the second item of the first test reads back as
// "修正排序|修正|2008-03-20|1|说明"; the date and level are ASCII, so they are read as Latin-1.
QString item(const char* subject, const char* catalog = "功能", const char* date = "2008-03-20", const char* level = "1",
             const char* descript = "说明") {
    return QStringLiteral("<item subject=\"%1\" catalog=\"%2\" date=\"%3\" level=\"%4\" descript=\"%5\"/>")
        .arg(QString::fromUtf8(subject), QString::fromUtf8(catalog), QString::fromLatin1(date), QString::fromLatin1(level),
             QString::fromUtf8(descript));
}

// Opens the file: URLs the window hands to the system, recording them.
class RecordingOpener : public QObject {
    Q_OBJECT
public:
    // Registering as the handler for the file scheme sends the window's QDesktopServices::openUrl
    // calls for file URLs to open() rather than to the system; the destructor removes the handler
    // again, so later tests never reach a destroyed object.
    RecordingOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~RecordingOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

}  // namespace

class UpdateNotes : public ::testing::Test {
protected:
    // The temporary folder is a member, so each test gets a fresh empty folder, and
    // ResetSharedState runs first.
    void SetUp() override { ResetSharedState(); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        // An ASSERT inside a void helper returns only from write(), so the test goes on without
        // the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The items read from the folder: "subject|catalog|date|level|descript|issue|file name".
    QStringList read(QString path = QString(), bool* result = nullptr) {
        // A fresh window for each call, so nothing read earlier carries over; a null path means
        // the fixture's folder.
        frmLastUpdating w;
        if (path.isNull()) path = dir.path();
        const bool ok = w.LoadUpdatings(path, QString::fromLatin1(kTag));
        if (result) *result = ok;
        QStringList out;
        // The fixture reads the window's loaded list directly, and the path is cut to its file
        // name so the expectations do not depend on where the temporary folder lies.
        for (const UpdatingItem& u : w.m_udtUpdatings)
            out << QStringList{u.Subject, u.Catalog, u.Date, u.Level, u.Descript, u.IssueTime,
                               QFileInfo(u.FilePath).fileName()}
                       .join(QLatin1Char('|'));
        return out;
    }
    QTemporaryDir dir;
};

// Only a.xml yields items: b.txt is not an .xml file and c.xml carries another signature. Items
// keep their order in the file, and the file's issue time is copied onto each of them.
TEST_F(UpdateNotes, OnlyTheModulesXmlFilesWithAnIssueTimeGiveItems) {
    write("a.xml", noteFile(kTag, "2008-03-20", item("新增报表", "功能", "2008-03-18", "2", "可打印") + item("修正排序", "修正")));
    write("b.txt", "这不是XML文件");
    write("c.xml", noteFile("zv.other.vek", "2008-03-21", item("别的模块")));
    bool ok = false;
    EXPECT_EQ(read(QString(), &ok), (QStringList{"新增报表|功能|2008-03-18|2|可打印|2008-03-20|a.xml",
                                                 "修正排序|修正|2008-03-20|1|说明|2008-03-20|a.xml"}));
    EXPECT_TRUE(ok);
}

// The rules the reader is expected to keep: element and attribute names match in any letter case
// and with namespace prefixes dropped, but the property name values and the tag must match
// exactly. Only the first properties element counts, and the first signature property decides.
// Only direct children of the root are items, wherever they stand relative to the properties.
TEST_F(UpdateNotes, TheReadingRulesTable) {
    struct Case {
        const char* what;
        QByteArray file;
        QStringList items;  // subjects read
    } cases[] = {
        {"names in other letter cases",
         QByteArray("<Notes><Properties><PROPERTY Name=\"数字签名\" Value=\"zv.quorin.vek\"/>"
                    "<property NAME=\"发布时间\" VALUE=\"2008-03-20\"/></Properties><Item Subject=\"大写\"/></Notes>"),
         {"大写"}},
        {"a signature name with a trailing blank",
         QByteArray("<n><properties><property name=\"数字签名 \" value=\"zv.quorin.vek\"/>"
                    "<property name=\"发布时间\" value=\"2008\"/></properties><item subject=\"x\"/></n>"),
         {}},
        {"the tag in capitals", noteFile("ZV.QUORIN.VEK", "2008", item("x")), {}},
        {"no issue time", noteFile(kTag, QString(), item("x")), {}},
        {"an empty issue time", noteFile(kTag, "", item("x")), {}},
        {"items before the properties read, nested ones not",
         QByteArray("<n><item subject=\"前\"/><group><item subject=\"嵌套\"/></group><properties>"
                    "<property name=\"数字签名\" value=\"zv.quorin.vek\"/><property name=\"发布时间\" value=\"t\"/>"
                    "</properties><item subject=\"后\"/></n>"),
         {"前", "后"}},
        {"a second properties element is ignored",
         QByteArray("<n><properties><property name=\"发布时间\" value=\"t\"/></properties><properties>"
                    "<property name=\"数字签名\" value=\"zv.quorin.vek\"/></properties><item subject=\"x\"/></n>"),
         {}},
        {"another tag before the module's stops the scan",
         QByteArray("<n><properties><property name=\"数字签名\" value=\"zv.other.vek\"/>"
                    "<property name=\"数字签名\" value=\"zv.quorin.vek\"/><property name=\"发布时间\" value=\"t\"/>"
                    "</properties><item subject=\"x\"/></n>"),
         {}},
        {"namespace prefixes", QByteArray("<u:n xmlns:u=\"urn:x\"><u:properties><u:property u:name=\"数字签名\" "
                                          "u:value=\"zv.quorin.vek\"/><u:property name=\"发布时间\" value=\"t\"/>"
                                          "</u:properties><u:item u:subject=\"前缀\"/></u:n>"),
         {"前缀"}},
    };
    for (const Case& c : cases) {
        // removeRecursively deletes the folder itself, so it is made again, leaving n.xml as the
        // only file for each case.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        write("n.xml", c.file);
        QStringList subjects;
        // Only the subject, field 0 of each line, is compared.
        for (const QString& line : read()) subjects << line.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(subjects, c.items) << c.what;
    }
    // An item with only a subject: the other fields empty.
    write("n.xml", noteFile(kTag, "t", "<item subject=\"仅主题\"/>"));
    // A missing attribute reads back as an empty string; "t" is the issue time taken from the
    // properties.
    EXPECT_EQ(read(), QStringList{"仅主题|||||t|n.xml"});
}

// LoadUpdatings takes the path by reference and hands it back without its trailing separator. It
// does not descend into subfolders, and it keeps the signature in m_Signature. A missing folder
// returns false with no items.
TEST_F(UpdateNotes, FolderPathsAndAMissingFolder) {
    write("a.xml", noteFile(kTag, "t", item("一")));
    QDir().mkpath(dir.filePath("sub"));
    QFile sub(dir.filePath("sub/s.xml"));
    ASSERT_TRUE(sub.open(QIODevice::WriteOnly));
    sub.write(noteFile(kTag, "t", item("子目录")));
    sub.close();
    // A trailing '/' is added so the normalisation of the path can be seen.
    QString path = dir.path() + QLatin1Char('/');
    frmLastUpdating w;
    EXPECT_TRUE(w.LoadUpdatings(path, QString::fromLatin1(kTag)));
    EXPECT_EQ(path, dir.path()) << "comes back without its trailing separator";
    EXPECT_EQ(w.m_udtUpdatings.size(), 1) << "files of the folder only";
    EXPECT_EQ(w.m_Signature, QString::fromLatin1(kTag));
    bool ok = true;
    EXPECT_TRUE(read(dir.filePath("gone"), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

// The window as the about box shows it, over a folder of notes.
class UpdateNotesWindow : public UpdateNotes {
protected:
    // Load path and signature are set before show(), which is what fills the grid in these tests.
    // 1.xml and 3.xml share an issue time with 2.xml between them in name order, so grouping has
    // to merge files that are not adjacent.
    void SetUp() override {
        UpdateNotes::SetUp();
        // Two files of one issue time, not side by side in name order.
        write("1.xml", noteFile(kTag, "2024-10-01", item("甲一", "A") + item("甲二", "B") + item("甲三", "A")));
        write("2.xml", noteFile(kTag, "2024-06-15", item("乙一", "B")));
        write("3.xml", noteFile(kTag, "2024-10-01", item("丙一", "C", "2024-09-30", "3", "第二行")));
        w = std::make_unique<frmLastUpdating>();
        w->m_LoadPath = dir.path();
        w->m_Signature = QString::fromLatin1(kTag);
        w->show();
    }
    // Column 1 of each shown row; group rows as "[key]".
    QStringList shown() {
        QStringList out;
        // Row 0 is the header; folded (hidden) rows are skipped, and an item's text is cut at its
        // first CR to leave the subject.
        for (int r = 1; r < g()->Rows(); ++r) {
            if (g()->RowHidden(r)) continue;
            const QString t = g()->TextMatrix(r, 1);
            out << (w->IsGroupRow(r) ? QLatin1Char('[') + t + QLatin1Char(']') : t.section(QLatin1Char('\r'), 0, 0));
        }
        return out;
    }
    PlatformGrid* g() { return w->vsUpdating; }
    std::unique_ptr<frmLastUpdating> w;
};

// The 2024-10-01 group comes first because 1.xml is loaded first. Inside a group the order is
// reversed: 丙一 from the last file, then 甲三, 甲二 and 甲一. The layout has six columns: the picture
// column 0, texts in columns 1 to 4, and the file path in hidden column 5.
TEST_F(UpdateNotesWindow, GroupsByIssueTimeInOrderOfFirstAppearance) {
    EXPECT_EQ(w->windowTitle(), "Solvane - 最新更新");
    EXPECT_EQ(w->DisplayMode(), frmLastUpdating::MODE_ISSUE);
    EXPECT_EQ(g()->Cols(), 6);
    EXPECT_EQ(g()->RowTexts(0).mid(1, 4), (QStringList{"内容", "分类", "时间", "级别"}));
    EXPECT_TRUE(g()->ColHidden(5));
    EXPECT_FALSE(g()->CellPicture(0, 0).isNull());
    // Within a group the item loaded last stands first.
    EXPECT_EQ(shown(), (QStringList{"[2024-10-01]", "丙一", "甲三", "甲二", "甲一", "[2024-06-15]", "乙一"}));
    // The group row: its key in columns 1 to 4, merged, with the fold picture.
    EXPECT_EQ(g()->RowTexts(1).mid(1, 5), (QStringList{"2024-10-01", "2024-10-01", "2024-10-01", "2024-10-01", ""}));
    EXPECT_TRUE(g()->MergeRow(1));
    EXPECT_TRUE(g()->CellFontBold(1, 1));
    EXPECT_EQ(g()->CellForeColor(1, 1), QColor(55, 104, 185));
    EXPECT_TRUE(w->IsGroupExpanded(1));
    // An item row: subject, CR LF, two blanks and the description.
    EXPECT_EQ(g()->RowTexts(2), (QStringList{"", "丙一\r\n  第二行", "C", "2024-09-30", "3", dir.filePath("3.xml")}));
    EXPECT_FALSE(w->IsGroupRow(2));
    // A row out of range answers false rather than failing.
    EXPECT_FALSE(w->IsGroupRow(99));
    EXPECT_FALSE(w->IsGroupExpanded(99));
}

TEST_F(UpdateNotesWindow, GroupsByCatalogAndThePlainList) {
    w->mnuDisplayByCatalog->trigger();
    EXPECT_EQ(w->DisplayMode(), frmLastUpdating::MODE_CATALOG);
    EXPECT_TRUE(w->mnuDisplayByCatalog->isChecked());
    EXPECT_FALSE(w->mnuDisplayByIssueID->isChecked());
    // Catalogs appear in the order first seen (A from 甲一, B from 甲二, then C); within B, 乙一 is
    // loaded after 甲二, so it stands first.
    EXPECT_EQ(shown(), (QStringList{"[A]", "甲三", "甲一", "[B]", "乙一", "甲二", "[C]", "丙一"}));
    // Choosing it again changes nothing.
    w->mnuDisplayByCatalog->trigger();
    EXPECT_TRUE(w->mnuDisplayByCatalog->isChecked());
    EXPECT_EQ(w->DisplayMode(), frmLastUpdating::MODE_CATALOG);

    // The plain list: seven columns, the rows in load order.
    w->mnuDisplayByGroup->trigger();
    EXPECT_EQ(w->DisplayMode(), frmLastUpdating::MODE_LIST);
    EXPECT_FALSE(w->mnuDisplayByGroup->isChecked());
    EXPECT_FALSE(w->mnuDisplayByIssueID->isEnabled());
    EXPECT_FALSE(w->mnuDisplayByCatalog->isEnabled());
    EXPECT_EQ(g()->Cols(), 7);
    EXPECT_EQ(g()->RowTexts(0).mid(1, 5), (QStringList{"发布", "内容", "分类", "时间", "级别"}));
    EXPECT_TRUE(g()->ColHidden(6));
    EXPECT_FALSE(g()->ColHidden(5));
    // Five items plus the header, in load order, so 甲一 comes first.
    ASSERT_EQ(g()->Rows(), 6);
    EXPECT_EQ(g()->RowTexts(1), (QStringList{"", "2024-10-01", "甲一\r\n  说明", "A", "2008-03-20", "1", dir.filePath("1.xml")}));
    for (int r = 1; r < g()->Rows(); ++r) EXPECT_FALSE(w->IsGroupRow(r));
    // Header clicks sort the list (not column 0); grouped displays never sort.
    w->vsUpdating_HeaderClick(3);
    EXPECT_EQ(g()->TextMatrix(1, 3), "A");
    EXPECT_EQ(g()->TextMatrix(5, 3), "C");
    w->vsUpdating_HeaderClick(3);
    EXPECT_EQ(g()->TextMatrix(1, 3), "C");
    w->vsUpdating_HeaderClick(0);
    EXPECT_TRUE(w->mnuPop->isVisible());
    w->mnuPop->hide();
    EXPECT_EQ(g()->TextMatrix(1, 3), "C");
    // Grouping again returns to the grouping checked before.
    w->mnuDisplayByGroup->trigger();
    EXPECT_EQ(w->DisplayMode(), frmLastUpdating::MODE_CATALOG);
    const QStringList before = shown();
    w->vsUpdating_HeaderClick(2);
    EXPECT_EQ(shown(), before);
    w->vsUpdating_HeaderClick(0);
    EXPECT_TRUE(w->mnuPop->isVisible());
    w->mnuPop->hide();
    w->mnuDisplayByIssueID->trigger();
    EXPECT_EQ(w->DisplayMode(), frmLastUpdating::MODE_ISSUE);
    EXPECT_FALSE(w->mnuDisplayByCatalog->isChecked());
}

TEST_F(UpdateNotesWindow, FoldingHidesExactlyAGroupsRows) {
    ASSERT_TRUE(w->IsGroupRow(1));
    ASSERT_TRUE(w->IsGroupRow(6));
    // Folding group row 1 hides rows 2 to 5, its four items; group row 6 has no group after it, so
    // its rows run to the end of the grid.
    w->ExpandGroup(1, false);
    EXPECT_EQ(shown(), (QStringList{"[2024-10-01]", "[2024-06-15]", "乙一"}));
    EXPECT_FALSE(w->IsGroupExpanded(1));
    // The last group's rows run to the end; a press on the picture toggles.
    emit g()->MouseDown(Qt::LeftButton, 6, 0);
    EXPECT_EQ(shown(), (QStringList{"[2024-10-01]", "[2024-06-15]"}));
    emit g()->MouseDown(Qt::LeftButton, 6, 2);  // not the picture: nothing
    EXPECT_EQ(shown().size(), 2);
    emit g()->MouseDoubleClick(1, 2);
    EXPECT_EQ(shown(), (QStringList{"[2024-10-01]", "丙一", "甲三", "甲二", "甲一", "[2024-06-15]"}));
    // A change of mode starts unfolded.
    w->mnuDisplayByCatalog->trigger();
    w->mnuDisplayByIssueID->trigger();
    EXPECT_EQ(shown().size(), 7);
}

// Whatever mix of keys and menu is used, the size never goes below 8 or above 15, and leaving
// grouping resets it to 9.
TEST_F(UpdateNotesWindow, ZoomStepsBetweenEightAndFifteen) {
    EXPECT_EQ(w->FontSize(), 9);
    QTest::keyClick(g(), Qt::Key_Minus);
    w->mnuFontZoomOut->trigger();
    EXPECT_EQ(w->FontSize(), 8);
    w->mnuFontZoomOut->trigger();
    EXPECT_EQ(w->FontSize(), 8);
    for (int i = 0; i < 12; ++i) QTest::keyClicks(g(), "+");
    EXPECT_EQ(w->FontSize(), 14);
    for (int i = 0; i < 2; ++i) w->mnuFontZoomIn->trigger();
    EXPECT_EQ(w->FontSize(), 15);
    w->mnuFontZoomIn->trigger();
    EXPECT_EQ(w->FontSize(), 15);
    w->mnuDisplayByGroup->trigger();
    EXPECT_EQ(w->FontSize(), 9);
}

TEST_F(UpdateNotesWindow, F5OpensTheNoteFileOfAnItemRowOnly) {
    RecordingOpener opener;
    // Row 1 is a group row, so F5 there opens nothing; clicking a group row disables the view
    // action, and clicking an item row enables it.
    g()->SetCurrentCell(1, 1);
    QTest::keyClick(g(), Qt::Key_F5);
    EXPECT_TRUE(opener.opened.isEmpty()) << "a group row";
    emit g()->CellClicked(1, 1);
    EXPECT_FALSE(w->mnnViewInExplorer->isEnabled());
    g()->SetCurrentCell(2, 1);
    emit g()->CellClicked(2, 1);
    EXPECT_TRUE(w->mnnViewInExplorer->isEnabled());
    QTest::keyClick(g(), Qt::Key_F5);
    ASSERT_EQ(opener.opened.size(), 1);
    // The opened URL is the file URL of the path in the current row's hidden column.
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(dir.filePath("3.xml")));
    // With no item row at all: nothing.
    g()->SetRows(1);
    w->mnnViewInExplorer->trigger();
    EXPECT_EQ(opener.opened.size(), 1);
}

TEST_F(UpdateNotesWindow, MenuItemsAndTheirChecksAtLoad) {
    QStringList captions;
    // Separators are recorded as "-" so the menu layout can be compared as one list.
    for (QAction* a : w->mnuPop->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"分组显示", "-", "发布时间分组", "更新分类分组", "-", "放大文本                ＋",
                                     "缩小文本                －", "-", "在浏览器中查看    F5"}));
    EXPECT_TRUE(w->mnuDisplayByGroup->isChecked());
    EXPECT_TRUE(w->mnuDisplayByIssueID->isChecked());
    EXPECT_FALSE(w->mnuDisplayByCatalog->isChecked());
}

TEST_F(UpdateNotesWindow, ColumnZeroStaysFirst) {
    QHeaderView* h = g()->horizontalHeader();
    EXPECT_TRUE(h->sectionsMovable());
    // Moving column 0 anywhere snaps it back to visual position 0; moving column 3 to the front
    // places it at position 1 instead.
    h->moveSection(0, 2);
    EXPECT_EQ(h->visualIndex(0), 0);
    h->moveSection(3, 0);
    EXPECT_EQ(h->visualIndex(0), 0);
    EXPECT_EQ(h->visualIndex(3), 1) << "another column may move";
}

// With a missing folder the grid keeps just its header row, and pressing F5 with no item row is
// expected to do nothing.
TEST(UpdateNotesEmpty, NoFolderGivesTheHeaderRowAlone) {
    frmLastUpdating w;
    w.m_LoadPath = QStringLiteral("/no/such/folder");
    w.m_Signature = QStringLiteral("zv.quorin.vek");
    w.show();
    EXPECT_EQ(w.vsUpdating->Rows(), 1);
    QTest::keyClick(w.vsUpdating, Qt::Key_F5);
}

#include "frmLastUpdatingTest.moc"
