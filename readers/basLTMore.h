#pragma once
// basLTMore: small services of the reader search that other windows use: the
// five pick lists loaded at start, system parameters read by text code, and
// the resolution of scanned virtual-card and QR codes into card numbers.
#include <QString>
#include <QStringList>

#include "CurrentReader.h"
#include "LibEnv.h"
#include "ReaderPickLists.h"
#include "SelectResult.h"

class frmRedrInfo;
class frmRedrSearch;

// ---- Reader lists from a text file
//
// The window running an import (cmdFile of the reader search); the format
// dialog and LoadRedrFromFile answer and read through it. Empty outside an
// import.
extern frmRedrSearch* g_objImportCaller;

// The ids of a reader-list file's text: with an empty separator one id per
// line; otherwise pieces ended by the whole separator text or by a line
// break. Each id trimmed of blanks and upper-cased; empty ones dropped.
QStringList ParseRedrIds(const QString& text, const QString& separator);
// The file's ids (read as GBK); an empty list when it cannot be read.
QStringList ReadRedrFile(const QString& path, const QString& separator);
// Asks the format (frmDataType) and the file (the caller's open dialog),
// reads the ids and calls CallGetReaderData. A cancel ends it silently; a
// failed call is reported.
void LoadRedrFromFile();
// Hands the ids to the server (LT_COMMON.GetReaderData), which leaves the
// certificate numbers of their readers in the session's lt_tmp_table. kind 1:
// card barcodes, 0: certificate numbers. 0, or -1 when the list is empty
// (nothing sent) or the call failed (its error left pending).
int CallGetReaderData(int kind, const QStringList& ids);

// ---- Scanned virtual cards and QR codes
//
// A reader may show a virtual card instead of the plastic one: the scanner
// then types a long code into the reader box. The reader boxes (the desk's
// txtReader, the reader window's query box) hand their trimmed text to
// ResolveRedrCode when g_strQrType is "1", "3" or "4", and go on with the
// answer in place of the text; an empty answer means the worker has already
// been told why, and the lookup stops.
//
// g_strQrType (QR_TYPE) "1": an 18-character code starting with g_strQrId
// (QR_ID) is asked of the e-card service, g_strQrAddr + "?auth_code=" + code.
// "3": a code longer than 20 characters is asked of the decode service,
// g_strQrAddr + code; "4": the same, and also a shorter code that is no
// known card number. Without an address (QR_ADDR empty) nothing is asked.
// The code goes into the address URL-encoded, so what a scanner types cannot
// change the request. Each request waits on the caller's transfer control
// (its own time-out, 60 seconds on the windows' controls); a control that is
// still busy with an earlier request, a service that does not answer and an
// error status all count as the service being busy: the e-card query shows
// "网络忙" and stops the lookup, the decode shows "解码失败" and the scanned
// code itself goes on.

class InetTransfer;

// The text the caller's lookup continues with ("" means stop).
QString ResolveRedrCode(const QString& code, InetTransfer& transfer);
// The card of the reader the e-card service names for the code (the first
// in the order card state descending, newest operation first); "" after a
// failure, which has been shown and written to the log.
QString QueryEcardReader(const QString& code, InetTransfer& transfer);
// The card of the reader number the decode service reads from a QR code:
// the first card whose cert_id or card number is the upper-cased answer;
// the upper-cased answer itself when no card matches; "" after a failure
// (shown and logged).
QString DecodeQrReader(const QString& code, InetTransfer& transfer);
// Whether a card with that number (kind 1) exists. A failed select is
// reported and answers true, as does any other kind: nothing is decoded on a
// doubt.
bool RedrValueExists(int kind, const QString& value);

// Back to a fresh run's state (test support): the pick lists, the campus
// table and the flags g_intAutoSearch and g_intRedrSearchLoaded.
void ResetItemLists();

// The location group (location_property) of a location, from the location
// table loaded at login (the first row whose code equals the argument
// exactly); the code itself when the location is not in the table, so two
// unknown locations compare equal only when their codes do.
QString GetLocaProperty(const QString& location);

// After a "FOR UPDATE nowait" select was refused because another desk holds
// the rows (error 54, already reported and rolled back by the caller): runs
// the same select without "nowait", so the window waits until the other desk
// releases the rows (at most the session's lock wait), then rolls back to
// let them go again. The caller's operation is not redone; the worker runs
// it again. Returns 0; the select's own outcome is not used.
int WaitRowLock(const QString& sql);

// The name of a restriction kind (limit_type_code) from the limit-type table
// loaded at login (the first row whose code equals the argument exactly);
// the code itself when the table does not hold it.
QString GetLimitTypeName(const QString& code);

// The campus code table: code, name, second name. Nothing in the system
// fills it, so campuses show as their codes.
extern SelectResult g_varCampusCode;
// The name (which 0) or second name (any other) of a campus; the code itself
// when the campus table does not hold it.
QString GetCodeName(const QString& code, int which);

// The location groups of the library, as the list pages of the stacks and
// desk windows show them: the distinct location_property values of
// location_lst in ascending order into groups (one field), and the name of
// each, in the same order, into names. A group whose locations carry exactly
// one non-empty location_dept is named by it; otherwise the fixed codes have
// their names ("01" 借书处 ... "13" 分馆) and any other group is "新增组"
// with its position (from 1, at least two digits): before it in the stacks'
// lists ("04新增组"), after it in the return-to-stacks lists ("新增组07").
// 0, or -1 after a failed select, which is reported; names then holds the
// groups named so far.
enum class GroupNumbering { NumberFirst, NumberLast };
int LoadLocaGroupNames(SelectResult& groups, QStringList& names,
                       GroupNumbering numbering = GroupNumbering::NumberFirst);

// ---- Readers found by a key typed into the reader window's query box
//
// Each lookup finds every reader whose key begins with the text (a LIKE
// pattern: the text and "%"; "%" and "_" the worker types keep their pattern
// meaning, a backslash is an ordinary character) and hands the outcome to
// the reader window: one reader is shown at once (lRedrSearch 0), several
// fill the window's reader list and the first is shown (lRedrSearch 1,
// g_intAutoSearch 1, the first reader's cert id in g_strRedrCertId and
// g_strRedrBarcode), none gives the kind's message and leaves the window as
// it was. Card barcode, cert id, identity card and other number compare the
// text upper-cased, the name as typed. mode names the calling situation; the
// reader window always passes "". A failed select is reported.
void SeekRedrByBarcode(const QString& text, frmRedrInfo* window, const QString& mode);
void SeekRedrByCertId(const QString& text, frmRedrInfo* window, const QString& mode);
void SeekRedrByIdCard(const QString& text, frmRedrInfo* window, const QString& mode);
void SeekRedrByName(const QString& text, frmRedrInfo* window, const QString& mode);
void SeekRedrByCode06(const QString& text, frmRedrInfo* window, const QString& mode);

// 1 while the reader search window (frmRedrSearch) is loaded, else 0.
extern int g_intRedrSearchLoaded;

// The screen's pointer as the reader lookups set it: the hourglass (shown
// once, however often it is asked for) or the default (every override gone).
void RedrPointer(bool busy);
