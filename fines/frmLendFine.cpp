/*
 * A modal window that lists the unsettled overdue fines of the current reader (g_strCurCertId) and
 * lets a worker choose which to pay or waive, how much is paid, by which kind, and how many credit
 * points go against it. initShowForm opens a database transaction, reads the reader and selects
 * the fines FOR UPDATE; the transaction stays open while the window is up, so the rows stay locked
 * until a commit or until done(), subUnload, cmdCancel_Click or the destructor rolls back.
 * m_blnPrepared records that such a list is held, and exec and setVisible refuse to show the
 * window without it. Grid selection, the paid box and the credit timer feed the totals through
 * subShowSelection, subSetPaidBox and tmrCredit_Timer.
 */
#include "frmLendFine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "LibControls.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibLogin.h"
#include "LibMoney.h"
#include "LibMsg.h"
#include "LibText.h"
#include "MainSettings.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "basFine.h"
#include "basLTMore.h"
#include "units.h"

namespace {

const QString kCaption = QStringLiteral("超期违约金处理");
const QString kPrintHead = QStringLiteral("本次实际支付(元)： ");
// The key rules of the paid box and the points box; what is pasted or
// dropped into them meets the same rules.
const QString kPaidMask = QStringLiteral("####.##");
const QString kCreditMask = QStringLiteral("####");
// The bill number is held to 80 characters both when typed and when pasted.
const int kBillNoMax = 80;
// Text colour of a fine this desk may not collect (&H0000FF).
const QColor kRed = ColorFromBgr(255);

QString quote(const QString& text) { return LIB_SqlQuote(text); }

// Money compared as the records store it: two amounts are equal when their
// plain decimal texts are.
bool sameAmount(double a, double b) { return PlainDecimal(a) == PlainDecimal(b); }

}  // namespace

// Every control is built before Form_Load runs at the end, since Form_Load fills the payment-kind
// box and sets the card box's visibility.
frmLendFine::frmLendFine(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLendFine"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    resize(TwipsToPixels(10260), TwipsToPixels(5055));

    fraFine = new QGroupBox(QStringLiteral("欠款记录"), this);
    fraFine->setObjectName(QStringLiteral("fraFine"));
    spdFine = new PlatformGrid(fraFine);
    spdFine->setObjectName(QStringLiteral("spdFine"));
    // Widths in characters are of the font the grid shows.
    LIB_SetStdFont(spdFine);
    spdFine->SetColumnHeads({{"财产号", 10},
                             {"条码号", 10},
                             {"题名", 20.25},
                             {"借书日期", 10},
                             {"还书日期", 10},
                             {"超期时间", 10.08},
                             {"应交款额", 10},
                             {"馆藏地", 9},
                             {"应还日期", 10.75},
                             {"明细", 40.85}});
    // Column 0 holds the row number, starred on selected rows.
    spdFine->SetColWidthChars(0, 3.87);
    spdFine->SetMultiSelect(true);
    auto* fraLayout = new QVBoxLayout(fraFine);
    fraLayout->setContentsMargins(4, 4, 4, 4);
    fraLayout->addWidget(spdFine);

    // Boxes built by this helper differ only in font size and, for the totals, a grey background.
    auto box = [this](const char* name, bool grey, double points) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        QFont f = b->font();
        f.setPointSizeF(points);
        b->setFont(f);
        if (grey) {
            QPalette p = b->palette();
            p.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
            b->setPalette(p);
        }
        return b;
    };
    auto label = [this](const QString& text, const char* name = nullptr) {
        auto* l = new QLabel(text, this);
        if (name) l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    txtTotalFine = box("txtTotalFine", true, 12);
    txtAllowFine = box("txtAllowFine", true, 12);
    txtAllowFine->setReadOnly(true);
    // The paid box is writable here; initShowForm makes it read-only for workers without right
    // 4040.
    txtTrueFineExceed = box("txtTrueFineExceed", false, 12);
    {
        QPalette p = txtTrueFineExceed->palette();
        p.setColor(QPalette::Text, kRed);
        txtTrueFineExceed->setPalette(p);
    }
    cboFineType = new QComboBox(this);
    cboFineType->setObjectName(QStringLiteral("cboFineType"));
    txtBillNo = box("txtBillNo", false, 10.5);
    txtRemark = box("txtRemark", false, 10.5);
    // These labels show placeholder texts until initShowForm writes the reader's prepayment,
    // points and the amount to pay.
    lblOB = label(QStringLiteral("0.00"), "lblOB");
    lblCredit = label(QStringLiteral("0"), "lblCredit");
    lblPrint = label(QStringLiteral("本次实际支付(元) 000.00"), "lblPrint");
    {
        QFont f = lblPrint->font();
        f.setPointSizeF(10.5);
        lblPrint->setFont(f);
        lblPrint->setStyleSheet(QStringLiteral("color: #FF0000;"));
    }
    chkCredit = new QCheckBox(QStringLiteral("积分抵扣(100积分/角)"), this);
    chkCredit->setObjectName(QStringLiteral("chkCredit"));
    // The points box stays disabled until the credit check box is ticked.
    txtCredit = new QLineEdit(QStringLiteral("0000"), this);
    txtCredit->setObjectName(QStringLiteral("txtCredit"));
    txtCredit->setAlignment(Qt::AlignCenter);
    txtCredit->setFixedWidth(60);
    txtCredit->setEnabled(false);
    lblCreditInfo = label(QStringLiteral("，折合(元)："), "lblCreditInfo");
    lblRemark = label(QStringLiteral("0.00"), "lblRemark");
    tmrCredit = new QTimer(this);
    tmrCredit->setObjectName(QStringLiteral("tmrCredit"));
    // Every 100 ms while running, tmrCredit_Timer re-reads the points box and updates the amounts.
    tmrCredit->setInterval(100);
    chkCard = new QCheckBox(QStringLiteral("一卡通二维码"), this);
    chkCard->setObjectName(QStringLiteral("chkCard"));
    // The credit controls appear only when subPrepareCredit finds a usable rate, the card box only
    // through subSetCardVisible.
    for (QWidget* w : {static_cast<QWidget*>(chkCredit), static_cast<QWidget*>(txtCredit),
                       static_cast<QWidget*>(lblCreditInfo), static_cast<QWidget*>(lblRemark),
                       static_cast<QWidget*>(chkCard)})
        w->setVisible(false);
    cmdOK = new QPushButton(QStringLiteral("结算(&P)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancelExceed = new QPushButton(QStringLiteral("免交(&R)"), this);
    cmdCancelExceed->setObjectName(QStringLiteral("cmdCancelExceed"));
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // With auto-default off, Enter in a text box triggers none of the three buttons.
    for (QPushButton* b : {cmdOK, cmdCancelExceed, cmdCancel}) b->setAutoDefault(false);

    auto* sums = new QGridLayout;
    sums->addWidget(label(QStringLiteral("总欠款：")), 0, 0);
    sums->addWidget(txtTotalFine, 0, 1);
    sums->addWidget(label(QStringLiteral("可交款：")), 0, 2);
    sums->addWidget(txtAllowFine, 0, 3);
    sums->addWidget(label(QStringLiteral("实交款：")), 0, 4);
    sums->addWidget(txtTrueFineExceed, 0, 5);
    sums->addWidget(label(QStringLiteral("交款方式：")), 0, 6);
    sums->addWidget(cboFineType, 0, 7);
    sums->addWidget(label(QStringLiteral("票据号：")), 1, 0);
    sums->addWidget(txtBillNo, 1, 1, 1, 3);
    sums->addWidget(label(QStringLiteral("说  明：")), 1, 4);
    sums->addWidget(txtRemark, 1, 5, 1, 3);
    auto* reader = new QHBoxLayout;
    reader->addWidget(label(QStringLiteral("预付款：")));
    reader->addWidget(lblOB);
    reader->addSpacing(12);
    reader->addWidget(label(QStringLiteral("当前积分：")));
    reader->addWidget(lblCredit);
    reader->addSpacing(12);
    reader->addWidget(chkCredit);
    reader->addWidget(txtCredit);
    reader->addWidget(lblCreditInfo);
    reader->addWidget(lblRemark);
    reader->addWidget(chkCard);
    reader->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblPrint);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancelExceed);
    buttons->addWidget(cmdCancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(fraFine, 1);
    all->addLayout(sums);
    all->addLayout(reader);
    all->addLayout(buttons);

    // Rows are selected by clicks, drags, keys and select-all alike: the
    // grid refuses the fines of other locations whichever it is, and the
    // totals follow every change.
    spdFine->SetRowSelectable([this](int row) { return RowCollectable(row); });
    // m_blnFilling silences this while subFillGrid rebuilds the grid, which changes the selection
    // row by row.
    connect(spdFine->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_blnFilling) subShowSelection();
    });
    // The grid signal gives row before column; spdFine_Click takes them the other way round.
    connect(spdFine, &PlatformGrid::CellClicked, this, [this](int row, int col) { spdFine_Click(col, row); });
    // Header sections count from 0, so FixedRows is added to reach the grid row.
    connect(spdFine->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { spdFine_Click(0, section + spdFine->FixedRows()); });
    connect(spdFine, &PlatformGrid::MouseDoubleClick, this, [this](int row, int col) {
        if (row >= 0 && col >= 0) spdFine_DblClick(col, row);
    });
    connect(txtBillNo, &QLineEdit::textChanged, this, [this] { txtBillNo_Change(); });
    connect(cboFineType, QOverload<int>::of(&QComboBox::activated), this, [this] { cboFineType_Click(); });
    connect(chkCredit, &QCheckBox::clicked, this, [this] { chkCredit_Click(); });
    connect(tmrCredit, &QTimer::timeout, this, [this] { tmrCredit_Timer(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancelExceed, &QPushButton::clicked, this, [this] { cmdCancelExceed_Click(); });
    // Key presses in these three boxes go through eventFilter to their KeyPress rules; focus
    // leaving the paid box is checked there too.
    for (QLineEdit* b : {txtTrueFineExceed, txtBillNo, txtCredit}) b->installEventFilter(this);
    // A pasted amount would pass Tab as it stands ("1e1", "12.345") and only
    // the settlement would read it: it is held to the keys' rule instead.
    LIB_HoldToKeyRule(txtTrueFineExceed, QStringLiteral("实交款"), LIB_MaskKeyRule(kPaidMask));
    LIB_HoldToKeyRule(txtBillNo, QStringLiteral("票据号"), LIB_TextLimitKeyRule(kBillNoMax, kBillNoMax));
    LIB_HoldToKeyRule(txtCredit, QStringLiteral("抵扣积分"), LIB_MaskKeyRule(kCreditMask));

    Form_Load();
}

// m_blnPrepared means the transaction opened by initShowForm is still held with its locks.
frmLendFine::~frmLendFine() {
    // Unloading by any path lets the fine rows go.
    if (m_blnPrepared) LIB_DB_Rollback();
}

void frmLendFine::Form_Load() {
    LIB_CenterForm(this, 0);
    // The window takes the icon of the parent's top-level window when there is a parent.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) setWindowIcon(main->windowIcon());
    cboFineType->clear();
    cboFineType->addItems({QStringLiteral("现金"), QStringLiteral("刷卡"), QStringLiteral("预付款扣除")});
    // Only g_intExtraPayTypes equal to 1 adds the five further kinds, indices 3 to 7.
    if (g_intExtraPayTypes == 1)
        cboFineType->addItems({QStringLiteral("积分抵扣"), QStringLiteral("支付宝"), QStringLiteral("微信"),
                               QStringLiteral("银联"), QStringLiteral("其他支付")});
    // The default kind must lie in 0..7 and within the kinds listed: 5 with the extra kinds off
    // finds three entries, so kind 0 is chosen.
    const int kind = g_intDefaultPayType >= 0 && g_intDefaultPayType <= 7 ? g_intDefaultPayType : 0;
    cboFineType->setCurrentIndex(kind < cboFineType->count() ? kind : 0);
    // Without right 4043 the payment kind stays at this default.
    cboFineType->setEnabled(LIB_HasRight(QStringLiteral("4043"), 0, false));
    subSetCardVisible();
    // initShowForm runs Form_Load itself while this is still false.
    m_blnLoaded = true;
}

// ------------------------------------------------------------------ showing

int frmLendFine::exec() {
    // A caller that shows the window after a failed opening gets no empty
    // window: there is nothing locked to settle.
    if (!m_blnPrepared) return Rejected;
    return QDialog::exec();
}

void frmLendFine::setVisible(bool visible) {
    // Showing is refused while nothing is prepared; hiding, and showing an already visible window,
    // pass through.
    if (visible && !m_blnPrepared && !isVisible()) return;
    QDialog::setVisible(visible);
}

void frmLendFine::done(int result) {
    // Every close runs here: the credit timer stops and the rollback releases the fine locks
    // before the dialog closes.
    tmrCredit->stop();
    LIB_DB_Rollback();
    m_blnPrepared = false;
    QDialog::done(result);
    // The next use loads a fresh window for the next reader.
    if (LoadedWindow(QStringLiteral("frmLendFine")) == this) {
        ReleaseRegisteredWindow(QStringLiteral("frmLendFine"));
        deleteLater();
    }
}

void frmLendFine::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The bill number box takes the focus each time the window appears.
    txtBillNo->setFocus();
}

void frmLendFine::subUnload() {
    // The rollback comes first, so a window that is not visible, for which done() is never called,
    // still lets its locks go.
    LIB_DB_Rollback();
    m_blnPrepared = false;
    if (isVisible()) done(Rejected);
}

void frmLendFine::cmdCancel_Click() {
    LIB_DB_Rollback();
    done(Rejected);
}

// ------------------------------------------------------------------ opening

QString frmLendFine::strFineListSql(bool forRecompute) const {
    // Rows are read by column position (kFineAmt and the like), so adding or moving a column here
    // shifts what those indices read in m_varFine and in the recompute list.
    QString s = QStringLiteral(
        "select exceed_fine_lst.prop_no,item.bar_code,item.marc_rec_no,exceed_fine_lst.lend_date,"
        "exceed_fine_lst.ret_date,exceed_fine_lst.fine_amt,exceed_fine_lst.location_f,"
        "exceed_fine_lst.norm_ret_date,exceed_fine_lst.remark,exceed_fine_lst.time_unit,lend_hist.excd_days");
    // ctid is PostgreSQL's physical row address; intRecomputeFines names each fine by it in
    // updates made within the transaction that holds the locks from initShowForm.
    if (forRecompute) s += QStringLiteral(",lend_hist.rule_no_f,exceed_fine_lst.ctid::text as row_id");
    // The join matches history rows whose ret_date, read as a LIKE pattern, fits the fine's; more
    // than one can match, which is why subFillGrid and intRecomputeFines skip repeated rows.
    s += QStringLiteral(
             " from item, exceed_fine_lst LEFT JOIN lend_hist ON exceed_fine_lst.prop_no = lend_hist.prop_no_f"
             " and exceed_fine_lst.cert_id = lend_hist.cert_id_f and exceed_fine_lst.ret_date like lend_hist.ret_date"
             " where exceed_fine_lst.cert_id = ") +
         quote(g_strCurCertId) + QStringLiteral(" and exceed_fine_lst.debt_deal_flag = ") +
         quote(QStringLiteral("0")) + QStringLiteral(" and exceed_fine_lst.prop_no = item.prop_no") +
         // Several history rows of one loan come out side by side, so the
         // list can tell them apart from the fine itself.
         QStringLiteral(" order by exceed_fine_lst.prop_no,exceed_fine_lst.ret_date,exceed_fine_lst.lend_date");
    // The history rows sit on the nullable side of the join, which the server
    // refuses to lock: the fines and their copies are locked.
    if (!forRecompute) s += QStringLiteral(" FOR UPDATE OF exceed_fine_lst, item nowait");
    return s;
}

int frmLendFine::initShowForm() {
    if (!m_blnLoaded) Form_Load();
    // The old state is kept so that a failed reload inside an open window can go on showing its
    // earlier list.
    const bool wasPrepared = m_blnPrepared;
    m_blnPrepared = false;
    try {
        // After a successful return this transaction stays open, and the FOR UPDATE on the fine
        // list keeps the rows locked until a commit or rollback.
        LIB_DB_BeginTrans();
        g_strSql = QStringLiteral(" select obligate,name,credit_num,code08 from reader where cert_id = ") +
                   quote(g_strCurCertId);
        if (LIB_DB_SelectData(g_strSql, g_varResult, 0) < 0) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            m_blnPrepared = wasPrepared && isVisible();
            return -1;
        }
        // Row 2 is the reader's record; columns follow the select list: prepayment, name, points,
        // code08.
        lblOB->setText(LIB_MoneyText(g_varResult.number(0, 2)));
        lblCredit->setText(QString::number(static_cast<qint64>(g_varResult.number(2, 2))));
        m_strRedrName = g_varResult.text(1, 2);
        m_redr_cert_id = g_varResult.text(3, 2);
        setWindowTitle(kCaption + QStringLiteral(" (") + m_strRedrName + QStringLiteral("：") + g_strCurCertId +
                       QStringLiteral(")"));

        const QString listSql = strFineListSql(false);
        SelectResult list;
        g_strSql = listSql;
        if (LIB_DB_SelectData(g_strSql, list, 0) < 0) {
            // Read before the report, which may write the log and leave a
            // number of its own.
            const long errNo = g_lngErrNo;
            LIB_DB_Rollback();
            LIB_ShowDBError();
            // Only error number 54 hands the list query to WaitRowLock.
            if (errNo == 54) WaitRowLock(listSql);
            // A reload inside the open window keeps its list, without locks.
            m_blnPrepared = wasPrepared && isVisible();
            return -1;
        }
        m_varFine = list;
        // Brief catalogue records are loaded only when there are fines, so subFillGrid can find
        // each title.
        if (m_varFine.RecordCount() > 0)
            BM_LoadBriefMarc(QStringLiteral("select item.marc_rec_no from exceed_fine_lst, item"
                                            " where exceed_fine_lst.cert_id = ") +
                                 quote(g_strCurCertId) + QStringLiteral(" and exceed_fine_lst.debt_deal_flag = ") +
                                 quote(QStringLiteral("0")) +
                                 QStringLiteral(" and exceed_fine_lst.prop_no = item.prop_no"),
                             0);

        double total = 0;
        double payable = 0;
        subFillGrid();
        // total covers every listed fine, payable only the rows subFillGrid selected as
        // collectable; FineRecordOfRow maps each grid row back to its record because repeated
        // records are left out of the grid.
        for (int row = 1; row <= spdFine->MaxRows(); ++row) {
            const double amount = m_varFine.number(kFineAmt, FineRecordOfRow(row));
            total += amount;
            if (spdFine->IsRowSelected(row)) payable += amount;
        }

        txtRemark->clear();
        txtTotalFine->setText(LIB_MoneyText(total));
        txtAllowFine->setText(LIB_MoneyText(payable));
        subSetPaidBox(payable);

        // A stored debt that differs from the listed total is rewritten in the same transaction,
        // so it commits or rolls back with the rest.
        if (!sameAmount(g_dblReaderDebt, total)) {
            g_strSql = QStringLiteral(" update reader set debt_flag = ") + PlainDecimal(total) +
                       QStringLiteral(" where cert_id = ") + quote(g_strCurCertId);
            if (LIB_DB_Execute(g_strSql, 0) < 0) {
                // Nothing of a half-made opening is kept: the correction is
                // undone with the locks.
                LIB_DB_Rollback();
                LIB_ShowDBError();
                subUnload();
                return -1;
            }
        }
        g_dblReaderDebt = total;
        // A total of 0 leaves nothing to settle: the transaction commits and -1 tells the caller
        // not to show the window, while an already open window stays prepared to show its empty
        // list.
        if (sameAmount(total, 0)) {
            if (LIB_DB_CommitTrans() < 0) LIB_ShowDBError();
            if (isVisible()) m_blnPrepared = true;  // an open window shows its empty list
            else m_blnPrepared = false;
            return -1;
        }

        txtBillNo->clear();
        txtTrueFineExceed->setReadOnly(!LIB_HasRight(QStringLiteral("4040"), 0, false));
        cmdOK->setEnabled(payable > 0);
        // Waiving needs at least one selected row.
        cmdCancelExceed->setEnabled(spdFine->MaxRows() > 0 && m_intCount > 0);
        tmrCredit->stop();
        chkCredit->setChecked(false);
        txtCredit->setEnabled(false);
        // Credit points are offered only when system parameter 50 reads as 1.
        if (LIB_GetSysPara(50).toString().trimmed().toInt() == 1) subPrepareCredit();
        lblPrint->setText(kPrintHead + txtTrueFineExceed->text());
        // Only this path leaves m_blnPrepared true with the transaction and its locks still open.
        m_blnPrepared = true;
        return 0;
    } catch (...) {
        // An exception can come mid-fill, so redrawing and the fill flag are restored before the
        // window is unloaded.
        spdFine->SetRedraw(true);
        m_blnFilling = false;
        LIB_DB_Rollback();
        LIB_ShowDBError();
        subUnload();
        return -1;
    }
}

int frmLendFine::FineRecordOfRow(int row) const {
    // Row data holds the record's row in m_varFine (2 or more); grid rows out of range answer 0,
    // which RowCollectable rejects.
    if (row < 1 || row > spdFine->MaxRows()) return 0;
    return spdFine->RowData(row).toInt();
}

void frmLendFine::subFillGrid() {
    m_blnFilling = true;
    spdFine->SetRedraw(false);
    // Clearing the selection and rows first means m_intCount counts only this fill.
    spdFine->clearSelection();
    spdFine->SetMaxRows(0);
    m_intCount = 0;
    QVector<QStringList> rows;
    QVector<int> records;
    QString prevProp, prevRet, prevLend;
    bool first = true;
    for (int r = 2; r < m_varFine.RecordCount() + 2; ++r) {
        const QString prop = m_varFine.text(kFinePropNo, r);
        const QString ret = m_varFine.text(kFineRetDate, r);
        const QString lend = m_varFine.text(kFineLendDate, r);
        // The list is ordered by copy, return date and lend date, so rows of one loan are adjacent
        // and only neighbours are compared; the first of them stays listed.
        if (!first && prop == prevProp && ret == prevRet && lend == prevLend) {
            // A second history row of the same loan: the fine is listed once.
            LIB_ShowMsg(QStringLiteral("I读者借阅历史有异常，请联系管理员！"));
            continue;
        }
        first = false;
        prevProp = prop;
        prevRet = ret;
        prevLend = lend;
        const QString unit = m_varFine.text(kFineTimeUnit, r);
        QString lendText, retText, overdue;
        // Day fines show dates only, hour fines the full date-time; any other unit leaves dates
        // and overdue time blank.
        if (unit == QLatin1String("D")) {
            lendText = lend.left(10);
            retText = ret.left(10);
            overdue = m_varFine.text(kFineExcdDays, r) + QStringLiteral("天");
        } else if (unit == QLatin1String("H")) {
            lendText = lend;
            retText = ret;
            overdue = m_varFine.text(kFineExcdDays, r) + QStringLiteral("小时");
        }
        // A title not found gives the default-constructed entry from value(), with its empty
        // title.
        const BriefMarc& brief = g_udtBriefMarc.value(BM_FindBriefMarc(m_varFine.text(kFineMarcRecNo, r)));
        rows << QStringList{QString(),
                            prop,
                            m_varFine.text(kFineBarCode, r),
                            brief.m_title,
                            lendText,
                            retText,
                            overdue,
                            LIB_MoneyText(m_varFine.number(kFineAmt, r)),
                            GetLocationName(m_varFine.text(kFineLocation, r)),
                            m_varFine.text(kFineNormRetDate, r),
                            m_varFine.text(kFineRemark, r)};
        records << r;
    }
    spdFine->SetTable(rows);
    const double fontSize = g_strFontSize.trimmed().toDouble();
    // Example: font size 9, or none set, gives 9/9*13*4/3 = 17.3, rounded to 17; size 12 gives 23;
    // the height never falls below 12.
    const int height = std::max(12, static_cast<int>(std::lround((fontSize > 0 ? fontSize : 9) / 9 * 13 * 4 / 3)));
    for (int row = 1; row <= rows.size(); ++row) {
        const int record = records[row - 1];
        // Each grid row records which m_varFine row it shows, so lookups stay right after skipped
        // duplicates.
        spdFine->SetRowData(row, record);
        spdFine->SetRowHeight(row, height);
        // Collectable rows start selected with a starred number; the rest are drawn red and stay
        // unselected.
        if (RowCollectable(row)) {
            spdFine->SetRowSelected(row, true);
            ++m_intCount;
            spdFine->SetTextMatrix(row, 0, QStringLiteral("★") + QString::number(row));
        } else {
            spdFine->SetRangeForeColor(row, 0, row, spdFine->Cols() - 1, kRed);
        }
    }
    // Dates and location names are read whole: those columns grow to their
    // texts (never below their designed widths).
    for (int col : {4, 5, 8, 9})
        spdFine->SetColWidth(col, std::max(spdFine->ColWidth(col), spdFine->MaxTextColWidth(col)));
    spdFine->SetRedraw(true);
    m_blnFilling = false;
}

bool frmLendFine::DeskMayCollect(const QString& location) const {
    // The desk's own fine list decides: the desk's row is read, not the fine
    // location's.
    return GetCircLocation(LIB_GetSysValue(3).toString(), location, kCircFine).isEmpty();
}

bool frmLendFine::RowCollectable(int row) const {
    const int record = FineRecordOfRow(row);
    // A row with no record (below 2) is never collectable.
    return record >= 2 && DeskMayCollect(m_varFine.text(kFineLocation, record));
}

void frmLendFine::subSetPaidBox(double payable) {
    // Parameter 9: 0 and 1 cut the amount to 0.1 yuan, 2 rounds half up to
    // 0.1 yuan, any other value leaves the box as the worker typed it.
    const int para9 = LIB_GetSysPara(9).toInt();
    if (para9 == 0 || para9 == 1) txtTrueFineExceed->setText(LIB_MoneyText(LIB_RoundMoney(payable, 1)));
    else if (para9 == 2) txtTrueFineExceed->setText(LIB_MoneyText(LIB_RoundMoney(payable, 2)));
    m_dblMaxPay = payable + 0.05;
    // m_dblTruePay is read back from the box, so with other parameter values it is whatever the
    // box already held.
    m_dblTruePay = LIB_MoneyValue(txtTrueFineExceed->text());
}

// ------------------------------------------------------------------ selection

void frmLendFine::spdFine_Click(int /*col*/, int row) {
    // A click on a row this desk may not collect is undone at once; the totals are recomputed
    // either way.
    if (row >= 1 && row <= spdFine->MaxRows() && intRefuseUncollectable({row}) != 0)
        spdFine->SetRowSelected(row, false);
    subShowSelection();
}

void frmLendFine::subShowSelection() {
    double payable = 0;
    m_intCount = 0;
    for (int r = 1; r <= spdFine->MaxRows(); ++r) {
        if (spdFine->IsRowSelected(r)) {
            // The totals come from the amount texts shown in column 7, and each row's number is
            // rewritten with or without a star to match the selection.
            payable += LIB_MoneyValue(spdFine->TextMatrix(r, 7));
            ++m_intCount;
            spdFine->SetTextMatrix(r, 0, QStringLiteral("★") + QString::number(r));
        } else {
            spdFine->SetTextMatrix(r, 0, QString::number(r));
        }
    }
    txtAllowFine->setText(LIB_MoneyText(payable));
    subSetPaidBox(payable);
    // Settling needs at least 0.1 yuan after LIB_RoundMoney with mode 0.
    cmdOK->setEnabled(LIB_RoundMoney(payable, 0) >= 0.1);
    cmdCancelExceed->setEnabled(spdFine->MaxRows() > 0 && m_intCount > 0);
    lblPrint->setText(kPrintHead + txtTrueFineExceed->text());
    // The viewport is repainted so the changed number column shows at once.
    spdFine->viewport()->update();
}

int frmLendFine::txtTrueFineExceed_KeyPress(int keyCode) {
    return LIB_MaskKeyPress(txtTrueFineExceed, keyCode, kPaidMask);
}

bool frmLendFine::txtTrueFineExceed_LostFocus() {
    bool ok = false;
    const double value = txtTrueFineExceed->text().trimmed().toDouble(&ok);
    // Only a number of 0 or more is taken; while credit is ticked the print label belongs to
    // tmrCredit_Timer and is left alone.
    if (ok && value >= 0) {
        m_dblTruePay = value;
        if (!chkCredit->isChecked()) lblPrint->setText(kPrintHead + txtTrueFineExceed->text());
        return true;
    }
    LIB_ShowMsg(QStringLiteral("E实交款额输入错误!"));
    // Focus goes back to the box after the message.
    txtTrueFineExceed->setFocus();
    return false;
}

int frmLendFine::txtBillNo_KeyPress(int keyCode) { return LIB_TextLimitKey(txtBillNo, keyCode, kBillNoMax); }

void frmLendFine::txtBillNo_Change() { LIB_TextLimitChange(txtBillNo, kBillNoMax); }

int frmLendFine::txtCredit_KeyPress(int keyCode) {
    return LIB_MaskKeyPress(txtCredit, keyCode, kCreditMask);
}

bool frmLendFine::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        // Tab, Delete and the caret keys type no character (code 0): they
        // stay the box's own, so the worker leaves the paid box by Tab and
        // the amount to pay follows as when the mouse moves on.
        const int code = LIB_KeyCodeOf(static_cast<QKeyEvent*>(e));
        if (code != 0) {
            int pass = code;
            if (watched == txtTrueFineExceed) pass = txtTrueFineExceed_KeyPress(code);
            else if (watched == txtBillNo) pass = txtBillNo_KeyPress(code);
            else if (watched == txtCredit) pass = txtCredit_KeyPress(code);
            // A key rule answering 0 swallows the key.
            if (pass == 0) return true;
        }
    } else if (e->type() == QEvent::FocusOut && watched == txtTrueFineExceed && isVisible() &&
               static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        // Leaving for Cancel, or for the message box the check shows itself,
        // is no move within the window; nor is the box's own menu opening
        // over it (the worker pasting into the emptied box).
        static bool checking = false;
        // The widget taking the focus decides: the check runs only when it is another control of
        // this window other than Cancel.
        QWidget* next = QApplication::focusWidget();
        const bool inWindow = next && next->window() == this && next != cmdCancel;
        // The static flag keeps the check from re-entering when its own message box or setFocus
        // causes another focus-out.
        if (!checking && inWindow) {
            checking = true;
            txtTrueFineExceed_LostFocus();
            checking = false;
        }
    }
    // Every event, swallowed keys aside, still reaches QDialog's filter.
    return QDialog::eventFilter(watched, e);
}

// ------------------------------------------------------------------ payment kinds and credit

void frmLendFine::subSetCardVisible() {
    // The card QR box shows only with a payment address set, the card switch at 1 and the second
    // payment kind chosen.
    chkCard->setVisible(!g_strCardPayUrl.isEmpty() && cboFineType->currentIndex() == 1 && g_intCardQr == 1);
}

void frmLendFine::cboFineType_Click() {
    if (cboFineType->currentText() == QStringLiteral("积分抵扣")) {
        LIB_ShowMsg(QStringLiteral("I请直接勾选左下角积分抵扣处理!"));
        // The credit kind cannot be chosen in the box; the choice falls back to the default kind,
        // or to the first when the default lies beyond the list.
        cboFineType->setCurrentIndex(g_intDefaultPayType < cboFineType->count() ? g_intDefaultPayType : 0);
    }
    subSetCardVisible();
}

void frmLendFine::subPrepareCredit() {
    const int rate = GetCreditRate(kCreditRateCode);
    // m_lngCreditRate keeps kNoCreditRate when there is no usable rate, which chkCredit_Click and
    // the timer both refuse.
    m_lngCreditRate = rate;
    if (rate != kNoCreditRate) {
        for (QWidget* w : {static_cast<QWidget*>(lblCreditInfo), static_cast<QWidget*>(chkCredit),
                           static_cast<QWidget*>(txtCredit), static_cast<QWidget*>(lblRemark)})
            w->setVisible(true);
    }
    // The check box text shows the rate without its sign.
    chkCredit->setText(QStringLiteral("积分抵扣(") + QString::number(std::abs(static_cast<qint64>(rate))) +
                       QStringLiteral("积分/角)"));
    chkCredit->setChecked(false);
    txtCredit->setText(QStringLiteral("0"));
}

void frmLendFine::chkCredit_Click() {
    txtCredit->setEnabled(chkCredit->isChecked());
    if (chkCredit->isChecked()) {
        const bool usable = m_lngCreditRate != 0 && m_lngCreditRate != kNoCreditRate;
        // Ticking needs a usable rate and the reader's points plus the rate to be 0 or more; then
        // the timer starts and the points box is set to 0 for typing.
        if (usable && lblCredit->text().toLongLong() + m_lngCreditRate >= 0) {
            tmrCredit->start();
            txtCredit->setText(QStringLiteral("0"));
            txtCredit->selectAll();
            txtCredit->setFocus();
            return;
        }
        LIB_ShowMsg(QStringLiteral("E积分不足"));
        txtCredit->setEnabled(false);
        chkCredit->setChecked(false);
    }
    // Unticking, or a refused tick, puts back the paid amount without points and stops the timer.
    txtTrueFineExceed->setText(LIB_MoneyText(m_dblTruePay));
    lblRemark->setText(QStringLiteral("0"));
    lblPrint->setText(kPrintHead + txtTrueFineExceed->text());
    tmrCredit->stop();
}

void frmLendFine::subSetCreditText(const QString& text) {
    // The tick runs while the worker edits the box: only a number that
    // really changes is written, with the caret kept before the characters
    // that followed it, so Home, Delete and typing in the middle stay the
    // worker's.
    const QString now = txtCredit->text();
    if (text == now) return;
    // Example: "007" with the caret after the first 0 has 2 characters behind it; the new text "7"
    // puts the caret at max(0, 1 - 2) = 0.
    const int behind = static_cast<int>(now.size()) - txtCredit->cursorPosition();
    txtCredit->setText(text);
    txtCredit->setCursorPosition(std::max(0, static_cast<int>(text.size()) - behind));
}

void frmLendFine::tmrCredit_Timer() {
    // The box as a plain number of points ("007" is 7). An emptied box
    // counts as 0 and stays empty while the worker types the new number:
    // a "0" put in under the caret would stand before it.
    const QString typed = txtCredit->text().trimmed();
    // The sign is dropped and leading zeros fall away in the number conversion.
    if (!typed.isEmpty()) subSetCreditText(QString::number(std::llabs(typed.toLongLong())));
    if (!chkCredit->isChecked()) return;
    // A rate of 0 counts as none: no point is worth a fixed amount then.
    if (m_lngCreditRate == 0 || m_lngCreditRate == kNoCreditRate) return;
    const qint64 own = lblCredit->text().toLongLong();
    // More points than the reader holds are cut to what the points label shows.
    if (txtCredit->text().toLongLong() > own) subSetCreditText(QString::number(own));
    const double points = txtCredit->text().toDouble();
    // worth is points divided by the rate and by 10 and carries the rate's sign; the paid amount
    // plus worth must not fall below 0 once written as money. Example with a rate of -100 and 1000
    // points: worth is -1.00, so a paid amount of 0.80 gives -0.20, and the points are refused and
    // reset to 0.
    const double worth = points / m_lngCreditRate / 10;
    const double amount = m_dblTruePay + worth;
    if (LIB_MoneyValue(LIB_MoneyText(amount)) < 0) {
        tmrCredit->stop();
        LIB_ShowMsg(QStringLiteral("E超过所需抵扣金额,请重新输入"));
        txtCredit->setText(QStringLiteral("0"));
        if (chkCredit->isChecked()) tmrCredit->start();
        return;
    }
    // The remark shows the write-off without its sign, the print label the paid amount plus worth.
    lblRemark->setText(LIB_MoneyText(std::fabs(worth)));
    lblPrint->setText(QStringLiteral("本次实际支付(元)：") + LIB_MoneyText(amount));
}

// ------------------------------------------------------------------ recomputation

void frmLendFine::spdFine_DblClick(int col, int row) {
    // Only a double-click on the corner cell asks first; a double-click on any other cell
    // recomputes at once.
    if (col == 0 && row == 0 &&
        LIB_ShowMsg(QStringLiteral("Q是否按当前闭馆日及规则情况，\r\n重新计算读者超期违约金？")) != 1)
        return;
    intRecomputeFines();
}

int frmLendFine::intRecomputeFines() {
    // The prices are written over rows this window holds; after a failure
    // left it without locks they are taken again first.
    if (!g_objOraDatabase->InTransaction() && initShowForm() < 0) return -1;
    const QString listSql = strFineListSql(true);
    // The error number is read before the rollback and the report, which may change it; a
    // statement failing with 54 is handed to WaitRowLock.
    auto fail = [](const QString& failed) {
        const long errNo = g_lngErrNo;
        LIB_DB_Rollback();
        LIB_ShowDBError();
        if (errNo == 54 && !failed.isEmpty()) WaitRowLock(failed);
        return -1;
    };
    try {
        SelectResult list;
        g_strSql = listSql;
        if (LIB_DB_SelectData(g_strSql, list, 0) < 0) return fail(listSql);
        double total = 0;
        QString prevRowId;
        for (int r = 2; r < list.RecordCount() + 2; ++r) {
            // A fine matched by two history rows is one fine: priced and
            // counted once.
            const QString rowId = list.text(kFineRowId, r);
            // The list order puts rows of one fine side by side, so only the previous row id needs
            // checking.
            if (rowId == prevRowId) continue;
            prevRowId = rowId;
            const double old = list.number(kFineAmt, r);
            const FinePrice price = PriceOverdueFine(list.text(kFineNormRetDate, r), list.text(kFineRetDate, r),
                                                     list.text(kFineTimeUnit, r), list.text(kFineRuleNo, r),
                                                     list.text(kFineLocation, r));
            // A fine that cannot be priced keeps its stored amount and remark and still counts
            // toward the total.
            const double amount = price.priced ? price.amount : old;
            // Only changed amounts are written, and the remark is replaced by the pricing's own,
            // closed-day note included.
            if (!sameAmount(amount, old)) {
                g_strSql = QStringLiteral(" update exceed_fine_lst  set fine_amt = ") + PlainDecimal(amount) +
                           QStringLiteral(",     remark = ") + quote(price.remark) +
                           QStringLiteral(" where ctid = ") + quote(rowId);
                if (LIB_DB_Execute(g_strSql, 0) < 0) return fail(g_strSql);
            }
            total += amount;
        }
        total = LIB_RoundMoney(total, 0);
        // The reader's debt is written only when the new total differs from it.
        if (!sameAmount(total, g_dblReaderDebt)) {
            g_strSql = QStringLiteral(" update reader  set debt_flag = ") + PlainDecimal(total) +
                       QStringLiteral(" where cert_id = ") + quote(g_strCurCertId);
            if (LIB_DB_Execute(g_strSql, 0) < 0) return fail(g_strSql);
        }
        // A failed commit has no statement to wait on, so no lock wait follows.
        if (LIB_DB_CommitTrans() < 0) return fail(QString());
        // The shared debt changes only after the commit succeeded.
        g_dblReaderDebt = total;
        const QString done = QStringLiteral("超期违约金已重新计算");
        subAddDone(done);
        LIB_AfterCommit told(done, QStringLiteral("欠款列表没有重新读出"));
        // The commit ended the transaction and its locks; initShowForm reads the list anew and
        // locks it again.
        initShowForm();
        return 0;
    } catch (...) {
        return fail(QString());
    }
}
