// SPDX-License-Identifier: GPL-3.0-or-later
// Japan Post's notes in the national list, the shortening of long addresses, and postal codes
// as users type them.
#include <gtest/gtest.h>

#include <set>

#include "teboutil/sjis.h"
#include "tebozip/kenall.h"
#include "tebozip/kennotes.h"
#include "tebozip/lookupfile.h"
#include "tebozip/typedcode.h"
#include "testsupport/testsupport.h"

using namespace tebo::zip;
using tebo::sjis::lit;
using tebo::test::readBytes;
using tebo::test::ScratchDir;
using tebo::test::writeBytes;

namespace {

std::string notesListSjis() {
    return tebo::sjis::fromUtf8(readBytes(std::string(ZIP_TEST_DATA) + "/ken_all_notes.csv"))
        .value();
}

std::vector<std::string> entriesOf(const std::string& path) {
    const std::string file = readBytes(path);
    std::vector<std::string> out;
    for (size_t at = 128; at + 128 <= file.size(); at += 128) {
        LookupRecord r;
        std::copy(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + 128),
                  r.begin());
        out.push_back(std::string(lookupCode(r)) + " " + tebo::sjis::toUtf8Lossy(lookupAddress(r)));
    }
    return out;
}

}  // namespace

TEST(KenAllNotes, EveryShapeOfTheListReadsAsWholeAddresses) {
    ScratchDir dir;
    const std::string csv = notesListSjis();
    writeBytes(dir.file("KEN_ALL.CSV"), csv);
    int64_t entries = 0;
    std::vector<ShortenedEntry> shortened;
    std::string error;
    ASSERT_EQ(importKenAll(dir.file("KEN_ALL.CSV"), dir.file("ZDD.DAT"), {}, &entries, &error,
                           &shortened),
              KenAllOutcome::Done)
        << error;
    const std::vector<std::string> expected = {
        "602-0000 京都府京都市上京区",                // 以下に掲載がない場合
        "602-8064 京都府京都市上京区一町目",          // street names over two rows
        "980-0021 宮城県仙台市青葉区中央",            // 次のビルを除く
        "980-6190 宮城県仙台市青葉区中央アエル",      // 地階・階層不明
        "980-6101 宮城県仙台市青葉区中央アエル１階",  // the floor stays
        "980-6131 宮城県仙台市青葉区中央アエル３１階",
        "060-0042 北海道札幌市中央区大通西",  // ranges: each its own code
        "064-0820 北海道札幌市中央区大通西",
        "064-0941 北海道札幌市中央区旭ケ丘",  // （丁目）
        "306-0433 茨城県猿島郡境町長井戸",    // （その他）
        "306-0434 茨城県猿島郡境町長井戸",    // a list of numbers
        "048-2331 北海道磯谷郡蘭越町",        // …の次に番地がくる場合
        "049-3514 北海道山越郡長万部町大浜",  // one code, many towns, a repeated row
        "049-3514 北海道山越郡長万部町旭浜",
        "039-2680 青森県上北郡東北町犬落瀬",  // a note over three rows
        "321-0905 栃木県宇都宮市大江",        // 「」 inside the note
        "450-6290 愛知県名古屋市中村区名駅ミッドランドスク",
        "649-5301 和歌山県東牟婁郡那智勝浦町那智山青岸渡寺",
        "060-0061 北海道札幌市中央区南一条西１丁目大通",
    };
    EXPECT_EQ(entriesOf(dir.file("ZDD.DAT")), expected);
    EXPECT_EQ(entries, static_cast<int64_t>(expected.size()));

    // Nothing that was a code of its own is lost.
    std::set<std::string> before, after;
    for (size_t at = 0; at < csv.size(); at = csv.find('\n', at) + 1) {
        const std::string digits = csv.substr(csv.find(',', csv.find(',', at) + 1) + 2, 7);
        before.insert(digits.substr(0, 3) + "-" + digits.substr(3));
    }
    for (const std::string& e : expected) after.insert(e.substr(0, 8));
    EXPECT_EQ(before, after);

    // No entry ends inside a note.
    for (const std::string& e : entriesOf(dir.file("ZDD.DAT")))
        EXPECT_EQ(e.find("（"), std::string::npos) << e;

    ASSERT_EQ(shortened.size(), 3u);
    EXPECT_EQ(shortened[0].code, "450-6290");
    EXPECT_EQ(shortened[0].full, lit("愛知県名古屋市中村区名駅ミッドランドスクエア"));
    EXPECT_EQ(tebo::sjis::toUtf8Lossy(shortened[2].kept), "北海道札幌市中央区南一条西１丁目大通");
    EXPECT_EQ(shortenedLine(shortened.size()), "40バイトに収まらず短くした住所: 3件");
    EXPECT_EQ(shortenedReport({shortened[2]}),
              "060-0061\t北海道札幌市中央区南一条西１丁目大通\t"
              "北海道札幌市中央区南一条西１丁目大通ビルディング\n");
}

TEST(KenAllNotes, TownsWithoutNotes) {
    const std::pair<const char*, const char*> cases[] = {
        {"以下に掲載がない場合", ""},
        {"蘭越町の次に番地がくる場合", ""},
        {"西新宿（次のビルを除く）", "西新宿"},
        {"アエル（地階・階層不明）", "アエル"},
        {"アエル（１階）", "アエル１階"},
        {"アエル（３１階）", "アエル３１階"},
        {"アエル（地階）", "アエル"},  // only a numbered floor is an address
        {"大通西（２０～２８丁目）", "大通西"},
        {"旭ケ丘（丁目）", "旭ケ丘"},
        {"奥沢（その他）", "奥沢"},
        {"一町目（上長者町通堀川東入、東堀川通上長者町上る）", "一町目"},
        {"大江（１丁目、２丁目「６５１番地」以外）", "大江"},
        {"泉沢（１００、２００、", "泉沢"},  // never closed
        {"３００番地）", "３００番地"},      // a stray close
        {"大通西１丁目", "大通西１丁目"},    // no note
        {"Ａ（Ｂ（Ｃ）Ｄ）Ｅ", "ＡＥ"},      // nested
    };
    for (const auto& [town, expected] : cases) {
        std::string out = lit("区");  // the text is appended to what is there
        appendTownWithoutNotes(lit(town), &out);
        EXPECT_EQ(tebo::sjis::toUtf8Lossy(out), std::string("区") + expected) << town;
    }
}

TEST(KenAllNotes, ShortenedAtAWordLikeBoundary) {
    struct Case {
        const char* address;
        size_t keepAtLeast;  // bytes of prefecture and city
        const char* kept;
    };
    const Case cases[] = {
        {"北海道札幌市中央区大通西", 18, "北海道札幌市中央区大通西"},  // fits
        // The suffix 通 and the change to katakana, within the last four characters.
        {"北海道札幌市中央区南一条西１丁目大通ビルディング", 18,
         "北海道札幌市中央区南一条西１丁目大通"},
        // Katakana to the end: no boundary near, cut at the last character that fits.
        {"愛知県名古屋市中村区名駅ミッドランドスクエア", 20,
         "愛知県名古屋市中村区名駅ミッドランドスク"},
        // The comma is not left at the end.
        {"北海道札幌市中央区あいうえおかきくけ、さしすせそ", 18,
         "北海道札幌市中央区あいうえおかきくけ"},
        // Never cut back to the city alone.
        {"和歌山県東牟婁郡那智勝浦町那智山青岸渡寺前大門坂上", 26,
         "和歌山県東牟婁郡那智勝浦町那智山青岸渡寺"},
    };
    for (const Case& c : cases) {
        const std::string a = lit(c.address);
        const size_t n = shortenedLength(a, c.keepAtLeast, 40);
        EXPECT_LE(n, 40u);
        EXPECT_EQ(tebo::sjis::toUtf8Lossy(a.substr(0, n)), c.kept) << c.address;
    }
    // Half-width text is never cut inside a double-byte character either.
    const std::string mixed = std::string(39, 'a') + lit("あ");
    EXPECT_EQ(shortenedLength(mixed, 0, 40), 39u);
}

TEST(TypedCode, WhatUsersTypeFindsTheCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"0640941", "064-0941"},
        {"064-0941", "064-0941"},
        {"０６４０９４１", "064-0941"},
        {"０６４－０９４１", "064-0941"},
        {"〒064-0941", "064-0941"},
        {"〒 ０６４ー０９４１ ", "064-0941"},
        {"〒０６４‐０９４１", "064-0941"},
        {"　064−0941　", "064-0941"},
        {"064-09", "064-09"},  // a part of a code keeps its hyphen
        {"06409", "06409"},    // or its lack of one
        {"０６４", "064"},
        {"〒064ー", "064-"},
        // Not a code: as typed.
        {"１丁目", "１丁目"},
        {"06-40941", "06-40941"},
        {"064-0941-1", "064-0941-1"},
        {"06409411", "06409411"},
        {"12", "12"},
        {"〒", "〒"},
        {"千代田", "千代田"},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(tebo::sjis::toUtf8Lossy(typedCode(lit(typed))), expected) << typed;
    // A trail byte 0x40 is no blank: 「ア」 is 83 40.
    EXPECT_EQ(typedCode(lit("064ア")), lit("064ア"));
}

TEST(TypedCode, TheLookupFindsTypedCodesInAnImportedDictionary) {
    ScratchDir dir;
    writeBytes(dir.file("KEN_ALL.CSV"), notesListSjis());
    ASSERT_EQ(importKenAll(dir.file("KEN_ALL.CSV"), dir.file("ZDD.DAT"), {}, nullptr, nullptr),
              KenAllOutcome::Done);
    for (const char* typed : {"０６４０９４１", "〒064-0941", "0640941", "064-0941"}) {
        const auto hits = searchLookup(dir.file("ZDD.DAT"), typedCode(lit(typed)));
        ASSERT_TRUE(hits);
        ASSERT_EQ(hits->size(), 1u) << typed;
        EXPECT_EQ(lookupCode(hits->at(0).record), "064-0941") << typed;
    }
    const auto part = searchLookup(dir.file("ZDD.DAT"), typedCode(lit("〒０６４－")));
    EXPECT_EQ(part->size(), 2u);  // 064-0820 and 064-0941
}
