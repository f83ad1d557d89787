#pragma once
// frmFlexPrtNode: the small pop-up in which the worker types the two MARC
// subfield designators of a column ("200a" for CN records, "245a" for US
// records). Enter accepts when at least one box holds a valid designator and
// neither an invalid one; Esc, or another window of the program becoming
// active, gives up. It is opened modally for one cell of a grid (ShowNote)
// and deleted when it closes, so every opening starts with nothing accepted.
//
// On the preview's table the accepted designators become the column's spec
// "$CN;US." in the hidden identity row (row 1) and the preview fills the
// column when the pop-up closes; on any other grid (a settings list) the
// cell itself takes "CN;US.".
#include <QDialog>

class PlatformGrid;
class QFrame;
class QLabel;
class QLineEdit;

class frmFlexPrtNode : public QDialog {
    Q_OBJECT
public:
    explicit frmFlexPrtNode(QWidget* parent = nullptr);

    QFrame* frmCnt = nullptr;
    QLabel* lbl[3] = {nullptr, nullptr, nullptr};
    QLineEdit* txtCN = nullptr;
    QLineEdit* txtUS = nullptr;

    // 1 a valid designator (three digits and a lowercase letter), 0 empty,
    // -1 anything else; the text is trimmed first.
    static int CheckMarcField(const QString& text);

    // Opens the pop-up beside the cell (row, col) of the grid, modally; the
    // boxes hold what the caller wrote into them. True when designators were
    // accepted.
    bool ShowNote(PlatformGrid* grid, int row, int col);
    bool Accepted() const { return m_accepted; }

    // The keys of either box: Enter tests and accepts, Esc gives up.
    void txt_KeyPress(QLineEdit* box, int key);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void done(int result) override;

private:
    PlatformGrid* m_grid = nullptr;
    int m_row = 0;
    int m_col = 0;
    bool m_accepted = false;
    bool m_inMessage = false;
};
