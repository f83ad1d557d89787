#pragma once
// Messages by code from the message table, the daily log file, and the two
// server records of a completed operation: the operation log and the
// worker's workload count.
#include <QDateTime>
#include <QString>

#include "SelectResult.h"

// The rows of msg_mst (msg_id, msg_content), newest code first; loaded once at
// start by LIB_LoadBaseData. Empty before that: every code then shows as a
// literal text.
extern SelectResult g_varMsgTable;

// Loads the message table and the system-parameter table (g_varSysPara) into
// memory. 0, or -1 after a failure (a failed select is reported).
int LIB_LoadBaseData();

// The message text of the code in the first six characters of text, its
// first "%S" (either case) replaced by the rest of text and its first "\N"
// (either case) by a carriage return; text unchanged when the code is unknown.
QString LIB_GetMsgText(const QString& text);

// Shows a message box for a code (optionally followed by its argument) or a
// literal text whose first character is its kind letter: E error, I
// information, W warning (OK/Cancel, Cancel default), Q question (OK/Cancel,
// Cancel default), S question (OK/Cancel, OK default); any other first
// character shows the whole text as an error. The title is the library's
// name (system parameter 1). Returns 1 for OK, 2 for Cancel; E, I and other
// boxes always 1. option is not used.
int LIB_ShowMsg(const QString& text, int option = 0);

// Appends one line "yyyy-mm-dd hh:mm:ss;text" (GBK, CR LF) to the day's log
// file LOG/<yyyy-mm-dd>_Log.log, creating the LOG folder when it is missing.
// source names the calling step and is not written. mode 0 appends, 1
// replaces the day's file. 0, or -1 with the failure pending (code 1007).
int LIB_WriteLogFile(const QString& source, const QString& text, int mode = 0);
// The same at a given workstation time (the day's file and the stamp follow it).
int LIB_WriteLogFileAt(const QDateTime& when, const QString& source, const QString& text, int mode = 0);

// Records a completed operation on the server (xt_log_detl): code, worker,
// workstation, name of the workstation's location, then marc_rec_no, prop_no,
// cert_id and three texts. 0, or -1 with the failure left pending for the
// caller (nothing is shown).
int LIB_WriteOperLog(const QString& code, const QString& marcRecNo, const QString& propNo,
                     const QString& certId, const QString& text1, const QString& text2,
                     const QString& text3);

// Adds to the logged-in worker's workload of a job on the server
// (XT_wkr_job_qty): titles, volumes and an amount in yuan. 0, or -1 with the
// failure left pending for the caller.
int LIB_AddWorkQty(const QString& jobCode, int titles, int volumes, double amount);

// The location table that turns the workstation's location code into its
// name is loaded with the code tables, which sit above this library; they
// hand their lookup in here. Until one is set the code itself is written.
using LocationNameLookup = QString (*)(const QString& code);
void LIB_SetLocationNameLookup(LocationNameLookup lookup);
