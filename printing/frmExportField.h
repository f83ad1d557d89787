#pragma once
// frmExportField ("导出"): which fields a result-set export writes and where
// each takes its value: a source column, a MARC display group, or a MARC
// subfield typed for CN and US records. Reads the source-column table and
// the CN display groups; OK fills the exported-column table (basExport.h).
// No window of the client opens it yet: it waits, with the other result-set
// export dialogs, for a caller.
#include <QDialog>

class PlatformGrid;
class QPushButton;
class zvCommandBar;

class frmExportField : public QDialog {
    Q_OBJECT
public:
    explicit frmExportField(QWidget* parent = nullptr);

    PlatformGrid* spdExp = nullptr;
    zvCommandBar* tbStandard = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Sheet columns (spreadsheet numbering: data rows from 1).
    enum { colName = 1, colSource = 2, colMarc = 3, colCN = 4, colUS = 5 };

    void Form_Load();
    // A choice in column 2 or 3 changed: locks and colours follow.
    void spdExp_Change(int col, int row);
    // "New", "Delete", "Up", "Down".
    void tbStandard_ButtonClick(const QString& key);
    // OK: the exported-column table written; false (dialog open) after the
    // message for a custom MARC row without two four-character subfields.
    bool cmdOK_Click();

    // Whether a cell is in use (unlocked, black) or not (locked, white).
    bool CellInUse(int col, int row) const;
    int ActiveRow() const;
    void SetActiveRow(int row);

private:
    void setInUse(int col, int row, bool inUse);
    void swapRows(int a, int b);
    QStringList m_sourceItems;
    QStringList m_marcItems;
};
