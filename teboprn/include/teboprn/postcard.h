// SPDX-License-Identifier: GPL-3.0-or-later
// The postcard's recipient side as a draw list: where each text goes, in which face, size and
// angle. The preview, the printer, the PDF files and `tebo postcard-layout` all take the card
// from here, so they cannot disagree.
//
// Coordinates are 0.1 mm with the origin at the card's top-left corner and y growing upwards,
// so every point on the card has a negative y. A text is placed by the bottom-left corner of its
// text box before the element is turned by its angle (clockwise, about that corner). A
// vertical-writing face lays the line out as a column: its "bottom-left" corner is then the top
// left of the column at the default angle of 90 degrees.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/record.h"
#include "teboprn/printsettings.h"

namespace tebo::prn {

// The card, 100 x 148 mm.
constexpr int kCardWidth = 1000;
constexpr int kCardHeight = 1480;
// The texts of a record as the card uses them (cp932): blanks folded, honorific filled in.
struct CardFields {
    std::string zip;       // as stored
    std::string address1;  // blanks folded, not yet converted to numerals
    std::string address2;
    std::string name;
    std::string honorific;  // the record's, else the default
};
CardFields cardFields(const store::Record& record, const PrintSettings& settings);

// One drawn text.
struct DrawText {
    Element element;
    int line = 0;      // 1 or 2 for the address lines
    int x = 0, y = 0;  // bottom-left corner, shifts applied
    std::string face;  // cp932, as in the settings
    int size = 0;
    int angle = 0;
    std::string text;  // cp932
    bool operator==(const DrawText&) const = default;
};

// What the card of a record draws: the code digit by digit (left to right), address lines 1
// and 2, then the name line; empty elements are left out.
std::vector<DrawText> cardLayout(const store::Record& record, const PrintSettings& settings);

// True when the code has the seven-digit form: it runs past the old six bytes "123-45".
bool isSevenDigitCode(std::string_view zip);

// Each pair of half-width blanks becomes one full-width blank, until no pair is left.
std::string foldBlanks(std::string_view text);
// Digits (half- or full-width) become kanji numerals, "-" and "－" become "ー".
std::string addressNumerals(std::string_view text);
// "-" and "－" become "ー".
std::string longVowelDashes(std::string_view text);

// The preview's printed frame: rectangles from (left, top) to (right, bottom).
struct Box {
    int left, top, right, bottom;
    bool operator==(const Box&) const = default;
};
Box cardOutline();
Box stampBox();
// The recipient's postal-code boxes: five for the old codes, seven for seven-digit ones.
std::vector<Box> recipientZipBoxes(bool sevenDigits);
std::vector<Box> senderZipBoxes();

// The row of a record in the choice and list dialogs: "%-20.20s %-40.40s %-4.4s" of name,
// address line 1 and the record's own honorific, in byte cells (cp932).
std::string listRow(const store::Record& record);

// "ELEMENT<TAB>X<TAB>Y<TAB>FACE<TAB>SIZE<TAB>ANGLE<TAB>TEXT" with face and text in UTF-8;
// ELEMENT is "zip", "address1", "address2" or "name".
std::string layoutLine(const DrawText& text);

}  // namespace tebo::prn
