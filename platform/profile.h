#pragma once
// Profile (ini) files with the rules of the Windows profile-string functions:
// named sections of key=value lines, section and key names matched without
// regard to letter case, a missing file, section or key giving the caller's
// default, values cut to the caller's buffer. Files are GBK with CR LF.
// This is the one ini reader and writer of the program.
#include <QString>
#include <QStringList>

// The buffer size the design's callers pass: 255 characters, of which one is
// the terminating NUL, so at most 254 bytes of a value come back.
constexpr int kProfileBufferSize = 255;

// The value of key in section, or defaultValue when the file, section or key
// is missing (without its trailing blanks). Blanks around the value are
// dropped and one pair of enclosing quotes is removed. The result holds at
// most bufferSize - 1 GBK bytes and never a split double-byte character.
QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& fileName,
                                int bufferSize = kProfileBufferSize);

// An integer value: the leading digits of the value, or defaultValue when the
// key is missing.
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& fileName);

// Writes key=value into section, creating the file, the section and the key as
// needed. A null value removes the key; a null key removes the whole section.
// Returns false when the file cannot be written.
bool WritePrivateProfileString(const QString& section, const QString& key,
                               const QString& value, const QString& fileName);

// The key names of a section in file order (empty when missing).
QStringList GetPrivateProfileKeys(const QString& section, const QString& fileName);
// The section names of a file in file order.
QStringList GetPrivateProfileSections(const QString& fileName);

// Path lookup under the program folder ignores letter case: the folder is
// spelt both "LT" and "Lt". Returns the existing path that matches the given
// one without regard to case, or the path itself when nothing matches.
QString ResolvePathIgnoringCase(const QString& path);
