#include "frmFindManage.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

#include "CommandRegistry.h"
#include "LeadingNumber.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibGuard.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LibText.h"
#include "LoginState.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCodeTable.h"
#include "basHoldLocations.h"
#include "basHoldWindow.h"
#include "basLTMore.h"
#include "frmFindEdit.h"
#include "units.h"
#include "zvCommandBar.h"
#include "GridCaptions.h"

namespace {

const QString kAllLocations = QStringLiteral("不限馆藏地");
const QColor kExpiredRed(255, 0, 0);

// The uncollected-hold violations: code '98', an expiry waits in state '5'
// until the reader's count turns them into one penalty.
const QString kVoltUncollected = QStringLiteral("98");
const QString kVoltExpiry = QStringLiteral("5");
const QString kPenaltyRemark = QStringLiteral("因超过委托到书超期限制违章");
// What a worker misses when a read after a committed change fails and
// names nothing of its own.
const QString kListNotReloaded = QStringLiteral("列表没有全部重新读出");

// A stored date-time "yyyy-mm-ddhh:mm:ss" as lists show it: the date, one
// blank, the time; an empty value as one blank; a bare date as stored.
QString showDateTime(const QString& stored) {
    if (stored.isEmpty()) return QStringLiteral(" ");
    if (stored.size() <= 10) return stored;
    return stored.left(10) + QLatin1Char(' ') + stored.mid(10);
}

QString q(const QString& text) { return LIB_SqlQuote(text); }

// An arrival record by its reader and copy.
QString arrivalKey(const QString& certId, const QString& propNo) { return certId + QChar(0x1f) + propNo; }

// Optional arguments of a procedure call: a quoted text, or the bare word
// null for "none".
QString qOrNull(const QString& text) { return text.isEmpty() ? QStringLiteral("null") : q(text); }

// A stored date-time "yyyy-mm-ddhh:mm:ss" as a moment, invalid for any other
// text. Taken as UTC: a second added to it never falls into a daylight-saving
// gap or repeat of the workstation's zone.
QDateTime storedMoment(const QString& text) {
    if (text.size() != 18) return QDateTime();
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(10), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid()) return QDateTime();
    return QDateTime(day, time, QTimeZone::utc());
}
QString storedText(const QDateTime& moment) { return moment.toString(QStringLiteral("yyyy-MM-ddHH:mm:ss")); }

}  // namespace

frmFindManage::frmFindManage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmFindManage"));
    setWindowTitle(QStringLiteral("委托划到管理"));
    tbFindManage = BuildHoldWindowBar(this, QStringLiteral("tbFindManage"), ilsToolBar,
                                      {{"Modify", QStyle::SP_FileDialogDetailedView},
                                       {"Delete", QStyle::SP_DialogDiscardButton},
                                       {"DeleteOld", QStyle::SP_TrashIcon},
                                       {"Email", QStyle::SP_FileDialogContentsView},
                                       {"lt", QStyle::SP_ComputerIcon}});

    // The host item's area: the label and the location list sit over it.
    imgSearch = BuildLocationHost(this, lblTitle, cmbLocation);

    fraBack = new QGroupBox(QStringLiteral("到书调整"), this);
    fraBack->setObjectName(QStringLiteral("fraBack"));
    spdBook = new PlatformGrid(fraBack);
    spdBook->setObjectName(QStringLiteral("spdBook"));
    struct Column {
        const char* caption;
        double width;
        bool hidden;
    };
    const Column columns[COL_COUNT] = {
        {"索书号", 9.25, false},      {"财产号", 9, false},          {"题名", 12, false},
        {"证件号", 8.58, false},      {"姓名", 7.12, false},         {"委托到书日期", 10, false},
        {"到书通知日期", 9.75, false}, {"保留天数", 6.75, false},     {"保留截止日期", 9.75, false},
        {"<MARC_REC_NO>", 0, true},   {"<LOCATION>", 0, true},       {"馆藏地", 14, false},
        {"<RET_LOCA>", 0, true},      {"责任者", 0, false},
    };
    spdBook->SetMaxCols(COL_COUNT);
    for (int col = 1; col <= COL_COUNT; ++col) {
        const Column& c = columns[col - 1];
        spdBook->SetText(col, 0, QString::fromUtf8(c.caption));
        if (c.width > 0) spdBook->SetColWidthChars(col, c.width);
        if (c.hidden) spdBook->SetColHidden(col, true);
    }
    spdBook->SetEditable(PlatformGrid::Editable::None);
    spdBook->SetSelectionByRow(true);

    connect(tbFindManage, &zvCommandBar::CommandClick, this, &frmFindManage::tbFindManage_ButtonClick);
    connect(tbFindManage, &zvCommandBar::SizeChanged, this, &frmFindManage::Form_Resize);
    connect(spdBook, &PlatformGrid::CellDoubleClicked, this, &frmFindManage::spdBook_DblClick);
    Form_Load();
    connect(cmbLocation, &QComboBox::activated, this, [this] {
        LIB_GuardedSlot(this, "cmbLocation_Click", [this] { cmbLocation_Click(); });
    });
}

void frmFindManage::Form_Load() {
    LIB_CenterForm(this, 0);
    subInitToolbar();
    spdBook->SetMaxRows(0);
    subLoadLocations();
    subReadPenaltyParameter();
    Form_Resize();
}

void frmFindManage::subInitToolbar() {
    const int sep = zvCommand::Separator;
    const int button = zvCommand::Command;
    BuildCommandBar(tbFindManage, ilsToolBar,
                    {{"Split1", sep, "", ""},
                     {"Search", zvCommand::HostItem, "", ""},
                     {"Split2", sep, "", ""},
                     {"Modify", button, "修改", ""},
                     {"Delete", button, "删除", ""},
                     {"Split3", sep, "", ""},
                     {"DeleteOld", button, "清空", ""},
                     {"Split4", sep, "", ""},
                     {"Email", button, "邮件", ""},
                     {"Split5", sep, "", ""}},
                    imgSearch);
}

void frmFindManage::subLoadLocations() {
    if (LoadAllHoldLocations(m_varLocations, cmbLocation, kAllLocations, true) == 0) cmbLocation_Click();
}

void frmFindManage::subReadPenaltyParameter() {
    QString text = LIB_GetSysPara(34).toString();
    const QString count = LIB_SplitToken(text, QStringLiteral(";"));
    m_strPenaltyMode = LIB_SplitToken(text, QStringLiteral(";"));
    m_strPenaltyValue = LIB_SplitToken(text, QStringLiteral(";"));
    // Rounded to a whole count; a negative or absurd value switches the
    // penalty off rather than wrapping round.
    const double n = std::round(LeadingNumber(count));
    m_lngPenaltyCount = n > 0 && n < 1e6 ? static_cast<int>(n) : 0;
}

int frmFindManage::cmbLocation_Click() {
    WaitCursor busy;
    const int index = cmbLocation->currentIndex();
    g_strSql = QStringLiteral(
                   "select item.call_no, relegate_arri_lst.prop_no, item.marc_rec_no, relegate_arri_lst.cert_id, "
                   "reader.name, relegate_arri_lst.relegate_arri_date, relegate_arri_lst.relegate_noti_date, "
                   "relegate_arri_lst.relegate_keep_days, relegate_arri_lst.relegate_keep_end_date, "
                   "relegate_arri_lst.relegate_location, item.location "
                   "from relegate_arri_lst, item, reader, location_sort "
                   "where relegate_arri_lst.prop_no = item.prop_no and relegate_arri_lst.cert_id = reader.cert_id "
                   "and relegate_arri_lst.relegate_end_flag < %1 and item.location = location_sort.location "
                   "and location_sort.oper_type = %2")
                   .arg(q(QStringLiteral("3")), q(QStringLiteral("3")));
    if (index >= 0 && index < m_varLocations.RecordCount())
        g_strSql += QStringLiteral(" and item.location = ") + q(m_varLocations.text(0, index + 2));
    g_strSql += QStringLiteral(
        " order by location_sort.sequence, item.call_no, relegate_arri_lst.relegate_keep_end_date");
    SelectResult arrivals;
    g_intRet = LIB_DB_SelectData(g_strSql, arrivals, 0);
    if (g_intRet < 0) {
        QApplication::restoreOverrideCursor();
        LIB_ShowDBError(QStringLiteral("列表没有重新读出，显示的仍是原来的列表"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return -1;
    }
    m_varArrivals = arrivals;
    // Today only colours the list: without it the list is shown uncoloured.
    QString today;
    if (!LIB_GetSysValue(1, today)) {
        QApplication::restoreOverrideCursor();
        LIB_ShowDBError(QStringLiteral("列表已重新读出，但读不到服务器日期，超过保留期的记录没有标为红色"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    spdBook->SetRedraw(false);
    QVector<QStringList> rows;
    rows.reserve(m_varArrivals.RecordCount());
    QList<int> expired;
    for (int r = 0; r < m_varArrivals.RecordCount(); ++r) {
        const int rec = r + 2;
        g_udtCurMarc = BM_ReadMarc(m_varArrivals.text(2, rec));
        QStringList cells(COL_COUNT + 1);
        cells[0] = QString::number(r + 1);
        cells[COL_CALL_NO] = m_varArrivals.text(0, rec);
        cells[COL_PROP_NO] = m_varArrivals.text(1, rec);
        cells[COL_TITLE] = BM_GetMarcItem(g_udtCurMarc, 0);
        cells[COL_CERT_ID] = m_varArrivals.text(3, rec);
        cells[COL_NAME] = m_varArrivals.text(4, rec);
        cells[COL_ARRI_DATE] = showDateTime(m_varArrivals.text(5, rec));
        cells[COL_NOTI_DATE] = showDateTime(m_varArrivals.text(6, rec));
        cells[COL_KEEP_DAYS] = m_varArrivals.text(7, rec);
        cells[COL_KEEP_END] = m_varArrivals.text(8, rec);
        cells[COL_MARC_REC_NO] = m_varArrivals.text(2, rec);
        cells[COL_LOCATION] = m_varArrivals.text(10, rec);
        cells[COL_LOCATION_NAME] = GetLocationName(m_varArrivals.text(10, rec));
        cells[COL_RET_LOCA] = m_varArrivals.text(9, rec);
        cells[COL_AUTHOR] = BM_GetMarcItem(g_udtCurMarc, 1);
        rows << cells;
        if (!today.isEmpty() && m_varArrivals.text(8, rec) < today) expired << r + 1;
    }
    spdBook->SetTable(rows);
    KeepCellsWhole(spdBook);
    spdBook->SetMaxCols(COL_COUNT);
    for (int row : expired) spdBook->SetRangeForeColor(row, 1, row, COL_COUNT, kExpiredRed);
    // The designed widths count characters of the design's font; where the
    // font on this machine is wider, a column grows so dates and call
    // numbers are not cut (never narrower than designed).
    for (int col = 1; col <= COL_COUNT; ++col) {
        if (spdBook->ColHidden(col)) continue;
        const int needed = spdBook->MaxTextColWidth(col);
        if (needed > spdBook->ColWidth(col)) spdBook->SetColWidth(col, needed);
    }
    spdBook->SetRedraw(true);
    return 0;
}

void frmFindManage::subTakeRow(int row) {
    m_strPropNo = spdBook->GetText(COL_PROP_NO, row);
    m_strCertId = spdBook->GetText(COL_CERT_ID, row);
    m_strCopyLocation = spdBook->GetText(COL_LOCATION, row);
}

void frmFindManage::subRollbackAndReport() {
    LIB_DB_Rollback();
    LIB_ShowDBError();
}

void frmFindManage::spdBook_DblClick(int row, int) {
    LIB_GuardedSlot(this, "spdBook_DblClick", [&] {
        if (row < 1 || row > spdBook->MaxRows()) return;
        intModifyKeepDays(row);
    });
}

int frmFindManage::intModifyKeepDays(int row) {
    if (row < 1 || row > spdBook->MaxRows()) return 0;
    subTakeRow(row);
    m_strBeginDate = spdBook->GetText(COL_ARRI_DATE, row);
    m_strKeepDay = spdBook->GetText(COL_KEEP_DAYS, row);
    m_strEndDate = spdBook->GetText(COL_KEEP_END, row);
    const QString callNo = spdBook->GetText(COL_CALL_NO, row);
    const QString marcRecNo = spdBook->GetText(COL_MARC_REC_NO, row);
    {
        frmFindEdit dialog(this, window());
        dialog.exec();
    }
    if (!g_blnOk) return 0;

    LIB_DB_BeginTrans();
    g_strSql = QStringLiteral(
                   "update relegate_arri_lst set relegate_keep_days = %1, relegate_keep_end_date = %2 "
                   "where cert_id = %3 and prop_no = %4 and relegate_end_flag < %5")
                   .arg(q(m_strKeepDay), q(m_strEndDate), q(m_strCertId), q(m_strPropNo), q(QStringLiteral("3")));
    if (LIB_DB_Execute(g_strSql, 0) < 0) {
        subRollbackAndReport();
        return -1;
    }
    if (LIB_DB_RowsAffected() == 0) {
        // Collected or cancelled at another desk since the list was loaded:
        // nothing was changed, so nothing is logged.
        LIB_DB_Rollback();
        LIB_ShowMsg(QStringLiteral("I该到书记录已被处理（取走或删除），保留天数没有修改。"));
        cmbLocation_Click();
        return -1;
    }
    LIB_WriteOperLog(QStringLiteral("44007"), marcRecNo, m_strPropNo, m_strCertId, m_strCopyLocation, callNo, QString());
    if (LIB_DB_CommitTrans() < 0) {
        LIB_ShowDBError();
        return -1;
    }
    LIB_AfterCommit told(QStringLiteral("保留天数已修改"), kListNotReloaded);
    cmbLocation_Click();
    return 0;
}

int frmFindManage::intCloseArrival(const QString& pickupLocation, const QString& today) {
    g_strSql = QStringLiteral(
                   "update relegate_arri_lst set relegate_lend_date = %1, relegate_ret_date = %1, "
                   "relegate_ret_location = %2, relegate_end_flag = %3 "
                   "where cert_id = %4 and prop_no = %5 and relegate_end_flag < %6")
                   .arg(q(today), q(pickupLocation), q(QStringLiteral("7")), q(m_strCertId), q(m_strPropNo),
                        q(QStringLiteral("3")));
    if (LIB_DB_Execute(g_strSql, 0) < 0) return -1;
    return LIB_DB_RowsAffected() > 0 ? 1 : 0;
}

int frmFindManage::intLockOpenArrivals(const QList<int>& rows, QHash<QString, QString>& keepEnds) {
    keepEnds.clear();
    // Each record once, in one order (cert id, property number) whichever
    // rows are asked for: two workstations cancelling overlapping lists
    // take the locks in the same order and do not wait for each other in
    // a circle.
    QList<QPair<QString, QString>> keys;
    for (int row : rows) keys << qMakePair(spdBook->GetText(COL_CERT_ID, row), spdBook->GetText(COL_PROP_NO, row));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // A long list in statements of a bounded length.
    constexpr int kPerStatement = 500;
    for (int from = 0; from < keys.size(); from += kPerStatement) {
        QStringList pairs;
        for (int i = from; i < std::min<int>(keys.size(), from + kPerStatement); ++i)
            pairs << QStringLiteral("(%1, %2)").arg(q(keys[i].first), q(keys[i].second));
        g_strSql = QStringLiteral(
                       "select cert_id, prop_no, relegate_keep_end_date from relegate_arri_lst "
                       "where relegate_end_flag < %1 and (cert_id, prop_no) in (%2) "
                       "order by cert_id, prop_no FOR UPDATE")
                       .arg(q(QStringLiteral("3")), pairs.join(QStringLiteral(", ")));
        SelectResult locked;
        if (LIB_DB_SelectData(g_strSql, locked, 0) < 0) return -1;
        for (int r = 2; r < locked.RecordCount() + 2; ++r) {
            // Two open records of one reader and copy (a fault elsewhere)
            // count as expired only when both are: the later end decides.
            // A record without an end date counts as ended, as the list
            // colours it.
            const QString key = arrivalKey(locked.text(0, r), locked.text(1, r));
            const QString end = locked.text(2, r);
            const auto it = keepEnds.constFind(key);
            if (it == keepEnds.constEnd() || end > it.value()) keepEnds.insert(key, end);
        }
    }
    return 0;
}

int frmFindManage::intArrivalGone() {
    LIB_DB_Rollback();
    LIB_ShowMsg(QStringLiteral("I该到书记录已被处理（取走或删除），没有删除。"));
    cmbLocation_Click();
    return -1;
}

int frmFindManage::intTakeBackHoldCounts() {
    // The uncollected hold never became the reader's loan, so the counters
    // its lending raised go back down with it.
    g_strSql = QStringLiteral("lt_cancel_hold_counts %1,%2").arg(q(m_strPropNo), q(m_strCertId));
    return LIB_DB_CallProc(g_strSql, 0) < 0 ? -1 : 0;
}

int frmFindManage::intCancelArrival() {
    if (spdBook->MaxRows() < 1) return 0;
    if (LIB_ShowMsg(QStringLiteral("QCM003")) != 1) return 0;
    int row = spdBook->Row();
    if (row < 1 || row > spdBook->MaxRows()) row = 1;
    subTakeRow(row);
    const QString callNo = spdBook->GetText(COL_CALL_NO, row);
    const QString marcRecNo = spdBook->GetText(COL_MARC_REC_NO, row);
    const QString pickup = spdBook->GetText(COL_RET_LOCA, row);

    // The day that decides whether the worker is asked about reservations.
    const QString asked = LIB_GetSysValue(1).toString();
    if (asked.isEmpty()) {
        LIB_ShowDBError();
        return -1;
    }
    // The reservation question is asked before anything is locked: the
    // arrival record, the loan and the copy are not held while it waits.
    // Under the locks the reservations are read again; the copy is passed
    // on only when the worker said yes and a live reservation is still
    // there.
    SelectResult reservations;
    if (intReadReservations(callNo, asked, false, reservations) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    const bool passOn = reservations.RecordCount() > 0 &&
                        LIB_ShowMsg(QStringLiteral("S有读者预约该书，是否将该书转为预约到书？")) == 1;

    LIB_DB_BeginTrans();
    // The record as it is stored now, locked: its keep end may have been
    // changed at another workstation (the keep days) or restarted at the
    // pickup desk since the list was read, and it is the stored one that
    // says whether the hold has expired and is fined.
    QHash<QString, QString> keepEnds;
    if (intLockOpenArrivals({row}, keepEnds) < 0) {
        subRollbackAndReport();
        return -1;
    }
    if (keepEnds.isEmpty()) return intArrivalGone();
    const QString keepEnd = keepEnds.constBegin().value();
    // The server's clock read under that lock, now that the worker has
    // answered (the day may have turned while the question was open): its
    // day dates the cancel and decides whether the hold has expired, its
    // time dates the penalty's records and the hand-over's.
    QString now;
    if (!LIB_GetSysValue(0, now)) {
        subRollbackAndReport();
        return -1;
    }
    const QString today = now.left(10);
    // The arrival record is closed before the loan is touched, and only
    // while it is still open: its row lock keeps a desk from handing the
    // copy over and another workstation from changing its keep days
    // meanwhile, and a record the reader has collected since the list was
    // loaded stops the cancel before the loan (now the reader's) would be
    // deleted.
    const int closed = intCloseArrival(pickup, today);
    if (closed < 0) {
        subRollbackAndReport();
        return -1;
    }
    if (closed == 0) return intArrivalGone();
    g_strSql = QStringLiteral(
                   "select lend_date from lend_hist where prop_no_f = %1 and cert_id_f = %2 and ret_date is null "
                   "order by lend_date desc")
                   .arg(q(m_strPropNo), q(m_strCertId));
    if (LIB_DB_SelectData(g_strSql, g_varResult, 0) < 0) {
        subRollbackAndReport();
        return -1;
    }
    const QString lendDate = g_varResult.RecordCount() > 0 ? g_varResult.text(0, 2) : QString();
    if (intTakeBackHoldCounts() < 0) {
        subRollbackAndReport();
        return -1;
    }
    const QStringList writes = {
        QStringLiteral("delete from lend_lst where prop_no = %1").arg(q(m_strPropNo)),
        // With no open history row the date is empty and nothing matches.
        QStringLiteral("delete from lend_hist where prop_no_f = %1 and cert_id_f = %2 and lend_date = %3")
            .arg(q(m_strPropNo), q(m_strCertId), q(lendDate)),
        QStringLiteral("update item set book_lend_flag = %1 where prop_no = %2").arg(q(QStringLiteral("0")), q(m_strPropNo)),
    };
    for (const QString& w : writes) {
        g_strSql = w;
        if (LIB_DB_Execute(g_strSql, 0) < 0) {
            subRollbackAndReport();
            return -1;
        }
    }
    // The penalty of an expired hold goes with its cancel, all or nothing:
    // written after the commit it could be lost for good (the cancel cannot
    // be repeated), so a failure of it undoes the cancel, which the worker
    // can then do again.
    if (m_lngPenaltyCount > 0 && keepEnd < today &&
        intRecordUncollected(m_strCertId, m_strPropNo, m_strCopyLocation, now) < 0) {
        subRollbackAndReport();
        return -1;
    }
    LIB_WriteOperLog(QStringLiteral("44008"), marcRecNo, m_strPropNo, m_strCertId, m_strCopyLocation, callNo, QString());
    const int passed = passOn ? intPassToReservation(row, now) : 0;
    if (passed < 0) return -1;
    if (LIB_DB_CommitTrans() < 0) {
        LIB_ShowDBError();
        return -1;
    }
    // The cancel is done: whatever fails from here on is told with it, once.
    // The worker who asked for the hand-over and got the cancel alone is
    // told so in any case: the copy now waits for the check-in at the
    // stacks, not for a reservation, and the worker must not believe
    // otherwise.
    LIB_AfterCommit told(passed > 0 ? QStringLiteral("该书的预约已被处理，没有转为预约到书；到书记录已删除")
                         : passOn   ? QStringLiteral("到书记录已删除，该书已转为预约到书")
                                    : QStringLiteral("到书记录已删除"),
                         kListNotReloaded);
    if (passed > 0) told.TellDone();
    cmbLocation_Click();
    return 0;
}

int frmFindManage::intReadReservations(const QString& callNo, const QString& today, bool lock,
                                       SelectResult& reservations) {
    g_strSql = QStringLiteral(
                   "select preg_lst.cert_id, preg_lst.preg_date, preg_lst.call_no, preg_lst.location, "
                   "preg_lst.preg_keep_days, preg_lst.preg_end_date, preg_lst.preg_notice_no, reader.name, "
                   "preg_lst.take_location from preg_lst, reader "
                   "where preg_lst.call_no = %1 and preg_lst.location = %2 and preg_lst.preg_end_date >= %3 "
                   "and preg_lst.preg_flag = %4 and preg_lst.cert_id = reader.cert_id "
                   "order by preg_lst.preg_no")
                   .arg(q(callNo), q(m_strCopyLocation), q(today), q(QStringLiteral("0")));
    if (lock) g_strSql += QStringLiteral(" FOR UPDATE nowait");
    return LIB_DB_SelectData(g_strSql, reservations, 0);
}

int frmFindManage::intPassToReservation(int row, const QString& now) {
    const QString today = now.left(10);
    const QString callNo = spdBook->GetText(COL_CALL_NO, row);
    const QString marcRecNo = spdBook->GetText(COL_MARC_REC_NO, row);
    const QString pickup = spdBook->GetText(COL_RET_LOCA, row);
    SelectResult reservations;
    if (intReadReservations(callNo, today, true, reservations) < 0) {
        const QString lockedSelect = g_strSql;
        // Reporting may write a log row and overwrite the error number.
        const long errNo = g_lngErrNo;
        subRollbackAndReport();
        if (errNo == 54) WaitRowLock(lockedSelect);
        return -1;
    }
    // Served or ended since the worker was asked: the cancel goes alone, as
    // after a no, and the caller says so.
    if (reservations.RecordCount() == 0) return 1;

    const QString firstCert = reservations.text(0, 2);
    const QString firstName = reservations.text(7, 2);
    const QString takeLocation = reservations.text(8, 2);
    g_strSql = QStringLiteral("lt_retpregbook_new %1,%2").arg(q(m_strPropNo), q(LIB_GetSysValue(4).toString()));
    if (LIB_DB_CallProc(g_strSql, 0) < 0) {
        subRollbackAndReport();
        return -1;
    }
    // A reader who collects in another location group needs the copy carried
    // there.
    if (GetLocaProperty(LIB_GetSysValue(3).toString()) != GetLocaProperty(takeLocation)) {
        g_strSql = QStringLiteral(
                       "update preg_arri_lst set take_flag = %1 where cert_id = %2 and prop_no = %3 "
                       "and pregarri_deal_flag = %4")
                       .arg(q(QStringLiteral("1")), q(firstCert), q(m_strPropNo), q(QStringLiteral("0")));
        if (LIB_DB_Execute(g_strSql, 0) < 0) {
            subRollbackAndReport();
            return -1;
        }
    }
    const QStringList args = {
        today,
        now.mid(10),
        m_strPropNo,
        callNo,
        spdBook->GetText(COL_TITLE, row),
        spdBook->GetText(COL_AUTHOR, row),
        GetLocationName(m_strCopyLocation),
        GetLocationName(pickup),
        GetLocationName(takeLocation),
        firstCert,
        firstName,
        g_strWorkerNo,
        marcRecNo,
    };
    QStringList quoted;
    for (const QString& a : args) quoted << q(a);
    g_strSql = QStringLiteral("insert_preg_renew ") + quoted.join(QLatin1Char(','));
    if (LIB_DB_CallProc(g_strSql, 0) < 0) {
        subRollbackAndReport();
        return -1;
    }
    LIB_WriteOperLog(QStringLiteral("42015"), marcRecNo, m_strPropNo, firstCert, GetLocationName(m_strCopyLocation),
                     callNo, QString());
    return 0;
}

int frmFindManage::intClearExpiredArrivals() {
    if (spdBook->MaxRows() < 1) return 0;
    if (LIB_ShowMsg(QStringLiteral("QCM003")) != 1) return 0;
    WaitCursor busy;
    auto fail = [this] {
        QApplication::restoreOverrideCursor();
        subRollbackAndReport();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return -1;
    };
    LIB_DB_BeginTrans();
    // Only the records the worker sees in the list: a record of a copy
    // outside the listed locations keeps its loan. They are locked first,
    // as stored now: a record collected at a desk since the list was loaded
    // is no longer among them and keeps the reader's loan, and a keep end
    // changed meanwhile (the keep days at another workstation, the
    // reception restarting the keep period) is the one that decides.
    QList<int> rows;
    for (int row = 1; row <= spdBook->MaxRows(); ++row) rows << row;
    QHash<QString, QString> keepEnds;
    if (intLockOpenArrivals(rows, keepEnds) < 0) return fail();
    // One reading of the server's clock for the whole run, under those
    // locks: the day that decides which holds have expired and dates them,
    // and the time the penalties' records are dated from.
    QString now;
    if (!LIB_GetSysValue(0, now)) return fail();
    const QString today = now.left(10);
    for (int row : rows) {
        subTakeRow(row);
        // Each hold once, and only while its stored keep end is before
        // today: the loan, the copy and the record of the others are left
        // as they are.
        const QString key = arrivalKey(m_strCertId, m_strPropNo);
        if (!keepEnds.contains(key)) continue;
        if (!(keepEnds.take(key) < today)) continue;
        const int closed = intCloseArrival(spdBook->GetText(COL_RET_LOCA, row), today);
        if (closed < 0) return fail();
        if (closed == 0) continue;
        if (intTakeBackHoldCounts() < 0) return fail();
        const QStringList writes = {
            QStringLiteral("delete from lend_lst where prop_no = %1").arg(q(m_strPropNo)),
            QStringLiteral("delete from lend_hist where prop_no_f = %1 and cert_id_f = %2 and ret_date is null")
                .arg(q(m_strPropNo), q(m_strCertId)),
            QStringLiteral("update item set book_lend_flag = %1 where prop_no = %2")
                .arg(q(QStringLiteral("0")), q(m_strPropNo)),
        };
        for (const QString& w : writes) {
            g_strSql = w;
            if (LIB_DB_Execute(g_strSql, 0) < 0) return fail();
        }
        if (m_lngPenaltyCount > 0 && intRecordUncollected(m_strCertId, m_strPropNo, m_strCopyLocation, now) < 0)
            return fail();
        LIB_WriteOperLog(QStringLiteral("44008"), spdBook->GetText(COL_MARC_REC_NO, row), m_strPropNo, m_strCertId,
                         m_strCopyLocation, spdBook->GetText(COL_CALL_NO, row), QString());
    }
    if (LIB_DB_CommitTrans() < 0) {
        QApplication::restoreOverrideCursor();
        LIB_ShowDBError();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return -1;
    }
    LIB_AfterCommit told(QStringLiteral("超过保留期的到书记录已删除"), kListNotReloaded);
    cmbLocation_Click();
    return 0;
}

int frmFindManage::intRecordUncollected(const QString& certId, const QString& propNo, const QString& copyLocation,
                                        const QString& now) {
    // A violation is addressed by its reader and punish date (to the
    // second), so no two records of a reader may share a second. The records
    // are dated from the one clock reading the cancel made under its locks,
    // each a second after the reader's latest record, as if a second passed
    // before each of them; a cancel made in the same second as the reader's
    // last one is dated after it too. Waiting for the second to pass instead
    // would keep the cancel's rows locked meanwhile.
    QDateTime at = storedMoment(now);
    if (!at.isValid())
        return LIB_SetPendingError(1003, -1, QStringLiteral("SYS_GetServerDate: no date and time in ") + now,
                                   QStringLiteral("intRecordUncollected"));
    // The reader's latest record and the expiries counted so far, in one
    // read: the new expiry makes one more.
    g_strSql = QStringLiteral(
                   "select max(punish_date), coalesce(sum(case when volt_code = %1 and volt_deal_flag = %2 then 1 "
                   "else 0 end), 0) from reader_volt_lst where cert_id = %3")
                   .arg(q(kVoltUncollected), q(kVoltExpiry), q(certId));
    if (LIB_DB_SelectData(g_strSql, g_varResult, 0) < 0) return -1;
    const QDateTime latest = storedMoment(g_varResult.text(0, 2));
    const double expiries = g_varResult.number(1, 2) + 1;
    if (latest.isValid() && latest >= at) at = latest.addSecs(1);

    const QString worker = LIB_GetSysValue(4).toString();
    g_strSql = QStringLiteral("LT_reader_volt_lst %1,%2,%3,%4,%5,null,null,null,null,%6,%7,null")
                   .arg(q(certId), q(storedText(at)), q(kVoltUncollected), q(propNo), q(copyLocation),
                        q(kVoltExpiry), q(worker));
    if (LIB_DB_CallProc(g_strSql, 0) < 0) return -1;
    if (expiries < m_lngPenaltyCount) return 0;
    at = at.addSecs(1);
    // Amounts and days as numbers; a value without a number counts 0, and
    // days are kept within a century so the date stays a date.
    const double value = LeadingNumber(m_strPenaltyValue);
    QString amount;
    QString endDate;
    QString flag;
    if (m_strPenaltyMode == QLatin1String("1")) {
        flag = QStringLiteral("2");
        amount = QString::number(std::round(value * 100) / 100, 'f', 2);
    } else {
        flag = m_strPenaltyMode == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("7");
        if (m_strPenaltyMode == QLatin1String("0") || m_strPenaltyMode == QLatin1String("2")) {
            // From the day of the reading, not of a record dated after it.
            const QDate today = QDate::fromString(now.left(10), QStringLiteral("yyyy-MM-dd"));
            const qint64 days = static_cast<qint64>(std::clamp(value, -36500.0, 36500.0));
            endDate = today.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
        }
    }
    g_strSql = QStringLiteral("LT_reader_volt_lst %1,%2,%3,null,null,%4,null,null,%5,%6,%7,%8")
                   .arg(q(certId), q(storedText(at)), q(kVoltUncollected), qOrNull(amount), qOrNull(endDate), q(flag),
                        q(worker), q(kPenaltyRemark));
    if (LIB_DB_CallProc(g_strSql, 0) < 0) return -1;
    // The expiries the penalty replaces, and nothing else of the reader's.
    g_strSql = QStringLiteral(
                   "delete from reader_volt_lst where cert_id = %1 and volt_deal_flag = %2 and volt_code = %3")
                   .arg(q(certId), q(kVoltExpiry), q(kVoltUncollected));
    if (LIB_DB_Execute(g_strSql, 0) < 0) return -1;
    if (m_strPenaltyMode != QLatin1String("2")) {
        g_strSql = QStringLiteral("update reader set volt_flag = %1 where cert_id = %2").arg(q(QStringLiteral("1")), q(certId));
        if (LIB_DB_Execute(g_strSql, 0) < 0) return -1;
    }
    return 0;
}

void frmFindManage::tbFindManage_ButtonClick(zvCommand* command) {
    LIB_GuardedSlot(this, "tbFindManage_ButtonClick", [&] {
        if (!command || spdBook->MaxRows() < 1) return;
        const QString key = command->Key();
        if (key == QLatin1String("Modify")) {
            const int row = spdBook->Row();
            intModifyKeepDays(row >= 1 && row <= spdBook->MaxRows() ? row : 1);
        } else if (key == QLatin1String("Delete")) {
            intCancelArrival();
        } else if (key == QLatin1String("DeleteOld")) {
            intClearExpiredArrivals();
        } else if (key == QLatin1String("Email")) {
            QWidget* mail = LoadRegisteredWindow(QStringLiteral("frmEmail"), window());
            if (!mail) {
                LIB_ShowMsg(kMsgNotAvailable);
                return;
            }
            const int index = cmbLocation->currentIndex();
            const QString location = index >= 0 && index < m_varLocations.RecordCount()
                                         ? m_varLocations.text(0, index + 2)
                                         : QStringLiteral("ALL");
            SetWindowValue(mail, "m_strLocation", location);
            if (auto* dialog = qobject_cast<QDialog*>(mail)) {
                dialog->exec();
            } else {
                mail->setWindowModality(Qt::ApplicationModal);
                mail->show();
            }
        }
    });
}

void frmFindManage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmFindManage::Form_Resize() {
    const int barHeight = tbFindManage->sizeHint().height();
    tbFindManage->setGeometry(0, 0, width(), barHeight);
    const int frameWidth = std::max(0, width() - TwipsToPixels(210));
    const int frameHeight = std::max(0, height() - TwipsToPixels(1000));
    fraBack->setGeometry(TwipsToPixels(105), barHeight + TwipsToPixels(60), frameWidth,
                         std::min(frameHeight, std::max(0, height() - barHeight - TwipsToPixels(120))));
    spdBook->setGeometry(TwipsToPixels(120), TwipsToPixels(300), std::max(0, fraBack->width() - TwipsToPixels(240)),
                         std::max(0, fraBack->height() - TwipsToPixels(420)));
}
