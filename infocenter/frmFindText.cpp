/*
 * Runs a non-modal find dialog over the grids of one form. InitFindText records the target form
 * and, for an MDI main window, the other enabled loaded windows; CollectGrids then builds a
 * 1-based list of controls for the chosen scope. Each click of cmdFind_Click walks that list from
 * m_intNextGrid and searches each grid with SearchGrid. A hit goes through subShowMatch, which
 * selects the cell and stores the row and column where the next click resumes. Before a grid is
 * searched its selection mode is saved and the previous grid's mode is restored, and deactivating
 * the dialog rebuilds the list.
 */
#include "frmFindText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "PlatformGrid.h"
#include "TwipsLayout.h"
#include "mUtility.h"
#include "msgbox.h"

namespace {

const QString kTitle = QStringLiteral("提示");

// Takes the first QMdiArea found among the form's descendants; a non-null result is what marks the
// form as MDI.
QMdiArea* mdiAreaOf(QWidget* form) { return form ? form->findChild<QMdiArea*>() : nullptr; }

// The active child of an MDI main window (the current one when the main
// window itself is not active).
QWidget* activeChild(QWidget* form) {
    QMdiArea* area = mdiAreaOf(form);
    if (!area) return nullptr;
    QMdiSubWindow* sub = area->activeSubWindow();
    if (!sub) sub = area->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

// The selection mode of a grid as one number (its selection and behaviour).
int selectionModeOf(const PlatformGrid* g) { return g->selectionMode() * 10 + g->selectionBehavior(); }

}  // namespace

frmFindText::frmFindText(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmFindText"));
    setWindowTitle(QStringLiteral("查找文本"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(6195), TwipsToPixels(1725));
    setModal(false);

    lblCaption = new QLabel(QStringLiteral("查找内容(&F)："), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    cmbValue = new QComboBox(this);
    cmbValue->setObjectName(QStringLiteral("cmbValue"));
    cmbValue->setEditable(true);
    cmbValue->setInsertPolicy(QComboBox::NoInsert);
    lblCaption->setBuddy(cmbValue);
    fraSearch = new QGroupBox(QStringLiteral("查找"), this);
    fraWay = new QGroupBox(QStringLiteral("方向"), this);
    const char* scopes[] = {"当前列表(&G)", "当前窗体(&W)", "所有窗体(&A)"};
    for (int i = 0; i < 3; ++i) {
        optSearch[i] = new QRadioButton(QString::fromUtf8(scopes[i]), fraSearch);
        optSearch[i]->setObjectName(QStringLiteral("optSearch_%1").arg(i));
    }
    optWay[0] = new QRadioButton(QStringLiteral("向前"), fraWay);
    optWay[1] = new QRadioButton(QStringLiteral("向后"), fraWay);
    for (int i = 0; i < 2; ++i) optWay[i]->setObjectName(QStringLiteral("optWay_%1").arg(i));
    chkWhole = new QCheckBox(QStringLiteral("全字匹配(&O)"), this);
    chkWhole->setObjectName(QStringLiteral("chkWhole"));
    chkCase = new QCheckBox(QStringLiteral("区分大小写(&S)"), this);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    cmdFind = new QPushButton(QStringLiteral("查找下一个(&N)"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("帮助(&H)"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));

    PlaceTwips(lblCaption, 120, 160, 1300, 300);
    PlaceTwips(cmbValue, 1400, 120, 3000, 330);
    PlaceTwips(fraSearch, 120, 560, 1700, 1040);
    for (int i = 0; i < 3; ++i) PlaceTwips(optSearch[i], 120, 220 + i * 260, 1500, 260);
    PlaceTwips(fraWay, 1900, 560, 1000, 1040);
    for (int i = 0; i < 2; ++i) PlaceTwips(optWay[i], 120, 260 + i * 330, 800, 280);
    PlaceTwips(chkWhole, 3000, 700, 1450, 300);
    PlaceTwips(chkCase, 3000, 1080, 1450, 300);
    PlaceTwips(cmdFind, 4560, 120, 1450, 360);
    PlaceTwips(cmdCancel, 4560, 560, 1450, 360);
    PlaceTwips(cmdHelp, 4560, 1000, 1450, 360);

    optSearch[0]->setChecked(true);
    // "Current list" starts checked but disabled; UpdateFindOptions enables it once a target is
    // set.
    optSearch[0]->setEnabled(false);
    optWay[1]->setChecked(true);

    connect(cmdFind, &QPushButton::clicked, this, &frmFindText::cmdFind_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFindText::cmdCancel_Click);
    // The find button follows the typed text, disabled while the text is blank.
    auto textChanged = [this] { cmdFind->setEnabled(!cmbValue->currentText().trimmed().isEmpty()); };
    connect(cmbValue, &QComboBox::editTextChanged, this, textChanged);
    connect(cmbValue, &QComboBox::activated, this, textChanged);

    // Load.
    m_strLastText.clear();
    m_blnPending = false;
    // The close box unloads the window (its history goes with it).
    setAttribute(Qt::WA_DeleteOnClose);
}

// Puts back the selection mode of the last grid searched, so closing the dialog mid-search leaves
// that grid as it was.
frmFindText::~frmFindText() { subRestoreSelectionMode(); }

// Case-insensitive matching upper-cases both sides. For example, cell "Abc" and text "b" give
// "ABC" and "B", a contains-hit; with whole set, only an equal cell matches.
bool frmFindText::MatchCellText(const QString& cellText, const QString& searchText, bool whole, bool matchCase) {
    const QString cell = matchCase ? cellText : cellText.toUpper();
    const QString text = matchCase ? searchText : searchText.toUpper();
    if (whole) return cell == text;
    // An empty cell holds nothing to find, not even the empty text.
    return !cell.isEmpty() && cell.contains(text, Qt::CaseSensitive);
}

// Windows destroyed since InitFindText drop out, because their guarded pointers read null.
QList<QWidget*> frmFindText::WindowList() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : m_windows)
        if (w) out << w;
    return out;
}

QList<QWidget*> frmFindText::GridList() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : m_grids)
        if (w) out << w;
    return out;
}

// A null form is ignored and the earlier target stays.
void frmFindText::InitFindText(QWidget* form) {
    if (!form) return;
    m_target = form;
    m_windows.clear();
    m_blnMdi = mdiAreaOf(form) != nullptr;
    // Only an MDI main window gathers other windows. The dialog itself, the form and disabled
    // windows are left out.
    if (m_blnMdi)
        for (QWidget* w : LoadedWindows())
            if (w != this && w != form && w->isEnabled()) m_windows << w;
    CollectGrids();
    UpdateFindOptions();
}

void frmFindText::CollectGrids() {
    m_curGrid = nullptr;
    // -1 means there is no saved mode, so a later restore does nothing. That is why
    // Form_Deactivate restores before calling this.
    m_intSavedMode = -1;
    m_grids.clear();
    m_intNextGrid = 0;
    if (m_target) {
        // With MDI the active child is searched, otherwise the form itself.
        QWidget* searched = m_blnMdi ? activeChild(m_target) : m_target.data();
        auto gridsOf = [this](QWidget* window) {
            for (QWidget* c : WindowControls(window))
                if (qobject_cast<PlatformGrid*>(c)) m_grids << c;
        };
        if (optSearch[0]->isChecked()) {
            // The focused control may not be a grid. SearchGrid then just reports no match.
            if (searched && searched->focusWidget()) m_grids << searched->focusWidget();
        } else if (optSearch[1]->isChecked()) {
            if (searched) gridsOf(searched);
        } else {
            // A window closed since the list was made is passed over.
            for (const QPointer<QWidget>& w : m_windows)
                if (w) gridsOf(w);
        }
    }
    // 0 means nothing to search, and cmdFind_Click returns at once.
    if (!m_grids.isEmpty()) m_intNextGrid = 1;
}

void frmFindText::UpdateFindOptions() {
    // Everything is disabled first, so without a target the dialog offers nothing. "All windows"
    // is enabled only for MDI.
    for (QWidget* w : {static_cast<QWidget*>(cmdFind), static_cast<QWidget*>(optSearch[0]),
                       static_cast<QWidget*>(optSearch[1]), static_cast<QWidget*>(optSearch[2])})
        w->setEnabled(false);
    if (!m_target) return;
    optSearch[2]->setEnabled(m_blnMdi);
    cmdFind->setEnabled(true);
    optSearch[0]->setEnabled(true);
    optSearch[1]->setEnabled(true);
}

void frmFindText::AddSearchHistory(const QString& text) {
    for (int i = 0; i < cmbValue->count(); ++i)
        if (cmbValue->itemText(i) == text) return;
    // The typed text is saved and put back, because adding an item to the editable box can replace
    // its edit text.
    const QString typed = cmbValue->currentText();
    cmbValue->addItem(text);
    cmbValue->setEditText(typed);
}

void frmFindText::cmdFind_Click() {
    const QString text = cmbValue->currentText().trimmed();
    const bool backward = optWay[0]->isChecked();
    // Taken before the pending flag is reset. The first grid searched therefore still resumes at
    // the stored cell even when the text has changed.
    const bool fromPosition = m_blnPending;
    if (text != m_strLastText && m_blnPending) {
        AddSearchHistory(text);
        m_blnPending = false;
    }
    const bool whole = chkWhole->isChecked();
    const bool matchCase = chkCase->isChecked();
    if (m_intNextGrid == 0) return;
    const int count = static_cast<int>(m_grids.size());
    bool first = true;
    // m_intNextGrid is 1-based, hence the index i - 1.
    for (int i = m_intNextGrid; i <= count; ++i) {
        subRestoreSelectionMode();
        QWidget* control = m_grids[i - 1];
        m_curGrid = control;
        subSaveSelectionMode(control);
        int row = m_lngRow, col = m_lngCol;
        // Only the first grid of a continued search resumes at the stored cell. Every other grid
        // starts at (0,0) going forward, or at its last cell going backward: MaxRows/MaxCols for
        // the spreadsheet, whose data is 1-based, and Rows-1/Cols-1 for the flexible grid.
        if (!(first && fromPosition)) {
            row = col = 0;
            if (backward) {
                if (auto* g = qobject_cast<PlatformGrid*>(control)) {
                    if (g->GridKind() == PlatformGrid::Kind::Spreadsheet) {
                        row = g->MaxRows();
                        col = g->MaxCols();
                    } else {
                        row = g->Rows() - 1;
                        col = g->Cols() - 1;
                    }
                }
            }
        }
        first = false;
        if (SearchGrid(control, row, col, backward, text, whole, matchCase)) {
            // Keeping this grid's index lets the next click resume in the same grid, one cell past
            // the hit.
            m_intNextGrid = i;
            m_strLastText = text;
            m_blnPending = true;
            return;
        }
        // Reached only after the last grid misses. An earlier hit in this search gives "已搜索指定区域！",
        // otherwise "未找到搜索文本！". The state is then reset so the next click starts afresh.
        if (i == count) {
            subRestoreSelectionMode();
            PlatformMessageBox(MsgKind::Warning,
                               m_blnPending ? QStringLiteral("已搜索指定区域！") : QStringLiteral("未找到搜索文本！"),
                               kTitle, MsgButtons::Ok, kMsgOk, this);
            m_strLastText.clear();
            m_lngRow = m_lngCol = 0;
            m_blnPending = false;
            // The next search walks the area again from its first list.
            m_intNextGrid = 1;
        }
    }
}

bool frmFindText::SearchGrid(QWidget* control, int row, int col, bool backward, const QString& text, bool whole,
                             bool matchCase) {
    auto* g = qobject_cast<PlatformGrid*>(control);
    // A closed window's list, or a control that is no grid: no match.
    if (!g) return false;
    auto test = [&](int r, int c) { return MatchCellText(g->TextMatrix(r, c), text, whole, matchCase); };
    if (g->GridKind() == PlatformGrid::Kind::Flexible) {
        const int rows = g->Rows();
        // A grid without rows is a miss.
        if (rows == 0 || rows - g->FixedRows() < row) return false;
        // Forward scans the rest of the start row from col, then each later visible row in full.
        // For example, from (2,3) in a 5×4 grid it tests (2,3), then rows 3 and 4 at columns 0..3.
        // The start row's own hidden flag is not checked.
        if (!backward) {
            for (int c = col; c < g->Cols(); ++c)
                if (!g->ColHidden(c) && test(row, c)) return subShowMatch(g, row, c, false), true;
            for (int r = row + 1; r < rows; ++r) {
                if (g->RowHidden(r)) continue;
                for (int c = 0; c < g->Cols(); ++c)
                    if (!g->ColHidden(c) && test(r, c)) return subShowMatch(g, r, c, false), true;
            }
        } else {
            // Backward clamps the start to the grid's last column and row, so a start of Cols-1 or
            // Rows-1 is valid, and a column of -1 goes straight to the row above.
            for (int c = std::min(col, g->Cols() - 1); c >= 0; --c)
                if (!g->ColHidden(c) && test(row, c)) return subShowMatch(g, row, c, true), true;
            for (int r = std::min(row - 1, rows - 1); r >= 0; --r) {
                if (g->RowHidden(r)) continue;
                for (int c = g->Cols() - 1; c >= 0; --c)
                    if (!g->ColHidden(c) && test(r, c)) return subShowMatch(g, r, c, true), true;
            }
        }
        return false;
    }
    // The spreadsheet: data rows 1..MaxRows and columns 1..MaxCols; its
    // header row and column only as the start of a search from the first cell.
    const int maxRows = g->MaxRows();
    if (maxRows <= 0) return false;
    if (!backward) {
        for (int c = col; c <= g->MaxCols(); ++c)
            if (!g->ColHidden(c) && test(row, c)) return subShowMatch(g, row, c, false), true;
        for (int r = row + 1; r <= maxRows; ++r)
            for (int c = 1; c <= g->MaxCols(); ++c)
                if (!g->ColHidden(c) && test(r, c)) return subShowMatch(g, r, c, false), true;
    } else {
        for (int c = std::min(col, g->MaxCols()); c >= 1; --c)
            if (!g->ColHidden(c) && test(row, c)) return subShowMatch(g, row, c, true), true;
        for (int r = std::min(row - 1, maxRows); r >= 1; --r)
            for (int c = g->MaxCols(); c >= 1; --c)
                if (!g->ColHidden(c) && test(r, c)) return subShowMatch(g, r, c, true), true;
    }
    return false;
}

void frmFindText::subShowMatch(PlatformGrid* grid, int row, int col, bool backward) {
    grid->SetCurrentCell(row, col);
    // Only data cells are selected. The model index drops the fixed rows and columns, so a hit at
    // (3,2) with one fixed row and column is model cell (2,1).
    if (row >= grid->FixedRows() && col >= grid->FixedCols()) {
        const QModelIndex i = grid->model()->index(row - grid->FixedRows(), col - grid->FixedCols());
        grid->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
        // The flexible grid opens its cell editor where it allows editing.
        if (grid->GridKind() == PlatformGrid::Kind::Flexible && grid->EditMode() != PlatformGrid::Editable::None &&
            !grid->ColLocked(col))
            grid->edit(i);
    }
    m_lngMatchRow = row;
    m_lngMatchCol = col;
    m_lngRow = row;
    // The next search resumes beside the hit: a hit at (4,2) continues at (4,3) forward or (4,1)
    // backward. Running off the row's end leaves that row's loop empty and moves to the next row.
    m_lngCol = backward ? col - 1 : col + 1;
}

void frmFindText::subSaveSelectionMode(QWidget* control) {
    auto* g = qobject_cast<PlatformGrid*>(control);
    // A non-grid control stores 0, but only a grid's mode is ever restored.
    m_intSavedMode = g ? selectionModeOf(g) : 0;
}

void frmFindText::subRestoreSelectionMode() {
    auto* g = qobject_cast<PlatformGrid*>(m_curGrid.data());
    if (!g || m_intSavedMode < 0) return;
    g->setSelectionMode(static_cast<QAbstractItemView::SelectionMode>(m_intSavedMode / 10));
    g->setSelectionBehavior(static_cast<QAbstractItemView::SelectionBehavior>(m_intSavedMode % 10));
}

void frmFindText::cmdCancel_Click() {
    const QString text = cmbValue->currentText().trimmed();
    // A search in progress puts its text into the history. Hiding rather than closing keeps the
    // history and the search state.
    if (m_blnPending) {
        if (!text.isEmpty()) AddSearchHistory(text);
        m_blnPending = false;
    }
    hide();
}

void frmFindText::Form_Deactivate() {
    // The grid the dialog was searching gets its mode back, and the list is rebuilt, since the
    // active child or focus may have changed while the dialog was inactive.
    subRestoreSelectionMode();
    CollectGrids();
    UpdateFindOptions();
}

void frmFindText::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The worker types the text at once.
    activateWindow();
    cmbValue->setFocus();
    cmbValue->lineEdit()->selectAll();
}

void frmFindText::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // Only a loss of activation while the dialog is visible rebuilds the list.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) Form_Deactivate();
}
