// SPDX-License-Identifier: GPL-3.0-or-later
#include "tebozip/kennotes.h"

#include "teboutil/sjis.h"

namespace tebo::zip {
namespace {

// The cp932 forms of the characters the rules look for.
constexpr std::string_view kOpen{"\x81\x69"};   // （
constexpr std::string_view kClose{"\x81\x6A"};  // ）
constexpr std::string_view kFloor{"\x8A\x4B"};  // 階
constexpr std::string_view kComma{"\x81\x41"};  // 、
constexpr std::string_view kDot{"\x81\x45"};    // ・
// "以下に掲載がない場合" and the end of "…の次に番地がくる場合".
constexpr std::string_view kWholeCity{
    "\x88\xC8\x89\xBA\x82\xC9\x8C\x66\x8D\xDA\x82\xAA\x82\xC8\x82\xA2\x8F\xEA\x8D\x87"};
constexpr std::string_view kNumberFollows{
    "\x82\xCC\x8E\x9F\x82\xC9\x94\xD4\x92\x6E\x82\xAA\x82\xAD\x82\xE9\x8F\xEA\x8D\x87"};
// Place suffixes after which an address may be cut: 都 道 府 県 市 区 郡 町 村 目 条 通 線
// 地 号 割.
constexpr std::string_view kSuffixes[] = {
    "\x93\x73", "\x93\xB9", "\x95\x7B", "\x8C\xA7", "\x8E\x73", "\x8B\xE6", "\x8C\x53", "\x92\xAC",
    "\x91\xBA", "\x96\xDA", "\x8F\xF0", "\x92\xCA", "\x90\xFC", "\x92\x6E", "\x8D\x86", "\x8A\x84"};

// How far back from the longest cut a word-like boundary may lie: four double-byte characters.
constexpr size_t kNearBoundary = 8;

size_t charLength(std::string_view s, size_t at) {
    return sjis::isLeadByte(static_cast<unsigned char>(s[at])) && at + 1 < s.size() ? 2 : 1;
}

bool isWideDigit(std::string_view ch) {
    return ch.size() == 2 && static_cast<unsigned char>(ch[0]) == 0x82 &&
           static_cast<unsigned char>(ch[1]) >= 0x4F && static_cast<unsigned char>(ch[1]) <= 0x58;
}

// "１階" to "９９階": the floor of a building.
bool isFloor(std::string_view note) {
    if (!note.ends_with(kFloor)) return false;
    const std::string_view digits = note.substr(0, note.size() - kFloor.size());
    if (digits.empty() || digits.size() > 4) return false;
    for (size_t i = 0; i < digits.size(); i += 2)
        if (!isWideDigit(digits.substr(i, 2))) return false;
    return true;
}

// The kind of the character at the start of ch, for the word-like boundaries: a change of
// kind is a boundary. 々 and ヶ count as kanji, as they stand inside place names; ー as kana.
enum class Kind { Ascii, Symbol, Digit, Latin, Hiragana, Katakana, Kanji };
Kind kindOf(std::string_view ch) {
    const auto c = static_cast<unsigned char>(ch[0]);
    if (ch.size() == 1) return Kind::Ascii;
    const unsigned code = c << 8 | static_cast<unsigned char>(ch[1]);
    if (code == 0x8158 || code == 0x8396) return Kind::Kanji;
    if (code == 0x815B) return Kind::Katakana;
    if (code < 0x824F) return Kind::Symbol;
    if (code <= 0x8258) return Kind::Digit;
    if (code <= 0x829A) return Kind::Latin;
    if (code <= 0x82F1) return Kind::Hiragana;
    if (code >= 0x8340 && code <= 0x8396) return Kind::Katakana;
    if (code < 0x889F) return Kind::Symbol;
    return Kind::Kanji;
}

bool isSuffix(std::string_view ch) {
    for (std::string_view s : kSuffixes)
        if (ch == s) return true;
    return false;
}

}  // namespace

void appendTownWithoutNotes(std::string_view town, std::string* out) {
    if (town == kWholeCity || town.ends_with(kNumberFollows)) return;
    // Most towns hold no parenthesis at all.
    if (town.find(kOpen) == std::string_view::npos && town.find(kClose) == std::string_view::npos) {
        out->append(town);
        return;
    }
    int depth = 0;
    size_t noteStart = 0;
    for (size_t i = 0; i < town.size();) {
        const size_t n = charLength(town, i);
        const std::string_view ch = town.substr(i, n);
        if (ch == kOpen) {
            if (depth++ == 0) noteStart = i + n;
        } else if (ch == kClose) {
            if (depth > 0 && --depth == 0) {
                const std::string_view note = town.substr(noteStart, i - noteStart);
                if (isFloor(note)) out->append(note);
            }
        } else if (depth == 0) {
            out->append(ch);
        }
        i += n;
    }
}

size_t shortenedLength(std::string_view address, size_t keepAtLeast, size_t width) {
    if (address.size() <= width) return address.size();
    const size_t plain = sjis::cutLength(address, width);
    // A cut at i keeps the bytes before i. It is a boundary when the last character kept is a
    // place suffix or of another kind than the next one, and that last one is no comma or dot.
    // Only a boundary near the end of what fits is taken: a boundary further back would throw
    // away more than the word it spares.
    size_t cut = 0;
    std::string_view before;
    for (size_t i = 0; i <= plain && i < address.size();) {
        const size_t n = charLength(address, i);
        const std::string_view ch = address.substr(i, n);
        if (i > keepAtLeast && i + kNearBoundary >= plain && !before.empty() && before != kComma &&
            before != kDot && (isSuffix(before) || kindOf(before) != kindOf(ch)))
            cut = i;
        before = ch;
        i += n;
    }
    return cut > 0 ? cut : plain;
}

}  // namespace tebo::zip
