#pragma once
// clsProgressBar drives the task-progress window for a long operation: the
// caller sets the range, shows the window, adds to the value as the work goes
// on and polls Interrupt; the window shows the count and an estimate of the
// time still needed. A window named with SetLockSource stays disabled while
// the object lives.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class frmShowRate;

class clsProgressBar : public QObject {
    Q_OBJECT
public:
    // Creates (and loads) the progress window; the cancel flag is clear.
    explicit clsProgressBar(QObject* parent = nullptr);
    // Stops the animation, unloads the window and enables the locked window.
    ~clsProgressBar() override;

    // Range and value of the bar, in single precision. The value stays within
    // the range.
    float Max() const { return m_sngMax; }
    void setMax(float v);
    float Min() const { return m_sngMin; }
    void setMin(float v);
    float value() const { return m_sngValue; }
    void setValue(float v);

    // Adds the step (never beyond Max), then writes the remaining time and the
    // count line. Returns 0.
    qint16 ValueAdd(qint16 iPrg);

    // True puts the window on top of all others; False sends it behind every
    // window, not merely out of the top band. Position and size stay.
    void TopMost(bool blnTopMost);
    QString Title() const;
    void setTitle(const QString& title);
    // Shows the window without an owner and starts the clock.
    void Show();
    // True once the window's cancel button was pressed; never cleared.
    bool Interrupt() const { return m_blnInterrupt; }
    // Remembers the object and, when it is a window, disables it; when this
    // object ends, whatever was remembered is enabled again (anything with an
    // "enabled" property: a window, a control, an action).
    void SetLockSource(QObject* objSrc);

    // The progress window; nullptr once it is gone (its load failed, or the
    // worker closed it).
    frmShowRate* frmRate() const { return m_frmRate.data(); }

    // The count line: "总计 " Max "条, 现 " value "条", numbers in their
    // shortest form.
    static QString CountText(float max, float value);
    // The remaining time after elapsed seconds at that value, "hh:mm:ss"
    // (hours go past 23 for a long job); "" when nothing is done yet.
    static QString RemainText(qint64 elapsedSeconds, float max, float value);

public slots:
    void frmRate_CancelOper();

protected:
    // Whole seconds since Show; 0 before it (tests put their own clock here).
    virtual qint64 ElapsedSeconds() const;

private:
    void PushToBar();

    QPointer<frmShowRate> m_frmRate;
    QPointer<QObject> m_objLockSource;
    QElapsedTimer m_clock;
    bool m_blnInterrupt = false;
    float m_sngMin = 0;
    float m_sngMax = 100;
    float m_sngValue = 0;
};
