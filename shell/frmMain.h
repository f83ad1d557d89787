#pragma once
// frmMain: the MDI frame of the client. The login window loads it after the
// first successful login; it lives until the program ends. At load it reads
// the workstation's settings, builds its menus and toolbar, lets the add-ins
// and themes in, shows library and worker in the status bar, reads the local
// location group, writes the login record and starts its two timers: the
// keep-alive timer (which now and then raises the pop-up notice of waiting
// hold-request work) and the re-login timer. Its commands open the
// hold-request windows behind the worker's rights. Closing asks QCM000,
// closes every other window, saves the theme choice, releases the add-ins and
// writes the logout record.
#include <QList>
#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QStatusBar;
class QTimer;
class zvCommand;
class zvCommandBar;
class zvImageList;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The one main window of the run (nullptr before it is created and after
    // it is gone).
    static frmMain* Instance();

    // The load sequence. Returns 0 when it ran to its end; -1 when it ended
    // early because the desk's location could not be read (the window has then
    // been asked to close; it stays when the worker cancelled the question).
    // The login opens the main window as:
    //     auto* f = new frmMain;
    //     f->Form_Load();
    //     if (!f->IsUnloaded()) f->show();   // maximised
    int Form_Load();

    // ---- controls (objectName = member name)
    QWidget* pic;                 // the top strip: menu bar and toolbar
    QList<zvCommandBar*> cmdBar;  // member 0: the menu bar; more on the bar-host request
    zvCommandBar* tbToolBar;
    QStatusBar* sbStatusBar;
    QLabel* sbStatusBarPanel1;  // first panel: library name " - " worker
    zvImageList* ilsMain;
    QTimer* tmLink;      // keep-alive, 60 s, from load to close
    QTimer* tmrReLogin;  // re-login, 60 s, when system parameter 72 is above 0
    QMdiArea* mdiArea;

    // Keep-alive ticks counted since load: 1..59, the counting runs at 1.
    int m_intLinkCount = 0;

    // ---- routines (public: tests and the login window drive them directly)
    void subInitCommandBar();
    // Keep-alive tick: the cheapest select, and at load and every 59th tick
    // the counts of waiting hold-request work, shown in the pop-up notice.
    void tmLink_Timer();
    // Re-login tick: one minute counted; at parameter 72 hours the login
    // window asks the worker's password again.
    void tmrReLogin_Timer();
    // The two dispatches of the command bars.
    void cmdBar_CommandClick(zvCommand* command);
    void tbToolBar_ButtonClick(zvCommand* command);
    // Dispatch by key (what a click on a command with that key does).
    void subMenuCommand(const QString& key);
    void subToolbarCommand(const QString& key);
    // The bar-host request of the menu bar: a new member of cmdBar.
    void cmdBar_BarHostRequest(zvCommandBar** host);
    // Top strip: the toolbar below the menu bar, the strip as high as both
    // (the menu bar alone while the toolbar is hidden).
    void subResizeStrip();
    // Sets the first status-bar panel: library name, " - ", worker number.
    void subShowWorker();

    // Launchers (public so tests call them directly).
    void subOpenApply();
    void subOpenLend();
    void subOpenReturn();
    void subOpenFind();
    void subOpenApplyList();
    void subOpenFindList();
    void subOpenConnect();
    void subOpenCheck();
    void subOpenReturnList();
    void subOpenCheckList();
    void subOpenApplyManage();
    void subOpenFindManage();
    void subReLogin();
    void subExitSystem();
    void subOpenStatJob();
    void subOpenReaderInfo();
    void subOpenBookInfo();
    void subOpenEmailOption();
    void subOpenBarReadRule();
    void subOpenOption();
    void subOpenAbout();
    void subToggleToolbar();
    void subToggleStatusBar();
    void subTileHorizontal();
    void subTileVertical();
    void subCascadeWindows();
    void subArrangeIcons();
    void subJumpModule(int index);
    // The three procedures nothing in the program calls.
    void subReadAdmAuthSwitch();
    void subOpenLendFine();
    bool blnWorkerHasRight(const QString& code);

    // Close question: 1 when the close is cancelled.
    int Form_QueryUnload();
    // Close steps.
    void Form_Unload();
    // Whether the close steps have run.
    bool IsUnloaded() const { return m_blnUnloaded; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Shows a hold-request work window as a maximised MDI child (loading it
    // first), gives it the focus when asked, then hands it its page command.
    void subShowWorkWindow(const QString& name, const QString& barName, const QString& page, bool focus);
    // Shows a window modeless and owned by the main window.
    QWidget* subShowOwned(const QString& name, const char* property = nullptr, const QString& value = QString(),
                          const char* initProc = nullptr);
    // The login window prepared for a re-login, shown modally.
    void subShowReLogin(const QString& status, bool timed);
    QMdiSubWindow* subWindowOf(QWidget* w) const;
    void subUnloadOtherWindows();

    bool m_blnUnloaded = false;
    bool m_blnClosing = false;
};
