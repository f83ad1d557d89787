#include "settings.h"

#include <QDir>
#include <QSettings>

namespace {
// One store per application name, all under one organisation folder, so the
// program's settings never mix with another program's. QUORIN_SETTINGS_HOME
// names a folder to keep them in instead of the user's own (the demo runs the
// client so, and trying it out never changes a worker's real settings); the
// files are laid out as in the user's folder.
QSettings* open(const QString& appName) {
    const QString home = qEnvironmentVariable("QUORIN_SETTINGS_HOME");
    if (!home.isEmpty())
        return new QSettings(QDir(home).filePath(QStringLiteral("Quorin/") + appName + QStringLiteral(".conf")),
                             QSettings::IniFormat);
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorin"), appName);
}
QString path(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }
}  // namespace

std::unique_ptr<QSettings> OpenUserSettings(const QString& appName) {
    return std::unique_ptr<QSettings>(open(appName));
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    auto s = OpenUserSettings(appName);
    const QVariant v = s->value(path(section, key));
    return v.isValid() ? v.toString() : defaultValue;
}

int GetSettingInt(const QString& appName, const QString& section, const QString& key, int defaultValue) {
    bool ok = false;
    const int n = GetSetting(appName, section, key).trimmed().toInt(&ok);
    return ok ? n : defaultValue;
}

bool GetSettingBool(const QString& appName, const QString& section, const QString& key, bool defaultValue) {
    const QString t = GetSetting(appName, section, key).trimmed();
    if (t.isEmpty()) return defaultValue;
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double n = t.toDouble(&ok);
    return ok ? n != 0 : defaultValue;
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    auto s = OpenUserSettings(appName);
    s->setValue(path(section, key), value);
    s->sync();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, int value) {
    SaveSetting(appName, section, key, QString::number(value));
}

void SaveSettingBool(const QString& appName, const QString& section, const QString& key, bool value) {
    SaveSetting(appName, section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool HasSetting(const QString& appName, const QString& section, const QString& key) {
    auto s = OpenUserSettings(appName);
    return s->contains(path(section, key));
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key) {
    auto s = OpenUserSettings(appName);
    if (section.isEmpty()) s->clear();
    else if (key.isEmpty()) s->remove(section);
    else s->remove(path(section, key));
    s->sync();
}
