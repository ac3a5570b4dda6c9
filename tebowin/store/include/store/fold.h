// SPDX-License-Identifier: GPL-3.0-or-later
// Text folded for the search that does not tell hiragana, katakana and half-width forms
// apart, nor the case of letters: "ﾔﾏﾀﾞ", "ヤマダ" and "やまだ" fold alike.
#pragma once

#include <string>
#include <string_view>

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
// The same into out (its former content replaced), which keeps its room from call to call.
void foldTextInto(std::string_view cp932, std::u16string& out);

}  // namespace tebo::store
