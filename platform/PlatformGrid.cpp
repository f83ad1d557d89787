#include "PlatformGrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "CellTips.h"
#include "SideBySide.h"
#include "TextWidths.h"
#include "units.h"

// ------------------------------------------------------------------- model

class PlatformGridModel : public QAbstractTableModel {
public:
    explicit PlatformGridModel(PlatformGrid* g) : QAbstractTableModel(g), g(g) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid()) return 0;
        return std::max(0, static_cast<int>(g->m_rows.size()) - g->m_fixedRows);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid()) return 0;
        return std::max(0, g->m_cols - g->m_fixedCols);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return QVariant();
        const int row = index.row() + g->m_fixedRows;
        const int col = index.column() + g->m_fixedCols;
        const QString& text = g->m_rows[row].text[col];
        const PlatformGrid::CellType type = g->CellTypeAt(row, col);
        switch (role) {
            case Qt::DisplayRole:
                if (type == PlatformGrid::CellType::Check) return QVariant();
                return text;
            case Qt::EditRole:
                return text;
            case Qt::CheckStateRole:
                if (type == PlatformGrid::CellType::Check)
                    return text == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
                return QVariant();
            case Qt::TextAlignmentRole:
                return static_cast<int>(g->CellAlignment(row, col));
            case Qt::BackgroundRole: {
                QColor c = g->CellBackColor(row, col);
                if (!c.isValid()) c = g->m_backColor;
                return c.isValid() ? QVariant(c) : QVariant();
            }
            case Qt::ForegroundRole: {
                QColor c = g->CellForeColor(row, col);
                if (!c.isValid()) c = g->m_foreColor;
                return c.isValid() ? QVariant(c) : QVariant();
            }
            case Qt::DecorationRole: {
                const PlatformGrid::CellStyle* s = g->styleOf(row, col);
                return s && !s->picture.isNull() ? QVariant(s->picture) : QVariant();
            }
            case Qt::FontRole: {
                const PlatformGrid::CellStyle* s = g->styleOf(row, col);
                if (s && s->hasFont) return g->CellFont(row, col);
                if (s && s->bold >= 0) {
                    QFont f = g->font();
                    f.setBold(s->bold == 1);
                    return f;
                }
                return QVariant();
            }
            default:
                return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal) {
            const int col = section + g->m_fixedCols;
            if (role == Qt::DisplayRole) {
                // A hidden caption row (an identity row kept for the window's
                // own use) shows nothing.
                QStringList parts;
                for (int r = 0; r < g->m_fixedRows && r < g->m_rows.size(); ++r)
                    if (!g->m_rows[r].hidden) parts << g->m_rows[r].text[col];
                return parts.join(QLatin1Char('\n'));
            }
            if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
            const int first = g->firstShownFixedRow();
            if (first >= 0) {
                if (role == Qt::DecorationRole) {
                    const PlatformGrid::CellStyle* st = g->styleOf(first, col);
                    return st && !st->picture.isNull() ? QVariant(st->picture) : QVariant();
                }
                if (role == Qt::BackgroundRole) {
                    const QColor c = g->CellBackColor(first, col);
                    return c.isValid() ? QVariant(QBrush(c)) : QVariant();
                }
                if (role == Qt::ForegroundRole) {
                    const QColor c = g->CellForeColor(first, col);
                    return c.isValid() ? QVariant(QBrush(c)) : QVariant();
                }
                if (role == Qt::FontRole) {
                    const PlatformGrid::CellStyle* st = g->styleOf(first, col);
                    if (st && (st->hasFont || st->bold >= 0)) return g->CellFont(first, col);
                }
            }
        } else {
            const int row = section + g->m_fixedRows;
            if (role == Qt::DisplayRole) {
                if (row >= g->m_rows.size()) return QVariant();
                QStringList parts;
                for (int c = 0; c < g->m_fixedCols; ++c)
                    if (!g->ColHidden(c)) parts << g->m_rows[row].text[c];
                return parts.join(QLatin1Char(' '));
            }
            if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!index.isValid()) return f;
        const int row = index.row() + g->m_fixedRows;
        const int col = index.column() + g->m_fixedCols;
        const PlatformGrid::CellType type = g->CellTypeAt(row, col);
        const bool canEdit = g->m_editable != PlatformGrid::Editable::None && !g->ColLocked(col);
        if (type == PlatformGrid::CellType::Check) {
            if (canEdit) f |= Qt::ItemIsUserCheckable;
        } else if (type != PlatformGrid::CellType::Button && canEdit) {
            f |= Qt::ItemIsEditable;
        }
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid()) return false;
        const int row = index.row() + g->m_fixedRows;
        const int col = index.column() + g->m_fixedCols;
        QString text;
        if (role == Qt::CheckStateRole)
            text = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
        else if (role == Qt::EditRole)
            text = value.toString();
        else
            return false;
        if (g->m_rows[row].text[col] == text) return true;
        g->m_rows[row].text[col] = text;
        emit dataChanged(index, index);
        g->scheduleMerges();
        emit g->CellChanged(row, col);
        return true;
    }

    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }
    void cellChanged(int row, int col) {
        if (row >= g->m_fixedRows && col >= g->m_fixedCols) {
            const QModelIndex i = index(row - g->m_fixedRows, col - g->m_fixedCols);
            emit dataChanged(i, i);
        } else if (row < g->m_fixedRows && col >= g->m_fixedCols) {
            emit headerDataChanged(Qt::Horizontal, col - g->m_fixedCols, col - g->m_fixedCols);
        } else if (col < g->m_fixedCols && row >= g->m_fixedRows) {
            emit headerDataChanged(Qt::Vertical, row - g->m_fixedRows, row - g->m_fixedRows);
        }
    }
    void rowsAppended(int first, int last, const std::function<void()>& change) {
        beginInsertRows(QModelIndex(), first - g->m_fixedRows, last - g->m_fixedRows);
        change();
        endInsertRows();
    }
    void rowsInserted(int row, const std::function<void()>& change) {
        beginInsertRows(QModelIndex(), row - g->m_fixedRows, row - g->m_fixedRows);
        change();
        endInsertRows();
    }
    void rowRemoved(int row, const std::function<void()>& change) {
        beginRemoveRows(QModelIndex(), row - g->m_fixedRows, row - g->m_fixedRows);
        change();
        endRemoveRows();
    }
    void layoutChange(const std::function<void()>& change) {
        emit layoutAboutToBeChanged();
        change();
        emit layoutChanged();
    }

private:
    PlatformGrid* g;
};

// ---------------------------------------------------------------- delegate

namespace {

// A selected cell with a colour of its own keeps it: windows colour rows to
// say something (an expired arrival in red, a negative amount in pink), and
// the selection blue painted over them would hide exactly that row's mark.
// The selection shows as a light tint of its colour over the cell's own
// background, the text keeps its own colour.
void selectedCellColours(const PlatformGrid* g, int row, int col, QPalette& palette) {
    const QColor back = g->CellBackColor(row, col);
    const QColor fore = g->CellForeColor(row, col);
    if (!back.isValid() && !fore.isValid()) return;
    const QColor sel = palette.color(QPalette::Highlight);
    const QColor under = back.isValid() ? back : palette.color(QPalette::Base);
    auto mix = [](int a, int b) { return (a + 3 * b) / 4; };
    const QColor shownBack(mix(sel.red(), under.red()), mix(sel.green(), under.green()), mix(sel.blue(), under.blue()));
    const QColor shownFore = fore.isValid() ? fore : palette.color(QPalette::Text);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, shownBack);
        palette.setColor(group, QPalette::HighlightedText, shownFore);
    }
}

}  // namespace


class PlatformGridDelegate : public QStyledItemDelegate {
public:
    explicit PlatformGridDelegate(PlatformGrid* g) : QStyledItemDelegate(g), g(g) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        if (g->m_highLight == 0) opt.state &= ~QStyle::State_Selected;
        if (g->m_focusRect == 0) opt.state &= ~QStyle::State_HasFocus;
        const int row = index.row() + g->m_fixedRows;
        const int col = index.column() + g->m_fixedCols;
        if (opt.state & QStyle::State_Selected) selectedCellColours(g, row, col, opt.palette);
        if (g->CellTypeAt(row, col) == PlatformGrid::CellType::Button) {
            QStyleOptionButton b;
            b.rect = option.rect.adjusted(1, 1, -1, -1);
            b.text = g->TextMatrix(row, col);
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            if (m_pressed == index) b.state |= QStyle::State_Sunken;
            b.fontMetrics = option.fontMetrics;
            QApplication::style()->drawControl(QStyle::CE_PushButton, &b, painter, g);
            return;
        }
        const int textStyle = g->CellTextStyle(row, col);
        if (textStyle == 0) {
            QStyledItemDelegate::paint(painter, opt, index);
        } else {
            // The cell as usual without its text, then the text in relief.
            QStyleOptionViewItem o(opt);
            initStyleOption(&o, index);
            const QString text = o.text;
            o.text.clear();
            const QWidget* w = o.widget ? o.widget : g;
            w->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
            const QRect tr = w->style()->subElementRect(QStyle::SE_ItemViewItemText, &o, w);
            PlatformGrid::DrawReliefText(painter, tr, static_cast<int>(o.displayAlignment) | Qt::TextWordWrap, text,
                                         o.font, o.palette.color(QPalette::Text), textStyle);
        }
        if (g->m_styled)
            PlatformGrid::DrawCellLines(painter, option.rect, g->ShownGridLines(row, col), g->ShownGridColor(row, col),
                                        g->m_gridLineWidth);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const int row = index.row() + g->m_fixedRows;
        const int col = index.column() + g->m_fixedCols;
        if (g->CellTypeAt(row, col) == PlatformGrid::CellType::Button) {
            if (event->type() == QEvent::MouseButtonPress) {
                m_pressed = index;
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease) {
                const bool inside = option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
                const bool was = m_pressed == index;
                m_pressed = QPersistentModelIndex();
                if (inside && was) emit g->ButtonClicked(row, col);
                return true;
            }
            return false;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row() + g->m_fixedRows;
        const int col = index.column() + g->m_fixedCols;
        if (g->CellTypeAt(row, col) == PlatformGrid::CellType::List) {
            auto* box = new QComboBox(parent);
            box->addItems(g->CellList(row, col));
            return box;
        }
        if (g->CellTypeAt(row, col) == PlatformGrid::CellType::Text &&
            g->TextMatrix(row, col).contains(QLatin1Char('\n'))) {
            // A text of many lines (a record's whole text) is edited whole,
            // in lines: a one-line editor would join its lines and cut it at
            // a search value's length.
            auto* text = new QPlainTextEdit(parent);
            text->setObjectName(QStringLiteral("multiLineEditor"));
            // In the cell's own font (a record's text is shown larger).
            const QVariant font = index.data(Qt::FontRole);
            text->setFont(font.isValid() ? font.value<QFont>() : option.font);
            return text;
        }
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            if (g->m_editMaxLength > 0) edit->setMaxLength(g->m_editMaxLength);
        return w;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) {
            // The editor ends its lines with "\n" alone ("\r" would be a
            // second, empty line).
            QString shown = index.data(Qt::EditRole).toString();
            shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (text->toPlainText() != shown) text->setPlainText(shown);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) {
            // Back with the cell's own line ends.
            QString edited = text->toPlainText();
            if (index.data(Qt::EditRole).toString().contains(QStringLiteral("\r\n")))
                edited.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            model->setData(index, edited, Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    PlatformGrid* g;
    QPersistentModelIndex m_pressed;
};

// ------------------------------------------------------------------ header

// The captions and row headers. Until the grid is styled they look as the
// platform draws headers; once lines, styles or fixed colours are set they
// are drawn as fixed cells: their colours, text style and line mode.
class PlatformGridHeader : public QHeaderView {
public:
    PlatformGridHeader(Qt::Orientation o, PlatformGrid* g) : QHeaderView(o, g), g(g) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        if (!g->m_styled) {
            QHeaderView::paintSection(painter, rect, section);
            return;
        }
        int row = 0;
        int col = 0;
        if (orientation() == Qt::Horizontal) {
            row = std::max(0, g->firstShownFixedRow());
            col = section + g->m_fixedCols;
        } else {
            row = section + g->m_fixedRows;
            col = 0;
        }
        painter->save();
        painter->fillRect(rect, g->ShownBackColor(row, col));
        const QString text = model()->headerData(section, orientation(), Qt::DisplayRole).toString();
        const Qt::Alignment align = orientation() == Qt::Horizontal ? g->CellAlignment(row, col) : Qt::AlignCenter;
        PlatformGrid::DrawReliefText(painter, rect.adjusted(3, 0, -3, 0), static_cast<int>(align) | Qt::TextWordWrap,
                                     text, g->CellFont(row, col), g->ShownForeColor(row, col),
                                     g->CellTextStyle(row, col));
        PlatformGrid::DrawCellLines(painter, rect, g->m_gridLinesFixed, g->ShownGridColor(row, col), g->m_gridLineWidth);
        painter->restore();
    }

private:
    PlatformGrid* g;
};

// -------------------------------------------------------------------- selection

// The grid's selection: every way a view or a window selects ends in
// select(selection, command), so rows the grid's guard refuses are taken
// out here, whatever asked for them.
class PlatformGridSelection : public QItemSelectionModel {
public:
    PlatformGridSelection(QAbstractItemModel* model, PlatformGrid* grid) : QItemSelectionModel(model, grid), g(grid) {}

    using QItemSelectionModel::select;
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
                top = 0;
                bottom = model()->rowCount(range.parent()) - 1;
            }
            int run = -1;
            for (int r = top; r <= bottom + 1; ++r) {
                const bool ok = r <= bottom && g->RowSelectable(r + g->FixedRows());
                if (ok && run < 0) run = r;
                if (!ok && run >= 0) {
                    kept.append(QItemSelectionRange(model()->index(run, range.left(), range.parent()),
                                                    model()->index(r - 1, range.right(), range.parent())));
                    run = -1;
                }
            }
        }
        command &= ~QItemSelectionModel::SelectionFlags(Columns);
        QItemSelectionModel::select(kept, command);
    }

private:
    PlatformGrid* g;
};

// -------------------------------------------------------------------- grid

PlatformGrid::PlatformGrid(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new PlatformGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new PlatformGridHeader(Qt::Vertical, this));
    horizontalHeader()->setSectionsClickable(true);
    m_rows.resize(1);
    m_rows[0].text.resize(1);
    m_colInfo.resize(1);
    m_model = new PlatformGridModel(this);
    m_delegate = new PlatformGridDelegate(this);
    setModel(m_model);
    {
        QItemSelectionModel* plain = selectionModel();
        setSelectionModel(new PlatformGridSelection(m_model, this));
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
    return row >= 0 && row < m_rows.size() && col >= 0 && col < m_cols;
}

int PlatformGrid::Rows() const { return static_cast<int>(m_rows.size()); }

void PlatformGrid::SetRows(int rows) {
    rows = std::max(0, rows);
    const int old = Rows();
    if (rows == old) return;
    const int keepFixed = std::min(m_fixedRows, rows);
    if (rows > old && old >= m_fixedRows) {
        m_model->rowsAppended(old, rows - 1, [&] {
            m_rows.resize(rows);
            for (int r = old; r < rows; ++r) m_rows[r].text.resize(m_cols);
        });
    } else {
        m_model->reset([&] {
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
        for (GridRow& r : m_rows) r.text.resize(cols);
        m_colInfo.resize(cols);
        m_fixedCols = std::min(m_fixedCols, cols);
    });
    applyShape();
}

void PlatformGrid::SetFixedRows(int n) {
    n = std::max(0, n);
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
    return m_rows[row].text[col];
}

void PlatformGrid::SetTextMatrix(int row, int col, const QString& text) {
    if (!validCell(row, col)) return;
    if (m_rows[row].text[col] == text) return;
    m_rows[row].text[col] = text;
    m_model->cellChanged(row, col);
    if (row < m_fixedRows || col < m_fixedCols) applyFixedColWidth();
    if (row < m_fixedRows && col < m_fixedCols && m_corner) m_corner->update();
    scheduleMerges();
}

QStringList PlatformGrid::RowTexts(int row) const {
    if (row < 0 || row >= m_rows.size()) return {};
    return QStringList(m_rows[row].text.begin(), m_rows[row].text.end());
}

void PlatformGrid::AddItem(const QString& tabSeparated, int row) {
    AddRow(tabSeparated.split(QLatin1Char('\t')), row);
}

void PlatformGrid::AddRow(const QStringList& cells, int row) {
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
        m_cols = width;
        m_colInfo.resize(width);
        m_rows.resize(m_fixedRows);
        for (GridRow& r : m_rows) r.text.resize(width);
        m_rows.reserve(m_fixedRows + rows.size());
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

void PlatformGrid::AddRows(const QVector<QStringList>& rows) {
    if (rows.isEmpty()) return;
    int width = m_cols;
    for (const QStringList& r : rows) width = std::max(width, static_cast<int>(r.size()));
    if (width > m_cols) SetCols(width);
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
    m_model->reset([&] {
        for (int r = m_fixedRows; r < m_rows.size(); ++r) {
            GridRow& row = m_rows[r];
            for (int c = m_fixedCols; c < m_cols; ++c) row.text[c].clear();
            row.style.clear();
            row.back.clear();
            row.fore.clear();
            row.data = QVariant();
        }
    });
    scheduleMerges();
}

void PlatformGrid::ClearAll() {
    m_model->reset([&] {
        for (GridRow& row : m_rows) {
            for (QString& t : row.text) t.clear();
            row.style.clear();
            row.back.clear();
            row.fore.clear();
            row.data = QVariant();
        }
    });
    applyShape();
    scheduleMerges();
}

QVariant PlatformGrid::RowData(int row) const {
    if (row < 0 || row >= Rows()) return QVariant();
    return m_rows[row].data;
}

void PlatformGrid::SetRowData(int row, const QVariant& value) {
    if (row < 0 || row >= Rows()) return;
    m_rows[row].data = value;
}

// ---- sizes

int PlatformGrid::ColWidth(int col) const {
    if (col < 0 || col >= m_cols) return 0;
    if (m_colInfo[col].width >= 0) return m_colInfo[col].width;
    if (col >= m_fixedCols) return columnWidth(col - m_fixedCols);
    return verticalHeader()->sizeHint().width();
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
    if (m_rows[row].height >= 0) return m_rows[row].height;
    if (row >= m_fixedRows) return rowHeight(row - m_fixedRows);
    return horizontalHeader()->sizeHint().height();
}

void PlatformGrid::SetRowHeight(int row, int pixels) {
    if (row < 0 || row >= Rows()) return;
    m_rows[row].height = std::max(0, pixels);
    if (row >= m_fixedRows) setRowHeight(row - m_fixedRows, pixels);
    else horizontalHeader()->setFixedHeight(pixels);
}

int PlatformGrid::MaxTextColWidth(int col) const {
    if (col < 0 || col >= m_cols) return 0;
    return MaxTextColWidths({col}).value(0);
}

QVector<int> PlatformGrid::MaxTextColWidths(const QVector<int>& cols, int cap) const {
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
    MeasureSideBySide(into, static_cast<int>(m_rows.size()), n, [&](int r, auto&& add) {
        const GridRow& row = m_rows[r];
        const bool rowStyled = !row.style.isEmpty();
        for (int k = 0; k < n; ++k) {
            const int col = measured[static_cast<std::size_t>(k)];
            if (col < 0) continue;
            const QString& t = row.text[col];
            if (t.isEmpty()) continue;
            const CellStyle* s = rowStyled ? styleOf(r, col) : nullptr;
            add(2 * k + ((s && s->bold == 1) || r < m_fixedRows ? 1 : 0), t);
        }
    });
    QVector<int> widths;
    widths.reserve(n);
    for (int k = 0; k < n; ++k) {
        if (measured[static_cast<std::size_t>(k)] < 0) widths << 0;
        else widths << std::max(measures[2 * k].widest(), measures[2 * k + 1].widest()) + margins;
    }
    return widths;
}

QVector<int> PlatformGrid::UnbreakableColWidths(const QVector<int>& cols) const {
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
    const auto ownFont = [this](int r, int col) {
        const CellStyle* s = styleOf(r, col);
        return s && (s->hasFont || s->bold >= 0) && CellFontBold(r, col);
    };
    MeasureSideBySide(into, static_cast<int>(m_rows.size()), n, [&](int r, auto&& add) {
        const GridRow& row = m_rows[r];
        if (row.hidden) return;
        const bool rowStyled = !row.style.isEmpty();
        for (int k = 0; k < n; ++k) {
            const int col = measured[static_cast<std::size_t>(k)];
            if (col < 0) continue;
            const QString& t = row.text[col];
            if (t.isEmpty() || (rowStyled && ownFont(r, col))) continue;
            add(k, t);
        }
    }, true);
    QVector<int> widths;
    widths.reserve(n);
    for (WidestText& w : measures) widths << w.widest();
    // The cells in fonts of their own: few (captions made bold, a marked
    // line), each font measured apart.
    std::vector<std::pair<QFont, std::unique_ptr<WidestText>>> fonts;
    for (int r = 0; r < m_rows.size(); ++r) {
        const GridRow& row = m_rows[r];
        if (row.hidden || row.style.isEmpty()) continue;
        for (int k = 0; k < n; ++k) {
            const int col = measured[static_cast<std::size_t>(k)];
            if (col < 0 || row.text[col].isEmpty() || !ownFont(r, col)) continue;
            const QFont f = CellFont(r, col);
            WidestText* w = nullptr;
            for (auto& [known, measure] : fonts)
                if (known == f) w = measure.get();
            if (!w) w = fonts.emplace_back(f, std::make_unique<WidestText>(f)).second.get();
            w->addRuns(row.text[col]);
            widths[k] = std::max(widths[k], w->widest());
        }
    }
    return widths;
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
    m_colInfo[col].hidden = hidden;
    applyColumn(col);
    if (col < m_fixedCols) m_model->headerDataChanged(Qt::Vertical, 0, std::max(0, MaxRows() - 1));
    if (shown) emit ColumnShown(col);
}

bool PlatformGrid::RowHidden(int row) const {
    if (row < 0 || row >= Rows()) return false;
    return m_rows[row].hidden;
}

void PlatformGrid::SetRowHidden(int row, bool hidden) {
    if (row < 0 || row >= Rows()) return;
    m_rows[row].hidden = hidden;
    if (row >= m_fixedRows) setRowHidden(row - m_fixedRows, hidden);
    else applyShape();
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
    if (!validCell(row, col)) return nullptr;
    auto it = m_rows[row].style.constFind(col);
    return it == m_rows[row].style.cend() ? nullptr : &it.value();
}

PlatformGrid::CellStyle& PlatformGrid::styleRef(int row, int col) { return m_rows[row].style[col]; }

namespace {

QColor ownColour(const QVector<QColor>& colours, int col) {
    return col < colours.size() ? colours[col] : QColor();
}

// Columns col1..col2 of a row's own colours, sized to the grid's columns
// first.
void setOwnColours(QVector<QColor>& colours, int cols, int col1, int col2, const QColor& c) {
    if (colours.size() < cols) colours.resize(cols);
    std::fill(colours.begin() + col1, colours.begin() + col2 + 1, c);
}

}  // namespace

QColor PlatformGrid::CellBackColor(int row, int col) const {
    return validCell(row, col) ? ownColour(m_rows[row].back, col) : QColor();
}

void PlatformGrid::SetCellBackColor(int row, int col, const QColor& c) {
    if (!validCell(row, col)) return;
    setOwnColours(m_rows[row].back, m_cols, col, col, c);
    m_model->cellChanged(row, col);
}

QColor PlatformGrid::CellForeColor(int row, int col) const {
    return validCell(row, col) ? ownColour(m_rows[row].fore, col) : QColor();
}

void PlatformGrid::SetCellForeColor(int row, int col, const QColor& c) {
    if (!validCell(row, col)) return;
    setOwnColours(m_rows[row].fore, m_cols, col, col, c);
    m_model->cellChanged(row, col);
}

void PlatformGrid::SetRangeBackColor(int row1, int col1, int row2, int col2, const QColor& c) {
    setRangeColours(&GridRow::back, row1, col1, row2, col2, c);
}

void PlatformGrid::SetRangeForeColor(int row1, int col1, int row2, int col2, const QColor& c) {
    setRangeColours(&GridRow::fore, row1, col1, row2, col2, c);
}

void PlatformGrid::setRangeColours(QVector<QColor> GridRow::*colours, int row1, int col1, int row2, int col2,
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
        }
        for (int r = std::max(0, std::min(row1, row2)); r <= std::min(Rows() - 1, std::max(row1, row2)); ++r) {
            QVector<QColor>& own = m_rows[r].*colours;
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

QList<int> PlatformGrid::SelectedRows() const {
    QList<int> out;
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        if (!out.contains(i.row() + m_fixedRows)) out << i.row() + m_fixedRows;
    std::sort(out.begin(), out.end());
    return out;
}

void PlatformGrid::SetMultiSelect(bool on) {
    m_multiSelect = on;
    setSelectionMode(on ? MultiSelection : ExtendedSelection);
    if (on) setSelectionBehavior(SelectRows);
}

bool PlatformGrid::IsRowSelected(int row) const {
    if (row < m_fixedRows || row >= Rows()) return false;
    return selectionModel()->isRowSelected(row - m_fixedRows, QModelIndex());
}

void PlatformGrid::SetRowSelectable(std::function<bool(int row)> guard) {
    m_rowSelectable = std::move(guard);
    if (!m_rowSelectable) return;
    // Rows selected before the guard came are refused now as well.
    QItemSelection refused;
    for (int row = m_fixedRows; row < Rows(); ++row)
        if (IsRowSelected(row) && !RowSelectable(row)) {
            const QModelIndex i = m_model->index(row - m_fixedRows, 0);
            refused.select(i, i);
        }
    if (!refused.isEmpty()) selectionModel()->select(refused, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void PlatformGrid::SetRowSelected(int row, bool selected) {
    if (row < m_fixedRows || row >= Rows() || m_cols <= m_fixedCols) return;
    const QModelIndex i = m_model->index(row - m_fixedRows, 0);
    selectionModel()->select(i, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                    QItemSelectionModel::Rows);
}

// ---- sorting

void PlatformGrid::Sort(int col, bool ascending) {
    if (col < 0 || col >= m_cols || Rows() <= m_fixedRows + 1) return;
    auto less = [col](const GridRow& a, const GridRow& b) {
        const QString& x = a.text[col];
        const QString& y = b.text[col];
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

void PlatformGrid::headerClicked(int section) {
    if (!m_sortOnHeader) return;
    const int col = section + m_fixedCols;
    const bool ascending = m_sortCol == col ? !m_sortAscending : true;
    Sort(col, ascending);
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

bool PlatformGrid::MergeRow(int row) const { return row >= 0 && row < Rows() && m_rows[row].merge; }

void PlatformGrid::SetMergeRow(int row, bool on) {
    if (row < 0 || row >= Rows()) return;
    m_rows[row].merge = on;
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
        // Rows marked as merging: runs of equal texts across the data columns.
        for (int r = m_fixedRows; r < Rows(); ++r) {
            if (!m_rows[r].merge) continue;
            int c = m_fixedCols;
            while (c < m_cols) {
                int end = c + 1;
                while (end < m_cols && m_rows[r].text[end] == m_rows[r].text[c]) ++end;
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
                const QString& t = m_rows[r].text[col];
                while (end < Rows() && !t.isEmpty() && !m_rows[end].merge && !m_rows[r].merge &&
                       m_rows[end].text[col] == t)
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
    if (m_colInfo[col].width >= 0) setColumnWidth(view, m_colInfo[col].width);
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
    bool headerShown = false;
    int headerHeight = -1;
    for (int r = 0; r < m_fixedRows && r < Rows(); ++r) {
        if (m_rows[r].hidden) continue;
        headerShown = true;
        if (m_rows[r].height >= 0) headerHeight = std::max(headerHeight, 0) + m_rows[r].height;
    }
    horizontalHeader()->setVisible(headerShown);
    if (headerHeight >= 0) horizontalHeader()->setFixedHeight(headerHeight);
    for (int c = m_fixedCols; c < m_cols; ++c) applyColumn(c);
    applyFixedColWidth();
    // Both ways: the view keeps a hidden row's state across a refill of the
    // model, so a row of the new list would stay hidden where an old one was.
    // While the view hides none, only the rows to hide are told.
    const bool viewHides = verticalHeader()->hiddenSectionCount() > 0;
    for (int r = m_fixedRows; r < Rows(); ++r) {
        const GridRow& row = m_rows[r];
        if (row.hidden || viewHides) setRowHidden(r - m_fixedRows, row.hidden);
        if (row.height >= 0) setRowHeight(r - m_fixedRows, row.height);
    }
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

// ---- fitting

void PlatformGrid::SetRowHeightMin(int pixels) {
    m_rowHeightMin = std::max(0, pixels);
    // The height AutoSize gives a row of one line: set before a list is
    // filled, the fitting leaves the default as it is (setting it sizes
    // every row of the list anew).
    verticalHeader()->setDefaultSectionSize(oneLineHeight());
    // Every data row now has the default height (see AutoSize).
    for (int r = m_fixedRows; r < Rows(); ++r) m_rows[r].height = -1;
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
    // Row heights. Only texts that might wrap are measured: a text's width
    // is summed from the advances of its characters (each measured once), so
    // a list of a hundred thousand short lines is fitted without laying out
    // each cell. A text with line breaks, a font of its own or characters
    // outside the basic plane is always measured.
    const QFontMetrics fm(font());
    const int oneLine = oneLineHeight();
    std::vector<qint16> advances(0x10000, -1);
    qint16* advance = advances.data();
    // Whether a text fits on one line of width pixels. Off the window's
    // thread (mayLookUp false) only the advances already looked up are read,
    // and a character without one answers no (the row is fitted here after).
    auto fitsOnOneLine = [&](const QString& t, int width, bool mayLookUp) {
        int w = 0;
        for (const QChar ch : t) {
            const char16_t u = ch.unicode();
            if (QChar::isSurrogate(u) || u == u'\n') return false;
            qint16 a = advance[u];
            if (a < 0) {
                if (!mayLookUp) return false;
                a = advance[u] = static_cast<qint16>(fm.horizontalAdvance(QChar(u)));
            }
            w += a;
            if (w > width) return false;
        }
        return true;
    };
    QVector<int> widths(m_cols, 0);
    for (int c = col1; c <= col2; ++c) widths[c] = ColHidden(c) ? 0 : std::max(1, ColWidth(c) - 8);
    // Setting the default height sizes every row anew, the fitted ones too:
    // only when it changes, and then the rows' heights are known no more.
    if (verticalHeader()->defaultSectionSize() != oneLine) {
        verticalHeader()->setDefaultSectionSize(oneLine);
        for (int r = m_fixedRows; r < Rows(); ++r) m_rows[r].height = -1;
    }
    // The height a row needs, measured on this thread. A list repeats a
    // text in the rows of a title (one string, shared): its height in a
    // column is laid out once.
    struct Laid {
        const QChar* text = nullptr;
        qsizetype size = -1;
        int height = 0;
    };
    std::vector<Laid> laid(static_cast<std::size_t>(m_cols));
    const auto rowNeeds = [&](int r) {
        const GridRow& row = std::as_const(m_rows)[r];
        int need = oneLine;
        for (int c = col1; c <= col2; ++c) {
            const int width = std::as_const(widths)[c];
            if (width == 0) continue;
            const QString& t = row.text[c];
            if (t.isEmpty()) continue;
            const CellStyle* st = row.style.isEmpty() ? nullptr : styleOf(r, c);
            const bool ownFont = st && (st->hasFont || st->bold >= 0);
            if (ownFont) {
                need = std::max(need, textHeight(r, c, width) + 6);
                continue;
            }
            if (fitsOnOneLine(t, width - 2, true)) continue;
            Laid& last = laid[static_cast<std::size_t>(c)];
            if (last.text != t.constData() || last.size != t.size())
                last = {t.constData(), t.size(), textHeight(r, c, width)};
            need = std::max(need, last.height + 6);
        }
        return need;
    };
    // Most rows of a long list hold one line: those are told apart on the
    // machine's cores, from the advances the first rows have looked up;
    // every other row (a text that may wrap, a character not looked up yet,
    // a font of its own) is measured here after.
    const int rows = Rows();
    const int firstRows = std::min(rows, m_fixedRows + 1000);
    std::vector<int> needs(static_cast<std::size_t>(std::max(0, rows)), 0);  // 0: not known yet
    for (int r = m_fixedRows; r < firstRows; ++r) needs[static_cast<std::size_t>(r)] = rowNeeds(r);
    ForRangesSideBySide(rows - firstRows, col2 - col1 + 1, [&](int from, int to) {
        for (int r = firstRows + from; r < firstRows + to; ++r) {
            const GridRow& row = std::as_const(m_rows)[r];
            if (!row.style.isEmpty()) continue;
            bool one = true;
            for (int c = col1; c <= col2 && one; ++c) {
                const int width = std::as_const(widths)[c];
                if (width > 0) one = fitsOnOneLine(row.text[c], width - 2, false);  // 0: hidden
            }
            if (one) needs[static_cast<std::size_t>(r)] = oneLine;
        }
    }, 20000);
    for (int r = m_fixedRows; r < rows; ++r) {
        const GridRow& row = std::as_const(m_rows)[r];
        int need = needs[static_cast<std::size_t>(r)];
        if (need == 0) need = rowNeeds(r);
        if (need == oneLine && row.height < 0) continue;
        if (row.height == need) continue;
        m_rows[r].height = need;
        setRowHeight(r - m_fixedRows, need);
    }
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
    m_model->reset([&] {
        for (GridRow& r : m_rows) {
            r.text.move(from, to);
            for (QVector<QColor>* colours : {&r.back, &r.fore}) {
                if (colours->isEmpty()) continue;
                if (colours->size() < m_cols) colours->resize(m_cols);
                colours->move(from, to);
            }
            if (!r.style.isEmpty()) {
                QHash<int, CellStyle> moved;
                for (auto it = r.style.cbegin(); it != r.style.cend(); ++it) moved.insert(mapCol(it.key()), it.value());
                r.style = std::move(moved);
            }
        }
        m_colInfo.move(from, to);
        for (int& c : m_mergeCols) c = mapCol(c);
        if (m_sortCol >= 0) m_sortCol = mapCol(m_sortCol);
    });
    applyShape();
    scheduleMerges();
}

// ---- selection

void PlatformGrid::SelectRange(int row1, int col1, int row2, int col2) {
    auto clampRow = [this](int r) { return std::clamp(r, m_fixedRows, std::max(m_fixedRows, Rows() - 1)); };
    auto clampCol = [this](int c) { return std::clamp(c, m_fixedCols, std::max(m_fixedCols, m_cols - 1)); };
    if (Rows() <= m_fixedRows || m_cols <= m_fixedCols) return;
    row1 = clampRow(row1);
    row2 = clampRow(row2);
    col1 = clampCol(col1);
    col2 = clampCol(col2);
    const QModelIndex a = m_model->index(row1 - m_fixedRows, col1 - m_fixedCols);
    const QModelIndex b = m_model->index(row2 - m_fixedRows, col2 - m_fixedCols);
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

// ---- looks

void PlatformGrid::markStyled() {
    if (!m_styled) {
        m_styled = true;
        setShowGrid(false);
    }
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void PlatformGrid::SetTextStyle(int style) {
    m_textStyle = style;
    viewport()->update();
}

void PlatformGrid::SetTextStyleFixed(int style) {
    m_textStyleFixed = style;
    markStyled();
}

int PlatformGrid::CellTextStyle(int row, int col) const {
    if (const CellStyle* s = styleOf(row, col); s && s->textStyle >= 0) return s->textStyle;
    return (row < m_fixedRows || col < m_fixedCols) ? m_textStyleFixed : m_textStyle;
}

void PlatformGrid::SetCellTextStyle(int row, int col, int style) {
    if (!validCell(row, col)) return;
    styleRef(row, col).textStyle = style;
    if (row < m_fixedRows || col < m_fixedCols) markStyled();
    m_model->cellChanged(row, col);
}

void PlatformGrid::SetGridLines(int mode) {
    m_gridLines = mode;
    markStyled();
}

void PlatformGrid::SetGridLinesFixed(int mode) {
    m_gridLinesFixed = mode;
    markStyled();
}

void PlatformGrid::SetGridLineWidth(int pixels) {
    m_gridLineWidth = std::max(1, pixels);
    markStyled();
}

void PlatformGrid::SetBackColor(const QColor& c) {
    m_backColor = c;
    viewport()->update();
}

void PlatformGrid::SetForeColor(const QColor& c) {
    m_foreColor = c;
    viewport()->update();
}

void PlatformGrid::SetBackColorFixed(const QColor& c) {
    m_backColorFixed = c;
    markStyled();
}

void PlatformGrid::SetForeColorFixed(const QColor& c) {
    m_foreColorFixed = c;
    markStyled();
}

void PlatformGrid::SetGridColorFixed(const QColor& c) {
    m_gridColorFixed = c;
    markStyled();
}

void PlatformGrid::SetSheetBorder(const QColor& c) {
    m_sheetBorder = c;
    viewport()->update();
}

QColor PlatformGrid::ShownBackColor(int row, int col) const {
    const QColor own = CellBackColor(row, col);
    if (own.isValid()) return own;
    const bool fixed = row < m_fixedRows || col < m_fixedCols;
    const QColor grid = fixed ? m_backColorFixed : m_backColor;
    return grid.isValid() ? grid : QColor(Qt::white);
}

QColor PlatformGrid::ShownForeColor(int row, int col) const {
    const QColor own = CellForeColor(row, col);
    if (own.isValid()) return own;
    const bool fixed = row < m_fixedRows || col < m_fixedCols;
    const QColor grid = fixed ? m_foreColorFixed : m_foreColor;
    return grid.isValid() ? grid : QColor(Qt::black);
}

int PlatformGrid::ShownGridLines(int row, int col) const {
    return (row < m_fixedRows || col < m_fixedCols) ? m_gridLinesFixed : m_gridLines;
}

QColor PlatformGrid::ShownGridColor(int row, int col) const {
    const bool fixed = row < m_fixedRows || col < m_fixedCols;
    QColor c = fixed ? m_gridColorFixed : m_gridColor;
    if (!c.isValid()) c = m_gridColor;
    return c.isValid() ? c : QColor(0xC0, 0xC0, 0xC0);
}

void PlatformGrid::DrawReliefText(QPainter* p, const QRect& r, int flags, const QString& text, const QFont& font,
                                  const QColor& color, int style, int offset) {
    if (text.isEmpty()) return;
    p->save();
    p->setFont(font);
    if (style == 1 || style == 2) {
        // Raised: lit from the top left, shadowed to the bottom right; inset
        // the other way round.
        const QColor light(Qt::white);
        const QColor dark(0x80, 0x80, 0x80);
        p->setPen(style == 1 ? light : dark);
        p->drawText(r.translated(-offset, -offset), flags, text);
        p->setPen(style == 1 ? dark : light);
        p->drawText(r.translated(offset, offset), flags, text);
    }
    p->setPen(color);
    p->drawText(r, flags, text);
    p->restore();
}

void PlatformGrid::DrawCellLines(QPainter* p, const QRect& r, int mode, const QColor& color, int width) {
    const bool horizontal = mode == 1 || mode == 4;
    const bool vertical = mode == 1 || mode == 8;
    if (!horizontal && !vertical) return;
    width = std::max(1, width);
    if (horizontal) p->fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), color);
    if (vertical) p->fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), color);
}

void PlatformGrid::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    if (!m_sheetBorder.isValid() || m_cols <= m_fixedCols) return;
    // The border around the sheet of cells, as far as it is on screen.
    int right = -1;
    for (int c = m_cols - 1; c >= m_fixedCols && right < 0; --c)
        if (!isColumnHidden(c - m_fixedCols)) right = columnViewportPosition(c - m_fixedCols) + columnWidth(c - m_fixedCols);
    int bottom = -1;
    for (int r = Rows() - 1; r >= m_fixedRows && bottom < 0; --r)
        if (!isRowHidden(r - m_fixedRows)) bottom = rowViewportPosition(r - m_fixedRows) + rowHeight(r - m_fixedRows);
    if (right < 0 || bottom < 0) return;
    QPainter p(viewport());
    p.setPen(QPen(m_sheetBorder, m_gridLineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, right - 1, bottom - 1));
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
