/*
 * Main brings the client from start to a waiting login window, reporting each step on the splash
 * form's status line: environment, database, base data, pick lists, updater, then a version check
 * against server parameter 99. Any failing step ends the program. The splash then becomes the
 * login form, and a non-empty command line is tried at once as a hand-over login.
 */
#include "basVekMain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibLogin.h"
#include "LibMsg.h"
#include "LibText.h"
#include "LibUpdate.h"
#include "ReaderPickLists.h"
#include "frmCircLogo.h"
#include "msgbox.h"

QString g_strCmdLine;
QPointer<frmCircLogo> g_frmCircLogo;

// Only the revision is cut to its first two digits: major 3, minor 1 and revision 1234 give
// "3.1.12", while revision 7 gives "3.1.7".
QString LIB_ClientVersionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(QUORIN_VERSION_MAJOR)
        .arg(QUORIN_VERSION_MINOR)
        .arg(QString::number(QUORIN_VERSION_REVISION).left(2));
}

void Main() {
    try {
        auto* logo = new frmCircLogo;
        g_frmCircLogo = logo;
        logo->show();
        logo->setCursor(Qt::WaitCursor);
        // Lets the splash paint before the blocking start-up steps run.
        QCoreApplication::processEvents();

        logo->subShowStatus(QStringLiteral("取系统环境变量..."));
        if (LIB_ReadIniFile() < 0) {
            LIB_ShowMsg(QStringLiteral("系统环境出错，启动失败！"));
            LIB_EndProgram();
            return;
        }
        logo->subShowStatus(QStringLiteral("连接数据库..."));
        if (LIB_DB_Connect() < 0) {
            LIB_ShowDBError();
            LIB_EndProgram();
            return;
        }
        logo->subShowStatus(QStringLiteral("初始化系统使用的基本数据..."));
        if (LIB_LoadBaseData() < 0) {
            LIB_ShowMsg(QStringLiteral("系统初始化出错，启动失败！"));
            LIB_EndProgram();
            return;
        }
        int noLimit = 0;
        // A failed load ends the program without a message from this code.
        if (LoadItemLists(noLimit) < 0) {
            LIB_EndProgram();
            return;
        }
        LIB_StartUpdate();

        // The texts must match exactly; any difference stops the program.
        if (LIB_ClientVersionText() != LIB_GetSysPara(99).toString()) {
            PlatformMessageBox(MsgKind::Error, QStringLiteral("客户端和服务端版本不一致。"),
                               QStringLiteral("Zelvan文献信息服务系统"));
            LIB_EndProgram();
            return;
        }

        logo->subShowStatus(QStringLiteral("用户登录"));
        logo->subShowMode(frmCircLogo::kModeLogin);

        g_strCmdLine = LIB_CommandLine();
        if (!g_strCmdLine.isEmpty()) {
            // The part before the first "/" becomes the worker number, and g_strCmdLine keeps the
            // rest as the password, so "W01/pw" fills in "W01" and "pw".
            logo->cboUser->setEditText(LIB_SplitToken(g_strCmdLine, QStringLiteral("/")));
            // The box's limit is for typing; a longer password handed over
            // here would otherwise be cut and refused (and counted).
            if (g_strCmdLine.size() > logo->txtPwd->maxLength())
                logo->txtPwd->setMaxLength(static_cast<int>(g_strCmdLine.size()));
            logo->txtPwd->setText(g_strCmdLine);
            // Makes cmdLogin_Click treat this one attempt as a hand-over; that method resets the
            // flag itself.
            logo->m_bHandOver = true;
            logo->cmdLogin_Click();
        }
        // The login may already have unloaded the form, in which case the QPointer reads null.
        if (g_frmCircLogo && g_frmCircLogo->isVisible()) g_frmCircLogo->unsetCursor();
    } catch (...) {
        // Nothing is shown unless a database failure is still pending.
        LIB_ShowDBError();
        LIB_UnloadWaitMsg();
        LIB_EndProgram();
    }
}
