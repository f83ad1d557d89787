#pragma once
// mUtility: the path, folder, process, dialog and printing routines of the
// add-in, theme, message-centre and update-note code, and the walks over the
// program's windows and a window's controls that themes and find-text use.
//
// Paths use "/" as separator. A path is absolute when it starts with "/" or
// holds a drive ":" (a path written on another system); every other path lies
// under the program folder (LIB_ProgramFolder(), which has no trailing "/").
// All routines are plain procedures without state of their own and report
// failure through their results; none throws.
#include <QList>
#include <QPair>
#include <QString>

class QObject;
class QPrinter;
class QTextEdit;
class QWidget;

// ---- path texts ---------------------------------------------------------

// The text of path up to and including its last "/"; "" when path holds no
// "/". "/a/b.txt" gives "/a/", "b.txt" gives "".
QString GetParentFolder(const QString& path);

// "" stays "". With bTrailing a "/" is added when path does not end in one;
// without it one ending "/" is removed (only one: "/a//" gives "/a/").
QString FormatFolderPath(const QString& path, bool bTrailing);

// True when path starts with "/" or holds ":" anywhere (a drive); False for a
// relative path such as "x" or "a/b".
bool IsAbsolutePath(const QString& path);

// ---- files and folders --------------------------------------------------

// Deletes the file; every failure (missing file, no right) is ignored.
void DeleteFileQuiet(const QString& path);

// The name of the file called name directly in folder, whatever the case of
// its letters (an exact match first, else the first in name order); "" when
// there is none. Descriptors are named "addin.xml" but packages made on
// systems without letter case carry "ADDIN.XML" as well.
QString FindFileNoCase(const QString& folder, const QString& name);

// Creates every missing folder of path: 0 done, -1 failed. A relative path is
// taken under the program folder. The root of an absolute path (its drive,
// or its first folder below "/") must exist already: when it does not, the
// answer is -1 and nothing is created. An empty path answers -1. Folders
// created before a later failure stay.
int CreateFolderPath(const QString& path);

// Deletes the folder with everything in it: True when done, False on any
// failure, a missing folder included. Without force a read-only file stops
// the deletion (what was deleted before it stays deleted). Symbolic links met
// on the way are removed themselves, never followed; a path that is itself a
// link loses only the link. Refused (False, nothing deleted): an empty path,
// the file-system root, the program folder and any folder above it.
bool DeleteFolder(const QString& path, bool force);

// Whether folder is an entry's own folder in a collection's folder (the
// add-ins or the themes folder): a real folder directly in collectionFolder,
// never that folder itself nor anything reached through a link. Only such a
// folder is deleted when an add-in or a theme is uninstalled.
bool IsOwnEntryFolder(const QString& folder, const QString& collectionFolder);

// Makes path the process's current folder; True on success. The folder is
// process-wide: the theme and add-in code set it back to the program folder
// after use.
bool SetCurrentFolder(const QString& path);

// ---- processes ----------------------------------------------------------

// Starts the program of a command line (program path and arguments, split as
// a command line is: blanks separate, double quotes group, "" inside quotes
// is one quote) and returns at once without waiting: 0 started, -1 failed
// with the system's description in *errorText when given. No shell sees the
// line, so "$(...)", ";" or "|" are plain argument text. windowStyle is
// accepted for the callers' sake; the desktop decides how the program shows.
int ShellAndWait(const QString& command, int windowStyle = 1, QString* errorText = nullptr);
// The same, started in folder: a program named without "/" is looked for
// there first and then on the search path, a relative path is taken from
// there. environment holds values added to the program's environment (texts
// that must not show on a command line, where every local user can read
// them).
int ShellAndWait(const QString& command, int windowStyle, QString* errorText, const QString& folder,
                 const QList<QPair<QString, QString>>& environment);

// ---- dialogs ------------------------------------------------------------

// The open-file dialog (objectName "dlgOpenFile"), owned by owner, titled
// title, opening in folder, demanding an existing file. filter is the
// callers' list of description and pattern pairs, each ended by a NUL
// ("执行程序(*.exe)" NUL "*.exe" NUL); patterns of a pair are separated by
// ";". Answers the chosen path, or "" when cancelled.
QString ShowOpenFileDialog(QWidget* owner, const QString& title, const QString& filter,
                           const QString& folder);

// ---- printing -----------------------------------------------------------

// Readies a printer for a print the worker asked for. With a printer
// installed the printer stays the default one; on a machine without any, the
// print dialog opens set to a PDF file named pdfName in the documents folder
// (the print would otherwise go nowhere without a word). False when the
// worker cancels that dialog.
bool ChoosePrinterOrPdf(QPrinter& printer, QWidget* parent, const QString& pdfName);

// Prints the box's text page by page, portrait, with margins in twips (1440
// to the inch): on every page "- n -" ends at the right edge of the text 360
// twips below the top of the paper, the header (when not empty) is centred
// halfway down the top margin and the footer (when not empty) centred halfway
// down the bottom margin. An empty text prints one page with number and
// header only. The pages and copies are those the print dialog set on the
// printer. printer null: the default printer. False when the printer cannot
// be opened (what was printed before stays printed).
bool PrintRichText(QTextEdit* box, int left, int top, int right, int bottom, const QString& header,
                   const QString& footer, QPrinter* printer = nullptr);

// ---- the program's windows ----------------------------------------------

// The program's loaded windows in the order they were created: top-level
// windows and dialogs, hidden ones included, and the windows shown as MDI
// children (the window itself, not its MDI frame). Menus, tool tips and other
// pop-ups are not windows. Windows created before the application object are
// not known; the order is that of creation, which the program's own windows
// follow by loading.
QList<QWidget*> LoadedWindows();

// The controls of a window in the window's own order (the order they were
// created in, which is the window's set-up order): every descendant widget
// with a name of its own (objectName not empty and not one of the toolkit's
// "qt_" inner parts). The window itself is not in the list.
QList<QWidget*> WindowControls(QWidget* window);
