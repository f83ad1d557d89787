/*
 * Runs the request management window: a list of titles with pending requests at the chosen
 * location, and under it the reader queue of the selected title. Choosing a location reloads the
 * titles (cmbLocation_Click), and clicking a title or releasing a key in its grid loads that
 * title's queue (intLoadQueue). The toolbar commands edit, cancel, reorder or purge requests. The
 * per-title commands open a transaction through blnBeginQueueWork, which also takes the queue
 * lock. Each command ends in a rollback with a report, or in a commit followed by a reload.
 * m_strCallNo and m_strCurLocation carry the selected title from step to step.
 */
#include "frmApplyManage.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <algorithm>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibGuard.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LibText.h"
#include "LoginState.h"
#include "PlatformGrid.h"
#include "basCodeTable.h"
#include "basHoldLocations.h"
#include "basHoldWindow.h"
#include "basHoldServer.h"
#include "basMailQueue.h"
#include "frmApplyEdit.h"
#include "msgbox.h"
#include "units.h"
#include "zvCommandBar.h"
#include "GridCaptions.h"

namespace {

// The last combo entry: its index equals m_varLocations.RecordCount(), which is how the code below
// tells "every location" from a single one.
const QString kAllLocations = QStringLiteral("不限馆藏地");
// Red marks a title whose requests have all expired; kSomeExpired marks a title where only some
// have.
const QColor kAllExpired(255, 0, 0);
const QColor kSomeExpired(0, 0, 128);

QString q(const QString& text) { return LIB_SqlQuote(text); }
QString q(const char* text) { return LIB_SqlQuote(QString::fromLatin1(text)); }

// A message box with the normal pointer, whatever the operation shows.
class NormalCursor {
public:
    // Lifts the override cursor only if one is set and remembers that, so the destructor puts a
    // wait cursor back; with no override set it does nothing either way.
    NormalCursor() : m_had(QApplication::overrideCursor() != nullptr) {
        if (m_had) QApplication::restoreOverrideCursor();
    }
    ~NormalCursor() {
        if (m_had) QApplication::setOverrideCursor(Qt::WaitCursor);
    }

private:
    bool m_had;
};

// The designed widths count characters of the design's font; where the font
// on this machine is wider, or a summary longer, a column grows so dates and
// names are not cut (never narrower than designed).
void growColumnsToText(PlatformGrid* grid) {
    // Columns are 1-based; column 0 holds the row numbers and is left as it is.
    for (int col = 1; col <= grid->MaxCols(); ++col) {
        if (grid->ColHidden(col)) continue;
        const int needed = grid->MaxTextColWidth(col);
        if (needed > grid->ColWidth(col)) grid->SetColWidth(col, needed);
    }
}

}  // namespace

// Builds the command bar, the location host and the two grids, wires the signals, runs Form_Load,
// and only then connects the combo's activation.
frmApplyManage::frmApplyManage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmApplyManage"));
    setWindowTitle(QStringLiteral("委托申请管理"));
    tbFindManage = BuildHoldWindowBar(this, QStringLiteral("tbFindManage"), ilsToolBar,
                                      {{"Modify", QStyle::SP_FileDialogDetailedView},
                                       {"Delete", QStyle::SP_DialogDiscardButton},
                                       {"DeleteUnFind", QStyle::SP_MessageBoxWarning},
                                       {"Up", QStyle::SP_ArrowUp},
                                       {"Down", QStyle::SP_ArrowDown},
                                       {"DeleteOld", QStyle::SP_TrashIcon},
                                       {"DeleteAllOld", QStyle::SP_DialogResetButton}});

    // The host item's area: the label and the location list sit over it.
    imgSearch = BuildLocationHost(this, lblTitle, cmbLocation);

    fraBack[0] = new QGroupBox(QStringLiteral("委托书架"), this);
    fraBack[0]->setObjectName(QStringLiteral("fraBack_0"));
    spdBook = new PlatformGrid(fraBack[0]);
    spdBook->setObjectName(QStringLiteral("spdBook"));
    // Widths count characters; the two zero-width columns carry the record number and the location
    // code that the commands read back, and they are hidden next.
    spdBook->SetColumnHeads({{"索书号", 10},
                             {"题名", 20},
                             {"责任者", 12},
                             {"出版社", 14},
                             {"书刊等级", 8},
                             {"<MARC_REC_NO>", 0},
                             {"<LOCATION>", 0},
                             {"馆藏地", 12},
                             {"申请人基本信息", 40}});
    spdBook->SetColHidden(COL_MARC_REC_NO, true);
    spdBook->SetColHidden(COL_LOCATION, true);
    // The queue frame is a child of the titles' frame, so Form_Resize places it in that frame's
    // coordinates.
    fraBack[1] = new QGroupBox(QStringLiteral("委托调整"), fraBack[0]);
    fraBack[1]->setObjectName(QStringLiteral("fraBack_1"));
    spdReader = new PlatformGrid(fraBack[1]);
    spdReader->setObjectName(QStringLiteral("spdReader"));
    spdReader->SetColumnHeads({{"证件号", 12},
                               {"姓名", 10},
                               {"读者类型", 10},
                               {"读者等级", 10},
                               {"委托日期", 18},
                               {"委托保留天数", 12},
                               {"委托截止日期", 12}});
    // Both grids are read-only with whole-row selection; changes go through the toolbar commands
    // and the double-click, not through the cells.
    for (PlatformGrid* g : {spdBook, spdReader}) {
        g->SetEditable(PlatformGrid::Editable::None);
        g->SetSelectionByRow(true);
    }

    connect(tbFindManage, &zvCommandBar::CommandClick, this, &frmApplyManage::tbFindManage_ButtonClick);
    connect(tbFindManage, &zvCommandBar::SizeChanged, this, &frmApplyManage::Form_Resize);
    connect(spdBook, &PlatformGrid::CellClicked, this, &frmApplyManage::spdBook_Click);
    connect(spdReader, &PlatformGrid::CellDoubleClicked, this, &frmApplyManage::spdReader_DblClick);
    // Lets eventFilter see key releases on the titles grid.
    spdBook->installEventFilter(this);
    Form_Load();
    connect(cmbLocation, QOverload<int>::of(&QComboBox::activated), this, [this] {
        LIB_GuardedSlot(this, "cmbLocation_Click", [this] { cmbLocation_Click(); });
    });
}

// SetMaxRows(0) empties both grids before the first layout and location load, so a failed load
// leaves empty lists.
void frmApplyManage::Form_Load() {
    LIB_CenterForm(this, 0);
    subInitToolbar();
    spdBook->SetMaxRows(0);
    spdReader->SetMaxRows(0);
    Form_Resize();
    subLoadLocations();
}

void frmApplyManage::subInitToolbar() {
    const int sep = zvCommand::Separator;
    const int button = zvCommand::Command;
    BuildCommandBar(tbFindManage, ilsToolBar,
                    {{"Split1", sep, "", ""},
                     {"Search", zvCommand::HostItem, "", ""},
                     {"Split2", sep, "", ""},
                     {"Modify", button, "修改", "修改选择的申请记录"},
                     {"Delete", button, "删除", "删除选择的申请记录"},
                     {"DeleteUnFind", button, "无效", "将选择的申请记录置为未找到图书状态"},
                     {"Up", button, "上移", "提高选择的申请读者优先级"},
                     {"Down", button, "下移", "降低选择的申请读者优先级"},
                     {"Split3", sep, "", ""},
                     {"DeleteOld", button, "清除", "删除选择的书目所有过期申请记录"},
                     {"DeleteAllOld", button, "清空", "删除选择的馆藏地所有过期申请记录"},
                     {"Split4", sep, "", ""}},
                    imgSearch);
}

// The titles are queried only after the locations loaded; the true argument preselects the
// all-locations entry.
void frmApplyManage::subLoadLocations() {
    if (LoadAllHoldLocations(m_varLocations, cmbLocation, kAllLocations, true) == 0) cmbLocation_Click();
}

// Rebuilds the titles grid from two selects that share one FROM/WHERE text: first the titles, then
// one row per request with the reader's name for the summaries. If either select fails, the grids
// and m_varTitles keep what they had; on success the queue grid is also cleared.
int frmApplyManage::cmbLocation_Click() {
    WaitCursor busy;
    const int index = cmbLocation->currentIndex();
    // An index inside the location records gives that location's code; the trailing all-entry
    // (index == RecordCount) gives an empty string, so no location filter is added.
    const QString location =
        index >= 0 && index < m_varLocations.RecordCount() ? m_varLocations.text(0, index + 2) : QString();
    // "%1" is put back as a literal placeholder so the shared clause can later take nothing for
    // the titles query and ", reader" for the summary query.
    QString where = QStringLiteral(
                        " from relegate_lst, call_no_lst, marc, location_sort%1 where relegate_lst.relegate_flag = %2 "
                        "and relegate_lst.call_no = call_no_lst.call_no and call_no_lst.marc_rec_no = marc.marc_rec_no "
                        "and relegate_lst.location = location_sort.location and location_sort.oper_type = %3")
                        .arg(QStringLiteral("%1"), q(kPending), q("3"));
    if (!location.isEmpty()) where += QStringLiteral(" and relegate_lst.location = ") + q(location);
    SelectResult titles, summary;
    // distinct folds the many requests of one title at one location into one row, listed by the
    // location's sequence and then the call number.
    g_strSql = QStringLiteral(
                   "select distinct call_no_lst.call_no, call_no_lst.marc_rec_no, call_no_lst.lend_grd, "
                   "relegate_lst.location, marc.m_title, marc.m_author, marc.m_publisher, location_sort.sequence") +
               where.arg(QString()) + QStringLiteral(" order by location_sort.sequence, call_no_lst.call_no");
    if (LIB_DB_SelectData(g_strSql, titles, 0) < 0) {
        // NormalCursor lifts the WaitCursor's hourglass while the error box is up and puts it back
        // afterwards.
        NormalCursor normal;
        LIB_ShowDBError(QStringLiteral("申请列表没有重新读出，显示的仍是原来的列表"));
        return -1;
    }
    g_strSql = QStringLiteral(
                   "select relegate_lst.relegate_end_date, relegate_lst.relegate_date, reader.name, "
                   "call_no_lst.call_no, relegate_lst.location") +
               where.arg(QStringLiteral(", reader")) +
               QStringLiteral(" and relegate_lst.cert_id = reader.cert_id order by location_sort.sequence, "
                              "call_no_lst.call_no, relegate_lst.relegate_end_date");
    if (LIB_DB_SelectData(g_strSql, summary, 0) < 0) {
        NormalCursor normal;
        LIB_ShowDBError(QStringLiteral("申请列表没有重新读出，显示的仍是原来的列表"));
        return -1;
    }
    // Stored only after both selects succeeded.
    m_varTitles = titles;
    // The summaries are gathered by title and location, so a title's cell
    // does not depend on the two queries ordering their rows alike.
    struct Summary {
        QString text;
        int state = 0;  // 0 none expired yet, 1 all so far expired, 2 some
    };
    QHash<QString, Summary> summaries;
    // Today only colours the list: without it the titles are listed
    // uncoloured.
    QString today;
    // A missing server date is reported but does not stop the load: today stays empty and every
    // title keeps state 0, so nothing is coloured.
    if (!LIB_GetSysValue(1, today)) {
        NormalCursor normal;
        LIB_ShowDBError(QStringLiteral("申请列表已重新读出，但读不到服务器日期，过期的申请没有标出颜色"));
    }
    for (int r = 2; r < summary.RecordCount() + 2; ++r) {
        // The key is call number, a NUL, then location code; the separator keeps "A"+"BC" and
        // "AB"+"C" apart.
        Summary& s = summaries[summary.text(3, r) + QChar(0) + summary.text(4, r)];
        const QString end = summary.text(0, r);
        // Each request adds "[end|request day|name]", with the request date cut to its day, in
        // end-date order.
        s.text += QStringLiteral("[%1|%2|%3]").arg(end, summary.text(1, r).left(10), summary.text(2, r));
        if (today.isEmpty()) continue;
        // Dates compare as strings. Within a title the rows come by end date, so the expired ones
        // come first: an end before today sets state 1, and a later end not before today turns 1
        // into 2. For example, ends 05-01 and 05-20 with today 05-10 go 0→1→2, while ends that are
        // all before today stay at 1.
        if (end < today) {
            if (s.state == 0) s.state = 1;
        } else if (s.state == 1) {
            s.state = 2;
        }
    }
    // Redraw stays off while the table, colours and widths change, and is turned back on at the
    // end.
    spdBook->SetRedraw(false);
    QVector<QStringList> rows;
    rows.reserve(m_varTitles.RecordCount());
    QList<QPair<int, QColor>> colours;
    for (int i = 0; i < m_varTitles.RecordCount(); ++i) {
        const int rec = i + 2;
        // COL_BOOK_COUNT+1 cells: index 0 holds the 1-based row number, and the COL_ constants
        // index the rest.
        QStringList cells(COL_BOOK_COUNT + 1);
        cells[0] = QString::number(i + 1);
        cells[COL_CALL_NO] = m_varTitles.text(0, rec);
        cells[COL_TITLE] = m_varTitles.text(4, rec);
        cells[COL_AUTHOR] = m_varTitles.text(5, rec);
        cells[COL_PUBLISHER] = m_varTitles.text(6, rec);
        cells[COL_LEND_GRD] = GetLendGradeText(m_varTitles.text(2, rec));
        cells[COL_MARC_REC_NO] = m_varTitles.text(1, rec);
        cells[COL_LOCATION] = m_varTitles.text(3, rec);
        cells[COL_LOCATION_NAME] = GetLocationName(m_varTitles.text(3, rec));
        // value() gives an empty Summary for a title with no summary rows, which leaves its cell
        // empty and uncoloured.
        const Summary s = summaries.value(m_varTitles.text(0, rec) + QChar(0) + m_varTitles.text(3, rec));
        cells[COL_SUMMARY] = s.text;
        rows << cells;
        // Grid rows are 1-based, hence i + 1; the colours are gathered here and applied after
        // SetTable.
        if (s.state == 1) colours << qMakePair(i + 1, kAllExpired);
        if (s.state == 2) colours << qMakePair(i + 1, kSomeExpired);
    }
    spdBook->SetTable(rows);
    KeepCellsWhole(spdBook);
    spdBook->SetMaxCols(COL_BOOK_COUNT);
    for (const auto& c : colours) spdBook->SetRangeForeColor(c.first, 1, c.first, COL_BOOK_COUNT, c.second);
    growColumnsToText(spdBook);
    spdBook->SetRedraw(true);
    // A new title list drops whatever queue was shown, both the grid and m_varQueue.
    spdReader->SetMaxRows(0);
    m_varQueue = SelectResult();
    // Empty when every location is shown.
    m_strCurLocation = location;
    return 0;
}

// Loads the pending queue of a title row. Any row outside 1..MaxRows returns 0 and leaves the grid
// alone.
int frmApplyManage::intLoadQueue(int titleRow) {
    if (titleRow < 1 || titleRow > spdBook->MaxRows()) return 0;
    // The title is recorded before the select, so later commands act on this title even when the
    // reload below fails.
    m_strCallNo = spdBook->GetText(COL_CALL_NO, titleRow);
    m_strCurLocation = spdBook->GetText(COL_LOCATION, titleRow);
    // Ordered by relegate_no, so the grid's row order is the queue order.
    g_strSql = QStringLiteral(
                   "select relegate_lst.cert_id, reader.name, reader.redr_type_code, reader.lend_grd, "
                   "relegate_lst.relegate_date, relegate_lst.relegate_keep_days, relegate_lst.relegate_end_date, "
                   "relegate_lst.relegate_no from relegate_lst, reader where relegate_lst.location = %1 "
                   "and relegate_lst.call_no = %2 and relegate_lst.relegate_flag = %3 "
                   "and relegate_lst.cert_id = reader.cert_id order by relegate_lst.relegate_no")
                   .arg(q(m_strCurLocation), q(m_strCallNo), q(kPending));
    SelectResult queue;
    if (LIB_DB_SelectData(g_strSql, queue, 0) < 0) {
        LIB_ShowDBError(QStringLiteral("读者排队列表没有重新读出，显示的仍是原来的列表"));
        return -1;
    }
    m_varQueue = queue;
    QString today;
    // A missing server date is reported but not fatal: the queue is still shown, with nothing
    // coloured.
    if (!LIB_GetSysValue(1, today))
        LIB_ShowDBError(QStringLiteral("读者排队列表已重新读出，但读不到服务器日期，过期的申请没有标为红色"));
    spdReader->SetRedraw(false);
    QVector<QStringList> rows;
    QList<int> expired;
    for (int i = 0; i < m_varQueue.RecordCount(); ++i) {
        const int rec = i + 2;
        rows << QStringList{QString::number(i + 1),
                            m_varQueue.text(0, rec),
                            m_varQueue.text(1, rec),
                            GetReaderTypeName(m_varQueue.text(2, rec)),
                            GetLendGradeText(m_varQueue.text(3, rec)),
                            m_varQueue.text(4, rec),
                            m_varQueue.text(5, rec),
                            m_varQueue.text(6, rec)};
        // Only end dates before today turn red; an end date equal to today still counts as in
        // force.
        if (!today.isEmpty() && m_varQueue.text(6, rec) < today) expired << i + 1;
    }
    spdReader->SetTable(rows);
    KeepCellsWhole(spdReader);
    spdReader->SetMaxCols(RCOL_COUNT);
    for (int r : expired) spdReader->SetRangeForeColor(r, 1, r, RCOL_COUNT, kAllExpired);
    growColumnsToText(spdReader);
    spdReader->SetRedraw(true);
    return 0;
}

// Clicks on the header row (row 0 or below) are ignored.
void frmApplyManage::spdBook_Click(int row, int) {
    LIB_GuardedSlot(this, "spdBook_Click", [&] {
        if (row >= 1) intLoadQueue(row);
    });
}

// Row bounds are checked here as well as inside intModifyKeepDays.
void frmApplyManage::spdReader_DblClick(int row, int) {
    LIB_GuardedSlot(this, "spdReader_DblClick", [&] {
        if (row < 1 || row > spdReader->MaxRows()) return;
        intModifyKeepDays(row);
    });
}

// Every event passes on unchanged; each key release on the titles grid reloads the queue of its
// current row, whether or not the key moved it.
bool frmApplyManage::eventFilter(QObject* watched, QEvent* e) {
    // The arrow keys move the active title: its queue follows on release.
    if (watched == spdBook && e->type() == QEvent::KeyRelease) intLoadQueue(spdBook->Row());
    return QWidget::eventFilter(watched, e);
}

// DeleteAllOld needs only a non-empty title list; every other command needs a non-empty queue.
// Modify takes the active queue row, and the others take the active title through blnTakeTitle.
void frmApplyManage::tbFindManage_ButtonClick(zvCommand* command) {
    LIB_GuardedSlot(this, "tbFindManage_ButtonClick", [&] {
        if (!command) return;
        const QString key = command->Key();
        if (key == QLatin1String("DeleteAllOld")) {
            if (spdBook->MaxRows() >= 1) intClearLocationExpired();
            return;
        }
        if (spdReader->MaxRows() < 1) return;
        if (key == QLatin1String("Modify"))
            intModifyKeepDays(intActiveQueueRow());
        else if (key == QLatin1String("Delete"))
            intCancelRequest(QString::fromLatin1(kCancelled));
        else if (key == QLatin1String("DeleteUnFind"))
            intCancelRequest(QString::fromLatin1(kNotFound));
        else if (key == QLatin1String("Up"))
            intMoveRequest(0);
        else if (key == QLatin1String("Down"))
            intMoveRequest(1);
        else if (key == QLatin1String("DeleteOld"))
            intClearTitleExpired();
    });
}

// ------------------------------------------------------------ queue work

bool frmApplyManage::blnTakeTitle(QString& marcRecNo) {
    // Copies the active title's call number and location into the members that the SQL uses;
    // returns false when no title row is active, and callers then do nothing.
    const int row = spdBook->Row();
    if (row < 1 || row > spdBook->MaxRows()) return false;
    m_strCallNo = spdBook->GetText(COL_CALL_NO, row);
    marcRecNo = spdBook->GetText(COL_MARC_REC_NO, row);
    m_strCurLocation = spdBook->GetText(COL_LOCATION, row);
    return true;
}

int frmApplyManage::intActiveQueueRow() const {
    // With no active queue row the head of the queue (row 1) is used.
    const int row = spdReader->Row();
    return row >= 1 && row <= spdReader->MaxRows() ? row : 1;
}

// Rolls back first, then shows the pending database error; returns -1 so callers can return it
// directly.
int frmApplyManage::intRollbackAndReport() {
    LIB_DB_Rollback();
    LIB_ShowDBError();
    return -1;
}

// Opens a transaction and calls LockRequestQueue for m_strCallNo at m_strCurLocation; a lock
// failure is rolled back and reported, and the caller must then stop.
bool frmApplyManage::blnBeginQueueWork() {
    if (LIB_DB_BeginTrans() < 0) {
        LIB_ShowDBError();
        return false;
    }
    if (LockRequestQueue(m_strCallNo, m_strCurLocation) < 0) {
        intRollbackAndReport();
        return false;
    }
    return true;
}

// The requester's relegate_no among the pending requests of this title and location: -2 when the
// select fails, -1 when the request is no longer pending, or else the number from the first record
// (row 2).
int frmApplyManage::intCurrentNumber(const QString& certId) {
    g_strSql = QStringLiteral(
                   "select relegate_no from relegate_lst where cert_id = %1 and call_no = %2 and location = %3 "
                   "and relegate_flag = %4")
                   .arg(q(certId), q(m_strCallNo), q(m_strCurLocation), q(kPending));
    SelectResult r;
    if (LIB_DB_SelectData(g_strSql, r, 0) < 0) return -2;
    return r.RecordCount() > 0 ? static_cast<int>(r.number(0, 2)) : -1;
}

// Rolls back, tells the worker the request was already handled, and reloads the active title's
// queue (row 1 when none is active) so the list shows its current state.
int frmApplyManage::intHandledElsewhere() {
    LIB_DB_Rollback();
    LIB_ShowMsg(QStringLiteral("I该申请记录已被处理（取书、取消或删除），没有修改。"));
    const int row = spdBook->Row();
    intLoadQueue(row >= 1 ? row : 1);
    return -1;
}

// A failed commit is reported and nothing is reloaded; after a successful commit the queue reload
// runs while LIB_AfterCommit is in scope.
int frmApplyManage::intCommitAndReload(const QString& done) {
    if (LIB_DB_CommitTrans() < 0) {
        LIB_ShowDBError();
        return -1;
    }
    // Done: a reload that fails is told with what was done, once.
    LIB_AfterCommit told(done, QStringLiteral("读者排队列表没有全部重新读出"));
    intLoadQueue(spdBook->Row());
    return 0;
}

// Each log row carries the current title's call number and location.
void frmApplyManage::subLog(const QString& code, const QString& marcRecNo, const QString& certId) {
    LIB_WriteOperLog(code, marcRecNo, QString(), certId, m_strCurLocation, m_strCallNo, QString());
}

// Fills the m_str members that frmApplyEdit reads and writes, runs it modally in its own scope so
// it is gone before the database work, and on g_blnOk stores the new keep days and end date for
// this reader's pending request.
int frmApplyManage::intModifyKeepDays(int queueRow) {
    if (queueRow < 1 || queueRow > spdReader->MaxRows()) return 0;
    QString marcRecNo;
    if (!blnTakeTitle(marcRecNo)) return 0;
    m_strCertId = spdReader->GetText(RCOL_CERT_ID, queueRow);
    m_strBeginDate = spdReader->GetText(RCOL_DATE, queueRow);
    m_strKeepDay = spdReader->GetText(RCOL_KEEP_DAYS, queueRow);
    m_strEndDate = spdReader->GetText(RCOL_END_DATE, queueRow);
    {
        frmApplyEdit dialog(this, window());
        dialog.exec();
    }
    if (!g_blnOk) return 0;
    if (!blnBeginQueueWork()) return -1;
    g_strSql = QStringLiteral(
                   "update relegate_lst set relegate_keep_days = %1, relegate_end_date = %2 "
                   "where cert_id = %3 and call_no = %4 and relegate_flag = %5")
                   .arg(q(m_strKeepDay), q(m_strEndDate), q(m_strCertId), q(m_strCallNo), q(kPending));
    if (LIB_DB_Execute(g_strSql, 0) < 0) return intRollbackAndReport();
    // No row changed means the request left the pending state after the list was read.
    if (LIB_DB_RowsAffected() == 0) return intHandledElsewhere();
    subLog(QStringLiteral("44005"), marcRecNo, m_strCertId);
    return intCommitAndReload(QStringLiteral("保留天数已修改"));
}

// Cancels (kCancelled) or marks not found (kNotFound) the active requester: the request leaves the
// pending state with number 0, and every later pending request moves up one place. For not found,
// the '106' notice is queued first, in the same transaction.
int frmApplyManage::intCancelRequest(const QString& newState) {
    if (newState == QLatin1String(kNotFound)) {
        // The question with the window's caption; OK stands for Yes.
        if (PlatformMessageBox(MsgKind::Question, QStringLiteral("是否将选择记录置为无效并给读者发送未找到图书通知？"),
                               windowTitle(), MsgButtons::OkCancel, kMsgOk, this) != kMsgOk)
            return 0;
    } else if (LIB_ShowMsg(QStringLiteral("QCM003")) != 1) {
        return 0;
    }
    QString marcRecNo;
    if (!blnTakeTitle(marcRecNo)) return 0;
    m_strCertId = spdReader->GetText(RCOL_CERT_ID, intActiveQueueRow());
    if (!blnBeginQueueWork()) return -1;
    // The requester's place as it stands now: the desk or the stacks may
    // have moved the queue since the list was loaded.
    const int number = intCurrentNumber(m_strCertId);
    if (number == -2) return intRollbackAndReport();
    if (number == -1) return intHandledElsewhere();
    if (newState == QLatin1String(kNotFound) && QueueNotFoundNotice(m_strCertId, m_strCallNo) < 0)
        return intRollbackAndReport();
    g_strSql = QStringLiteral(
                   "update relegate_lst set relegate_flag = %1, relegate_no = %2 "
                   "where cert_id = %3 and call_no = %4 and relegate_flag = %5")
                   .arg(q(newState), q("0"), q(m_strCertId), q(m_strCallNo), q(kPending));
    if (LIB_DB_Execute(g_strSql, 0) < 0) return intRollbackAndReport();
    // Closes the gap; for example, cancelling number 2 of a queue of 4 renumbers 3 and 4 to 2 and
    // 3.
    g_strSql = QStringLiteral(
                   "update relegate_lst set relegate_no = relegate_no - 1 where call_no = %1 and location = %2 "
                   "and relegate_no > %3 and relegate_flag = %4")
                   .arg(q(m_strCallNo), q(m_strCurLocation), q(QString::number(number)), q(kPending));
    if (LIB_DB_Execute(g_strSql, 0) < 0) return intRollbackAndReport();
    subLog(QStringLiteral("44006"), marcRecNo, m_strCertId);
    return intCommitAndReload(newState == QLatin1String(kNotFound) ? QStringLiteral("申请已置为无效，未找到图书通知已发出")
                                                                  : QStringLiteral("申请已取消"));
}

// direction 0 moves up (towards number 1) and 1 moves down, by swapping numbers with whoever holds
// the next number under the lock; for example, moving number 3 up swaps with the current holder of
// 2.
int frmApplyManage::intMoveRequest(int direction) {
    // A one-row queue, the first row moving up or the last row moving down has nothing to swap
    // with, judged by the list on screen.
    if (spdReader->MaxRows() == 1) return 0;
    const int row = intActiveQueueRow();
    if (direction == 1 && row == spdReader->MaxRows()) return 0;
    if (direction == 0 && row == 1) return 0;
    QString marcRecNo;
    if (!blnTakeTitle(marcRecNo)) return 0;
    const QString certId = spdReader->GetText(RCOL_CERT_ID, row);
    if (!blnBeginQueueWork()) return -1;
    // Under the lock: the requester's number now, and the requester right
    // before or after it now (not the neighbour the old list showed).
    const int number = intCurrentNumber(certId);
    if (number == -2) return intRollbackAndReport();
    if (number == -1) return intHandledElsewhere();
    const int wanted = direction == 0 ? number - 1 : number + 1;
    g_strSql = QStringLiteral(
                   "select cert_id from relegate_lst where call_no = %1 and location = %2 and relegate_no = %3 "
                   "and relegate_flag = %4")
                   .arg(q(m_strCallNo), q(m_strCurLocation), q(QString::number(wanted)), q(kPending));
    SelectResult neighbour;
    if (LIB_DB_SelectData(g_strSql, neighbour, 0) < 0) return intRollbackAndReport();
    if (neighbour.RecordCount() != 1) {
        // First or last by now: nothing to swap; the list shows why.
        LIB_DB_Rollback();
        intLoadQueue(spdBook->Row());
        return 0;
    }
    const QString otherCert = neighbour.text(0, 2);
    // Both entries refer to strings that live through the loop; the requester takes the wanted
    // number and the neighbour takes the old one.
    const struct {
        const QString& cert;
        int number;
    } moves[] = {{certId, wanted}, {otherCert, number}};
    for (const auto& m : moves) {
        g_strSql = QStringLiteral(
                       "update relegate_lst set relegate_no = %1 where cert_id = %2 and call_no = %3 "
                       "and relegate_flag = %4")
                       .arg(q(QString::number(m.number)), q(m.cert), q(m_strCallNo), q(kPending));
        if (LIB_DB_Execute(g_strSql, 0) < 0) return intRollbackAndReport();
        // Each of the two renumbered readers gets a 44005 log row.
        subLog(QStringLiteral("44005"), marcRecNo, m.cert);
    }
    // The reload renumbers the rows, so the moved reader is found again by certificate number and
    // made the active row.
    if (intCommitAndReload(QStringLiteral("排队顺序已调整")) < 0) return -1;
    // The moved requester stays the active row.
    for (int r = 1; r <= spdReader->MaxRows(); ++r)
        if (spdReader->GetText(RCOL_CERT_ID, r) == certId) spdReader->SetActiveCell(1, r);
    return 0;
}

// Cancels every pending request of this title and location whose end date is before today and logs
// each reader, all in one locked transaction.
int frmApplyManage::intClearTitleExpired() {
    if (LIB_ShowMsg(QStringLiteral("QCM003")) != 1) return 0;
    QString marcRecNo;
    if (!blnTakeTitle(marcRecNo)) return 0;
    if (!blnBeginQueueWork()) return -1;
    QString today;
    if (!LIB_GetSysValue(1, today)) return intRollbackAndReport();
    const QString where = QStringLiteral(
                              " where call_no = %1 and location = %2 and relegate_end_date < %3 and relegate_flag = %4")
                              .arg(q(m_strCallNo), q(m_strCurLocation), q(today), q(kPending));
    // The requests that expire now, under the lock: those are cancelled and
    // logged, whatever the list on screen still shows.
    SelectResult expired;
    // Ordered by relegate_no, so the log rows follow the queue order.
    if (LIB_DB_SelectData(QStringLiteral("select cert_id from relegate_lst") + where + QStringLiteral(" order by relegate_no"),
                          expired, 0) < 0)
        return intRollbackAndReport();
    g_strSql = QStringLiteral("update relegate_lst set relegate_flag = %1, relegate_no = %2").arg(q(kCancelled), q("0")) +
               where;
    if (LIB_DB_Execute(g_strSql, 0) < 0) return intRollbackAndReport();
    for (int r = 2; r < expired.RecordCount() + 2; ++r) subLog(QStringLiteral("44006"), marcRecNo, expired.text(0, r));
    return intCommitAndReload(QStringLiteral("该书过期的申请已取消"));
}

// Cancels the expired pending requests of the chosen location, or of every location when the
// all-entry is chosen, then reloads the title list.
int frmApplyManage::intClearLocationExpired() {
    if (LIB_ShowMsg(QStringLiteral("QCM003")) != 1) return 0;
    WaitCursor busy;
    // One reading of the clock dates the cancels and their log rows.
    QString stamp;
    // Value 0 is a date and time: today is its first ten characters and now its last eight; for
    // example, "2024-05-10 14:03:22" gives "2024-05-10" and "14:03:22".
    if (!LIB_GetSysValue(0, stamp)) {
        NormalCursor normal;
        LIB_ShowDBError();
        return -1;
    }
    const QString today = stamp.left(10);
    const QString now = stamp.right(8);
    const int index = cmbLocation->currentIndex();
    // False for the all-entry index, which leaves the statement unrestricted by location.
    const bool oneLocation = index >= 0 && index < m_varLocations.RecordCount();
    QString covered = QStringLiteral("relegate_flag = %1 and relegate_end_date < %2").arg(q(kPending), q(today));
    if (oneLocation) covered += QStringLiteral(" and location = ") + q(m_strCurLocation);
    // One statement cancels the expired requests and logs exactly those it
    // cancelled: a request that expires or is served between a separate log
    // insert and the update can neither go unlogged nor be logged wrongly.
    g_strSql = QStringLiteral(
                   "with purged as (update relegate_lst set relegate_flag = %1, relegate_no = %2 where %3 "
                   "returning cert_id, call_no, location) "
                   "insert into log_detl (log_type, log_date, log_time, wkr_no, computer, location_name, marc_rec_no, "
                   "cert_id, data1, data2) "
                   "select %4, %5, %6, %7, %8, %9, call_no_lst.marc_rec_no, purged.cert_id, location_lst.location_name, "
                   "purged.call_no from purged left join call_no_lst on call_no_lst.call_no = purged.call_no "
                   "left join location_lst on location_lst.location = purged.location")
                   .arg(q(kCancelled), q("0"), covered, q(QStringLiteral("44006")), q(today), q(now), q(g_strWorkerNo),
                        q(g_strComputerName), q(GetLocationName(g_strLocation)));
    LIB_DB_BeginTrans();
    if (LIB_DB_Execute(g_strSql, 0) < 0) {
        NormalCursor normal;
        return intRollbackAndReport();
    }
    if (LIB_DB_CommitTrans() < 0) {
        NormalCursor normal;
        LIB_ShowDBError();
        return -1;
    }
    // Reloads the titles for the combo's current choice; that reload reports its own failures.
    LIB_AfterCommit told(QStringLiteral("过期的申请已取消"), QStringLiteral("申请列表没有全部重新读出"));
    cmbLocation_Click();
    return 0;
}

// The base handler runs first, then the layout is redone for the new size.
void frmApplyManage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

// Lays out in twips converted to pixels and clamped at zero: the bar across the top, the titles
// frame under it, and inside that frame the titles grid above the queue frame.
void frmApplyManage::Form_Resize() {
    const int barHeight = tbFindManage->sizeHint().height();
    tbFindManage->setGeometry(0, 0, width(), barHeight);
    const int frameWidth = std::max(0, width() - TwipsToPixels(210));
    // The smaller of two heights: the window less 1000 twips, and the window less the bar and 120
    // twips.
    const int frameHeight = std::max(0, std::min(height() - TwipsToPixels(1000), height() - barHeight - TwipsToPixels(120)));
    fraBack[0]->setGeometry(TwipsToPixels(105), barHeight + TwipsToPixels(60), frameWidth, frameHeight);
    // The queue takes the lower part of the titles' frame.
    const int queueHeight = std::max(TwipsToPixels(1500), frameHeight * 2 / 5);
    const int innerWidth = std::max(0, frameWidth - TwipsToPixels(240));
    fraBack[1]->setGeometry(TwipsToPixels(120), std::max(0, frameHeight - queueHeight - TwipsToPixels(100)), innerWidth,
                            queueHeight);
    spdBook->setGeometry(TwipsToPixels(120), TwipsToPixels(300), innerWidth,
                         std::max(0, frameHeight - queueHeight - TwipsToPixels(500)));
    spdReader->setGeometry(TwipsToPixels(105), TwipsToPixels(300), std::max(0, innerWidth - TwipsToPixels(210)),
                           std::max(0, queueHeight - TwipsToPixels(420)));
}
