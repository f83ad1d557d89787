/*
 * Reads an XML file into a tree of XmlElement values with a streaming reader, then answers name
 * and attribute lookups on that tree. ReadXmlFile skips to the first start element and hands it to
 * the recursive readElement. It then reads the rest of the file, so an error after the root still
 * fails the read. Lookups compare local names, which drop everything up to the first colon.
 */
#include "XmlElement.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// Expects the reader on a start element. Returns true at its matching end element and false when
// the reader turns Invalid. Each child's text is appended to the parent's, so <a>x<b>y</b>z</a>
// gives a.text "xyz".
bool readElement(QXmlStreamReader& xml, XmlElement& e) {
    e.name = xml.qualifiedName().toString();
    for (const QXmlStreamAttribute& a : xml.attributes())
        e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement()) return true;
        if (xml.isCharacters()) e.text += xml.text();
        if (xml.isStartElement()) {
            // The child is appended first and filled in place, and a failing child makes every
            // ancestor fail as well.
            e.children.append(XmlElement());
            if (!readElement(xml, e.children.last())) return false;
            e.text += e.children.last().text;
        }
    }
    return false;
}

}  // namespace

QString XmlLocalName(const QString& name) {
    // Only the first colon splits, so "a:b:c" gives "b:c".
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

QString XmlElement::attribute(const QString& attr) const {
    for (const auto& [n, v] : attributes)
        if (n == attr) return v;
    return QString();
}

QString XmlElement::attributeNoCase(const QString& attr, const QString& def) const {
    // Attributes are scanned in document order, so of "Id" and "ID" the earlier one is returned.
    for (const auto& [n, v] : attributes)
        if (XmlLocalName(n).compare(attr, Qt::CaseInsensitive) == 0) return v;
    return def;
}

bool XmlElement::isNamed(const char* n) const {
    return XmlLocalName(name).compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
}

QList<const XmlElement*> XmlElement::childrenNamed(const char* n) const {
    QList<const XmlElement*> out;
    for (const XmlElement& e : children)
        if (e.isNamed(n)) out << &e;
    return out;
}

const XmlElement* XmlElement::firstChild(const char* n) const {
    for (const XmlElement& e : children)
        if (e.isNamed(n)) return &e;
    return nullptr;
}

bool ReadXmlFile(const QString& path, XmlElement& root) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader xml(&file);
    // With namespace processing off, qualifiedName keeps prefixes exactly as written.
    xml.setNamespaceProcessing(false);
    bool haveRoot = false;
    while (!xml.atEnd() && !haveRoot) {
        if (xml.readNext() == QXmlStreamReader::StartElement) haveRoot = readElement(xml, root);
    }
    // A document that is not well-formed to its end is no descriptor.
    while (haveRoot && !xml.atEnd()) xml.readNext();
    // hasError also covers errors found while draining after the root.
    return haveRoot && !xml.hasError();
}
