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
    void NodeClick(QTreeWidgetItem* node) override { tvTree_NodeClick(node); }
    void ButtonClick(const QString& key) override { tbStandard_ButtonClick(key); }
    void showEvent(QShowEvent* event) override;
};
