// The return list and the check-in list of the return-to-stacks window and
// the four prints of the window. They only read: the lists show arrival
// records of copies back from the reader side, by return date, and what the
// stacks have checked in of them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibGuard.h"
#include "MainSettings.h"
#include "PlatformGrid.h"
#include "PrintTable.h"
#include "basBMFunc.h"
#include "basCodeTable.h"
#include "frmReturnManage.h"
#include "msgbox.h"
#include "settings.h"
#include "GridCaptions.h"

namespace {

// Shown when a search or print finds no record; the first two belong to the two lists, the third
// to the direct prints.
const QString kNoReturns = QStringLiteral("没有任何委托回库数据。");
const QString kNoCheckList = QStringLiteral("没有任何委托验收数据。");
const QString kNoCheckPrint = QStringLiteral("没有任何书刊验收数据。");
// Print captions in grid column order from column 1; subGridPrint takes the first five or all six,
// and the direct prints use all six.
const QStringList kCaptions = {QStringLiteral("索书号"), QStringLiteral("财产号"), QStringLiteral("题名"),
                               QStringLiteral("责任者"), QStringLiteral("出版社"), QStringLiteral("馆藏地")};
// Grid column of the record number (hidden) and of the hold's return location.
constexpr int kMarcCol = 7;
// subFillList fills the return-location column only for a grid with at least eight columns.
constexpr int kReturnLocationCol = 8;

// Every value put into the SQL text here passes through LIB_SqlQuote.
QString q(const QString& text) { return LIB_SqlQuote(text); }
// Same yyyy-MM-dd form as the first ten characters that returnDateRange compares, so the text
// comparison orders days correctly.
QString dayText(const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyy-MM-dd")); }
// The last entry of each location or team combo stands for all of them and has no record of its
// own in the select result.
bool isLastEntry(const QComboBox* combo) { return combo->currentIndex() == combo->count() - 1; }

// Information box with a single OK button.
void showInfo(const QString& text) {
    PlatformMessageBox(MsgKind::Information, text, kProgramTitle, MsgButtons::Ok, kMsgOk);
}

// The record of a combo's entry in its select result (records from 2).
QString entryCode(const SelectResult& result, const QComboBox* combo) {
    // Field 0 of record index + 2; for example, the third entry (index 2) reads record 4.
    return result.text(0, combo->currentIndex() + 2);
}

// Subquery condition: every location whose location_property equals the given group code.
QString locationsOfGroup(const QString& group) {
    return QStringLiteral(" IN (SELECT location FROM location_lst WHERE location_property=") + q(group) +
           QStringLiteral(")");
}

// Return date (its first ten characters: a stored time of day still counts
// on its day) within the window, both ends included.
QString returnDateRange(const QString& from, const QString& to) {
    // With from equal to to, the window is that single day.
    return QStringLiteral(" substr(relegate_arri_lst.relegate_ret_date,1,10)>=") + q(from) +
           QStringLiteral(" AND substr(relegate_arri_lst.relegate_ret_date,1,10)<=") + q(to);
}

// Flags '4', '7' and '8' are the records not yet checked in; '5' is what the check-in list and
// prints count as checked in.
QString waitingFlags() {
    return QStringLiteral(" relegate_arri_lst.relegate_end_flag IN (") + q(QStringLiteral("4")) + QStringLiteral(",") +
           q(QStringLiteral("7")) + QStringLiteral(",") + q(QStringLiteral("8")) + QStringLiteral(")");
}

// Field 0 of record 2 of g_varLocalProperty, the group code used for the local locations.
QString localGroup() { return g_varLocalProperty.text(0, 2); }

// Shared by every query so that fields 0 to 3 are always call number, property number, record
// number and location; only the return list adds a fifth field.
const QString kListFields =
    QStringLiteral("SELECT item.call_no,item.prop_no,item.marc_rec_no,item.location");

// Heading lines of the prints.
QString infoDateFrom(const QString& d) { return QStringLiteral("还书起始日期：") + d; }
QString infoDateTo(const QString& d) { return QStringLiteral("还书截止日期：") + d; }
QString infoTotal(int n) { return QStringLiteral("总计：%1册").arg(n); }

}  // namespace

// Records of the date window not yet checked in whose copy has book_lend_flag '0'. They are
// limited to one chosen location, or, on the last entry, to all locations of the chosen team's
// group.
QString frmReturnManage::strReturnListSql() const {
    QString sql = kListFields + QStringLiteral(",relegate_arri_lst.relegate_ret_location") +
                  QStringLiteral(" FROM relegate_arri_lst,item WHERE") + returnDateRange(m_strDateFrom, m_strDateTo) +
                  QStringLiteral(" AND") + waitingFlags() + QStringLiteral(" AND item.book_lend_flag=") +
                  q(QStringLiteral("0")) + QStringLiteral(" AND relegate_arri_lst.prop_no=item.prop_no");
    // When checked, only holds whose return location lies in the local group are kept.
    if (chkReleRetLoca->isChecked())
        sql += QStringLiteral(" AND relegate_arri_lst.relegate_ret_location") + locationsOfGroup(localGroup());
    // On the last location entry, cmbReturnTeam decides the group; its own last entry is not
    // handled separately.
    if (!isLastEntry(cmbReturnLocation))
        sql += QStringLiteral(" AND item.location=") + q(entryCode(m_varReturnLocation, cmbReturnLocation));
    else
        sql += QStringLiteral(" AND item.location") + locationsOfGroup(entryCode(m_varTeam, cmbReturnTeam));
    return sql;
}

// optType[1] lists only checked-in records ('5') and optType[2] only waiting ones. Any other
// choice lists all four flags.
QString frmReturnManage::strCheckListSql() const {
    QString flags;
    if (optType[1]->isChecked())
        flags = QStringLiteral(" relegate_arri_lst.relegate_end_flag=") + q(QStringLiteral("5"));
    else if (optType[2]->isChecked())
        flags = waitingFlags();
    else
        flags = QStringLiteral(" relegate_arri_lst.relegate_end_flag IN (") + q(QStringLiteral("4")) +
                QStringLiteral(",") + q(QStringLiteral("5")) + QStringLiteral(",") + q(QStringLiteral("7")) +
                QStringLiteral(",") + q(QStringLiteral("8")) + QStringLiteral(")");
    QString sql = kListFields + QStringLiteral(" FROM relegate_arri_lst,item WHERE") +
                  returnDateRange(m_strDateFrom, m_strDateTo) +
                  QStringLiteral(" AND relegate_arri_lst.prop_no=item.prop_no AND") + flags;
    // On the last team entry, the return location is not filtered at all.
    if (!isLastEntry(cmbCheckTeam))
        sql += QStringLiteral(" AND relegate_arri_lst.relegate_ret_location") +
               locationsOfGroup(entryCode(m_varTeam, cmbCheckTeam));
    // On the last location entry, the list covers the local group's locations rather than a
    // team's.
    if (!isLastEntry(cmbCheckLocation))
        sql += QStringLiteral(" AND item.location=") + q(entryCode(m_varCheckLocation, cmbCheckLocation));
    else
        sql += QStringLiteral(" AND item.location") + locationsOfGroup(localGroup());
    return sql;
}

// No combo takes part here: always the local group's locations, with either flag '5' or the
// waiting flags.
QString frmReturnManage::strCheckPrintSql(bool checkedIn) const {
    return kListFields + QStringLiteral(" FROM relegate_arri_lst,item WHERE") +
           returnDateRange(m_strDateFrom, m_strDateTo) + QStringLiteral(" AND") +
           (checkedIn ? QStringLiteral(" relegate_arri_lst.relegate_end_flag=") + q(QStringLiteral("5"))
                      : waitingFlags()) +
           QStringLiteral(" AND item.location") + locationsOfGroup(localGroup()) +
           QStringLiteral(" AND relegate_arri_lst.prop_no=item.prop_no");
}

// Expects the caller to have set the wait cursor; every path restores it once. On a failed select
// the grid keeps its old rows; on no record it is emptied before the message.
void frmReturnManage::subFillList(PlatformGrid* grid, const QString& sql, bool withLocation, const QString& noData) {
    g_strSql = sql;
    SelectResult list;
    if (LIB_DB_SelectData(g_strSql, list, 0) < 0) {
        QApplication::restoreOverrideCursor();
        LIB_ShowDBError();
        return;
    }
    const int count = list.RecordCount();
    if (count == 0) {
        grid->SetMaxRows(0);
        QApplication::restoreOverrideCursor();
        showInfo(noData);
        return;
    }
    const int cols = grid->MaxCols();
    QVector<QStringList> rows(count);
    for (int i = 0; i < count; ++i) {
        // Select results hold their records from index 2.
        const int rec = i + 2;
        const QString marcRecNo = list.text(2, rec);
        // The global current record is overwritten for each row. Fields 0, 1 and 3 give title,
        // author and publisher.
        g_udtCurMarc = BM_ReadMarc(marcRecNo);
        // One entry more than the column count, so column numbers index the list directly and
        // entry 0 stays unused.
        QStringList row(cols + 1);
        row[COL_CALLNO] = list.text(0, rec);
        row[COL_PROPNO] = list.text(1, rec);
        row[COL_TITLE] = BM_GetMarcItem(g_udtCurMarc, 0);
        row[COL_AUTHOR] = BM_GetMarcItem(g_udtCurMarc, 1);
        row[COL_PUBL] = BM_GetMarcItem(g_udtCurMarc, 3);
        // With a single location chosen the column is hidden and left
        // empty: switching to "所有馆藏地" afterwards shows it empty until
        // the next search rather than showing names of another query.
        if (withLocation) row[kListLocationCol] = GetLocationName(list.text(3, rec));
        row[kMarcCol] = marcRecNo;
        // Field 4 exists only in the return list's select, which is paired with the grid wide
        // enough to reach this column.
        if (cols >= kReturnLocationCol) row[kReturnLocationCol] = GetLocationName(list.text(4, rec));
        rows[i] = row;
    }
    // Redraw is off while the whole table is replaced and the cells are fitted.
    grid->SetRedraw(false);
    grid->SetTable(rows);
    KeepCellsWhole(grid);
    grid->SetRedraw(true);
    QApplication::restoreOverrideCursor();
}

// The dates go into members first because the query builders and the print headings read them
// there.
void frmReturnManage::cmdReturnSearch_Click() {
    LIB_GuardedSlot(this, "cmdReturnSearch_Click", [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_strDateFrom = dayText(dtpReturnBegin);
        m_strDateTo = dayText(dtpReturnEnd);
        subFillList(spdReturnList, strReturnListSql(), isLastEntry(cmbReturnLocation), kNoReturns);
    });
}

void frmReturnManage::cmdCheckSearch_Click() {
    LIB_GuardedSlot(this, "cmdCheckSearch_Click", [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_strDateFrom = dayText(dtpCheckBegin);
        m_strDateTo = dayText(dtpCheckEnd);
        subFillList(spdCheckList, strCheckListSql(), isLastEntry(cmbCheckLocation), kNoCheckList);
    });
}

// Heading of the check-in print, following the same option buttons as strCheckListSql.
QString frmReturnManage::strCheckListTitle() const {
    if (optType[1]->isChecked()) return QStringLiteral("委托验收清单(已验收)");
    if (optType[2]->isChecked()) return QStringLiteral("委托验收清单(未验收)");
    return QStringLiteral("委托验收清单(全部)");
}

// Prints what the grid already holds, without querying again; an empty grid gives only the
// message. The heading dates are the shared members, so they show the window set by the latest
// search or direct print.
void frmReturnManage::subGridPrint(PlatformGrid* grid, QComboBox* team, QComboBox* location,
                                   const QString& teamCaption, const QString& app, const QString& noData) {
    if (grid->MaxRows() == 0) {
        showInfo(noData);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The location column is printed by the combo as it stands now; the
    // hold's return location of the return list never is.
    const int cols = isLastEntry(location) ? 6 : 5;
    QVector<int> gridCols;
    for (int c = 1; c <= cols; ++c) gridCols << c;
    // Each printed row carries its record number, taken from the hidden column.
    FillPrintTableFromGrid(grid, kCaptions.mid(0, cols), gridCols, [grid](int r) { return grid->GetText(kMarcCol, r); });
    FlexPrintShowList(this, app,
                      {app, infoDateFrom(m_strDateFrom), infoDateTo(m_strDateTo), teamCaption + team->currentText(),
                       QStringLiteral("馆藏地：") + location->currentText(), infoTotal(g_lngPrintRows),
                       FlexPrintClosingLine()});
    QApplication::restoreOverrideCursor();
}

void frmReturnManage::cmdReturnPrint_Click() {
    LIB_GuardedSlot(this, "cmdReturnPrint_Click", [&] {
        subGridPrint(spdReturnList, cmbReturnTeam, cmbReturnLocation, QStringLiteral("馆藏组："),
                     QStringLiteral("委托回库清单"), kNoReturns);
    });
}

void frmReturnManage::cmdCheckPrint_Click() {
    LIB_GuardedSlot(this, "cmdCheckPrint_Click", [&] {
        subGridPrint(spdCheckList, cmbCheckTeam, cmbCheckLocation, QStringLiteral("委托馆藏组："), strCheckListTitle(),
                     kNoCheckList);
    });
}

// Reads straight from the database with this tab's own date pickers, always for the local group.
// Each line has seven values: the record number first, then one value per caption.
void frmReturnManage::subDirectPrint(bool checkedIn) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_strDateFrom = dayText(dtpBegin);
    m_strDateTo = dayText(dtpEnd);
    g_strSql = strCheckPrintSql(checkedIn);
    SelectResult list;
    if (LIB_DB_SelectData(g_strSql, list, 0) < 0) {
        QApplication::restoreOverrideCursor();
        LIB_ShowDBError();
        return;
    }
    if (list.RecordCount() == 0) {
        QApplication::restoreOverrideCursor();
        showInfo(kNoCheckPrint);
        return;
    }
    QVector<QStringList> lines(list.RecordCount());
    for (int i = 0; i < lines.size(); ++i) {
        const int rec = i + 2;
        const QString marcRecNo = list.text(2, rec);
        g_udtCurMarc = BM_ReadMarc(marcRecNo);
        lines[i] = QStringList{marcRecNo,
                               list.text(0, rec),
                               list.text(1, rec),
                               BM_GetMarcItem(g_udtCurMarc, 0),
                               BM_GetMarcItem(g_udtCurMarc, 1),
                               BM_GetMarcItem(g_udtCurMarc, 3),
                               GetLocationName(list.text(3, rec))};
    }
    FillPrintTable(kCaptions, lines);
    const QString app = checkedIn ? QStringLiteral("书刊验收清单(已验收)") : QStringLiteral("书刊验收清单(未验收)");
    FlexPrintShowList(this, app,
                      {app, infoDateFrom(m_strDateFrom), infoDateTo(m_strDateTo), QString(), QString(),
                       infoTotal(g_lngPrintRows), FlexPrintClosingLine()});
    QApplication::restoreOverrideCursor();
}

// Checked-in copies ('5'); cmdUnCheck_Click below prints the waiting ones.
void frmReturnManage::cmdCheck_Click() {
    LIB_GuardedSlot(this, "cmdCheck_Click", [this] { subDirectPrint(true); });
}
void frmReturnManage::cmdUnCheck_Click() {
    LIB_GuardedSlot(this, "cmdUnCheck_Click", [this] { subDirectPrint(false); });
}
