#pragma once
// Reporting of database failures: the pending error state of the database
// road becomes a message for the worker and two lines in the daily log, and a
// lost connection is offered a reconnect.
#include <QString>

#include "SelectResult.h"

// The run-time error of the step that is reporting: what a routine's own
// error handler caught (number and description, in the numbering the routines
// of this program use: 5 invalid call or argument, 6 overflow, 364 window
// already unloaded, anything else). 0 means none. LIB_ShowDBError reads it
// when a message code or a description is pending without a failure code, and
// clears it with the pending error state.
extern long g_lngRunErrNo;
extern QString g_strRunErrDesc;
void LIB_SetRunError(long number, const QString& description);
void LIB_ClearRunError();

// Shows the pending database failure (by Oracle number and constraint name),
// logs its description and the failed SQL text (a password set in it is
// written as '***'), offers a reconnect after a
// lost connection, and clears the pending state (g_lngErrNo stays readable).
// With nothing pending it shows and logs nothing. Returns -1 only for the
// run-time error 364, else 0.
int LIB_ShowDBError();

// The text that LIB_ShowDBError shows for a select or statement failure with
// this Oracle number and description (a literal with its kind letter or a
// message code); "" for the numbers that mean a lost connection.
QString LIB_DBErrorMessage(long oraErrNo, const QString& description);

// A select for background work (the main window's keep-alive and its counts)
// that leaves the foreground's SQL buffer, status and pending error state as
// they were. The keep-alive timer fires while a message box is open, also the
// one LIB_ShowDBError shows; a select through the shared buffer would then
// overwrite the statement and the description the report is about.
int LIB_SelectBackground(const QString& sql, SelectResult& result);

// The main window's keep-alive probe: one select with a short deadline of its
// own, leaving the foreground's state as it was. When the server does not
// answer in time or the connection is gone, the worker gets the question to
// connect again, as after a lost connection. Returns the select's status.
int LIB_KeepAlive();
