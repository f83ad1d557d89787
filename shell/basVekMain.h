#pragma once
// basVekMain: the program's entry. Main brings the client from nothing to a
// waiting login window: splash, connection file, database, messages and
// parameters, pick lists, updater, version check, then the login window,
// trying the command line as a login at once.
#include <QPointer>
#include <QString>

class frmCircLogo;

// The command line as the system gave it; Main cuts the worker number off
// its front, so afterwards it holds the password part.
extern QString g_strCmdLine;

// The login window that Main opened (splash, then login).
extern QPointer<frmCircLogo> g_frmCircLogo;

// The client's version as the server's parameter 99 must read it: major "."
// minor "." the first two digits of the revision ("8.2.10").
QString LIB_ClientVersionText();

void Main();
