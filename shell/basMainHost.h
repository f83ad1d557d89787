#pragma once
// The one place where the login hands over to the main window, and where the
// login's windows are offered to the main window's commands.
#include <QPointer>
#include <QWidget>

// The main window of the run once shown.
extern QPointer<QWidget> g_frmMainHost;

// Loads the main window (its load sequence runs) and shows it, maximised,
// unless its load has closed it again.
QWidget* ShowMainWindow();

// Registers the windows of the login that the main window opens: the login
// window (about box and re-login) and the authorisation dialog. Called once
// by the program's entry.
void RegisterLoginWindows();
