// SPDX-License-Identifier: GPL-3.0-or-later
// What the card's dialogs need from the main program besides their arguments.
#pragma once

#include <functional>
#include <string>

#include "base/categories.h"

class QLineEdit;
class QWidget;

namespace tebo::card {

struct CardEnvironment {
    std::string home;                            // the settings file and the companion files
    base::CategoryComments* comments = nullptr;  // the comments held for the run
    bool imeAutoSwitch = true;                   // settings record: IME auto-switch off is 0
    // The postal-code lookup on a pair of the form's edits (code, address), which it fills
    // from the chosen entry; none when empty.
    std::function<void(QWidget* form, QLineEdit* code, QLineEdit* address)> postalLookup = {};
    // The codes the dictionary has for the address edit's text, offered for the empty code
    // edit; none when empty.
    std::function<void(QWidget* form, QLineEdit* code, QLineEdit* address)> offerCode = {};
};

}  // namespace tebo::card
