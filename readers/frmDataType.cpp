/*
 * Asks how the ids in a reader-list import are separated, either one per line or by a separator
 * the worker types, and hands the answer to the frmRedrSearch held in g_objImportCaller. The first
 * option is the default and leaves the separator box disabled; choosing the second enables the box
 * and moves the focus into it. OK, Cancel and Esc each write both r_blnOpen and r_strInput on the
 * caller when one is set, so the caller reads them after the dialog returns. With no caller, the
 * buttons only close the dialog.
 */
#include "frmDataType.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "LibEnv.h"
#include "LibText.h"
#include "basLTMore.h"
#include "frmRedrSearch.h"
#include "units.h"

namespace {
int Px(double twips) { return TwipsToPixels(twips); }

// The separator box looks disabled (button face) while one id per line is
// chosen, and like an ordinary box (window colour) otherwise.
void ShowInputState(QLineEdit* box, bool enabled) {
    box->setEnabled(enabled);
    QPalette pal = box->palette();
    // The base colour is taken from the application palette rather than the box's own palette, so
    // switching back always restores the ordinary window colour.
    pal.setColor(QPalette::Base, QApplication::palette().color(enabled ? QPalette::Base : QPalette::Button));
    box->setPalette(pal);
}
}  // namespace

frmDataType::frmDataType(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDataType"));
    setWindowTitle(QStringLiteral("数据导入格式选择"));
    // A fixed dialog without a close box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(Px(4200), Px(2300));
    fraBack = new QGroupBox(QStringLiteral("数据格式"), this);
    fraBack->setObjectName(QStringLiteral("fraBack"));
    fraBack->setGeometry(Px(120), Px(60), Px(3960), Px(1400));
    optSelect[0] = new QRadioButton(QStringLiteral("回车换行"), fraBack);
    optSelect[0]->setObjectName(QStringLiteral("optSelect_0"));
    optSelect[0]->setGeometry(Px(240), Px(320), Px(1800), Px(300));
    optSelect[1] = new QRadioButton(QStringLiteral("分隔符"), fraBack);
    optSelect[1]->setObjectName(QStringLiteral("optSelect_1"));
    optSelect[1]->setGeometry(Px(240), Px(820), Px(1300), Px(300));
    txtInput = new QLineEdit(fraBack);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    txtInput->setGeometry(Px(1600), Px(780), Px(1500), Px(360));
    cmdOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(Px(720), Px(1620), Px(1200), Px(420));
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(Px(2280), Px(1620), Px(1200), Px(420));
    for (int i = 0; i < 2; ++i)
        connect(optSelect[i], &QRadioButton::clicked, this, [this, i] { optSelect_Click(i); });
    connect(cmdOk, &QPushButton::clicked, this, &frmDataType::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDataType::cmdCancel_Click);

    LIB_CenterForm(this, 0);
    // The starting state matches the first option: one id per line is checked and the separator
    // box is disabled.
    optSelect[0]->setChecked(true);
    ShowInputState(txtInput, false);
}

void frmDataType::optSelect_Click(int index) {
    optSelect[index]->setChecked(true);
    ShowInputState(txtInput, index == 1);
    if (index == 1) txtInput->setFocus();
}

void frmDataType::cmdOk_Click() {
    if (frmRedrSearch* caller = g_objImportCaller) {
        caller->r_blnOpen = true;
        if (optSelect[0]->isChecked()) {
            caller->r_strInput.clear();
        } else {
            // For example, a separator typed as "  ;  " is passed on as ";". A blank box leaves
            // r_blnOpen false even though the dialog still returns Accepted, so the result code
            // alone does not tell the caller whether to open the file.
            caller->r_strInput = LIB_Trim(txtInput->text());
            if (caller->r_strInput.isEmpty()) caller->r_blnOpen = false;
        }
    }
    done(QDialog::Accepted);
}

void frmDataType::cmdCancel_Click() {
    if (frmRedrSearch* caller = g_objImportCaller) {
        // Both fields are reset, so a cancelled choice never leaves a separator from an earlier
        // run.
        caller->r_strInput.clear();
        caller->r_blnOpen = false;
    }
    done(QDialog::Rejected);
}

void frmDataType::reject() { cmdCancel_Click(); }
