// SPDX-License-Identifier: GPL-3.0-or-later
#include "biorhythm/biorhythm.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "card/cardtext.h"
#include "teboutil/sjis.h"

namespace tebo::biorhythm {

namespace {

constexpr int kYearField = 52, kYearWidth = 4;
constexpr int kMonthField = 56, kMonthWidth = 2;
constexpr int kDayField = 58, kDayWidth = 2;
constexpr int kNameWidth = 20;

int floorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

bool leapYear(int year) { return year % 4 == 0; }

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days from a fixed origin to the date, on the calendar of the day count.
long serialDay(const Date& date) {
    const int month0 = date.month - 1;
    const int year = date.year + floorDiv(month0, 12);
    const int month = month0 - floorDiv(month0, 12) * 12;  // 0 to 11
    long days = 365L * (year - 1) + floorDiv(year - 1, 4);
    for (int m = 0; m < month; ++m) days += kMonthDays[m] + (m == 1 && leapYear(year) ? 1 : 0);
    return days + date.day - 1;
}

template <typename... Values>
std::string format(const char* utf8Format, Values... values) {
    char line[128];
    std::snprintf(line, sizeof line, sjis::lit(utf8Format).c_str(), values...);
    return line;
}

}  // namespace

const std::array<Curve, 3>& curves() {
    static const std::array<Curve, 3> table{{
        {"体調", 23, '*', 0, 128, 0},
        {"感情", 28, '+', 128, 0, 0},
        {"知性", 33, 'X', 0, 0, 128},
    }};
    return table;
}

const char* noBirthdayText() { return "誕生日が登録されていないか、\n形式が正しくありません。"; }

std::optional<Person> personOf(const store::Record& record) {
    Person p;
    p.birth.year = card::readNumber(record.text(kYearField, kYearWidth));
    p.birth.month = card::readNumber(record.text(kMonthField, kMonthWidth));
    p.birth.day = card::readNumber(record.text(kDayField, kDayWidth));
    if (p.birth.year == 0 || p.birth.month == 0 || p.birth.day == 0) return std::nullopt;
    p.name = std::string(record.text(store::field::kName.offset, kNameWidth));
    return p;
}

int dayCount(const Date& birth, const Date& base) {
    return static_cast<int>(serialDay(base) - serialDay(birth));
}

double wave(int t, int period) {
    // The phase in quarters of a period: exact where the curve crosses the axis or turns, so
    // a character meant to sit on the axis is not a pixel off through rounding.
    const int r = t % period < 0 ? t % period + period : t % period;
    if (r * 4 % period == 0) {
        switch (r * 4 / period) {
            case 0:
                return 0.0;
            case 1:
                return 1.0;
            case 2:
                return 0.0;
            default:
                return -1.0;
        }
    }
    return std::sin(2 * std::numbers::pi * r / period);
}

int percent(int t, int period) { return static_cast<int>(std::lround(100 * wave(t, period))); }

GraphLayout layoutGraph(int left, int top, int right, int bottom, int charHeight) {
    GraphLayout g;
    g.h = charHeight / 2;
    g.mid = (top + bottom) / 2;
    g.a = g.mid - g.h;
    if (g.h <= 0) return g;
    for (int x = left + g.h; x < right; x += g.h) g.columns.push_back(x);
    return g;
}

int markTop(const GraphLayout& g, int top, int days, int column, int period) {
    return top + static_cast<int>((g.a - top) * (1 - wave(days + column, period)));
}

std::string headerText(const Person& person) {
    return format("%s  %4d年%2d月%2d日生まれ", person.name.c_str(), person.birth.year,
                  person.birth.month, person.birth.day);
}

std::string spanText(int columns) { return format("基準日を含む%d日分", columns); }

std::string baseDateText(const Date& base) {
    return format("基準日(&K): %4d年%2d月%2d日", base.year, base.month, base.day);
}

}  // namespace tebo::biorhythm
