// SPDX-License-Identifier: GPL-3.0-or-later
// The tab strip: measuring the labels, selection, keys, mouse and painting.
#include "teboutil/controls/tabstrip.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tebo::controls {
namespace {
constexpr int kTabMargin = 6;   // added to the widest and the tallest label
constexpr int kLabelTop = 4;    // labels are drawn this far below the top
constexpr int kFocusDepth = 3;  // repaints reach this far below the strip
}  // namespace

TabStrip::TabStrip(const QString& labels, QWidget* parent, int style)
    : QWidget(parent), m_style(style) {
    setObjectName(QStringLiteral("VantleTAGNOTE"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setLabels(labels);
    lower();
}

void TabStrip::setLabels(const QString& labels) {
    m_text = labels;
    measure();
    updateGeometry();
    update();
}

void TabStrip::measure() {
    // A label is ended by "|"; text after the last "|" is not a tab.
    m_labels = m_text.split(QLatin1Char('|'));
    m_labels.removeLast();
    m_current = 0;
    const QFontMetrics fm(font());
    int widest = 0;
    int tallest = 0;
    for (const QString& label : m_labels) {
        widest = std::max(widest, fm.horizontalAdvance(label));
        tallest = std::max(tallest, fm.height());
    }
    m_tabWidth = widest + kTabMargin;
    m_stripHeight = tallest + kTabMargin + contentsRect().top();
}

int TabStrip::select(int tab) {
    if (tab < 0 || tab >= count() || tab == m_current) return kRefused;
    emit notified(kChanging);
    const int previous = m_current;
    m_current = tab;
    updateStrip();
    emit notified(kChanged);
    return previous;
}

int TabStrip::next() {
    if (count() == 0) return kRefused;
    return select((m_current + 1) % count());
}

int TabStrip::previous() {
    if (count() == 0) return kRefused;
    return select((m_current + count() - 1) % count());
}

int TabStrip::step(int direction) {
    if (direction == kNext) return next();
    if (direction == kPrevious) return previous();
    return kBadDirection;
}

std::optional<QCursor> TabStrip::setTabCursor(const std::optional<QCursor>& cursor) {
    const std::optional<QCursor> old = m_cursor;
    if (cursor) m_cursor = cursor;
    return old;
}

QRect TabStrip::pageRect() const {
    return QRect(0, m_stripHeight, width(), std::max(0, height() - m_stripHeight));
}

QRect TabStrip::tagsRect() const { return QRect(0, 0, count() * m_tabWidth, m_stripHeight); }

QSize TabStrip::sizeHint() const {
    return {std::max(count() * m_tabWidth + 40, 200), m_stripHeight + 120};
}

void TabStrip::updateStrip() { update(QRect(0, 0, width(), m_stripHeight + kFocusDepth)); }

void TabStrip::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_ScrollLock:
        case Qt::Key_Right:
        case Qt::Key_Down:
            next();
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
            previous();
            break;
        case Qt::Key_Home:
            select(0);
            break;
        case Qt::Key_End:
            select(count() - 1);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void TabStrip::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !tagsRect().contains(pos)) {
        event->ignore();
        return;
    }
    select(pos.x() / m_tabWidth);
    setFocus(Qt::MouseFocusReason);
}

void TabStrip::mouseMoveEvent(QMouseEvent* event) {
    if (m_cursor && tagsRect().contains(event->position().toPoint()))
        setCursor(*m_cursor);
    else
        unsetCursor();
}

void TabStrip::focusInEvent(QFocusEvent*) { updateStrip(); }
void TabStrip::focusOutEvent(QFocusEvent*) { updateStrip(); }

void TabStrip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        measure();
        updateGeometry();
        update();
    } else if (event->type() == QEvent::EnabledChange) {
        updateStrip();
    }
    QWidget::changeEvent(event);
}

void TabStrip::showEvent(QShowEvent* event) {
    // Controls of the page created before the strip must still lie above it.
    lower();
    QWidget::showEvent(event);
}

void TabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor background = pal.color(QPalette::Window);
    const QColor light = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    const bool raised = (m_style & kRaisedEdge) != 0;
    const int w = width();
    const int h = height();
    const int sh = m_stripHeight;
    const int tw = m_tabWidth;
    const int n = count();

    // The page outline, from the strip's bottom around the client area.
    p.setPen(pal.color(QPalette::WindowText));
    p.drawRect(QRect(0, sh, w - 1, h - sh - 1));
    if (raised) {
        p.setPen(light);
        p.drawLine(1, sh + 1, w - 2, sh + 1);
        p.drawLine(1, sh + 1, 1, h - 2);
        p.setPen(shadow);
        p.drawLine(2, h - 2, w - 2, h - 2);
        p.drawLine(w - 2, sh + 2, w - 2, h - 2);
    }

    // The tabs: a top line and lines between them.
    if (n > 0) {
        p.setPen(pal.color(QPalette::WindowText));
        p.drawLine(0, 0, n * tw, 0);
        for (int i = 0; i <= n; ++i) p.drawLine(i * tw, 0, i * tw, sh);
        // The current tab opens onto the page.
        const int left = m_current * tw;
        p.setPen(background);
        p.drawLine(left + 1, sh, left + tw - 1, sh);
        if (raised) {
            p.setPen(light);
            p.drawLine(left + 1, 1, left + tw - 1, 1);
            p.drawLine(left + 1, 1, left + 1, sh + 1);
            p.setPen(shadow);
            p.drawLine(left + tw - 1, 2, left + tw - 1, sh);
        }
    }

    // The labels, centred in their tabs (an odd pixel goes to the left margin).
    const QFontMetrics fm(font());
    const QColor text = pal.color(QPalette::Active, QPalette::WindowText);
    for (int i = 0; i < n; ++i) {
        const int textWidth = fm.horizontalAdvance(m_labels[i]);
        const int x = i * tw + (tw - textWidth + 1) / 2;
        const QRect box(x, kLabelTop, textWidth, fm.height());
        p.setPen(text);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_labels[i]);
        if (i == m_current && hasFocus()) {
            QPen dots(pal.color(QPalette::WindowText), 1, Qt::DotLine);
            p.setPen(dots);
            p.drawRect(box.adjusted(-2, -1, 1, 0));
        }
        if (!isEnabled()) {
            // Struck through on every second row, in the background colour.
            p.setPen(background);
            for (int y = box.top(); y <= box.bottom(); y += 2)
                p.drawLine(box.left(), y, box.right(), y);
        }
    }
}

QRect TAGNOTEGETPAGERECT(const TabStrip& strip) { return strip.pageRect().translated(strip.pos()); }

QRect TAGNOTEGETTAGSRECT(const TabStrip& strip) { return strip.tagsRect().translated(strip.pos()); }

}  // namespace tebo::controls
