/*
 * Defines the login globals; each starts empty, zero or false until a login writes it.
 */
#include "LoginState.h"

QString g_strWorkerNo;
QString g_strComputerName;
int g_intTerminalMode = 0;
QString g_strWorkerPwd;
QString g_strWorkerEmail;
QString g_strWorkerTele;
QString g_strCatalogLevel;
bool g_blnWorkerCode2 = false;
QString g_strLocation;
QString g_strBranchId;
SelectResult g_varUserAuth;
SelectResult g_varUserLocation;
