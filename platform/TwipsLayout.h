#pragma once
// Placing the parts of a window by the twips of its design.
#include <QWidget>

#include "units.h"

// Places a part by twips; a size that came out negative is no size.
inline void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), qMax(0, TwipsToPixels(width)),
                   qMax(0, TwipsToPixels(height)));
}
