// SPDX-License-Identifier: GPL-3.0-or-later
// The home's backup through the tool: a round trip gives back every file byte for byte, and a
// damaged or foreign archive is refused with the home as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

using tebo::test::readBytes;
using tebo::test::runTebo;
using tebo::test::ScratchDir;
using tebo::test::snapshot;
using tebo::test::writeBytes;

namespace {

// A home as the programs leave it: data files, the list, a memo, settings, a file below a
// folder of its own, and a binary file with every byte value.
void fillHome(const std::string& home) {
    ASSERT_EQ(runTebo(home, {"add", "@1", "名前=山田太郎", "フリガナ=ﾔﾏﾀﾞ ﾀﾛｳ"}).exitCode, 0);
    ASSERT_EQ(runTebo(home, {"add", "@2", "名前=鈴木花子"}).exitCode, 0);
    ASSERT_EQ(runTebo(home, {"memo", "@1", "0", "--set", "年賀状"}).exitCode, 0);
    writeBytes(home + "/TEBOWIN.INI", "[TEBOWIN]\r\n終了確認=0\r\n");
    std::filesystem::create_directories(home + "/mail");
    writeBytes(home + "/mail/a b.txt", "mail with a blank in its name");
    std::string every;
    for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
    writeBytes(home + "/TEBO@HGK.DAT", every);
}

}  // namespace

TEST(BackupCli, RoundTripGivesBackEveryFileByteForByte) {
    ScratchDir root;
    const std::string home = root.path() + "/home", archive = root.path() + "/home.tar";
    fillHome(home);
    const auto before = snapshot(home);
    ASSERT_GE(before.size(), 6u);

    const auto made = runTebo(home, {"backup", archive});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, std::to_string(before.size()) + " files\n");

    // The home changes after the backup: a file changed, one added, one gone.
    writeBytes(home + "/TEBOWIN.INI", "[TEBOWIN]\r\n");
    writeBytes(home + "/new.txt", "later");
    std::filesystem::remove(home + "/mail/a b.txt");

    const auto restored = runTebo(home, {"restore-backup", archive});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(snapshot(home), before);
    EXPECT_EQ(std::filesystem::status(home).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Nothing is left beside the home.
    std::vector<std::string> beside;
    for (const auto& e : std::filesystem::directory_iterator(root.path()))
        beside.push_back(e.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"home", "home.tar"}));

    // A backup written into the home leaves itself out; one to restore from there is refused,
    // as the old home goes whole.
    const auto inside = runTebo(home, {"backup", home + "/backup.tar"});
    ASSERT_EQ(inside.exitCode, 0) << inside.err;
    EXPECT_EQ(inside.out, made.out);
    const auto fromInside = runTebo(home, {"restore-backup", home + "/backup.tar"});
    EXPECT_EQ(fromInside.exitCode, 1);
}

TEST(BackupCli, DamagedOrForeignArchiveIsRefusedWithNothingChanged) {
    ScratchDir root;
    const std::string home = root.path() + "/home", archive = root.path() + "/home.tar";
    fillHome(home);
    ASSERT_EQ(runTebo(home, {"backup", archive}).exitCode, 0);
    const std::string good = readBytes(archive);
    ASSERT_GT(good.size(), 2048u);
    // The home moves on after the backup; a refused restore must leave it so.
    writeBytes(home + "/TEBOWIN.INI", "[TEBOWIN]\r\n終了確認=1\r\n");
    const auto now = snapshot(home);

    // The first entry is the first data file: a header of 512 bytes, then its record.
    std::string flippedData = good, flippedHeader = good;
    flippedData[512 + 600] ^= 0x01;  // inside the data of an entry
    flippedHeader[10] ^= 0x20;       // inside the first header's name
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"a byte changed in a file", flippedData},
        {"a byte changed in a header", flippedHeader},
        {"no archive", "just some text\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        writeBytes(archive, c.bytes);
        const auto r = runTebo(home, {"restore-backup", archive});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(tebo::test::lines(r.err).size(), 1u) << c.name << ": " << r.err;
        EXPECT_EQ(snapshot(home), now) << c.name;
    }
    const auto missing = runTebo(home, {"restore-backup", root.path() + "/none.tar"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(runTebo(home, {"restore-backup"}).exitCode, 2);
    EXPECT_EQ(runTebo(home, {"backup", "a", "b"}).exitCode, 2);
    EXPECT_EQ(snapshot(home), now);
}
