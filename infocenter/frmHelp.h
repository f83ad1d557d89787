#pragma once
// frmHelp: the help browser of one module of the product family. The
// contents tree on the left is read from the help books under the program
// folder's "help" folder (help/zvhelp.quorin.<module code>/<book>/help_toc.xml);
// the pane on the right shows the chosen page. A caller sets m_strModuleID
// and shows the window; it fills itself when it is first shown.
//
// The pane shows local pages only and runs no scripts; web addresses (the
// help site's start page, links in pages) open in the system's browser.
#include <QHash>
#include <QIcon>
#include <QString>
#include <QTextBrowser>
#include <QWidget>

class QAction;
class QDomElement;
class QLabel;
class QPrinter;
class QSizeGrip;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The page pane: a text browser whose history starts at the start page and
// whose links go through the help browser (local pages stay in the pane).
class HelpPagePane : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    // The address under which the pane keeps the start page in its history.
    static const QUrl kStartPage;
    QString m_strStartHtml;
    QVariant loadResource(int type, const QUrl& name) override;
};

class frmHelp : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString m_strModuleID MEMBER m_strModuleID)
public:
    explicit frmHelp(QWidget* owner = nullptr);

    // The module whose help is shown; read once, when the window loads.
    QString m_strModuleID;

    // The caption for a module code: "Zelvan帮助【module name】" for the
    // family's modules (codes without regard to case), "Zelvan帮助" otherwise.
    static QString HelpCaption(const QString& code);
    void SetHelpCaption(const QString& code);
    // A folder name serves a module when it splits at "." into exactly three
    // parts: "zvhelp", "quorin" and the code, letter case ignored.
    static bool IsModuleHelpFolder(const QString& folderName, const QString& code);
    // The module's help folder: the first in name order under the program
    // folder's "help" that serves the code; "" when there is none.
    static QString ModuleHelpFolder(const QString& code);

    // Fills the contents from the module's books. False (after the message
    // "没有找到相关帮助文档！") when no book could be read.
    bool LoadHelpTree(const QString& code);
    // Reads one book's contents file into the tree. A broken contents file
    // keeps the nodes read before the fault and answers False.
    bool LoadHelpToc(const QString& file, const QString& bookFolder);

    // Lays the window out for a contents pane of that width (twips).
    void ArrangeHelpPanes(int width);

    // Shows a local page (a full path); an empty path leaves the page as is.
    void Navigate(const QString& path);
    // Prints the page shown.
    void PrintPage(QPrinter& printer);

    // The node of a tree key (nullptr when none).
    QTreeWidgetItem* NodeByKey(const QString& key) const { return m_nodes.value(key); }
    // The image key a node shows ("List", "ListOpen", "Index").
    static QString NodeImage(const QTreeWidgetItem* node);
    // The page path a node holds ("" for books and folders).
    static QString NodeTag(const QTreeWidgetItem* node);
    // The toolbar button of a key.
    QAction* Button(const QString& key) const { return m_buttons.value(key); }
    bool Dragging() const { return m_blnDragging; }

    static const QString kMsgNoHelp;

    QTabWidget* tbsHelp = nullptr;
    QWidget* picBack = nullptr;
    QWidget* picHead = nullptr;
    QLabel* lblHead = nullptr;
    QToolButton* imgClose = nullptr;
    QTreeWidget* tvHelp = nullptr;
    QWidget* imgSplitter = nullptr;
    QWidget* picSplitter = nullptr;
    QToolBar* tbStandard = nullptr;
    QWidget* picBrowse = nullptr;
    HelpPagePane* wbHelp = nullptr;
    QSizeGrip* imgCorner = nullptr;

public slots:
    void Form_Load();
    void tbStandard_ButtonClick(const QString& key);
    void imgClose_Click();
    void tvHelp_NodeClick(QTreeWidgetItem* node);
    void tvHelp_Expand(QTreeWidgetItem* node);
    void tvHelp_Collapse(QTreeWidgetItem* node);
    // The splitter drag; x is the mouse's offset in the handle (twips).
    void imgSplitter_MouseDown(int x);
    void imgSplitter_MouseMove(int x);
    void imgSplitter_MouseUp();
    // A link clicked in a page: local pages stay in the pane, web addresses
    // go to the system's browser.
    void wbHelp_LinkClicked(const QUrl& link);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString AddHelpEntry(const QDomElement& entry, const QString& parentKey, const QString& bookFolder, bool* ok);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& key, const QString& text, const QString& image);
    void ShowContents(bool show);
    QString StartPageHtml() const;

    QHash<QString, QTreeWidgetItem*> m_nodes;
    QHash<QString, QAction*> m_buttons;
    QHash<QString, QIcon> ilsMain;
    bool m_blnLoaded = false;
    bool m_blnDragging = false;
};
