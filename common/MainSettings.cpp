/*
 * Defines the settings shared across the workstation with their defaults. ResetMainSettings writes
 * the same defaults again, so a default changed here must also be changed there.
 */
#include "MainSettings.h"

QString g_strStyleID = QStringLiteral("DefaultTheme");
int g_intShowLend = 1;
int g_intFineLend = 0;
int g_intFineReturn = 0;
int g_intReturnClear = 1;
QString g_strFontName = QStringLiteral("宋体");
QString g_strFontSize = QStringLiteral("9");
bool g_blnFontBold = false;
int g_intSubIdRep = 31;
QString g_strSdsd = QStringLiteral("0");
QString g_strQrAddr;
QString g_strQrId;
QString g_strQrType;
SelectResult g_varLocalProperty;
double g_dblReLoginHours = 0;
long g_lngReLoginCount = 0;

// Gives a later load or test the values of a fresh run, with nothing kept from an earlier load.
void ResetMainSettings() {
    g_strStyleID = QStringLiteral("DefaultTheme");
    g_intShowLend = 1;
    g_intFineLend = 0;
    g_intFineReturn = 0;
    g_intReturnClear = 1;
    g_strFontName = QStringLiteral("宋体");
    g_strFontSize = QStringLiteral("9");
    g_blnFontBold = false;
    g_intSubIdRep = 31;
    g_strSdsd = QStringLiteral("0");
    g_strQrAddr.clear();
    g_strQrId.clear();
    g_strQrType.clear();
    g_varLocalProperty = SelectResult();
    g_dblReLoginHours = 0;
    g_lngReLoginCount = 0;
}
