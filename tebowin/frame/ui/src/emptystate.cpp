// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ui/emptystate.h"

#include <QPainter>

namespace tebo::frame {

// A blank address card with the postal mark and a photo frame.
QPixmap emptyStatePicture() {
    QPixmap picture(200, 120);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(96, 96, 96), 2));
    p.setBrush(QColor(255, 255, 240));
    p.drawRoundedRect(QRectF(4, 4, 192, 112), 8, 8);
    p.setPen(QPen(QColor(160, 160, 160), 2));
    for (int y = 40; y <= 96; y += 14) p.drawLine(72, y, 180, y);
    p.setPen(QPen(QColor(192, 64, 64), 3));
    p.drawLine(22, 24, 56, 24);  // the postal mark
    p.drawLine(22, 33, 56, 33);
    p.drawLine(39, 33, 39, 56);
    p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(18, 66, 40, 40));  // the photo frame
    return picture;
}
}  // namespace tebo::frame
