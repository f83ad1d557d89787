/*
 * Draws the frame, then the pixmap in its own colours: stretched over the contents when scaled,
 * otherwise centred at its device-independent size.
 */
#include "PortraitBox.h"

#include <QPainter>

void PortraitBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    const QPixmap pm = pixmap();
    if (pm.isNull()) return;
    const QRect area = contentsRect();
    if (hasScaledContents()) {
        p.drawPixmap(area, pm);
        return;
    }
    QRect at(QPoint(0, 0), pm.deviceIndependentSize().toSize());
    at.moveCenter(area.center());
    p.drawPixmap(at.topLeft(), pm);
}
