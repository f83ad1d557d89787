#pragma once
// BookTabGrid: the one way the book window's tab loaders fill a grid.
//
// Every tab of the book window is a select whose records become grid rows:
// select field i goes to column i + 1 (column 0 is the row-mark column that
// printing uses; a loader may number its rows there), some fields are shown
// in a display form (a stored date-time with a blank between date and time,
// a location code as its name), trailing fields may be read but not shown
// (a flag that only colours the row), and a row may get a text colour and a
// background colour from a given column on. Tabs of the copies of one title
// narrow the select to the copy the quick search names while the copy filter
// of the window is in force.
//
// How a loader uses it:
//
//     BookTabQuery q;
//     q.sql = "SELECT item.call_no, ..., lend_lst.pda_flag FROM item, lend_lst, reader WHERE item.marc_rec_no = "
//             + LIB_SqlQuote(w->m_strMarcNo) + " AND ...";
//     q.filterTable = "item";                      // "" when the tab ignores the copy filter
//     q.orderBy = " ORDER BY lend_lst.lend_date DESC";
//     BookGridFill how;
//     how.forms = {{3, BookCellForm::LocationName}, {8, BookCellForm::DateTimeBlank}};
//     how.hiddenTail = 1;                          // pda_flag: read, not shown
//     how.colours = [](const SelectResult& r, int row) { ... return BookRowColours{...}; };
//     BookFillGrid(w, w->vsInfo, q, how);
//
// The statement runs through the shared buffer (g_strSql, g_varResult,
// g_intRet); a failure is reported through LIB_ShowDBError and leaves the
// grid as it was. The rows go into the grid's model in one pass with its
// drawing off, and drawing is on again when the fill returns. The tab switch
// itself writes the row count into the corner cell afterwards.
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "SelectResult.h"

class PlatformGrid;
class frmBookInfo;

// How a field is shown.
enum class BookCellForm {
    AsStored,       // the field's text (numbers in their plain decimal form)
    DateTimeBlank,  // "yyyy-mm-ddhh:mm:ss" as "yyyy-mm-dd hh:mm:ss"; "" as " "
    LocationName,   // the location's name, the code itself when unknown
};

// The colours of one grid row. An invalid colour leaves the cells with the
// grid's own (black text on white).
struct BookRowColours {
    QColor fore;
    int foreFrom = 0;  // first column of the text colour (to the last column)
    QColor back;
    int backFrom = 0;  // first column of the background colour
};

// The colours the loan tabs use.
QColor BookOverdueColour();   // red text of an overdue loan (255, 0, 0)
QColor BookPdaColour();       // light yellow background of a pda_flag loan (255, 255, 223)
QColor BookHighlightColour(); // blue text of the copy the quick search names (0, 0, 255)

// The statement of a tab: sql holds the select with its conditions; the
// copy filter of the window for filterTable (a table with prop_no and
// bar_code; "" for none) and then orderBy are appended.
struct BookTabQuery {
    QString sql;
    QString filterTable;
    QString orderBy;
};

struct BookGridFill {
    // Display forms by select field (0-based); fields not named are shown as
    // stored.
    QHash<int, BookCellForm> forms;
    // The number of trailing fields that are read but not shown.
    int hiddenTail = 0;
    // Column 0 of each new row gets its row number (continuing after the
    // rows already there when appending).
    bool numberRows = false;
    // Keep the grid's rows and add the records below them; without records
    // the grid is left alone. Otherwise the grid's data rows are replaced and
    // a select without records leaves the caption row alone.
    bool append = false;
    // Rewrites the cells of a record's row (cells[0] is column 0) after the
    // display forms: codes into words, amounts into money and the like.
    // none: the cells as the forms made them.
    std::function<void(const SelectResult& result, int row, QStringList& cells)> rewrite;
    // The colours of the row of a record (result row, from 2); none: no
    // colours.
    // Both are called for the rows of a long list in ranges side by side, on
    // several threads at once: they may only read (the result, fixed texts,
    // the code tables) and change nothing but the row's own cells.
    std::function<BookRowColours(const SelectResult& result, int row)> colours;
};

// The text of a stored date-time with a blank after its date.
QString BookDateTimeText(const QString& stored);

// Location names looked up once per code for the life of one fill (a long
// loan history names the same few locations over and over).
class BookLocationNames {
public:
    QString operator()(const QString& code);

private:
    QHash<QString, QString> m_names;
};

// The full statement of a tab query for the window (copy filter included).
QString BookTabSql(const frmBookInfo* w, const BookTabQuery& query);

// Runs the tab query and fills the grid. The number of records written; -1
// when the select failed (reported).
int BookFillGrid(const frmBookInfo* w, PlatformGrid* grid, const BookTabQuery& query, const BookGridFill& how);
// The fill alone, from a select result already read: the number of records.
int BookFillFromResult(PlatformGrid* grid, const SelectResult& result, const BookGridFill& how);

// Fills rows built by the loader itself (cells from column 0) in one pass
// with the grid's drawing off, replacing the data rows or appending to them,
// then colours them (colours by row of `rows`; shorter or empty: the rest
// uncoloured). Drawing is on again afterwards.
void BookFillRows(PlatformGrid* grid, const QVector<QStringList>& rows, const QVector<BookRowColours>& colours,
                  bool append);
