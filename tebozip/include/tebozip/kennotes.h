// SPDX-License-Identifier: GPL-3.0-or-later
// The notes Japan Post writes into the town column of its national list, and the shortening
// of an address that does not fit the dictionary's 40 bytes. cp932 text throughout.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tebo::zip {

// The town of a row (already joined when it ran over several rows) as an address:
//  1. "以下に掲載がない場合" and "…の次に番地がくる場合" stand for the city as a whole: the
//     town is empty.
//  2. A note in full-width parentheses is dropped with its parentheses: the buildings that are
//     excepted ("（次のビルを除く）"), "（地階・階層不明）", "（丁目）", ranges of blocks or
//     numbers ("（２０～２８丁目）"), lists of street names or numbers, "（その他）". Those
//     places have codes of their own in the list; the note only tells which rows they are.
//  3. The floor of a building, "（１階）" to "（９９階）", is part of the address: it stays,
//     without its parentheses ("アエル（１階）" gives "アエル１階").
//  4. A note still open at the end of the town (its "）" never came) is dropped to the end;
//     a "）" that closes nothing is dropped.
// The result is appended to out.
void appendTownWithoutNotes(std::string_view town, std::string* out);

// How many bytes of an address to keep so that it fits width: all of it when it fits;
// otherwise the longest cut at most width bytes long at a word-like boundary (where the kind
// of character changes, as from kanji to kana or digits, or after a place suffix such as 町,
// 丁目, 条 or 通) within the last four characters that fit, leaving no "、" or "・" at its
// end and keeping more than keepAtLeast (the prefecture and city). Without such a boundary,
// the cut is at the last character boundary that fits.
size_t shortenedLength(std::string_view address, size_t keepAtLeast, size_t width);

}  // namespace tebo::zip
