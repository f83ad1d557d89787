#include "ExtensionsWindows.h"

#include "AddinLayer.h"
#include "CommandRegistry.h"
#include "frmAddinManager.h"
#include "frmThemeManager.h"

void RegisterExtensionsWindows() {
    // The main window reaches add-ins through this layer from its load on.
    SetAddinEntry(TheAddinLayer());
    // The managers the Tools menu opens ("mnuToolAddins", "mnuToolTheme").
    RegisterWindow(QStringLiteral("frmAddinManager"), [](QWidget* main) { return new frmAddinManager(main); });
    RegisterWindow(QStringLiteral("frmThemeManager"), [](QWidget* main) { return new frmThemeManager(main); });
}
