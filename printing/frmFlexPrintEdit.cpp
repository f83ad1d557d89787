// The preview's reshaping commands: the column commands of "表格操作", the
// display styles of "展现样式", page texts typed on the page, MARC subfield
// and custom columns, and the commands for one page text.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>

#include "LibText.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "frmFlexPrint.h"
#include "frmFlexPrtNode.h"
#include "frmFlexPrtStyle.h"
#include "units.h"

namespace {

// Column data that marks a cut column still kept at the grid's end; subCutCol sets it and
// subNewCol looks for it when a column is brought back.
const QString kHide = QStringLiteral("Hide");

// Builds one page-text box on parent, named by its index, with no frame or scroll bars and taking
// plain text only; NewPageText then gives it font, colour, text and place.
QTextEdit* newPageText(QWidget* parent, int index) {
    auto* t = new QTextEdit(parent);
    t->setObjectName(QStringLiteral("lblInfo_%1").arg(index));
    t->setFrameStyle(QFrame::NoFrame);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setAcceptRichText(false);
    t->setFocusPolicy(Qt::ClickFocus);
    return t;
}

// The colour goes into the palette's Text role, the same place the page-text commands read it back
// from.
void setTextColor(QTextEdit* box, const QColor& c) {
    QPalette p = box->palette();
    p.setColor(QPalette::Text, c);
    box->setPalette(p);
}

}  // namespace

// Runs a modal font dialog starting at initial; on accept writes chosen and returns true, on
// cancel returns false and leaves chosen as it was.
bool frmFlexPrint::PickFont(QWidget* parent, const QFont& initial, QFont& chosen) {
    QFontDialog dlg(initial, parent);
    dlg.setObjectName(QStringLiteral("dlgSetupFont"));
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted) return false;
    // Name, size, bold and italic; underline and strikeout stay off.
    const QFont f = dlg.selectedFont();
    // Built anew from the family rather than copied from f, so only the four attributes set below
    // carry over.
    chosen = QFont(f.family());
    chosen.setPointSizeF(f.pointSizeF());
    chosen.setBold(f.bold());
    chosen.setItalic(f.italic());
    return true;
}

// Same pattern as PickFont; an accepted but invalid colour also returns false, so callers change
// nothing.
bool frmFlexPrint::PickColor(QWidget* parent, const QColor& initial, QColor& chosen) {
    QColorDialog dlg(initial, parent);
    dlg.setObjectName(QStringLiteral("dlgSetupColor"));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted) return false;
    chosen = dlg.selectedColor();
    return chosen.isValid();
}

// Wires the edit menu items, found by object name, to their commands; a name with no matching
// action is skipped. menuNewCol's first two items, grdOrder and txtAdd are used directly, so they
// must exist before this runs.
void frmFlexPrint::connectEditCommands() {
    auto on = [this](const char* name, auto slot) {
        if (QAction* a = findChild<QAction*>(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, slot);
    };
    // Sort codes 1 and 2 for ascending and descending; alignment codes 1, 4 and 7 for the left,
    // center and right items.
    on("menuAsc", [this] { subSortCol(1); });
    on("menuDesc", [this] { subSortCol(2); });
    on("menuColLeftAlign", [this] { subColAlign(1); });
    on("menuColCenterAlign", [this] { subColAlign(4); });
    on("menuColRightAlign", [this] { subColAlign(7); });
    on("menuCut", [this] { subCutCol(); });
    on("menuRename", [this] { grdOrder->EditCaption(m_iCurCol); });
    on("menuSelect", [this] { subSelectCol(); });
    on("menuUnion", [this] { subUnionCol(true); });
    on("menuDisUnion", [this] { subUnionCol(false); });
    on("menuLeftAlign", [this] { subDataAlign(1); });
    on("menuCenterAlign", [this] { subDataAlign(4); });
    on("menuRightAlign", [this] { subDataAlign(7); });
    on("menuTextFlat", [this] { subTextStyle(0); });
    on("menuTextRaised", [this] { subTextStyle(1); });
    on("menuTextInset", [this] { subTextStyle(2); });
    on("menuDataFont", [this] { menuDataFont_Click(); });
    on("menuGridColor", [this] { subShowStyle(0); });
    on("menuGridLine", [this] { subShowStyle(1); });
    on("menuFont", [this] { menuFont_Click(); });
    on("menuHide", [this] { subLabelHide(); });
    on("menuColor", [this] { menuColor_Click(); });
    on("menuDel", [this] { subLabelDel(); });
    // Kept as a member because subLabelHide sets its check mark.
    menuHide = findChild<QAction*>(QStringLiteral("menuHide"));
    if (menuHide) menuHide->setCheckable(true);
    // Index 0 asks for MARC designators through the pop-up, index 1 makes a custom column filled
    // by typing (see subNewCol).
    connect(menuNewCol[0], &QAction::triggered, this, [this] { subNewCol(0); });
    connect(menuNewCol[1], &QAction::triggered, this, [this] { subNewCol(1); });
    // Edits of the preview grid are allowed or refused by grdOrder_BeforeEdit.
    grdOrder->SetBeforeEdit([this](int row, int col) { return grdOrder_BeforeEdit(row, col); });
    // Key events of the page-text editor go to this form's event filter.
    txtAdd->installEventFilter(this);
}

// ------------------------------------------------------------ columns

void frmFlexPrint::subSortCol(int order) {
    const int c = m_iCurCol;
    // The fixed row-number columns and an out-of-range current column are ignored.
    if (c < grdOrder->FixedCols() || c >= grdOrder->Cols()) return;
    // The order is stored on the column as well, where subReadGrid reads it back as the sort code.
    grdOrder->SetColSort(c, order);
    grdOrder->SetCol(c);
    // Numbers by value, other texts as texts; the lines move whole with their
    // record numbers. The grid's after-sort notice renumbers column 0.
    grdOrder->Sort(c, order == 1);
}

// Works on m_iCurCol, which subDataAlign moves to reuse this for every column; rows from 1 down
// are aligned, row 0 is left alone.
void frmFlexPrint::subColAlign(int code) {
    const int c = m_iCurCol;
    if (c < 0 || c >= grdOrder->Cols()) return;
    const Qt::Alignment a = PlatformGrid::FlexAlignment(code);
    grdOrder->SetColAlignment(c, a);
    // The caption keeps its own alignment; cells aligned on their own follow.
    for (int r = 1; r < grdOrder->Rows(); ++r)
        if (grdOrder->CellAlignment(r, c) != a) grdOrder->SetCellAlignment(r, c, a);
}

void frmFlexPrint::subDataAlign(int code) {
    const Qt::Alignment a = PlatformGrid::FlexAlignment(code);
    // With a range selection (HighLight 1) only the selected cells change, in whatever columns; r1
    // < 0 means no selection and nothing happens.
    if (grdOrder->HighLight() == 1) {
        int r1, c1, r2, c2;
        grdOrder->SelectionRange(r1, c1, r2, c2);
        if (r1 < 0) return;
        for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
            for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c) grdOrder->SetCellAlignment(r, c, a);
        return;
    }
    // Every cell but the captions and the row numbers.
    const int keep = m_iCurCol;
    for (int c = 1; c < grdOrder->Cols(); ++c) {
        m_iCurCol = c;
        subColAlign(code);
    }
    m_iCurCol = keep;
}

// Styles 0, 1 and 2 as the flat, raised and inset items pass; a selection changes only its cells,
// otherwise the style of the whole grid, fixed cells included.
void frmFlexPrint::subTextStyle(int style) {
    if (grdOrder->HighLight() == 1) {
        int r1, c1, r2, c2;
        grdOrder->SelectionRange(r1, c1, r2, c2);
        if (r1 < 0) return;
        for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
            for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c) grdOrder->SetCellTextStyle(r, c, style);
        return;
    }
    grdOrder->SetTextStyle(style);
    grdOrder->SetTextStyleFixed(style);
}

void frmFlexPrint::menuDataFont_Click() {
    QFont chosen;
    if (!PickFont(this, grdOrder->font(), chosen)) return;  // Cancel: nothing changes
    subDataFont(chosen);
}

// The font goes to the selected cells, or becomes the grid's own font when no range is
// highlighted; either way columns from 1 on are autosized and rehide is called afterwards.
void frmFlexPrint::subDataFont(const QFont& font) {
    if (grdOrder->HighLight() == 1) {
        int r1, c1, r2, c2;
        grdOrder->SelectionRange(r1, c1, r2, c2);
        if (r1 >= 0)
            for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
                for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c) grdOrder->SetCellFont(r, c, font);
    } else {
        grdOrder->setFont(font);
    }
    grdOrder->SetAutoSizeMode(1);
    grdOrder->AutoSize(1, grdOrder->Cols() - 1);
    rehide();
}

// A column whose identity (row 1) is a print-table identity is hidden, marked kHide, moved to the
// end and given a menu item that restores it. An empty identity (custom column) or one starting
// with '$' (MARC subfield column) is removed from the grid.
void frmFlexPrint::subCutCol() {
    const int c = m_iCurCol;
    if (c < grdOrder->FixedCols() || c >= grdOrder->Cols()) return;
    const QString identity = grdOrder->TextMatrix(1, c);
    const bool listColumn = !identity.isEmpty() && !identity.startsWith(QLatin1Char('$'));
    if (listColumn) {
        // The item that brings the column back, one above the highest in use.
        while (menuNewCol.size() > 2 && !menuNewCol.last()) menuNewCol.removeLast();
        // Trailing null slots, left by items subNewCol used up, are trimmed first, but not below
        // the first two slots. Example: slots [new0, new1, x, null, null] shrink to 3, and the new
        // item gets index 3.
        const int index = static_cast<int>(menuNewCol.size());
        QAction* a = menuInsert->addAction(identity);
        a->setObjectName(QStringLiteral("menuNewCol_%1").arg(index));
        a->setVisible(true);
        // The index is looked up when triggered; an item no longer in the list gives -1, and
        // indexes 0 and 1 belong to the new-column items, so both do nothing.
        connect(a, &QAction::triggered, this, [this, a] {
            const int i = static_cast<int>(menuNewCol.indexOf(a));
            if (i >= 2) subNewCol(i);
        });
        menuNewCol << a;
        // Remembers the index of the newest restore item.
        m_iLastColMenu = index;
    }
    grdOrder->SetColHidden(c, true);
    grdOrder->SetColData(c, kHide);
    // Moved to the last place so that the SetCols below, which shrinks from the end, drops exactly
    // this column.
    grdOrder->MoveCol(c, grdOrder->Cols() - 1);
    // A MARC subfield or custom column has nothing to come back from.
    if (!listColumn) grdOrder->SetCols(grdOrder->Cols() - 1);
}

// Switches the grid to range highlighting and selects column c from the first non-fixed row to the
// last row.
void frmFlexPrint::subSelectCol() {
    const int c = m_iCurCol;
    if (c < 0 || c >= grdOrder->Cols()) return;
    grdOrder->SetHighLight(1);
    grdOrder->SelectRange(grdOrder->FixedRows(), c, grdOrder->Rows() - 1, c);
}

// Turns cell merging on or off for the current column only.
void frmFlexPrint::subUnionCol(bool merge) {
    if (m_iCurCol < 0 || m_iCurCol >= grdOrder->Cols()) return;
    grdOrder->SetMergeCol(m_iCurCol, merge);
}

// Returns whether the cell may be edited: row 0 always, other rows only where the column's row-1
// identity is empty.
bool frmFlexPrint::grdOrder_BeforeEdit(int row, int col) const {
    // Captions may always be edited; below them only a custom column, whose
    // identity row is empty.
    return row < 1 || grdOrder->TextMatrix(1, col).isEmpty();
}

// Autosizes the data columns, then gives the caption cell of every column one background colour,
// so a moved or new column's caption matches the rest.
void frmFlexPrint::refitAfterColumnChange() {
    grdOrder->SetAutoSizeMode(1);
    grdOrder->AutoSize(1, grdOrder->Cols() - 1);
    for (int c = 0; c < grdOrder->Cols(); ++c) grdOrder->SetCellBackColor(0, c, ColorFromBgr(0xE0E0E0));
}

// Indexes 0 and 1 add a new column at the current position, and 2 and up bring back a column cut
// by subCutCol and drop its menu item. An index out of range or a null slot returns at once
// without the refit.
void frmFlexPrint::subNewCol(int index) {
    // Clamps the insertion point to FixedCols()..Cols(); example: FixedCols 1, Cols 5 and
    // m_iCurCol 0 give 1, and m_iCurCol 9 gives 5.
    const int at = std::clamp(m_iCurCol, grdOrder->FixedCols(), std::max(grdOrder->FixedCols(), grdOrder->Cols()));
    if (index == 0 || index == 1) {
        grdOrder->SetCols(grdOrder->Cols() + 1);
        // SetCols grows at the end, so the new column is the last one until MoveCol puts it at the
        // insertion point.
        const int added = grdOrder->Cols() - 1;
        grdOrder->SetTextMatrix(0, added, menuNewCol[index]->text());
        // The starting width fits the caption just written in row 0.
        grdOrder->SetColWidth(added, grdOrder->MaxTextColWidth(added));
        grdOrder->MoveCol(added, at);
        rehide();
        if (index == 0) {
            auto* node = new frmFlexPrtNode(this);
            // Both designator boxes start empty so the pop-up offers no earlier values.
            node->txtCN->clear();
            node->txtUS->clear();
            // ShowNote writes the designators into the identity row (row 1) of the new column,
            // which the check below reads.
            node->ShowNote(grdOrder, 1, at);
            // Given up: the new column goes again.
            if (grdOrder->TextMatrix(1, at).isEmpty()) {
                // Moved back to the end before the shrink, as in subCutCol, so SetCols removes
                // this column.
                grdOrder->MoveCol(at, grdOrder->Cols() - 1);
                grdOrder->SetCols(grdOrder->Cols() - 1);
            }
        } else {
            // The whole grid becomes editable, and grdOrder_BeforeEdit lets only columns with an
            // empty identity be typed into below the captions.
            grdOrder->SetEditable(PlatformGrid::Editable::KeyboardMouse);
        }
    } else if (index < menuNewCol.size() && menuNewCol[index]) {
        QAction* item = menuNewCol[index];
        const QString caption = item->text();
        // The deleted column of that caption: two list columns may share a
        // caption, and the one shown is not the one to bring back.
        int found = -1;
        // The first pass wants a column that also carries kHide; only when none does, the second
        // takes any column whose trimmed row-1 identity equals the caption.
        for (int c = 1; c < grdOrder->Cols() && found < 0; ++c)
            if (grdOrder->TextMatrix(1, c).trimmed() == caption && grdOrder->ColData(c).toString() == kHide) found = c;
        for (int c = 1; c < grdOrder->Cols() && found < 0; ++c)
            if (grdOrder->TextMatrix(1, c).trimmed() == caption) found = c;
        // The item goes either way: with no column of that caption left (the
        // table was rebuilt since) there is nothing it could bring back.
        menuInsert->removeAction(item);
        item->deleteLater();
        // The slot is nulled, not removed, so later items keep their indexes; subCutCol trims
        // trailing nulls.
        menuNewCol[index] = nullptr;
        if (found >= 0) {
            grdOrder->SetColHidden(found, false);
            grdOrder->SetColData(found, QVariant());
            // The min matters because the clamp above allows at to equal Cols().
            grdOrder->MoveCol(found, std::min(at, grdOrder->Cols() - 1));
            rehide();
        }
    } else {
        return;
    }
    refitAfterColumnChange();
}

// ---------------------------------------------------------- style dialog

frmFlexPrtStyle* frmFlexPrint::StyleDialog() {
    // Created on first use with grdOrder and kept for every later call.
    if (!m_frmStyle) m_frmStyle = new frmFlexPrtStyle(grdOrder, this);
    return m_frmStyle;
}

void frmFlexPrint::subShowStyle(int mode) {
    frmFlexPrtStyle* dlg = StyleDialog();
    // Mode 0 for the grid-colour item, 1 for the grid-line item.
    dlg->iMode = mode;
    dlg->exec();
}

// ----------------------------------------------------------- MARC columns

namespace {

// The cell of a MARC subfield column for one record: the first value of the
// designator of the record's format, trimmed.
QString marcCellOf(const MarcRecord& rec, const QString& cn, const QString& us) {
    // Format 0 reads the cn designator and any other format the us designator; an empty designator
    // gives an empty cell without reading a subfield.
    const int format = BM_MarcFormat(rec);
    BM_ResetFieldCursor();
    const QString designator = format == 0 ? cn : us;
    if (designator.isEmpty()) return QString();
    return BM_NextSubfield(rec, designator).trimmed();
}

}  // namespace

// A blank record number gives an empty cell without reading any record.
QString frmFlexPrint::MarcCellValue(const QString& recNo, const QString& cn, const QString& us) {
    if (recNo.trimmed().isEmpty()) return QString();
    return marcCellOf(BM_ReadMarc(recNo), cn, us);
}

// Fills column col from MARC records, each data row's record number being its row data. The
// designators come from the row-1 identity: cn between '$' and ';', us between ';' and '.'. The
// identity is given a leading '$' afterwards, once.
void frmFlexPrint::subShowMarc(int col) {
    if (col < 0 || col >= grdOrder->Cols()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString identity = grdOrder->TextMatrix(1, col).trimmed();
    QString rest = identity;
    const QString cn = LIB_GetBetween(rest, QStringLiteral("$"), QStringLiteral(";"));
    rest = grdOrder->TextMatrix(1, col);
    const QString us = LIB_GetBetween(rest, QStringLiteral(";"), QStringLiteral("."));
    // A list of thousands of lines: the records of all lines are read in a
    // few statements and each distinct record is itemised once, instead of
    // two statements per line.
    QStringList lineNumbers;
    QStringList numbers;
    // Data rows start at 2 (row 0 captions, row 1 identities); lineNumbers keeps one slot per row,
    // blanks included, so slot r - 2 matches row r, while only non-blank numbers are read.
    for (int r = 2; r < grdOrder->Rows(); ++r) {
        lineNumbers << grdOrder->RowData(r).toString();
        if (!lineNumbers.back().trimmed().isEmpty()) numbers << lineNumbers.back();
    }
    QHash<QString, QString> cells;
    // With neither designator nothing is read, cells stays empty and every cell of the column is
    // cleared.
    if (!cn.isEmpty() || !us.isEmpty())
        BM_ReadMarcs(numbers, [&](const QString& no, const MarcRecord& rec) { cells.insert(no, marcCellOf(rec, cn, us)); });
    grdOrder->SetRedraw(false);
    // A record that was not read gives an empty cell.
    for (int r = 2; r < grdOrder->Rows(); ++r) grdOrder->SetTextMatrix(r, col, cells.value(lineNumbers[r - 2]));
    if (!identity.startsWith(QLatin1Char('$'))) grdOrder->SetTextMatrix(1, col, QStringLiteral("$") + identity);
    grdOrder->SetRedraw(true);
    grdOrder->SetAutoSizeMode(1);
    grdOrder->AutoSize(1, grdOrder->Cols() - 1);
    QApplication::restoreOverrideCursor();
}

// ------------------------------------------------------------ page texts

void frmFlexPrint::subAddText() {
    // When m_iCurText names an existing page text, that text takes txtAdd's text and place and the
    // edit ends; otherwise non-blank text becomes a new page text after the last. m_iLastText 0
    // means none added yet, so counting starts just below m_iFirstText.
    if (m_iLastText == 0) m_iLastText = m_iFirstText - 1;
    const QRect box = Twips(txtAdd);
    if (m_iCurText >= 0 && m_iCurText < lblInfo.size() && lblInfo[m_iCurText]) {
        QTextEdit* t = lblInfo[m_iCurText];
        t->setPlainText(txtAdd->toPlainText());
        SetTwips(t, box);
        t->show();
        m_iCurText = -1;
    } else if (!txtAdd->toPlainText().trimmed().isEmpty()) {
        ++m_iLastText;
        QTextEdit* t = NewPageText(m_iLastText, box);
        while (lblInfo.size() < m_iLastText) lblInfo << nullptr;
        // lblInfo is first padded with nulls up to m_iLastText so the insert lands at that index;
        // example: size 3 and m_iLastText 5 add two nulls, then insert at 5.
        lblInfo.insert(m_iLastText, t);
        t->show();
        // Raised so the new text lies above the boxes added before it.
        t->raise();
    }
    // The cursor goes back to the start before the editor is hidden, so its next use opens at the
    // top.
    QTextCursor cursor = txtAdd->textCursor();
    cursor.movePosition(QTextCursor::Start);
    txtAdd->setTextCursor(cursor);
    txtAdd->hide();
}

// The new box on Frame1 takes txtAdd's font, colour and text and is placed at box in twips; it is
// left hidden for the caller to show.
QTextEdit* frmFlexPrint::NewPageText(int index, const QRect& box) {
    QTextEdit* t = newPageText(Frame1, index);
    t->setFont(txtAdd->font());
    setTextColor(t, txtAdd->palette().color(QPalette::Text));
    t->setPlainText(txtAdd->toPlainText());
    SetTwips(t, box);
    return t;
}

void frmFlexPrint::menuFont_Click() {
    if (m_iCurText < 0 || m_iCurText >= lblInfo.size()) return;
    QFont chosen;
    // Only an accepted dialog changes the font.
    if (PickFont(this, lblInfo[m_iCurText]->font(), chosen)) subLabelFont(chosen);
}

void frmFlexPrint::subLabelFont(const QFont& font) {
    if (m_iCurText < 0 || m_iCurText >= lblInfo.size()) return;
    lblInfo[m_iCurText]->setFont(font);
}

// Toggles the current page text's Tag between kHide and empty. Example: with the mark off, a use
// sets that text's Tag to kHide and turns the mark on, and the next use, on any text, clears that
// text's Tag.
void frmFlexPrint::subLabelHide() {
    if (m_iCurText < 0 || m_iCurText >= lblInfo.size() || !menuHide) return;
    // The check mark belongs to the item: it says what the last use did.
    const bool checked = menuHide->property("checkedMark").toBool();
    lblInfo[m_iCurText]->setProperty("Tag", checked ? QString() : kHide);
    menuHide->setProperty("checkedMark", !checked);
    menuHide->setChecked(!checked);
}

void frmFlexPrint::menuColor_Click() {
    if (m_iCurText < 0 || m_iCurText >= lblInfo.size()) return;
    QColor chosen;
    if (PickColor(this, lblInfo[m_iCurText]->palette().color(QPalette::Text), chosen)) subLabelColor(chosen);
}

void frmFlexPrint::subLabelColor(const QColor& color) {
    if (m_iCurText < 0 || m_iCurText >= lblInfo.size()) return;
    setTextColor(lblInfo[m_iCurText], color);
}

// Deletes the current page text by shifting: each later text's colour, font, place and text move
// one index down, then the last box goes. Nothing happens with no current text or when none were
// added (m_iLastText below m_iFirstText).
void frmFlexPrint::subLabelDel() {
    if (m_iCurText < 0 || m_iLastText < m_iFirstText) return;
    for (int i = m_iCurText + 1; i <= m_iLastText && i < lblInfo.size(); ++i) {
        QTextEdit* from = lblInfo[i];
        QTextEdit* to = lblInfo[i - 1];
        setTextColor(to, from->palette().color(QPalette::Text));
        to->setFont(from->font());
        SetTwips(to, Twips(from));
        to->setPlainText(from->toPlainText());
    }
    // Only texts the worker inserted are ever removed.
    if (m_iLastText < lblInfo.size()) {
        // Taken from the list, hidden at once and deleted later by the event loop; m_iLastText
        // then names the new last text.
        QTextEdit* last = lblInfo.takeAt(m_iLastText);
        last->hide();
        last->deleteLater();
        --m_iLastText;
    }
}
