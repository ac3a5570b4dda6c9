// SPDX-License-Identifier: GPL-3.0-or-later
// What the views need from the main program: the home directory, the data-command handler their
// windows run commands through, the layout and the look of the card.
#pragma once

#include <functional>
#include <string>

#include "apps/ui/appcommands.h"
#include "card/layout.h"
#include "card/ui/cardview.h"
#include "store/datacommands.h"

namespace tebo::views {

struct ViewServices {
    std::string home;
    const store::DataCommandHandler* data = nullptr;
    const card::LayoutMemory* layout = nullptr;
    // Asked whenever a card is made, as the settings may change while the program runs.
    std::function<card::CardLook()> look;
    // The title of the data file being shown (its comment in the data-file list, cp932).
    std::function<std::string()> dataTitle;
    // What a registered application started from a group window is given beside its file.
    std::function<apps::AppsEnvironment()> apps;
};

}  // namespace tebo::views
