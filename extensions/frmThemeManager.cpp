/*
 * Lists the themes of g_objThemes as tree nodes keyed "A" + ID for the theme in use and "K" + ID
 * for the rest, shows the selected theme's version, description and preview, and turns the toolbar
 * keys into install, uninstall and apply. LoadThemeTree rebuilds the images and nodes from the
 * collection, then selects the first node through tvTree_NodeClick, which sets the button states.
 * Uninstall and apply both end by calling LoadThemeTree, so the in-use mark and the buttons follow
 * the change. The shared installation reaches the theme collection through CollectionPath,
 * CollectionConfigFile, AddEntry and RemoveEntry.
 */
#include "frmThemeManager.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>

#include "AddinLayer.h"
#include "ControlArray.h"
#include "MainSettings.h"
#include "TwipsLayout.h"
#include "cAssembly.h"
#include "mUtility.h"
#include "msgbox.h"

const QString frmThemeManager::kMarkInUse = QStringLiteral("(当前应用主题)");
const QString frmThemeManager::kMsgCannotRemoveInUse = QStringLiteral("不能卸载当前应用主题！");
const QString frmThemeManager::kMsgApplyFailed = QStringLiteral("选定主题应用失败！");
const QString frmThemeManager::kMsgFolderIsLink = QStringLiteral("主题文件夹是链接，不能卸载！");
const QString frmThemeManager::kMsgFolderNotOwn = QStringLiteral("主题文件夹不在主题目录下，不能卸载！");
const QString frmThemeManager::kMsgFolderNotDeleted = QStringLiteral("主题文件夹未能删除！");

namespace {

// The variant handed to the base at construction: the file dialog filters on *.ztz, and the
// listing is tested for theme.xml.
PackageVariant themeVariant() {
    PackageVariant v;
    v.filter = QStringLiteral("主题文件 (*.ztz)|*.ztz|所有文件(*.*)|*.*");
    v.dialogTitle = QStringLiteral("选择要安装的界面主题");
    v.confirmBefore = QStringLiteral("是否确定从 ");
    v.confirmAfter = QStringLiteral(" 中安装界面主题？");
    v.listedDescriptor = QStringLiteral("theme.xml");
    v.badPackage = QStringLiteral("界面主题文件无效！");
    v.repaintAfterStrip = false;
    return v;
}

// Drops the one-letter prefix of the key, so "A" + ID and "K" + ID both look up ID; an empty key
// or no collection gives nullptr.
cTheme* themeOf(const QTreeWidgetItem* node) {
    const QString key = frmPackageManager::NodeKey(node);
    return g_objThemes && !key.isEmpty() ? g_objThemes->Themes().Item(key.mid(1)) : nullptr;
}

}  // namespace

frmThemeManager::frmThemeManager(QWidget* owner)
    : frmPackageManager(owner, QStringLiteral("frmThemeManager"), QStringLiteral("主题管理器"), 7380, 4605,
                        themeVariant()) {
    // Both caption labels carry the object name "lblCap" and take indexes 0 and 1 through
    // SetControlIndex.
    lblCap[0] = InfoLabel(picInfo, "lblCap", QStringLiteral("版本："), 150, 120, false);
    lblCap[1] = InfoLabel(picInfo, "lblCap", QStringLiteral("描述："), 1695, 120, false);
    for (int i = 0; i < 2; ++i) SetControlIndex(lblCap[i], i);
    // The value labels start empty; tvTree_NodeClick fills them for each node and resizes them to
    // their text.
    lblVersion = InfoLabel(picInfo, "lblVersion", QString(), 780, 105, true);
    lblDesc = InfoLabel(picInfo, "lblDesc", QString(), 2295, 105, true);
    imgShow->setScaledContents(true);
    PlaceTwips(imgShow, 615, 285, 3960, 2790);
    imgDefault = new QLabel(this);
    imgDefault->setObjectName(QStringLiteral("imgDefault"));
    imgDefault->hide();
    lblGetOther->setText(QStringLiteral("获取更多的主题"));

    AddButton(QStringLiteral("Install"), QStringLiteral("安装主题"), QStringLiteral("Install"));
    AddButton(QStringLiteral("UnInstall"), QStringLiteral("卸载主题"), QStringLiteral("UnInstall"));
    AddButton(QStringLiteral("Upgrade"), QStringLiteral("检查更新"), QStringLiteral("Upgrade"));
    AddButton(QStringLiteral("Apply"), QStringLiteral("应用主题"), QStringLiteral("Apply"));
    // In twips: the tree is 1905 wide, the information panel starts at 2010 and is 450 high, and
    // the toolbar is 5865 wide from 45.
    PlaceParts(1905, 2010, 450, 45, 5865, 5970);
    // No theme has an upgrade service: checking stays off.
    EnableButton(QStringLiteral("Upgrade"), false);
}

// Runs on every showing, not only the first, so the window follows an owner that has moved; with
// no parent widget the position is left as it is.
void frmThemeManager::showEvent(QShowEvent* event) {
    frmPackageManager::showEvent(event);
    // Centred on its owner when it opens.
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
}

QString frmThemeManager::CollectionPath() const { return g_objThemes ? g_objThemes->Path : QString(); }

// With no collection the descriptor name falls back to theme.xml, the same name the variant tests
// the listing for.
QString frmThemeManager::CollectionConfigFile() const {
    return g_objThemes ? g_objThemes->ConfigFile : QStringLiteral("theme.xml");
}

// Images are added before nodes so that ImageFor finds "K" + ID for every theme with a demo icon;
// themes without one get "Default", which ClearImages keeps.
void frmThemeManager::LoadThemeTree() {
    tvTree->clear();
    ClearImages();
    if (g_objThemes) {
        for (cTheme* t : g_objThemes->Themes())
            if (!t->DemoIcon.isNull()) AddImage(QStringLiteral("K") + t->ID, t->DemoIcon);
        for (cTheme* t : g_objThemes->Themes()) {
            // Only the theme whose ID equals g_strStyleID is keyed "A"; tvTree_NodeClick and
            // subUnInstall read that prefix to recognise the theme in use.
            const bool inUse = t->ID == g_strStyleID;
            QTreeWidgetItem* node = AddNode((inUse ? QStringLiteral("A") : QStringLiteral("K")) + t->ID,
                                            inUse ? t->Name + kMarkInUse : t->Name);
            // AddNode returns nullptr when the key is already taken, and such a theme gets no
            // node.
            if (node) SetNodeImage(node, ImageFor(t->ID));
        }
    }
    // With an empty tree only Install is left for the worker to use.
    if (tvTree->topLevelItemCount() == 0) {
        for (const char* key : {"UnInstall", "Upgrade", "Apply"}) EnableButton(QString::fromLatin1(key), false);
        return;
    }
    // The first node is both shown and made current, so subUnInstall and subApply, which act on
    // currentItem, have a target right after every reload.
    tvTree_NodeClick(tvTree->topLevelItem(0));
    tvTree->setCurrentItem(tvTree->topLevelItem(0));
}

void frmThemeManager::tvTree_NodeClick(QTreeWidgetItem* node) {
    cTheme* t = themeOf(node);
    if (!t) {
        for (const char* key : {"UnInstall", "Upgrade", "Apply"}) EnableButton(QString::fromLatin1(key), false);
        return;
    }
    lblVersion->setText(t->Version);
    lblVersion->adjustSize();
    lblDesc->setText(t->Description);
    lblDesc->adjustSize();
    ShowPicture(t->DemoPic);
    const bool inUse = NodeKey(node).startsWith(QLatin1Char('A'));
    // UnInstall needs at least two nodes and a node not in use, so the last listed theme cannot be
    // uninstalled from the toolbar. Upgrade is never turned back on here.
    EnableButton(QStringLiteral("UnInstall"), tvTree->topLevelItemCount() >= 2 && !inUse);
    EnableButton(QStringLiteral("Apply"), !inUse);
}

// "Upgrade" and any other key fall through without any action.
void frmThemeManager::tbStandard_ButtonClick(const QString& key) {
    if (key == QLatin1String("Install")) subInstall();
    else if (key == QLatin1String("UnInstall")) subUnInstall();
    else if (key == QLatin1String("Apply")) subApply();
}

void frmThemeManager::subUnInstall() {
    QTreeWidgetItem* node = tvTree->currentItem();
    if (!node) return;
    // The toolbar button may still be enabled, so the in-use check is repeated here, and the
    // button is then turned off.
    if (NodeKey(node).startsWith(QLatin1Char('A'))) {
        PlatformMessageBox(MsgKind::Error, kMsgCannotRemoveInUse, QStringLiteral("提示"), MsgButtons::Ok, kMsgOk, this);
        EnableButton(QStringLiteral("UnInstall"), false);
        return;
    }
    const QString text = node->text(0);
    if (PlatformMessageBox(MsgKind::Question, QStringLiteral("您确定要卸载界面主题 ") + text + QStringLiteral(" 吗？"),
                           QStringLiteral("卸载 ") + text, MsgButtons::OkCancel, kMsgOk, this) != kMsgOk)
        return;
    cTheme* t = themeOf(node);
    if (!t || !g_objThemes) return;
    const QString folder = FormatFolderPath(t->ThemePath, false);
    const QFileInfo there(folder);
    // Only the theme's own folder goes, never the themes folder itself nor
    // what a link reaches. A theme that cannot go stays listed and the
    // worker is told: dropped from the list only, it would be back at the
    // next start.
    if ((there.exists() || there.isSymLink()) && !IsOwnEntryFolder(folder, g_objThemes->Path)) {
        AddinLog(QStringLiteral("frmThemeManager.subUnInstall"), QStringLiteral("主题文件夹不能删除：") + folder);
        PlatformMessageBox(MsgKind::Error, there.isSymLink() ? kMsgFolderIsLink : kMsgFolderNotOwn,
                           QStringLiteral("提示"), MsgButtons::Ok, kMsgOk, this);
        return;
    }
    // The theme leaves the collection and the tree is rebuilt even when its folder cannot be
    // deleted, so it stays off the list for this run; the worker is told only after the reload.
    g_objThemes->Themes().Remove(t->ID);
    // A folder that no longer exists counts as gone; only an existing folder is passed to
    // DeleteFolder.
    const bool gone = !there.exists() || DeleteFolder(folder, true);
    LoadThemeTree();
    if (!gone) {
        AddinLog(QStringLiteral("frmThemeManager.subUnInstall"), QStringLiteral("主题文件夹未删除：") + folder);
        PlatformMessageBox(MsgKind::Error, kMsgFolderNotDeleted, QStringLiteral("提示"), MsgButtons::Ok, kMsgOk, this);
    }
}

void frmThemeManager::subApply() {
    QTreeWidgetItem* node = tvTree->currentItem();
    if (!node || !g_objThemes) return;
    // The style ID is the node key without its prefix. When the collection has no shared theme for
    // it, the worker sees the error, and the theme Shared(1) returns becomes the style instead.
    g_strStyleID = NodeKey(node).mid(1);
    g_objTheme = g_objThemes->Themes().Shared(g_strStyleID);
    if (!g_objTheme) {
        PlatformMessageBox(MsgKind::Error, kMsgApplyFailed, QStringLiteral("提示"), MsgButtons::Ok, kMsgOk, this);
        g_objTheme = g_objThemes->Themes().Shared(1);
        if (!g_objTheme) return;
        g_strStyleID = g_objTheme->ID;
    }
    // The theme is loaded and then applied; the reload afterwards moves the "A" mark to it,
    // because node keys are built from g_strStyleID.
    g_objTheme->LoadTheme();
    g_objTheme->ApplyTheme();
    LoadThemeTree();
}

// The shared installation calls this after it deletes a folder it created, to withdraw an entry it
// had already added.
void frmThemeManager::RemoveEntry(const QString& id) {
    if (g_objThemes) g_objThemes->Themes().Remove(id);
}

// With no collection this returns -1, like a refused ID. It returns 0 when Initialize cannot read
// the descriptor, and -1 when Add refuses the ID. id, name and icon are written only when the
// theme has been added.
int frmThemeManager::AddEntry(const QString& descriptorPath, QString& id, QString& name, QPixmap& icon) {
    if (!g_objThemes) return -1;
    auto theme = std::make_shared<cTheme>();
    if (!theme->Initialize(descriptorPath)) return 0;
    if (!g_objThemes->Themes().Add(theme, theme->ID)) return -1;
    id = theme->ID;
    name = theme->Name;
    icon = theme->DemoIcon;
    return 1;
}
