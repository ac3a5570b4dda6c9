// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a bitmap through a mask made from its transparent colour.
#include "teboutil/controls/transparent.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

namespace tebo::controls {

void DRAWTRANSPARENTBITMAP(QPainter& painter, const QPixmap& pixmap, int x, int y,
                           const QColor& transparent) {
    if (pixmap.isNull()) return;
    // Compare without alpha: the key is a plain colour, as the old bitmaps had no alpha.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    const QImage mask = image.createMaskFromColor(transparent.rgb(), Qt::MaskInColor);
    QPixmap masked = QPixmap::fromImage(image);
    masked.setMask(QBitmap::fromImage(mask));
    painter.drawPixmap(x, y, masked);
}

}  // namespace tebo::controls
