/*
 * Reads and writes values of the one ini file named in File through the profile reader. Each
 * reader falls back to the caller's default when File is empty. ReadFile stores the path even when
 * no file exists there, so later writes can create it.
 */
#include "cProfile.h"

#include <QFileInfo>

#include "profile.h"

int cProfile::SetValue(const QString& KeyName, const QString& ValueName, const QString& value, bool Create) {
    Q_UNUSED(Create);
    if (File.isEmpty()) return 0;
    // A null value would remove the key: write an empty one instead.
    const QString text = value.isNull() ? QStringLiteral("") : value;
    return WritePrivateProfileString(KeyName, ValueName, text, File) ? 1 : 0;
}

bool cProfile::ReadFile(const QString& vData) {
    File = vData;
    return Read();
}

bool cProfile::Read() const { return !File.isEmpty() && QFileInfo(File).isFile(); }

QString cProfile::GetValues(const QString& KeyName, const QString& ValueName, const QString& defaultValue) const {
    if (File.isEmpty()) return defaultValue;
    // A null default is passed so that an absent value reads as empty and the caller's default is
    // applied here.
    const QString text = GetPrivateProfileString(KeyName, ValueName, QString(), File, kProfileBufferSize);
    return text.isEmpty() ? defaultValue : text;
}

int cProfile::GetValueI(const QString& KeyName, const QString& ValueName, int defaultValue) const {
    if (File.isEmpty()) return defaultValue;
    const QString text = GetPrivateProfileString(KeyName, ValueName, QString(), File, kProfileBufferSize);
    if (text.isEmpty()) return defaultValue;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // The text is trimmed first, so " 42 " gives 42. A number outside the 16-bit range gives 0,
    // not defaultValue.
    return ok && n >= -32768 && n <= 32767 ? n : 0;
}
