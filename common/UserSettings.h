#pragma once
// The per-user settings store: small workstation settings kept per user, not
// in the database (theme, fonts, desk options, mail options, the reader
// barcode read rule). One QSettings store per application name, in the
// platform's native place; every window opens its store through these
// routines so that all of them agree on names and value forms.
//
// Values are texts, as the settings dialogs write them ("0"/"1", "True"/
// "False", numbers as their decimal text); a reader converts what it needs.
#include <QString>

#include <memory>

class QSettings;

// The application name of the program's own settings (sections "Settings",
// "Option", "EmailOption"): the program's title.
inline const QString kProgramTitle = QStringLiteral("Solvane");
// The application name of the settings the circulation programs of the family
// share on a workstation (section "BarReadRule").
inline const QString kCircFamilyApp = QStringLiteral("LT");

// The store of one application name; keys are addressed "section/key".
std::unique_ptr<QSettings> OpenUserSettings(const QString& appName);

// The text of a setting, or defaultValue when it is not stored.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// Stores the text of a setting (written through at once).
void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value);
// Removes one key; with an empty key the whole section.
void DeleteSetting(const QString& appName, const QString& section, const QString& key = QString());

// Secrets (the mail server's password) never lie in the store in clear: they
// are kept scrambled, as the connection file keeps the database password, and
// the store's file is readable by its owner only. The scrambling keeps the
// secret out of plain sight (a glance at the file, a backup listing); it is
// not encryption. A value stored in clear by an older version still reads.
QString GetSecretSetting(const QString& appName, const QString& section, const QString& key,
                         const QString& defaultValue = QString());
void SaveSecretSetting(const QString& appName, const QString& section, const QString& key,
                       const QString& value);
