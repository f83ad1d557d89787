#pragma once
// cRegistry: the program's key store, in place of the system registry. It
// keeps the registry's shape (root keys, key paths, named values with the
// registry's value types) in a store of the user's own (QSettings, the
// application name "Registry"), so the add-in registration and the file
// associations write there and nowhere else on the machine.
//
// An object carries the address of one value (ClassKey, SectionKey,
// ValueKey) and its ValueType; each operation works on that address. Key
// paths use "\" between keys; key and value names are matched without regard
// to letter case and keep the spelling they were created with.
//
// Failures of writing and deleting come back as a False status with the
// error kept in LastError() (number, source, description); nothing throws.
// Reads fall back to Default.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// Root keys, as the registry's handle values.
constexpr quint32 HKEY_CLASSES_ROOT = 0x80000000u;
constexpr quint32 HKEY_CURRENT_USER = 0x80000001u;
constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr quint32 HKEY_USERS = 0x80000003u;

// Value types, with the registry's own codes.
constexpr int REG_SZ = 1;                   // text
constexpr int REG_EXPAND_SZ = 2;            // text with %NAME% expanded when read
constexpr int REG_BINARY = 3;               // bytes
constexpr int REG_DWORD = 4;                // 32-bit number
constexpr int REG_DWORD_BIG_ENDIAN = 5;     // 32-bit number stored big-endian
constexpr int REG_MULTI_SZ = 7;             // list of texts

// Error numbers (32-bit, as the caller's error record holds them).
constexpr qint32 kRegErrFailed = 26001;
constexpr qint32 kRegErrSetValue = static_cast<qint32>(0x800469A9u);
constexpr qint32 kRegErrEnumerate = static_cast<qint32>(0x800469AAu);
constexpr qint32 kRegErrBadList = static_cast<qint32>(0x800469ACu);
constexpr qint32 kRegErrNoClass = static_cast<qint32>(0x800469ADu);

// The application name of the key store in the per-user settings.
inline const QString kRegistryStore = QStringLiteral("Registry");

struct RegistryError {
    qint32 Number = 0;    // 0: no error
    QString Source;       // the program file's name without extension + ".cRegistry"
    QString Description;
};

class cRegistry {
public:
    // True when SectionKey exists under ClassKey (an empty SectionKey is the
    // root itself).
    bool KeyExists() const;
    // Creates SectionKey with every missing key above it; True, or False with
    // error 26001 "Failed to create registry Key: '" + SectionKey.
    bool CreateKey();
    // Deletes SectionKey, which must have no sub-keys; True, or False with
    // error 26001 (a missing key or one with sub-keys).
    bool DeleteKey();
    // Deletes the value ValueKey of SectionKey; False with error 26001 when the
    // key cannot be opened or the value is missing.
    bool DeleteValue();

    // Reads ValueKey of SectionKey: Default when the key or value is missing
    // (ValueType unchanged); else ValueType becomes the stored type and the
    // answer is, by type: 1 and 7 the text (a list keeps the NULs between its
    // texts, without the final one); 2 the text with %NAME% expanded from the
    // environment (unknown names stay); 4 the number; 5 the number with its
    // bytes reversed; any other type a QByteArray of the stored bytes.
    QVariant Value();
    // Writes vValue by ValueType: 1 or 2 store the text as type 1, or as type
    // 2 when it holds a "%" and another one at least two characters further
    // on; 3 stores a QByteArray (anything else: error 26001); 4 or 5 store a
    // whole number as type 4, and a value that is no whole number writes
    // nothing and succeeds; any other type fails with error 0x800469A9.
    bool SetValue(const QVariant& vValue);

    // Stores bytes as they are under a given type (importing and tests: the
    // types Value() reads but SetValue never writes, 5 and 7). Text types
    // hold UTF-8 with their terminating NUL.
    bool SetRawValue(int type, const QByteArray& bytes);

    // The value names of SectionKey at positions 1..iKeyCount (element 0 is
    // empty); always True, a missing key gives 0 names.
    bool EnumerateValues(QStringList& sKeyNames, int& iKeyCount) const;
    // The sub-key names of SectionKey at positions 1..iSectCount (element 0 is
    // empty); True, a missing key gives 0.
    bool EnumerateSections(QStringList& sSect, int& iSectCount) const;

    // A file association, written into this store only: under
    // HKEY_CLASSES_ROOT and again under HKEY_LOCAL_MACHINE "SOFTWARE\Classes\"
    // (ClassKey is HKEY_LOCAL_MACHINE afterwards). False on the first write
    // that fails.
    bool CreateEXEAssociation(const QString& sExePath, const QString& sClassName, const QString& sClassDescription,
                              const QString& sAssociation, const QString& sOpenMenuText = QString(),
                              bool bSupportPrint = false, const QString& sPrintMenuText = QString(),
                              bool bSupportNew = false, const QString& sNewMenuText = QString(),
                              bool bSupportInstall = false, const QString& sInstallMenuText = QString(),
                              int lDefaultIconIndex = -1);
    // More verbs of a class already defined: vItems holds triples of verb
    // name, menu text and command. False with 0x800469AC for a list whose
    // length is no multiple of 3 (or no list), 0x800469AD when the class key
    // is missing under ClassKey. Single writes that fail are ignored.
    bool CreateAdditionalEXEAssociations(const QString& sClassName, const QVariant& vItems);

    // The error of the last operation that failed (Number 0 after success).
    const RegistryError& LastError() const { return m_error; }

    int ValueType = 0;
    quint32 ClassKey = 0;
    QString SectionKey;
    QString ValueKey;
    QVariant Default;

private:
    bool fail(qint32 number, const QString& description) const;
    void ok() const { m_error = RegistryError(); }
    QString classKeyText() const;
    bool writeValue(int type, const QByteArray& bytes);
    bool writeTwice(const QString& key, const QString& value);
    // The value names (values true) or sub-key names of SectionKey from
    // position 1, element 0 empty.
    QStringList childNames(bool values) const;

    mutable RegistryError m_error;
};
