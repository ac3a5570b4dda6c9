// SPDX-License-Identifier: GPL-3.0-or-later
// Window helpers: centring on another window or the screen, and the hourglass.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace tebo::ui {

// Where a window of the given size goes when centred on reference, not above or left of the
// screen's origin.
QPoint centredPosition(const QSize& window, const QRect& reference, const QPoint& screenOrigin);

// Shows the hourglass while it lives.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace tebo::ui

// Centres the window on the reference window, or on its screen when reference is nullptr.
void MOVEWINDOWTOCENTER(QWidget* window, const QWidget* reference);
