#include "LibGuard.h"

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"

void LIB_RunTimeFailure(QWidget* window, const char* routine) {
    try {
        LIB_DB_Rollback();
        if (g_lngErrCode == 0 && g_strErrDesc.isEmpty())
            LIB_SetRunError(5, QStringLiteral("%1: 程序运行错误").arg(QString::fromLatin1(routine)));
        LIB_ShowDBError();
        LIB_UnloadWidget(window);
    } catch (...) {
        // Reporting itself failed: the window still goes, the program stays.
        LIB_UnloadWidget(window);
    }
}
