// SPDX-License-Identifier: GPL-3.0-or-later
// The records of both files, the groups, the group sort order and the two text forms.
#include <gtest/gtest.h>

#include "teboutil/sjis.h"
#include "tebozip/dictionary.h"
#include "tebozip/groupsort.h"

using namespace tebo::zip;
using tebo::sjis::lit;

TEST(LookupRecord, FieldsAtTheirOffsetsAndTheHeaderRule) {
    const LookupRecord r = lookupEntry("123-4567", lit("東京都千代田区"), 0x1234);
    EXPECT_EQ(std::string(r.data() + 8, 8), "123-4567");
    EXPECT_EQ(std::string(r.data() + 20, 14), lit("東京都千代田区"));
    EXPECT_EQ(r[60], '\x34');
    EXPECT_EQ(r[61], '\x12');
    EXPECT_EQ(lookupCode(r), "123-4567");
    EXPECT_EQ(useCount(r), 0x1234);

    EXPECT_EQ(std::string(r.data(), 8), std::string("1234567\0", 8));  // found typed bare
    EXPECT_EQ(lookupEntry("A12-34", "", 0)[0], '\0');                  // only for digits

    const LookupRecord h = lookupHeader();
    const std::string header(h.data(), h.size());
    EXPECT_TRUE(isLookupHeader(header));
    EXPECT_FALSE(isLookupHeader(header.substr(0, 127)));  // no whole record
    EXPECT_FALSE(isLookupHeader("100-0001" + std::string(120, '\0')));
}

TEST(LookupRecord, UseCountStopsAt9999) {
    EXPECT_EQ(raisedUseCount(0), 1);
    EXPECT_EQ(raisedUseCount(9998), 9999);
    EXPECT_EQ(raisedUseCount(9999), 9999);
    EXPECT_EQ(raisedUseCount(12000), 12000);  // already above: left as it is
}

TEST(EntryRecord, SevenDigitCodeFitsAndOldRecordsWiden) {
    const EntryRecord e = makeEntry("123-4567", lit("大阪府大阪市北区"), 1, 7);
    EXPECT_EQ(entryCode(e), "123-4567");
    EXPECT_EQ(entrySaved(e), 1);
    EXPECT_EQ(entryReferences(e), 7);

    std::string old(50, '\0');
    old.replace(0, 6, "530001");
    old.replace(6, 8, lit("大阪府"));
    old[46] = 1;
    old[48] = 5;
    const EntryRecord w = entryFromOldRecord(old.data());
    EXPECT_EQ(entryCode(w), "530001");
    EXPECT_EQ(entryAddress(w), lit("大阪府"));
    EXPECT_EQ(entrySaved(w), 1);
    EXPECT_EQ(entryReferences(w), 5);
}

TEST(EntryRecord, RowAndGroupLabel) {
    const EntryRecord e = makeEntry("123-4567", lit("北海道"), 0, 12);
    EXPECT_EQ(entryRow(e), "123-4567 " + lit("北海道") + std::string(34, ' ') + "   12");
    EXPECT_EQ(groupLabel(3, 12), "&3xx-xx   12" + lit("件"));
}

TEST(EntryRecord, GroupIsTheFirstDigit) {
    EXPECT_EQ(groupOf(makeEntry("0600042", "", 0, 0)), 0);
    EXPECT_EQ(groupOf(makeEntry("9xx", "", 0, 0)), 9);
    EXPECT_EQ(groupOf(makeEntry("A12-3456", "", 0, 0)), -1);
    EXPECT_EQ(groupOf(makeEntry("", "", 0, 0)), -1);
}

TEST(GroupSortString, LayoutAndOrder) {
    const EntryRecord e = makeEntry("123-4567", "ADDR", 0, 5);
    EXPECT_EQ(groupSortString(e, 7), "29995123-4567ADDR" + std::string(36, ' ') + "00007");

    // More references first; equal counts by code, then address, then position.
    Entries entries = {makeEntry("300", "b", 0, 2), makeEntry("310", "a", 0, 5),
                       makeEntry("300", "a", 0, 2), makeEntry("300", "a", 1, 2),
                       makeEntry("301", "a", 0, 2)};
    sortByGroupString(entries);
    std::vector<std::string> order;
    for (const auto& r : entries)
        order.push_back(std::string(entryCode(r)) + std::string(entryAddress(r)) +
                        std::to_string(entrySaved(r)));
    EXPECT_EQ(order, (std::vector<std::string>{"310a0", "300a0", "300a1", "300b0", "301a0"}));
}

TEST(TextForms, WrittenLines) {
    const EntryRecord e = makeEntry("123-4567", lit("東京都"), 0, 0);
    EXPECT_EQ(textLine(e, TextForm::Csv), "\"123-4567\",\"" + lit("東京都") + "\"\r\n");
    EXPECT_EQ(textLine(e, TextForm::List), "123-4567\t" + lit("東京都") + "\r\n");
}

TEST(TextForms, ReadLines) {
    struct Case {
        TextForm form;
        std::string line;
        bool entry;
        std::string code;
        std::string address;
    };
    const std::string tokyo = lit("東京都千代田区");
    const std::string longAddress = lit("北海道札幌市中央区大通西一丁目二番地三号館");
    const Case cases[] = {
        {TextForm::Csv, "\"123-4567\",\"" + tokyo + "\"", true, "123-4567", tokyo},
        {TextForm::Csv, "\"100-0001\",\"A,B\"", true, "100-0001", "A"},  // comma in address
        {TextForm::Csv, "123456789,x", true, "12345678", "x"},           // code cut to 8
        {TextForm::Csv, "\"1\",\"" + longAddress + "\"", true, "1", longAddress.substr(0, 40)},
        {TextForm::Csv, "\"123\"", true, "123", ""},
        {TextForm::Csv, "", false, "", ""},
        {TextForm::Csv, "\"\",\"\"", false, "", ""},
        {TextForm::List, "123-4567\t" + tokyo, true, "123-4567", tokyo},
        {TextForm::List, "  100  A B", true, "100", "A"},  // a blank ends the address
        {TextForm::List, " \t ", false, "", ""},
    };
    for (const Case& c : cases) {
        EntryRecord r;
        ASSERT_EQ(readTextLine(c.line, c.form, &r), c.entry) << c.line;
        if (!c.entry) continue;
        EXPECT_EQ(entryCode(r), c.code) << c.line;
        EXPECT_EQ(entryAddress(r), c.address) << c.line;
        EXPECT_EQ(entrySaved(r), 0);
        EXPECT_EQ(entryReferences(r), 0);
    }
}

TEST(TextForms, AddressCutNeverSplitsACharacter) {
    // 39 single bytes and then a double-byte character: only the 39 bytes fit.
    EntryRecord r;
    ASSERT_TRUE(readTextLine("1\t" + std::string(39, 'a') + lit("東"), TextForm::List, &r));
    EXPECT_EQ(entryAddress(r), std::string(39, 'a'));
}
