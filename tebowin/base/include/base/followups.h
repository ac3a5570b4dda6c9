// SPDX-License-Identifier: GPL-3.0-or-later
// What follows a command once it has been carried out: one table for every command, read by
// the main window's dispatcher and the data-command handler alike, so a window that runs a
// command on its own file does the same follow-ups on it.
#pragma once

#include <cstdint>

namespace tebo::base {

enum class After : uint8_t {
    Nothing,
    Redraw,         // command 167
    Title,          // command 216, then 167
    PageZeroTitle,  // page 0, then 216 and 167
    PostedRedraw,   // command 167, posted
    ApplyDisplay,   // the card view is repainted with the new font and colours
};

// The follow-ups as separate steps, in the order they are done.
struct FollowUp {
    bool pageZero = false;
    bool applyDisplay = false;
    bool refreshTitle = false;  // command 216
    bool redraw = false;        // command 167
    bool postedRedraw = false;  // command 167 once the current event has been handled
    bool operator==(const FollowUp&) const = default;
};

// The follow-ups of a command whose run answered answer (1: its dialog was closed with OK);
// some follow-ups happen only then. None for numbers the table does not name.
FollowUp followUpOf(int command, int answer);

}  // namespace tebo::base
