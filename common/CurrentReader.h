#pragma once
// The current reader: who is being served, handed from window to window
// through shared values instead of arguments (the reader dialogs, the fine
// window and the reader window read them).
#include <QString>

extern QString g_strCurCertId;    // cert_id of the reader served at the desk (or of the last return's borrower)
extern double g_dblReaderDebt;    // that reader's debt in yuan, kept only when 0.1 or more
extern QString g_strRedrCertId;   // cert_id of the reader shown by the reader window
extern QString g_strRedrBarcode;  // a card barcode of that reader

// Set to 1 by the reader lookups by key when several readers match: the
// search window opened next (the book search dialog, the reader search)
// runs its search at once and clears it.
extern int g_intAutoSearch;

void ResetCurrentReader();
