/*
 * Keeps registry-style keys and typed values inside a user settings store, addressed by ClassKey,
 * SectionKey and ValueKey. Each operation that touches the store opens it anew through store() and
 * turns the address into a group with groupOf. Failures go through fail, which fills m_error and
 * answers false. SetValue creates the key path first and picks the stored type from ValueType,
 * while Value sets ValueType to the type it read. The association helpers write each entry twice
 * through writeTwice, and doing so moves ClassKey, SectionKey and ValueKey.
 */
#include "cRegistry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <memory>

#include "settings.h"

// Layout in the store: a key is a settings group "<root>/k<hex>/k<hex>...",
// each step named by the hexadecimal UTF-8 of its lower-cased name (so any
// name fits and names match without regard to case) and holding "name" with
// the spelling it was created with. A value of the key is the entry
// "v<hex of its lower-cased name>" holding its name, its type and its bytes
// in hexadecimal.

namespace {

// This is the longest key name splitPath accepts; a longer step makes the whole path invalid.
constexpr int kMaxKeyName = 255;

// Each call opens a fresh store, which is released when the caller's scope ends.
std::unique_ptr<QSettings> store() { return OpenUserSettings(kRegistryStore); }

// Only the four listed roots are known. Any other ClassKey gives "", which groupOf turns into an
// invalid address.
QString rootName(quint32 classKey) {
    switch (classKey) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    default: return QString();
    }
}

// Lower-casing before encoding is what makes lookups ignore case: "Run" and "RUN" both give
// "k72756e".
QString token(char kind, const QString& name) {
    return QLatin1Char(kind) + QString::fromLatin1(name.toLower().toUtf8().toHex());
}

// The key names of a path; false for a path the registry would refuse (an
// empty step, a name too long).
bool splitPath(const QString& section, QStringList& names) {
    names.clear();
    // An empty section means the root itself, so an empty name list is a valid result.
    if (section.isEmpty()) return true;
    names = section.split(QLatin1Char('\\'));
    for (const QString& n : names)
        if (n.isEmpty() || n.size() > kMaxKeyName) return false;
    return true;
}

// The settings group of a key ("" when the address is not valid).
QString groupOf(quint32 classKey, const QString& section) {
    const QString root = rootName(classKey);
    QStringList names;
    if (root.isEmpty() || !splitPath(section, names)) return QString();
    QString g = root;
    for (const QString& n : names) g += QLatin1Char('/') + token('k', n);
    return g;
}

bool keyExists(QSettings& s, const QString& group, bool isRoot) {
    // The root always exists. A deeper key exists only once CreateKey has written its name entry.
    return isRoot || s.contains(group + QStringLiteral("/name"));
}

QByteArray dwordBytes(quint32 n) {
    QByteArray b(4, '\0');
    // The bytes are little-endian: 0x01020304 gives 04 03 02 01.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return b;
}

quint32 dwordOf(const QByteArray& b) {
    quint32 n = 0;
    // At most four bytes are read and missing ones count as zero, so the two bytes 34 12 give
    // 0x1234.
    for (int i = 0; i < 4 && i < b.size(); ++i) n |= static_cast<quint32>(static_cast<uchar>(b[i])) << (8 * i);
    return n;
}

QString textOf(const QByteArray& bytes) {
    QString t = QString::fromUtf8(bytes);
    // Drops the one trailing NUL that SetValue appends to strings.
    if (t.endsWith(QChar(0))) t.chop(1);
    return t;
}

QString expandEnvironment(const QString& text) {
    static const QRegularExpression var(QStringLiteral("%([^%]+)%"));
    QString out;
    qsizetype at = 0;
    auto it = var.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        const QString name = m.captured(1);
        // A variable that is not set keeps its %name% text. With HOME=/h, "%HOME%/x %NOPE%" gives
        // "/h/x %NOPE%".
        out += qEnvironmentVariableIsSet(name.toLocal8Bit().constData()) ? qEnvironmentVariable(name.toLocal8Bit().constData())
                                                                          : m.captured(0);
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

}  // namespace

// Writes into m_error even from const members and always answers false, so callers can simply
// return fail(...).
bool cRegistry::fail(qint32 number, const QString& description) const {
    m_error.Number = number;
    m_error.Source = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".cRegistry");
    m_error.Description = description;
    return false;
}

QString cRegistry::classKeyText() const { return QString::number(static_cast<qint32>(ClassKey)); }

bool cRegistry::KeyExists() const {
    const QString g = groupOf(ClassKey, SectionKey);
    // An invalid address is reported as absent, and m_error is left unchanged.
    if (g.isEmpty()) return false;
    auto s = store();
    return keyExists(*s, g, SectionKey.isEmpty());
}

bool cRegistry::CreateKey() {
    QStringList names;
    const QString root = rootName(ClassKey);
    if (root.isEmpty() || !splitPath(SectionKey, names))
        return fail(kRegErrFailed, QStringLiteral("Failed to create registry Key: '") + SectionKey);
    auto s = store();
    QString g = root;
    for (const QString& n : names) {
        g += QLatin1Char('/') + token('k', n);
        // A step is written only when it is missing, so a key keeps its first spelling: creating
        // "Software" after "SOFTWARE" leaves "SOFTWARE".
        if (!s->contains(g + QStringLiteral("/name"))) s->setValue(g + QStringLiteral("/name"), n);
    }
    s->sync();
    // sync flushes the writes first, so status tells whether they reached storage.
    if (s->status() != QSettings::NoError)
        return fail(kRegErrFailed, QStringLiteral("Failed to create registry Key: '") + SectionKey);
    ok();
    return true;
}

bool cRegistry::DeleteKey() {
    const QString description = QStringLiteral("Failed to delete registry Key: '") + classKeyText() +
                                QStringLiteral("',Section: '") + SectionKey;
    const QString g = groupOf(ClassKey, SectionKey);
    // The root itself is never deleted.
    if (g.isEmpty() || SectionKey.isEmpty()) return fail(kRegErrFailed, description);
    auto s = store();
    if (!keyExists(*s, g, false)) return fail(kRegErrFailed, description);
    s->beginGroup(g);
    const QStringList groups = s->childGroups();
    s->endGroup();
    for (const QString& child : groups)
        if (child.startsWith(QLatin1Char('k'))) return fail(kRegErrFailed, description);
    // Removing the group drops the key's name entry and all of its values in one step.
    s->remove(g);
    s->sync();
    if (s->status() != QSettings::NoError) return fail(kRegErrFailed, description);
    ok();
    return true;
}

bool cRegistry::DeleteValue() {
    const QString g = groupOf(ClassKey, SectionKey);
    auto s = store();
    // An empty SectionKey addresses the root, which needs no name entry to exist.
    if (g.isEmpty() || !keyExists(*s, g, SectionKey.isEmpty()))
        return fail(kRegErrFailed, QStringLiteral("Failed to open key '") + classKeyText() +
                                       QStringLiteral("',Section: '") + SectionKey +
                                       QStringLiteral("' for delete access"));
    const QString entry = g + QLatin1Char('/') + token('v', ValueKey);
    const QString description = QStringLiteral("Failed to delete registry Key: '") + classKeyText() +
                                QStringLiteral("',Section: '") + SectionKey + QStringLiteral("',Key: '") + ValueKey;
    // Deleting a value that is absent counts as a failure.
    if (!s->contains(entry)) return fail(kRegErrFailed, description);
    s->remove(entry);
    s->sync();
    if (s->status() != QSettings::NoError) return fail(kRegErrFailed, description);
    ok();
    return true;
}

QVariant cRegistry::Value() {
    const QString g = groupOf(ClassKey, SectionKey);
    if (g.isEmpty()) return Default;
    auto s = store();
    if (!keyExists(*s, g, SectionKey.isEmpty())) return Default;
    // A stored value is a list of name, type number and hex bytes. Anything else, including a
    // missing entry, gives Default.
    const QStringList stored = s->value(g + QLatin1Char('/') + token('v', ValueKey)).toStringList();
    if (stored.size() != 3) return Default;
    bool okType = false;
    const int type = stored[1].toInt(&okType);
    if (!okType) return Default;
    const QByteArray bytes = QByteArray::fromHex(stored[2].toLatin1());
    // ValueType changes only once a well-formed entry is found, so an answer of Default leaves it
    // as it was.
    ValueType = type;
    switch (type) {
    case REG_SZ:
    case REG_MULTI_SZ: return textOf(bytes);
    case REG_EXPAND_SZ: return expandEnvironment(textOf(bytes));
    // For example, the stored bytes 04 03 02 01 read as 0x01020304.
    case REG_DWORD: return static_cast<qint32>(dwordOf(bytes));
    case REG_DWORD_BIG_ENDIAN: {
        // Only the first four bytes are reversed and then read little-endian, so 01 02 03 04 gives
        // 0x01020304.
        QByteArray reversed(bytes.left(4));
        std::reverse(reversed.begin(), reversed.end());
        return static_cast<qint32>(dwordOf(reversed));
    }
    // REG_BINARY and any unknown type come back as the raw bytes.
    default: return bytes;
    }
}

bool cRegistry::writeValue(int type, const QByteArray& bytes) {
    const QString g = groupOf(ClassKey, SectionKey);
    auto s = store();
    // No key check happens here; callers create the key first. The value's name is kept with its
    // original spelling for EnumerateValues.
    s->setValue(g + QLatin1Char('/') + token('v', ValueKey),
                QStringList{ValueKey, QString::number(type), QString::fromLatin1(bytes.toHex())});
    s->sync();
    return s->status() == QSettings::NoError;
}

bool cRegistry::SetValue(const QVariant& vValue) {
    const QString description = QStringLiteral("Failed to set registry value Key: '") + classKeyText() +
                                QStringLiteral("',Section: '") + SectionKey + QStringLiteral("',Key: '") + ValueKey +
                                QStringLiteral("' to value: '") + vValue.toString() + QStringLiteral("'");
    // The key path is created before any type check, so a value that is then refused still leaves
    // the key in place.
    if (!CreateKey()) return fail(kRegErrFailed, description);
    bool written = true;
    switch (ValueType) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        const QString text = vValue.toString();
        const qsizetype first = text.indexOf(QLatin1Char('%'));
        // The text counts as expandable when a "%" is followed, two or more characters later, by
        // another. So "%A%" counts, while "%%" and "50%" do not. The stored type follows the text,
        // whichever string type ValueType named.
        const bool expandable = first >= 0 && text.indexOf(QLatin1Char('%'), first + 2) >= 0;
        // The appended NUL is what textOf strips on reading.
        written = writeValue(expandable ? REG_EXPAND_SZ : REG_SZ, text.toUtf8() + QByteArray(1, '\0'));
        break;
    }
    case REG_BINARY:
        // Only a QByteArray is accepted. This failure carries an empty description.
        if (vValue.typeId() != QMetaType::QByteArray) return fail(kRegErrFailed, QString());
        written = writeValue(REG_BINARY, vValue.toByteArray());
        break;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
        switch (vValue.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
            // Both DWORD types are stored as REG_DWORD in little-endian order. For example, -1
            // becomes FF FF FF FF and reads back as -1.
            written = writeValue(REG_DWORD, dwordBytes(static_cast<quint32>(vValue.toInt())));
            break;
        default:
            break;  // anything but a whole number writes nothing, and that is no failure
        }
        break;
    default:
        // Any other ValueType writes nothing and fails with kRegErrSetValue.
        written = false;
        break;
    }
    if (!written) return fail(kRegErrSetValue, description);
    ok();
    return true;
}

bool cRegistry::SetRawValue(int type, const QByteArray& bytes) {
    // CreateKey has already filled m_error, so its error is passed on unchanged.
    if (!CreateKey()) return false;
    if (!writeValue(type, bytes)) return fail(kRegErrSetValue, QStringLiteral("Failed to set registry value"));
    ok();
    return true;
}

QStringList cRegistry::childNames(bool values) const {
    // The list starts with one empty entry, so names begin at position 1 and the counts subtract
    // one. An invalid or missing key yields just that entry, with a count of 0.
    QStringList names{QString()};
    const QString g = groupOf(ClassKey, SectionKey);
    if (g.isEmpty()) return names;
    auto s = store();
    if (!keyExists(*s, g, SectionKey.isEmpty())) return names;
    s->beginGroup(g);
    if (values) {
        for (const QString& k : s->childKeys()) {
            const QStringList stored = s->value(k).toStringList();
            // Only "v" entries with three parts count, so the key's own name entry is skipped.
            if (k.startsWith(QLatin1Char('v')) && stored.size() == 3) names << stored[0];
        }
    } else {
        for (const QString& child : s->childGroups())
            if (child.startsWith(QLatin1Char('k'))) names << s->value(child + QStringLiteral("/name")).toString();
    }
    s->endGroup();
    return names;
}

bool cRegistry::EnumerateValues(QStringList& sKeyNames, int& iKeyCount) const {
    sKeyNames = childNames(true);
    iKeyCount = sKeyNames.size() - 1;
    return true;
}

bool cRegistry::EnumerateSections(QStringList& sSect, int& iSectCount) const {
    sSect = childNames(false);
    iSectCount = sSect.size() - 1;
    ok();
    return true;
}

bool cRegistry::writeTwice(const QString& key, const QString& value) {
    // An empty ValueKey writes the value with the empty name. The HKEY_LOCAL_MACHINE write under
    // SOFTWARE\Classes happens only after the first write succeeds, and ClassKey and SectionKey
    // stay pointed at that second location.
    ValueKey.clear();
    ClassKey = HKEY_CLASSES_ROOT;
    SectionKey = key;
    if (!SetValue(value)) return false;
    ClassKey = HKEY_LOCAL_MACHINE;
    SectionKey = QStringLiteral("SOFTWARE\\Classes\\") + key;
    return SetValue(value);
}

bool cRegistry::CreateEXEAssociation(const QString& sExePath, const QString& sClassName,
                                     const QString& sClassDescription, const QString& sAssociation,
                                     const QString& sOpenMenuText, bool bSupportPrint, const QString& sPrintMenuText,
                                     bool bSupportNew, const QString& sNewMenuText, bool bSupportInstall,
                                     const QString& sInstallMenuText, int lDefaultIconIndex) {
    QString path = sExePath.trimmed();
    if (!path.startsWith(QLatin1Char('"'))) path.prepend(QLatin1Char('"'));
    // The program path ends up quoted once. tool.exe becomes "tool.exe", and a path already quoted
    // stays as it is. The size check stops a lone quote from counting as both ends.
    if (path.size() < 2 || !path.endsWith(QLatin1Char('"'))) path.append(QLatin1Char('"'));
    // %1 is quoted so that a file path with blanks stays one argument.
    const QString arg = QStringLiteral("\"%1\"");
    ValueType = REG_SZ;
    const QString shell = sClassName + QStringLiteral("\\shell\\");
    auto or_ = [](const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; };
    // The extension is written first, then the class, its verbs and their commands. The first
    // failed write stops the rest, and earlier entries stay in place.
    if (!writeTwice(QLatin1Char('.') + sAssociation, sClassName)) return false;
    if (!writeTwice(sClassName, sClassDescription)) return false;
    if (!writeTwice(shell + QStringLiteral("open"), or_(sOpenMenuText, QStringLiteral("&Open")))) return false;
    if (!writeTwice(shell + QStringLiteral("open\\command"), path + QLatin1Char(' ') + arg)) return false;
    if (bSupportPrint) {
        if (!writeTwice(shell + QStringLiteral("print"), or_(sPrintMenuText, QStringLiteral("&Print")))) return false;
        if (!writeTwice(shell + QStringLiteral("print\\command"), path + QStringLiteral(" /p ") + arg)) return false;
    }
    if (bSupportInstall) {
        if (!writeTwice(shell + QStringLiteral("add"), or_(sInstallMenuText, QStringLiteral("&Install ") + sAssociation)))
            return false;
        if (!writeTwice(shell + QStringLiteral("add\\command"), path + QStringLiteral(" /a ") + arg)) return false;
    }
    if (bSupportNew) {
        if (!writeTwice(shell + QStringLiteral("new"), or_(sNewMenuText, QStringLiteral("&New")))) return false;
        if (!writeTwice(shell + QStringLiteral("new\\command"), path + QStringLiteral(" /n ") + arg)) return false;
    }
    // A negative index writes no DefaultIcon. Index 2 gives the quoted path followed by ",2".
    if (lDefaultIconIndex >= 0 &&
        !writeTwice(sClassName + QStringLiteral("\\DefaultIcon"), path + QLatin1Char(',') + QString::number(lDefaultIconIndex)))
        return false;
    return true;
}

bool cRegistry::CreateAdditionalEXEAssociations(const QString& sClassName, const QVariant& vItems) {
    // Strings and byte arrays are refused even when they could convert to a list. The items come
    // in threes: verb name, menu text and command.
    const bool isList = vItems.canConvert<QVariantList>() && vItems.typeId() != QMetaType::QString &&
                        vItems.typeId() != QMetaType::QByteArray;
    const QVariantList items = isList ? vItems.toList() : QVariantList();
    if (!isList || items.size() % 3 != 0)
        return fail(kRegErrBadList,
                    QStringLiteral("Invalid parameter list passed to CreateAdditionalEXEAssociations - expected Name/Text/Command"));
    SectionKey = sClassName;
    // SectionKey is set first so that KeyExists checks the class key under the current ClassKey.
    if (!KeyExists())
        return fail(kRegErrNoClass, QStringLiteral("Error - attempt to create additional associations before class defined."));
    ValueType = REG_SZ;
    for (int i = 0; i + 2 < items.size(); i += 3) {
        const QString verb = sClassName + QStringLiteral("\\shell\\") + items[i].toString();
        // The results of these writes are not checked, so a failed pair does not stop the loop.
        writeTwice(verb, items[i + 1].toString());
        writeTwice(verb + QStringLiteral("\\command"), items[i + 2].toString());
    }
    ok();
    return true;
}
