#pragma once
// cThemesCollection: the interface themes of this client, one per theme
// folder of the program folder's "themes", keyed by the theme's ID (letter
// case ignored; the first folder of an ID wins).
//
// A folder is a theme folder of a module when its name, split at ".", has at
// least five parts: "zvui", "quorin" and the module's code (letter case
// ignored), then anything (zvui.quorin.vek.blue.1). Folders are walked in
// name order, so the first theme, the fallback of the main window, is the
// same on every system.
#include <QString>
#include <QStringList>

#include "cCollection.h"
#include "cTheme.h"

// The module codes of the family, by module number (6 is this client's
// "vek"); "" for a number outside 0 to 9.
QString ThemeModuleCode(int module);
// Whether folderName is a theme folder of module.
bool IsThemeFolderName(const QString& folderName, int module);

class cThemesCollection {
public:
    int Module = 0;
    QString Path;        // the themes folder, without a trailing "/"
    QString ConfigFile;  // the descriptor's name in each theme folder

    cCollection<cTheme>& Themes() { return m_themes; }
    // The theme at a position (from 1) or under a key; nullptr when none.
    cTheme* item(int position) const { return m_themes.Item(position); }
    cTheme* item(const QString& key) const { return m_themes.Item(key); }
    // The first theme marked Selected (nothing in the client marks one).
    cTheme* SelectedItem() const;
    void Clear() { m_themes.Clear(); }
    // Replaces the themes by those of strPath (Path when empty): True, or
    // False with the collection empty when the folder cannot be read. The
    // descriptor is found whatever the case of its name.
    bool LoadThemes(const QString& strPath);

private:
    cCollection<cTheme> m_themes;
};
