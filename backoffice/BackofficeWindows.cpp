#include "BackofficeWindows.h"

#include "CommandRegistry.h"
#include "frmFindList.h"
#include "frmFindManage.h"

void RegisterBackofficeWindows() {
    // The arrival management window: an MDI child the main window shows
    // behind right 4032.
    RegisterWindow(QStringLiteral("frmFindManage"), [](QWidget*) -> QWidget* { return new frmFindManage; });
    // The arrival list the request desk shows while it loads a reader.
    RegisterWindow(QStringLiteral("frmFindList"), [](QWidget* mainWindow) -> QWidget* { return new frmFindList(mainWindow); });
}
