// SPDX-License-Identifier: GPL-3.0-or-later
// `tebo layout` and `tebo card` on small homes made with the tool itself.
#include <gtest/gtest.h>

#include "base/categories.h"
#include "card/layout.h"
#include "teboutil/sjis.h"
#include "testsupport/testsupport.h"

namespace tebo::card {
namespace {

using test::lines;
using test::runTebo;
using test::ScratchDir;

// Runs the command line tool in a scratch home and compares its exit codes and tab-separated
// output. The layout tests let the tool create its layout file and then read or shorten it. The
// card tests add records through the tool first, then print one by its zero-based index, with a
// fixed today where the age matters.
TEST(TeboLayout, NewHomeGetsTheBuiltInLayout) {
    ScratchDir home;
    const auto r = runTebo(home.path(), {"layout"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto v = lines(r.out);
    ASSERT_EQ(v.size(), 37u);
    EXPECT_EQ(v[0], "10000\t8\t2\t20\t20\t28\t名前: \t\t0\t1\t1\t名前");
    EXPECT_EQ(v[2], "10002\t68\t2\t1\t1\t48\t分類: \t \t10\t0\t1\t分類マーク");
    EXPECT_EQ(v[14], "10014\t12\t26\t8\t8\t62\t現住所  〒\t\t0\t1\t1\t現住所の郵便番号");
    EXPECT_EQ(v[35], "10035\t8\t84\t50\t56\t898\thttp: \t\t0\t1\t0\tホームページのアドレス");
    EXPECT_EQ(v[36], "10036\t24\t8\t0\t8\t52\t\t\t18\t0\t1\t年齢・干支・星座");
    // 37 items in 9472 bytes make 256 bytes an item.
    EXPECT_EQ(test::fileSize(layoutFilePath(home.path())), 9472);
}

TEST(TeboLayout, PrintsTheFileInEffect) {
    ScratchDir home;
    ASSERT_EQ(runTebo(home.path(), {"layout"}).exitCode, 0);
    // Keep the first two items of the file the program made.
    const std::string path = layoutFilePath(home.path());
    // The extra 100 bytes are the start of a third item, which must not be printed.
    test::writeBytes(path, test::readBytes(path).substr(0, 2 * kLayoutItemSize + 100));
    const auto r = runTebo(home.path(), {"layout"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 2u);
}

class TeboCard : public ::testing::Test {
  protected:
    // A failed ASSERT here leaves only this helper, not the test that called it.
    void add(const std::vector<std::string>& fields) {
        std::vector<std::string> args{"add", file()};
        args.insert(args.end(), fields.begin(), fields.end());
        const auto r = runTebo(home.path(), args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    std::string file() const { return home.file("card.dat"); }
    ScratchDir home;
};

TEST_F(TeboCard, ShowsTheItemsAndTheControlBarTexts) {
    add({"名前=山田太郎", "分類=B", "生年月日の年=1994", "生年月日の月=3", "生年月日の日=25",
         "現住所の郵便番号=123456"});
    add({"名前=佐藤花子"});
    // The second category record belongs to mark B. Its comment starts 2 bytes in, and four bytes
    // replace four, so the file keeps its size.
    std::string marks(base::kCategories * base::kCategoryRecordSize, '\0');
    marks.replace(base::kCategoryRecordSize + 2, 4, sjis::lit("友人"));
    test::writeBytes(base::categoryFilePath(home.path()), marks);

    const auto r = runTebo(home.path(), {"card", file(), "0", "--today", "2024-03-25"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto v = lines(r.out);
    // Item 10035 is in the layout but not used, which leaves 36 items before the PAGE, MEMO and
    // STATUS lines. It is also why v[35] is item 10036.
    ASSERT_EQ(v.size(), 36u + 3u);
    EXPECT_EQ(v[0], "10000\t名前: 山田太郎");
    EXPECT_EQ(v[1], "10001\tﾌﾘｶﾞﾅ: ");
    EXPECT_EQ(v[2], "10002\t分類: B 友人 ");
    EXPECT_EQ(v[3], "10003\t誕生日: 1994年");
    EXPECT_EQ(v[4], "10004\t 3月");
    EXPECT_EQ(v[5], "10005\t25日");
    EXPECT_EQ(v[14], "10014\t現住所  〒123456");
    EXPECT_EQ(v[35], "10036\t  30才 戌 おひつじ");
    EXPECT_EQ(v[36], "PAGE\tPage:1/2");
    EXPECT_EQ(v[37], "MEMO\t");
    // 25 March 1994 to the given today is 30 years to the day, so the notice appears.
    EXPECT_EQ(v[38], "STATUS\t今日が 30才 の誕生日です。");

    const auto second = runTebo(home.path(), {"card", file(), "1", "--today=2024-03-25"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const auto w = lines(second.out);
    ASSERT_EQ(w.size(), 39u);
    EXPECT_EQ(w[3], "10003\t誕生日:     年");
    // Without a birth date the age line keeps its width of 18 blanks.
    EXPECT_EQ(w[35], "10036\t" + std::string(18, ' '));
    EXPECT_EQ(w[36], "PAGE\tPage:2/2");
    EXPECT_EQ(w[38], "STATUS\t");
}

TEST_F(TeboCard, RecordThatCannotBeRead) {
    add({"名前=山田太郎"});
    const auto r = runTebo(home.path(), {"card", file(), "5"});
    // The command fails but still prints a whole card with empty items.
    EXPECT_EQ(r.exitCode, 1);
    const auto v = lines(r.out);
    ASSERT_EQ(v.size(), 39u);
    EXPECT_EQ(v[0], "10000\t名前: ");
    EXPECT_EQ(v[36], "PAGE\tNo Data");
    EXPECT_EQ(v[38], "STATUS\tデータを読み取れません。");
}

TEST_F(TeboCard, UsageAndMissingFile) {
    // Exit code 2 is for a wrong call: no record index, a month without its leading zero, and an
    // option without its value.
    EXPECT_EQ(runTebo(home.path(), {"card", file()}).exitCode, 2);
    EXPECT_EQ(runTebo(home.path(), {"card", file(), "0", "--today", "2024-3-25"}).exitCode, 2);
    EXPECT_EQ(runTebo(home.path(), {"card", file(), "0", "--today"}).exitCode, 2);
    const auto r = runTebo(home.path(), {"card", file(), "0"});
    EXPECT_EQ(r.exitCode, 1);
    // The call is well formed, so it fails with 1, and looking for a record must not create the
    // data file.
    EXPECT_FALSE(test::exists(file()));
}

}  // namespace
}  // namespace tebo::card
