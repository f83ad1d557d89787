#include "cAddin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "LibError.h"
#include "LibMsg.h"
#include "mRegisterTypeLib.h"
#include "mUtility.h"
#include "msgbox.h"

namespace {

// One element of the descriptor: its name as written and its attributes in
// document order (a DOM keeps attributes unordered, and the first of two
// names that differ only in case must win).
struct XmlElement {
    QString name;
    QList<QPair<QString, QString>> attributes;
    QList<XmlElement> children;

    // The value of the attribute of exactly this name, "" when missing.
    QString attribute(const QString& attr) const {
        for (const auto& [n, v] : attributes)
            if (n == attr) return v;
        return QString();
    }
};

bool readElement(QXmlStreamReader& xml, XmlElement& e) {
    e.name = xml.qualifiedName().toString();
    for (const QXmlStreamAttribute& a : xml.attributes())
        e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement()) return true;
        if (xml.isStartElement()) {
            e.children.append(XmlElement());
            if (!readElement(xml, e.children.last())) return false;
        }
    }
    return false;
}

// An element or attribute name without its namespace prefix.
QString localName(const QString& name) {
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

bool isNamed(const XmlElement& e, const char* name) {
    return localName(e.name).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The child elements of one kind, in document order.
QList<const XmlElement*> childrenNamed(const XmlElement& parent, const char* name) {
    QList<const XmlElement*> out;
    for (const XmlElement& e : parent.children)
        if (isNamed(e, name)) out << &e;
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
    QXmlStreamReader xml(&file);
    xml.setNamespaceProcessing(false);
    XmlElement root;
    bool haveRoot = false;
    while (!xml.atEnd() && !haveRoot) {
        if (xml.readNext() == QXmlStreamReader::StartElement) haveRoot = readElement(xml, root);
    }
    // A document that is not well-formed to its end is no descriptor.
    while (haveRoot && !xml.atEnd()) xml.readNext();
    if (!haveRoot || xml.hasError()) return -1;

    ID = root.attribute(QStringLiteral("id"));
    Name = root.attribute(QStringLiteral("name"));
    Version = root.attribute(QStringLiteral("version"));
    Provider = root.attribute(QStringLiteral("provider"));
    DemoIcon = pictureOf(AddinPath, root.attribute(QStringLiteral("icon")));
    DemoPic = pictureOf(AddinPath, root.attribute(QStringLiteral("pic")));
    UpgradeURL = root.attribute(QStringLiteral("url"));
    Description = root.attribute(QStringLiteral("description"));
    if (!bLoad) return 0;

    for (const XmlElement* runtime : childrenNamed(root, "Runtime"))
        for (const XmlElement* e : childrenNamed(*runtime, "Import"))
            importComponent(e->attribute(QStringLiteral("assembly")), e->attribute(QStringLiteral("class")));

    for (const XmlElement* init : childrenNamed(root, "Initialize"))
        for (const XmlElement* e : childrenNamed(*init, "Process")) {
            auto p = std::make_shared<cAddinShortCut>();
            p->ShortCut = e->attribute(QStringLiteral("shortcut"));
            p->ClassName = e->attribute(QStringLiteral("class"));
            AddinInitProcess.Add(p);
        }

    // A later Option element overwrites what an earlier one gave.
    for (const XmlElement* option : childrenNamed(root, "Option")) {
        if (!AddinOption) AddinOption = std::make_shared<cAddinShortCut>();
        for (const auto& [name, value] : option->attributes) {
            const QString n = localName(name);
            if (n.compare(QLatin1String("ShortCut"), Qt::CaseInsensitive) == 0) AddinOption->ShortCut = value;
            else if (n.compare(QLatin1String("Class"), Qt::CaseInsensitive) == 0) AddinOption->ClassName = value;
        }
    }

    for (const XmlElement* ext : childrenNamed(root, "Extension")) {
        auto extension = std::make_shared<cExtension>();
        extension->SetPath(ext->attribute(QStringLiteral("path")));
        // Items are the element children; comments and the text between
        // elements carry no attributes and are no items.
        for (const XmlElement& e : ext->children) {
            auto item = std::make_shared<cExtenItem>();
            item->ItemKey = localName(e.name);
            QList<QPair<QString, QString>> table;
            for (const auto& [name, value] : e.attributes) table.append({localName(name), value});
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
