// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/era.h"

#include <cstdio>

#include "card/cardtext.h"

namespace tebo::card {
namespace {

// Converts between Western years and Japanese era years, and reads, formats, compares and parses
// date parts. The table runs from oldest to newest, with the Western calendar at index 0 and
// offset 0; eraOfYear relies on that order, and yearOfEra adds back the offset that eraOfYear
// subtracts. Eras change by whole years, whatever the month.
constexpr Era kEras[] = {
    {"西暦", 0, 0},       {"明治", 1867, 1868}, {"大正", 1911, 1912},
    {"昭和", 1925, 1926}, {"平成", 1988, 1989}, {"令和", 2018, 2019},
};
constexpr int kEraCount = static_cast<int>(std::size(kEras));

}  // namespace

std::span<const Era> eras() { return kEras; }

EraYear eraOfYear(int year) {
    int era = 0;
    for (int i = 1; i < kEraCount; ++i)
        if (year >= kEras[i].firstYear) era = i;
    // 1989 gives era 4 and year 1989 - 1988 = 1; 1867 stays at era 0.
    return {era, year - kEras[era].offset};
}

int yearOfEra(int era, int eraYear) {
    // An index outside the table counts as the Western calendar.
    if (era < 0 || era >= kEraCount) era = 0;
    return eraYear + kEras[era].offset;
}

FieldDate readFieldDate(std::string_view year, std::string_view month, std::string_view day) {
    return {static_cast<unsigned>(readNumber(year)), static_cast<unsigned>(readNumber(month)),
            static_cast<unsigned>(readNumber(day))};
}

namespace {
std::string formatDate(const char* format, const FieldDate& d) {
    // Numbers typed into the helper are at most a few digits; a larger one still fits.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, d.year, d.month, d.day);
    return buffer;
}
}  // namespace

std::string fieldDateText(const FieldDate& date) { return formatDate("%04u%02u%02u", date); }
std::string resultDateText(const FieldDate& date) { return formatDate("%4u%02u%02u", date); }

ChangedParts changedParts(std::string_view before, std::string_view after) {
    ChangedParts parts;
    auto part = [&](size_t at, size_t width, std::string& out) {
        // The start is held to the text's length because substr throws past the end.
        const std::string_view a = before.substr(std::min(at, before.size()), width);
        const std::string_view b = after.substr(std::min(at, after.size()), width);
        if (a != b) out = std::string(b);
    };
    part(0, 4, parts.year);
    part(4, 2, parts.month);
    part(6, 2, parts.day);
    return parts;
}

bool parseNumber(std::string_view text, int& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    size_t end = text.size();
    while (end > i && text[end - 1] == ' ') --end;
    // Nine digits always fit an int, so the loop needs no overflow check. On failure value keeps
    // what it held.
    if (i == end || end - i > 9) return false;
    int v = 0;
    for (size_t k = i; k < end; ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
        v = v * 10 + (text[k] - '0');
    }
    value = v;
    return true;
}

}  // namespace tebo::card
