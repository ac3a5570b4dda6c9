// SPDX-License-Identifier: GPL-3.0-or-later
// tebo export, import and fields: their arguments, output and exit codes.
#include <gtest/gtest.h>

#include "output/conversion.h"
#include "testsupport/records.h"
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
