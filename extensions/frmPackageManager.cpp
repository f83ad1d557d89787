/*
 * The shared frame of the package managers. It builds the tree, the info panel, the picture area,
 * the toolbar, the "get more" link and the progress strip. It keeps tree icons and toolbar actions
 * by key, and installs a package through its cUnzip. A subclass supplies the texts
 * (PackageVariant), the layout through PlaceParts, and the hooks for collection path, config file,
 * adding and removing entries, and node and button clicks. subInstall lists, checks and unpacks a
 * package into the collection folder, then registers each descriptor it holds; on failure it
 * deletes only the top-level folders and files it created.
 */
#include "frmPackageManager.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include "ItemTextsWhole.h"
#include "LibEnv.h"
#include "ProgressStrip.h"
#include "TwipsLayout.h"
#include "cAssembly.h"
#include "cUnzip.h"
#include "mUtility.h"
#include "msgbox.h"

const QString frmPackageManager::kMsgTitleError = QStringLiteral("错误提示");
const QString frmPackageManager::kMsgTitleConfirm = QStringLiteral("确定");

namespace {

// Each tree item keeps its key and the key of its image in these two data roles of column 0. Node
// and NodeKey read the key; NodeImage and SetNodeImage use the image key.
constexpr int kRoleKey = Qt::UserRole;
constexpr int kRoleImage = Qt::UserRole + 1;
// The design measures the window with its frame and title bar; its toolbar
// reaches almost to the bottom, so only the frame's width is taken off and
// the title bar stays outside the inner area.
constexpr int kFrameWidth = 120;
constexpr int kFrameHeight = 0;

// A package: a box with a lid, the tree's default picture.
QPixmap packagePicture(const QColor& colour) {
    // 16×16 and transparent. With a pen, drawRect covers one pixel more than its size, so the body
    // fills x 2 to 13 and the lid x 1 to 14.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.setBrush(colour);
    p.drawRect(2, 5, 11, 9);
    p.drawRect(1, 2, 13, 3);
    return pm;
}

// The families are tried in order, so a system without the first one falls back to the next. 9
// points.
QFont songFont() {
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSize(9);
    return f;
}

// "描述|模式|描述|模式" as the open-file dialog takes it: pairs ended by NUL.
QString dialogFilter(const QString& filter) {
    // Example: "插件文件 (*.zpz)|*.zpz|所有文件(*.*)|*.*" splits into four parts, giving two pairs, each
    // part followed by NUL. A last part without a partner is dropped by the i + 1 < size test.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QString out;
    for (int i = 0; i + 1 < parts.size(); i += 2) out += parts[i] + QChar(0) + parts[i + 1] + QChar(0);
    return out;
}

}  // namespace

// WA_DeleteOnClose deletes the window when it is closed. The fixed size takes kFrameWidth off the
// designed width (7365 becomes 7245 twips for the add-in manager) and nothing off the height.
frmPackageManager::frmPackageManager(QWidget* owner, const QString& name, const QString& caption, int widthTwips,
                                     int heightTwips, const PackageVariant& variant)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_variant(variant) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    setFixedSize(TwipsToPixels(widthTwips - kFrameWidth), TwipsToPixels(heightTwips - kFrameHeight));

    QStyle* st = style();
    // The "Default" icon must exist before any node is made; ImageFor falls back to it and
    // ClearImages keeps it.
    ilsTree.insert(QStringLiteral("Default"), QIcon(packagePicture(QColor(0xE8, 0xC8, 0x7A))));
    ilsToolbar = {
        {QStringLiteral("Install"), st->standardIcon(QStyle::SP_DialogOpenButton)},
        {QStringLiteral("UnInstall"), st->standardIcon(QStyle::SP_TrashIcon)},
        {QStringLiteral("Upgrade"), st->standardIcon(QStyle::SP_BrowserReload)},
        {QStringLiteral("Apply"), st->standardIcon(QStyle::SP_DialogApplyButton)},
    };

    tvTree = new QTreeWidget(this);
    tvTree->setObjectName(QStringLiteral("tvTree"));
    tvTree->setColumnCount(1);
    tvTree->setHeaderHidden(true);
    tvTree->setRootIsDecorated(false);
    tvTree->setIconSize(QSize(16, 16));
    KeepItemTextsWhole(tvTree);
    // Clicks reach the subclass through the virtual NodeClick.
    connect(tvTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClick(node); });

    picInfo = new QWidget(this);
    picInfo->setObjectName(QStringLiteral("picInfo"));
    picShow = new QWidget(this);
    picShow->setObjectName(QStringLiteral("picShow"));
    picShow->setAutoFillBackground(true);
    imgShow = new QLabel(picShow);
    imgShow->setObjectName(QStringLiteral("imgShow"));
    imgShow->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    tbStandard = new QToolBar(this);
    tbStandard->setObjectName(QStringLiteral("tbStandard"));
    tbStandard->setIconSize(QSize(16, 16));
    tbStandard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    lblGetOther = new QLabel(this);
    lblGetOther->setObjectName(QStringLiteral("lblGetOther"));
    QFont song = songFont();
    song.setUnderline(true);
    lblGetOther->setFont(song);
    QPalette blue = lblGetOther->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblGetOther->setPalette(blue);
    lblGetOther->setCursor(Qt::PointingHandCursor);
    // The filter turns a mouse release on the label into lblGetOther_Click.
    lblGetOther->installEventFilter(this);

    imgCorner = new QSizeGrip(this);
    imgCorner->setObjectName(QStringLiteral("imgCorner"));
    strip = new ProgressStrip(this, 1455, 255);

    // One cUnzip is owned by the window and reused by every install; SetZipFile empties its table
    // each time.
    m_Unzip = new cUnzip(this);
    m_Unzip->setObjectName(QStringLiteral("m_Unzip"));
}

frmPackageManager::~frmPackageManager() = default;

// All measures are twips. picShow sits 15 twips below picInfo and shares the tree's height of
// 3930. Example: infoHeight 1035 puts picShow at 105 + 1035 + 15 = 1155, with height 3930 − 1035 −
// 15 = 2880.
void frmPackageManager::PlaceParts(int treeWidth, int infoLeft, int infoHeight, int toolbarLeft, int toolbarWidth,
                                   int linkLeft) {
    PlaceTwips(tvTree, 90, 105, treeWidth, 3930);
    PlaceTwips(picInfo, infoLeft, 105, 5250, infoHeight);
    PlaceTwips(picShow, infoLeft, 105 + infoHeight + 15, 5250, 3930 - infoHeight - 15);
    PlaceTwips(tbStandard, toolbarLeft, 4110, toolbarWidth, 450);
    lblGetOther->adjustSize();
    lblGetOther->move(TwipsToPixels(linkLeft), TwipsToPixels(4230));
    // Over the tree's first row, beside its icon.
    strip->Place(90 + 420, 105 + 75);
}

void frmPackageManager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    // Keeps the size grip in the bottom-right corner. A minimised window is skipped.
    imgCorner->move(width() - imgCorner->sizeHint().width(), height() - imgCorner->sizeHint().height());
}

// Answers the base class's result, so the label still gets its own handling of the event.
bool frmPackageManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblGetOther && event->type() == QEvent::MouseButtonRelease) lblGetOther_Click();
    return QWidget::eventFilter(watched, event);
}

void frmPackageManager::lblGetOther_Click() { QDesktopServices::openUrl(QUrl(kMakerSite)); }

QLabel* frmPackageManager::InfoLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                                     bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = songFont();
    f.setBold(bold);
    l->setFont(f);
    l->move(TwipsToPixels(left), TwipsToPixels(top));
    l->adjustSize();
    return l;
}

// A missing image key gives an empty icon. A second button with the same key replaces the earlier
// action in m_buttons, so EnableButton then reaches only the new one.
void frmPackageManager::AddButton(const QString& key, const QString& caption, const QString& image) {
    QAction* a = tbStandard->addAction(ilsToolbar.value(image), caption);
    a->setObjectName(key);
    m_buttons.insert(key, a);
    connect(a, &QAction::triggered, this, [this, key] { ButtonClick(key); });
}

void frmPackageManager::EnableButton(const QString& key, bool on) {
    if (QAction* a = m_buttons.value(key)) a->setEnabled(on);
}

// Searches top-level items only, in order, so with two items of one key the first one wins.
QTreeWidgetItem* frmPackageManager::Node(const QString& key) const {
    for (int i = 0; i < tvTree->topLevelItemCount(); ++i)
        if (NodeKey(tvTree->topLevelItem(i)) == key) return tvTree->topLevelItem(i);
    return nullptr;
}

QString frmPackageManager::NodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, kRoleKey).toString() : QString();
}

QString frmPackageManager::NodeImage(const QTreeWidgetItem* node) {
    return node ? node->data(0, kRoleImage).toString() : QString();
}

void frmPackageManager::SetNodeImage(QTreeWidgetItem* node, const QString& imageKey) {
    if (!node) return;
    node->setData(0, kRoleImage, imageKey);
    node->setIcon(0, ilsTree.value(imageKey));
}

// Gives nullptr and adds nothing when the key is already listed; every caller checks the result.
QTreeWidgetItem* frmPackageManager::AddNode(const QString& key, const QString& text) {
    if (Node(key)) return nullptr;
    auto* node = new QTreeWidgetItem(tvTree, {text});
    node->setData(0, kRoleKey, key);
    return node;
}

QString frmPackageManager::ImageFor(const QString& id) const {
    const QString key = QStringLiteral("K") + id;
    return ilsTree.contains(key) ? key : QStringLiteral("Default");
}

// The first picture of a key wins; false tells the caller that the key was already there.
bool frmPackageManager::AddImage(const QString& key, const QPixmap& picture) {
    if (ilsTree.contains(key)) return false;
    ilsTree.insert(key, QIcon(picture));
    return true;
}

void frmPackageManager::SetImage(const QString& key, const QIcon& icon) { ilsTree.insert(key, icon); }

// Empties the icons but "Default" and, when it was set, "Uninstall".
void frmPackageManager::ClearImages() {
    const QIcon def = ilsTree.value(QStringLiteral("Default"));
    const QIcon uninstall = ilsTree.value(QStringLiteral("Uninstall"));
    ilsTree.clear();
    ilsTree.insert(QStringLiteral("Default"), def);
    if (!uninstall.isNull()) ilsTree.insert(QStringLiteral("Uninstall"), uninstall);
}

void frmPackageManager::ShowPicture(const QPixmap& picture) {
    imgShow->setPixmap(picture);
    // repaint draws the picture at once rather than on the next event loop pass.
    imgShow->repaint();
}

// ---- installation -------------------------------------------------------

void frmPackageManager::subShowProcess() {
    // A placeholder node stands first while the package is unpacked.
    auto* placeholder = new QTreeWidgetItem;
    // The key "Default" lets subHideProcess find the placeholder with Node. It is inserted at
    // index 0, so Node meets it before any other item.
    placeholder->setData(0, kRoleKey, QStringLiteral("Default"));
    tvTree->insertTopLevelItem(0, placeholder);
    SetNodeImage(placeholder, QStringLiteral("Default"));
    strip->Start();
}

void frmPackageManager::subHideProcess() {
    strip->Stop();
    // Deleting the item takes it out of the tree. When no placeholder is found, Node gives null
    // and the delete does nothing.
    delete Node(QStringLiteral("Default"));
}

void frmPackageManager::badPackage(const QString& why) {
    // An empty reason still shows the box but writes nothing to the log.
    if (!why.isEmpty()) AddinLog(objectName() + QStringLiteral(".subInstall"), why);
    PlatformMessageBox(MsgKind::Error, m_variant.badPackage, kMsgTitleError, MsgButtons::Ok, kMsgOk, this);
}

// A listing error is reported first: when Directory failed, the table is empty and nothing below
// could be found. Example: a stored name "myaddin\addin.xml" ends with "\addin.xml", so it is
// reported as a package with "\" between its folders.
QString frmPackageManager::missingDescriptor() const {
    // A file that is no zip archive lists nothing; the listing said why.
    if (!m_Unzip->LastError().isEmpty()) return m_Unzip->LastError();
    // A package made with "\" between its folders lists every name whole,
    // so its descriptor is never found; whoever reads the log should see why
    // a package that holds one was refused.
    const QString inFolder = QStringLiteral("\\") + m_variant.listedDescriptor;
    for (int i = 1; i <= m_Unzip->FileCount(); ++i) {
        const QString name = m_Unzip->FileName(i);
        if (name.endsWith(inFolder, Qt::CaseInsensitive))
            return QStringLiteral("压缩包条目名以“\\”分隔，找不到描述文件 %1：%2").arg(m_variant.listedDescriptor, name);
    }
    return QStringLiteral("压缩包中没有描述文件 %1：%2").arg(m_variant.listedDescriptor, m_Unzip->ZipFile());
}

// CheckEntries runs first, so an unsafe archive is refused before anything else is looked at. A
// descriptor or config file with an empty FileDirectory refuses the package. A top folder that
// already exists in the target refuses it too, so an install never merges into an existing folder.
// A top file is recorded only when absent, so removeCreated never deletes what was already there.
// Example: tops "myaddin/" and "readme.txt", with readme.txt present, gives created =
// ["myaddin/"].
QString frmPackageManager::checkPackage(const QString& target, QStringList& created) {
    QStringList tops;
    const QString unsafe = m_Unzip->CheckEntries(&tops);
    if (!unsafe.isEmpty()) return unsafe;
    for (int i = 1; i <= m_Unzip->FileCount(); ++i) {
        const QString file = m_Unzip->FileName(i);
        const bool descriptor = file.compare(m_variant.listedDescriptor, Qt::CaseInsensitive) == 0 ||
                                file.compare(CollectionConfigFile(), Qt::CaseInsensitive) == 0;
        if (descriptor && m_Unzip->FileDirectory(i).isEmpty())
            return QStringLiteral("描述文件位于压缩包根目录：") + m_Unzip->ZipFile();
    }
    for (const QString& top : tops) {
        const QFileInfo there(target + QLatin1Char('/') + top);
        const bool exists = there.exists() || there.isSymLink();
        if (top.endsWith(QLatin1Char('/'))) {
            if (exists) return QStringLiteral("文件夹已存在：") + there.filePath();
            created << top;
        } else if (!exists) {
            created << top;
        }
    }
    return QString();
}

void frmPackageManager::removeCreated(const QString& target, const QStringList& created) {
    for (const QString& top : created) {
        const QString path = target + QLatin1Char('/') + top;
        // Tops ending in "/" are folders and are deleted whole; every other top is a file.
        if (top.endsWith(QLatin1Char('/'))) DeleteFolder(FormatFolderPath(path, false), true);
        else DeleteFileQuiet(path);
    }
}

// The order is: pick a file, confirm, show the placeholder, list, find the descriptor, check,
// unpack, then register. Every failure before registering hides the placeholder before the error
// box appears.
void frmPackageManager::subInstall() {
    const QString file = ShowOpenFileDialog(this, m_variant.dialogTitle, dialogFilter(m_variant.filter),
                                            LIB_ProgramFolder());
    if (file.isEmpty()) return;
    if (PlatformMessageBox(MsgKind::Question, m_variant.confirmBefore + file + m_variant.confirmAfter,
                           kMsgTitleConfirm, MsgButtons::OkCancel, kMsgOk, this) != kMsgOk)
        return;
    subShowProcess();
    if (m_variant.repaintAfterStrip) QApplication::processEvents();

    m_Unzip->SetZipFile(file);
    m_Unzip->Directory();
    // SetZipFile emptied the table, so a listing failure leaves nothing to find, and
    // missingDescriptor then reports LastError.
    if (!m_Unzip->IsExistFile(m_variant.listedDescriptor)) {
        subHideProcess();
        badPackage(missingDescriptor());
        return;
    }
    const QString target = FormatFolderPath(CollectionPath(), false);
    QStringList created;
    if (const QString why = checkPackage(target, created); !why.isEmpty()) {
        subHideProcess();
        badPackage(why);
        return;
    }
    m_Unzip->UnzipFolder = target;
    m_Unzip->UseFolderNames = true;
    // A failed unpack also deletes the top folders and files this install recorded as new. The
    // reason falls back to the package path when cUnzip gave none.
    if (!m_Unzip->Unzip()) {
        const QString why = m_Unzip->LastError();
        subHideProcess();
        removeCreated(target, created);
        badPackage(QStringLiteral("解压失败：") + (why.isEmpty() ? file : why));
        return;
    }
    subHideProcess();

    QStringList folders;
    // folders gets the folder of each config file in the package at positions 1..n, with element 0
    // empty, so the loop below runs from 1 to n.
    const int n = m_Unzip->GetFilePath(CollectionConfigFile(), folders);
    // The entries this package has added so far, with their folders: a
    // folder deleted further on takes the entries within it along, so no
    // node is left listed for files that are gone.
    QList<QPair<QString, QString>> added;
    // Walks backwards so removeAt does not shift entries not yet visited. It matches the folder
    // itself or anything below it; inside ends with a separator, so "a/b" does not take "a/bc".
    // The panel is then redrawn for whatever node is current.
    const auto forget = [&](const QString& gone) {
        const QString inside = FormatFolderPath(gone, true);
        for (qsizetype k = added.size() - 1; k >= 0; --k) {
            if (added[k].second != gone && !added[k].second.startsWith(inside)) continue;
            RemoveEntry(added[k].first);
            delete Node(QStringLiteral("K") + added[k].first);
            added.removeAt(k);
        }
        NodeClick(tvTree->currentItem());
    };
    for (int i = 1; i <= n; ++i) {
        const QString folder = FormatFolderPath(FormatFolderPath(target, true) + folders[i], true);
        // The descriptor as the package spells it (ADDIN.XML is one too).
        QString name = FindFileNoCase(folder, CollectionConfigFile());
        if (name.isEmpty()) name = CollectionConfigFile();
        QString id, text;
        QPixmap icon;
        const int result = AddEntry(folder + name, id, text, icon);
        if (result <= 0) {
            // Only a folder this installation created goes.
            const QString top = folders[i].section(QLatin1Char('/'), 0, 0) + QLatin1Char('/');
            if (created.contains(top)) {
                const QString gone = FormatFolderPath(folder, false);
                DeleteFolder(gone, true);
                forget(gone);
            }
            badPackage((result == 0 ? QStringLiteral("描述文件无法读取：") : QStringLiteral("标识已安装：")) + folder +
                       name);
            // -1 ends the run, and descriptors later in the list are not registered. 0 goes on
            // with the next one.
            if (result < 0) return;
            continue;
        }
        added.append({id, FormatFolderPath(folder, false)});
        if (!icon.isNull()) AddImage(QStringLiteral("K") + id, icon);
        QTreeWidgetItem* node = AddNode(QStringLiteral("K") + id, text);
        // A key already in the tree gives no node, so the entry gets no node, selection or panel
        // update.
        if (!node) continue;
        SetNodeImage(node, ImageFor(id));
        tvTree->setCurrentItem(node);
        NodeClick(node);
    }
}
