#pragma once
// basLTMore: small services of the reader search that other windows use: the
// five pick lists loaded at start and system parameters read by text code.
#include <QString>

#include "SelectResult.h"

// The value lists of five condition rows of the reader search (item types
// "11" to "15" of tmp_itemlist), loaded once at start and never reloaded.
extern SelectResult g_varItemList11;  // reader code01
extern SelectResult g_varItemList12;  // occupation
extern SelectResult g_varItemList13;  // duty
extern SelectResult g_varItemList14;  // position
extern SelectResult g_varItemList15;  // department

// Loads the five pick lists in the order 11 to 15. limit 1 keeps each list
// to 999 entries (cut before the ordering); any other value loads them all.
// 0 when all five loaded; -1 after the first failed select, which is
// reported (the lists after it stay unloaded).
int LoadItemLists(int& limit);

// The stored value of the first system parameter whose code, trimmed of
// blanks, equals code exactly (case matters; code itself is not trimmed);
// "" when there is none.
QString GetSysParaText(const QString& code);

// Set to 1 by the reader lookups by key when several readers match: the
// search window opened next (the book search dialog, the reader search)
// runs its search at once and clears it.
extern int g_intAutoSearch;

// Back to a fresh run's state (test support).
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
