#include "basLTMore.h"

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibText.h"
#include "basCodeTable.h"

SelectResult g_varItemList11;
SelectResult g_varItemList12;
SelectResult g_varItemList13;
SelectResult g_varItemList14;
SelectResult g_varItemList15;
int g_intAutoSearch = 0;

int LoadItemLists(int& limit) {
    struct List {
        const char* type;
        SelectResult* target;
    };
    const List lists[] = {
        {"11", &g_varItemList11}, {"12", &g_varItemList12}, {"13", &g_varItemList13},
        {"14", &g_varItemList14}, {"15", &g_varItemList15},
    };
    for (const List& list : lists) {
        const QString where = QStringLiteral("select itemcontent from tmp_itemlist where itemtype = ") +
                              LIB_SqlQuote(QString::fromLatin1(list.type));
        if (limit == 1) {
            // The row limit applies before the ordering: at most 999 entries,
            // sorted, not necessarily the 999 smallest.
            g_strSql = QStringLiteral("select itemcontent from (") + where +
                       QStringLiteral(" limit 999 ) itemlist order by itemcontent");
        } else {
            g_strSql = where + QStringLiteral(" order by itemcontent");
        }
        g_intRet = LIB_DB_SelectData(g_strSql, *list.target, 0);
        if (g_intRet < 0) {
            LIB_ShowDBError();
            return -1;
        }
    }
    return 0;
}

QString GetSysParaText(const QString& code) {
    int codeField = g_varSysPara.fieldIndex(QStringLiteral("sys_para_code"));
    int valueField = g_varSysPara.fieldIndex(QStringLiteral("sys_para_value"));
    if (codeField < 0 || valueField < 0) return QString(QLatin1String(""));
    for (int row = 2; row < g_varSysPara.RecordCount() + 2; ++row) {
        if (LIB_Trim(g_varSysPara.text(codeField, row)) == code) return g_varSysPara.text(valueField, row);
    }
    return QString(QLatin1String(""));
}

void ResetItemLists() {
    g_varItemList11 = SelectResult();
    g_varItemList12 = SelectResult();
    g_varItemList13 = SelectResult();
    g_varItemList14 = SelectResult();
    g_varItemList15 = SelectResult();
    g_intAutoSearch = 0;
}

QString GetLocaProperty(const QString& location) {
    for (int row = 2; row < g_varLocation.RecordCount() + 2; ++row) {
        if (g_varLocation.text(0, row) == location) return g_varLocation.text(2, row);
    }
    return location;
}

int WaitRowLock(const QString& sql) {
    g_strSql = sql;
    g_strSql.remove(QStringLiteral("nowait"));
    // The wait is bounded by the session's lock timeout: a desk that never
    // lets go ends the wait as a failed select, which is not reported again.
    LIB_DB_SelectData(g_strSql, g_varResult, 0);
    LIB_DB_Rollback();
    LIB_ClearError();
    return 0;
}
