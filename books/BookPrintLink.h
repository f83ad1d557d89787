#pragma once
// The book window's link to the list print preview: the shared print table
// that the preview prints, and the opening of the preview by name.
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

// Puts a table (indexed [column][row]) into the shared print table.
void StorePrintTable(const QVector<QVector<QString>>& table);
// The text of a cell of the shared print table ("" outside it).
QString PrintTableText(int row, int col);

// Opens the list preview frmFlexPrint modally over the print table: plain
// list (simplePrint 1) or with MARC columns, report name app, information
// lines info[0..6] (title, four lines above the grid, two below). Tells the
// worker that the function is not available while no preview is registered.
void ShowListPreview(QWidget* owner, const QString& app, int simplePrint, const QStringList& info);
