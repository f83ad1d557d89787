#include "UserSettings.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>

namespace {

// The maker's folder in the per-user configuration place.
const QString kOrganization = QStringLiteral("Quorin");

// Marks a scrambled value, so that a value stored in clear still reads.
const QString kScrambledPrefix = QStringLiteral("~s1~");

QString path(const QString& section, const QString& key) {
    return key.isEmpty() ? section : section + QLatin1Char('/') + key;
}

QByteArray scramble(const QByteArray& bytes) {
    // A fixed key stream: enough to keep the text out of plain sight, and
    // the same on every workstation so that a copied profile still reads.
    static const QByteArray key("q8#Lr2%vT0!mZ7&c");
    QByteArray out = bytes;
    for (int i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ key[i % key.size()] ^ static_cast<char>(i * 31));
    return out;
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
    if (!stored.startsWith(kScrambledPrefix)) return stored;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kScrambledPrefix.size()).toLatin1());
    return QString::fromUtf8(scramble(raw));
}

void SaveSecretSetting(const QString& appName, const QString& section, const QString& key,
                       const QString& value) {
    auto s = OpenUserSettings(appName);
    const QString stored =
        value.isEmpty() ? QString()
                        : kScrambledPrefix + QString::fromLatin1(scramble(value.toUtf8()).toBase64());
    s->setValue(path(section, key), stored);
    s->sync();
    // The store holds a secret now: keep it to its owner.
    QFile::setPermissions(s->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
