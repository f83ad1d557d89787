/*
 * Loads the message table and system parameters, turns message codes into texts and boxes, writes
 * the daily log, and calls the server procedures that record a finished operation.
 * LIB_LoadBaseData has to run first: until then g_varMsgTable is empty and every code falls
 * through as literal text. Each server call builds its statement in the shared g_strSql, replacing
 * whatever was there. A failed log write leaves the failure pending under code 1007 instead of
 * showing anything.
 */
#include "LibMsg.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibText.h"
#include "LoginState.h"
#include "gbk.h"
#include "msgbox.h"
#include "profile.h"

// The code lookup reads only rows 2 through RecordCount()+1: column 0 is the code, column 1 the
// content.
SelectResult g_varMsgTable;

namespace {

LocationNameLookup s_locationName = nullptr;

// Sets the failure pending, with the run-time number and LIB_WriteLogFile as its source, and
// passes on LIB_SetPendingError's result as the log call's failure result.
int LogWriteFailed(long number, const QString& description) {
    return LIB_SetPendingError(1007, number, description, QStringLiteral("LIB_WriteLogFile"));
}

}  // namespace

void LIB_SetLocationNameLookup(LocationNameLookup lookup) { s_locationName = lookup; }

// Messages are loaded before parameters. If the first select fails, it is reported and the second
// never runs. An exception is only beeped and logged, never shown.
int LIB_LoadBaseData() {
    try {
        g_strSql = QStringLiteral("SELECT msg_id, msg_content FROM msg_mst ORDER BY msg_id DESC");
        if (LIB_DB_SelectData(g_strSql, g_varMsgTable, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        g_strSql = QStringLiteral("SELECT sys_para_code,sys_para_value FROM sys_comm_para ORDER BY sys_para_code");
        if (LIB_DB_SelectData(g_strSql, g_varSysPara, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        return 0;
    } catch (...) {
        PlatformBeep();
        LIB_WriteLogFile(QStringLiteral("系统初始化"),
                         QStringLiteral("初始化基本数据:[消息库/系统基本代码]时出错，请检查消息库(msg_mst)和基本代码库(sys_comm_para)。"),
                         0);
        return -1;
    }
}

// Rows are scanned in table order (newest code first), and the first matching row wins. Example:
// "E00012abc" with content "找不到%S\N" gives "找不到abc" followed by a carriage return. Only the first
// %S and the first \N are replaced.
QString LIB_GetMsgText(const QString& text) {
    const QString code = text.left(6);
    const int last = g_varMsgTable.RecordCount() + 1;
    for (int row = 2; row <= last; ++row) {
        if (g_varMsgTable.text(0, row) != code) continue;
        // A text shorter than a code that still matched a shorter msg_id has
        // no argument part to take: it stays as it was.
        if (text.size() < 6) return text;
        QString content = g_varMsgTable.text(1, row);
        qsizetype at = content.indexOf(QLatin1String("%S"), 0, Qt::CaseInsensitive);
        if (at >= 0) content.replace(at, 2, text.mid(6));
        // After the argument went in: a "\N" that it brought counts too.
        at = content.indexOf(QLatin1String("\\N"), 0, Qt::CaseInsensitive);
        if (at >= 0) content.replace(at, 2, QChar(13));
        return content;
    }
    return text;
}

int LIB_ShowMsg(const QString& text, int option) {
    Q_UNUSED(option);
    const QString title = LIB_SysParaText(1);
    // Empty text has no kind letter and falls to the default case.
    const QChar kind = text.isEmpty() ? QChar() : text.at(0);
    QString shown = LIB_GetMsgText(text);
    // An unknown code is shown as a literal: "Ilist saved" shows "list saved". The default case
    // below still shows the whole text, letter included.
    if (shown == text) shown = text.mid(1);

    switch (kind.unicode()) {
        case 'E':
            PlatformBeep();
            PlatformMessageBox(MsgKind::Error, shown, title, MsgButtons::Ok, kMsgOk);
            return 1;
        case 'I':
            PlatformMessageBox(MsgKind::Information, shown, title, MsgButtons::Ok, kMsgOk);
            return 1;
        case 'W':
            PlatformBeep();
            // W and Q both make Cancel the default, and S makes OK the default. Any answer other
            // than OK, such as closing the box, counts as 2.
            return PlatformMessageBox(MsgKind::Warning, shown, title, MsgButtons::OkCancel, kMsgCancel) == kMsgOk ? 1 : 2;
        case 'Q':
            PlatformBeep();
            return PlatformMessageBox(MsgKind::Question, shown, title, MsgButtons::OkCancel, kMsgCancel) == kMsgOk ? 1 : 2;
        case 'S':
            PlatformBeep();
            return PlatformMessageBox(MsgKind::Question, shown, title, MsgButtons::OkCancel, kMsgOk) == kMsgOk ? 1 : 2;
        default:
            // No kind letter: the whole text is the message.
            PlatformMessageBox(MsgKind::Error, text, title, MsgButtons::Ok, kMsgOk);
            return 1;
    }
}

int LIB_WriteLogFile(const QString& source, const QString& text, int mode) {
    return LIB_WriteLogFileAt(QDateTime::currentDateTime(), source, text, mode);
}

// The date of `when` chooses the file, and the time is stamped into the line, so a line written
// just after midnight opens the next day's file.
int LIB_WriteLogFileAt(const QDateTime& when, const QString& source, const QString& text, int mode) {
    Q_UNUSED(source);
    const QString date = when.toString(QStringLiteral("yyyy-MM-dd"));
    // One entry is one line: a server message that runs over several lines
    // (a broken connection's, for one) is joined with blanks.
    static const QRegularExpression lineBreaks(QStringLiteral("[ \\t]*[\\r\\n]+[ \\t]*"));
    QString oneLine = text;
    oneLine.replace(lineBreaks, QStringLiteral(" "));
    const QString line = date + QLatin1Char(' ') + when.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(';') + oneLine;

    QIODevice::OpenMode openMode;
    // Any mode other than 0 or 1 fails with 52 before any path is touched.
    if (mode == 0) openMode = QIODevice::WriteOnly | QIODevice::Append;
    else if (mode == 1) openMode = QIODevice::WriteOnly | QIODevice::Truncate;
    else return LogWriteFailed(52, QStringLiteral("Bad file name or number: log mode %1").arg(mode));

    // The folder is system value 15, resolved ignoring case.
    QString folder = LIB_SysValueText(15);
    if (folder.isEmpty()) return LogWriteFailed(76, QStringLiteral("Path not found: the LOG folder is not known yet"));
    folder = ResolvePathIgnoringCase(folder);
    // A missing LOG folder (a fresh copy of the program folder, a folder
    // someone cleaned up) would otherwise fail every line for the whole run.
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return LogWriteFailed(76, QStringLiteral("Path not found: %1").arg(folder));

    // With mode 1, the whole day's file is cut down to this one line.
    QFile file(QDir(folder).filePath(date + QStringLiteral("_Log.log")));
    if (!file.open(openMode))
        return LogWriteFailed(75, QStringLiteral("Path/File access error: %1: %2").arg(file.fileName(), file.errorString()));
    const QByteArray bytes = GbkFromString(line) + QByteArrayLiteral("\r\n");
    // A short write fails like a failed open (75), so a line that was only partly written is still
    // reported.
    if (file.write(bytes) != bytes.size())
        return LogWriteFailed(75, QStringLiteral("Path/File access error: %1: %2").arg(file.fileName(), file.errorString()));
    file.close();
    return 0;
}

int LIB_WriteOperLog(const QString& code, const QString& marcRecNo, const QString& propNo,
                     const QString& certId, const QString& text1, const QString& text2,
                     const QString& text3) {
    // The ten arguments are each quoted with LIB_SqlQuote and joined by commas after the procedure
    // name, in the order the procedure takes them.
    const QString locationName = s_locationName ? s_locationName(g_strLocation) : g_strLocation;
    const QStringList args{code,  g_strWorkerNo, g_strComputerName, locationName, marcRecNo,
                           propNo, certId,       text1,             text2,        text3};
    g_strSql = QStringLiteral(" xt_log_detl ");
    for (int i = 0; i < args.size(); ++i) {
        if (i > 0) g_strSql += QLatin1Char(',');
        g_strSql += LIB_SqlQuote(args.at(i));
    }
    return LIB_DB_CallProc(g_strSql, 0) < 0 ? -1 : 0;
}

int LIB_AddWorkQty(const QString& jobCode, int titles, int volumes, double amount) {
    // An amount that is no number would make the call text unreadable.
    if (!std::isfinite(amount)) return -1;
    // System value 4 goes after the job code. Titles and volumes are written as integers, and the
    // amount through PlainDecimal.
    g_strSql = QStringLiteral("XT_wkr_job_qty ") + LIB_SqlQuote(jobCode) + QLatin1Char(',') +
               LIB_SqlQuote(LIB_SysValueText(4)) + QLatin1Char(',') + QString::number(titles) +
               QLatin1Char(',') + QString::number(volumes) + QLatin1Char(',') + PlainDecimal(amount);
    return LIB_DB_CallProc(g_strSql, 0) < 0 ? -1 : 0;
}
