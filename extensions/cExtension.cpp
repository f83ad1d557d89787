/*
 * Looks up item attributes and matches extension paths. SetPath keeps the split segments that
 * GetChildPathKey reads, so a path set any other way would leave the two out of step.
 */
#include "cExtension.h"

void cExtenItem::SetAttributeValue(const QList<QPair<QString, QString>>& attr) {
    m_attr = attr;
}

QString cExtenItem::GetAttributeValue(const QString& name, const QString& DefaultValue) const {
    for (int i = 0; i < m_attr.size(); ++i)
        if (m_attr[i].first.compare(name, Qt::CaseInsensitive) == 0) return m_attr[i].second;
    return DefaultValue;
}

void cExtension::SetPath(const QString& path) {
    m_path = path;
    m_segments = path.split(QLatin1Char('\\'));
}

bool cExtension::ValidPath(const QString& Path) const {
    // The added "\" stops a match inside a segment: a path "a\bc" is not below "a\b", because
    // "a\bc\" does not begin with "a\b\".
    return (m_path + QLatin1Char('\\')).startsWith(Path + QLatin1Char('\\'), Qt::CaseInsensitive);
}

QString cExtension::GetChildPathKey(const QString& Path) const {
    // i + 1 < size skips the last segment, which has no child. For "A\B\C", Path "b" gives "C" and
    // Path "C" gives "".
    for (int i = 0; i + 1 < m_segments.size(); ++i)
        if (m_segments[i].compare(Path, Qt::CaseInsensitive) == 0) return m_segments[i + 1];
    return QString();
}
