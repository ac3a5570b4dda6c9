// SPDX-License-Identifier: GPL-3.0-or-later
// The edit field with Ctrl+arrow notifications and its sunken two-line edge.
#include "teboutil/controls/arrowedit.h"

#include <QKeyEvent>
#include <QPainter>

namespace tebo::controls {
namespace {
constexpr int kEdge = 2;   // two lines of edge on every side
constexpr int kInset = 3;  // between the edge and the text, left and right
}  // namespace

ArrowEdit::ArrowEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("VantleEDIT"));
    // The edge is drawn here; the text keeps clear of it.
    setFrame(false);
    setTextMargins(kEdge + kInset - 1, kEdge, kEdge + kInset - 1, kEdge);
}

void ArrowEdit::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Up) {
            emit notified(kCtrlUp);
            return;
        }
        if (event->key() == Qt::Key_Down) {
            emit notified(kCtrlDown);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void ArrowEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter p(this);
    const QRect r = rect();
    // Top and left: dark grey outside, black inside; bottom and right: light grey.
    p.setPen(QColor(128, 128, 128));
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(Qt::black);
    p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
    p.setPen(QColor(192, 192, 192));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

}  // namespace tebo::controls
