// The result-set export dialogs as components: the field list, the file
// dialogs and the table dialogs, on database files made for each test.
#include <sqlite3.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "LibMsg.h"
#include "PlatformGrid.h"
#include "PrintFixture.h"
#include "basBMFunc.h"
#include "basExport.h"
#include "frmExp2File.h"
#include "frmExpAccessTable.h"
#include "frmExportField.h"
#include "msgbox.h"

namespace {

// Arms a handler for the next modal QFileDialog, so it must be called before the call that opens
// the dialog. The handler fills the dialog's own directory and name box and accepts it, so the
// dialog under test resolves and checks the path as it would one chosen by hand.
void SaveAs(const QString& path) {
    OnNextModal<QFileDialog>([path](QFileDialog* d) {
        // Typed into the name box as a person types it.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The folder is set before the bare name, so the name is taken relative to that folder and
        // not to wherever the dialog opened.
        d->setDirectory(QFileInfo(path).absolutePath());
        name->setText(QFileInfo(path).fileName());
        static_cast<QDialog*>(d)->accept();
    });
}

}  // namespace

class ExportDialogs : public PrintFixture {
protected:
    // Each test sees the same three source columns, backed by result columns 4, 5 and 6, and two
    // display groups. The message table holds message WCF011, so a dialog that looks up that
    // overwrite question finds its text.
    void SetUp() override {
        PrintFixture::SetUp();
        const char* names[] = {"书名", "索书号", "读者"};
        // The result column is offset by 4: i = 0 gives column 4 for the first name, and i = 2
        // gives column 6 for the third.
        for (int i = 0; i < 3; ++i) g_udtExpSrcCol[i] = {QString::fromUtf8(names[i]), 4 + i};
        g_lngExpSrcCount = 3;
        g_udtIdxParaDisplay.resize(3);
        g_udtIdxParaDisplay[0][0].marc_idx_grp_name = QStringLiteral("题名");
        g_udtIdxParaDisplay[1][0].marc_idx_grp_name = QStringLiteral("责任者");
        g_varMsgTable = MakeSelectResult({"msg_id", "msg_content"}, {{"WCF011", QStringLiteral("文件已经存在，是否覆盖？")}});
    }
    // Every file a test makes lies in the per-test temporary folder, which is removed with the
    // fixture, so no test sees another's files.
    QString File(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
    // Records each message box instead of showing it; tests read its count and its last text, and
    // clear it between cases.
    MessageResponder boxes;
};

// Grid calls take the column first, then the row. Row 2 shows its source name in column 1 and has
// that same name chosen in column 2's list.
TEST_F(ExportDialogs, FieldListLoadsOneRowPerSourceColumn) {
    frmExportField f;
    f.Form_Load();
    PlatformGrid* s = f.spdExp;
    ASSERT_EQ(s->MaxRows(), 3);
    EXPECT_EQ(s->GetText(1, 2), QStringLiteral("索书号"));
    EXPECT_EQ(s->GetText(2, 2), QStringLiteral("索书号"));
    EXPECT_EQ(s->CellList(2, 2), (QStringList{"MARC信息", "书名", "索书号", "读者"}));
    EXPECT_EQ(s->CellList(2, 3), (QStringList{"自定义", "题名", "责任者"}));
    // Columns 3 to 5 of a loaded row start locked; each column is reported in its own failure
    // message.
    for (int c = 3; c <= 5; ++c) EXPECT_FALSE(f.CellInUse(c, 1)) << c;
    EXPECT_FALSE(s->BeforeEdit(1, 4)) << "a locked cell cannot be typed in";

    // Column 2 to MARC信息, column 3 to a display group: 4 and 5 stay locked.
    s->SetText(2, 1, QStringLiteral("MARC信息"));
    // The change handler is called after each SetText, as an edit in the grid would call it, so
    // the locks follow the new choice.
    f.spdExp_Change(2, 1);
    EXPECT_TRUE(f.CellInUse(3, 1));
    s->SetText(3, 1, QStringLiteral("责任者"));
    f.spdExp_Change(3, 1);
    EXPECT_FALSE(f.CellInUse(4, 1));
    EXPECT_FALSE(f.CellInUse(5, 1));
    s->SetText(3, 1, QStringLiteral("自定义"));
    f.spdExp_Change(3, 1);
    EXPECT_TRUE(f.CellInUse(4, 1));
    EXPECT_TRUE(f.CellInUse(5, 1));
}

// Row 3 is turned into a custom MARC row: its name has blanks around it, column 2 is set to MARC
// and column 3 to custom. Columns 4 and 5 then take each case's CN and US subfields.
TEST_F(ExportDialogs, FieldListOkChecksCustomSubfields) {
    frmExportField f;
    f.Form_Load();
    PlatformGrid* s = f.spdExp;
    s->SetText(1, 3, QStringLiteral(" isbn "));
    s->SetText(2, 3, QStringLiteral("MARC信息"));
    s->SetText(3, 3, QStringLiteral("自定义"));
    struct Case {
        const char* cn;
        const char* us;
        bool ok;
    } cases[] = {{"010a", "", false}, {"010", "020a", false}, {"010a", "02a", false}, {"010a", "020a", true}};
    for (const Case& c : cases) {
        // Cleared for each case, so the count and last text belong to this case alone.
        boxes.clear();
        s->SetText(4, 3, QString::fromUtf8(c.cn));
        s->SetText(5, 3, QString::fromUtf8(c.us));
        EXPECT_EQ(f.cmdOK_Click(), c.ok) << c.cn << "/" << c.us;
        EXPECT_EQ(boxes.count(), c.ok ? 0 : 1);
        if (!c.ok) {
            EXPECT_EQ(boxes.lastText(), QStringLiteral("输入的不是正确的MARC子字段"));
        }
    }
    // These checks read what the last, accepted case stored. Row 1 keeps result column 4. The
    // custom row's name is trimmed and upper-cased, and it has no result column and no MARC item.
    EXPECT_EQ(g_lngExpFieldCount, 3);
    EXPECT_EQ(g_udtExpField[0].name, QStringLiteral("书名"));
    EXPECT_EQ(g_udtExpField[0].col, 4);
    EXPECT_EQ(g_udtExpField[2].name, QStringLiteral("ISBN"));
    EXPECT_EQ(g_udtExpField[2].col, 0);
    EXPECT_EQ(g_udtExpField[2].marcItem, 0);
    EXPECT_EQ(g_udtExpField[2].cnField, QStringLiteral("010a"));
    EXPECT_EQ(g_udtExpField[2].usField, QStringLiteral("020a"));
}

TEST_F(ExportDialogs, FieldListToolbarMovesRowsAndStopsAtFiftyOne) {
    frmExportField f;
    f.Form_Load();
    PlatformGrid* s = f.spdExp;
    f.SetActiveRow(1);
    // Up on the first row and Down on the last row leave the rows as they were.
    f.tbStandard_ButtonClick(QStringLiteral("Up"));
    EXPECT_EQ(s->GetText(1, 1), QStringLiteral("书名"));
    f.SetActiveRow(3);
    f.tbStandard_ButtonClick(QStringLiteral("Down"));
    EXPECT_EQ(s->GetText(1, 3), QStringLiteral("读者"));
    // Up on row 3 swaps rows 2 and 3, and the active row moves with the row that moved.
    f.tbStandard_ButtonClick(QStringLiteral("Up"));
    EXPECT_EQ(s->GetText(1, 2), QStringLiteral("读者"));
    EXPECT_EQ(s->GetText(1, 3), QStringLiteral("索书号"));
    EXPECT_EQ(f.ActiveRow(), 2);
    // New puts a row at the active position, pushing the old row 2 down to 3. The new row starts
    // with MARC and custom chosen and its subfield cell open.
    f.tbStandard_ButtonClick(QStringLiteral("New"));
    EXPECT_EQ(s->MaxRows(), 4);
    EXPECT_EQ(s->GetText(2, 2), QStringLiteral("MARC信息"));
    EXPECT_EQ(s->GetText(3, 2), QStringLiteral("自定义"));
    EXPECT_TRUE(f.CellInUse(4, 2));
    EXPECT_EQ(s->GetText(1, 3), QStringLiteral("读者"));
    f.tbStandard_ButtonClick(QStringLiteral("Delete"));
    EXPECT_EQ(s->MaxRows(), 3);
    while (s->MaxRows() < kExpFieldMax) f.tbStandard_ButtonClick(QStringLiteral("New"));
    boxes.clear();
    f.tbStandard_ButtonClick(QStringLiteral("New"));
    EXPECT_EQ(s->MaxRows(), kExpFieldMax);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ExportDialogs, FileDialogsCreateOrTakeTheirFile) {
    // "现存Access文件" takes a path where no file is.
    {
        frmExp2File d;
        // With an existing file chosen, a path where no file is is still taken as it is, and
        // nothing is created there.
        d.optFile[1]->setChecked(true);
        SaveAs(File("none.db"));
        EXPECT_TRUE(d.cmdOK_Click());
        EXPECT_EQ(g_strExpFile, File("none.db"));
        EXPECT_FALSE(QFile::exists(File("none.db")));
    }
    // "新建Access文件" creates one; on an existing path it says why and closes.
    {
        frmExpAccessFile d;
        // A name given without an extension is stored with .db added, and that file is created.
        SaveAs(File("new"));
        EXPECT_TRUE(d.cmdOK_Click());
        EXPECT_TRUE(QFile::exists(File("new.db")));
    }
    {
        frmExp2File d;
        // Cleared first, so a path left by an earlier block cannot make the check pass.
        g_strExpFile.clear();
        SaveAs(File("new.db"));
        EXPECT_FALSE(d.cmdOK_Click());
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(g_strExpFile.isEmpty());
    }
    // A text file: an existing one is asked about.
    {
        frmExp2File d;
        d.optFile[2]->setChecked(true);
        // Cancel on the overwrite question refuses OK. The name given next gets .txt added.
        boxes.answer(kMsgCancel);
        SaveAs(File("new.db"));
        EXPECT_FALSE(d.cmdOK_Click());
        EXPECT_EQ(boxes.lastText(), QStringLiteral("文件已经存在，是否覆盖？"));
        SaveAs(File("rows"));
        EXPECT_TRUE(d.cmdOK_Click());
        EXPECT_EQ(g_strExpFile, File("rows.txt"));
    }
}

TEST_F(ExportDialogs, TableDialogsListCreateAndChoose) {
    g_strExpFile = File("t.db");
    // The new export database has no user tables at first.
    ASSERT_TRUE(CreateExportDatabase(g_strExpFile, nullptr));
    g_udtExpField[0].name = QStringLiteral("书名");
    // A field name that contains a blank.
    g_udtExpField[1].name = QStringLiteral("索书 号");
    g_lngExpFieldCount = 2;

    // A file with no user tables: nothing to choose, OK does nothing.
    {
        frmExpAccessTable d;
        d.optTable[1]->setChecked(true);
        // The option's click handler is called by hand after the option is checked, as the
        // option's click would call it.
        d.optTable_Click(1);
        EXPECT_EQ(d.cboTable->count(), 0);
        EXPECT_FALSE(d.cmdOK_Click());
    }
    {
        frmExpAccessTable d;
        // The name is trimmed and upper-cased. After this OK, the file holds one table, which the
        // blocks below list.
        d.txtTable->setText(QStringLiteral(" books "));
        EXPECT_TRUE(d.cmdOK_Click());
        EXPECT_EQ(g_strExpTable, QStringLiteral("BOOKS"));
    }
    {
        frmExpAccessTable d;
        d.optTable[1]->setChecked(true);
        d.optTable_Click(1);
        // Clicking the option twice must not list the table twice.
        d.optTable_Click(1);
        EXPECT_EQ(d.cboTable->count(), 1) << "each table once";
        EXPECT_TRUE(d.cmdOK_Click());
        EXPECT_EQ(g_strExpTable, QStringLiteral("BOOKS"));
    }
    // frmExpTable with mode 1 lists the tables; mode 0 offers only a new one.
    {
        frmExpTable d;
        d.mode = 1;
        ASSERT_TRUE(d.Form_Load());
        EXPECT_TRUE(d.optTable[1]->isChecked());
        ASSERT_EQ(d.lstTable->count(), 1);
        EXPECT_FALSE(d.cmdOK->isEnabled());
        // OK stays disabled until a table is clicked in the list.
        emit d.lstTable->itemClicked(d.lstTable->item(0));
        EXPECT_TRUE(d.cmdOK->isEnabled());
        EXPECT_TRUE(d.cmdOK_Click());
    }
    {
        frmExpTable d;
        d.mode = 0;
        ASSERT_TRUE(d.Form_Load());
        EXPECT_FALSE(d.optTable[1]->isEnabled());
        d.txtTable->setText(QStringLiteral("books"));  // exists: refused with the database's text
        boxes.clear();
        EXPECT_FALSE(d.cmdOK_Click());
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("already exists")));
    }
    // A file that cannot be read: logged, the dialog does not stay.
    {
        // The file path now points where no file exists, so Form_Load reports failure instead of
        // showing the dialog.
        g_strExpFile = File("missing.db");
        frmExpTable d;
        d.mode = 1;
        EXPECT_FALSE(d.Form_Load());
    }
}
