// SPDX-License-Identifier: GPL-3.0-or-later
// The texts a card shows: the age line, the birth-date and category items, the control-bar
// texts, and the geometry of the items.
#include <gtest/gtest.h>

#include <cstring>

#include "card/cardmetrics.h"
#include "card/cardtext.h"
#include "teboutil/sjis.h"

namespace tebo::card {
namespace {

using store::Record;

// Checks the card texts without running the tool: records are filled in memory, composed with the
// built-in layout and a fixed day, and compared as UTF-8. The texts themselves are CP932, so this
// helper converts them for comparison and set converts the other way. Tables of cases cover the
// borders, and later tests alter single layout entries to reach unused items, cut fields and
// offsets outside the record. The last test checks cells and pixels.
std::string u8(std::string_view cp932) { return sjis::toUtf8Lossy(cp932); }

ClockReading day(int y, int m, int d) {
    ClockReading r;
    r.year = static_cast<uint16_t>(y);
    r.month = static_cast<uint16_t>(m);
    r.day = static_cast<uint16_t>(d);
    return r;
}

// Each call gives a fresh copy, so a test may change entries without affecting another.
LayoutMemory builtIn() {
    LayoutMemory memory;
    std::memcpy(memory.entries.data(), builtInLayoutData().data(),
                memory.entries.size() * kLayoutItemSize);
    return memory;
}

void set(Record& r, int offset, int width, std::string_view utf8) {
    // Fails the test when setText refuses the text. The offset and width are bytes in the record,
    // such as 28 and 20 for the name.
    ASSERT_TRUE(r.setText(offset, width, sjis::lit(utf8)));
}

// Takes at most 8 bytes, since the copy is not cut. A shorter date is followed by zeros.
void setBirth(Record& r, std::string_view yyyymmdd) {
    std::memset(r.data() + store::offset::kBirthDate, 0, 8);
    std::memcpy(r.data() + store::offset::kBirthDate, yyyymmdd.data(), yyyymmdd.size());
}

const CardItemText* findItem(const CardTexts& card, int item) {
    for (const auto& t : card.items)
        if (t.itemNumber == item) return &t;
    return nullptr;
}

std::string itemText(const CardTexts& card, int item) {
    const CardItemText* t = findItem(card, item);
    return t ? u8(t->text()) : "<none>";
}

TEST(AgeLine, Table) {
    struct Case {
        const char* birth;
        ClockReading today;
        const char* line;
    };
    const ClockReading t = day(2024, 3, 25);
    // The branch follows the year alone: 1900, 1912 and 1960 all leave 4 when divided by 12 and
    // show 子, 1994 leaves 2 and shows 戌, and the year 60 leaves 0 and shows 申.
    const Case cases[] = {
        // Sign borders.
        {"19600321", t, "  64才 子 おひつじ"},
        {"19600419", t, "  63才 子 おひつじ"},
        {"19600420", t, "  63才 子 おうし  "},
        {"19600320", t, "  64才 子 うお    "},
        {"19600219", t, "  64才 子 うお    "},
        {"19600218", t, "  64才 子 みずがめ"},
        {"19600120", t, "  64才 子 みずがめ"},
        {"19600119", t, "  64才 子 やぎ    "},
        {"19601222", t, "  63才 子 やぎ    "},
        {"19601221", t, "  63才 子 いて    "},
        {"19600622", t, "  63才 子 かに    "},
        {"19601024", t, "  63才 子 さそり  "},
        {"19601023", t, "  63才 子 てんびん"},
        // The age turns on the birthday itself, not a day before.
        {"19940325", t, "  30才 戌 おひつじ"},
        {"19940326", t, "  29才 戌 おひつじ"},
        {"19940425", t, "  29才 戌 おうし  "},
        {"19940225", t, "  30才 戌 うお    "},
        // Branches around 1900 and a year written with blanks before it.
        {"18991231", t, " 124才 亥 やぎ    "},
        {"19000101", t, " 124才 子 やぎ    "},
        {"19111231", t, " 112才 亥 やぎ    "},
        {"19120101", t, " 112才 子 やぎ    "},
        {"  600101", t, "1964才 申 やぎ    "},
        // The day is only checked against 0; the month decides the sign.
        {"19600345", t, "  63才 子 おひつじ"},
        // Not a date: blanks.
        {"19601305", t, "                  "},
        {"19600005", t, "                  "},
        {"00000101", t, "                  "},
        {"    0101", t, "                  "},
        {"19600100", t, "                  "},
        {"1960032", t, "                  "},
        {"", t, "                  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.birth);
        const std::string line = ageLine(c.birth, c.today);
        // The width is fixed in CP932 bytes: 4 for the age, 2 for 才, a blank, 2 for the branch, a
        // blank and 8 for the sign padded with blanks. A line for no date has the same 18.
        EXPECT_EQ(line.size(), 18u);
        EXPECT_EQ(u8(line), c.line);
    }
}

TEST(AgeLine, FebruaryTwentyNinthOutsideLeapYears) {
    // Not yet on 28 February, turned by 1 March.
    EXPECT_EQ(u8(ageLine("20000229", day(2023, 2, 28))), "  22才 辰 うお    ");
    // Month and day are compared as they stand: 28 February is before 29 February, so the age is
    // 22, and 1 March is after it, so it is 23.
    EXPECT_EQ(u8(ageLine("20000229", day(2023, 3, 1))), "  23才 辰 うお    ");
}

// Blanks in front are skipped and reading ends at the first byte that is no digit. "-5" ends
// before any digit and gives 0, the same as an empty text.
TEST(ReadNumber, SkipsBlanksStopsAtOtherBytes) {
    EXPECT_EQ(readNumber("  12x3"), 12);
    EXPECT_EQ(readNumber("07"), 7);
    EXPECT_EQ(readNumber("-5"), 0);
    EXPECT_EQ(readNumber(""), 0);
    EXPECT_EQ(readNumber("    "), 0);
    EXPECT_GT(readNumber(std::string(40, '9')), 0);  // stops growing, never overflows
}

TEST(ComposeCard, BuiltInLayoutShowsEveryUsedItemInOrder) {
    const LayoutMemory layout = builtIn();
    Record r;
    set(r, 28, 20, "山田太郎");
    const CardTexts card = composeCard(layout, &r, 0, 1, {}, day(2024, 3, 25));
    ASSERT_EQ(card.items.size(), 36u);  // 10035 is not used
    // The numbers run without a gap up to 10034; the unused 10035 then makes 10036 the item at
    // index 35.
    for (size_t i = 0; i < 35; ++i) EXPECT_EQ(card.items[i].itemNumber, 10000 + int(i));
    EXPECT_EQ(card.items[35].itemNumber, 10036);
    EXPECT_EQ(findItem(card, 10035), nullptr);
    EXPECT_EQ(itemText(card, 10000), "名前: 山田太郎");
    EXPECT_EQ(itemText(card, 10014), "現住所  〒");
    EXPECT_TRUE(card.recordShown);
    EXPECT_EQ(card.page, "Page:1/1");
    EXPECT_EQ(card.memo, "");
    EXPECT_EQ(card.status, "");
}

TEST(ComposeCard, BirthDateItems) {
    struct Case {
        const char* year;
        const char* month;
        const char* day;
        const char* yearText;
        const char* monthText;
        const char* dayText;
    };
    // Numbers are right-aligned in their fields. Year 0, month 13 and day 32 leave blanks of the
    // same width, "x960" has no digit in front and counts as 0, and "1x" is read as 1.
    const Case cases[] = {
        {"1960", "03", "05", "誕生日: 1960年", " 3月", " 5日"},
        {"", "", "", "誕生日:     年", "  月", "  日"},
        {"   0", "13", "32", "誕生日:     年", "  月", "  日"},
        {"  60", "12", "31", "誕生日:   60年", "12月", "31日"},
        {"x960", "00", "1x", "誕生日:     年", "  月", " 1日"},
    };
    const LayoutMemory layout = builtIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "/" + c.month + "/" + c.day);
        Record r;
        set(r, 52, 4, c.year);
        set(r, 56, 2, c.month);
        set(r, 58, 2, c.day);
        const CardTexts card = composeCard(layout, &r, 0, 1, {}, day(2024, 3, 25));
        EXPECT_EQ(itemText(card, 10003), c.yearText);
        EXPECT_EQ(itemText(card, 10004), c.monthText);
        EXPECT_EQ(itemText(card, 10005), c.dayText);
    }
}

TEST(ComposeCard, CategoryMarkWithItsComment) {
    base::CategoryComments comments;
    // Index 1 is the comment of mark B; the other marks have none.
    comments.comments[1] = sjis::lit("友人");
    struct Case {
        const char* mark;
        const char* text;
    };
    // Lower-case b does not find the comment of B. Without a comment the blanks around it stay,
    // and an empty mark adds no blank for itself.
    const Case cases[] = {
        {"B", "分類: B 友人 "}, {"A", "分類: A  "}, {"K", "分類: K  "},
        {"b", "分類: b  "},     {"", "分類:   "},
    };
    const LayoutMemory layout = builtIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        Record r;
        set(r, 48, 1, c.mark);
        EXPECT_EQ(itemText(composeCard(layout, &r, 0, 1, comments, day(2024, 1, 1)), 10002),
                  c.text);
    }
}

TEST(ComposeCard, AgeLineItemAndBirthdayNotice) {
    const LayoutMemory layout = builtIn();
    Record r;
    setBirth(r, "19940325");
    CardTexts card = composeCard(layout, &r, 0, 1, {}, day(2024, 3, 25));
    EXPECT_EQ(itemText(card, 10036), "  30才 戌 おひつじ");
    // The age line comes out through text(), while shown stays empty for this item.
    EXPECT_EQ(findItem(card, 10036)->shown, "");
    EXPECT_EQ(u8(card.status), "今日が 30才 の誕生日です。");
    // The day after, the notice is gone.
    card = composeCard(layout, &r, 0, 1, {}, day(2024, 3, 26));
    EXPECT_EQ(card.status, "");
    // Without the age line item there is no notice either.
    LayoutMemory noAge = layout;
    // The notice depends on the age item being in use, not only on the birth date.
    noAge.find(10036)->setU16(layoutoffset::kUsed, 0);
    card = composeCard(noAge, &r, 0, 1, {}, day(2024, 3, 25));
    EXPECT_EQ(card.status, "");
    EXPECT_EQ(findItem(card, 10036), nullptr);
}

TEST(ComposeCard, PageMemoAndStatus) {
    const LayoutMemory layout = builtIn();
    Record withMemo;
    withMemo.setByte(store::offset::kMemoFlag, 1);
    Record plain;
    struct Case {
        const char* what;
        const Record* record;
        int page, count;
        const char* pageText;
        const char* memo;
        const char* status;
    };
    // The page is zero-based, so 2 of 12 shows as 3. "No Data" appears for a count of 0 even with
    // a record, and for a missing record whatever the count; only the missing record also sets the
    // status.
    const Case cases[] = {
        {"third of twelve", &plain, 2, 12, "Page:3/12", "", ""},
        {"memo", &withMemo, 0, 1, "Page:1/1", "メモ", ""},
        {"no records", &plain, 0, 0, "No Data", "", ""},
        {"not read", nullptr, 4, 12, "No Data", "", "データを読み取れません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CardTexts card = composeCard(layout, c.record, c.page, c.count, {}, day(2024, 3, 25));
        EXPECT_EQ(card.page, c.pageText);
        EXPECT_EQ(u8(card.memo), c.memo);
        EXPECT_EQ(u8(card.status), c.status);
        EXPECT_EQ(card.recordShown, c.record != nullptr);
    }
}

// A missing record still gives all 36 items with their labels, so the card keeps its shape.
TEST(ComposeCard, RecordNotReadShowsEmptyItems) {
    const CardTexts card = composeCard(builtIn(), nullptr, 0, 3, {}, day(2024, 3, 25));
    ASSERT_EQ(card.items.size(), 36u);
    EXPECT_EQ(itemText(card, 10000), "名前: ");
    EXPECT_EQ(itemText(card, 10003), "誕生日:     年");
    EXPECT_EQ(itemText(card, 10036), std::string(18, ' '));
}

TEST(ComposeCard, DataLengthCutsWithoutSplittingACharacter) {
    LayoutMemory layout = builtIn();
    // 山田 takes 4 bytes and a limit of 3 would end inside the second character, so only 山 with its
    // 2 bytes is shown.
    layout.find(10000)->setU16(layoutoffset::kDataLength, 3);
    Record r;
    set(r, 28, 20, "山田");
    EXPECT_EQ(itemText(composeCard(layout, &r, 0, 1, {}, day(2024, 1, 1)), 10000), "名前: 山");
}

TEST(ComposeCard, FieldOutsideTheRecordIsCutAtItsEnd) {
    LayoutMemory layout = builtIn();
    // The field has 4 bytes left before the end of the record, which is where "abcd" is put below.
    layout.find(10031)->setU16(layoutoffset::kFieldOffset, 1020);  // 50 bytes would run past
    layout.find(10032)->setU16(layoutoffset::kFieldOffset, 5000);
    // Stored in 16 bits, -4 becomes 65532, so it counts as an offset far behind the record and not
    // as one before it.
    layout.find(10033)->setU16(layoutoffset::kFieldOffset, static_cast<uint16_t>(-4));
    Record r;
    std::memcpy(r.data() + store::kRecordSize - 4, "abcd", 4);
    const CardTexts card = composeCard(layout, &r, 0, 1, {}, day(2024, 1, 1));
    EXPECT_EQ(itemText(card, 10031), "備考: abcd");
    EXPECT_EQ(itemText(card, 10032), "");
    EXPECT_EQ(itemText(card, 10033), "ﾍｯﾀﾞ: ");
}

TEST(ComposeCard, OnlyEntriesWithUsedFlagOne) {
    LayoutMemory layout;  // nothing loaded: no items
    EXPECT_TRUE(composeCard(layout, nullptr, 0, 0, {}, day(2024, 1, 1)).items.empty());
    layout = builtIn();
    // The flag is compared with 1; another value that is not zero leaves the item out too.
    layout.find(10000)->setU16(layoutoffset::kUsed, 2);
    EXPECT_EQ(findItem(composeCard(layout, nullptr, 0, 0, {}, day(2024, 1, 1)), 10000), nullptr);
}

TEST(CardGeometry, ItemsInCellsAndPixels) {
    const LayoutMemory layout = builtIn();
    const CardItemText mark = itemPlace(*layout.find(10002));
    EXPECT_EQ(mark.x, 68);
    EXPECT_EQ(mark.y, 2);
    // The label is counted in CP932 bytes, one cell each: 分類 takes 4, the colon and the blank 2.
    EXPECT_EQ(mark.labelLength, 6);
    EXPECT_EQ(mark.widthCells, 1 + 10 + 1);
    const CardItemText age = itemPlace(*layout.find(10036));
    EXPECT_EQ(age.labelLength, 0);
    EXPECT_EQ(age.widthCells, 18);

    // "□" of 17 x 19 pixels: cells of 8, quarter lines of 4 (rounded down).
    const CardMetrics m = cardMetrics(17, 19);
    EXPECT_EQ(m.cellWidth, 8);
    EXPECT_EQ(m.quarterLine, 4);
    // The box starts at the label, 6 cells left of the data: 68 - 6 = 62 cells of 8 pixels. The
    // top is 2 quarter lines of 4 pixels, and the width covers 6 label and 12 data cells.
    EXPECT_EQ(itemBox(m, mark.x, mark.y, mark.labelLength, mark.widthCells),
              (ItemBox{8 * 62, 8, 8 * 18, 18}));
    // The data starts after the 6 label cells of 8 pixels, measured from the left edge of the box.
    EXPECT_EQ(dataLeft(m, mark.labelLength), 48);
    // A second row adds four quarter lines of 4 pixels to the height of one row: 18 + 16 = 34.
    EXPECT_EQ(itemBox(m, 0, 0, 0, 5, 2).height, 34);
}

}  // namespace
}  // namespace tebo::card
