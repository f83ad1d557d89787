#pragma once
// The program's environment: the connection file quorin.ini in the program
// folder, the working directories under that folder, the system values read
// by index, the system parameters read by number, the server's clock, the
// orderly end of the program and the small window routines most windows use.
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "SelectResult.h"

// Working directories, each ending with "/": 0 program folder, 1 BIN, 2 DOC,
// 3 CFG, 4 LOG, 5 TMP, 6 DAT, 7 CFG/BM/BaseParam, 8 CFG/BM/CardParam,
// 9 CFG/BM/Template, 10 CFG/BM/Z3950. Filled by LIB_ReadIniFile; the folders
// are neither created nor tested.
constexpr int kPathCount = 11;
extern QString g_strPath[kPathCount];

// The last server date-time read ("yyyy-mm-ddhh:mm:ss").
extern QString g_strServerDate;

// The system parameters (sys_para_code, sys_para_value ordered by code),
// loaded once at start by LIB_LoadBaseData.
extern SelectResult g_varSysPara;

// The shared wait window; cleared when it is unloaded.
extern QPointer<QWidget> g_frmWaitMsg;

// The program folder without a trailing "/": QUORIN_HOME when set (an
// installed program folder is not writable), else the executable's folder.
QString LIB_ProgramFolder();

// Reads the connection file (section "LIB-DATA": DSN, UID, PWD into
// g_strDbName, g_strDbUser, g_strDbPassword; a missing file or key reads as
// ""; TIMEOUT, the seconds a call may wait for a silent server, 30 when
// missing) and builds the directory table. A PWD in a file that other users
// can read is warned about in the log. Returns 0; -1 only on a failure while
// reading, after writing the reason to the log.
int LIB_ReadIniFile();
// The connection file's path (quorin.ini in the program folder, found
// whatever its letter case) and one key of its "LIB-DATA" section, trimmed
// ("" when the file or key is missing): settings beside the connection's own.
QString LIB_IniFilePath();
QString LIB_ReadIniSetting(const QString& key);
// Why the connection file last read gives the connect no service name (the
// file, its folder and the missing section or key named); "" when it does.
// The connect adds it to its failure, so the log line says what to mend.
QString LIB_IniFileProblem();
// Back to a fresh run's connection settings: no problem noted, the default
// answer bound (test support).
void ResetConnectionSettings();

// The stored form of a password in the connection file and back. This is
// scrambling, not encryption: it keeps the password from being read over a
// shoulder, nothing more. A stored value that is not in the scrambled form
// reads as "" (libpq then looks in its password file).
QString LIB_ScramblePassword(const QString& plain);
// The longest value the connection file's reader keeps: 255 characters.
constexpr int kIniValueMax = 255;
QString LIB_UnscramblePassword(const QString& scrambled);

// A system value by index (text; a flag for index 8; "" for unknown indexes).
// Indexes 0, 1, 2, 7 and 9 ask the server's clock anew; when that read
// fails the failure is shown and logged at once and the answer is no value
// (an invalid QVariant). For callers that only show the date.
QVariant LIB_GetSysValue(int index);
// The same as text into value. false when the server's clock could not be
// read: value is then "" and the failure is pending, as after a failed
// select, for the caller to report with LIB_ShowDBError once it has undone
// what it began. Every caller that writes or decides with the date uses this
// one and stops on false.
bool LIB_GetSysValue(int index, QString& value);

// A system parameter by number, converted by the number (flags, numbers,
// trimmed texts, parts of parameter 14 ...).
QVariant LIB_GetSysPara(int number);

// The same two as texts.
inline QString LIB_SysValueText(int index) { return LIB_GetSysValue(index).toString(); }
inline QString LIB_SysParaText(int number) { return LIB_GetSysPara(number).toString(); }

// The stored value of the first system parameter whose code, trimmed of
// blanks, equals code exactly (case matters; code itself is not trimmed);
// "" when there is none.
QString GetSysParaText(const QString& code);

// The server's current date and time "yyyy-mm-ddhh:mm:ss". The first form
// reports a failed read at once and answers ""; the second leaves it pending
// (code 1003, the call named as the statement) and answers false.
QString LIB_GetServerDate();
bool LIB_GetServerDate(QString& value);

// A routine that reads the clock once per item of one batch (a slip per
// notice) opens this scope: of the reads that fail inside it (through the
// reporting forms above and LIB_GetSysValue(index)), the first is shown as
// always and the later ones are only logged. A clock that stays down for
// the batch is one message, not one per item. Scopes nest; the outermost
// decides.
class LIB_OneClockMessage {
public:
    LIB_OneClockMessage();
    ~LIB_OneClockMessage();
    LIB_OneClockMessage(const LIB_OneClockMessage&) = delete;
    LIB_OneClockMessage& operator=(const LIB_OneClockMessage&) = delete;

private:
    bool m_outermost;
};

// Closes the database and ends the program at once. While a hook is set
// (tests: "the program would end here") the hook runs instead and the call
// returns; every caller therefore returns straight after calling it.
void LIB_EndProgram();
void LIB_SetEndProgramHook(std::function<void()> hook);

// Centres a window on the screen (top flag set: at the top edge).
void LIB_CenterForm(QWidget* form, int topFlag);
// Unloads a window and clears the reference; an unloaded window is no
// failure. The window is closed at once and deleted when control returns to
// the event loop (it may be unloading itself from one of its own handlers).
void LIB_UnloadWidget(QWidget* form);
template <class T>
void LIB_UnloadForm(T*& form) {
    LIB_UnloadWidget(form);
    form = nullptr;
}
template <class T>
void LIB_UnloadForm(QPointer<T>& form) {
    LIB_UnloadWidget(form.data());
    form.clear();
}
// Unloads the shared wait window.
void LIB_UnloadWaitMsg();
