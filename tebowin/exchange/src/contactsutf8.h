// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 by code point, for the contact formats: decoding that never fails (a byte that starts
// no valid sequence reads as U+FFFD) and encoding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tebo::output::utf8 {

// The length of the valid sequence at text[i], or 1 for a byte that starts none.
inline size_t sequenceLength(std::string_view text, size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// The code point at text[i]; i moves past it.
inline char32_t decode(std::string_view text, size_t& i) {
    const size_t n = sequenceLength(text, i);
    const auto b = static_cast<unsigned char>(text[i]);
    if (n == 1) {
        ++i;
        return b < 0x80 ? b : 0xFFFD;
    }
    char32_t c = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += n;
    return c;
}

inline void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The text with every byte that starts no valid sequence replaced by U+FFFD.
inline std::string valid(std::string&& text) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t n = sequenceLength(text, at);
        if (n == 1 && static_cast<unsigned char>(text[at]) >= 0x80) break;
        at += n;
    }
    if (at == text.size()) return std::move(text);
    std::string out = text.substr(0, at);
    while (at < text.size()) {
        const size_t n = sequenceLength(text, at);
        if (n == 1 && static_cast<unsigned char>(text[at]) >= 0x80)
            out += "\xEF\xBF\xBD";
        else
            out.append(text, at, n);
        at += n;
    }
    return out;
}

}  // namespace tebo::output::utf8
