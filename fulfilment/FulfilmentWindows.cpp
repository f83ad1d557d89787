#include "FulfilmentWindows.h"

#include "CommandRegistry.h"
#include "frmFind.h"

void RegisterFulfilmentWindows() {
    // The fulfilment window: an MDI child the main window shows maximised
    // and hands its page command ("Find", "ApplyList", "FindList",
    // "Connect") after right 4029.
    RegisterWindow(QStringLiteral("frmFind"), [](QWidget*) -> QWidget* { return new frmFind; });
}
