#pragma once
// frmFind: the fulfilment window, an MDI child of the main window (caption
// "委托划到", opened maximised). Four pages lie on top of each other below
// the command bar tbFind, which brings one to the front:
//   "Find"      fraBack(0)  a worker in the stacks scans a copy; the title's
//                           request queue at the copy's location is walked
//                           and the copy is lent on hold to the first
//                           eligible requester (intFindBook);
//   "ApplyList" fraBack(1)  the pending-request list;
//   "FindList"  fraBack(2)  the arrival list and its batch receipt;
//   "Connect"   fraBack(3)  receipt of a copy at the pickup location
//                           (intConnectBook).
// The main window opens it through the command registry ("frmFind",
// registered by RegisterFulfilmentWindows) behind right 4029 and presses the
// page command through tbFind_ButtonClick.
//
// The routines that decide and write are public members that tests call
// directly; the window's events only forward to them. Layout of the files:
// frmFind.cpp the window as a whole, frmFindLend.cpp the queue walk and the
// lending on hold, frmFindConnect.cpp the receipt at the pickup location.
#include <QColor>
#include <QString>
#include <QWidget>

#include "LibGuard.h"
#include "SelectResult.h"

class PlatformGrid;
enum class RequesterTransaction;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class zvCommand;
class zvCommandBar;
class zvImageList;

class frmFind : public QWidget {
    Q_OBJECT
    // Written by the accessories dialog, which finds it by name.
    Q_PROPERTY(QString m_strAttachment MEMBER m_strAttachment)

public:
    // Indexes of the page frames and the inner frames.
    enum { FRA_FIND = 0, FRA_APPLYLIST = 1, FRA_FINDLIST = 2, FRA_CONNECT = 3 };

    // Columns of spdFind and spdConnect (spdConnect ends with the record
    // number in column 10).
    enum {
        COL_CALLNO = 1, COL_LOCATION = 2, COL_PROPNO = 3, COL_TITLE = 4, COL_RELE_LOCATION = 5,
        COL_CERTID = 6, COL_NAME = 7, COL_ARRI_DATE = 8, COL_KEEP_END = 9,
        COL_FIND_MARC = 13, COL_CONNECT_MARC = 10, COL_FINDLIST_KEEP_DAYS = 14
    };

    explicit frmFind(QWidget* parent = nullptr);

    // ---- controls (objectName = member name; arrays "name_index")
    QFrame* fraBack[10] = {};
    QLabel* lblTitle[40] = {};
    zvCommandBar* tbFind = nullptr;
    zvImageList* ilsToolBar = nullptr;
    zvCommandBar* tbConnect = nullptr;  // created hidden, never shown
    zvImageList* ilsConnect = nullptr;
    // Find page.
    QLineEdit* txtFindBook = nullptr;
    QLineEdit* txtBookName = nullptr;
    QLineEdit* txtAuthor = nullptr;
    QLineEdit* txtState = nullptr;
    QLineEdit* txtLocation = nullptr;
    QLineEdit* txtPubl = nullptr;
    QLineEdit* txtPropno = nullptr;
    QLineEdit* txtBarCode = nullptr;
    QLineEdit* txtCallno = nullptr;
    QLineEdit* txtPrice = nullptr;
    QLineEdit* txtInDate = nullptr;
    QLineEdit* txtAttach = nullptr;
    PlatformGrid* spdFind = nullptr;
    // Pending-request list page.
    QDateEdit* dtpApplyBegin = nullptr;
    QDateEdit* dtpApplyEnd = nullptr;
    QComboBox* cmbApplyTeam = nullptr;
    QComboBox* cmbApplyTeamII = nullptr;
    QComboBox* cmbApplyLocation = nullptr;
    QPushButton* cmdApplySearch = nullptr;
    QPushButton* cmdApplyPrint = nullptr;
    PlatformGrid* spdApplyList = nullptr;
    // Arrival list page.
    QDateEdit* dtpFindBegin = nullptr;
    QDateEdit* dtpFindEnd = nullptr;
    QComboBox* cmbFindTeam = nullptr;
    QComboBox* cmbFindTeamII = nullptr;
    QRadioButton* optType[3] = {};  // all open, received, not yet received
    QCheckBox* chkSend = nullptr;
    QPushButton* cmdFindSearch = nullptr;
    QPushButton* cmdFindPrint = nullptr;
    QPushButton* cmdConnect = nullptr;
    PlatformGrid* spdFindList = nullptr;
    // Receipt page.
    QLineEdit* txtConnectBook = nullptr;
    QLineEdit* txtBookNameII = nullptr;
    QLineEdit* txtAuthorII = nullptr;
    QLineEdit* txtPublII = nullptr;
    QLineEdit* txtStateII = nullptr;
    QLineEdit* txtLocationII = nullptr;
    QLineEdit* txtPropnoII = nullptr;
    QLineEdit* txtBarCodeII = nullptr;
    QLineEdit* txtCallnoII = nullptr;
    QLineEdit* txtPriceII = nullptr;
    QLineEdit* txtInDateII = nullptr;
    QLineEdit* txtAttachII = nullptr;
    PlatformGrid* spdConnect = nullptr;

    // ---- public state
    // Accessories text of the copy being lent on hold (frmAttachment).
    QString m_strAttachment;

    // ---- state of the window (lives while it is loaded)
    SelectResult m_varLocaGroup;     // distinct location_property values
    SelectResult m_varApplyLocation; // request locations of one group (list page)
    SelectResult m_varRequesters;    // the queue read by the last scan
    SelectResult m_varReader;        // the requester being tested (22 fields)
    SelectResult m_varApplyList;
    SelectResult m_varFindList;
    int m_intRequester = 0;          // index (from 0) in m_varRequesters being served
    // The server's date-time ("yyyy-mm-ddhh:mm:ss") as last read in a scan:
    // read as the scan begins, it serves the queue and the requesters' tests
    // of the walk; the lending reads it again under the queue's lock where
    // it writes, and that reading judges the requester there, dates the
    // loan, its due date and the arrival, and serves the rest of the walk.
    // Empty outside a scan (the tests then read the clock themselves).
    QString m_strScanTime;
    // Set by a lending whose requester was refused under the queue's lock:
    // the walk then decides again from the top of the queue as it is now.
    bool m_blnRefusedUnderLock = false;
    QString m_strApplyBegin, m_strApplyEnd;
    QString m_strFindBegin, m_strFindEnd;
    QString m_strPara56;             // system parameter 56 as read at load

    // ---- the window as a whole
    // Command of tbFind ("Find", "ApplyList", "FindList", "Connect"); the
    // main window calls it too. Other keys do nothing.
    Q_INVOKABLE void tbFind_ButtonClick(zvCommand* command);
    // The same for a key (tests): the bar's command of that key.
    void subPressCommand(const QString& key);
    void subInitToolbar();
    void subClearFindBook();
    // Builds m_varLocaGroup and fills the four group combos; 0, or -1 after
    // a reported failure.
    int intLoadLocaGroups();
    void Form_Load();
    void Form_Resize();
    // The frame of a page to the front (the bar stays above it).
    void subShowFrame(int index);

    // ---- finding a copy and walking its request queue
    // A failure of the walk's steps that is not about the requester being
    // tested (a lock not had within its bounded wait, a lost connection, any
    // database or run-time error): it has been reported once, nothing of it
    // stays, and the walk stops there, so the requesters before and after
    // keep their places for the next scan.
    static constexpr int kWalkFailed = -2;

    // Enter in txtFindBook: empty the copy fields, clean the barcode, walk.
    void txtFindBook_KeyPress(int keyAscii);
    // 0 when the copy was lent on hold to a requester; -1 otherwise.
    int intFindBook(const QString& barcode);
    // 0 when the requester may be served; -1 when not (no message);
    // kWalkFailed after a reported failure.
    int intCheckReader(const QString& certId);
    void subShowFindBook(const SelectResult& copy);

    // ---- lending a copy on hold
    // 0 lent; 1 the copy itself cannot be served (the walk stops); -1 this
    // requester refused (the walk goes on); kWalkFailed a failure reported
    // (the walk stops).
    int intLendOnHold(const QString& barcode);

    // ---- receipt at the pickup location
    void txtConnectBook_KeyPress(int keyAscii);
    // 0 received; 1 refused with a message; -1 a failure reported.
    int intConnectBook(const QString& barcode);
    void subShowConnectBook(const SelectResult& copy, const QString& barcode);
    void subClearConnectBook();
    // Receives every row of the list; 0 done or empty list, 1 refused, -1
    // failure.
    int intConnectList(PlatformGrid* grid);

    // The barcode as a scan gives it to both pages: blanks trimmed, then the
    // check character dropped, then upper case.
    static QString strCleanBarcode(const QString& text);

    // ---- the pending-request and arrival lists
    // Rebuilds m_varApplyLocation and cmbApplyLocation for a location group
    // ("" for all groups); 0, or -1 after a reported failure.
    int intLoadApplyLocations(const QString& group);
    // The location_property of a group combo's entry; "" for its last entry
    // ("所有馆藏组"), which stands for no group.
    QString strGroupOf(const QComboBox* combo) const;
    // The pending-request list's query for the page's criteria and dates.
    QString strApplyListSql() const;
    // The arrival list's query for the page's criteria; its last field (14)
    // is the server's date.
    QString strFindListSql() const;
    // The found list print; 0 (also for an empty list).
    int intPrintFindBook();

public slots:
    void cmbApplyTeamII_Click();
    void cmbApplyLocation_Click();
    void cmdApplySearch_Click();
    void cmdApplyPrint_Click();
    void cmdFindSearch_Click();
    void cmdFindPrint_Click();
    void cmdConnect_Click();
    void tbConnect_ButtonClick(zvCommand* command);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void subBuildControls();
    // Connects the window's events to their handlers, each run guarded.
    void subConnectEvents();
    // Runs the body of a routine so that a run-time failure inside it ends
    // as every window's routine ends (LIB_Guarded: rolled back, reported),
    // the window closed unless the routine keeps it open (the receipt by
    // barcode does); the routine then answers `failed`. An exception never
    // leaves a handler of the window: through the event loop it would end
    // the program.
    template <class Body>
    int intGuarded(const char* routine, int failed, bool closeWindow, Body&& body) {
        return LIB_Guarded(closeWindow ? this : nullptr, routine, std::forward<Body>(body), failed);
    }
    // The requester test of the walk (intCheckReader), in a transaction of
    // its own or inside the caller's (see intCheckHoldRequester): 0, -1 or
    // kWalkFailed (reported only in a transaction of its own).
    int intCheckRequester(const QString& certId, RequesterTransaction transaction);
    // The copy against the requester of m_varReader: whom it is lent to, its
    // state, the lending grade and, for a reserved copy, whose reservation
    // it is. 0 it may go to her (ownReservation set when it is her own
    // reservation); -1 she may not have it; 1 nobody in the queue may. The
    // message for the worker is left in `refusal`, not shown, so that a
    // caller holding locks lets them go first; kWalkFailed when a select
    // failed (pending, not reported).
    int intCopyDecision(const SelectResult& copy, bool& ownReservation, QString& refusal);
    // Which day a decision under the queue's lock goes by: the reading the
    // scan has (the check before a question to the worker), or one read
    // under the lock (the check that goes on to write), which becomes the
    // scan's reading.
    enum class LendingClock { AsRead, ReadUnderLock };
    // Everything that chose this requester for this copy, decided again
    // under the queue's lock (begins the transaction): the request still
    // pending, the requester test, the copy decision and the lending limits,
    // on the rows as they are now. 0 all passed, the transaction still open
    // with the rule's index and the served request's number; otherwise what
    // intLendOnHold answers (-1 also, silently, when the request left the
    // queue or the requester no longer passes her test), nothing open.
    int intLockAndCheck(const SelectResult& copy, const QString& location, LendingClock clock, int& rule,
                        QString& servedNo);
    // FROM and WHERE of the pending-request list for the page's criteria.
    QString strApplyListWhere() const;
    // Its WHERE alone; without the joins to the title, reader and reader
    // type, only the request's own conditions (a select of relegate_lst).
    QString strApplyListConditions(bool joins) const;
    // FROM and WHERE of the arrival list for the page's criteria.
    QString strFindListWhere() const;
    // Text of system parameter 39/40 as a switch.
    static bool blnSysFlag(int number);
    // The UPDATE that receives one arrival record (state '1' to '2').
    static QString strConnectSql(const QString& certId, const QString& propNo, bool restartKeep,
                                 const QString& serverNow, const QString& keepEnd);
    // Server date plus days "yyyy-mm-dd"; "" when the date cannot be read.
    static QString strDatePlusDays(const QString& date, int days);
    // Reads the copy of a barcode: 0; 1 when there is none (ELT130 shown);
    // -1 when the select failed (reported).
    static int intReadCopy(const QString& barcode, SelectResult& copy);
    // Fills the eleven copy fields of a page from a copy row: 财产号, 条码号,
    // 馆藏地, 书刊状态, 索书号, 题名, 责任者, 出版社, 价格, 入藏日期, 附件.
    static void subShowCopy(const SelectResult& copy, const QString& barcode, QLineEdit* const (&fields)[11]);
    // Runs a statement of a transaction; on failure rolls back, reports.
    // The statement goes through the shared buffer, so that the log names
    // it when it fails. 0, or -1 after the rollback and the report.
    static int intExecOrRollback(const QString& sql);
    static int intCallOrRollback(const QString& call);
    // A select through the shared buffer (as above); its status.
    static int intSelect(const QString& sql, SelectResult& result);
};
