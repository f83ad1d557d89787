#pragma once
// The reader search's five pick lists: loaded once at start-up, before the
// login, and read only by the reader search window. They live in the common
// layer so that start-up loads them without reaching into the reader windows.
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
