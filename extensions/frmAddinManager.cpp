/*
 * The add-in form of the package manager window. It fills the shared frmPackageManager frame with
 * add-in captions, buttons and texts, and lists the add-ins of g_objAddins as tree nodes keyed "K"
 * + ID. It answers the base class's hooks (collection path, config file, adding and removing an
 * entry), so a package installed through the base class ends up in g_objAddins marked pending. A
 * node click fills the panel and enables buttons by the add-in's status. Uninstalling only marks
 * an add-in ADDIN_REMOVE, after its folder is found to be its own.
 */
#include "frmAddinManager.h"

#include <algorithm>

#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>

#include "AddinLayer.h"
#include "ControlArray.h"
#include "TwipsLayout.h"
#include "XmlElement.h"
#include "cAssembly.h"
#include "mUtility.h"
#include "msgbox.h"
#include "settings.h"

namespace {

// The texts and switches the base class uses for add-in packages. filter holds
// "description|pattern" pairs that dialogFilter later ends with NUL. listedDescriptor is the file
// IsExistFile must find in a package. repaintAfterStrip makes subInstall process events so the
// progress strip is drawn before the unpacking blocks the window.
PackageVariant addinVariant() {
    PackageVariant v;
    v.filter = QStringLiteral("插件文件 (*.zpz)|*.zpz|所有文件(*.*)|*.*");
    v.dialogTitle = QStringLiteral("选择要安装的插件");
    v.confirmBefore = QStringLiteral("是否确定从");
    v.confirmAfter = QStringLiteral("中安装插件？");
    v.listedDescriptor = QStringLiteral("addin.xml");
    v.badPackage = QStringLiteral("插件文件无效！");
    v.repaintAfterStrip = true;
    return v;
}

// Node keys are "K" + ID, so mid(1) drops the "K" before the lookup. A null node, a node without a
// key, or no g_objAddins gives nullptr.
cAddin* addinOf(const QTreeWidgetItem* node) {
    const QString key = frmPackageManager::NodeKey(node);
    return g_objAddins && !key.isEmpty() ? g_objAddins->Addins().Item(key.mid(1)) : nullptr;
}

}  // namespace

const QString frmAddinManager::kMsgFolderIsLink = QStringLiteral("插件文件夹是链接，不能卸载！");
const QString frmAddinManager::kMsgFolderNotOwn = QStringLiteral("插件文件夹不在插件目录下，不能卸载！");

QString frmAddinManager::StatusTextPending() {
    return QStringLiteral("此插件将在您下次运行 [") + kProgramTitle + QStringLiteral("] 时启用");
}

QString frmAddinManager::StatusTextRemove() {
    return QStringLiteral("此插件将在您关闭 [") + kProgramTitle + QStringLiteral("] 时卸载");
}

frmAddinManager::frmAddinManager(QWidget* owner)
    : frmPackageManager(owner, QStringLiteral("frmAddinManager"), QStringLiteral("插件管理器"), 7365, 4605,
                        addinVariant()) {
    SetImage(QStringLiteral("Uninstall"), style()->standardIcon(QStyle::SP_DialogDiscardButton));
    // Created in row order, but SetControlIndex below gives the captions the indexes 0 version, 1
    // description and 2 provider.
    lblCap[0] = InfoLabel(picInfo, "lblCap", QStringLiteral("版本："), 150, 120, false);
    lblCap[2] = InfoLabel(picInfo, "lblCap", QStringLiteral("提供者："), 2565, 120, false);
    lblCap[1] = InfoLabel(picInfo, "lblCap", QStringLiteral("描述："), 150, 420, false);
    for (int i = 0; i < 3; ++i) SetControlIndex(lblCap[i], i);
    lblVersion = InfoLabel(picInfo, "lblVersion", QString(), 780, 120, true);
    lblProvider = InfoLabel(picInfo, "lblProvider", QString(), 3300, 120, true);
    lblDesc = InfoLabel(picInfo, "lblDesc", QString(), 780, 420, true);
    lblDesc->setWordWrap(true);
    lblDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A fixed box of 4185 × 510 twips replaces the size adjustSize gave, so a long description
    // wraps inside the panel instead of widening the label.
    PlaceTwips(lblDesc, 780, 420, 4185, 510);
    // tvTree_NodeClick calls adjustSize on these labels for every add-in; the minimum of 1700
    // twips keeps a short text from shrinking the label below that.
    for (QLabel* l : {lblVersion, lblProvider}) l->setMinimumWidth(TwipsToPixels(1700));
    PlaceTwips(imgShow, 840, 255, 3420, 2175);
    lblGetOther->setText(QStringLiteral("获取更多的插件"));

    AddButton(QStringLiteral("Install"), QStringLiteral("安装插件"), QStringLiteral("Install"));
    AddButton(QStringLiteral("UnInstall"), QStringLiteral("卸载插件"), QStringLiteral("UnInstall"));
    AddButton(QStringLiteral("Upgrade"), QStringLiteral("检查更新"), QStringLiteral("Upgrade"));
    AddButton(QStringLiteral("Option"), QStringLiteral("插件选项"), QStringLiteral("Apply"));
    // Tree 1890 twips wide; info panel at 1995 and 1035 twips high; toolbar from 30, 5715 twips
    // wide; the "get more" link at 5910.
    PlaceParts(1890, 1995, 1035, 30, 5715, 5910);

    // Load: the tree is still empty here, so these start disabled and
    // LoadAddinTree enables what the first add-in allows. "Upgrade" has no
    // action and stays disabled.
    for (const char* key : {"UnInstall", "Upgrade", "Option"}) EnableButton(QString::fromLatin1(key), false);
}

// Starts at the screen's top-left corner plus the twips offset. Each axis is then clamped so the
// frame fits in the free area. std::max keeps the upper bound at least the lower one, because
// std::clamp needs lo ≤ hi. Example: free area from 0 to 1023 and a frame 700 wide; a place of x =
// 900 becomes 1024 − 700 = 324. A window wider than the area stays at free.left().
QPoint frmAddinManager::DesignPlace() const {
    const QScreen* shown = parentWidget() ? parentWidget()->screen() : screen();
    const QRect free = shown ? shown->availableGeometry() : QRect();
    QPoint place = (shown ? shown->geometry().topLeft() : QPoint()) +
                   QPoint(TwipsToPixels(3585), TwipsToPixels(2670));
    if (free.isValid()) {
        // A small screen still shows the whole window.
        place.setX(std::clamp(place.x(), free.left(), std::max(free.left(), free.right() + 1 - frameGeometry().width())));
        place.setY(std::clamp(place.y(), free.top(), std::max(free.top(), free.bottom() + 1 - frameGeometry().height())));
    }
    return place;
}

// Spontaneous show events come from the window system (for example restoring a minimised window),
// so only a show the program asked for moves the window.
void frmAddinManager::showEvent(QShowEvent* event) {
    frmPackageManager::showEvent(event);
    // Opened by the main window at its own place on the screen, not at
    // wherever the window system would put a new window.
    if (!event->spontaneous()) move(DesignPlace());
}

// With no add-in collection the path is empty and the config file falls back to "addin.xml".
QString frmAddinManager::CollectionPath() const { return g_objAddins ? g_objAddins->Path : QString(); }

QString frmAddinManager::CollectionConfigFile() const {
    return g_objAddins ? g_objAddins->ConfigFile : QStringLiteral("addin.xml");
}

// Does nothing, leaving the tree and buttons as they were, when there is no collection or it is
// empty. Icons go in first so that ImageFor finds "K" + ID when the nodes are made. AddImage keeps
// the first picture of a key, so a reload does not replace an icon. AddNode gives null for a key
// already listed, and such a node is skipped.
void frmAddinManager::LoadAddinTree() {
    if (!g_objAddins || g_objAddins->Addins().IsEmpty()) return;
    tvTree->clear();
    for (cAddin* a : g_objAddins->Addins())
        if (!a->DemoIcon.isNull()) AddImage(QStringLiteral("K") + a->ID, a->DemoIcon);
    for (cAddin* a : g_objAddins->Addins()) {
        QTreeWidgetItem* node = AddNode(QStringLiteral("K") + a->ID, a->Name);
        if (node) SetNodeImage(node, ImageFor(a->ID));
    }
    if (tvTree->topLevelItemCount() > 0) {
        tvTree_NodeClick(tvTree->topLevelItem(0));
        tvTree->setCurrentItem(tvTree->topLevelItem(0));
    } else {
        for (const char* key : {"UnInstall", "Upgrade", "Option"}) EnableButton(QString::fromLatin1(key), false);
    }
}

// When the node has no add-in, the labels keep the previous add-in's text and only the buttons
// change. A pending add-in may still be marked for removal but has no option. One marked for
// removal allows neither. Otherwise Option depends on whether the add-in declares an option
// command.
void frmAddinManager::tvTree_NodeClick(QTreeWidgetItem* node) {
    cAddin* a = addinOf(node);
    if (!a) {
        EnableButton(QStringLiteral("UnInstall"), false);
        EnableButton(QStringLiteral("Option"), false);
        return;
    }
    lblVersion->setText(a->Version);
    lblVersion->adjustSize();
    lblProvider->setText(a->Provider);
    lblProvider->adjustSize();
    if (a->Status == ADDIN_PENDING) {
        lblDesc->setText(StatusTextPending());
        EnableButton(QStringLiteral("UnInstall"), true);
        EnableButton(QStringLiteral("Option"), false);
    } else if (a->Status == ADDIN_REMOVE) {
        lblDesc->setText(StatusTextRemove());
        EnableButton(QStringLiteral("UnInstall"), false);
        EnableButton(QStringLiteral("Option"), false);
    } else {
        lblDesc->setText(a->Description);
        EnableButton(QStringLiteral("UnInstall"), true);
        EnableButton(QStringLiteral("Option"), a->AddinOption != nullptr);
    }
    ShowPicture(a->DemoPic);
}

// "Upgrade" has no branch, so its button does nothing.
void frmAddinManager::tbStandard_ButtonClick(const QString& key) {
    if (key == QLatin1String("Install")) subInstall();
    else if (key == QLatin1String("UnInstall")) subUnInstall();
    else if (key == QLatin1String("Option")) subOption();
}

// The question is asked before the add-in is looked up. Any answer but OK leaves everything as it
// was.
void frmAddinManager::subUnInstall() {
    QTreeWidgetItem* node = tvTree->currentItem();
    if (!node) return;
    const QString text = node->text(0);
    if (PlatformMessageBox(MsgKind::Question,
                           QStringLiteral("如果您卸载 ") + text + QStringLiteral("，那就不能再使用它提供的功能，您确定要卸载 ") +
                               text + QStringLiteral(" 吗？"),
                           QStringLiteral("卸载 ") + text, MsgButtons::OkCancel, kMsgOk, this) != kMsgOk)
        return;
    cAddin* a = addinOf(node);
    if (!a || !g_objAddins) return;
    // Only the add-in's own folder is deleted when the program ends, never
    // what a link reaches: such an add-in is not marked, and the worker is
    // told now rather than finding it back at the next start.
    const QString folder = FormatFolderPath(a->AddinPath, false);
    const QFileInfo there(folder);
    // isSymLink also catches a link whose target is gone, which exists() reports as false. A
    // folder that is missing altogether passes the check, so the add-in is still marked.
    if ((there.exists() || there.isSymLink()) && !IsOwnEntryFolder(folder, g_objAddins->Path)) {
        AddinLog(QStringLiteral("frmAddinManager.subUnInstall"), QStringLiteral("插件文件夹不能删除：") + folder);
        PlatformMessageBox(MsgKind::Error, there.isSymLink() ? kMsgFolderIsLink : kMsgFolderNotOwn, kMsgTitleError,
                           MsgButtons::Ok, kMsgOk, this);
        return;
    }
    // The add-in keeps working until the program ends; its folder goes then.
    a->Status = ADDIN_REMOVE;
    // The "Uninstall" icon is set in the constructor. The click after it redraws the panel with
    // the removal text and turns both buttons off.
    SetNodeImage(node, QStringLiteral("Uninstall"));
    tvTree_NodeClick(node);
}

// The option runs through the collection's shortcut executor with the option's class name and
// shortcut. Without a current add-in or an option, nothing happens.
void frmAddinManager::subOption() {
    cAddin* a = addinOf(tvTree->currentItem());
    if (!a || !a->AddinOption || !g_objAddins) return;
    g_objAddins->ExcuteExtenShortcut(a->AddinOption->ClassName, a->AddinOption->ShortCut);
}

void frmAddinManager::RemoveEntry(const QString& id) {
    if (g_objAddins) g_objAddins->Addins().Remove(id);
}

// -1 means there is no collection, or Add refused the ID (already installed); subInstall stops on
// -1. 0 means the descriptor could not be initialised; subInstall skips to the next one. 1 means
// the add-in was added as ADDIN_PENDING and id, name and icon were filled for its node.
int frmAddinManager::AddEntry(const QString& descriptorPath, QString& id, QString& name, QPixmap& icon) {
    if (!g_objAddins) return -1;
    auto addin = std::make_shared<cAddin>();
    if (addin->Initialize(descriptorPath, false) != 0) return 0;
    addin->Status = ADDIN_PENDING;
    if (!g_objAddins->Addins().Add(addin, addin->ID)) return -1;
    id = addin->ID;
    name = addin->Name;
    icon = addin->DemoIcon;
    return 1;
}

// The attribute's local name is compared without case, so a prefixed name such as "x:Assembly"
// matches too. Each value is appended after the descriptor's parent folder. An unreadable
// descriptor leaves files unchanged and still answers true.
bool frmAddinManager::intGetImportAssemblies(const QString& descriptor, QStringList& files) {
    XmlElement root;
    if (!ReadXmlFile(descriptor, root)) return true;
    for (const XmlElement* runtime : root.childrenNamed("RunTime"))
        for (const XmlElement* import : runtime->childrenNamed("Import"))
            for (const auto& [attr, value] : import->attributes)
                if (XmlLocalName(attr).compare(QLatin1String("Assembly"), Qt::CaseInsensitive) == 0)
                    files << GetParentFolder(descriptor) + value;
    return true;
}
