// SPDX-License-Identifier: GPL-3.0-or-later
// The national list read into a lookup dictionary, from a small list with its quirks.
#include <gtest/gtest.h>

#include "teboutil/sjis.h"
#include "tebozip/kenall.h"
#include "tebozip/lookupfile.h"
#include "testsupport/testsupport.h"

using namespace tebo::zip;
using tebo::sjis::lit;
using tebo::test::readBytes;
using tebo::test::ScratchDir;
using tebo::test::writeBytes;

namespace {

std::string sampleUtf8() { return readBytes(std::string(ZIP_TEST_DATA) + "/ken_all_sample.csv"); }

std::string sampleSjis() { return tebo::sjis::fromUtf8(sampleUtf8()).value(); }

// The entries of a lookup dictionary as "code address" in UTF-8.
std::vector<std::string> entriesOf(const std::string& path) {
    const std::string file = readBytes(path);
    std::vector<std::string> out;
    EXPECT_TRUE(isLookupHeader(file));
    for (size_t at = 128; at + 128 <= file.size(); at += 128) {
        LookupRecord r;
        std::copy(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + 128),
                  r.begin());
        out.push_back(std::string(lookupCode(r)) + " " + tebo::sjis::toUtf8Lossy(lookupAddress(r)));
    }
    return out;
}

const std::vector<std::string> kExpected = {
    "100-0000 東京都千代田区",
    "100-0001 東京都千代田区千代田",
    "066-0005 北海道千歳市泉沢",  // the list of numbers over two rows dropped
    "060-0042 北海道札幌市中央区大通西",
    "605-0000 京都府京都市東山区",
    "605-0073 京都府京都市東山区祇園町北側",
    "900-0001 沖縄県那覇市港町",
};

}  // namespace

TEST(KenAll, ShiftJisAndUtf8ListsGiveTheSameDictionary) {
    ScratchDir dir;
    for (const std::string& csv : {sampleSjis(), sampleUtf8(), "\xEF\xBB\xBF" + sampleUtf8()}) {
        writeBytes(dir.file("KEN_ALL.CSV"), csv);
        int64_t entries = 0;
        std::string error;
        ASSERT_EQ(importKenAll(dir.file("KEN_ALL.CSV"), dir.file("ZDD.DAT"), {}, &entries, &error),
                  KenAllOutcome::Done)
            << error;
        EXPECT_EQ(entries, 7);
        EXPECT_EQ(entriesOf(dir.file("ZDD.DAT")), kExpected);
        EXPECT_TRUE(checkLookupDictionary(dir.file("ZDD.DAT")));
    }
}

TEST(KenAll, AnOpenTownEndsAtANewCodeOrTheEnd) {
    ScratchDir dir;
    const std::string row = "1,\"1  \",\"%s\",\"\",\"\",\"\",\"P\",\"C\",\"%s\",0,0,0,0,0,0\r\n";
    auto make = [&](const char* code, const std::string& town) {
        char line[512];
        std::snprintf(line, sizeof line, row.c_str(), code, town.c_str());
        return std::string(line);
    };
    writeBytes(dir.file("K.CSV"), make("1000001", lit("町（一、")) + make("1000002", "T") +
                                      make("1000003", lit("村（二、")));
    ASSERT_EQ(importKenAll(dir.file("K.CSV"), dir.file("Z.DAT"), {}, nullptr, nullptr),
              KenAllOutcome::Done);
    EXPECT_EQ(entriesOf(dir.file("Z.DAT")),
              (std::vector<std::string>{"100-0001 PC町", "100-0002 PCT", "100-0003 PC村"}));
}

TEST(KenAll, ARowRepeatedAfterOtherCitiesIsStillOneEntry) {
    ScratchDir dir;
    std::string csv;
    // City C1, then C2, then C1 again with a row it had already, and a new one.
    for (const char* row : {"1000001,C1,T", "1000002,C1,U", "2000001,C2,T", "1000001,C1,T",
                            "1000001,C1,V", "2000001,C2,T"}) {
        const std::string r = row;
        csv += "1,\"1\",\"" + r.substr(0, 7) + "\",\"\",\"\",\"\",\"P\",\"" + r.substr(8, 2) +
               "\",\"" + r.substr(11) + "\",0,0,0,0,0,0\r\n";
    }
    writeBytes(dir.file("K.CSV"), csv);
    ASSERT_EQ(importKenAll(dir.file("K.CSV"), dir.file("Z.DAT"), {}, nullptr, nullptr),
              KenAllOutcome::Done);
    EXPECT_EQ(entriesOf(dir.file("Z.DAT")),
              (std::vector<std::string>{"100-0001 PC1T", "100-0002 PC1U", "200-0001 PC2T",
                                        "100-0001 PC1V"}));
}

TEST(KenAll, QuotesInsideAFieldAndFieldsWithoutQuotes) {
    ScratchDir dir;
    writeBytes(dir.file("K.CSV"),
               "1,1,1000001,,,,P,C,\"A\"\"B\",0,0,0,0,0,0\r\n"  // two quotes stand for one
               "1,1,1000002,,,,P,\"C,D\",T,0,0,0,0,0,0\r\n"     // a comma inside quotes
               "1,1,1000003,,,,P,C,\"X\"Y,0,0,0,0,0,0\n");      // text after the quote
    std::string error;
    ASSERT_EQ(importKenAll(dir.file("K.CSV"), dir.file("Z.DAT"), {}, nullptr, &error),
              KenAllOutcome::Done)
        << error;
    EXPECT_EQ(entriesOf(dir.file("Z.DAT")),
              (std::vector<std::string>{"100-0001 PCA\"B", "100-0002 PC,DT", "100-0003 PCXY"}));
}

TEST(KenAll, BadInputFailsAndLeavesTheOldDictionary) {
    ScratchDir dir;
    const std::string good = sampleSjis();
    const size_t second = good.find('\n') + 1;
    struct Case {
        const char* name;
        std::string csv;
        const char* reason;
    };
    const Case cases[] = {
        {"line of 100 000 bytes", good.substr(0, second) + std::string(100000, 'x') + "\r\n",
         "2 行目: 行が長すぎます"},
        {"14 columns", "1,\"1\",\"1000001\",\"\",\"\",\"\",\"P\",\"C\",\"T\",0,0,0,0,0\r\n",
         "1 行目: 列が 14 個"},
        {"code with letters",
         "1,\"1\",\"10A0001\",\"\",\"\",\"\",\"P\",\"C\",\"T\",0,0,0,0,0,0\r\n",
         "郵便番号が7桁の数字ではありません"},
        {"invalid Shift-JIS",
         good.substr(0, second) +
             "1,\"1\",\"1000001\",\"\",\"\",\"\",\"P\",\"C\",\"\x81\x20\",0,0,0,0,0,0",
         "2 行目: シフトJISとして読めません"},
    };
    for (const Case& c : cases) {
        writeBytes(dir.file("OUT.DAT"), "old");
        writeBytes(dir.file("K.CSV"), c.csv);
        std::string error;
        EXPECT_EQ(importKenAll(dir.file("K.CSV"), dir.file("OUT.DAT"), {}, nullptr, &error),
                  KenAllOutcome::Failed)
            << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(readBytes(dir.file("OUT.DAT")), "old") << c.name;
    }
    std::string error;
    EXPECT_EQ(importKenAll(dir.file("NONE.CSV"), dir.file("OUT.DAT"), {}, nullptr, &error),
              KenAllOutcome::Failed);
    EXPECT_NE(error.find("NONE.CSV"), std::string::npos);
}

TEST(KenAll, CancelLeavesNoDictionary) {
    ScratchDir dir;
    std::string csv;
    for (int i = 0; i < 2000; ++i) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "1,\"1\",\"%07d\",\"\",\"\",\"\",\"P\",\"C\",\"T\",0,0,0,0,0,0\r\n", i);
        csv += line;
    }
    writeBytes(dir.file("K.CSV"), csv);
    int calls = 0;
    EXPECT_EQ(importKenAll(
                  dir.file("K.CSV"), dir.file("OUT.DAT"),
                  [&](uint64_t done, uint64_t total) {
                      EXPECT_LE(done, total);
                      return ++calls < 2;
                  },
                  nullptr, nullptr),
              KenAllOutcome::Cancelled);
    EXPECT_FALSE(tebo::test::exists(dir.file("OUT.DAT")));
}
