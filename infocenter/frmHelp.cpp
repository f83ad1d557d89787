/*
 * Shows the help of one module in a window of its own. On the left is a contents tree built from
 * the help_toc.xml of each book folder under the module's help folder. On the right is a page pane
 * with a toolbar for history, the contents and printing. The first showing loads everything once:
 * the caption, the tree, then a start page that HelpPagePane serves from memory. Clicking a tree
 * page or a local link shows that file in the pane, whose history enables Prev and Next; other
 * links go to the system's browser. All layout is worked in twips by ArrangeHelpPanes, which
 * resizing, the contents toggle and the splitter drag call with the contents width.
 */
#include "frmHelp.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QSizeGrip>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <memory>

#include "HelpPages.h"
#include "ItemTextsWhole.h"
#include "LeadingNumber.h"
#include "LibEnv.h"
#include "PrintRun.h"
#include "LibError.h"
#include "ModuleTable.h"
#include "TwipsLayout.h"
#include "gbk.h"
#include "msgbox.h"
#include "profile.h"
#include "units.h"

const QString frmHelp::kMsgNoHelp = QStringLiteral("没有找到相关帮助文档！");
// The start page has its own address so that loadResource can hand back its HTML from memory
// instead of reading a file.
const QUrl HelpPagePane::kStartPage(QStringLiteral("quorin-help:start"));

namespace {

const QString kBaseCaption = QStringLiteral("Zelvan帮助");
// Roles of a tree item's data: its key in m_nodes (empty for pages), a page's file path, and the
// name of its picture in ilsMain.
constexpr int kRoleKey = Qt::UserRole;
constexpr int kRoleTag = Qt::UserRole + 1;
constexpr int kRoleImage = Qt::UserRole + 2;

// Contents pane width when the pane is shown again, and at design.
constexpr int kContentsWidth = 2500;
// Sizes of the parts (twips).
constexpr int kHeadHeight = 390;
constexpr int kSplitterWidth = 60;
constexpr int kMinFormWidth = 3000;

// Shorthands: Place sets a widget's geometry given in twips, and Tw turns pixels into twips.
void Place(QWidget* w, int left, int top, int width, int height) { PlaceTwips(w, left, top, width, height); }
int Tw(int pixels) { return PixelsToTwips(pixels); }

// A page of a book: a sheet with a folded corner and lines of text.
QIcon PageIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x5A, 0x6A, 0x80));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)}));
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
    p.setPen(QColor(0x4A, 0x7E, 0xC8));
    for (int y = 6; y <= 12; y += 2) p.drawLine(5, y, 11, y);
    return QIcon(pm);
}

// The style has no printer among its pictures; this one is drawn here when
// the desktop's icon theme has none either.
QIcon PrinterIcon() {
    const QIcon themed = QIcon::fromTheme(QStringLiteral("document-print"));
    if (!themed.isNull()) return themed;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);                      // paper going in
    p.setBrush(QColor(0x9A, 0xA2, 0xAE));
    p.drawRoundedRect(1, 5, 13, 6, 1.5, 1.5);    // the printer
    p.setBrush(Qt::white);
    p.drawRect(4, 9, 7, 5);                      // the printed page
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawLine(6, 11, 9, 11);
    p.setPen(QColor(0x30, 0xB0, 0x40));
    p.drawPoint(12, 7);                          // the power light
    return QIcon(pm);
}

}  // namespace

// The start page is the HTML kept in m_strStartHtml, which Form_Load sets before calling
// setSource; other names go to the base browser, which resolves relative ones against the page
// shown.
QVariant HelpPagePane::loadResource(int type, const QUrl& name) {
    if (name == kStartPage) return m_strStartHtml;
    // Pages and their pictures come from the books' folders only.
    if (!name.isLocalFile() && !name.isRelative()) return QVariant();
    return QTextBrowser::loadResource(type, name);
}

// Builds the widgets with provisional sizes, and ArrangeHelpPanes gives them their real places on
// resize. The icon table is filled first because toolbar buttons and tree nodes look their
// pictures up in it by key.
frmHelp::frmHelp(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kBaseCaption);
    resize(TwipsToPixels(9195), TwipsToPixels(6255));

    QStyle* st = style();
    ilsMain = {
        {QStringLiteral("List"), st->standardIcon(QStyle::SP_DirClosedIcon)},
        {QStringLiteral("ListOpen"), st->standardIcon(QStyle::SP_DirOpenIcon)},
        {QStringLiteral("Index"), PageIcon()},
        {QStringLiteral("Prev"), st->standardIcon(QStyle::SP_ArrowBack)},
        {QStringLiteral("Next"), st->standardIcon(QStyle::SP_ArrowForward)},
        {QStringLiteral("Cata"), st->standardIcon(QStyle::SP_FileDialogListView)},
        {QStringLiteral("Search"), st->standardIcon(QStyle::SP_FileDialogContentsView)},
        {QStringLiteral("Print"), PrinterIcon()},
        {QStringLiteral("Upgrade"), st->standardIcon(QStyle::SP_BrowserReload)},
    };

    tbsHelp = new QTabWidget(this);
    tbsHelp->setObjectName(QStringLiteral("tbsHelp"));
    // Both tabs show the same panel; choosing one changes nothing.
    tbsHelp->addTab(new QWidget, QStringLiteral("帮助   "));
    tbsHelp->addTab(new QWidget, QStringLiteral("如何..."));

    picBack = new QWidget(this);
    picBack->setObjectName(QStringLiteral("picBack"));

    picHead = new QWidget(picBack);
    picHead->setObjectName(QStringLiteral("picHead"));
    picHead->setAutoFillBackground(true);
    QPalette white = picHead->palette();
    white.setColor(QPalette::Window, Qt::white);
    picHead->setPalette(white);
    // picHead gets its height here because the label and close button below are centred on it, and
    // ArrangeHelpPanes later reads this height back as the header's height.
    picHead->resize(TwipsToPixels(kContentsWidth), TwipsToPixels(kHeadHeight));
    lblHead = new QLabel(QStringLiteral("目录"), picHead);
    lblHead->setObjectName(QStringLiteral("lblHead"));
    QFont bold = lblHead->font();
    bold.setBold(true);
    lblHead->setFont(bold);
    lblHead->move(TwipsToPixels(90), (picHead->height() - lblHead->sizeHint().height()) / 2);
    imgClose = new QToolButton(picHead);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setAutoRaise(true);
    imgClose->setIcon(st->standardIcon(QStyle::SP_TitleBarCloseButton));
    imgClose->setFixedSize(TwipsToPixels(270), TwipsToPixels(270));
    imgClose->move(0, (picHead->height() - imgClose->height()) / 2);
    connect(imgClose, &QToolButton::clicked, this, &frmHelp::imgClose_Click);

    tvHelp = new QTreeWidget(picBack);
    tvHelp->setObjectName(QStringLiteral("tvHelp"));
    tvHelp->setHeaderHidden(true);
    KeepItemTextsWhole(tvHelp);
    connect(tvHelp, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tvHelp_NodeClick(node); });
    connect(tvHelp, &QTreeWidget::itemExpanded, this, &frmHelp::tvHelp_Expand);
    connect(tvHelp, &QTreeWidget::itemCollapsed, this, &frmHelp::tvHelp_Collapse);

    imgSplitter = new QWidget(picBack);
    imgSplitter->setObjectName(QStringLiteral("imgSplitter"));
    imgSplitter->setCursor(Qt::SizeHorCursor);
    // The 100 pixel height holds only until ArrangeHelpPanes stretches the handle over the panel;
    // the event filter turns the handle's mouse events into the drag.
    imgSplitter->setGeometry(TwipsToPixels(kContentsWidth), TwipsToPixels(30), TwipsToPixels(kSplitterWidth), 100);
    imgSplitter->installEventFilter(this);
    picSplitter = new QWidget(picBack);
    picSplitter->setObjectName(QStringLiteral("picSplitter"));
    picSplitter->setAutoFillBackground(true);
    QPalette grey = picSplitter->palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    picSplitter->setPalette(grey);
    // The grey bar is the ghost shown while dragging; the panes themselves move only on release.
    picSplitter->hide();

    tbStandard = new QToolBar(picBack);
    tbStandard->setObjectName(QStringLiteral("tbStandard"));
    tbStandard->setIconSize(QSize(16, 16));
    // Each button is keyed in m_buttons by its icon name, and that key is what
    // tbStandard_ButtonClick dispatches on.
    auto button = [this](const QString& key, const QString& tip) {
        QAction* a = tbStandard->addAction(ilsMain.value(key), tip);
        a->setObjectName(key);
        a->setToolTip(tip);
        m_buttons.insert(key, a);
        connect(a, &QAction::triggered, this, [this, key] { tbStandard_ButtonClick(key); });
        return a;
    };
    button(QStringLiteral("Prev"), QStringLiteral("历史记录回退"))->setEnabled(false);
    button(QStringLiteral("Next"), QStringLiteral("历史记录前进"))->setEnabled(false);
    tbStandard->addSeparator();
    QAction* cata = button(QStringLiteral("Cata"), QStringLiteral("目录"));
    // Cata starts checked to match the contents pane, which is shown at start.
    cata->setCheckable(true);
    cata->setChecked(true);
    button(QStringLiteral("Search"), QStringLiteral("查找"));
    button(QStringLiteral("Print"), QStringLiteral("打印"));
    tbStandard->addSeparator();
    button(QStringLiteral("Upgrade"), QStringLiteral("检查更新"));

    picBrowse = new QWidget(picBack);
    picBrowse->setObjectName(QStringLiteral("picBrowse"));
    wbHelp = new HelpPagePane(picBrowse);
    wbHelp->setObjectName(QStringLiteral("wbHelp"));
    // Every link comes to us: pages stay here, web addresses go to the
    // system's browser, anything else goes nowhere.
    wbHelp->setOpenLinks(false);
    wbHelp->setOpenExternalLinks(false);
    connect(wbHelp, &QTextBrowser::anchorClicked, this, &frmHelp::wbHelp_LinkClicked);
    // The pane's history says when going back and forward can be done.
    connect(wbHelp, &QTextBrowser::backwardAvailable, m_buttons.value(QStringLiteral("Prev")), &QAction::setEnabled);
    connect(wbHelp, &QTextBrowser::forwardAvailable, m_buttons.value(QStringLiteral("Next")), &QAction::setEnabled);

    imgCorner = new QSizeGrip(this);
    imgCorner->setObjectName(QStringLiteral("imgCorner"));
}

// The first module whose code equals the given one, case ignored, adds its name in brackets; an
// unknown code leaves the base caption.
QString frmHelp::HelpCaption(const QString& code) {
    for (const FamilyModule& m : FamilyModules())
        if (m.code.compare(code, Qt::CaseInsensitive) == 0)
            return kBaseCaption + QStringLiteral("【") + m.name + QStringLiteral("】");
    return kBaseCaption;
}

void frmHelp::SetHelpCaption(const QString& code) { setWindowTitle(HelpCaption(code)); }

// Matches a name of exactly three dotted parts, each compared ignoring case: for code AB,
// ZVHELP.Quorin.ab matches, while zvhelp.quorin.ab.old, with four parts, does not.
bool frmHelp::IsModuleHelpFolder(const QString& folderName, const QString& code) {
    const QStringList parts = folderName.split(QLatin1Char('.'));
    return parts.size() == 3 && parts[0].compare(QLatin1String("zvhelp"), Qt::CaseInsensitive) == 0 &&
           parts[1].compare(QLatin1String("quorin"), Qt::CaseInsensitive) == 0 &&
           parts[2].compare(code, Qt::CaseInsensitive) == 0;
}

QString frmHelp::ModuleHelpFolder(const QString& code) {
    // The path is resolved ignoring case, and an empty program path is refused so that a bare
    // relative help folder is never used. Folders are tried in name order and the first match
    // wins.
    const QDir help(ResolvePathIgnoringCase(g_strPath[0] + QStringLiteral("help")));
    if (g_strPath[0].isEmpty() || !help.exists()) return QString();
    for (const QString& name : help.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        if (IsModuleHelpFolder(name, code)) return help.filePath(name);
    return QString();
}

void frmHelp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_blnLoaded) Form_Load();
}

// The flag is set before anything else, so a second showing or a direct call during the load
// cannot load twice. The caption is set first because StartPageHtml puts windowTitle into the
// page.
void frmHelp::Form_Load() {
    if (m_blnLoaded) return;
    m_blnLoaded = true;
    SetHelpCaption(m_strModuleID);
    LoadHelpTree(m_strModuleID);
    wbHelp->m_strStartHtml = StartPageHtml();
    wbHelp->setSource(HelpPagePane::kStartPage, QTextDocument::HtmlResource);
}

QString frmHelp::StartPageHtml() const {
    // The online link is added only when the StartPage setting parses to an address with a host.
    // Its href is the encoded address and its text is the setting as written, both escaped.
    // Clicking it reaches wbHelp_LinkClicked, which sends it to the system's browser.
    const QString address = HelpPageSetting(QStringLiteral("Help"), QStringLiteral("StartPage"));
    QString html = QStringLiteral("<html><body><h3>%1</h3><p>请在左侧目录中选择要查看的帮助页。</p>")
                       .arg(windowTitle().toHtmlEscaped());
    const QUrl url(address);
    if (url.isValid() && !url.host().isEmpty())
        html += QStringLiteral("<p>在线帮助：<a href=\"%1\">%2</a></p>")
                    .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), address.toHtmlEscaped());
    return html + QStringLiteral("</body></html>");
}

// Each book folder holding a help_toc.xml adds one book, and one book read is enough to count as
// help found. With none, or with no module folder, the user is told and false is returned.
bool frmHelp::LoadHelpTree(const QString& code) {
    bool found = false;
    const QString folder = ModuleHelpFolder(code);
    if (!folder.isEmpty()) {
        const QDir module(folder);
        for (const QString& book : module.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
            const QString bookFolder = module.filePath(book);
            const QString toc = ResolvePathIgnoringCase(bookFolder + QStringLiteral("/help_toc.xml"));
            if (!QFileInfo(toc).isFile()) continue;
            if (LoadHelpToc(toc, bookFolder)) found = true;
        }
    }
    if (!found) PlatformMessageBox(MsgKind::Information, kMsgNoHelp, QStringLiteral("提示"), MsgButtons::Ok, kMsgOk, this);
    return found;
}

// Pages are added with an empty key and so never enter m_nodes, which means they can never be
// found as parents.
QTreeWidgetItem* frmHelp::AddNode(QTreeWidgetItem* parent, const QString& key, const QString& text,
                                  const QString& image) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvHelp);
    node->setText(0, text);
    node->setData(0, kRoleKey, key);
    node->setData(0, kRoleImage, image);
    node->setIcon(0, ilsMain.value(image));
    if (!key.isEmpty()) m_nodes.insert(key, node);
    return node;
}

bool frmHelp::LoadHelpToc(const QString& file, const QString& bookFolder) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    QDomDocument doc;
    // A book written in the Chinese code page reads as well as one in UTF-8.
    if (!doc.setContent(bytes) && !doc.setContent(GbkToString(bytes))) {
        // A contents file that cannot be read is no book: it does not count
        // as help found.
        return false;
    }
    const QDomElement root = doc.documentElement();
    const QString title = root.attribute(QStringLiteral("title"));
    // Books are keyed by title with a K prefix. A second book whose title is already loaded adds
    // nothing and leaves ok false, so the error is shown and the book fails.
    const QString bookKey = QStringLiteral("K") + title;
    bool ok = false;
    if (!m_nodes.contains(bookKey)) {
        AddNode(nullptr, bookKey, title, QStringLiteral("List"));
        ok = true;
        // The last entry read at each depth; the book stands at depth 0. The
        // list is never cut back when the depth goes down again.
        QStringList last{bookKey};
        for (QDomNode n = root.firstChild(); !n.isNull() && ok; n = n.nextSibling()) {
            // The depth is the number after the first five characters of the element name;
            // clamping before rounding keeps the conversion to int in range.
            const double number = LeadingNumber(n.nodeName().mid(5));
            const int depth = static_cast<int>(std::nearbyint(qBound(-1.0, number, 1e6)));
            // Trace: the book is last[0]. A depth 1 folder F gets the book as its parent and is
            // appended as last[1], and a depth 2 entry then hangs under F. A later depth 1 entry
            // replaces last[1]. A depth of 3 straight after the book exceeds last.size(), which is
            // 1, and fails the book.
            if (depth < 1 || depth > last.size()) {
                ok = false;
                break;
            }
            // A page returns an empty key, so an entry one level below it finds no parent and
            // fails the book. Entries added before any failure stay in the tree.
            const QString key = AddHelpEntry(n.toElement(), last[depth - 1], bookFolder, &ok);
            if (!ok) break;
            if (depth == last.size())
                last.append(key);
            else
                last[depth] = key;
        }
    }
    // Any failure, including a duplicate title, shows the library's error and keeps this book from
    // counting as help found.
    if (!ok) LIB_ShowDBError();
    return ok;
}

// An entry with href is a page: its tag is the file path inside the book folder and it gets no
// key. Any other entry is a folder keyed T plus tag name plus name, and a folder whose key is
// already in the tree is a failure.
QString frmHelp::AddHelpEntry(const QDomElement& entry, const QString& parentKey, const QString& bookFolder,
                              bool* ok) {
    *ok = false;
    // A page holds nothing: an entry under it has no parent.
    QTreeWidgetItem* parent = parentKey.isEmpty() ? nullptr : m_nodes.value(parentKey);
    if (!parent || entry.isNull()) return QString();
    const QString name = entry.attribute(QStringLiteral("name"));
    if (entry.hasAttribute(QStringLiteral("href"))) {
        QTreeWidgetItem* page = AddNode(parent, QString(), name, QStringLiteral("Index"));
        page->setData(0, kRoleTag, bookFolder + QLatin1Char('/') + entry.attribute(QStringLiteral("href")));
        *ok = true;
        return QString();
    }
    const QString key = QStringLiteral("T") + entry.tagName() + name;
    if (m_nodes.contains(key)) return QString();
    AddNode(parent, key, name, QStringLiteral("List"));
    *ok = true;
    return key;
}

// Both return an empty string for a null node or for an item without that role; only pages carry a
// tag.
QString frmHelp::NodeImage(const QTreeWidgetItem* node) { return node ? node->data(0, kRoleImage).toString() : QString(); }
QString frmHelp::NodeTag(const QTreeWidgetItem* node) { return node ? node->data(0, kRoleTag).toString() : QString(); }

// width is the contents width in twips. Every other size comes from the form size and from
// geometry read back from widgets placed in earlier steps, so the steps must keep this order.
void frmHelp::ArrangeHelpPanes(int width) {
    // 1. The tab strip over the window.
    Place(tbsHelp, 75, 75, Tw(this->width()) - 150, Tw(this->height()) - 150);
    // 2. The panel over the tab strip's client area (below the tabs).
    const int tabs = Tw(tbsHelp->tabBar()->sizeHint().height());
    const int clientLeft = Tw(tbsHelp->x()) + 30, clientTop = Tw(tbsHelp->y()) + tabs;
    const int clientWidth = Tw(tbsHelp->width()) - 60, clientHeight = Tw(tbsHelp->height()) - tabs - 30;
    Place(picBack, clientLeft + 60, clientTop + 30, clientWidth - 120, clientHeight - 120);
    const int panelWidth = Tw(picBack->width()), panelHeight = Tw(picBack->height());
    // 3. The contents pane leaves the page at least 1500 twips.
    if (width < 0) width = 0;
    // Example: in a panel 6000 twips wide, a request for 5000 gives a contents width of 4500.
    if (width > panelWidth - 1500) width = panelWidth - 1500;
    // 4. The header and its close picture.
    const int headHeight = Tw(picHead->height());
    Place(picHead, 0, 0, width, headHeight);
    imgClose->move(picHead->width() - imgClose->width() - TwipsToPixels(60), imgClose->y());
    // 5. The splitter handle right of the contents.
    Place(imgSplitter, width, 30, Tw(imgSplitter->width()), panelHeight);
    // 6. The tree under the header.
    Place(tvHelp, 0, headHeight + 30, width, panelHeight - headHeight - 30);
    // 7., 8. The toolbar and the page right of the contents.
    const int treeTop = Tw(tvHelp->y()), treeWidth = Tw(tvHelp->width()), treeHeight = Tw(tvHelp->height());
    Place(tbStandard, width + 30, 0, panelWidth - (width + 30), headHeight);
    // The toolbar spans from 30 twips right of the contents to the panel's edge, while the page's
    // width uses the tree's placed width plus 60. With a 2500 twip tree in an 8000 twip panel, the
    // toolbar is 5470 wide and the page 5440.
    Place(picBrowse, width + 30, treeTop, panelWidth - (treeWidth + 60), treeHeight);
    // 9. The page's own border lies outside the panel.
    Place(wbHelp, -30, -30, Tw(picBrowse->width()), Tw(picBrowse->height()));
}

// Below the minimum width the window is widened and the handler returns, because that resize runs
// this handler again and lays out. The handle's position serves as the contents width, so a
// dragged width survives resizing, and hidden contents, with the handle at 0, stay at 0.
void frmHelp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    if (Tw(width()) < kMinFormWidth) {
        resize(TwipsToPixels(kMinFormWidth), height());
        return;
    }
    ArrangeHelpPanes(Tw(imgSplitter->x()));
    // The size grip is kept in the bottom right corner, above the panes.
    imgCorner->adjustSize();
    imgCorner->move(width() - imgCorner->width(), height() - imgCorner->height());
    imgCorner->raise();
}

// Showing the contents again always restores the design width, not an earlier dragged one. The
// Cata action's check and tip follow, so the toolbar button and the close picture stay in step.
void frmHelp::ShowContents(bool show) {
    picHead->setVisible(show);
    tvHelp->setVisible(show);
    imgSplitter->setVisible(show);
    QAction* cata = m_buttons.value(QStringLiteral("Cata"));
    cata->setChecked(show);
    cata->setToolTip(show ? QStringLiteral("隐藏目录") : QStringLiteral("显示目录"));
    ArrangeHelpPanes(show ? kContentsWidth : 0);
}

void frmHelp::tbStandard_ButtonClick(const QString& key) {
    if (key == QLatin1String("Prev")) {
        wbHelp->backward();
    } else if (key == QLatin1String("Next")) {
        wbHelp->forward();
    } else if (key == QLatin1String("Cata")) {
        // A checkable action has already toggled when triggered fires, so its state is the one
        // wanted.
        ShowContents(m_buttons.value(key)->isChecked());
    } else if (key == QLatin1String("Print")) {
        QPrinter printer;
        if (LIB_PrintDialog(printer, this, QStringLiteral("帮助.pdf"))) PrintPage(printer);
    }
    // "Search" and "Upgrade" do nothing.
}

void frmHelp::imgClose_Click() { ShowContents(false); }

void frmHelp::tvHelp_NodeClick(QTreeWidgetItem* node) { Navigate(NodeTag(node)); }

// The image role follows the icon so that NodeImage reports the open or closed folder that is
// actually shown.
void frmHelp::tvHelp_Expand(QTreeWidgetItem* node) {
    node->setData(0, kRoleImage, QStringLiteral("ListOpen"));
    node->setIcon(0, ilsMain.value(QStringLiteral("ListOpen")));
}

void frmHelp::tvHelp_Collapse(QTreeWidgetItem* node) {
    node->setData(0, kRoleImage, QStringLiteral("List"));
    node->setIcon(0, ilsMain.value(QStringLiteral("List")));
}

void frmHelp::Navigate(const QString& path) {
    // A book or folder has no page: the page shown stays.
    if (path.isEmpty()) return;
    wbHelp->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
}

void frmHelp::PrintPage(QPrinter& printer) {
    // The page laid out for the paper as a browser prints it: 2 cm around the
    // text, each sheet's number under the text at the right; the pages and
    // copies the print dialog asked for.
    printer.setFullPage(true);
    // At 600 dots per inch this is about 236 dots a cm, so the body starts 472 dots in and is
    // about 945 dots narrower and shorter than the paper.
    const double dotsPerCm = printer.resolution() / 2.54;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF body(2 * dotsPerCm, 2 * dotsPerCm, paper.width() - 4 * dotsPerCm, paper.height() - 4 * dotsPerCm);
    // A copy for the paper; its pictures come from the page shown.
    std::unique_ptr<QTextDocument> doc(wbHelp->document()->clone(wbHelp->document()));
    // Laying the copy out on the printer measures its fonts at printer resolution, and the page
    // size splits it into sheets of the body's size. An empty document still prints one sheet.
    doc->documentLayout()->setPaintDevice(&printer);
    doc->setPageSize(body.size());
    const int pages = std::max(1, doc->pageCount());
    const QFont font = doc->defaultFont();
    LIB_PrintPages(printer, pages, [&](QPainter& painter, int number) {
        painter.setFont(font);
        const QFontMetricsF fm(font, &printer);
        const QString text = QString::number(number);
        // The number is right-aligned to the body, with its baseline one ascent plus 5 points
        // below the body's bottom; number minus one is the document page drawn on that sheet.
        painter.drawText(QPointF(body.right() - fm.horizontalAdvance(text),
                                 body.bottom() + fm.ascent() + printer.resolution() * 5 / 72.0),
                         text);
        LIB_DrawDocumentPage(painter, *doc, body, number - 1);
    });
}

// A relative link is resolved against the page shown, so b.htm clicked in .../book/a.htm opens
// .../book/b.htm. Local files go through setSource, which feeds the pane's history and so the Prev
// and Next buttons.
void frmHelp::wbHelp_LinkClicked(const QUrl& link) {
    const QUrl target = link.isRelative() ? wbHelp->source().resolved(link) : link;
    if (target.isLocalFile()) {
        wbHelp->setSource(target, QTextDocument::HtmlResource);
        return;
    }
    OpenInSystemBrowser(target);
}

// The splitter handle's mouse events are consumed here, and x is passed as the mouse position in
// twips relative to the handle.
bool frmHelp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgSplitter) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                imgSplitter_MouseDown(Tw(static_cast<QMouseEvent*>(event)->position().toPoint().x()));
                return true;
            case QEvent::MouseMove:
                imgSplitter_MouseMove(Tw(static_cast<QMouseEvent*>(event)->position().toPoint().x()));
                return true;
            case QEvent::MouseButtonRelease:
                imgSplitter_MouseUp();
                return true;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The ghost bar, half the handle's width, starts over the handle; the panes stay where they are
// until the button is released.
void frmHelp::imgSplitter_MouseDown(int) {
    Place(picSplitter, Tw(imgSplitter->x()), Tw(imgSplitter->y()), Tw(imgSplitter->width()) / 2,
          Tw(imgSplitter->height()) - 20);
    picSplitter->show();
    picSplitter->raise();
    m_blnDragging = true;
}

void frmHelp::imgSplitter_MouseMove(int x) {
    if (!m_blnDragging) return;
    // The ghost's place is the handle's left plus the mouse offset, kept 500 twips from either
    // edge of the form. With the handle at 2500 and the mouse 300 left of it, the ghost goes to
    // 2200.
    int left = Tw(imgSplitter->x()) + x;
    if (left < 500) left = 500;
    if (left > Tw(width()) - 500) left = Tw(width()) - 500;
    picSplitter->move(TwipsToPixels(left), picSplitter->y());
}

void frmHelp::imgSplitter_MouseUp() {
    if (!m_blnDragging) return;
    // The ghost's left becomes the contents width, which ArrangeHelpPanes may still cut back to
    // leave the page 1500 twips.
    ArrangeHelpPanes(Tw(picSplitter->x()));
    picSplitter->hide();
    m_blnDragging = false;
}
