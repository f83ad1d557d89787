/*
 * Builds the book search dialog and drives it from its lists and boxes. The constructor lays out
 * five rows, each a path list, an operator list and a one-cell edit grid, with twip positions
 * converted to pixels. It then puts row i on path i and takes the book window's quick search text
 * into row 0, and may run the search at once. Clicks, typing and Enter switch cmdSearch on or off
 * or start the search. The search commits each row, builds the select, loads varBookLst and hides
 * the dialog. Cancel and the title bar's close go through subUnload instead, which deletes the
 * dialog.
 */
#include "frmMarcNoSeek.h"

#include <QCloseEvent>
#include <algorithm>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>

#include "EditGridHook.h"
#include "LibControls.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basBookInfo.h"
#include "basCaption.h"
#include "basLTMore.h"
#include "frmBookInfo.h"
#include "units.h"

namespace {
int Px(double twips) { return TwipsToPixels(twips); }
// Top of each row in twips; the array is sized by kRows, so a new row needs a new top here.
const int kRowTops[frmMarcNoSeek::kRows] = {150, 480, 810, 1125, 1455};
}  // namespace

frmMarcNoSeek::frmMarcNoSeek(frmBookInfo* book) : QDialog(book), m_book(book) {
    setObjectName(QStringLiteral("frmMarcNoSeek"));
    setWindowTitle(QStringLiteral("图书检索"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    QStringList names;
    // Names stop at the smaller of the configured count and the vector's size, and "<不定>" always
    // follows as the last item. For example, with 3 paths, items 0 to 2 are paths and item 3 is
    // "<不定>", which is pathCount.
    for (int i = 0; i < g_intSearchPathCount && i < g_udtSearchPath.size(); ++i) names << g_udtSearchPath[i].name;
    const int pathCount = static_cast<int>(names.size());
    names << QStringLiteral("<不定>");
    QStringList captions;
    for (const MatchOperator& op : BookMatchOperators()) captions << op.caption;

    for (int i = 0; i < kRows; ++i) {
        cboIndex[i] = new QComboBox(this);
        cboIndex[i]->setObjectName(QStringLiteral("cboIndex_%1").arg(i));
        cboIndex[i]->setGeometry(Px(90), Px(kRowTops[i]), Px(2040), Px(315));
        cboIndex[i]->addItems(names);
        cboOperator[i] = new QComboBox(this);
        cboOperator[i]->setObjectName(QStringLiteral("cboOperator_%1").arg(i));
        cboOperator[i]->setGeometry(Px(2175), Px(kRowTops[i]), Px(1185), Px(315));
        cboOperator[i]->addItems(captions);
        // An operator list stays disabled until cboIndex_Click finds a real path in its row.
        cboOperator[i]->setEnabled(false);
        txtValue[i] = new PlatformGrid(this);
        txtValue[i]->setObjectName(QStringLiteral("txtValue_%1").arg(i));
        // The grid starts 50 twips to the right of the operator list's right edge and is 4 pixels
        // taller than 285 twips.
        txtValue[i]->setGeometry(cboOperator[i]->geometry().right() + 1 + Px(50), Px(kRowTops[i]), Px(5280), Px(285) + 4);
        LIB_InitEditGrid(txtValue[i]);
        // TextChanged comes only from typing in the open editor, not from SetRowValue, whose cell
        // and editor already agree. That is why subValueChanged rechecks every row.
        m_hook[i] = new EditGridHook(txtValue[i], [this, i] { txtValue_Enter(i); });
        connect(m_hook[i], &EditGridHook::TextChanged, this, [this](const QString&) { subValueChanged(); });
        connect(cboIndex[i], qOverload<int>(&QComboBox::activated), this, [this, i](int) { cboIndex_Click(i); });
        connect(cboOperator[i], qOverload<int>(&QComboBox::activated), this, [this, i](int) { cboOperator_Click(i); });
    }
    cmdSearch = new QPushButton(QStringLiteral("检索(&S)"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setGeometry(Px(135), Px(1920), Px(1155), Px(315));
    cmdSearch->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(Px(7530), Px(1920), Px(1155), Px(315));
    // A fixed dialog whose client area holds the button row.
    setFixedSize(Px(8820) - 8, cmdSearch->geometry().bottom() + 1 + Px(150));
    connect(cmdSearch, &QPushButton::clicked, this, &frmMarcNoSeek::cmdSearch_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMarcNoSeek::cmdCancel_Click);
    LIB_CenterForm(this, 0);

    // Row i starts on path i; a row past the configured paths starts
    // without a condition rather than on no item at all.
    for (int i = 0; i < kRows; ++i) {
        cboOperator[i]->setCurrentIndex(0);
        cboIndex[i]->setCurrentIndex(i < pathCount ? i : pathCount);
        // A row that lands on "<不定>" is reset to no item with its operator off. With 3 paths, rows
        // 3 and 4 start blank. The click also clears the value and enables cmdSearch; showEvent
        // switches it off again.
        cboIndex_Click(i);
    }

    if (m_book) {
        // Commit writes text still in the quick search's open editor into its cell, so typed but
        // uncommitted text is taken over.
        m_book->QuickSearchHook()->Commit();
        const QString text = m_book->QuickSearchText();
        if (!LIB_Trim(text).toUpper().isEmpty()) {
            const int path = m_book->cboQuickSearch->currentIndex();
            // Only an index that names a configured path moves row 0; otherwise row 0 keeps the
            // path set above.
            if (path >= 0 && path < pathCount) {
                cboIndex[0]->setCurrentIndex(path);
                cboIndex_Click(0);
            }
            cboOperator[0]->setCurrentIndex(0);
            // The value is set after cboIndex_Click, because that click clears the box.
            SetRowValue(0, text);
            cmdSearch->setEnabled(true);
        }
    }
    // The flag is set before any auto search; subUnload and the destructor clear it.
    g_intMarcNoSeekLoaded = 1;
    // The search runs at once only when the quick search text enabled the button. Clearing
    // g_intAutoSearch afterwards makes one reader lookup trigger one search.
    if (cmdSearch->isEnabled() && g_intAutoSearch == 1) {
        cmdSearch_Click();
        g_intAutoSearch = 0;
    }
    if (m_book) m_book->yesSel = false;
}

frmMarcNoSeek::~frmMarcNoSeek() {
    // subUnload clears the book window's pointer first, so after it this check fails and the flag,
    // already 0, is left alone.
    if (m_book && m_book->m_frmSeek == this) g_intMarcNoSeekLoaded = 0;
}

// Reads the grid's cell (1,1), which the hook keeps equal to the editor while typing and on
// Commit.
QString frmMarcNoSeek::RowValue(int row) const { return txtValue[row]->TextMatrix(1, 1); }

void frmMarcNoSeek::SetRowValue(int row, const QString& text) { m_hook[row]->SetText(text); }

void frmMarcNoSeek::cboIndex_Click(int row) {
    QComboBox* box = cboIndex[row];
    // A row already on no item keeps its value and the button's state.
    if (box->currentIndex() < 0) return;
    // The last item is "<不定>".
    if (box->currentIndex() == box->count() - 1) {
        // "<不定>": the row takes no part.
        box->setCurrentIndex(-1);
        cboOperator[row]->setCurrentIndex(-1);
        cboOperator[row]->setEnabled(false);
    } else {
        cboOperator[row]->setCurrentIndex(0);
        cboOperator[row]->setEnabled(true);
    }
    // Any change of path empties the row's value.
    SetRowValue(row, QString());
    cmdSearch->setEnabled(true);
}

void frmMarcNoSeek::cboOperator_Click(int) { cmdSearch->setEnabled(true); }

void frmMarcNoSeek::subValueChanged() {
    bool any = false;
    // A row on "<不定>" still counts when its box holds text.
    for (int i = 0; i < kRows; ++i) any = any || !LIB_Trim(RowValue(i)).isEmpty();
    cmdSearch->setEnabled(any);
}

void frmMarcNoSeek::txtValue_Enter(int row) {
    // An empty box does nothing on Enter; a box of spaces still searches, and BookSeekSql decides.
    if (RowValue(row).isEmpty()) return;
    cmdSearch_Click();
}

int frmMarcNoSeek::intBookSeek() {
    QVector<BookSeekRow> rows(kRows);
    for (int i = 0; i < kRows; ++i) {
        // Commit makes text still in an open editor count.
        m_hook[i]->Commit();
        rows[i].path = cboIndex[i]->currentIndex();
        // An index of -1 stays -1, and the last item ("<不定>") also maps to -1, so the row takes no
        // part.
        if (rows[i].path >= cboIndex[i]->count() - 1) rows[i].path = -1;
        // A row without an operator (-1) is sent as operator 0.
        rows[i].op = std::max(0, cboOperator[i]->currentIndex());
        rows[i].value = RowValue(i);
    }
    g_strSql = BookSeekSql(rows);
    // An empty select means no row gave a usable condition; the message is shown by its code.
    if (g_strSql.isEmpty()) {
        LIB_ShowMsg(QStringLiteral("EBM003"));
        return -1;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    g_intRet = LIB_DB_SelectData(g_strSql, varBookLst, 0);
    // The cursor is restored before any error message is shown.
    QGuiApplication::restoreOverrideCursor();
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return -1;
    }
    // After a successful select the button stays off until a list is clicked or a value typed.
    cmdSearch->setEnabled(false);
    if (varBookLst.RecordCount() > 0) BM_LoadBriefMarc(g_strSql, 0);
    return 0;
}

void frmMarcNoSeek::cmdSearch_Click() {
    const int r = intBookSeek();
    // yesSel is set only when the select ran and found at least one title.
    if (r != -1 && varBookLst.RecordCount() > 0 && m_book) m_book->yesSel = true;
    // Hiding ends the modal showing; the dialog stays loaded.
    hide();
}

void frmMarcNoSeek::cmdCancel_Click() {
    // Cancel tells the book window that nothing was selected.
    if (m_book) m_book->yesSel = false;
    subUnload();
}

void frmMarcNoSeek::subUnload() {
    // The order matters: the flag is cleared, the pointer is dropped, and deletion is deferred
    // until control returns to the event loop. This lets a slot that called subUnload still touch
    // the dialog.
    g_intMarcNoSeekLoaded = 0;
    hide();
    if (m_book && m_book->m_frmSeek == this) m_book->m_frmSeek.clear();
    deleteLater();
}

void frmMarcNoSeek::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing starts with the search button off until a list is
    // clicked or a value typed.
    cmdSearch->setEnabled(false);
}

void frmMarcNoSeek::closeEvent(QCloseEvent* event) {
    // Accepting and then unloading makes the close delete the dialog rather than only hide it.
    event->accept();
    subUnload();
}
