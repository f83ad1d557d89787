/*
 * Routes the program's add-in calls to one AddinEntry. That is the one set with SetAddinEntry, or
 * a static default made on first use when none is set or nullptr was set. Each free function
 * forwards its arguments unchanged.
 */
#include "AddinEntry.h"

#include <QWidget>

#include "CommandRegistry.h"
#include "LibMsg.h"

namespace {
AddinEntry& defaultEntry() {
    static AddinEntry e;
    return e;
}
AddinEntry* g_entry = nullptr;
}  // namespace

AddinEntry* Addins() { return g_entry ? g_entry : &defaultEntry(); }

void SetAddinEntry(AddinEntry* entry) { g_entry = entry; }

void RunAddinStartup() { Addins()->RunAddinStartup(); }

void RunExtenCommand(const QString& path, const QString& itemKey, const QString& id) {
    Addins()->RunExtenCommand(path, itemKey, id);
}

void ReleaseAddins() { Addins()->ReleaseAddins(); }

void RemoveAddins() { Addins()->RemoveAddins(); }

void RunLiveUpdate(const QString& edition, QWidget* owner) { Addins()->RunLiveUpdate(edition, owner); }

void ShowFindText(QWidget* owner) {
    QWidget* w = LoadRegisteredWindow(QStringLiteral("frmFindText"), owner);
    if (!w) {
        LIB_ShowMsg(kMsgNotAvailable);
        return;
    }
    // A found window with another parent is reattached to the owner as a separate top-level
    // window, keeping its other flags.
    if (owner && w->parentWidget() != owner) w->setParent(owner, w->windowFlags() | Qt::Window);
    w->show();
    w->raise();
    CallWindowProc(w, "InitFindText", owner);
}
