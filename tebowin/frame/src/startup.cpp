// SPDX-License-Identifier: GPL-3.0-or-later
// The main program's start and stop rules that need no window.
#include "frame/startup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/commandids.h"
#include "store/datafile.h"
#include "store/datafilelist.h"
#include "store/deletion.h"
#include "teboutil/sjis.h"
#include "teboutil/text.h"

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

int clampPlace(int v) { return std::clamp(v, -999, 9999); }

}  // namespace

int startupCommand(int index) {
    if (index < 0 || index >= static_cast<int>(kStartupScreens.size())) index = 0;
    return kStartupScreens[index].command;
}

const char* startupChoiceText(int index) {
    if (index < 0 || index >= static_cast<int>(kStartupScreens.size())) return "";
    return kStartupScreens[index].text;
}

std::string formatPlacement(const Placement& p, PlacementForm form) {
    const char* pattern =
        form == PlacementForm::Spaced ? "%04d %04d %04d %04d" : "%04d%04d%04d%04d";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, pattern, clampPlace(p.left), clampPlace(p.top),
                  clampPlace(p.width), clampPlace(p.height));
    return buffer;
}

std::optional<Placement> parsePlacement(std::string_view text, PlacementForm form) {
    const size_t stride = form == PlacementForm::Spaced ? 5 : 4;
    if (text.size() < 3 * stride + 4) return std::nullopt;
    int values[4];
    for (size_t i = 0; i < 4; ++i) {
        std::string_view part = text.substr(i * stride, 4);
        bool negative = part[0] == '-';
        if (negative) part.remove_prefix(1);
        if (part.empty() ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        int v = 0;
        for (char c : part) v = v * 10 + (c - '0');
        values[i] = negative ? -v : v;
    }
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return Placement{values[0], values[1], values[2], values[3]};
}

std::string titleText(std::string_view commentCp932, int count) {
    char number[16];
    std::snprintf(number, sizeof number, "%4d", count);
    return sjis::lit("TEBO/Win - ") + std::string(commentCp932) + sjis::lit(" (登録数") + number +
           sjis::lit("件)");
}

std::string unreadableTitleText(std::string_view commentCp932) {
    return sjis::lit("TEBO/Win - ") + std::string(commentCp932) + sjis::lit(" (読めません)");
}

std::optional<unsigned long> availableMemoryKb() {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        unsigned long value = 0;
        if (fields >> name >> value && name == "MemAvailable:") return value;
    }
    return std::nullopt;
}

std::string memoryLine(unsigned long kilobytes) {
    char number[32] = {};
    CONVCOMMAFORMATSTRING(static_cast<uint32_t>(std::min<unsigned long>(kilobytes, 0xFFFFFFFFul)),
                          number, sizeof number);
    char line[64];
    std::snprintf(line, sizeof line, "%7s", number);
    const char* gap = line[0] == ' ' ? "" : " ";
    return std::string("メ モ リ") + gap + line + "(KB) 使用可能";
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
