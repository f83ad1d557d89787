#include "frmFlexPrint.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "CommandRegistry.h"
#include "GridCaptions.h"
#include "LibMsg.h"
#include "LibText.h"
#include "frmFlexPrtNode.h"
#include "frmFlexPrtStyle.h"
#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "PrintTable.h"
#include "SideBySide.h"
#include "units.h"

namespace {

const QString kCaption = QStringLiteral("打印预览");
const QString kName = QStringLiteral("frmFlexPrint");
const QString kHide = QStringLiteral("Hide");

std::function<void(frmFlexPrint*)>& shownHook() {
    static std::function<void(frmFlexPrint*)> h;
    return h;
}

// Design geometry of the page texts (left, top, width, height in twips).
const int kInfoGeometry[7][4] = {
    {270, 150, 9645, 825},  {270, 1170, 4920, 495}, {5520, 1170, 4410, 525}, {5700, 6675, 4110, 540},
    {135, 6690, 5370, 555}, {90, 7350, 4890, 660},  {135, 8175, 9960, 660},
};

// A caption naming a count or an amount ("册数", "单价", "套数", "码洋")
// is right-aligned, except in the first data column, which holds the
// line's name whatever it is called.
bool isAmountCaption(const QString& caption) {
    for (QChar ch : {QChar(0x6570), QChar(0x5957), QChar(0x4EF7), QChar(0x6D0B)})  // 数 套 价 洋
        if (caption.contains(ch)) return true;
    return false;
}

QTextEdit* newTextBox(QWidget* parent, const QString& name) {
    auto* t = new QTextEdit(parent);
    t->setObjectName(name);
    t->setFrameStyle(QFrame::NoFrame);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setAcceptRichText(false);
    t->setLineWrapMode(QTextEdit::WidgetWidth);
    // Written on when clicked, never the first stop of the focus: the page
    // opens with no caret blinking in its title.
    t->setFocusPolicy(Qt::ClickFocus);
    return t;
}

QColor textColor(const QTextEdit* box) { return box->palette().color(QPalette::Text); }

// The margin line: red and dotted, one pixel wide, drawn down its height.
class ScopeLine : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QPen pen(ColorFromBgr(0x0000FF));
        pen.setStyle(Qt::DotLine);
        pen.setWidth(1);
        p.setPen(pen);
        p.drawLine(0, 0, 0, height());
    }
};

}  // namespace

void frmFlexPrint::SetShownHook(std::function<void(frmFlexPrint*)> hook) { shownHook() = std::move(hook); }

frmFlexPrint::frmFlexPrint(QWidget* parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(kCaption);
    // Neither a minimise nor a maximise button: the preview opens maximised.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    // The window's design size (that of the notice preview, which shares its
    // page). Its page is laid out by hand and asks for no size, so without
    // one the window would open 0 pixels wide, and a window of no size is
    // never shown at all.
    resize(TwipsToPixels(11745), TwipsToPixels(10005));

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    box->setMenuBar(menuBar);
    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    clientArea->setAutoFillBackground(true);
    {
        // The window is painted in the button-shadow colour around the page.
        QPalette p = clientArea->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Dark));
        clientArea->setPalette(p);
    }
    box->addWidget(clientArea, 1);
    clientArea->installEventFilter(this);

    Frame1 = new QWidget(clientArea);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->installEventFilter(this);
    place(Frame1, 0, 0, 10155, 9250);

    for (int i = 0; i < 7; ++i) {
        QTextEdit* t = newTextBox(Frame1, QStringLiteral("lblInfo_%1").arg(i));
        place(t, kInfoGeometry[i][0], kInfoGeometry[i][1], kInfoGeometry[i][2], kInfoGeometry[i][3]);
        lblInfo << t;
    }
    {
        QFont title(QStringLiteral("黑体"));
        title.setPointSizeF(14.25);
        title.setBold(true);
        lblInfo[0]->setFont(title);
        QTextOption centred = lblInfo[0]->document()->defaultTextOption();
        centred.setAlignment(Qt::AlignHCenter);
        lblInfo[0]->document()->setDefaultTextOption(centred);
    }
    txtAdd = newTextBox(Frame1, QStringLiteral("txtAdd"));
    txtAdd->setPlainText(QStringLiteral("在这里插入文本"));
    place(txtAdd, 5010, 7425, 1815, 630);
    txtAdd->hide();

    grdOrder = new PlatformGrid(Frame1);
    grdOrder->setObjectName(QStringLiteral("grdOrder"));
    place(grdOrder, 105, 1845, 9675, 4770);
    {
        QFont f(QStringLiteral("宋体"));
        f.setPointSizeF(9);
        grdOrder->setFont(f);
    }
    grdOrder->setWordWrap(true);
    grdOrder->SetEditable(PlatformGrid::Editable::None);
    grdOrder->SetHighLight(1);
    grdOrder->SetFocusRect(0);
    grdOrder->SetScrollBars(1);
    grdOrder->SetSortOnHeaderClick(true);
    grdOrder->SetGridColor(ColorFromBgr(0xC8D0D4));
    grdOrder->horizontalHeader()->viewport()->installEventFilter(this);
    m_captionClick = new QTimer(this);
    m_captionClick->setSingleShot(true);
    connect(m_captionClick, &QTimer::timeout, this, [this] {
        // No second click came: the click sorts, as on any other caption.
        if (m_captionClickSection >= 0) emit grdOrder->horizontalHeader()->sectionClicked(m_captionClickSection);
    });
    connect(grdOrder, &PlatformGrid::MouseDown, this, &frmFlexPrint::grdOrder_MouseDown);
    connect(grdOrder, &PlatformGrid::MouseDoubleClick, this, &frmFlexPrint::grdOrder_DblClick);
    connect(grdOrder, &PlatformGrid::AfterSort, this, &frmFlexPrint::grdOrder_AfterSort);
    connect(grdOrder, &PlatformGrid::AfterUserResize, this, &frmFlexPrint::grdOrder_AfterUserResize);
    connect(grdOrder, &PlatformGrid::BeforeSelChange, this, &frmFlexPrint::grdOrder_BeforeSelChange);

    lineScope = new ScopeLine(Frame1);
    lineScope->setObjectName(QStringLiteral("lineScope"));

    vsb = new QScrollBar(Qt::Vertical, clientArea);
    vsb->setObjectName(QStringLiteral("vsb"));
    vsb->hide();
    hsb = new QScrollBar(Qt::Horizontal, clientArea);
    hsb->setObjectName(QStringLiteral("hsb"));
    hsb->hide();
    connect(vsb, &QScrollBar::valueChanged, this, &frmFlexPrint::vsb_Change);
    connect(hsb, &QScrollBar::valueChanged, this, &frmFlexPrint::hsb_Change);

    vpOrder = new PagePrinter(clientArea);
    vpOrder->setObjectName(QStringLiteral("vpOrder"));
    vpOrder->hide();
    connect(vpOrder, &PagePrinter::EndDocNotice, this, &frmFlexPrint::vpOrder_EndDoc);

    buildMenus();
    connectEditCommands();
    connectExportCommands();
}

frmFlexPrint::~frmFlexPrint() = default;

void frmFlexPrint::buildMenus() {
    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto sub = [](QMenu* parent, const char* name, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto top = [this](const char* name, const QString& caption) {
        QAction* a = menuBar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto topMenu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    menuSetup = top("menuSetup", QStringLiteral("打印机设置(&S)"));
    menuChan = top("menuChan", QStringLiteral("输出项设置(&C)"));
    menuPage = top("menuPage", QStringLiteral("页面设置(&A)"));
    menuPrint = top("menuPrint", QStringLiteral("打印(&P)"));
    menuPreview = top("menuPreview", QStringLiteral("打印预览(&V)"));
    connect(menuSetup, &QAction::triggered, this, &frmFlexPrint::menuSetup_Click);
    connect(menuPage, &QAction::triggered, this, &frmFlexPrint::menuPage_Click);
    connect(menuPrint, &QAction::triggered, this, &frmFlexPrint::menuPrint_Click);
    connect(menuPreview, &QAction::triggered, this, &frmFlexPrint::menuPreview_Click);

    mnuData = topMenu("mnuData", QStringLiteral("数据"));
    menuTransPos = item(mnuData, "menuTransPos", QStringLiteral("转置"));
    menuExitTransPos = item(mnuData, "menuExitTransPos", QStringLiteral("取消转置"));
    connect(menuTransPos, &QAction::triggered, this, &frmFlexPrint::menuTransPos_Click);
    connect(menuExitTransPos, &QAction::triggered, this, &frmFlexPrint::menuExitTransPos_Click);

    menuExport = topMenu("menuExport", QStringLiteral("导出(&E)"));
    item(menuExport, "menuSave", QStringLiteral("保存到历史报表"));
    item(menuExport, "menuExp01", QStringLiteral("导出文本文件"));
    item(menuExport, "menuExp04", QStringLiteral("导出html文件"));
    item(menuExport, "menuExp05", QStringLiteral("导出xml文件"));
    item(menuExport, "menuExp02", QStringLiteral("导出Access文件"));
    item(menuExport, "menuExp03", QStringLiteral("导出Excel文件"));

    menuCustom = topMenu("menuCustom", QStringLiteral("模板(&M)"));
    item(menuCustom, "menuCustom1", QStringLiteral("保存用户设定"));
    item(menuCustom, "menuCustom2", QStringLiteral("按用户模板打印"));

    // The three pop-up menus live in the menu bar, hidden there at load.
    menuLabel = topMenu("menuLabel", QStringLiteral("文本操作"));
    item(menuLabel, "menuFont", QStringLiteral("字体"));
    item(menuLabel, "menuHide", QStringLiteral("隐藏"));
    item(menuLabel, "menuColor", QStringLiteral("颜色"));
    item(menuLabel, "menuDel", QStringLiteral("删除"));

    menuGrid = topMenu("menuGrid", QStringLiteral("表格操作"));
    item(menuGrid, "menuAsc", QStringLiteral("升序"));
    item(menuGrid, "menuDesc", QStringLiteral("降序"));
    menuGrid->addSeparator();
    QMenu* colAlign = sub(menuGrid, "menuColAlign", QStringLiteral("对齐方式"));
    item(colAlign, "menuColLeftAlign", QStringLiteral("左对齐"));
    item(colAlign, "menuColCenterAlign", QStringLiteral("居中对齐"));
    item(colAlign, "menuColRightAlign", QStringLiteral("右对齐"));
    menuGrid->addSeparator();
    item(menuGrid, "menuCut", QStringLiteral("删除列"));
    item(menuGrid, "menuRename", QStringLiteral("重命名"));
    item(menuGrid, "menuSelect", QStringLiteral("选中列"));
    menuGrid->addSeparator();
    item(menuGrid, "menuUnion", QStringLiteral("合并相同项"));
    item(menuGrid, "menuDisUnion", QStringLiteral("取消合并相同项"));
    menuGrid->addSeparator();
    menuInsert = sub(menuGrid, "menuInsert", QStringLiteral("插入列"));
    menuNewCol << item(menuInsert, "menuNewCol_0", QStringLiteral("新增Marc子字段"));
    menuNewCol << item(menuInsert, "menuNewCol_1", QStringLiteral("自定义列"));

    menuDisplay = topMenu("menuDisplay", QStringLiteral("展现样式"));
    QMenu* align = sub(menuDisplay, "menuAlign", QStringLiteral("对齐方式"));
    item(align, "menuLeftAlign", QStringLiteral("左对齐"));
    item(align, "menuCenterAlign", QStringLiteral("居中对齐"));
    item(align, "menuRightAlign", QStringLiteral("右对齐"));
    QMenu* style = sub(menuDisplay, "menuTextStyle", QStringLiteral("文本样式"));
    item(style, "menuTextFlat", QStringLiteral("平面"));
    item(style, "menuTextRaised", QStringLiteral("凸出"));
    item(style, "menuTextInset", QStringLiteral("凹进"));
    item(menuDisplay, "menuDataFont", QStringLiteral("字体"));
    item(menuDisplay, "menuGridColor", QStringLiteral("颜色"));
    item(menuDisplay, "menuGridLine", QStringLiteral("网格线"));
}

// ------------------------------------------------------------ hand-over

void frmFlexPrint::SetInfoText(int index, const QString& text) {
    EnsureLoaded();
    if (index < 0 || index >= lblInfo.size()) return;
    lblInfo[index]->setPlainText(text);
}

QString frmFlexPrint::InfoText(int index) const {
    if (index < 0 || index >= lblInfo.size()) return QString();
    return lblInfo[index]->toPlainText();
}

void frmFlexPrint::EnsureLoaded() {
    if (m_loaded) return;
    m_loaded = true;
    Form_Load();
}

void frmFlexPrint::ShowModal() {
    EnsureLoaded();
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void frmFlexPrint::showEvent(QShowEvent* e) {
    EnsureLoaded();
    QDialog::showEvent(e);
    subLayout();
    if (shownHook()) {
        QPointer<frmFlexPrint> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible() && shownHook()) shownHook()(self);
        });
    }
}

void frmFlexPrint::closeEvent(QCloseEvent* e) {
    // Also when it was loaded but never shown (a caller that gave up).
    Form_Unload();
    QDialog::closeEvent(e);
}

void frmFlexPrint::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

// ------------------------------------------------------------------ load

void frmFlexPrint::Form_Load() {
    m_iCurText = -1;
    m_iFirstText = 7;
    m_iLastText = 0;
    m_iLastColMenu = 0;
    m_fntText = font();
    m_blnPageView = true;

    Frame1->setAutoFillBackground(true);
    {
        QPalette p = Frame1->palette();
        p.setColor(QPalette::Window, Qt::white);
        Frame1->setPalette(p);
    }
    menuLabel->menuAction()->setVisible(false);
    menuGrid->menuAction()->setVisible(false);
    menuDisplay->menuAction()->setVisible(false);

    if (m_iSimplePrint == 1) menuNewCol[0]->setVisible(false);
    if (!m_strApp.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral("－") + m_strApp);
    else
        menuCustom->menuAction()->setVisible(false);

    vsb->hide();
    hsb->hide();
    m_iAddOrder = 1;

    vpOrder->SetMarginLeft(680);
    vpOrder->SetMarginRight(680);
    // The first fill fits the columns to the width the page gives the table,
    // as every later fill does: fitted to the design width, the columns
    // would change their widths at the first transposition and back.
    {
        QRect table = Twips(grdOrder);
        table.setWidth(std::max(0, vpOrder->PageWidth() - vpOrder->MarginLeft() - vpOrder->MarginRight()));
        SetTwips(grdOrder, table);
    }

    // The fitting settings hold for the first fill as for every later one:
    // set after it, they left the first fill's columns unbounded (a long
    // title squeezed its neighbours) and its rows lower than a refill's.
    grdOrder->SetMergeCells(true);
    // The widest a fitted column becomes.
    grdOrder->SetAutoSizeMaxWidth(TwipsToPixels(4000));
    grdOrder->SetRowHeightMin(TwipsToPixels(300));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    initRawGrid(grdOrder);
    QApplication::restoreOverrideCursor();

    grdOrder->SetScrollBars(3);

    if (g_lngPrintCols > g_lngPrintRows && g_lngPrintCols > 45)
        LIB_ShowMsg(QStringLiteral("I表格中的列数过多，建议在“数据”菜单中选择转置后再打印"), 0);
}

// ----------------------------------------------------------------- fills

void frmFlexPrint::applyAlignmentRule(PlatformGrid* grid) {
    for (int c = 1; c < grid->Cols(); ++c) {
        grid->SetTextMatrix(0, c, grid->TextMatrix(1, c));
        grid->SetCellAlignment(0, c, PlatformGrid::FlexAlignment(4));
        const bool right = c > 1 && isAmountCaption(grid->TextMatrix(0, c));
        grid->SetColAlignment(c, PlatformGrid::FlexAlignment(right ? 7 : 1));
    }
}

// Both fills start alike: drawing suspended, the grid cut to one column and
// drawn once (so no cell of the last fill survives), then its new shape.
void frmFlexPrint::beginFill(PlatformGrid* grid, int cols) {
    grid->SetRedraw(false);
    grid->SetCols(1);
    grid->SetRedraw(true);
    grid->SetRedraw(false);
    grid->SetCols(cols);
    grid->SetFixedRows(2);
    grid->SetFixedCols(1);
}

// ... and end alike: captions and alignment, the row-number column shown or
// marked hidden, the identity row hidden, drawing on, no highlighting.
void frmFlexPrint::finishFill(PlatformGrid* grid) {
    applyAlignmentRule(grid);
    grid->SetColHidden(0, m_iAddOrder != 1);
    grid->SetColData(0, m_iAddOrder == 1 ? QVariant() : QVariant(kHide));
    grid->SetRowHidden(1, true);
    grid->SetRedraw(true);
    grid->SetHighLight(0);
}

void frmFlexPrint::initRawGrid(PlatformGrid* grid) {
    const int m = std::max(0, g_lngPrintCols);
    const int n = std::max(0, g_lngPrintRows);
    beginFill(grid, m + 1);
    QVector<QStringList> shared;
    qsizetype first = 0;
    QVector<int> at;
    PlatformGrid::LinesMeasured measured;
    // Where the shared lines hold their record numbers (-1: not in them).
    int recordAt = -1;
    if (g_varPrintData.SharedLines(shared, first, at, &measured) && shared.size() - first >= n && at.size() == m + 1) {
        // The list's own lines, shown as they stand (nothing copied), their
        // numbers in column 0.
        recordAt = at[0];
        at[0] = m_iAddOrder == 1 ? PlatformGrid::kLineNumber : -1;
        // What the list measured of them spares measuring them again.
        grid->SetSharedTable(shared, at, first, n, measured);
    } else {
        // The lines, their numbers in column 0 (step by step the original
        // numbered them after the copy; the texts are the same). Each line
        // is made here, with its number; its texts are copied in ranges
        // side by side (a text held as such is shared).
        QVector<QStringList> lines(n);
        QStringList* line = lines.data();
        for (int r = 1; r <= n; ++r) {
            line[r - 1].reserve(m + 1);
            line[r - 1] << (m_iAddOrder == 1 ? QString::number(r) : QString());
        }
        ForRangesSideBySide(n, m, [line, m](int from, int to) {
            for (int r = from + 1; r <= to; ++r)
                for (int c = 1; c <= m; ++c) line[r - 1] << g_varPrintData.Text(r, c);
        }, 20000);
        grid->SetTable(std::move(lines));
    }
    for (int c = 0; c <= m; ++c) grid->SetCellBackColor(0, c, ColorFromBgr(0xE0E0E0));
    for (int c = 1; c <= m; ++c) grid->SetTextMatrix(1, c, g_varPrintData.Text(0, c));
    if (recordAt >= 0) {
        // Each line carries the record number its list holds (the list's
        // lines are not gone over for them).
        grid->SetRowData(1, g_varPrintData.Cell(0, 0));
        grid->SetSharedRowData(recordAt);
    } else {
        grid->SetRowData(1, n + 1, [](int row) { return g_varPrintData.Cell(row - 1, 0); });
    }
    if (grid->TextMatrix(0, 0).isEmpty()) grid->SetTextMatrix(0, 0, QStringLiteral("序号"));
    finishFill(grid);
    grid->SetAutoSizeMode(1);
    if (grid->Cols() > 12) {
        // Many columns keep their widths: identity cards, dates and codes
        // still show whole.
        KeepUnbreakableWhole(grid, 1);
        grid->AutoSize(1, grid->Cols() - 1);
    } else {
        ProperSize();
    }
    fitRowNumbers(grid);
}

// The row numbers whole after the columns were scaled to the table's width
// (as the layout fits them), whichever fill ran.
void frmFlexPrint::fitRowNumbers(PlatformGrid* grid) {
    grid->SetAutoSizeMode(0);
    grid->AutoSize(0);
    grid->SetAutoSizeMode(1);
}

void frmFlexPrint::initRawGridTransPos(PlatformGrid* grid) {
    m_iSimplePrint = 1;
    const int m = std::max(0, g_lngPrintCols);
    const int n = std::max(0, g_lngPrintRows);
    beginFill(grid, n + 2);
    for (int c = 0; c < grid->Cols(); ++c) grid->SetCellBackColor(0, c, ColorFromBgr(0xE0E0E0));
    // Print-table column c becomes grid row c: row 1 (hidden) the first data
    // column, rows 2..M the others; column 0 numbers them.
    QVector<QStringList> lines;
    for (int c = 2; c <= m; ++c) {
        QStringList cells;
        cells.reserve(n + 2);
        cells << (m_iAddOrder == 1 ? QString::number(c - 1) : QString());
        for (int r = 0; r <= n; ++r) cells << g_varPrintData.Text(r, c);
        lines << cells;
    }
    grid->SetTable(std::move(lines));
    for (int r = 0; r <= n; ++r) grid->SetTextMatrix(1, r + 1, m >= 1 ? g_varPrintData.Text(r, 1) : QString());
    for (int r = 0; r < grid->Rows(); ++r) grid->SetRowData(r, QVariant());
    finishFill(grid);
    if (grid->Cols() > 12) {
        KeepUnbreakableWhole(grid, 1);
        grid->SetAutoSizeMode(1);
        grid->AutoSize(1, grid->Cols() - 1);
    } else {
        ProperSize();
    }
    fitRowNumbers(grid);
}

void frmFlexPrint::ProperSize() {
    PlatformGrid* g = grdOrder;
    g->SetRedraw(false);
    g->SetAutoSizeMode(0);
    g->AutoSize(0, g->Cols() - 1);
    double total = 0;
    for (int c = 0; c < g->Cols(); ++c) total += g->ColWidth(c) * kTwipsPerPixel;
    // The row numbers keep the width they need; the data columns share the
    // rest of the table's width by their fitted widths. Scaled with them, the
    // row numbers came out wider or narrower than the layout fits them, so a
    // refill showed other widths than the first fill.
    const double rowNumbers = g->ColWidth(0) * kTwipsPerPixel;
    total -= rowNumbers;
    const double table = Twips(g).width() - rowNumbers;
    if (total > 0 && table > 0) {
        for (int c = 1; c < g->Cols(); ++c) {
            // Halves go to the even twip, as the widths were always rounded.
            const double w = std::nearbyint(g->ColWidth(c) * kTwipsPerPixel * (table / total));
            g->SetColWidthTwips(c, static_cast<int>(w));
        }
    }
    g->SetAutoSizeMode(1);
    g->AutoSize(1, g->Cols() - 1);
    g->SetRedraw(true);
}

void frmFlexPrint::menuTransPos_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!m_blnTransposed) keepAlignment();
    initRawGridTransPos(grdOrder);
    m_blnTransposed = true;
    QApplication::restoreOverrideCursor();
}

void frmFlexPrint::menuExitTransPos_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!m_blnTransposed) keepAlignment();
    initRawGrid(grdOrder);
    m_blnTransposed = false;
    // The lines aligned as they were before the transposition (the log
    // windows centre every cell), not by the fill's rule.
    restoreAlignment();
    QApplication::restoreOverrideCursor();
}

void frmFlexPrint::keepAlignment() {
    m_keptAlignment.clear();
    PlatformGrid* g = grdOrder;
    // A list column is known by its print-table caption in the identity row;
    // two columns of one caption by their order.
    QHash<QString, int> seen;
    for (int c = 0; c < g->Cols(); ++c) {
        int key = c == 0 ? 0 : -1;
        if (c > 0) {
            const QString identity = g->TextMatrix(1, c);
            int nth = seen[identity]++;
            for (int k = 1; k <= g_lngPrintCols && key < 0; ++k)
                if (g_varPrintData.Text(0, k) == identity && nth-- == 0) key = k;
        }
        if (key < 0) continue;
        KeptAlignment kept;
        kept.caption = g->CellAlignment(0, c);
        kept.uniform = true;
        for (int r = g->FixedRows(); r < g->Rows() && kept.uniform; ++r) {
            const Qt::Alignment a = g->CellAlignment(r, c);
            if (r == g->FixedRows()) kept.cells = a;
            kept.uniform = a == kept.cells;
        }
        if (g->Rows() <= g->FixedRows()) kept.uniform = false;
        m_keptAlignment.insert(key, kept);
    }
}

void frmFlexPrint::restoreAlignment() {
    PlatformGrid* g = grdOrder;
    for (auto it = m_keptAlignment.cbegin(); it != m_keptAlignment.cend(); ++it) {
        const int c = it.key();
        if (c >= g->Cols()) continue;
        g->SetCellAlignment(0, c, it->caption);
        if (!it->uniform) continue;
        g->SetColAlignment(c, it->cells);
        for (int r = 1; r < g->Rows(); ++r)
            if (g->CellAlignment(r, c) != it->cells) g->SetCellAlignment(r, c, it->cells);
    }
}

// ----------------------------------------------------------------- close

void frmFlexPrint::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    m_strApp.clear();
    m_iAddOrder = 0;
    m_iSimplePrint = 0;
    if (vpOrder->PageCount() > 0) vpOrder->KillDoc();
    if (m_frmStyle) {
        m_frmStyle->hide();
        m_frmStyle->deleteLater();
        m_frmStyle = nullptr;
    }
    // Released, so the next hand-over creates and loads a fresh window (the
    // notice preview is registered under its own name).
    if (LoadedWindow(objectName()) == this) ReleaseRegisteredWindow(objectName());
    deleteLater();
}

// ---------------------------------------------------------------- layout

void frmFlexPrint::place(QWidget* w, int left, int top, int width, int height) {
    m_twips[w] = QRect(left, top, width, height);
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

void frmFlexPrint::placeLeft(QWidget* w, int left) {
    const QRect r = m_twips.value(w);
    place(w, left, r.y(), r.width(), r.height());
}

void frmFlexPrint::placeTop(QWidget* w, int top) {
    const QRect r = m_twips.value(w);
    place(w, r.x(), top, r.width(), r.height());
}

void frmFlexPrint::rehide() {
    grdOrder->SetRowHidden(1, true);
    for (int c = 1; c < grdOrder->Cols(); ++c)
        if (grdOrder->ColData(c).toString() == kHide) grdOrder->SetColHidden(c, true);
}

bool frmFlexPrint::subLayoutPage() {
    if (!m_loaded || isMinimized()) return false;
    const int W = PixelsToTwips(clientArea->width());
    const int H = PixelsToTwips(clientArea->height());
    const int pageWidth = vpOrder->PageWidth();
    QRect page = Twips(Frame1);
    if (W > 0) {
        page.setX((W - pageWidth) / 2);
        page.setWidth(pageWidth);
    }
    if (H > 0) page.setHeight(H);
    place(Frame1, page.x(), page.y(), page.width(), page.height());
    place(vpOrder, 0, 0, std::max(W, 0), std::max(H, 0));

    const int barW = PixelsToTwips(vsb->sizeHint().width());
    if (page.height() > H) {
        place(vsb, W - barW, 0, barW, H);
        vsb->setRange(0, page.height() - H + barW);
        vsb->setSingleStep(barW);
        if (H > 0) vsb->setPageStep(H - barW);
        placeTop(Frame1, 0);
        vsb->show();
    } else {
        vsb->hide();
    }
    const int barH = PixelsToTwips(hsb->sizeHint().height());
    if (page.width() > W) {
        place(hsb, 0, H - barH, W, barH);
        hsb->blockSignals(true);
        hsb->setRange(0, page.width() - W + barH);
        hsb->setSingleStep(barH);
        if (W > 0) hsb->setPageStep(W - barH);
        hsb->setValue(0);
        hsb->blockSignals(false);
        placeLeft(Frame1, 0);
        hsb->show();
        hsb->raise();
    } else {
        hsb->hide();
    }
    if (!m_blnPageView) hsb->hide();
    return true;
}

void frmFlexPrint::subLayout() {
    if (!subLayoutPage()) return;
    const int W = PixelsToTwips(clientArea->width());
    const int H = PixelsToTwips(clientArea->height());
    const int pageWidth = vpOrder->PageWidth();
    QRect page = Twips(Frame1);
    QRect table = Twips(grdOrder);
    if (W > 0) table.setWidth(std::max(0, pageWidth - vpOrder->MarginLeft() - vpOrder->MarginRight()));
    if (H > 0)
        table.setHeight(std::max(0, page.height() - Twips(lblInfo[0]).height() - Twips(lblInfo[1]).height() -
                                        Twips(lblInfo[5]).height() - Twips(lblInfo[6]).height() - 2000));
    // The table's top follows page text 1 as the last layout left it.
    const QRect info1 = Twips(lblInfo[1]);
    table.moveTo(vpOrder->MarginLeft(), info1.y() + info1.height() + 200);
    place(grdOrder, table.x(), table.y(), table.width(), table.height());

    rehide();
    grdOrder->SetAutoSizeMode(0);
    grdOrder->AutoSize(0);
    grdOrder->SetAutoSizeMode(1);
    subRedLine(lineScope);

    // The title, centred at the top of the page.
    QRect title = Twips(lblInfo[0]);
    title.moveTop(300);
    if (W > 0) title.moveLeft((pageWidth - title.width()) / 2);
    place(lblInfo[0], title.x(), title.y(), title.width(), title.height());

    const int tableRight = table.x() + table.width();
    // Two texts side by side; the second starts a line of its own under the
    // first when it would begin right of the table.
    auto pair = [&](int first, int top) {
        placeLeft(lblInfo[first], table.x());
        for (int i = first; i <= first + 1; ++i) {
            if (i == first + 1) {
                const QRect prev = Twips(lblInfo[first]);
                placeLeft(lblInfo[i], prev.x() + prev.width() + 225);
            }
            placeTop(lblInfo[i], top);
            if (tableRight < Twips(lblInfo[i]).x()) {
                const QRect prev = Twips(lblInfo[i - 1]);
                place(lblInfo[i], table.x(), prev.y() + prev.height() + 100, Twips(lblInfo[i]).width(),
                      Twips(lblInfo[i]).height());
            }
        }
    };
    pair(1, title.y() + title.height() + 225);
    pair(3, table.y() + table.height() + 200);
    const QRect info3 = Twips(lblInfo[3]);
    place(lblInfo[5], table.x(), info3.y() + info3.height() + 200, Twips(lblInfo[5]).width(),
          Twips(lblInfo[5]).height());
    const QRect info5 = Twips(lblInfo[5]);
    place(lblInfo[6], info5.x(), info5.y() + info5.height() + 200, Twips(lblInfo[6]).width(),
          Twips(lblInfo[6]).height());
}

void frmFlexPrint::subRedLine(QFrame* line) {
    const QRect page = Twips(Frame1);
    const int x = vpOrder->PageWidth() + Twips(grdOrder).x() - vpOrder->MarginLeft() - vpOrder->MarginRight();
    place(line, x, 0, kTwipsPerPixel, page.height());
    line->raise();
}

void frmFlexPrint::vsb_Change(int value) { placeTop(Frame1, -value); }
void frmFlexPrint::hsb_Change(int value) { placeLeft(Frame1, -value); }

bool frmFlexPrint::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtAdd && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter ends the entry and is itself dropped: never a line break.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            subAddText();
            return true;
        }
    }
    if (grdOrder && watched == grdOrder->horizontalHeader()->viewport() && !m_forwardingRelease) {
        const QEvent::Type t = e->type();
        if (t == QEvent::MouseButtonPress) {
            m_captionDblClicked = false;
        } else if (t == QEvent::MouseButtonDblClick) {
            m_captionClick->stop();
            m_captionDblClicked = true;
        } else if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            int section = -1;
            if (marcCaptionAt(static_cast<QMouseEvent*>(e)->position().toPoint(), section)) {
                // The release goes on as usual, but the header's click notice
                // (which sorts) waits until it is clear that no second click
                // follows.
                QHeaderView* header = grdOrder->horizontalHeader();
                m_forwardingRelease = true;
                const bool blocked = header->blockSignals(true);
                QCoreApplication::sendEvent(watched, e);
                header->blockSignals(blocked);
                m_forwardingRelease = false;
                if (!m_captionDblClicked) {
                    m_captionClickSection = section;
                    m_captionClick->start(QApplication::doubleClickInterval());
                }
                m_captionDblClicked = false;
                return true;
            }
        }
    }
    if (watched == clientArea && e->type() == QEvent::Resize) {
        subLayout();
    } else if (watched == Frame1) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPointF p = me->position();
            Frame1_MouseDown(me->button(), static_cast<int>(std::lround(p.x() * kTwipsPerPixel)),
                             static_cast<int>(std::lround(p.y() * kTwipsPerPixel)));
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            Frame1_DblClick();
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmFlexPrint::Frame1_MouseDown(Qt::MouseButton, int xTwips, int yTwips) {
    m_iClickX = xTwips;
    m_iClickY = yTwips;
}

void frmFlexPrint::Frame1_DblClick() {
    m_iCurText = -1;
    txtAdd->setPlainText(QStringLiteral("在这里插入文本"));
    txtAdd->setFont(m_fntText);
    QPalette p = txtAdd->palette();
    p.setColor(QPalette::Text, Qt::black);
    txtAdd->setPalette(p);
    place(txtAdd, m_iClickX, m_iClickY, 2000, 255);
    txtAdd->show();
    txtAdd->raise();
    txtAdd->setFocus();
}

// ---------------------------------------------------------- table mouse

void frmFlexPrint::grdOrder_MouseDown(Qt::MouseButton button, int row, int col) {
    m_vntMouseRow = row;
    m_iCurCol = col;
    if (button != Qt::RightButton) {
        // Row numbers pick whole lines; elsewhere the table is read, not picked.
        grdOrder->SetHighLight(col == 0 ? 1 : 0);
        return;
    }
    m_lastPopup = (row == 0 && col >= grdOrder->FixedCols()) ? menuGrid : menuDisplay;
    m_lastPopup->popup(QCursor::pos());
}

void frmFlexPrint::grdOrder_DblClick(int row, int col) {
    // Only the caption of a MARC subfield column opens anything: its pop-up
    // with the column's two designators.
    if (row != 0 || col < 0) return;
    const QString identity = grdOrder->TextMatrix(1, col).trimmed();
    if (!identity.startsWith(QLatin1Char('$'))) return;
    QString rest = identity;
    const QString cn = LIB_GetBetween(rest, QStringLiteral("$"), QStringLiteral(";"));
    rest = identity;
    const QString us = LIB_GetBetween(rest, QStringLiteral(";"), QStringLiteral("."));
    auto* node = new frmFlexPrtNode(this);
    node->txtCN->setText(cn);
    node->txtUS->setText(us);
    node->ShowNote(grdOrder, row, col);
}

bool frmFlexPrint::marcCaptionAt(const QPoint& headerPos, int& section) const {
    section = grdOrder->horizontalHeader()->logicalIndexAt(headerPos);
    if (section < 0) return false;
    return grdOrder->TextMatrix(1, section + grdOrder->FixedCols()).trimmed().startsWith(QLatin1Char('$'));
}

void frmFlexPrint::grdOrder_AfterSort(int col, int order) {
    grdOrder->SetColSort(col, order == 2 ? 2 : 1);
    if (m_iAddOrder != 1) return;
    for (int r = grdOrder->FixedRows(); r < grdOrder->Rows(); ++r)
        grdOrder->SetTextMatrix(r, 0, QString::number(r - grdOrder->FixedRows() + 1));
}

void frmFlexPrint::grdOrder_AfterUserResize(int) {
    grdOrder->SetAutoSizeMode(1);
    grdOrder->AutoSize(1, grdOrder->Cols() - 1);
    rehide();
}

void frmFlexPrint::grdOrder_BeforeSelChange() { grdOrder->SetHighLight(1); }

// -------------------------------------------------------------- printing

void frmFlexPrint::subPrintText(QTextEdit* box) {
    if (!box->property("Tag").toString().isEmpty()) return;  // "Hide": left out of print
    vpOrder->Font = box->font();
    vpOrder->TextColor = textColor(box);
    vpOrder->Paragraph(box->toPlainText() + QStringLiteral("     "));
}

void frmFlexPrint::subPrintDoc() {
    QTextEdit* title = lblInfo[0];
    vpOrder->Header = QStringLiteral("|") + title->toPlainText();
    vpOrder->HeaderFont = title->font();
    vpOrder->HeaderColor = textColor(title);
    vpOrder->Footer = QStringLiteral(" ");
    vpOrder->FooterFont = font();
    vpOrder->FooterColor = palette().color(QPalette::WindowText);
    vpOrder->SpaceBefore = 0;
    vpOrder->SpaceAfter = 0;
    vpOrder->StartDoc();
    for (int i = 1; i <= 4; ++i) subPrintText(lblInfo[i]);
    const QRect info1 = Twips(lblInfo[1]);
    for (int i = m_iFirstText; i <= m_iLastText && i < lblInfo.size(); ++i)
        if (info1.y() + info1.height() >= Twips(lblInfo[i]).y()) subPrintText(lblInfo[i]);
    vpOrder->SpaceBefore = 200;
    vpOrder->SpaceAfter = 200;
    vpOrder->RenderGrid(grdOrder);
    for (int i = 5; i <= 6; ++i) subPrintText(lblInfo[i]);
    const QRect table = Twips(grdOrder);
    for (int i = m_iFirstText; i <= m_iLastText && i < lblInfo.size(); ++i)
        if (table.y() + table.height() <= Twips(lblInfo[i]).y()) subPrintText(lblInfo[i]);
    vpOrder->EndDoc();
}

// 300 twips into the bottom margin.
int frmFlexPrint::PageNumberTop() const { return vpOrder->PageHeight() - vpOrder->MarginBottom() + 300; }

void frmFlexPrint::vpOrder_EndDoc() {
    const int x = vpOrder->MarginLeft();
    const int y = PageNumberTop();
    const QFont bodyFont = vpOrder->Font;
    const QColor bodyColor = vpOrder->TextColor;
    vpOrder->Font = font();
    vpOrder->TextColor = palette().color(QPalette::WindowText);
    vpOrder->TextAlign = 2;
    // Every page of a document kept whole; of one printed as it is laid out,
    // the page just laid out.
    const int pages = vpOrder->PageCount();
    for (int n = vpOrder->FirstOverlayPage(); n <= vpOrder->LastOverlayPage(); ++n) {
        vpOrder->StartOverlay(n);
        vpOrder->CurrentX = x;
        vpOrder->CurrentY = y;
        vpOrder->Paragraph(QStringLiteral("第 %1 页，共 %2 页").arg(n).arg(pages));
        vpOrder->EndOverlay();
    }
    vpOrder->TextAlign = 0;
    vpOrder->Font = bodyFont;
    vpOrder->TextColor = bodyColor;
}

int frmFlexPrint::PrintToPdf(const QString& fileName) {
    const int pages = vpOrder->PrintToPdf(fileName, [this] { subPrintDoc(); });
    vpOrder->KillDoc();
    return pages;
}

void frmFlexPrint::menuPrint_Click() {
    // The print dialog at once, whatever the list's length; then the pages
    // it asks for are built and printed one at a time, so a long list is
    // neither laid out whole first nor held in memory. The page shown in the
    // printed document's preview is offered as the current page.
    vpOrder->PrintDoc(this, [this] { subPrintDoc(); }, m_blnPageView ? 0 : vpOrder->PreviewPage());
    // Printed or not, the document goes: the preview shows nothing after.
    vpOrder->KillDoc();
}

void frmFlexPrint::menuPreview_Click() {
    if (m_blnPageView) {
        m_blnPageView = false;
        subPrintDoc();
        Frame1->hide();
        vpOrder->show();
        vpOrder->raise();
        vpOrder->RefreshPreview();
        hsb->hide();
    } else {
        m_blnPageView = true;
        Frame1->show();
        vpOrder->hide();
        if (Twips(Frame1).width() > PixelsToTwips(clientArea->width())) hsb->show();
    }
}

void frmFlexPrint::subAfterPageSetup() {
    subPrintDoc();
    subLayout();
    subRedLine(lineScope);
}

void frmFlexPrint::menuSetup_Click() {
    if (vpOrder->PrintDialog(0, this)) subAfterPageSetup();
}

void frmFlexPrint::menuPage_Click() {
    if (vpOrder->PrintDialog(1, this)) subAfterPageSetup();
}
