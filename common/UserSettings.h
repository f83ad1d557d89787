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

#include "settings.h"

// Secrets (the mail server's password) never lie in the store in clear: they
// are kept scrambled, as the connection file keeps the database password, and
// the store's file is readable by its owner only. The scrambling keeps the
// secret out of plain sight (a glance at the file, a backup listing); it is
// not encryption. A value stored in clear by an older version still reads.
QString GetSecretSetting(const QString& appName, const QString& section, const QString& key,
                         const QString& defaultValue = QString());
void SaveSecretSetting(const QString& appName, const QString& section, const QString& key,
                       const QString& value);
