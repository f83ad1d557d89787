#include "FinesWindows.h"

#include "CommandRegistry.h"
#include "frmRuleEditNew.h"

void RegisterFinesWindows() {
    // The lending-rule editor: no command opens it yet. A caller loads it by
    // name, sets intDealType and strRuleNo, and shows it modally; a command
    // that does so must test a right first (none is defined for it).
    RegisterWindow(QStringLiteral("frmRuleEditNew"), [](QWidget* mainWindow) -> QWidget* {
        return new frmRuleEditNew(mainWindow);
    });
}
