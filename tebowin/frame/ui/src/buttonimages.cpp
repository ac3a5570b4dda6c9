// SPDX-License-Identifier: GPL-3.0-or-later
// The button images: drawings on a 24-unit grid in images/NUMBER.svg (the resources'
// :/buttons/), rendered at the size asked for. The separator and the disabled overlay are
// drawn here, the overlay in device pixels.
#include "frame/ui/buttonimages.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <map>
#include <memory>

#include "frame/barconfig.h"

namespace tebo::frame {

namespace {

const QColor kGrey(140, 140, 150);

QString resourceOf(int bitmap) { return QStringLiteral(":/buttons/%1.svg").arg(bitmap); }

// The drawing of a bitmap number, read once; null for a number without one.
QSvgRenderer* drawingOf(int bitmap) {
    static std::map<int, std::unique_ptr<QSvgRenderer>> drawings;
    auto it = drawings.find(bitmap);
    if (it == drawings.end()) {
        std::unique_ptr<QSvgRenderer> svg;
        if (QFile::exists(resourceOf(bitmap)))
            svg = std::make_unique<QSvgRenderer>(resourceOf(bitmap));
        it = drawings.emplace(bitmap, std::move(svg)).first;
    }
    return it->second.get();
}

// The separator, a gap marker: a dashed line between two grey triangles, on the 24-unit grid.
void drawSeparator(QPainter& p) {
    p.setPen(QPen(kGrey, 1.0, Qt::DashLine));
    p.drawLine(QPointF(12, 2), QPointF(12, 22));
    p.setPen(QPen(kGrey.darker(140), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kGrey);
    p.drawPolygon(QPolygonF({{4, 12}, {8, 8}, {8, 16}}));
    p.drawPolygon(QPolygonF({{20, 12}, {16, 8}, {16, 16}}));
}

// The disabled overlay: hatching on the transparent red, every other diagonal in device
// pixels, so half of the button shows at any size. No smoothing, so the red stays exact.
void drawOverlay(QPainter& p, int size) {
    p.setPen(QPen(QColor(192, 192, 192), 0));
    for (int d = -size; d < size; d += 2) p.drawLine(QPoint(d, size - 1), QPoint(d + size - 1, 0));
}

}  // namespace

bool hasButtonImage(int bitmap) {
    return bitmap == kSeparatorBitmap || bitmap == kDisabledOverlayBitmap || drawingOf(bitmap);
}

QPixmap buttonImage(int bitmap, int size) {
    if (size <= 0 || !hasButtonImage(bitmap)) return {};
    QPixmap image(size, size);
    if (bitmap == kDisabledOverlayBitmap) {
        image.fill(kOverlayTransparent);
        QPainter p(&image);
        drawOverlay(p, size);
        return image;
    }
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (bitmap == kSeparatorBitmap) {
        p.scale(size / 24.0, size / 24.0);
        drawSeparator(p);
    } else {
        drawingOf(bitmap)->render(&p, QRectF(0, 0, size, size));
    }
    return image;
}

}  // namespace tebo::frame
