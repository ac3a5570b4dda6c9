// SPDX-License-Identifier: GPL-3.0-or-later
// The local clock behind GETNOWDATE and GETNOWTIME, and the suite's 16-digit time stamp.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace tebo {

struct ClockReading {
    uint16_t year = 0, month = 0, day = 0;
    uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The reading of a broken-down time (as localtime_r or gmtime_r give it).
ClockReading readingOf(const std::tm& time, uint16_t hundredths);

// The local time now, or the fixed reading set for a test.
ClockReading now();

// Fixes the clock (tests and the command-line tool's --today); nullopt returns to real time.
// Returns the reading fixed before (nullopt: the clock ran), so a caller can put it back.
std::optional<ClockReading> setFixedClock(std::optional<ClockReading> reading);

// "%04d%02d%02d%02d%02d%02d%02d" of the reading: 16 digits.
std::string timeStamp(const ClockReading& reading);

}  // namespace tebo
