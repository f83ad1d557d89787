#pragma once
// The table dialogs of a result-set export ("导出到"): a new table with one
// text field per entry of the exported-column table, or a table the file
// already has. frmExpAccessTable shows a drop-down of the file's tables;
// frmExpTable (with its mode: 0 the file was just created, 1 it existed) a
// list. OK sets g_strExpTable (basExport.h). No window opens them yet.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmExpAccessTable : public QDialog {
    Q_OBJECT
public:
    // listStyle: frmExpTable's list and mode instead of the drop-down.
    explicit frmExpAccessTable(bool listStyle = false, QWidget* parent = nullptr);

    int mode = 0;  // frmExpTable: 0 the file was just created, 1 it existed
    QRadioButton* optTable[2] = {nullptr, nullptr};
    QLabel* lblTable = nullptr;
    QLineEdit* txtTable = nullptr;
    QComboBox* cboTable = nullptr;
    QListWidget* lstTable = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // frmExpTable: false when the file could not be read (logged; the
    // dialog closes).
    bool Form_Load();
    void optTable_Click(int index);
    virtual bool cmdOK_Click();

protected:
    bool fillTables();
    bool m_listStyle;
    int m_newHeight = 1600;  // twips: the window without its list
};

class frmExpTable : public frmExpAccessTable {
    Q_OBJECT
public:
    explicit frmExpTable(QWidget* parent = nullptr);
};
