#pragma once
// Who is logged in, at which workstation and location, with which rights and
// locations. The login writes these values; the whole program reads them for
// the rest of the run (system values, the operation log, rights tests, the
// main window). Empty until the first successful login.
#include <QString>

#include "SelectResult.h"

extern QString g_strWorkerNo;      // worker number of the last login attempt (trimmed, upper case)
extern QString g_strComputerName;  // workstation name, upper case (terminal client name with "-t")
extern int g_intTerminalMode;      // 1 when the first command-line word is "-t"
extern QString g_strWorkerPwd;     // the worker's password column exactly as stored (plain or digest)
extern QString g_strWorkerEmail;   // wkr_email
extern QString g_strWorkerTele;    // wkr_tele
extern QString g_strCatalogLevel;  // catalog_level
extern bool g_blnWorkerCode2;      // code2 is "1"
extern QString g_strLocation;      // location of this workstation; "99999" for ROOT without one
extern QString g_strBranchId;      // branch of that location (only with system parameter 47 = "1")
extern SelectResult g_varUserAuth;      // the worker's rights: one column modu_code
extern SelectResult g_varUserLocation;  // the worker's locations: one column location
