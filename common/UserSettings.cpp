#include "UserSettings.h"

#include "LibEnv.h"

#include <QFile>
#include <QSettings>

QString GetSecretSetting(const QString& appName, const QString& section, const QString& key,
                         const QString& defaultValue) {
    const QString stored = GetSetting(appName, section, key, defaultValue);
    // The same scrambling as the connection file's password; a value that is
    // not in that form was stored in clear by an older version.
    const QString plain = LIB_UnscramblePassword(stored);
    return plain.isEmpty() ? stored : plain;
}

void SaveSecretSetting(const QString& appName, const QString& section, const QString& key,
                       const QString& value) {
    auto s = OpenUserSettings(appName);
    s->setValue(section + QLatin1Char('/') + key, LIB_ScramblePassword(value));
    s->sync();
    // The store holds a secret now: keep it to its owner.
    QFile::setPermissions(s->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
