#pragma once
// frmFindText (查找文本): finds a text in the cells of the lists of the open
// windows, one match per click. The main window's Tools → 查找表格文本
// (Ctrl+F) shows it modeless, owned by the main window, and calls
// InitFindText. "取消" only hides it, so the typed texts, the position and
// the pending match last for the run; the close box unloads it.
//
// Every list of the program is a PlatformGrid, standing for one of the two
// grid controls of the design (PlatformGrid::GridKind); each kind is walked
// by its own rules: the flexible grid over rows 0..Rows-1 and columns
// 0..Cols-1 (fixed cells included), the spreadsheet over rows 1..MaxRows and
// columns 1..MaxCols (its header row and column only as the start of a search
// from the first cell).
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class PlatformGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmFindText : public QDialog {
    Q_OBJECT
public:
    explicit frmFindText(QWidget* owner = nullptr);
    ~frmFindText() override;

    // The cell test: without case matching both texts upper-cased; whole:
    // equal; else the text occurs in a cell that is not empty.
    static bool MatchCellText(const QString& cellText, const QString& searchText, bool whole, bool matchCase);

    // The windows and controls a search walks (for the window's callers and
    // tests); closed ones drop out.
    QList<QWidget*> WindowList() const;
    QList<QWidget*> GridList() const;
    // The cell of the last match (-1 before any).
    int MatchRow() const { return m_lngMatchRow; }
    int MatchCol() const { return m_lngMatchCol; }

    QLabel* lblCaption = nullptr;
    QComboBox* cmbValue = nullptr;
    QGroupBox* fraSearch = nullptr;
    QGroupBox* fraWay = nullptr;
    QRadioButton* optSearch[3] = {};
    QRadioButton* optWay[2] = {};
    QCheckBox* chkWhole = nullptr;
    QCheckBox* chkCase = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

public slots:
    // The window to search: for an MDI main window its loaded, enabled
    // windows (the find window and the main window excepted) in load order.
    // Nothing given: nothing changes.
    void InitFindText(QWidget* form);
    void cmdFind_Click();
    void cmdCancel_Click();
    // The loss of activation: the scope chosen takes effect.
    void Form_Deactivate();

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void CollectGrids();
    void UpdateFindOptions();
    void AddSearchHistory(const QString& text);
    // Searches one control from (row, col); true on a match, which is shown
    // and leaves the position after it.
    bool SearchGrid(QWidget* control, int row, int col, bool backward, const QString& text, bool whole,
                    bool matchCase);
    void subSaveSelectionMode(QWidget* control);
    void subRestoreSelectionMode();
    void subShowMatch(PlatformGrid* grid, int row, int col, bool backward);

    QPointer<QWidget> m_target;
    bool m_blnMdi = false;
    QList<QPointer<QWidget>> m_windows;
    QList<QPointer<QWidget>> m_grids;
    int m_intNextGrid = 0;
    QPointer<QWidget> m_curGrid;
    int m_intSavedMode = -1;
    int m_lngRow = 0;
    int m_lngCol = 0;
    int m_lngMatchRow = -1;
    int m_lngMatchCol = -1;
    bool m_blnPending = false;
    QString m_strLastText;
};
