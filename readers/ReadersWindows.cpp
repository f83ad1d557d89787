#include "ReadersWindows.h"

#include "CommandRegistry.h"
#include "basRedrAbout.h"
#include "basRedrHold.h"
#include "basRedrLend.h"
#include "frmRedrAuth.h"
#include "frmRedrDetail.h"
#include "frmRedrInfo.h"
#include "frmRedrRule.h"

void RegisterReadersWindows() {
    RegisterWindow(QStringLiteral("frmRedrInfo"), [](QWidget* mainWindow) -> QWidget* {
        auto* w = new frmRedrInfo(mainWindow);
        w->setWindowFlags(w->windowFlags() | Qt::Window);
        // Closing unloads the window; the command loads a fresh one.
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    RegisterRedrLendLoaders();
    RegisterRedrHoldLoaders();
    RegisterRedrAboutLoaders();
    // The desk's reader dialogs: a fresh modal dialog per use, loaded as it is
    // created; it unloads itself when it closes.
    RegisterWindow(QStringLiteral("frmRedrDetail"), [](QWidget* mainWindow) -> QWidget* {
        auto* w = new frmRedrDetail(mainWindow);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Form_Load();
        return w;
    });
    RegisterWindow(QStringLiteral("frmRedrAuth"), [](QWidget* mainWindow) -> QWidget* {
        auto* w = new frmRedrAuth(mainWindow);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Form_Load();
        return w;
    });
    RegisterWindow(QStringLiteral("frmRedrRule"), [](QWidget* mainWindow) -> QWidget* {
        auto* w = new frmRedrRule(mainWindow);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Form_Load();
        return w;
    });
}
