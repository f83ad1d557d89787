/*
 * Measures what list widgets show: which grid cells or tree items are too narrow for their
 * one-line texts, whether a sorted column's caption fits beside its arrow, and whether a grid row
 * is on screen. It also drags a scroll bar's thumb with test mouse events. Each measure builds the
 * option the widget's style works from (pixel metrics, header options, slider options) and
 * compares a text's advance with the room the style gives it. Cut texts come back as
 * "row,col:text" so a failing test prints them.
 */
#include "gridcells.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeView>

#include "PlatformGrid.h"

QStringList CutCells(const PlatformGrid* grid, const QList<int>& cols) {
    QStringList cut;
    // The room the grid's cells keep round their text: the style's text
    // margin on each side and the grid line.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    // Fixed rows (the captions) are skipped, so row numbers here are whole-grid numbers beginning
    // after them.
    for (int row = grid->FixedRows(); row < grid->Rows(); ++row) {
        if (grid->RowHidden(row)) continue;
        for (int col : cols) {
            if (grid->ColHidden(col)) continue;
            const QString text = grid->TextMatrix(row, col);
            // Multi-line texts wrap rather than cut, so one line's advance says nothing about
            // them.
            if (text.isEmpty() || text.contains(QLatin1Char('\n'))) continue;
            const int needed = QFontMetrics(grid->CellFont(row, col)).horizontalAdvance(text);
            // The font is the cell's own, since cells may carry bold or other fonts that change
            // the advance.
            if (needed > grid->ColWidth(col) - margin)
                cut << QStringLiteral("%1,%2:%3").arg(row).arg(col).arg(text);
        }
    }
    return cut;
}

QStringList CutItems(const QTreeView* view) {
    QStringList cut;
    const QAbstractItemModel* model = view->model();
    if (!model) return cut;
    const QModelIndex root = view->rootIndex();
    const QHeaderView* header = view->header();
    // Only children of the root index are walked, so nested rows under an expanded item are not
    // checked.
    for (int row = 0; row < model->rowCount(root); ++row) {
        for (int col = 0; col < model->columnCount(root); ++col) {
            if (header->isSectionHidden(col)) continue;
            const QModelIndex i = model->index(row, col, root);
            const QRect shown = view->visualRect(i);
            // Items scrolled out of the viewport, or with no rectangle, are skipped, so only what
            // is on screen counts.
            if (!shown.isValid() || !shown.intersects(view->viewport()->rect())) continue;
            const QString text = i.data().toString();
            if (text.isEmpty() || text.contains(QLatin1Char('\n'))) continue;
            // What the view's delegate asks for the item: icon, text and
            // margins, as it would draw it uncut.
            if (view->sizeHintForIndex(i).width() > shown.width())
                cut << QStringLiteral("%1,%2:%3").arg(row).arg(col).arg(text);
        }
    }
    return cut;
}

testing::AssertionResult CaptionWholeBesideSortArrow(const PlatformGrid* grid, int col) {
    const QHeaderView* header = grid->horizontalHeader();
    // Header sections leave out the fixed columns: with one fixed column, grid column 3 is section
    // 2.
    const int section = col - grid->FixedCols();
    if (!header->isSortIndicatorShown() || header->sortIndicatorSection() != section)
        return testing::AssertionFailure() << "no sort arrow on column " << col;
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.state |= QStyle::State_Horizontal;
    opt.orientation = Qt::Horizontal;
    opt.section = section;
    // The rectangle starts at the origin because only the section's width and height matter to the
    // label rectangle.
    opt.rect = QRect(0, 0, header->sectionSize(section), header->height());
    opt.text = header->model()->headerData(section, Qt::Horizontal).toString();
    opt.textAlignment = Qt::AlignCenter;
    // Setting a sort indicator makes the style take the arrow's room out of the label rectangle.
    opt.sortIndicator = QStyleOptionHeader::SortDown;
    const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header);
    const int text = header->fontMetrics().horizontalAdvance(opt.text);
    if (label.width() >= text) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "caption of column " << col << " " << text << " pixels wide in "
                                       << label.width() << " beside the arrow (section " << header->sectionSize(section)
                                       << ")";
}

testing::AssertionResult RowWhollyShown(const PlatformGrid* grid, int row) {
    // Column 0 is enough to give the row's vertical extent, whatever the horizontal scroll.
    const QRect cell = grid->visualRect(grid->model()->index(row - grid->FixedRows(), 0));
    const QRect screen = grid->viewport()->rect();
    // Up and down: the view may be scrolled sideways to the current cell.
    if (cell.isValid() && cell.top() >= screen.top() && cell.bottom() <= screen.bottom())
        return testing::AssertionSuccess();
    // rowAt answers -1 where no row lies; the message then shows -1 rather than shifting it by the
    // fixed rows.
    const int first = grid->rowAt(0);
    const int last = grid->rowAt(screen.height() - 1);
    return testing::AssertionFailure() << "row " << row << " at " << cell.top() << ".." << cell.bottom() << " of "
                                       << screen.height() << ", rows "
                                       << (first < 0 ? -1 : first + grid->FixedRows()) << " to "
                                       << (last < 0 ? -1 : last + grid->FixedRows()) << " shown";
}

void DragThumbPastTheEnd(QScrollBar* bar) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    if (opt.orientation == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    // The option mirrors the bar's range, position and steps so that the style places the thumb
    // where the bar draws it.
    opt.subControls = QStyle::SC_All;
    const QPoint thumb =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar).center();
    const bool vertical = opt.orientation == Qt::Vertical;
    const int end = (vertical ? bar->height() : bar->width()) + 40;
    auto at = [&](int along) { return vertical ? QPoint(thumb.x(), along) : QPoint(along, thumb.y()); };
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    // For a vertical bar 200 high with the thumb at y 30, moves go to 30, 55, …, 230 and the
    // release lands at 240, past the end.
    for (int along = vertical ? thumb.y() : thumb.x(); along < end; along += 25) QTest::mouseMove(bar, at(along));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at(end));
}
