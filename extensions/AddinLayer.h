#pragma once
// The add-in layer as the main window reaches it (AddinEntry): the one
// add-in collection g_objAddins and the one theme collection g_objThemes,
// alive from the main window's load to its unload; the theme applied at
// start; the start-up commands; the merge of the add-ins' menu items into
// the main window's menus; the commands behind keys the main window does
// not know; the release and removal of add-ins at exit; the live update.
// RegisterExtensionsWindows registers it at program start.
#include "AddinEntry.h"
#include "cAddinsCollection.h"
#include "cThemesCollection.h"

#include <memory>

// The add-in collection of the run (nullptr before the main window's load
// and after its unload).
extern cAddinsCollection* g_objAddins;

// The theme collection of the run and the theme in use (nullptr outside the
// main window's life; g_objTheme also when there is no theme at all). The
// ID in use is g_strStyleID (MainSettings.h), saved by the main window.
extern cThemesCollection* g_objThemes;
extern std::shared_ptr<cTheme> g_objTheme;

class AddinLayer : public AddinEntry {
public:
    void CreateCollections() override;
    void LoadAddins(QWidget* mainForm, const QString& configFile, const QString& folder) override;
    void RunAddinStartup() override;
    void MergeAddinMenus(zvCommandBar* menuBar) override;
    void LoadThemes(int module, const QString& configFile, const QString& folder) override;
    QString ApplyStartTheme(const QString& styleId) override;
    void RunExtenCommand(const QString& path, const QString& itemKey, const QString& id) override;
    void ReleaseAddins() override;
    void RemoveAddins() override;
    void DropCollections() override;
    void RunLiveUpdate(const QString& edition, QWidget* owner) override;
};

// The layer's one entry object.
AddinLayer* TheAddinLayer();

// The updater's file name in the program folder, the default of the user
// setting "UpdateExcute".
inline const QString kUpdaterFileName = QStringLiteral("QuorinUpdate");

// The updater's command line: path (quoted when it holds a blank), worker,
// stored password, "editions=" edition ":" major.minor.revision(0000).
QString LiveUpdateCommandLine(const QString& updater, const QString& edition);
