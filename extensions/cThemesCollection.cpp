/*
 * Finds the theme folders of one module by their names and reads each descriptor's root attributes
 * into a collection keyed by theme ID. LoadThemes walks Path's sub-folders in name order, keeps
 * those that IsThemeFolderName accepts by ThemeModuleCode's table, and adds each theme whose
 * Initialize succeeds.
 */
#include "cThemesCollection.h"

#include <QDir>
#include <QFileInfo>

#include "ModuleTable.h"
#include "mUtility.h"

QString ThemeModuleCode(int module) {
    // The family's module table with this client's code at 6, where the
    // theme folders of the family expect it.
    static const QStringList codes = [] {
        QStringList others;
        for (const FamilyModule& m : FamilyModules()) others << m.code.toLower();
        others.removeAll(QStringLiteral("vek"));
        others.insert(6, QStringLiteral("vek"));
        return others;
    }();
    return module >= 0 && module < codes.size() ? codes[module] : QString();
}

bool IsThemeFolderName(const QString& folderName, int module) {
    const QStringList parts = folderName.split(QLatin1Char('.'));
    // "zvui.quorin.vek.blue" has only four parts and is refused; the fourth and fifth parts are
    // not examined.
    if (parts.size() < 5) return false;
    return parts[0].compare(QLatin1String("zvui"), Qt::CaseInsensitive) == 0 &&
           parts[1].compare(QLatin1String("quorin"), Qt::CaseInsensitive) == 0 &&
           parts[2].compare(ThemeModuleCode(module), Qt::CaseInsensitive) == 0;
}

cTheme* cThemesCollection::SelectedItem() const {
    for (cTheme* t : m_themes)
        if (t->Selected) return t;
    return nullptr;
}

bool cThemesCollection::LoadThemes(const QString& strPath) {
    Clear();
    if (!strPath.isEmpty()) Path = FormatFolderPath(strPath, false);
    const QDir dir(Path);
    if (Path.isEmpty() || !dir.exists() || !dir.isReadable()) return false;
    for (const QString& folder : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!IsThemeFolderName(folder, Module)) continue;
        const QString sub = dir.filePath(folder);
        QString file = FindFileNoCase(sub, ConfigFile);
        // When no file matches in any letter case, the plain name is still tried; Initialize then
        // fails and the folder is skipped like any rejected descriptor.
        if (file.isEmpty()) file = ConfigFile;
        auto theme = std::make_shared<cTheme>();
        if (!theme->Initialize(sub + QLatin1Char('/') + file)) continue;
        m_themes.Add(theme, theme->ID);
    }
    return true;
}
