/*
 * Keeps each message as news.xml in its own folder under the store, and turns a channel's reply
 * into records. Reading and writing news.xml share kNewsFields, while a reply uses kReplyFields in
 * the same field order. Every path built from a NewsID goes through NewsItemFolder, so a rejected
 * id never reaches the disk.
 */
#include "NewsStore.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "LibEnv.h"
#include "mUtility.h"

namespace {

// Element names of news.xml; index i must name the same field as fields[i] in FieldOf and
// FieldValue, so a new field goes into all three at the same place.
const QStringList kNewsFields = {QStringLiteral("NewsID"),   QStringLiteral("Subject"),
                                 QStringLiteral("Content"),  QStringLiteral("LinkUrl"),
                                 QStringLiteral("NewsType"), QStringLiteral("IssueTime"),
                                 QStringLiteral("IssueOrgName")};

// Names match with letter case ignored, so <subject> fills Subject; an element with no matching
// name gives null and its text is dropped.
QString* FieldOf(NewsRecord& r, const QString& name) {
    QString* fields[] = {&r.NewsID, &r.Subject, &r.Content, &r.LinkUrl, &r.NewsType, &r.IssueTime, &r.IssueOrgName};
    for (int i = 0; i < kNewsFields.size(); ++i)
        if (name.compare(kNewsFields.at(i), Qt::CaseInsensitive) == 0) return fields[i];
    return nullptr;
}

// i runs from 0 to kNewsFields.size() - 1, as WriteNewsFile's loop keeps it.
const QString& FieldValue(const NewsRecord& r, int i) {
    const QString* fields[] = {&r.NewsID, &r.Subject, &r.Content, &r.LinkUrl, &r.NewsType, &r.IssueTime, &r.IssueOrgName};
    return *fields[i];
}

// The field names of a channel's reply, in the order of the record's fields.
const QStringList kReplyFields = {QStringLiteral("NEWS_ID"),   QStringLiteral("SUBJECT"),
                                  QStringLiteral("CONTENT"),   QStringLiteral("LINKURL"),
                                  QStringLiteral("NEWS_TYPE"), QStringLiteral("ISSUE_TIME"),
                                  QStringLiteral("ISSUE_ORGNAME")};

// A carriage return goes into the file as a character reference: a reader
// turns a written CR LF into LF, and the message would not come back as it was.
void WriteKeepingBreaks(QXmlStreamWriter& xml, const QString& text) {
    // For "a\r\nb" the parts are "a" and "\nb", written as a, &#13;, then LF and b; a trailing CR
    // leaves an empty last part, so only the reference goes out.
    const QStringList parts = text.split(QLatin1Char('\r'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) xml.writeEntityReference(QStringLiteral("#13"));
        if (!parts.at(i).isEmpty()) xml.writeCharacters(parts.at(i));
    }
}

}  // namespace

QString NewsFolder() { return LIB_ProgramFolder() + QStringLiteral("/InfoCenter/News"); }

QString NewsSettingFile() { return LIB_ProgramFolder() + QStringLiteral("/InfoCenter/setting.ini"); }

bool IsNewsIDUsable(const QString& id) {
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") &&
           !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) && !id.contains(QChar(0));
}

QString NewsItemFolder(const QString& id) {
    return IsNewsIDUsable(id) ? NewsFolder() + QLatin1Char('/') + id : QString();
}

bool ReadNewsFile(const QString& path, NewsRecord& record) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader xml(&file);
    NewsRecord read;
    // depth counts open elements: 1 is the root, 2 a field; anything deeper is folded into its
    // field's text by IncludeChildElements.
    int depth = 0;
    bool root = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 1) {
                root = true;
            } else if (depth == 2) {
                QString* field = FieldOf(read, xml.name().toString());
                // readElementText leaves the reader at the element's end.
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has already consumed this element's end, so the end branch below
                // never sees it and depth is lowered here.
                --depth;
                if (field) *field = text;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // The file must be well-formed and hold a root element; on failure record stays as the caller
    // passed it.
    if (xml.hasError() || !root) return false;
    read.NewsID = read.NewsID.trimmed();
    read.IssueTime = read.IssueTime.trimmed();
    // Read is not stored in the file, so the caller's flag survives the copy.
    read.Read = record.Read;
    record = read;
    return true;
}

bool WriteNewsFile(const NewsRecord& record) {
    const QString folder = NewsItemFolder(record.NewsID);
    if (folder.isEmpty() || CreateFolderPath(folder) != 0) return false;
    // The file is replaced whole or not at all: a failed write keeps the
    // message as it was.
    QSaveFile file(folder + QStringLiteral("/news.xml"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("News"));
    for (int i = 0; i < kNewsFields.size(); ++i) {
        xml.writeStartElement(kNewsFields.at(i));
        WriteKeepingBreaks(xml, FieldValue(record, i));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Without commit the QSaveFile drops its temporary file, so a writer error leaves the old
    // news.xml in place.
    return !xml.hasError() && file.commit();
}

bool DeleteNewsFolder(const QString& id) {
    const QString folder = NewsItemFolder(id);
    if (folder.isEmpty()) return false;
    const QFileInfo info(folder);
    // Only a real folder directly under the store: never a link that leads
    // elsewhere, never the store itself.
    if (info.isSymLink()) return QFile::remove(folder);  // the link goes, not what it leads to
    if (!info.isDir()) return false;
    // Compares resolved paths, so the folder counts only when its parent, after links are
    // followed, is the store itself.
    if (QFileInfo(info.canonicalPath()).canonicalFilePath() != QFileInfo(NewsFolder()).canonicalFilePath())
        return false;
    return DeleteFolder(folder, true);
}

QList<NewsRecord> ReadNewsStore() {
    QList<NewsRecord> records;
    const QDir store(NewsFolder());
    if (!store.exists()) return records;
    // Only subfolders, without . and .., in name order; any folder is taken as a message whatever
    // its name.
    for (const QString& name : store.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString file = store.filePath(name) + QStringLiteral("/news.xml");
        NewsRecord record;
        if (!QFileInfo(file).isFile() || !ReadNewsFile(file, record)) continue;
        record.Read = true;
        records.append(record);
    }
    return records;
}

QList<NewsRecord> ReadNewsReply(const QString& path) {
    QList<NewsRecord> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return records;
    QDomDocument doc;
    if (!doc.setContent(&file)) return records;
    for (QDomNode top = doc.documentElement().firstChild(); !top.isNull(); top = top.nextSibling()) {
        // Each Table becomes a record even when none of its fields match, leaving it with an empty
        // NewsID.
        if (!top.isElement() || top.nodeName().compare(QLatin1String("Table"), Qt::CaseInsensitive) != 0) continue;
        NewsRecord record;
        QString* fields[] = {&record.NewsID,   &record.Subject,   &record.Content,     &record.LinkUrl,
                             &record.NewsType, &record.IssueTime, &record.IssueOrgName};
        for (QDomElement e = top.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            // When a field element repeats, the last one wins.
            for (int i = 0; i < kReplyFields.size(); ++i)
                if (e.tagName().compare(kReplyFields.at(i), Qt::CaseInsensitive) == 0) *fields[i] = e.text();
        }
        // Trimmed as ReadNewsFile does, so ids from a reply and from the store compare alike.
        record.NewsID = record.NewsID.trimmed();
        record.IssueTime = record.IssueTime.trimmed();
        records.append(record);
    }
    return records;
}
