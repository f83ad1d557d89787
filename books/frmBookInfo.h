#pragma once
// frmBookInfo: the book window. A worker finds titles by the quick search
// in the toolbar or the search dialog (frmMarcNoSeek), picks one from the
// hit list, sees its header and looks through seventeen tabs of holdings and
// circulation data, which print through the list preview.
//
// The window object lives as long as the program: closing only hides it, so
// its members (the current record above all) outlive the closing and the
// next opening shows the last current record as the only hit.
//
// Tab loaders: each tab key has at most one loader, registered by the
// modules that build the tabs (RegisterBookTabLoader); a key without one
// loads nothing. The tab switch resets the grids to the tab's captions,
// calls the loader only while a record is current, then writes the row
// count into the corner cell and left-aligns the data cells.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>

class EditGridHook;
class PlatformGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTabBar;
class QToolBar;
class QToolButton;
class frmMarcNoSeek;

class frmBookInfo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString m_strMarcNo MEMBER m_strMarcNo)
    Q_PROPERTY(bool yesSel MEMBER yesSel)
public:
    using TabLoader = std::function<void(frmBookInfo*)>;
    // Registers the loader of a tab key (replacing an earlier one); an empty
    // function removes it.
    static void RegisterBookTabLoader(const QString& key, TabLoader loader);
    // The loader that appends the backup loan history to the LendHistory
    // grid (called at most once per record and tab load).
    static void RegisterBookBackupLoader(TabLoader loader);
    // Forgets every registered loader (tests).
    static void ResetBookTabLoaders();

    explicit frmBookInfo(QWidget* parent = nullptr);
    ~frmBookInfo() override;

    // marc_rec_no of the current record; "" when none. Every loader reads it.
    QString m_strMarcNo;
    // The search dialog's answer: its last search found records.
    bool yesSel = false;

    // The controls, named as the window's design names them.
    QToolBar* tbStandard;
    QComboBox* cboQuickSearch;
    PlatformGrid* txtQuickSearch;
    QCheckBox* chkOnly;
    QFrame* picInfo;
    PlatformGrid* vsBook;
    QFrame* picList;
    PlatformGrid* vsBookInfo;
    QFrame* picOtherInfo;
    QTabBar* tbsBookInfo;
    QWidget* tabClient;  // the tab strip's client area
    PlatformGrid* vsInfo;
    PlatformGrid* vsItemInfo;
    QRadioButton* optInfo[2];
    PlatformGrid* txtMarc;
    QGroupBox* fraDate;
    QComboBox* cboLend;
    QDateEdit* dtpFrom;
    QDateEdit* dtpTo;
    QToolButton* cmdRefresh;
    QToolButton* cmdBak;
    QMenu* mnuPopup;
    QVector<QAction*> mnuItem;

    // Whether the copy-filter box is shown (paths 92 and 93). The toolbar
    // shows it through its action; the box itself may sit in the toolbar's
    // overflow.
    bool ChkOnlyShown() const;
    // The key of the selected tab.
    QString SelectedTabKey() const;
    // The copy filter a loader applies: in force while chkOnly is shown and
    // ticked; code is the quick-search path's code, text the box's text
    // trimmed and upper-cased. False when not in force.
    bool CopyFilter(QString* code, QString* text) const;
    // The condition a filtering loader appends for its copy table (" AND
    // table.prop_no LIKE ..." for path 92, bar_code for 93); "" otherwise.
    QString CopyFilterSql(const QString& table) const;
    // The search dialog while loaded, nullptr otherwise.
    frmMarcNoSeek* SeekDialog() const;
    // The box's value, as the search dialog and the loaders read it.
    QString QuickSearchText() const;
    void SetQuickSearchText(const QString& text);
    EditGridHook* QuickSearchHook() const { return m_quickHook; }

    // The quick search for the chosen path and the box's text: the number of
    // hits (g_varBookHitList and the brief records refilled), 0 when no path
    // is chosen, the value is empty or the query failed (reported).
    int intQuickSearch();
    // The column menu of a grid (the column-menu routines below).
    void subFillColumnMenu(PlatformGrid* grid);
    void subClearColumnMenu();
    int intFindColByCaption(PlatformGrid* grid, const QString& caption);
    // Resets the grids to the caption row of a tab key.
    void subSetTabHeaders(const QString& key);
    // Selects a tab by its index (1 BaseInfo ... 17 Transport) and runs the
    // tab switch.
    void SelectTab(int index);
    // Fills the print table from the current tab and opens the preview.
    void subPrintTab();
    // The grid the Print button prints for the selected tab (nullptr: none).
    PlatformGrid* PrintGrid() const;

public slots:
    void pInitialize();
    void cmdBookSeek_Click();
    void frmBookInfoSet();
    // Search on Enter in the quick-search box (also the toolbar's Search
    // button while the box holds text).
    void subSearchOnEnter();
    void tbStandard_ButtonClick(const QString& key);
    void cboQuickSearch_Click();
    void chkOnly_Click();
    void subPickHit();
    void subTabSwitch();
    void optInfo_Click(int index);
    void cmdRefresh_Click();
    void cmdBak_Click();
    void mnuItem_Click(int index);
    // Toggles the print mark of a data row of vsInfo or vsItemInfo.
    void subToggleMark(PlatformGrid* grid, int row);
    // Opens the column menu of a grid at the mouse position and waits.
    void subShowColumnMenu(PlatformGrid* grid);
    // Lays the window out for its size.
    void subLayout();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void subInitBookHead();
    void initBookListGrid();
    void initTabs();
    void subAddBookRow(const QStringList* cells = nullptr);
    // The cells of a hit row for brief record b (code names looked up
    // through names, a memo kept for one listing, when given).
    QStringList subBookRowCells(int brief, QHash<QString, QString>* names = nullptr) const;
    void subShowBookHead();
    void subSizeBookHead();
    void subLayoutTab(const QString& key, bool showHide);
    void subResetGrid(PlatformGrid* grid, const QStringList& captions);
    void subFinishTabLoad();
    void subBackupHistory();
    void subShowSeekDialog();

    QString m_strLastSearch;
    QString m_strSeekText;
    PlatformGrid* m_objMenuGrid = nullptr;
    QString m_strBakMarcNo;
    bool m_blnClosing = false;
    QPointer<frmMarcNoSeek> m_frmSeek;
    EditGridHook* m_quickHook = nullptr;
    bool m_blnInitialized = false;
    QAction* m_chkOnlyAction = nullptr;

    friend class frmMarcNoSeek;
};
