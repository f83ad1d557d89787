// The preview's exports: text, HTML and XML files, an Excel workbook and a
// table of a database file, each from the table as the preview shows it.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextEdit>

#include "LibEnv.h"
#include "LibMsg.h"
#include "PlatformGrid.h"
#include "basExport.h"
#include "frmExp2Table.h"
#include "frmFlexPrint.h"

namespace {

// The start folder of the text, HTML, XML and database dialogs; the Excel dialog passes none.
QString docFolder() { return LIB_GetSysValue(12).toString(); }

// A failed write is said with its reason, and logged.
void reportWriteFailure(const QString& prefix, const QString& why) {
    // The same text is written to the log and shown to the user.
    LIB_WriteLogFile(QStringLiteral("frmFlexPrint"), prefix + why, 0);
    LIB_ShowMsg(prefix + why);
}

}  // namespace

// Connects the five export items by object name; an item that is not found is skipped.
void frmFlexPrint::connectExportCommands() {
    auto on = [this](const char* name, auto slot) {
        if (QAction* a = findChild<QAction*>(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, slot);
    };
    on("menuExp01", [this] { subExpText(grdOrder); });
    on("menuExp04", [this] { menuExp04_Click(); });
    on("menuExp05", [this] { menuExp05_Click(); });
    on("menuExp03", [this] { menuExp03_Click(); });
    on("menuExp02", [this] { menuExp02_Click(); });
}

// Returns the chosen path, or an empty string, which every caller here treats as a cancel.
QString frmFlexPrint::ChooseExportFile(const QString& title, const QString& filter, const QString* defaultExt,
                                       const QString* initDir) {
    return ChooseSaveFile(dlgFile, this, title, filter, defaultExt, initDir);
}

// Page texts 0 to 6, seven entries in order, given to the text and HTML writers.
QStringList frmFlexPrint::ExportPageTexts() const {
    QStringList texts;
    for (int i = 0; i <= 6; ++i) texts << InfoText(i);
    return texts;
}

void frmFlexPrint::subExpText(PlatformGrid* grid) {
    const QString dir = docFolder();
    const QString path = ChooseExportFile(QStringLiteral("保存到文本文件"), QStringLiteral("文本文件 (*.txt)"), nullptr, &dir);
    if (path.isEmpty()) return;
    // For an existing file, a reply of 2 to message WCF011 stops the export.
    if (QFileInfo::exists(path) && LIB_ShowMsg(QStringLiteral("WCF011")) == 2) return;
    subExpTextFile(grid, path);
}

// Writes without any dialog, so a known path can be exported directly; the wait cursor is restored
// before any message shows.
void frmFlexPrint::subExpTextFile(PlatformGrid* grid, const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    const bool ok = WriteTextExport(path, ExportPageTexts(), grid, &why);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        reportWriteFailure(QStringLiteral("E文件导出失败："), why);
        return;
    }
    LIB_ShowMsg(QStringLiteral("I文件导出完毕！"));
}

// Unlike the text export, an existing file is not asked about here.
void frmFlexPrint::menuExp04_Click() {
    const QString dir = docFolder();
    const QString ext = QStringLiteral("html");
    const QString path = ChooseExportFile(QStringLiteral("保存到html文件"), QStringLiteral("html文件 (*.html)"), &ext, &dir);
    if (path.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    const bool ok = WriteHtmlExport(path, ExportPageTexts(), grdOrder, &why);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        reportWriteFailure(QStringLiteral("E文件导出失败："), why);
        return;
    }
    LIB_ShowMsg(QStringLiteral("I文件导出完毕！"));
}

// Written without the page texts and without a wait cursor.
void frmFlexPrint::menuExp05_Click() {
    const QString dir = docFolder();
    const QString ext = QStringLiteral("xml");
    const QString path = ChooseExportFile(QStringLiteral("保存到xml文件"), QStringLiteral("xml文件 (*.xml)"), &ext, &dir);
    if (path.isEmpty()) return;
    QString why;
    if (!WriteXmlExport(path, grdOrder, &why)) {
        reportWriteFailure(QStringLiteral("E文件导出失败："), why);
        return;
    }
    LIB_ShowMsg(QStringLiteral("I文件导出完毕！"));
}

void frmFlexPrint::menuExp03_Click() {
    QStringList info;
    // Page text 0 becomes the title, and texts 1 to 6 joined by single spaces become the info
    // line.
    for (int i = 1; i <= 6; ++i) info << InfoText(i);
    subExpToExcel(grdOrder, info.join(QLatin1Char(' ')), InfoText(0));
}

void frmFlexPrint::subExpToExcel(PlatformGrid* grid, const QString& info, const QString& title) {
    // The table is read, never changed: a later sort still orders numbers by
    // value.
    const QString ext = QStringLiteral("xlsx");
    const QString path =
        ChooseExportFile(QStringLiteral("保存到Excel文件"), QStringLiteral("Microsoft Excel文件 (*.xlsx)"), &ext, nullptr);
    if (path.isEmpty()) return;
    subExpToExcelFile(grid, path, info, title);
}

void frmFlexPrint::subExpToExcelFile(PlatformGrid* grid, const QString& path, const QString& info, const QString& title) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    const bool ok = WriteXlsxExport(path, title, info, grid, &why);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        reportWriteFailure(QStringLiteral("导出到Excel错误！"), why);
        return;
    }
    LIB_ShowMsg(QStringLiteral("I导出到Excel完成！"));
}

void frmFlexPrint::menuExp02_Click() { subExpToAccess(grdOrder, 2); }

// Fills the global export field table from ExportColumns(grid, 0), each column with its row-0
// caption, then lets frmExp2Table write into the chosen file. firstRow is the first grid row
// exported; the menu passes 2, past the caption and identity rows.
void frmFlexPrint::subExpToAccess(PlatformGrid* grid, int firstRow) {
    const QVector<int> cols = ExportColumns(grid, 0);
    if (cols.size() > kExpFieldMax) {
        // More columns than the exported-column table holds: stopped before
        // any file is touched.
        LIB_WriteLogFile(QStringLiteral("subExpToAccess"),
                         QStringLiteral("导出的列数%1超过%2").arg(cols.size()).arg(kExpFieldMax), 0);
        LIB_ShowMsg(QStringLiteral("ECM206"));
        return;
    }
    // Each field keeps its grid column, so the table dialog can read cells from the grid through
    // g_udtExpField.
    for (int i = 0; i < cols.size(); ++i) {
        g_udtExpField[i].name = grid->TextMatrix(0, cols[i]);
        g_udtExpField[i].col = cols[i];
    }
    g_lngExpFieldCount = static_cast<int>(cols.size());
    const QString dir = docFolder();
    const QString ext = QStringLiteral("db");
    const QString path =
        ChooseExportFile(QStringLiteral("保存到Access文件"), QStringLiteral("Microsoft Acess文件 (*.db)"), &ext, &dir);
    if (path.isEmpty()) return;
    g_strExpFile = path;
    // The target file is set and the table name cleared before the table dialog opens.
    g_strExpTable.clear();
    int mode = 1;
    // A new file is created first and the dialog opened with mode 0; an existing file keeps mode
    // 1.
    if (!QFileInfo::exists(path)) {
        QString why;
        if (!CreateExportDatabase(path, &why)) {
            LIB_WriteLogFile(QStringLiteral("subExpToAccess"), why, 0);
            LIB_ShowMsg(QStringLiteral("ECM206"));
            return;
        }
        mode = 0;
    }
    frmExp2Table dlg(this);
    dlg.mode = mode;
    dlg.vsfExp = grid;
    dlg.iRowStart = firstRow;
    // A failed load shows ECM206 and the dialog is not shown.
    if (!dlg.Form_Load()) {
        LIB_ShowMsg(QStringLiteral("ECM206"));
        return;
    }
    dlg.exec();
}
