#pragma once
// frmRedrSearch (读者通用查询): the general reader search. The reader window
// opens it modally with the kind and text of its query box (idxCbo, txtCbo);
// the worker combines conditions, or gives a range of card barcodes, cert
// ids, card expiry or registration dates, runs the query, picks one reader
// card and confirms. The answer goes back through m_blnIfSelect,
// m_strRedrID, m_strRedrBarcode and m_strCertFlag.
//
// OK and Cancel only hide the window: it stays loaded, with its conditions
// and results, until the caller unloads it (or the close box does).
// g_intRedrSearchLoaded is 1 while it is loaded.
//
// The window only reads, in the session's own autocommit mode; the one
// transaction it opens, around an import from a text file (cmdFile), is
// committed before the click ends, so nothing it does can leave one open on
// the session every window shares.
#include <QDialog>
#include <QString>
#include <QVariant>
#include <QVector>

#include "SelectResult.h"

class PlatformGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmRedrSearch : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int idxCbo MEMBER idxCbo)
    Q_PROPERTY(QString txtCbo MEMBER txtCbo)
    Q_PROPERTY(bool m_blnIfSelect MEMBER m_blnIfSelect)
    Q_PROPERTY(QString m_strRedrID MEMBER m_strRedrID)
    Q_PROPERTY(QString m_strRedrBarcode MEMBER m_strRedrBarcode)
    Q_PROPERTY(QString m_strCertFlag MEMBER m_strCertFlag)
public:
    explicit frmRedrSearch(QWidget* parent = nullptr);
    ~frmRedrSearch() override;

    // ---- public members, as a fresh window has them
    SelectResult m_varRedrInfo;   // the last successful query's result
    int m_intQueryOption = 0;     // 0 front match, 1 exact match
    QString m_strRedrID;          // cert_id of the chosen row
    QString m_strRedrBarcode;     // card barcode of the chosen row
    QString m_strCertFlag;        // card state code of the chosen row
    bool m_blnIfSelect = false;   // closed with OK
    int idxCbo = 0;               // the caller's lookup kind (0..4)
    QString txtCbo;               // the caller's query text, to pre-fill
    bool r_blnOpen = false;       // text-file import: go on
    QString r_strInput;           // text-file import: separator ("" one id per line)

    // The condition rows (1..13) and what each adds to the query.
    static constexpr int kRows = 13;
    static constexpr int kModes = 6;
    // The session's own work table of an import (its rows go at commit).
    static constexpr const char* kImportTableDdl =
        "create temporary table if not exists lt_tmp_table (text varchar(30)) on commit delete rows";

    // ---- controls (named as designed)
    QGroupBox* fraSel = nullptr;
    QRadioButton* optSel[kModes] = {};
    QGroupBox* fraSearch = nullptr;
    QRadioButton* optFrontMatch = nullptr;
    QRadioButton* optAllMatch = nullptr;
    QLabel* lblFrom = nullptr;
    QLabel* lblTo = nullptr;
    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtTo = nullptr;
    QLineEdit* txtFromDate = nullptr;
    QLineEdit* txtToDate = nullptr;
    QGroupBox* fraSelOut = nullptr;
    QRadioButton* optOut[2] = {};
    QPushButton* cmdFile = nullptr;
    QPushButton* cmdQuery = nullptr;
    PlatformGrid* spdRedrQuery = nullptr;
    PlatformGrid* spdQueryResult = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblQueryResult = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdExit = nullptr;

    // The opening steps: conditions and their lists, mode 0 and front
    // match, the caller's text in the row of its kind and, when a row holds
    // text, the query at once. The caller sets idxCbo and txtCbo first.
    void Form_Load();
    bool Loaded() const { return m_blnLoaded; }

    // ---- the condition rows
    // The value of a row (1..13) as its cell holds it.
    QString RowValue(int row) const;
    // Types a value into a row: a text row's box, or a list row's text (an
    // editable list takes any text; a fixed list only one of its entries).
    void SetRowValue(int row, const QString& text);
    // Chooses entry `index` of a list row's value list (-1: none).
    void ChooseRowEntry(int row, int index);
    // The entry chosen in a list row (-1: none or a typed text).
    int RowEntry(int row) const;
    // The entries of a list row's value list.
    QStringList RowEntries(int row) const;
    // The walk after a change: leading empty rows trimmed in place; the
    // query button enabled when a row holds a value or the mode is a range.
    // Without trimInPlace (while a row is typed) only the button follows.
    void subCheckRows(bool trimInPlace = true);
    // Enter in the condition grid: rows 1-4 and 10 trimmed and upper-cased,
    // then the query (whatever the button's state).
    void spdRedrQuery_Enter();
    // The grid lost the focus: rows 1-4, 6, 7 and 10 trimmed and upper-cased.
    void spdRedrQuery_LostFocus();

    // The SQL literal of a condition value: option 0 the text with "%" (the
    // text made a LIKE pattern), option 1 the text alone, any other option
    // an invalid value.
    static QVariant strMatchValue(int option, const QString& text);
    // Whether a date box's text reads as a date; its "yyyy-mm-dd" form.
    static bool ReadDate(const QString& text, QString* normalised);

    // Shows a select result of the query in the result grid, one row per
    // reader (the query's first card of each).
    void subShowResult(const SelectResult& result);

    // The selected result rows (1..), in order.
    QList<int> SelectedRows() const;
    // A click on a result row (as the grid reports it).
    void spdQueryResult_Click(int row);

public slots:
    void optSel_Click(int index);
    void optFrontMatch_Click();
    void optAllMatch_Click();
    // Builds the query from the mode and the conditions into g_strSql, runs
    // it and shows the result. 0 after a shown result, -1 when the query
    // stopped (a message) or failed (reported).
    int cmdQuery_Click();
    void cmdOK_Click();
    void cmdExit_Click();
    void cmdFile_Click();
    void subInitSpd();
    void txtFrom_LostFocus();
    void txtTo_LostFocus();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void subInitCondGrid();
    int currentMode() const;
    void trimUpperRows(std::initializer_list<int> rows);
    void enableRanges(bool ranges, bool dates);
    bool isInsideConditions(QWidget* w) const;

    bool m_blnLoaded = false;
    bool m_blnUnloaded = false;
    int m_intMode = 0;
    // The value editors of the condition rows: a text box for rows of typed
    // values, a list for rows with value lists (rows 5-9, 11-13).
    QLineEdit* m_txtRow[kRows + 1] = {};
    QComboBox* m_cboRow[kRows + 1] = {};
    // The codes behind the entries of the reader-type and department lists
    // (the last entry, "[不定]", has none).
    QStringList m_typeCodes;
    QStringList m_depCodes;
};
