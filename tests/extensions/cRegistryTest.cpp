// The program's key store: keys, values of the registry's types, error
// records and file associations.
#include "testsupport.h"

#include "cRegistry.h"
#include "settings.h"

namespace {

// Every test starts and ends by deleting the kRegistryStore setting, so no values carry over
// between tests, and each starts with HKEY_CLASSES_ROOT as the root. cRegistry takes the root, key
// path and value name from its ClassKey, SectionKey and ValueKey fields, not from arguments, so
// the helpers set those fields before each call.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteSetting(kRegistryStore);
        reg.ClassKey = HKEY_CLASSES_ROOT;
    }
    void TearDown() override { DeleteSetting(kRegistryStore); }
    // Writes one value with the given type, answering the status.
    bool write(const QString& key, const QString& name, int type, const QVariant& value) {
        reg.SectionKey = key;
        reg.ValueKey = name;
        // ValueType is the type the write uses; after a read the tests find the stored type in the
        // same field.
        reg.ValueType = type;
        return reg.SetValue(value);
    }
    // Leaves ValueType untouched before the read, so a test can tell whether Value() replaced it.
    QVariant read(const QString& key, const QString& name) {
        reg.SectionKey = key;
        reg.ValueKey = name;
        return reg.Value();
    }
    cRegistry reg;
};

}  // namespace

TEST_F(Registry, MissingKeyGivesDefaultAndKeepsTheType) {
    // A missing key answers Default, and so does a missing value under an existing key. ValueType
    // keeps whatever it held (4, then 7), which shows that a failed read does not set it.
    reg.Default = QStringLiteral("无");
    reg.ValueType = 4;
    EXPECT_EQ(read("No\\Such\\Key", ""), QVariant(QStringLiteral("无")));
    EXPECT_EQ(reg.ValueType, 4);
    // A key that exists but lacks the value: the same.
    ASSERT_TRUE(write("Has", "a", REG_SZ, "1"));
    reg.ValueType = 7;
    EXPECT_EQ(read("Has", "b"), QVariant(QStringLiteral("无")));
    EXPECT_EQ(reg.ValueType, 7);
    EXPECT_FALSE(cRegistry().Value().isValid());  // Default empty in a new object
}

TEST_F(Registry, TextTypesAsStoredAndRead) {
    struct Case {
        const char* text;
        int storedType;
    };
    qputenv("QUORIN_REG_TEST", "展开值");
    // A text written as REG_SZ comes back marked REG_EXPAND_SZ when it holds a %name% pair, as in
    // "a%b%". "%%" with nothing between the signs and a lone "100%" stay REG_SZ. Only the REG_SZ
    // cases compare the text, since the others are read back expanded.
    for (const Case& c : {Case{"plain", REG_SZ}, Case{"%QUORIN_REG_TEST%", REG_EXPAND_SZ}, Case{"%%", REG_SZ},
                          Case{"a%b%", REG_EXPAND_SZ}, Case{"100%", REG_SZ}, Case{"中文 值", REG_SZ}}) {
        ASSERT_TRUE(write("Types", "v", REG_SZ, QString::fromUtf8(c.text))) << c.text;
        // Clearing ValueType to 0 before each read shows that the read is what sets the stored
        // type.
        reg.ValueType = 0;
        const QVariant v = read("Types", "v");
        EXPECT_EQ(reg.ValueType, c.storedType) << c.text;
        if (c.storedType == REG_SZ) {
            EXPECT_EQ(v.toString(), QString::fromUtf8(c.text));
        }
    }
    // On reading, only a variable that is set is expanded; the unset one stays as it was written,
    // percent signs included.
    ASSERT_TRUE(write("Types", "v", REG_EXPAND_SZ, "%QUORIN_REG_TEST%\\%QUORIN_REG_UNSET%"));
    EXPECT_EQ(read("Types", "v").toString(), "展开值\\%QUORIN_REG_UNSET%");
    // Unset so that no later test sees the variable.
    qunsetenv("QUORIN_REG_TEST");
}

TEST_F(Registry, NumbersBytesAndLists) {
    // The number comes back as the same int, and ValueType reports REG_DWORD.
    ASSERT_TRUE(write("Num", "n", REG_DWORD, 0x01020304));
    EXPECT_EQ(read("Num", "n"), QVariant(0x01020304));
    EXPECT_EQ(reg.ValueType, REG_DWORD);
    // Type 5 is written as a little-endian number of type 4.
    ASSERT_TRUE(write("Num", "m", REG_DWORD_BIG_ENDIAN, QVariant::fromValue<short>(-2)));
    // The short -2 comes back as the int -2, and ValueType reports REG_DWORD rather than the
    // big-endian type asked for.
    EXPECT_EQ(read("Num", "m"), QVariant(-2));
    EXPECT_EQ(reg.ValueType, REG_DWORD);
    // "abc" as a number writes nothing and is no failure.
    EXPECT_TRUE(write("Num", "abc", REG_DWORD, "abc"));
    EXPECT_EQ(reg.LastError().Number, 0);
    // A default of -1 coming back shows that nothing was stored under "abc".
    reg.Default = -1;
    EXPECT_EQ(read("Num", "abc"), QVariant(-1));

    // A big-endian number stored by another writer is read with its bytes reversed.
    reg.SectionKey = "Num";
    reg.ValueKey = "be";
    // Stores the bytes 00 00 01 02 under the big-endian type. Reading them in reverse order gives
    // 0x102 (258), and ValueType keeps REG_DWORD_BIG_ENDIAN.
    ASSERT_TRUE(reg.SetRawValue(REG_DWORD_BIG_ENDIAN, QByteArray::fromHex("00000102")));
    EXPECT_EQ(reg.Value(), QVariant(0x102));
    EXPECT_EQ(reg.ValueType, REG_DWORD_BIG_ENDIAN);
    // A list keeps the NULs between its texts.
    reg.ValueKey = "list";
    // The raw list holds UTF-8 texts, each ended by NUL, plus a closing NUL. The read drops only
    // that closing NUL, so "甲\0b\0\0" comes back as "甲\0b\0".
    ASSERT_TRUE(reg.SetRawValue(REG_MULTI_SZ, QStringLiteral("甲").toUtf8() + '\0' + "b" + '\0' + '\0'));
    EXPECT_EQ(reg.Value().toString(), QStringLiteral("甲") + QChar(0) + "b" + QChar(0));
    EXPECT_EQ(reg.ValueType, REG_MULTI_SZ);

    // The explicit length of 3 keeps the leading zero byte, which the C string constructor would
    // otherwise treat as the end.
    const QByteArray bytes("\x00\xff\x10", 3);
    ASSERT_TRUE(write("Bin", "b", REG_BINARY, bytes));
    EXPECT_EQ(read("Bin", "b"), QVariant(bytes));
    // Binary wants bytes; an unknown type fails with the write error.
    EXPECT_FALSE(write("Bin", "c", REG_BINARY, "text"));
    EXPECT_EQ(reg.LastError().Number, kRegErrFailed);
    // A failed write records kRegErrSetValue, with a description naming the root, the key, the
    // value name and the value.
    EXPECT_FALSE(write("Bin", "d", 11, "x"));
    EXPECT_EQ(reg.LastError().Number, kRegErrSetValue);
    // The root appears as a signed number: -2147483648 for the HKEY_CLASSES_ROOT set in SetUp.
    EXPECT_EQ(reg.LastError().Description,
              "Failed to set registry value Key: '-2147483648',Section: 'Bin',Key: 'd' to value: 'x'");
    // The error source ends with the class name.
    EXPECT_TRUE(reg.LastError().Source.endsWith(".cRegistry"));
}

TEST_F(Registry, ChineseRoundTripAndNamesWithoutCase) {
    // Chinese key paths, names and values round-trip. The second pair shows that key paths and
    // value names also match without regard to case.
    ASSERT_TRUE(write("软件\\图书馆", "名称", REG_SZ, "预约取书处"));
    EXPECT_EQ(read("软件\\图书馆", "名称"), QVariant(QStringLiteral("预约取书处")));
    ASSERT_TRUE(write("Software\\Quorin", "Path", REG_SZ, "/opt/q"));
    EXPECT_EQ(read("SOFTWARE\\quorin", "PATH"), QVariant(QStringLiteral("/opt/q")));
    // Names keep the spelling they were created with.
    reg.SectionKey = "software";
    QStringList names;
    int count = -1;
    ASSERT_TRUE(reg.EnumerateSections(names, count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(names, (QStringList{"", "Quorin"}));
    reg.SectionKey = "Software\\Quorin";
    ASSERT_TRUE(reg.EnumerateValues(names, count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(names.value(1), "Path");
    // A missing key is not an error for either enumeration; both succeed with count 0.
    reg.SectionKey = "Missing";
    ASSERT_TRUE(reg.EnumerateSections(names, count));
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(reg.EnumerateValues(names, count));
    EXPECT_EQ(count, 0);
}

TEST_F(Registry, KeysAreCreatedAndDeletedOneLevelAtATime) {
    // CreateKey makes the intermediate levels too, so after creating A\B\C the key A\B exists.
    reg.SectionKey = "A\\B\\C";
    EXPECT_FALSE(reg.KeyExists());
    ASSERT_TRUE(reg.CreateKey());
    EXPECT_TRUE(reg.KeyExists());
    reg.SectionKey = "A\\B";
    EXPECT_TRUE(reg.KeyExists());
    // A key with sub-keys stays.
    EXPECT_FALSE(reg.DeleteKey());
    EXPECT_EQ(reg.LastError().Number, kRegErrFailed);
    // This failure also records kRegErrFailed, and the description names the root and the key
    // path.
    EXPECT_EQ(reg.LastError().Description, "Failed to delete registry Key: '-2147483648',Section: 'A\\B");
    EXPECT_TRUE(reg.KeyExists());
    reg.SectionKey = "A\\B\\C";
    EXPECT_TRUE(reg.DeleteKey());
    EXPECT_FALSE(reg.KeyExists());
    EXPECT_FALSE(reg.DeleteKey());  // gone already
    reg.SectionKey = "A\\B";
    EXPECT_TRUE(reg.DeleteKey());
    // Another root is another tree.
    reg.ClassKey = HKEY_LOCAL_MACHINE;
    reg.SectionKey = "A";
    EXPECT_FALSE(reg.KeyExists());
    // An unknown root or an empty step cannot be created.
    reg.ClassKey = 0;
    EXPECT_FALSE(reg.CreateKey());
    EXPECT_EQ(reg.LastError().Description, "Failed to create registry Key: 'A");
    reg.ClassKey = HKEY_CLASSES_ROOT;
    // The doubled backslash leaves an empty name between A and B, and CreateKey refuses it.
    reg.SectionKey = "A\\\\B";
    EXPECT_FALSE(reg.CreateKey());
}

TEST_F(Registry, DeleteValueNeedsTheKeyAndTheValue) {
    // DeleteValue opens the key first. On a missing key it fails with the open-for-delete message;
    // on a value already deleted it fails with the delete message, and the key itself stays.
    reg.SectionKey = "Nope";
    reg.ValueKey = "x";
    EXPECT_FALSE(reg.DeleteValue());
    EXPECT_EQ(reg.LastError().Description, "Failed to open key '-2147483648',Section: 'Nope' for delete access");
    ASSERT_TRUE(write("K", "x", REG_SZ, "1"));
    EXPECT_TRUE(reg.DeleteValue());
    EXPECT_FALSE(reg.DeleteValue());
    EXPECT_EQ(reg.LastError().Description, "Failed to delete registry Key: '-2147483648',Section: 'K',Key: 'x");
    reg.SectionKey = "K";
    EXPECT_TRUE(reg.KeyExists());
}

TEST_F(Registry, FileAssociationsGoIntoTheStoreUnderBothRoots) {
    // The program path is passed with spaces at both ends; the commands written below show it
    // trimmed and quoted. The call leaves ClassKey set to HKEY_LOCAL_MACHINE.
    ASSERT_TRUE(reg.CreateEXEAssociation(" /opt/quorin/quorin ", "Quorin.Package", "预约插件包", "zpz", "", true, "",
                                         false, "", true, "", 0));
    EXPECT_EQ(reg.ClassKey, HKEY_LOCAL_MACHINE);
    struct Case {
        const char* key;
        const char* value;
    };
    // The extension's key names the class, and the class's default value is its description. Each
    // verb's command quotes the program and the "%1" file placeholder; print adds /p, and the icon
    // uses index 0 of the program.
    for (const Case& c : {Case{".zpz", "Quorin.Package"}, Case{"Quorin.Package", "预约插件包"},
                          Case{"Quorin.Package\\shell\\open", "&Open"},
                          Case{"Quorin.Package\\shell\\open\\command", "\"/opt/quorin/quorin\" \"%1\""},
                          Case{"Quorin.Package\\shell\\print\\command", "\"/opt/quorin/quorin\" /p \"%1\""},
                          Case{"Quorin.Package\\shell\\add", "&Install zpz"},
                          Case{"Quorin.Package\\DefaultIcon", "\"/opt/quorin/quorin\",0"}}) {
        // Each value is read from both trees: directly under HKEY_CLASSES_ROOT, and under
        // SOFTWARE\Classes of HKEY_LOCAL_MACHINE.
        reg.ClassKey = HKEY_CLASSES_ROOT;
        EXPECT_EQ(read(QString::fromUtf8(c.key), "").toString(), QString::fromUtf8(c.value)) << c.key;
        reg.ClassKey = HKEY_LOCAL_MACHINE;
        EXPECT_EQ(read("SOFTWARE\\Classes\\" + QString::fromUtf8(c.key), "").toString(), QString::fromUtf8(c.value))
            << c.key;
    }
    reg.ClassKey = HKEY_CLASSES_ROOT;
    reg.SectionKey = "Quorin.Package\\shell\\new";
    // This call created no "new" verb key.
    EXPECT_FALSE(reg.KeyExists());

    // The extra association wants a list of exactly three items. Two items, or plain text instead
    // of a list, fail with kRegErrBadList; a class with no key yet fails with kRegErrNoClass.
    EXPECT_FALSE(reg.CreateAdditionalEXEAssociations("Quorin.Package", QVariantList{"a", "b"}));
    EXPECT_EQ(reg.LastError().Number, kRegErrBadList);
    EXPECT_FALSE(reg.CreateAdditionalEXEAssociations("Quorin.Package", "abc"));
    EXPECT_EQ(reg.LastError().Number, kRegErrBadList);
    EXPECT_FALSE(reg.CreateAdditionalEXEAssociations("No.Class", QVariantList{"a", "b", "c"}));
    EXPECT_EQ(reg.LastError().Number, kRegErrNoClass);
    EXPECT_EQ(reg.LastError().Description, "Error - attempt to create additional associations before class defined.");
    // The three items are the verb, its caption and its command: the caption goes to shell\check
    // and the command to shell\check\command.
    ASSERT_TRUE(reg.CreateAdditionalEXEAssociations("Quorin.Package", QVariantList{"check", "检查", "quorin /c"}));
    reg.ClassKey = HKEY_CLASSES_ROOT;
    EXPECT_EQ(read("Quorin.Package\\shell\\check", "").toString(), "检查");
    EXPECT_EQ(read("Quorin.Package\\shell\\check\\command", "").toString(), "quorin /c");
}
