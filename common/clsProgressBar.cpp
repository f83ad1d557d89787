#include "clsProgressBar.h"

#include <QLabel>
#include <QProgressBar>
#include <charconv>
#include <cmath>

#include "LibEnv.h"
#include "frmShowRate.h"

namespace {

// A count reads as a whole number; anything else in its shortest form.
QString ShortestNumber(float v) {
    if (v == std::trunc(v) && std::fabs(v) < 1e15f) return QString::number(static_cast<qint64>(v));
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// The bar counts in whole steps; the object keeps the exact values.
int BarStep(float v) {
    if (!(v == v)) return 0;  // NaN
    double r = std::nearbyint(static_cast<double>(v));
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

}  // namespace

clsProgressBar::clsProgressBar(QObject* parent) : QObject(parent) {
    auto* form = new frmShowRate;
    if (!form->IsUnloaded()) {
        m_frmRate = form;
        connect(form, &frmShowRate::CancelOper, this, &clsProgressBar::frmRate_CancelOper);
        m_sngMin = static_cast<float>(form->prgTime->minimum());
        m_sngMax = static_cast<float>(form->prgTime->maximum());
        m_sngValue = static_cast<float>(form->prgTime->value() < form->prgTime->minimum()
                                            ? form->prgTime->minimum()
                                            : form->prgTime->value());
        PushToBar();
    }
}

clsProgressBar::~clsProgressBar() {
    if (m_frmRate) {
        m_frmRate->StopAnimation();
        LIB_UnloadForm(m_frmRate);
    }
    // An object without an "enabled" property has nothing to give back.
    if (m_objLockSource && m_objLockSource->metaObject()->indexOfProperty("enabled") >= 0)
        m_objLockSource->setProperty("enabled", true);
}

void clsProgressBar::PushToBar() {
    if (!m_frmRate) return;
    QProgressBar* bar = m_frmRate->prgTime;
    bar->setRange(BarStep(m_sngMin), qMax(BarStep(m_sngMin), BarStep(m_sngMax)));
    bar->setValue(BarStep(m_sngValue));
}

void clsProgressBar::setMax(float v) {
    m_sngMax = v;
    if (m_sngMin > m_sngMax) m_sngMin = m_sngMax;
    if (m_sngValue > m_sngMax) m_sngValue = m_sngMax;
    PushToBar();
}

void clsProgressBar::setMin(float v) {
    m_sngMin = v;
    if (m_sngMax < m_sngMin) m_sngMax = m_sngMin;
    if (m_sngValue < m_sngMin) m_sngValue = m_sngMin;
    PushToBar();
}

void clsProgressBar::setValue(float v) {
    m_sngValue = qBound(m_sngMin, v, m_sngMax);
    PushToBar();
}

qint16 clsProgressBar::ValueAdd(qint16 iPrg) {
    const float n = m_sngValue + static_cast<float>(iPrg);
    // Capped at Max; a step back is held at Min, where a bar can show it.
    setValue(n >= m_sngMax ? m_sngMax : n);
    if (m_frmRate) {
        const QString remain = RemainText(ElapsedSeconds(), m_sngMax, m_sngValue);
        if (!remain.isEmpty()) m_frmRate->lblRemain->setText(remain);
        m_frmRate->lblCount->setText(CountText(m_sngMax, m_sngValue));
    }
    return 0;
}

QString clsProgressBar::CountText(float max, float value) {
    return QStringLiteral("总计 ") + ShortestNumber(max) + QStringLiteral("条") + QStringLiteral(", 现 ") +
           ShortestNumber(value) + QStringLiteral("条");
}

QString clsProgressBar::RemainText(qint64 elapsedSeconds, float max, float value) {
    // Nothing done yet: no rate to estimate from (and no division by zero).
    if (!(value > 0)) return QString();
    const float remaining = static_cast<float>(elapsedSeconds) * (max - value) / value;
    // Halves to the even second, as the estimate always rounded.
    double secs = std::nearbyint(static_cast<double>(remaining));
    if (!(secs > 0)) secs = 0;
    if (secs > 1e12) secs = 1e12;  // a float that large is no estimate anyway
    const qint64 s = static_cast<qint64>(secs);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

qint64 clsProgressBar::ElapsedSeconds() const { return m_clock.isValid() ? m_clock.elapsed() / 1000 : 0; }

void clsProgressBar::TopMost(bool blnTopMost) {
    if (!m_frmRate) return;
    frmShowRate* form = m_frmRate.data();
    const QRect place = form->geometry();
    const bool shown = form->isVisible();
    // Changing a window's flags hides it; it comes back where it was.
    form->setWindowFlag(Qt::WindowStaysOnTopHint, blnTopMost);
    form->setGeometry(place);
    if (shown) form->show();
    if (blnTopMost)
        form->raise();
    else
        form->lower();
}

QString clsProgressBar::Title() const { return m_frmRate ? m_frmRate->windowTitle() : QString(); }

void clsProgressBar::setTitle(const QString& title) {
    if (m_frmRate) m_frmRate->setWindowTitle(title);
}

void clsProgressBar::Show() {
    if (m_frmRate) m_frmRate->show();
    m_clock.start();
}

void clsProgressBar::frmRate_CancelOper() { m_blnInterrupt = true; }

void clsProgressBar::SetLockSource(QObject* objSrc) {
    m_objLockSource = objSrc;
    // Only a window is locked; a control or an action is only remembered.
    auto* widget = qobject_cast<QWidget*>(objSrc);
    if (widget && widget->isWindow()) widget->setEnabled(false);
}
