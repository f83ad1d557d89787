/*
 * Builds the "导出到" table dialog in two styles that share one class. The drop-down style picks an
 * existing table from a combo box; the list style (frmExpTable) picks it from a list, and a click
 * copies the name into the text box. Both read the file's table names through ExportDatabaseTables
 * on g_strExpFile, and OK leaves the chosen or new name in g_strExpTable. In list style, mode must
 * be set before Form_Load, which reads it to fill the list and pick the option. The drop-down
 * style reads the tables only when its existing-table option is clicked.
 */
#include "frmExpAccessTable.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "LibMsg.h"
#include "basExport.h"
#include "units.h"

frmExpAccessTable::frmExpAccessTable(bool listStyle, QWidget* parent) : QDialog(parent), m_listStyle(listStyle) {
    setObjectName(listStyle ? QStringLiteral("frmExpTable") : QStringLiteral("frmExpAccessTable"));
    setWindowTitle(QStringLiteral("导出到"));
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    optTable[0] = new QRadioButton(QStringLiteral("新建表"), this);
    optTable[1] = new QRadioButton(listStyle ? QStringLiteral("现有表") : QStringLiteral("现存表"), this);
    for (int i = 0; i < 2; ++i) {
        optTable[i]->setObjectName(QStringLiteral("optTable_%1").arg(i));
        row->addWidget(optTable[i]);
        // Each button passes its own index, so one handler switches between the new-name box and
        // the table chooser.
        connect(optTable[i], &QRadioButton::clicked, this, [this, i] { optTable_Click(i); });
    }
    box->addLayout(row);
    auto* name = new QHBoxLayout;
    lblTable = new QLabel(QStringLiteral("表名"), this);
    txtTable = new QLineEdit(this);
    txtTable->setObjectName(QStringLiteral("txtTable"));
    cboTable = new QComboBox(this);
    cboTable->setObjectName(QStringLiteral("cboTable"));
    name->addWidget(lblTable);
    name->addWidget(txtTable, 1);
    name->addWidget(cboTable, 1);
    box->addLayout(name);
    lstTable = new QListWidget(this);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    box->addWidget(lstTable, 1);
    box->addLayout(BuildExportButtons(this, cmdOK, cmdCancel));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // In list style OK is enabled only by a list click or a non-blank name; the drop-down style
    // never disables it.
    if (listStyle) {
        cboTable->hide();
        connect(lstTable, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            txtTable->setText(item->text());
            cmdOK->setEnabled(true);
        });
        connect(txtTable, &QLineEdit::textChanged, this,
                [this] { cmdOK->setEnabled(!txtTable->text().trimmed().isEmpty()); });
    } else {
        lstTable->hide();
    }
    // Runs the new-table branch once, so either style starts in its new-table layout.
    optTable[0]->setChecked(true);
    optTable_Click(0);
}

frmExpTable::frmExpTable(QWidget* parent) : frmExpAccessTable(true, parent) {}

bool frmExpAccessTable::fillTables() {
    QStringList tables;
    QString why;
    // The reason goes to the log under the dialog's object name, which differs by style.
    if (!ExportDatabaseTables(g_strExpFile, &tables, &why)) {
        LIB_WriteLogFile(objectName(), why, 0);
        return false;
    }
    if (m_listStyle) {
        lstTable->clear();
        lstTable->addItems(tables);
    } else {
        cboTable->clear();
        cboTable->addItems(tables);
        // A file with no tables leaves no current item, which cmdOK_Click treats as nothing
        // chosen.
        cboTable->setCurrentIndex(tables.isEmpty() ? -1 : 0);
    }
    return true;
}

bool frmExpAccessTable::Form_Load() {
    // The drop-down style needs no load step: its combo is filled when the existing-table option
    // is clicked.
    if (!m_listStyle) return true;
    if (mode == 1) {
        // An unreadable file closes the dialog at once; fillTables has already logged why.
        if (!fillTables()) {
            reject();
            return false;
        }
        optTable[1]->setEnabled(true);
        optTable[1]->setChecked(true);
        optTable_Click(1);
    } else {
        optTable[1]->setEnabled(false);
        optTable[0]->setChecked(true);
        optTable_Click(0);
    }
    // Stays disabled until a name is typed or a table is clicked, through the handlers connected
    // in the constructor.
    cmdOK->setEnabled(false);
    return true;
}

void frmExpAccessTable::optTable_Click(int index) {
    if (!m_listStyle) {
        txtTable->setVisible(index == 0);
        cboTable->setVisible(index == 1);
        // The combo is refilled on each click, so a table made since the last click shows up.
        if (index == 1 && !fillTables()) LIB_ShowMsg(QStringLiteral("E无法打开文件：") + g_strExpFile);
        return;
    }
    if (index == 1) {
        // A file with no tables cannot offer an existing one, so the option is disabled and the
        // click falls back once to the new-table branch, which does not recurse.
        if (lstTable->count() == 0) {
            optTable[1]->setEnabled(false);
            optTable[0]->setChecked(true);
            optTable_Click(0);
            return;
        }
        txtTable->setReadOnly(true);
        txtTable->clear();
        lstTable->show();
        // 3015 twips leaves room for the list; m_newHeight is the height without it.
        resize(width(), TwipsToPixels(3015));
    } else {
        txtTable->setReadOnly(false);
        txtTable->clear();
        lstTable->hide();
        resize(width(), TwipsToPixels(m_newHeight));
    }
}

bool frmExpAccessTable::cmdOK_Click() {
    const bool create = optTable[0]->isChecked();
    QString table;
    if (!m_listStyle && !create) {
        // With no table selected, the dialog stays open.
        if (cboTable->currentIndex() < 0) return false;
        g_strExpTable = cboTable->currentText();
        accept();
        return true;
    }
    // Names are stored upper-cased, so " books " becomes "BOOKS"; a blank name keeps the dialog
    // open.
    table = txtTable->text().trimmed().toUpper();
    if (table.isEmpty()) return false;
    if (create) {
        QStringList fields;
        // One field per exported column, bounded by both g_lngExpFieldCount and the table's size.
        for (int i = 0; i < g_lngExpFieldCount && i < g_udtExpField.size(); ++i) fields << g_udtExpField[i].name;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString why;
        const bool made = CreateExportTable(g_strExpFile, table, fields, &why);
        QApplication::restoreOverrideCursor();
        // A failed create shows the database's reason and closes the dialog instead of leaving it
        // open for another try.
        if (!made) {
            LIB_ShowMsg(QStringLiteral("E") + why);
            reject();
            return false;
        }
    }
    // Reached for a new table once it is created, or for a list pick, whose name is upper-cased as
    // well.
    g_strExpTable = table;
    accept();
    return true;
}
