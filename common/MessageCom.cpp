/*
 * Turns a failed system call's code into a RaisedError that the caller reads like a current error,
 * and shows an OK-only box when an internal check fails. RaiseApiError takes its source from
 * ProgramFileTitle and its text from ApiErrorText.
 */
#include "MessageCom.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "msgbox.h"
#include "syserror.h"

QString ProgramFileTitle() {
    // Without an application object there is no file path to read, so the fixed name stands in.
    if (!QCoreApplication::instance()) return QStringLiteral("quorin");
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void BugAssert(bool condition, const QString& text) {
    if (condition) return;
    PlatformMessageBox(MsgKind::Information, QStringLiteral("BugAssert failed: ") + text,
                       QCoreApplication::applicationName(), MsgButtons::Ok);
}

RaisedError RaiseApiError(qint32 code) {
    RaisedError e;
    // Added in 32 bits as the original did; wraps like it for huge codes.
    e.number = static_cast<qint32>(static_cast<quint32>(vbObjectError) + static_cast<quint32>(code));
    e.source = ProgramFileTitle() + QStringLiteral(".Windows");
    e.description = ApiErrorText(code);
    return e;
}

QString ApiErrorText(qint32 code) { return PlatformErrorText(code); }

qint32 SharedErrNumber(qint32 code) {
    // Unlike RaiseApiError, which adds, this ORs: code 5 gives 0x80040005 both ways, but 0x40000
    // gives 0x80040000 here and 0x80080000 there.
    return static_cast<qint32>(static_cast<quint32>(code) | static_cast<quint32>(vbObjectError));
}
