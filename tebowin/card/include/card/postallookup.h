// SPDX-License-Identifier: GPL-3.0-or-later
// The postal-code lookup of the entry form, without its dialog: what the search starts with,
// how a result row reads, and what taking an entry changes in the form.
#pragma once

#include <string>
#include <string_view>

#include "tebozip/dictionary.h"

namespace tebo::output {

// The form's texts the lookup reads: at most 12 bytes of the postal code, 40 of the address.
inline constexpr size_t kFormCodeRead = 12;
inline constexpr size_t kFormAddressRead = 40;

// The search text a lookup starts with: the longer of the two texts, the address on a tie.
std::string initialSearchText(std::string_view code, std::string_view address);

// "%-8.8s %-40.40s %4u": the first 8 bytes of the code, the address and the use count; a
// business entry's row goes on with a blank and the company name.
std::string lookupRow(const zip::LookupRecord& entry);

// What taking an entry does to the form's two texts: each is replaced when the entry's field
// differs from it (the code compared over 12 bytes, the address over 40).
struct TakenTexts {
    bool codeChanged = false;
    std::string code;
    bool addressChanged = false;
    std::string address;
};
TakenTexts takenTexts(const zip::LookupRecord& entry, std::string_view code,
                      std::string_view address);

}  // namespace tebo::output
