// SPDX-License-Identifier: GPL-3.0-or-later
// The eleven groups of the category and index views: by category mark "A" to "J", or by the
// kana row of the first byte of the reading; the last group "他" takes the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "store/record.h"

namespace tebo::views {

constexpr int kGroupCount = 11;
constexpr int kOtherGroup = 10;

enum class Grouping { Category, Kana };

// The group of a category mark: "A" to "J" give 0 to 9, any other byte 10.
int categoryGroup(uint8_t mark);
// The kana row of the first byte of a reading (half-width katakana in cp932): ｱ to ｵ give 0,
// ｶ to ｺ 1, ..., ﾔ to ﾖ 7, ﾗ to ﾛ 8, ﾜ, ｦ and ﾝ 9; small kana, the long-vowel mark, voicing
// marks, digits, Latin letters, the lead byte of a full-width character and an empty reading
// give 10. The one classifier of everything that groups by reading.
int kanaGroup(uint8_t firstReadingByte);
int groupOf(const store::Record& record, Grouping grouping);

// The group's label in UTF-8: "Ａ" to "Ｊ" or "あ" to "わ", then "他".
const char* groupLabel(Grouping grouping, int group);
// "分類表示" or "索引表示".
const char* viewName(Grouping grouping);
// "分類" or "索引", as the open-window list names the view.
const char* viewWord(Grouping grouping);

// The indexes (from 0, in file order) of the records of each group. False when the file
// cannot be read.
[[nodiscard]] bool groupIndexes(const std::string& path, Grouping grouping,
                                std::array<std::vector<int>, kGroupCount>& groups);

}  // namespace tebo::views
