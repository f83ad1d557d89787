/*
 * Fills the five global pick lists from tmp_itemlist with one select per item type, in a fixed
 * order, and stops at the first failure.
 */
#include "ReaderPickLists.h"

#include "LibDb.h"
#include "LibError.h"
#include "LibText.h"

SelectResult g_varItemList11;
SelectResult g_varItemList12;
SelectResult g_varItemList13;
SelectResult g_varItemList14;
SelectResult g_varItemList15;

int LoadItemLists(int& limit) {
    struct List {
        const char* type;
        SelectResult* target;
    };
    const List lists[] = {
        {"11", &g_varItemList11}, {"12", &g_varItemList12}, {"13", &g_varItemList13},
        {"14", &g_varItemList14}, {"15", &g_varItemList15},
    };
    // Order matters: if type 13 fails, 11 and 12 are already loaded while 14 and 15 keep what they
    // held before the call.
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
        // g_strSql and g_intRet are globals, so after a failure they still hold the failing
        // statement and its status when the error is shown.
        g_intRet = LIB_DB_SelectData(g_strSql, *list.target, 0);
        if (g_intRet < 0) {
            LIB_ShowDBError();
            return -1;
        }
    }
    return 0;
}
