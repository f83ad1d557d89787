#pragma once
// Extension points of an add-in: a place in the program's interface, named by
// a path of "\"-separated segments ("%frmMain%\%MainMenu%\mnuTool"), and the
// items the add-in puts there (the child elements of its Extension element,
// each with its element name and attributes).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "cCollection.h"

// One item: the element's local name and its attribute table.
class cExtenItem {
public:
    // The local name of the element ("MenuItem", "CommandItem").
    QString ItemKey;

    // The (local name, value) of each attribute in document order; replaces
    // the previous table.
    void SetAttributeValue(const QList<QPair<QString, QString>>& attr);
    // The value of the first attribute named name (without regard to letter
    // case), DefaultValue when there is none.
    QString GetAttributeValue(const QString& name, const QString& DefaultValue) const;

private:
    QList<QPair<QString, QString>> m_attr;
};

class cExtension {
public:
    cCollection<cExtenItem>& Items() { return m_items; }
    const cCollection<cExtenItem>& Items() const { return m_items; }

    QString Path() const { return m_path; }
    // Sets the path and splits it at every "\" (empty segments kept).
    void SetPath(const QString& path);

    // True when this extension's path equals Path or lies below it: its path
    // + "\" begins with Path + "\", without regard to letter case.
    bool ValidPath(const QString& Path) const;
    // The segment after the first segment equal to Path (one segment, letter
    // case ignored) that is not the last one; "" otherwise.
    QString GetChildPathKey(const QString& Path) const;

private:
    cCollection<cExtenItem> m_items;
    QString m_path;
    QStringList m_segments{QString()};
};
