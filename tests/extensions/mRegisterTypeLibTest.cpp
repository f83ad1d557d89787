// Registering add-in components from their metadata, without running them,
// and making and calling their objects once registered.
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include "AddinHost.h"
#include "cRegistry.h"
#include "mRegisterTypeLib.h"
#include "settings.h"

namespace {

const QString kConnect = QStringLiteral("{1B6E9D20-5C7A-4E3B-8F14-6A2D9C0E7B21}");
const QString kTools = QStringLiteral("{2C7F0E31-6D8B-4F4C-9025-7B3E0D1F8C32}");
const QString kLib = QStringLiteral("{7D0C2A61-3F4B-4C1E-9A55-0B8E3D2F6A11}");

// Builds the path of a test plugin from the running program's folder, adding the "lib" prefix and
// ".so" suffix, so plugin("testaddin") gives <program folder>/testplugins/libtestaddin.so; it does
// not check that the file exists.
QString plugin(const char* name) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/testplugins/lib") + QLatin1String(name) +
           QStringLiteral(".so");
}

// Each test starts and ends with an empty settings store, so registrations never carry from one
// test to the next. QUORIN_ADDIN_TRACE points at a file that does not exist yet, and the tests
// treat that file appearing as proof that a plugin's own code ran.
class TypeLib : public ::testing::Test {
protected:
    // The store is cleared and the trace variable set before the test body runs, so nothing the
    // test calls can load a plugin without the trace path set.
    void SetUp() override {
        DeleteSetting(kRegistryStore);
        trace = dir.filePath("trace.txt");
        qputenv("QUORIN_ADDIN_TRACE", trace.toLocal8Bit());
    }
    void TearDown() override {
        qunsetenv("QUORIN_ADDIN_TRACE");
        DeleteSetting(kRegistryStore);
    }
    // Reads one value below HKEY_CLASSES_ROOT, where an empty name means the key's default value.
    // An absent value comes back as "<missing>", so a present but empty value, expected as "" for
    // the category keys, stays distinguishable from a missing one.
    QString value(const QString& key, const QString& name = QString()) {
        cRegistry reg;
        reg.ClassKey = HKEY_CLASSES_ROOT;
        reg.SectionKey = key;
        reg.ValueKey = name;
        reg.Default = QStringLiteral("<missing>");
        return reg.Value().toString();
    }
    bool exists(const QString& key) {
        cRegistry reg;
        reg.ClassKey = HKEY_CLASSES_ROOT;
        reg.SectionKey = key;
        return reg.KeyExists();
    }
    // Every key of the store under the classes root.
    QStringList allKeys() {
        QStringList out;
        // std::function lets the lambda call itself to walk the tree depth first.
        // EnumerateSections fills subs from index 1 to n, which is why the loop runs 1..n.
        // Top-level names get no prefix and deeper ones are joined with a backslash, as in "CLSID"
        // then "CLSID\{…}". The final sort makes two walks comparable whatever order the store
        // enumerates in.
        std::function<void(const QString&)> walk = [&](const QString& key) {
            cRegistry reg;
            reg.ClassKey = HKEY_CLASSES_ROOT;
            reg.SectionKey = key;
            QStringList subs;
            int n = 0;
            reg.EnumerateSections(subs, n);
            for (int i = 1; i <= n; ++i) {
                const QString k = key.isEmpty() ? subs[i] : key + "\\" + subs[i];
                out << k;
                walk(k);
            }
        };
        walk(QString());
        out.sort();
        return out;
    }
    QTemporaryDir dir;
    QString trace;
};

}  // namespace

// Library name, identifier, version, description and classes all come from the plugin's metadata.
// The trace file staying absent shows that reading them never ran the plugin's code.
TEST_F(TypeLib, MetadataIsReadWithoutLoading) {
    AddinLibraryInfo lib;
    QString why;
    ASSERT_TRUE(ReadAddinLibraryInfo(plugin("testaddin"), lib, &why)) << why.toStdString();
    EXPECT_EQ(lib.Name, "QuorinTestAddin");
    EXPECT_EQ(lib.Guid, kLib);
    EXPECT_EQ(lib.Major, 2);
    EXPECT_EQ(lib.Minor, 3);
    EXPECT_EQ(lib.Description, "Quorin test add-in 测试插件");
    // Connect's minor version 10 is the value that later appears as the class's VERSION "1.10".
    ASSERT_EQ(lib.Classes.size(), 2);
    EXPECT_EQ(lib.Classes[0].Name, "Connect");
    EXPECT_EQ(lib.Classes[0].Minor, 10);
    EXPECT_EQ(lib.File, QFileInfo(plugin("testaddin")).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(trace));
}

// Registering a second time must leave exactly the same key set as the first.
// IsTypeLibraryRegistered answers 0 before and 1 after.
TEST_F(TypeLib, RegisteringWritesEveryKeyOfEveryClassTwiceOver) {
    const QString file = QFileInfo(plugin("testaddin")).absoluteFilePath();
    EXPECT_EQ(IsTypeLibraryRegistered(file), 0);
    EXPECT_TRUE(RegisterTypeLibrary(file, true));
    const QStringList first = allKeys();
    EXPECT_TRUE(RegisterTypeLibrary(file, true));
    EXPECT_EQ(allKeys(), first);
    EXPECT_EQ(IsTypeLibraryRegistered(file), 1);
    // Registering reads metadata only: the component's code never ran.
    EXPECT_FALSE(QFileInfo::exists(trace));

    const QString clsid = "CLSID\\" + kConnect;
    struct Case {
        QString key;
        QString name;
        QString value;
    };
    // Expected layout: each class gets CLSID\{class} (default value is the ProgID) with
    // InprocServer32 holding the absolute file, ProgID, TypeLib and VERSION. VERSION is the
    // class's major.minor, so Connect gives "1.10" and Tools "1.0". Each ProgID key has a Clsid
    // subkey pointing back. The library gets TypeLib\{lib}\2.3, from Major 2 and Minor 3, holding
    // the description.
    for (const Case& c : {Case{clsid, "", "QuorinTestAddin.Connect"},
                          Case{clsid + "\\Implemented Categories", "", ""},
                          Case{clsid + "\\Implemented Categories\\{40FC6ED5-2438-11CF-A3DB-080036F12502}", "", ""},
                          Case{clsid + "\\InprocServer32", "", file},
                          Case{clsid + "\\InprocServer32", "ThreadingModel", "Apartment"},
                          Case{clsid + "\\ProgID", "", "QuorinTestAddin.Connect"},
                          Case{clsid + "\\Programmable", "", ""}, Case{clsid + "\\TypeLib", "", kLib},
                          Case{clsid + "\\VERSION", "", "1.10"},
                          Case{"QuorinTestAddin.Connect", "", "QuorinTestAddin.Connect"},
                          Case{"QuorinTestAddin.Connect\\Clsid", "", kConnect},
                          Case{"CLSID\\" + kTools + "\\VERSION", "", "1.0"},
                          Case{"QuorinTestAddin.Tools\\Clsid", "", kTools},
                          Case{"TypeLib\\" + kLib + "\\2.3", "", "Quorin test add-in 测试插件"}})
        EXPECT_EQ(value(c.key, c.name), c.value) << c.key.toStdString() << " " << c.name.toStdString();
}

TEST_F(TypeLib, UnregisteringDeletesTheKeysAndFailsWhenAlreadyGone) {
    const QString file = plugin("testaddin");
    ASSERT_TRUE(RegisterTypeLibrary(file, true));
    // Another component's key beside ours stays.
    cRegistry other;
    other.ClassKey = HKEY_CLASSES_ROOT;
    other.SectionKey = "Other.Class\\Clsid";
    ASSERT_TRUE(other.CreateKey());
    EXPECT_TRUE(RegisterTypeLibrary(file, false));
    // After unregistering, only the shared top-level CLSID and TypeLib keys and the other
    // component's keys remain.
    EXPECT_EQ(allKeys(), (QStringList{"CLSID", "Other.Class", "Other.Class\\Clsid", "TypeLib"}));
    EXPECT_EQ(IsTypeLibraryRegistered(file), 0);

    // Lib.Class\Clsid gone: False at once, nothing deleted.
    ASSERT_TRUE(RegisterTypeLibrary(file, true));
    cRegistry reg;
    reg.ClassKey = HKEY_CLASSES_ROOT;
    reg.SectionKey = "QuorinTestAddin.Connect\\Clsid";
    // With one class's ProgID\Clsid key gone, unregistering returns false and the key list is
    // unchanged. The lookup therefore fails before any key is deleted.
    ASSERT_TRUE(reg.DeleteKey());
    const QStringList before = allKeys();
    EXPECT_FALSE(RegisterTypeLibrary(file, false));
    EXPECT_EQ(allKeys(), before);
    EXPECT_FALSE(QFileInfo::exists(trace));
}

// Refused inputs: a missing path, an empty path, a text file that merely starts with "MZ", a
// library that is not a plugin, and another component's plugin. Each must fail both ways, give -1
// (distinct from 0, not registered) and write no key.
TEST_F(TypeLib, FilesThatAreNoComponentOfOursAreRefusedUnloaded) {
    QFile text(dir.filePath("addin.dll"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("MZ not a library");
    text.close();
    for (const QString& file : {dir.filePath("missing.so"), QString(), text.fileName(), plugin("notaplugin"),
                                plugin("otheraddin")}) {
        // Checks that each input is what its case needs (missing ones named so, the others
        // present), so a refusal comes from the file's content and not from a missing test file.
        EXPECT_TRUE(file.isEmpty() || file.contains("missing") || QFileInfo::exists(file)) << file.toStdString();
        EXPECT_FALSE(RegisterTypeLibrary(file, true)) << file.toStdString();
        EXPECT_FALSE(RegisterTypeLibrary(file, false)) << file.toStdString();
        EXPECT_EQ(IsTypeLibraryRegistered(file), -1);
        EXPECT_TRUE(allKeys().isEmpty()) << file.toStdString();
    }
    // None of them was loaded: no trace of their load code.
    EXPECT_FALSE(QFileInfo::exists(trace));
}

TEST_F(TypeLib, RegisteredClassesGiveOneObjectPerRunCalledByName) {
    QString why;
    // Creation fails and fills the reason text until the class is registered.
    EXPECT_EQ(AddinCreateObject("QuorinTestAddin.Connect", &why), nullptr);  // not registered yet
    EXPECT_FALSE(why.isEmpty());
    ASSERT_TRUE(RegisterTypeLibrary(plugin("testaddin"), true));
    QObject* connect = AddinCreateObject("QuorinTestAddin.Connect", &why);
    ASSERT_NE(connect, nullptr) << why.toStdString();
    // The ProgID is matched without regard to case, and the same object comes back on each request
    // for that class.
    EXPECT_EQ(AddinCreateObject("quorintestaddin.connect"), connect);
    EXPECT_NE(AddinCreateObject("QuorinTestAddin.Tools"), nullptr);
    EXPECT_EQ(AddinCreateObject("QuorinTestAddin.Nothing"), nullptr);
    // Loading it ran its code, once.
    QFile t(trace);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    // The trace holds the plugin's name once after three creations, so its load code ran a single
    // time.
    EXPECT_EQ(t.readAll(), "testaddin\n");

    QVariantList args{2, 3};
    QVariant result;
    // Method names are matched without regard to case: "add" reaches the method that "Add" names
    // later.
    ASSERT_TRUE(AddinInvoke(connect, "add", args, &result));
    EXPECT_EQ(result.toInt(), 5);
    QVariantList out{QVariant()};
    // An out parameter is written back into the argument list, and a method without a return value
    // leaves result invalid.
    ASSERT_TRUE(AddinInvoke(connect, "Fill", out, &result));
    EXPECT_EQ(out[0].toString(), "已填写");
    EXPECT_FALSE(result.isValid());
    QVariantList none;
    ASSERT_TRUE(AddinInvoke(connect, "Calls", none, &result));
    ASSERT_TRUE(AddinInvoke(connect, "Calls", none, &result));
    // The count of 2 shows both calls reached the one object AddinCreateObject returned.
    EXPECT_EQ(result.toInt(), 2);  // the same object both times
    QVariantList five{"a", "b", "c", "d", "e"};
    ASSERT_TRUE(AddinInvoke(connect, "Five", five, &result));
    EXPECT_EQ(result.toString(), "abcde");
    // Five arguments are accepted, six refused.
    QVariantList six{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(AddinInvoke(connect, "Five", six, &result));
    EXPECT_FALSE(AddinInvoke(connect, "Add", none, &result));  // wrong count
    EXPECT_FALSE(AddinInvoke(connect, "NoSuchMethod", none, &result));
    // Methods the object inherits from QObject, such as deleteLater, cannot be invoked.
    EXPECT_FALSE(AddinInvoke(connect, "deleteLater", none, &result));  // not a method of the component's own

    // A store entry pointing at another file is not followed.
    cRegistry reg;
    reg.ClassKey = HKEY_CLASSES_ROOT;
    reg.SectionKey = "CLSID\\" + kTools + "\\InprocServer32";
    reg.ValueType = REG_SZ;
    // Pointing the Tools class's server at the other plugin makes creation fail even though a
    // Tools object was made earlier, and the unchanged trace shows the other file was never
    // loaded.
    ASSERT_TRUE(reg.SetValue(plugin("otheraddin")));
    EXPECT_EQ(AddinCreateObject("QuorinTestAddin.Tools", &why), nullptr);
    t.close();
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), "testaddin\n");
}
