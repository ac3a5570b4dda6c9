// SPDX-License-Identifier: GPL-3.0-or-later
// A postal code as users type it, brought to the form the dictionary holds.
#pragma once

#include <string>
#include <string_view>

namespace tebo::zip {

// The cp932 text of a lookup as the dictionary holds codes. A text that is a postal code as
// typed becomes "064-0941": an optional 〒 and blanks around it, at least three digits
// (half- or full-width) and at most seven, with or without one hyphen (-, －, ‐, ー or −)
// after the third. "〒０６４－０９４１", "0640941" and "064-0941" all give "064-0941". A part
// of a code keeps its hyphen or its lack of one ("064-09", "064-", "06409"), since four bare digits
// may as well be the end of a code as its start; the dictionary holds every code's bare
// digits too (lookupEntry), so both are found. Any other text is returned as it is, so an
// address with full-width digits ("１丁目") is still searched as typed.
std::string typedCode(std::string_view text);

}  // namespace tebo::zip
