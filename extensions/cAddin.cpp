/*
 * Loads one add-in from its descriptor. Initialize reads the XML with ReadXmlFile and takes the
 * root's attributes. With bLoad it also walks the root's Runtime, Initialize, Option and Extension
 * children. Each Import goes through importComponent, which confines the component file to the
 * add-in folder with AddinComponentFile before registering and loading it. That check uses
 * AddinPath, which Initialize sets before anything else.
 */
#include "cAddin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "LibError.h"
#include "XmlElement.h"
#include "LibMsg.h"
#include "mRegisterTypeLib.h"
#include "mUtility.h"
#include "msgbox.h"

namespace {

// An empty name gives a null pixmap without touching the disk.
QPixmap pictureOf(const QString& folder, const QString& file) {
    if (file.isEmpty()) return QPixmap();
    QString rel = file;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QPixmap(folder + QLatin1Char('/') + rel);
}

}  // namespace

QString AddinComponentFile(const QString& addinFolder, const QString& assembly) {
    QString rel = assembly;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.isEmpty() || IsAbsolutePath(rel)) return QString();
    // canonicalFilePath is empty for a folder that does not exist, so nothing inside it is
    // accepted.
    const QString folder = QFileInfo(addinFolder).canonicalFilePath();
    if (folder.isEmpty()) return QString();
    // cleanPath collapses ".." steps: "../x" under "/p/addins/foo" becomes "/p/addins/x" and fails
    // the prefix test below.
    const QString joined = QDir::cleanPath(folder + QLatin1Char('/') + rel);
    // Links are followed to where they lead: a file inside the folder that is
    // a link to one outside is outside.
    const QFileInfo info(joined);
    // A file that does not exist has no canonical path, so its cleaned path is tested instead.
    const QString real = info.exists() ? info.canonicalFilePath() : joined;
    // The trailing "/" keeps a sibling such as "/p/addins/foo2/x" out of "/p/addins/foo". The
    // joined path, not the resolved one, is returned.
    if (!real.startsWith(folder + QLatin1Char('/'))) return QString();
    return joined;
}

int cAddin::Initialize(const QString& strFileName, bool bLoad) {
    AddinFileName = strFileName;
    AddinPath = FormatFolderPath(GetParentFolder(strFileName), false);

    XmlElement root;
    // AddinFileName and AddinPath stay set even when the read fails.
    if (!ReadXmlFile(strFileName, root)) return -1;

    ID = root.attribute(QStringLiteral("id"));
    Name = root.attribute(QStringLiteral("name"));
    Version = root.attribute(QStringLiteral("version"));
    Provider = root.attribute(QStringLiteral("provider"));
    DemoIcon = pictureOf(AddinPath, root.attribute(QStringLiteral("icon")));
    DemoPic = pictureOf(AddinPath, root.attribute(QStringLiteral("pic")));
    UpgradeURL = root.attribute(QStringLiteral("url"));
    Description = root.attribute(QStringLiteral("description"));
    if (!bLoad) return 0;

    for (const XmlElement* runtime : root.childrenNamed("Runtime"))
        for (const XmlElement* e : runtime->childrenNamed("Import"))
            importComponent(e->attribute(QStringLiteral("assembly")), e->attribute(QStringLiteral("class")));

    for (const XmlElement* init : root.childrenNamed("Initialize"))
        for (const XmlElement* e : init->childrenNamed("Process")) {
            auto p = std::make_shared<cAddinShortCut>();
            p->ShortCut = e->attribute(QStringLiteral("shortcut"));
            p->ClassName = e->attribute(QStringLiteral("class"));
            AddinInitProcess.Add(p);
        }

    // A later Option element overwrites what an earlier one gave.
    for (const XmlElement* option : root.childrenNamed("Option")) {
        // Created once. A later Option overwrites only the attributes it carries. Its attribute
        // names match on local name with case ignored, unlike the other elements.
        if (!AddinOption) AddinOption = std::make_shared<cAddinShortCut>();
        for (const auto& [name, value] : option->attributes) {
            const QString n = XmlLocalName(name);
            if (n.compare(QLatin1String("ShortCut"), Qt::CaseInsensitive) == 0) AddinOption->ShortCut = value;
            else if (n.compare(QLatin1String("Class"), Qt::CaseInsensitive) == 0) AddinOption->ClassName = value;
        }
    }

    for (const XmlElement* ext : root.childrenNamed("Extension")) {
        auto extension = std::make_shared<cExtension>();
        extension->SetPath(ext->attribute(QStringLiteral("path")));
        // Items are the element children; comments and the text between
        // elements carry no attributes and are no items.
        for (const XmlElement& e : ext->children) {
            auto item = std::make_shared<cExtenItem>();
            // The element's local name, such as "MenuItem", is the item's key.
            item->ItemKey = XmlLocalName(e.name);
            QList<QPair<QString, QString>> table;
            for (const auto& [name, value] : e.attributes) table.append({XmlLocalName(name), value});
            item->SetAttributeValue(table);
            extension->Items().Add(item);
        }
        m_extensions.Add(extension);
    }
    return 0;
}

void cAddin::importComponent(const QString& assembly, const QString& cls) {
    // Only a file inside the add-in's own folder is registered: a descriptor
    // must not make the program load a library from anywhere else.
    const QString file = AddinComponentFile(AddinPath, assembly);
    // A refused or unregistered file is logged and shown, and its class is not added. Initialize
    // then goes on with the remaining Imports.
    if (file.isEmpty() || !RegisterTypeLibrary(file, true)) {
        AddinLog(QStringLiteral("cAddin.Initialize"),
                         QStringLiteral("注册") + assembly + QStringLiteral("文件失败：") + AddinFileName);
        PlatformMessageBox(MsgKind::Error, QStringLiteral("注册") + assembly + QStringLiteral("文件失败"),
                           QStringLiteral("提示"));
        return;
    }
    // Registration has already run even when the class is known, and the first component under a
    // class is kept.
    if (m_assemblys.Contains(cls)) return;
    auto component = std::make_shared<cAssembly>();
    component->ClassName = cls;
    component->AssemblyFile = file;
    component->LoadAssemblyLibrary(file);
    m_assemblys.Add(component, cls);
}
