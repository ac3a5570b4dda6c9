// SPDX-License-Identifier: GPL-3.0-or-later
// The store commands of the tool, on a new home and on files made by hand.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "store/datafile.h"
#include "testsupport/testsupport.h"

using tebo::test::fileSize;
using tebo::test::lines;
using tebo::test::readBytes;
using tebo::test::runTebo;
using tebo::test::ScratchDir;
using tebo::test::writeBytes;

TEST(StoreCli, ListsOnANewHome) {
    ScratchDir home;
    const auto r = runTebo(home.path(), {"lists"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 20u);
    // Data file 1 is current on a new home, so its entry is registered.
    EXPECT_EQ(rows[0], "01\tregistered\t0\t住所録データファイル(No. 1)\tTEBO01.DAT");
    EXPECT_EQ(rows[1], "02\tunregistered\t0\t住所録データファイル(No. 2)\tTEBO02.DAT");
    EXPECT_EQ(rows[19], "20\tunregistered\t0\t住所録データファイル(No.20)\tTEBO20.DAT");
}

TEST(StoreCli, ListStatesFromAHandMadeList) {
    ScratchDir home;
    std::string list(1460, '\0');
    for (int k = 0; k < 20; ++k) list[k * 73] = '\xFF';
    list[0] = '\0';
    list.replace(41, 8, "MINE.DAT");
    list[73] = '\xF0';
    list.replace(73 + 41, 8, "LOCK.DAT");
    list.replace(73 + 69, 4, "abcd");
    list[146] = '\0';
    list.replace(146 + 41, 8, "GONE.DAT");
    writeBytes(home.file("TEBO@LST.DAT"), list);
    writeBytes(home.file("MINE.DAT"), std::string(3 * 1024 + 5, 'x'));
    writeBytes(home.file("LOCK.DAT"), "");
    const auto rows = lines(runTebo(home.path(), {"lists"}).out);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[0], "01\tregistered\t3\t\tMINE.DAT");
    EXPECT_EQ(rows[1], "02\tprotected\t0\t\tLOCK.DAT");
    EXPECT_EQ(rows[2], "03\tmissing\t-\t\tGONE.DAT");
    EXPECT_FALSE(tebo::test::exists(home.file("GONE.DAT")));  // listing creates nothing
}

TEST(StoreCli, AddThenShowAndCount) {
    ScratchDir home;
    const auto added =
        runTebo(home.path(), {"add", "@1", "名前=山田 太郎", "フリガナ=ﾔﾏﾀﾞ ﾀﾛｳ", "分類=A",
                              "生年月日の年=1970", "生年月日の月=5", "電話番号=03-1234-5678"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "0\n");
    EXPECT_EQ(runTebo(home.path(), {"add", home.file("TEBO01.DAT"), "名前=次"}).out, "1\n");
    EXPECT_EQ(runTebo(home.path(), {"count", "@1"}).out, "2\n");
    const auto shown = runTebo(home.path(), {"show", "@1", "0"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const auto rows = lines(shown.out);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows[0], "名前\t山田 太郎");
    EXPECT_EQ(rows[1], "フリガナ\tﾔﾏﾀﾞ ﾀﾛｳ");
    EXPECT_EQ(rows[2], "分類\tA");
    EXPECT_EQ(rows[4], "生年月日の年\t1970");
    EXPECT_EQ(rows[5], "生年月日の月\t05");
    EXPECT_EQ(rows[6], "生年月日の日\t");
    EXPECT_EQ(rows[16], "電話番号\t03-1234-5678");
    EXPECT_EQ(rows[36].substr(0, 8), "作成\t2");
    EXPECT_EQ(rows[36].size(), 7u + 14u);
    EXPECT_EQ(rows[37].size(), 7u + 16u);
    EXPECT_EQ(rows[38], "状態\t00");
    EXPECT_EQ(rows[39], "メモ\t0");
}

TEST(StoreCli, HandMadeRecordWithBadBytesAndNoStamps) {
    ScratchDir home;
    tebo::store::Record r;
    r.setText(tebo::store::field::kName,
              "\x81\x40\x85\x40");  // a full-width space, then an unassigned code
    r.setByte(tebo::store::offset::kState, 0x44);
    r.setByte(tebo::store::offset::kMemoFlag, 1);
    writeBytes(home.file("HAND.DAT"), std::string(r.data(), 1024) + "tail");
    const auto shown = runTebo(home.path(), {"show", home.file("HAND.DAT"), "0"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const auto rows = lines(shown.out);
    EXPECT_EQ(rows[0], "名前\t\u3000\uFFFD@");
    EXPECT_EQ(rows[36], "作成\t");
    EXPECT_EQ(rows[38], "状態\t44");
    EXPECT_EQ(rows[39], "メモ\t1");
}

TEST(StoreCli, FailuresAndUsageErrors) {
    ScratchDir home;
    const std::string f = home.file("A.DAT");
    ASSERT_EQ(runTebo(home.path(), {"add", f, "名前=一"}).exitCode, 0);
    const std::string before = readBytes(f);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* inMessage;
    } cases[] = {
        {{"add", f, "名前=あいうえおかきくけこさ"}, 1, "「名前」は 20 バイトまで"},
        {{"add", f, "携帯電話=\xF0\x9F\x98\x80"}, 1, "シフトJIS"},
        {{"add", f, "年齢=3"}, 2, "年齢"},
        {{"add", f, "名前"}, 2, "NAME=VALUE"},
        {{"show", f, "1"}, 1, "レコード 1 はありません"},
        {{"show", f, "x"}, 2, "INDEX"},
        {{"count", "@21"}, 2, "@N"},
        {{"count"}, 2, "引数"},
        {{"frobnicate"}, 2, "unknown command"},
    };
    for (const auto& c : cases) {
        const auto r = runTebo(home.path(), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << r.err;
    }
    EXPECT_EQ(readBytes(f), before);
}

TEST(StoreCli, AddRefusesTheRecordAfterTheLimit) {
    ScratchDir home;
    const std::string f = home.file("FULL.DAT");
    writeBytes(f, "");
    ASSERT_EQ(truncate(f.c_str(), 32767L * 1024), 0);
    const auto r = runTebo(home.path(), {"add", f, "名前=多すぎ"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("32767"), std::string::npos);
    EXPECT_EQ(fileSize(f), 32767L * 1024);
}

// Entries of the list may name any file. Reading through them never creates one, and
// records are never written into a file that is not a data file.
TEST(StoreCli, ListPathsAnywhereReadCreateNothingAndWritesOnlyGoIntoDataFiles) {
    ScratchDir home;
    ASSERT_EQ(runTebo(home.path(), {"lists"}).exitCode, 0);
    std::string list = readBytes(home.file("TEBO@LST.DAT"));
    const auto point = [&](int entry, const std::string& path) {
        list.replace(static_cast<size_t>(entry) * 73 + 41, 28, std::string(28, '\0'));
        list.replace(static_cast<size_t>(entry) * 73 + 41, path.size(), path);
        list[static_cast<size_t>(entry) * 73] = '\0';
    };
    point(0, "GONE.DAT");
    point(1, "notes.txt");
    point(2, "BLOB.DAT");
    writeBytes(home.file("TEBO@LST.DAT"), list);
    const std::string text = "a text file\nthat is not a data file\n";
    writeBytes(home.file("notes.txt"), text);
    const std::string blob(3 * 1024, 'x');
    writeBytes(home.file("BLOB.DAT"), blob);

    // A missing file holds no records; the commands that need one say it is not there.
    const std::vector<std::vector<std::string>> reads = {
        {"count", "@1"}, {"show", "@1", "0"}, {"search", "@1", "x"}, {"card", "@1", "0"}};
    for (const auto& args : reads) {
        const auto r = runTebo(home.path(), args);
        EXPECT_EQ(r.exitCode, args[0] == "count" ? 0 : 1) << args[0] << r.err;
        if (args[0] == "count") {
            EXPECT_EQ(r.out, "0\n");
        }
        EXPECT_FALSE(tebo::test::exists(home.file("GONE.DAT"))) << args[0];
    }
    for (const char* entry : {"@2", "@3"}) {
        const auto r = runTebo(home.path(), {"add", entry, "名前=誰か"});
        EXPECT_EQ(r.exitCode, 1) << entry;
        EXPECT_NE(r.err.find("データファイルではありません"), std::string::npos) << r.err;
        EXPECT_EQ(tebo::test::lines(r.err).size(), 1u) << r.err;
    }
    EXPECT_EQ(readBytes(home.file("notes.txt")), text);
    EXPECT_EQ(readBytes(home.file("BLOB.DAT")), blob);
    // A missing entry file is made by the first record written to it.
    EXPECT_EQ(runTebo(home.path(), {"add", "@1", "名前=誰か"}).exitCode, 0);
    EXPECT_EQ(fileSize(home.file("GONE.DAT")), 1024);
}

// A file that is there but cannot be read is not an empty one: the read commands fail with
// the system's reason instead of printing 0 or nothing. Run as an ordinary user: root may
// read anything.
TEST(StoreCli, UnreadableFilesAreNotEmpty) {
    EXPECT_EQ(tebo::test::asOrdinaryUser([] {
                  ScratchDir home;
                  EXPECT_EQ(runTebo(home.path(), {"lists"}).exitCode, 0);  // registers @1
                  EXPECT_EQ(runTebo(home.path(), {"add", "@1", "名前=一郎"}).exitCode, 0);
                  EXPECT_EQ(runTebo(home.path(), {"delete", "@1", "0"}).exitCode, 0);
                  EXPECT_EQ(runTebo(home.path(), {"add", "@1", "名前=二郎"}).exitCode, 0);
                  const std::string data = home.file("TEBO01.DAT");
                  const std::string store = home.file("TEBO@DEL.DAT");
                  EXPECT_EQ(::chmod(data.c_str(), 0), 0);
                  EXPECT_EQ(::chmod(store.c_str(), 0), 0);
                  const auto before = tebo::test::snapshot(home.path());
                  const struct {
                      std::vector<std::string> args;
                      std::string file;
                  } cases[] = {
                      {{"count", "@1"}, data},
                      {{"show", "@1", "0"}, data},
                      {{"deleted"}, store},
                      {{"restore", "@2", "0"}, store},
                  };
                  for (const auto& c : cases) {
                      const auto r = runTebo(home.path(), c.args);
                      EXPECT_EQ(r.exitCode, 1) << c.args[0];
                      EXPECT_EQ(r.out, "") << c.args[0];
                      EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
                      EXPECT_NE(r.err.find("「" + c.file +
                                           "」を読めませんでした。読み取りが許可されていません。"),
                                std::string::npos)
                          << r.err;
                  }
                  // The list shows the entry as unreadable, with no count, and says why.
                  const auto r = runTebo(home.path(), {"lists"});
                  EXPECT_EQ(r.exitCode, 0);
                  EXPECT_EQ(lines(r.out).at(0),
                            "01\tunreadable\t-\t住所録データファイル(No. 1)\tTEBO01.DAT");
                  EXPECT_NE(r.err.find(data), std::string::npos) << r.err;
                  EXPECT_TRUE(tebo::test::snapshot(home.path()) == before);
                  return ::testing::Test::HasFailure() ? 1 : 0;
              }),
              0);
}

// A data-file list one byte short, or with junk after it, is not rebuilt by a read: it stays
// byte for byte, its registrations are used, and its length is reported on standard error.
TEST(StoreCli, AListOfTheWrongLengthIsUsedAndReported) {
    std::string full;
    for (int k = 0; k < 20; ++k) {
        std::string entry(73, '\0');
        const std::string name = "MY" + std::to_string(k) + ".DAT";
        entry.replace(41, name.size(), name);
        full += entry;
    }
    for (const std::string& bytes : {full.substr(0, 1459), full + std::string(100, '?')}) {
        ScratchDir home;
        writeBytes(home.file("TEBO@LST.DAT"), bytes);
        writeBytes(home.file("MY0.DAT"), std::string(3 * 1024, 'x'));
        writeBytes(home.file("MY18.DAT"), std::string(1024, 'x'));
        for (const char* entry : {"@1", "@19"}) {
            const auto r = runTebo(home.path(), {"count", entry});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out, entry == std::string("@1") ? "3\n" : "1\n");
            EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
            EXPECT_NE(r.err.find("の長さが正しくありません（" + std::to_string(bytes.size()) +
                                 "バイト、1460バイトのはずです）"),
                      std::string::npos)
                << r.err;
        }
        const auto listed = runTebo(home.path(), {"lists"});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        const auto rows = lines(listed.out);
        ASSERT_EQ(rows.size(), 20u);
        EXPECT_EQ(rows[18], "19\tregistered\t1\t\tMY18.DAT");
        // The 20th entry is not whole in the short list: it counts as unregistered.
        if (bytes.size() < 1460)
            EXPECT_EQ(rows[19].rfind("20\tunregistered\t", 0), 0u) << rows[19];
        else
            EXPECT_EQ(rows[19], "20\tmissing\t-\t\tMY19.DAT");
        EXPECT_EQ(readBytes(home.file("TEBO@LST.DAT")), bytes);
        EXPECT_FALSE(tebo::test::exists(home.file("TEBO01.DAT")));
    }
}
