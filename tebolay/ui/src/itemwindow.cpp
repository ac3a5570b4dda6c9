// SPDX-License-Identifier: GPL-3.0-or-later
#include "tebolay/ui/itemwindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include "teboutil/sjis.h"

namespace tebo::lay {

namespace {

// Shift adds 10 and Ctrl 20, so both together add 30 and the four combinations stay distinct.
// Other modifiers are ignored. The notification codes of a button press must keep these offsets
// free.
int withKeys(int base, Qt::KeyboardModifiers keys) {
    return base + ((keys & Qt::ShiftModifier) ? 10 : 0) + ((keys & Qt::ControlModifier) ? 20 : 0);
}

}  // namespace

ItemWindow::ItemWindow(int id, QWidget* parent, int style)
    : QWidget(parent), m_id(id), m_style(style) {
    setObjectName(QString::number(id));
    // Without tracking, Qt sends move events only while a button is down, and the resize cursor
    // could not follow the bare pointer.
    setMouseTracking(true);
}

// Returns the previous state as 1 or 0, or -1 for a flag other than 0 and 1, which changes
// nothing. The notification goes out after the state is stored, and also when it stays the same.
int ItemWindow::setSelected(int flag) {
    if (flag != 0 && flag != 1) return -1;
    const bool old = m_selected;
    m_selected = flag == 1;
    update();
    notify(kSelectedChanged);
    return old ? 1 : 0;
}

// Works like setSelected(), but a bad flag gives -2.
int ItemWindow::setUsed(int flag) {
    if (flag != 0 && flag != 1) return -2;
    const bool old = m_used;
    m_used = flag == 1;
    update();
    notify(kUsedChanged);
    return old ? 1 : 0;
}

std::pair<int, int> ItemWindow::setWidthLimits(int narrowest, int widest) {
    const auto old = widthLimits();
    m_narrowest = narrowest;
    // The upper limit is raised to the lower one if need be, as std::clamp() in mouseMoveEvent()
    // requires them in order: (50, 20) becomes 50 to 50. The present size is not touched until the
    // next resizing drag.
    m_widest = std::max(narrowest, widest);
    return old;
}

std::pair<int, int> ItemWindow::setHeightLimits(int lowest, int highest) {
    const auto old = heightLimits();
    m_lowest = lowest;
    m_highest = std::max(lowest, highest);
    return old;
}

void ItemWindow::setText(const std::string& cp932) {
    m_text = sjis::toQString(cp932);
    update();
}

// The strip runs down the right edge and stops short of the bottom frame, so the lower right
// corner moves the item instead of resizing it.
bool ItemWindow::inResizeStrip(const QPoint& pos) const {
    return resizable() && pos.x() >= width() - kFrameWidth && pos.y() < height() - kFrameWidth;
}

void ItemWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect all = rect();
    p.fillRect(all, pal.color(m_selected ? QPalette::Highlight : QPalette::Base));
    const int frame = resizable() ? kFrameWidth : 1;
    const QRect inside = all.adjusted(frame, frame, -frame, -frame);
    // Hatches an unused item over its background, so a selected one still shows the highlight
    // colour between the lines.
    if (!m_used) p.fillRect(inside, QBrush(pal.color(QPalette::Midlight), Qt::BDiagPattern));
    // The frame in the border colour, thick for a resizable item.
    const QColor border = pal.color(QPalette::Mid);
    p.fillRect(QRect(0, 0, all.width(), frame), border);
    p.fillRect(QRect(0, all.height() - frame, all.width(), frame), border);
    p.fillRect(QRect(0, 0, frame, all.height()), border);
    p.fillRect(QRect(all.width() - frame, 0, frame, all.height()), border);
    if (m_selected) {
        p.setPen(pal.color(QPalette::WindowText));
        p.drawRect(all.adjusted(0, 0, -1, -1));
    }
    QColor ink = pal.color(QPalette::Text);
    // Unused comes before selected: an item that is both has the disabled text colour on the
    // highlight.
    if (!m_used)
        ink = pal.color(QPalette::Disabled, QPalette::Text);
    else if (m_selected)
        ink = pal.color(QPalette::HighlightedText);
    p.setPen(ink);
    p.setFont(font());
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(all, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

void ItemWindow::mousePressEvent(QMouseEvent* event) {
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (event->button() == Qt::RightButton) {
        notify(withKeys(kRightDown, keys));
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // The owner is told before the drag begins. If it moves the item in response, the geometry
    // recorded below already includes that.
    notify(withKeys(kLeftDown, keys));
    m_drag = inResizeStrip(event->position().toPoint()) ? Drag::Resize : Drag::Move;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressGeometry = geometry();
}

void ItemWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag == Drag::None) {
        setCursor(inResizeStrip(event->position().toPoint()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    // Measured in screen coordinates, because the item moves under the pointer and local positions
    // would shift with it. Each step starts from the geometry at the press, so going past a limit
    // and back adds up no error.
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (m_drag == Drag::Move) {
        move(m_pressGeometry.topLeft() + delta);
    } else {
        const int w = std::clamp(m_pressGeometry.width() + delta.x(), m_narrowest, m_widest);
        resize(w, std::clamp(height(), m_lowest, m_highest));
    }
}

void ItemWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_drag == Drag::None) return;
    m_drag = Drag::None;
    // A plain click, or a drag that ends where it began, is not reported.
    if (geometry() != m_pressGeometry) notify(kMovedOrResized);
}

// Qt sends this event in place of the second press, so no new drag starts and the release that
// follows is ignored.
void ItemWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) notify(kLeftDoubleClick);
    if (event->button() == Qt::RightButton) notify(kRightDoubleClick);
}

void ItemWindow::showEvent(QShowEvent*) { notify(kShown); }
void ItemWindow::hideEvent(QHideEvent*) { notify(kHidden); }

}  // namespace tebo::lay
