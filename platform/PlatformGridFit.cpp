// PlatformGrid: measuring texts and fitting columns and rows to them. The
// columns' widths take every row (side by side on the machine's cores); the
// rows' heights are fitted as the rows are shown (see RowFit).
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "PlatformGridParts.h"
#include "SideBySide.h"
#include "TextWidths.h"

bool PlatformGrid::RowFit::fitsOnOneLine(const QString& t, int width) {
    int w = 0;
    for (const QChar ch : t) {
        const char16_t u = ch.unicode();
        if (QChar::isSurrogate(u) || u == u'\n') return false;
        qint16& a = advance[u];
        if (a < 0) a = static_cast<qint16>(fm.horizontalAdvance(QChar(u)));
        w += a;
        if (w > width) return false;
    }
    return true;
}

int PlatformGrid::MaxTextColWidth(int col) const {
    if (col < 0 || col >= m_cols) return 0;
    return MaxTextColWidths({col}).value(0);
}

QVector<int> PlatformGrid::MaxTextColWidths(const QVector<int>& cols, int cap) const {
    // Widths measured before of the same texts in the same font are known
    // (exact, so they serve a capped question too); the others are measured
    // together.
    if (m_measured.font != font() || m_measured.font.resolveMask() != font().resolveMask()) {
        m_measured.widths.clear();
        m_measured.font = font();
    }
    QVector<int> widths(cols.size(), -1);
    QVector<int> missing;
    for (qsizetype k = 0; k < cols.size(); ++k) {
        const int col = cols[k];
        if (col < 0 || col >= m_cols) widths[k] = 0;
        else if (const auto it = m_measured.widths.constFind(col); it != m_measured.widths.cend()) widths[k] = *it;
        else if (!missing.contains(col)) missing << col;
    }
    if (!missing.isEmpty()) {
        const QVector<int> fresh = measureColWidths(missing, cap);
        for (qsizetype k = 0; k < missing.size(); ++k)
            if (cap <= 0) m_measured.widths.insert(missing[k], fresh[k]);
        for (qsizetype k = 0; k < cols.size(); ++k)
            if (widths[k] < 0) widths[k] = fresh[missing.indexOf(cols[k])];
    }
    return widths;
}

QVector<int> PlatformGrid::measureColWidths(const QVector<int>& cols, int cap) const {
    QFont bold = font();
    bold.setBold(true);
    // Plain cells, the many, are estimated and only the widest of them laid
    // out (see WidestText); captions and bold cells are few, in their own
    // font. The columns are measured side by side, the rows in ranges side
    // by side; a column that has reached the cap takes no more texts.
    const int margins = 8;  // the cell's, added to the widest text
    std::vector<int> measured;  // the column of each pair of measures
    std::vector<WidestText> measures;
    measures.reserve(cols.size() * 2);
    for (int col : cols) {
        measured.push_back(col >= 0 && col < m_cols ? col : -1);
        measures.emplace_back(font());
        measures.emplace_back(bold);
        if (cap > 0) {
            measures[measures.size() - 2].setCap(std::max(1, cap - margins));
            measures.back().setCap(std::max(1, cap - margins));
        }
    }
    std::vector<WidestText*> into;
    for (WidestText& w : measures) into.push_back(&w);
    const int n = static_cast<int>(measured.size());
    // A column of the numbers of lines shown in place is measured by its
    // numbers, not line by line: its lines' texts are taken from the fixed
    // rows alone.
    std::vector<bool> numbered(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int col = measured[static_cast<std::size_t>(k)];
        numbered[static_cast<std::size_t>(k)] = col >= 0 && numbersInPlace(col);
    }
    const bool onlyFixed = std::all_of(numbered.begin(), numbered.end(), [](bool b) { return b; });
    MeasureSideBySide(into, onlyFixed ? std::min(Rows(), m_fixedRows) : Rows(), n, [&](int r, auto&& add) {
        const bool rowStyled = rowStyledAt(r);
        for (int k = 0; k < n; ++k) {
            const int col = measured[static_cast<std::size_t>(k)];
            if (col < 0 || (r >= m_fixedRows && numbered[static_cast<std::size_t>(k)])) continue;
            const QString& t = cellText(r, col);
            if (t.isEmpty()) continue;
            const CellStyle* s = rowStyled ? styleOf(r, col) : nullptr;
            add(2 * k + ((s && s->bold == 1) || r < m_fixedRows ? 1 : 0), t);
        }
    });
    for (int k = 0; k < n; ++k)
        if (numbered[static_cast<std::size_t>(k)]) measures[static_cast<std::size_t>(2 * k)].addNumbers(m_inPlace.count);
    // The widest text of each entry of lines shown in place, measured whole
    // (no cap reached), is kept with the lines: a print of the list needs
    // them, and measures the lines no more (see LinesMeasured).
    LinesMeasured* kept = nullptr;
    if (m_inPlace.count > 0) {
        kept = &m_inPlace.measured;
        if (kept->font != font() || kept->font.resolveMask() != font().resolveMask()) *kept = LinesMeasured{font(), {}};
    }
    QVector<int> widths;
    widths.reserve(n);
    for (int k = 0; k < n; ++k) {
        const int col = measured[static_cast<std::size_t>(k)];
        if (col < 0) {
            widths << 0;
            continue;
        }
        WidestText& lines = measures[static_cast<std::size_t>(2 * k)];
        const bool whole = !lines.capped();
        const int plain = lines.widest();
        widths << std::max(plain, measures[static_cast<std::size_t>(2 * k + 1)].widest()) + margins;
        // (The lines shown in place are in the plain measure alone: they have
        // no look of their own.)
        const int entry = m_textAt.value(col, -1);
        if (kept && whole && entry >= 0) kept->widest.insert(entry, plain);
    }
    return widths;
}

QVector<int> PlatformGrid::UnbreakableColWidths(const QVector<int>& cols, const QVector<int>& past) const {
    // The many cells in the grid's font are measured side by side (see
    // MaxTextColWidths); a cell of a font of its own, bold or other, is
    // measured in that font afterwards.
    std::vector<int> measured;
    std::vector<WidestText> measures;
    measures.reserve(cols.size());
    for (int col : cols) {
        measured.push_back(col >= 0 && col < m_cols ? col : -1);
        measures.emplace_back(font());
    }
    std::vector<WidestText*> into;
    for (WidestText& w : measures) into.push_back(&w);
    const int n = static_cast<int>(measured.size());
    // Line numbers are single runs: a column of the numbers of lines shown
    // in place is measured by its numbers (see measureColWidths). A column
    // of lines shown in place whose widest text is known to need no more
    // than past[k] has no run that needs more: its lines are not gone over.
    std::vector<bool> numbered(static_cast<std::size_t>(n)), known(static_cast<std::size_t>(n));
    const LinesMeasured& measuredLines = m_inPlace.measured;
    const bool knownFont = m_inPlace.count > 0 && !measuredLines.widest.isEmpty() && measuredLines.font == font() &&
                           measuredLines.font.resolveMask() == font().resolveMask();
    for (int k = 0; k < n; ++k) {
        const int col = measured[static_cast<std::size_t>(k)];
        numbered[static_cast<std::size_t>(k)] = col >= 0 && numbersInPlace(col);
        if (col < 0 || !knownFont || k >= past.size()) continue;
        const auto widest = measuredLines.widest.constFind(m_textAt.value(col, -1));
        known[static_cast<std::size_t>(k)] = widest != measuredLines.widest.cend() && *widest <= past[k];
    }
    // Data rows are gone over only for a column that needs them.
    bool onlyFixed = true;
    for (int k = 0; k < n; ++k)
        if (measured[static_cast<std::size_t>(k)] >= 0 && !numbered[static_cast<std::size_t>(k)] &&
            !known[static_cast<std::size_t>(k)])
            onlyFixed = false;
    const auto ownFont = [this](int r, int col) {
        const CellStyle* s = styleOf(r, col);
        return s && (s->hasFont || s->bold >= 0) && CellFontBold(r, col);
    };
    // Whether any cell was left for its own font: a list without one is not
    // gone over a second time for them.
    std::atomic<bool> ownFonts{false};
    MeasureSideBySide(into, onlyFixed ? std::min(Rows(), m_fixedRows) : Rows(), n, [&](int r, auto&& add) {
        if (rowHiddenAt(r)) return;
        const bool rowStyled = rowStyledAt(r);
        for (int k = 0; k < n; ++k) {
            const int col = measured[static_cast<std::size_t>(k)];
            if (col < 0 ||
                (r >= m_fixedRows && (numbered[static_cast<std::size_t>(k)] || known[static_cast<std::size_t>(k)])))
                continue;
            const QString& t = cellText(r, col);
            if (t.isEmpty()) continue;
            if (rowStyled && ownFont(r, col)) {
                ownFonts.store(true, std::memory_order_relaxed);
                continue;
            }
            add(k, t);
        }
    }, true);
    for (int k = 0; k < n; ++k)
        if (numbered[static_cast<std::size_t>(k)]) measures[static_cast<std::size_t>(k)].addNumbers(m_inPlace.count);
    QVector<int> widths;
    widths.reserve(n);
    for (WidestText& w : measures) widths << w.widest();
    // The cells in fonts of their own: few (captions made bold, a marked
    // line), each font measured apart.
    std::vector<std::pair<QFont, std::unique_ptr<WidestText>>> fonts;
    // (Lines shown in place have no font of their own.)
    for (int r = 0; ownFonts.load(std::memory_order_relaxed) && r < m_rows.size(); ++r) {
        const GridRow& row = m_rows[r];
        if (row.hidden || !row.styled()) continue;
        for (int k = 0; k < n; ++k) {
            const int col = measured[static_cast<std::size_t>(k)];
            if (col < 0 || cellText(r, col).isEmpty() || !ownFont(r, col)) continue;
            const QFont f = CellFont(r, col);
            WidestText* w = nullptr;
            for (auto& [known, measure] : fonts)
                if (known == f) w = measure.get();
            if (!w) w = fonts.emplace_back(f, std::make_unique<WidestText>(f)).second.get();
            w->addRuns(cellText(r, col));
            widths[k] = std::max(widths[k], w->widest());
        }
    }
    return widths;
}

// ---- fitting

void PlatformGrid::forgetRowHeights() {
    for (int r = m_fixedRows; r < m_rows.size(); ++r) m_rows[r].height = -1;
    m_inPlace.heights.clear();
}

void PlatformGrid::SetRowHeightMin(int pixels) {
    m_rowHeightMin = std::max(0, pixels);
    // The height AutoSize gives a row of one line: set before a list is
    // filled, the fitting leaves the default as it is (setting it sizes
    // every row of the list anew).
    verticalHeader()->setDefaultSectionSize(oneLineHeight());
    // Every data row now has the default height (see AutoSize), and a fit
    // still waiting would give rows the heights of the old least height.
    forgetRowHeights();
    m_fit.reset();
}

int PlatformGrid::oneLineHeight() const {
    const QFontMetrics fm(font());
    // One line as a text of this grid takes it: ideographs may come from a
    // fallback font taller than the grid's own.
    const int lineHeight = std::max(
        fm.height(), fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextWordWrap, QStringLiteral("W\u6C49")).height());
    return std::max(lineHeight + 6, m_rowHeightMin);
}

int PlatformGrid::textHeight(int row, int col, int width) const {
    const QFontMetrics fm(CellFont(row, col));
    return fm.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, TextMatrix(row, col))
        .height();
}

void PlatformGrid::AutoSize(int col1, int col2) {
    if (col2 < 0) col2 = col1;
    col1 = std::max(0, col1);
    col2 = std::min(m_cols - 1, col2);
    if (col1 > col2) return;
    if (m_autoSizeMode == 0) {
        // The columns measured side by side, in one pass over the rows.
        QVector<int> cols;
        for (int c = col1; c <= col2; ++c) cols << c;
        const QVector<int> widths = MaxTextColWidths(cols);
        for (int k = 0; k < cols.size(); ++k) {
            int w = widths[k];
            if (m_autoSizeMaxWidth > 0) w = std::min(w, m_autoSizeMaxWidth);
            SetColWidth(cols[k], std::max(w, 8));
        }
        return;
    }
    // Row heights: the rows the worker sees are fitted now, every other
    // when it is shown or asked for (see RowFit). The columns' widths are
    // taken now, as the fit would have found them.
    const int oneLine = oneLineHeight();
    // Setting the default height sizes every row anew, the fitted ones too:
    // only when it changes, and then the rows' heights are known no more.
    if (verticalHeader()->defaultSectionSize() != oneLine) {
        verticalHeader()->setDefaultSectionSize(oneLine);
        forgetRowHeights();
    }
    auto fit = std::make_unique<RowFit>(font());
    fit->oneLine = oneLine;
    fit->widths.fill(0, m_cols);
    for (int c = col1; c <= col2; ++c) fit->widths[c] = ColHidden(c) ? 0 : std::max(1, ColWidth(c) - 8);
    fit->laid.resize(static_cast<std::size_t>(m_cols));
    // The characters' advances looked up by the last fit in the same font
    // serve this one.
    if (m_fit && m_fit->font == fit->font) fit->advance = std::move(m_fit->advance);
    m_fit = std::move(fit);
    for (int r = m_fixedRows; r < m_rows.size(); ++r) m_rows[r].fitPending = true;
    if (m_inPlace.count > 0) m_inPlace.fitPending.assign(static_cast<std::size_t>(m_inPlace.count), true);
    fitShownRows();
}

bool PlatformGrid::fitRow(int r) {
    setFitPending(r, false);
    const bool rowStyled = rowStyledAt(r);
    RowFit& fit = *m_fit;
    int need = fit.oneLine;
    for (int c = 0; c < fit.widths.size() && c < m_cols; ++c) {
        const int width = fit.widths[c];
        if (width == 0) continue;
        const QString& t = cellText(r, c);
        if (t.isEmpty()) continue;
        const CellStyle* st = !rowStyled ? nullptr : styleOf(r, c);
        if (st && (st->hasFont || st->bold >= 0)) {
            need = std::max(need, textHeight(r, c, width) + 6);
            continue;
        }
        if (fit.fitsOnOneLine(t, width - 2)) continue;
        RowFit::Laid& last = fit.laid[static_cast<std::size_t>(c)];
        if (last.text.constData() != t.constData() || last.text.size() != t.size())
            last = {t, textHeight(r, c, width)};
        need = std::max(need, last.height + 6);
    }
    const int own = ownHeight(r);
    if (need == fit.oneLine && own < 0) return false;
    if (own == need) return false;
    setOwnHeight(r, need);
    setRowHeight(r - m_fixedRows, need);
    return true;
}

void PlatformGrid::fitShownRows() {
    if (!m_fit || Rows() <= m_fixedRows) return;
    const int first = std::max(0, rowAt(0));
    const int bottom = std::max(viewport()->height(), height());
    fitRows(first, Rows() - m_fixedRows - 1, bottom - rowViewportPosition(first));
}

bool PlatformGrid::fitRows(int from, int to, int pixels) {
    const int count = Rows() - m_fixedRows;
    if (!m_fit || count <= 0) return false;
    const int step = to < from ? -1 : 1;
    from = std::clamp(from, 0, count - 1);
    to = std::clamp(to, 0, count - 1);
    // A grid not on the screen yet (a window still loading its list) gives
    // its row headers the heights without a repaint of each row: the
    // headers would find each row's place on the screen anew, summed over
    // every row of a long list, after every height.
    QHeaderView* rowHeaders = verticalHeader();
    const bool quiet = !isVisible() && rowHeaders->updatesEnabled();
    if (quiet) rowHeaders->setUpdatesEnabled(false);
    bool changed = false;
    int filled = 0;
    for (int v = from; filled < pixels; v += step) {
        if (!isRowHidden(v)) {
            if (fitPendingAt(v + m_fixedRows) && fitRow(v + m_fixedRows)) changed = true;
            filled += rowHeight(v);
        }
        if (v == to) break;
    }
    if (quiet) rowHeaders->setUpdatesEnabled(true);
    return changed;
}

// ---- the rows fitted before the view places them

// The view finds where a row goes on the screen, which row is a page away
// and where its scroll bar ends by the heights the rows have at that moment.
// Rows still waiting for their fit have one line's height then and grow once
// painted: scrolled by those heights, the rows above the current one pushed
// it off the bottom of the screen, a page down skipped rows, and the bar's
// end left the last rows below the screen. The rows that will share the
// screen with the row are fitted first, a screenful at most, so a long list
// is still fitted only as far as it is seen.

// The view keeps its place in pixels: the scroll bar gives the first row,
// and the row headers turn it into an offset once, when the bar moves (at
// its end: the offset that puts the last row at the bottom). Rows fitted
// afterwards above that offset, or at the end, move every row below them
// by the height they gained, the current one off the screen; and the bar's
// range, worked out from the last rows' heights, ends where those rows no
// longer end. So once rows have been fitted the range is worked out again
// and the offset set anew from the bar.
void PlatformGrid::placeViewAfterFit(bool atEnd) {
    updateGeometries();
    QScrollBar* bar = verticalScrollBar();
    if (atEnd) bar->setValue(bar->maximum());
    QHeaderView* rowHeaders = verticalHeader();
    if (verticalScrollMode() == ScrollPerItem) {
        if (bar->maximum() > 0 && bar->value() == bar->maximum()) rowHeaders->setOffsetToLastSection();
        else rowHeaders->setOffsetToSectionPosition(bar->value());
    } else {
        rowHeaders->setOffset(bar->value());
    }
    viewport()->update();
}

void PlatformGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (m_fit && index.isValid()) {
        const int row = index.row();
        const int screen = viewport()->height();
        const int top = rowAt(0);
        const int last = Rows() - m_fixedRows - 1;
        QScrollBar* bar = verticalScrollBar();
        const bool atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
        bool changed = false;
        if (hint == PositionAtTop || (hint == EnsureVisible && top >= 0 && row < top)) {
            // The row goes to the top, those below it fill the screen.
            changed = fitRows(row, last, screen);
        } else {
            // The row may go to the bottom (or the middle): the rows above it
            // decide where the screen starts. Rows shown above it already
            // have their heights.
            const int stop = hint == EnsureVisible && top >= 0 ? top : 0;
            changed = fitRows(row, stop, screen);
        }
        // The bar's end moves with the heights at once: the view would put
        // the screen's first row no further than the old end, and find
        // the current row where the old heights put it.
        if (changed) placeViewAfterFit(atEnd);
    }
    QTableView::scrollTo(index, hint);
}

QModelIndex PlatformGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    if (m_fit && current.isValid() && (action == MovePageDown || action == MovePageUp)) {
        // A page is the screenful of rows from the current one on, as they
        // will be shown (measured from the current row's top or bottom).
        const int screen = viewport()->height();
        QScrollBar* bar = verticalScrollBar();
        const bool atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
        // The rows passed are measured where they now stand: the page's
        // row is found, and then scrolled to, by their fitted heights.
        if (fitRows(current.row(), action == MovePageDown ? Rows() - m_fixedRows - 1 : 0,
                    screen + rowHeight(current.row())))
            placeViewAfterFit(atEnd);
    }
    QModelIndex next = QTableView::moveCursor(action, modifiers);
    // A row taller than the screen is its own page: the row a screen away
    // from its edge is the row itself, and the page keys would stay on it
    // for good. They go on to the next row shown.
    if (current.isValid() && next.isValid() && next.row() == current.row() &&
        (action == MovePageDown || action == MovePageUp)) {
        const int step = action == MovePageDown ? 1 : -1;
        for (int v = current.row() + step; v >= 0 && v < model()->rowCount(); v += step)
            if (!isRowHidden(v)) {
                next = model()->index(v, current.column());
                break;
            }
    }
    return next;
}

void PlatformGrid::verticalScrollbarValueChanged(int value) {
    // Scrolled to the end (the thumb, the wheel, the bar's own keys): the
    // last rows are fitted now, and the bar's end moves to where they fill
    // the screen, with the list there. Until the list gets there they wait,
    // as the other rows out of sight do.
    QScrollBar* bar = verticalScrollBar();
    if (m_fit && value == bar->maximum() && Rows() > m_fixedRows &&
        fitRows(Rows() - m_fixedRows - 1, 0, viewport()->height())) {
        updateGeometries();
        bar->setValue(bar->maximum());
    }
    QTableView::verticalScrollbarValueChanged(value);
}
