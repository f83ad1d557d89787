/*
 * Builds and runs the payment-kind chooser, which offers three choices: 现金, 刷卡 and 预付款扣除. The
 * three radio buttons are not auto-exclusive, and their button group is not exclusive either.
 * `optPay_Click` keeps them exclusive by hand, and it is the only thing that enables 确定.
 * `Form_Load` runs from the constructor, so the dialog opens with `m_sel` at -1 and nothing
 * checked. `cmdOK_Click` turns the checked option into `m_sel`, 0 to 2, for the caller to read
 * after the dialog closes.
 */
#include "frmSelPay.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "units.h"

frmSelPay::frmSelPay(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelPay"));
    setWindowTitle(QStringLiteral("请选择罚款方式"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The size is given in twips and converted to pixels, matching the layout units used elsewhere
    // in the client.
    setFixedSize(TwipsToPixels(3345), TwipsToPixels(1515));
    auto* options = new QHBoxLayout;
    // Exclusive only among themselves; the load clears all three, which a
    // group that insists on one checked button would not allow.
    auto* group = new QButtonGroup(this);
    group->setExclusive(false);
    const char* const captions[3] = {"现金", "刷卡", "预付款扣除"};
    for (int i = 0; i < 3; ++i) {
        optPay[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        optPay[i]->setObjectName(QStringLiteral("optPay_%1").arg(i));
        optPay[i]->setAutoExclusive(false);
        options->addWidget(optPay[i]);
        connect(optPay[i], &QRadioButton::clicked, this, [this, i] { optPay_Click(i); });
    }
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit = new QPushButton(QStringLiteral("取消"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdOK, &QPushButton::clicked, this, &frmSelPay::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmSelPay::cmdExit_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto* all = new QVBoxLayout(this);
    all->addLayout(options);
    all->addLayout(buttons);
    Form_Load();
}

void frmSelPay::Form_Load() {
    m_sel = -1;
    for (QRadioButton* o : optPay) o->setChecked(false);
    cmdOK->setEnabled(false);
}

void frmSelPay::optPay_Click(int index) {
    // Checks only the clicked option and unchecks the other two, which is the job the
    // non-exclusive group leaves undone.
    for (int i = 0; i < 3; ++i) optPay[i]->setChecked(i == index);
    cmdOK->setEnabled(true);
}

void frmSelPay::cmdOK_Click() {
    // Falls back to 2 when neither of the first two options is checked. This is only reachable
    // after a click, because 确定 stays disabled until one.
    m_sel = optPay[0]->isChecked() ? 0 : optPay[1]->isChecked() ? 1 : 2;
    hide();
    setResult(Accepted);
}

void frmSelPay::cmdExit_Click() {
    hide();
    setResult(Rejected);
}
