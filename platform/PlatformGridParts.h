#pragma once
// The inner parts of PlatformGrid, shared by the files that make it up, one
// concern a file:
//   PlatformGrid.cpp        the cells, rows and columns, the mouse, editing
//   PlatformGridFit.cpp     measuring texts and fitting widths and heights,
//                           the rows fitted before the view scrolls to them
//   PlatformGridPaint.cpp   the cells' and captions' painting, the looks
//   PlatformGridSelect.cpp  the selection and the rows it never takes
#include <QAbstractTableModel>
#include <QFontMetrics>

#include <functional>
#include <vector>

#include "PlatformGrid.h"

class QAbstractItemDelegate;
class QHeaderView;
class QItemSelectionModel;

// A row fit waiting for the rows to be shown. Only texts that might wrap
// are laid out: a text's width is summed from the advances of its
// characters (each looked up once), so most rows of a list are fitted
// without laying out a cell. A text with line breaks, a font of its own or
// characters outside the basic plane is always laid out.
struct PlatformGrid::RowFit {
    explicit RowFit(const QFont& f) : font(f), fm(f) {}
    QFont font;
    QFontMetrics fm;
    int oneLine = 0;
    // The width a text has in each column (0: not fitted, or hidden).
    QVector<int> widths;
    std::vector<qint16> advance = std::vector<qint16>(0x10000, -1);
    // A list repeats a text in the rows of a title (one string, shared): its
    // height in a column is laid out once, for the rows that follow it. The
    // string is held, so its characters cannot change nor their place be
    // taken by another text while it is known by that place.
    struct Laid {
        QString text;
        int height = 0;
    };
    std::vector<Laid> laid;

    bool fitsOnOneLine(const QString& t, int width);
};

// ------------------------------------------------------------------- model

class PlatformGridModel : public QAbstractTableModel {
public:
    explicit PlatformGridModel(PlatformGrid* g) : QAbstractTableModel(g), g(g) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid()) return 0;
        return std::max(0, g->Rows() - g->m_fixedRows);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid()) return 0;
        return std::max(0, g->m_cols - g->m_fixedCols);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return QVariant();
        const int row = index.row() + g->m_fixedRows;
        const int col = index.column() + g->m_fixedCols;
        // Read without detaching a row list shared with a print of the list.
        const QString& text = g->cellText(row, col);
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
                    if (!g->m_rows[r].hidden) parts << g->cellText(r, col);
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
                if (row >= g->Rows()) return QVariant();
                QStringList parts;
                for (int c = 0; c < g->m_fixedCols; ++c)
                    if (!g->ColHidden(c)) parts << g->cellText(row, c);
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
        if (g->cellText(row, col) == text) return true;
        g->cellRef(row, col) = text;
        g->textsChanged();
        emit dataChanged(index, index);
        g->scheduleMerges();
        emit g->CellChanged(row, col);
        return true;
    }

    // Every change of the cells passes here: the widths measured of the
    // texts are known no more.
    void reset(const std::function<void()>& change) {
        g->textsChanged();
        beginResetModel();
        change();
        endResetModel();
    }
    void cellChanged(int row, int col) {
        g->textsChanged();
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
        g->textsChanged();
        beginInsertRows(QModelIndex(), first - g->m_fixedRows, last - g->m_fixedRows);
        change();
        endInsertRows();
    }
    void rowsInserted(int row, const std::function<void()>& change) {
        g->textsChanged();
        beginInsertRows(QModelIndex(), row - g->m_fixedRows, row - g->m_fixedRows);
        change();
        endInsertRows();
    }
    void rowRemoved(int row, const std::function<void()>& change) {
        g->textsChanged();
        beginRemoveRows(QModelIndex(), row - g->m_fixedRows, row - g->m_fixedRows);
        change();
        endRemoveRows();
    }
    void layoutChange(const std::function<void()>& change) {
        g->textsChanged();
        emit layoutAboutToBeChanged();
        change();
        emit layoutChanged();
    }

private:
    PlatformGrid* g;
};

// Made in PlatformGridPaint.cpp: the cells' delegate and the captions' and
// row headers' header.
QAbstractItemDelegate* NewGridDelegate(PlatformGrid* g);
QHeaderView* NewGridHeader(Qt::Orientation o, PlatformGrid* g);
// Made in PlatformGridSelect.cpp: the selection that keeps the row guard.
QItemSelectionModel* NewGridSelection(QAbstractItemModel* model, PlatformGrid* g);
