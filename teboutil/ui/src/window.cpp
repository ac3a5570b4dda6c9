// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/ui/window.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tebo::ui {

QPoint centredPosition(const QSize& window, const QRect& reference, const QPoint& screenOrigin) {
    const int x = reference.x() + (reference.width() - window.width()) / 2;
    const int y = reference.y() + (reference.height() - window.height()) / 2;
    return {std::max(x, screenOrigin.x()), std::max(y, screenOrigin.y())};
}

QPoint positionOnScreen(const QRect& window, const QRect& available) {
    int x = std::min(window.x(), available.x() + available.width() - window.width());
    int y = std::min(window.y(), available.y() + available.height() - window.height());
    return {std::max(x, available.x()), std::max(y, available.y())};
}

void keepOnScreen(QWidget* window) {
    if (!window) return;
    QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect frame = window->frameGeometry();
    const QPoint at = positionOnScreen(frame, screen->availableGeometry());
    if (at != frame.topLeft()) window->move(window->pos() + (at - frame.topLeft()));
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace tebo::ui

void MOVEWINDOWTOCENTER(QWidget* window, const QWidget* reference) {
    if (!window) return;
    QScreen* screen = reference ? reference->screen() : window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect();
    const QRect target = reference ? reference->frameGeometry() : screenRect;
    window->move(
        tebo::ui::centredPosition(window->frameGeometry().size(), target, screenRect.topLeft()));
}
