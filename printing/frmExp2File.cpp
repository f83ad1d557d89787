/*
 * Lets the worker choose where a result-set export goes: a new database file, an existing one, or,
 * in the variant with text, a text file. OK runs cmdOK_Click, which asks for a path through
 * ChooseSaveFile. When the first choice is checked, it creates the database. It then stores the
 * path in g_strExpFile and closes the dialog accepted.
 */
#include "frmExp2File.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "LibMsg.h"
#include "basExport.h"

frmExp2File::frmExp2File(bool withText, QWidget* parent) : QDialog(parent), m_withText(withText) {
    setObjectName(withText ? QStringLiteral("frmExp2File") : QStringLiteral("frmExpAccessFile"));
    setWindowTitle(QStringLiteral("保存到"));
    auto* box = new QVBoxLayout(this);
    const QString captions[3] = {QStringLiteral("新建Access文件"), QStringLiteral("现存Access文件"), QStringLiteral("文本文件")};
    // Without text only two buttons are made and optFile[2] stays null, which is why the text test
    // checks m_withText first.
    for (int i = 0; i < (withText ? 3 : 2); ++i) {
        optFile[i] = new QRadioButton(captions[i], this);
        optFile[i]->setObjectName(QStringLiteral("optFile_%1").arg(i));
        box->addWidget(optFile[i]);
    }
    optFile[0]->setChecked(true);
    box->addLayout(BuildExportButtons(this, cmdOK, cmdCancel));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

frmExpAccessFile::frmExpAccessFile(QWidget* parent) : frmExp2File(false, parent) {}

bool frmExp2File::cmdOK_Click() {
    if (m_withText && optFile[2]->isChecked()) {
        const QString ext = QStringLiteral("txt");
        const QString path = ChooseSaveFile(dlgCommonDialog, this, QStringLiteral("保存结果集到文本文件"),
                                            QStringLiteral("文本文件(*.txt)"), &ext, nullptr);
        if (path.isEmpty()) return false;
        // The save dialog asks nothing about overwriting, so an existing text file is confirmed
        // here; a reply of 2 returns false and leaves the dialog open.
        if (QFileInfo::exists(path) && LIB_ShowMsg(QStringLiteral("WCF011")) == 2) return false;
        g_strExpFile = path;
        accept();
        return true;
    }
    const QString ext = QStringLiteral("db");
    const QString filter = m_withText ? QStringLiteral("Microsoft Acess文件(*.db)") : QStringLiteral("Access文件 (*.db)");
    const QString path = ChooseSaveFile(dlgCommonDialog, this, QStringLiteral("保存结果集"), filter, &ext, nullptr);
    if (path.isEmpty()) return false;
    // An existing database is used as chosen; only the new-file choice creates one, and creation
    // fails on a file already there.
    if (optFile[0]->isChecked()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString why;
        const bool made = CreateExportDatabase(path, &why);
        QApplication::restoreOverrideCursor();
        if (!made) {
            // An existing file is never overwritten by "新建".
            LIB_ShowMsg(QStringLiteral("E") + why);
            // A failed creation closes the dialog rejected and leaves g_strExpFile unchanged.
            reject();
            return false;
        }
    }
    g_strExpFile = path;
    accept();
    return true;
}
