// SPDX-License-Identifier: GPL-3.0-or-later
// The logo: three sizes of a small card mark with the suite's name, drawn on white so that
// white is left out when it is painted.
#include "teboutil/controls/logo.h"

#include <QPainter>

#include <algorithm>

#include "teboutil/controls/transparent.h"

namespace tebo::controls {
namespace {

// The height of each bitmap is the smallest control height that shows it, so it always fits.
int bitmapHeight(int number) {
    switch (number) {
        case Logo::kSmall:
            return 13;
        case Logo::kMedium:
            return 18;
        case Logo::kLarge:
            return 27;
        default:
            return 0;
    }
}

QPixmap drawMark(int h) {
    const QFont base(QStringLiteral("DejaVu Sans"));
    QFont name = base;
    name.setPixelSize(std::max(8, h * 7 / 10));
    name.setBold(true);
    const QString text = QStringLiteral("TEBO/Win");
    const int textWidth = QFontMetrics(name).horizontalAdvance(text);
    const int cardWidth = h * 4 / 3;
    const int gap = std::max(2, h / 5);

    QPixmap pixmap(cardWidth + gap + textWidth + 1, h);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);

    // A card tilted a little, with two address lines and a stamp corner.
    const QColor ink(32, 72, 128);
    const QColor paper(250, 244, 226);
    const QColor accent(200, 64, 48);
    const qreal inset = std::max(1.0, h / 9.0);
    const QRectF card(inset, inset, cardWidth - 2 * inset, h - 2 * inset);
    p.save();
    p.translate(card.center());
    p.rotate(-8);
    p.translate(-card.center());
    p.setPen(QPen(ink, std::max(1.0, h / 14.0)));
    p.setBrush(paper);
    p.drawRoundedRect(card, h / 8.0, h / 8.0);
    p.setPen(QPen(ink, std::max(1.0, h / 16.0)));
    const qreal lineLeft = card.left() + card.width() * 0.18;
    const qreal lineRight = card.left() + card.width() * 0.62;
    for (qreal f : {0.55, 0.75})
        p.drawLine(QPointF(lineLeft, card.top() + card.height() * f),
                   QPointF(lineRight, card.top() + card.height() * f));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    const qreal stamp = card.height() * 0.32;
    p.drawRect(QRectF(card.right() - stamp - card.width() * 0.12, card.top() + card.height() * 0.16,
                      stamp, stamp));
    p.restore();

    p.setFont(name);
    p.setPen(ink);
    p.drawText(QRect(cardWidth + gap, 0, textWidth + 1, h), Qt::AlignLeft | Qt::AlignVCenter, text);
    return pixmap;
}

}  // namespace

Logo::Logo(QWidget* parent, int style) : QWidget(parent), m_style(style) {
    setObjectName(QStringLiteral("VantleTbwLogo"));
    setFocusPolicy(Qt::NoFocus);
}

int Logo::bitmapForHeight(int height) {
    if (height <= 12) return kNone;
    if (height <= 17) return kSmall;
    if (height <= 26) return kMedium;
    return kLarge;
}

QPixmap Logo::bitmap(int number) {
    const int h = bitmapHeight(number);
    return h > 0 ? drawMark(h) : QPixmap();
}

QSize Logo::sizeHint() const { return bitmap(kMedium).size() + QSize(0, 4); }

void Logo::paintEvent(QPaintEvent*) {
    const int number = bitmapNumber();
    if (number != m_number) {
        m_number = number;
        m_pixmap = bitmap(number);
    }
    if (m_pixmap.isNull()) return;
    QPainter p(this);
    int x = 0;
    if (m_style & kRight)
        x = width() - m_pixmap.width();
    else if (m_style & kCentered)
        x = (width() - m_pixmap.width()) / 2;
    const int y = (height() - m_pixmap.height()) / 2;
    DRAWTRANSPARENTBITMAP(p, m_pixmap, x, y, Qt::white);
}

}  // namespace tebo::controls
