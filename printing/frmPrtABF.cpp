#include "frmPrtABF.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextEdit>

#include <cmath>

#include "LibError.h"
#include "LibMsg.h"
#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "units.h"

namespace {

const QString kHide = QStringLiteral("Hide");
// The band at the foot of every printed page that holds its page number.
constexpr int kNumberBand = 360;
const QString kFillFailed = QStringLiteral("E页面调整出错,请检查默认打印机纸张等参数");

// The page texts 0..6 are hidden labels sized to their texts; the layout
// counts the design heights of 0, 1 and 5.
const int kLabelHeight[7] = {285, 195, 195, 195, 195, 195, 195};

QColor menuColor() { return QApplication::palette("QMenu").color(QPalette::Window); }

void makeLabel(QTextEdit* t) {
    t->setReadOnly(true);
    t->setTextInteractionFlags(Qt::NoTextInteraction);
    t->setFocusPolicy(Qt::NoFocus);
    t->setLineWrapMode(QTextEdit::NoWrap);
    t->document()->setDocumentMargin(0);
    QPalette p = t->palette();
    p.setColor(QPalette::Base, menuColor());
    t->setPalette(p);
    QTextOption centred = t->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    t->document()->setDefaultTextOption(centred);
}

}  // namespace

frmPrtABF::frmPrtABF(QWidget* parent) : frmFlexPrint(parent) {
    setObjectName(QStringLiteral("frmPrtABF"));
    // A normal window that the worker may resize, minimise and maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(TwipsToPixels(11745), TwipsToPixels(10005));

    // Only the printing commands and the choice of notices to a row.
    for (QAction* a : {menuChan, mnuData->menuAction(), menuExport->menuAction(), menuCustom->menuAction(),
                       menuLabel->menuAction(), menuGrid->menuAction(), menuDisplay->menuAction()})
        menuBar->removeAction(a);
    menuCol = menuBar->addMenu(QStringLiteral("每行列数选择"));
    menuCol->setObjectName(QStringLiteral("menuCol"));
    menuCol->menuAction()->setObjectName(QStringLiteral("menuCol"));
    menuCol1 = menuCol->addAction(QStringLiteral("每行一列"));
    menuCol1->setObjectName(QStringLiteral("menuCol1"));
    menuCol1->setCheckable(true);
    menuCol2 = menuCol->addAction(QStringLiteral("每行两列"));
    menuCol2->setObjectName(QStringLiteral("menuCol2"));
    menuCol2->setCheckable(true);
    connect(menuCol1, &QAction::triggered, this, [this] { menuCol_Click(1); });
    connect(menuCol2, &QAction::triggered, this, [this] { menuCol_Click(2); });

    // The design page texts: hidden labels that nothing shows or prints.
    const QFont tahoma = [] {
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSizeF(9.75);
        return f;
    }();
    for (int i = 0; i < 7 && i < lblInfo.size(); ++i) {
        QTextEdit* t = lblInfo[i];
        makeLabel(t);
        if (i > 0) t->setFont(tahoma);
        t->setPlainText(i == 0 ? QStringLiteral("     标题    ") : QStringLiteral("label%1").arg(i));
        sizeToText(t);
        const QRect r = Twips(t);
        place(t, r.x(), r.y(), r.width(), kLabelHeight[i]);
        t->hide();
    }
    txtAdd->setLineWrapMode(QTextEdit::NoWrap);

    // The caption rows are hidden: nothing to click or sort there.
    grdOrder->SetSortOnHeaderClick(false);
}

void frmPrtABF::sizeToText(QTextEdit* label) {
    const QFontMetrics fm(label->font());
    const QRect text = fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, label->toPlainText());
    const QRect r = Twips(label);
    place(label, r.x(), r.y(), PixelsToTwips(text.width() + 4), PixelsToTwips(text.height() + 2));
}

// ------------------------------------------------------------------ load

void frmPrtABF::Form_Load() {
    m_iCurText = -1;
    m_iFirstText = 7;
    m_iLastText = 0;
    m_fntText = font();
    m_blnPageView = true;
    if (m_Cols != 2) m_Cols = 1;

    menuCol1->setChecked(m_Cols == 1);
    menuCol2->setChecked(m_Cols != 1);

    Frame1->setAutoFillBackground(true);
    {
        QPalette p = Frame1->palette();
        p.setColor(QPalette::Window, Qt::white);
        Frame1->setPalette(p);
    }
    if (!m_strApp.isEmpty()) setWindowTitle(windowTitle() + QStringLiteral("－") + m_strApp);
    vsb->hide();
    hsb->hide();

    grdOrder->SetRows(1);
    grdOrder->SetCols(m_Cols);
    grdOrder->SetRowHidden(0, true);
    grdOrder->SetColHidden(0, true);
    grdOrder->setWordWrap(true);
    grdOrder->SetAutoSizeMode(1);
    grdOrder->SetEditable(PlatformGrid::Editable::None);
    grdOrder->SetScrollBars(2);
    grdOrder->SetGridColor(Qt::black);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_varNotices = g_varPrintData;
    subMakeSlips(m_varNotices);
    initRawGrid(grdOrder);
    QApplication::restoreOverrideCursor();

    vpOrder->SetMarginLeft(50);
    vpOrder->SetMarginTop(50);
    vpOrder->SetMarginRight(50);
    vpOrder->SetMarginBottom(50);
    // 300 twips into a 50-twip margin would put the page numbers past the
    // paper's edge: they get a band of their own above it, which the
    // notices leave free.
    vpOrder->BottomReserve = kNumberBand;
}

int frmPrtABF::PageNumberTop() const {
    return vpOrder->PageHeight() - vpOrder->MarginBottom() - kNumberBand + 60;
}

void frmPrtABF::subMakeSlips(const PrintTable& notices) {
    m_lastFailures = ::subMakeSlips(notices, m_Cols, m_strSlipDate);
    // The notices that could be built are shown; the worker learns which
    // rows gave none and why, rather than missing a receipt unawares.
    if (!m_lastFailures.isEmpty()) {
        QString text = SlipFailureMessage(m_lastFailures);
        // Receipts of an operation just committed: the worker reads first
        // that it was done, lest a missing receipt pass for a payment undone.
        if (const LIB_AfterCommit* told = LIB_AfterCommit::Current())
            text = text.left(1) + told->Done() + QStringLiteral("。") + text.mid(1);
        QApplication::restoreOverrideCursor();
        LIB_ShowMsg(text, 0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

// ----------------------------------------------------------------- fills

void frmPrtABF::initRawGrid(PlatformGrid* grid) {
    const int m = g_lngPrintCols;
    const int n = g_lngPrintRows;
    // Bounds the table does not have: nothing is filled from cells that
    // are not there.
    if (m < 0 || n < 0 || !g_varPrintData.Contains(n, m)) {
        LIB_ShowMsg(kFillFailed, 0);
        return;
    }
    beginFill(grid, m + 1);
    for (int c = 0; c <= m; ++c) grid->SetCellBackColor(0, c, ColorFromBgr(0xE0E0E0));
    QVector<QStringList> lines;
    lines.reserve(n);
    for (int r = 1; r <= n; ++r) {
        QStringList cells;
        cells << (m_iAddOrder == 1 ? QString::number(r) : QString());
        for (int c = 1; c <= m; ++c) cells << g_varPrintData.Text(r, c);
        lines << cells;
    }
    grid->SetTable(lines);
    for (int c = 1; c <= m; ++c) {
        grid->SetTextMatrix(1, c, g_varPrintData.Text(0, c));
        grid->SetTextMatrix(0, c, grid->TextMatrix(1, c));
        grid->SetCellAlignment(0, c, PlatformGrid::FlexAlignment(4));
    }
    for (int r = 0; r <= n; ++r) grid->SetRowData(r + 1, g_varPrintData.Cell(r, 0));
    // The row numbers exist with m_iAddOrder 1, but neither show nor print.
    grid->SetColData(0, m_iAddOrder == 1 ? QVariant() : QVariant(kHide));
    grid->SetColHidden(0, true);
    grid->SetRowHidden(0, true);
    grid->SetRowHidden(1, true);
    grid->SetRedraw(true);
    grid->SetHighLight(0);
    ProperSize();
}

void frmPrtABF::ProperSize() {
    PlatformGrid* g = grdOrder;
    g->SetRedraw(false);
    // Halves to the even twip, as the widths were always rounded.
    const int w = static_cast<int>(std::nearbyint(static_cast<double>(Twips(g).width()) / m_Cols));
    for (int c = 0; c < g->Cols(); ++c) g->SetColWidthTwips(c, w);
    g->SetAutoSizeMode(1);
    g->AutoSize(1, g->Cols() - 1);
    g->SetRedraw(true);
}

// ---------------------------------------------------------------- layout

void frmPrtABF::subLayout() {
    if (!subLayoutPage()) return;
    const int W = PixelsToTwips(clientArea->width());
    const int H = PixelsToTwips(clientArea->height());
    const QRect page = Twips(Frame1);
    QRect table = Twips(grdOrder);
    if (W > 0)
        table.setWidth(std::max(0, vpOrder->PageWidth() - vpOrder->MarginLeft() - vpOrder->MarginRight() - 100));
    if (H > 0)
        table.setHeight(std::max(0, page.height() - Twips(lblInfo[0]).height() - Twips(lblInfo[1]).height() -
                                        Twips(lblInfo[5]).height() - 1600));
    // No lines above the table: it starts just under the page's top.
    table.moveTo(vpOrder->MarginLeft(), 200);
    place(grdOrder, table.x(), table.y(), table.width(), table.height());
    ProperSize();
    subRedLine(lineScope);
}

// -------------------------------------------------------------- printing

void frmPrtABF::subPrintDoc() {
    // No title in the header, no page texts: the notices and the page
    // numbers alone.
    vpOrder->HeaderFont = lblInfo[0]->font();
    vpOrder->Footer = QStringLiteral(" ");
    vpOrder->FooterFont = font();
    vpOrder->FooterColor = palette().color(QPalette::WindowText);
    vpOrder->StartDoc();
    vpOrder->SpaceBefore = 40;
    vpOrder->SpaceAfter = 40;
    vpOrder->RenderGrid(grdOrder);
    vpOrder->EndDoc();
}

// ------------------------------------------------------------ page texts

QTextEdit* frmPrtABF::NewPageText(int index, const QRect& box) {
    auto* t = new QTextEdit(Frame1);
    t->setObjectName(QStringLiteral("lblInfo_%1").arg(index));
    t->setFrameStyle(QFrame::NoFrame);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A label with the look of the title label, then the entry box's font,
    // colour, text and place, sized to its text.
    makeLabel(t);
    t->setFont(txtAdd->font());
    QPalette p = t->palette();
    p.setColor(QPalette::Text, txtAdd->palette().color(QPalette::Text));
    t->setPalette(p);
    t->setPlainText(txtAdd->toPlainText());
    place(t, box.x(), box.y(), box.width(), box.height());
    sizeToText(t);
    t->viewport()->installEventFilter(this);
    return t;
}

void frmPrtABF::lblInfo_MouseDown(int index, Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        m_iCurText = -1;
        return;
    }
    if (button != Qt::LeftButton || index < m_iFirstText || index >= lblInfo.size() || !lblInfo[index]) return;
    QTextEdit* t = lblInfo[index];
    m_iCurText = index;
    txtAdd->setFont(t->font());
    QPalette p = txtAdd->palette();
    p.setColor(QPalette::Text, t->palette().color(QPalette::Text));
    txtAdd->setPalette(p);
    txtAdd->setPlainText(t->toPlainText());
    SetTwips(txtAdd, Twips(t));
    txtAdd->show();
    txtAdd->raise();
    txtAdd->setFocus();
}

bool frmPrtABF::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        for (int i = m_iFirstText; i < lblInfo.size(); ++i) {
            if (lblInfo[i] && watched == lblInfo[i]->viewport()) {
                lblInfo_MouseDown(i, static_cast<QMouseEvent*>(e)->button());
                return true;
            }
        }
    }
    return frmFlexPrint::eventFilter(watched, e);
}

// ------------------------------------------------------------ table mouse

void frmPrtABF::grdOrder_MouseDown(Qt::MouseButton button, int row, int col) {
    if (button == Qt::RightButton) {
        // No pop-up menus in this window.
        m_vntMouseRow = row;
        m_iCurCol = col;
        return;
    }
    frmFlexPrint::grdOrder_MouseDown(button, row, col);
}

void frmPrtABF::menuCol_Click(int cols) {
    menuCol1->setChecked(cols == 1);
    menuCol2->setChecked(cols == 2);
    m_Cols = cols == 2 ? 2 : 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    subMakeSlips(m_varNotices);
    initRawGrid(grdOrder);
    QApplication::restoreOverrideCursor();
}
