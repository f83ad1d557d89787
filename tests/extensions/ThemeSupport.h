#pragma once
// Theme folders for the theme tests: a program folder of its own with a
// "themes" folder, descriptors written as given and small pictures.
#include <QColor>
#include <QDir>
#include <QImage>

#include "AddinSupport.h"

inline const QString kThemeHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

// A descriptor: root attributes id, name and extra, then body.
inline QString ThemeXml(const QString& id, const QString& body = QString(), const QString& extra = QString()) {
    return kThemeHead + QStringLiteral("<theme id=\"%1\" name=\"主题%1\" version=\"1.0\" %2>%3</theme>\n")
                            .arg(id, extra, body);
}

// One item: kind "Property" or "Method", its name, type (none when empty)
// and values.
inline QString ThemeItemXml(const QString& kind, const QString& name, const QString& type,
                            const QStringList& values) {
    QString xml = QStringLiteral("<%1><Name>%2</Name>").arg(kind, name);
    if (!type.isEmpty()) xml += QStringLiteral("<Type>%1</Type>").arg(type);
    for (const QString& v : values) xml += QStringLiteral("<Value>%1</Value>").arg(v);
    return xml + QStringLiteral("</%1>").arg(kind);
}

// Settings for one window: the window's own items and, per control, its
// items (control given as "name" or "name|index").
inline QString ThemeFormXml(const QString& form, const QString& formItems,
                            const QList<QPair<QString, QString>>& controls = {}) {
    QString xml = QStringLiteral("<Form id=\"%1\">").arg(form);
    if (!formItems.isEmpty()) xml += QStringLiteral("<FormTheme><ApplyParam>%1</ApplyParam></FormTheme>").arg(formItems);
    if (!controls.isEmpty()) {
        xml += QStringLiteral("<Controls>");
        for (const auto& [control, items] : controls) {
            const QStringList parts = control.split(QLatin1Char('|'));
            xml += QStringLiteral("<Control id=\"%1\"").arg(parts[0]);
            if (parts.size() > 1) xml += QStringLiteral(" index=\"%1\"").arg(parts[1]);
            xml += QStringLiteral("><ApplyParam>%1</ApplyParam></Control>").arg(items);
        }
        xml += QStringLiteral("</Controls>");
    }
    return xml + QStringLiteral("</Form>");
}

inline void WritePicture(const QString& path, const QColor& colour, int size = 16) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(path, "PNG")) << path.toStdString();
}

// A program folder (QUORIN_HOME) with a "themes" folder. Applying a
// picture makes the program folder current; the folder current before comes
// back before the program folder goes.
class ThemeFolder {
public:
    ThemeFolder() : m_current(QDir::currentPath()) {
        themes = home.path() + QStringLiteral("/themes");
        QDir().mkpath(themes);
    }
    ~ThemeFolder() { QDir::setCurrent(m_current); }
    // A theme folder with its descriptor (named xmlName); answers its path.
    QString add(const QString& folder, const QString& xml, const QString& xmlName = QStringLiteral("theme.xml")) {
        const QString dir = themes + QLatin1Char('/') + folder;
        QDir().mkpath(dir);
        WriteTextFile(dir + QLatin1Char('/') + xmlName, xml);
        return dir;
    }
private:
    QString m_current;

public:
    TempProgramFolder home;
    QString themes;
};
