/*
 * Defines the current-reader values; ResetCurrentReader empties all but g_intAutoSearch.
 */
#include "CurrentReader.h"

QString g_strCurCertId;
double g_dblReaderDebt = 0;
QString g_strRedrCertId;
QString g_strRedrBarcode;
int g_intAutoSearch = 0;

void ResetCurrentReader() {
    g_strCurCertId.clear();
    g_dblReaderDebt = 0;
    g_strRedrCertId.clear();
    g_strRedrBarcode.clear();
}
