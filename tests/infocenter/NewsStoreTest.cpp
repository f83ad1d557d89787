/*
 * Checks the news store under the program folder's InfoCenter/News, where each message is kept as
 * <id>/news.xml. The tests write a record and read it back, read files whose element names vary in
 * case, and list the store while skipping anything unreadable. They also check that ids which
 * cannot name a folder are refused, that deleting a linked folder removes only the link, and how
 * rows of a reply table become records. The suite supplies `home` as the program folder; helpers
 * here build the store path, write raw files and make minimal records.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "LibEnv.h"
#include "NewsStore.h"
#include "testsupport.h"

namespace {

class NewsStore : public ProgramFolderSuite {
protected:
    QString store() const { return home->path() + QStringLiteral("/InfoCenter/News"); }
    // Creates the parent folders first. A failing open ends only this helper, not the test calling
    // it.
    void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every record made here has NewsType T, plus the given id and subject.
    static NewsRecord record(const QString& id, const QString& subject = QStringLiteral("主题")) {
        NewsRecord r;
        r.NewsID = id;
        r.Subject = subject;
        r.NewsType = QStringLiteral("T");
        return r;
    }
};

}  // namespace

TEST_F(NewsStore, WrittenMessageReadsBackEveryField) {
    NewsRecord r;
    r.NewsID = QStringLiteral("N2026-001");
    // XML special characters, mixed line endings, and leading or trailing blanks in the subject,
    // content and issuing body must all survive a write and a read unchanged.
    r.Subject = QStringLiteral("闭馆通知 <&>\"'");
    r.Content = QStringLiteral("第一行\r\n第二行\n第三行\r末行  \t");
    r.LinkUrl = QStringLiteral("http://example.invalid/a?b=1&c=2");
    r.NewsType = QStringLiteral("W");
    r.IssueTime = QStringLiteral("2026-12-01 09:30");
    r.IssueOrgName = QStringLiteral("  图书馆 办公室  ");
    ASSERT_TRUE(WriteNewsFile(r));
    // The file lies in a folder named by the id.
    const QString file = store() + QStringLiteral("/N2026-001/news.xml");
    ASSERT_TRUE(QFileInfo(file).isFile());

    NewsRecord back;
    ASSERT_TRUE(ReadNewsFile(file, back));
    EXPECT_EQ(back.NewsID, r.NewsID);
    EXPECT_EQ(back.Subject, r.Subject);
    EXPECT_EQ(back.Content, r.Content);
    EXPECT_EQ(back.LinkUrl, r.LinkUrl);
    EXPECT_EQ(back.NewsType, r.NewsType);
    EXPECT_EQ(back.IssueTime, r.IssueTime);
    EXPECT_EQ(back.IssueOrgName, r.IssueOrgName);

    // Empty and blank-only values come back as they went in.
    NewsRecord blank = record(QStringLiteral("B"), QStringLiteral(" "));
    blank.Content = QString();
    ASSERT_TRUE(WriteNewsFile(blank));
    NewsRecord blankBack;
    ASSERT_TRUE(ReadNewsFile(store() + QStringLiteral("/B/news.xml"), blankBack));
    EXPECT_EQ(blankBack.Subject, QStringLiteral(" "));
    EXPECT_EQ(blankBack.Content, QString());
}

// The id and the issue time are trimmed, while the subject keeps its blanks. Unknown elements are
// ignored, and a missing Content reads as empty.
TEST_F(NewsStore, IdAndIssueTimeAreTrimmedElementNamesAnyCase) {
    writeFile(store() + QStringLiteral("/x/news.xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NEWS><newsid>  X1 </newsid>"
                             "<SUBJECT> 带空格 </SUBJECT><issuetime> 2026-12-01 </issuetime><Other>忽略</Other>"
                             "<NewsType>T</NewsType></NEWS>")
                  .toUtf8());
    NewsRecord r;
    ASSERT_TRUE(ReadNewsFile(store() + QStringLiteral("/x/news.xml"), r));
    EXPECT_EQ(r.NewsID, QStringLiteral("X1"));
    EXPECT_EQ(r.IssueTime, QStringLiteral("2026-12-01"));
    EXPECT_EQ(r.Subject, QStringLiteral(" 带空格 "));
    EXPECT_EQ(r.NewsType, QStringLiteral("T"));
    EXPECT_EQ(r.Content, QString());
}

TEST_F(NewsStore, StoreListsReadableMessagesInFolderOrderAllRead) {
    // Written b before a, yet a is listed first: the order follows the folder names, not the order
    // of writing.
    ASSERT_TRUE(WriteNewsFile(record(QStringLiteral("b"), QStringLiteral("第二"))));
    ASSERT_TRUE(WriteNewsFile(record(QStringLiteral("a"), QStringLiteral("第一"))));
    // The damaged file, the folder without news.xml and the loose .tmp file must all be left out
    // of the list without failing it.
    writeFile(store() + QStringLiteral("/c/news.xml"), "<News><NewsID>c</NewsID>");  // damaged
    QDir().mkpath(store() + QStringLiteral("/d"));                                     // no news.xml
    writeFile(store() + QStringLiteral("/tmpX.tmp"), "<News/>");                        // a loose file
    const QList<NewsRecord> list = ReadNewsStore();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).Subject, QStringLiteral("第一"));
    EXPECT_EQ(list.at(1).Subject, QStringLiteral("第二"));
    // Records listed from the store are marked read; reply records below are not.
    for (const NewsRecord& r : list) EXPECT_TRUE(r.Read);

    QDir(store()).removeRecursively();
    EXPECT_TRUE(ReadNewsStore().isEmpty());  // no store at all: nothing, no failure
}

TEST_F(NewsStore, IdThatCannotNameAFolderIsNeverWrittenNorDeleted) {
    QDir().mkpath(store());
    writeFile(home->path() + QStringLiteral("/InfoCenter/keep.txt"), "x");
    // Empty, dot and dot-dot ids, and ids holding either kind of slash, are refused by the check,
    // by writing and by deleting alike.
    for (const char* id : {"", ".", "..", "a/b", "..\\x", "../News"}) {
        EXPECT_FALSE(IsNewsIDUsable(QString::fromUtf8(id))) << id;
        EXPECT_FALSE(WriteNewsFile(record(QString::fromUtf8(id)))) << id;
        EXPECT_FALSE(DeleteNewsFolder(QString::fromUtf8(id))) << id;
    }
    EXPECT_TRUE(QFileInfo(store()).isDir());
    EXPECT_TRUE(QFileInfo(home->path() + QStringLiteral("/InfoCenter/keep.txt")).isFile());
    // No refused id may write at the InfoCenter level, which "../News" or ".." would reach.
    EXPECT_FALSE(QFileInfo(home->path() + QStringLiteral("/InfoCenter/news.xml")).exists());

    ASSERT_TRUE(WriteNewsFile(record(QStringLiteral("ok"))));
    // A usable id deletes only its own folder and leaves the store folder in place.
    EXPECT_TRUE(DeleteNewsFolder(QStringLiteral("ok")));
    EXPECT_FALSE(QFileInfo(store() + QStringLiteral("/ok")).exists());
    EXPECT_TRUE(QFileInfo(store()).isDir());
}

TEST_F(NewsStore, DeletingALinkedFolderRemovesOnlyTheLink) {
    const QString outside = home->path() + QStringLiteral("/outside");
    writeFile(outside + QStringLiteral("/precious.txt"), "keep");
    QDir().mkpath(store());
    // The folder is a symbolic link to a folder outside the store.
    ASSERT_TRUE(QFile::link(outside, store() + QStringLiteral("/lnk")));
    EXPECT_TRUE(DeleteNewsFolder(QStringLiteral("lnk")));
    // The target's contents must survive the delete.
    EXPECT_TRUE(QFileInfo(outside + QStringLiteral("/precious.txt")).isFile());
}

TEST_F(NewsStore, ReplyTableRowsBecomeMessages) {
    const QString reply = store() + QStringLiteral("/tmpA.tmp");
    writeFile(reply, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NewDataSet>"
                                    "<Table><NEWS_ID> 7 </NEWS_ID><subject>新书</subject><CONTENT>内容</CONTENT>"
                                    "<LINKURL/><NEWS_TYPE>T</NEWS_TYPE><ISSUE_TIME> 2026-12-02 10:00 </ISSUE_TIME>"
                                    "<ISSUE_ORGNAME>馆办</ISSUE_ORGNAME><EXTRA>x</EXTRA></Table>"
                                    "<Other><NEWS_ID>9</NEWS_ID></Other>"
                                    "<table><NEWS_ID>8</NEWS_ID><NEWS_TYPE>L</NEWS_TYPE></table></NewDataSet>")
                         .toUtf8());
    // Only Table elements, matched in any case, become records, so the Other row is skipped. Extra
    // elements are ignored, and NEWS_ID and ISSUE_TIME are trimmed.
    const QList<NewsRecord> list = ReadNewsReply(reply);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).NewsID, QStringLiteral("7"));
    EXPECT_EQ(list.at(0).Subject, QStringLiteral("新书"));
    EXPECT_EQ(list.at(0).IssueTime, QStringLiteral("2026-12-02 10:00"));
    EXPECT_EQ(list.at(0).IssueOrgName, QStringLiteral("馆办"));
    EXPECT_FALSE(list.at(0).Read);
    EXPECT_EQ(list.at(1).NewsID, QStringLiteral("8"));
    EXPECT_EQ(list.at(1).NewsType, QStringLiteral("L"));

    // A truncated document and a missing file both give an empty list rather than a partial one.
    writeFile(reply, "<NewDataSet><Table>");
    EXPECT_TRUE(ReadNewsReply(reply).isEmpty());
    EXPECT_TRUE(ReadNewsReply(store() + QStringLiteral("/missing.tmp")).isEmpty());
}
