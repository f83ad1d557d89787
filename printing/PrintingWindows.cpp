#include "PrintingWindows.h"

#include "CommandRegistry.h"
#include "PrintSettingsCommands.h"
#include "frmFlexPrint.h"

void RegisterPrintingWindows() {
    // The print preview is created on first use by the list window that
    // prints, owned by it, and released again when the worker closes it.
    RegisterWindow(QStringLiteral("frmFlexPrint"), [](QWidget* owner) -> QWidget* {
        auto* preview = new frmFlexPrint(owner);
        ConnectPrintSettingsCommands(preview);
        return preview;
    });
}
