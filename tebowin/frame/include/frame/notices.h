// SPDX-License-Identifier: GPL-3.0-or-later
// The notices the program carries, newest first, and the rule that shows the newest one once.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tebo::frame {

struct Notice {
    unsigned textNumber;  // number of the notice's text
    unsigned year, month, day;
    const char* title;  // UTF-8
    const char* text;   // UTF-8
};

// Newest first.
std::span<const Notice> notices();

// "%03u:%04u%02u%02u": text number and date of a notice, as "TEBOWIN"/"お知らせ" stores it.
std::string noticeKey(const Notice& notice);

// A line of the notices viewer: "%4u.%2u.%2u %s" with the date and the title (UTF-8).
std::string noticeListLine(const Notice& notice);

// True when the newest notice has not been shown yet: its key differs from the stored one.
bool newestNoticeIsNew(std::string_view storedKey);

}  // namespace tebo::frame
