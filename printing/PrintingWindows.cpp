#include "PrintingWindows.h"

#include "CommandRegistry.h"
#include "PrintSettingsCommands.h"
#include "frmFlexPrint.h"
#include "frmPrtABF.h"

void RegisterPrintingWindows() {
    // The print preview is created on first use by the list window that
    // prints, owned by it, and released again when the worker closes it.
    RegisterWindow(QStringLiteral("frmFlexPrint"), [](QWidget* owner) -> QWidget* {
        auto* preview = new frmFlexPrint(owner);
        ConnectPrintSettingsCommands(preview);
        return preview;
    });
    // The notice and receipt preview, taken by the fine window's receipt
    // hand-over, released by its caller when closed.
    RegisterWindow(QStringLiteral("frmPrtABF"), [](QWidget* owner) -> QWidget* { return new frmPrtABF(owner); });
}
