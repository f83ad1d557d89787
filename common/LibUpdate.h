#pragma once
// Two hand-offs to the outside: the update hand-off file with the start of the
// updater at every start, and the library's page on the cloud platform.
#include <QString>

// The updater program, a separate program of the family in the program folder.
inline constexpr const char* kUpdaterProgram = "QuorinUpdate";

// Writes CFG/Update/ver.ini anew ("[sys]", "url=" parameter 2 + "/cloud",
// "locVer=" parameter 99, "error=0"; GBK, CR LF) and starts the updater
// without waiting for it. Never fails towards the caller: returns 0.
int LIB_StartUpdate();

// Opens the library's page on the cloud platform in the default browser.
// The address carries the library's name and a check value of the day, never
// the client tag the check value is made from. Nothing opens when the
// platform's address is not configured (CFG/Cloud.ini).
void LIB_OpenCloud();
// The check value of the address: characters 4 to 10, lower case, of the
// upper-case MD5 digest (over GBK bytes) of the client tag, the library's
// name without "图书馆" and the server's date without "-".
QString LIB_CloudDigest();
// The library's name without "图书馆", every UTF-8 byte as "%" and two
// upper-case hexadecimal digits.
QString LIB_CloudName();
// The check value for a given tag, name (already without "图书馆") and server
// date "yyyy-mm-dd".
QString LIB_CloudCheckValue(const QString& tag, const QString& name, const QString& serverDate);
