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

// Where a window's outer rectangle goes to lie inside the screen's available area: moved left
// and up as far as it runs past the right and bottom edges, never above or left of the area's
// corner.
QPoint positionOnScreen(const QRect& window, const QRect& available);
// Moves a window so that it lies inside the available area of its screen.
void keepOnScreen(QWidget* window);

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
