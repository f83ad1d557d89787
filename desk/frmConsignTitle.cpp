// The desk's title search: titles by call number, title, author or
// publisher; the copies of a chosen title by location with the requests
// already waiting there; and the current loans of a title at a location.
// Everything here reads; the counts shown are a snapshot that the
// submission tests again under locks.
#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibText.h"
#include "MainSettings.h"
#include "GridCaptions.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "frmConsign.h"
#include "msgbox.h"
#include "settings.h"
#include "units.h"
#include "zvCommandBar.h"

namespace {

constexpr unsigned int kMarked = 0xFFFFC0;
constexpr unsigned int kUnmarked = 0xFFFFFF;

// Columns of spdApplyBook.
enum TitleCol {
    TC_CALL_NO = 1,
    TC_TITLE = 2,
    TC_AUTHOR = 3,
    TC_PUBLISHER = 4,
    TC_LOCA_NAME = 5,
    TC_LENDABLE = 6,
    TC_AVAILABLE = 7,
    TC_WAITING = 8,
    TC_SUBMIT = 9,
    TC_LOCA_CODE = 10,
    TC_FLAG = 11,
    TC_LOCA_EXIST = 12,
    TC_LOCA_TYPE = 13,
};

QString quote(const QString& text) { return LIB_SqlQuote(text); }

// The marc_idx group searched by each mode after the call number.
const char* const kIndexGroups[] = {"02", "03", "09"};

void searchFailed(const QString& text) {
    PlatformMessageBox(MsgKind::Error, text, kProgramTitle);
}

struct WaitPointer {
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void frmConsign::subConnectTitleSearch() {
    connect(txtApplyBook, &QLineEdit::returnPressed, this, [this] { txtApplyBook_KeyPress(13); });
    connect(spdApplyBook, &PlatformGrid::CellClicked, this, [this](int row, int col) {
        // A click on a cell's button is that button's press: the grid
        // reports the release that pressed it as a click of the cell too,
        // after the press has been answered. The press is the submission
        // only, never a choice of the row: the row keeps "提交成功" and its
        // waiting requests as the submission left them, and a read there,
        // after a stored request has been told, could fail with nothing
        // saying that the request stands. Told apart by what the click is,
        // not by when it comes: however late it arrives, it is the press's.
        if (spdApplyBook->CellTypeAt(row, col) == PlatformGrid::CellType::Button) return;
        spdApplyBook_Click(col, row);
    });
    // A new choice in a title row's call-number list is a row choice.
    connect(spdApplyBook, &PlatformGrid::CellChanged, this, [this](int row, int) { spdApplyBook_Click(TC_CALL_NO, row); });
    connect(spdApplyBook, &PlatformGrid::RowColChange, this, [this](int row, int) { spdApplyBook_LeaveCell(row); });
    // The pressed row becomes the active one: its title and location are
    // what is submitted, whichever row was chosen before.
    connect(spdApplyBook, &PlatformGrid::ButtonClicked, this, [this](int row, int col) {
        spdApplyBook->SetActiveCell(col, row);
        // Last: the desk may be gone when the submission returns (closed
        // while the keep-days dialog was open), and nothing of it is
        // touched after.
        intSubmitRequest();
    });
    spdApplyBook->installEventFilter(this);
}

bool frmConsign::eventFilter(QObject* watched, QEvent* e) {
    if (watched == spdApplyBook && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (!key->isAutoRepeat()) {
            // A key let go over the grid is the worker's key in the grid
            // only when the grid had its press. The Enter that answers the
            // keep-days dialog is pressed there, and let go over the grid
            // when the dialog has closed before the finger comes up: that
            // release chooses no row, or the title row would be listed
            // anew after the submission's commit.
            if (e->type() == QEvent::KeyPress)
                m_setApplyBookKeys.insert(key->key());
            else if (m_setApplyBookKeys.remove(key->key()))
                spdApplyBook_KeyUp(key->key());
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmConsign::spdApplyBook_KeyUp(int) {
    if (spdApplyBook->MaxRows() > 0) spdApplyBook_Click(TC_CALL_NO, spdApplyBook->Row());
}

void frmConsign::txtApplyBook_KeyPress(int keyAscii) {
    if (keyAscii != 13) return;
    txtApplyBook->setText(txtApplyBook->text().trimmed().toUpper());
    if (txtApplyBook->text().isEmpty()) return;
    for (const char* key : {"ApplyList", "LendDetail"})
        if (zvCommand* c = tbConsign->Command(QString::fromLatin1(key))) c->SetPressed(false);
    spdApplyBook->raise();
    const QString nextReader = LIB_GetSysPara(22).toString().trimmed();
    if (!nextReader.isEmpty() && nextReader == txtApplyBook->text()) {
        tbConsign_ButtonClick(tbConsign->Command(QStringLiteral("Apply")));
        return;
    }
    intBookSearch();
    txtApplyBook->clear();
    txtApplyBook->setFocus();
}

int frmConsign::intBookSearch() {
    try {
        WaitPointer wait;
        const QString text = txtApplyBook->text();
        const int mode = cmbQuery->currentIndex();
        if (mode <= 0)
            g_strSql = QStringLiteral("SELECT DISTINCT marc_rec_no FROM call_no_lst WHERE call_no LIKE ") +
                       quote(text + QLatin1Char('%'));
        else
            g_strSql = QStringLiteral("SELECT DISTINCT marc_rec_no FROM marc_idx WHERE marc_idx_grp = ") +
                       quote(QString::fromLatin1(kIndexGroups[std::min(mode, 3) - 1])) +
                       QStringLiteral(" AND  marc_idx_cont LIKE ") + quote(text + QLatin1Char('%'));
        if (LIB_DB_SelectData(g_strSql, m_varBooks, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        if (m_varBooks.RecordCount() == 0) {
            searchFailed(QStringLiteral("所查询书刊不存在！"));
            subClearGrid(spdApplyBook);
            return -1;
        }
        spdApplyBook->SetRedraw(false);
        subClearGrid(spdApplyBook);
        m_intMarkedRow = -1;
        for (int r = 2; r < m_varBooks.RecordCount() + 2; ++r) {
            const QString marcRecNo = m_varBooks.text(0, r);
            SelectResult callNos;
            g_strSql = QStringLiteral(" SELECT call_no FROM call_no_lst WHERE marc_rec_no=") + quote(marcRecNo);
            if (LIB_DB_SelectData(g_strSql, callNos, 0) < 0) {
                LIB_ShowDBError();
                break;
            }
            if (callNos.RecordCount() == 0) continue;
            spdApplyBook->SetMaxRows(spdApplyBook->MaxRows() + 1);
            const int row = spdApplyBook->MaxRows();
            g_udtCurMarc = BM_ReadMarc(marcRecNo);
            QStringList items;
            for (int c = 2; c < callNos.RecordCount() + 2; ++c) items << callNos.text(0, c);
            QString chosen = items.first();
            if (items.size() > 1) {
                spdApplyBook->SetCellType(row, TC_CALL_NO, PlatformGrid::CellType::List);
                spdApplyBook->SetCellList(row, TC_CALL_NO, items);
                if (mode <= 0) {
                    for (const QString& item : items) {
                        if (item.contains(text)) chosen = item;
                        if (item == text) break;
                    }
                }
            }
            spdApplyBook->SetText(TC_CALL_NO, row, chosen);
            spdApplyBook->SetText(TC_TITLE, row, BM_GetMarcItem(g_udtCurMarc, 0));
            spdApplyBook->SetText(TC_AUTHOR, row, BM_GetMarcItem(g_udtCurMarc, 1));
            spdApplyBook->SetText(TC_PUBLISHER, row, BM_GetMarcItem(g_udtCurMarc, 3));
        }
        // Call numbers are shown whole; authors and publishers up to the
        // common cap of a list's column.
        spdApplyBook->SetColWidth(TC_CALL_NO,
                                  std::max(spdApplyBook->ColWidth(TC_CALL_NO), spdApplyBook->MaxTextColWidth(TC_CALL_NO)));
        KeepCellsWhole(spdApplyBook);
        spdApplyBook->SetRedraw(true);
        if (spdApplyBook->MaxRows() > 0) {
            spdApplyBook->SetActiveCell(TC_CALL_NO, 1);
            spdApplyBook_Click(TC_CALL_NO, 1);
            spdApplyBook_LeaveCell(1);
            return 0;
        }
        searchFailed(QStringLiteral("没有符合该读者借阅条件的书刊！"));
        return -1;
    } catch (...) {
        spdApplyBook->SetRedraw(true);
        subRunTimeFailure("intBookSearch");
    }
    return -1;
}

void frmConsign::spdApplyBook_Click(int col, int row) {
    Q_UNUSED(col);
    if (row < 1 || row > spdApplyBook->MaxRows()) return;
    int titleRow = row;
    while (titleRow > 1 && spdApplyBook->GetText(TC_CALL_NO, titleRow).isEmpty()) --titleRow;
    m_varCallNo = spdApplyBook->GetText(TC_CALL_NO, titleRow);
    if (titleRow != row) return;
    for (int c : {TC_LOCA_NAME, TC_LENDABLE, TC_AVAILABLE, TC_WAITING, TC_LOCA_CODE}) spdApplyBook->SetText(c, row, QString());
    while (row + 1 <= spdApplyBook->MaxRows() && spdApplyBook->GetText(TC_CALL_NO, row + 1).isEmpty())
        spdApplyBook->RemoveItem(row + 1);
    if (m_intMarkedRow > row) m_intMarkedRow = -1;
    spdApplyBook->SetActiveCell(TC_CALL_NO, row);
    intShowLocations();
}

void frmConsign::spdApplyBook_LeaveCell(int newRow) {
    if (newRow < 1 || newRow == m_intMarkedRow || newRow > spdApplyBook->MaxRows()) return;
    const int lastCol = spdApplyBook->MaxCols();
    if (m_intMarkedRow >= 1 && m_intMarkedRow <= spdApplyBook->MaxRows()) {
        spdApplyBook->SetText(0, m_intMarkedRow, QString());
        spdApplyBook->SetRangeBackColor(m_intMarkedRow, 1, m_intMarkedRow, lastCol, ColorFromBgr(kUnmarked));
    }
    spdApplyBook->SetText(0, newRow, QStringLiteral("*"));
    spdApplyBook->SetRangeBackColor(newRow, 1, newRow, lastCol, ColorFromBgr(kMarked));
    m_intMarkedRow = newRow;
}

int frmConsign::intShowLocations() {
    try {
        m_blnLocaExist = false;
        const int titleRow = spdApplyBook->Row();
        const QString callNo = m_varCallNo.toString();
        SelectResult copies;
        g_strSql = QStringLiteral(" SELECT a.location,a.book_stat_code,a.book_lend_flag,b.rele_flag,b.rele_trans_flag ") +
                   QStringLiteral(" FROM item a,location_lst b ") + QStringLiteral(" WHERE a.call_no=") + quote(callNo) +
                   QStringLiteral(" AND a.location=b.location") + QStringLiteral(" ORDER BY a.location ");
        if (LIB_DB_SelectData(g_strSql, copies, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        SelectResult circ;
        g_strSql = QStringLiteral(" SELECT circ_type_code FROM call_no_lst") + QStringLiteral(" WHERE call_no=") + quote(callNo);
        if (LIB_DB_SelectData(g_strSql, circ, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        const QString circType = circ.RecordCount() > 0 ? circ.text(0, 2) : QString();
        const QString readerType = m_varReader.RecordCount() > 0 ? m_varReader.text(1, 2) : QString();
        const QString today = LIB_GetSysValue(1).toString();
        int lendable = 0, available = 0, listed = 0;
        const int last = copies.RecordCount() + 1;
        for (int r = 2; r <= last; ++r) {
            const QString location = copies.text(0, r);
            if (copies.text(1, r) == QLatin1String("41")) {
                ++lendable;
                if (copies.text(2, r) == QLatin1String("0")) ++available;
            }
            if (r < last && copies.text(0, r + 1) == location) continue;
            if (lendable >= 1) {
                m_intLocaType = intLocationCampus(location, circType, readerType);
                if (m_intLocaType != -1) {
                    SelectResult waiting;
                    g_strSql = QStringLiteral(" SELECT count(*) FROM relegate_lst") + QStringLiteral(" WHERE call_no=") +
                               quote(callNo) + QStringLiteral(" AND location=") + quote(location) +
                               QStringLiteral(" AND relegate_end_date>=") + quote(today) +
                               QStringLiteral(" AND relegate_flag=") + quote(QStringLiteral("0"));
                    if (LIB_DB_SelectData(g_strSql, waiting, 0) < 0) {
                        LIB_ShowDBError();
                        return -1;
                    }
                    int row = titleRow;
                    if (listed > 0) {
                        row = titleRow + 1;
                        spdApplyBook->AddRow(QStringList(), row);
                    }
                    spdApplyBook->SetText(TC_LOCA_NAME, row, GetLocationName(location));
                    spdApplyBook->SetText(TC_LENDABLE, row, QString::number(lendable));
                    spdApplyBook->SetText(TC_AVAILABLE, row, QString::number(available));
                    spdApplyBook->SetText(TC_WAITING, row, waiting.text(0, 2));
                    spdApplyBook->SetText(TC_LOCA_CODE, row, location);
                    const bool takes = (m_intLocaType == 1 && copies.text(4, r) == QLatin1String("1")) ||
                                       (m_intLocaType == 0 && copies.text(3, r) == QLatin1String("1"));
                    spdApplyBook->SetCellType(row, TC_SUBMIT,
                                              takes ? PlatformGrid::CellType::Button : PlatformGrid::CellType::Text);
                    spdApplyBook->SetText(TC_SUBMIT, row, takes ? QStringLiteral("提交") : QString());
                    if (m_intLocaType == 0 && available >= 1) m_blnLocaExist = true;
                    spdApplyBook->SetText(TC_LOCA_TYPE, row, QString::number(m_intLocaType));
                    ++listed;
                }
            }
            lendable = 0;
            available = 0;
        }
        spdApplyBook->SetText(TC_FLAG, titleRow, QStringLiteral("1"));
        if (listed == 0) {
            spdApplyBook->SetCellType(titleRow, TC_SUBMIT, PlatformGrid::CellType::Text);
            spdApplyBook->SetText(TC_SUBMIT, titleRow, QString());
        }
        for (int row = titleRow; row < titleRow + listed; ++row)
            spdApplyBook->SetText(TC_LOCA_EXIST, row, m_blnLocaExist ? QStringLiteral("1") : QStringLiteral("0"));
        return 0;
    } catch (...) {
        subRunTimeFailure("intShowLocations");
    }
    return -1;
}

int frmConsign::intLocationCampus(const QString& location, const QString& circType, const QString& readerType) {
    try {
        bool covered = false;
        for (int r = 2; r < g_varRuleComp.RecordCount() + 2 && !covered; ++r)
            covered = MatchRuleValue(location, g_varRuleComp.text(2, r)) && MatchRuleValue(circType, g_varRuleComp.text(3, r)) &&
                      MatchRuleValue(readerType, g_varRuleComp.text(4, r));
        if (!covered) return -1;
        SelectResult property;
        g_strSql = QStringLiteral("SELECT location_property FROM location_lst WHERE location=") + quote(location);
        if (LIB_DB_SelectData(g_strSql, property, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        const QString own = g_varLocalProperty.RecordCount() > 0 ? g_varLocalProperty.text(0, 2) : QString();
        return property.RecordCount() > 0 && property.text(0, 2) == own ? 0 : 1;
    } catch (...) {
        return -1;
    }
}

int frmConsign::intShowLendDetail() {
    try {
        const int row = spdApplyBook->Row();
        if (row < 1) return -1;
        const QString location = spdApplyBook->GetText(TC_LOCA_CODE, row);
        if (location.isEmpty()) return -1;
        m_varLocation = location;
        const QString title = spdApplyBook->GetText(TC_TITLE, row);
        const QString author = spdApplyBook->GetText(TC_AUTHOR, row);
        const QString publisher = spdApplyBook->GetText(TC_PUBLISHER, row);
        const QString callNo = m_varCallNo.toString();
        SelectResult loans;
        g_strSql = QStringLiteral(" SELECT lend_lst.prop_no,lend_lst.lend_date,lend_lst.norm_ret_date ") +
                   QStringLiteral(" FROM lend_lst,item ") + QStringLiteral(" WHERE  lend_lst.location_f=") + quote(location) +
                   QStringLiteral(" AND item.call_no=") + quote(callNo) + QStringLiteral(" AND lend_lst.prop_no=item.prop_no");
        if (LIB_DB_SelectData(g_strSql, loans, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        QVector<QStringList> rows;
        const QString name = GetLocationName(location);
        for (int r = 2; r < loans.RecordCount() + 2; ++r)
            rows << QStringList{QString(), callNo, loans.text(0, r), name, loans.text(1, r), loans.text(2, r), title, author, publisher};
        subClearGrid(spdLendDetail);
        spdLendDetail->SetTable(rows);
        return 0;
    } catch (...) {
        subRunTimeFailure("intShowLendDetail");
    }
    return -1;
}
