#pragma once
// frmFindList: the arrival list a desk worker sees while a reader is loaded
// (caption "委托到书列表"): the reader's holds that have arrived and wait for
// collection. The caller fills spdFindList (row count, then each cell) and
// shows it modally; OK or the title bar's close unloads it.
#include <QDialog>

class PlatformGrid;
class QPushButton;

class frmFindList : public QDialog {
    Q_OBJECT
public:
    explicit frmFindList(QWidget* parent = nullptr);

    // Columns: 1 call number, 2 property number, 3 pickup location,
    // 4 arrival date, 5 keep end date, 6 title, 7 author, 8 publisher.
    PlatformGrid* spdFindList = nullptr;
    QPushButton* cmdOK = nullptr;

public slots:
    void cmdOK_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    // The caller fills the list cell by cell before showing it: its columns
    // widen to the dates and codes then, so that they show whole.
    void showEvent(QShowEvent* e) override;
};
