#pragma once
// basExport: saving the list the print preview shows into files. Every
// export reads the preview's table as it stands (hidden, renamed, inserted,
// sorted or transposed columns) and the design page texts; nothing comes
// from the database.
//
//   text  GBK, CR LF: title, 81 "=", page texts 1-5, 81 "=", captions and
//         rows joined by "|" (data columns from 1, visible ones only).
//   HTML  one GBK line; every text escaped (&, <, >, ", ' as entities) and a
//         character GBK cannot hold written as a numeric reference.
//   XML   UTF-8: root "aa", one "bb" per row, each cell a "cell" element
//         whose "caption" attribute names its column.
//   Excel an .xlsx workbook: title, information and caption rows, then the
//         rows, every cell as text (columns from 0, hidden ones empty).
//   Access a table, new or existing, of an SQLite database file.
//
// A file is written beside its target and moved over it only when complete,
// so a chosen existing file stays as it was when an export fails. A
// character GBK cannot hold becomes "?" in the text file, as the
// workstations' code page wrote it.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class PlatformGrid;
class QDialog;
class QFileDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// ---- exported-column and source-column tables (shared with the result-set
// export dialogs)
constexpr int kExpFieldMax = 51;
struct ExpField {
    QString name;
    int col = 0;
    int marcItem = 0;
    QString cnField = QStringLiteral("    ");
    QString usField = QStringLiteral("    ");
};
struct ExpSrcCol {
    QString name;
    int col = 0;
};
extern QVector<ExpField> g_udtExpField;  // kExpFieldMax entries
extern int g_lngExpFieldCount;
extern QVector<ExpSrcCol> g_udtExpSrcCol;  // kExpFieldMax entries
extern int g_lngExpSrcCount;
extern QString g_strExpFile;
extern QString g_strExpTable;
void ResetExportState();

// The grid columns an export writes: visible columns from firstCol on.
QVector<int> ExportColumns(const PlatformGrid* grid, int firstCol);
// A database field named after a caption: "/" becomes "_", blanks go.
QString ExportFieldName(const QString& caption);

// ---- writers (true, or false with the reason in *error; nothing replaced)
// pageTexts: the design page texts 0..6 of the preview.
bool WriteTextExport(const QString& path, const QStringList& pageTexts, const PlatformGrid* grid, QString* error);
QString BuildHtmlExport(const QStringList& pageTexts, const PlatformGrid* grid);
// The text with &, <, >, " and ' as entities.
QString HtmlEscape(const QString& text);
// GBK bytes of an HTML text: characters GBK lacks as "&#N;".
QByteArray HtmlToGbk(const QString& html);
bool WriteHtmlExport(const QString& path, const QStringList& pageTexts, const PlatformGrid* grid, QString* error);
bool WriteXmlExport(const QString& path, const PlatformGrid* grid, QString* error);
// title and info: the title and the information text of the workbook rows.
bool WriteXlsxExport(const QString& path, const QString& title, const QString& info, const PlatformGrid* grid,
                     QString* error);
// The rows the workbook holds, cell texts by sheet row (for the benchmark
// and the tests: the same layout the file gets).
QVector<QStringList> XlsxExportRows(const QString& title, const QString& info, const PlatformGrid* grid);

// The process's file-mode mask, read without changing it: umask(2) reads
// the mask only by setting it, and for that moment a file made by another
// thread would get the wrong mode. The mask is read from the "Umask:" line
// of statusFile (Linux's /proc/self/status); where there is none, from the
// mode a file made for the purpose in probeFolder gets with rw-rw-rw-;
// failing both, 022, the usual mask.
unsigned ReadUmask(const QString& probeFolder, const QString& statusFile = QStringLiteral("/proc/self/status"));

// The save dialog of an export (created on first use, not native, asking
// nothing about existing files): title and filter; a default extension and
// a folder only when given (null keeps what an earlier use set). "" when the
// worker cancelled.
QString ChooseSaveFile(QFileDialog*& dlg, QWidget* parent, const QString& title, const QString& filter,
                       const QString* defaultExt, const QString* initDir);

// The foot of an export dialog: cmdOK ("确定(&O)", the default button) and
// cmdCancel ("取消(&C)", which closes the dialog unanswered) on the right.
// The caller connects OK.
QHBoxLayout* BuildExportButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);

// ---- Access export: an SQLite database file.
// Creates an empty database file (false with the reason).
bool CreateExportDatabase(const QString& path, QString* error);
// The user tables of a database file, in the file's order, read under an
// exclusive lock (false with the reason when the file cannot be had so).
bool ExportDatabaseTables(const QString& path, QStringList* tables, QString* error);
// Creates a table of text fields with exactly these names (quoted, so any
// name the worker typed is a name and nothing else).
bool CreateExportTable(const QString& path, const QString& table, const QStringList& fields, QString* error);
// Writes rows firstRow.. of the grid's exported columns (g_udtExpField) into
// the table, creating it first when create is set; one transaction, values
// bound, a row whose cells are all empty skipped. On failure nothing of it
// stays and *error holds the database's text. progress (when given) is told
// each row.
bool WriteExportTable(const QString& path, const QString& table, bool create, const PlatformGrid* grid, int firstRow,
                      QString* error, const std::function<void(int)>& progress = {});
