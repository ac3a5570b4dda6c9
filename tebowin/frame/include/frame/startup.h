// SPDX-License-Identifier: GPL-3.0-or-later
// The main program's start rules that need no window: the command-line switch and the
// start-up screen.
#pragma once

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

// True when the home holds no record at all: every data file of the list is empty or missing
// and the deleted-record store holds nothing, as in a home made by this start. A file that
// cannot be read counts as holding records, so its user gets the data error, not a welcome.
bool homeHoldsNoRecords(const std::string& home);

}  // namespace tebo::frame
