// SPDX-License-Identifier: GPL-3.0-or-later
// The placement text, the title and the memory line.
#include "teboutil/windowtext.h"

#include <gtest/gtest.h>

#include "teboutil/sjis.h"

namespace tebo::window {
namespace {

TEST(WindowText, PlacementText) {
    EXPECT_EQ(formatPlacement({12, 34, 853, 600}), "0012003408530600");
    EXPECT_EQ(parsePlacement("0012003408530600"), (Placement{12, 34, 853, 600}));
    // A window a little off the left edge still round-trips.
    EXPECT_EQ(formatPlacement({-8, -8, 1296, 916}), "-008-00812960916");
    EXPECT_EQ(parsePlacement("-008-00812960916"), (Placement{-8, -8, 1296, 916}));
    // Values beyond four places are kept inside them so the text stays parseable.
    EXPECT_EQ(parsePlacement(formatPlacement({-5000, 0, 20000, 10})),
              (Placement{-999, 0, 9999, 10}));
    EXPECT_EQ(parsePlacement(""), std::nullopt);
    EXPECT_EQ(parsePlacement("00120034085306"), std::nullopt);
    EXPECT_EQ(parsePlacement("0012003408530abc"), std::nullopt);
    EXPECT_EQ(parsePlacement("0012003400000600"), std::nullopt);
    // The clipboard viewer's form: four places each, one character between them.
    constexpr PlacementForm spaced = PlacementForm::Spaced;
    EXPECT_EQ(formatPlacement({12, -8, 853, 600}, spaced), "0012 -008 0853 0600");
    EXPECT_EQ(parsePlacement("0012 -008 0853 0600", spaced), (Placement{12, -8, 853, 600}));
    EXPECT_EQ(parsePlacement("0012,0034,0853,0600", spaced), (Placement{12, 34, 853, 600}));
    EXPECT_EQ(parsePlacement("0012003408530600", spaced), std::nullopt);
}

TEST(WindowText, TitleText) {
    EXPECT_EQ(titleText(sjis::lit("住所録データファイル(No. 1)"), 12),
              sjis::lit("TEBO/Win - 住所録データファイル(No. 1) (登録数  12件)"));
    EXPECT_EQ(titleText("", 32767), sjis::lit("TEBO/Win -  (登録数32767件)"));
}

TEST(WindowText, MemoryLineKeepsABlankBeforeItsNumber) {
    EXPECT_EQ(memoryLine(512), "メ モ リ    512(KB) 使用可能");
    EXPECT_EQ(memoryLine(123456), "メ モ リ 123,456(KB) 使用可能");
    EXPECT_EQ(memoryLine(23672556), "メ モ リ 23,672,556(KB) 使用可能");
    EXPECT_EQ(loadLine("0.52 0.40 0.33 2/812 12345\n"), "負    荷 0.52 0.40 0.33 (1/5/15分)");
    EXPECT_EQ(loadLine("12.5 7 0.0 1/1 1"), "負    荷 12.50 7.00 0.00 (1/5/15分)");
    EXPECT_EQ(loadLine("busy"), std::nullopt);
    EXPECT_EQ(loadLine(""), std::nullopt);
}

}  // namespace
}  // namespace tebo::window
