#include "ReadersWindows.h"

#include "CommandRegistry.h"
#include "basRedrAbout.h"
#include "basRedrHold.h"
#include "LibEnv.h"
#include "basRedrLend.h"
#include "frmBarReadRule.h"
#include "frmGeneralInfo.h"
#include "frmRedrAuth.h"
#include "frmRedrDetail.h"
#include "frmRedrInfo.h"
#include "frmRedrRule.h"
#include "frmRedrSearch.h"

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

    // The barcode read rule: modeless beside the desk, a fresh dialog per
    // opening showing the rule in use.
    RegisterWindow(QStringLiteral("frmBarReadRule"), [](QWidget* mainWindow) -> QWidget* {
        auto* w = new frmBarReadRule(mainWindow);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Form_Load();
        LIB_CenterForm(w, 0);
        return w;
    });
    // The general reader search: loaded by the reader window's query button
    // (which hands it its kind and text before its opening steps), hidden by
    // OK and Cancel, unloaded by its close box or by the reader window.
    RegisterWindow(QStringLiteral("frmRedrSearch"), [](QWidget* owner) -> QWidget* {
        return new frmRedrSearch(owner);
    });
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
    // The union-card window: prepared when the reader window first hands it
    // a card id, shown modally on that window's key "General". Closing only
    // hides it, so it keeps the last card handed over.
    RegisterWindow(QStringLiteral("frmGeneralInfo"), [](QWidget* owner) -> QWidget* {
        auto* w = new frmGeneralInfo(owner);
        w->Form_Load();
        return w;
    });
}
