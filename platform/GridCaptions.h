#pragma once
// Column widths of the windows' lists are given in characters (digits) of the
// font, which ideographs exceed by far: a caption such as "提交申请" would be
// cut. The lists widen a column to its caption after setting their widths.
#include <QFont>
#include <QStringList>

class PlatformGrid;

// Widens every shown data column whose caption (its text in the first fixed
// row) does not fit in the given font, the font the grid will show in (a
// grid not yet shown has not taken its window's font).
void KeepCaptionsWhole(PlatformGrid* grid, const QFont& font);

// Widens every shown data column whose caption names a date or a time
// ("日期", "时间") so that a full date-time ("2026-12-12 23:59:59") shows
// whole in the given font; columns already wide enough keep their width.
void KeepDateTimesWhole(PlatformGrid* grid, const QFont& font);

// Widens every shown data column to the widest of its cells, so that codes,
// dates, times and phone numbers show whole after a fill; a column is never
// widened past maxChars digits (a long title stays cut) nor narrowed.
void KeepCellsWhole(PlatformGrid* grid, int maxChars = 20);

// The same for the cells of one row (a row just added to a list).
void KeepRowWhole(PlatformGrid* grid, int row, int maxChars = 20);

// Identifiers, numbers, dates and amounts are never cut: every shown data
// column widens to its widest cell, however wide (no cap), except the
// columns of free text (titles, authors, publishers, addresses, remarks),
// which keep the width they were given; a free text that does not fit shows
// whole as its cell's tool tip. `freeText` names further free-text columns
// of this grid by caption. Columns are never narrowed.
void KeepValuesWhole(PlatformGrid* grid, const QStringList& freeText = {});

// What a column's caption (blanks ignored) says its texts are: free text
// (titles, authors, publishers, addresses, remarks, the operation log's
// transaction texts "事务内容一" to "事务内容三"), identifiers read at one
// glance (numbers, codes, barcodes, call numbers, card and identity numbers,
// dates and times, workstations, telephone numbers), or neither.
enum class CaptionKind { Unnamed, FreeText, Identifier };
CaptionKind KindOfCaption(const QString& caption);

// Whether a column holds free text: its caption (blanks ignored) names free
// text, or is one the grid was given by KeepValuesWhole.
bool IsFreeTextColumn(const PlatformGrid* grid, int col);

// For a grid whose texts wrap in their cells (rows as high as their texts):
// widens every shown column from firstCol on to its longest unbreakable
// text (a run without blanks and ideographs: an identity card, a date, a
// code, a Latin word), which wrapping cannot show in a narrower column.
void KeepUnbreakableWhole(PlatformGrid* grid, int firstCol);
