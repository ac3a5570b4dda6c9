// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of the views in the settings file: the sections 分類表示 and 索引表示, 一覧表示 and
// the list view's keys of リストビュー.
#pragma once

#include "base/settings.h"
#include "views/groups.h"

namespace tebo::views {

struct ViewSettingDefs {
    base::SettingDef maximized, controlBar, placement;
};

// "最大化" (1), "コントロールバーの使用" (1) and "ウィンドウ" of the view's own section.
const ViewSettingDefs& viewSettings(Grouping grouping);

namespace setting {
inline constexpr const char* kListDisplay = "一覧表示";
inline constexpr base::SettingDef kListFont =
    base::textSetting(kListDisplay, "フォント", "FixedSys", 32);
inline constexpr base::SettingDef kListFontSize = base::intSetting(kListDisplay, "サイズ", 10);
// The default of the mode is the one in memory, so it is read as text: empty when missing.
inline constexpr base::SettingDef kListMode = base::textSetting(kListDisplay, "表示モード", "");
inline constexpr base::SettingDef kListPlacement =
    base::textSetting(kListDisplay, "ウィンドウ", "");

using base::setting::kListView;
inline constexpr base::SettingDef kListViewPlacement =
    base::textSetting(kListView, "ウィンドウ", "");
inline constexpr base::SettingDef kWidePlacement =
    base::textSetting(kListView, "ワイドウィンドウ", "");
// Defaults in memory for the program's run: read as text, empty when missing.
inline constexpr base::SettingDef kWideShown = base::textSetting(kListView, "ワイドビュー", "");
inline constexpr base::SettingDef kShownGroup = base::textSetting(kListView, "表示グループ", "");
inline constexpr base::SettingDef kListViewMode = base::textSetting(kListView, "表示モード", "");
inline constexpr base::SettingDef kListViewMaximized = base::intSetting(kListView, "最大化", 0);
inline constexpr base::SettingDef kSearchInputMode =
    base::intSetting(kListView, "検索文字列入力モード", 4);
inline constexpr base::SettingDef kLastSearchText =
    base::textSetting(kListView, "最後に入力した文字列", "", 40);
}  // namespace setting

// A setting read as text whose default is a value held in memory: that value when the key
// is missing or holds no number.
int intOr(const std::string& home, const base::SettingDef& def, int inMemory);

}  // namespace tebo::views
