#include "LibLogin.h"

#include "LibMsg.h"
#include "LoginState.h"

bool g_blnOk = false;

bool LIB_HasRight(const QString& code, int mode, bool showMsg) {
    try {
        if (g_strWorkerNo == QLatin1String("ROOT")) return true;
        switch (mode) {
            case 0: {
                const int field = g_varUserAuth.fieldIndex(QStringLiteral("modu_code"));
                const int last = g_varUserAuth.RecordCount() + 1;
                for (int row = 2; row <= last; ++row)
                    if (g_varUserAuth.text(field, row) == code) return true;
                break;
            }
            case 4:
                return true;
            case 5:
                return g_blnWorkerCode2;
            default:
                break;
        }
        if (showMsg) LIB_ShowMsg(QStringLiteral("ECM504") + code);
        return false;
    } catch (...) {
        return false;
    }
}
