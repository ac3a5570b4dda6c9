// SPDX-License-Identifier: GPL-3.0-or-later
// The spin button: painting, the stepping rule and the mouse.
#include "teboutil/controls/spinbutton.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tebo::controls {
namespace {
constexpr int kRepeatMs = 150;
}

SpinButton::SpinButton(QWidget* parent, int style) : QWidget(parent), m_style(style) {
    setObjectName(QStringLiteral("VantleSPIN"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_repeat.setInterval(kRepeatMs);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        // Shift and Ctrl count while they are held, not only at the press.
        m_modifiers = QGuiApplication::keyboardModifiers();
        repeatStep();
    });
}

void SpinButton::setRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

int SpinButton::setValue(int value) {
    const int old = m_value;
    m_value = value;
    emit notified(kChanged);
    return old;
}

int SpinButton::setStep(int step) {
    const int old = m_step;
    m_step = step;
    return old;
}

int SpinButton::setBuddy(int controlNumber) {
    const int old = m_buddy;
    m_buddy = controlNumber;
    return old;
}

int SpinButton::steppedValue(Half half, Qt::KeyboardModifiers modifiers) const {
    int step = m_step;
    if (modifiers & Qt::ShiftModifier) step *= 2;
    if (modifiers & Qt::ControlModifier) step *= 4;
    if (half == Half::Upper) {
        if (m_value < m_maximum) return std::min(m_value + step, m_maximum);
        return wraps() ? m_minimum : m_value;
    }
    if (half == Half::Lower) {
        if (m_value > m_minimum) return std::max(m_value - step, m_minimum);
        return wraps() ? m_maximum : m_value;
    }
    return m_value;
}

QSize SpinButton::sizeHint() const { return {14, 22}; }

SpinButton::Half SpinButton::halfAt(const QPoint& pos) const {
    return pos.y() < height() / 2 ? Half::Upper : Half::Lower;
}

void SpinButton::repeatStep() {
    if (!rect().contains(m_pointer)) return;
    const Half half = halfAt(m_pointer);
    if (half != m_pressed) {
        m_pressed = half;
        repaint();
    }
    const int next = steppedValue(half, m_modifiers);
    if (next != m_value) setValue(next);
}

void SpinButton::mousePressEvent(QMouseEvent* event) {
    m_pointer = event->position().toPoint();
    m_modifiers = event->modifiers();
    if (event->button() == Qt::LeftButton) {
        m_pressed = halfAt(m_pointer);
        repaint();
        emit notified(kPressed);
        repeatStep();
        // The button may have been released while the parent handled a notification.
        if (m_pressed != Half::None) m_repeat.start();
    } else if (event->button() == Qt::RightButton) {
        m_pressed = halfAt(m_pointer);
        repaint();
        emit notified(kPressed);
        const int bound = m_pressed == Half::Upper ? m_maximum : m_minimum;
        if (bound != m_value) setValue(bound);
        emit notified(kReleased);
        m_pressed = Half::None;
        update();
    }
}

void SpinButton::mouseMoveEvent(QMouseEvent* event) {
    m_pointer = event->position().toPoint();
    m_modifiers = event->modifiers();
}

void SpinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_repeat.isActive()) return;
    m_repeat.stop();
    m_pressed = Half::None;
    emit notified(kReleased);
    update();
}

// A quick second press counts as a press of its own, as on the first one.
void SpinButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void SpinButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const int w = width();
    const int h = height();
    const int middle = h / 2;
    p.fillRect(rect(), pal.color(QPalette::Button));

    // A raised bevel around each half, and the dividing line between them.
    auto bevel = [&](const QRect& r) {
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    const QRect upper(0, 0, w, middle);
    const QRect lower(0, middle, w, h - middle);
    bevel(upper);
    bevel(lower);

    // The triangles, black, as wide as the half allows and centred in it.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? QColor(Qt::black)
                           : pal.color(QPalette::Disabled, QPalette::ButtonText));
    auto triangle = [&](const QRect& r, bool up) {
        const int side = std::max(3, std::min(r.width() - 6, (r.height() - 4) * 2));
        const qreal half = side / 2.0;
        const qreal tall = half;
        const QPointF c = QRectF(r).center();
        QPainterPath path;
        if (up) {
            path.moveTo(c.x() - half, c.y() + tall / 2);
            path.lineTo(c.x() + half, c.y() + tall / 2);
            path.lineTo(c.x(), c.y() - tall / 2);
        } else {
            path.moveTo(c.x() - half, c.y() - tall / 2);
            path.lineTo(c.x() + half, c.y() - tall / 2);
            path.lineTo(c.x(), c.y() + tall / 2);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    triangle(upper, true);
    triangle(lower, false);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The pressed half is shown inverted.
    if (m_pressed != Half::None) {
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.fillRect(m_pressed == Half::Upper ? upper : lower, Qt::white);
    }
}

void SETSPINRANGEEX(SpinButton& spin, int value, int minimum, int maximum) {
    spin.setValue(value);
    spin.setRange(minimum, maximum);
    emit spin.notified(SpinButton::kChanged);
}

void SETSPINVALUEEX(SpinButton& spin, int value, int minimum, int maximum, int step, int buddy) {
    spin.setRange(minimum, maximum);
    spin.setBuddy(buddy);
    spin.setStep(step);
    spin.setValue(value);
    emit spin.notified(SpinButton::kChanged);
}

}  // namespace tebo::controls
