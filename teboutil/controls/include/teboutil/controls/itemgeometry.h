// SPDX-License-Identifier: GPL-3.0-or-later
// Card metrics: the cell (half the width of "□" in the card font) and the quarter line (a
// quarter of its height), and where an item of the card lies in them.
#pragma once

#include <QRect>

class QFont;

namespace tebo::controls {

struct CellMetrics {
    int cellWidth = 0;
    int quarterLine = 0;
    bool operator==(const CellMetrics&) const = default;
};

// Measures "□" in the font on the screen (the application font when none is given):
// cell width = its width / 2, quarter line = its height / 4, both rounded down.
CellMetrics CALCUNITSIZE(const QFont* font = nullptr);

// Where an item lies in its card: x and y in cells and quarter lines give the column where
// the data starts, the label (labelLength bytes, one cell each) lies to its left;
// widthCells is the data's width and lines the height in lines.
//   left = cell * (x - labelLength), top = quarter * y,
//   width = cell * (labelLength + widthCells), height = quarter * 4 * lines + 2.
QRect itemPlacement(const CellMetrics& metrics, int x, int y, int widthCells, int lines,
                    int labelLength);

}  // namespace tebo::controls
