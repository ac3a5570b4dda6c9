// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line switch, the start-up screen and notices.
#include "frame/startup.h"

#include <gtest/gtest.h>

#include "base/commandids.h"
#include "frame/notices.h"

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
