// Add-in descriptors, extension paths, command strings and macros, component
// files that must stay inside their add-in, programs started by commands,
// removal at exit and the live update.
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "AddinLayer.h"
#include "AddinSupport.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LoginState.h"
#include "cAddinsCollection.h"
#include "mRegisterTypeLib.h"
#include "testsupport.h"

namespace {

// Builds an add-in descriptor with the id attribute, a fixed name, the extra attributes as raw
// text and the body inside the root. Nothing is escaped, so callers pass well-formed XML.
QString descriptor(const QString& id, const QString& body = QString(), const QString& extra = QString()) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<addin id=\"%1\" name=\"名称\" %2>%3</addin>\n")
        .arg(id, extra, body);
}

// A Runtime section that imports one class from libcomponent.so in the add-in's folder. The tests
// pair it with the "calladdin" plugin folder.
const QString kImportFirst =
    QStringLiteral("<Runtime><Import assembly=\"libcomponent.so\" class=\"QuorinCallAddin.First\"/></Runtime>");

// Shared state is reset on both sides of each test, and message boxes go to a MessageResponder so
// tests count them instead of showing them. TearDown clears the collection before the folder and
// responder are released.
class Addins : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        boxes = std::make_unique<MessageResponder>();
        folder = std::make_unique<AddinFolder>();
        LIB_ReadIniFile();
        // Descriptors are looked up under this file name in each add-in folder.
        col.ConfigFile = QStringLiteral("addin.xml");
    }
    void TearDown() override {
        col.Clear();
        folder.reset();
        boxes.reset();
        ResetSharedState();
    }
    std::unique_ptr<MessageResponder> boxes;
    std::unique_ptr<AddinFolder> folder;
    cAddinsCollection col;
};

}  // namespace

// ---- descriptors

TEST_F(Addins, IdsDifferingInCaseKeepTheFirstFolderWithoutAMessage) {
    // Of two IDs that differ only in case, the folder met first ("a") is kept and the other
    // dropped without a box. Lookups by key ignore case, and items are numbered from 1.
    folder->add(QStringLiteral("a"), descriptor(QStringLiteral("Report")));
    folder->add(QStringLiteral("b"), descriptor(QStringLiteral("REPORT")));
    folder->add(QStringLiteral("c"), descriptor(QStringLiteral("Other")));
    col.LoadAddins(folder->addins);
    ASSERT_EQ(col.Addins().Count(), 2);
    EXPECT_TRUE(col.Addins().Item(QStringLiteral("report"))->AddinPath.endsWith(QStringLiteral("/a")));
    EXPECT_EQ(col.Addins().Item(1)->Status, ADDIN_LOADED);
    EXPECT_EQ(col.Addins().Item(2)->ID, QStringLiteral("Other"));
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(Addins, FoldersWithoutAUsableDescriptorAreLeftOutSilently) {
    // An unclosed root makes an unusable descriptor, and so does a folder whose only descriptor
    // has another file name.
    folder->add(QStringLiteral("a_broken"), QStringLiteral("<addin id=\"x\">"));
    folder->add(QStringLiteral("b_none"), descriptor(QStringLiteral("y")), nullptr, QString(), QStringLiteral("other.xml"));
    // ADDIN.XML is still taken, so the descriptor's file name is matched without regard to case.
    folder->add(QStringLiteral("c_upper"), descriptor(QStringLiteral("Upper")), nullptr, QString(), QStringLiteral("ADDIN.XML"));
    // A trailing slash on the folder given is dropped in col.Path, as the next check shows.
    col.LoadAddins(folder->addins + QLatin1Char('/'));
    ASSERT_EQ(col.Addins().Count(), 1);
    EXPECT_EQ(col.Addins().Item(1)->ID, QStringLiteral("Upper"));
    EXPECT_EQ(col.Path, folder->addins);
    EXPECT_EQ(boxes->count(), 0);

    cAddinsCollection empty;
    empty.ConfigFile = QStringLiteral("addin.xml");
    // A folder that does not exist gives an empty collection and no message.
    empty.LoadAddins(folder->addins + QStringLiteral("/missing"));
    EXPECT_EQ(empty.Addins().Count(), 0);
}

// Neither the root element's name nor its namespace matters. Attributes are read by their exact
// names, so ID="wrong" is ignored. An icon naming a missing file leaves DemoIcon null.
TEST_F(Addins, RootAttributesAreReadByTheirExactNames) {
    const QString dir = folder->add(
        QStringLiteral("a"),
        QStringLiteral("<x:root xmlns:x=\"urn:x\" id=\"A1\" ID=\"wrong\" name=\"报表\" version=\"2.1\" provider=\"P\" "
                       "icon=\"missing.png\" url=\"http://u\" description=\"说明\"/>"));
    cAddin a;
    // Initialize answers 0 on success. Even a full read leaves Status at ADDIN_PENDING; loading by
    // the collection is what sets ADDIN_LOADED.
    ASSERT_EQ(a.Initialize(dir + QStringLiteral("/addin.xml"), true), 0);
    EXPECT_EQ(a.ID, QStringLiteral("A1"));
    EXPECT_EQ(a.Name, QStringLiteral("报表"));
    EXPECT_EQ(a.Version, QStringLiteral("2.1"));
    EXPECT_EQ(a.Provider, QStringLiteral("P"));
    EXPECT_EQ(a.UpgradeURL, QStringLiteral("http://u"));
    EXPECT_EQ(a.Description, QStringLiteral("说明"));
    EXPECT_TRUE(a.DemoIcon.isNull());
    EXPECT_EQ(a.AddinPath, dir);
    EXPECT_EQ(a.Status, ADDIN_PENDING);
}

// With false, Initialize reads only the root. No section is kept, no component is loaded
// (loadLines is empty) and no class is registered. The same file read with true keeps every
// section and registers the class.
TEST_F(Addins, ReadWithoutLoadingKeepsNoSectionAndRegistersNothing) {
    const QString dir = folder->add(
        QStringLiteral("a"),
        descriptor(QStringLiteral("A"),
                   kImportFirst +
                       QStringLiteral("<Initialize><Process shortcut=\"[Interface(Note)]\" class=\"QuorinCallAddin.First\"/></Initialize>"
                                      "<Option ShortCut=\"[Interface(Note)]\" Class=\"QuorinCallAddin.First\"/>"
                                      "<Extension path=\"%frmMain%\\%MainMenu%\\mnuTool\"><MenuItem id=\"m\"/></Extension>")),
        "calladdin");
    cAddin a;
    ASSERT_EQ(a.Initialize(dir + QStringLiteral("/addin.xml"), false), 0);
    EXPECT_EQ(a.Assemblys().Count(), 0);
    EXPECT_EQ(a.AddinInitProcess.Count(), 0);
    EXPECT_EQ(a.Extensions().Count(), 0);
    EXPECT_FALSE(a.AddinOption);
    // A cRegistry key under HKEY_CLASSES_ROOT named after the class shows whether the class was
    // registered.
    cRegistry reg;
    reg.ClassKey = HKEY_CLASSES_ROOT;
    reg.SectionKey = QStringLiteral("QuorinCallAddin.First");
    EXPECT_FALSE(reg.KeyExists());
    EXPECT_TRUE(folder->loadLines().isEmpty());

    cAddin full;
    ASSERT_EQ(full.Initialize(dir + QStringLiteral("/addin.xml"), true), 0);
    EXPECT_EQ(full.Assemblys().Count(), 1);
    EXPECT_TRUE(full.GetAssemblyByKey(QStringLiteral("quorincalladdin.first"))->HasObject());
    EXPECT_EQ(full.AddinInitProcess.Count(), 1);
    EXPECT_EQ(full.Extensions().Count(), 1);
    ASSERT_TRUE(full.AddinOption);
    EXPECT_TRUE(reg.KeyExists());
}

// Two imports of one class give a single assembly, the one from the first file. A backslash in an
// assembly path is taken as a folder separator.
TEST_F(Addins, TwoImportsOfOneClassGiveOneComponentAndRegisterBothFiles) {
    const QString dir = folder->add(
        QStringLiteral("a"),
        descriptor(QStringLiteral("A"),
                   QStringLiteral("<Runtime><Import assembly=\"libcomponent.so\" class=\"QuorinCallAddin.First\"/>"
                                  "<Import assembly=\"sub\\libcopy.so\" class=\"QuorinCallAddin.First\"/></Runtime>")),
        "calladdin");
    QDir().mkpath(dir + QStringLiteral("/sub"));
    // A copy of the plugin under sub gives the second import a real file to register.
    QFile::copy(TestPluginFile("calladdin"), dir + QStringLiteral("/sub/libcopy.so"));
    cAddin a;
    ASSERT_EQ(a.Initialize(dir + QStringLiteral("/addin.xml"), true), 0);
    ASSERT_EQ(a.Assemblys().Count(), 1);
    // canonicalFilePath is used because the temporary folder's path may go through links.
    EXPECT_EQ(a.Assemblys().Item(1)->AssemblyFile, QFileInfo(dir).canonicalFilePath() + QStringLiteral("/libcomponent.so"));
    // The second file was registered after the first: the class now names it.
    cRegistry reg;
    reg.ClassKey = HKEY_CLASSES_ROOT;
    reg.SectionKey = QStringLiteral("CLSID\\{4B0D2F63-8E5C-4F90-B274-3C6D8E0F1A24}\\InprocServer32");
    EXPECT_TRUE(reg.Value().toString().endsWith(QStringLiteral("/sub/libcopy.so")));
    EXPECT_EQ(boxes->count(), 0);
}

// Sections are read in document order. A later Option element (lowercase here) overwrites only the
// attributes it has: ShortCut stays "first" and Class becomes "ClassTwo". In extensions, comments
// are skipped, an element without attributes is still an item, namespace prefixes are dropped, and
// a namespaced Extension counts too.
TEST_F(Addins, StartupCommandsOptionsAndItemsInDocumentOrder) {
    const QString dir = folder->add(
        QStringLiteral("a"),
        descriptor(QStringLiteral("A"),
                   QStringLiteral(
                       "<Initialize><Process shortcut=\"s1\" class=\"c1\"/><Process shortcut=\"s2\" class=\"c2\"/></Initialize>"
                       "<Option ShortCut=\"first\" Class=\"ClassOne\"/><option class=\"ClassTwo\"/>"
                       "<Extension path=\"P\\Q\"><MenuItem ID=\"upper\" id=\"lower\" label=\"L\"/><!-- note -->"
                       "<q:CommandItem xmlns:q=\"urn:q\" q:id=\"t\"/><Empty/></Extension>"
                       "<x:Extension xmlns:x=\"urn:x\" path=\"R\"/>")));
    cAddin a;
    ASSERT_EQ(a.Initialize(dir + QStringLiteral("/addin.xml"), true), 0);
    ASSERT_EQ(a.AddinInitProcess.Count(), 2);
    EXPECT_EQ(a.AddinInitProcess.Item(2)->ShortCut, QStringLiteral("s2"));
    EXPECT_EQ(a.AddinInitProcess.Item(2)->ClassName, QStringLiteral("c2"));
    ASSERT_TRUE(a.AddinOption);
    EXPECT_EQ(a.AddinOption->ShortCut, QStringLiteral("first"));
    EXPECT_EQ(a.AddinOption->ClassName, QStringLiteral("ClassTwo"));
    ASSERT_EQ(a.Extensions().Count(), 2);
    cExtension* e = a.Extensions().Item(1);
    EXPECT_EQ(e->Path(), QStringLiteral("P\\Q"));
    ASSERT_EQ(e->Items().Count(), 3);
    EXPECT_EQ(e->Items().Item(1)->ItemKey, QStringLiteral("MenuItem"));
    // With both ID and id present, asking for "id" gives the first one ("upper"), so the attribute
    // name is matched without regard to case.
    EXPECT_EQ(e->Items().Item(1)->GetAttributeValue(QStringLiteral("id"), QStringLiteral("d")), QStringLiteral("upper"));
    EXPECT_EQ(e->Items().Item(2)->ItemKey, QStringLiteral("CommandItem"));
    EXPECT_EQ(e->Items().Item(2)->GetAttributeValue(QStringLiteral("ID"), QString()), QStringLiteral("t"));
    EXPECT_EQ(e->Items().Item(3)->GetAttributeValue(QStringLiteral("id"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(a.Extensions().Item(2)->Path(), QStringLiteral("R"));
}

// ---- extension paths

TEST(AddinExtensions, PathsAndChildKeys) {
    // One row per case: the path the extension declares, the path asked for, whether ValidPath
    // accepts it, and the child key below %MainMenu%.
    struct Row {
        const char* extPath;
        const char* asked;
        bool valid;
        const char* child;  // GetChildPathKey("%MainMenu%")
    };
    // Case is ignored. The asked path must match whole components ("%MainMenu%X" fails). A path
    // above the asked one fails, and an exact match has no child. The child is the single
    // component right after %MainMenu%, and an empty component gives "".
    const Row rows[] = {
        {"%frmMain%\\%MainMenu%\\mnuTool", "%frmMain%\\%MainMenu%", true, "mnuTool"},
        {"%FRMMAIN%\\%mainmenu%\\mnuTool", "%frmMain%\\%MainMenu%", true, "mnuTool"},
        {"%frmMain%\\%MainMenu%X", "%frmMain%\\%MainMenu%", false, ""},
        {"%frmMain%\\%MainMenu%", "%frmMain%\\%MainMenu%", true, ""},
        {"%frmMain%", "%frmMain%\\%MainMenu%", false, ""},
        {"%frmMain%\\%Toolbar%\\Standard", "%frmMain%\\%Toolbar%\\Standard", true, ""},
        {"%frmMain%\\%MainMenu%\\mnuTool\\sub", "%frmMain%\\%MainMenu%", true, "mnuTool"},
        {"%frmMain%\\%MainMenu%\\\\x", "%frmMain%\\%MainMenu%", true, ""},
    };
    for (const Row& r : rows) {
        cExtension e;
        e.SetPath(QString::fromUtf8(r.extPath));
        EXPECT_EQ(e.ValidPath(QString::fromUtf8(r.asked)), r.valid) << r.extPath;
        EXPECT_EQ(e.GetChildPathKey(QStringLiteral("%MainMenu%")), QString::fromUtf8(r.child)) << r.extPath;
    }
    // A fresh extension asked with an empty key answers "", and a bare item gives back the
    // default.
    cExtension fresh;
    EXPECT_EQ(fresh.GetChildPathKey(QString()), QString());
    EXPECT_EQ(fresh.Items().Count(), 0);
    cExtenItem bare;
    EXPECT_EQ(bare.GetAttributeValue(QStringLiteral("id"), QStringLiteral("dflt")), QStringLiteral("dflt"));
}

// GetExtensByPath appends to the caller's list and keeps what was already there. Extensions at or
// below the path come in add-in order, then document order, and the Toolbar ones are left out.
// That gives 1 kept, 2 from A and 2 from B, so 5.
TEST_F(Addins, ExtensionsAtOrBelowAPathInAddinOrderAppendToTheCallersList) {
    const QString ext = QStringLiteral("<Extension path=\"%frmMain%\\%MainMenu%\\mnuTool\"/>"
                                       "<Extension path=\"%frmMain%\\%Toolbar%\\Standard\"/>"
                                       "<Extension path=\"%frmMain%\\%MainMenu%\\mnuHelp\"/>");
    folder->add(QStringLiteral("a"), descriptor(QStringLiteral("A"), ext));
    folder->add(QStringLiteral("b"), descriptor(QStringLiteral("B"), ext));
    col.LoadAddins(folder->addins);
    cCollection<cExtension> cols;
    auto kept = std::make_shared<cExtension>();
    cols.Add(kept);
    col.GetExtensByPath(QStringLiteral("%frmMain%\\%MainMenu%"), cols);
    ASSERT_EQ(cols.Count(), 5);
    EXPECT_EQ(cols.Item(1), kept.get());
    EXPECT_EQ(cols.Item(2), col.Addins().Item(1)->Extensions().Item(1));
    EXPECT_EQ(cols.Item(3), col.Addins().Item(1)->Extensions().Item(3));
    EXPECT_EQ(cols.Item(4), col.Addins().Item(2)->Extensions().Item(1));
}

// Keys ignore case, and a duplicate key is refused with false. An item without a key is accepted.
// Index 0 and indexes past the end give null, and Remove by key also ignores case.
TEST(AddinCollection, KeysIgnoreCaseRefuseDuplicatesAndCountFromOne) {
    cCollection<cAddinShortCut> c;
    EXPECT_TRUE(c.Add(std::make_shared<cAddinShortCut>(), QStringLiteral("Key")));
    EXPECT_FALSE(c.Add(std::make_shared<cAddinShortCut>(), QStringLiteral("KEY")));
    EXPECT_TRUE(c.Add(std::make_shared<cAddinShortCut>()));
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(0), nullptr);
    EXPECT_NE(c.Item(1), nullptr);
    EXPECT_EQ(c.Item(QStringLiteral("key")), c.Item(1));
    EXPECT_EQ(c.Item(3), nullptr);
    EXPECT_TRUE(c.Remove(QStringLiteral("kEy")));
    EXPECT_EQ(c.Count(), 1);
}

// ---- command strings and macros

TEST(AddinCommands, CommandStringsAreTakenApartByPositions) {
    struct Row {
        const char* text;
        bool ok;
        const char* type;
        const char* name;
        QStringList args;
    };
    // Text outside the brackets is ignored. Spaces stay in the type and the arguments. An empty
    // last argument is kept as "". Arguments end at the first ')', so "a)b,c" gives {"a"}. A ']'
    // inside the parentheses fails the parse, as do a missing bracket, a ']' before the '[',
    // missing or reversed parentheses, an empty name and empty text.
    const Row rows[] = {
        {"[Interface(Run,%C001%,x)]", true, "Interface", "Run", {"%C001%", "x"}},
        {"before[Program(prog)]after", true, "Program", "prog", {}},
        {"[ Interface (Run, %C001%)]", true, " Interface ", "Run", {" %C001%"}},
        {"[Interface(Run,)]", true, "Interface", "Run", {""}},
        {"[Interface(Run,a)b,c)]", true, "Interface", "Run", {"a"}},
        {"[Interface(Run,a]b)]", false, "", "", {}},
        {"Interface(Run)", false, "", "", {}},
        {"][Interface(Run)]", false, "", "", {}},
        {"[InterfaceRun]", false, "", "", {}},
        {"[Interface)Run(]", false, "", "", {}},
        {"[Interface()]", false, "", "", {}},
        {"", false, "", "", {}},
    };
    for (const Row& r : rows) {
        QString type, name;
        QStringList args;
        ASSERT_EQ(ParseExtenShortcut(QString::fromUtf8(r.text), type, name, args), r.ok) << r.text;
        if (!r.ok) continue;
        EXPECT_EQ(type, QString::fromUtf8(r.type)) << r.text;
        EXPECT_EQ(name, QString::fromUtf8(r.name)) << r.text;
        EXPECT_EQ(args, r.args) << r.text;
    }
}

// Macro codes are matched without regard to case but must be the whole piece: a leading space
// gives "", and so does an unknown code. %A001% is the program folder with a trailing slash.
TEST_F(Addins, MacrosGiveTheRunningClientsValues) {
    g_strWorkerNo = QStringLiteral("W001");
    g_strWorkerPwd = QStringLiteral("stored-pw");
    g_strDbName = QStringLiteral("service");
    g_strDbUser = QStringLiteral("dbuser");
    g_strDbPassword = QStringLiteral("db-pw");
    QWidget form;
    form.setObjectName(QStringLiteral("frmMain"));
    auto* box = new QWidget(&form);
    box->setObjectName(QStringLiteral("sbStatusBar"));
    col.SetMainForm(&form);
    struct Row {
        const char* piece;
        QString value;
    };
    const Row rows[] = {
        {"%A001%", LIB_ProgramFolder() + QLatin1Char('/')},
        {"%a001%", LIB_ProgramFolder() + QLatin1Char('/')},
        {"%B002%", "service"},
        {"%B003%", "dbuser"},
        {"%B004%", "db-pw"},
        {"%C001%", "W001"},
        {"%c001%", "W001"},
        {" %C001%", ""},
        {"%C002%", "stored-pw"},
        {"%D001%", "5.6.1033"},
        {"%E001%", "QUORIN 3.5"},
        {"%E002%", QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()},
        {"%X999%", ""},
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AddinArgumentText(col.MacroValue(QString::fromUtf8(r.piece), false)), r.value) << r.piece;

    // Objects are pointer-sized references.
    const QVariant object = col.MacroValue(QStringLiteral("%OBJECT%SBSTATUSBAR"), false);
    EXPECT_EQ(object.value<QObject*>(), box);
    EXPECT_FALSE(col.MacroValue(QStringLiteral("%object%sbStatusBar"), false).isValid());
    EXPECT_FALSE(col.MacroValue(QStringLiteral("%OBJECT%nothing"), false).isValid());
    // %B001% gives the database pointer as an integer the size of a pointer.
    const QVariant db = col.MacroValue(QStringLiteral("%B001%"), false);
    EXPECT_EQ(db.toULongLong(), static_cast<qulonglong>(reinterpret_cast<quintptr>(g_objOraDatabase)));
    EXPECT_EQ(db.metaType().sizeOf(), static_cast<int>(sizeof(void*)));

    // A started program gets the secrets in its environment, never as words.
    QList<QPair<QString, QString>> env;
    EXPECT_EQ(col.MacroValue(QStringLiteral("%B004%"), true, &env).toString(), QString());
    EXPECT_EQ(col.MacroValue(QStringLiteral("%c002%"), true, &env).toString(), QString());
    EXPECT_EQ(env, (QList<QPair<QString, QString>>{{kAddinEnvDbPassword, QStringLiteral("db-pw")},
                                                   {kAddinEnvWorkerPassword, QStringLiteral("stored-pw")}}));
}

// The type and method name ignore case, and arguments that are not macros arrive empty. For
// example, "%C001%, %C001%,x" logs "W001||". Five arguments are called, but six call nothing.
// Another type, an unknown class or a missing method calls nothing; the missing method is logged,
// with no box.
TEST_F(Addins, InterfaceCommandsReachTheFirstAddinServingTheClass) {
    g_strWorkerNo = QStringLiteral("W001");
    folder->add(QStringLiteral("a"), descriptor(QStringLiteral("A"), kImportFirst), "calladdin");
    col.LoadAddins(folder->addins);
    ASSERT_EQ(col.Addins().Count(), 1);
    const QString cls = QStringLiteral("QuorinCallAddin.First");
    col.ExcuteExtenShortcut(cls, QStringLiteral("[interface(Note)]"));
    col.ExcuteExtenShortcut(cls, QStringLiteral("[Interface(note,%C001%, %C001%,x)]"));
    col.ExcuteExtenShortcut(cls, QStringLiteral("[Interface(Note,1,2,3,4,5)]"));
    col.ExcuteExtenShortcut(cls, QStringLiteral("[Interface(Note,1,2,3,4,5,6)]"));   // six: nothing called
    col.ExcuteExtenShortcut(cls, QStringLiteral("[Other(Note,%C001%)]"));
    col.ExcuteExtenShortcut(QStringLiteral("No.Such"), QStringLiteral("[Interface(Note,%C001%)]"));
    col.ExcuteExtenShortcut(cls, QStringLiteral("[Interface(Missing,%C001%)]"));   // logged, nothing shown
    EXPECT_EQ(folder->callLines(), (QStringList{"First.Note", "First.Note W001||", "First.Note ||||"}));
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_TRUE(LogTexts(folder->home).join('\n').contains(QStringLiteral("QuorinCallAddin.First.Missing")));
}

// ---- component files

TEST_F(Addins, AComponentOutsideItsFolderIsRefusedAndNoneOfItsCodeRuns) {
    // The copy one level up makes "../x.so" name a real file.
    QFile::copy(TestPluginFile("testaddin"), folder->addins + QStringLiteral("/x.so"));
    const QString dir = folder->add(QStringLiteral("a"), QString());
    QFile::link(TestPluginFile("testaddin"), dir + QStringLiteral("/link.so"));
    const QStringList assemblies = {QStringLiteral("../x.so"), QStringLiteral("..\\x.so"), TestPluginFile("testaddin"),
                                    QStringLiteral("link.so"), QStringLiteral("C:x.so")};
    for (const QString& assembly : assemblies) {
        // Boxes are cleared per row so the count concerns only that path's load.
        boxes->clear();
        WriteTextFile(dir + QStringLiteral("/addin.xml"),
                      descriptor(QStringLiteral("A"), QStringLiteral("<Runtime><Import assembly=\"%1\" class=\"QuorinTestAddin.Connect\"/></Runtime>")
                                                          .arg(assembly.toHtmlEscaped())));
        col.LoadAddins(folder->addins);
        // The descriptor is rewritten and loaded again each round, yet the count stays at one.
        ASSERT_EQ(col.Addins().Count(), 1) << assembly.toStdString();   // the add-in is kept
        EXPECT_EQ(col.Addins().Item(1)->Assemblys().Count(), 0);
        ASSERT_EQ(boxes->count(), 1) << assembly.toStdString();
        EXPECT_EQ(boxes->boxes()[0].text, QStringLiteral("注册") + assembly + QStringLiteral("文件失败"));
        EXPECT_EQ(boxes->boxes()[0].title, QStringLiteral("提示"));
        EXPECT_EQ(boxes->boxes()[0].kind, MsgKind::Error);
    }
    EXPECT_TRUE(folder->loadLines().isEmpty());
    cRegistry reg;
    reg.ClassKey = HKEY_CLASSES_ROOT;
    reg.SectionKey = QStringLiteral("QuorinTestAddin.Connect");
    EXPECT_FALSE(reg.KeyExists());
}

// A class the component does not provide gives one error box, and the assembly is kept without an
// object. A command for that class finds it and calls nothing. Releasing it twice is allowed, and
// the class name is logged.
TEST_F(Addins, AClassWithoutAnObjectIsReportedAndKeptWithoutOne) {
    folder->add(QStringLiteral("a"),
                descriptor(QStringLiteral("A"), QStringLiteral("<Runtime><Import assembly=\"libcomponent.so\" "
                                                               "class=\"QuorinCallAddin.Nothing\"/></Runtime>")),
                "calladdin");
    col.LoadAddins(folder->addins);
    ASSERT_EQ(col.Addins().Count(), 1);
    cAssembly* a = col.Addins().Item(1)->GetAssemblyByKey(QStringLiteral("QuorinCallAddin.Nothing"));
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->HasObject());
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("装载QuorinCallAddin.Nothing对象失败！"));
    EXPECT_EQ(boxes->boxes()[0].title, QStringLiteral("错误提示"));
    // Its commands find it and do nothing.
    col.ExcuteExtenShortcut(QStringLiteral("QuorinCallAddin.Nothing"), QStringLiteral("[Interface(Note)]"));
    EXPECT_TRUE(folder->callLines().isEmpty());
    a->Release();
    a->Release();
    EXPECT_TRUE(LogTexts(folder->home).join('\n').contains(QStringLiteral("QuorinCallAddin.Nothing")));
}

// ---- programs

namespace {
// Waits for the recorder's file (the program runs on its own).
QStringList recorded(const QString& path) {
    PollFor([&] { return QFileInfo::exists(path); });
    return ReadLines(path);
}
// Answers, in order, the lines that start with prefix, with the prefix cut off.
QStringList prefixed(const QStringList& lines, const QString& prefix) {
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix)) out << l.mid(prefix.size());
    return out;
}
}  // namespace

// The program is started directly, never through a shell, with the program folder as working
// directory. The passwords go in its environment and never among its words. QUORIN_ARGS_OUT tells
// the recorder where to write, and it is unset at the end.
TEST_F(Addins, ProgramCommandsStartWithoutAShellInTheProgramFolder) {
    const QString prog = folder->home.path() + QStringLiteral("/prog");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/testplugins/argrecorder"), prog));
    QFile::setPermissions(prog, QFile::permissions(prog) | QFileDevice::ExeUser);
    const QString out = folder->trace.filePath(QStringLiteral("args.txt"));
    qputenv("QUORIN_ARGS_OUT", out.toLocal8Bit());
    g_strWorkerNo = QStringLiteral("W001");
    g_strWorkerPwd = QStringLiteral("stored-pw");
    g_strDbPassword = QStringLiteral("db-pw");
    const QString marker = folder->trace.filePath(QStringLiteral("ran"));

    col.ExcuteExtenShortcut(QString(), QStringLiteral("[Program(prog,%C001%,,%B004%,%C002%,%E001%)]"));
    QStringList lines = recorded(out);
    EXPECT_EQ(prefixed(lines, QStringLiteral("cwd=")), QStringList{QFileInfo(folder->home.path()).canonicalFilePath()});
    // The line becomes "prog W001, , , , QUORIN 3.5": arguments are joined by ", " and then split
    // on spaces. The empty argument and both passwords give empty slots.
    EXPECT_EQ(prefixed(lines, QStringLiteral("arg=")), (QStringList{"W001,", ",", ",", ",", "QUORIN", "3.5"}));
    const QStringList env = prefixed(lines, QStringLiteral("env="));
    EXPECT_TRUE(env.contains(QStringLiteral("QUORIN_DB_PASSWORD=db-pw")));
    EXPECT_TRUE(env.contains(QStringLiteral("QUORIN_WORKER_PASSWORD=stored-pw")));
    EXPECT_FALSE(lines.filter(QStringLiteral("arg=")).join(' ').contains(QStringLiteral("pw")));
    EXPECT_EQ(boxes->count(), 0);

    // The words of "prog a, , c" (arguments that are no macro arrive empty,
    // so the line is built by hand here), and a name that a shell would run.
    QFile::remove(out);
    // The first element of the list is a placeholder: the name comes from ProgName, so "prog a, ,
    // c" gives the words "a,", ",", "c".
    cAssembly starter;
    starter.ProgName = QStringLiteral("prog");
    ASSERT_EQ(starter.RunExecute({QVariant(), QStringLiteral("a"), QString(), QStringLiteral("c")}), 0);
    EXPECT_EQ(prefixed(recorded(out), QStringLiteral("arg=")), (QStringList{"a,", ",", "c"}));
    QFile::remove(out);
    // The name itself is split on spaces, and backticks, ';' and "$(" stay literal words. The
    // marker file never appearing shows that no shell ran them.
    col.ExcuteExtenShortcut(QString(), QStringLiteral("[Program(prog `touch %1`;touch %1 $(touch %1,x)]").arg(marker));
    EXPECT_EQ(prefixed(recorded(out), QStringLiteral("arg=")),
              (QStringList{"`touch", marker + QStringLiteral("`;touch"), marker, "$(touch", marker}));
    EXPECT_FALSE(QFileInfo::exists(marker));
    qunsetenv("QUORIN_ARGS_OUT");
}

// A program that cannot start gives one error box and is logged by name.
TEST_F(Addins, AProgramThatCannotStartSaysSoAndIsLogged) {
    col.ExcuteExtenShortcut(QString(), QStringLiteral("[PROGRAM(no-such-program-here,a)]"));
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("外部调用执行失败！"));
    EXPECT_EQ(boxes->boxes()[0].title, QStringLiteral("错误提示"));
    EXPECT_TRUE(LogTexts(folder->home).join('\n').contains(QStringLiteral("no-such-program-here")));
    cAssembly a;
    a.ProgName = QStringLiteral("p");
    // CommandLine gives the name alone for just the placeholder. Otherwise the arguments follow a
    // space, joined by ", ", with an empty argument as an empty slot.
    EXPECT_EQ(a.CommandLine({QVariant()}), QStringLiteral("p"));
    EXPECT_EQ(a.CommandLine({QVariant(), 1, QString(), QStringLiteral("c")}), QStringLiteral("p 1, , c"));
}

// ---- removal at exit

TEST_F(Addins, AtExitOnlyAddinsMarkedForRemovalLoseFolderAndRegistration) {
    const QString a = folder->add(QStringLiteral("a"), descriptor(QStringLiteral("A"), kImportFirst), "calladdin");
    const QString b = folder->add(QStringLiteral("b"), descriptor(QStringLiteral("B")));
    const QString c = folder->add(QStringLiteral("c"), descriptor(QStringLiteral("C")));
    AddinLayer* layer = TheAddinLayer();
    layer->CreateCollections();
    layer->LoadAddins(nullptr, QStringLiteral("addin.xml"), folder->addins);
    ASSERT_EQ(g_objAddins->Addins().Count(), 3);
    g_objAddins->Addins().Item(1)->Status = ADDIN_REMOVE;
    g_objAddins->Addins().Item(3)->Status = ADDIN_REMOVE;
    layer->ReleaseAddins();
    EXPECT_FALSE(g_objAddins->Addins().Item(1)->Assemblys().Item(1)->HasObject());
    layer->RemoveAddins();
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(c));
    ASSERT_EQ(g_objAddins->Addins().Count(), 1);
    EXPECT_EQ(g_objAddins->Addins().Item(1)->ID, QStringLiteral("B"));
    cRegistry reg;
    reg.ClassKey = HKEY_CLASSES_ROOT;
    reg.SectionKey = QStringLiteral("QuorinCallAddin.First");
    EXPECT_FALSE(reg.KeyExists());
    layer->DropCollections();
    EXPECT_EQ(g_objAddins, nullptr);
}

// Two marked add-ins lose nothing on disk: one whose path is the add-ins folder itself, and one
// reached through a link to a folder outside. Both still leave the collection.
TEST_F(Addins, AnAddinWhoseFolderIsTheAddinsFolderOrALinkDeletesNothing) {
    folder->add(QStringLiteral("a"), descriptor(QStringLiteral("A")));
    QTemporaryDir outside;
    WriteTextFile(outside.filePath(QStringLiteral("keep.txt")), QStringLiteral("k"));
    WriteTextFile(outside.filePath(QStringLiteral("addin.xml")), descriptor(QStringLiteral("L")));
    QFile::link(outside.path(), folder->addins + QStringLiteral("/b_link"));
    AddinLayer* layer = TheAddinLayer();
    layer->CreateCollections();
    layer->LoadAddins(nullptr, QStringLiteral("addin.xml"), folder->addins);
    ASSERT_EQ(g_objAddins->Addins().Count(), 2);
    g_objAddins->Addins().Item(1)->AddinPath = folder->addins;   // as a descriptor at the top would give
    g_objAddins->Addins().Item(1)->Status = ADDIN_REMOVE;
    g_objAddins->Addins().Item(2)->Status = ADDIN_REMOVE;
    layer->RemoveAddins();
    EXPECT_EQ(g_objAddins->Addins().Count(), 0);
    EXPECT_TRUE(QFileInfo::exists(folder->addins + QStringLiteral("/a/addin.xml")));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep.txt"))));
    layer->DropCollections();
}

// ---- live update

TEST_F(Addins, LiveUpdateAsksForTheUpdaterSavesItAndPassesTheEdition) {
    DeleteSetting(kProgramTitle);
    g_strWorkerNo = QStringLiteral("W001");
    g_strWorkerPwd = QStringLiteral("stored");
    // No updater, and the worker declines: nothing starts, nothing saved.
    boxes->answer(kMsgCancel);
    TheAddinLayer()->RunLiveUpdate(QStringLiteral("vek"), nullptr);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("没有找到默认的智能升级程序，是否选择新的升级程序文件？"));
    EXPECT_EQ(boxes->boxes()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(GetSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("UpdateExcute"), QString()), QString());

    // The worker chooses one: it is saved and started with the edition.
    const QString updater = folder->home.path() + QStringLiteral("/tools/MyUpdate");
    QDir().mkpath(QFileInfo(updater).absolutePath());
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/testplugins/argrecorder"), updater));
    const QString out = folder->trace.filePath(QStringLiteral("update.txt"));
    qputenv("QUORIN_ARGS_OUT", out.toLocal8Bit());
    boxes->clear();
    boxes->answer(kMsgOk);
    QString dialogTitle;
    QTimer poll;
    int tries = 0;
    // The file dialog runs modally inside RunLiveUpdate, so a 20 ms timer looks for it among the
    // top-level widgets and answers it with the updater. After 100 tries the dialog is rejected.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->objectName() == QLatin1String("dlgOpenFile") && d->isVisible()) {
                dialogTitle = d->windowTitle();
                // A dialog that will not take the answer fails the test
                // instead of waiting for ever.
                if (++tries > 100) {
                    d->reject();
                    continue;
                }
                ChooseInFileDialog(d, updater);
            }
    });
    poll.start(20);
    TheAddinLayer()->RunLiveUpdate(QStringLiteral("vek"), nullptr);
    poll.stop();
    EXPECT_EQ(dialogTitle, QStringLiteral("选择升级执行程序"));
    EXPECT_EQ(GetSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("UpdateExcute"), QString()), updater);
    // The updater gets the worker number, the stored password and the editions argument as
    // separate words.
    EXPECT_EQ(prefixed(recorded(out), QStringLiteral("arg=")), (QStringList{"W001", "stored", "editions=vek:5.6.1033"}));
    EXPECT_TRUE(LiveUpdateCommandLine(updater, QStringLiteral("vek")).endsWith(QStringLiteral("editions=vek:5.6.1033")));

    // Found at the saved path the next time: no question.
    QFile::remove(out);
    boxes->clear();
    // The saved file exists now, so there is no question and the program starts again.
    TheAddinLayer()->RunLiveUpdate(QStringLiteral("vek"), nullptr);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_FALSE(recorded(out).isEmpty());
    qunsetenv("QUORIN_ARGS_OUT");
    // The saved updater path is removed so it cannot reach later tests.
    DeleteSetting(kProgramTitle);
}
