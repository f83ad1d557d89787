#include "BackofficeWindows.h"

#include "CommandRegistry.h"
#include "frmFindManage.h"

void RegisterBackofficeWindows() {
    // The arrival management window: an MDI child the main window shows
    // behind right 4032.
    RegisterWindow(QStringLiteral("frmFindManage"), [](QWidget*) -> QWidget* { return new frmFindManage; });
}
