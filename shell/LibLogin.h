#pragma once
// The login core of the client: rights tests against the login state (and,
// with the login window, the login itself and the password rules).
#include <QString>

// The outcome of the last small modal dialog, True when it was confirmed:
// the login window sets it False at the start of every attempt and True
// once a login has passed; the main window reads it after a re-login.
extern bool g_blnOk;

// Whether the logged-in worker holds the right. Worker ROOT holds every
// right. Mode 0 looks the code up in the worker's rights (g_varUserAuth);
// mode 4 answers True, mode 5 the worker's code2 flag (no message). A refusal
// with showMsg set shows message ECM504 with the right's code.
bool LIB_HasRight(const QString& code, int mode, bool showMsg);
