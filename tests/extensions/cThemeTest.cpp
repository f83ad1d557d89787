// Theme folders, descriptors and the application of a theme's items to
// windows and controls, checked on what the controls show.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ControlArray.h"
#include "LibEnv.h"
#include "ThemeLook.h"
#include "ThemeSupport.h"
#include "cThemesCollection.h"
#include "mUtility.h"
#include "testsupport.h"

namespace {

// A window with one control of every kind a theme reaches, a control array
// and a text box holding what the worker typed.
class ThemeTestWindow : public QWidget {
public:
    // The object name is what a theme's Form id is matched against. The texts set here are the
    // design values, which the tests compare against to show that an item changed nothing.
    explicit ThemeTestWindow(const QString& name = QStringLiteral("frmThemeTest")) : QWidget(nullptr, Qt::Window) {
        setObjectName(name);
        setWindowTitle(QStringLiteral("设计标题"));
        auto* layout = new QVBoxLayout(this);
        // Names each control and adds it to the layout. Names must be set before a theme is
        // applied, since theme entries find controls by name.
        auto add = [&](QWidget* w, const char* n) {
            w->setObjectName(QString::fromLatin1(n));
            layout->addWidget(w);
            return w;
        };
        lblA = static_cast<QLabel*>(add(new QLabel(QStringLiteral("标签")), "lblA"));
        cmdOk = static_cast<QPushButton*>(add(new QPushButton(QStringLiteral("确定")), "cmdOk"));
        fraBox = static_cast<QGroupBox*>(add(new QGroupBox(QStringLiteral("框架")), "fraBox"));
        picBox = add(new QWidget, "picBox");
        sbBar = static_cast<QStatusBar*>(add(new QStatusBar, "sbBar"));
        txtValue = static_cast<QLineEdit*>(add(new QLineEdit(QStringLiteral("输入值")), "txtValue"));
        lblPlain = static_cast<QLabel*>(add(new QLabel(QStringLiteral("单个")), "lblMsg2"));
        // Both elements share the name lblMsg and differ only in the index SetControlIndex gives
        // them. lblPlain is a single control whose name, lblMsg2, extends the array's name.
        for (int i = 0; i < 2; ++i) {
            lblMsg[i] = static_cast<QLabel*>(add(new QLabel(QStringLiteral("元素%1").arg(i)), "lblMsg"));
            SetControlIndex(lblMsg[i], i);
        }
        // Counts presses, so a test can show that a Click method item never fired the button.
        connect(cmdOk, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    QLabel* lblA;
    QPushButton* cmdOk;
    QGroupBox* fraBox;
    QWidget* picBox;
    QStatusBar* sbBar;
    QLineEdit* txtValue;
    QLabel* lblPlain;
    QLabel* lblMsg[2];
    int clicks = 0;
};

// Reads the colour the palette holds for the widget's background or foreground role, which is what
// the widget would paint, whatever the theme set it through.
QColor back(QWidget* w) { return w->palette().color(w->backgroundRole()); }
QColor fore(QWidget* w) { return w->palette().color(w->foregroundRole()); }

// Each test works on a fresh themes folder and a collection for module 6 whose descriptor file is
// theme.xml. Shared state is reset before and after each test. TearDown clears the collection and
// closes the window before removing the folder.
class Themes : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        folder = std::make_unique<ThemeFolder>();
        LIB_ReadIniFile();
        col.Module = 6;
        col.ConfigFile = QStringLiteral("theme.xml");
    }
    void TearDown() override {
        col.Clear();
        window.reset();
        folder.reset();
        ResetSharedState();
    }
    // A theme of the given forms, loaded and applied to the test window.
    cTheme* applied(const QString& forms, int loads = 1) {
        folder->add(QStringLiteral("zvui.quorin.vek.test.1"), ThemeXml(QStringLiteral("Test"), forms));
        theme = std::make_shared<cTheme>();
        EXPECT_TRUE(theme->Initialize(folder->themes + QStringLiteral("/zvui.quorin.vek.test.1/theme.xml")));
        // A window the test made beforehand is reused, so tests that need it shown, or created
        // before a second one, can set it up first.
        if (!window) window = std::make_unique<ThemeTestWindow>();
        for (int i = 0; i < loads; ++i) EXPECT_TRUE(theme->LoadTheme());
        EXPECT_TRUE(theme->ApplyTheme());
        return theme.get();
    }
    // Puts the items on one control of the frmThemeTest form.
    QString onControl(const QString& control, const QString& items) {
        return ThemeFormXml(QStringLiteral("frmThemeTest"), QString(), {{control, items}});
    }
    QString prop(const QString& name, const QString& type, const QStringList& values) {
        return ThemeItemXml(QStringLiteral("Property"), name, type, values);
    }

    std::unique_ptr<ThemeFolder> folder;
    std::unique_ptr<ThemeTestWindow> window;
    std::shared_ptr<cTheme> theme;
    cThemesCollection col;
};

}  // namespace

// ---- folders and descriptors

TEST_F(Themes, FolderNameRule) {
    // Ignoring case, a name is taken when it has the fixed first two parts and the module's code,
    // followed by at least two more dot-separated parts. Those parts may be empty, and there may
    // be more than two. A different first, second or third part fails. Module 0 takes the code
    // acq, module 10 an empty code, and -1 takes nothing.
    const struct {
        const char* name;
        int module;
        bool taken;
    } cases[] = {
        {"zvui.quorin.vek.blue.1", 6, true},
        {"ZVUI.Quorin.VEK.x.y", 6, true},
        {"zvui.quorin.vek..", 6, true},
        {"zvui.quorin.vek.blue.1.extra", 6, true},
        {"zvui.quorin.vek.blue", 6, false},
        {"zvui.quorin.acq.blue.1", 6, false},
        {"zvhelp.quorin.vek.blue.1", 6, false},
        {"zvui.solvane.vek.blue.1", 6, false},
        {"zvui.quorin.acq.blue.1", 0, true},
        {"zvui.quorin..a.b", 10, true},
        {"zvui.quorin.vek.a.b", -1, false},
    };
    // The name and module number are streamed into the message so a failing case shows which one
    // it was.
    for (const auto& c : cases)
        EXPECT_EQ(IsThemeFolderName(QString::fromLatin1(c.name), c.module), c.taken) << c.name << " " << c.module;
    EXPECT_EQ(ThemeModuleCode(6), QStringLiteral("vek"));
    QStringList codes;
    // Modules 0 to 9 each have a code, none empty and no two the same; removeDuplicates answers
    // how many it removed.
    for (int i = 0; i < 10; ++i) codes << ThemeModuleCode(i);
    EXPECT_EQ(codes.removeDuplicates(), 0) << "ten different codes";
    EXPECT_FALSE(codes.contains(QString()));

    // The collection takes the folders by the same rule, in name order.
    for (const auto& c : cases)
        if (c.module == 6)
            folder->add(QString::fromLatin1(c.name), ThemeXml(QString::fromLatin1(c.name).toUpper()));
    // LoadThemes accepts the path with a trailing slash but keeps Path without it.
    ASSERT_TRUE(col.LoadThemes(folder->themes + QLatin1Char('/')));
    EXPECT_EQ(col.Path, folder->themes);
    QStringList ids;
    for (cTheme* t : col.Themes()) ids << t->ID;
    // Only module 6 names that pass the rule are loaded, in case-sensitive name order.
    // "ZVUI.Quorin…" sorts first because upper-case letters come before lower-case ones. "vek.."
    // sorts next because '.' comes before 'b', and "blue.1" comes before "blue.1.extra".
    EXPECT_EQ(ids, (QStringList{"ZVUI.QUORIN.VEK.X.Y", "ZVUI.QUORIN.VEK..", "ZVUI.QUORIN.VEK.BLUE.1",
                                "ZVUI.QUORIN.VEK.BLUE.1.EXTRA"}));
}

TEST_F(Themes, Descriptors) {
    WritePicture(folder->themes + QStringLiteral("/zvui.quorin.vek.blue.1/icon.png"), Qt::blue);
    WritePicture(folder->themes + QStringLiteral("/zvui.quorin.vek.blue.1/pics/preview.png"), Qt::blue, 40);
    // This descriptor uses a different element name and mixed-case attributes. It is saved as
    // THEME.XML, yet the collection, set up for theme.xml, still finds it. Its picture path uses a
    // backslash and is resolved under the theme's own folder.
    folder->add(QStringLiteral("zvui.quorin.vek.blue.1"),
                kThemeHead + QStringLiteral("<t ID=\"Blue\" NAME=\"蓝色\" description=\"说明\" version=\"2.1\" "
                                            "icon=\"icon.png\" pic=\"pics\\preview.png\" url=\"http://x/\"/>"),
                QStringLiteral("THEME.XML"));
    const QString empty = folder->add(QStringLiteral("zvui.quorin.vek.empty.1"), ThemeXml(QString()));
    folder->add(QStringLiteral("zvui.quorin.vek.noicon.1"), ThemeXml(QStringLiteral("NoIcon"), QString(),
                                                                    QStringLiteral("icon=\"missing.png\"")));
    WriteTextFile(folder->themes + QStringLiteral("/zvui.quorin.vek.badpic.1/pic.png"), QStringLiteral("no picture"));
    folder->add(QStringLiteral("zvui.quorin.vek.badpic.1"),
                ThemeXml(QStringLiteral("BadPic"), QString(), QStringLiteral("pic=\"pic.png\"")));
    folder->add(QStringLiteral("zvui.quorin.vek.broken.1"), kThemeHead + QStringLiteral("<theme id=\"Broken\">"));
    folder->add(QStringLiteral("zvui.quorin.vek.second.1"), ThemeXml(QStringLiteral("BLUE")));
    folder->add(QStringLiteral("zvui.quorin.vek.zplain.1"), ThemeXml(QStringLiteral("Plain")));

    ASSERT_TRUE(col.LoadThemes(folder->themes));
    // Of the seven folders only Blue and Plain remain. An empty ID, a named icon file that is
    // missing, a picture file that is not an image, and unclosed XML each leave a theme out.
    // "second.1", whose ID BLUE repeats Blue, sorts after blue.1 and is dropped; ID lookups ignore
    // case.
    ASSERT_EQ(col.Themes().Count(), 2) << "the first of an ID stays; invalid descriptors are left out";
    cTheme* blue = col.Themes().Item(QStringLiteral("BLUE"));
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->ID, QStringLiteral("Blue"));
    EXPECT_EQ(blue->Name, QStringLiteral("蓝色"));
    EXPECT_EQ(blue->Description, QStringLiteral("说明"));
    EXPECT_EQ(blue->Version, QStringLiteral("2.1"));
    EXPECT_EQ(blue->UpgradeURL, QStringLiteral("http://x/"));
    EXPECT_EQ(blue->DemoIcon.size(), QSize(16, 16));
    EXPECT_EQ(blue->DemoPic.size(), QSize(40, 40));
    EXPECT_EQ(blue->ThemePath, folder->themes + QStringLiteral("/zvui.quorin.vek.blue.1/"));
    EXPECT_TRUE(blue->ConfigFile.endsWith(QStringLiteral("/THEME.XML")));
    EXPECT_FALSE(blue->Selected);
    EXPECT_TRUE(col.Themes().Item(QStringLiteral("plain"))->DemoIcon.isNull()) << "no icon named, none loaded";
    // item() counts from 1. Loading selects no theme.
    EXPECT_EQ(col.item(1), blue);
    EXPECT_EQ(col.SelectedItem(), nullptr);

    // An empty id is invalid though the paths were already taken.
    cTheme t;
    EXPECT_FALSE(t.Initialize(empty + QStringLiteral("/theme.xml")));
    EXPECT_EQ(t.ConfigFile, empty + QStringLiteral("/theme.xml"));
    EXPECT_EQ(t.ThemePath, empty + QLatin1Char('/'));
    // A descriptor file that does not exist also fails Initialize.
    EXPECT_FALSE(cTheme().Initialize(folder->themes + QStringLiteral("/nothing/theme.xml")));
}

TEST_F(Themes, AMissingThemesFolderGivesFalseAndAnEmptyCollection) {
    folder->add(QStringLiteral("zvui.quorin.vek.a.1"), ThemeXml(QStringLiteral("A")));
    ASSERT_TRUE(col.LoadThemes(folder->themes));
    ASSERT_EQ(col.Themes().Count(), 1);
    // A failed load empties the collection instead of keeping the themes from the earlier load.
    EXPECT_FALSE(col.LoadThemes(folder->home.path() + QStringLiteral("/nothemes")));
    EXPECT_EQ(col.Themes().Count(), 0);
}

// ---- values

TEST_F(Themes, ColourValues) {
    // After the &H prefix the digits are read as hexadecimal, so FF0000 is 16711680; digits that
    // are not hexadecimal give 0.
    EXPECT_EQ(ThemeStrColor(QStringLiteral("&HFF0000")), 16711680);
    EXPECT_EQ(ThemeStrColor(QStringLiteral("&Hxyz")), 0);
    const struct {
        const char* text;
        qint64 colour;
    } rgb[] = {{"255,0,0", 255}, {"10,20", 0}, {"300,0,0", 255}, {"0,0,255", 16711680},
               {"1,2,3", 1 + 2 * 256 + 3 * 65536}, {"a,0,0", 0}, {"", 0}, {"1,2,3,4", 1 + 2 * 256 + 3 * 65536}};
    for (const auto& c : rgb) EXPECT_EQ(ThemeRgbColor(QString::fromLatin1(c.text)), c.colour) << c.text;
    // Type names match without regard to case, and an unknown name gives THEME_NONE.
    EXPECT_EQ(ThemeValueTypeCode(QStringLiteral("rgbcolor")), THEME_RGBCOLOR);
    EXPECT_EQ(ThemeValueTypeCode(QStringLiteral("Colour")), THEME_NONE);
}

TEST_F(Themes, ColoursShowAsTheDesignsBgrNumbers) {
    // StrColor and LongColor numbers keep red in the lowest byte, so &HFF0000 and 16711680 both
    // show as pure blue. RGBColor "255,0,0" shows red, and "10,20" shows black because it reads as
    // 0. The & is escaped because the text goes into XML.
    const struct {
        const char* control;
        const char* type;
        const char* value;
        QColor shown;
    } cases[] = {
        {"lblA", "StrColor", "&amp;HFF0000", QColor(0, 0, 255)},
        {"cmdOk", "LongColor", "16711680", QColor(0, 0, 255)},
        {"fraBox", "RGBColor", "255,0,0", QColor(255, 0, 0)},
        {"picBox", "RGBColor", "10,20", QColor(0, 0, 0)},
        {"sbBar", "RGBColor", "300,0,0", QColor(255, 0, 0)},
    };
    QString forms;
    for (const auto& c : cases)
        forms += onControl(QString::fromLatin1(c.control),
                           prop(QStringLiteral("BackColor"), QString::fromLatin1(c.type), {QString::fromLatin1(c.value)}) +
                               prop(QStringLiteral("ForeColor"), QString::fromLatin1(c.type), {QString::fromLatin1(c.value)}));
    applied(forms);
    for (const auto& c : cases) {
        QWidget* w = window->findChild<QWidget*>(QString::fromLatin1(c.control));
        EXPECT_EQ(back(w), c.shown) << c.control;
        EXPECT_EQ(fore(w), c.shown) << c.control;
    }
    // What the label shows, drawn.
    window->resize(300, 400);
    const QImage shot = window->lblA->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(0, 0, 255));
}

TEST_F(Themes, CaptionsFontsAndNumbersInAnyLocale) {
    // The German locale writes decimals with a comma, so FontSize "10.5" still reading as 10.5
    // shows that theme numbers do not depend on the locale. The default goes back to C right after
    // applying.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString items = prop(QStringLiteral("Caption"), QStringLiteral("String"), {QStringLiteral("新标题")}) +
                          prop(QStringLiteral("FontName"), QStringLiteral("String"), {QStringLiteral("Noto Sans CJK SC")}) +
                          prop(QStringLiteral("FontSize"), QStringLiteral("Double"), {QStringLiteral("10.5")}) +
                          prop(QStringLiteral("FontBold"), QStringLiteral("CBool"), {QStringLiteral("True")});
    // The form id in upper case still matches frmThemeTest. Caption becomes the window's title,
    // the label's and the button's text, and the group box's title.
    QString forms = ThemeFormXml(QStringLiteral("FRMTHEMETEST"), items);
    for (const char* c : {"lblA", "cmdOk", "fraBox"}) forms += onControl(QString::fromLatin1(c), items);
    // The lower-case member name and the Long type also set a font size.
    forms += onControl(QStringLiteral("sbBar"), prop(QStringLiteral("fontsize"), QStringLiteral("Long"), {QStringLiteral("12")}));
    applied(forms);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("新标题"));
    EXPECT_EQ(window->lblA->text(), QStringLiteral("新标题"));
    EXPECT_EQ(window->cmdOk->text(), QStringLiteral("新标题"));
    EXPECT_EQ(window->fraBox->title(), QStringLiteral("新标题"));
    for (QWidget* w : QList<QWidget*>{window.get(), window->lblA, window->cmdOk, window->fraBox}) {
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 10.5) << w->objectName().toStdString();
        EXPECT_TRUE(w->font().bold());
        EXPECT_EQ(w->font().family(), QStringLiteral("Noto Sans CJK SC"));
    }
    EXPECT_DOUBLE_EQ(window->sbBar->font().pointSizeF(), 12);
}

TEST_F(Themes, ItemsThatChangeNothing) {
    // No values, four values, no type, an unknown type; a member outside the
    // look table; a click, enabling, hiding, the typed value.
    const QString items =
        prop(QStringLiteral("Caption"), QStringLiteral("String"), {}) +
        prop(QStringLiteral("Caption"), QStringLiteral("String"), {"1", "2", "3", "4"}) +
        prop(QStringLiteral("Caption"), QString(), {QStringLiteral("无类型")}) +
        prop(QStringLiteral("Caption"), QStringLiteral("Text"), {QStringLiteral("错类型")}) +
        prop(QStringLiteral("Enabled"), QStringLiteral("CBool"), {QStringLiteral("False")}) +
        prop(QStringLiteral("Visible"), QStringLiteral("CBool"), {QStringLiteral("False")}) +
        prop(QStringLiteral("Text"), QStringLiteral("String"), {QStringLiteral("改掉")}) +
        prop(QStringLiteral("Value"), QStringLiteral("CBool"), {QStringLiteral("True")}) +
        ThemeItemXml(QStringLiteral("Method"), QStringLiteral("Click"), QString(), {}) +
        ThemeItemXml(QStringLiteral("Method"), QStringLiteral("Hide"), QString(), {}) +
        ThemeItemXml(QStringLiteral("Method"), QStringLiteral("Close"), QString(), {}) +
        ThemeItemXml(QStringLiteral("Method"), QStringLiteral("SetFocus"), QString(), {}) +
        ThemeItemXml(QStringLiteral("Method"), QStringLiteral("ZOrder"), QString(), {"0", "0", "0", "0"});
    QString forms = ThemeFormXml(QStringLiteral("frmThemeTest"), items);
    for (const char* c : {"cmdOk", "txtValue", "lblA"}) forms += onControl(QString::fromLatin1(c), items);
    // The window is made and shown before applied(), so the helper reuses it and visibility can be
    // checked. `last` records the topmost child, so any raise from a ZOrder item would show.
    window = std::make_unique<ThemeTestWindow>();
    window->show();
    const QColor before = back(window->lblA);
    QWidget* last = qobject_cast<QWidget*>(window->children().last());
    applied(forms);
    EXPECT_EQ(window->clicks, 0);
    EXPECT_TRUE(window->cmdOk->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->cmdOk->isVisible());
    EXPECT_EQ(window->txtValue->text(), QStringLiteral("输入值"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("设计标题"));
    EXPECT_EQ(window->lblA->text(), QStringLiteral("标签"));
    EXPECT_EQ(window->cmdOk->text(), QStringLiteral("确定"));
    EXPECT_EQ(back(window->lblA), before);
    EXPECT_EQ(qobject_cast<QWidget*>(window->children().last()), last) << "four values call nothing";
    // Every one of them is logged.
    EXPECT_GE(LogTexts(folder->home).filter(QStringLiteral("主题项目未能应用")).size(), 13);
}

TEST_F(Themes, MethodsWithAndWithoutArguments) {
    // ZOrder without a value brings lblA to the front; a method's missing
    // type does not matter; Move takes twips.
    applied(onControl(QStringLiteral("lblA"), ThemeItemXml(QStringLiteral("Method"), QStringLiteral("ZOrder"), QString(), {})) +
            onControl(QStringLiteral("cmdOk"), ThemeItemXml(QStringLiteral("Method"), QStringLiteral("Move"),
                                                            QStringLiteral("Bogus"), {"150", "300", "1500"})));
    // raise() moves a widget to the end of its parent's children, so lblA being last shows that
    // ZOrder without a value brought it to the front.
    EXPECT_EQ(qobject_cast<QWidget*>(window->children().last()), window->lblA);
    // Move takes twips at 15 per pixel: 150, 300 and 1500 become 10, 20 and 100 pixels.
    EXPECT_EQ(window->cmdOk->geometry().topLeft(), QPoint(10, 20));
    EXPECT_EQ(window->cmdOk->width(), 100);
}

TEST_F(Themes, ControlArrayIndexRules) {
    const auto caption = [&](const QString& text) {
        return prop(QStringLiteral("Caption"), QStringLiteral("String"), {text});
    };
    // "lblMsg" with no index matches no element of the array, while "lblMsg|1" picks element 1.
    // "LBLMSG2" matches the single control without regard to case, and "lblMsg2|0" gives an index
    // to a control that has none, so it matches nothing.
    applied(onControl(QStringLiteral("lblMsg"), caption(QStringLiteral("无序号"))) +
            onControl(QStringLiteral("lblMsg|1"), caption(QStringLiteral("序号一"))) +
            onControl(QStringLiteral("LBLMSG2"), caption(QStringLiteral("单个控件"))) +
            onControl(QStringLiteral("lblMsg2|0"), caption(QStringLiteral("不该出现"))));
    EXPECT_EQ(window->lblMsg[0]->text(), QStringLiteral("元素0")) << "no index matches no element of an array";
    EXPECT_EQ(window->lblMsg[1]->text(), QStringLiteral("序号一"));
    EXPECT_EQ(window->lblPlain->text(), QStringLiteral("单个控件"));

    // The old window is destroyed first, so only one frmThemeTest window is open when index 0 is
    // tried on its own.
    window.reset();
    window = std::make_unique<ThemeTestWindow>();
    applied(onControl(QStringLiteral("lblMsg|0"), caption(QStringLiteral("序号零"))));
    EXPECT_EQ(window->lblMsg[0]->text(), QStringLiteral("序号零"));
    EXPECT_EQ(window->lblMsg[1]->text(), QStringLiteral("元素1"));
}

TEST_F(Themes, AnIndexOutOfRangeStopsTheReadingWithEarlierEntriesKept) {
    const QString caption = prop(QStringLiteral("Caption"), QStringLiteral("String"), {QStringLiteral("先读")});
    // The index 70000 is out of range. LoadTheme fails and stops there: the lblA entry read before
    // it is kept, and the cmdOk entry after it is never read.
    folder->add(QStringLiteral("zvui.quorin.vek.t.1"),
                ThemeXml(QStringLiteral("T"), onControl(QStringLiteral("lblA"), caption) +
                                                  onControl(QStringLiteral("lblMsg|70000"), caption) +
                                                  onControl(QStringLiteral("cmdOk"), caption)));
    cTheme t;
    ASSERT_TRUE(t.Initialize(folder->themes + QStringLiteral("/zvui.quorin.vek.t.1/theme.xml")));
    EXPECT_FALSE(t.LoadTheme());
    ASSERT_EQ(t.Entries().size(), 1);
    EXPECT_EQ(t.Entries()[0].controlName, QStringLiteral("lblA"));
    // Non-numeric text, an empty index and -32769 stop the load in the same way.
    for (const char* bad : {"abc", "", "-32769"}) {
        folder->add(QStringLiteral("zvui.quorin.vek.t.1"),
                    ThemeXml(QStringLiteral("T"), onControl(QStringLiteral("lblMsg|") + QString::fromLatin1(bad), caption)));
        cTheme u;
        ASSERT_TRUE(u.Initialize(folder->themes + QStringLiteral("/zvui.quorin.vek.t.1/theme.xml")));
        EXPECT_FALSE(u.LoadTheme()) << bad;
    }
}

TEST_F(Themes, ATableInDocumentOrderAndAThemeLoadedTwiceAppliesEveryEntryTwice) {
    // The form holds a control with After, Before and two Apply items, a control with an empty id,
    // an empty FormTheme and a second one with an item. It is followed by a form without an id and
    // a form for a window that is not open. Loaded twice, this gives six entries.
    const QString body =
        QStringLiteral("<Form id=\"frmThemeTest\"><Controls><Control id=\"lblA\">"
                       "<AfterParam>%1</AfterParam><BeforeParam>%2</BeforeParam><ApplyParam>%3</ApplyParam>"
                       "<ApplyParam>%4</ApplyParam></Control><Control id=\"\">%3</Control></Controls>"
                       "<FormTheme/><FormTheme><ApplyParam>%5</ApplyParam></FormTheme></Form>"
                       "<Form>%5</Form><Form id=\"frmAbsent\"><FormTheme><ApplyParam>%5</ApplyParam></FormTheme></Form>")
            .arg(prop(QStringLiteral("Caption"), QStringLiteral("String"), {QStringLiteral("后")}),
                 prop(QStringLiteral("Caption"), QStringLiteral("String"), {QStringLiteral("前")}),
                 prop(QStringLiteral("Caption"), QStringLiteral("String"), {QStringLiteral("中")}),
                 prop(QStringLiteral("Caption"), QStringLiteral("String"), {QStringLiteral("第二个不算")}),
                 prop(QStringLiteral("Nothing"), QStringLiteral("String"), {QStringLiteral("x")}));
    cTheme* t = applied(body, 2);
    // Loading again appends the entries instead of replacing them, so each of the three is applied
    // twice. The second entry has no control name, and the third is for frmAbsent.
    ASSERT_EQ(t->Entries().size(), 6) << "three entries read twice";
    EXPECT_EQ(t->Entries()[0].controlName, QStringLiteral("lblA"));
    EXPECT_EQ(t->Entries()[0].before[0].values, QStringList{QStringLiteral("前")});
    EXPECT_EQ(t->Entries()[0].apply[0].values, QStringList{QStringLiteral("中")});
    EXPECT_EQ(t->Entries()[0].after[0].values, QStringList{QStringLiteral("后")});
    EXPECT_EQ(t->Entries()[1].controlName, QString());
    EXPECT_EQ(t->Entries()[2].formName, QStringLiteral("frmAbsent"));
    EXPECT_EQ(t->Entries()[3].controlName, QStringLiteral("lblA"));
    // The label shows the After value because an entry's items run in the order before, apply,
    // after.
    EXPECT_EQ(window->lblA->text(), QStringLiteral("后")) << "before, apply, after";
    // The window's failing item ran once per load; the absent window's never.
    EXPECT_EQ(LogTexts(folder->home).filter(QStringLiteral("frmThemeTest.Nothing")).size(), 2);
    // frmAbsent has no open window, so its items never run and nothing about them is logged.
    EXPECT_EQ(LogTexts(folder->home).filter(QStringLiteral("frmAbsent")).size(), 0);
}

TEST_F(Themes, ARelativePictureComesFromTheThemesFolderAndTheProgramFolderIsCurrentAfter) {
    // The relative path uses a backslash and is resolved against the theme's folder, not the
    // current directory, which is set elsewhere on purpose.
    WritePicture(folder->themes + QStringLiteral("/zvui.quorin.vek.test.1/pics/back.png"), Qt::green, 24);
    const QString picture = prop(QStringLiteral("Picture"), QStringLiteral("Picture"), {QStringLiteral("pics\\back.png")});
    QDir().mkpath(folder->home.path() + QStringLiteral("/elsewhere"));
    ASSERT_TRUE(QDir::setCurrent(folder->home.path() + QStringLiteral("/elsewhere")));
    applied(onControl(QStringLiteral("lblA"), picture) + onControl(QStringLiteral("cmdOk"), picture) +
            onControl(QStringLiteral("picBox"), picture + prop(QStringLiteral("Picture"), QStringLiteral("Picture"),
                                                               {QStringLiteral("missing.png")})));
    EXPECT_EQ(window->lblA->pixmap().size(), QSize(24, 24));
    EXPECT_EQ(window->lblA->pixmap().toImage().pixelColor(3, 3), QColor(Qt::green));
    EXPECT_FALSE(window->cmdOk->icon().isNull());
    // On picBox the second picture cannot be loaded, so the first one's 24 by 24 texture stays as
    // the background brush.
    EXPECT_EQ(window->picBox->palette().brush(QPalette::Window).texture().size(), QSize(24, 24))
        << "a picture that cannot be loaded leaves the one before";
    // Applying the theme leaves the program folder as the current directory, whatever it was
    // before.
    EXPECT_EQ(QDir::currentPath(), QDir(LIB_ProgramFolder()).absolutePath());
}

TEST_F(Themes, AWindowOpenedLaterShowsItsDesignedLook) {
    // LongColor 255 puts 255 in the low byte, which is red.
    applied(onControl(QStringLiteral("lblA"), prop(QStringLiteral("BackColor"), QStringLiteral("LongColor"), {"255"}) +
                                                  prop(QStringLiteral("Caption"), QStringLiteral("String"), {"主题"})));
    EXPECT_EQ(back(window->lblA), QColor(255, 0, 0));
    ThemeTestWindow later;
    EXPECT_EQ(later.lblA->text(), QStringLiteral("标签"));
    // The theme changes only windows open when it is applied; a window created later shows its
    // design caption and colour.
    EXPECT_NE(back(later.lblA), QColor(255, 0, 0));
}

TEST_F(Themes, TheFirstLoadedWindowOfANameTakesTheTheme) {
    // Two windows with the same name are open; only the one created first takes the theme.
    window = std::make_unique<ThemeTestWindow>();
    ThemeTestWindow second;
    applied(ThemeFormXml(QStringLiteral("frmThemeTest"), prop(QStringLiteral("Caption"), QStringLiteral("String"), {"一"})));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("一"));
    EXPECT_EQ(second.windowTitle(), QStringLiteral("设计标题"));
}
