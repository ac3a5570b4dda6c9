// SPDX-License-Identifier: GPL-3.0-or-later
// tebo sort, tebo search and tebo step give the answers of the dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/record.h"
#include "teboutil/sjis.h"
#include "testsupport/store/records.h"
#include "testsupport/testsupport.h"

using tebo::sjis::lit;
using tebo::store::kRecordSize;
using tebo::store::Record;
using tebo::test::bytesOf;
using tebo::test::readBytes;
using tebo::test::runTebo;
using tebo::test::writeBytes;

namespace {

Record person(const std::string& reading, const std::string& name, char mark) {
    return tebo::test::record()
        .signature()
        .bytes("フリガナ", reading)
        .bytes("名前", name)
        .mark(mark);
}

class SortSearchCli : public ::testing::Test {
  protected:
    tebo::test::ScratchDir home;
    std::string file = home.file("TEBO01.DAT");
    std::vector<Record> records = {person(lit("ﾔﾏﾀﾞ"), lit("山田"), 'B'),
                                   person(lit("ｱｵｷ"), lit("青木山田"), 'C'),
                                   person(lit("ｻﾄｳ"), lit("佐藤"), 'A')};
    void SetUp() override { writeBytes(file, bytesOf(records)); }
};

}  // namespace

TEST_F(SortSearchCli, SortByTheGivenOrTheDefaultKey) {
    auto r = runTebo(home.path(), {"sort", file, "--key", "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readBytes(file), bytesOf({records[1], records[2], records[0]}));

    writeBytes(home.file("TEBOWIN.INI"), lit("[TEBOWIN]\r\nソートキー=4\r\n"));
    r = runTebo(home.path(), {"sort", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readBytes(file), bytesOf({records[2], records[0], records[1]}));

    for (const char* bad : {"5", "-1", "x"}) {
        r = runTebo(home.path(), {"sort", file, "--key", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
    }
    EXPECT_EQ(readBytes(file), bytesOf({records[2], records[0], records[1]}));

    // A file that is not there is not made.
    r = runTebo(home.path(), {"sort", home.file("NONE.DAT")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(tebo::test::exists(home.file("NONE.DAT")));
}

TEST_F(SortSearchCli, SearchPrintsTheIndexesInTheOrderOfTheResultList) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"山田"}, "0\n1\n"},
        {{"山田", "--all"}, "0\n1\n"},
        {{"山田", "--up", "2"}, "1\n0\n"},
        {{"山田", "--down", "0"}, "1\n"},
        {{"山田", "--down", "2"}, ""},
        {{"佐藤"}, "2\n"},
        // --fold, anywhere after TEXT, finds the reading "ﾔﾏﾀﾞ" by its hiragana.
        {{"やまだ"}, ""},
        {{"やまだ", "--fold"}, "0\n"},
        {{"サトウ", "--all", "--fold"}, "2\n"},
        {{"やまだ", "--fold", "--down", "0"}, ""},
        {{"やまだ", "--up", "2", "--fold"}, "0\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"search", file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runTebo(home.path(), args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }
    // --all examines a file of one record too.
    writeBytes(file, bytesOf({records[0]}));
    EXPECT_EQ(runTebo(home.path(), {"search", file, "山田"}).out, "0\n");
}

TEST_F(SortSearchCli, SearchRefusesWhatTheDialogCannotTake) {
    EXPECT_EQ(runTebo(home.path(), {"search", file, ""}).exitCode, 2);
    EXPECT_EQ(runTebo(home.path(), {"search", file, std::string(41, 'x')}).exitCode, 2);
    EXPECT_EQ(runTebo(home.path(), {"search", file, "x", "--sideways"}).exitCode, 2);
    EXPECT_EQ(runTebo(home.path(), {"search", file, "\xF0\x9F\x98\x80"}).exitCode, 1);
    EXPECT_EQ(runTebo(home.path(), {"search", home.file("NONE.DAT"), "x"}).exitCode, 1);
}

TEST_F(SortSearchCli, StepPrintsTheNewIndexOrFails) {
    auto r = runTebo(home.path(), {"step", file, "0", "+1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");
    r = runTebo(home.path(), {"step", file, "1", "-1"});
    EXPECT_EQ(r.out, "0\n");
    r = runTebo(home.path(), {"step", file, "2", "+1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(runTebo(home.path(), {"step", file, "0", "+2"}).exitCode, 2);
}
