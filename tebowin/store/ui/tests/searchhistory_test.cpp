// SPDX-License-Identifier: GPL-3.0-or-later
// The search history in the settings file.
#include <gtest/gtest.h>

#include "store/ui/searchhistory.h"
#include "teboutil/profile.h"
#include "teboutil/sjis.h"
#include "testsupport/testsupport.h"

using namespace tebo::store;
using tebo::sjis::lit;

TEST(SearchHistoryFile, ReadsUpToTheFirstGapAndWritesWithoutStaleKeys) {
    tebo::test::ScratchDir dir;
    const std::string ini = dir.file("TEBOWIN.INI");
    tebo::test::writeBytes(ini, lit("[検索]\r\n検索文字列0001=山田\r\n検索文字列0002=ab\r\n"
                                    "検索文字列0003=\r\n検索文字列0004=lost\r\n"));
    const auto history = loadSearchHistory(ini);
    // The empty value of key 0003 ends the list, so key 0004 is not reached although it has a
    // text.
    EXPECT_EQ(history, (std::vector<std::string>{lit("山田"), "ab"}));

    ASSERT_TRUE(saveSearchHistory(ini, {"x"}));
    EXPECT_EQ(loadSearchHistory(ini), std::vector<std::string>{"x"});
    // Had key 0002 been left behind, the next load would read on from "x" and bring the old "ab"
    // back.
    EXPECT_FALSE(tebo::profile::hasKey(ini, lit("検索"), lit("検索文字列0002")));
}

TEST(SearchHistoryFile, KeepsTheNewestWhenTheFileHoldsMoreThanTheCapacity) {
    tebo::test::ScratchDir dir;
    const std::string ini = dir.file("TEBOWIN.INI");
    std::vector<std::string> many;
    // Stores three entries more than the capacity, "0" upwards, oldest first.
    for (size_t i = 0; i < kSearchHistoryCapacity + 3; ++i) many.push_back(std::to_string(i));
    ASSERT_TRUE(saveSearchHistory(ini, many));
    const auto history = loadSearchHistory(ini);
    ASSERT_EQ(history.size(), kSearchHistoryCapacity);
    // Loading drops from the front: "0", "1" and "2" go, so the oldest entry kept is "3" and the
    // last one stored is still the last.
    EXPECT_EQ(history.front(), "3");
    EXPECT_EQ(history.back(), many.back());
}
