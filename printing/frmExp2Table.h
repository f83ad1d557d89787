#pragma once
// frmExp2Table ("导出到"): the table of the database file that the preview's
// Access export writes into: a new table named by the worker, or one of the
// file's tables. OK writes the rows in one transaction, with a progress bar;
// a failure shows the database's own text and leaves no row of it behind.
#include <QDialog>

class PlatformGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

class frmExp2Table : public QDialog {
    Q_OBJECT
public:
    explicit frmExp2Table(QWidget* parent = nullptr);

    // Set by the caller before the dialog loads.
    PlatformGrid* vsfExp = nullptr;
    int iRowStart = 2;
    int mode = 0;  // 0 the file was just created, 1 it existed

    QGroupBox* fraTable = nullptr;
    QRadioButton* optTable[2] = {nullptr, nullptr};
    QLabel* lblTable = nullptr;
    QLineEdit* txtTable = nullptr;
    QListWidget* lstTable = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QProgressBar* prgExp = nullptr;

    // Load: the file's tables when it existed. False when the file cannot be
    // had for exclusive use (the reason written to the log): the dialog must
    // not be shown then.
    bool Form_Load();
    void optTable_Click(int index);
    void lstTable_Click();
    void txtTable_Change();
    // OK: the table created when new, then the rows; true when written.
    bool cmdOK_Click();

    // A text of digits and points only (kept for later callers).
    static bool IsNumberText(const QString& text);
};
