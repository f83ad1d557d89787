/*
 * Builds the reader-choice dialog: a read-only grid of seven columns that the caller fills, plus
 * OK and Cancel buttons that only record the answer and hide. blnSelRedr and strSelRedrBar start
 * empty at construction. They are set by the buttons, or by Escape through reject, for the caller
 * to read after the dialog closes.
 */
#include "frmSelRedr.h"

#include <QLabel>
#include <QPushButton>

#include "LibEnv.h"
#include "PlatformGrid.h"
#include "units.h"

frmSelRedr::frmSelRedr(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelRedr"));
    setWindowTitle(QStringLiteral("读者选择"));
    // No control box: the worker answers with OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsToPixels(8880), TwipsToPixels(3270));

    Label1 = new QLabel(QStringLiteral("请选择正确的读者："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(TwipsToPixels(60), TwipsToPixels(120), TwipsToPixels(4000), TwipsToPixels(240));

    spdRedr = new PlatformGrid(this);
    spdRedr->setObjectName(QStringLiteral("spdRedr"));
    spdRedr->setGeometry(TwipsToPixels(60), TwipsToPixels(420), TwipsToPixels(8760), TwipsToPixels(2325));
    spdRedr->SetColumnHeads({{"证件状态", 8.00},
                             {"证件号", 10.00},
                             {"条码号", 10.00},
                             {"姓名", 10.00},
                             {"单位", 15.50},
                             {"年级组", 13.33},
                             {"读者类型", 11.00}});
    // Column 1 holds the card state text and stays hidden; OK reads the barcode from column 3.
    spdRedr->SetColHidden(1, true);
    // Starts with no rows; the caller adds them.
    spdRedr->SetMaxRows(0);
    spdRedr->SetEditable(PlatformGrid::Editable::None);
    // Rows are picked whole, one or several; OK takes the last one picked.
    spdRedr->SetSelectionByRow(true);
    spdRedr->setSelectionMode(QAbstractItemView::ExtendedSelection);

    cmdOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsToPixels(6120), TwipsToPixels(2820), TwipsToPixels(1215), TwipsToPixels(360));
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(TwipsToPixels(7560), TwipsToPixels(2820), TwipsToPixels(1215), TwipsToPixels(360));
    connect(cmdOK, &QPushButton::clicked, this, &frmSelRedr::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelRedr::cmdCancel_Click);

    // Load.
    blnSelRedr = false;
    strSelRedrBar = QString();
    LIB_CenterForm(this, 0);
}

// Maps cert_flag 0 to 3 to cancelled, valid, reported lost and lending stopped. Any other value,
// blank included, leaves the cell empty.
QString frmSelRedr::CardStateText(const QString& certFlag) {
    if (certFlag == QLatin1String("0")) return QStringLiteral("已注销");
    if (certFlag == QLatin1String("1")) return QStringLiteral("有效");
    if (certFlag == QLatin1String("2")) return QStringLiteral("挂失");
    if (certFlag == QLatin1String("3")) return QStringLiteral("停借");
    return QString();
}

// With no row selected, blnSelRedr is still true and strSelRedrBar keeps its earlier value, which
// is empty from construction.
void frmSelRedr::cmdOK_Click() {
    blnSelRedr = true;
    // Walked from the first row to the last: the last selected row wins.
    for (int row : spdRedr->SelectedRows()) strSelRedrBar = spdRedr->GetText(3, row);
    hide();
}

void frmSelRedr::cmdCancel_Click() {
    blnSelRedr = false;
    hide();
}

// Escape goes through Cancel first, so blnSelRedr is false before QDialog::reject sets the
// Rejected result.
void frmSelRedr::reject() {
    cmdCancel_Click();
    QDialog::reject();
}
