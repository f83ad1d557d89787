#include "basMainHost.h"

#include <QMainWindow>
#include <QMdiArea>

#include "LibDb.h"
#include "LibMsg.h"

QPointer<QWidget> g_frmMainHost;

QString MainWindowCaption() {
    return QStringLiteral("Zelvan文献信息服务系统Quorin%1.%2 - Solvane").arg(QUORIN_VERSION_MAJOR).arg(QUORIN_VERSION_MINOR);
}

// A plain MDI frame with the main window's caption, standing in for the
// main window until it is part of the client; it writes the login record
// as the main window's load does.
QWidget* ShowMainWindow() {
    auto* frame = new QMainWindow;
    frame->setObjectName(QStringLiteral("frmMain"));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    auto* mdi = new QMdiArea(frame);
    mdi->setObjectName(QStringLiteral("mdiArea"));
    frame->setCentralWidget(mdi);
    frame->setWindowTitle(MainWindowCaption());
    if (LIB_WriteOperLog(QStringLiteral("60042"), QString(), QString(), QString(), QStringLiteral("Solvane"), QString(),
                         QString()) < 0)
        LIB_ClearError();
    g_frmMainHost = frame;
    frame->showMaximized();
    return frame;
}
