// SPDX-License-Identifier: GPL-3.0-or-later
// The biorhythm of a person: the birth date read from the record, the day count from the birth
// date to a base date, the three curves and where the graph draws their characters. The box,
// `tebo biorhythm` and the tests use exactly this.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "store/record.h"

namespace tebo::biorhythm {

struct Date {
    int year = 0, month = 0, day = 0;
    bool operator==(const Date&) const = default;
};

struct Curve {
    const char* name;  // UTF-8: "体調", "感情", "知性"
    int period;        // days
    char mark;         // the character the graph draws
    int red, green, blue;
};
// Physical (23 days, "*"), emotional (28, "+"), intellectual (33, "X"), in that order.
const std::array<Curve, 3>& curves();

// "誕生日が登録されていないか、\n形式が正しくありません。": the message for a record
// without a birthday, or with one that is not a date.
const char* noBirthdayText();

// What the box shows of the person: the name (cp932, at most 20 bytes) and the birth date.
struct Person {
    std::string name;
    Date birth;
};
// The birth date from the year (4 bytes), month (2) and day (2) fields read as numbers;
// nullopt when any of the three is 0 or holds no number.
std::optional<Person> personOf(const store::Record& record);

// The days from birth to base: 0 on the birth date itself, negative before it. Every year
// divisible by four has a 29 February. A month outside 1 to 12 carries into the years and a
// day outside its month into the months, so any numbers typed as a base date give a count.
int dayCount(const Date& birth, const Date& base);

// sin(2 pi t / period), exactly 0, 1 or -1 where the wave crosses the axis or turns.
double wave(int t, int period);
// The value `tebo biorhythm` prints: round(100 * wave).
int percent(int t, int period);

// Where the graph of a rectangle draws. charHeight is the font's character height.
struct GraphLayout {
    int h = 0;                 // half the character height: the column step
    int mid = 0;               // the axis
    int a = 0;                 // the amplitude, mid - h
    std::vector<int> columns;  // x of column c, while it lies left of right
};
GraphLayout layoutGraph(int left, int top, int right, int bottom, int charHeight);
// The top of curve character at column c: top + a * (1 - wave(d + c)), cut toward zero.
int markTop(const GraphLayout& g, int top, int days, int column, int period);

// The box's texts in cp932: the person line "%s  %4d年%2d月%2d日生まれ", the span of
// the graph "基準日を含む%d日分" and the base-date label "基準日(&K): %4d年%2d月%2d日".
std::string headerText(const Person& person);
std::string spanText(int columns);
std::string baseDateText(const Date& base);

}  // namespace tebo::biorhythm
