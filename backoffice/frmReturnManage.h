#pragma once
// frmReturnManage: the return-to-stacks window (caption "委托回库"), an MDI
// child of the main window opened maximised behind right 4030. Copies that
// were lent on hold come back to the stacks when their reader returned them
// (arrival state '4'), when their hold was cancelled as uncollected ('7') or
// when they were returned at another location ('8'). Three pages lie on top
// of each other below the command bar tbReturnManage:
//   "Check"      fraBack(0)  the check-in: each scanned copy of the local
//                            location group is shelved again (state '5',
//                            current location restored, logs 44004 and
//                            41006) and listed on top of spdCheck;
//   "ReturnList" fraBack(1)  the copies returned in a date window;
//   "CheckList"  fraBack(2)  those copies with their check-in state.
// The main window presses the page command through tbReturnManage_ButtonClick.
// The routines that decide and write are public members tests call directly.
#include <QString>
#include <QWidget>

#include "SelectResult.h"

class PlatformGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class zvCommand;
class zvCommandBar;
class zvImageList;

class frmReturnManage : public QWidget {
    Q_OBJECT

public:
    enum { FRA_CHECK = 0, FRA_RETURNLIST = 1, FRA_CHECKLIST = 2 };
    // Columns of spdCheck (column 7, the record number, is not shown).
    enum { COL_CALLNO = 1, COL_PROPNO, COL_TITLE, COL_AUTHOR, COL_PUBL, COL_LOCATION, COL_MARC, COL_CHECK_COUNT = COL_MARC };
    // The location column of the two list grids.
    static constexpr int kListLocationCol = 6;

    explicit frmReturnManage(QWidget* parent = nullptr);

    // ---- controls (objectName = member name; arrays "name_index")
    zvCommandBar* tbReturnManage = nullptr;
    zvImageList* ilsToolBar = nullptr;
    QFrame* fraBack[3] = {};
    // Check-in page.
    QDateEdit* dtpBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QPushButton* cmdCheck = nullptr;
    QPushButton* cmdUnCheck = nullptr;
    QLineEdit* txtBookName = nullptr;
    QLineEdit* txtAuthor = nullptr;
    QLineEdit* txtPubl = nullptr;
    QLineEdit* txtState = nullptr;
    QLineEdit* txtLocation = nullptr;
    QLineEdit* txtPropno = nullptr;
    QLineEdit* txtBarCode = nullptr;
    QLineEdit* txtCallno = nullptr;
    QLineEdit* txtPrice = nullptr;
    QLineEdit* txtInDate = nullptr;
    QLineEdit* txtAttach = nullptr;
    QLineEdit* txtCheckBook = nullptr;
    PlatformGrid* spdCheck = nullptr;
    // Return list page.
    QDateEdit* dtpReturnBegin = nullptr;
    QDateEdit* dtpReturnEnd = nullptr;
    QComboBox* cmbReturnTeam = nullptr;
    QComboBox* cmbReturnLocation = nullptr;
    QCheckBox* chkReleRetLoca = nullptr;
    QPushButton* cmdReturnSearch = nullptr;
    QPushButton* cmdReturnPrint = nullptr;
    PlatformGrid* spdReturnList = nullptr;
    // Check-in list page.
    QDateEdit* dtpCheckBegin = nullptr;
    QDateEdit* dtpCheckEnd = nullptr;
    QComboBox* cmbCheckTeam = nullptr;
    QComboBox* cmbCheckLocation = nullptr;
    QRadioButton* optType[3] = {};  // all, checked in, not checked in
    QPushButton* cmdCheckSearch = nullptr;
    QPushButton* cmdCheckPrint = nullptr;
    PlatformGrid* spdCheckList = nullptr;

    // ---- state (filled at load, kept while the window is open)
    SelectResult m_varTeam;            // location_property of each group, in list order
    SelectResult m_varReturnLocation;  // location, location_name per entry of cmbReturnLocation (not the last)
    SelectResult m_varCheckLocation;   // the same for cmbCheckLocation
    QString m_strDateFrom, m_strDateTo;

    // ---- the window as a whole
    // Page command of tbReturnManage ("Check", "ReturnList", "CheckList");
    // the main window calls it too. Other keys do nothing.
    Q_INVOKABLE void tbReturnManage_ButtonClick(zvCommand* command);
    // The same for a key (tests): the bar's command of that key.
    void subPressCommand(const QString& key);
    void Form_Load();
    void Form_Resize();
    void subInitToolbar();
    // The group lists; 0, or -1 after a reported failure.
    int intLoadTeams();
    // The hold locations of the group chosen in cmbReturnTeam; 0 or -1.
    int intLoadReturnLocations();
    // The hold locations of the local location group; 0 or -1.
    int intLoadCheckLocations();
    // The page frame of an index to the front (the bar stays above it).
    void subShowFrame(int index);

    // ---- the check-in
    // Enter in txtCheckBook: clean the barcode, check the copy in, empty the
    // field and keep the focus there.
    void txtCheckBook_KeyPress(int keyAscii);
    // Checks in one copy by barcode: 0 when checked in, -1 when refused or a
    // step failed (told to the worker either way).
    int intCheckInBook(const QString& barcode);
    void subClearBookInfo();
    // Fills the eleven copy fields from the copy record (first record).
    void subShowBookInfo(const SelectResult& copy);

    // ---- the two lists (one row per arrival record, grid columns as
    // spdCheck's plus, on the return list, the hold's return location) and
    // the four prints. The searches and the direct prints write the query
    // dates m_strDateFrom/m_strDateTo from their own page's pickers first.
    // The selects, built from the dates and the page's controls as they stand.
    QString strReturnListSql() const;
    QString strCheckListSql() const;
    QString strCheckPrintSql(bool checkedIn) const;
    void cmdReturnSearch_Click();
    void cmdCheckSearch_Click();
    // The grid prints: what the page's grid holds, with the page's combos
    // and (check-in list) option as they stand at the print.
    void cmdReturnPrint_Click();
    void cmdCheckPrint_Click();
    // The direct prints of the check-in page over the whole local group:
    // copies checked in (cmdCheck) or still waiting (cmdUnCheck).
    void cmdCheck_Click();
    void cmdUnCheck_Click();
    // The report name of the check-in list print for the chosen option.
    QString strCheckListTitle() const;

public slots:
    void cmbReturnTeam_Click();
    void cmbReturnLocation_Click();
    void cmbCheckLocation_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void subBuildControls();
    // Shows the location column of a list grid only for "所有馆藏地".
    static void subShowLocationColumn(QComboBox* combo, PlatformGrid* grid);
    // Runs a list select and fills the grid; the location column only when
    // `withLocation`, the hold's return location (column 8) when the grid
    // has it.
    void subFillList(PlatformGrid* grid, const QString& sql, bool withLocation, const QString& noData);
    void subGridPrint(PlatformGrid* grid, QComboBox* team, QComboBox* location, const QString& teamCaption,
                      const QString& app, const QString& noData);
    void subDirectPrint(bool checkedIn);
};
