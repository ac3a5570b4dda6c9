// SPDX-License-Identifier: GPL-3.0-or-later
#include "tebozip/typedcode.h"

namespace tebo::zip {
namespace {

// The cp932 characters met around and in a typed code.
constexpr std::string_view kWideBlank{"\x81\x40"};  // 　
constexpr std::string_view kPostMark{"\x81\xA7"};   // 〒

// Takes blanks (half- or full-width) off both ends.
std::string_view trimBlanks(std::string_view s) {
    for (;;) {
        if (s.starts_with(' '))
            s.remove_prefix(1);
        else if (s.starts_with(kWideBlank))
            s.remove_prefix(2);
        else
            break;
    }
    // From the end only a whole full-width blank is taken: its bytes are scanned from the
    // start, so a trail byte 0x40 of another character is never mistaken for one.
    size_t keep = 0;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == ' ') {
            ++i;
        } else if (s.substr(i, 2) == kWideBlank) {
            i += 2;
        } else {
            i += static_cast<unsigned char>(s[i]) >= 0x81 && i + 1 < s.size() ? 2 : 1;
            keep = i;
        }
    }
    return s.substr(0, keep);
}

}  // namespace

std::string typedCode(std::string_view text) {
    std::string_view code = trimBlanks(text);
    if (code.starts_with(kPostMark)) code = trimBlanks(code.substr(kPostMark.size()));
    std::string digits;
    size_t hyphens = 0;
    for (size_t i = 0; i < code.size();) {
        const auto c = static_cast<unsigned char>(code[i]);
        const auto t = i + 1 < code.size() ? static_cast<unsigned char>(code[i + 1]) : 0;
        if (c >= '0' && c <= '9') {
            digits += static_cast<char>(c);
            ++i;
        } else if (c == 0x82 && t >= 0x4F && t <= 0x58) {  // ０ to ９
            digits += static_cast<char>('0' + (t - 0x4F));
            i += 2;
        } else if (c == '-' || (c == 0x81 && (t == 0x7C || t == 0x5D || t == 0x5B))) {
            // -, or －(also −), ‐ and ー, which an input method gives for the hyphen key.
            if (digits.size() != 3 || ++hyphens > 1) return std::string(text);
            i += c == '-' ? 1 : 2;
        } else {
            return std::string(text);
        }
    }
    if (digits.size() < 3 || digits.size() > 7) return std::string(text);
    if (digits.size() == 7 || hyphens > 0) return digits.substr(0, 3) + "-" + digits.substr(3);
    return digits;
}

}  // namespace tebo::zip
