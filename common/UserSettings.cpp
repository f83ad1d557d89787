#include "UserSettings.h"

#include "LibEnv.h"

#include <QFile>
#include <QSettings>

namespace {

// The maker's folder in the per-user configuration place.
const QString kOrganization = QStringLiteral("Quorin");

QString path(const QString& section, const QString& key) {
    return key.isEmpty() ? section : section + QLatin1Char('/') + key;
}

}  // namespace

std::unique_ptr<QSettings> OpenUserSettings(const QString& appName) {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganization,
                                       appName);
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    auto s = OpenUserSettings(appName);
    const QVariant v = s->value(path(section, key));
    return v.isValid() ? v.toString() : defaultValue;
}

void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value) {
    auto s = OpenUserSettings(appName);
    s->setValue(path(section, key), value);
    s->sync();
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key) {
    auto s = OpenUserSettings(appName);
    s->remove(path(section, key));
    s->sync();
}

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
    s->setValue(path(section, key), LIB_ScramblePassword(value));
    s->sync();
    // The store holds a secret now: keep it to its owner.
    QFile::setPermissions(s->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
