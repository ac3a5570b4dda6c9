// SPDX-License-Identifier: GPL-3.0-or-later
// What the card's dialogs need from the main program besides their arguments.
#pragma once

#include <string>

#include "base/categories.h"

namespace tebo::card {

struct CardEnvironment {
    std::string home;                            // the settings file and the companion files
    base::CategoryComments* comments = nullptr;  // the comments held for the run
    bool imeAutoSwitch = true;                   // settings record: IME auto-switch off is 0
};

}  // namespace tebo::card
