// SPDX-License-Identifier: GPL-3.0-or-later
// Section "TEBOPRN" of the settings file.
#include <gtest/gtest.h>

#include "teboprn/printsettings.h"
#include "teboutil/profile.h"
#include "teboutil/sjis.h"
#include "testsupport/testsupport.h"

using namespace tebo::prn;
using tebo::sjis::lit;

TEST(PrintSettings, DefaultsWhenNothingIsStored) {
    tebo::test::ScratchDir dir;
    const PrintSettings s = readPrintSettings(dir.file("TEBOWIN.INI"));
    EXPECT_EQ(s, defaultPrintSettings());
    EXPECT_EQ(s.honorific, lit("様"));
    EXPECT_EQ(s.zip, (ElementStyle{lit("ＭＳ 明朝"), 60, 0, 0, 0}));
    EXPECT_EQ(s.address, (ElementStyle{lit("@ＭＳ 明朝"), 56, 900, 0, 0}));
    EXPECT_EQ(s.name, (ElementStyle{lit("@ＭＳ 明朝"), 72, 900, 0, 0}));
    EXPECT_FALSE(tebo::test::exists(dir.file("TEBOWIN.INI")));
}

TEST(PrintSettings, WrittenKeysReadBackAndOtherSectionsStay) {
    tebo::test::ScratchDir dir;
    const std::string ini = dir.file("TEBOWIN.INI");
    tebo::test::writeBytes(ini, lit("[TEBOWIN]\r\nフォント名=ＭＳ ゴシック\r\n"));
    PrintSettings s = defaultPrintSettings();
    s.honorific = lit("御中");
    s.zip = {lit("IPAGothic"), 55, -50, 12, -8};
    s.name.vertical = -30;
    std::string error;
    ASSERT_TRUE(writePrintSettings(ini, s, &error)) << error;
    EXPECT_EQ(readPrintSettings(ini), s);
    EXPECT_EQ(tebo::profile::readString(ini, "TEBOWIN", lit("フォント名"), ""),
              lit("ＭＳ ゴシック"));
    EXPECT_EQ(tebo::profile::readInt(ini, "TEBOPRN", lit("郵便番号(左右)"), 0), -8);
    EXPECT_EQ(tebo::profile::readInt(ini, "TEBOPRN", lit("名前(上下)"), 0), -30);
}

TEST(PrintSettings, AStoredHonorificIsTakenUpToFourBytes) {
    tebo::test::ScratchDir dir;
    const std::string ini = dir.file("TEBOWIN.INI");
    tebo::test::writeBytes(ini, lit("[TEBOPRN]\r\nデフォルト敬称=御中様方\r\n"));
    EXPECT_EQ(readPrintSettings(ini).honorific, lit("御中"));
}

TEST(PrintSettings, VerticalFacesBeginWithAnAtSign) {
    EXPECT_TRUE(isVerticalFace(lit("@ＭＳ 明朝")));
    EXPECT_TRUE(isVerticalFace(lit("＠ＭＳ 明朝")));
    EXPECT_FALSE(isVerticalFace(lit("ＭＳ 明朝")));
}
