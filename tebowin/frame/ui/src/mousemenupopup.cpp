// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse menu popup, drawn with the style's menu items so it looks like any menu.
#include "frame/ui/mousemenupopup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <cstdlib>

#include "base/commandids.h"
#include "frame/ui/barsettings.h"

namespace tebo::frame {

namespace {

QStyleOptionMenuItem optionFor(const QWidget* w, const MenuLine& line) {
    QStyleOptionMenuItem o;
    o.initFrom(w);
    o.menuItemType = line.command == kMenuSeparator ? QStyleOptionMenuItem::Separator
                                                    : QStyleOptionMenuItem::Normal;
    o.text = QString::fromStdString(line.text);
    o.checkType = QStyleOptionMenuItem::NotCheckable;
    o.maxIconWidth = 0;
    o.reservedShortcutWidth = 0;
    o.font = w->font();
    return o;
}

// The letter after "&" of an item's text, upper-case.
QChar mnemonic(const MenuLine& line) {
    const size_t amp = line.text.find('&');
    if (amp == std::string::npos || amp + 1 >= line.text.size()) return {};
    return QChar(line.text[amp + 1]).toUpper();
}

}  // namespace

MouseMenuPopup::MouseMenuPopup(std::vector<MenuLine> lines, QWidget* parent)
    : QWidget(parent, Qt::Popup), m_lines(std::move(lines)) {
    setObjectName("MouseMenu");
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    layOut();
}

void MouseMenuPopup::layOut() {
    // Lines run down a column; a line that starts a column goes to the top of the next one.
    // The fixed entries after the items stay in the last column.
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    const int hmargin = style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this);
    const int vmargin = style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, this);
    std::vector<std::vector<size_t>> columns(1);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].newColumn) columns.emplace_back();
        columns.back().push_back(i);
    }
    m_rects.assign(m_lines.size(), QRect());
    int x = frame + hmargin, height = 0;
    for (const auto& column : columns) {
        int width = 0;
        std::vector<QSize> sizes;
        for (size_t i : column) {
            const QStyleOptionMenuItem o = optionFor(this, m_lines[i]);
            const QSize text(fontMetrics().horizontalAdvance(o.text),
                             m_lines[i].command == kMenuSeparator ? 0 : fontMetrics().height());
            const QSize s = style()->sizeFromContents(QStyle::CT_MenuItem, &o, text, this);
            sizes.push_back(s);
            width = std::max(width, s.width());
        }
        int y = frame + vmargin;
        for (size_t k = 0; k < column.size(); ++k) {
            m_rects[column[k]] = QRect(x, y, width, sizes[k].height());
            y += sizes[k].height();
        }
        height = std::max(height, y);
        x += width;
    }
    m_size = QSize(x + frame + hmargin, height + frame + vmargin);
    resize(m_size);
}

QSize MouseMenuPopup::sizeHint() const { return m_size; }

QRect MouseMenuPopup::lineRect(size_t i) const { return i < m_rects.size() ? m_rects[i] : QRect(); }

int MouseMenuPopup::exec(const QPoint& pos) {
    QPoint at = pos;
    if (const QScreen* screen = QGuiApplication::screenAt(pos)) {
        const QRect area = screen->availableGeometry();
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - m_size.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - m_size.height())));
    }
    move(at);
    m_chosen = 0;
    show();
    setFocus();
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    return m_chosen;
}

void MouseMenuPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    style()->drawPrimitive(QStyle::PE_PanelMenu, &frame, &p, this);
    style()->drawPrimitive(QStyle::PE_FrameMenu, &frame, &p, this);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        QStyleOptionMenuItem o = optionFor(this, m_lines[i]);
        o.rect = m_rects[i];
        if (static_cast<int>(i) == m_current) o.state |= QStyle::State_Selected;
        o.state |= QStyle::State_Enabled;
        style()->drawControl(QStyle::CE_MenuItem, &o, &p, this);
    }
}

int MouseMenuPopup::lineAt(const QPoint& pos) const {
    for (size_t i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].contains(pos) && m_lines[i].command != kMenuSeparator)
            return static_cast<int>(i);
    return -1;
}

void MouseMenuPopup::mouseMoveEvent(QMouseEvent* e) {
    const int line = lineAt(e->position().toPoint());
    if (line != m_current) {
        m_current = line;
        update();
    }
}

void MouseMenuPopup::mousePressEvent(QMouseEvent* e) {
    // A press outside the menu closes it without a choice.
    if (!rect().contains(e->position().toPoint())) close();
}

void MouseMenuPopup::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int line = lineAt(e->position().toPoint());
    if (line >= 0) choose(static_cast<size_t>(line));
}

void MouseMenuPopup::moveCurrent(int step) {
    const int n = static_cast<int>(m_lines.size());
    if (n == 0) return;
    int i = m_current;
    for (int tries = 0; tries < n; ++tries) {
        i = ((i < 0 && step < 0 ? n : i) + step + n) % n;
        if (m_lines[static_cast<size_t>(i)].command != kMenuSeparator) break;
    }
    m_current = i;
    update();
}

void MouseMenuPopup::moveColumn(int direction) {
    if (m_current < 0) {
        moveCurrent(1);
        return;
    }
    // The entry of the next column to the left or right that lies nearest the current one.
    const QRect from = m_rects[static_cast<size_t>(m_current)];
    int column = -1;
    for (size_t i = 0; i < m_rects.size(); ++i) {
        const int x = m_rects[i].x();
        if (m_lines[i].command == kMenuSeparator || (x - from.x()) * direction <= 0) continue;
        if (column < 0 || (x - column) * direction < 0) column = x;
    }
    if (column < 0) return;
    int best = -1;
    for (size_t i = 0; i < m_rects.size(); ++i) {
        if (m_rects[i].x() != column || m_lines[i].command == kMenuSeparator) continue;
        if (best < 0 ||
            std::abs(m_rects[i].center().y() - from.center().y()) <
                std::abs(m_rects[static_cast<size_t>(best)].center().y() - from.center().y()))
            best = static_cast<int>(i);
    }
    m_current = best;
    update();
}

void MouseMenuPopup::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Left:
            moveColumn(-1);
            return;
        case Qt::Key_Right:
            moveColumn(1);
            return;
        case Qt::Key_Up:
            moveCurrent(-1);
            return;
        case Qt::Key_Down:
            moveCurrent(1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_current >= 0) choose(static_cast<size_t>(m_current));
            return;
        default:
            break;
    }
    const QString text = e->text().toUpper();
    if (text.size() != 1) return;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].command != kMenuSeparator && mnemonic(m_lines[i]) == text[0]) {
            choose(i);
            return;
        }
}

void MouseMenuPopup::choose(size_t i) {
    m_chosen = m_lines[i].command;
    close();
}

void MouseMenuPopup::hideEvent(QHideEvent*) {
    if (m_loop) m_loop->quit();
}

int showMouseMenu(QWidget* owner, const std::string& home, int menuKind) {
    MouseMenuPopup popup(menuLines(storedMenuIndices(home, menuKind)), owner);
    if (owner) popup.setFont(owner->font());
    return popup.exec(QCursor::pos());
}

bool openMouseMenuSettings(QWidget* owner, const std::string& home, int menuKind) {
    MouseMenuSettingsDialog dialog(owner, home, menuKind);
    return dialog.exec() == QDialog::Accepted && dialog.showAfter();
}

}  // namespace tebo::frame
