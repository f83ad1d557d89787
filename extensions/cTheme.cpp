/*
 * Reads one theme descriptor and applies it to the windows now loaded. Initialize reads the root
 * attributes and records ConfigFile and ThemePath. LoadTheme reads ConfigFile again and appends a
 * ThemeEntry for each FormTheme and Control with content. ApplyTheme finds each entry's window and
 * control and passes every item to ApplyThemeItem, which converts the first value and hands the
 * item to SetThemeProperty or CallThemeMethod. Initialize must therefore run first, since
 * LoadTheme reads ConfigFile and pictures resolve against ThemePath.
 */
#include "cTheme.h"

#include <QFileInfo>
#include <QLocale>
#include <QWidget>

#include <cmath>

#include "ControlArray.h"
#include "LibEnv.h"
#include "ThemeLook.h"
#include "XmlElement.h"
#include "cAssembly.h"
#include "mUtility.h"

namespace {

// A picture named relative to the theme's folder ("\" read as "/"); ok is
// False when a named file cannot be loaded as a picture.
QPixmap themePicture(const QString& folder, const QString& file, bool& ok) {
    // ok starts true so that a missing attribute counts as success and yields a null picture,
    // which is how DemoIcon and DemoPic show that none is named.
    ok = true;
    if (file.isEmpty()) return QPixmap();
    QString rel = file;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QPixmap pm(IsAbsolutePath(rel) ? rel : folder + rel);
    ok = !pm.isNull();
    return pm;
}

// An element has content when it holds an element or text that is not blank
// (blank text between elements is no content, as the reader drops it).
bool hasContent(const XmlElement& e) { return !e.children.isEmpty() || !e.text.trimmed().isEmpty(); }

// Only Property and Method children become items. A missing list gives no items, a missing Name an
// empty name, and a missing or unknown Type THEME_NONE; every Value child is kept in document
// order.
QList<ThemeItem> readList(const XmlElement* list) {
    QList<ThemeItem> out;
    if (!list) return out;
    for (const XmlElement& child : list->children) {
        ThemeItem item;
        if (child.isNamed("Property")) item.kind = THEME_PROPERTY;
        else if (child.isNamed("Method")) item.kind = THEME_METHOD;
        else continue;
        if (const XmlElement* name = child.firstChild("Name")) item.name = name->text;
        if (const XmlElement* type = child.firstChild("Type")) item.valueType = ThemeValueTypeCode(type->text);
        for (const XmlElement* value : child.childrenNamed("Value")) item.values << value->text;
        out << item;
    }
    return out;
}

// The "index" attribute as a 16-bit integer (rounded to even, as the
// conversion of the design does); false when it is no number in range.
bool readIndex(const QString& text, qint16& index) {
    bool ok = false;
    // The C locale reads "." as the decimal point whatever the user's locale, and nearbyint sends
    // "2.5" to 2 and "3.5" to 4. The range is tested before the cast because a double outside
    // qint16 has no defined conversion to it.
    const double d = std::nearbyint(QLocale::c().toDouble(text.trimmed(), &ok));
    if (!ok || !std::isfinite(d) || d < -32768 || d > 32767) return false;
    index = static_cast<qint16>(d);
    return true;
}

void themeLog(const QString& text) { AddinLog(QStringLiteral("cTheme.ApplyTheme"), text); }

// Names the target for the log: form "frmMain", control "lblMsg", index 0 and item "BackColor"
// give "frmMain.lblMsg(0).BackColor"; an index of -1 is left out, and a window entry gives
// "frmMain.BackColor".
QString describe(const ThemeEntry& entry, const ThemeItem& item) {
    QString target = entry.formName;
    if (!entry.controlName.isEmpty()) {
        target += QLatin1Char('.') + entry.controlName;
        if (entry.index >= 0) target += QStringLiteral("(%1)").arg(entry.index);
    }
    return target + QLatin1Char('.') + item.name;
}

}  // namespace

// The code is the name's position plus one, matching ThemeValueType: "picture" gives 6, "StrColor"
// 8.
int ThemeValueTypeCode(const QString& text) {
    static const char* const names[] = {"CBool",   "Integer",  "Long",     "String",   "Double",
                                        "Picture", "RGBColor", "StrColor", "LongColor"};
    for (int i = 0; i < 9; ++i)
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return i + 1;
    return THEME_NONE;
}

qint64 ThemeRgbColor(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    qint64 rgb[3] = {0, 0, 0};
    // All three parts must be present ("1,2" gives 0), and parts after the third are ignored.
    for (int i = 0; i < 3; ++i) {
        if (i >= parts.size()) return 0;
        double d = 0;
        if (!ThemeToDouble(parts[i], d)) return 0;
        d = std::nearbyint(d);
        // One part below 0 or above 32767 zeroes the whole colour; 256 to 32767 is clamped to 255.
        if (d < 0 || d > 32767) return 0;
        rgb[i] = d > 255 ? 255 : static_cast<qint64>(d);
    }
    // Red sits in the low byte: "255,128,0" gives 255 + 256*128 = 33023.
    return rgb[0] + 256 * rgb[1] + 65536 * rgb[2];
}

qint64 ThemeStrColor(const QString& text) {
    bool ok = false;
    // The first two characters are dropped without being looked at, so "&HFF0000" and "0xFF0000"
    // both give 16711680; a negative number or one above 32 bits gives 0.
    const qint64 n = text.mid(2).trimmed().toLongLong(&ok, 16);
    return ok && n >= 0 && n <= 0xFFFFFFFFLL ? n : 0;
}

bool ApplyThemeItem(QWidget* target, bool isWindow, const ThemeItem& item, const QString& themePath) {
    QVariantList values;
    for (const QString& v : item.values) values << v;
    // Only properties have their first value converted. Method items keep every value as text and
    // are not refused for a missing type. Property types other than the three colour and picture
    // cases stay text here.
    if (item.kind == THEME_PROPERTY) {
        if (values.isEmpty()) return false;
        switch (item.valueType) {
        case THEME_RGBCOLOR:
            values[0] = ThemeRgbColor(item.values[0]);
            break;
        case THEME_STRCOLOR:
            values[0] = ThemeStrColor(item.values[0]);
            break;
        case THEME_PICTURE: {
            QString path = item.values[0];
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // A path without ":" is taken as relative, so the current folder becomes the theme's
            // folder while QPixmap resolves it.
            if (!path.contains(QLatin1Char(':'))) SetCurrentFolder(themePath);
            const QPixmap pm(path);
            // The program folder is current again after every picture.
            SetCurrentFolder(LIB_ProgramFolder());
            if (pm.isNull()) return false;
            values[0] = pm;
            break;
        }
        case THEME_NONE:
            return false;
        default:
            break;
        }
    }
    if (values.size() > 3) return false;
    if (item.kind == THEME_METHOD) return CallThemeMethod(target, isWindow, item.name, values);
    // The last value is the one assigned and any before it go as arguments, so with a single value
    // the converted first value is the one set.
    const QVariant value = values.takeLast();
    return SetThemeProperty(target, isWindow, item.name, values, value);
}

bool cTheme::Initialize(const QString& strConfigFile) {
    if (!QFileInfo(strConfigFile).isFile()) return false;
    XmlElement root;
    if (!ReadXmlFile(strConfigFile, root)) return false;
    ID = root.attributeNoCase(QStringLiteral("id"));
    ConfigFile = strConfigFile;
    ThemePath = GetParentFolder(strConfigFile);
    if (ID.isEmpty()) return false;
    Name = root.attributeNoCase(QStringLiteral("name"));
    Description = root.attributeNoCase(QStringLiteral("description"));
    Version = root.attributeNoCase(QStringLiteral("version"));
    bool ok = false;
    DemoIcon = themePicture(ThemePath, root.attributeNoCase(QStringLiteral("icon")), ok);
    // Because of this order, a descriptor whose icon fails keeps the Name, Description and Version
    // just read but leaves DemoPic and UpgradeURL untouched.
    if (!ok) return false;
    DemoPic = themePicture(ThemePath, root.attributeNoCase(QStringLiteral("pic")), ok);
    if (!ok) return false;
    UpgradeURL = root.attributeNoCase(QStringLiteral("url"));
    return true;
}

bool cTheme::LoadTheme() {
    XmlElement root;
    if (!ReadXmlFile(ConfigFile, root)) return true;
    for (const XmlElement* form : root.childrenNamed("Form")) {
        const QString formName = form->attributeNoCase(QStringLiteral("id"));
        if (formName.isEmpty()) continue;
        for (const XmlElement& part : form->children) {
            auto readEntry = [&](const XmlElement& node, const QString& control, qint16 index) {
                // An empty FormTheme or Control adds no entry; each FormTheme with content adds
                // its own, so one form may have several window entries.
                if (!hasContent(node)) return;
                ThemeEntry entry;
                entry.formName = formName;
                entry.controlName = control;
                entry.index = index;
                entry.before = readList(node.firstChild("BeforeParam"));
                entry.apply = readList(node.firstChild("ApplyParam"));
                entry.after = readList(node.firstChild("AfterParam"));
                m_entries << entry;
            };
            if (part.isNamed("Controls")) {
                for (const XmlElement* control : part.childrenNamed("Control")) {
                    const QString id = control->attributeNoCase(QStringLiteral("id"));
                    qint16 index = -1;
                    const QString indexText = control->attributeNoCase(QStringLiteral("index"), QStringLiteral("-1"));
                    // The index is checked before the id, so a bad index fails the whole load even
                    // on a Control with no id, which would otherwise be skipped.
                    if (!readIndex(indexText, index)) {
                        AddinLog(QStringLiteral("cTheme.LoadTheme"),
                                 QStringLiteral("主题控件序号无效：") + id + QStringLiteral(" index=") + indexText +
                                     QStringLiteral("，") + ConfigFile);
                        return false;
                    }
                    if (!id.isEmpty()) readEntry(*control, id, index);
                }
            } else if (part.isNamed("FormTheme")) {
                readEntry(part, QString(), -1);
            }
        }
    }
    return true;
}

bool cTheme::ApplyTheme() {
    const QList<QWidget*> windows = LoadedWindows();
    for (const ThemeEntry& entry : m_entries) {
        QWidget* window = nullptr;
        // The first loaded window whose object name matches, letter case ignored, is used; an
        // entry whose window is not loaded is skipped without a log line.
        for (QWidget* w : windows)
            if (w->objectName().compare(entry.formName, Qt::CaseInsensitive) == 0) {
                window = w;
                break;
            }
        if (!window) continue;
        QWidget* target = nullptr;
        if (entry.controlName.isEmpty()) target = window;
        else
            for (QWidget* c : WindowControls(window)) {
                if (c->objectName().compare(entry.controlName, Qt::CaseInsensitive) != 0) continue;
                // The index must match too, so an entry with index -1 reaches only a control whose
                // ControlIndex is -1.
                if (ControlIndex(c) != entry.index) continue;
                target = c;
                break;
            }
        if (!target) continue;
        for (const QList<ThemeItem>* list : {&entry.before, &entry.apply, &entry.after})
            for (const ThemeItem& item : *list)
                if (!ApplyThemeItem(target, target == window, item, ThemePath))
                    themeLog(QStringLiteral("主题项目未能应用：") + describe(entry, item) + QStringLiteral("，") +
                             ConfigFile);
    }
    return true;
}
