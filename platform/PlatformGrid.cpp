// PlatformGrid: the grid control of the windows' lists, as the flexible and
// the spreadsheet grids of the system address it. This file holds the grid's
// behaviour: its cells, rows and columns (texts, sizes, hiding, colours,
// merging), the current cell, sorting by a caption's click, the mouse on the
// cells and captions, and editing. PlatformGridParts.h lists the other files.
#include "PlatformGrid.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "CellTips.h"
#include "PlatformGridParts.h"
#include "SideBySide.h"
#include "units.h"

// -------------------------------------------------------------------- grid

PlatformGrid::PlatformGrid(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(NewGridHeader(Qt::Horizontal, this));
    setVerticalHeader(NewGridHeader(Qt::Vertical, this));
    horizontalHeader()->setSectionsClickable(true);
    m_rows.resize(1);
    m_rows[0].text.resize(1);
    m_colInfo.resize(1);
    m_model = new PlatformGridModel(this);
    m_delegate = NewGridDelegate(this);
    setModel(m_model);
    {
        QItemSelectionModel* plain = selectionModel();
        setSelectionModel(NewGridSelection(m_model, this));
        delete plain;
    }
    setItemDelegate(m_delegate);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    ShowCutTextsAsTips(this);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) {
        emit CellClicked(i.row() + m_fixedRows, i.column() + m_fixedCols);
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        emit CellDoubleClicked(i.row() + m_fixedRows, i.column() + m_fixedCols);
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (i.isValid()) emit RowColChange(i.row() + m_fixedRows, i.column() + m_fixedCols);
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &PlatformGrid::headerClicked);
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder) { arrowMoved(section); });
    // Presses on the captions and row headers are the grid's too (a right
    // click on a caption opens a column's menu in the windows).
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
    // The corner over the row headers shows cell (0, 0) as the grid controls
    // did (the caption over a row-number column).
    for (QAbstractButton* b : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        m_corner = b;
        b->installEventFilter(this);
        break;
    }
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // A section going to nothing is the grid hiding it, never a drag
        // (a dragged caption keeps its minimum size).
        if (!m_headerPressed || size <= 0) return;
        const int col = section + m_fixedCols;
        if (col < m_cols && m_colInfo[col].width >= 0) m_colInfo[col].width = size;
        m_resizedCol = col;
    });
    applyShape();
}

PlatformGrid::~PlatformGrid() = default;

PlatformGrid::Kind PlatformGrid::GridKind() const {
    if (m_kind != Kind::Unset) return m_kind;
    return objectName().startsWith(QLatin1String("spd")) ? Kind::Spreadsheet : Kind::Flexible;
}

bool PlatformGrid::validCell(int row, int col) const {
    return row >= 0 && row < Rows() && col >= 0 && col < m_cols;
}

int PlatformGrid::Rows() const { return static_cast<int>(m_rows.size()) + m_inPlace.count; }

void PlatformGrid::SetRows(int rows) {
    rows = std::max(0, rows);
    if (rows == Rows()) return;
    // Lines shown in place that stay get their entries; they go whole with
    // the data rows.
    if (m_inPlace.count > 0 && rows > m_fixedRows) makeRowEntries();
    const int old = Rows();
    const int keepFixed = std::min(m_fixedRows, rows);
    // Shared rows kept in their places keep their numbers; the numbers move
    // only when the fixed rows change.
    if (rows < m_fixedRows || old < m_fixedRows) ownAllRows();
    if (rows > old && old >= m_fixedRows) {
        m_model->rowsAppended(old, rows - 1, [&] {
            m_rows.resize(rows);
            for (int r = old; r < rows; ++r) m_rows[r].text.resize(m_cols);
        });
    } else {
        m_model->reset([&] {
            // A grid emptied of its lines keeps their room (not their
            // texts): the next long list takes the same room, where room
            // given back would have been taken by the rows read meanwhile.
            m_inPlace = LinesInPlace();
            m_rows.resize(rows);
            for (int r = 0; r < rows; ++r)
                if (m_rows[r].text.size() != m_cols) m_rows[r].text.resize(m_cols);
            m_fixedRows = keepFixed;
        });
    }
    applyShape();
    scheduleMerges();
}

void PlatformGrid::SetCols(int cols) {
    cols = std::max(0, cols);
    if (cols == m_cols) return;
    m_model->reset([&] {
        m_cols = cols;
        // Shared rows keep their lists: a column cut off is no longer read,
        // a column added reads empty until a cell of the row is written.
        for (GridRow& r : m_rows)
            if (!r.mapped) r.text.resize(cols);
        if (m_anyMapped) m_textAt.resize(cols, -1);
        m_colInfo.resize(cols);
        m_fixedCols = std::min(m_fixedCols, cols);
    });
    applyShape();
}

void PlatformGrid::SetFixedRows(int n) {
    n = std::max(0, n);
    if (n != m_fixedRows) ownAllRows();
    m_model->reset([&] {
        if (Rows() < n) {
            const int old = Rows();
            m_rows.resize(n);
            for (int r = old; r < n; ++r) m_rows[r].text.resize(m_cols);
        }
        m_fixedRows = n;
    });
    applyShape();
}

void PlatformGrid::SetFixedCols(int n) {
    n = std::max(0, n);
    if (m_cols < n) ownAllRows();
    m_model->reset([&] {
        if (m_cols < n) {
            m_cols = n;
            for (GridRow& r : m_rows) r.text.resize(n);
            m_colInfo.resize(n);
        }
        m_fixedCols = n;
    });
    applyShape();
}

QString PlatformGrid::TextMatrix(int row, int col) const {
    if (!validCell(row, col)) return QString();
    return cellText(row, col);
}

static const QString& noText() {
    static const QString none;
    return none;
}

// The texts of a shared table's line numbers, made a block at a time as
// they are first read: a long list's print shows a screenful of them, and
// its preview numbered all its 100,000 lines before the first page showed.
// A block, once made, serves every grid of the process: the digits of its
// numbers are written into one block of characters, which each text reads
// in place (a first print made a small string of its own for every number,
// each taking fresh memory), so blocks are never given back: the texts, and
// every copy taken of them, read them for the process's life. Read on
// several threads at once (columns measured side by side).
struct PlatformGrid::LineNumbers {
    static constexpr int kBlock = 1024;
    explicit LineNumbers(int n)
        : count(n), blocks(new std::atomic<const QString*>[static_cast<std::size_t>((n + kBlock - 1) / kBlock)]()) {}
    // The text of line `line` (from 0) as the number line + 1.
    const QString& text(int line) const {
        if (line < 0 || line >= count) return noText();
        std::atomic<const QString*>& at = blocks[static_cast<std::size_t>(line / kBlock)];
        const QString* block = at.load(std::memory_order_acquire);
        if (!block) {
            block = numbers(line / kBlock);
            at.store(block, std::memory_order_release);
        }
        return block[line % kBlock];
    }
    // The texts of the numbers k * kBlock + 1 .. (k + 1) * kBlock.
    static const QString* numbers(int k) {
        static std::mutex lock;
        static QHash<int, const QString*> made;
        const std::lock_guard<std::mutex> hold(lock);
        const QString*& block = made[k];
        if (block) return block;
        const auto digitsOf = [](qint64 v) {
            int d = 1;
            while (v >= 10) v /= 10, ++d;
            return d;
        };
        const qint64 from = static_cast<qint64>(k) * kBlock + 1;
        qsizetype chars = 0;
        for (qint64 i = from; i < from + kBlock; ++i) chars += digitsOf(i);
        auto* at = new QChar[static_cast<std::size_t>(chars)];
        auto* texts = new QString[kBlock];
        for (int j = 0; j < kBlock; ++j) {
            const qint64 i = from + j;
            const int len = digitsOf(i);
            qint64 v = i;
            for (int d = len - 1; d >= 0; --d, v /= 10) at[d] = QLatin1Char(static_cast<char>('0' + v % 10));
            texts[j] = QString::fromRawData(at, len);
            at += len;
        }
        block = texts;
        return block;
    }
    int count;
    std::unique_ptr<std::atomic<const QString*>[]> blocks;
};

// A shared row's entry for column col (a line number is not one).
const QString& PlatformGrid::mappedEntry(const QStringList& line, int col) const {
    const int at = m_textAt.value(col, -1);
    return at >= 0 && at < line.size() ? line[at] : noText();
}

const QString& PlatformGrid::mappedText(int row, int col) const {
    if (m_textAt.value(col, -1) == kLineNumber) return m_lineNumbers ? m_lineNumbers->text(row - m_fixedRows) : noText();
    return mappedEntry(inPlace(row) ? lineInPlace(row) : m_rows[row].text, col);
}

void PlatformGrid::makeRowEntries() {
    if (m_inPlace.count == 0) return;
    LinesInPlace lines = std::move(m_inPlace);
    m_inPlace = LinesInPlace();
    // The same rows, in the same places: nothing the view knows changes.
    m_rows.reserve(m_fixedRows + lines.count);
    for (int k = 0; k < lines.count; ++k) {
        GridRow& r = m_rows.emplaceBack();
        r.text = lines.lines.at(lines.first + k);
        r.mapped = true;
        if (!lines.heights.empty()) r.height = lines.heights[static_cast<std::size_t>(k)];
        if (!lines.fitPending.empty()) r.fitPending = lines.fitPending[static_cast<std::size_t>(k)];
    }
}

int PlatformGrid::ownHeight(int row) const {
    if (!inPlace(row)) return m_rows[row].height;
    const auto k = static_cast<std::size_t>(row - m_fixedRows);
    return k < m_inPlace.heights.size() ? m_inPlace.heights[k] : -1;
}

void PlatformGrid::setOwnHeight(int row, int pixels) {
    if (!inPlace(row)) {
        m_rows[row].height = pixels;
        return;
    }
    if (m_inPlace.heights.empty()) {
        if (pixels < 0) return;
        m_inPlace.heights.assign(static_cast<std::size_t>(m_inPlace.count), -1);
    }
    m_inPlace.heights[static_cast<std::size_t>(row - m_fixedRows)] = pixels;
}

bool PlatformGrid::fitPendingAt(int row) const {
    if (!inPlace(row)) return m_rows[row].fitPending;
    const auto k = static_cast<std::size_t>(row - m_fixedRows);
    return k < m_inPlace.fitPending.size() && m_inPlace.fitPending[k];
}

void PlatformGrid::setFitPending(int row, bool pending) {
    if (!inPlace(row)) {
        m_rows[row].fitPending = pending;
        return;
    }
    if (m_inPlace.fitPending.empty()) {
        if (!pending) return;
        m_inPlace.fitPending.assign(static_cast<std::size_t>(m_inPlace.count), false);
    }
    m_inPlace.fitPending[static_cast<std::size_t>(row - m_fixedRows)] = pending;
}

void PlatformGrid::ownRow(int row) {
    if (inPlace(row)) makeRowEntries();
    GridRow& r = m_rows[row];
    if (!r.mapped) return;
    // The value it carried in its shared list becomes its own.
    if (!r.dataOwn && m_rowDataAt >= 0) r.data = RowData(row);
    QVector<QString> own(m_cols);
    for (int c = 0; c < m_cols; ++c) own[c] = mappedText(row, c);
    r.text = std::move(own);
    r.mapped = false;
}

QString& PlatformGrid::cellRef(int row, int col) {
    ownRow(row);
    return m_rows[row].text[col];
}

void PlatformGrid::ownAllRows() {
    if (!m_anyMapped) return;
    makeRowEntries();
    for (int r = 0; r < m_rows.size(); ++r) ownRow(r);
    m_anyMapped = false;
    m_textAt.clear();
    m_lineNumbers.reset();
    m_rowDataAt = -1;
}

void PlatformGrid::SetTextMatrix(int row, int col, const QString& text) {
    if (!validCell(row, col)) return;
    if (cellText(row, col) == text) return;
    cellRef(row, col) = text;
    m_model->cellChanged(row, col);
    if (row < m_fixedRows || col < m_fixedCols) applyFixedColWidth();
    if (row < m_fixedRows && col < m_fixedCols && m_corner) m_corner->update();
    scheduleMerges();
}

QStringList PlatformGrid::RowTexts(int row) const {
    if (row < 0 || row >= Rows()) return {};
    if (inPlace(row) || m_rows[row].mapped) {
        QStringList texts;
        texts.reserve(m_cols);
        for (int c = 0; c < m_cols; ++c) texts << mappedText(row, c);
        return texts;
    }
    return QStringList(m_rows[row].text.begin(), m_rows[row].text.end());
}

QStringList PlatformGrid::SharedRowTexts(int row) const {
    if (row < 0 || row >= Rows()) return {};
    if (inPlace(row) || m_rows[row].mapped) return RowTexts(row);
    return m_rows[row].text;
}

void PlatformGrid::AddItem(const QString& tabSeparated, int row) {
    AddRow(tabSeparated.split(QLatin1Char('\t')), row);
}

void PlatformGrid::AddRow(const QStringList& cells, int row) {
    ownAllRows();
    if (cells.size() > m_cols) SetCols(static_cast<int>(cells.size()));
    GridRow r;
    r.text.resize(m_cols);
    for (int c = 0; c < cells.size(); ++c) r.text[c] = cells[c];
    if (row < 0 || row >= Rows()) row = Rows();
    if (row < m_fixedRows) {
        // A caption row: the shape of the headers changes.
        m_model->reset([&] { m_rows.insert(row, r); });
        applyShape();
    } else {
        m_model->rowsInserted(row, [&] { m_rows.insert(row, r); });
    }
    scheduleMerges();
}

void PlatformGrid::RemoveItem(int row) {
    if (row < 0 || row >= Rows()) return;
    ownAllRows();
    if (row < m_fixedRows) {
        m_model->reset([&] {
            m_rows.removeAt(row);
            m_fixedRows = std::min(m_fixedRows, Rows());
        });
    } else {
        m_model->rowRemoved(row, [&] { m_rows.removeAt(row); });
    }
    applyShape();
    scheduleMerges();
}

void PlatformGrid::SetTable(const QVector<QStringList>& rows) {
    // The lists are shared, not copied, until a row is widened.
    SetTable(QVector<QStringList>(rows));
}

void PlatformGrid::SetTable(QVector<QStringList>&& rows) {
    int width = m_cols;
    for (const QStringList& r : rows) width = std::max(width, static_cast<int>(r.size()));
    m_model->reset([&] {
        startTable(width, rows.size());
        // Lines the caller keeps too (handed as a copy of its list) are
        // shared one by one: taking them from the list would copy it whole.
        const bool own = rows.isDetached();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            GridRow& r = m_rows.emplaceBack();
            if (own) r.text = std::move(rows[i]);
            else r.text = std::as_const(rows)[i];
            // Resized only when short: resizing a list still shared with the
            // caller would copy it.
            if (r.text.size() != width) r.text.resize(width);
        }
    });
    rows.clear();
    applyShape();
    scheduleMerges();
}

bool PlatformGrid::AllRowsShared() const {
    if (!m_anyMapped) return false;
    for (qsizetype r = m_fixedRows; r < m_rows.size(); ++r)
        if (!m_rows[r].mapped) return false;
    return true;
}

bool PlatformGrid::SharedLinesInPlace(QVector<QStringList>& lines, qsizetype& first, LinesMeasured* measured) const {
    if (m_inPlace.count == 0) return false;
    lines = m_inPlace.lines;
    first = m_inPlace.first;
    if (measured) *measured = m_inPlace.measured;
    return true;
}

QStringList PlatformGrid::SharedList(int row) const {
    if (row < 0 || row >= Rows()) return {};
    if (inPlace(row)) return lineInPlace(row);
    if (!m_rows[row].mapped) return {};
    return m_rows[row].text;
}

// The fixed rows alone, in `width` columns, room made for `lines` more.
void PlatformGrid::startTable(int width, qsizetype lines) {
    dropSharedRows();
    m_cols = width;
    m_colInfo.resize(width);
    m_rows.resize(m_fixedRows);
    for (GridRow& r : m_rows) r.text.resize(width);
    m_rows.reserve(m_fixedRows + lines);
}

// The last shared table's rows go (the fixed rows were never shared).
void PlatformGrid::dropSharedRows() {
    if (!m_anyMapped) return;
    m_inPlace = LinesInPlace();
    m_rows.resize(std::min<qsizetype>(m_rows.size(), m_fixedRows));
    m_anyMapped = false;
    m_textAt.clear();
    m_lineNumbers.reset();
    m_rowDataAt = -1;
}

void PlatformGrid::SetSharedTable(const QVector<QStringList>& rows, const QVector<int>& at, qsizetype first,
                                  qsizetype count, const LinesMeasured& measured) {
    const int width = std::max(1, static_cast<int>(at.size()));
    first = std::clamp<qsizetype>(first, 0, rows.size());
    const qsizetype end = count < 0 ? rows.size() : std::min(rows.size(), first + count);
    const qsizetype lines = std::max<qsizetype>(0, end - first);
    m_model->reset([&] {
        startTable(width, 0);
        m_textAt = at;
        m_textAt.resize(width, -1);
        if (m_textAt.contains(kLineNumber)) m_lineNumbers = std::make_unique<LineNumbers>(static_cast<int>(lines));
        m_anyMapped = lines > 0;
        // The lines are shown where they stand: no entry is made for each.
        if (lines > 0) {
            m_inPlace.lines = rows;
            m_inPlace.first = first;
            m_inPlace.count = static_cast<int>(lines);
            m_inPlace.measured = measured;
        }
    });
    textsChanged();
    applyShape();
    scheduleMerges();
}

void PlatformGrid::AddRows(const QVector<QStringList>& rows) {
    if (rows.isEmpty()) return;
    int width = m_cols;
    for (const QStringList& r : rows) width = std::max(width, static_cast<int>(r.size()));
    if (width > m_cols) SetCols(width);
    makeRowEntries();
    const int first = Rows();
    auto append = [&] {
        for (const QStringList& cells : rows) {
            // The row's list shared, copied only when short of columns.
            GridRow r;
            r.text = cells;
            if (r.text.size() != m_cols) r.text.resize(m_cols);
            m_rows.append(std::move(r));
        }
    };
    if (first < m_fixedRows) {
        m_model->reset(append);
        applyShape();
    } else {
        m_model->rowsAppended(first, first + static_cast<int>(rows.size()) - 1, append);
    }
    scheduleMerges();
}

void PlatformGrid::ClearData() {
    ownAllRows();
    m_model->reset([&] {
        for (int r = m_fixedRows; r < m_rows.size(); ++r) {
            GridRow& row = m_rows[r];
            for (int c = m_fixedCols; c < m_cols; ++c) row.text[c].clear();
            row.look.reset();
            row.data = QVariant();
        }
    });
    scheduleMerges();
}

void PlatformGrid::ClearAll() {
    ownAllRows();
    m_model->reset([&] {
        for (GridRow& row : m_rows) {
            for (QString& t : row.text) t.clear();
            row.look.reset();
            row.data = QVariant();
        }
    });
    applyShape();
    scheduleMerges();
}

QVariant PlatformGrid::RowData(int row) const {
    if (row < 0 || row >= Rows()) return QVariant();
    if (inPlace(row)) {
        const QStringList& line = lineInPlace(row);
        return m_rowDataAt >= 0 && m_rowDataAt < line.size() ? QVariant(line[m_rowDataAt]) : QVariant();
    }
    const GridRow& r = m_rows[row];
    if (r.mapped && !r.dataOwn && m_rowDataAt >= 0)
        return m_rowDataAt < r.text.size() ? QVariant(r.text[m_rowDataAt]) : QVariant();
    return r.data.get();
}

void PlatformGrid::SetRowData(int row, const QVariant& value) {
    if (row < 0 || row >= Rows()) return;
    if (inPlace(row)) makeRowEntries();
    m_rows[row].data = value;
    m_rows[row].dataOwn = true;
}

void PlatformGrid::SetSharedRowData(int entry) { m_rowDataAt = m_anyMapped ? std::max(-1, entry) : -1; }

void PlatformGrid::SetRowData(int first, int last, const std::function<QVariant(int row)>& valueOf) {
    first = std::max(0, first);
    last = std::min(Rows() - 1, last);
    if (first > last || !valueOf) return;
    if (inPlace(last)) makeRowEntries();
    // The rows taken apart here, once: each range then writes its own rows.
    GridRow* rows = m_rows.data();
    ForRangesSideBySide(last - first + 1, 1, [rows, first, &valueOf](int from, int to) {
        for (int r = first + from; r < first + to; ++r) {
            rows[r].data = valueOf(r);
            rows[r].dataOwn = true;
        }
    }, 20000);
}

// ---- sizes

int PlatformGrid::ColWidth(int col) const {
    if (col < 0 || col >= m_cols) return 0;
    if (m_colInfo[col].width >= 0) return m_colInfo[col].width;
    if (col >= m_fixedCols) return columnWidth(col - m_fixedCols);
    // What the row headers' texts need, even where the headers have a
    // width of their own (their own hint then gives that).
    return verticalHeader()->QHeaderView::sizeHint().width();
}

void PlatformGrid::SetColWidth(int col, int pixels) {
    if (col < 0 || col >= m_cols) return;
    m_colInfo[col].width = std::max(0, pixels);
    applyColumn(col);
}

void PlatformGrid::SetColWidthTwips(int col, int twips) { SetColWidth(col, TwipsToPixels(twips)); }

void PlatformGrid::SetColumnHeads(std::initializer_list<ColumnHead> heads) {
    SetMaxCols(static_cast<int>(heads.size()));
    int col = 1;
    for (const ColumnHead& h : heads) {
        SetText(col, 0, QString::fromUtf8(h.caption));
        SetColWidthChars(col, h.widthChars);
        ++col;
    }
}

// A width "in characters" counts the digit zero of the grid's font, the usual
// unit of column widths: a code, date or amount of N characters then fits a
// column of N. The font's average character is narrower than a digit, and
// columns measured by it cut dates and barcodes short.
static int charUnit(const QFontMetrics& fm) {
    return std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
}

void PlatformGrid::SetColWidthChars(int col, double chars) {
    SetColWidth(col, static_cast<int>(chars * charUnit(fontMetrics()) + 0.5) + 4);
}

double PlatformGrid::ColWidthChars(int col) const {
    const int avg = charUnit(fontMetrics());
    return std::max(0, ColWidth(col) - 4) / static_cast<double>(avg);
}

int PlatformGrid::RowHeight(int row) const {
    if (row < 0 || row >= Rows()) return 0;
    // A row still waiting for its fit is fitted when asked for: the height
    // the grid gives is always the fitted one. (Fitting changes no text,
    // only the view's height of the row.)
    if (m_fit && fitPendingAt(row)) const_cast<PlatformGrid*>(this)->fitRow(row);
    if (const int own = ownHeight(row); own >= 0) return own;
    if (row >= m_fixedRows) return rowHeight(row - m_fixedRows);
    return horizontalHeader()->sizeHint().height();
}

void PlatformGrid::SetRowHeight(int row, int pixels) {
    if (row < 0 || row >= Rows()) return;
    setFitPending(row, false);  // a height set wins over a fit waiting
    setOwnHeight(row, std::max(0, pixels));
    if (row >= m_fixedRows) setRowHeight(row - m_fixedRows, pixels);
    else horizontalHeader()->setFixedHeight(pixels);
}

double PlatformGrid::MaxTextColWidthChars(int col) const {
    const int avg = charUnit(fontMetrics());
    return std::max(0, MaxTextColWidth(col) - 4) / static_cast<double>(avg);
}

bool PlatformGrid::ExtendLastCol() const { return horizontalHeader()->stretchLastSection(); }
void PlatformGrid::SetExtendLastCol(bool on) { horizontalHeader()->setStretchLastSection(on); }

// ---- hiding

bool PlatformGrid::ColHidden(int col) const {
    if (col < 0 || col >= m_cols) return false;
    return m_colInfo[col].hidden;
}

void PlatformGrid::SetColHidden(int col, bool hidden) {
    if (col < 0 || col >= m_cols) return;
    // A column hidden keeps the width it showed: the view forgets a hidden
    // column's width when its model is reset (a column moved), and the
    // column would come back a sliver wide.
    if (hidden && !m_colInfo[col].hidden && m_colInfo[col].width < 0 && col >= m_fixedCols &&
        columnWidth(col - m_fixedCols) > 0)
        m_colInfo[col].width = columnWidth(col - m_fixedCols);
    const bool shown = !hidden && m_colInfo[col].hidden;
    const bool changed = m_colInfo[col].hidden != hidden;
    m_colInfo[col].hidden = hidden;
    applyColumn(col);
    // The row headers show their texts anew, over every row of the list:
    // only when the column really came or went.
    if (col < m_fixedCols && changed) m_model->headerDataChanged(Qt::Vertical, 0, std::max(0, MaxRows() - 1));
    if (shown) emit ColumnShown(col);
}

bool PlatformGrid::RowHidden(int row) const {
    if (row < 0 || row >= Rows()) return false;
    return rowHiddenAt(row);
}

void PlatformGrid::SetRowHidden(int row, bool hidden) {
    if (row < 0 || row >= Rows()) return;
    if (row < m_fixedRows) {
        // A caption row changes the captions alone, and only when it is
        // hidden or shown: a window laid out again hides its identity row
        // again at every resize, and the data rows of a long list would be
        // gone over each time.
        if (m_rows[row].hidden == hidden) return;
        m_rows[row].hidden = hidden;
        applyCaptionRows();
        return;
    }
    if (inPlace(row)) {
        // A line shown in place is never hidden: only hiding it gives it
        // an entry.
        if (!hidden) {
            setRowHidden(row - m_fixedRows, false);
            return;
        }
        makeRowEntries();
    }
    m_rows[row].hidden = hidden;
    setRowHidden(row - m_fixedRows, hidden);
}

// ---- alignment, colours, fonts

Qt::Alignment PlatformGrid::ColAlignment(int col) const {
    if (col < 0 || col >= m_cols) return Qt::AlignLeft | Qt::AlignVCenter;
    return m_colInfo[col].align;
}

void PlatformGrid::SetColAlignment(int col, Qt::Alignment a) {
    if (col < 0 || col >= m_cols) return;
    m_colInfo[col].align = a;
    m_colInfo[col].hasAlign = true;
    if (MaxRows() > 0 && col >= m_fixedCols)
        emit m_model->dataChanged(m_model->index(0, col - m_fixedCols),
                                  m_model->index(MaxRows() - 1, col - m_fixedCols));
}

Qt::Alignment PlatformGrid::FlexAlignment(int code) {
    static const Qt::Alignment table[] = {
        Qt::AlignLeft | Qt::AlignTop,    Qt::AlignLeft | Qt::AlignVCenter,    Qt::AlignLeft | Qt::AlignBottom,
        Qt::AlignHCenter | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignBottom,
        Qt::AlignRight | Qt::AlignTop,   Qt::AlignRight | Qt::AlignVCenter,   Qt::AlignRight | Qt::AlignBottom,
    };
    if (code >= 0 && code <= 8) return table[code];
    return Qt::AlignLeft | Qt::AlignVCenter;  // general
}

Qt::Alignment PlatformGrid::CellAlignment(int row, int col) const {
    if (const CellStyle* s = styleOf(row, col); s && s->hasAlign) return s->align;
    if (col >= 0 && col < m_cols && m_colInfo[col].hasAlign) return m_colInfo[col].align;
    // General alignment: numbers to the right, texts to the left.
    bool isNumber = false;
    TextMatrix(row, col).trimmed().toDouble(&isNumber);
    return (isNumber ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

void PlatformGrid::SetCellAlignment(int row, int col, Qt::Alignment a) {
    if (!validCell(row, col)) return;
    CellStyle& s = styleRef(row, col);
    s.align = a;
    s.hasAlign = true;
    m_model->cellChanged(row, col);
}

const PlatformGrid::CellStyle* PlatformGrid::styleOf(int row, int col) const {
    if (!validCell(row, col) || inPlace(row)) return nullptr;
    const RowLook* look = m_rows[row].lookOf();
    if (!look) return nullptr;
    auto it = look->style.constFind(col);
    return it == look->style.cend() ? nullptr : &it.value();
}

PlatformGrid::CellStyle& PlatformGrid::styleRef(int row, int col) {
    // A bold cell or a font of its own measures otherwise.
    textsChanged();
    if (inPlace(row)) makeRowEntries();
    return m_rows[row].ownLook().style[col];
}

namespace {

QColor ownColour(const QVector<QColor>& colours, int col) {
    return col < colours.size() ? colours[col] : QColor();
}

QColor ownColour(const QVector<QColor>* colours, int col) { return colours ? ownColour(*colours, col) : QColor(); }

// Columns col1..col2 of a row's own colours, sized to the grid's columns
// first.
void setOwnColours(QVector<QColor>& colours, int cols, int col1, int col2, const QColor& c) {
    if (colours.size() < cols) colours.resize(cols);
    std::fill(colours.begin() + col1, colours.begin() + col2 + 1, c);
}

}  // namespace

QColor PlatformGrid::CellBackColor(int row, int col) const {
    if (!validCell(row, col) || inPlace(row)) return QColor();
    return ownColour(m_rows[row].lookOf() ? &m_rows[row].lookOf()->back : nullptr, col);
}

void PlatformGrid::SetCellBackColor(int row, int col, const QColor& c) {
    if (!validCell(row, col)) return;
    if (inPlace(row)) makeRowEntries();
    setOwnColours(m_rows[row].ownLook().back, m_cols, col, col, c);
    m_model->cellChanged(row, col);
}

QColor PlatformGrid::CellForeColor(int row, int col) const {
    if (!validCell(row, col) || inPlace(row)) return QColor();
    return ownColour(m_rows[row].lookOf() ? &m_rows[row].lookOf()->fore : nullptr, col);
}

void PlatformGrid::SetCellForeColor(int row, int col, const QColor& c) {
    if (!validCell(row, col)) return;
    if (inPlace(row)) makeRowEntries();
    setOwnColours(m_rows[row].ownLook().fore, m_cols, col, col, c);
    m_model->cellChanged(row, col);
}

void PlatformGrid::SetRangeBackColor(int row1, int col1, int row2, int col2, const QColor& c) {
    setRangeColours(&RowLook::back, row1, col1, row2, col2, c);
}

void PlatformGrid::SetRangeForeColor(int row1, int col1, int row2, int col2, const QColor& c) {
    setRangeColours(&RowLook::fore, row1, col1, row2, col2, c);
}

void PlatformGrid::setRangeColours(QVector<QColor> RowLook::*colours, int row1, int col1, int row2, int col2,
                                   const QColor& c) {
    const int firstCol = std::max(0, std::min(col1, col2));
    const int lastCol = std::min(m_cols - 1, std::max(col1, col2));
    if (firstCol <= lastCol) {
        // A row without colours of its own takes the same colours as the
        // rows coloured before it (a list that reds its late rows one by one
        // colours thousands of rows alike): one shared vector, copied only
        // when a row's colours change again.
        if (m_rangeFill.size() != m_cols || m_rangeFillFirst != firstCol || m_rangeFillLast != lastCol ||
            m_rangeFillColour != c) {
            m_rangeFill.clear();
            setOwnColours(m_rangeFill, m_cols, firstCol, lastCol, c);
            m_rangeFillFirst = firstCol;
            m_rangeFillLast = lastCol;
            m_rangeFillColour = c;
            m_rangeFillLook.reset();
        }
        if (!m_rangeFillLook || m_rangeFillWhich != colours) {
            m_rangeFillLook = new RowLook;
            (*m_rangeFillLook).*colours = m_rangeFill;
            m_rangeFillWhich = colours;
        }
        const int lastRow = std::min(Rows() - 1, std::max(row1, row2));
        if (lastRow >= 0 && inPlace(lastRow)) makeRowEntries();
        for (int r = std::max(0, std::min(row1, row2)); r <= lastRow; ++r) {
            GridRow& row = m_rows[r];
            if (!row.look) {
                row.look = m_rangeFillLook;
                continue;
            }
            QVector<QColor>& own = row.ownLook().*colours;
            if (own.isEmpty()) own = m_rangeFill;
            else setOwnColours(own, m_cols, firstCol, lastCol, c);
        }
    }
    viewport()->update();
}

bool PlatformGrid::CellFontBold(int row, int col) const {
    const CellStyle* s = styleOf(row, col);
    return s && s->bold >= 0 ? s->bold == 1 : font().bold();
}

void PlatformGrid::SetCellFontBold(int row, int col, bool bold) {
    if (!validCell(row, col)) return;
    styleRef(row, col).bold = bold ? 1 : 0;
    m_model->cellChanged(row, col);
}

QPixmap PlatformGrid::CellPicture(int row, int col) const {
    const CellStyle* s = styleOf(row, col);
    return s ? s->picture : QPixmap();
}

void PlatformGrid::SetCellPicture(int row, int col, const QPixmap& picture) {
    if (!validCell(row, col)) return;
    styleRef(row, col).picture = picture;
    m_model->cellChanged(row, col);
}

// ---- cell kinds

PlatformGrid::CellType PlatformGrid::ColType(int col) const {
    if (col < 0 || col >= m_cols) return CellType::Text;
    return m_colInfo[col].type;
}

void PlatformGrid::SetColType(int col, CellType type) {
    if (col < 0 || col >= m_cols) return;
    m_colInfo[col].type = type;
    viewport()->update();
}

PlatformGrid::CellType PlatformGrid::CellTypeAt(int row, int col) const {
    if (const CellStyle* s = styleOf(row, col); s && s->type >= 0) return static_cast<CellType>(s->type);
    return ColType(col);
}

void PlatformGrid::SetCellType(int row, int col, CellType type) {
    if (!validCell(row, col)) return;
    styleRef(row, col).type = static_cast<int>(type);
    m_model->cellChanged(row, col);
}

void PlatformGrid::SetColList(int col, const QStringList& items) {
    if (col < 0 || col >= m_cols) return;
    m_colInfo[col].list = items;
}

void PlatformGrid::SetCellList(int row, int col, const QStringList& items) {
    if (!validCell(row, col)) return;
    CellStyle& s = styleRef(row, col);
    s.list = items;
    s.hasList = true;
}

QStringList PlatformGrid::CellList(int row, int col) const {
    if (const CellStyle* s = styleOf(row, col); s && s->hasList) return s->list;
    if (col < 0 || col >= m_cols) return {};
    return m_colInfo[col].list;
}

// ---- editing and look

void PlatformGrid::SetEditable(Editable e) {
    m_editable = e;
    switch (e) {
        case Editable::None: setEditTriggers(NoEditTriggers); break;
        case Editable::Keyboard: setEditTriggers(EditKeyPressed | AnyKeyPressed); break;
        case Editable::KeyboardMouse:
            setEditTriggers(EditKeyPressed | AnyKeyPressed | DoubleClicked | SelectedClicked);
            break;
    }
    viewport()->update();
}

bool PlatformGrid::ColLocked(int col) const {
    if (col < 0 || col >= m_cols) return false;
    return m_colInfo[col].locked;
}

void PlatformGrid::SetColLocked(int col, bool locked) {
    if (col < 0 || col >= m_cols) return;
    m_colInfo[col].locked = locked;
}

void PlatformGrid::SetHighLight(int mode) {
    m_highLight = mode;
    viewport()->update();
}

void PlatformGrid::SetFocusRect(int mode) {
    m_focusRect = mode;
    viewport()->update();
}

void PlatformGrid::SetScrollBars(int mode) {
    setHorizontalScrollBarPolicy((mode & 1) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy((mode & 2) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void PlatformGrid::SetSelectionByRow(bool byRow) {
    setSelectionBehavior(byRow ? SelectRows : SelectItems);
}

// ---- current cell

int PlatformGrid::Row() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + m_fixedRows : -1;
}

int PlatformGrid::Col() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + m_fixedCols : -1;
}

void PlatformGrid::SetRow(int row) { SetCurrentCell(row, Col() < 0 ? m_fixedCols : Col()); }
void PlatformGrid::SetCol(int col) { SetCurrentCell(Row() < 0 ? m_fixedRows : Row(), col); }

void PlatformGrid::SetCurrentCell(int row, int col) {
    const QModelIndex i = m_model->index(row - m_fixedRows, col - m_fixedCols);
    if (i.isValid()) setCurrentIndex(i);
}

// ---- sorting

void PlatformGrid::Sort(int col, bool ascending) {
    if (col < 0 || col >= m_cols || Rows() <= m_fixedRows + 1) return;
    // Line numbers sorted by are the lines' own from here on.
    if (m_anyMapped && m_textAt.value(col, -1) == kLineNumber) ownAllRows();
    // Each line takes its place of its own.
    makeRowEntries();
    auto textOf = [this, col](const GridRow& r) -> const QString& {
        return r.mapped ? mappedEntry(r.text, col) : r.text[col];
    };
    auto less = [&textOf](const GridRow& a, const GridRow& b) {
        const QString& x = textOf(a);
        const QString& y = textOf(b);
        bool nx = false, ny = false;
        const double dx = x.trimmed().toDouble(&nx);
        const double dy = y.trimmed().toDouble(&ny);
        if (nx && ny) return dx < dy;
        return QString::compare(x, y, Qt::CaseSensitive) < 0;
    };
    m_model->layoutChange([&] {
        auto first = m_rows.begin() + m_fixedRows;
        if (ascending)
            std::stable_sort(first, m_rows.end(), less);
        else
            std::stable_sort(first, m_rows.end(), [&](const GridRow& a, const GridRow& b) { return less(b, a); });
    });
    for (int r = m_fixedRows; r < Rows(); ++r) {
        setRowHidden(r - m_fixedRows, m_rows[r].hidden);
        if (m_rows[r].height >= 0) setRowHeight(r - m_fixedRows, m_rows[r].height);
    }
    m_sortCol = col;
    m_sortAscending = ascending;
    scheduleMerges();
    emit AfterSort(col, ascending ? 1 : 2);
}

void PlatformGrid::SetSortOnHeaderClick(bool on) {
    m_sortOnHeader = on;
    // No arrow until the lines have been sorted.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setSortIndicatorShown(on);
}

// The header turns its arrow on every click it sees, before anyone has
// sorted. A window may hold a caption's click back (to tell it from a
// double-click) or sort nothing at all, and the arrow must not claim a sort
// that did not happen: unless this click sorted the lines, the arrow is put
// back as it was.
void PlatformGrid::captionReleased(const std::function<void()>& release) {
    QHeaderView* header = horizontalHeader();
    const int section = header->sortIndicatorSection();
    const Qt::SortOrder order = header->sortIndicatorOrder();
    const quint64 sorts = m_headerSorts;
    release();
    if (m_sortOnHeader && m_headerSorts == sorts &&
        (header->sortIndicatorSection() != section || header->sortIndicatorOrder() != order))
        header->setSortIndicator(section, order);
}

// The sort arrow is drawn inside its caption and takes its room from the
// caption's text: a column fitted to its caption showed the caption cut at
// both ends beside the arrow. While the arrow is on a column, the column
// shows at least as wide as its caption and the arrow need (its width as
// given stays what it was, for the print, where no arrow is).
int PlatformGrid::captionArrowWidth(int col) const {
    const QHeaderView* header = horizontalHeader();
    if (col < m_fixedCols || header->isHidden() || !header->isSortIndicatorShown() ||
        header->sortIndicatorSection() != col - m_fixedCols)
        return 0;
    return header->sectionSizeHint(col - m_fixedCols);
}

void PlatformGrid::arrowMoved(int section) {
    const int from = m_arrowSection;
    m_arrowSection = section;
    // The column it left shows its own width again.
    if (from >= 0 && from != section && from + m_fixedCols < m_cols) applyColumn(from + m_fixedCols);
    if (section >= 0 && section + m_fixedCols < m_cols) applyColumn(section + m_fixedCols);
}

void PlatformGrid::headerClicked(int section) {
    if (!m_sortOnHeader) return;
    const int col = section + m_fixedCols;
    const bool ascending = m_sortCol == col ? !m_sortAscending : true;
    Sort(col, ascending);
    ++m_headerSorts;
    horizontalHeader()->setSortIndicator(section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- merging

void PlatformGrid::SetSpan(int row, int col, int rowSpan, int colSpan) {
    if (row < m_fixedRows || col < m_fixedCols || !validCell(row, col)) return;
    rowSpan = std::max(1, rowSpan);
    colSpan = std::max(1, colSpan);
    if (rowSpan == 1 && colSpan == 1) return;  // a single cell spans nothing
    m_spans.append({{row, col}, {rowSpan, colSpan}});
    setSpan(row - m_fixedRows, col - m_fixedCols, rowSpan, colSpan);
}

void PlatformGrid::SetMergeCells(bool on) {
    m_mergeCells = on;
    RefreshMerges();
}

void PlatformGrid::SetMergeCol(int col, bool on) {
    m_mergeCols.removeAll(col);
    if (on) m_mergeCols.append(col);
    RefreshMerges();
}

bool PlatformGrid::MergeRow(int row) const {
    return row >= 0 && row < Rows() && !inPlace(row) && m_rows[row].merge;
}

void PlatformGrid::SetMergeRow(int row, bool on) {
    if (row < 0 || row >= Rows()) return;
    if (inPlace(row)) {
        if (!on) return;
        makeRowEntries();
    }
    m_rows[row].merge = on;
    if (on) m_mergeRowsMarked = true;
    RefreshMerges();
}

void PlatformGrid::scheduleMerges() {
    if (m_mergesQueued) return;
    if (!m_mergeCells && m_spans.isEmpty()) return;
    m_mergesQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_mergesQueued = false;
        RefreshMerges();
    });
}

void PlatformGrid::RefreshMerges() {
    clearSpans();
    if (m_mergeCells) {
        // Rows marked as merging: runs of equal texts across the data columns
        // (a long list none of whose rows was ever marked is not gone over).
        for (int r = m_fixedRows; m_mergeRowsMarked && r < Rows(); ++r) {
            if (!MergeRow(r)) continue;
            int c = m_fixedCols;
            while (c < m_cols) {
                int end = c + 1;
                while (end < m_cols && cellText(r, end) == cellText(r, c)) ++end;
                if (end - c > 1) setSpan(r - m_fixedRows, c - m_fixedCols, 1, end - c);
                c = end;
            }
        }
        // Merged columns: runs of equal, non-empty texts down the rows.
        for (int col : std::as_const(m_mergeCols)) {
            if (col < m_fixedCols || col >= m_cols) continue;
            int r = m_fixedRows;
            while (r < Rows()) {
                int end = r + 1;
                const QString& t = cellText(r, col);
                while (end < Rows() && !t.isEmpty() && !MergeRow(end) && !MergeRow(r) &&
                       cellText(end, col) == t)
                    ++end;
                if (end - r > 1) setSpan(r - m_fixedRows, col - m_fixedCols, end - r, 1);
                r = end;
            }
        }
    }
    for (const auto& s : std::as_const(m_spans))
        if (validCell(s.first.first, s.first.second))
            setSpan(s.first.first - m_fixedRows, s.first.second - m_fixedCols, s.second.first, s.second.second);
}

// ---- painting and shape

void PlatformGrid::SetRedraw(bool on) {
    m_redraw = on;
    setUpdatesEnabled(on);
    if (on) viewport()->update();
}

void PlatformGrid::applyColumn(int col) {
    if (col < m_fixedCols) {
        applyFixedColWidth();
        return;
    }
    const int view = col - m_fixedCols;
    setColumnHidden(view, m_colInfo[col].hidden);
    const int arrow = captionArrowWidth(col);
    if (m_colInfo[col].width >= 0) setColumnWidth(view, std::max(m_colInfo[col].width, arrow));
    else if (columnWidth(view) < arrow) setColumnWidth(view, arrow);
}

void PlatformGrid::applyFixedColWidth() {
    bool anyShown = false;
    int width = 0;
    bool widthSet = false;
    for (int c = 0; c < m_fixedCols; ++c) {
        if (m_colInfo[c].hidden) continue;
        anyShown = true;
        if (m_colInfo[c].width >= 0) {
            width += m_colInfo[c].width;
            widthSet = true;
        }
    }
    verticalHeader()->setVisible(anyShown);
    if (widthSet) verticalHeader()->setFixedWidth(width);
}

void PlatformGrid::applyShape() {
    applyCaptionRows();
    for (int c = m_fixedCols; c < m_cols; ++c) applyColumn(c);
    applyFixedColWidth();
    // Both ways: the view keeps a hidden row's state across a refill of the
    // model, so a row of the new list would stay hidden where an old one was.
    // While the view hides none, only the rows to hide are told.
    const bool viewHides = verticalHeader()->hiddenSectionCount() > 0;
    for (int r = m_fixedRows; r < m_rows.size(); ++r) {
        const GridRow& row = m_rows[r];
        if (row.hidden || viewHides) setRowHidden(r - m_fixedRows, row.hidden);
        if (row.height >= 0) setRowHeight(r - m_fixedRows, row.height);
    }
    // Lines shown in place are never hidden, and none has a height of its
    // own until one is fitted or given one: a long list is not gone over.
    if (m_inPlace.count > 0 && (viewHides || !m_inPlace.heights.empty())) {
        for (int r = m_fixedRows; r < Rows(); ++r) {
            if (viewHides) setRowHidden(r - m_fixedRows, false);
            if (const int own = ownHeight(r); own >= 0) setRowHeight(r - m_fixedRows, own);
        }
    }
}

void PlatformGrid::applyCaptionRows() {
    bool headerShown = false;
    int headerHeight = -1;
    for (int r = 0; r < m_fixedRows && r < Rows(); ++r) {
        if (m_rows[r].hidden) continue;
        headerShown = true;
        if (m_rows[r].height >= 0) headerHeight = std::max(headerHeight, 0) + m_rows[r].height;
    }
    horizontalHeader()->setVisible(headerShown);
    if (headerHeight >= 0) horizontalHeader()->setFixedHeight(headerHeight);
}

void PlatformGrid::resizeEvent(QResizeEvent* e) { QTableView::resizeEvent(e); }

// ---- column data, sort settings

QVariant PlatformGrid::ColData(int col) const {
    if (col < 0 || col >= m_cols) return QVariant();
    return m_colInfo[col].data;
}

void PlatformGrid::SetColData(int col, const QVariant& value) {
    if (col < 0 || col >= m_cols) return;
    m_colInfo[col].data = value;
}

int PlatformGrid::ColSort(int col) const {
    if (col < 0 || col >= m_cols) return 0;
    return m_colInfo[col].sort;
}

void PlatformGrid::SetColSort(int col, int order) {
    if (col < 0 || col >= m_cols) return;
    m_colInfo[col].sort = order;
}

// ---- fonts and lines

QFont PlatformGrid::CellFont(int row, int col) const {
    const CellStyle* s = styleOf(row, col);
    QFont f = s && s->hasFont ? s->font : font();
    if (s && !s->hasFont && s->bold >= 0) f.setBold(s->bold == 1);
    return f;
}

void PlatformGrid::SetCellFont(int row, int col, const QFont& f) {
    if (!validCell(row, col)) return;
    CellStyle& s = styleRef(row, col);
    s.font = f;
    s.hasFont = true;
    s.bold = -1;
    m_model->cellChanged(row, col);
}

void PlatformGrid::SetGridColor(const QColor& c) {
    m_gridColor = c;
    setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(c.name()));
}

int PlatformGrid::firstShownFixedRow() const {
    for (int r = 0; r < m_fixedRows && r < Rows(); ++r)
        if (!m_rows[r].hidden) return r;
    return -1;
}

int PlatformGrid::CellRowSpan(int row, int col) const {
    if (!validCell(row, col) || row < m_fixedRows || col < m_fixedCols) return 1;
    return std::max(1, rowSpan(row - m_fixedRows, col - m_fixedCols));
}

int PlatformGrid::CellColSpan(int row, int col) const {
    if (!validCell(row, col) || row < m_fixedRows || col < m_fixedCols) return 1;
    return std::max(1, columnSpan(row - m_fixedRows, col - m_fixedCols));
}

// ---- the mouse

void PlatformGrid::mouseAt(const QPoint& p, int& row, int& col) const {
    const int r = rowAt(p.y());
    const int c = columnAt(p.x());
    row = r < 0 ? -1 : r + m_fixedRows;
    col = c < 0 ? -1 : c + m_fixedCols;
}

void PlatformGrid::mousePressEvent(QMouseEvent* e) {
    mouseAt(e->position().toPoint(), m_mouseRow, m_mouseCol);
    emit BeforeSelChange();
    QTableView::mousePressEvent(e);
    emit MouseDown(e->button(), m_mouseRow, m_mouseCol);
}

void PlatformGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    mouseAt(e->position().toPoint(), m_mouseRow, m_mouseCol);
    QTableView::mouseDoubleClickEvent(e);
    emit MouseDoubleClick(m_mouseRow, m_mouseCol);
}

bool PlatformGrid::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_corner && e->type() == QEvent::MouseButtonDblClick) {
        // The corner cell answers a double-click as the caption cells do.
        m_mouseRow = firstShownFixedRow();
        m_mouseCol = m_fixedCols > 0 ? 0 : -1;
        emit MouseDoubleClick(m_mouseRow, m_mouseCol);
        return true;
    }
    // The corner is cell (0, 0), the caption over the row-header column: a
    // press on it is reported as a press on that caption, so a right click
    // there opens the window's menu as on any other caption.
    if (watched == m_corner && e->type() == QEvent::MouseButtonPress && !m_multiSelect) {
        auto* me = static_cast<QMouseEvent*>(e);
        m_mouseRow = firstShownFixedRow();
        m_mouseCol = m_fixedCols > 0 ? 0 : -1;
        emit MouseDown(me->button(), m_mouseRow, m_mouseCol);
        if (me->button() != Qt::LeftButton) return true;
    }
    // In a list ticked row by row the corner selects nothing: selecting all
    // would tick rows the window refuses one by one. A grid that refuses
    // those rows itself lets the corner select all the others.
    if (watched == m_corner && m_multiSelect && !HasRowGuard() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease))
        return true;

    if (watched == m_captionEditor && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Esc gives the edit up: the caption stays as it was.
        QLineEdit* editor = m_captionEditor;
        m_captionEditor = nullptr;
        editor->hide();
        editor->deleteLater();
        return true;
    }
    if (watched == m_corner && e->type() == QEvent::Paint) {
        QPainter p(m_corner);
        QStyleOptionHeader opt;
        opt.initFrom(m_corner);
        opt.rect = m_corner->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.orientation = Qt::Horizontal;
        opt.textAlignment = Qt::AlignCenter;
        const int row = firstShownFixedRow();
        if (row >= 0 && m_fixedCols > 0) {
            opt.text = TextMatrix(row, 0);
            const QColor back = CellBackColor(row, 0);
            if (back.isValid()) {
                opt.palette.setBrush(QPalette::Button, back);
                opt.palette.setBrush(QPalette::Window, back);
            }
        }
        style()->drawControl(QStyle::CE_Header, &opt, &p, m_corner);
        return true;
    }
    const bool horizontal = watched == horizontalHeader()->viewport();
    const bool vertical = watched == verticalHeader()->viewport();
    if (!horizontal && !vertical) return QTableView::eventFilter(watched, e);
    const QEvent::Type t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease)
        return QTableView::eventFilter(watched, e);
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint p = me->position().toPoint();
    if (t == QEvent::MouseButtonRelease) {
        m_headerPressed = false;
        if (m_resizedCol >= 0) {
            const int col = m_resizedCol;
            m_resizedCol = -1;
            emit AfterUserResize(col);
        }
        return QTableView::eventFilter(watched, e);
    }
    int row = -1;
    int col = -1;
    if (horizontal) {
        const int section = horizontalHeader()->logicalIndexAt(p);
        row = firstShownFixedRow();
        col = section < 0 ? -1 : section + m_fixedCols;
        if (col < 0) row = -1;
    } else {
        const int section = verticalHeader()->logicalIndexAt(p);
        row = section < 0 ? -1 : section + m_fixedRows;
        col = row < 0 ? -1 : 0;
    }
    m_mouseRow = row;
    m_mouseCol = col;
    if (t == QEvent::MouseButtonPress) {
        // Only the left button drags a caption's border. A right press opens
        // a column menu, which takes the release: the grid would otherwise
        // go on taking every later width change (a column deleted from the
        // menu went to width 0) for the worker's own.
        m_headerPressed = me->button() == Qt::LeftButton;
        emit MouseDown(me->button(), row, col);
    } else {
        emit MouseDoubleClick(row, col);
    }
    return QTableView::eventFilter(watched, e);
}

// ---- column moves

void PlatformGrid::MoveCol(int from, int to) {
    if (from < 0 || from >= m_cols || to < 0 || to >= m_cols || from == to) return;
    auto mapCol = [from, to](int k) {
        if (k == from) return to;
        if (from < to && k > from && k <= to) return k - 1;
        if (from > to && k >= to && k < from) return k + 1;
        return k;
    };
    // The view keeps widths (and hidden states) by position, and a reset
    // leaves them where they were: every shown column takes its own width
    // along before the move.
    for (int c = m_fixedCols; c < m_cols; ++c) {
        if (m_colInfo[c].width < 0 && !m_colInfo[c].hidden) m_colInfo[c].width = std::max(8, columnWidth(c - m_fixedCols));
    }
    ownAllRows();
    m_model->reset([&] {
        for (GridRow& r : m_rows) {
            r.text.move(from, to);
            if (!r.look) continue;
            RowLook& look = r.ownLook();
            for (QVector<QColor>* colours : {&look.back, &look.fore}) {
                if (colours->isEmpty()) continue;
                if (colours->size() < m_cols) colours->resize(m_cols);
                colours->move(from, to);
            }
            if (!look.style.isEmpty()) {
                QHash<int, CellStyle> moved;
                for (auto it = look.style.cbegin(); it != look.style.cend(); ++it) moved.insert(mapCol(it.key()), it.value());
                look.style = std::move(moved);
            }
        }
        m_colInfo.move(from, to);
        if (m_fit) {
            // A fit waiting goes on with its columns where they now stand.
            if (m_fit->widths.size() < m_cols) m_fit->widths.resize(m_cols);
            m_fit->widths.move(from, to);
            std::fill(m_fit->laid.begin(), m_fit->laid.end(), RowFit::Laid());
        }
        for (int& c : m_mergeCols) c = mapCol(c);
        if (m_sortCol >= 0) m_sortCol = mapCol(m_sortCol);
    });
    applyShape();
    scheduleMerges();
}

// ---- editing

bool PlatformGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (index.isValid() && (trigger == AllEditTriggers || (editTriggers() & trigger)) &&
        !BeforeEdit(index.row() + m_fixedRows, index.column() + m_fixedCols))
        return false;
    return QTableView::edit(index, trigger, event);
}

void PlatformGrid::EditCell() {
    const QModelIndex i = currentIndex();
    if (i.isValid()) QTableView::edit(i, AllEditTriggers, nullptr);
}

void PlatformGrid::EditCaption(int col) {
    if (col < m_fixedCols || col >= m_cols || !BeforeEdit(0, col)) return;
    delete m_captionEditor;
    auto* editor = new QLineEdit(horizontalHeader()->viewport());
    editor->setObjectName(QStringLiteral("captionEditor"));
    m_captionEditor = editor;
    const int section = col - m_fixedCols;
    editor->setGeometry(horizontalHeader()->sectionViewportPosition(section), 0, horizontalHeader()->sectionSize(section),
                        horizontalHeader()->height());
    editor->setText(TextMatrix(0, col));
    editor->selectAll();
    auto finish = [this, editor, col](bool take) {
        if (m_captionEditor != editor) return;
        m_captionEditor = nullptr;
        if (take && TextMatrix(0, col) != editor->text()) {
            SetTextMatrix(0, col, editor->text());
            emit CellChanged(0, col);
        }
        editor->hide();
        editor->deleteLater();
    };
    connect(editor, &QLineEdit::editingFinished, this, [finish] { finish(true); });
    editor->installEventFilter(this);
    editor->setProperty("col", col);
    editor->show();
    editor->setFocus();
}
