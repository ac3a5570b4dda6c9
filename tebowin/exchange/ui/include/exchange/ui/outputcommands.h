// SPDX-License-Identifier: GPL-3.0-or-later
// Output's data commands on the file and page of a data-command context: the file conversion
// 187, the mail document 184 and the check of the postal codes 230. Their dialogs open over the
// context's owner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "exchange/conversion.h"
#include "store/datacommands.h"

namespace tebo::output {

struct OutputFeatures {
    std::string home;
    // The current data file as the conversion's header names it, asked at each run.
    std::function<HeaderInfo()> currentDataFile;
    // The mail pattern chosen last, the settings record's; the command moves it.
    int16_t* mailPattern = nullptr;
    // Who starts the editor and the programs after it.
    std::shared_ptr<class MailPrograms> mailPrograms;
    // The postal-code dictionary's path as it is when the check starts.
    std::function<std::string()> dictionaryPath;
};

// Registers the file conversion 187, the mail document 184 and the postal-code check 230.
void setOutputFeatures(store::DataCommandHandler& handler, OutputFeatures features);

}  // namespace tebo::output
