#pragma once
// frmExp2Table ("导出到"): the table of the database file that the preview's
// Access export writes into: a new table named by the worker, or one of the
// file's tables, chosen as in frmExpTable. OK writes the rows in one
// transaction, with a progress bar; a failure shows the database's own text
// and leaves no row of it behind.
#include "frmExpAccessTable.h"

class PlatformGrid;
class QProgressBar;

class frmExp2Table : public frmExpTable {
    Q_OBJECT
public:
    explicit frmExp2Table(QWidget* parent = nullptr);

    // Set by the caller before the dialog loads (with mode).
    PlatformGrid* vsfExp = nullptr;
    int iRowStart = 2;

    QProgressBar* prgExp = nullptr;

    // OK: the table created when new, then the rows; true when written.
    bool cmdOK_Click() override;

    // A text of digits and points only (kept for later callers).
    static bool IsNumberText(const QString& text);
};
