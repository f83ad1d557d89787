#include "InfocenterWindows.h"

#include "CommandRegistry.h"
#include "frmFeedbackManager.h"
#include "frmHelp.h"

void RegisterInfocenterWindows() {
    // Nothing in this client opens these two yet; a caller loads them by
    // name (for the help browser it sets m_strModuleID first) and shows them.
    RegisterWindow(QStringLiteral("frmHelp"), [](QWidget* mainWindow) { return new frmHelp(mainWindow); });
    RegisterWindow(QStringLiteral("frmFeedbackManager"),
                   [](QWidget* mainWindow) { return new frmFeedbackManager(mainWindow); });
}
