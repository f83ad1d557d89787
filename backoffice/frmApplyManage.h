#pragma once
// frmApplyManage: the request management window (caption "委托申请管理"), an
// MDI child of the main window opened behind right 4031. It lists the titles
// with pending hold requests (relegate_lst state '0') per location, each with
// a summary of its requesters, and the queue of the title the worker selects.
// From the command bar the worker changes a requester's keep days (dialog
// frmApplyEdit), cancels a request, cancels it as not found (which queues a
// '106' notice for the reader), moves a requester up or down the queue, and
// cancels the expired requests of the selected title or of the location.
//
// Every operation on one queue takes the queue's lock (LockRequestQueue)
// first and reads the queue numbers it works with again under it: the desk
// and the stacks change the same queues (submission, serving, the desk's
// cancel), and numbers taken from the list on screen could be stale.
#include <QHash>
#include <QString>
#include <QWidget>

#include "SelectResult.h"

class PlatformGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class zvCommand;
class zvCommandBar;
class zvImageList;

class frmApplyManage : public QWidget {
    Q_OBJECT
    // Read and written by the keep-days dialog.
    Q_PROPERTY(QString m_strBeginDate MEMBER m_strBeginDate)
    Q_PROPERTY(QString m_strKeepDay MEMBER m_strKeepDay)
    Q_PROPERTY(QString m_strEndDate MEMBER m_strEndDate)

public:
    // Columns of spdBook.
    enum {
        COL_CALL_NO = 1, COL_TITLE, COL_AUTHOR, COL_PUBLISHER, COL_LEND_GRD, COL_MARC_REC_NO, COL_LOCATION,
        COL_LOCATION_NAME, COL_SUMMARY, COL_BOOK_COUNT = COL_SUMMARY
    };
    // Columns of spdReader.
    enum {
        RCOL_CERT_ID = 1, RCOL_NAME, RCOL_TYPE, RCOL_GRADE, RCOL_DATE, RCOL_KEEP_DAYS, RCOL_END_DATE,
        RCOL_COUNT = RCOL_END_DATE
    };
    // States of a request.
    static constexpr const char* kPending = "0";
    static constexpr const char* kCancelled = "2";
    static constexpr const char* kNotFound = "4";

    explicit frmApplyManage(QWidget* parent = nullptr);

    // ---- controls (objectName = member name; arrays "name_index")
    zvCommandBar* tbFindManage = nullptr;
    zvImageList* ilsToolBar = nullptr;
    QWidget* imgSearch = nullptr;
    QLabel* lblTitle = nullptr;
    QComboBox* cmbLocation = nullptr;
    QGroupBox* fraBack[2] = {};
    PlatformGrid* spdBook = nullptr;
    PlatformGrid* spdReader = nullptr;

    // ---- public members (the keep-days dialog)
    QString m_strBeginDate;
    QString m_strKeepDay;
    QString m_strEndDate;

    // ---- state
    SelectResult m_varLocations;  // location, location_name per entry of cmbLocation (not the last)
    SelectResult m_varTitles;     // one record per row of spdBook
    SelectResult m_varQueue;      // one record per row of spdReader
    QString m_strCallNo;
    QString m_strCurLocation;
    QString m_strCertId;

    void Form_Load();
    void Form_Resize();
    void subInitToolbar();
    void subLoadLocations();
    // The titles of the chosen location (all for the last entry); 0, or -1
    // after a reported failure.
    int cmbLocation_Click();
    // The queue of a title row of spdBook; 0, or -1 after a reported failure.
    int intLoadQueue(int titleRow);

    // ---- queue operations (0 done or declined; -1 refused or failed, said)
    int intModifyKeepDays(int queueRow);
    int intCancelRequest(const QString& newState);
    int intMoveRequest(int direction);  // 0 up, 1 down
    int intClearTitleExpired();
    int intClearLocationExpired();

public slots:
    void tbFindManage_ButtonClick(zvCommand* command);
    void spdBook_Click(int row, int col);
    void spdReader_DblClick(int row, int col);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The selected title (active row of spdBook) into m_strCallNo,
    // m_strCurLocation and its record number; false when there is none.
    bool blnTakeTitle(QString& marcRecNo);
    // The active queue row (1 when none is active).
    int intActiveQueueRow() const;
    // Begins the operation's transaction and takes the queue's lock; false
    // after a reported failure (rolled back).
    bool blnBeginQueueWork();
    // The queue number of a requester's pending request of the selected
    // title as it stands now (under the lock); -1 when it is no longer
    // pending, -2 after a failure (pending).
    int intCurrentNumber(const QString& certId);
    // Rolls back, says the request was handled elsewhere, reloads the queue.
    int intHandledElsewhere();
    int intRollbackAndReport();
    // Commits and reloads the queue of the active title; 0 or -1. done
    // names what was committed, for the worker when the reload fails.
    int intCommitAndReload(const QString& done);
    void subLog(const QString& code, const QString& marcRecNo, const QString& certId);
};
