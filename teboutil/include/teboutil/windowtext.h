// SPDX-License-Identifier: GPL-3.0-or-later
// Texts the programs' windows store and show: the placement of a window in the settings file,
// the main window's title and the version box's memory line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tebo::window {

struct Placement {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Placement&) const = default;
};

// The main window's "%04d%04d%04d%04d", or the clipboard viewer's "%04d %04d %04d %04d"
// whose numbers are read at positions 0, 5, 10 and 15.
enum class PlacementForm { Packed, Spaced };

// The text of left, top, width and height. Values are kept to what four places can hold
// (-999 to 9999), so the text always parses back.
std::string formatPlacement(const Placement& placement, PlacementForm form = PlacementForm::Packed);
// The four numbers of a stored value; nullopt when it does not hold four of them or the
// size is not positive.
std::optional<Placement> parsePlacement(std::string_view text,
                                        PlacementForm form = PlacementForm::Packed);

// "TEBO/Win - %s (登録数%4d件)" with the data file's comment (cp932), in cp932.
std::string titleText(std::string_view commentCp932, int count);
// "TEBO/Win - %s (読めません)": the title while the current data file cannot be read.
std::string unreadableTitleText(std::string_view commentCp932);

// The memory the system can still give, in kilobytes (nullopt where it cannot be told).
std::optional<unsigned long> availableMemoryKb();

// "メ モ リ%7s(KB) 使用可能" with the kilobytes written with thousands separators (UTF-8); a
// number that fills its seven cells or more still keeps one blank before it.
std::string memoryLine(unsigned long kilobytes);

// The system's load line from the text of /proc/loadavg: "負    荷 %.2f %.2f %.2f (1/5/15分)"
// with the run queue's averages (UTF-8); nullopt when the text does not start with three
// numbers.
std::optional<std::string> loadLine(std::string_view loadavg);
// The same from /proc/loadavg itself; nullopt where it cannot be read.
std::optional<std::string> systemLoadLine();

}  // namespace tebo::window
