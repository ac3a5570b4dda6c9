// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file as the old programs left it, read from its checked-in bytes: the NEC and IBM
// rows, the wave dash and a value ending in a lone lead byte come through as they are stored,
// and writing one key leaves every other byte of the file alone.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "teboutil/sjis.h"
#include "testsupport/fixtures.h"

namespace tebo::base {
namespace {

using sjis::lit;

TEST(SettingsFileFixture, EdgeCasesOfCp932ReadAsStored) {
    test::ScratchDir home;
    test::copyFixture(home, "TEBOWIN.INI");
    EXPECT_EQ(readSetting(home.path(), setting::kCardFontFace), lit("ＭＳ 明朝"));
    EXPECT_EQ(readDisplaySettings(home.path()).fontSize, 12);
    struct Case {
        const SettingDef& def;
        std::string bytes;  // as stored
        const char* utf8;   // as shown
    };
    const Case cases[] = {
        {setting::kWorkDirectory, "\x8D\xEC\x8B\xC6\x81\x60\x88\xEA\x8E\x9E", "作業～一時"},
        {setting::kDictionaryDirectory, "\x87\x40\x8E\xAB\x8F\x91", "①辞書"},
        {setting::kMailDocumentDirectory, "\xFA\x40\x95\xB6\x8F\x91", "ⅰ文書"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readSetting(home.path(), c.def), c.bytes) << c.def.key;
        EXPECT_EQ(sjis::toUtf8(c.bytes), c.utf8) << c.def.key;
        EXPECT_EQ(lit(c.utf8), c.bytes) << c.def.key;  // and back to the same bytes
    }
    EXPECT_EQ(workDirectory(home.path()), home.path() + "/作業～一時");
    // A value cut after a lead byte keeps that byte; it is no text to show.
    const std::string editor = readSetting(home.path(), setting::kTextEditor);
    EXPECT_EQ(editor, "edit\x82");
    EXPECT_FALSE(sjis::toUtf8(editor).has_value());
}

TEST(SettingsFileFixture, WritingOneKeyLeavesTheOtherBytes) {
    test::ScratchDir home;
    const std::string file = test::copyFixture(home, "TEBOWIN.INI");
    const std::string before = test::readBytes(file);
    ASSERT_TRUE(writeIntSetting(home.path(), setting::kCardFontSize, 14));
    std::string expected = before;
    const std::string line = lit("ポイント数=12");
    expected.replace(expected.find(line), line.size(), lit("ポイント数=14"));
    EXPECT_EQ(test::readBytes(file), expected);
}

}  // namespace
}  // namespace tebo::base
