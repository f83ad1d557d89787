#include "settings.h"

#include <QSettings>

namespace {
// One store per application name, all under one organisation folder, so the
// program's settings never mix with another program's.
QSettings store(const QString& appName) {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorin"), appName);
}
QString path(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }
}  // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    QSettings s = store(appName);
    const QVariant v = s.value(path(section, key));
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
    QSettings s = store(appName);
    s.setValue(path(section, key), value);
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, int value) {
    SaveSetting(appName, section, key, QString::number(value));
}

void SaveSettingBool(const QString& appName, const QString& section, const QString& key, bool value) {
    SaveSetting(appName, section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool HasSetting(const QString& appName, const QString& section, const QString& key) {
    QSettings s = store(appName);
    return s.contains(path(section, key));
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key) {
    QSettings s = store(appName);
    if (section.isEmpty()) s.clear();
    else if (key.isEmpty()) s.remove(section);
    else s.remove(path(section, key));
}
