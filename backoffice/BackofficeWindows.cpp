#include "BackofficeWindows.h"

#include "CommandRegistry.h"
#include "LibEnv.h"
#include "frmFindList.h"
#include "frmApplyManage.h"
#include "frmEmail.h"
#include "frmEmailOption.h"
#include "frmFindManage.h"
#include "frmReturnManage.h"

void RegisterBackofficeWindows() {
    // The arrival management window: an MDI child the main window shows
    // behind right 4032.
    RegisterWindow(QStringLiteral("frmFindManage"), [](QWidget*) -> QWidget* { return new frmFindManage; });
    // The arrival list the request desk shows while it loads a reader.
    RegisterWindow(QStringLiteral("frmFindList"), [](QWidget* mainWindow) -> QWidget* { return new frmFindList(mainWindow); });
    // The arrival-notice dialog the arrival management window opens.
    RegisterWindow(QStringLiteral("frmEmail"), [](QWidget* mainWindow) -> QWidget* { return new frmEmail(mainWindow); });
    // The return-to-stacks window: an MDI child the main window shows behind
    // right 4030, pressing its page command.
    RegisterWindow(QStringLiteral("frmReturnManage"), [](QWidget*) -> QWidget* { return new frmReturnManage; });
    // The request management window: an MDI child the main window shows
    // behind right 4031.
    RegisterWindow(QStringLiteral("frmApplyManage"), [](QWidget*) -> QWidget* { return new frmApplyManage; });
    // The mail options: modeless, owned by the main window; one at a time,
    // each opening reads the settings and template files afresh.
    RegisterWindow(QStringLiteral("frmEmailOption"), [](QWidget* mainWindow) -> QWidget* {
        auto* w = new frmEmailOption(mainWindow);
        w->setAttribute(Qt::WA_DeleteOnClose);
        LIB_CenterForm(w, 0);
        return w;
    });
}
