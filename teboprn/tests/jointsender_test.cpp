// SPDX-License-Identifier: GPL-3.0-or-later
// Joint names beside the recipient, the sender on the lower left, and lines that shrink or
// wrap to stay on the card.
#include <gtest/gtest.h>

#include <map>

#include "cards.h"
#include "teboprn/postcard.h"
#include "testsupport/store/records.h"

using namespace tebo::prn;
using tebo::card::JointName;
using tebo::prn::test::Card;
using tebo::prn::test::makeRecord;
using tebo::sjis::lit;

namespace {

std::vector<std::string> lines(const tebo::store::Record& r, const CardExtras& extras,
                               const PrintSettings& s = defaultPrintSettings()) {
    std::vector<std::string> out;
    for (const DrawText& t : cardLayout(r, s, extras)) out.push_back(layoutLine(t));
    return out;
}

std::vector<DrawText> of(const std::vector<DrawText>& texts, Element e) {
    std::vector<DrawText> out;
    for (const DrawText& t : texts)
        if (t.element == e) out.push_back(t);
    return out;
}

JointName joint(int member, const char* name, const char* honorific = "様") {
    return {member, lit(name), lit(honorific)};
}

// Where a vertical line ends: its length in character heights, a half-width byte half a one.
int footOf(const DrawText& t) { return t.y - static_cast<int>(verticalEms(t.text) * t.size + 0.5); }

Sender sender(const char* name, const char* zip, const char* address1, const char* address2,
              std::vector<JointName> joint = {}) {
    return {makeRecord({name, zip, address1, address2, ""}), std::move(joint)};
}

}  // namespace

TEST(JointNames, SameFamilyUnderTheGivenNameOthersWhole) {
    const auto r = makeRecord({"山田  太郎", "", "", "", "殿"});
    // 山田　 is three character heights; the columns step left by 1.1 name sizes, the block
    // centred on the name's place.
    EXPECT_EQ(lines(r, {{joint(0, "山田 花子"), joint(1, "佐藤　一郎", "君"), joint(3, "次郎")}}),
              (std::vector<std::string>{
                  "name\t578\t-400\t@ＭＳ 明朝\t72\t900\t山田　太郎 殿",
                  "joint\t499\t-616\t@ＭＳ 明朝\t72\t900\t花子 様",
                  "joint\t420\t-400\t@ＭＳ 明朝\t72\t900\t佐藤　一郎 君",
                  "joint\t341\t-616\t@ＭＳ 明朝\t72\t900\t次郎 様",
              }));
    // Beside two address lines the block keeps 2 mm clear of the second one.
    const auto besideAddress =
        cardLayout(makeRecord({"山田  太郎", "", "東京都", "港区", "殿"}), defaultPrintSettings(),
                   {{joint(0, "山田 花子"), joint(1, "佐藤　一郎", "君"), joint(3, "次郎")}});
    const auto name = of(besideAddress, Element::Name);
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(name[0].x, 578);
    EXPECT_LE(name[0].x + name[0].size, 700 - 20);
    // Without joint names the card is the one it always was.
    EXPECT_EQ(lines(r, {}),
              (std::vector<std::string>{"name\t460\t-400\t@ＭＳ 明朝\t72\t900\t山田　太郎 殿"}));
}

TEST(JointNames, GivenNamesStartTogetherAndEveryHonorificStandsOnOneLine) {
    // One to four members of the family, given names of different lengths; a half-width
    // blank in the recipient's name.
    const std::vector<JointName> members = {joint(0, "美智子"), joint(1, "山田 一"),
                                            joint(2, "山田　健太郎", "君"), joint(3, "花")};
    for (size_t n = 1; n <= members.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<JointName> some(members.begin(), members.begin() + n);
        const auto texts =
            cardLayout(makeRecord({"山田 太郎", "", "", "", "様"}), defaultPrintSettings(), {some});
        std::vector<DrawText> block = of(texts, Element::Name);
        for (const DrawText& t : of(texts, Element::Joint)) block.push_back(t);
        ASSERT_EQ(block.size(), n + 1);
        const double size = block[0].size;
        // The given name of the recipient starts below 山田 and the blank.
        const double givenAt = block[0].y - verticalEms(lit("山田 ")) * size;
        std::vector<double> honorificAt;
        for (size_t k = 0; k < block.size(); ++k) {
            const DrawText& t = block[k];
            if (k > 0) {
                EXPECT_NEAR(t.y, givenAt, 1);
            }
            const std::string h = k == 3 ? lit(" 君") : lit(" 様");
            ASSERT_TRUE(t.text.ends_with(h));
            honorificAt.push_back(t.y - (verticalEms(t.text) - verticalEms(h)) * size);
        }
        for (double at : honorificAt) EXPECT_NEAR(at, honorificAt[0], 1);
    }
}

TEST(JointNames, FourJointNamesAndTheSenderFitTheCard) {
    const Sender s = sender("田中　一", "123-4567", "東京都港区芝公園四丁目二番八号", "");
    const auto r = makeRecord({"山田　太郎", "", "東京都港区", "芝公園", "様"});
    const auto texts = cardLayout(
        r, defaultPrintSettings(),
        {{joint(0, "山田　花子"), joint(1, "山田　一郎"), joint(2, "山田　次郎"), joint(3, "美咲")},
         &s});
    std::vector<DrawText> block = of(texts, Element::Name);
    for (const DrawText& t : of(texts, Element::Joint)) block.push_back(t);
    ASSERT_EQ(block.size(), 5u);
    const int size = block[0].size;
    EXPECT_LT(size, 72);
    for (const DrawText& t : block) {
        SCOPED_TRACE(tebo::sjis::toUtf8Lossy(t.text));
        EXPECT_EQ(t.size, size);  // all shrink together
        EXPECT_GE(t.x, 0);
        EXPECT_LE(t.x + t.size, 680);  // clear of the address
        EXPECT_GE(footOf(t), -1450);
        // A column over the sender ends above it.
        if (t.x < 300) {
            EXPECT_GE(footOf(t), -600);
        }
    }
}

TEST(Sender, SevenDigitsInsideTheirBoxesAndColumnsAboveThem) {
    const Sender s = sender("鈴木　一郎", "987-6543", "大阪府大阪市北区梅田3-1-1", "梅田ビル",
                            {joint(1, "鈴木 花子", "")});
    const auto texts =
        cardLayout(makeRecord({"佐藤", "", "", "", ""}), defaultPrintSettings(), {{}, &s});
    const auto digits = of(texts, Element::SenderZip);
    ASSERT_EQ(digits.size(), 7u);
    const auto boxes = senderSevenBoxes();
    ASSERT_EQ(boxes.size(), 7u);
    EXPECT_EQ(boxes[0], (Box{60, -1220, 100, -1290}));
    EXPECT_EQ(boxes[6], (Box{310, -1220, 350, -1290}));
    const std::string wide = lit("９８７６５４３");
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const DrawText& d = digits[i];
        EXPECT_EQ(d.text, wide.substr(2 * i, 2));
        EXPECT_EQ(d.angle, 0);
        EXPECT_GE(d.x, boxes[i].left);
        EXPECT_LE(d.x + d.size, boxes[i].right);
        EXPECT_LE(d.y + d.size, boxes[i].top);
        EXPECT_GE(d.y, boxes[i].bottom);
    }
    const auto address = of(texts, Element::SenderAddress);
    ASSERT_EQ(address.size(), 2u);
    EXPECT_EQ(layoutLine(address[0]).substr(0, 16), "sender-address1\t");
    EXPECT_EQ(tebo::sjis::toUtf8Lossy(address[0].text), "大阪府大阪市北区梅田三ー一ー一");
    const auto names = of(texts, Element::SenderName);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(tebo::sjis::toUtf8Lossy(names[0].text), "鈴木　一郎");  // no honorific
    EXPECT_EQ(tebo::sjis::toUtf8Lossy(names[1].text), "花子");
    EXPECT_LT(names[1].y, names[0].y);
    for (const auto& t : texts) {
        if (t.element != Element::SenderAddress && t.element != Element::SenderName) continue;
        EXPECT_GE(t.x, 0);
        EXPECT_LE(t.x + t.size, 300);
        EXPECT_GE(footOf(t), -1220);
    }

    // A card without sender boxes: the code as one line above the address.
    PrintSettings noBoxes = defaultPrintSettings();
    noBoxes.sender.boxes = false;
    const auto plain =
        of(cardLayout(makeRecord({"佐藤", "", "", "", ""}), noBoxes, {{}, &s}), Element::SenderZip);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(layoutLine(plain[0]), "sender-zip\t60\t-635\tＭＳ 明朝\t35\t0\t９８７－６５４３");
}

namespace {

// A character of a written-out number, which a column break must not split from the next.
bool numberChar(const std::string& utf8) {
    static const std::string chars = "〇一二三四五六七八九十百千ー丁目番地号0123456789";
    return !utf8.empty() && chars.find(utf8) != std::string::npos;
}

std::string firstChar(const std::string& cp932) {
    return tebo::sjis::toUtf8Lossy(cp932.substr(0, tebo::sjis::isLeadByte(cp932[0]) ? 2 : 1));
}

std::string lastChar(const std::string& cp932) {
    // The last character is double-byte when the byte before it begins one.
    size_t at = 0, last = 0;
    while (at < cp932.size()) {
        last = at;
        at += tebo::sjis::isLeadByte(static_cast<unsigned char>(cp932[at])) ? 2 : 1;
    }
    return tebo::sjis::toUtf8Lossy(cp932.substr(last));
}

}  // namespace

TEST(Sender, TheBlockStaysInsideItsRoomAndTheNameNeverSmallerThanTheAddress) {
    const struct Case {
        const char *address1, *address2;
        std::vector<JointName> joint;
        bool boxes;
        size_t columns;  // of the address
        int addressSize;
    } cases[] = {
        {"東京都港区芝公園4-2-8", "", {}, true, 1, 40},
        {"東京都港区芝公園4-2-8", "芝公園ハイツ101号室", {}, true, 2, 40},
        // 21 characters: shrunk to 3.5 mm they still do not fit, so they wrap.
        {"北海道札幌市中央区北一条西20丁目3番地4", "", {}, true, 2, 35},
        // Too long even in three columns at 3.5 mm: smaller still.
        {"北海道札幌市中央区北一条西20丁目3番地4",
         "札幌中央ビルディング東館1501号室",
         {},
         true,
         3,
         30},
        {"北海道札幌市中央区北一条西20丁目3番地4",
         "札幌中央ビルディング東館南棟新館別館",
         {},
         true,
         3,
         0},
        // Without boxes the columns run down to the card's foot.
        {"北海道札幌市中央区北一条西20丁目3番地4", "", {}, false, 1, 0},
        // Four joint names leave the name little width: the address shrinks with it.
        {"東京都港区芝公園4-2-8",
         "芝公園ハイツ101号室",
         {joint(0, "花子"), joint(1, "一郎"), joint(2, "次郎"), joint(3, "美咲")},
         true,
         2,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address1) + " / " + c.address2);
        const Sender s = sender("田中　太郎", "123-4567", c.address1, c.address2, c.joint);
        PrintSettings settings = defaultPrintSettings();
        settings.sender.boxes = c.boxes;
        const auto texts = cardLayout(makeRecord({"佐藤", "", "", "", ""}), settings, {{}, &s});
        const auto address = of(texts, Element::SenderAddress);
        const auto names = of(texts, Element::SenderName);
        ASSERT_EQ(address.size(), c.columns);
        ASSERT_EQ(names.size(), 1 + c.joint.size());
        if (c.addressSize) {
            EXPECT_EQ(address[0].size, c.addressSize);
        }
        const int foot = c.boxes ? -1220 : -1450;
        std::vector<DrawText> block = address;
        block.insert(block.end(), names.begin(), names.end());
        for (size_t i = 0; i < block.size(); ++i) {
            const DrawText& t = block[i];
            SCOPED_TRACE(tebo::sjis::toUtf8Lossy(t.text));
            EXPECT_GE(names.back().size, t.size);
            EXPECT_GE(t.x, 20);
            EXPECT_LE(t.x + t.size, 300);  // clear of the recipient's columns
            EXPECT_LE(t.y, -650);
            EXPECT_GE(footOf(t), foot);  // clear of the boxes, or of the card's foot
            // Right to left, no column over the next.
            if (i + 1 < block.size()) {
                EXPECT_LE(block[i + 1].x + block[i + 1].size, t.x);
            }
        }
        // A wrap falls outside a number.
        for (size_t i = 0; i + 1 < address.size(); ++i)
            EXPECT_FALSE(numberChar(lastChar(address[i].text)) &&
                         numberChar(firstChar(address[i + 1].text)))
                << tebo::sjis::toUtf8Lossy(address[i].text) << " | "
                << tebo::sjis::toUtf8Lossy(address[i + 1].text);
    }
    // The long line breaks between the town and its number.
    const Sender s = sender("田中　太郎", "123-4567", "北海道札幌市中央区北一条西20丁目3番地4", "");
    const auto address =
        of(cardLayout(makeRecord({"佐藤", "", "", "", ""}), defaultPrintSettings(), {{}, &s}),
           Element::SenderAddress);
    ASSERT_EQ(address.size(), 2u);
    EXPECT_EQ(tebo::sjis::toUtf8Lossy(address[1].text), "二十丁目三番地四");
}

TEST(LongLines, AddressShrinksWithinTheCardThenWraps) {
    const Card card{"名", "", "北海道札幌市中央区北一条西二丁目三番地四", "札幌ビル", ""};
    PrintSettings big = defaultPrintSettings();
    big.address.size = 80;
    // 20 characters from -32 mm to 3 mm above the foot: 113 mm, so 5.6 mm each; both lines.
    const auto shrunk = of(cardLayout(makeRecord(card), big), Element::Address);
    ASSERT_EQ(shrunk.size(), 2u);
    EXPECT_EQ(shrunk[0].size, 56);
    EXPECT_EQ(shrunk[1].size, 56);
    EXPECT_GE(footOf(shrunk[0]), -1450);

    // Moved down 60 mm, even 3.5 mm is too large: the first line wraps into a second column,
    // before the number rather than inside it, and the second line moves one column on.
    big.address.vertical = -600;
    const auto wrapped = of(cardLayout(makeRecord(card), big), Element::Address);
    ASSERT_EQ(wrapped.size(), 3u);
    std::vector<std::string> got;
    for (const auto& t : wrapped) got.push_back(layoutLine(t));
    EXPECT_EQ(got, (std::vector<std::string>{
                       "address1\t800\t-920\t@ＭＳ 明朝\t35\t900\t北海道札幌市中央区北一条西",
                       "address2\t700\t-920\t@ＭＳ 明朝\t35\t900\t二丁目三番地四",
                       // The building line starts two characters lower.
                       "address3\t600\t-990\t@ＭＳ 明朝\t35\t900\t札幌ビル",
                   }));
    for (const auto& t : wrapped) EXPECT_GE(footOf(t), -1450);
}

TEST(LongLines, NameShrinksWithinTheCard) {
    PrintSettings s = defaultPrintSettings();
    s.name.vertical = -500;  // the name starts at -90 mm
    const auto name =
        of(cardLayout(makeRecord({"長谷川  美智子", "", "", "", "御中"}), s), Element::Name);
    ASSERT_EQ(name.size(), 1u);
    // 長谷川　美智子 御中: 9 characters and a third-cell blank in 55 mm.
    EXPECT_EQ(name[0].size, 58);
    EXPECT_GE(footOf(name[0]), -1450);
}

TEST(LongLines, TheNameBlockWrapsWhenEvenTheLegibleSizeIsTooLarge) {
    const Sender s = sender("田中　一", "123-4567", "東京都港区芝公園四丁目二番八号", "");
    const struct Case {
        const char* name;
        int vertical;  // the name's shift
        std::vector<JointName> joint;
        bool sender;
        size_t columns;
    } cases[] = {
        // From 125 mm down there are 5.7 cells of 3.5 mm left: the name wraps after its
        // blanks.
        {"長谷川  美智子", -850, {}, false, 2},
        {"Jonathan Livingston", -850, {}, false, 3},
        // Four joint names, the block moved down over the sender.
        {"山田　太郎",
         -100,
         {joint(0, "山田　花子"), joint(1, "山田　一郎"), joint(2, "山田　次郎"),
          joint(3, "山田　美咲")},
         true,
         0},
        {"山田　太郎", 0, {}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintSettings settings = defaultPrintSettings();
        settings.name.vertical = c.vertical;
        const auto texts = cardLayout(makeRecord({c.name, "", "東京都港区", "芝公園", "御中"}),
                                      settings, {c.joint, c.sender ? &s : nullptr});
        std::vector<DrawText> block = of(texts, Element::Name);
        for (const DrawText& t : of(texts, Element::Joint)) block.push_back(t);
        if (c.columns) {
            EXPECT_EQ(block.size(), c.columns);
        }
        std::map<int, std::string> members;
        for (const DrawText& t : block) {
            SCOPED_TRACE(tebo::sjis::toUtf8Lossy(t.text));
            EXPECT_GE(t.size, 35);
            EXPECT_GE(t.x, 20);
            EXPECT_LE(t.x + t.size, 680);  // clear of the address
            EXPECT_GE(footOf(t), -1450);
            if (c.sender && t.x < 300) {
                EXPECT_GE(footOf(t), -600);
            }
            members[t.line] += t.text;
        }
        // Nothing is lost: each member's columns hold its whole name and honorific.
        const std::string name = tebo::sjis::toUtf8Lossy(members[0]);
        EXPECT_TRUE(name.ends_with(" 御中")) << name;
        EXPECT_EQ(members.size(), 1 + c.joint.size());
    }
    // The wrapped name reads on in the next column, from the same height.
    PrintSettings low = defaultPrintSettings();
    low.name.vertical = -850;
    const auto name =
        of(cardLayout(makeRecord({"長谷川  美智子", "", "", "", "御中"}), low), Element::Name);
    ASSERT_EQ(name.size(), 2u);
    EXPECT_EQ(tebo::sjis::toUtf8Lossy(name[0].text), "長谷川　");
    EXPECT_EQ(tebo::sjis::toUtf8Lossy(name[1].text), "美智子 御中");
    EXPECT_EQ(name[0].y, name[1].y);
    EXPECT_LT(name[1].x, name[0].x);
}
