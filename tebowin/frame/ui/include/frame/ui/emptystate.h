// SPDX-License-Identifier: GPL-3.0-or-later
// The picture a window shows where no record is shown (bitmap 316): a blank address card.
#pragma once

#include <QPixmap>

namespace tebo::frame {

QPixmap emptyStatePicture();

}  // namespace tebo::frame
