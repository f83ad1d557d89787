#pragma once
// User print templates: the arrangement a worker made of one report in the
// print preview, kept per report name (the preview's m_strApp) and
// workstation in three files under the configuration folder CFG:
//   打印配置1/<report>      the table's formatting, no cell texts
//   打印配置2/<report>      the output settings grid, whole
//   打印配置2/<report>.txt  the settings grid's texts, one line a row, every
//                           cell followed by "|" (GBK, CR LF)
// The two grid files are JSON documents of ours, with a format name and a
// version, written in ASCII (every other character as a \u escape) so that
// they are GBK files and still lose nothing.
//
// "保存用户设定" (menuCustom1) saves; "按用户模板打印" (menuCustom2) applies
// (CustomPrint). A save writes the three files side by side first and puts
// them in place together, so a failing save leaves the earlier template
// whole and tells the worker why.
#include <QByteArray>
#include <QString>

class PlatformGrid;
class SettingsGrid;
class frmFlexPrint;

// Version of the two grid files this program writes and reads.
constexpr int kTemplateFileVersion = 1;

// False for a report name that cannot be a file name on this system: empty,
// "." or "..", or holding "/", "\" or a NUL.
bool TemplateNameUsable(const QString& app);
// CFG + "打印配置1/" + app and CFG + "打印配置2/" + app.
QString TemplateLayoutPath(const QString& app);
QString TemplateSettingsPath(const QString& app);

// The page texts' state into the settings grid (a hidden page-text column
// last, rows 0..6) and back; row 0's row data = m_iAddOrder.
void subSaveTxtStyle(frmFlexPrint* preview, SettingsGrid* grid);
void subLoadTxtStyle(frmFlexPrint* preview, SettingsGrid* grid);
// The printer settings text into cell (0, 0)'s cell data: orientation
// (1 portrait, 2 landscape); paper size id; left; right; top; bottom margin.
void subSavePrtCustom(frmFlexPrint* preview, SettingsGrid* grid);
// Throws std::runtime_error on a text of fewer than six fields or a field
// that is not a number, before anything is changed.
void subLoadPrtCustom(frmFlexPrint* preview, SettingsGrid* grid);

// The settings text file's bytes and their reading (throws
// std::runtime_error on more lines than rows or more cells than columns).
QByteArray GridTextBytes(const SettingsGrid* grid);
void LoadGridTextBytes(SettingsGrid* grid, const QByteArray& bytes);
// path + ".txt"; false when it cannot be written.
bool SaveGridText(const SettingsGrid* grid, const QString& path);
void LoadGridText(SettingsGrid* grid, const QString& path);

// The two grid files (load throws std::runtime_error on a file that is not
// ours, of another version, or damaged).
QByteArray SettingsGridBytes(const SettingsGrid* grid);
void LoadSettingsGridBytes(SettingsGrid* grid, const QByteArray& bytes);
QByteArray LayoutBytes(const PlatformGrid* grid);
void LoadLayoutBytes(PlatformGrid* grid, const QByteArray& bytes);

// "保存用户设定": 0 saved; -1 not saved, the reason shown to the worker.
int SaveUserTemplate(frmFlexPrint* preview);
// "按用户模板打印": 0 applied; -1 "配置文件不存在或被破坏" shown and the
// preview as it was.
int CustomPrint(frmFlexPrint* preview);
