// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a bitmap with one colour left out.
#pragma once

#include <QColor>

class QPainter;
class QPixmap;

namespace tebo::controls {

// Draws pixmap with its top-left corner at (x, y): pixels of exactly the transparent colour
// leave the destination as it was, all others replace it. The pixmap is not changed.
void DRAWTRANSPARENTBITMAP(QPainter& painter, const QPixmap& pixmap, int x, int y,
                           const QColor& transparent);

}  // namespace tebo::controls
