#pragma once
// frmShowRate: the task-progress window "任务进度" - a bar, a moving picture,
// the count, the remaining time and a cancel button. Its owner (the progress
// class clsProgressBar) sets the bar and the texts and decides what cancelling
// means; the window only reports the click.
#include <QWidget>

class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;

class frmShowRate : public QWidget {
    Q_OBJECT
public:
    // Creating the window loads it: on top, centred, its animation playing.
    // A load that fails (the animation file missing) unloads the window at
    // once; IsUnloaded() then tells so until it is gone.
    explicit frmShowRate(QWidget* parent = nullptr);

    bool IsUnloaded() const { return m_blnUnloaded; }
    // The animation: the file that stands for the video clip, stopped by the
    // owner when it lets the window go.
    void StopAnimation();
    bool AnimationRunning() const;

    QLabel* anmMove = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblRemain = nullptr;
    QProgressBar* prgTime = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The animation file under the configuration directory.
    static QString AnimationFile();

signals:
    void CancelOper();

public slots:
    void cmdCancel_Click();

private:
    int Form_Load();

    QMovie* m_movie = nullptr;
    bool m_blnUnloaded = false;
};
