#include "BackofficeWindows.h"

#include "CommandRegistry.h"
#include "frmFindList.h"

void RegisterBackofficeWindows() {
    // The arrival list the request desk shows while it loads a reader.
    RegisterWindow(QStringLiteral("frmFindList"), [](QWidget* mainWindow) -> QWidget* { return new frmFindList(mainWindow); });
}
