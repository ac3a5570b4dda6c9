// SPDX-License-Identifier: GPL-3.0-or-later
// The files of the home through the tool: a link laid at one of their names is never written
// through, a FIFO given as a data file is refused at once, and a new home is private.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/testsupport.h"

using tebo::test::readBytes;
using tebo::test::runTebo;
using tebo::test::ScratchDir;
using tebo::test::writeBytes;

namespace {
// The data-file list with entry 1 unregistered, so the next command registers it in place.
std::string listWithEntryOneUnregistered() {
    std::string list(20 * 73, '\0');
    for (int k = 0; k < 20; ++k) {
        list[k * 73] = '\xFF';
        const std::string name =
            "TEBO" + std::string(k < 9 ? "0" : "") + std::to_string(k + 1) + ".DAT";
        list.replace(k * 73 + 41, name.size(), name);
    }
    return list;
}
}  // namespace

TEST(HomeFilesCli, ALinkAtAHomeFileOrAMailDocumentIsRefusedAndItsTargetKept) {
    const struct {
        const char* name;
        std::string victim;  // the bytes of the file the link points to
        std::vector<std::vector<std::string>> setup;
        std::vector<std::string> command;
    } cases[] = {
        {"TEBO@LST.DAT", listWithEntryOneUnregistered(), {}, {"lists"}},
        {"TEBO@DMF.DAT", "", {{"add", "@1", "名前=一郎"}}, {"memo", "@1", "0", "--set", "秘密"}},
        {"TEBO@XAP.DAT", "", {}, {"apps", "add", tebo::test::buildProgram("apps_probe")}},
        {"SATO.TXT",
         "precious",
         {{"add", "@1", "名前=佐藤", "ＩＤ２=SATO"}},
         {"mail", "@1", "0", "--pattern", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.command.front());
        ScratchDir home, elsewhere;
        for (const auto& args : c.setup) ASSERT_EQ(runTebo(home.path(), args).exitCode, 0);
        const std::string victim = elsewhere.file("victim");
        writeBytes(victim, c.victim);
        ::unlink(home.file(c.name).c_str());
        ASSERT_EQ(symlink(victim.c_str(), home.file(c.name).c_str()), 0);
        const auto r = runTebo(home.path(), c.command);
        EXPECT_EQ(readBytes(victim), c.victim);
        struct stat st {};
        ASSERT_EQ(lstat(home.file(c.name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(tebo::test::lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("シンボリックリンク"), std::string::npos) << r.err;
    }
}

TEST(HomeFilesCli, AFifoGivenAsADataFileIsRefusedWithoutWaiting) {
    ScratchDir home;
    const std::string fifo = home.file("PIPE.DAT");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::vector<std::string> args;
        bool givesTheReason;  // the message says what the file is
    } cases[] = {
        {{"search", fifo, "x", "--all"}, false},
        {{"sort", fifo}, true},
        {{"add", fifo, "名前=一"}, true},
        {{"export", fifo, "--csv", home.file("out.csv")}, true},
        {{"postcard", fifo, "--pdf", home.file("out.pdf")}, false},
    };
    alarm(120);  // a command that waits on the FIFO ends the test run instead of hanging it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto r = runTebo(home.path(), c.args);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_EQ(tebo::test::lines(r.err).size(), 1u) << r.err;
        if (c.givesTheReason) {
            EXPECT_NE(r.err.find("通常のファイルではありません"), std::string::npos) << r.err;
        }
    }
    alarm(0);
}

TEST(HomeFilesCli, ANewHomeIsPrivateAndAnOldOneIsLeftAsItIs) {
    ScratchDir top;
    const std::string home = top.file("new/home");
    const mode_t saved = umask(022);
    const auto r = runTebo(home, {"add", "@1", "名前=一郎"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(runTebo(home, {"memo", "@1", "0", "--set", "メモ"}).exitCode, 0);
    umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat(home.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const auto files = tebo::test::snapshot(home);
    EXPECT_GE(files.size(), 3u);
    for (const auto& [name, bytes] : files) {
        ASSERT_EQ(::stat((home + "/" + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }

    // A home made open by an older version keeps its permissions; its new files are private.
    ScratchDir old;
    ASSERT_EQ(chmod(old.path().c_str(), 0755), 0);
    ASSERT_EQ(runTebo(old.path(), {"add", "@1", "名前=一郎"}).exitCode, 0);
    ASSERT_EQ(::stat(old.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat(old.file("TEBO01.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The help says how to make such a home private.
    const auto help = runTebo(old.path(), {"--help"});
    EXPECT_NE(help.out.find("chmod -R go="), std::string::npos);
}
