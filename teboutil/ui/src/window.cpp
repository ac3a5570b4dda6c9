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
