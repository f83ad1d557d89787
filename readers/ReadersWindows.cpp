#include "ReadersWindows.h"

#include "CommandRegistry.h"
#include "basRedrLend.h"
#include "frmRedrInfo.h"

void RegisterReadersWindows() {
    RegisterWindow(QStringLiteral("frmRedrInfo"), [](QWidget* mainWindow) -> QWidget* {
        auto* w = new frmRedrInfo(mainWindow);
        w->setWindowFlags(w->windowFlags() | Qt::Window);
        // Closing unloads the window; the command loads a fresh one.
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    RegisterRedrLendLoaders();
}
