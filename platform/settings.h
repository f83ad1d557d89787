#pragma once
// The per-user settings store (QSettings in its native format): values kept
// per application name, section and key, as texts. The program keeps its
// settings under its title ("Solvane"); the barcode read rule keeps its two
// under the application name "LT".
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The program's title: the application name of its settings and the module
// name shown in the about box and the operation log.
inline const QString kProgramTitle = QStringLiteral("Solvane");
// The application name of the settings the circulation programs of the family
// share on a workstation (section "BarReadRule").
inline const QString kCircFamilyApp = QStringLiteral("LT");

// The store of one application name; keys are addressed "section/key".
std::unique_ptr<QSettings> OpenUserSettings(const QString& appName);

// The stored text of appName\section\key, or defaultValue when none is stored.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// A whole number stored as text; the default when missing or not a number.
int GetSettingInt(const QString& appName, const QString& section, const QString& key,
                  int defaultValue);
// A Boolean stored as "True"/"False" (also "1"/"0", "-1"); the default when missing.
bool GetSettingBool(const QString& appName, const QString& section, const QString& key,
                    bool defaultValue);

// Stores the value as text. Booleans are written "True"/"False".
void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value);
void SaveSetting(const QString& appName, const QString& section, const QString& key, int value);
void SaveSettingBool(const QString& appName, const QString& section, const QString& key, bool value);

// Whether a value is stored (tests and first-run checks).
bool HasSetting(const QString& appName, const QString& section, const QString& key);
// Removes a key (section empty: the whole application's store).
void DeleteSetting(const QString& appName, const QString& section = QString(),
                   const QString& key = QString());
