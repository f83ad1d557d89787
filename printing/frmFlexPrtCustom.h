#pragma once
// frmFlexPrtCustom "订单输出设置": the output settings of the print preview.
// One settings row per column of the preview's table: whether it is output,
// its caption, its place in the order, its sort setting and alignment; and
// whether the lines are numbered. OK rebuilds the table from these rows and
// from the print table (subApplyGrid). The same settings grid carries the
// user templates (PrintTemplate.h): subReadGrid fills it from a table,
// subDrawGrid rebuilds a table from it.
//
// The dialog belongs to one preview window: created by its first use there
// (opening it, saving or applying a template), hidden by OK and Cancel, and
// deleted with the preview.
#include <QDialog>
#include <QHash>
#include <QVariant>
#include <functional>

#include "PlatformGrid.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class frmFlexPrint;

// The settings grid: a PlatformGrid that also carries a value per cell (the
// "cell data": a column width in column 0, the "NewField" mark in column 1,
// the printer settings in cell (0, 0)) and moves whole rows. Rows are added,
// removed and moved through the members below so that the cell data goes
// with its row.
class SettingsGrid : public PlatformGrid {
    Q_OBJECT
public:
    explicit SettingsGrid(QWidget* parent = nullptr);

    QVariant CellData(int row, int col) const;
    void SetCellData(int row, int col, const QVariant& value);
    // Rows = n; the cell data of rows beyond n goes.
    void SetRowCount(int n);
    void AppendRow();
    void DeleteRow(int row);
    // Rows a and b change places with everything they carry.
    void SwapRows(int a, int b);

    // A choice list in data-map notation ("#0;不排序|#1;升序|#2;降序"): the
    // cell holds the stored value ("0") and shows the text ("不排序").
    void SetColDataMap(int col, const QString& map);
    QString ColDataMap(int col) const { return m_maps.value(col); }
    // The text a cell of a mapped column shows.
    QString ShownText(int row, int col) const;

private:
    QVector<QHash<int, QVariant>> m_cellData;
    QHash<int, QString> m_maps;
};

class frmFlexPrtCustom : public QDialog {
    Q_OBJECT
public:
    explicit frmFlexPrtCustom(frmFlexPrint* preview);

    // The preview's dialog, created (loaded, not shown) on first use.
    static frmFlexPrtCustom* Of(frmFlexPrint* preview);

    QGroupBox* Frame1 = nullptr;
    SettingsGrid* grdSetup = nullptr;
    QPushButton* cmdNewMarc = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QCheckBox* chkOrder = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The selected settings row (0: none).
    int m_iSelRow = 0;

    void subReadGrid(PlatformGrid* grid);
    void subApplyGrid(PlatformGrid* grid);
    // Throws std::runtime_error on a settings row that does not fit the
    // print table; the template command reports it.
    void subDrawGrid(PlatformGrid* grid);
    // True when every row subDrawGrid would build names a column of the
    // current print table (or none: a MARC subfield row).
    bool SettingsFitPrintTable() const;

    // The mouse on the settings grid (before the grid handles the press).
    void grdSetup_MouseDown(Qt::MouseButton button, int row, int col);
    void grdSetup_DblClick(int row, int col);
    void cmdNewMarc_Click();
    void cmdDel_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The MARC subfield services of the preview: the designator pop-up on a
    // cell (true when designators were accepted; it writes "CN;US." into
    // the cell) and the value of a subfield for a line's record number.
    // The defaults are the real ones; tests replace them.
    using MarcPopup = std::function<bool(PlatformGrid* grid, int row, int col, const QString& cn, const QString& us)>;
    using MarcValue = std::function<QString(const QString& recNo, const QString& cn, const QString& us)>;
    // Puts stand-ins in place of the designator pop-up and the record reading;
    // an empty one brings back the default (frmFlexPrtNode, frmFlexPrint::MarcCellValue).
    static void SetMarcServices(MarcPopup popup, MarcValue value);

private:
    frmFlexPrint* m_preview;
    void clearSelection();
    void selectRow(int row);
    void fillMarcColumn(PlatformGrid* grid, int col, const QString& spec);
    void beginRebuild(PlatformGrid* grid);
    void setRowNumbers(PlatformGrid* grid, bool numbered, bool aligned);
};
