#include "InfocenterWindows.h"

#include "CommandRegistry.h"
#include "frmFeedbackManager.h"
#include "frmFindText.h"
#include "frmHelp.h"
#include "frmNewsManager.h"

void RegisterInfocenterWindows() {
    // Nothing in this client opens these two yet; a caller loads them by
    // name (for the help browser it sets m_strModuleID first) and shows them.
    RegisterWindow(QStringLiteral("frmHelp"), [](QWidget* mainWindow) { return new frmHelp(mainWindow); });
    RegisterWindow(QStringLiteral("frmFeedbackManager"),
                   [](QWidget* mainWindow) { return new frmFeedbackManager(mainWindow); });
    // Tools → 消息管理中心: the main window calls LoadNewsSetting, then shows it.
    RegisterWindow(QStringLiteral("frmNewsManager"), [](QWidget* mainWindow) { return new frmNewsManager(mainWindow); });
    // Tools → 查找表格文本 (ShowFindText): shown modeless, owned by the main
    // window; its close box unloads it, so the next use loads it afresh.
    RegisterWindow(QStringLiteral("frmFindText"), [](QWidget* mainWindow) { return new frmFindText(mainWindow); });
}
