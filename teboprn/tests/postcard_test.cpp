// SPDX-License-Identifier: GPL-3.0-or-later
// The card's draw list: positions, conversions and the preview's frame.
#include <gtest/gtest.h>

#include "cards.h"
#include "teboprn/postcard.h"

using namespace tebo::prn;
using tebo::prn::test::Card;
using tebo::prn::test::makeRecord;
using tebo::sjis::lit;

namespace {

std::vector<std::string> lines(const Card& card, const PrintSettings& s = defaultPrintSettings()) {
    std::vector<std::string> out;
    for (const DrawText& t : cardLayout(makeRecord(card), s)) out.push_back(layoutLine(t));
    return out;
}

std::vector<std::string> zipLines(const std::string& zip,
                                  const PrintSettings& s = defaultPrintSettings()) {
    std::vector<std::string> out;
    for (const DrawText& t : cardLayout(makeRecord({"", zip, "", "", ""}), s))
        if (t.element == Element::Zip) out.push_back(layoutLine(t));
    return out;
}

}  // namespace

TEST(PostcardLayout, WholeCardInDrawOrder) {
    EXPECT_EQ(lines({"山田  太郎", "123-45", "東京都港区1-2-3", "ハイツ－101", ""}),
              (std::vector<std::string>{
                  "zip\t450\t-160\tＭＳ 明朝\t60\t0\t１",
                  "zip\t545\t-160\tＭＳ 明朝\t60\t0\t２",
                  "zip\t640\t-160\tＭＳ 明朝\t60\t0\t３",
                  "zip\t745\t-160\tＭＳ 明朝\t60\t0\t４",
                  "zip\t830\t-160\tＭＳ 明朝\t60\t0\t５",
                  "address1\t800\t-320\t@ＭＳ 明朝\t56\t900\t東京都港区一ー二ー三",
                  "address2\t700\t-320\t@ＭＳ 明朝\t56\t900\tハイツー一〇一",
                  "name\t460\t-400\t@ＭＳ 明朝\t72\t900\t山田　太郎 様",
              }));
}

TEST(PostcardLayout, SevenDigitCodesFillTheSevenBoxesCentred) {
    // Box left edges 44.3 ... 86.3 mm, 5.7 mm wide, from 12 mm down, 8 mm high; a 6 mm digit.
    const std::vector<std::string> seven = {
        "zip\t441\t-190\tＭＳ 明朝\t60\t0\t１", "zip\t511\t-190\tＭＳ 明朝\t60\t0\t２",
        "zip\t581\t-190\tＭＳ 明朝\t60\t0\t３", "zip\t657\t-190\tＭＳ 明朝\t60\t0\t４",
        "zip\t725\t-190\tＭＳ 明朝\t60\t0\t５", "zip\t793\t-190\tＭＳ 明朝\t60\t0\t６",
        "zip\t861\t-190\tＭＳ 明朝\t60\t0\t７"};
    EXPECT_EQ(zipLines("123-4567"), seven);
    EXPECT_EQ(zipLines("1234567"), seven);

    PrintSettings s = defaultPrintSettings();
    s.zip = {lit("ＭＳ ゴシック"), 50, 0, -7, 12};
    const auto shifted = zipLines("123-4567", s);
    ASSERT_EQ(shifted.size(), 7u);
    EXPECT_EQ(shifted[0], "zip\t" + std::to_string((2 * 443 + 57 - 50) / 2 + 12) + "\t" +
                              std::to_string(-120 - (80 + 50) / 2 - 7) +
                              "\tＭＳ ゴシック\t50\t0\t１");
}

TEST(PostcardLayout, CharactersThatAreNotDigitsLeaveTheirBoxEmpty) {
    EXPECT_EQ(zipLines("1a3-x5"),
              (std::vector<std::string>{"zip\t450\t-160\tＭＳ 明朝\t60\t0\t１",
                                        "zip\t640\t-160\tＭＳ 明朝\t60\t0\t３",
                                        "zip\t830\t-160\tＭＳ 明朝\t60\t0\t５"}));
    EXPECT_EQ(zipLines("123"), (std::vector<std::string>{"zip\t450\t-160\tＭＳ 明朝\t60\t0\t１",
                                                         "zip\t545\t-160\tＭＳ 明朝\t60\t0\t２",
                                                         "zip\t640\t-160\tＭＳ 明朝\t60\t0\t３"}));
    EXPECT_TRUE(zipLines("").empty());
}

TEST(PostcardLayout, HonorificBlanksAndEmptyElements) {
    PrintSettings s = defaultPrintSettings();
    s.honorific = lit("殿");
    struct Case {
        Card card;
        std::vector<std::string> expected;
    } cases[] = {
        // No honorific of its own: the default, after a half-width blank.
        {{"佐藤", "", "", "", ""}, {"name\t460\t-400\t@ＭＳ 明朝\t72\t900\t佐藤 殿"}},
        {{"佐藤", "", "", "", "先生"}, {"name\t460\t-400\t@ＭＳ 明朝\t72\t900\t佐藤 先生"}},
        // Three blanks: one full-width and one half-width; four: two full-width.
        {{"a   b", "", "", "", "様"}, {"name\t460\t-400\t@ＭＳ 明朝\t72\t900\ta　 b 様"}},
        {{"a    b", "", "", "", "様"}, {"name\t460\t-400\t@ＭＳ 明朝\t72\t900\ta　　b 様"}},
        {{"ｻﾄｳ-ﾀﾛｰ", "", "", "", ""}, {"name\t460\t-400\t@ＭＳ 明朝\t72\t900\tｻﾄｳーﾀﾛｰ 殿"}},
        // Only line 2 of the address; no name, no name line.
        {{"", "", "", "２丁目  ３", ""}, {"address2\t700\t-320\t@ＭＳ 明朝\t56\t900\t二丁目　三"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card.name + "/" + c.card.address2);
        EXPECT_EQ(lines(c.card, s), c.expected);
    }
}

TEST(PostcardLayout, ShiftsAndStylesOfEachElement) {
    PrintSettings s = defaultPrintSettings();
    s.address = {lit("@ＭＳ ゴシック"), 50, 1800, 15, -20};
    s.name = {lit("IPAMincho"), 80, 0, -5, 3};
    EXPECT_EQ(lines({"名", "", "住所", "", "様"}, s),
              (std::vector<std::string>{"address1\t780\t-305\t@ＭＳ ゴシック\t50\t1800\t住所",
                                        "name\t463\t-405\tIPAMincho\t80\t0\t名 様"}));
}

TEST(PostcardLayout, NumeralsKeepDoubleByteCharactersWhole) {
    // "ソ" is 83 5C: its second byte is no digit or dash, and the character stays whole.
    EXPECT_EQ(addressNumerals(lit("ソ0－９-")), lit("ソ〇ー九ー"));
    EXPECT_EQ(foldBlanks(lit("  ア  ")), lit("　ア　"));
}

TEST(PostcardLayout, ListRowsInByteCells) {
    const std::string row =
        listRow(makeRecord({"山田太郎", "", "東京都千代田区千代田一丁目一番一号皇居前", "", "様"}));
    EXPECT_EQ(row, lit("山田太郎             東京都千代田区千代田一丁目一番一号皇居前 様  "));
    // A name that ends in half a character is cut before it, never past its cell.
    tebo::store::Record broken = makeRecord({"", "", "", "", ""});
    std::string name(19, 'a');
    name += '\x82';
    ASSERT_TRUE(broken.setText(tebo::store::field::kName.offset, 20, name));
    EXPECT_EQ(listRow(broken).substr(0, 21), std::string(19, 'a') + "  ");
}

TEST(PostcardFrame, BoxesOfThePreview) {
    const auto five = recipientZipBoxes(false);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[0], (Box{440, -80, 520, -185}));
    EXPECT_EQ(five[4], (Box{820, -80, 900, -185}));
    const auto seven = recipientZipBoxes(true);
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_EQ(seven[0], (Box{443, -120, 500, -200}));
    EXPECT_EQ(seven[6], (Box{863, -120, 920, -200}));
    EXPECT_EQ(cardOutline(), (Box{0, 0, 1000, -1480}));
    EXPECT_EQ(senderZipBoxes()[3], (Box{185, -1260, 225, -1330}));
    EXPECT_TRUE(isSevenDigitCode("123-4567"));
    EXPECT_FALSE(isSevenDigitCode("123-45"));
}
