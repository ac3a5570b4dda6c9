// SPDX-License-Identifier: GPL-3.0-or-later
// The views as data commands: the list display 110 on any window's file, the index view 111,
// the category view 112 and the list view 204 on the main window's data file.
#pragma once

#include "store/datacommands.h"
#include "views/ui/viewservices.h"

namespace tebo::views {

// Called before the main window starts: the views take note of what killed views left.
void setViewFeatures(store::DataCommandHandler& handler, ViewServices services);

}  // namespace tebo::views
