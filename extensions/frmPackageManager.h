#pragma once
// What the add-in manager and the theme manager share: the tree of entries
// with its image list, the information panel and picture, the keyed toolbar,
// the link to the maker's page, the progress strip, and the installation of
// a package (subInstall), which both run the same way with the differences
// each window gives (PackageVariant).
//
// Installation: the worker picks a package and confirms; the package is
// listed, tested for its descriptor and checked before anything is written:
// an entry that would land outside the collection's folder, a link, an
// encrypted entry, a descriptor at the archive's root (its folder would be
// the collection's folder itself), or a package folder that exists already
// (an update in place would mix files into an installed entry) refuses the
// package with the variant's message; so do two entries of one name, a
// package of more entries than cUnzip takes (10,000) and one that unpacks
// to more than its bound (256 MiB, each entry counting at least 4 KiB),
// counted in the bytes actually inflated, so a header that understates its
// entry counts for nothing. Every refusal logs its reason (the entry, the
// bound, the count, or why no descriptor was found). Then
// it is unpacked into the collection's folder and every descriptor becomes
// an entry and a node. Only folders this installation created are ever
// deleted: after a failed extraction, an unreadable descriptor, or an ID
// already installed; the entries this package added within a deleted folder
// go with it, nodes and all. No signature is checked (the package format
// has none): installing is the worker's confirmed act, and an add-in runs
// only from the next start.
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class ProgressStrip;
class QAction;
class QLabel;
class QSizeGrip;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class cUnzip;

// The maker's page the "more" links open.
inline const QString kMakerSite = QStringLiteral("https://zelvan.example/quorin/");

struct PackageVariant {
    QString filter;        // "描述 (*.x)|*.x|..." pairs
    QString dialogTitle;
    QString confirmBefore; // confirmation: confirmBefore + file + confirmAfter
    QString confirmAfter;
    QString listedDescriptor;  // the name the listing is tested for
    QString badPackage;        // "插件文件无效！" / "界面主题文件无效！"
    bool repaintAfterStrip = false;
};

class frmPackageManager : public QWidget {
    Q_OBJECT
public:
    frmPackageManager(QWidget* owner, const QString& name, const QString& caption, int widthTwips,
                      int heightTwips, const PackageVariant& variant);
    ~frmPackageManager() override;

    static const QString kMsgTitleError;    // "错误提示"
    static const QString kMsgTitleConfirm;  // "确定"

    QAction* Button(const QString& key) const { return m_buttons.value(key); }
    void EnableButton(const QString& key, bool on);
    // The node under key, nullptr when none.
    QTreeWidgetItem* Node(const QString& key) const;
    static QString NodeKey(const QTreeWidgetItem* node);
    // The image key a node shows.
    static QString NodeImage(const QTreeWidgetItem* node);
    void SetNodeImage(QTreeWidgetItem* node, const QString& imageKey);
    // Appends a node; nullptr (nothing added) when the key is taken.
    QTreeWidgetItem* AddNode(const QString& key, const QString& text);
    // The image a node of that key gets: "K" + ID when the image list holds
    // it, else "Default".
    QString ImageFor(const QString& id) const;
    bool HasImage(const QString& key) const { return ilsTree.contains(key); }
    // Adds an image; false when the key is taken (the old one stays).
    bool AddImage(const QString& key, const QPixmap& picture);
    // Sets an image under key, replacing one there.
    void SetImage(const QString& key, const QIcon& icon);
    // Empties the image list but for "Default" and "Uninstall".
    void ClearImages();
    void ShowPicture(const QPixmap& picture);

    // Runs the installation (the toolbar's "Install").
    void subInstall();
    void subShowProcess();
    void subHideProcess();
    // The maker's page through the system's browser.
    void lblGetOther_Click();

    QTreeWidget* tvTree = nullptr;
    QWidget* picInfo = nullptr;
    QWidget* picShow = nullptr;
    QLabel* imgShow = nullptr;
    QToolBar* tbStandard = nullptr;
    QLabel* lblGetOther = nullptr;
    QSizeGrip* imgCorner = nullptr;
    ProgressStrip* strip = nullptr;
    cUnzip* m_Unzip = nullptr;

protected:
    // The collection's folder and descriptor name.
    virtual QString CollectionPath() const = 0;
    virtual QString CollectionConfigFile() const = 0;
    // Reads one unpacked descriptor and adds its entry to the collection:
    // 1 added (id, name and icon set), 0 the descriptor cannot be read, -1
    // the collection refused the ID.
    virtual int AddEntry(const QString& descriptorPath, QString& id, QString& name, QPixmap& icon) = 0;
    // Takes an entry this installation added out of the collection again
    // (its folder was deleted after it was added).
    virtual void RemoveEntry(const QString& id) = 0;
    virtual void NodeClick(QTreeWidgetItem* node) = 0;
    virtual void ButtonClick(const QString& key) = 0;
    // A label of the information panel at left, top (twips), 宋体 9, sized
    // to its text.
    static QLabel* InfoLabel(QWidget* parent, const char* name, const QString& text, int left, int top, bool bold);
    // Adds a toolbar button (key, caption, image of ilsToolbar).
    void AddButton(const QString& key, const QString& caption, const QString& image);
    // Places the parts by the design (twips of the window's inner area).
    void PlaceParts(int treeWidth, int infoLeft, int infoHeight, int toolbarLeft, int toolbarWidth, int linkLeft);
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The package check before writing; "" when it may be unpacked, else
    // why not (logged). created gets the top-level names it would create.
    QString checkPackage(const QString& target, QStringList& created);
    void removeCreated(const QString& target, const QStringList& created);
    void badPackage(const QString& why);
    // Why the listing shows no descriptor, for the log.
    QString missingDescriptor() const;

    PackageVariant m_variant;
    QHash<QString, QIcon> ilsTree;
    QHash<QString, QIcon> ilsToolbar;
    QHash<QString, QAction*> m_buttons;
};
