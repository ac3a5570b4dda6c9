// SPDX-License-Identifier: GPL-3.0-or-later
// Card metrics from the font and item placement in cells.
#include "teboutil/controls/itemgeometry.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

namespace tebo::controls {

CellMetrics CALCUNITSIZE(const QFont* font) {
    const QFontMetrics fm(font ? *font : QGuiApplication::font());
    // The extent of the text as the old text-extent call gave it: its advance width and the
    // font's height (ascent + descent, no leading).
    return {fm.horizontalAdvance(QStringLiteral("□")) / 2, fm.height() / 4};
}

QRect itemPlacement(const CellMetrics& metrics, int x, int y, int widthCells, int lines,
                    int labelLength) {
    return QRect(metrics.cellWidth * (x - labelLength), metrics.quarterLine * y,
                 metrics.cellWidth * (labelLength + widthCells),
                 metrics.quarterLine * 4 * lines + 2);
}

}  // namespace tebo::controls
