/*
 * Tool-tip requests on a grid's viewport are caught by a filter, mapped from the view cell under
 * the pointer to the grid's own row and column, and answered by CutCellTip, which gives the text
 * only when CellTextCut finds it wider than its column.
 */
#include "CellTips.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include "PlatformGrid.h"

namespace {

class CutTextTips : public QObject {
public:
    explicit CutTextTips(PlatformGrid* grid) : QObject(grid), m_grid(grid) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        // Only the viewport's tips are handled; the filter is parented to the grid, so it is
        // deleted with the grid.
        if (e->type() != QEvent::ToolTip || watched != m_grid->viewport()) return false;
        auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex index = m_grid->indexAt(help->pos());
        const QString tip =
            index.isValid()
                ? CutCellTip(m_grid, index.row() + m_grid->FixedRows(), index.column() + m_grid->FixedCols())
                : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            // Passing the cell's rectangle keeps the tip up only while the pointer stays in that
            // cell.
            QToolTip::showText(help->globalPos(), tip, m_grid->viewport(), m_grid->visualRect(index));
        }
        // True in both cases, so the viewport never shows a tip of its own.
        return true;
    }

private:
    PlatformGrid* m_grid;
};

}  // namespace

void ShowCutTextsAsTips(PlatformGrid* grid) {
    if (grid) grid->viewport()->installEventFilter(new CutTextTips(grid));
}

bool CellTextCut(const PlatformGrid* grid, int row, int col) {
    if (!grid || row < grid->FixedRows() || row >= grid->Rows() || col < 0 || col >= grid->Cols()) return false;
    const QString text = grid->TextMatrix(row, col);
    if (text.isEmpty() || text.contains(QLatin1Char('\n'))) return false;
    if (grid->CellTypeAt(row, col) != PlatformGrid::CellType::Text) return false;
    // The room the cell keeps round its text: the style's text margin on
    // each side and the grid line.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    // With a focus-frame margin of 2, the margin is 2 * 3 + 1 = 7 pixels; a spanned cell adds the
    // widths of the columns it covers.
    int width = grid->ColWidth(col);
    const int span = grid->CellColSpan(row, col);
    for (int c = col + 1; c < col + span && c < grid->Cols(); ++c) width += grid->ColWidth(c);
    return QFontMetrics(grid->CellFont(row, col)).horizontalAdvance(text) > width - margin;
}

QString CutCellTip(const PlatformGrid* grid, int row, int col) {
    return CellTextCut(grid, row, col) ? grid->TextMatrix(row, col) : QString();
}
