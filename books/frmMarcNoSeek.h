#pragma once
// frmMarcNoSeek: the book window's search dialog. Five condition rows (a
// search path, a match operator, a value) joined with AND into one select
// over the index and holdings tables; the titles found go back to the book
// window through varBookLst and its yesSel. After a search the dialog hides
// and stays loaded, so the book window can show it again as it was left.
#include <QDialog>
#include <QPointer>

#include "SelectResult.h"

class EditGridHook;
class PlatformGrid;
class QComboBox;
class QPushButton;
class frmBookInfo;

class frmMarcNoSeek : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog for the book window (the load steps run here: rows
    // on the first five paths, the quick search taken over into row 0, the
    // search run at once when a reader lookup asked for it).
    explicit frmMarcNoSeek(frmBookInfo* book);
    ~frmMarcNoSeek() override;

    static constexpr int kRows = 5;
    QComboBox* cboIndex[kRows];
    QComboBox* cboOperator[kRows];
    PlatformGrid* txtValue[kRows];
    QPushButton* cmdSearch;
    QPushButton* cmdCancel;

    // The titles of the last search: field 0 marc_rec_no.
    SelectResult varBookLst;

    // Builds and runs the select from the rows: 0 when it ran (also without
    // hits), -1 when it did not (no condition, a database failure).
    int intBookSeek();
    // The value of a row's box.
    QString RowValue(int row) const;
    void SetRowValue(int row, const QString& text);
    // Unloads the dialog (the book window starting afresh, Cancel, the
    // title bar's close).
    void subUnload();

public slots:
    void cmdSearch_Click();
    void cmdCancel_Click();
    void cboIndex_Click(int row);
    void cboOperator_Click(int row);
    void txtValue_Enter(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void subValueChanged();

    QPointer<frmBookInfo> m_book;
    EditGridHook* m_hook[kRows];
};
