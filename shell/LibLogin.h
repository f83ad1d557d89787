#pragma once
// The login core: a worker number and password tested against the database
// with lock-out after repeated refusals, plain or digested passwords and the
// password-strength rule; the workstation, rights and locations of the worker
// kept as the login state (LoginState.h); the rights test, the change of
// password and the names of this workstation and of the command-line words.
#include <QString>
#include <QStringList>

// Outcome of the last small modal dialog: the login window sets it False at
// the start of every attempt and True once a login has passed the strength
// rule (the main window reads it after a re-login).
extern bool g_blnOk;
// Left by LIB_GetClientName; nothing else reads them.
extern long g_lngProcessId;
extern long g_lngSessionId;

// The program's command line after its own path, as the system gives it
// (the arguments joined by blanks). The program's entry sets it once.
void LIB_SetCommandLine(const QString& commandLine);
// The program's entry: takes the command line from the arguments (joined by
// blanks) and blanks the password part ("worker/password": everything after
// the first "/") in the arguments themselves, so the process list does not
// show it while the program runs.
void LIB_TakeCommandLine(int argc, char** argv);
QString LIB_CommandLine();

// Tests worker and password and fills the login state. 0 when logged in; -1
// after the reason has been shown (nothing is shown for an unreadable
// lock-out parameter). handOver: the password came from a sibling program's
// command line ("worker/stored password"), so the worker's stored value
// (a digest in MD5 mode) opens as it stands; typed into a window it does not.
int LIB_Login(const QString& worker, const QString& password, bool handOver = false);

// Whether the logged-in worker holds the right (mode 0: a row of the
// worker's rights; ROOT holds every right). With show set a refusal shows
// ECM504 with the right's code.
// The last two steps of every login: the rights and the locations of
// g_strWorkerNo into g_varUserAuth and g_varUserLocation. A failed select is
// reported and gives -1.
int LIB_LoadWorkerRights();

bool LIB_HasRight(const QString& code, int mode = 0, bool show = true);

// True when the password meets the strength rule of system parameter 73
// (always without a rule; False for a rule that cannot be read).
bool LIB_CheckPwdRule(const QString& password);
// The rule in words ("长度不少于8位,包含大小写字母、数字、符号"); "" without a
// rule. A rule that cannot be read gives "" with *valid set false.
QString LIB_PwdRuleText(bool* valid = nullptr);

// Stores a new password for the worker (digested in MD5 mode). True when
// stored; False after a refused rule, a differing confirmation (ECM510) or a
// failed update.
bool LIB_ChangePassword(const QString& worker, const QString& newPassword, const QString& confirmation);

// Whether a stored password value is an MD5 digest (32 hexadecimal
// characters) rather than a password kept as typed.
bool LIB_IsPasswordDigest(const QString& stored);
// The stored form of a password in MD5 mode: the digest of its code-page
// bytes, taken of the upper-cased text when no strength rule is set.
QString LIB_PasswordDigest(const QString& typed);
// Whether a typed password opens a stored one. In MD5 mode (parameter 74
// "1") a stored digest is matched only by the digest of the typed text, never
// by the digest typed as text; a password still stored as typed is compared
// as text, letter case ignored unless caseSensitive.
bool LIB_PasswordMatches(const QString& typed, const QString& stored, bool caseSensitive);

// This computer's name as the system reports it (letter case kept); ""
// when unknown. The login upper-cases it for its comparisons.
QString LIB_GetComputerName();
// The name of the terminal client this session runs for (CLIENTNAME of the
// environment, full-width characters narrowed); "" when there is none.
QString LIB_GetClientName();
// The command line split into words at blanks and tabs: element 0 empty,
// elements 1.. the words; at most maxWords words (the rest is dropped).
QStringList LIB_GetArgs(int maxWords = 10);

// Back to a fresh run's state (test support).
void ResetLoginCore();
