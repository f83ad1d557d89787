#include "LibGuard.h"

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"

void LIB_RunTimeFailure(QWidget* window, const char* routine, const QString& detail) {
    try {
        LIB_DB_Rollback();
        // A database failure that led to it is reported as such; otherwise
        // the run-time error is recorded so that the worker is told
        // ("程序运行出错！") and the log names the routine and what failed.
        if (g_lngErrCode == 0 && g_strErrDesc.isEmpty() && g_strErrMsgCode.isEmpty()) {
            const QString description = QStringLiteral("%1: %2").arg(QString::fromLatin1(routine), detail);
            LIB_SetPendingError(0, -1, description, QString::fromLatin1(routine));
            LIB_SetRunError(0, description);
        }
        LIB_ShowDBError();
        LIB_UnloadWidget(window);
    } catch (...) {
        // Reporting itself failed: the window still goes, the program stays.
        LIB_UnloadWidget(window);
    }
}
