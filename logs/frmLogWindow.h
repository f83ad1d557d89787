#pragma once
// frmLogWindow: what the operation-log search and count windows have in
// common: the filter panel (period, business type, operation type, worker,
// workstation), its lists and the filter values read from it, the head that
// restricts a window to the logged-in worker, and the print of the result
// grid through the print preview. Each window lays the controls out itself.
#include <QString>
#include <QWidget>

#include "LogFilter.h"

class PlatformGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QToolBar;

class frmLogWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString m_strLogHead MEMBER m_strLogHead)
public:
    // The business-type head: set by the caller before the window loads
    // ("4" from the main window); read only at load.
    QString m_strLogHead;

    QDateEdit* DTPicker1[2] = {};
    QComboBox* cboType = nullptr;
    QComboBox* cboTypeDetail = nullptr;
    QComboBox* cboWkr = nullptr;
    QComboBox* cboCpt = nullptr;

    bool IsLoaded() const { return m_loaded; }
    // Loads the window once: the panel's lists, then the result grid. Runs at
    // the first show, or when a caller asks for it first.
    Q_INVOKABLE void Form_Load();

    void subLoadBusinessTypes();
    void subLoadLogTypes();
    void subLoadAreaLogTypes(const QString& code);
    void subLoadWorkers();
    void subLoadComputers();
    void cboType_Click();
    // The toolbar's keys: "go" runs the window's query, "print" the print,
    // "exit" unloads the window.
    void Toolbar1_ButtonClick(const QString& key);

    // The filter values as the controls stand now (no data fields).
    LogFilter ReadFilter() const;
    // The period as the print describes it.
    QString PeriodText() const;

    // Copies the result grid into the print table and shows the preview
    // with the description of the query that produced the rows.
    void subPrintLogGrid();

protected:
    // trimName: the search window trims the worker names, the count only
    // right-trims them.
    frmLogWindow(QWidget* owner, const QString& caption, bool trimName);
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Lays the window out for its size (every resize).
    virtual void subArrange() = 0;

    // Makes a label-and-control pair for the panel.
    QLabel* panelLabel(const QString& objectName, const QString& caption);
    // The window's own steps of the load after the panel.
    virtual void subInitLogGrid() = 0;
    virtual void cboTypeDetail_Click() {}
    // The window's query ("go").
    virtual void subRunQuery() = 0;
    // The toolbar "查询", "打印", "退出" in a bar of the window's.
    QToolBar* makeToolbar(QWidget* bar);
    // The grid that is printed.
    virtual PlatformGrid* ResultGrid() const = 0;
    // Notes the filters as they stand, for the print of the rows that the
    // query now fills in.
    void rememberPrintInfo();

private:
    // Refills the operation types from a select of code and name.
    void fillLogTypes(const QString& sql);

protected:

    QString m_caption;
    bool m_trimName = true;
    bool m_loaded = false;
    bool m_loading = false;
    // The description of the rows in the grid (period, worker, business
    // type, operation type), noted when the query that filled it succeeded.
    QStringList m_printInfo;
};
