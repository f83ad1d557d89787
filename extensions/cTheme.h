#pragma once
// cTheme: one interface theme, a folder under the program folder's "themes"
// holding the descriptor "theme.xml" and the pictures it names.
//
// Descriptor (any root element name; element and attribute names compare
// without regard to case and without their namespace prefix):
//   <theme id="" name="" description="" version="" icon="" pic="" url="">
//     <Form id="frmMain">
//       <FormTheme><ApplyParam>
//         <Property><Name>BackColor</Name><Type>StrColor</Type><Value>&HFF0000</Value></Property>
//       </ApplyParam></FormTheme>
//       <Controls><Control id="lblMsg" index="0">
//         <BeforeParam/><ApplyParam/><AfterParam/>   items as above, "Method" too
//       </Control></Controls>
//     </Form>
//   </theme>
// "icon" and "pic" are pictures relative to the theme's folder; a named one
// that cannot be loaded makes the whole descriptor invalid.
//
// A theme reaches only the look members of the windows and controls
// (ThemeLook.h): nothing a theme names can press, close, show, hide, enable
// or disable anything, or change what the worker typed.
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QWidget;

// Value types of a theme item ("Type" text, letter case ignored).
enum ThemeValueType {
    THEME_NONE = 0,  // missing or unknown: a property item is not applied
    THEME_CBOOL = 1,
    THEME_INTEGER = 2,
    THEME_LONG = 3,
    THEME_STRING = 4,
    THEME_DOUBLE = 5,
    THEME_PICTURE = 6,    // a file path, relative to the theme's folder
    THEME_RGBCOLOR = 7,   // "red,green,blue"
    THEME_STRCOLOR = 8,   // "&HBBGGRR"
    THEME_LONGCOLOR = 9,  // the BGR number
};
// The code of a "Type" text (0 for anything unknown).
int ThemeValueTypeCode(const QString& text);

enum ThemeItemKind { THEME_PROPERTY = 1, THEME_METHOD = 2 };

struct ThemeItem {
    qint16 kind = THEME_PROPERTY;
    QString name;
    qint32 valueType = THEME_NONE;
    QStringList values;
};

struct ThemeEntry {
    QString formName;
    QString controlName;  // "" for the window itself
    qint16 index = -1;    // the element of a control array, -1 outside one
    QList<ThemeItem> before;
    QList<ThemeItem> apply;
    QList<ThemeItem> after;
};

class cTheme {
public:
    QString Name;
    QString ID;
    QString Description;
    QString Version;
    QPixmap DemoPic;   // null when the descriptor names none
    QPixmap DemoIcon;  // null when the descriptor names none
    QString UpgradeURL;
    QString ThemePath;   // the descriptor's folder, ending in "/"
    QString ConfigFile;  // the descriptor's full path
    bool Selected = false;

    // Reads the descriptor's root attributes: False when the file is missing,
    // is not XML, has no root, has an empty "id", or names an icon or preview
    // that cannot be loaded. ID, ConfigFile and ThemePath are set before the
    // identifier is tested.
    bool Initialize(const QString& strConfigFile);
    // Appends the descriptor's entries to the settings table (never emptied
    // first: a theme loaded twice applies every entry twice). True, also when
    // the file cannot be read; False when an "index" is no 16-bit number,
    // with the entries before it kept.
    bool LoadTheme();
    // Applies every entry to the windows loaded now, in the table's order.
    // A failing item is logged and passed over. True.
    bool ApplyTheme();

    const QList<ThemeEntry>& Entries() const { return m_entries; }

private:
    QList<ThemeEntry> m_entries;
};

// Converts one item's first value as its value type says and applies the
// item to target (isWindow: target is the window itself, not a control).
// False when nothing was applied: a property without values or value type,
// more than three values, a member outside the look table, a value the
// member cannot take, a picture that cannot be loaded.
bool ApplyThemeItem(QWidget* target, bool isWindow, const ThemeItem& item, const QString& themePath);

// The colour number of "red,green,blue" (parts above 255 count as 255; any
// part that is no number gives 0) and of "&HBBGGRR" (the first two
// characters dropped, the rest hexadecimal; 0 when it is not).
qint64 ThemeRgbColor(const QString& text);
qint64 ThemeStrColor(const QString& text);
