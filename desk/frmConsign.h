#pragma once
// frmConsign: the hold-request desk, an MDI child of the main window
// (caption "委托申请", opened maximised). It serves one reader at a time: the
// reader area on top (portrait, reader box txtReader, the nine-box reader
// panel), and below it one page at a time, brought to the front by the page
// commands of its command bar tbConsign:
//   "Apply"  (right 4026, F1)  the request page fraBack(2): title search,
//            copies by location, request submission, the reader's requests;
//   "Lend"   (right 4027, F2)  the lending page fraBack(3);
//   "Return" (right 4028, F3)  the return page fraBack(4);
// and fraBack(5), the violation list the reader load brings forward when
// violations refuse a reader. Frames are stacked at one place and raised,
// never hidden.
//
// The main window opens it through the command registry ("frmConsign",
// registered by RegisterDeskWindows) and presses its page command "Apply"
// (or "Lend"/"Return") through tbConsign_ButtonClick.
//
// This file holds the window as a whole: controls, grids, command bar,
// page switch, keys, load, resize, unload, subClearReader and the override
// hook. The reader entry and checks, the title search and submission, and
// the lending and return pages add their routines in the sections marked
// below (the rest of the class stays as it is).
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include "SelectResult.h"

class InetTransfer;
class PlatformGrid;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class zvCommand;
class zvCommandBar;
class zvImageList;
class frmReleKeepDay;

// The desk's search mode (0 call number, 1 title, 2 author, 3 publisher),
// kept from run to run in Settings\QuerySelect.
extern int g_intQuerySelect;

class frmConsign : public QWidget {
    Q_OBJECT
    // Read by the main window (the fine window after a return) and written by
    // the accessories dialog: declared so they are found by name.
    Q_PROPERTY(QString m_strRetRedr MEMBER m_strRetRedr)
    Q_PROPERTY(QString m_strAttachment MEMBER m_strAttachment)

public:
    // The pages, m_intDeskMode.
    enum { DESK_MODE_APPLY = 0, DESK_MODE_LEND = 1, DESK_MODE_RETURN = 2 };
    // Indexes of the stacked frames.
    enum { FRA_READER = 0, FRA_PANEL = 1, FRA_APPLY = 2, FRA_LEND = 3, FRA_RETURN = 4, FRA_VOLT = 5 };

    explicit frmConsign(QWidget* parent = nullptr);
    ~frmConsign() override;

    // ---- controls (objectName = member name; arrays "name_index")
    QFrame* fraBack[6] = {};
    QLabel* imgPhoto = nullptr;
    QLineEdit* txtReader = nullptr;
    QLineEdit* txtDetail[9] = {};
    // Holds the reader panel fraBack(1) where it was designed; scrolls it when
    // the window is narrower than the panel (a small screen).
    QScrollArea* scrPanel = nullptr;
    QLabel* lblTitle[13] = {};
    QComboBox* cmbQuery = nullptr;
    QLineEdit* txtApplyBook = nullptr;
    PlatformGrid* spdApplyBook = nullptr;
    PlatformGrid* spdApplyList = nullptr;
    PlatformGrid* spdLendDetail = nullptr;
    QLineEdit* txtLendBook = nullptr;
    PlatformGrid* spdLendBook = nullptr;
    QLineEdit* txtReturnBook = nullptr;
    PlatformGrid* spdReturnBook = nullptr;
    PlatformGrid* spdVolt = nullptr;
    zvCommandBar* tbConsign = nullptr;
    zvImageList* ilsToolBar = nullptr;
    zvImageList* ilsPhoto = nullptr;
    // Lent to the virtual-card decoder by the reader entry.
    InetTransfer* inetGeneral = nullptr;

    // ---- public members
    // cert_id of the reader whose copy was returned last on the return page.
    QString m_strRetRedr;
    // The accessories text of the copy being lent (frmAttachment writes it).
    QString m_strAttachment;

    // ---- state of the window (lives while it is loaded)
    int m_intDeskMode = DESK_MODE_APPLY;
    SelectResult m_varReader;      // the loaded reader, row 2 (22 columns)
    SelectResult m_varBooks;       // the last title search
    QVariant m_varCallNo;          // call numbers of a record; then the chosen title's call number
    QVariant m_varLocation;        // copies-by-location select; then the chosen location code
    SelectResult m_varRequesters;  // pending requests a returned copy may be handed on to
    int m_intQueryReady = 0;       // 0 until the first selection event of cmbQuery after loading
    int m_intLocaType = -1;        // campus class of the location row being built: -1, 0, 1
    int m_intRuleNo = -1;          // rule of the request being submitted, -1 none
    int m_intRequester = 0;        // row (from 0) of the chosen requester in m_varRequesters
    QString m_strLastRetRedr;      // cert_id of the reader of the return before the last one
    bool m_blnLocaExist = false;   // an own-campus location of the chosen title has a copy

    // ---- the window as a whole
    // Click of a command of tbConsign; the main window also calls it with the
    // command of a key after showing the window. Dispatches "Apply", "Lend",
    // "Return", "Detail", "Auth", "Rule", "ApplyList", "LendDetail"; any
    // other key does nothing.
    Q_INVOKABLE void tbConsign_ButtonClick(zvCommand* command);
    // The same for a key (F1 to F3, tests): the bar's command of that key;
    // nothing when the bar has none.
    void subPressCommand(const QString& key);
    // The administrator override the reader checks ask before refusing
    // ("ELT106" ... "ELT110", possibly followed by the message's text): True
    // only while frmAdmAuth's m_blnCheckAdmAuth is on and an administrator
    // grants it. The main window leaves the switch off, so every refusal
    // stands.
    bool blnCheckAdmAuth(const QString& msgArgument);
    // Empties the reader area: the panel boxes, the portrait (default
    // picture), and disables "Detail", "Auth", "Rule", "ApplyList",
    // "LendDetail".
    void subClearReader();
    // The frame of a page (or the violation list) to the front.
    void subShowFrame(int index);

    void Form_Load();
    void Form_Resize();
    void Form_Unload();

    // ---- reader entry, reader load and checks
    // The reader box's key press: Enter (13) turns what was entered - a card
    // barcode, a virtual-card or QR code, or a search key behind a prefix
    // ("C ", "N ", "I ", "E ", "M ", "K ", "W ") - into one card barcode,
    // asking the worker to choose among several readers (frmSelRedr), and
    // loads it with intLoadReader. Other keys do nothing here.
    void txtReader_KeyPress(int keyAscii);
    // The desk's reader check, for the card number in txtReader on the
    // request or lending page: locks and reads the card and reader rows,
    // fills the panel, tests reader, card, validity period and violations
    // (closing violations whose suspension has ended) in one transaction;
    // then debt (the fine window when Settings\FineLend is 1), loans, the
    // reader's arrived holds (frmFindList), the loan checks and the page.
    // 0 accepted, -1 refused (the worker has been told why).
    int intLoadReader();
    // Fills spdApplyList with the pending requests of g_strCurCertId, newest
    // first; highlight 1 marks the first row (the request just submitted).
    // 0, or -1 after a failed select (reported; the grid keeps its rows).
    int intShowApplyList(int highlight);
    // The "删除" button of a row of spdApplyList: after the worker's yes
    // (QCM003) the request of that row (title, location and request date)
    // is cancelled and the later requests of its queue move up, under the
    // queue's lock, if it still waits there; otherwise nothing is changed
    // and the worker is told. The list is read again.
    void spdApplyList_ButtonClicked(int col, int row);
    // Fills spdLendDetail with the loans of the chosen title; -1 when it
    // cannot (the grid is then emptied by the caller).
    int intShowLendDetail();

    // ---- title search and request submission
    // The book box's key press: Enter (13) searches the box text (trimmed,
    // upper case) in the mode of cmbQuery; the text of system parameter 22
    // starts the next reader instead.
    void txtApplyBook_KeyPress(int keyAscii);
    // Fills spdApplyBook with one row per found record that has a call
    // number and lists the locations of the first; 0, or -1 when no title
    // row was listed (the worker has been told why).
    int intBookSearch();
    // A click on a row of spdApplyBook: the title above (or at) the row
    // becomes m_varCallNo; on a title row its locations are listed anew.
    void spdApplyBook_Click(int col, int row);
    // Moves the row marker ("*" and the highlight) to the row.
    void spdApplyBook_LeaveCell(int newRow);
    // Key up in the candidate grid: the active row is chosen as by a click
    // on its call number (moving with the arrows lists that row's title).
    void spdApplyBook_KeyUp(int keyCode);
    // The keys pressed in the candidate grid and not yet let go: only their
    // release is a key up there (see eventFilter).
    QSet<int> m_setApplyBookKeys;
    // Lists under the active title row the locations holding lendable
    // copies of m_varCallNo that a rule covers for the reader; 0 or -1.
    int intShowLocations();
    // -1 when no rule assignment covers the three codes; 0 when the
    // location is in the desk's location group, 1 when in another.
    int intLocationCampus(const QString& location, const QString& circType, const QString& readerType);
    int m_intMarkedRow = -1;  // the row of spdApplyBook carrying the marker
    // The button of the active row of spdApplyBook: the request of the
    // loaded reader for that row's title and location: the tests, the keep
    // days the worker confirms (frmReleKeepDay) with nothing locked, then
    // under the queue's lock the tests again on what is there now and the
    // request at the end of the queue; 0 stored, -1 refused, cancelled or
    // failed.
    int intSubmitRequest();
    QPointer<frmReleKeepDay> m_frmReleKeepDay;  // loaded at the first submission

    // ---- lending page
    // The book box's key press: Enter (13) takes the box text (trimmed,
    // upper case); the text of system parameter 22 starts the next reader
    // (the Lend command anew), any other text goes to intLendArrived; the
    // box is then emptied and focused.
    void txtLendBook_KeyPress(int keyAscii);
    // The copy in txtLendBook for the loaded reader: this reader's arrived
    // hold inside its keep period becomes an ordinary loan (new lend and due
    // date from the loan's rule, lend flag '1', arrival record '3' with the
    // lend date: all three or none); a copy that is nobody's open hold is
    // lent directly (intLendBook); another reader's hold or an expired one
    // is refused. 0 lent, -1 refused or failed (the worker has been told).
    int intLendArrived();
    // Direct lending of the copy with this barcode to the loaded reader after
    // every lending check, through LT_lendbook_new, workload 401, the new
    // loan on top of spdLendBook. 0 lent, -1 refused or failed.
    int intLendBook(const QString& barcode);

    // ---- return page
    // The book box's key press: Enter (13) returns the copy whose barcode
    // was typed (trimmed, upper case) with intReturnBook; the box is then
    // emptied and focused, whatever the outcome.
    void txtReturnBook_KeyPress(int keyAscii);
    // Takes back the copy in txtReturnBook: finds it and its loan (locked),
    // shows the borrower, asks about the loan's accessories, counts the
    // overdue days or hours and the fine from the loan's rule, returns it
    // through LT_retbook_new with workload 402 and the borrower's collected
    // hold marked returned, then the follow-ups (a waiting reservation; a
    // copy of another campus sent back or handed on to the next requester),
    // the grid and the notes. 0 returned and listed, -1 refused or failed.
    int intReturnBook();
    // The hand-on of a returned copy to the first requester of its title at
    // its location who passes the reader test and the copy and limit tests:
    // lent on hold (LT_lendbook, workload 401, arrival record '1', lend flag
    // '3'), the served request deleted and the queue moved up, under the
    // queue's lock. 0 lent; -1 nobody took it. Shows only database errors.
    int intPassToRequester(const QString& propNo);
    // The silent reader test of one requester; the requester is left in
    // m_varReader. 0 may borrow, -1 refused or failed.
    int intCheckRequester(const QString& certId);
    // The copy and limit tests and the lending for requester m_intRequester
    // of m_varRequesters. 0 lent; 1 the copy itself is refused (the walk
    // stops); -1 this requester is refused; kHandOnFailed a step failed
    // (reported): the walk stops too, the requester keeps her place.
    static constexpr int kHandOnFailed = -2;
    int intLendToRequester(const QString& propNo);

public slots:
    void cmbQuery_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The two stages of intLoadReader: the checks under the row locks, and
    // the debt, loans, arrived holds and page without a transaction.
    int intLoadReaderLocked(bool& outOfValidity);
    int intLoadReaderFree(bool outOfValidity);
    // Reader entry steps: a prefix search into the reader box (false: stop).
    bool blnSearchReaderByPrefix(const QString& prefix, const QString& value);
    // A refusal the administrator override may lift: true when it stands
    // (the message, code followed by its argument, has been shown), false
    // when an administrator passed the check.
    bool blnRefuse(const QString& msgCode, const QString& argument = QString());
    void subShowArrivedHolds(const SelectResult& arrivals);
    // The overdue-fine window (opened by name) for g_strCurCertId, prepared
    // and shown modally; g_dblReaderDebt then holds what the reader still
    // owes. Without the window installed the worker is told so. done, when
    // given, gets what the worker committed there (settled, waived,
    // recomputed), as the window tells it; empty when nothing.
    void subShowFineWindow(QString* done = nullptr);
    // The loans on the lending page, those due before today in red.
    void subFillLendBook(const SelectResult& loans, const QString& today);
    // A run-time failure inside a routine that runs SQL: the transaction
    // goes, the failure is reported and the desk closes.
    void subRunTimeFailure(const char* routine);
    // Runs the body of such a routine: a run-time failure inside it ends as
    // subRunTimeFailure says, and the routine answers -1.
    template <class Body>
    int intGuarded(const char* routine, Body&& body) {
        try {
            return body();
        } catch (...) {
            subRunTimeFailure(routine);
        }
        return -1;
    }
    void subBuildControls();
    void subBuildCommandBar();
    void subSwitchPage(int mode, const QString& key, const QString& right);
    void subClearGrid(PlatformGrid* grid);
    void subConnectTitleSearch();
    // Ends a submission's transaction by a commit and tells the worker: the
    // message, or the pending database error when it is empty. -1.
    int intSubmitFails(const QString& message);
    // The reader's tests of a submission, before the keep days are asked
    // (nothing left locked) or again under the queue's lock after the
    // answer (then also the place at the end of the queue); 0 or -1.
    // `today` is the server's date of the submission.
    int intSubmitReaderChecks(const QString& callNo, const QString& location, const QString& circType,
                              const QString& today, bool underLock, int& queueNo);
    // The follow-ups of a committed return: 0 go on with the grid, -1 a
    // failure was reported (the return stays done; inside the return's
    // after-commit scope it is told with the return, naming the step).
    // today: the return's own day, read once with its clock.
    int intReturnFollowUps(const QString& propNo, const QString& callNo, const QString& location,
                           const QString& borrower, bool ownCampus, int collected, const QString& today);
    bool m_blnUnloaded = false;
};
