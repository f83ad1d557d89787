#include "frmExp2Table.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "LibMsg.h"
#include "PlatformGrid.h"
#include "basExport.h"
#include "units.h"

frmExp2Table::frmExp2Table(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExp2Table"));
    setWindowTitle(QStringLiteral("导出到"));
    auto* box = new QVBoxLayout(this);
    fraTable = new QGroupBox(this);
    fraTable->setObjectName(QStringLiteral("fraTable"));
    auto* frame = new QHBoxLayout(fraTable);
    optTable[0] = new QRadioButton(QStringLiteral("新建表"), fraTable);
    optTable[1] = new QRadioButton(QStringLiteral("现有表"), fraTable);
    lblTable = new QLabel(QStringLiteral("表名"), fraTable);
    txtTable = new QLineEdit(fraTable);
    for (int i = 0; i < 2; ++i) {
        optTable[i]->setObjectName(QStringLiteral("optTable_%1").arg(i));
        frame->addWidget(optTable[i]);
        connect(optTable[i], &QRadioButton::clicked, this, [this, i] { optTable_Click(i); });
    }
    lblTable->setObjectName(QStringLiteral("lblTable"));
    txtTable->setObjectName(QStringLiteral("txtTable"));
    frame->addWidget(lblTable);
    frame->addWidget(txtTable, 1);
    box->addWidget(fraTable);
    lstTable = new QListWidget(this);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    box->addWidget(lstTable, 1);
    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    box->addLayout(buttons);
    prgExp = new QProgressBar(this);
    prgExp->setObjectName(QStringLiteral("prgExp"));
    box->addWidget(prgExp);
    prgExp->hide();
    connect(lstTable, &QListWidget::itemClicked, this, [this] { lstTable_Click(); });
    connect(txtTable, &QLineEdit::textChanged, this, [this] { txtTable_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(TwipsToPixels(4600), TwipsToPixels(1500));
}

bool frmExp2Table::IsNumberText(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar ch : text)
        if (!QStringLiteral("./0123456789").contains(ch)) return false;
    return true;
}

bool frmExp2Table::Form_Load() {
    if (mode == 1) {
        QStringList tables;
        QString why;
        if (!ExportDatabaseTables(g_strExpFile, &tables, &why)) {
            LIB_WriteLogFile(QStringLiteral("frmExp2Table"), why, 0);
            return false;
        }
        lstTable->clear();
        lstTable->addItems(tables);
        optTable[1]->setEnabled(true);
        optTable[1]->setChecked(true);
        optTable_Click(1);
    } else {
        optTable[0]->setChecked(true);
        optTable[1]->setEnabled(false);
        optTable_Click(0);
    }
    cmdOK->setEnabled(false);
    prgExp->hide();
    return true;
}

void frmExp2Table::optTable_Click(int index) {
    if (index == 1) {
        if (lstTable->count() == 0) {
            optTable[1]->setEnabled(false);
            optTable[0]->setChecked(true);
            optTable_Click(0);
            return;
        }
        txtTable->setReadOnly(true);
        txtTable->clear();
        lstTable->show();
        resize(width(), TwipsToPixels(3015));
    } else {
        txtTable->setReadOnly(false);
        txtTable->clear();
        lstTable->hide();
        resize(width(), TwipsToPixels(1500));
    }
}

void frmExp2Table::lstTable_Click() {
    if (QListWidgetItem* item = lstTable->currentItem()) {
        txtTable->setText(item->text());
        cmdOK->setEnabled(true);
    }
}

void frmExp2Table::txtTable_Change() { cmdOK->setEnabled(!txtTable->text().trimmed().isEmpty()); }

bool frmExp2Table::cmdOK_Click() {
    const QString table = txtTable->text().trimmed().toUpper();
    if (table.isEmpty() || !vsfExp) return false;
    const bool create = optTable[0]->isChecked();
    fraTable->setEnabled(false);
    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
    lstTable->setEnabled(false);
    prgExp->setRange(0, std::max(0, vsfExp->Rows() - iRowStart));
    prgExp->setValue(0);
    prgExp->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    const bool ok = WriteExportTable(g_strExpFile, table, create, vsfExp, iRowStart, &why, [this](int done) {
        prgExp->setValue(done);
        if (done % 256 == 0) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QApplication::restoreOverrideCursor();
    g_strExpTable = table;
    if (ok) {
        LIB_ShowMsg(QStringLiteral("I数据导出完毕!"));
    } else {
        // The database's own words; nothing of this export stays in the file.
        LIB_WriteLogFile(QStringLiteral("frmExp2Table"), why, 0);
        LIB_ShowMsg(QStringLiteral("E数据导出失败：") + why);
    }
    accept();
    return ok;
}
