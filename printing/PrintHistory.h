#pragma once
// History reports: "保存到历史报表" (menuSave) keeps the preview's page in the
// database as it shows it: a header row in stat_result (name, options, page
// texts, counts) and one detail row per table row through
// insert_stat_result_detl, all in one transaction.
//
// The report number (ten digits, one more than the highest) is read inside
// that transaction after stat_result is locked against other saves, so two
// workstations saving at once get two numbers and both reports are kept.
// Any failure after the transaction began rolls it back: the shared session
// is never left inside a transaction.
#include <QString>

class PlatformGrid;
class frmFlexPrint;

// The detail text of one table row: the texts of its visible cells from
// column 1 on, joined by "|+|".
QString HistoryRowText(const PlatformGrid* grid, int row);
// The number after the highest one ("" = none): ten digits.
QString NextHistoryNumber(const QString& highest);

// Saves the page; 0 saved ("I保存完毕！" shown), -1 not saved (the database
// error shown; nothing written).
int subSaveHistory(frmFlexPrint* preview);
