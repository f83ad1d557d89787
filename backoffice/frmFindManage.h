#pragma once
// frmFindManage: the arrival management window (caption "委托划到管理"), an
// MDI child of the main window opened behind right 4032. It lists the open
// arrival records (relegate_arri_lst, state '1' or '2'): copies lent on hold
// and waiting at a pickup location for their reader. From it a worker
// changes the keep days of one record (dialog frmFindEdit), cancels one
// uncollected hold or every listed hold whose keep period has ended, and
// opens the arrival-notice mail queue (frmEmail, by name).
//
// Cancelling a hold removes the hold loan, puts the copy back on the shelf
// and closes the arrival record with state '7'; an expired hold counts
// towards the uncollected-hold penalty of system parameter 34; after a single
// cancel the copy may go straight to the title's first reservation.
#include <QHash>
#include <QList>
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

class frmFindManage : public QWidget {
    Q_OBJECT
    // Read and written by the keep-days dialog.
    Q_PROPERTY(QString m_strBeginDate MEMBER m_strBeginDate)
    Q_PROPERTY(QString m_strKeepDay MEMBER m_strKeepDay)
    Q_PROPERTY(QString m_strEndDate MEMBER m_strEndDate)

public:
    // Columns of spdBook.
    enum {
        COL_CALL_NO = 1, COL_PROP_NO, COL_TITLE, COL_CERT_ID, COL_NAME, COL_ARRI_DATE, COL_NOTI_DATE,
        COL_KEEP_DAYS, COL_KEEP_END, COL_MARC_REC_NO, COL_LOCATION, COL_LOCATION_NAME, COL_RET_LOCA, COL_AUTHOR,
        COL_COUNT = COL_AUTHOR
    };

    explicit frmFindManage(QWidget* parent = nullptr);

    // ---- controls (objectName = member name)
    zvCommandBar* tbFindManage = nullptr;
    zvImageList* ilsToolBar = nullptr;
    QWidget* imgSearch = nullptr;
    QLabel* lblTitle = nullptr;
    QComboBox* cmbLocation = nullptr;
    QGroupBox* fraBack = nullptr;
    PlatformGrid* spdBook = nullptr;

    // ---- public members (the keep-days dialog)
    QString m_strBeginDate;
    QString m_strKeepDay;
    QString m_strEndDate;

    // ---- state
    SelectResult m_varLocations;  // location, location_name per entry of cmbLocation (not the last)
    SelectResult m_varArrivals;   // the eleven fields of the list, one record per grid row
    QString m_strPropNo;
    QString m_strCertId;
    QString m_strCopyLocation;
    int m_lngPenaltyCount = 0;
    QString m_strPenaltyMode;
    QString m_strPenaltyValue;

    void Form_Load();
    void Form_Resize();
    void subInitToolbar();
    void subLoadLocations();
    // Reads system parameter 34 (count;mode;value) into the penalty members.
    void subReadPenaltyParameter();

    // The list of the chosen location (all of them for the last entry).
    // 0, or -1 after a reported failure (the grid keeps its rows).
    int cmbLocation_Click();

    // The keep days of a grid row (a double click, or Modify on the active
    // row): the dialog, then the update and log 44007. 0 when done or
    // declined, -1 on a failure or when the record was closed meanwhile.
    int intModifyKeepDays(int row);
    // Cancels the uncollected hold of the active row. 0 when done or
    // declined, -1 otherwise.
    int intCancelArrival();
    // Cancels every listed hold whose keep period has ended. 0 when done or
    // declined, -1 on a failure (nothing of it stays).
    int intClearExpiredArrivals();
    // Records an expired hold of the reader and, at the count of parameter
    // 34, turns the reader's expiries into the penalty; called inside the
    // cancel's transaction, after the arrival record was closed. `now` is
    // the server's date and time read once for the cancel under its locks
    // ("yyyy-mm-ddhh:mm:ss"): the records are dated from it, each a second
    // after the reader's record before it. 0, or -1 on a failure (pending,
    // not reported): the caller then rolls the whole cancel back.
    int intRecordUncollected(const QString& certId, const QString& propNo, const QString& copyLocation,
                             const QString& now);

public slots:
    void tbFindManage_ButtonClick(zvCommand* command);
    void spdBook_DblClick(int row, int col);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // The grid row's values into the members of the row being worked on.
    void subTakeRow(int row);
    // Closes the open arrival record of the row being worked on (state '7',
    // dates, return location). 1 when it was still open, 0 when another desk
    // closed it meanwhile, -1 on a failure (pending).
    int intCloseArrival(const QString& pickupLocation, const QString& today);
    // Locks the open arrival records of grid rows and reads their keep end
    // dates as stored, by reader and copy; a record closed elsewhere since
    // the list was read is not among them. 0, or -1 on a failure (pending).
    int intLockOpenArrivals(const QList<int>& rows, QHash<QString, QString>& keepEnds);
    // The single cancel's record was closed elsewhere (collected or
    // cancelled): the transaction is undone, the worker told and the list
    // read again. -1.
    int intArrivalGone();
    // Takes back what lending the row's copy on hold added to the reader's
    // loan counts and the copy's and title's circulation counts; called in
    // the cancel's transaction before the hold loan is deleted. 0, or -1 on
    // a failure (pending).
    int intTakeBackHoldCounts();
    // The hand-over of a cancelled hold's copy to the first reservation of
    // its title, the worker having said yes beforehand (steps after the
    // cancel, same transaction, the reservations read again and locked),
    // dated by the cancel's clock reading `now` ("yyyy-mm-ddhh:mm:ss").
    // 0 when done; 1 when no reservation is left (nothing written, the
    // cancel goes on alone); -1 on a reported failure (rolled back).
    int intPassToReservation(int row, const QString& now);
    // The live reservations of the row's title at its copy's location, first
    // reservation first; locked (NOWAIT) when lock is true. The select's
    // status.
    int intReadReservations(const QString& callNo, const QString& today, bool lock, SelectResult& reservations);
    void subRollbackAndReport();
};
