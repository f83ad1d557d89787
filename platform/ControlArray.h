#pragma once
// Control arrays: the design gives several controls one name and tells them
// apart by an index. Here each element carries the shared name as its
// objectName and its index in this one property, spelled the same all over
// the program (themes find array elements by it); a control that is no
// element of an array has no such property and counts as index -1.
#include <QObject>
#include <QVariant>

inline constexpr char kControlIndexProperty[] = "Index";

inline void SetControlIndex(QObject* control, int index) { control->setProperty(kControlIndexProperty, index); }

inline int ControlIndex(const QObject* control) {
    const QVariant v = control->property(kControlIndexProperty);
    return v.isValid() ? v.toInt() : -1;
}
