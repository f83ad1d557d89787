#include "frmFlexPrtStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "PlatformGrid.h"
#include "frmFlexPrint.h"
#include "units.h"

namespace {

const char* const kRowNames[6] = {"背景颜色", "前景颜色", "网格线颜色", "外边框颜色", "网格线样式", "网格线宽度"};
const int kModes[4] = {1, 0, 4, 8};
const char* const kModeTexts[4] = {"正常显示", "不显示", "只显示水平线", "只显示垂直线"};

}  // namespace

QString frmFlexPrtStyle::LineModeText(int mode) {
    for (int i = 0; i < 4; ++i)
        if (kModes[i] == mode) return QString::fromUtf8(kModeTexts[i]);
    return QString();
}

int frmFlexPrtStyle::LineModeFromText(const QString& text) {
    for (int i = 0; i < 4; ++i)
        if (text == QString::fromUtf8(kModeTexts[i])) return kModes[i];
    return -1;
}

frmFlexPrtStyle::frmFlexPrtStyle(PlatformGrid* target, QWidget* parent) : QDialog(parent), m_target(target) {
    setObjectName(QStringLiteral("frmFlexPrtStyle"));
    // No control box: the two buttons close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("表格样式"));
    auto* box = new QVBoxLayout(this);
    lblHelp = new QLabel(this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    box->addWidget(lblHelp);

    grdColor = new PlatformGrid(this);
    grdColor->setObjectName(QStringLiteral("grdColor"));
    grdColor->SetCols(2);
    grdColor->SetFixedRows(0);
    grdColor->SetFixedCols(0);
    grdColor->SetRows(6);
    grdColor->SetColWidthTwips(0, 1200);
    grdColor->SetColWidthTwips(1, 1500);
    grdColor->SetExtendLastCol(true);
    grdColor->SetScrollBars(0);
    for (int r = 0; r < 6; ++r) grdColor->SetTextMatrix(r, 0, QString::fromUtf8(kRowNames[r]));
    grdColor->SetColLocked(0, true);
    QStringList modes;
    for (const char* t : kModeTexts) modes << QString::fromUtf8(t);
    grdColor->SetCellType(4, 1, PlatformGrid::CellType::List);
    grdColor->SetCellList(4, 1, modes);
    grdColor->SetEditable(PlatformGrid::Editable::KeyboardMouse);
    grdColor->SetHighLight(0);
    // Column 0 holds the names; the colour squares are chosen through the
    // colour dialog, not typed.
    grdColor->SetBeforeEdit([](int row, int col) { return col == 1 && row >= 4; });
    connect(grdColor, &PlatformGrid::CellClicked, this, &frmFlexPrtStyle::grdColor_CellButtonClick);
    // The width row admits one digit.
    connect(grdColor, &PlatformGrid::CellChanged, this, [this](int row, int col) {
        if (row != 5 || col != 1) return;
        const QString t = grdColor->TextMatrix(5, 1);
        QString digit;
        for (QChar ch : t)
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
                digit = ch;
                break;
            }
        if (digit != t) grdColor->SetTextMatrix(5, 1, digit);
    });
    box->addWidget(grdColor);

    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    box->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmFlexPrtStyle::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFlexPrtStyle::cmdCancel_Click);
}

QColor frmFlexPrtStyle::SquareColor(int row) const { return grdColor->CellBackColor(row, 1); }

void frmFlexPrtStyle::SetSquareColor(int row, const QColor& c) { grdColor->SetCellBackColor(row, 1, c); }

void frmFlexPrtStyle::showEvent(QShowEvent* e) {
    Form_Activate();
    QDialog::showEvent(e);
}

void frmFlexPrtStyle::Form_Activate() {
    if (iMode != 0) {
        lblHelp->setText(QStringLiteral("设定网格线风格："));
        for (int r = 0; r < 6; ++r) grdColor->SetRowHidden(r, r < 4);
    } else {
        lblHelp->setText(QStringLiteral("点击颜色方块重新设定："));
        for (int r = 0; r < 6; ++r) grdColor->SetRowHidden(r, false);
    }
    // The height of a row that shows: a hidden one measures nothing, and the
    // colour rows are hidden after the grid-line page was shown. The colours
    // page is exactly four rows high (and its frame), so the line rows stay
    // below its visible part.
    const int rowHeight = grdColor->RowHeight(4);
    if (iMode != 0)
        grdColor->setFixedHeight(2 * rowHeight + TwipsToPixels(160));
    else
        grdColor->setFixedHeight(4 * rowHeight + 2 * grdColor->frameWidth());
    // The page starts at its first row, wherever the last showing left the
    // view (editing the line rows scrolls them into view).
    grdColor->scrollToTop();
    const PlatformGrid* g = m_target;
    SetSquareColor(0, g->BackColor().isValid() ? g->BackColor() : QColor(Qt::white));
    SetSquareColor(1, g->ForeColor().isValid() ? g->ForeColor() : QColor(Qt::black));
    SetSquareColor(2, g->GridColor().isValid() ? g->GridColor() : QColor(0xC0, 0xC0, 0xC0));
    SetSquareColor(3, g->SheetBorder().isValid() ? g->SheetBorder() : QColor(Qt::white));
    const QString mode = LineModeText(g->GridLines());
    if (!mode.isEmpty()) grdColor->SetTextMatrix(4, 1, mode);
    grdColor->SetTextMatrix(5, 1, QString::number(g->GridLineWidth()));
    adjustSize();
}

void frmFlexPrtStyle::grdColor_CellButtonClick(int row, int col) {
    if (col != 1 || row < 0 || row > 3) return;
    QColor chosen;
    if (frmFlexPrint::PickColor(this, SquareColor(row), chosen)) SetSquareColor(row, chosen);
}

void frmFlexPrtStyle::cmdOK_Click() {
    PlatformGrid* g = m_target;
    const QColor back = SquareColor(0);
    const QColor fore = SquareColor(1);
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    g->SelectionRange(r1, c1, r2, c2);
    if (g->HighLight() != 1) {
        g->SetBackColor(back);
        g->SetBackColorFixed(back);
        g->SetForeColor(fore);
        g->SetForeColorFixed(fore);
    }
    // The selection (highlighted or not: at least the current cell) takes the
    // colours as its own.
    if (r1 >= 0) {
        g->SetRangeBackColor(r1, c1, r2, c2, back);
        g->SetRangeForeColor(r1, c1, r2, c2, fore);
    }
    g->SetGridColor(SquareColor(2));
    g->SetGridColorFixed(SquareColor(2));
    g->SetSheetBorder(SquareColor(3));
    const int mode = LineModeFromText(grdColor->TextMatrix(4, 1));
    if (mode >= 0) {
        g->SetGridLines(mode);
        g->SetGridLinesFixed(mode);
    }
    // An empty width cell (the mask admits one digit, nothing forces one)
    // keeps the width the table has.
    bool isNumber = false;
    const int width = grdColor->TextMatrix(5, 1).trimmed().toInt(&isNumber);
    if (isNumber) g->SetGridLineWidth(width);
    hide();
    setResult(QDialog::Accepted);
    if (isModal()) done(QDialog::Accepted);
}

void frmFlexPrtStyle::cmdCancel_Click() {
    hide();
    if (isModal()) done(QDialog::Rejected);
}
