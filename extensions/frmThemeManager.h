#pragma once
// frmThemeManager "主题管理器": the interface themes of g_objThemes with
// version, description and preview; the theme in use marked
// "(当前应用主题)"; applies a theme at once, uninstalls one (its own folder
// deleted at once), installs theme packages (*.ztz). The main window calls
// LoadThemeTree before every showing.
#include "frmPackageManager.h"

class frmThemeManager : public frmPackageManager {
    Q_OBJECT
public:
    explicit frmThemeManager(QWidget* owner = nullptr);

    static const QString kMarkInUse;      // "(当前应用主题)"
    static const QString kMsgCannotRemoveInUse;  // "不能卸载当前应用主题！"
    static const QString kMsgApplyFailed;  // "选定主题应用失败！"
    // A theme whose folder is a link, or not a folder of its own in the
    // themes folder, is not uninstalled; one whose folder could not be
    // deleted is off the list for this run only.
    static const QString kMsgFolderIsLink;      // "主题文件夹是链接，不能卸载！"
    static const QString kMsgFolderNotOwn;      // "主题文件夹不在主题目录下，不能卸载！"
    static const QString kMsgFolderNotDeleted;  // "主题文件夹未能删除！"

    QLabel* lblCap[2] = {};
    QLabel* lblVersion = nullptr;
    QLabel* lblDesc = nullptr;
    QLabel* imgDefault = nullptr;

    void subUnInstall();
    void subApply();
    void tvTree_NodeClick(QTreeWidgetItem* node);

public slots:
    void LoadThemeTree();
    void tbStandard_ButtonClick(const QString& key);

protected:
    QString CollectionPath() const override;
    QString CollectionConfigFile() const override;
    int AddEntry(const QString& descriptorPath, QString& id, QString& name, QPixmap& icon) override;
    void RemoveEntry(const QString& id) override;
    void NodeClick(QTreeWidgetItem* node) override { tvTree_NodeClick(node); }
    void ButtonClick(const QString& key) override { tbStandard_ButtonClick(key); }
    void showEvent(QShowEvent* event) override;
};
