#pragma once
// frmNewsManager: the message centre. It lists the messages kept on the
// workstation (NewsStore), shows one at a time - a text in txtNews, a link or
// a stored web page in wbNews - marks fetched messages read, deletes the
// ticked ones, and checks the message channels for new messages.
//
// The main window calls LoadNewsSetting and shows the window; the list is
// built when it is first shown. Closing the window ends it (the next opening
// starts afresh).
#include <QHash>
#include <QIcon>
#include <QString>
#include <QVector>
#include <QWidget>

#include "NewsStore.h"
#include "SelectResult.h"

class ProgressStrip;
class cHttpDownload;
class HelpPagePane;
class InetTransfer;
class QAction;
class QLabel;
class QSizeGrip;
class QTextEdit;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The message channels the check asks: field 0 a channel's key, field 2 its
// base address. Nothing in this client fills it, so every check says that no
// channel is set up.
extern SelectResult g_varNewsChannel;

class frmNewsManager : public QWidget {
    Q_OBJECT
public:
    explicit frmNewsManager(QWidget* owner = nullptr);
    ~frmNewsManager() override;

    static const QString kMsgNoChannel;     // "没有设定消息频道！"
    static const QString kMsgAskDelete;     // "是否确定删除您所选择的消息？"
    static const QString kMsgAskClose;      // "关闭此窗体将中止正在进行的操作，您是否确定关闭此窗口？"

    // The settings read by LoadNewsSetting (0, 0 and "" before).
    qint32 m_lngCheckCycle = 0;
    qint32 m_lngTimeout = 0;
    QString m_strLastNewsTime;

    // The messages of this opening, from index 1 (element 0 stays empty).
    QVector<NewsRecord> m_udtNews;

    // The first record with exactly that id (an empty record when none).
    NewsRecord FindNews(const QString& id) const;
    // The list item of a message id (nullptr when not listed).
    QTreeWidgetItem* NewsItem(const QString& id) const;
    // The small icon key an item shows ("Readed" / "UnReaded").
    static QString ItemIcon(const QTreeWidgetItem* item);
    // The column header's icon key ("Checked" / "UnChecked").
    QString HeaderIcon() const { return m_strHeaderIcon; }
    QAction* Button(const QString& key) const { return m_buttons.value(key); }
    // Which pane shows the current message: txtNews or wbNews.
    QWidget* FrontPane() const;
    bool ProcessShown() const;

    // Adds a message's list item at the end and selects it; a message whose
    // id is listed already replaces the listed one.
    void subAddNewsItem(const NewsRecord& record);
    // Deletes the ticked messages after the question.
    void subDeleteNews();
    // The news check over g_varNewsChannel.
    void subCheckNews();
    // On the check queue's end: every channel's reply parsed, then deleted.
    void subParseNewsReplies();
    // One reply: its messages stored, listed and their pages queued.
    void ParseNewsReply(const QString& file);
    // The reply file of a channel ("" when its key cannot name a file).
    static QString ReplyFile(const QString& channelKey);
    void subShowProcess();
    void subHideProcess();
    void ShowNews(QTreeWidgetItem* item);

    QTreeWidget* lvTree = nullptr;
    QWidget* picInfo = nullptr;
    QLabel* lblIssue = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblSubject = nullptr;
    QTextEdit* txtNews = nullptr;
    HelpPagePane* wbNews = nullptr;
    QToolBar* tbStandard = nullptr;
    QWidget* picProcess = nullptr;
    QWidget* imgProcessLeft = nullptr;
    QWidget* imgProcessRight = nullptr;
    QWidget* imgProcess = nullptr;
    QSizeGrip* imgCorner = nullptr;
    QTimer* tmReaded = nullptr;
    QTimer* tmProcess = nullptr;
    QTimer* tmTimeout = nullptr;
    QTimer* tmRetry = nullptr;
    InetTransfer* inetNews = nullptr;
    cHttpDownload* m_CheckNews = nullptr;
    cHttpDownload* m_HttpDownload = nullptr;

public slots:
    // Reads InfoCenter/setting.ini: true, or false when "CheckCycle" or
    // "Timeout" is no number (the settings after it are not read).
    bool LoadNewsSetting();
    // Writes LastNewsTime back when the settings file exists.
    void SaveNewsSetting();
    void ShowOption();
    void Form_Load();
    void subLoadNewsList();
    void tbStandard_ButtonClick(const QString& key);
    void lvTree_ItemClick(QTreeWidgetItem* item);
    void lvTree_ColumnClick();
    void tmReaded_Timer();
    void tmProcess_Timer();
    void wbNews_LinkClicked(const QUrl& link);
    void m_CheckNews_StateChanged(const QString& key, qint32 State, qint32 FileLength, qint32 DownloadLength);
    void m_HttpDownload_StateChanged(const QString& key, qint32 State, qint32 FileLength, qint32 DownloadLength);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ClearHeader();
    void SetItemIcon(QTreeWidgetItem* item, const QString& key);
    void PlaceProcess();

    ProgressStrip* m_strip = nullptr;
    QHash<QString, QIcon> ilsIcon;
    QHash<QString, QAction*> m_buttons;
    QString m_strHeaderIcon;
    bool m_blnLoaded = false;
};
