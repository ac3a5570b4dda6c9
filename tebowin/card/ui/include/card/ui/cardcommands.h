// SPDX-License-Identifier: GPL-3.0-or-later
// The card's data commands on the file and page of a data-command context: registering 201,
// editing 202, the memo 189 and the family 114. Their dialogs open over the context's owner.
#pragma once

#include <functional>

#include "card/layout.h"
#include "card/ui/environment.h"
#include "store/datacommands.h"

namespace tebo::card {

// environment is asked at each command, as the settings may change while the program runs;
// layout is the program's, kept for its run.
void setCardFeatures(store::DataCommandHandler& handler,
                     std::function<CardEnvironment()> environment, LayoutMemory& layout);

}  // namespace tebo::card
