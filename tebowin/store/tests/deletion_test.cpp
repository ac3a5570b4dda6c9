// SPDX-License-Identifier: GPL-3.0-or-later
// Deletion into the store, purge and restore, moving, copying and merging.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "store/carry.h"
#include "store/datafile.h"
#include "store/deletion.h"
#include "testsupport/store/records.h"
#include "testsupport/testsupport.h"

using namespace tebo::store;
using tebo::test::readBytes;
using tebo::test::ScratchDir;
using tebo::test::writeBytes;

namespace {
// Each first letter gives its own creation stamp, as records of one file have.
Record person(const std::string& name, uint8_t state = kStateNormal) {
    char created[16];
    std::snprintf(created, sizeof created, "202501011200%02d",
                  static_cast<unsigned char>(name[0]) % 60);
    return tebo::test::record()
        .signature()
        .bytes("名前", name)
        .stamps(created, "2025010112000001")
        .memo()
        .state(state);
}
void writeFile(const std::string& path, const std::vector<std::string>& names) {
    std::string bytes;
    for (const auto& n : names) bytes.append(person(n).data(), kRecordSize);
    writeBytes(path, bytes);
}
std::vector<std::string> names(const std::string& path) {
    std::vector<std::string> out;
    forEachRecord(path, [&](int, const Record& r) {
        out.emplace_back(r.text(field::kName));
        return true;
    });
    return out;
}
using Names = std::vector<std::string>;
}  // namespace

TEST(Deletion, PageFollowsTheRules) {
    struct Case {
        Names before;
        int index;
        int16_t pageAfter;
        Names after;
    } cases[] = {
        {{"only"}, 0, -1, {}},
        {{"a", "b", "c"}, 2, 1, {"a", "b"}},
        {{"a", "b", "c"}, 1, 1, {"a", "c"}},  // the page now shows the record that followed
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string f = dir.file("TEBO01.DAT"), store = dir.file("TEBO@DEL.DAT");
        writeFile(f, c.before);
        int16_t page = static_cast<int16_t>(c.index);
        int dropped = 0;
        const auto out =
            deleteRecord(f, store, c.index, page, static_cast<int16_t>(c.before.size()),
                         {[&] { ++dropped; }, {}});
        EXPECT_EQ(out.status, DeleteStatus::Deleted) << out.message;
        EXPECT_EQ(page, c.pageAfter);
        EXPECT_EQ(names(f), c.after);
        EXPECT_EQ(names(store), Names{c.before[static_cast<size_t>(c.index)]});
        EXPECT_EQ(dropped, 1);
        Record copy;
        ASSERT_TRUE(ReadRecord(store, 0, copy));
        EXPECT_EQ(copy, person(c.before[static_cast<size_t>(c.index)]));  // an unchanged copy
    }
}

TEST(Deletion, ProtectedRecordSurvivesUnchanged) {
    ScratchDir dir;
    const std::string f = dir.file("TEBO01.DAT"), store = dir.file("TEBO@DEL.DAT");
    const std::string bytes = std::string(person("a").data(), 1024) +
                              std::string(person("guarded", kStateProtected).data(), 1024);
    writeBytes(f, bytes);
    int16_t page = 1;
    const auto out = deleteRecord(f, store, 1, page, 2);
    EXPECT_EQ(out.status, DeleteStatus::Protected);
    EXPECT_EQ(out.message, kProtectedMessage);
    EXPECT_EQ(readBytes(f), bytes);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(CountRecords(store), 0);
}

TEST(Deletion, RestoreGoesToTheGivenFileAndPurgeRemoves) {
    ScratchDir dir;
    const std::string one = dir.file("TEBO01.DAT"), two = dir.file("TEBO02.DAT");
    const std::string store = dir.file("TEBO@DEL.DAT");
    writeFile(one, {"a", "b", "c"});
    writeFile(two, {"x"});
    for (int i = 0; i < 3; ++i) {
        int16_t page = 0;
        ASSERT_EQ(deleteRecord(one, store, 0, page, CountRecords(one)).status,
                  DeleteStatus::Deleted);
    }
    EXPECT_EQ(names(store), (Names{"a", "b", "c"}));
    // Deleted from file 1, restored while file 2 is current: they end up in file 2.
    EXPECT_EQ(restoreDeleted(store, {2, 0}, two), 2);
    EXPECT_EQ(names(two), (Names{"x", "c", "a"}));
    EXPECT_EQ(names(store), Names{"b"});
    Record restored;
    ASSERT_TRUE(ReadRecord(two, 1, restored));
    EXPECT_EQ(restored, person("c"));  // stamps and memo flag kept
    ASSERT_TRUE(purgeDeleted(store, {0}));
    EXPECT_EQ(CountRecords(store), 0);
    EXPECT_TRUE(names(one).empty());
}

TEST(Carry, CopiesLoseStampsAndMovesEmptyTheSource) {
    ScratchDir dir;
    const std::string from = dir.file("A.DAT"), to = dir.file("B.DAT");
    writeFile(from, {"a", "b", "c", "d"});
    writeFile(to, {"z"});
    auto out = carryRecords(dir.path(), from, to, {3, 0, 1}, CarryMode::Copy);
    ASSERT_TRUE(out.done) << out.message;
    EXPECT_EQ(names(to), (Names{"z", "d", "a", "b"}));
    Record copy;
    ASSERT_TRUE(ReadRecord(to, 1, copy));
    EXPECT_EQ(copy.byte(offset::kCreationStamp), 0);
    EXPECT_EQ(copy.byte(offset::kUpdateStamp), 0);
    EXPECT_EQ(copy.byte(offset::kMemoFlag), 0);
    EXPECT_EQ(names(from).size(), 4u);

    out = carryRecords(dir.path(), from, to, {0, 1, 2, 3}, CarryMode::Move);
    ASSERT_TRUE(out.done) << out.message;
    EXPECT_TRUE(names(from).empty());
    Record moved;
    ASSERT_TRUE(ReadRecord(to, 4, moved));
    EXPECT_EQ(moved, person("a"));  // a move keeps the stamps
}

TEST(Carry, ARecordNamedTwiceIsCarriedOnce) {
    for (const CarryMode mode : {CarryMode::Move, CarryMode::Copy}) {
        ScratchDir dir;
        const std::string from = dir.file("A.DAT"), to = dir.file("B.DAT");
        writeFile(from, {"a", "b", "c"});
        writeFile(to, {});
        const auto out = carryRecords(dir.path(), from, to, {1, 1, 0, 1}, mode);
        ASSERT_TRUE(out.done) << out.message;
        EXPECT_EQ(out.carried, 2);
        EXPECT_EQ(names(to), (Names{"b", "a"}));
        EXPECT_EQ(names(from), mode == CarryMode::Move ? Names{"c"} : (Names{"a", "b", "c"}));
    }
}

TEST(Carry, IntoTheCurrentFileItselfIsRefused) {
    ScratchDir dir;
    const std::string f = dir.file("A.DAT");
    writeFile(f, {"a", "b"});
    const std::string before = readBytes(f);
    const auto out = carryRecords(dir.path(), f, dir.path() + "/./A.DAT", {0}, CarryMode::Move);
    EXPECT_FALSE(out.done);
    EXPECT_FALSE(out.message.empty());
    EXPECT_EQ(readBytes(f), before);
}

TEST(Merge, ReplaceAppendCancelAndProgress) {
    ScratchDir dir;
    const std::string a = dir.file("A.DAT"), b = dir.file("B.DAT"), dest = dir.file("D.DAT");
    const std::string work = dir.path();
    const auto workFiles = [&] { return tebo::test::directoryEntries(work, ".work-"); };
    writeFile(a, {"a1", "a2", "a3"});
    writeFile(b, {"b1", "b2", "b3", "b4"});
    writeFile(dest, {"d1"});
    EXPECT_EQ(mergedCount({a, b}), 7);

    long atJoinEnd = -1, total = 0;
    auto out = mergeDataFiles(
        {a, b}, dest, work, [] { return MergeSave::Append; },
        [&](long done, long all) {
            total = all;
            if (done == 7) atJoinEnd = done * 100 / all;
            return true;
        });
    ASSERT_EQ(out.status, MergeOutcome::Done) << out.message;
    EXPECT_EQ(total, 14);
    EXPECT_EQ(atJoinEnd, 50);
    EXPECT_EQ(names(dest), (Names{"d1", "a1", "a2", "a3", "b1", "b2", "b3", "b4"}));
    EXPECT_TRUE(workFiles().empty());

    out = mergeDataFiles({b, a}, dest, work, [] { return MergeSave::Replace; });
    ASSERT_EQ(out.status, MergeOutcome::Done);
    EXPECT_EQ(names(dest), (Names{"b1", "b2", "b3", "b4", "a1", "a2", "a3"}));

    const std::string before = readBytes(dest);
    out = mergeDataFiles(
        {a, b}, dest, work, [] { return MergeSave::Replace; },
        [](long done, long) { return done < 5; });
    EXPECT_EQ(out.status, MergeOutcome::Cancelled);
    EXPECT_EQ(readBytes(dest), before);
    EXPECT_TRUE(workFiles().empty());
    EXPECT_EQ(names(a), (Names{"a1", "a2", "a3"}));  // sources stay as they were
}

// A write that fails for want of space gives the message about disk space; any other failure
// (an I/O error) says what failed instead, in one line naming the file and the reason.
TEST(Merge, OnlyAFullDiskIsReportedAsOne) {
    const struct {
        const char* file;  // part of the path of the file whose write fails
        int error;
        MergeOutcome::Step step;
        bool diskSpace;
        const char* reason;
    } cases[] = {
        {".work-", EIO, MergeOutcome::Join, false, "入出力エラー"},
        {".work-", ENOSPC, MergeOutcome::Join, true, "ディスクの空き"},
        {"D.DAT.new", EIO, MergeOutcome::Save, false, "入出力エラー"},
        {"D.DAT.new", ENOSPC, MergeOutcome::Save, true, "ディスクの空き"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.error));
        ScratchDir dir;
        const std::string a = dir.file("A.DAT"), dest = dir.file("D.DAT");
        writeFile(a, {"a1", "a2"});
        writeFile(dest, {"d1"});
        const std::string before = readBytes(dest);
        MergeOutcome out;
        {
            tebo::test::FailCalls fail(tebo::faults::Op::Write, c.file, c.error);
            out = mergeDataFiles({a}, dest, dir.path(), [] { return MergeSave::Append; });
        }
        EXPECT_EQ(out.status, MergeOutcome::Failed);
        EXPECT_EQ(out.step, c.step);
        EXPECT_EQ(tebo::test::lines(out.cause).size(), 1u) << out.cause;
        EXPECT_NE(out.cause.find(c.reason), std::string::npos) << out.cause;
        if (c.diskSpace) {
            EXPECT_NE(out.message.find("空き容量を\n確認して下さい。"), std::string::npos);
        } else {
            EXPECT_EQ(out.message, out.cause);
        }
        EXPECT_EQ(readBytes(dest), before);
    }
}

TEST(Merge, WorkFileIsItsOwnAndNeverALink) {
    ScratchDir dir;
    const std::string a = dir.file("A.DAT"), b = dir.file("B.DAT");
    const std::string d1 = dir.file("D1.DAT"), d2 = dir.file("D2.DAT");
    writeFile(a, {"a1", "a2", "a3"});
    writeFile(b, {"b1", "b2"});
    // A link laid at the old fixed name of the work file.
    writeBytes(dir.file("victim"), "keep");
    ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file(kMergeWorkName).c_str()), 0);
    // A second merge in the same work directory runs while the first is joining.
    MergeOutcome inner;
    const auto outer = mergeDataFiles(
        {a}, d1, dir.path(), [] { return MergeSave::Replace; },
        [&](long done, long) {
            if (done == 2)
                inner = mergeDataFiles({b}, d2, dir.path(), [] { return MergeSave::Replace; });
            return true;
        });
    ASSERT_EQ(outer.status, MergeOutcome::Done) << outer.message;
    ASSERT_EQ(inner.status, MergeOutcome::Done) << inner.message;
    EXPECT_EQ(names(d1), (Names{"a1", "a2", "a3"}));
    EXPECT_EQ(names(d2), (Names{"b1", "b2"}));
    EXPECT_EQ(readBytes(dir.file("victim")), "keep");
    EXPECT_TRUE(tebo::test::directoryEntries(dir.path(), ".work-").empty());
}

TEST(Merge, DestinationTheUserMayNotWriteIsRefusedUntouched) {
    // As an ordinary user, for whom the permissions hold.
    const int rc = tebo::test::asOrdinaryUser([] {
        ScratchDir dir;
        const std::string a = dir.file("A.DAT"), dest = dir.file("D.DAT");
        writeFile(a, {"a1"});
        writeFile(dest, {"d1"});
        if (chmod(dest.c_str(), 0444) != 0) return 9;
        const std::string before = readBytes(dest);
        const auto out = mergeDataFiles({a}, dest, dir.path(), [] { return MergeSave::Append; });
        if (out.status != MergeOutcome::Failed) return 1;
        if (out.message.find(dest) == std::string::npos) return 2;
        if (readBytes(dest) != before) return 3;
        return tebo::test::directoryEntries(dir.path(), ".work-").empty() ? 0 : 4;
    });
    EXPECT_EQ(rc, 0)
        << "1: merged, 2: the message does not name the file, 3: changed, 4: work file left";
}
