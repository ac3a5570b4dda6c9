// SPDX-License-Identifier: GPL-3.0-or-later
// The search over all bytes of each record, its ranges, the history rule, the result row and
// the reading step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/datafile.h"
#include "store/search.h"
#include "teboutil/sjis.h"
#include "testsupport/testsupport.h"

using namespace tebo::store;
using tebo::sjis::lit;
using tebo::test::exists;
using tebo::test::ScratchDir;
using tebo::test::writeBytes;

namespace {

constexpr int kReading = 8, kName = 28, kMark = 48;

Record at(int offset, const std::string& bytes) {
    Record r;
    std::memcpy(r.data() + offset, bytes.data(), bytes.size());
    return r;
}

std::string fileOf(const std::vector<Record>& records) {
    std::string bytes;
    for (const auto& r : records) bytes.append(r.data(), kRecordSize);
    return bytes;
}

std::vector<int> indexes(const std::optional<std::vector<SearchHit>>& hits) {
    std::vector<int> out;
    if (hits)
        for (const auto& h : *hits) out.push_back(h.index);
    return out;
}

}  // namespace

TEST(SearchMatch, ExactBytesAnywhereInsideOneRecord) {
    Record fullName = at(kName, std::string(20, 'N'));
    fullName.setByte(kMark, 'C');
    Record stamped;
    std::memcpy(stamped.data() + offset::kCreationStamp, "20231224183000", 14);
    std::memcpy(stamped.data() + offset::kUpdateStamp, "2024010203040506", 16);
    const std::string kanji = lit("漢字");  // 8A BF 8E 9A
    struct Case {
        const char* what;
        Record record;
        std::string needle;
        bool found;
    };
    const std::vector<Case> cases = {
        {"inside a longer run", at(706, "aab"), "ab", true},
        {"no case folding", at(706, "aab"), "AB", false},
        {"across a field that fills its width", fullName, "NNNC", true},
        {"year of the creation stamp", stamped, "2023", true},
        {"year of the update stamp", stamped, "2024", true},
        {"from the second byte of a double-byte character", at(74, kanji), kanji.substr(1, 2),
         true},
        {"no full-width and half-width folding", at(74, lit("ＡＢ")), "AB", false},
        {"at the last byte", at(1023, "q"), "q", true},
        {"the state byte", at(offset::kState, "\xE5"), "\xE5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string f = dir.file("A.DAT");
        writeBytes(f, fileOf({Record{}, c.record}));
        EXPECT_EQ(indexes(searchDataFile(f, c.needle, SearchRange::All, 0)),
                  c.found ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST(SearchMatch, NeverAcrossTwoRecords) {
    // "xy" runs over the end of record 0 into record 1; record 1 holds "xy" later again,
    // record 2 only across its own end into the partial tail.
    std::string bytes = fileOf({at(1023, "x"), at(0, "y"), at(1023, "x")});
    bytes.replace(1024 + 500, 2, "xy");
    bytes += "y";
    ScratchDir dir;
    const std::string f = dir.file("A.DAT");
    writeBytes(f, bytes);
    EXPECT_EQ(indexes(searchDataFile(f, "xy", SearchRange::All, 0)), std::vector<int>{1});
}

TEST(SearchRun, RangesAndTheirOrder) {
    // 600 records, so the reads come in several blocks; every third record matches.
    std::vector<Record> records;
    for (int i = 0; i < 600; ++i) records.push_back(i % 3 == 0 ? at(300, "hit") : Record{});
    ScratchDir dir;
    const std::string f = dir.file("A.DAT");
    writeBytes(f, fileOf(records));

    std::vector<int> all, down, up;
    for (int i = 0; i < 600; i += 3) all.push_back(i);
    for (int i = 300; i < 600; i += 3) down.push_back(i);  // after 299
    for (int i = 297; i >= 0; i -= 3) up.push_back(i);     // before 299, nearest first
    EXPECT_EQ(indexes(searchDataFile(f, "hit", SearchRange::All, 299)), all);
    EXPECT_EQ(indexes(searchDataFile(f, "hit", SearchRange::Down, 299)), down);
    EXPECT_EQ(indexes(searchDataFile(f, "hit", SearchRange::Up, 299)), up);
    EXPECT_EQ(indexes(searchDataFile(f, "hit", SearchRange::Up, 1)), std::vector<int>{0});
    EXPECT_EQ(indexes(searchDataFile(f, "hit", SearchRange::Down, 599)), std::vector<int>{});
    EXPECT_EQ(indexes(searchDataFile(f, "hit", SearchRange::Up, 0)), std::vector<int>{});
}

TEST(SearchRun, WhenTheButtonsDoAnything) {
    struct Case {
        SearchRange range;
        int current, count;
        bool applies;
    };
    const Case cases[] = {
        {SearchRange::All, 0, 1, false},  {SearchRange::All, 0, 2, true},
        {SearchRange::Down, 0, 1, false}, {SearchRange::Down, 3, 5, true},
        {SearchRange::Down, 4, 5, false}, {SearchRange::Up, 0, 5, false},
        {SearchRange::Up, 1, 5, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchRunApplies(c.range, c.current, c.count), c.applies)
            << static_cast<int>(c.range) << " " << c.current << " of " << c.count;
}

TEST(SearchRun, HitsCarryNameAndMarkAndMissingFileIsNotCreated) {
    Record r = at(kName, std::string(20, 'M'));  // fills the name field
    r.setByte(kMark, 'B');
    ScratchDir dir;
    const std::string f = dir.file("A.DAT");
    writeBytes(f, fileOf({Record{}, r}));
    const auto hits = searchDataFile(f, "MB", SearchRange::All, 0);
    ASSERT_TRUE(hits && hits->size() == 1);
    EXPECT_EQ((*hits)[0].name, std::string(20, 'M'));
    EXPECT_EQ((*hits)[0].mark, 'B');

    EXPECT_FALSE(searchDataFile(dir.file("NONE.DAT"), "x", SearchRange::All, 0));
    EXPECT_FALSE(exists(dir.file("NONE.DAT")));
}

TEST(SearchRow, NameInTwentyCellsThenTheCategory) {
    EXPECT_EQ(searchResultRow(lit("山田太郎"), lit("A.友人")),
              lit("山田太郎") + std::string(12, ' ') + " " + lit("A.友人"));
    EXPECT_EQ(searchResultRow(std::string(20, 'x'), ""), std::string(20, 'x') + " ");
    // A longer text is cut at 20 bytes, never inside a double-byte character.
    EXPECT_EQ(searchResultRow("x" + lit("あああああああああああ"), ""),
              "x" + lit("あああああああああ") + "  ");
}

TEST(SearchHistory, EachStringOnceOldestFirstAndBounded) {
    std::vector<std::string> h;
    EXPECT_EQ(addToHistory(h, "a", 3), 0);
    EXPECT_EQ(addToHistory(h, "b", 3), 1);
    EXPECT_EQ(addToHistory(h, "a", 3), 0);  // used twice, kept once in its first place
    EXPECT_EQ(h, (std::vector<std::string>{"a", "b"}));
    addToHistory(h, "c", 3);
    EXPECT_EQ(addToHistory(h, "d", 3), 2);  // full: the oldest goes
    EXPECT_EQ(h, (std::vector<std::string>{"b", "c", "d"}));
}

TEST(ReadingStep, PassesOverEqualFirstTwoBytes) {
    const std::vector<std::string> readings = {lit("ｱｵｲ"), lit("ｱｵｷ"), lit("ｱｵﾔﾏ"), lit("ｱｶｲ"),
                                               lit("ｲﾄｳ")};
    std::vector<Record> records;
    for (const auto& r : readings) records.push_back(at(kReading, r));
    ScratchDir dir;
    const std::string f = dir.file("A.DAT");
    writeBytes(f, fileOf(records));
    struct Case {
        int from, direction;
        StepOutcome outcome;
        int index;
    };
    const Case cases[] = {
        {0, 1, StepOutcome::Moved, 3},    {2, -1, StepOutcome::NotFound, 2},
        {3, -1, StepOutcome::Moved, 2},   {3, 1, StepOutcome::Moved, 4},
        {4, 1, StepOutcome::NotFound, 4}, {0, -1, StepOutcome::NotFound, 0},
        {9, 1, StepOutcome::NotFound, 9},
    };
    for (const auto& c : cases) {
        const StepResult r = readingStep(f, c.from, c.direction);
        EXPECT_EQ(r.outcome, c.outcome) << c.from << " " << c.direction;
        EXPECT_EQ(r.index, c.index) << c.from << " " << c.direction;
    }
    EXPECT_EQ(readingStep(dir.file("NONE.DAT"), 0, 1).outcome, StepOutcome::CannotOpen);
}

TEST(ReadingStep, FullWidthReadingsCompareTheFirstCharacterOverManyBlocks) {
    // 100 records read "あ..." between two others: the step crosses several read blocks.
    std::vector<Record> records{at(kReading, lit("い"))};
    for (int i = 0; i < 100; ++i) records.push_back(at(kReading, lit("あ") + std::to_string(i)));
    records.push_back(at(kReading, lit("う")));
    ScratchDir dir;
    const std::string f = dir.file("A.DAT");
    writeBytes(f, fileOf(records));
    EXPECT_EQ(readingStep(f, 1, 1).index, 101);
    EXPECT_EQ(readingStep(f, 100, -1).index, 0);
}
