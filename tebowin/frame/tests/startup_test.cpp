// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line switch, the start-up screen, the placement text, the title and notices.
#include "frame/startup.h"

#include <gtest/gtest.h>

#include "base/commandids.h"
#include "frame/notices.h"
#include "teboutil/sjis.h"

namespace tebo::frame {
namespace {

TEST(Startup, NoWaveSwitch) {
    struct Case {
        const char* line;
        bool sound;
    };
    const Case cases[] = {
        {"", true},
        {"/NoWave", false},
        {"TEBOWIN --home /x /NoWave", false},
        {"abc/NoWavexyz", false},
        {"/nowave", true},
        {"/NOWAVE", true},
        {"NoWave", true},
        {"/ NoWave", true},
    };
    for (const Case& c : cases) EXPECT_EQ(soundFlagFromCommandLine(c.line), c.sound) << c.line;
}

TEST(Startup, StartupScreenCommands) {
    const int expected[] = {cmd::Redraw, cmd::ListDisplay, cmd::IndexView, cmd::CategoryView,
                            cmd::Search, cmd::ListView,    cmd::PhoneBook, cmd::SwitchDataFile};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(startupCommand(i), expected[i]) << i;
    EXPECT_EQ(startupCommand(-1), cmd::Redraw);
    EXPECT_EQ(startupCommand(8), cmd::Redraw);
    EXPECT_EQ(startupCommand(1000), cmd::Redraw);
    EXPECT_STREQ(startupChoiceText(4), "データ検索");
}

TEST(Startup, PlacementText) {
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

TEST(Startup, TitleText) {
    EXPECT_EQ(titleText(sjis::lit("住所録データファイル(No. 1)"), 12),
              sjis::lit("TEBO/Win - 住所録データファイル(No. 1) (登録数  12件)"));
    EXPECT_EQ(titleText("", 32767), sjis::lit("TEBO/Win -  (登録数32767件)"));
}

TEST(Startup, MemoryLineKeepsABlankBeforeItsNumber) {
    EXPECT_EQ(memoryLine(512), "メ モ リ    512(KB) 使用可能");
    EXPECT_EQ(memoryLine(123456), "メ モ リ 123,456(KB) 使用可能");
    EXPECT_EQ(memoryLine(23672556), "メ モ リ 23,672,556(KB) 使用可能");
    EXPECT_EQ(loadLine("0.52 0.40 0.33 2/812 12345\n"), "負    荷 0.52 0.40 0.33 (1/5/15分)");
    EXPECT_EQ(loadLine("12.5 7 0.0 1/1 1"), "負    荷 12.50 7.00 0.00 (1/5/15分)");
    EXPECT_EQ(loadLine("busy"), std::nullopt);
    EXPECT_EQ(loadLine(""), std::nullopt);
}

TEST(Notices, KeyAndViewerLines) {
    ASSERT_FALSE(notices().empty());
    const Notice n{7, 2026, 3, 4, "題", ""};
    EXPECT_EQ(noticeKey(n), "007:20260304");
    EXPECT_EQ(noticeListLine(n), "2026. 3. 4 題");
    EXPECT_TRUE(newestNoticeIsNew(""));
    EXPECT_TRUE(newestNoticeIsNew("007:20260304"));
    EXPECT_FALSE(newestNoticeIsNew(noticeKey(notices().front())));
    // Newest first.
    for (size_t i = 1; i < notices().size(); ++i) {
        const Notice& a = notices()[i - 1];
        const Notice& b = notices()[i];
        EXPECT_GT(a.year * 10000 + a.month * 100 + a.day, b.year * 10000 + b.month * 100 + b.day);
    }
}

}  // namespace
}  // namespace tebo::frame
