// SPDX-License-Identifier: GPL-3.0-or-later
// The images of the control bar's buttons, by bitmap number: 24 x 24 at their natural size,
// vector drawings (SVG resources) so that a larger button gets them drawn at its own size
// instead of a blurred enlargement.
#pragma once

#include <QPixmap>

namespace tebo::frame {

// The image of a bitmap number at size x size pixels; a null pixmap for a number the bar
// tables do not use. The disabled overlay (266) is grey hatching on pure red, the colour
// that is left out when it is drawn over a button.
QPixmap buttonImage(int bitmap, int size = 24);

// True for the numbers buttonImage draws.
bool hasButtonImage(int bitmap);

// The overlay's transparent colour.
inline const QColor kOverlayTransparent{255, 0, 0};

}  // namespace tebo::frame
