#pragma once
// frmLastUpdating (最新更新): the update notes of the client's releases. The
// notes are XML files shipped in the program folder's Update/Solvane; each
// file carries the module's tag and an issue time in its properties, and one
// "item" element per change. The window reads the folder once when it loads
// and shows the notes grouped by issue time (the start), grouped by category
// or as a plain list; groups fold like an outline, the text zooms, and a
// note's file opens in the system's viewer. The about box sets m_LoadPath and
// m_Signature and shows it modally.
#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QVector>

class PlatformGrid;
class QAction;
class QMenu;

// One note entry of a file.
struct UpdatingItem {
    QString IssueTime;
    QString FilePath;
    QString Catalog;
    QString Date;
    QString Subject;
    QString Descript;
    QString Level;
};

class QDomElement;

class frmLastUpdating : public QDialog {
    Q_OBJECT
public:
    explicit frmLastUpdating(QWidget* owner = nullptr);
    ~frmLastUpdating() override;

    // Set by the opener before the window is shown.
    QString m_LoadPath;
    QString m_Signature;

    // Appends the items of every accepted file of the folder (files in name
    // order, items in document order); strPath comes back without a
    // trailing "/". False when the folder could not be gone through.
    bool LoadUpdatings(QString& strPath, const QString& strSignature);
    // The items read, in load order.
    QVector<UpdatingItem> m_udtUpdatings;

    // The menu's checkable items turn their mark over when triggered; the
    // commands read the mark afterwards (trigger() as a click does).
    // The window's load: reads m_LoadPath and shows the notes grouped by
    // issue time. Runs once, at the first show, unless called before.
    void Form_Load();

    // Display modes.
    enum { MODE_ISSUE = 0, MODE_CATALOG = 1, MODE_LIST = 2 };
    int DisplayMode() const { return m_intDisplayMode; }

    // Rows of the grid.
    bool IsGroupRow(int row) const;
    bool IsGroupExpanded(int row) const;
    void ExpandGroup(int row, bool unfold);

    // The grid's font size (points).
    double FontSize() const;

    PlatformGrid* vsUpdating = nullptr;
    QMenu* mnuPop = nullptr;
    QAction* mnuDisplayByGroup = nullptr;
    QAction* mnuDisplayByIssueID = nullptr;
    QAction* mnuDisplayByCatalog = nullptr;
    QAction* mnuFontZoomIn = nullptr;
    QAction* mnuFontZoomOut = nullptr;
    QAction* mnnViewInExplorer = nullptr;
    // The pictures of the first column ("Minus", "Plus", "Popup").
    QPixmap picMinus, picPlus, picPopup;

public slots:
    void mnuDisplayByGroup_Click();
    void mnuDisplayByIssueID_Click();
    void mnuDisplayByCatalog_Click();
    void mnuFontZoomIn_Click();
    void mnuFontZoomOut_Click();
    // Opens the note file of the current item row through the system's file
    // opener; on a group row, or with no item row, nothing.
    void mnnViewInExplorer_Click();
    // A click on a column header (whole-grid column number).
    void vsUpdating_HeaderClick(int col);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool LoadUpdatingFile(const QString& path);
    bool CheckUpdatingProperties(const QDomElement& properties, const QString& tag, QString& issueTime);
    void ReadUpdatingItem(const QDomElement& item, const QString& issueTime, const QString& path);

    void subInitGrid(bool list);
    void subDisplayGrouped(bool byCatalog);
    void subDisplayList();
    int AddGroupRow(const QString& text, int position, bool unfolded);
    int AddGroupItemRow(const QString& text, int groupRow, int offset);
    int AddListRow(const QString& text, int position);
    void subLayout();
    void subZoom(double step);
    // True when a key of the window's own was handled.
    bool blnWindowKey(int key, const QString& text);

    int m_intDisplayMode = MODE_ISSUE;
    bool m_blnLoaded = false;
    int m_intSortCol = -1;
    bool m_blnSortAscending = true;
};
