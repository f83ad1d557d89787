#pragma once
// frmLogStat "日志统计": how many operation-log rows each operation type and
// worker has in a period, with a total, and the print of the counts. The
// main window opens it restricted to the logged-in worker (m_strLogHead "4").
#include "frmLogWindow.h"

class QGroupBox;
class QToolBar;

class frmLogStat : public frmLogWindow {
    Q_OBJECT
public:
    explicit frmLogStat(QWidget* owner = nullptr);

    QGroupBox* fraCondition = nullptr;
    QGroupBox* fraNote = nullptr;
    QLabel* lblNote = nullptr;
    PlatformGrid* spdShow = nullptr;
    QWidget* picButton = nullptr;
    QToolBar* Toolbar1 = nullptr;

    void subStatLog();

protected:
    void subInitLogGrid() override;
    void subRunQuery() override { subStatLog(); }
    PlatformGrid* ResultGrid() const override { return spdShow; }

private:
    void subArrange() override;
};
