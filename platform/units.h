#pragma once
// Sizes and colours as the window designs give them: sizes in twips
// (1/1440 inch; 15 twips make one pixel at 96 dpi) and colours as the
// &HBBGGRR numbers of the original controls (blue in the high byte).
#include <QColor>

constexpr int kTwipsPerPixel = 15;

// Pixels for a size in twips, rounded to the nearest pixel.
inline int TwipsToPixels(double twips) {
    return static_cast<int>(twips / kTwipsPerPixel + (twips >= 0 ? 0.5 : -0.5));
}
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// A colour from its &HBBGGRR value (the high system-colour bit is not used
// by this program's designs and is ignored).
inline QColor ColorFromBgr(unsigned int bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}
inline unsigned int ColorToBgr(const QColor& c) {
    return static_cast<unsigned int>(c.red()) | (static_cast<unsigned int>(c.green()) << 8) |
           (static_cast<unsigned int>(c.blue()) << 16);
}
