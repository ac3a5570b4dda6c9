// SPDX-License-Identifier: GPL-3.0-or-later
// The texts a card shows for a record: every used layout item with its label, data and
// suffix and its place in cells, plus the page text, the memo mark and the message-field
// text that go to the control bar. The card view, the clipboard viewer and `tebo card` all
// draw what this gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/categories.h"
#include "card/layout.h"
#include "store/record.h"
#include "teboutil/clock.h"

namespace tebo::card {

// A decimal number in a text: leading blanks skipped, digits up to the first other byte;
// 0 when there are none.
int readNumber(std::string_view text);

// The sign of the zodiac (0 "おひつじ" to 11 "うお") for a birth month and day.
int signIndex(int month, int day);
// The earthly branch (0 子 to 11 亥) of a year: 1900 gives 0, always 0 to 11.
int branchIndex(int year);
// The names in cp932: branch 2 bytes, sign 8 bytes blank-padded; index 12 (no date) and
// any other index outside 0 to 11 give blanks of the same length.
std::string_view branchName(int index);
std::string_view signName(int index);

// Age, branch and sign of an 8-byte birth date YYYYMMDD (year in four places, blanks allowed
// before it) on a day.
struct BirthInfo {
    int year = 0, month = 0, day = 0;
    int age = 0;
    int branch = 12;
    int sign = 12;
};
// nullopt unless the text is exactly 8 bytes with year not 0, month 1 to 12 and day not 0.
std::optional<BirthInfo> birthInfo(std::string_view birthDate, const ClockReading& today);

// The age line: "%4d才 %-2.2s %-8.8s" (18 bytes) for a valid birth date, else 18 blanks.
std::string ageLine(std::string_view birthDate, const ClockReading& today);

// One item as the card draws it. Texts are cp932.
struct CardItemText {
    int itemNumber = 0;   // the item view's control number
    int x = 0;            // cells: where the data starts
    int y = 0;            // quarter lines: the top
    int labelLength = 0;  // bytes (cells) of the label, drawn left of x
    int widthCells = 0;   // data length + extra width + suffix length
    std::string label;
    std::string shown;  // the field's text as shown (the birth-date parts formatted)
    std::string added;  // what the card adds: " " and the category comment, the age line
    std::string suffix;

    // The item view's data text: drawn in the data colour from x on.
    std::string data() const { return shown + added + suffix; }
    // The whole line as it reads on the card.
    std::string text() const { return label + data(); }
};

// Where an item lies, from its layout entry alone (for creating the item views).
CardItemText itemPlace(const LayoutItem& entry);

struct CardTexts {
    bool recordShown = false;         // a whole record was read and is shown
    std::vector<CardItemText> items;  // the used items, in layout order
    std::string page;                 // "Page:%d/%d" or "No Data"
    std::string memo;                 // "メモ" or empty
    std::string status;  // the message field: the read error, the birthday notice or empty
};

// The page field's text of page (from 0) of count records: "Page:%d/%d", "No Data" without
// records; and the longest it can be, "Page:32767/32767", which the field is made wide for.
std::string pageText(int page, int count);
std::string longestPageText();
// The memo mark of a record with a memo, cp932: "メモ".
std::string memoMark();

// The card of a record at page (from 0) of count records; record nullptr when it could not
// be read, which shows the read error, "No Data" and empty items.
CardTexts composeCard(const LayoutMemory& layout, const store::Record* record, int page, int count,
                      const base::CategoryComments& comments, const ClockReading& today);

// The card's line of postcard marks: the year of the coming New Year's cards and the record's
// marks in it (sent, received, in mourning) from the companion file in home. readable is
// false when that file cannot be read; the line then shows no marks and changes none.
struct CardMarks {
    int year = 0;
    uint8_t marks = 0;
    bool readable = true;
};
CardMarks cardMarks(const std::string& home, const store::Record& record,
                    const ClockReading& today);

// The card redraw: reads record page of the data file and composes its card.
CardTexts composeCardForPage(const LayoutMemory& layout, const std::string& path, int page,
                             int count, const base::CategoryComments& comments,
                             const ClockReading& today);

}  // namespace tebo::card
