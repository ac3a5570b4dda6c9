// SPDX-License-Identifier: GPL-3.0-or-later
// The main program's start and stop rules that need no window: the command-line switch, the
// start-up screen, the window placement text and the title.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tebo::frame {

// False when the command line holds a slash followed by exactly "NoWave" (letter case
// counts); nothing else on the command line is looked at.
bool soundFlagFromCommandLine(std::string_view commandLine);

// The command posted for the start-up screen setting "起動直後"; a value outside 0 to 7
// acts as 0, the card view.
int startupCommand(int index);

// The choice texts of the start-up screen, index 0 to 7 (UTF-8).
const char* startupChoiceText(int index);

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

// True when the home holds no record at all: every data file of the list is empty or missing
// and the deleted-record store holds nothing, as in a home made by this start. A file that
// cannot be read counts as holding records, so its user gets the data error, not a welcome.
bool homeHoldsNoRecords(const std::string& home);

}  // namespace tebo::frame
