#include "DeskWindows.h"

#include "CommandRegistry.h"
#include "frmConsign.h"

void RegisterDeskWindows() {
    // The request desk: an MDI child the main window shows maximised and
    // hands its page command ("Apply", "Lend", "Return").
    RegisterWindow(QStringLiteral("frmConsign"), [](QWidget*) -> QWidget* { return new frmConsign; });
}
