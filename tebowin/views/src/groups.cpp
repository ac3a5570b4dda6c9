// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/groups.h"

#include "store/datafile.h"

namespace tebo::views {
namespace {

// The first and last byte of each kana row, as unsigned cp932 bytes: ｱ-ｵ, ｶ-ｺ, ｻ-ｿ, ﾀ-ﾄ, ﾅ-ﾉ,
// ﾊ-ﾎ, ﾏ-ﾓ, ﾔ-ﾖ, ﾗ-ﾛ, ﾜ-ﾝ. ｦ (0xA6) lies outside every range: only the bounds of a row count.
constexpr uint8_t kKanaRows[10][2] = {
    {0xB1, 0xB5}, {0xB6, 0xBA}, {0xBB, 0xBF}, {0xC0, 0xC4}, {0xC5, 0xC9},
    {0xCA, 0xCE}, {0xCF, 0xD3}, {0xD4, 0xD6}, {0xD7, 0xDB}, {0xDC, 0xDD},
};

constexpr const char* kCategoryLabels[kGroupCount] = {"Ａ", "Ｂ", "Ｃ", "Ｄ", "Ｅ", "Ｆ",
                                                      "Ｇ", "Ｈ", "Ｉ", "Ｊ", "他"};
constexpr const char* kKanaLabels[kGroupCount] = {"あ", "か", "さ", "た", "な", "は",
                                                  "ま", "や", "ら", "わ", "他"};

}  // namespace

int categoryGroup(uint8_t mark) { return mark >= 'A' && mark <= 'J' ? mark - 'A' : kOtherGroup; }

int kanaGroup(uint8_t first) {
    for (int i = 0; i < 10; ++i)
        if (first >= kKanaRows[i][0] && first <= kKanaRows[i][1]) return i;
    return kOtherGroup;
}

int groupOf(const store::Record& record, Grouping grouping) {
    return grouping == Grouping::Category
               ? categoryGroup(record.byte(store::field::kCategory.offset))
               : kanaGroup(record.byte(store::field::kReading.offset));
}

const char* groupLabel(Grouping grouping, int group) {
    return (grouping == Grouping::Category ? kCategoryLabels : kKanaLabels)[group];
}

const char* viewName(Grouping grouping) {
    return grouping == Grouping::Category ? "分類表示" : "索引表示";
}

const char* viewWord(Grouping grouping) { return grouping == Grouping::Category ? "分類" : "索引"; }

bool groupIndexes(const std::string& path, Grouping grouping,
                  std::array<std::vector<int>, kGroupCount>& groups) {
    for (auto& g : groups) g.clear();
    return store::forEachRecord(path, [&](int index, const store::Record& record) {
        groups[static_cast<size_t>(groupOf(record, grouping))].push_back(index);
        return true;
    });
}

}  // namespace tebo::views
