#pragma once
// frmLogSearch "日志查询": the operation-log rows of a period and a set of
// filters, the copy or record and the reader behind the chosen row, and the
// print of the list. The main window opens it restricted to the logged-in
// worker (m_strLogHead "4").
#include "SelectResult.h"
#include "frmLogWindow.h"

class QGroupBox;
class QLineEdit;
class QToolBar;

class frmLogSearch : public frmLogWindow {
    Q_OBJECT
public:
    explicit frmLogSearch(QWidget* owner = nullptr);

    QGroupBox* fraCondition = nullptr;
    QLineEdit* txtMarc = nullptr;
    QLineEdit* txtPropNo = nullptr;
    QLineEdit* txtCertId = nullptr;
    QLabel* lblData[3] = {};
    QLineEdit* txtData[3] = {};
    PlatformGrid* spdLog = nullptr;
    QWidget* picSplit = nullptr;
    QWidget* lblSplit = nullptr;
    PlatformGrid* spdInfo = nullptr;
    QWidget* picBotton = nullptr;
    QToolBar* Toolbar1 = nullptr;

    // Every filter of the window, data fields included.
    LogFilter ReadSearchFilter() const;

    void subLoadDataNames(const QString& logType);
    void subSearchLog();
    // Fills the log grid from the search's select result (in one pass) and
    // shows the first row's details.
    void subFillLog(const SelectResult& r);
    void spdLog_Click(int col, int row);
    void subShowItemInfo(const QString& propNo);
    void subShowMarcInfo(const QString& marcRecNo);
    void subShowReaderInfo(const QString& certId);
    void subArrange() override;

    // The split bar, in pixels of the window's inner area: pressed, moved by
    // the pointer's offset from where it was pressed, released.
    void picSplit_MouseDown();
    void picSplit_MouseMove(int offset);
    void picSplit_MouseUp();
    int SplitPosition() const { return m_splitPos; }

protected:
    void subInitLogGrid() override;
    void subRunQuery() override { subSearchLog(); }
    void cboTypeDetail_Click() override;
    PlatformGrid* ResultGrid() const override { return spdLog; }
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void clearInfoColumn(int col);
    void fitInfoColumn(int col);

    int m_splitPos = 0;       // bottom edge of the log grid
    int m_infoHeight = 0;     // the detail grid's height at load
    bool m_splitFlag = false;  // the split bar's release is laying out
    int m_pressY = 0;
    bool m_dragging = false;
};
