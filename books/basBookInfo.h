#pragma once
// basBookInfo: what the book window and its search dialog share: the hit
// list, the dialog's loaded flag, the tab keys with their captions and
// column lists, and the SQL of the two book searches (built here so that
// they can be checked without a window).
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

#include "SelectResult.h"

// The titles of the last book search: field 0 marc_rec_no, one record per
// title. Filled together with the brief-record table for the same records.
extern SelectResult g_varBookHitList;
// 1 while the book search dialog is loaded (shown or waiting hidden).
extern int g_intMarcNoSeekLoaded;

// ---------------------------------------------------------------------------
// Tabs

// The seventeen tab keys in tab order (index 1 = BaseInfo).
const QStringList& BookTabKeys();
// The caption of a tab key; "" for an unknown key.
QString BookTabCaption(const QString& key);
// The column captions (from column 1) of the detail grid for a tab key; for
// CallNoInfo those of the summary rows (同种书刊). Empty for MarcInfo and
// for a key without columns.
QStringList BookTabColumns(const QString& key);
// The captions of the copy grid of the tab CallNoInfo (复本情况).
QStringList BookCopyColumns();
// The copy-grid column hidden after every reset (当前所在地).
constexpr int kCopyGridHiddenCol = 5;

// ---------------------------------------------------------------------------
// Searches

// A search value as both book searches prepare it for a path code: trimmed
// and upper-cased, stopwords removed when the code's index group uses them,
// blanks normalised for index paths (holdings paths keep inner blanks), cut
// to the maximum search width in display columns.
QString BookSearchValue(const QString& code, const QString& text);

// The quick search's select for a path code and a prepared value (not
// empty): a prefix search over call numbers (91), property numbers (92),
// barcodes (93) or the code's index group (05 also in the other ISBN form).
QString BookQuickSearchSql(const QString& code, const QString& value);

// The match operators of the search dialog, in list order.
struct MatchOperator {
    QString caption;
    QString op;  // the SQL operator, blanks around it
};
const QVector<MatchOperator>& BookMatchOperators();

// One condition row of the search dialog: the path's index in the path
// table (-1: no path, the row takes no part), the operator's index and the
// value as typed.
struct BookSeekRow {
    int path = -1;
    int op = 0;
    QString value;
};
// The dialog's select over the rows joined with AND; "" when no row has
// both a path and a value left after preparation.
QString BookSeekSql(const QVector<BookSeekRow>& rows);

// ---------------------------------------------------------------------------
// Printing

class PlatformGrid;
// The print table of a grid: table[column][row] from 0; row 0 the captions,
// column 0 left empty (the preview's record-number column); columns 1.. the
// grid's columns 1 to the last. allRows: every row, hidden ones included;
// otherwise the data rows whose column-0 cell carries the row mark. An
// empty table (no column) when there is nothing to print.
QVector<QVector<QString>> BookPrintTable(const PlatformGrid* grid, bool allRows);

// The back colour of a row marked for printing (column-0 cell).
QColor BookRowMarkColor();
// Back to a fresh run's state (test support).
void ResetBookInfo();
