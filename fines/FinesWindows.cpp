#include "FinesWindows.h"

#include "CommandRegistry.h"
#include "frmLendFine.h"
#include "frmRuleEditNew.h"

void RegisterFinesWindows() {
    // The lending-rule editor: no command opens it yet. A caller loads it by
    // name, sets intDealType and strRuleNo, and shows it modally; a command
    // that does so must test a right first (none is defined for it).
    RegisterWindow(QStringLiteral("frmRuleEditNew"), [](QWidget* mainWindow) -> QWidget* {
        return new frmRuleEditNew(mainWindow);
    });
    // The fine window: the desk's reader load and return page and the main
    // window's launcher open it modally after initShowForm.
    RegisterWindow(QStringLiteral("frmLendFine"), [](QWidget* mainWindow) -> QWidget* {
        return new frmLendFine(mainWindow);
    });
}
