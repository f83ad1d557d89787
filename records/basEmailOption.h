#pragma once
// basEmailOption: the mail options of the workstation's user (settings of the
// program's title, section "EmailOption"), the default signature and the
// body text of notification mails (CFG/Lt/Vek_Email_Name.ini and
// CFG/Lt/Vek_Email_Body.ini), loaded at login; and the check-character
// option for scanned book barcodes.
#include "MainSettings.h"  // g_strSdsd: the check-digit option
#include <QString>

extern QString g_strSmtpAddress;   // Vek_strSmtpAddress
extern QString g_strEmailAddress;  // Vek_strEmailAddress
extern int g_intSmtpAuth;          // Vek_strSmtp: 1 the server needs a login
extern QString g_strMailUser;      // Vek_strUser
extern QString g_strMailPassword;  // Vek_strPassWord (kept scrambled in the store)
extern int g_intMailBak;           // Vek_strBak: 1 keep a copy of each mail
extern QString g_strMailSubject;   // text of the default signature
extern QString g_strMailBody;      // body text


// Reads the six settings and the two template files. A missing setting gives
// its default, a missing file leaves its value. A file that cannot be read
// as a template writes a log line and ends the load; the login goes on.
void LoadEmailOption();

// The scanned book barcode without its check character when the option is
// on (numeric value 1) and the barcode is not empty; else unchanged.
QString StripCheckDigit(const QString& barcode);

void ResetEmailOption();
