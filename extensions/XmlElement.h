#pragma once
// A descriptor file read into memory: the add-in and theme descriptors are
// small, and their readers need the attributes in document order (a DOM
// keeps attributes unordered, and the first of two names that differ only in
// case must win) and element names without their namespace prefix.
#include <QList>
#include <QPair>
#include <QString>

struct XmlElement {
    QString name;  // as written, prefix included
    QList<QPair<QString, QString>> attributes;
    QList<XmlElement> children;
    QString text;  // the text of the element and its descendants, in order

    // The value of the attribute of exactly this name, "" when missing.
    QString attribute(const QString& attr) const;
    // The value of the first attribute of that name with letter case
    // ignored (prefix dropped), or def when there is none.
    QString attributeNoCase(const QString& attr, const QString& def = QString()) const;
    // Whether the element's local name is name, letter case ignored.
    bool isNamed(const char* name) const;
    // The child elements of one kind, in document order.
    QList<const XmlElement*> childrenNamed(const char* name) const;
    // The first child element of that kind, nullptr when none.
    const XmlElement* firstChild(const char* name) const;
};

// An element or attribute name without its namespace prefix.
QString XmlLocalName(const QString& name);

// Reads the document's root element: false when the file cannot be opened,
// is not well-formed XML to its end, or has no root element.
bool ReadXmlFile(const QString& path, XmlElement& root);
