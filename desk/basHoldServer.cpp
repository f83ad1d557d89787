#include "basHoldServer.h"

#include "LibDb.h"
#include "LibEnv.h"
#include "OraDatabase.h"
#include "clsMD5.h"

int LockRequestQueue(const QString& callNo, const QString& location) {
    // A connection that broke before the lock (its BEGIN went nowhere) is
    // left to the call below, which fails as the lost connection it is and
    // so offers the reconnect; only an open session without a transaction
    // is the program's mistake.
    if (!g_objOraDatabase || (g_objOraDatabase->IsOpen() && !g_objOraDatabase->InTransaction())) {
        return LIB_SetPendingError(1005, -1, QStringLiteral("LockRequestQueue: 请求队列锁必须在事务内获取"),
                                   QStringLiteral("LIB_DB_CallProc"));
    }
    // Through the shared buffer: a wait that runs out is logged with it.
    g_strSql = QStringLiteral("lt_lock_rele_queue ") + LIB_SqlQuote(callNo) + QLatin1Char(',') + LIB_SqlQuote(location);
    return LIB_DB_CallProc(g_strSql);
}

QString LIB_ReadLendCheckKey() {
    return LIB_ReadIniSetting(QStringLiteral("LENDKEY"));
}

QString strLendCheckValue(const QString& lendTime, const QString& propNo) {
    const QString key = LIB_ReadLendCheckKey();
    if (key.isEmpty()) return QString();
    clsMD5 md5;
    const QString digest = md5.DigestStrToHexStr(lendTime + key + propNo);
    if (digest.size() != 32) return QString();
    return digest.mid(5, 20);
}
