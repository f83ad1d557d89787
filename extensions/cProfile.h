#pragma once
// cProfile: the values of one ini file (named sections of key=value lines),
// read and written with the program's one profile reader (platform/profile):
// section and key names without regard to letter case, GBK with CR LF, a
// value read through a buffer of 255 characters, so at most 254 bytes of it
// come back. In every member KeyName is the section and ValueName the key.
// No member reports an error: missing files, sections and keys give the
// caller's default, and writing creates what is missing.
#include <QString>

class cProfile {
public:
    // Writes value under ValueName of section KeyName, creating the file,
    // section and key when missing (Create is accepted and has no effect).
    // 1 when written, 0 when the file could not be written.
    int SetValue(const QString& KeyName, const QString& ValueName, const QString& value, bool Create = true);

    // Sets File to vData and answers whether a file exists there.
    bool ReadFile(const QString& vData);
    // Whether a file exists at File.
    bool Read() const;

    // The value, or defaultValue when it reads as no characters (a missing
    // file, section or key, or an empty value).
    QString GetValues(const QString& KeyName, const QString& ValueName, const QString& defaultValue) const;
    // The value as a 16-bit whole number: defaultValue when it reads as no
    // characters; 0 when the text is no such number ("abc", "70000").
    int GetValueI(const QString& KeyName, const QString& ValueName, int defaultValue) const;

    // The full path of the ini file; empty in a new object.
    QString File;
};
