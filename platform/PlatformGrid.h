#pragma once
// PlatformGrid: the one grid of the windows, standing for both grid controls
// the windows were drawn for (the spreadsheet grid and the flexible grid).
//
// Cells are numbered over the whole grid, fixed rows and columns included:
// rows 0..Rows()-1, columns 0..Cols()-1, the first FixedRows() rows and
// FixedCols() columns being the caption row(s) and the row-header column(s).
// The flexible grid's TextMatrix(row, col) uses these numbers directly. The
// spreadsheet grid's numbering is the same with one fixed row and one fixed
// column: its data rows 1..MaxRows() and columns 1..MaxCols(), row 0 the
// column headers and column 0 the row headers; its calls take the column
// first (GetText(col, row)), as the spreadsheet did.
//
// Cells live in the grid's own model; large lists are filled in one pass
// (SetTable, AddRows), never cell by cell with painting on.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QVector>

#include <vector>

#include <algorithm>
#include <functional>
#include <memory>

class QAbstractItemDelegate;
class QAbstractTableModel;
class QPainter;
class PlatformGridModel;
class PlatformGridDelegate;

class PlatformGrid : public QTableView {
    Q_OBJECT
public:
    enum class CellType { Text, Button, List, Check };
    enum class Editable { None = 0, Keyboard = 1, KeyboardMouse = 2 };

    // A new grid has one fixed row and one fixed column (as both controls
    // default), no data rows and no data columns.
    explicit PlatformGrid(QWidget* parent = nullptr);
    ~PlatformGrid() override;

    // ---- which grid control of the design the grid stands for: the
    // flexible grid (cells addressed from row 0 and column 0, fixed cells
    // included) or the spreadsheet (data rows 1..MaxRows, columns
    // 1..MaxCols). A window may say so; unsaid, the design's name prefix of
    // the grid tells: "spd" the spreadsheet, anything else the flexible grid.
    enum class Kind { Unset, Flexible, Spreadsheet };
    Kind GridKind() const;
    void SetGridKind(Kind kind) { m_kind = kind; }

    // ---- shape (whole-grid numbering)
    int Rows() const;
    void SetRows(int rows);
    int Cols() const { return m_cols; }
    void SetCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int n);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int n);
    // Spreadsheet numbering: data rows and columns after the header row/column.
    int MaxRows() const { return Rows() - m_fixedRows; }
    void SetMaxRows(int n) { SetRows(n + m_fixedRows); }
    int MaxCols() const { return m_cols - m_fixedCols; }
    void SetMaxCols(int n) { SetCols(n + m_fixedCols); }

    // ---- texts
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    QString GetText(int col, int row) const { return TextMatrix(row, col); }
    void SetText(int col, int row, const QString& text) { SetTextMatrix(row, col, text); }
    // A whole row's texts (all columns).
    QStringList RowTexts(int row) const;
    // The same list the grid holds, shared (no text copied): taken for a
    // print of the list, it stays as it is when the grid's row changes
    // later (the row then gets a list of its own).
    QStringList SharedRowTexts(int row) const;
    // Appends a row (or inserts it before `row`) whose cells are the texts,
    // from column 0 (the flexible grid's AddItem takes them tab-separated).
    void AddItem(const QString& tabSeparated, int row = -1);
    void AddRow(const QStringList& cells, int row = -1);
    void RemoveItem(int row);
    // Replaces every row after the fixed rows by the given rows (cells from
    // column 0), in one pass. Columns grow to the widest row.
    void SetTable(const QVector<QStringList>& rows);
    // The same, taking the rows' texts over instead of copying them (long
    // lists built for the grid alone).
    void SetTable(QVector<QStringList>&& rows);
    // A long list shown as it stands elsewhere (a print of a list on the
    // screen): every row after the fixed rows shares one of `rows` whole,
    // and column c shows the row list's entry at[c] (empty when at[c] is
    // negative or past the list's end), or the line's number from 1 when
    // at[c] is kLineNumber. The grid has at.size() columns. Nothing is
    // copied: a row gets a list of its own in the grid's columns when one of
    // its cells is written, and every row does when columns are moved, rows
    // inserted or removed one by one, or the fixed rows change (columns cut
    // or added keep the rows shared). The line numbers follow the lines'
    // places (after a sort too), as a renumbering would. `first` and `count`
    // take a part of `rows` (from `first` to the end when count is
    // negative). `measured`: what another grid showing the same lines
    // measured of them (see SharedLinesInPlace), in the part taken or more.
    static constexpr int kLineNumber = -2;
    // What a grid showing lines in place measured of them: in `font`, the
    // widest text of the lines' entry e (the key; pixels, without margins),
    // for the entries whose column it measured whole. A text's unbreakable
    // runs are parts of it, none wider than it.
    struct LinesMeasured {
        QFont font;
        QHash<int, int> widest;
    };
    void SetSharedTable(const QVector<QStringList>& rows, const QVector<int>& at, qsizetype first = 0,
                        qsizetype count = -1, const LinesMeasured& measured = LinesMeasured());
    // For a print of a shared table: whether every row after the fixed rows
    // still shares its list whole (none written since), and where column c
    // reads it (as SetSharedTable's `at`; -1 for a grid not shared).
    bool AllRowsShared() const;
    int SharedEntryOf(int col) const { return m_anyMapped ? m_textAt.value(col, -1) : -1; }
    // The list a row shares (empty when the row has a list of its own).
    QStringList SharedList(int row) const;
    // While every row after the fixed ones still shows its shared list as
    // SetSharedTable placed it (none written, moved, sorted, styled or given
    // a value since), the lists it took and where the first row's stands in
    // them (the rows are lines first..first+MaxRows()-1 of them, in order):
    // a print of the list hands them on whole, with what the grid measured
    // of them (`measured`, when given), which spares the print measuring
    // them again. False otherwise.
    bool SharedLinesInPlace(QVector<QStringList>& lines, qsizetype& first, LinesMeasured* measured = nullptr) const;
    // Appends rows in one pass.
    void AddRows(const QVector<QStringList>& rows);
    // Empties the texts of the data cells (fixed rows and columns kept), and
    // their colours, fonts and row data.
    void ClearData();
    // Empties every text, fixed cells too.
    void ClearAll();

    // ---- row data (a value carried by each row, not shown)
    QVariant RowData(int row) const;
    void SetRowData(int row, const QVariant& value);
    // Rows first..last each given valueOf(row) at once (a long list's record
    // numbers): the rows are taken in ranges side by side, so valueOf runs
    // on several threads at once and must only read.
    void SetRowData(int first, int last, const std::function<QVariant(int row)>& valueOf);
    // The rows of a shared table (SetSharedTable) carry their list's entry
    // `entry` as their value, as text, until one is given a value of its own:
    // a long list's record numbers, already in its lines, carried without a
    // value made for every row. Negative: none. Kept while the rows stay
    // shared; a row that gets a list of its own keeps the value it carried.
    void SetSharedRowData(int entry);

    // ---- sizes (pixels; twips and spreadsheet character units convert)
    int ColWidth(int col) const;
    void SetColWidth(int col, int pixels);
    void SetColWidthTwips(int col, int twips);
    // Spreadsheet widths count average characters of the grid's font.
    void SetColWidthChars(int col, double chars);
    // A spreadsheet grid's columns as a window designs them: the caption
    // (header row) and width in characters of each data column from column
    // 1 on; the grid gets exactly these columns.
    struct ColumnHead {
        const char* caption;  // UTF-8
        double widthChars;
    };
    void SetColumnHeads(std::initializer_list<ColumnHead> heads);
    double ColWidthChars(int col) const;
    int RowHeight(int row) const;
    void SetRowHeight(int row, int pixels);
    // Pixels the longest text of a column needs (fixed rows included).
    int MaxTextColWidth(int col) const;
    // The same for several columns at once (one pass over the rows); 0 for a
    // column that does not exist. With a cap above 0, a column that needs
    // the cap or more gets some width of at least the cap: its texts are
    // not looked at further.
    QVector<int> MaxTextColWidths(const QVector<int>& cols, int cap = 0) const;
    // Pixels the longest text of each column that a wrapped line cannot
    // break needs (a run between blanks and ideographs; 0 for none), each in
    // the font its cell shows in, shown rows only, without the cell margins.
    // With `past`, only runs needing more than past[k] pixels matter to the
    // caller: a column whose lines shown in place are known to need no more
    // (LinesMeasured) is not gone over line by line, and answers a width of
    // at most past[k] (its fixed rows' runs, or 0).
    QVector<int> UnbreakableColWidths(const QVector<int>& cols, const QVector<int>& past = {}) const;
    double MaxTextColWidthChars(int col) const;
    bool ExtendLastCol() const;
    void SetExtendLastCol(bool on);

    // ---- hiding
    bool ColHidden(int col) const;
    void SetColHidden(int col, bool hidden);
    bool RowHidden(int row) const;
    void SetRowHidden(int row, bool hidden);

    // ---- alignment, colours, fonts
    Qt::Alignment ColAlignment(int col) const;
    void SetColAlignment(int col, Qt::Alignment a);
    // The flexible grid's alignment codes 0..9 (left/centre/right by top/
    // centre/bottom, 9 general: numbers right, texts left).
    static Qt::Alignment FlexAlignment(int code);
    Qt::Alignment CellAlignment(int row, int col) const;
    void SetCellAlignment(int row, int col, Qt::Alignment a);
    QColor CellBackColor(int row, int col) const;  // invalid when none of its own
    void SetCellBackColor(int row, int col, const QColor& c);
    QColor CellForeColor(int row, int col) const;
    void SetCellForeColor(int row, int col, const QColor& c);
    // Colours of a range of cells (inclusive), as windows paint blocks.
    void SetRangeBackColor(int row1, int col1, int row2, int col2, const QColor& c);
    void SetRangeForeColor(int row1, int col1, int row2, int col2, const QColor& c);
    bool CellFontBold(int row, int col) const;
    void SetCellFontBold(int row, int col, bool bold);
    // A cell's picture (the flexible grid's CellPicture), drawn before its
    // text; in a fixed row it shows in the column's caption. A null picture
    // removes it.
    QPixmap CellPicture(int row, int col) const;
    void SetCellPicture(int row, int col, const QPixmap& picture);

    // ---- cell kinds
    CellType ColType(int col) const;
    void SetColType(int col, CellType type);
    CellType CellTypeAt(int row, int col) const;
    void SetCellType(int row, int col, CellType type);
    // Items of a list cell (column-wide or per cell).
    void SetColList(int col, const QStringList& items);
    void SetCellList(int row, int col, const QStringList& items);
    QStringList CellList(int row, int col) const;
    // A check cell holds "1" (ticked) or "0".
    bool CellChecked(int row, int col) const { return TextMatrix(row, col) == QLatin1String("1"); }

    // ---- editing
    Editable EditMode() const { return m_editable; }
    void SetEditable(Editable e);
    bool ColLocked(int col) const;
    void SetColLocked(int col, bool locked);
    int EditMaxLength() const { return m_editMaxLength; }
    void SetEditMaxLength(int n) { m_editMaxLength = n; }

    // ---- look of the current cell and scroll bars
    // HighLight 0: selected cells are not drawn highlighted.
    int HighLight() const { return m_highLight; }
    void SetHighLight(int mode);
    // FocusRect 0: no focus rectangle on the current cell.
    int FocusRect() const { return m_focusRect; }
    void SetFocusRect(int mode);
    // ScrollBars 0 none, 1 horizontal, 2 vertical, 3 both.
    void SetScrollBars(int mode);
    // Whole rows are selected (row selection mode).
    void SetSelectionByRow(bool byRow);
    bool AutoResize() const { return m_autoResize; }
    void SetAutoResize(bool on) { m_autoResize = on; }

    // ---- current cell (whole-grid numbering; -1 when none)
    int Row() const;
    int Col() const;
    void SetRow(int row);
    void SetCol(int col);
    void SetCurrentCell(int row, int col);
    void SetActiveCell(int col, int row) { SetCurrentCell(row, col); }
    // The data rows that are selected, in order.
    QList<int> SelectedRows() const;
    // Whole rows, several at a time, each click turning its row's selection
    // over (a list the worker ticks row by row); off: the usual selection.
    void SetMultiSelect(bool on);
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    // Rows the grid never selects: with a guard set, whatever would select
    // rows (a click, a drag, keys, select-all, the corner, a call) leaves
    // every row the guard refuses (whole-grid numbering) unselected; rows
    // can always be unselected. The selection model itself keeps this, so
    // a window cannot be handed a row it refused by a way it did not think
    // of. An empty guard lets every row be selected.
    void SetRowSelectable(std::function<bool(int row)> guard);
    bool RowSelectable(int row) const { return !m_rowSelectable || m_rowSelectable(row); }
    bool HasRowGuard() const { return static_cast<bool>(m_rowSelectable); }

    // ---- sorting: the data rows by one column's text; numbers compare as
    // numbers when both cells hold one. Rows keep their colours and data.
    void Sort(int col, bool ascending = true);
    // Clicking a column heading sorts by it, turning the order each time.
    void SetSortOnHeaderClick(bool on);

    // ---- merging
    // Explicit spans (whole-grid numbering of the top-left data cell).
    void SetSpan(int row, int col, int rowSpan, int colSpan);
    // Merging of equal neighbours: with MergeCells on, adjacent rows of a
    // merged column with equal texts become one cell, and adjacent cells of a
    // merged row with equal texts likewise.
    bool MergeCells() const { return m_mergeCells; }
    void SetMergeCells(bool on);
    bool MergeCol(int col) const { return m_mergeCols.contains(col); }
    void SetMergeCol(int col, bool on);
    bool MergeRow(int row) const;
    void SetMergeRow(int row, bool on);
    void RefreshMerges();

    // ---- painting
    void SetRedraw(bool on);
    bool Redraw() const { return m_redraw; }

    // ---- column data (a value carried by each column, not shown; windows
    // mark columns with it, e.g. "Hide" for a column that must stay hidden)
    QVariant ColData(int col) const;
    void SetColData(int col, const QVariant& value);

    // ---- sort settings of a column as the flexible grid keeps them
    // (0 none, 1 ascending, 2 descending); set after a sort, read by windows.
    int ColSort(int col) const;
    void SetColSort(int col, int order);

    // ---- fitting to contents, the flexible grid's AutoSize: in mode 0 the
    // columns col1..col2 get the width their longest text needs (at most
    // AutoSizeMaxWidth pixels when that is above 0); in mode 1 every data
    // row gets the height the texts of those columns need at the columns'
    // widths (word wrap), at least RowHeightMin. Long lists stay fast: a
    // text that plainly fits on one line is not measured, and the rows are
    // fitted as a virtual table fits them: the rows shown at once, every
    // other row when it comes into view or its height is asked for
    // (RowHeight), each with the columns and widths of the AutoSize that
    // asked for it. Until then a row keeps the height it had (one line after
    // a fill), so the scroll bar grows as rows are fitted.
    int AutoSizeMode() const { return m_autoSizeMode; }
    void SetAutoSizeMode(int mode) { m_autoSizeMode = mode; }
    int AutoSizeMaxWidth() const { return m_autoSizeMaxWidth; }
    void SetAutoSizeMaxWidth(int pixels) { m_autoSizeMaxWidth = std::max(0, pixels); }
    int RowHeightMin() const { return m_rowHeightMin; }
    void SetRowHeightMin(int pixels);
    void AutoSize(int col1, int col2 = -1);

    // ---- cell fonts (a font of the cell's own; the grid's font otherwise)
    QFont CellFont(int row, int col) const;
    void SetCellFont(int row, int col, const QFont& font);
    // Grid lines (the colour the grid draws them in).
    QColor GridColor() const { return m_gridColor; }
    void SetGridColor(const QColor& c);

    // ---- column moves: the column at `from` (texts, styles, settings and
    // column data) goes to place `to`, the columns between closing up.
    void MoveCol(int from, int to);

    // ---- the selection as a rectangle: from the current cell to the far
    // corner of the selected cells (whole-grid numbering).
    void SelectRange(int row1, int col1, int row2, int col2);
    void SelectionRange(int& row1, int& col1, int& row2, int& col2) const;

    // ---- looks of the flexible grid. Text styles: 0 flat, 1 raised,
    // 2 inset (for the data cells, for the fixed cells, and per cell).
    // Grid lines: 0 none, 1 flat, 4 horizontal only, 8 vertical only, for
    // the data cells and the fixed cells apart, drawn LineWidth pixels wide.
    // Colours: the cells' background and text colours (a cell's own colour
    // wins), the same for the fixed cells, the fixed cells' grid lines and the
    // border drawn around the sheet of cells (invalid: none).
    int TextStyle() const { return m_textStyle; }
    void SetTextStyle(int style);
    int TextStyleFixed() const { return m_textStyleFixed; }
    void SetTextStyleFixed(int style);
    int CellTextStyle(int row, int col) const;
    void SetCellTextStyle(int row, int col, int style);
    int GridLines() const { return m_gridLines; }
    void SetGridLines(int mode);
    int GridLinesFixed() const { return m_gridLinesFixed; }
    void SetGridLinesFixed(int mode);
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int pixels);
    QColor BackColor() const { return m_backColor; }
    void SetBackColor(const QColor& c);
    QColor ForeColor() const { return m_foreColor; }
    void SetForeColor(const QColor& c);
    QColor BackColorFixed() const { return m_backColorFixed; }
    void SetBackColorFixed(const QColor& c);
    QColor ForeColorFixed() const { return m_foreColorFixed; }
    void SetForeColorFixed(const QColor& c);
    QColor GridColorFixed() const { return m_gridColorFixed; }
    void SetGridColorFixed(const QColor& c);
    QColor SheetBorder() const { return m_sheetBorder; }
    void SetSheetBorder(const QColor& c);
    // The colours a cell is drawn in: its own, else the grid's for its kind
    // (fixed or not), else white on black text.
    QColor ShownBackColor(int row, int col) const;
    QColor ShownForeColor(int row, int col) const;
    // Line mode of a cell's kind.
    int ShownGridLines(int row, int col) const;
    QColor ShownGridColor(int row, int col) const;
    // True once lines, styles or fixed colours have been set: the grid then
    // draws its cells, captions and lines itself.
    bool Styled() const { return m_styled; }
    // Drawing helpers shared with the printed document: a text in relief
    // (style 1 raised, 2 inset, 0 plain) and a cell's right and bottom lines
    // by line mode.
    static void DrawReliefText(QPainter* p, const QRect& r, int flags, const QString& text, const QFont& font,
                               const QColor& color, int style, int offset = 1);
    static void DrawCellLines(QPainter* p, const QRect& r, int mode, const QColor& color, int width);

    // ---- editing: the guard asked before a cell is edited (false refuses);
    // EditCell edits the current cell, a caption cell (row 0) in place.
    void SetBeforeEdit(std::function<bool(int row, int col)> guard) { m_beforeEdit = std::move(guard); }
    bool BeforeEdit(int row, int col) const { return !m_beforeEdit || m_beforeEdit(row, col); }
    void EditCell();
    using QTableView::edit;
    // Edits the caption (row 0) of a column in place; what is typed becomes
    // the caption when the editor closes (Enter or leaving it), Esc keeps it.
    void EditCaption(int col);
    // The caption editor while a caption is edited (nullptr otherwise).
    class QLineEdit* CaptionEditor() const { return m_captionEditor; }

    // ---- the mouse as the flexible grid reports it: the cell under the
    // pointer at the last press (whole-grid numbering, fixed rows and
    // columns included; -1 outside the cells).
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }
    // The spans of merged cells as the grid shows them (1 when not merged),
    // for those that draw the grid themselves (printing).
    int CellRowSpan(int row, int col) const;
    int CellColSpan(int row, int col) const;

    // Scrolls as the view does, the rows that will show beside the row
    // fitted first.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void CellClicked(int row, int col);
    void CellDoubleClicked(int row, int col);
    void ButtonClicked(int row, int col);
    // A cell's text was changed by the worker (editing, list or check).
    void CellChanged(int row, int col);
    void RowColChange(int row, int col);
    // A mouse button went down on the grid (captions and row headers
    // included): the button and the cell under the pointer (-1 outside).
    void MouseDown(Qt::MouseButton button, int row, int col);
    // A double-click anywhere on the grid, captions included.
    void MouseDoubleClick(int row, int col);
    // The lines were sorted by a column (order 1 ascending, 2 descending).
    void AfterSort(int col, int order);
    // The worker dragged a column border to a new width.
    void AfterUserResize(int col);
    // A hidden column was shown again (by a window's code or a column menu).
    void ColumnShown(int col);
    // The selection or the current cell is about to change.
    void BeforeSelChange();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Rows waiting for their fit are fitted before the view places them
    // (scrollTo too).
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void verticalScrollbarValueChanged(int value) override;

private:
    // The colours the last range colouring gave a row without its own
    // (shared by every row it gave them to), for the columns and colour
    // below.
    QVector<QColor> m_rangeFill;
    int m_rangeFillFirst = -1;
    int m_rangeFillLast = -1;
    QColor m_rangeFillColour;
    friend class PlatformGridModel;
    friend class PlatformGridDelegate;
    friend class PlatformGridHeader;

    struct CellStyle {
        int bold = -1;  // -1 not set
        Qt::Alignment align;
        bool hasAlign = false;
        int type = -1;  // -1 the column's type
        QStringList list;
        bool hasList = false;
        QFont font;
        bool hasFont = false;
        QPixmap picture;

        int textStyle = -1;  // -1 the grid's
    };
    // What a row's cells look like, when any of them has a look of its own.
    struct RowLook : QSharedData {
        QHash<int, CellStyle> style;
        // The cells' own background and text colours by column (invalid:
        // none), empty until the row gets its first. Apart from the other
        // styles: long lists colour every cell of every row, and a style
        // record per cell cost seconds on a few ten thousand rows.
        QVector<QColor> back;
        QVector<QColor> fore;
    };
    // A row's own value (RowData). Most rows of a long list have none: the
    // value takes room only once a row is given one.
    class RowValue {
    public:
        RowValue() = default;
        RowValue(const RowValue& o) : m_value(o.m_value ? std::make_unique<QVariant>(*o.m_value) : nullptr) {}
        RowValue(RowValue&&) noexcept = default;
        RowValue& operator=(const RowValue& o) {
            if (this != &o) m_value = o.m_value ? std::make_unique<QVariant>(*o.m_value) : nullptr;
            return *this;
        }
        RowValue& operator=(RowValue&&) noexcept = default;
        RowValue& operator=(const QVariant& value) {
            if (!value.isValid())
                m_value.reset();
            else if (m_value)
                *m_value = value;
            else
                m_value = std::make_unique<QVariant>(value);
            return *this;
        }
        QVariant get() const { return m_value ? *m_value : QVariant(); }

    private:
        std::unique_ptr<QVariant> m_value;
    };
    struct GridRow {
        QVector<QString> text;
        RowValue data;
        // None until a cell of the row gets a style or a colour of its own
        // (a long list's rows mostly have none); rows coloured alike share
        // one, copied when one of them changes.
        QSharedDataPointer<RowLook> look;
        const RowLook* lookOf() const { return look.constData(); }
        RowLook& ownLook() {
            if (!look) look = new RowLook;
            return *look;
        }
        bool styled() const { return look && !look.constData()->style.isEmpty(); }
        int height = -1;
        bool hidden = false;
        bool merge = false;
        // Waiting for the last row fit (AutoSize mode 1) until it is shown
        // or its height is asked for.
        bool fitPending = false;
        // `text` is a list shared from SetSharedTable, read through m_textAt.
        bool mapped = false;
        // A shared row given a value of its own (SetRowData): it no longer
        // carries its list's entry (SetSharedRowData).
        bool dataOwn = false;
    };
    struct ColInfo {
        int width = -1;
        bool hidden = false;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        bool hasAlign = false;
        CellType type = CellType::Text;
        QStringList list;
        bool locked = false;
        QVariant data;
        int sort = 0;
    };

    // The widths MaxTextColWidths measured, by column, for the texts, styles
    // and font they were measured of: a window that lays itself out again
    // (the preview, at every resize) asks for the same widths of a long
    // list over and over. Any change of the cells forgets them.
    struct MeasuredWidths {
        QFont font;
        QHash<int, int> widths;
    };
    mutable MeasuredWidths m_measured;
    void textsChanged() { m_measured.widths.clear(); }
    QVector<int> measureColWidths(const QVector<int>& cols, int cap) const;

    bool validCell(int row, int col) const;
    // A cell's text, read without detaching a row list shared with others
    // (row and col valid).
    const QString& cellText(int row, int col) const {
        if (row >= m_rows.size()) return mappedText(row, col);
        const GridRow& r = m_rows[row];
        return r.mapped ? mappedText(row, col) : r.text[col];
    }
    const QString& mappedText(int row, int col) const;
    const QString& mappedEntry(const QStringList& line, int col) const;
    // The cell to write: a shared row first gets a list of its own.
    QString& cellRef(int row, int col);
    void ownRow(int row);
    // Every shared row gets its own list, before the columns or the rows'
    // places change.
    void ownAllRows();
    void dropSharedRows();
    void startTable(int width, qsizetype lines);
    // Where SetSharedTable's rows keep each column, and the line numbers they
    // show (kept while shared rows remain).
    QVector<int> m_textAt;
    struct LineNumbers;
    std::unique_ptr<LineNumbers> m_lineNumbers;
    bool m_anyMapped = false;

    // The lines of a shared table shown where they stand (SetSharedTable):
    // while none of them has anything of its own, the rows after the fixed
    // ones are lines first..first+count-1 of `lines`, in that order, and the
    // grid keeps no entry (GridRow) of each; m_rows holds the fixed rows
    // alone. A print of a long list shows a hundred thousand lines, and an
    // entry made for every one was what its preview waited for most, beside
    // the entries the list on the screen had made for the same lines.
    // Whatever gives one of the rows something of its own (a look, a value,
    // a hidden state, a written cell, a place of its own) first gives every
    // row its entry (makeRowEntries), as a shared table's rows had them.
    struct LinesInPlace {
        QVector<QStringList> lines;
        qsizetype first = 0;
        int count = 0;
        // The rows' heights (-1: none of their own); empty until a row has one.
        std::vector<int> heights;
        // The rows waiting for the last row fit; empty when none waits.
        std::vector<bool> fitPending;
        // What this grid or another showing the same lines measured of them.
        mutable LinesMeasured measured;
    };
    LinesInPlace m_inPlace;
    // Whether a row (a valid one) is one of the lines shown in place.
    bool inPlace(int row) const { return row >= m_rows.size(); }
    const QStringList& lineInPlace(int row) const {
        return m_inPlace.lines.at(m_inPlace.first + (row - m_fixedRows));
    }
    void makeRowEntries();
    // Row `row`'s height of its own (-1: none) and whether it waits for the
    // last row fit, wherever the row is kept.
    int ownHeight(int row) const;
    void setOwnHeight(int row, int pixels);
    bool fitPendingAt(int row) const;
    void setFitPending(int row, bool pending);
    // Every data row back to the default height (none of its own).
    void forgetRowHeights();
    bool rowHiddenAt(int row) const { return !inPlace(row) && m_rows[row].hidden; }
    bool rowStyledAt(int row) const { return !inPlace(row) && m_rows[row].styled(); }
    // Whether column col numbers lines shown in place (kLineNumber): its
    // texts are the numbers 1..count, and it is measured from their digits
    // (WidestText::addNumbers), not line by line.
    bool numbersInPlace(int col) const {
        return m_inPlace.count > 0 && m_textAt.value(col, -1) == kLineNumber;
    }
    // The entry of the shared rows' lists each carries as its value (-1: none).
    int m_rowDataAt = -1;
    const CellStyle* styleOf(int row, int col) const;
    // The height of a row of one line of text, as AutoSize fits rows.
    int oneLineHeight() const;
    CellStyle& styleRef(int row, int col);
    void setRangeColours(QVector<QColor> RowLook::*colours, int row1, int col1, int row2, int col2, const QColor& c);
    // The look of the rows the last range colouring coloured without a look
    // of their own (see m_rangeFill), and which colours it holds.
    QSharedDataPointer<RowLook> m_rangeFillLook;
    QVector<QColor> RowLook::*m_rangeFillWhich = nullptr;
    void cellChanged(int row, int col);
    void applyShape();
    // The captions' part of the shape: shown or not, and their height.
    void applyCaptionRows();
    void applyColumn(int col);
    void applyFixedColWidth();
    void emitCellChanged(int row, int col);
    void headerClicked(int section);
    // A caption's click as the header handles it (`release`), its sort
    // arrow put back unless the click sorted.
    void captionReleased(const std::function<void()>& release);
    // The width the caption of column col needs beside the sort arrow
    // while the arrow is on it (0 otherwise), and the columns shown anew
    // when the arrow moves to the caption of view section `section`.
    int captionArrowWidth(int col) const;
    void arrowMoved(int section);
    int m_arrowSection = -1;
    void scheduleMerges();
    void mouseAt(const QPoint& viewportPos, int& row, int& col) const;
    int firstShownFixedRow() const;
    int textHeight(int row, int col, int width) const;
    // The row fit waiting for rows still to be shown (null: none), the rows
    // carrying fitPending.
    struct RowFit;
    std::unique_ptr<RowFit> m_fit;
    // Fits a waiting row; true when its shown height changed.
    bool fitRow(int row);
    // Fits the waiting rows the viewport shows (at least as many as the
    // grid's own height holds, for a grid not laid out yet).
    void fitShownRows();
    // Fits the waiting rows from view row `from` towards view row `to` (up
    // or down the list, hidden rows passed over) until they fill `pixels`;
    // true when a row's shown height changed.
    bool fitRows(int from, int to, int pixels);
    // The view placed anew for rows fitted since it was placed: the scroll
    // bar's range follows their heights, and the screen starts at the row
    // the bar says (or ends with the last row, the bar at its end).
    void placeViewAfterFit(bool atEnd);

    PlatformGridModel* m_model;
    QAbstractItemDelegate* m_delegate;
    QVector<GridRow> m_rows;
    QVector<ColInfo> m_colInfo;
    int m_cols = 1;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    Editable m_editable = Editable::None;
    int m_editMaxLength = 0;
    int m_highLight = 1;
    int m_focusRect = 1;
    bool m_autoResize = true;
    bool m_redraw = true;
    bool m_sortOnHeader = false;
    int m_sortCol = -1;
    bool m_sortAscending = true;
    quint64 m_headerSorts = 0;  // sorts made by caption clicks, so the header can tell a click that sorted
    bool m_mergeCells = false;
    QList<int> m_mergeCols;
    bool m_mergesQueued = false;
    bool m_mergeRowsMarked = false;  // a row was marked as merging once
    QList<QPair<QPair<int, int>, QPair<int, int>>> m_spans;  // explicit spans
    int m_autoSizeMode = 0;
    int m_autoSizeMaxWidth = 0;
    int m_rowHeightMin = 0;
    QColor m_gridColor;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    bool m_headerPressed = false;
    bool m_multiSelect = false;
    int m_resizedCol = -1;
    QWidget* m_corner = nullptr;
    Kind m_kind = Kind::Unset;

    int m_textStyle = 0;
    int m_textStyleFixed = 0;
    int m_gridLines = 1;
    int m_gridLinesFixed = 1;
    int m_gridLineWidth = 1;
    QColor m_backColor;
    QColor m_foreColor;
    QColor m_backColorFixed;
    QColor m_foreColorFixed;
    QColor m_gridColorFixed;
    QColor m_sheetBorder;
    bool m_styled = false;
    std::function<bool(int, int)> m_beforeEdit;
    std::function<bool(int)> m_rowSelectable;
    class QLineEdit* m_captionEditor = nullptr;
    void markStyled();
};
