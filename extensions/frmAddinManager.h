#pragma once
// frmAddinManager "插件管理器": the add-ins of g_objAddins with version,
// provider, description and picture; installs add-in packages (*.zpz,
// active from the next start), marks an add-in for removal when the program
// ends, and runs an add-in's option command. The main window calls
// LoadAddinTree before every showing.
#include "frmPackageManager.h"

class frmAddinManager : public frmPackageManager {
    Q_OBJECT
public:
    explicit frmAddinManager(QWidget* owner = nullptr);

    // "此插件将在您下次运行 [Solvane] 时启用" / "此插件将在您关闭 [Solvane] 时卸载"
    static QString StatusTextPending();
    static QString StatusTextRemove();
    // An add-in whose folder is a link, or not a folder of its own in the
    // add-ins folder, is not marked for removal.
    static const QString kMsgFolderIsLink;  // "插件文件夹是链接，不能卸载！"
    static const QString kMsgFolderNotOwn;  // "插件文件夹不在插件目录下，不能卸载！"

    QLabel* lblCap[3] = {};
    QLabel* lblVersion = nullptr;
    QLabel* lblProvider = nullptr;
    QLabel* lblDesc = nullptr;

    // Marks the chosen add-in for removal after the question.
    void subUnInstall();
    // Runs the chosen add-in's option command.
    void subOption();
    // Node click: panel and buttons for the add-in of node.
    void tvTree_NodeClick(QTreeWidgetItem* node);
    // The "Assembly" files the descriptor's RunTime/Import elements name,
    // appended to files (folder of the descriptor + value). True, also when
    // the file cannot be read.
    static bool intGetImportAssemblies(const QString& descriptor, QStringList& files);

public slots:
    void LoadAddinTree();
    void tbStandard_ButtonClick(const QString& key);

    // Where the window opens: its designed place on the screen (3585, 2670
    // twips from the screen's corner), kept within the screen's free area.
    QPoint DesignPlace() const;

protected:
    void showEvent(QShowEvent* event) override;
    QString CollectionPath() const override;
    QString CollectionConfigFile() const override;
    int AddEntry(const QString& descriptorPath, QString& id, QString& name, QPixmap& icon) override;
    void RemoveEntry(const QString& id) override;
    void NodeClick(QTreeWidgetItem* node) override { tvTree_NodeClick(node); }
    void ButtonClick(const QString& key) override { tbStandard_ButtonClick(key); }
};
