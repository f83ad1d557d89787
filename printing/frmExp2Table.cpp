/*
 * Adds a progress bar to frmExpTable and writes the grid vsfExp into the table named in txtTable,
 * in the database file named by g_strExpFile. cmdOK_Click disables the controls and runs
 * WriteExportTable with a progress callback. It then reports the result, records the table name in
 * g_strExpTable and closes the dialog.
 */
#include "frmExp2Table.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "LibMsg.h"
#include "PlatformGrid.h"
#include "basExport.h"

frmExp2Table::frmExp2Table(QWidget* parent) : frmExpTable(parent) {
    setObjectName(QStringLiteral("frmExp2Table"));
    m_newHeight = 1500;
    prgExp = new QProgressBar(this);
    prgExp->setObjectName(QStringLiteral("prgExp"));
    layout()->addWidget(prgExp);
    prgExp->hide();
}

// True only for a non-empty text made of dots, slashes and digits: "12.5" and "1/2" pass, "" and
// "-3" fail, and "./" passes though it holds no digit.
bool frmExp2Table::IsNumberText(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar ch : text)
        if (!QStringLiteral("./0123456789").contains(ch)) return false;
    return true;
}

bool frmExp2Table::cmdOK_Click() {
    // The name is trimmed and upper-cased, so "books" and "BOOKS " name one table; an empty name
    // or a missing grid does nothing.
    const QString table = txtTable->text().trimmed().toUpper();
    if (table.isEmpty() || !vsfExp) return false;
    const bool create = optTable[0]->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(optTable[0]), static_cast<QWidget*>(optTable[1]),
                       static_cast<QWidget*>(txtTable), static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdCancel),
                       static_cast<QWidget*>(lstTable)})
        w->setEnabled(false);
    // The bar counts the rows from iRowStart on, never below 0, matching the counts the callback
    // receives.
    prgExp->setRange(0, std::max(0, vsfExp->Rows() - iRowStart));
    prgExp->setValue(0);
    prgExp->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    const bool ok = WriteExportTable(g_strExpFile, table, create, vsfExp, iRowStart, &why, [this](int done) {
        prgExp->setValue(done);
        // Every 256 rows the event loop runs so the bar repaints; user input is excluded, and the
        // controls are already disabled.
        if (done % 256 == 0) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QApplication::restoreOverrideCursor();
    // The table name is recorded whether or not the write succeeded.
    g_strExpTable = table;
    if (ok) {
        LIB_ShowMsg(QStringLiteral("I数据导出完毕!"));
    } else {
        // The database's own words; nothing of this export stays in the file.
        LIB_WriteLogFile(QStringLiteral("frmExp2Table"), why, 0);
        LIB_ShowMsg(QStringLiteral("E数据导出失败：") + why);
    }
    // The dialog closes accepted either way; the return value tells whether the export succeeded.
    accept();
    return ok;
}
