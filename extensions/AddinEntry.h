#pragma once
// The main window's calls into the add-in and theme layer. The layer itself
// (add-in folders, descriptors, components, themes) registers its entry at
// program start with SetAddinEntry; until it does, the default entry below
// answers every call as a program without add-ins or themes would: nothing
// loads, no menu item is merged, an add-in command does nothing, and the
// theme choice stays as read.
#include <QString>

class QWidget;
class zvCommandBar;

// Extension paths of the main window's menus and toolbar.
inline const QString kExtenPathMainMenu = QStringLiteral("%frmMain%\\%MainMenu%");
inline const QString kExtenPathToolbar = QStringLiteral("%frmMain%\\%Toolbar%\\Standard");

class AddinEntry {
public:
    virtual ~AddinEntry() = default;

    // Main-window load: the theme and add-in collections are created; the add-ins
    // of the folder are loaded with the main window as their main form and the
    // descriptor file name "addin.xml"; their start-up commands run; their menu
    // items are merged into the menu bar (found there by the menus' bar names).
    virtual void CreateCollections() {}
    virtual void LoadAddins(QWidget* mainForm, const QString& configFile, const QString& folder) {}
    virtual void RunAddinStartup() {}
    virtual void MergeAddinMenus(zvCommandBar* menuBar) {}
    // Themes of the module code from the folder; then the theme stored under
    // styleId (else the first one) is loaded and applied. Answers the ID of the
    // theme applied, or styleId unchanged when there is no theme at all.
    virtual void LoadThemes(int module, const QString& configFile, const QString& folder) {}
    virtual QString ApplyStartTheme(const QString& styleId) { return styleId; }

    // A command key the main window does not handle itself: every add-in item
    // of that kind and id at or below the path runs.
    virtual void RunExtenCommand(const QString& path, const QString& itemKey, const QString& id) {}

    // Main-window unload: components released, add-ins marked for removal
    // unregistered and deleted, then the collections dropped.
    virtual void ReleaseAddins() {}
    virtual void RemoveAddins() {}
    virtual void DropCollections() {}

    // The live-update program for the edition, with the owner of its dialogs.
    virtual void RunLiveUpdate(const QString& edition, QWidget* owner) {}
};

// The entry in force (the default one until the layer registers its own).
AddinEntry* Addins();
// Registers the layer's entry (the program keeps it for the run); nullptr
// puts the default back.
void SetAddinEntry(AddinEntry* entry);

// The call names the main window uses, through the entry in force.
void RunAddinStartup();
void RunExtenCommand(const QString& path, const QString& itemKey, const QString& id);
void ReleaseAddins();
void RemoveAddins();
void RunLiveUpdate(const QString& edition, QWidget* owner);
// The find-text window, owned by the given window, set to search it.
void ShowFindText(QWidget* owner);
