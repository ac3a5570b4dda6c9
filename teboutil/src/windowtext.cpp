// SPDX-License-Identifier: GPL-3.0-or-later
// Window placement texts, the main window's title and the memory line.
#include "teboutil/windowtext.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "teboutil/sjis.h"
#include "teboutil/text.h"

namespace tebo::window {

namespace {

int clampPlace(int v) { return std::clamp(v, -999, 9999); }

}  // namespace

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

std::optional<std::string> loadLine(std::string_view loadavg) {
    std::istringstream in{std::string(loadavg)};
    double one = 0, five = 0, fifteen = 0;
    if (!(in >> one >> five >> fifteen)) return std::nullopt;
    char text[96];
    std::snprintf(text, sizeof text, "負    荷 %.2f %.2f %.2f (1/5/15分)", one, five, fifteen);
    return std::string(text);
}

std::optional<std::string> systemLoadLine() {
    std::ifstream in("/proc/loadavg");
    std::string text;
    if (!std::getline(in, text)) return std::nullopt;
    return loadLine(text);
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

}  // namespace tebo::window
