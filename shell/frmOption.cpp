/*
 * Keeps a single options dialog per run. ShowOption builds it and fills its controls from the
 * global settings only on the first call; later calls just bring the same window forward. OK
 * copies the controls back into the globals and the saved settings and closes; Cancel only closes.
 * Since the dialog deletes itself on close, the next ShowOption builds and loads a fresh one.
 */
#include "frmOption.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "MainSettings.h"
#include "settings.h"

// QPointer empties itself when the dialog is deleted, so Current returns nullptr once the dialog
// has closed.
QPointer<frmOption> frmOption::s_instance;

frmOption* frmOption::ShowOption(QWidget* owner) {
    if (!s_instance) {
        s_instance = new frmOption(owner);
        // Form_Load runs only for a newly built dialog, so reopening a dialog that is still open
        // keeps the worker's unsaved edits.
        s_instance->Form_Load();
    }
    s_instance->show();
    s_instance->raise();
    s_instance->activateWindow();
    return s_instance;
}

frmOption* frmOption::Current() { return s_instance; }

frmOption::frmOption(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmOption"));
    // Both buttons end in close(), so every close destroys the dialog and clears s_instance.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("系统选项"));

    tabOption = new QTabWidget(this);
    tabOption->setObjectName(QStringLiteral("tabOption"));
    auto* page = new QWidget(tabOption);
    tabOption->addTab(page, QStringLiteral("通用设置"));

    chkSdsd = new QCheckBox(QStringLiteral("图书条码忽略校验位"), page);
    chkSdsd->setObjectName(QStringLiteral("chkSdsd"));

    fraBase = new QGroupBox(QStringLiteral("基本设置"), page);
    fraBase->setObjectName(QStringLiteral("fraBase"));
    chkFineLend = new QCheckBox(QStringLiteral("借书时可以处理超期罚款"), fraBase);
    chkFineLend->setObjectName(QStringLiteral("chkFineLend"));
    chkFineReturn = new QCheckBox(QStringLiteral("还书时可以处理超期罚款"), fraBase);
    chkFineReturn->setObjectName(QStringLiteral("chkFineReturn"));
    auto* baseRow = new QHBoxLayout(fraBase);
    baseRow->addWidget(chkFineLend);
    baseRow->addWidget(chkFineReturn);
    // Though hidden, these boxes are still loaded and saved, so their stored values are written
    // back unchanged unless set elsewhere.
    fraBase->setVisible(false);

    fraReturnClear = new QGroupBox(QStringLiteral("还书清屏"), page);
    fraReturnClear->setObjectName(QStringLiteral("fraReturnClear"));
    optReturnClear[0] = new QRadioButton(QStringLiteral("切换不同读者时清屏"), fraReturnClear);
    optReturnClear[0]->setObjectName(QStringLiteral("optReturnClear0"));
    optReturnClear[1] = new QRadioButton(QStringLiteral("不清屏"), fraReturnClear);
    optReturnClear[1]->setObjectName(QStringLiteral("optReturnClear1"));
    auto* clearRow = new QHBoxLayout(fraReturnClear);
    clearRow->addWidget(optReturnClear[0]);
    clearRow->addWidget(optReturnClear[1]);
    fraReturnClear->setVisible(false);

    auto* pageCol = new QVBoxLayout(page);
    pageCol->addWidget(chkSdsd);
    pageCol->addWidget(fraBase);
    pageCol->addWidget(fraReturnClear);
    pageCol->addStretch(1);

    cmdOK = new QPushButton(QStringLiteral("确认(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* col = new QVBoxLayout(this);
    col->addWidget(tabOption);
    col->addLayout(buttons);
    setFixedSize(360, 200);
    // The dialog is centred on the primary screen's free area; with no screen it keeps its default
    // position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(cmdOK, &QPushButton::clicked, this, &frmOption::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOption::cmdCancel_Click);
}

void frmOption::Form_Load() {
    chkFineLend->setChecked(g_intFineLend == 1);
    chkFineReturn->setChecked(g_intFineReturn == 1);
    // Any value but 1 selects "no clear"; for example, 2 checks optReturnClear[1], and OK then
    // saves 0.
    if (g_intReturnClear == 1) optReturnClear[0]->setChecked(true);
    else optReturnClear[1]->setChecked(true);
    // " 1 " counts as checked, while text that is not a number gives 0 and leaves the box
    // unchecked.
    chkSdsd->setChecked(g_strSdsd.trimmed().toInt() == 1);
}

void frmOption::cmdOK_Click() {
    g_intFineLend = chkFineLend->isChecked() ? 1 : 0;
    g_intFineReturn = chkFineReturn->isChecked() ? 1 : 0;
    // One radio is always checked after Form_Load, so this yields exactly 1 or 0.
    g_intReturnClear = optReturnClear[0]->isChecked() ? 1 : 0;
    SaveSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("FineLend"), g_intFineLend);
    SaveSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("FineReturn"), g_intFineReturn);
    SaveSetting(kProgramTitle, QStringLiteral("Settings"), QStringLiteral("ReturnClear"), g_intReturnClear);
    // Unlike the three integers under "Settings", this flag is kept as the text "1" or "0" under
    // "Option".
    g_strSdsd = chkSdsd->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    SaveSetting(kProgramTitle, QStringLiteral("Option"), QStringLiteral("Sdsd"), g_strSdsd);
    close();
}

void frmOption::cmdCancel_Click() { close(); }
