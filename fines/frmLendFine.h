#pragma once
// frmLendFine (超期违约金处理): the unsettled overdue fines of the reader
// served at the desk (g_strCurCertId), held locked for this desk while the
// window is open. The fines this desk may collect are preselected and the
// amount to pay offered; the worker recomputes the fines by their rules,
// changes the selection and the amounts, chooses how the reader pays, and
// settles or waives the selected fines.
//
// A caller sets g_strCurCertId and g_dblReaderDebt, loads the window by name,
// calls initShowForm and shows it modally; after it closes the caller reads
// g_dblReaderDebt. When initShowForm answered -1 the window does not show,
// whatever the caller does next.
//
// The window's transaction: opening begins one and locks the fine rows in
// it; it ends by a rollback (Cancel, closing, a settlement or waiver, which
// work in transactions of their own) or by a commit (a recomputation, which
// then opens the next one; a debt corrected to 0).
#include <QDialog>
#include <QStringList>
#include <QVector>

#include "SelectResult.h"

class PlatformGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Fields of a fine record in m_varFine.
enum FineField {
    kFinePropNo = 0,
    kFineBarCode = 1,
    kFineMarcRecNo = 2,
    kFineLendDate = 3,
    kFineRetDate = 4,
    kFineAmt = 5,
    kFineLocation = 6,
    kFineNormRetDate = 7,
    kFineRemark = 8,
    kFineTimeUnit = 9,
    kFineExcdDays = 10,
    kFineRuleNo = 11,  // the recomputation's list only
    kFineRowId = 12,   // the recomputation's list only
};

class frmLendFine : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString m_strDone MEMBER m_strDone)
public:
    explicit frmLendFine(QWidget* parent = nullptr);
    ~frmLendFine() override;

    // Prepares the window for the reader in g_strCurCertId: 0 when the list
    // is loaded, locked and shown, -1 otherwise (the window then does not
    // show).
    Q_INVOKABLE int initShowForm();

    // ---- members other windows and the routines below use
    SelectResult m_varFine;  // the fine list as loaded (FineField)
    int m_intCount = 0;      // selected rows
    QString m_redr_cert_id;  // reader.code08
    QString m_strRedrName;
    double m_dblMaxPay = 0;
    double m_dblTruePay = 0;
    int m_lngCreditRate = 0;

    // The record (row of m_varFine) a grid row shows; 0 for none.
    int FineRecordOfRow(int row) const;
    // Whether the window may show: the last initShowForm succeeded.
    bool IsPrepared() const { return m_blnPrepared; }

    // ---- the selection (after the grid turned the clicked row over)
    void spdFine_Click(int col, int row);
    // Whether this desk may collect the fines of a location: its own fine
    // list names it.
    bool DeskMayCollect(const QString& location) const;
    // Whether a grid row shows a fine this desk may collect. The grid never
    // selects any other row, by whatever means.
    bool RowCollectable(int row) const;
    // ---- the recomputation (a double-click; the corner cell asks first)
    void spdFine_DblClick(int col, int row);
    // Recomputes every listed fine by its rule, commits and reloads. 0, or
    // -1 after a reported failure (rolled back; the list stays as shown).
    int intRecomputeFines();

    // ---- input of the boxes
    // Key filters: the key code to pass, or 0 to drop the key.
    int txtTrueFineExceed_KeyPress(int keyCode);
    // The paid box left: true when its amount is taken.
    bool txtTrueFineExceed_LostFocus();
    int txtBillNo_KeyPress(int keyCode);
    void txtBillNo_Change();
    int txtCredit_KeyPress(int keyCode);

    // ---- payment kinds and credit points
    void cboFineType_Click();
    void chkCredit_Click();
    void tmrCredit_Timer();

    void cmdCancel_Click();

    // ---- settling and waiving the selected fines
    // Settles: the paid amount spread over the fines, the rest written off,
    // the debt lowered, the ledger booked under one bill number; the window
    // closes. 0 when committed; -1 when refused or failed (told; nothing
    // written).
    int cmdOK_Click();
    // Waives: the fines settled with nothing paid, one ledger entry; the list
    // reloads. 0 when committed, -1 otherwise.
    int cmdCancelExceed_Click();
    // The receipt lines of the last settlement or waiver: line 0 empty, then
    // one per fine, cells 0..17.
    QVector<QStringList> m_varReceipt;
    // What the window has committed while it was open, as the worker is
    // told it ("交款已完成", "所选超期违约金已免交", "超期违约金已重新计算";
    // several joined by "；"), empty when nothing. A caller that goes on
    // reading once the window has closed (the desk's reader load) tells a
    // failure of that reading with it: the worker would otherwise take a
    // bare database error for the money not taken.
    QString m_strDone;

    // ---- controls
    QGroupBox* fraFine = nullptr;
    PlatformGrid* spdFine = nullptr;
    QLineEdit* txtTotalFine = nullptr;
    QLineEdit* txtAllowFine = nullptr;
    QLineEdit* txtTrueFineExceed = nullptr;
    QComboBox* cboFineType = nullptr;
    QLineEdit* txtBillNo = nullptr;
    QLineEdit* txtRemark = nullptr;
    QLabel* lblOB = nullptr;
    QLabel* lblCredit = nullptr;
    QLabel* lblPrint = nullptr;
    QCheckBox* chkCredit = nullptr;
    QLineEdit* txtCredit = nullptr;
    QLabel* lblCreditInfo = nullptr;
    QLabel* lblRemark = nullptr;
    QTimer* tmrCredit = nullptr;
    QCheckBox* chkCard = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancelExceed = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    int exec() override;
    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    int intLoadFineList();
    void subFillGrid();
    void subSetPaidBox(double payable);
    void subSetCardVisible();
    void subPrepareCredit();
    // Writes the points box for the timer, keeping the worker's caret.
    void subSetCreditText(const QString& text);
    void subUnload();
    QString strFineListSql(bool forRecompute) const;
    QList<int> SelectedFineRows() const;
    // The totals, marks and buttons of the selection as it stands.
    void subShowSelection();
    // The first of the rows whose fine this desk may not collect, told to the
    // worker: its row, or 0 when every fine may be collected.
    int intRefuseUncollectable(const QList<int>& rows);
    static QString strNotOursMsg(const QString& locationName);
    // Completes the bill number in txtBillNo and counts it in the ledger: 0
    // free, 1 in use (ELT179 shown), -1 the count failed (reported).
    int intCheckBillNo(const QString& serverTime);
    // Inside the operation's transaction: the number taken in turn and
    // counted again. 0, or -1 after the transaction was rolled back.
    int intRecountBillNo(const QString& bill);
    // Locks the reader row (NOWAIT); -1 after rollback, report and wait.
    int intLockReader(const QString& columns, SelectResult& reader);
    // Every selected fine still unsettled with the amount and location shown,
    // of a location this desk may collect: 0; -1 after a failed select
    // (rolled back, reported); -2 when the list was stale or a fine is not
    // this desk's to collect (rolled back, the worker told, the list
    // reloaded).
    int intCheckSelectedFines(const QList<int>& rows);
    int intUpdateFine(int record, const QString& paid, const QString& bill, const QString& serverTime,
                      const QString& remark);
    int intInsertDeposit(const QString& kind, const QString& payKind, const QString& bill, double amount,
                         const QString& remark, const QString& serverTime);
    void subWriteFineLog(int record, int row, const QString& amountText);
    // An operation committed: its text joins m_strDone (once).
    void subAddDone(const QString& done);
    void subAddReceiptLine(int row, const QString& paid);

    bool m_blnPrepared = false;
    bool m_blnLoaded = false;
    // The list is being filled: its preselection is counted by the filling.
    bool m_blnFilling = false;
};
