#pragma once
// Reads of the bibliographic text columns. In a wide database (marc_data's
// text columns declared wider than 2000) those columns cannot be read as plain
// text: they are selected through the server's DUMP(column, 16), which gives
// the stored bytes in hexadecimal, and turned back into text here. Outside
// wide mode both selects behave as LIB_DB_Select.
#include <QString>

#include "SelectResult.h"

// Runs a query that already holds its dump expressions (the record reader).
// Does not clear the pending error state first. Status 0 / -1.
int LIB_DB_SelectDump(const QString& sql, SelectResult& result, int option = 0);
// Runs an ordinary query; in wide mode its summary columns (M_TITLE,
// M_AUTHOR ...) are first rewritten into dump expressions, and the rewritten
// text is left in sql. Clears the pending error state and honours
// g_blnSqlAbort like LIB_DB_SelectData. Status 0 / -1.
int LIB_DB_SelectMarc(QString& sql, SelectResult& result, int option = 0);

// The text one dump value encodes: the bytes after the "Typ=.. Len=..:"
// header taken in pairs as big-endian UTF-16 code units (an odd last byte is
// the high byte of a last unit). "" and "NULL" give "". *ok turns false for a
// byte that is not hexadecimal (the select then fails).
QString BM_DumpToBytes(const QString& dump, bool* ok = nullptr);

// The wide-mode rewrite of an ordinary query: the keywords select, distinct
// and from written in upper case anywhere, the column list taken apart at
// its commas (up to the first empty piece), each piece upper-cased and
// trimmed, and each piece naming a summary column wrapped in dump(...,16).
QString LIB_WideMarcQuery(const QString& sql);

// Applies the dump decoding to every text cell of a select result that
// begins with "Typ=" or is "NULL". False (and the result half decoded) when a
// value is not a valid dump.
bool LIB_DecodeDumpValues(SelectResult& result);
