// PlatformGrid: painting the cells, captions and row headers, and the looks
// of the flexible grid (text styles, grid lines, colours, the sheet border).
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

#include "PlatformGridParts.h"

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

    // Row headers given a width of their own (the row-number column fitted
    // to its numbers) show at that width whatever their texts ask for: the
    // texts are not measured for it. The view asks at every layout, and the
    // headers measure a hundred rows' texts from each end of the list anew
    // after any row changed its height.
    QSize sizeHint() const override {
        if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
            return QSize(minimumWidth(), defaultSectionSize());
        return QHeaderView::sizeHint();
    }

protected:
    // The row headers may be painted before the cells: the rows they show
    // get their fitted heights first, as the cells' painting gives them.
    void paintEvent(QPaintEvent* e) override {
        if (orientation() == Qt::Vertical) g->fitShownRows();
        QHeaderView::paintEvent(e);
    }

    // A caption's click: the grid keeps its sort arrow true to its sorts.
    void mouseReleaseEvent(QMouseEvent* e) override {
        g->captionReleased([&] { QHeaderView::mouseReleaseEvent(e); });
    }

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

QAbstractItemDelegate* NewGridDelegate(PlatformGrid* g) { return new PlatformGridDelegate(g); }

QHeaderView* NewGridHeader(Qt::Orientation o, PlatformGrid* g) { return new PlatformGridHeader(o, g); }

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
    // The rows about to be painted get their fitted heights first.
    fitShownRows();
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
