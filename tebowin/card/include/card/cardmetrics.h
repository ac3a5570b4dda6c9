// SPDX-License-Identifier: GPL-3.0-or-later
// Card geometry: layout cells and quarter lines in pixels, from the size of "□" in the card
// font. The item views place themselves by these rules; written out here as pure numbers so
// that code without an item view, and the tests that check the views, compute the same boxes.
#pragma once

namespace tebo::card {

struct CardMetrics {
    int cellWidth = 0;    // half the width of "□"
    int quarterLine = 0;  // a quarter of the height of "□"
};

// Both rounded down, as the measuring of the item views does.
constexpr CardMetrics cardMetrics(int squareWidth, int squareHeight) {
    return {squareWidth / 2, squareHeight / 4};
}

// An item view's rectangle in the card, in pixels.
struct ItemBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ItemBox&) const = default;
};

// The item's label ends where its data starts, at column x; widthCells is what follows the
// label (data length + extra width + suffix length). The extra 2 pixels leave room for the
// underline below the text.
constexpr ItemBox itemBox(CardMetrics m, int x, int y, int labelLength, int widthCells,
                          int lines = 1) {
    return {m.cellWidth * (x - labelLength), m.quarterLine * y,
            m.cellWidth * (labelLength + widthCells), m.quarterLine * 4 * lines + 2};
}

// Where the data text starts inside the item view.
constexpr int dataLeft(CardMetrics m, int labelLength) { return labelLength * m.cellWidth; }

}  // namespace tebo::card
