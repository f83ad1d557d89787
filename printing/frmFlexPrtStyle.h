#pragma once
// frmFlexPrtStyle: colours and grid lines of the print preview's table.
// One small grid of six rows: four colour squares (background, text, grid
// lines, the border around the sheet of cells), the grid-line mode and the
// line width. "颜色" shows the colour rows, "网格线" the two line rows; OK
// writes all six back, so what a page does not show goes back unchanged.
// The buttons only hide the dialog: it keeps its grid until the preview
// closes, and every showing reads the table's settings again.
#include <QDialog>

class PlatformGrid;
class QLabel;
class QPushButton;

class frmFlexPrtStyle : public QDialog {
    Q_OBJECT
public:
    // The table whose looks the dialog sets (the preview's grdOrder).
    explicit frmFlexPrtStyle(PlatformGrid* target, QWidget* parent = nullptr);

    int iMode = 0;  // 0 colours page, 1 grid-line page

    QLabel* lblHelp = nullptr;
    PlatformGrid* grdColor = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The texts of the grid-line modes, in the order of the drop-down list.
    static QString LineModeText(int mode);
    static int LineModeFromText(const QString& text);  // -1 for another text

    // Every showing: the page by iMode, then the table's current settings.
    void Form_Activate();
    // The colour square of a row (0..3) and its choice through the colour
    // dialog (Cancel keeps the square).
    QColor SquareColor(int row) const;
    void SetSquareColor(int row, const QColor& c);
    void grdColor_CellButtonClick(int row, int col);

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    PlatformGrid* m_target;
};
