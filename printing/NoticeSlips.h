#pragma once
// Notices and receipts: recall notices, reminders and receipts (overdue
// fines, violations, loans, returns, payments, loss compensation) built from
// notice rows, for the notice preview frmPrtABF.
//
// Notice rows are a PrintTable as the caller hands it over: rows 1..N one
// notice each, the values in columns 1..K-1, the notice kind in the last
// column K. Only row 1's kind is read; it decides the kind of every row.
// Row 0 and column 0 are not read.
//
// Every notice is the kind's template file from the LT folder of the
// configuration directory, filled from its row, or, when there is no such
// file (or it gives nothing), the kind's built-in layout. A template is read
// whole in GBK and read again for every row, so a site may edit it between
// two prints without restarting. The client never writes these files.
//
// A notice that cannot be built (a row with fewer columns than its kind
// reads, an amount that is not a number, a template that cannot be read)
// throws SlipError from the routines below; subMakeSlips collects them with
// their rows and leaves those notices out.
#include <QPair>
#include <QString>
#include <QVector>

#include <stdexcept>

class PrintTable;

// Why a notice could not be built (the text the worker is shown).
class SlipError : public std::runtime_error {
public:
    explicit SlipError(const QString& reason);
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

// A notice row that gave no notice, and why.
struct SlipFailure {
    int row = 0;  // 0: the table held no notice at all
    QString reason;
    bool operator==(const SlipFailure& o) const { return row == o.row && reason == o.reason; }
};

// The kind groups. Kinds are matched exactly (letter case counts); a kind
// that is none of the known codes gives loss compensation receipts.
enum class SlipGroup { Recall, Remind, ExceedFine, Volt, Lend, Ret, Money, Print, Reg, Recp };
SlipGroup SlipGroupOf(const QString& kind);
// The kind of a table of notice rows: row 1, last column.
QString SlipKindOf(const PrintTable& notices);

// ---- template files (LT folder of the configuration directory)

// The template file of a group for a kind ("" for "Volt", which has none).
QString SlipTemplateFile(SlipGroup group, const QString& kind);
// The template's whole text, "" when the configuration directory is not set
// or the file does not exist; throws SlipError when it exists but cannot be
// read. The file's name and folder are found whatever their letter case.
QString ReadSlipTemplate(const QString& fileName);
// Replaces the bracketed placeholders of the list in one pass over the text:
// a value is never searched again, so a value holding "[票据号]" stays as it
// is; names not in the list, and "[ 姓名]", stay unchanged.
QString FillSlipPlaceholders(const QString& text, const QVector<QPair<QString, QString>>& values);

// The nine template functions: row r of the notice rows filled into the
// group's template, "" when there is no template file.
QString strAsbackSlip(const PrintTable& notices, int row);
QString strRemindSlip(const PrintTable& notices, int row);
QString strExceedFineSlip(const PrintTable& notices, int row);
QString strLendSlip(const PrintTable& notices, int row);
QString strRetSlip(const PrintTable& notices, int row);
QString strMoneySlip(const PrintTable& notices, int row);
QString strPrintSlip(const PrintTable& notices, int row);
QString strRegSlip(const PrintTable& notices, int row);
QString strRecpSlip(const PrintTable& notices, int row);

// The group's built-in layout filled from row r (lines ended by CR LF).
QString BuiltInSlip(SlipGroup group, const PrintTable& notices, int row);
// The notice of row r: the template text, else the built-in layout.
QString MakeSlip(SlipGroup group, const PrintTable& notices, int row);

// ---- computed values (the same for templates and built-in layouts)

// The number at the start of column 11 as a plain number ("12天" 12, "" 0).
QString SlipOverdueDays(const QString& column11);
// Column 5 minus column 6, both numbers, "0.00"; throws when one is not.
QString SlipMoneyAmount(const QString& column5, const QString& column6);
// The leading numbers of columns 5 and 6 (0 when none), difference "0.00".
QString SlipPrintAmount(const QString& column5, const QString& column6);
// Column 4 "0.00" when it is a number, else unchanged.
QString SlipRegAmount(const QString& column4);
// The absolute value of column 18 as a plain number; throws when it is not
// a number.
QString SlipRecpTotal(const QString& column18);

// ---- building the notice grid

// Builds the notices of every row into a new print table of rows 0..R and
// columns 0..cols (cols 1 or 2; R = N, or (N + 1) / 2 with two to a row):
// notice r in row r, column 1 (one to a row) or in row (r + 1) / 2, column 1
// for an odd r and 2 for an even r. Rows 0, column 0 and the cells of
// notices that failed stay empty. Replaces g_varPrintData and sets
// g_lngPrintRows and g_lngPrintCols to its bounds. Returns the failures.
// date: the day the notices are dated ("yyyy-mm-dd"), read by the operation
// they are for; "" asks the server's clock for every notice (inside an
// after-commit scope a failed read is told as the notices' missing date).
QVector<SlipFailure> subMakeSlips(const PrintTable& notices, int cols, const QString& date = QString());
// The message for the worker ("E..." for LIB_ShowMsg); "" when none failed.
QString SlipFailureMessage(const QVector<SlipFailure>& failures);
