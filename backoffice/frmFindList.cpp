/*
 * Builds a fixed-size list of arrival records, placed in twips converted to pixels. The caller
 * fills spdFindList and then shows the dialog. On showing, the columns are widened to the filled
 * cells. OK and the close box both end in unloading.
 */
#include "frmFindList.h"

#include <QCloseEvent>
#include <QPushButton>

#include "GridCaptions.h"
#include "LibEnv.h"
#include "PlatformGrid.h"
#include "units.h"

frmFindList::frmFindList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFindList"));
    setWindowTitle(QStringLiteral("委托到书列表"));
    // A fixed dialog: no minimise or maximise, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(12600), TwipsToPixels(4200));

    spdFindList = new PlatformGrid(this);
    spdFindList->setObjectName(QStringLiteral("spdFindList"));
    spdFindList->setGeometry(TwipsToPixels(60), TwipsToPixels(60), TwipsToPixels(12480), TwipsToPixels(3480));
    spdFindList->SetColumnHeads({{"索书号", 10},
                                 {"财产号", 10},
                                 {"馆藏地", 16.75},
                                 {"到书日期", 10},
                                 {"到书保留截止日期", 12.75},
                                 {"题名", 17.37},
                                 {"责任者", 17},
                                 {"出版社", 16.62}});
    // Starts empty; the caller sets the row count before it fills cells.
    spdFindList->SetMaxRows(0);
    spdFindList->SetEditable(PlatformGrid::Editable::None);
    spdFindList->SetSelectionByRow(true);

    cmdOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsToPixels(11160), TwipsToPixels(3660), TwipsToPixels(1215), TwipsToPixels(360));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmFindList::cmdOK_Click);

    LIB_CenterForm(this, 0);
}

void frmFindList::cmdOK_Click() { LIB_UnloadWidget(this); }

void frmFindList::showEvent(QShowEvent* e) {
    // Runs before the base handling, so the widths come from cells the caller has already filled.
    KeepCellsWhole(spdFindList);
    QDialog::showEvent(e);
}

void frmFindList::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    // Closed by its title bar or by OK: unloaded either way.
    if (e->isAccepted()) deleteLater();
}
