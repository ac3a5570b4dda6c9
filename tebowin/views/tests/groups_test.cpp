// SPDX-License-Identifier: GPL-3.0-or-later
// The two classifiers, the list lines and the tool's forms of both.
#include <gtest/gtest.h>

#include "base/categories.h"
#include "teboutil/sjis.h"
#include "testsupport/store/records.h"
#include "testsupport/testsupport.h"
#include "views/groups.h"
#include "views/listlines.h"

using namespace tebo::views;
using tebo::sjis::lit;
using tebo::test::record;
using tebo::test::ScratchDir;

namespace {

uint8_t firstByte(const char* utf8) {
    const std::string s = lit(utf8);
    return s.empty() ? 0 : static_cast<uint8_t>(s[0]);
}

}  // namespace

TEST(Classifiers, KanaRowsByFirstByte) {
    const struct {
        const char* reading;
        int group;
    } cases[] = {
        {"ｱｲｶﾜ", 0}, {"ｵ", 0},  {"ｶ", 1},   {"ｺ", 1},   {"ｻ", 2},  {"ｿ", 2},  {"ﾀ", 3},
        {"ﾄ", 3},    {"ﾅ", 4},  {"ﾉ", 4},   {"ﾊ", 5},   {"ﾎ", 5},  {"ﾏ", 6},  {"ﾓ", 6},
        {"ﾔ", 7},    {"ﾕ", 7},  {"ﾖ", 7},   {"ﾗ", 8},   {"ﾛ", 8},  {"ﾜ", 9},  {"ﾝ", 9},
        {"ｦ", 10},   {"ｧ", 10}, {"ｯ", 10},  {"ｬ", 10},  {"ｰ", 10}, {"ﾞ", 10}, {"1", 10},
        {"A", 10},   {"a", 10}, {"あ", 10}, {"ア", 10}, {"", 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kanaGroup(firstByte(c.reading)), c.group) << c.reading;
        EXPECT_EQ(groupOf(record().reading(c.reading), Grouping::Kana), c.group) << c.reading;
    }
}

TEST(Classifiers, CategoryMarks) {
    for (char m = 'A'; m <= 'J'; ++m)
        EXPECT_EQ(groupOf(record().mark(m), Grouping::Category), m - 'A');
    for (const char m : {'K', 'Z', 'a', 'j', ' ', '\0', '@'})
        EXPECT_EQ(groupOf(record().mark(m), Grouping::Category), kOtherGroup) << int(m);
    EXPECT_STREQ(groupLabel(Grouping::Category, 0), "Ａ");
    EXPECT_STREQ(groupLabel(Grouping::Kana, 9), "わ");
    EXPECT_STREQ(groupLabel(Grouping::Kana, kOtherGroup), "他");
}

TEST(ListLines, FormatsOfEveryMode) {
    tebo::base::CategoryComments comments;
    comments.comments[0] = lit("友人");
    // A name of the full 20 bytes runs into the separator; a blank mark leaves 12 blanks.
    const tebo::store::Record full = record()
                                         .name("１２３４５６７８９０")
                                         .mark('A')
                                         .text("現住所１", "東京都")
                                         .text("電話番号", "03-1234")
                                         .text("ホームページ", "http://x/");
    const tebo::store::Record blank = record().name("山田").mark(' ').text("ハンドル", "yama");
    auto utf8 = [](const std::string& s) { return tebo::sjis::toUtf8Lossy(s); };
    EXPECT_EQ(utf8(listLine(full, 0, comments)),
              "１２３４５６７８９０ A.友人       東京都" + std::string(34, ' ') + " 03-1234     ");
    EXPECT_EQ(utf8(listLine(blank, 2, comments)),
              "山田" + std::string(16, ' ') + " " + std::string(12, ' ') + " yama" +
                  std::string(12, ' ') + " " + std::string(8, ' ') + " " + std::string(8, ' '));
    EXPECT_EQ(listLine(full, 3, comments).size(), 20u + 1 + 12 + 1 + 56);
    EXPECT_EQ(listLine(full, 1, comments).size(), 20u + 1 + 12 + 1 + 44 + 1 + 12 + 1 + 12);
    EXPECT_EQ(listLine(full, 7, comments), listLine(full, 0, comments));

    const auto [one, two] = listViewLines(full, 1, comments);
    EXPECT_EQ(utf8(one), "１２３４５６７８９０ A.友人       " + std::string(44, ' '));
    EXPECT_EQ(utf8(two), std::string(35, ' ') + "代表 " + std::string(12, ' ') + "  直通 " +
                             std::string(12, ' ') + "  内線 " + std::string(12, ' '));
    const auto [b1, b2] = listViewLines(blank, 2, comments);
    EXPECT_EQ(utf8(b1), "山田" + std::string(16 + 1 + 12 + 1, ' ') + std::string(8, ' ') + " " +
                            std::string(8, ' ') + " yama" + std::string(12, ' '));
    EXPECT_EQ(b2, std::string(35 + 50, ' '));
}

TEST(ViewsTool, GroupsAndLines) {
    ScratchDir home;
    const std::string f = home.file("TEBO01.DAT");
    const std::string bytes = tebo::test::bytesOf({record().name("青木").reading("ｱｵｷ").mark('B'),
                                                   record().name("和田").reading("ﾜﾀﾞ").mark('k'),
                                                   record().name("伊藤").reading("ｲﾄｳ").mark('B')});
    tebo::test::writeBytes(f, bytes);

    auto kana = tebo::test::runTebo(home.path(), {"groups", f, "--by", "kana"});
    ASSERT_EQ(kana.exitCode, 0) << kana.err;
    const auto lines = tebo::test::lines(kana.out);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "あ\t2\t0,2");
    EXPECT_EQ(lines[1], "か\t0\t");
    EXPECT_EQ(lines[9], "わ\t1\t1");
    const auto category =
        tebo::test::lines(tebo::test::runTebo(home.path(), {"groups", f, "--by", "category"}).out);
    ASSERT_EQ(category.size(), 11u);
    EXPECT_EQ(category[1], "Ｂ\t2\t0,2");
    EXPECT_EQ(category[10], "他\t1\t1");

    const auto line = tebo::test::runTebo(home.path(), {"listline", f, "1", "--mode", "0"});
    EXPECT_EQ(line.exitCode, 0);
    EXPECT_EQ(line.out, "和田" + std::string(16 + 1 + 12 + 1 + 40 + 1 + 12, ' ') + "\n");
    const auto view = tebo::test::runTebo(home.path(), {"listview", f, "0", "--mode", "3"});
    EXPECT_EQ(tebo::test::lines(view.out).size(), 2u);

    const struct {
        std::vector<std::string> args;
        int exit;
    } errors[] = {
        {{"groups", f, "--by", "name"}, 2},
        {{"groups", f}, 2},
        {{"listline", f, "3", "--mode", "0"}, 1},
        {{"listview", f, "9", "--mode", "1"}, 1},
        {{"listline", f, "0", "--mode", "4"}, 2},
        {{"listline", home.file("NONE.DAT"), "0", "--mode", "0"}, 1},
    };
    for (const auto& e : errors) {
        const auto r = tebo::test::runTebo(home.path(), e.args);
        EXPECT_EQ(r.exitCode, e.exit) << e.args[0] << " " << e.args.back();
        // A failure says why in one line; a usage error adds the command's synopsis.
        EXPECT_EQ(tebo::test::lines(r.err).size(), e.exit == 1 ? 1u : 2u) << r.err;
    }
    EXPECT_EQ(tebo::test::readBytes(f), bytes);
    EXPECT_FALSE(tebo::test::exists(home.file("NONE.DAT")));
}
