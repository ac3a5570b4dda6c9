// SPDX-License-Identifier: GPL-3.0-or-later
// The yearly check of an address book against the dictionary: whether a postal code and the
// address it stands beside still agree, and what the dictionary suggests when they do not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tebozip/addresscode.h"

namespace tebo::zip {

// How a code and an address disagree. A pair with an empty code, or a known code beside an
// empty address, is not checked.
enum class Disagreement {
    // No entry has the code (it was given up, mistyped, or is an old three- or five-digit
    // code). Suggested: the code the address gives, when it gives one.
    UnknownCode,
    // The code is known, but its towns are not the address's, and the address gives other
    // codes. Suggested: that code, when the address gives exactly one.
    OtherTown,
    // The code is known, but neither it nor any other code has the address's town (the
    // town was renamed or merged). Nothing is suggested to take; the dictionary's address
    // for the code is shown for the user to compare and edit by hand.
    NotUnderCode,
};

// "unknown", "other-town", "not-under-code": the words of the check's output.
const char* disagreementWord(Disagreement d);

struct PairCheck {
    Disagreement kind = Disagreement::UnknownCode;
    std::string suggestedCode;      // "123-4567"; empty when there is none to take
    std::string dictionaryAddress;  // the entry behind the suggestion, or the code's address
};

// The disagreement of a code and an address (cp932), nullopt when they agree.
std::optional<PairCheck> checkPair(const AddressIndex& index, std::string_view code,
                                   std::string_view address);

}  // namespace tebo::zip
