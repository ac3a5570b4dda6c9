// SPDX-License-Identifier: GPL-3.0-or-later
// The lookup's start text, its rows and what taking an entry changes.
#include <gtest/gtest.h>

#include "card/postallookup.h"
#include "teboutil/sjis.h"
#include "tebozip/jigyosyo.h"

using namespace tebo::output;
using tebo::sjis::lit;

TEST(PostalLookup, StartsWithTheLongerTextAndTheAddressOnATie) {
    EXPECT_EQ(initialSearchText("1234567", ""), "1234567");  // empty address, 7-digit code
    EXPECT_EQ(initialSearchText("100-0001", lit("東京")), "100-0001");
    EXPECT_EQ(initialSearchText("1234", lit("東京")), lit("東京"));
    EXPECT_EQ(initialSearchText("", ""), "");
}

TEST(PostalLookup, RowShowsTheFirstEightBytesOfTheCode) {
    const auto entry = tebo::zip::lookupEntry("123-4567XYZ", lit("東京都"), 12);
    EXPECT_EQ(lookupRow(entry), "123-4567 " + lit("東京都") + std::string(34, ' ') + "   12");
    const auto business = tebo::zip::businessEntry("100-8977", lit("東京都"), lit("法務省"));
    EXPECT_EQ(lookupRow(business),
              "100-8977 " + lit("東京都") + std::string(34, ' ') + "    0 " + lit("法務省"));
}

TEST(PostalLookup, TakingReplacesOnlyWhatDiffers) {
    const auto entry = tebo::zip::lookupEntry("100-0001", lit("東京都千代田区千代田"), 0);
    TakenTexts t = takenTexts(entry, "100-0001", "");
    EXPECT_FALSE(t.codeChanged);
    EXPECT_TRUE(t.addressChanged);
    EXPECT_EQ(t.address, lit("東京都千代田区千代田"));

    t = takenTexts(entry, "1000001", lit("東京都千代田区千代田"));
    EXPECT_TRUE(t.codeChanged);
    EXPECT_EQ(t.code, "100-0001");
    EXPECT_FALSE(t.addressChanged);

    // Compared over 12 bytes: a form text that only differs beyond them counts as the same.
    const auto twelve = tebo::zip::lookupEntry("123456789012", "A", 0);
    EXPECT_FALSE(takenTexts(twelve, "123456789012345", "A").codeChanged);
}
