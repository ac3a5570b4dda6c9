// SPDX-License-Identifier: GPL-3.0-or-later
// The version section: this test program carries one and reads it back from its own file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "teboutil/sjis.h"
#include "teboutil/versioninfo.h"
#include "testsupport/testsupport.h"

TEBO_VERSION_INFO_KEYS("TEBO/Test 住所録", "1.23", "Copyright (C) 1996 テスト",
                       "CompanyName\0"
                       "Vantle\0"
                       "ＴＢＷパラメータ\0"
                       "0001000000000000\0");

namespace {

using tebo::sjis::lit;
using namespace tebo::version;

TEST(VersionInfo, ReadsOwnSectionAsCp932) {
    const auto info = readVersionInfo(ownExecutablePath());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("FileDescription"), lit("TEBO/Test 住所録"));
    EXPECT_EQ(info->value("FileVersion"), "1.23");
    EXPECT_EQ(info->value("LegalCopyright"), lit("Copyright (C) 1996 テスト"));
    EXPECT_EQ(info->value("CompanyName"), "Vantle");
    EXPECT_EQ(info->value(lit("ＴＢＷパラメータ")), "0001000000000000");
    EXPECT_FALSE(info->value("アプリパラメータ"));
    EXPECT_EQ(info->entries().size(), 5u);
}

TEST(VersionInfo, BufferExports) {
    char buffer[81];
    EXPECT_EQ(GETAPPVERSION(nullptr, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "1.23");
    EXPECT_EQ(GETAPPDESCRIPTION(nullptr, buffer, sizeof buffer),
              static_cast<int>(lit("TEBO/Test 住所録").size()));
    EXPECT_EQ(buffer, lit("TEBO/Test 住所録"));
    EXPECT_EQ(GETAPPCOPYRIGHT(nullptr, buffer, sizeof buffer),
              static_cast<int>(lit("Copyright (C) 1996 テスト").size()));

    const std::string box = lit("TEBO/Test 住所録  Version 1.23");
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(MAKEVERSIONBOXTEXT(nullptr, buffer, sizeof buffer), static_cast<int>(box.size()));
    EXPECT_EQ(std::string(buffer), box);
    EXPECT_EQ(buffer[80], '\0');  // the whole buffer was cleared

    // "TEBO/Test " is 10 bytes; 11 would cut "住" in half, so 10 stay.
    char small[12];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(MAKEVERSIONBOXTEXT(nullptr, small, sizeof small), 10);
    EXPECT_EQ(std::string(small, 12), std::string("TEBO/Test \0\0", 12));
    EXPECT_EQ(GETAPPDESCRIPTION(nullptr, small, sizeof small), 10);
}

TEST(VersionInfo, FilesWithoutSectionLeaveTheBufferAlone) {
    tebo::test::ScratchDir dir;
    tebo::test::writeBytes(dir.file("plain.txt"),
                           "TEBO-VERSION-INFO\0FileVersion\0"
                           "9\0\0");
    // The start of an ELF file whose section headers are cut off.
    const std::string own = tebo::test::readBytes(ownExecutablePath());
    tebo::test::writeBytes(dir.file("cut.elf"), own.substr(0, 4096));

    for (const std::string& path : {dir.file("plain.txt"), dir.file("cut.elf"), dir.file("missing"),
                                    std::string("/proc/self/status")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(readVersionInfo(path));
        char buffer[16] = "unchanged";
        EXPECT_EQ(GETAPPVERSION(path.c_str(), buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "unchanged");
        EXPECT_EQ(MAKEVERSIONBOXTEXT(path.c_str(), buffer, sizeof buffer), 0);
        EXPECT_EQ(buffer[0], '\0');
    }
}

TEST(VersionInfo, MalformedSections) {
    using namespace std::string_literals;
    EXPECT_TRUE(parseVersionSection("TEBO-VERSION-INFO\0K\0V\0\0"s));
    EXPECT_FALSE(parseVersionSection("OTHER-MARKER\0K\0V\0\0"s));
    EXPECT_FALSE(parseVersionSection("TEBO-VERSION-INFO\0K\0V"s));    // no end
    EXPECT_FALSE(parseVersionSection("TEBO-VERSION-INFO\0K\0V\0"s));  // no empty key
    EXPECT_FALSE(parseVersionSection("TEBO-VERSION-INFO\0K\0\xF0\x9F\x98\x80\0\0"s));  // no cp932
}

}  // namespace
