#pragma once
// The one place where the login hands over to the main window: it loads the
// main window (its load sequence runs) and shows it.
#include <QPointer>
#include <QWidget>

// The main window of the run once shown.
extern QPointer<QWidget> g_frmMainHost;

QWidget* ShowMainWindow();

// The main window's caption: "Zelvan文献信息服务系统Quorin", major "." minor,
// " - Solvane".
QString MainWindowCaption();
