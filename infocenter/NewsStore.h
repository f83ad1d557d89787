#pragma once
// The message store of the message centre: one folder per message under the
// program folder's InfoCenter/News, named by the message's NewsID, holding
// news.xml (and, for a stored web page, index.htm with what it needs); the
// centre's settings in InfoCenter/setting.ini.
//
// A NewsID comes from a message channel and names a folder, so it is checked
// before it touches the disk: an empty id, "." or "..", or one holding a path
// separator, is never written and never deleted.
#include <QList>
#include <QString>

struct NewsRecord {
    QString NewsID;
    QString Subject;
    QString Content;   // the text of a "T" message, the address of an "L" one
    QString LinkUrl;   // where a "W" message's page is fetched from
    QString IssueTime;
    QString IssueOrgName;
    QString NewsType;  // "T" text, "L" link, "W" web page
    bool Read = false;
};

// InfoCenter/News under the program folder (no trailing "/").
QString NewsFolder();
// InfoCenter/setting.ini under the program folder.
QString NewsSettingFile();
// Whether the id may name a message folder directly under NewsFolder().
bool IsNewsIDUsable(const QString& id);
// The folder of a message ("" when the id may not name one).
QString NewsItemFolder(const QString& id);

// Reads a news.xml: false (record untouched where not read) when the file is
// missing or not well-formed. NewsID and IssueTime come back trimmed.
bool ReadNewsFile(const QString& path, NewsRecord& record);
// Writes the record's news.xml, creating its folder: false when the id may
// not name a folder or the file could not be written (an older file stays).
bool WriteNewsFile(const NewsRecord& record);
// Deletes the message's folder with everything in it; false (nothing
// deleted) when the id may not name one or the folder could not be deleted.
bool DeleteNewsFolder(const QString& id);
// The messages kept on disk, folders in name order; a folder without a
// readable news.xml is left out. Every record comes back Read.
QList<NewsRecord> ReadNewsStore();

// The messages of a channel's reply: every "Table" child of the document
// element, fields by element name (letter case ignored). A missing or damaged
// file gives none. Records come back not Read.
QList<NewsRecord> ReadNewsReply(const QString& path);
