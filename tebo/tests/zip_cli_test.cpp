// SPDX-License-Identifier: GPL-3.0-or-later
// tebo zip and tebo zipb: their output lines and exit codes.
#include <gtest/gtest.h>

#include "testsupport/testsupport.h"

using tebo::test::lines;
using tebo::test::readBytes;
using tebo::test::runTebo;
using tebo::test::ScratchDir;
using tebo::test::writeBytes;

namespace {

const char* kList =
    "13101,\"100  \",\"1000001\",\"\",\"\",\"\",\"東京都\",\"千代田区\",\"千代田\",0,0,0,0,0,0\r\n"
    "13101,\"100  \",\"1000005\",\"\",\"\",\"\",\"東京都\",\"千代田区\",\"丸の内\",0,0,0,0,0,0\r\n"
    "27127,\"530  \",\"5300001\",\"\",\"\",\"\",\"大阪府\",\"大阪市北区\",\"梅田\",0,0,0,0,0,0\r\n";

}  // namespace

TEST(ZipCli, ImportLookupAndTakeOnTheSettingsDictionary) {
    ScratchDir home;
    writeBytes(home.file("KEN_ALL.CSV"), kList);
    auto r = runTebo(home.path(), {"zip", "import-kenall", home.file("KEN_ALL.CSV"), "--out",
                                   home.file("TEBO@ZDD.DAT")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "3\n40バイトに収まらず短くした住所: 0件\n");
    EXPECT_EQ(tebo::test::fileSize(home.file("TEBO@ZDD.DAT")), 4 * 128);

    r = runTebo(home.path(), {"zip", "lookup", "千代田区"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{"1\t100-0001\t東京都千代田区千代田\t0",
                                                      "2\t100-0005\t東京都千代田区丸の内\t0"}));
    r = runTebo(home.path(), {"zip", "take", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2\t100-0005\t東京都千代田区丸の内\t1\n");
    r = runTebo(home.path(), {"zip", "lookup", "100-0005", "--dict", home.file("TEBO@ZDD.DAT")});
    EXPECT_EQ(r.out, "2\t100-0005\t東京都千代田区丸の内\t1\n");
    r = runTebo(home.path(), {"zip", "lookup", "存在しない"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    // A code as typed: full-width, with the mark, with or without the hyphen.
    for (const char* typed : {"〒１００－０００５", "１０００００５", "〒100-0005", "1000005"}) {
        r = runTebo(home.path(), {"zip", "lookup", typed});
        EXPECT_EQ(r.out, "2\t100-0005\t東京都千代田区丸の内\t1\n") << typed;
    }
}

TEST(ZipCli, ImportReportsTheShortenedAddressesAndExportKeepsTheNationalEntries) {
    ScratchDir home;
    const std::string longRow =
        "23105,\"450  \",\"4506290\",\"\",\"\",\"\",\"愛知県\",\"名古屋市中村区\","
        "\"名駅ミッドランドスクエア（地階・階層不明）\",0,0,0,0,0,0\r\n";
    writeBytes(home.file("KEN_ALL.CSV"), std::string(kList) + longRow);
    auto r = runTebo(home.path(), {"zip", "import-kenall", home.file("KEN_ALL.CSV"), "--out",
                                   home.file("TEBO@ZDD.DAT"), "--report", home.file("R.TXT")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "4\n40バイトに収まらず短くした住所: 1件\n");
    EXPECT_EQ(readBytes(home.file("R.TXT")),
              "450-6290\t愛知県名古屋市中村区名駅ミッドランドスク\t"
              "愛知県名古屋市中村区名駅ミッドランドスクエア\n");

    r = runTebo(home.path(), {"zipb", "add", "1000005", "東京都千代田区丸の内"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = runTebo(home.path(), {"zipb", "add", "999-9999", "どこか"});
    r = runTebo(home.path(), {"zipb", "export", "--lookup"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
    EXPECT_EQ(tebo::test::fileSize(home.file("TEBO@ZDD.DAT")), 6 * 128);  // one added
    r = runTebo(home.path(), {"zip", "lookup", "千代田区"});
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{"1\t100-0001\t東京都千代田区千代田\t0",
                                                      "2\t100-0005\t東京都千代田区丸の内\t0"}));
    r = runTebo(home.path(), {"zip", "lookup", "9999999"});
    EXPECT_EQ(r.out, "5\t999-9999\tどこか\t0\n");
}

TEST(ZipCli, RefusalsAndUsage) {
    ScratchDir home;
    writeBytes(home.file("B.DAT"), std::string(127, 'x'));
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* err;
    };
    const Case cases[] = {
        {{"zip", "lookup", "x"}, 1, "郵便番号辞書ファイルが使えません。"},  // none in the home
        {{"zip", "lookup", "x", "--dict", home.file("B.DAT")},
         1,
         "郵便番号辞書ファイルが使えません。"},
        {{"zip", "take", "1", "--dict", home.file("B.DAT")},
         1,
         "郵便番号辞書ファイルが使えません。"},
        {{"zip", "lookup", ""}, 2, "TEXT が空です"},
        {{"zip", "take", "x"}, 2, "INDEX"},
        {{"zip", "import-kenall", "K.CSV"}, 2, "--out"},
        {{"zip", "import-kenall", home.file("NONE.CSV"), "--out", home.file("O.DAT")},
         1,
         "NONE.CSV"},
        {{"zip", "frobnicate"}, 2, "分からない操作です"},
        {{"zipb", "add", "1234567890", "x"}, 2, "CODE"},
        {{"zipb", "delete", "5"}, 1, "5 番の記録はありません"},
    };
    for (const Case& c : cases) {
        const auto r = runTebo(home.path(), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.err).size(), c.exitCode == 2 ? 2u : 1u) << r.err;
    }
    EXPECT_FALSE(tebo::test::exists(home.file("TEBO@ZDD.DAT")));  // no lookup creates it
    EXPECT_FALSE(tebo::test::exists(home.file("O.DAT")));
}

TEST(ZipCli, MaintenanceEntriesFromAddToTheLookupDictionary) {
    ScratchDir home;
    auto tebo = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "zipb");
        const auto r = runTebo(home.path(), args);
        EXPECT_EQ(r.exitCode, 0) << args[1] << ": " << r.err;
        return r.out;
    };
    EXPECT_EQ(tebo({"add", "530-0001", "大阪府大阪市北区梅田"}), "0\n");
    EXPECT_EQ(tebo({"add", "100-0005", "東京都千代田区丸の内"}), "1\n");
    EXPECT_EQ(tebo({"add", "100-0001", "東京都千代田区千代田"}), "2\n");
    EXPECT_EQ(tebo({"add", "A1", "どこか"}), "3\n");
    EXPECT_EQ(tebo({"search", "千代田区"}), "1\t100-0005\t東京都千代田区丸の内\t0\n");
    EXPECT_EQ(tebo({"search", "千代田区", "--down", "1"}),
              "2\t100-0001\t東京都千代田区千代田\t0\n");
    EXPECT_EQ(tebo({"search", "530", "--up", "1"}), "0\t530-0001\t大阪府大阪市北区梅田\t0\n");
    EXPECT_EQ(tebo({"search", "千代田区", "--all"}),
              "1\t100-0005\t東京都千代田区丸の内\t0\n2\t100-0001\t東京都千代田区千代田\t0\n");
    EXPECT_EQ(tebo({"sort", "1", "5"}), "1\n");  // group 5 holds one entry
    EXPECT_EQ(lines(tebo({"list"})),
              (std::vector<std::string>{
                  "0\t100-0001\t東京都千代田区千代田\t0", "1\t100-0005\t東京都千代田区丸の内\t0",
                  "2\t530-0001\t大阪府大阪市北区梅田\t0", "3\tA1\tどこか\t0"}));
    EXPECT_EQ(tebo({"modify", "3", "999-9999", "どこか"}), "");
    EXPECT_EQ(tebo({"export", home.file("OUT.CSV")}), "4\n");
    EXPECT_EQ(readBytes(home.file("OUT.CSV")).substr(0, 12), "\"100-0001\",\"");
    EXPECT_EQ(tebo({"delete", "0", "3"}), "");
    EXPECT_EQ(tebo({"import", home.file("OUT.CSV")}), "4\n");
    EXPECT_EQ(lines(tebo({"list"})).size(), 6u);
    EXPECT_EQ(tebo({"import", home.file("OUT.CSV"), "--replace"}), "4\n");
    EXPECT_EQ(tebo({"export", "--lookup"}), "4\n");
    const auto r = runTebo(home.path(), {"zip", "lookup", "9999"});
    EXPECT_EQ(r.out, "4\t999-9999\tどこか\t0\n");
}

TEST(ZipCli, AnOldFileInTheDictionaryPlaceIsTakenOver) {
    ScratchDir home;
    std::string old(50, '\0');
    old.replace(0, 6, "100001");
    old.replace(6, 1, "A");
    writeBytes(home.file("TEBO@ZDD.DAT"), old);
    const auto r = runTebo(home.path(), {"zipb", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0\t100001\tA\t0\n");
    EXPECT_EQ(readBytes(home.file("TEBO@ZDD.DAT")), old);
    EXPECT_EQ(runTebo(home.path(), {"zip", "lookup", "1"}).exitCode, 1);  // not a lookup file
}
