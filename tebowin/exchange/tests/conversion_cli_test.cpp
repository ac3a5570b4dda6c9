// SPDX-License-Identifier: GPL-3.0-or-later
// tebo export, import and fields: their arguments, output and exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "exchange/conversion.h"
#include "testsupport/store/records.h"
#include "testsupport/testsupport.h"

using namespace tebo;
using tebo::test::runTebo;
using tebo::test::ScratchDir;

TEST(ConversionCli, ExportImportAndFields) {
    ScratchDir dir;
    const std::string home = dir.path();
    ASSERT_EQ(runTebo(home, {"add", "@1", "名前=山田", "分類=A"}).exitCode, 0);
    ASSERT_EQ(runTebo(home, {"add", "@1", "名前=佐藤", "備考１=全角,引用"}).exitCode, 0);
    for (const char* form : {"--csv", "--crs"}) {
        const std::string text = dir.file("out.txt");
        auto r = runTebo(home, {"export", "@1", form, text, "--comments"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "");
        // The header names the list entry that holds the file.
        EXPECT_EQ(sjis::toUtf8Lossy(test::readBytes(text))
                      .rfind("; No.1 住所録データファイル(No. 1)(2件)  変換日時(", 0),
                  0u);
        r = runTebo(home, {"import", "@2", form, text, "--replace"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        for (const char* index : {"0", "1"}) {
            // Every field alike; the stamps differ.
            const auto a = test::lines(runTebo(home, {"show", "@1", index}).out);
            const auto b = test::lines(runTebo(home, {"show", "@2", index}).out);
            ASSERT_EQ(a.size(), b.size());
            for (size_t k = 0; k < store::fieldTable().size(); ++k) EXPECT_EQ(a[k], b[k]) << form;
        }
    }
    // Without --replace the records are appended; without --append the output is replaced.
    ASSERT_EQ(runTebo(home, {"export", "@1", "--csv", dir.file("a.csv")}).exitCode, 0);
    ASSERT_EQ(runTebo(home, {"export", "@1", "--csv", dir.file("a.csv")}).exitCode, 0);
    EXPECT_EQ(test::lines(test::readBytes(dir.file("a.csv"))).size(), 2u);
    ASSERT_EQ(runTebo(home, {"import", "@2", "--csv", dir.file("a.csv")}).exitCode, 0);
    EXPECT_EQ(runTebo(home, {"count", "@2"}).out, "4\n");

    // A missing input fails and leaves the file as it was.
    const std::string before = test::readBytes(dir.file("TEBO02.DAT"));
    auto r = runTebo(home, {"import", "@2", "--crs", dir.file("missing.crs"), "--replace"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(test::lines(r.err).size(), 1u);
    EXPECT_EQ(test::readBytes(dir.file("TEBO02.DAT")), before);

    // The list in effect follows the field selection file.
    output::ConversionTable table = output::builtInConversionTable();
    std::swap(table[0], table[1]);
    table[0].converts = false;
    ASSERT_TRUE(output::saveConversionTable(home, table));
    r = runTebo(home, {"fields"});
    EXPECT_EQ(r.exitCode, 0);
    const auto lines = test::lines(r.out);
    ASSERT_EQ(lines.size(), store::fieldTable().size());
    EXPECT_EQ(lines[0], "1\tフリガナ\t0");
    EXPECT_EQ(lines[1], "0\t名前\t1");
    EXPECT_EQ(lines.back(), "33\tホームページ\t0");

    // Usage errors.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "@1", dir.file("x")},
          {"export", "@1", "--csv", dir.file("x"), "--replace"},
          {"import", "@1", "--csv"},
          {"import", "@1", "--csv", "a", "--crs", "b"},
          {"fields", "x"}})
        EXPECT_EQ(runTebo(home, args).exitCode, 2) << args[0];
}

// Records are imported only into a data file (a missing or empty one, or one that holds
// records): a list entry that names a text file or other bytes is refused and left as it is, in
// every form, with and without --replace.
TEST(ConversionCli, ImportGoesOnlyIntoDataFiles) {
    ScratchDir dir;
    const std::string home = dir.path();
    ASSERT_EQ(runTebo(home, {"add", "@1", "名前=山田", "分類=A"}).exitCode, 0);
    const struct {
        const char* flag;
        const char* input;
    } forms[] = {{"--csv", "in.csv"},
                 {"--crs", "in.crs"},
                 {"--vcard", "in.vcf"},
                 {"--google", "in.google.csv"}};
    for (const auto& f : forms)
        ASSERT_EQ(runTebo(home, {"export", "@1", f.flag, dir.file(f.input)}).exitCode, 0) << f.flag;

    std::string random(3 * 1024 + 100, '\0');
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string oneRecord = test::readBytes(dir.file("TEBO01.DAT"));
    const struct {
        const char* what;
        std::optional<std::string> bytes;  // nullopt: no file there
        bool refused;
        int before;  // records held before the import
    } targets[] = {
        {"text file", std::string("a text file\nnot a data file\n"), true, 0},
        {"random bytes", random, true, 0},
        {"empty", std::string(), false, 0},
        {"missing", std::nullopt, false, 0},
        {"data file", oneRecord, false, 1},
    };
    for (const auto& t : targets)
        for (const auto& f : forms)
            for (const bool replace : {false, true}) {
                const std::string target = dir.file("T.DAT");
                std::remove(target.c_str());
                if (t.bytes) test::writeBytes(target, *t.bytes);
                std::vector<std::string> args = {"import", target, f.flag, dir.file(f.input)};
                if (replace) args.push_back("--replace");
                const auto r = runTebo(home, args);
                const std::string what = std::string(t.what) + " " + f.flag + (replace ? " r" : "");
                if (t.refused) {
                    EXPECT_EQ(r.exitCode, 1) << what;
                    EXPECT_EQ(test::lines(r.err).size(), 1u) << what << r.err;
                    EXPECT_NE(r.err.find("は住所録のデータファイルではありません"),
                              std::string::npos)
                        << what << r.err;
                    EXPECT_EQ(test::readBytes(target), *t.bytes) << what;
                } else {
                    EXPECT_EQ(r.exitCode, 0) << what << r.err;
                    EXPECT_EQ(runTebo(home, {"count", target}).out,
                              std::to_string(replace ? 1 : t.before + 1) + "\n")
                        << what;
                }
            }
}

// An input without records never empties the data file: --replace is refused before anything is
// replaced, with one line saying why, and the file stays byte for byte. (A vCard file holds a
// record for every card it begins; one that begins none is not taken for a vCard file.)
TEST(ConversionCli, ReplaceWithNoRecordsReplacesNothing) {
    ScratchDir dir;
    const std::string home = dir.path();
    ASSERT_EQ(runTebo(home, {"add", "@1", "名前=山田"}).exitCode, 0);
    ASSERT_EQ(runTebo(home, {"add", "@1", "名前=佐藤"}).exitCode, 0);
    ASSERT_EQ(runTebo(home, {"export", "@1", "--google", dir.file("full.csv")}).exitCode, 0);
    const std::string google = test::readBytes(dir.file("full.csv"));
    const std::string before = test::readBytes(dir.file("TEBO01.DAT"));
    const std::string none = "には読み込むレコードがありません。データファイルは置き換えません。";
    const struct {
        const char* flag;
        std::string input;
        std::string reason;
    } cases[] = {
        {"--google", google.substr(0, google.find('\n') + 1), none},  // the header line only
        {"--csv", "", none},
        {"--csv", "; a comment and nothing else\r\n", none},
        {"--crs", "", none},
        {"--crs", ";\r\n;\r\n", none},
        {"--vcard", "\r\n", "は vCard ファイルではありません。"},
    };
    for (const auto& c : cases) {
        test::writeBytes(dir.file("in.txt"), c.input);
        const auto r = runTebo(home, {"import", "@1", c.flag, dir.file("in.txt"), "--replace"});
        EXPECT_EQ(r.exitCode, 1) << c.flag << c.input;
        EXPECT_EQ(test::lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("'" + dir.file("in.txt") + "' " + c.reason), std::string::npos)
            << r.err;
        EXPECT_EQ(test::readBytes(dir.file("TEBO01.DAT")), before) << c.flag << c.input;
    }
}
