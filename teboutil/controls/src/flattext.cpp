// SPDX-License-Identifier: GPL-3.0-or-later
// The flat text field: painting and mouse notifications.
#include "teboutil/controls/flattext.h"

#include <QMouseEvent>
#include <QPainter>

namespace tebo::controls {
namespace {
constexpr int kInset = 2;  // left and right of the text
}

FlatText::FlatText(QWidget* parent, int style) : QWidget(parent), m_style(style) {
    setObjectName(QStringLiteral("VantleMSGBOX"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FlatText::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    repaint();
}

uint32_t FlatText::setUserValue(uint32_t value) {
    const uint32_t old = m_userValue;
    m_userValue = value;
    return old;
}

int FlatText::widthFor(const QString& text) const {
    return QFontMetrics(font()).horizontalAdvance(text) + 2 * kInset + 4;
}

QSize FlatText::sizeHint() const { return {widthFor(m_text), QFontMetrics(font()).height() + 4}; }

void FlatText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    // The parent gives the background through the palette (its button role).
    p.fillRect(rect(), pal.color(QPalette::Button));

    const QRect r = rect();
    if (m_style & (kSunken | kRaised)) {
        const bool sunken = (m_style & kSunken) != 0;
        const QColor topLeft = pal.color(sunken ? QPalette::Dark : QPalette::Light);
        const QColor bottomRight = pal.color(sunken ? QPalette::Light : QPalette::Dark);
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }

    Qt::Alignment align = Qt::AlignLeft;
    if (m_style & kRight)
        align = Qt::AlignRight;
    else if (m_style & kCentered)
        align = Qt::AlignHCenter;
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(r.adjusted(kInset, 0, -kInset, 0), align | Qt::AlignVCenter | Qt::TextSingleLine,
               m_text);
}

void FlatText::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit notified(kLeftDown);
    if (event->button() == Qt::RightButton) emit notified(kRightDown);
}

void FlatText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit notified(kLeftUp);
    if (event->button() == Qt::RightButton) emit notified(kRightUp);
}

void FlatText::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit notified(kLeftDoubleClick);
    if (event->button() == Qt::RightButton) emit notified(kRightDoubleClick);
}

}  // namespace tebo::controls
