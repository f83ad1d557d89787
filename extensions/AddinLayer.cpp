/*
 * Implements the add-in entry over three process-wide objects: the add-in collection, the theme
 * collection and the theme applied. CreateCollections replaces both collections, and LoadAddins
 * and LoadThemes create theirs when it is missing. The start-up, menu, command, release and
 * removal calls return at once while g_objAddins is null. Menu merging and command dispatch both
 * ask the add-in collection for the extensions under a path and walk their items, comparing keys
 * and ids without regard to case. The live update runs an external updater with a built command
 * line and waits for it.
 */
#include "AddinLayer.h"

#include <QDir>
#include <QFileInfo>

#include "LibEnv.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "mUtility.h"
#include "msgbox.h"
#include "settings.h"
#include "zvCommandBar.h"

cAddinsCollection* g_objAddins = nullptr;
cThemesCollection* g_objThemes = nullptr;
std::shared_ptr<cTheme> g_objTheme;

namespace {

// Section and key of the user setting that holds the updater's path.
const QString kSettingsSection = QStringLiteral("Settings");
const QString kUpdaterSetting = QStringLiteral("UpdateExcute");

bool sameText(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// A command-line word as the line splitter reads it back: quoted when it
// holds a blank or a quote.
QString commandWord(const QString& word) {
    // Plain words pass unchanged; an empty word is quoted as well, giving "", so it still counts
    // as one argument.
    if (!word.isEmpty() && !word.contains(QLatin1Char(' ')) && !word.contains(QLatin1Char('"'))) return word;
    QString quoted = word;
    // Each quote becomes three inside the outer pair: a"b comes out as "a"""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

AddinLayer* TheAddinLayer() {
    // Built on the first call and kept until the program exits, so the pointer handed to
    // SetAddinEntry stays valid.
    static AddinLayer layer;
    return &layer;
}

void AddinLayer::CreateCollections() {
    // Collections left from an earlier load are deleted first; g_objTheme is cleared as well, so
    // no theme of the old collection stays in use.
    delete g_objAddins;
    g_objAddins = new cAddinsCollection;
    delete g_objThemes;
    g_objThemes = new cThemesCollection;
    g_objTheme.reset();
}

void AddinLayer::LoadAddins(QWidget* mainForm, const QString& configFile, const QString& folder) {
    // Created here when missing, so loading works without CreateCollections; the main form is set
    // before LoadAddins reads the folder.
    if (!g_objAddins) g_objAddins = new cAddinsCollection;
    g_objAddins->SetMainForm(mainForm);
    g_objAddins->ConfigFile = configFile;
    g_objAddins->LoadAddins(folder);
}

void AddinLayer::LoadThemes(int module, const QString& configFile, const QString& folder) {
    if (!g_objThemes) g_objThemes = new cThemesCollection;
    g_objThemes->Module = module;
    g_objThemes->ConfigFile = configFile;
    g_objThemes->LoadThemes(folder);
}

QString AddinLayer::ApplyStartTheme(const QString& styleId) {
    if (!g_objThemes) return styleId;
    cCollection<cTheme>& themes = g_objThemes->Themes();
    // A stored ID that is no longer installed is no error: the first theme.
    g_objTheme = themes.Shared(styleId);
    // Shared is indexed from 1, so this is the first theme; with no theme at all the pointer stays
    // null.
    if (!g_objTheme) g_objTheme = themes.Shared(1);
    if (!g_objTheme) return styleId;
    g_objTheme->LoadTheme();
    g_objTheme->ApplyTheme();
    // This may differ from styleId: a stored "Blue" that is no longer installed comes back as the
    // first theme's ID.
    return g_objTheme->ID;
}

void AddinLayer::RunAddinStartup() {
    if (!g_objAddins) return;
    // Start-up commands run add-in by add-in in collection order, through the same shortcut
    // dispatch that RunExtenCommand uses.
    for (cAddin* addin : g_objAddins->Addins())
        for (cAddinShortCut* p : addin->AddinInitProcess) g_objAddins->ExcuteExtenShortcut(p->ClassName, p->ShortCut);
}

void AddinLayer::MergeAddinMenus(zvCommandBar* menuBar) {
    if (!g_objAddins || !menuBar) return;
    cCollection<cExtension> cols;
    g_objAddins->GetExtensByPath(kExtenPathMainMenu, cols);
    // Redraw stays off across all insertions and is turned back on once, after the last extension.
    menuBar->SetRedraw(false);
    for (cExtension* ext : cols) {
        const QString menuKey = ext->GetChildPathKey(QStringLiteral("%MainMenu%"));
        // Items only join menus that already exist: an extension whose child key under %MainMenu%
        // is empty or names no bar is skipped.
        zvBar* menu = menuKey.isEmpty() ? nullptr : menuBar->Bar(menuKey);
        if (!menu) continue;
        for (cExtenItem* item : ext->Items()) {
            if (!sameText(item->ItemKey, "MenuItem")) continue;
            const QString id = item->GetAttributeValue(QStringLiteral("id"), QString());
            // Command keys are taken without regard to case here, as the add-ins'
            // own keys are: a second item "MNUEXIT" would only confuse.
            if (id.isEmpty() || menuBar->CommandKeys().contains(id, Qt::CaseInsensitive)) continue;
            const QString after = item->GetAttributeValue(QStringLiteral("insertafter"), QString());
            const QString before = item->GetAttributeValue(QStringLiteral("insertbefore"), QString());
            // menu="true", in any letter case, marks an entry that opens a submenu.
            const bool isMenu = sameText(item->GetAttributeValue(QStringLiteral("menu"), QString()), "true");
            zvCommand* command =
                menuBar->AddCommand(id, QString(), item->GetAttributeValue(QStringLiteral("label"), QString()));
            if (isMenu) command->SetIsMenu(true);
            // A reference that names no command of this menu falls back to
            // the next rule instead of ending the merge for every later item.
            bool placed = !after.isEmpty() && menu->InsertAfter(command, after);
            if (!placed && !before.isEmpty()) placed = menu->InsertBefore(command, before);
            // Example: an insertafter naming a missing command, with no insertbefore, puts the
            // item at the end of the menu.
            if (!placed) menu->Add(command);
            // The drop-down bar takes the item's id as its name and is made only when no bar of
            // that name exists; an existing bar is not attached.
            if (isMenu && !menuBar->Bar(id)) command->SetDropDown(menuBar->AddBar(id, QString()));
        }
    }
    menuBar->SetRedraw(true);
}

void AddinLayer::RunExtenCommand(const QString& path, const QString& itemKey, const QString& id) {
    if (!g_objAddins) return;
    cCollection<cExtension> cols;
    // Every item under the path with a matching key and id runs, so two add-ins answering the same
    // id both run, in collection order.
    g_objAddins->GetExtensByPath(path, cols);
    for (cExtension* ext : cols)
        for (cExtenItem* item : ext->Items())
            if (item->ItemKey.compare(itemKey, Qt::CaseInsensitive) == 0 &&
                item->GetAttributeValue(QStringLiteral("id"), QString()).compare(id, Qt::CaseInsensitive) == 0)
                g_objAddins->ExcuteExtenShortcut(item->GetAttributeValue(QStringLiteral("class"), QString()),
                                                 item->GetAttributeValue(QStringLiteral("Shortcut"), QString()));
}

void AddinLayer::ReleaseAddins() {
    if (!g_objAddins) return;
    // Only the assemblies are released; the add-ins stay in the collection for RemoveAddins.
    for (cAddin* addin : g_objAddins->Addins())
        for (cAssembly* a : addin->Assemblys()) a->Release();
}

void AddinLayer::RemoveAddins() {
    if (!g_objAddins) return;
    cCollection<cAddin>& addins = g_objAddins->Addins();
    // The 1-based index moves on only past add-ins that are kept, because Remove(i) shifts the
    // next one into slot i. For the statuses keep, remove, remove, keep, i takes 1, 2, 2, 2 and
    // then 3, which stops the loop at Count 2.
    for (int i = 1; i <= addins.Count();) {
        cAddin* addin = addins.Item(i);
        if (addin->Status != ADDIN_REMOVE) {
            ++i;
            continue;
        }
        // Libraries are unregistered while the add-in is still in the collection, and its folder
        // path is copied before Remove(i) so it is not read from the removed add-in.
        for (cAssembly* a : addin->Assemblys()) a->UnRegisteLibrary();
        const QString folder = addin->AddinPath;
        addins.Remove(i);
        // The folder is deleted only when IsOwnEntryFolder places it under the collection's Path;
        // any other folder is kept and logged.
        if (IsOwnEntryFolder(folder, g_objAddins->Path)) DeleteFolder(folder, true);
        else
            AddinLog(QStringLiteral("RemoveAddins"),
                             QStringLiteral("插件文件夹不在插件目录下，未删除：") + folder);
    }
}

void AddinLayer::DropCollections() {
    // Both globals end null, so later calls through the entry do nothing.
    delete g_objAddins;
    g_objAddins = nullptr;
    g_objTheme.reset();
    delete g_objThemes;
    g_objThemes = nullptr;
}

QString LiveUpdateCommandLine(const QString& updater, const QString& edition) {
    // The worker and password go in as they are, without quoting; edition "Std" at version 3.1.7
    // gives "editions=Std:3.1.0007".
    return commandWord(updater) + QLatin1Char(' ') + g_strWorkerNo + QLatin1Char(' ') + g_strWorkerPwd +
           QStringLiteral(" editions=") + edition + QLatin1Char(':') +
           QStringLiteral("%1.%2.%3")
               .arg(QUORIN_VERSION_MAJOR)
               .arg(QUORIN_VERSION_MINOR)
               .arg(QUORIN_VERSION_REVISION, 4, 10, QLatin1Char('0'));
}

void AddinLayer::RunLiveUpdate(const QString& edition, QWidget* owner) {
    // The stored setting is used first; the updater's file name in the program folder is the
    // default.
    QString updater = GetSetting(kProgramTitle, kSettingsSection, kUpdaterSetting,
                                 LIB_ProgramFolder() + QLatin1Char('/') + kUpdaterFileName);
    // Only a missing file leads to the question; Cancel keeps the path as read and still goes on
    // to ShellAndWait.
    if (!QFileInfo::exists(updater)) {
        const int answer = PlatformMessageBox(
            MsgKind::Question, QStringLiteral("没有找到默认的智能升级程序，是否选择新的升级程序文件？"),
            QStringLiteral("提示"), MsgButtons::OkCancel, kMsgOk, owner);
        if (answer == kMsgOk) {
            // Programs here carry no ".exe": the pattern lets any file be chosen.
            const QString chosen =
                ShowOpenFileDialog(owner, QStringLiteral("选择升级执行程序"),
                                   QStringLiteral("执行程序(*.exe)") + QChar(0) + QStringLiteral("*") + QChar(0),
                                   LIB_ProgramFolder());
            // Closing the file dialog without a choice ends the update, and nothing runs; a chosen
            // file is saved for later runs.
            if (chosen.isEmpty()) return;
            updater = chosen;
            SaveSetting(kProgramTitle, kSettingsSection, kUpdaterSetting, updater);
        }
    }
    ShellAndWait(LiveUpdateCommandLine(updater, edition), 1);
}
