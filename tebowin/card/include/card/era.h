// SPDX-License-Identifier: GPL-3.0-or-later
// Japanese eras for the birthday helper: the era list, the era of a year, and the date texts
// the helper reads from and writes into the three birthday fields.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tebo::card {

struct Era {
    const char* name;  // UTF-8 in the source ("昭和")
    int offset;        // era year = year - offset
    int firstYear;     // the first year counted in this era
};

// The list in the order the helper shows it: "西暦", "明治", "大正", "昭和", "平成", "令和".
// The list once ended with "平成", which showed every year from 2019 on as 平成 31, 32, ...;
// "令和" (from 2019) follows it.
std::span<const Era> eras();

// An era and its year, as the helper shows a year.
struct EraYear {
    int era = 0;  // index into eras()
    int eraYear = 0;
    bool operator==(const EraYear&) const = default;
};

// The era of a year: the last era whose first year is not after it; before 1868 "西暦".
EraYear eraOfYear(int year);
// The year of an era year (era outside the list counts as "西暦").
int yearOfEra(int era, int eraYear);

// A date as the three birthday fields hold it.
struct FieldDate {
    unsigned year = 0, month = 0, day = 0;
    bool operator==(const FieldDate&) const = default;
};

// The fields read as numbers (leading blanks, then digits; anything else is 0).
FieldDate readFieldDate(std::string_view year, std::string_view month, std::string_view day);
// "%04u%02u%02u": what the fields held when the helper opened.
std::string fieldDateText(const FieldDate& date);
// "%4u%02u%02u": what the helper writes back.
std::string resultDateText(const FieldDate& date);

// The parts of the result text (year 4 bytes, month 2, day 2) that differ from before, as
// the helper writes them into the fields; an empty text for a part that is the same.
struct ChangedParts {
    std::string year, month, day;
};
ChangedParts changedParts(std::string_view before, std::string_view after);

// A whole decimal number (blanks around it allowed); false for anything else, an empty text
// included.
bool parseNumber(std::string_view text, int& value);

// The year of birth for an age: this year - age (month and day are not considered).
constexpr int yearForAge(int thisYear, int age) { return thisYear - age; }

}  // namespace tebo::card
