#pragma once
// The workstation's settings and the values the main window reads once at
// load for the whole run: user settings from the settings store (section
// "Settings" and "Option" under the program's title), the QR-code service
// parameters, the local location group and the re-login timer's values.
// They live here, below the windows, because routines of every layer read
// them (the standard font, the check digit of book barcodes, the desk's fine
// options); the main window fills them and the options window changes them.
#include <QString>

#include "SelectResult.h"

extern QString g_strStyleID;     // Settings\StyleID, "DefaultTheme": the interface theme
extern int g_intShowLend;        // Settings\ShowLend, 1 (read, used by nothing)
extern int g_intFineLend;        // Settings\FineLend, 0: desk lending opens the fine window
extern int g_intFineReturn;      // Settings\FineReturn, 0: desk return opens the fine window
extern int g_intReturnClear;     // Settings\ReturnClear, 1: return page cleared for another reader
extern QString g_strFontName;    // Settings\FontName, "宋体"
extern QString g_strFontSize;    // Settings\FontSize, "9" (points)
extern bool g_blnFontBold;       // Settings\FontBold, False
extern int g_intSubIdRep;        // Settings\BM_SUBID_REP, 31: shown for the subfield mark
extern QString g_strSdsd;        // Option\Sdsd, "0": "1" drops the check digit of book barcodes
extern QString g_strQrAddr;      // system parameter QR_ADDR
extern QString g_strQrId;        // system parameter QR_ID
extern QString g_strQrType;      // system parameter QR_TYPE
// location_property of the desk's location, read once per run at load.
extern SelectResult g_varLocalProperty;
extern double g_dblReLoginHours;  // system parameter 72
extern long g_lngReLoginCount;    // minutes counted by the re-login timer

// Puts every value above back to its default (a fresh run, and tests).
void ResetMainSettings();
