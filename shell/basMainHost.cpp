/*
 * Creates the main window and runs its load before showing it, and registers two login windows by
 * name with factories that receive the main window.
 */
#include "basMainHost.h"

#include "CommandRegistry.h"
#include "frmAdmAuth.h"
#include "frmCircLogo.h"
#include "frmMain.h"

QPointer<QWidget> g_frmMainHost;

QWidget* ShowMainWindow() {
    auto* main = new frmMain;
    g_frmMainHost = main;
    main->Form_Load();
    // Form_Load may unload the window itself; it is then not shown but still returned.
    if (!main->IsUnloaded()) main->show();
    return main;
}

void RegisterLoginWindows() {
    RegisterWindow(QStringLiteral("frmCircLogo"), [](QWidget* mainWindow) { return new frmCircLogo(mainWindow); });
    RegisterWindow(QStringLiteral("frmAdmAuth"), [](QWidget* mainWindow) { return new frmAdmAuth(mainWindow); });
}
