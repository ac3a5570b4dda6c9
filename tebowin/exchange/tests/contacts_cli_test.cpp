// SPDX-License-Identifier: GPL-3.0-or-later
// tebo export and import with --vcard and --google: their arguments, output and exit codes.
#include <gtest/gtest.h>

#include "testsupport/testsupport.h"

using namespace tebo;
using tebo::test::runTebo;
using tebo::test::ScratchDir;

TEST(ContactsCli, ExportImportAndRefusal) {
    ScratchDir dir;
    const std::string home = dir.path();
    ASSERT_EQ(runTebo(home, {"add", "@1", "名前=山田　太郎", "フリガナ=ﾔﾏﾀﾞ ﾀﾛｳ", "携帯電話=090-1"})
                  .exitCode,
              0);
    for (const auto& [form, version, expected] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"--vcard", "", "VERSION:3.0\r\n"},
             {"--vcard", "4.0", "VERSION:4.0\r\n"},
             {"--google", "", "First Name,Last Name,"}}) {
        const std::string out = dir.file("out.txt");
        std::vector<std::string> args{"export", "@1", form, out};
        if (!version.empty()) args.insert(args.end(), {"--vcard-version", version});
        auto r = runTebo(home, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(test::readBytes(out).find(expected), std::string::npos) << form << version;
        r = runTebo(home, {"import", "@2", form, out});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Every form carries the record's UID: the first import adds it, the others find it.
        EXPECT_EQ(r.out, form == "--vcard" && version.empty()
                             ? "追加 1 件、更新 0 件、変更なし 0 件\n"
                             : "追加 0 件、更新 0 件、変更なし 1 件\n")
            << form << version;
    }
    EXPECT_EQ(runTebo(home, {"count", "@2"}).out, "1\n");
    EXPECT_EQ(test::lines(runTebo(home, {"show", "@2", "0"}).out)[1], "フリガナ\tﾔﾏﾀﾞ ﾀﾛｳ");

    // The report goes to standard error, one line per record and field.
    const std::string vcf = dir.file("in.vcf");
    test::writeBytes(vcf, "BEGIN:VCARD\r\nN:𠮷田;\r\nPHOTO:x\r\nEND:VCARD\r\n");
    auto r = runTebo(home, {"import", "@2", "--vcard", vcf});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err,
              "1件目 名前: Shift-JIS にない文字 𠮷 を 〓 にしました\n"
              "1件目 PHOTO: 入れる項目がないので読み込みませんでした (1 件)\n");

    // Input of the other kind is refused in one line and changes nothing.
    const std::string before = test::readBytes(dir.file("TEBO02.DAT"));
    for (const char* form : {"--vcard", "--google"}) {
        test::writeBytes(vcf, "\"名前\",\r\n");
        r = runTebo(home, {"import", "@2", form, vcf, "--replace"});
        EXPECT_EQ(r.exitCode, 1) << form;
        EXPECT_EQ(test::lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(test::readBytes(dir.file("TEBO02.DAT")), before);
    }

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "@1", "--vcard", "x", "--vcard-version", "2.1"},
          {"export", "@1", "--google", "x", "--vcard-version", "4.0"},
          {"export", "@1", "--vcard", "x", "--comments"},
          {"export", "@1", "--vcard", "x", "--csv", "y"},
          {"import", "@1", "--vcard", "x", "--vcard-version", "4.0"},
          {"import", "@1", "--google"},
          {"export", "@1", "--ldif", "x", "--vcard-version", "4.0"},
          {"export", "@1", "--vdir", "x", "--ldif", "y"},
          {"import", "@1", "--vdir"}})
        EXPECT_EQ(runTebo(home, args).exitCode, 2) << args[2] << " " << args.back();
}

TEST(ContactsCli, LdifAndOneCardPerFile) {
    ScratchDir dir;
    const std::string home = dir.path();
    ASSERT_EQ(runTebo(home, {"add", "@1", "名前=山田　太郎", "携帯電話=090-1"}).exitCode, 0);
    ASSERT_EQ(runTebo(home, {"add", "@1", "名前=佐藤　花子"}).exitCode, 0);
    const std::string ldif = dir.file("out.ldif");
    auto r = runTebo(home, {"export", "@1", "--ldif", ldif});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(test::readBytes(ldif).starts_with("version: 1\n"));
    for (const char* expected :
         {"追加 2 件、更新 0 件、変更なし 0 件\n", "追加 0 件、更新 0 件、変更なし 2 件\n"}) {
        r = runTebo(home, {"import", "@2", "--ldif", ldif});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, expected);
    }

    const std::string cards = dir.file("cards");
    for (const char* expected : {"書き出し 2 件、変更なし 0 件、削除 0 件\n",
                                 "書き出し 0 件、変更なし 2 件、削除 0 件\n"}) {
        r = runTebo(home, {"export", "@1", "--vdir", cards, "--vcard-version", "4.0"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, expected);
    }
    ASSERT_EQ(runTebo(home, {"delete", "@1", "1"}).exitCode, 0);
    r = runTebo(home, {"export", "@1", "--vdir", cards});
    EXPECT_EQ(r.out, "書き出し 1 件、変更なし 0 件、削除 1 件\n");
    r = runTebo(home, {"import", "@1", "--vdir", cards});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "追加 0 件、更新 0 件、変更なし 1 件\n");
    // A folder that is not there is a failure in one line.
    r = runTebo(home, {"import", "@1", "--vdir", dir.file("none")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(test::lines(r.err).size(), 1u) << r.err;
}
