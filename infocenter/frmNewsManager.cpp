/*
 * Runs the message centre window: a list of stored messages, a header with issuer, time and
 * subject, and two overlapping panes, plain text and page browser, of which the one raised last
 * shows the selected message. The constructor only builds widgets; the first show runs Form_Load,
 * which creates both download queues and fills the list from the store. A check queues one reply
 * file per channel on m_CheckNews; its state 8 starts the parsing, which writes and lists each
 * message and queues web pages on m_HttpDownload. Items and m_udtNews meet through the message id,
 * stored in each item as "K" plus the id.
 */
#include "frmNewsManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSizeGrip>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include "HelpPages.h"
#include "ItemTextsWhole.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LibText.h"
#include "ProgressStrip.h"
#include "TwipsLayout.h"
#include "cHttpDownload.h"
#include "cProfile.h"
#include "frmHelp.h"
#include "gbk.h"
#include "inet.h"
#include "msgbox.h"
#include "mUtility.h"

// The channel table read by subCheckNews and subParseNewsReplies; both walk rows 2 to
// RecordCount()+1, taking a channel's key from field 0 and its base address from field 2.
SelectResult g_varNewsChannel;

const QString frmNewsManager::kMsgNoChannel = QStringLiteral("没有设定消息频道！");
const QString frmNewsManager::kMsgAskDelete = QStringLiteral("是否确定删除您所选择的消息？");
const QString frmNewsManager::kMsgAskClose =
    QStringLiteral("关闭此窗体将中止正在进行的操作，您是否确定关闭此窗口？");

namespace {

// Item data roles: kRoleKey holds "K" plus the message id, looked up by NewsItem; kRoleIcon holds
// the icon key last set, read back by ItemIcon.
constexpr int kRoleKey = Qt::UserRole;
constexpr int kRoleIcon = Qt::UserRole + 1;
// The settings file section holding CheckCycle, Timeout and LastNewsTime.
const QString kSection = QStringLiteral("NewsChannel");

// Design size of the window and of its parts (twips). The design measures
// the window with its frame and title bar; the layout works on the inner
// area, which is that much smaller.
constexpr int kFormWidth = 7425;
constexpr int kFormHeight = 5045;
// Subtracted from the design size in the constructor and added back in resizeEvent, so layout
// numbers stay in design terms: 7425 - 120 gives an inner width of 7305 twips.
constexpr int kFrameWidth = 120;
constexpr int kFrameHeight = 360;
constexpr int kListLeft = 75;
constexpr int kListWidth = 1905;
constexpr int kPaneLeft = 2010;
constexpr int kHeaderHeight = 780;
constexpr int kStripWidth = 1440;
constexpr int kStripHeight = 255;

// Converts a pixel measure to twips for resizeEvent, which recomputes the layout in design units.
int Tw(int pixels) { return PixelsToTwips(pixels); }

// An envelope: closed and yellow for a message not yet read, open and grey
// for one that was.
QIcon EnvelopeIcon(bool read) {
    // 16 by 16 to match the icon size of the list and toolbar; the transparent fill keeps
    // everything outside the drawn shape see-through.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(read ? QColor(0xF2, 0xF2, 0xF2) : QColor(0xFF, 0xD8, 0x5A));
    if (read) {
        p.drawPolygon(QPolygon({QPoint(1, 6), QPoint(8, 1), QPoint(15, 6), QPoint(15, 14), QPoint(1, 14)}));
        p.drawLine(1, 6, 8, 10);
        p.drawLine(15, 6, 8, 10);
    } else {
        p.drawRect(1, 3, 14, 10);
        p.drawLine(1, 3, 8, 9);
        p.drawLine(15, 3, 8, 9);
    }
    return QIcon(pm);
}

// Drawn for the list header, whose icon shows whether the last header click ticked or cleared the
// items; a green tick is added when ticked is true.
QIcon TickBoxIcon(bool ticked) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawRect(2, 2, 11, 11);
    if (ticked) {
        p.setPen(QPen(QColor(0x20, 0x80, 0x20), 2));
        p.drawLine(4, 8, 7, 11);
        p.drawLine(7, 11, 12, 4);
    }
    return QIcon(pm);
}

// Only web addresses are offered as links; a message cannot make the system
// open a local file or start a program.
bool IsWebAddress(const QUrl& url) {
    // The scheme is lowercased so "HTTP" passes too; the host test rejects forms such as
    // "http:page" that have a scheme but no server.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The text of a stored page: the code page its head names, else UTF-8 when
// it reads as such, else GBK, the code page of the family's services.
QString PageText(const QByteArray& bytes) {
    // Without a named code page the toolkit answers UTF-8, which is a guess.
    if (bytes.left(1024).toLower().contains("charset")) {
        // encodingForHtml yields no value when the named code page is unknown to the toolkit; the
        // bytes then fall through to the UTF-8 test below.
        if (const auto named = QStringConverter::encodingForHtml(bytes)) {
            QStringDecoder decoder(*named);
            return decoder.decode(bytes);
        }
    }
    // A decoder object is needed so hasError can report whether any byte sequence was invalid
    // UTF-8; only then are the same bytes decoded as GBK.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? GbkToString(bytes) : text;
}

}  // namespace

// Builds and places every widget at its design size and position; nothing is read from disk and no
// download queue exists until Form_Load runs on the first show.
frmNewsManager::frmNewsManager(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmNewsManager"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("消息管理器"));
    // Design size minus the frame: 7425 - 120 = 7305 by 5045 - 360 = 4685 twips, converted to
    // pixels.
    resize(TwipsToPixels(kFormWidth - kFrameWidth), TwipsToPixels(kFormHeight - kFrameHeight));

    QStyle* st = style();
    // The icon names SetItemIcon and the header use: navigation and action icons from the style,
    // plus the drawn envelopes and tick boxes.
    ilsIcon = {
        {QStringLiteral("First"), st->standardIcon(QStyle::SP_MediaSkipBackward)},
        {QStringLiteral("Prev"), st->standardIcon(QStyle::SP_ArrowBack)},
        {QStringLiteral("Next"), st->standardIcon(QStyle::SP_ArrowForward)},
        {QStringLiteral("Last"), st->standardIcon(QStyle::SP_MediaSkipForward)},
        {QStringLiteral("Clear"), st->standardIcon(QStyle::SP_DialogResetButton)},
        {QStringLiteral("Delete"), st->standardIcon(QStyle::SP_TrashIcon)},
        {QStringLiteral("Check"), st->standardIcon(QStyle::SP_DialogApplyButton)},
        {QStringLiteral("Readed"), EnvelopeIcon(true)},
        {QStringLiteral("UnReaded"), EnvelopeIcon(false)},
        {QStringLiteral("Checked"), TickBoxIcon(true)},
        {QStringLiteral("UnChecked"), TickBoxIcon(false)},
    };
    // Toolbar images are needed only while the buttons are made, so this map is local.
    const QHash<QString, QIcon> ilsToolbar = {
        {QStringLiteral("Install"), st->standardIcon(QStyle::SP_DialogSaveButton)},
        {QStringLiteral("Delete"), st->standardIcon(QStyle::SP_TrashIcon)},
        {QStringLiteral("Upgrade"), st->standardIcon(QStyle::SP_BrowserReload)},
        {QStringLiteral("Apply"), st->standardIcon(QStyle::SP_FileDialogDetailedView)},
    };

    lvTree = new QTreeWidget(this);
    lvTree->setObjectName(QStringLiteral("lvTree"));
    lvTree->setColumnCount(1);
    // Messages are added as top-level items only, so expand markers would only take room.
    lvTree->setRootIsDecorated(false);
    lvTree->setHeaderLabels({QStringLiteral("消息列表")});
    lvTree->setSortingEnabled(false);
    // After the sorting switch, which turns the header's clicks off with it:
    // a click on the caption ticks or clears every message.
    lvTree->header()->setSectionsClickable(true);
    KeepItemTextsWhole(lvTree);
    // The header starts in the cleared state; lvTree_ColumnClick toggles between the two keys.
    m_strHeaderIcon = QStringLiteral("UnChecked");
    lvTree->headerItem()->setIcon(0, ilsIcon.value(m_strHeaderIcon));
    PlaceTwips(lvTree, kListLeft, 105, kListWidth, 3945);
    // A mouse click on an item shows its message; moving the selection with the keyboard does not
    // reach ShowNews through this signal.
    connect(lvTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lvTree_ItemClick(item); });
    connect(lvTree->header(), &QHeaderView::sectionClicked, this, [this](int) { lvTree_ColumnClick(); });

    picInfo = new QWidget(this);
    picInfo->setObjectName(QStringLiteral("picInfo"));
    picInfo->setAutoFillBackground(true);
    picInfo->setBackgroundRole(QPalette::Window);
    PlaceTwips(picInfo, kPaneLeft, 105, 5220, kHeaderHeight);
    QFont bold = font();
    bold.setBold(true);
    // Captions stay unnamed; only the value labels get object names and the bold font.
    auto caption = [this](const QString& text, int left, int top) {
        auto* l = new QLabel(text, picInfo);
        PlaceTwips(l, left, top, 600, 255);
        return l;
    };
    // Value labels start with placeholder text, which ClearHeader removes in Form_Load before any
    // message is shown.
    auto value = [&](const char* name, int left, int top, int width) {
        auto* l = new QLabel(QStringLiteral("Label"), picInfo);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(bold);
        PlaceTwips(l, left, top, width, 255);
        return l;
    };
    caption(QStringLiteral("发布："), 90, 90);
    lblIssue = value("lblIssue", 690, 90, 1950);
    caption(QStringLiteral("时间："), 2700, 90);
    lblTime = value("lblTime", 3270, 90, 1950);
    caption(QStringLiteral("主题："), 90, 435);
    lblSubject = value("lblSubject", 690, 435, 4500);

    // The text pane for type T messages; it shares its place with wbNews, and whichever was raised
    // last is in front.
    txtNews = new QTextEdit(this);
    txtNews->setObjectName(QStringLiteral("txtNews"));
    txtNews->setReadOnly(true);
    // Content is set as plain text, so markup in a message is shown literally.
    txtNews->setAcceptRichText(false);
    txtNews->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont song;
    // Families are tried in order, covering systems where only one of these names is installed.
    song.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC")});
    song.setPointSizeF(10.5);
    txtNews->setFont(song);
    PlaceTwips(txtNews, kPaneLeft, 900, 5235, 3150);

    // The browser pane for type L links and type W stored pages, placed exactly over txtNews.
    wbNews = new HelpPagePane(this);
    wbNews->setObjectName(QStringLiteral("wbNews"));
    // Every link comes to the window: local pages stay in the pane, web
    // addresses go to the system's browser, anything else goes nowhere.
    wbNews->setOpenLinks(false);
    wbNews->setOpenExternalLinks(false);
    PlaceTwips(wbNews, kPaneLeft, 900, 5235, 3150);
    // Links reach wbNews_LinkClicked, since the pane itself follows none.
    connect(wbNews, &QTextBrowser::anchorClicked, this, &frmNewsManager::wbNews_LinkClicked);

    tbStandard = new QToolBar(this);
    tbStandard->setObjectName(QStringLiteral("tbStandard"));
    tbStandard->setIconSize(QSize(16, 16));
    tbStandard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each button's key is its object name, its entry in m_buttons for Button(), and the string
    // passed to tbStandard_ButtonClick.
    auto button = [&](const QString& key, const QString& text, const QString& image) {
        QAction* a = tbStandard->addAction(ilsToolbar.value(image), text);
        a->setObjectName(key);
        m_buttons.insert(key, a);
        connect(a, &QAction::triggered, this, [this, key] { tbStandard_ButtonClick(key); });
    };
    button(QStringLiteral("Delete"), QStringLiteral("删除消息"), QStringLiteral("Delete"));
    button(QStringLiteral("Check"), QStringLiteral("检查更新"), QStringLiteral("Upgrade"));
    button(QStringLiteral("Option"), QStringLiteral("消息选项"), QStringLiteral("Apply"));
    PlaceTwips(tbStandard, 60, 4110, 4485, 450);

    // The strip the manager windows share, here beside the toolbar.
    auto* strip = new ProgressStrip(this, kStripWidth, kStripHeight);
    // The strip's parts are copied into the window's own fields so Form_Load and the show and hide
    // routines can place and toggle them; m_strip keeps the strip for its Tick.
    picProcess = strip->picProcess;
    imgProcess = strip->imgProcess;
    imgProcessLeft = strip->imgProcessLeft;
    imgProcessRight = strip->imgProcessRight;
    tmProcess = strip->tmProcess;
    m_strip = strip;
    PlaceTwips(picProcess, 4545, 4200, kStripWidth, kStripHeight);

    // resizeEvent moves it to the bottom-right corner; it is raised over the panes after each
    // message change.
    imgCorner = new QSizeGrip(this);
    imgCorner->setObjectName(QStringLiteral("imgCorner"));

    tmReaded = new QTimer(this);
    tmReaded->setObjectName(QStringLiteral("tmReaded"));
    // A message stays current for two seconds before tmReaded_Timer marks it read.
    tmReaded->setInterval(2000);
    connect(tmReaded, &QTimer::timeout, this, &frmNewsManager::tmReaded_Timer);
    // These timers are handed, with inetNews, to each queue's Init, so both queues share them.
    tmTimeout = new QTimer(this);
    tmTimeout->setObjectName(QStringLiteral("tmTimeout"));
    tmRetry = new QTimer(this);
    tmRetry->setObjectName(QStringLiteral("tmRetry"));
    inetNews = new InetTransfer(this);
    inetNews->setObjectName(QStringLiteral("inetNews"));

    // Index 0 is an empty record so message records start at index 1, which FindNews and
    // ParseNewsReply rely on.
    m_udtNews = {NewsRecord()};
}

// Both pointers are still null when the window closed before its first show, and deleting null
// does nothing.
frmNewsManager::~frmNewsManager() {
    // The queues stop before the control and timers they drive go.
    delete m_CheckNews;
    delete m_HttpDownload;
}

// The list is built on the first show rather than in the constructor.
void frmNewsManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_blnLoaded) Form_Load();
}

void frmNewsManager::Form_Load() {
    // Guards against a second run from a direct call, which would create extra queues.
    if (m_blnLoaded) return;
    m_blnLoaded = true;
    // Back to just the empty slot at index 0; subLoadNewsList appends after it.
    m_udtNews = {NewsRecord()};
    // m_CheckNews fetches the channel replies, m_HttpDownload the web pages those replies name;
    // each reports through its own handler.
    m_CheckNews = new cHttpDownload(this);
    m_HttpDownload = new cHttpDownload(this);
    connect(m_CheckNews, &cHttpDownload::StateChanged, this, &frmNewsManager::m_CheckNews_StateChanged);
    connect(m_HttpDownload, &cHttpDownload::StateChanged, this, &frmNewsManager::m_HttpDownload_StateChanged);
    // The strip stays hidden until a check starts; its end images are pinned to its left and right
    // ends and kept above the moving image.
    picProcess->hide();
    imgProcessLeft->move(0, 0);
    imgProcessRight->move(picProcess->width() - imgProcessRight->width(), 0);
    imgProcessLeft->raise();
    imgProcessRight->raise();
    imgProcess->hide();
    ClearHeader();
    subLoadNewsList();
    // About two seconds after loading, the current item, the first message when the list has any,
    // is marked read.
    tmReaded->start();
}

// Empties the header labels and the text pane; wbNews keeps its content.
void frmNewsManager::ClearHeader() {
    lblIssue->clear();
    lblTime->clear();
    lblSubject->clear();
    txtNews->clear();
}

// ---- settings -----------------------------------------------------------

bool frmNewsManager::LoadNewsSetting() {
    // No readable settings file is no error: true is returned and every setting keeps its value.
    cProfile profile;
    if (!profile.ReadFile(NewsSettingFile())) return true;
    // A value that is no whole number stops the reading there, as it always
    // has; the settings after it keep what they had.
    for (auto [key, target] : {std::pair{"CheckCycle", &m_lngCheckCycle}, std::pair{"Timeout", &m_lngTimeout}}) {
        bool ok = false;
        // A key missing from the file reads as an empty string, which fails the number test just
        // as text does; surrounding blanks are trimmed first, so " 30 " reads as 30.
        const qint32 n = profile.GetValues(kSection, QString::fromLatin1(key), QString()).trimmed().toInt(&ok);
        if (!ok) {
            LIB_ShowDBError();
            return false;
        }
        *target = n;
    }
    // When the key is absent the present local time becomes the last news time, so the first check
    // passes that instead of an empty value.
    m_strLastNewsTime = profile.GetValues(kSection, QStringLiteral("LastNewsTime"),
                                          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return true;
}

void frmNewsManager::SaveNewsSetting() {
    // Only an existing, readable settings file gets the value; no file is created here.
    cProfile profile;
    if (profile.ReadFile(NewsSettingFile()))
        profile.SetValue(kSection, QStringLiteral("LastNewsTime"), m_strLastNewsTime);
}

void frmNewsManager::ShowOption() {}

// ---- the list -----------------------------------------------------------

NewsRecord frmNewsManager::FindNews(const QString& id) const {
    // Scans from index 1, past the empty slot, in insertion order; the first match wins.
    for (int i = 1; i < m_udtNews.size(); ++i)
        if (m_udtNews.at(i).NewsID == id) return m_udtNews.at(i);
    return NewsRecord();
}

QTreeWidgetItem* frmNewsManager::NewsItem(const QString& id) const {
    // Items carry "K" plus the id, so the id is prefixed before comparing; the search is linear
    // over the top-level items.
    const QString key = QStringLiteral("K") + id;
    for (int i = 0; i < lvTree->topLevelItemCount(); ++i)
        if (lvTree->topLevelItem(i)->data(0, kRoleKey).toString() == key) return lvTree->topLevelItem(i);
    return nullptr;
}

QString frmNewsManager::ItemIcon(const QTreeWidgetItem* item) {
    // A null item yields an empty key, so callers can compare the result directly.
    return item ? item->data(0, kRoleIcon).toString() : QString();
}

void frmNewsManager::SetItemIcon(QTreeWidgetItem* item, const QString& key) {
    // QIcon values cannot be compared, so the key is stored alongside for ItemIcon to tell which
    // icon shows.
    item->setData(0, kRoleIcon, key);
    item->setIcon(0, ilsIcon.value(key));
}

QWidget* frmNewsManager::FrontPane() const {
    // The pane raised last is the one in front.
    const QObjectList& kids = children();
    // raise() moves a widget to the end of its parent's child list, so the first of the two panes
    // met from the end is the front one.
    for (int i = static_cast<int>(kids.size()) - 1; i >= 0; --i)
        if (kids.at(i) == txtNews || kids.at(i) == wbNews) return static_cast<QWidget*>(kids.at(i));
    // With neither pane among the children, the text pane is reported.
    return txtNews;
}

void frmNewsManager::subLoadNewsList() {
    // A freshly loaded list has no ticked items, so the header goes back to its cleared state.
    m_strHeaderIcon = QStringLiteral("UnChecked");
    lvTree->headerItem()->setIcon(0, ilsIcon.value(m_strHeaderIcon));
    // One column only, so it fills the viewport's width.
    lvTree->setColumnWidth(0, lvTree->viewport()->width());
    for (const NewsRecord& record : ReadNewsStore()) {
        // Two folders holding the same id: the first in name order is listed.
        if (NewsItem(record.NewsID)) continue;
        // Each stored record gets a slot in m_udtNews and an item; subAddNewsItem leaves the last
        // one added current, which the selection of the first item below replaces.
        m_udtNews.append(record);
        subAddNewsItem(record);
    }
    // An empty store leaves the header and panes as they were.
    if (QTreeWidgetItem* first = lvTree->topLevelItem(0)) {
        ShowNews(first);
        lvTree->setCurrentItem(first);
        lvTree->setFocus();
    }
}

void frmNewsManager::subAddNewsItem(const NewsRecord& record) {
    // An id already listed reuses its item, so only text and icon change; a new item goes at the
    // end, tickable and unticked.
    QTreeWidgetItem* item = NewsItem(record.NewsID);
    if (!item) {
        item = new QTreeWidgetItem(lvTree);
        item->setData(0, kRoleKey, QStringLiteral("K") + record.NewsID);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    item->setText(0, record.Subject);
    // The record's Read flag picks the envelope; ParseNewsReply sets it false for fetched
    // messages.
    SetItemIcon(item, record.Read ? QStringLiteral("Readed") : QStringLiteral("UnReaded"));
    lvTree->setCurrentItem(item);
}

void frmNewsManager::lvTree_ItemClick(QTreeWidgetItem* item) { ShowNews(item); }

void frmNewsManager::ShowNews(QTreeWidgetItem* item) {
    // Fills the header from the record and brings the pane for its type to the front; the id is
    // the item key without its leading K. An id with no record yields an empty record, blank
    // labels and no pane change, and so does a type other than T, L or W.
    if (!item) return;
    // Only an unread message restarts the read timer; tmReaded_Timer marks whichever item is
    // current when it fires.
    if (ItemIcon(item) == QLatin1String("UnReaded")) tmReaded->start();
    const NewsRecord record = FindNews(item->data(0, kRoleKey).toString().mid(1));
    lblIssue->setText(record.IssueOrgName);
    lblTime->setText(record.IssueTime);
    lblSubject->setText(record.Subject);
    if (record.NewsType == QLatin1String("T")) {
        txtNews->setPlainText(record.Content);
        txtNews->raise();
    } else if (record.NewsType == QLatin1String("L")) {
        // The trimmed address is always shown as escaped text; only a web address also becomes a
        // link, its href fully percent-encoded and escaped so a quote in it cannot end the
        // attribute early.
        const QUrl url(record.Content.trimmed());
        const QString shown = record.Content.trimmed().toHtmlEscaped();
        wbNews->setHtml(IsWebAddress(url)
                            ? QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                                  .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), shown)
                            : QStringLiteral("<p>%1</p>").arg(shown));
        wbNews->raise();
    } else if (record.NewsType == QLatin1String("W")) {
        // A web page message is read as index.htm from the message's own folder; an empty folder
        // name skips the read.
        const QString folder = NewsItemFolder(record.NewsID);
        const QString page = folder + QStringLiteral("/index.htm");
        QFile file(page);
        wbNews->setSource(QUrl());
        wbNews->clear();
        // Not fetched yet (or gone): an empty pane, never an older page.
        if (!folder.isEmpty() && file.open(QIODevice::ReadOnly)) {
            // Pictures and links of the page resolve in its own folder.
            wbNews->document()->setBaseUrl(QUrl::fromLocalFile(folder + QLatin1Char('/')));
            // PageText settles the page's code page before the HTML is set.
            wbNews->setHtml(PageText(file.readAll()));
        }
        wbNews->raise();
    }
    // The pane just raised would otherwise cover the size grip.
    if (imgCorner) imgCorner->raise();
}

void frmNewsManager::tmReaded_Timer() {
    // Stopping after one firing makes it a one-shot timer; with no current item nothing is marked.
    if (QTreeWidgetItem* item = lvTree->currentItem()) SetItemIcon(item, QStringLiteral("Readed"));
    tmReaded->stop();
}

void frmNewsManager::lvTree_ColumnClick() {
    // Toggles on the header's own state, not on the items: after ticking all, clearing one item by
    // hand and clicking the header clears them all.
    const bool tick = m_strHeaderIcon == QLatin1String("UnChecked");
    m_strHeaderIcon = tick ? QStringLiteral("Checked") : QStringLiteral("UnChecked");
    lvTree->headerItem()->setIcon(0, ilsIcon.value(m_strHeaderIcon));
    for (int i = 0; i < lvTree->topLevelItemCount(); ++i)
        lvTree->topLevelItem(i)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
}

void frmNewsManager::wbNews_LinkClicked(const QUrl& link) {
    // Relative links resolve against the base URL ShowNews set for a stored page, so a page's own
    // subpages and pictures are found in its folder.
    const QUrl target = link.isRelative() ? wbNews->document()->baseUrl().resolved(link) : link;
    if (target.isLocalFile()) {
        // Local files load as HTML in the pane, replacing the page on show.
        wbNews->setSource(target, QTextDocument::HtmlResource);
        return;
    }
    if (IsWebAddress(target)) OpenInSystemBrowser(target);
}

void frmNewsManager::tbStandard_ButtonClick(const QString& key) {
    // The keys are those given to the buttons in the constructor.
    if (key == QLatin1String("Delete")) subDeleteNews();
    else if (key == QLatin1String("Option")) ShowOption();
    else if (key == QLatin1String("Check")) subCheckNews();
}

void frmNewsManager::subDeleteNews() {
    // Only an OK answer proceeds; cancelling leaves every tick as it was.
    if (PlatformMessageBox(MsgKind::Question, kMsgAskDelete, QStringLiteral("删除消息"), MsgButtons::OkCancel,
                           kMsgOk, this) != kMsgOk)
        return;
    // Ticked items are gathered first, because deleting while walking by index would shift the
    // later items down and skip some.
    QList<QTreeWidgetItem*> ticked;
    for (int i = 0; i < lvTree->topLevelItemCount(); ++i)
        if (lvTree->topLevelItem(i)->checkState(0) == Qt::Checked) ticked << lvTree->topLevelItem(i);
    for (QTreeWidgetItem* item : ticked) {
        const QString id = item->data(0, kRoleKey).toString().mid(1);
        // An item is removed from the tree only once its folder is gone.
        if (DeleteNewsFolder(id)) {
            delete item;
        } else {
            // The message stays where the worker can see it was not deleted.
            item->setCheckState(0, Qt::Unchecked);
            LIB_WriteLogFile(QStringLiteral("subDeleteNews"), QStringLiteral("消息未能删除：") + id);
        }
    }
    // With nothing left the header is cleared and the empty text pane comes to the front with the
    // grip above it.
    if (lvTree->topLevelItemCount() == 0) {
        ClearHeader();
        txtNews->raise();
        imgCorner->raise();
    } else {
        // Otherwise the first remaining message is shown and selected.
        QTreeWidgetItem* first = lvTree->topLevelItem(0);
        ShowNews(first);
        lvTree->setCurrentItem(first);
        lvTree->setFocus();
    }
}

// ---- the news check -----------------------------------------------------

QString frmNewsManager::ReplyFile(const QString& channelKey) {
    // The key becomes part of a file name in the store: it may not lead out.
    if (!IsNewsIDUsable(channelKey)) return QString();
    // Example: key abc gives the store folder plus /tmpabc.tmp. subParseNewsReplies derives the
    // same name again, so keys refused here are skipped there too.
    return NewsFolder() + QStringLiteral("/tmp") + channelKey + QStringLiteral(".tmp");
}

// Stops and empties any earlier check and binds the queue to the shared transfer control and
// timers before the channel test, so even a warning leaves it reset.
void frmNewsManager::subCheckNews() {
    m_CheckNews->StopDownload();
    m_CheckNews->Clear();
    m_CheckNews->Init(inetNews, tmTimeout, tmRetry);
    // An empty table and one with no records both end the check with a warning and nothing queued.
    if (g_varNewsChannel.isEmpty() || g_varNewsChannel.RecordCount() < 1) {
        PlatformMessageBox(MsgKind::Warning, kMsgNoChannel, QStringLiteral("提示"), MsgButtons::Ok, kMsgOk, this);
        return;
    }
    // The reply files are written into the store folder, so it has to exist before the queue
    // starts.
    CreateFolderPath(NewsFolder());
    // An empty last time sends an empty lasttime; otherwise it is formatted with the date pattern
    // and percent-encoded into the address below.
    const QString since =
        m_strLastNewsTime.isEmpty() ? QString() : LIB_FormatDate(m_strLastNewsTime, QStringLiteral("yyyy-mm-dd"));
    // Rows run from 2 to RecordCount()+1: with three records, rows 2, 3 and 4.
    for (int row = 2; row <= g_varNewsChannel.RecordCount() + 1; ++row) {
        const QString key = g_varNewsChannel.text(0, row);
        const QString file = ReplyFile(key);
        if (file.isEmpty()) {
            LIB_WriteLogFile(QStringLiteral("subCheckNews"), QStringLiteral("消息频道名称无效：") + key);
            continue;
        }
        // Field 2 is joined to the page name as it stands, with no separator added.
        const QString address = g_varNewsChannel.text(2, row) + QStringLiteral("CheckLastNews.aspx?lasttime=") +
                                QString::fromLatin1(QUrl::toPercentEncoding(since));
        // The reply is a table of messages, never the queue's text form, so
        // it is fetched as a file; the Timeout setting bounds each channel.
        if (m_CheckNews->AddHttpDownload(key, address, file, 80, false, qMax(0, m_lngTimeout)) != 0) {
            // Failing to queue any channel reports the error and abandons the whole check; nothing
            // is started and the strip stays hidden.
            LIB_ShowDBError();
            LIB_ClearRunError();
            return;
        }
    }
    // When every key was refused nothing is queued and the strip is not shown.
    if (m_CheckNews->DownloadListCount() < 1) return;
    subShowProcess();
    m_CheckNews->StartDownload();
}

// Only state 8 of the check queue is acted on; it starts the parsing of every reply.
void frmNewsManager::m_CheckNews_StateChanged(const QString&, qint32 State, qint32, qint32) {
    if (State == 8) subParseNewsReplies();
}

void frmNewsManager::m_HttpDownload_StateChanged(const QString& key, qint32 State, qint32, qint32) {
    // A page that arrived for the message on show appears at once.
    if (State == 4) {
        // On state 4 the message on show is drawn again when its key matches and it is a web page;
        // other messages' pages appear when next selected.
        QTreeWidgetItem* current = lvTree->currentItem();
        if (current && current == NewsItem(key) && FindNews(key).NewsType == QLatin1String("W")) ShowNews(current);
    } else if (State == 8) {
        // State 8 of the page queue ends the strip that subCheckNews started.
        subHideProcess();
    }
}

// The page queue is stopped and emptied first, so only pages named by these replies are fetched;
// each reply file is deleted right after it is parsed.
void frmNewsManager::subParseNewsReplies() {
    m_HttpDownload->StopDownload();
    m_HttpDownload->Clear();
    for (int row = 2; row <= g_varNewsChannel.RecordCount() + 1; ++row) {
        const QString file = ReplyFile(g_varNewsChannel.text(0, row));
        if (file.isEmpty()) continue;
        ParseNewsReply(file);
        DeleteFileQuiet(file);
    }
    // No web page among the new messages: the strip goes now, as no page queue will report state
    // 8.
    if (m_HttpDownload->DownloadListCount() < 1) {
        subHideProcess();
        return;
    }
    // Here Init follows the queuing of the pages, while the check binds its queue before adding.
    m_HttpDownload->Init(inetNews, tmTimeout, tmRetry);
    m_HttpDownload->StartDownload();
}

void frmNewsManager::ParseNewsReply(const QString& file) {
    for (NewsRecord record : ReadNewsReply(file)) {
        record.Read = false;
        // Times compare as text, character by character, so m_strLastNewsTime ends as the greatest
        // IssueTime seen and the next check asks from there.
        if (m_strLastNewsTime < record.IssueTime) m_strLastNewsTime = record.IssueTime;
        // A message that cannot be written to the store is neither recorded nor listed.
        if (!WriteNewsFile(record)) continue;
        // A message listed already is replaced by the one fetched.
        int index = 0;
        // The search stops at the first match; index 0 means none, since slot 0 is the empty
        // record.
        for (int i = 1; i < m_udtNews.size() && index == 0; ++i)
            if (m_udtNews.at(i).NewsID == record.NewsID) index = i;
        // The record is replaced only when it is both recorded and listed; otherwise it is
        // appended.
        if (index > 0 && NewsItem(record.NewsID)) m_udtNews[index] = record;
        else m_udtNews.append(record);
        // Lists or updates the item and makes it current.
        subAddNewsItem(record);
        // A page that cannot be queued has its error cleared and nothing more; the message stays
        // listed with an empty pane until its page exists.
        if (record.NewsType == QLatin1String("W")) {
            // Each page under its own message's id, stored as the message's
            // index.htm; a second copy of the same message in the replies
            // keeps the page queued first.
            if (m_HttpDownload->AddHttpDownload(record.NewsID, record.LinkUrl,
                                                NewsItemFolder(record.NewsID) + QStringLiteral("/index.htm"), 80,
                                                false, 0) != 0)
                LIB_ClearRunError();
        }
    }
}

// ---- progress strip and layout ------------------------------------------

bool frmNewsManager::ProcessShown() const { return !picProcess->isHidden(); }

// Puts the strip right after the toolbar's right edge, 90 twips below its top.
void frmNewsManager::PlaceProcess() {
    picProcess->move(tbStandard->x() + tbStandard->width(), tbStandard->y() + TwipsToPixels(90));
}

// Shown before it is placed, since PlaceProcess reads the toolbar's current geometry; the 20 ms
// timer drives the moving image.
void frmNewsManager::subShowProcess() {
    picProcess->show();
    PlaceProcess();
    picProcess->raise();
    tmProcess->setInterval(20);
    imgProcess->show();
    tmProcess->start();
}

// Called on the page queue's end, or when no page was queued.
void frmNewsManager::subHideProcess() {
    picProcess->hide();
    imgProcess->hide();
    tmProcess->stop();
}

// Passes each tick on to the strip.
void frmNewsManager::tmProcess_Timer() { m_strip->Tick(); }

// Recomputes the layout in design twips. At the design size w = 7305 + 120 = 7425 and h = 4685 +
// 360 = 5045, giving listHeight 3945, paneWidth 7425 - 1905 - 300 = 5220 and textHeight 3945 - 780
// - 15 = 3150, the sizes the constructor used.
void frmNewsManager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A minimised window's sizes are not followed, so the layout survives the restore.
    if (isMinimized()) return;
    const int w = Tw(width()) + kFrameWidth;
    const int h = Tw(height()) + kFrameHeight;
    imgCorner->move(width() - imgCorner->sizeHint().width(), height() - imgCorner->sizeHint().height());
    imgCorner->raise();
    // The toolbar keeps its left and width and stays 900 twips above the bottom.
    PlaceTwips(tbStandard, Tw(tbStandard->x()), h - 900, Tw(tbStandard->width()), 450);
    const int listHeight = h - 1100;
    PlaceTwips(lvTree, kListLeft, 105, kListWidth, listHeight);
    // The header and panes take the width left after the list and 300 twips of margin.
    const int paneWidth = w - kListWidth - 300;
    PlaceTwips(picInfo, kPaneLeft, 105, paneWidth, kHeaderHeight);
    const int textHeight = listHeight - kHeaderHeight - 15;
    PlaceTwips(txtNews, kPaneLeft, 900, paneWidth, textHeight);
    PlaceTwips(wbNews, kPaneLeft, 900, paneWidth, textHeight);
    // A visible strip follows the moved toolbar.
    if (ProcessShown()) PlaceProcess();
}

// Asks only while either queue is still running; cancelling ignores the close and the window stays
// open.
void frmNewsManager::closeEvent(QCloseEvent* event) {
    // The null checks cover a window closed before its first show, when no queue exists.
    const bool busy = (m_CheckNews && m_CheckNews->StillExecuting()) ||
                      (m_HttpDownload && m_HttpDownload->StillExecuting());
    if (busy && PlatformMessageBox(MsgKind::Question, kMsgAskClose, QStringLiteral("提示"), MsgButtons::OkCancel,
                                   kMsgOk, this) != kMsgOk) {
        event->ignore();
        return;
    }
    // Both queues stop before the window, deleted on close, takes its children with it.
    if (m_CheckNews) m_CheckNews->StopDownload();
    if (m_HttpDownload) m_HttpDownload->StopDownload();
    event->accept();
}
