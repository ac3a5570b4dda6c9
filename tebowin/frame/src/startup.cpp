// SPDX-License-Identifier: GPL-3.0-or-later
// The main program's start and stop rules that need no window.
#include "frame/startup.h"

#include <array>

#include "base/commandids.h"
#include "store/datafile.h"
#include "store/datafilelist.h"
#include "store/deletion.h"

namespace tebo::frame {

bool soundFlagFromCommandLine(std::string_view commandLine) {
    constexpr std::string_view kSwitch = "/NoWave";
    return commandLine.find(kSwitch) == std::string_view::npos;
}

namespace {

struct StartupScreen {
    const char* text;
    int command;
};

constexpr std::array<StartupScreen, 8> kStartupScreens = {{
    {"通常表示", cmd::Redraw},
    {"一覧表示", cmd::ListDisplay},
    {"索引表示", cmd::IndexView},
    {"分類表示", cmd::CategoryView},
    {"データ検索", cmd::Search},
    {"リストビュー", cmd::ListView},
    {"電話帳", cmd::PhoneBook},
    {"データファイル切替え", cmd::SwitchDataFile},
}};

}  // namespace

int startupCommand(int index) {
    if (index < 0 || index >= static_cast<int>(kStartupScreens.size())) index = 0;
    return kStartupScreens[index].command;
}

const char* startupChoiceText(int index) {
    if (index < 0 || index >= static_cast<int>(kStartupScreens.size())) return "";
    return kStartupScreens[index].text;
}

bool homeHoldsNoRecords(const std::string& home) {
    store::DataFileList list;
    if (!store::readDataFileList(home, list)) return false;
    for (int i = 0; i < store::kListEntries; ++i) {
        const std::string path = store::entryPath(home, i, list[i]);
        if (path.empty()) continue;
        const store::RecordCount n = store::recordCount(path);
        if (!n.ok || n.count > 0) return false;
    }
    const store::RecordCount deleted = store::recordCount(store::deletedStorePath(home));
    return deleted.ok && deleted.count == 0;
}

}  // namespace tebo::frame
