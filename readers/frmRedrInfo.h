#pragma once
// frmRedrInfo (读者信息查询): what the database holds about one reader. A
// query bar, a header with the reader's identity, the list of readers the
// last lookup found, and twenty tabs over one page grid. The window only
// reads the database.
//
// The main window opens it for the reader served at the desk (it sets
// g_strRedrCertId and g_strRedrBarcode, then calls pInitialize). The reader
// lookups hand their hits over by name: they set lRedrSearch (0 one reader,
// 1 a list), empty vsRedrInfo to its caption row and call frmRedrInfoSet.
//
// Tab loaders plug in by tab key (RegisterRedrInfoLoader); a tab without a
// loader shows its captions alone. The backup lending history (Insert key
// and cmdBak) is the loader registered under kRedrLoaderLendHistBak.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "SelectResult.h"

class InetTransfer;
class PlatformGrid;
class QAction;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class zvCommand;
class zvCommandBar;
class frmRedrInfo;

using RedrInfoLoader = std::function<void(frmRedrInfo&)>;
// Registers the loader of a tab key (replacing any earlier one); an empty
// loader removes it.
void RegisterRedrInfoLoader(const QString& key, RedrInfoLoader loader);
// Forgets every registered loader (tests).
void ResetRedrInfoLoaders();
// The key under which the backup lending-history loader is registered.
extern const QString kRedrLoaderLendHistBak;

// The tab table: keys and captions in tab order (twenty tabs).
struct RedrTab {
    const char* key;
    const char* caption;
};
const QVector<RedrTab>& RedrTabs();
// The column captions of a tab key (columns 1..n); empty for a key not in the
// table.
QStringList RedrInfoCaptions(const QString& key);

class frmRedrInfo : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(int lRedrSearch MEMBER lRedrSearch)
public:
    explicit frmRedrInfo(QWidget* parent = nullptr);
    ~frmRedrInfo() override;

    // How the next reader reaches the window: 0 one reader, 1 a list of
    // readers, 2 a reader picked in the reader list.
    int lRedrSearch = 0;
    // The page result most tab loaders fill with their query.
    SelectResult m_varInfo;
    // While a list is handed over, pending events run at most this often
    // (milliseconds; 0: before every reader), so the window stays responsive
    // without paying for an event round per reader of a long list.
    int m_msEventInterval = 20;

    // ---- controls (named as designed)
    zvCommandBar* tbStandard = nullptr;
    QComboBox* cboQuery = nullptr;
    QLineEdit* txtQuery = nullptr;
    QFrame* picInfo = nullptr;
    QLabel* imgRedr = nullptr;
    PlatformGrid* vsRedr = nullptr;
    QFrame* picList = nullptr;
    PlatformGrid* vsRedrInfo = nullptr;
    QFrame* picOtherInfo = nullptr;
    QTabBar* tbsRedrInfo = nullptr;
    PlatformGrid* vsInfo = nullptr;
    QFrame* fraDate = nullptr;
    QComboBox* cboLend = nullptr;
    QDateEdit* dtpFrom = nullptr;
    QLabel* lblTo = nullptr;
    QDateEdit* dtpTo = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdBak = nullptr;
    QMenu* mnuPopup = nullptr;
    QVector<QAction*> mnuItem;
    // The window's transfer control for scanned virtual cards and QR codes.
    InetTransfer* inetGeneral = nullptr;

    // ---- state readable by tests and by the loaders
    bool General() const { return m_blnGeneral; }
    bool Unloading() const { return m_blnUnloading; }
    bool HandingOver() const { return m_blnHanding; }
    QString BakCertId() const { return m_strBakCertId; }
    PlatformGrid* PopupGrid() const;
    // The key of the selected tab ("" when none).
    QString SelectedKey() const;
    // Selects a tab by its position (1..20) and runs the dispatch, also when
    // it is selected already.
    void SelectTab(int position);
    // The texts of the reader query for a cert id, first record (fields 0 to
    // 11); empty when the reader has no row. -1 when the select failed.
    static int intReadReader(const QString& certId, QStringList& fields);
    // The list row of a reader: column 0 empty, columns 1..11 fields 0..10,
    // column 4 masked, column 10 the department name.
    static QStringList RedrListRow(const QStringList& fields);
    // Whether code02 names a union card of this library; the card id is then
    // handed back (the text before the first "-").
    static bool blnUnionCard(const QString& code02, QString* cardId = nullptr);
    // For the tab loaders: runs a page query into m_varInfo and appends one
    // page row per record (cells from column 0, made from the record's row in
    // m_varInfo) in one pass. The record count, or -1 when the select failed
    // (reported; the page keeps its caption row).
    int intFillPage(const QString& sql, const std::function<QStringList(int row)>& rowOf);

public slots:
    // Enter in the query box: the lookup of the kind chosen in cboQuery
    // with the box's text (a card barcode first resolved as a scanned code
    // and through the barcode read rule). False when the box was empty and
    // nothing was looked up.
    bool txtQuery_Enter();
    // The query button: the general reader search, and the reader picked
    // there shown on the current-loans tab.
    void cmdRedrQuery_Click();
    void pInitialize();
    void subInitForm();
    void frmRedrInfoSet(const QString& certid, const QString& barcode, const SelectResult& varSearch);
    void vsRedrInfo_Click();
    void subInitTabs();
    void subInitRedrList();
    void subInitRedrGrid();
    void subSizeRedrGrid();
    void subInitInfoGrid(const QString& key);
    void tbsRedrInfo_Click();
    void subShowCertLost();
    void subShowCertInfo();
    void subPrintPage();
    void tbStandard_ButtonClick(zvCommand* button);
    void cmdRefresh_Click();
    void cmdBak_Click();
    // The Insert key on the tab strip or the page grid.
    void subInsertKey();
    // A click on the page grid's cell: column 0 toggles the row's mark.
    void vsInfo_Click(int row, int col);
    // Column chooser.
    void subBuildColMenu(PlatformGrid* grid);
    void subClearColMenu();
    void mnuItem_Click(int index);
    int intColByCaption(PlatformGrid* grid, const QString& caption);
    // Opens the column chooser of a grid at a screen position (the mouse
    // down in the grid's top-left cell).
    void subShowColMenu(PlatformGrid* grid, const QPoint& globalPos);
    // The tool tips that follow the selected tab.
    QString TabToolTip() const;
    QString RefreshToolTip() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void subLayout();
    void subEnableGeneral();
    void subSetHandingOver(bool on);
    void subRunLoader(const QString& key);
    void subApplyDateBar(const QString& key);
    void subPlacePage();
    // Appends readers to the list in one pass with drawing suspended.
    void subAppendListRows(const QVector<QStringList>& rows);
    void subWriteHeader(const QStringList& fields);
    void subShowListMode(const SelectResult& varSearch);

    QString m_strLastQuery;
    // The query box's text when the search dialog was last opened.
    QString m_strSearchText;
    bool m_blnGeneral = false;
    bool m_blnUnloading = false;
    bool m_blnHanding = false;
    QString m_strBakCertId;
    QPointer<PlatformGrid> m_objPopupGrid;
};
