/*
 * Reads a plugin component's library and class descriptions from its Qt plugin metadata without
 * loading it, and writes or removes the matching type-library and class keys under
 * HKEY_CLASSES_ROOT through cRegistry. ReadAddinLibraryInfo checks every name, GUID and version
 * before any key is built from them, and both RegisterTypeLibrary and IsTypeLibraryRegistered
 * start with it. registerLibrary writes the version key, then for each class its CLSID subtree and
 * ProgID pair. unregisterLibrary deletes these children before parents, and drops the library key
 * once no version is left. Both stop at the first write or delete that fails.
 */
#include "mRegisterTypeLib.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QSet>

#include "AddinComponent.h"
#include "cRegistry.h"

namespace {

// The one component category under which every registered class is listed.
const QString kCategory = QStringLiteral("{40FC6ED5-2438-11CF-A3DB-080036F12502}");

// Lets a check set its reason and return false in one statement; when why is null, only false is
// returned.
bool failWith(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

// Accepts only the braced 8-4-4-4-12 hexadecimal form, 38 characters in all, in either case; the
// anchors reject any text around it.
bool isGuid(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    return re.match(text).hasMatch();
}

// Library and class names become key names: a plain identifier keeps a
// component from writing anywhere else in the store.
bool isName(const QString& text) {
    // A letter or underscore followed by at most 99 letters, digits or underscores, so dots and
    // backslashes, which would add a ProgID part or a key level, are refused.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,99}$"));
    return re.match(text).hasMatch();
}

// One to five decimal digits on each side, so the values always fit an int. For example, "1.2"
// gives major 1 and minor 2, while "1", "1.2.3" and non-string values fail.
bool parseVersion(const QJsonValue& value, int& major, int& minor) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})$"));
    const auto m = re.match(value.toString());
    if (!m.hasMatch()) return false;
    major = m.captured(1).toInt();
    minor = m.captured(2).toInt();
    return true;
}

// The version in the key name is hexadecimal: major 10, minor 1 gives TypeLib\{guid}\a.1. The
// class VERSION value stays decimal.
QString versionKey(const AddinLibraryInfo& lib) {
    return QStringLiteral("TypeLib\\") + lib.Guid + QLatin1Char('\\') + QString::number(lib.Major, 16) +
           QLatin1Char('.') + QString::number(lib.Minor, 16);
}

// Writes the default value of a key as text (creating the key).
bool writeKey(cRegistry& reg, const QString& key, const QString& value) {
    reg.SectionKey = key;
    // ValueKey is cleared so that the key's default value is written. SectionKey stays on this key
    // afterwards, and the ThreadingModel write below depends on that.
    reg.ValueKey.clear();
    reg.ValueType = REG_SZ;
    return reg.SetValue(value);
}

bool deleteKey(cRegistry& reg, const QString& key) {
    reg.SectionKey = key;
    return reg.DeleteKey();
}

bool registerLibrary(const AddinLibraryInfo& lib) {
    cRegistry reg;
    reg.ClassKey = HKEY_CLASSES_ROOT;
    if (!writeKey(reg, versionKey(lib), lib.Description)) return false;
    for (const AddinClassInfo& c : lib.Classes) {
        // The ProgID is "Library.Class", both parts already checked by isName.
        const QString progId = lib.Name + QLatin1Char('.') + c.Name;
        const QString clsid = QStringLiteral("CLSID\\") + c.Guid;
        if (!writeKey(reg, clsid, progId)) return false;
        if (!writeKey(reg, clsid + QStringLiteral("\\Implemented Categories"), QString())) return false;
        if (!writeKey(reg, clsid + QStringLiteral("\\Implemented Categories\\") + kCategory, QString())) return false;
        if (!writeKey(reg, clsid + QStringLiteral("\\InprocServer32"), lib.File)) return false;
        // ThreadingModel is a named value on the InprocServer32 key that writeKey has just
        // written.
        reg.ValueKey = QStringLiteral("ThreadingModel");
        if (!reg.SetValue(QStringLiteral("Apartment"))) return false;
        if (!writeKey(reg, clsid + QStringLiteral("\\ProgID"), progId)) return false;
        if (!writeKey(reg, clsid + QStringLiteral("\\Programmable"), QString())) return false;
        if (!writeKey(reg, clsid + QStringLiteral("\\TypeLib"), lib.Guid)) return false;
        if (!writeKey(reg, clsid + QStringLiteral("\\VERSION"),
                      QString::number(c.Major) + QLatin1Char('.') + QString::number(c.Minor)))
            return false;
        // The ProgID key's default value is the ProgID itself, and its Clsid subkey points back to
        // the class.
        if (!writeKey(reg, progId, progId)) return false;
        if (!writeKey(reg, progId + QStringLiteral("\\Clsid"), c.Guid)) return false;
    }
    return true;
}

bool unregisterLibrary(const AddinLibraryInfo& lib) {
    cRegistry reg;
    reg.ClassKey = HKEY_CLASSES_ROOT;
    for (const AddinClassInfo& c : lib.Classes) {
        const QString progId = lib.Name + QLatin1Char('.') + c.Name;
        const QString clsid = QStringLiteral("CLSID\\") + c.Guid;
        if (!deleteKey(reg, progId + QStringLiteral("\\Clsid"))) return false;
        if (!deleteKey(reg, progId)) return false;
        for (const char* sub : {"\\VERSION", "\\TypeLib", "\\Programmable", "\\ProgID"})
            if (!deleteKey(reg, clsid + QLatin1String(sub))) return false;
        // The named value is deleted before the key that holds it.
        reg.SectionKey = clsid + QStringLiteral("\\InprocServer32");
        reg.ValueKey = QStringLiteral("ThreadingModel");
        if (!reg.DeleteValue()) return false;
        if (!deleteKey(reg, clsid + QStringLiteral("\\InprocServer32"))) return false;
        if (!deleteKey(reg, clsid + QStringLiteral("\\Implemented Categories\\") + kCategory)) return false;
        if (!deleteKey(reg, clsid + QStringLiteral("\\Implemented Categories"))) return false;
        if (!deleteKey(reg, clsid)) return false;
    }
    if (!deleteKey(reg, versionKey(lib))) return false;
    // The library's key goes with its last registered version.
    reg.SectionKey = QStringLiteral("TypeLib\\") + lib.Guid;
    QStringList versions;
    int left = 0;
    reg.EnumerateSections(versions, left);
    // The library key is deleted only when EnumerateSections leaves left at 0, and a failure of
    // that delete does not change the result.
    if (left == 0) reg.DeleteKey();
    return true;
}

}  // namespace

bool ReadAddinLibraryInfo(const QString& file, AddinLibraryInfo& info, QString* why) {
    // info is reset first, so a failed read leaves no fields from an earlier call.
    info = AddinLibraryInfo();
    const QFileInfo fi(file);
    if (file.isEmpty() || !fi.isFile()) return failWith(why, QStringLiteral("文件不存在：") + file);
    // The absolute path is what InprocServer32 receives, so a relative argument still registers a
    // full path.
    info.File = fi.absoluteFilePath();
    // The metadata is read from the file's data; the library is not loaded.
    const QJsonObject meta = QPluginLoader(info.File).metaData();
    if (meta.isEmpty()) return failWith(why, QStringLiteral("不是插件：") + file);
    // The plugin's IID must equal QUORIN_ADDIN_COMPONENT_IID exactly.
    if (meta.value(QStringLiteral("IID")).toString() != QLatin1String(QUORIN_ADDIN_COMPONENT_IID))
        return failWith(why, QStringLiteral("不是本系统的插件组件：") + file);
    const QJsonObject data = meta.value(QStringLiteral("MetaData")).toObject();
    info.Name = data.value(QStringLiteral("Library")).toString();
    info.Guid = data.value(QStringLiteral("Guid")).toString();
    info.Description = data.value(QStringLiteral("Description")).toString();
    if (!isName(info.Name) || !isGuid(info.Guid) ||
        !parseVersion(data.value(QStringLiteral("Version")), info.Major, info.Minor))
        return failWith(why, QStringLiteral("插件组件的库说明不完整：") + file);
    const QJsonArray classes = data.value(QStringLiteral("Classes")).toArray();
    // Class names and GUIDs go into one lowercase set, so two classes named Foo and foo, or
    // sharing a GUID in any case, refuse the whole file.
    QSet<QString> seen;
    for (const QJsonValue& v : classes) {
        const QJsonObject o = v.toObject();
        AddinClassInfo c;
        c.Name = o.value(QStringLiteral("Name")).toString();
        c.Guid = o.value(QStringLiteral("Guid")).toString();
        if (!isName(c.Name) || !isGuid(c.Guid) || !parseVersion(o.value(QStringLiteral("Version")), c.Major, c.Minor) ||
            seen.contains(c.Name.toLower()) || seen.contains(c.Guid.toLower()))
            return failWith(why, QStringLiteral("插件组件的类说明不完整：") + file);
        seen << c.Name.toLower() << c.Guid.toLower();
        info.Classes << c;
    }
    // A library without classes is refused too, so a registration always writes at least one
    // class.
    if (info.Classes.isEmpty()) return failWith(why, QStringLiteral("插件组件没有类：") + file);
    return true;
}

bool RegisterTypeLibrary(const QString& file, bool bRegister) {
    AddinLibraryInfo lib;
    // A file that cannot be read returns false before the store is touched.
    if (!ReadAddinLibraryInfo(file, lib)) return false;
    return bRegister ? registerLibrary(lib) : unregisterLibrary(lib);
}

// Returns -1 for an unreadable file, 0 when the version key is missing or its default value
// differs from Description, and 1 when it matches. A build with a changed description therefore
// reads as 0.
int IsTypeLibraryRegistered(const QString& file) {
    AddinLibraryInfo lib;
    if (!ReadAddinLibraryInfo(file, lib)) return -1;
    cRegistry reg;
    reg.ClassKey = HKEY_CLASSES_ROOT;
    reg.SectionKey = versionKey(lib);
    if (!reg.KeyExists()) return 0;
    return reg.Value().toString() == lib.Description ? 1 : 0;
}
