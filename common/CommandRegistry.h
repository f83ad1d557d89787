#pragma once
// The windows that the main window's commands open, registered by window
// name. It sits in the common layer, below every subsystem, so that a folder
// registers its windows without knowing the main window, and the main window
// opens them without knowing the folders.
//
// Registering a new window: add it to its folder's Register...Windows()
// routine (DeskWindows.cpp, FinesWindows.cpp, ...) with
//     RegisterWindow(QStringLiteral("frmName"), [](QWidget*) -> QWidget* { return new frmName; });
// The program's entry, app/quorin_main.cpp, the one place that knows every
// folder, calls each Register...Windows() once before start-up runs; tests
// call the ones they need. The main window's command dispatch never changes
// for a new window. A command whose window is not registered tests its right
// as usual and then tells the worker that the function is not available.
//
// A registered factory creates the window; the registry keeps the one
// instance alive and hands it back while it is loaded, as the program's windows
// are loaded on first use and shown again when open. The main window
// then prepares and shows it as its command says, through the names each
// window carries (all of them declared by the window class:
// properties with Q_PROPERTY, procedures as slots or Q_INVOKABLE):
//
// | Window          | Shown as                 | Set / called by the main window                       |
// |-----------------|--------------------------|-------------------------------------------------------|
// | frmConsign      | MDI child, maximised     | command bar tbConsign: page command "Apply" ... handed |
// | frmFind         | MDI child, maximised     |   to the bar's CommandClick (the window's              |
// | frmReturnManage | MDI child, maximised     |   tbX_ButtonClick handler); tbFind, tbReturnManage     |
// | frmApplyManage  | MDI child, focused       | -                                                     |
// | frmFindManage   | MDI child, focused       | -                                                     |
// | frmStatJob      | modeless, owned          | property m_strJobHead ("4%")                          |
// | frmLogSearch    | modeless, owned          | property m_strLogHead ("4")                           |
// | frmLogStat      | modeless, owned          | property m_strLogHead ("4")                           |
// | frmRedrInfo     | modeless, owned          | pInitialize()                                         |
// | frmBookInfo     | modeless, owned          | pInitialize()                                         |
// | frmEmailOption  | modeless, owned          | -                                                     |
// | frmBarReadRule  | modeless, owned          | -                                                     |
// | frmThemeManager | modeless, owned          | LoadThemeTree()                                       |
// | frmAddinManager | modeless, owned          | LoadAddinTree()                                       |
// | frmNewsManager  | modeless, owned          | LoadNewsSetting()                                     |
// | frmFindText     | modeless, owned          | InitFindText(QWidget* form)                           |
// | frmCircLogo     | about: modeless; re-login: modal (a QDialog) | subShowMode(QString), subShowStatus(QString), property m_bReLogin; controls cboUser, lblStatus, lblExit, lblUpdate |
// | frmAdmAuth      | loaded hidden at main-window load | properties m_blnCheckAdmAuth, m_blnAdmAuth       |
// | frmLendFine     | modal (a QDialog)        | int initShowForm()                                    |
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QObject;
class QWidget;

// Creates the window; mainWindow is the main window (the owner of modeless
// windows; MDI children are placed in its MDI area by the main window).
using WindowFactory = std::function<QWidget*(QWidget* mainWindow)>;

void RegisterWindow(const QString& name, WindowFactory factory);
void UnregisterWindow(const QString& name);
bool IsWindowRegistered(const QString& name);
// The names of every registered window, sorted.
QStringList RegisteredWindowNames();

// The loaded instance of the window, loading it first when it is not loaded;
// nullptr when no window of that name is registered (or its factory failed).
// A window created here keeps its design size as its minimum and opens
// maximised at the screen's available size (GuardWindowSize).
QWidget* LoadRegisteredWindow(const QString& name, QWidget* mainWindow);
// The loaded instance, nullptr when not loaded.
QWidget* LoadedWindow(const QString& name);
// Forgets the loaded instance without deleting it: a window that releases
// itself when it closes, so that the next use creates a fresh one.
void ReleaseRegisteredWindow(const QString& name);

// What the worker is told when a command's window is not available yet.
extern const QString kMsgNotAvailable;

// Sets a value a caller hands a window (a declared property).
// False when the window declares no such property (nothing is set).
bool SetWindowValue(QObject* window, const char* name, const QVariant& value);
// Runs a procedure of a window by its name, with up to one argument.
// False when the window has no such procedure.
bool CallWindowProc(QObject* window, const char* name);
bool CallWindowProc(QObject* window, const char* name, const QString& argument);
bool CallWindowProc(QObject* window, const char* name, QWidget* argument);
// A procedure that answers an int status; returns -1 when it is missing.
int CallWindowIntProc(QObject* window, const char* name);

// Forgets every registration and instance (tests).
void ResetCommandRegistry();
