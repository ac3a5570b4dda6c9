// SPDX-License-Identifier: GPL-3.0-or-later
// The folding of the search that does not tell kana, katakana, half-width forms and letter
// case apart: every kana in its three forms, voiced and small forms kept apart, and the
// search over a file with it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/datafile.h"
#include "store/fold.h"
#include "store/search.h"
#include "teboutil/sjis.h"
#include "testsupport/testsupport.h"

using namespace tebo::store;
using tebo::sjis::lit;

namespace {

std::u16string fold(const char* utf8) { return foldText(lit(utf8)); }

// Each row: the same kana as half-width katakana, katakana and hiragana (an empty form has
// no cp932 character). The rows stand for different letters and must fold apart.
const struct Row {
    const char *half, *katakana, *hiragana;
} kRows[] = {
    {"ｱｲｳｴｵ", "アイウエオ", "あいうえお"},
    {"ｧｨｩｪｫ", "ァィゥェォ", "ぁぃぅぇぉ"},
    {"ｶｷｸｹｺ", "カキクケコ", "かきくけこ"},
    {"ｶﾞｷﾞｸﾞｹﾞｺﾞ", "ガギグゲゴ", "がぎぐげご"},
    {"ｻｼｽｾｿ", "サシスセソ", "さしすせそ"},
    {"ｻﾞｼﾞｽﾞｾﾞｿﾞ", "ザジズゼゾ", "ざじずぜぞ"},
    {"ﾀﾁﾂﾃﾄ", "タチツテト", "たちつてと"},
    {"ﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ", "ダヂヅデド", "だぢづでど"},
    {"ｯ", "ッ", "っ"},
    {"ﾅﾆﾇﾈﾉ", "ナニヌネノ", "なにぬねの"},
    {"ﾊﾋﾌﾍﾎ", "ハヒフヘホ", "はひふへほ"},
    {"ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ", "バビブベボ", "ばびぶべぼ"},
    {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "パピプペポ", "ぱぴぷぺぽ"},
    {"ﾏﾐﾑﾒﾓ", "マミムメモ", "まみむめも"},
    {"ﾔﾕﾖ", "ヤユヨ", "やゆよ"},
    {"ｬｭｮ", "ャュョ", "ゃゅょ"},
    {"ﾗﾘﾙﾚﾛ", "ラリルレロ", "らりるれろ"},
    {"ﾜｦﾝ", "ワヲン", "わをん"},
    {"", "ヮヰヱ", "ゎゐゑ"},
    {"ｳﾞ", "ヴ", ""},
    {"", "ヵヶ", ""},
    {"", "ヽヾ", "ゝゞ"},
    {"ｰ｡｢｣､･", "ー。「」、・", ""},
};

}  // namespace

TEST(Fold, EveryKanaFoldsAlikeInItsThreeFormsAndApartFromTheOthers) {
    std::vector<std::u16string> folded;
    for (const Row& row : kRows) {
        std::vector<std::u16string> forms;
        for (const char* form : {row.half, row.katakana, row.hiragana})
            if (*form) forms.push_back(fold(form));
        for (const auto& f : forms) EXPECT_EQ(f, forms[0]) << row.katakana;
        // One folded character per kana, voiced marks joined.
        EXPECT_EQ(forms[0].size(), tebo::sjis::toQString(lit(row.katakana)).size()) << row.katakana;
        folded.push_back(forms[0]);
    }
    for (size_t a = 0; a < folded.size(); ++a)
        for (size_t b = a + 1; b < folded.size(); ++b)
            for (const char16_t c : folded[a])
                EXPECT_EQ(folded[b].find(c), std::u16string::npos)
                    << kRows[a].katakana << " / " << kRows[b].katakana;
}

TEST(Fold, MarksLettersAndBytesThatAreNoCharacter) {
    // A full-width mark after a kana joins it as the half-width one does; after a kana without
    // a voiced form, or alone, it stays a mark.
    EXPECT_EQ(fold("か゛は゜"), fold("がぱ"));
    EXPECT_EQ(fold("ﾏﾞ"), fold("ま゛"));
    EXPECT_EQ(fold("ﾞ"), fold("゛"));
    EXPECT_NE(fold("が゛"), fold("が"));
    // Letters of either width and case, digits, signs and the ideographic space.
    EXPECT_EQ(fold("Yamada Taro 03-1234"), fold("ｙＡＭＡＤＡ　ｔａｒｏ　０３－１２３４"));
    EXPECT_NE(fold("ａ"), fold("あ"));
    // Kanji and other characters stand for themselves.
    EXPECT_EQ(fold("山田"), std::u16string(u"山田"));
    EXPECT_NE(fold("山田"), fold("山口"));
    // A lead byte without its trail, and bytes that start no character, are kept each as one
    // character of its own, never as a letter.
    const std::string odd = std::string("\x81\x7F", 2) + "A" + std::string("\x80\xFD", 2);
    const std::u16string f = foldText(odd);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[1], u'\x7F');
    EXPECT_EQ(f[2], u'a');
    EXPECT_NE(f[0], f[3]);
    EXPECT_EQ(foldText(std::string("\x81", 1)).size(), 1u);
}

// The search folds each text with its runs of NUL padding cut short: it finds a needle exactly
// where the fold of the whole text holds the needle's fold, also next to padding, after a lead
// byte that the padding cuts off, before a voiced mark, and for a needle that holds a NUL.
TEST(Fold, TheFoldedSearchAgreesWithTheWholeFold) {
    const std::string nuls(37, '\0');
    const std::string texts[] = {
        lit("ﾔﾏﾀﾞ") + nuls + lit("ﾀﾛｳ"),
        lit("やま") + nuls + lit("だ"),
        lit("か") + nuls + lit("゛"),
        std::string("\x82") + nuls + lit("あ"),
        nuls + lit("ｶﾞ") + nuls,
        std::string("A\0B", 3),
        lit("ヤマダ"),
    };
    const std::string needles[] = {
        lit("やまだ"), lit("だ"),
        lit("が"),     lit("か"),
        lit("あ"),     std::string("\x82"),
        "ab",          std::string("a\0b", 3),
        lit("ﾀﾛｳ"),    std::string("\0\0", 2),
    };
    for (const std::string& text : texts)
        for (const std::string& needle : needles) {
            FoldedSearch search(needle);
            EXPECT_EQ(search.foundIn(text),
                      foldText(text).find(foldText(needle)) != std::u16string::npos)
                << testing::PrintToString(text) << " / " << testing::PrintToString(needle);
        }
}

TEST(Fold, TheFoldedSearchFindsEveryFormAndTheByteSearchStaysExact) {
    tebo::test::ScratchDir home;
    const char* names[] = {"ﾔﾏﾀﾞ ﾀﾛｳ", "山田　ヤマダ", "やまだ花子",
                           "ヤマタ",   "YAMADA",       "ｙａｍａｄａ"};
    std::string bytes;
    for (const char* name : names) {
        Record r;
        const std::string text = lit(name);
        std::memcpy(r.data() + 28, text.data(), text.size());
        bytes.append(r.data(), kRecordSize);
    }
    const std::string path = home.file("TEBO01.DAT");
    tebo::test::writeBytes(path, bytes);
    auto indexes = [&](const char* text, SearchRange range, int current, SearchMatch match) {
        std::vector<int> out;
        const auto hits = searchDataFile(path, lit(text), range, current, match);
        if (hits)
            for (const auto& h : *hits) out.push_back(h.index);
        return out;
    };
    using V = std::vector<int>;
    EXPECT_EQ(indexes("やまだ", SearchRange::All, 0, SearchMatch::Folded), (V{0, 1, 2}));
    EXPECT_EQ(indexes("ﾔﾏﾀﾞ", SearchRange::All, 0, SearchMatch::Folded), (V{0, 1, 2}));
    EXPECT_EQ(indexes("やまだ", SearchRange::All, 0, SearchMatch::Bytes), (V{2}));
    EXPECT_EQ(indexes("Yamada", SearchRange::All, 0, SearchMatch::Folded), (V{4, 5}));
    EXPECT_EQ(indexes("Yamada", SearchRange::All, 0, SearchMatch::Bytes), (V{}));
    // The runs keep their ranges and order.
    EXPECT_EQ(indexes("ヤマダ", SearchRange::Down, 0, SearchMatch::Folded), (V{1, 2}));
    EXPECT_EQ(indexes("ヤマダ", SearchRange::Up, 2, SearchMatch::Folded), (V{1, 0}));
    const auto hit = searchDataFile(path, lit("たろう"), SearchRange::All, 0, SearchMatch::Folded);
    ASSERT_EQ(hit->size(), 1u);
    EXPECT_EQ((*hit)[0].name, lit("ﾔﾏﾀﾞ ﾀﾛｳ"));
}

// A file large enough for the folded search to share among threads gives the hits of every
// range in order, each once.
TEST(Fold, TheFoldedSearchOfALargeFileKeepsRangesAndOrder) {
    tebo::test::ScratchDir home;
    constexpr int kRecords = 9001;
    const std::string forms[] = {lit("ﾔﾏﾀﾞ"), lit("ヤマダ"), lit("やまだ")};
    std::string bytes;
    std::vector<int> holding;
    for (int i = 0; i < kRecords; ++i) {
        Record r;
        const bool holds = i % 7 == 3 || i == kRecords - 1;
        const std::string text = holds ? forms[i % 3] : lit("田中");
        std::memcpy(r.data() + 28, text.data(), text.size());
        // A letter in every record, so that one search hits every run of every thread.
        r.data()[600] = 'Q';
        bytes.append(r.data(), kRecordSize);
        if (holds) holding.push_back(i);
    }
    const std::string path = home.file("TEBO01.DAT");
    tebo::test::writeBytes(path, bytes);
    auto indexes = [&](const std::string& text, SearchRange range, int current, SearchMatch match) {
        std::vector<int> out;
        const auto hits = searchDataFile(path, text, range, current, match);
        if (hits)
            for (const auto& h : *hits) out.push_back(h.index);
        return out;
    };
    EXPECT_EQ(indexes(lit("やまだ"), SearchRange::All, 0, SearchMatch::Folded), holding);
    std::vector<int> down, up;
    for (int i : holding)
        if (i > 4000) down.push_back(i);
    for (auto it = holding.rbegin(); it != holding.rend(); ++it)
        if (*it < 8000) up.push_back(*it);
    EXPECT_EQ(indexes(lit("ヤマダ"), SearchRange::Down, 4000, SearchMatch::Folded), down);
    EXPECT_EQ(indexes(lit("ヤマダ"), SearchRange::Up, 8000, SearchMatch::Folded), up);
    EXPECT_EQ(indexes("Q", SearchRange::All, 0, SearchMatch::Folded).size(),
              static_cast<size_t>(kRecords));
}
