// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the draw list of a card with a QPainter, the same way on the screen, on a printer and
// into a PDF file, and prints a series of cards one per page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "teboprn/postcard.h"
#include "teboprn/textshaper.h"

class QPagedPaintDevice;
class QPainter;
class QPointF;

namespace tebo::prn {

// Makes the painter's unit 0.1 mm with the origin at origin (device pixels) and y growing
// downwards; a card point (x, y) is then drawn at (x, -y).
void useCardUnits(QPainter& painter, double dpiX, double dpiY, const QPointF& origin);

// Draws the texts; the painter is in card units (useCardUnits).
void drawTexts(QPainter& painter, TextShaper& shaper, const std::vector<DrawText>& texts);
// Draws the preview's frame: the outline, the stamp box and the postal-code boxes.
void drawFrame(QPainter& painter, bool sevenDigits);

// Sets a device to one postcard per page, 100 x 148 mm, without margins.
void usePostcardPages(QPagedPaintDevice& device);

enum class PrintResult { Done, Cancelled, Failed };

struct PrintJob {
    std::string source;        // the file the cards come from
    std::vector<int> indexes;  // the records, in print order
    PrintSettings settings;
    // Called before each card with its fields; false cancels before the card is started.
    std::function<bool(const CardFields&)> beforeCard;
    // Called on a cancel while the document is still open, so a printer can abandon it.
    std::function<void()> abandon;
};

// Prints the cards one per page on a device that usePostcardPages set up. A record that cannot
// be read gives an empty page. Failed when the device cannot be painted on.
PrintResult printCards(QPagedPaintDevice& device, TextShaper& shaper, const PrintJob& job);

// Writes the cards to a PDF file (fonts embedded), replacing it as a whole only when all went
// well. False with the reason otherwise.
[[nodiscard]] bool writePdf(const std::string& path, const PrintJob& job, std::string* error);

}  // namespace tebo::prn
