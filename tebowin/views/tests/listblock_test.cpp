// SPDX-License-Identifier: GPL-3.0-or-later
// The list view's records: loading and saving the block, the tab refill rules, the reading
// step, the list search and the one-record work file.
#include <gtest/gtest.h>

#include "testsupport/store/records.h"
#include "testsupport/testsupport.h"
#include "views/listblock.h"

using namespace tebo::views;
using tebo::store::Record;
using tebo::test::record;
using tebo::test::ScratchDir;

namespace {

std::string file(std::initializer_list<Record> records) {
    std::string bytes;
    for (const Record& r : records) {
        const Record signed_ = tebo::test::RecordBuilder(r).signature();  // a data file's record
        bytes.append(signed_.data(), tebo::store::kRecordSize);
    }
    return bytes;
}

}  // namespace

TEST(ListBlock, TabsRefillOnlyForAnotherGroupOrAfterASearch) {
    ScratchDir dir;
    const std::string data = dir.file("TEBO01.DAT");
    tebo::test::writeBytes(
        data, file({record().name("a1").reading("ｱｲ"), record().name("k").reading("ｶﾄｳ"),
                    record().name("a2").reading("ｱｲｻﾞﾜ"), record().name("a3").reading("ｲﾄｳ"),
                    record().name("a4").reading("ｱｲ")}));
    RecordBlock block;
    ASSERT_EQ(RecordBlock::load(data, block), RecordBlock::LoadStatus::Loaded);
    ASSERT_EQ(block.count(), 5);

    ListEntries list;
    EXPECT_TRUE(list.fillGroup(block, 0));
    EXPECT_EQ(list.records(), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_FALSE(list.fillGroup(block, 0));  // the tab already shown
    EXPECT_TRUE(list.fillGroup(block, 6));   // an empty group
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(listReadingStep(block, list, 0, +1), -1);  // an empty list does nothing

    ASSERT_TRUE(list.fillGroup(block, 0));
    const auto hits = searchList(block, list, "a");
    EXPECT_EQ(hits, (std::vector<int>{0, 1, 2, 3}));
    list.showResults({2, 4});
    EXPECT_EQ(list.filledGroup(), -1);
    EXPECT_TRUE(list.fillGroup(block, 0));  // after a search the same tab refills
    EXPECT_EQ(list.size(), 4);

    // The step compares the first two bytes: ｱｲ, ｱｲｻﾞﾜ, ｲﾄｳ, ｱｲ.
    EXPECT_EQ(listReadingStep(block, list, 0, +1), 2);
    EXPECT_EQ(listReadingStep(block, list, 2, +1), 3);
    EXPECT_EQ(listReadingStep(block, list, 3, +1), -1);  // none differs: it stays
    EXPECT_EQ(listReadingStep(block, list, 3, -1), 2);
    EXPECT_EQ(listReadingStep(block, list, 1, -1), -1);
}

TEST(ListBlock, RecordCopyAndSave) {
    ScratchDir dir;
    const std::string data = dir.file("TEBO01.DAT");
    tebo::test::writeBytes(data, file({record().name("one"), record().name("two")}));
    RecordBlock block;
    ASSERT_EQ(RecordBlock::load(data, block), RecordBlock::LoadStatus::Loaded);
    std::string copyPath;
    {
        auto copy = RecordCopy::create(dir.path(), block.at(1));
        ASSERT_TRUE(copy);
        copyPath = copy->path();
        Record changed = tebo::test::RecordBuilder(block.at(1)).name("zwei");
        ASSERT_TRUE(tebo::store::WriteRecord(copy->path(), 0, changed));
        ASSERT_TRUE(copy->readBack(block.at(1)));
    }
    EXPECT_FALSE(tebo::test::exists(copyPath));
    int last = 0;
    ASSERT_TRUE(block.save(data, nullptr, [&](int done, int total) {
        EXPECT_EQ(total, 2);
        last = done;
    }));
    EXPECT_EQ(last, 2);
    EXPECT_EQ(tebo::test::readBytes(data), file({record().name("one"), record().name("zwei")}));

    RecordBlock none;
    std::string error;
    EXPECT_EQ(RecordBlock::load(dir.file("sub/none.DAT"), none, &error),
              RecordBlock::LoadStatus::Loaded);  // a missing file is an empty list
    EXPECT_EQ(none.count(), 0);
    EXPECT_FALSE(tebo::test::exists(dir.file("sub/none.DAT")));
}
