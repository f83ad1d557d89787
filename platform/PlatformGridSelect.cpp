// PlatformGrid: the selection, and the guard that keeps rows out of it.
#include <QItemSelectionModel>

#include <algorithm>

#include "PlatformGridParts.h"

// -------------------------------------------------------------------- selection

// The grid's selection: every way a view or a window selects ends in
// select(selection, command), so rows the grid's guard refuses are taken
// out here, whatever asked for them.
class PlatformGridSelection : public QItemSelectionModel {
public:
    // The grid is the QObject parent, so Qt deletes this selection model with the grid; g is kept
    // so that each select can ask the grid's row guard.
    PlatformGridSelection(QAbstractItemModel* model, PlatformGrid* grid) : QItemSelectionModel(model, grid), g(grid) {}

    using QItemSelectionModel::select;
    // With no guard, or a command that neither selects nor toggles (a deselect or a plain clear),
    // the selection passes through unchanged. Otherwise each range is split into runs of rows the
    // guard accepts. For example, rows 0..4 with row 2 refused become ranges 0..1 and 3..4, each
    // keeping the range's left and right columns. If every row is refused, kept is empty, and a
    // ClearAndSelect still clears.
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
        if (!g->HasRowGuard() || !command.testAnyFlags(Select | Toggle)) {
            QItemSelectionModel::select(selection, command);
            return;
        }
        QItemSelection kept;
        for (const QItemSelectionRange& range : selection) {
            if (!range.isValid()) continue;
            int top = range.top();
            int bottom = range.bottom();
            // A whole column stands for every row in it: the refused rows
            // are cut out of it like out of any other range.
            if (command.testFlag(Columns)) {
                // With Columns the range stands for every row the model has under that parent, so
                // the guard is asked about all of them.
                top = 0;
                bottom = model()->rowCount(range.parent()) - 1;
            }
            int run = -1;
            // The loop runs one step past bottom. At r == bottom + 1, ok is false, which closes a
            // run still open at the range's end.
            for (int r = top; r <= bottom + 1; ++r) {
                // The guard takes grid rows, which count the fixed rows, so model row r is asked
                // about as r + FixedRows().
                const bool ok = r <= bottom && g->RowSelectable(r + g->FixedRows());
                if (ok && run < 0) run = r;
                if (!ok && run >= 0) {
                    kept.append(QItemSelectionRange(model()->index(run, range.left(), range.parent()),
                                                    model()->index(r - 1, range.right(), range.parent())));
                    run = -1;
                }
            }
        }
        // Columns is dropped because the kept runs already list the accepted rows. Left set, it
        // would make the base class widen each run to whole columns and select the refused rows
        // again.
        command &= ~QItemSelectionModel::SelectionFlags(Columns);
        QItemSelectionModel::select(kept, command);
    }

private:
    PlatformGrid* g;
};

QItemSelectionModel* NewGridSelection(QAbstractItemModel* model, PlatformGrid* g) {
    return new PlatformGridSelection(model, g);
}

// ---- the selected rows

QList<int> PlatformGrid::SelectedRows() const {
    QList<int> out;
    // selectedIndexes gives one index per selected cell, so contains keeps a row with several
    // selected cells to a single entry. The sorted list is in grid rows, fixed rows counted.
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        if (!out.contains(i.row() + m_fixedRows)) out << i.row() + m_fixedRows;
    std::sort(out.begin(), out.end());
    return out;
}

void PlatformGrid::SetMultiSelect(bool on) {
    m_multiSelect = on;
    // Turning multi-select off returns to ExtendedSelection but leaves the selection behavior as
    // it was.
    setSelectionMode(on ? MultiSelection : ExtendedSelection);
    if (on) setSelectionBehavior(SelectRows);
}

bool PlatformGrid::IsRowSelected(int row) const {
    // Fixed rows and rows past the end have no model row, so they are never selected.
    if (row < m_fixedRows || row >= Rows()) return false;
    return selectionModel()->isRowSelected(row - m_fixedRows, QModelIndex());
}

void PlatformGrid::SetRowSelectable(std::function<bool(int row)> guard) {
    m_rowSelectable = std::move(guard);
    // An empty guard leaves the selection as it is. A Deselect has neither Select nor Toggle, so
    // it passes the guard in select untouched.
    if (!m_rowSelectable) return;
    // Rows selected before the guard came are refused now as well.
    QItemSelection refused;
    for (int row = m_fixedRows; row < Rows(); ++row)
        if (IsRowSelected(row) && !RowSelectable(row)) {
            // Column 0 together with the Rows flag below covers the whole row.
            const QModelIndex i = m_model->index(row - m_fixedRows, 0);
            refused.select(i, i);
        }
    if (!refused.isEmpty()) selectionModel()->select(refused, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void PlatformGrid::SetRowSelected(int row, bool selected) {
    // Without a scrollable column the model has no column 0 to make an index from.
    if (row < m_fixedRows || row >= Rows() || m_cols <= m_fixedCols) return;
    const QModelIndex i = m_model->index(row - m_fixedRows, 0);
    // Selecting passes through the guard, so a refused row stays unselected.
    selectionModel()->select(i, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                    QItemSelectionModel::Rows);
}

// ---- selection

void PlatformGrid::SelectRange(int row1, int col1, int row2, int col2) {
    // std::max keeps the upper bound at or above the lower one, as std::clamp requires, even when
    // the grid has no data rows.
    auto clampRow = [this](int r) { return std::clamp(r, m_fixedRows, std::max(m_fixedRows, Rows() - 1)); };
    auto clampCol = [this](int c) { return std::clamp(c, m_fixedCols, std::max(m_fixedCols, m_cols - 1)); };
    if (Rows() <= m_fixedRows || m_cols <= m_fixedCols) return;
    row1 = clampRow(row1);
    row2 = clampRow(row2);
    col1 = clampCol(col1);
    col2 = clampCol(col2);
    const QModelIndex a = m_model->index(row1 - m_fixedRows, col1 - m_fixedCols);
    const QModelIndex b = m_model->index(row2 - m_fixedRows, col2 - m_fixedCols);
    // The first corner becomes the current cell without changing the selection. The rectangle then
    // replaces the old selection, with rows refused by the guard left out.
    selectionModel()->setCurrentIndex(a, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
    viewport()->update();
}

void PlatformGrid::SelectionRange(int& row1, int& col1, int& row2, int& col2) const {
    row1 = Row();
    col1 = Col();
    row2 = row1;
    col2 = col1;
    if (row1 < 0) return;
    int minR = row1, maxR = row1, minC = col1, maxC = col1;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        minR = std::min(minR, i.row() + m_fixedRows);
        maxR = std::max(maxR, i.row() + m_fixedRows);
        minC = std::min(minC, i.column() + m_fixedCols);
        maxC = std::max(maxC, i.column() + m_fixedCols);
    }
    row2 = row1 == minR ? maxR : minR;
    col2 = col1 == minC ? maxC : minC;
}
