// SPDX-License-Identifier: GPL-3.0-or-later
// Every command settles an unfinished journal first: only on the files it wrote about, in the
// home or a registered data-file folder; anything else stops the command with exit 1 and one
// line saying why, before it reads or writes anything.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/datafilelist.h"
#include "store/datafiles.h"
#include "teboutil/journal.h"
#include "testsupport/testsupport.h"

using tebo::test::fileId;
using tebo::test::journalText;
using tebo::test::readBytes;
using tebo::test::runTebo;
using tebo::test::ScratchDir;
using tebo::test::writeBytes;

namespace {

struct Homes {
    ScratchDir root;
    std::string home, outside, file;
    Homes() {
        std::filesystem::create_directory(root.file("home"));
        std::filesystem::create_directory(root.file("outside"));
        home = std::filesystem::canonical(root.file("home")).string();
        outside = std::filesystem::canonical(root.file("outside")).string();
        file = outside + "/X.DAT";
        writeBytes(file, std::string(2048, 'x'));
    }
};

}  // namespace

// A read command with a crafted journal: the file it names outside the home keeps every byte.
TEST(JournalCli, ReadCommandNeverTouchesAFileOutsideTheHome) {
    for (const char* size : {"0", "-1"}) {
        Homes h;
        writeBytes(tebo::journalPath(h.home), journalText(h.home, "copy",
                                                          {std::string("append ") + size + " " +
                                                           fileId(h.file) + " " + h.file}));
        const auto r = runTebo(h.home, {"count", "@1"});
        EXPECT_EQ(r.exitCode, 1) << size;
        EXPECT_EQ(tebo::test::lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("tebo count: 前回中断された操作を完了できません。「" + h.file +
                             "」はホームにも登録されたデータファイルのフォルダにもありません。"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(readBytes(h.file), std::string(2048, 'x')) << size;
        EXPECT_EQ(r.out, "");
    }
}

// A copy into a data file registered outside the home, killed after its record arrived: the
// next command undoes it there.
TEST(JournalCli, HalfDoneCopyIntoARegisteredFolderIsUndone) {
    Homes h;
    tebo::store::DataFileList list;
    ASSERT_TRUE(tebo::store::prepareDataFileList(h.home, list));
    std::string error;
    ASSERT_TRUE(tebo::store::changeEntry(h.home, 1, false, {"outside", h.file, false, {}}, &error))
        << error;
    writeBytes(tebo::journalPath(h.home),
               journalText(h.home, "copy", {"append 1024 " + fileId(h.file) + " " + h.file}));
    const auto r = runTebo(h.home, {"count", "@2"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(readBytes(h.file), std::string(1024, 'x'));
}
