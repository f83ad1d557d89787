#pragma once
// The loaders of the book window's record, holdings and loan tabs: the MARC
// record as tagged text (MarcInfo) and as labelled lines (Simple), the call
// numbers with their copy counts (BaseInfo), the holdings register with its
// per-location summary (CallNoInfo), the current loans (LendInfo), the loan
// history (LendHistory) and, on request, the backup loan history appended
// below it. Each reads the title the window shows (m_strMarcNo) afresh on
// every load; none writes to the database.
#include <QString>
#include <QVector>

#include "BookTabGrid.h"
#include "SelectResult.h"

class frmBookInfo;
struct MarcRecord;

// Plugs the loaders of these tabs into the window's loader table.
void RegisterBookRecordTabLoaders();

// ---- MarcInfo

// The number of characters that make up the next piece of a wrapped field
// body (the characters that fill the first 1000 display columns and one
// more), or -1 when the whole text fits. A character from U+0100 on takes
// two columns.
int intWrapPos(const QString& text);
// The record's fields as tagged text, one line per field in directory order
// (long bodies wrapped onto lines that begin with seven blanks), every line
// ending in CR LF; the subfield mark left as it is.
QString BookMarcText(const MarcRecord& rec);
// The character a code names in the system's code page (a double-byte code
// as lead and trail byte); "" when it names none.
QString BookAnsiChar(int code);
void subShowMarcText(frmBookInfo* w);

// ---- Simple
void subShowSimple(frmBookInfo* w);

// ---- BaseInfo and CallNoInfo
void subShowBaseInfo(frmBookInfo* w);

// A register entry with the values of its copy (item row of the same
// property number); without a copy: flag "", counters 0, dates "".
struct BookHolding {
    QString call_no, prop_no, bar_code, dis_location, cur_loca, year, vol_peri, book_stat_code, price,
        carrier_code, attachment, shelf_no, in_date, rec_flag_upt_date, resp_wkr, remark;
    QString book_lend_flag;
    qint64 year_circ_times = 0;
    qint64 total_circ_times = 0;
    QString fst_use_date, last_use_date;
};
// The entries of the register rows (the sixteen fields in order) merged with
// the copy rows (prop_no, book_lend_flag, year_circ_times, total_circ_times,
// fst_use_date, last_use_date): a copy row gives its values to every entry
// of its property number, a later copy row overriding an earlier one.
QVector<BookHolding> BookMergeHoldings(const SelectResult& registerRows, const SelectResult& copyRows);
// A circulation rate: sum / in-library count as "0.00%"; "" for no copy in
// the library.
QString BookCircRate(qint64 sum, qint64 inLibrary);
void subShowCallNoInfo(frmBookInfo* w);

// ---- LendInfo, LendHistory and the backup history
void subShowLendInfo(frmBookInfo* w);
void subShowLendHistory(frmBookInfo* w);
void subShowLendHistoryBak(frmBookInfo* w);
// The loan history's statement for a title (the backup table's with
// backup: no condition on the return date) and how its records are shown.
BookTabQuery BookHistoryQuery(const QString& marcNo, bool backup);
BookGridFill BookHistoryFill(bool backup);
