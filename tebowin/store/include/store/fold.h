// SPDX-License-Identifier: GPL-3.0-or-later
// Text folded for the search that does not tell hiragana, katakana and half-width forms
// apart, nor the case of letters: "ﾔﾏﾀﾞ", "ヤマダ" and "やまだ" fold alike.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tebo::store {

// One folded character per character of the text:
//  - katakana of either width become hiragana ("ｶ", "カ" -> "か"); small forms stay small
//    ("ｧ", "ァ" -> "ぁ"), and a kana followed by a voiced or semi-voiced mark of either width
//    becomes its voiced form ("ｶﾞ", "か゛", "ガ" -> "が"; "ﾊﾟ" -> "ぱ"; "ｳﾞ", "ヴ" -> "ゔ");
//  - the half-width signs become their full-width forms ("ｰ" -> "ー", "｡" -> "。");
//  - full-width letters, digits and signs become ASCII, the ideographic space a blank, and
//    letters lower case ("Ａ", "A", "ａ" -> "a").
// A byte that starts no cp932 character stands for itself, so every byte is looked at.
std::u16string foldText(std::string_view cp932);

// A text looked for, folded, in the folded form of many others (the records of a search).
class FoldedSearch {
  public:
    explicit FoldedSearch(std::string_view cp932);
    // True when the folded text is in the folded form of text.
    bool foundIn(std::string_view text);

  private:
    std::u16string m_needle;
    bool m_collapseNuls;
    std::array<size_t, 256> m_skip{};
    std::vector<char16_t> m_buffer;  // kept from text to text
};

}  // namespace tebo::store
