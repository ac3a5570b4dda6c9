// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/viewsettings.h"

#include <charconv>

namespace tebo::views {
namespace {

// The values follow the member order of ViewSettingDefs: maximized, controlBar, placement.
constexpr ViewSettingDefs kCategory{base::intSetting("分類表示", "最大化", 1),
                                    base::intSetting("分類表示", "コントロールバーの使用", 1),
                                    base::textSetting("分類表示", "ウィンドウ", "")};
constexpr ViewSettingDefs kKana{base::intSetting("索引表示", "最大化", 1),
                                base::intSetting("索引表示", "コントロールバーの使用", 1),
                                base::textSetting("索引表示", "ウィンドウ", "")};

}  // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it.
const ViewSettingDefs& viewSettings(Grouping grouping) {
    return grouping == Grouping::Category ? kCategory : kKana;
}

int intOr(const std::string& home, const base::SettingDef& def, int inMemory) {
    const std::string text = base::readSetting(home, def);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number. "3" gives 3, while an empty text, "3x", " 3" and a number
    // too large for int all give the value in memory.
    return ec == std::errc() && end == text.data() + text.size() ? value : inMemory;
}

}  // namespace tebo::views
