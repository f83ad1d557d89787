#pragma once
// frmStatJob "工作量统计": the logged-in worker's own workload per job type
// for a year, a month, a day or a range of days. The main window sets the
// job-type pattern m_strJobHead ("4%") before it shows the window. Reads
// only.
#include <QString>
#include <QWidget>

#include "SelectResult.h"

class PlatformGrid;
class QCalendarWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The workload select of one worker: the period is a prefix of
// "yyyy-mm-dd" ("yyyy", "yyyy-mm", the day) unless range is set, when the
// two days bound it, both included.
QString StatJobSql(const QString& worker, const QString& period, bool range, const QString& bgnDay,
                   const QString& endDay);
// A sum as the window shows it: a plain number ("2.5", not "2.50").
QString StatJobNumber(double value);

class frmStatJob : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString m_strJobHead MEMBER m_strJobHead)
public:
    enum StatType { StatYear = 0, StatMonth = 1, StatDay = 2, StatRange = 3 };

    explicit frmStatJob(QWidget* owner = nullptr);

    QString m_strJobHead;

    QLabel* lblTitle[2] = {};
    PlatformGrid* spdJob = nullptr;
    QGroupBox* fraStatType = nullptr;
    QRadioButton* optStatType[4] = {};
    QLineEdit* txtBgnDay = nullptr;
    QLineEdit* txtEndDay = nullptr;
    QPushButton* cmdStat = nullptr;
    QPushButton* cmdExit = nullptr;
    QCalendarWidget* calJob = nullptr;

    bool IsLoaded() const { return m_loaded; }
    Q_INVOKABLE void Form_Load();

    void optStatType_Click(int index);
    void txtBgnDay_Click();
    void txtEndDay_Click();
    void calJob_DateClick(const QDate& date);
    void cmdStat_Click();
    // Runs the statistics for a period text (see StatJobSql).
    void subStatJob(const QString& period);
    int StatTypeChosen() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void subInitCaptions();
    void clearCells();
    // Sizes the window to what its contents need, within the screen.
    void subFitContents();

    SelectResult m_jobTypes;  // the job types of the head, row i + 1 of the grid
    bool m_loaded = false;
};
