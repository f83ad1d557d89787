#pragma once
// The print hand-over: how every list window of the client prints.
//
// A list window prints in this order:
//   1. It sets g_lngPrintCols (M, the number of data columns) and
//      g_lngPrintRows (N, the number of lines; at least 1: an empty list is
//      reported by the list window itself and never printed), dimensions
//      g_varPrintData anew with Redim(N, M) and fills it by ROW and COLUMN:
//        SetCell(0, c, caption)      c = 1..M, the column captions;
//        SetCell(r, c, cell)         r = 1..N, the line's cells as the list
//                                    shows them (any value; shown as text);
//        SetCell(r, 0, marc_rec_no)  the line's record number, or nothing for
//                                    a list whose lines carry no record.
//      The table stays untouched until the preview has closed (the preview
//      reads it again at every transposition) and the preview never writes it.
//   2. QWidget* w = FlexPrintPreview(this);   // frmFlexPrint, opened by name
//      SetWindowValue(w, "m_iSimplePrint", 0 or 1);  // 1: no record numbers
//      SetWindowValue(w, "m_strApp", "委托申请清单");   // report name, may be ""
//      Both before step 3: the preview takes them when it loads.
//   3. FlexPrintSetInfo(w, 0..6, text) writes the page texts lblInfo(0..6):
//      (0) the title, (1)(2) above the table, (3)(4) under it, (5)(6) the
//      closing lines. The first write loads the preview: it fills its table
//      from the print table and numbers the lines itself (m_iAddOrder = 1).
//   4. Optionally FlexPrintGrid(w) for direct formatting of the table
//      (grdOrder, a PlatformGrid: rows 0 captions, 1 hidden identity row,
//      2..N+1 the lines; column 0 the line numbers).
//   5. FlexPrintShowModal(w) shows it modally and returns when the worker has
//      closed it; the preview is then released, so the next print starts from
//      a freshly loaded window. Nothing comes back to the list window.
//
// Tests of list windows capture the preview instead of showing it: see
// PreviewCapture in tests/support/previewcapture.h.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

#include "PlatformGrid.h"

class QWidget;

// A two-dimensional table of variant cells addressed by row and column, with
// rows 0..LastRow() and columns 0..LastCol() after Redim. Reading a cell
// outside the bounds gives an empty value (a table whose bounds disagree
// with g_lngPrintRows/g_lngPrintCols prints its missing cells empty, never
// crashes); writing outside the bounds is refused (false).
//
// A list prints its lines without a second copy of them: SetLines takes the
// lines' own lists (the texts a list window or its grid holds) and shares
// them, each line's cells read where they stand in its list. A cell written
// afterwards is kept beside them; the lists stay as their owner has them.
class PrintTable {
public:
    // Dimensions the table anew, every cell empty: rows 0..lastRow, columns
    // 0..lastCol (a negative bound leaves the table empty).
    void Redim(int lastRow, int lastCol);
    // Dimensions the table as rows 0..lines.size() and columns
    // 0..captions.size(): row 0 the captions (columns 1..M), row r the line
    // lines[r - 1], whose cell in column c is its entry at[c] (none when
    // at[c] is negative or past the line's end). Column 0 is the entry at[0]
    // or, when that is negative, records[r - 1] (empty without records).
    // The lists are shared, not copied. With `first` and `count`, line r is
    // lines[first + r - 1] and there are `count` of them (the lines of a
    // list that hands on the lists it shows whole, see
    // PlatformGrid::SharedLinesInPlace, and what the list measured of them).
    void SetLines(const QStringList& captions, const QVector<QStringList>& lines, const QVector<int>& at,
                  const QStringList& records = {}, qsizetype first = 0, qsizetype count = -1,
                  const PlatformGrid::LinesMeasured& measured = PlatformGrid::LinesMeasured());
    // Back to undimensioned.
    void Clear();
    int LastRow() const { return m_lastRow; }
    int LastCol() const { return m_lastCol; }
    bool Contains(int row, int col) const {
        return row >= 0 && col >= 0 && row <= m_lastRow && col <= m_lastCol;
    }

    // The lines as SetLines took them, where line 1 stands in them, and the
    // entry of each column 0..M in them (negative: none), while no cell has
    // been written since: a preview shows them as they stand (lines
    // first..first+LastRow()-1), knowing what the list measured of them
    // (`measured`, when given). False for a table filled by cells.
    bool SharedLines(QVector<QStringList>& lines, qsizetype& first, QVector<int>& at,
                     PlatformGrid::LinesMeasured* measured = nullptr) const;

    QVariant Cell(int row, int col) const;
    // The cell as text, as the preview shows it.
    QString Text(int row, int col) const;
    bool SetCell(int row, int col, const QVariant& value);

private:
    // Where a cell of the shared lines stands: nullptr when it has none.
    const QString* lineCell(int row, int col) const;

    int m_lastRow = -1;
    int m_lastCol = -1;
    QVector<QVariant> m_cells;  // row-major, (m_lastCol + 1) a row; Redim only
    // SetLines: the shared lists, where each column stands in them, the
    // captions and the records of column 0, and the cells written since.
    bool m_shared = false;
    QVector<QStringList> m_lines;
    qsizetype m_first = 0;
    PlatformGrid::LinesMeasured m_measured;
    QVector<int> m_at;
    QStringList m_captions;
    QStringList m_records;
    QHash<qint64, QVariant> m_written;
};

// The shared print table and its upper bounds, written by the list window.
extern PrintTable g_varPrintData;
extern int g_lngPrintCols;  // M: data columns 1..M
extern int g_lngPrintRows;  // N: lines 1..N

// The shared print preview frmFlexPrint (opened by name through the window
// registry): created on first use, NOT loaded yet; nullptr when the printing
// windows are not registered.
QWidget* FlexPrintPreview(QWidget* owner = nullptr);
// Writes page text 0..6 (lblInfo(index)); the first write loads the preview.
void FlexPrintSetInfo(QWidget* preview, int index, const QString& text);
// The preview's table (loads the preview first).
PlatformGrid* FlexPrintGrid(QWidget* preview);
// Shows the preview modally (loading it first when no page text was written)
// and returns when it has been closed.
void FlexPrintShowModal(QWidget* preview);

// ---- The usual steps of a list window's print in one place.
// Steps 1 for a list of lines: the captions go into row 0, line r (from 1) of
// `lines` into row r: its entry 0 into column 0 (the record number), its
// entries 1..M into columns 1..M (missing entries stay empty). Sets
// g_lngPrintRows and g_lngPrintCols (M = captions.size()). The lines are
// shared with the caller, not copied.
void FillPrintTable(const QStringList& captions, const QVector<QStringList>& lines);
// The same from a grid's rows 1..MaxRows(): column c (from 1) of the table
// takes the grid's column gridCols[c - 1], column 0 recordOfRow(row) (empty
// without one). The grid's rows are shared, not copied. A long list's rows
// are taken in ranges side by side: recordOfRow runs on several threads at
// once and must only read. recordEntry: where the lists a grid shows shared
// from elsewhere (SetSharedTable) hold each line's record number; while
// every row still shows its shared list, column 0 reads it there and
// recordOfRow is not called (negative: always recordOfRow).
void FillPrintTableFromGrid(const PlatformGrid* grid, const QStringList& captions, const QVector<int>& gridCols,
                            const std::function<QString(int row)>& recordOfRow, int recordEntry = -1);
// Steps 2, 3 and 5: opens the preview with record numbers (m_iSimplePrint 0)
// and report name `app`, writes page texts 0..info.size()-1 and shows it
// modally. Without a registered preview the worker is told so.
void FlexPrintShowList(QWidget* owner, const QString& app, const QStringList& info);
// The closing page text of the lists: "制表日期：" the server's date
// "  经手人：" the worker.
QString FlexPrintClosingLine();

// Puts the print table back as a fresh run has it (tests).
void ResetPrintTable();
