#include "cAddin.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include "LibError.h"
#include "LibMsg.h"
#include "mRegisterTypeLib.h"
#include "mUtility.h"
#include "msgbox.h"

namespace {

// An element or attribute name without its namespace prefix.
QString localName(const QString& name) {
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

bool isNamed(const QDomElement& e, const char* name) {
    return localName(e.tagName()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The root's child elements of one kind, in document order.
QList<QDomElement> childrenNamed(const QDomElement& parent, const char* name) {
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (isNamed(e, name)) out << e;
    return out;
}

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
    const QString folder = QFileInfo(addinFolder).canonicalFilePath();
    if (folder.isEmpty()) return QString();
    const QString joined = QDir::cleanPath(folder + QLatin1Char('/') + rel);
    // Links are followed to where they lead: a file inside the folder that is
    // a link to one outside is outside.
    const QFileInfo info(joined);
    const QString real = info.exists() ? info.canonicalFilePath() : joined;
    if (!real.startsWith(folder + QLatin1Char('/'))) return QString();
    return joined;
}

int cAddin::Initialize(const QString& strFileName, bool bLoad) {
    AddinFileName = strFileName;
    AddinPath = FormatFolderPath(GetParentFolder(strFileName), false);

    QFile file(strFileName);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    QDomDocument doc;
    if (!doc.setContent(&file)) return -1;
    const QDomElement root = doc.documentElement();
    if (root.isNull()) return -1;

    ID = root.attribute(QStringLiteral("id"));
    Name = root.attribute(QStringLiteral("name"));
    Version = root.attribute(QStringLiteral("version"));
    Provider = root.attribute(QStringLiteral("provider"));
    DemoIcon = pictureOf(AddinPath, root.attribute(QStringLiteral("icon")));
    DemoPic = pictureOf(AddinPath, root.attribute(QStringLiteral("pic")));
    UpgradeURL = root.attribute(QStringLiteral("url"));
    Description = root.attribute(QStringLiteral("description"));
    if (!bLoad) return 0;

    for (const QDomElement& runtime : childrenNamed(root, "Runtime"))
        for (QDomElement e = runtime.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (isNamed(e, "Import"))
                importComponent(e.attribute(QStringLiteral("assembly")), e.attribute(QStringLiteral("class")));

    for (const QDomElement& init : childrenNamed(root, "Initialize"))
        for (QDomElement e = init.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (!isNamed(e, "Process")) continue;
            auto p = std::make_shared<cAddinShortCut>();
            p->ShortCut = e.attribute(QStringLiteral("shortcut"));
            p->ClassName = e.attribute(QStringLiteral("class"));
            AddinInitProcess.Add(p);
        }

    // A later Option element overwrites what an earlier one gave.
    for (const QDomElement& option : childrenNamed(root, "Option")) {
        if (!AddinOption) AddinOption = std::make_shared<cAddinShortCut>();
        const QDomNamedNodeMap attrs = option.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            const QString n = localName(a.name());
            if (n.compare(QLatin1String("ShortCut"), Qt::CaseInsensitive) == 0) AddinOption->ShortCut = a.value();
            else if (n.compare(QLatin1String("Class"), Qt::CaseInsensitive) == 0) AddinOption->ClassName = a.value();
        }
    }

    for (const QDomElement& ext : childrenNamed(root, "Extension")) {
        auto extension = std::make_shared<cExtension>();
        extension->SetPath(ext.attribute(QStringLiteral("path")));
        // Items are the element children; comments and the text between
        // elements carry no attributes and are no items.
        for (QDomElement e = ext.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            auto item = std::make_shared<cExtenItem>();
            item->ItemKey = localName(e.tagName());
            QList<QPair<QString, QString>> table;
            const QDomNamedNodeMap attrs = e.attributes();
            for (int i = 0; i < attrs.count(); ++i) {
                const QDomAttr a = attrs.item(i).toAttr();
                table.append({localName(a.name()), a.value()});
            }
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
    if (file.isEmpty() || !RegisterTypeLibrary(file, true)) {
        AddinLog(QStringLiteral("cAddin.Initialize"),
                         QStringLiteral("注册") + assembly + QStringLiteral("文件失败：") + AddinFileName);
        PlatformMessageBox(MsgKind::Error, QStringLiteral("注册") + assembly + QStringLiteral("文件失败"),
                           QStringLiteral("提示"));
        return;
    }
    if (m_assemblys.Contains(cls)) return;
    auto component = std::make_shared<cAssembly>();
    component->ClassName = cls;
    component->AssemblyFile = file;
    component->LoadAssemblyLibrary(file);
    m_assemblys.Add(component, cls);
}
