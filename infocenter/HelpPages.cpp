/*
 * Reads page addresses from Help.ini and passes a web address to the system browser once its
 * scheme and host pass the checks.
 */
#include "HelpPages.h"

#include <QDesktopServices>

#include "LibEnv.h"
#include "profile.h"

QString HelpPageSetting(const QString& section, const QString& key) {
    const QString cfg = LIB_GetSysValue(14).toString();
    // An empty folder value means there is no Help.ini to read, so the setting is empty.
    if (cfg.isEmpty()) return QString();
    return GetPrivateProfileString(section, key, QString(), ResolvePathIgnoringCase(cfg + QStringLiteral("Help.ini")))
        .trimmed();
}

bool OpenInSystemBrowser(const QUrl& address) {
    if (!address.isValid()) return false;
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return false;
    if (scheme != QLatin1String("mailto") && address.host().isEmpty()) return false;
    return QDesktopServices::openUrl(address);
}
