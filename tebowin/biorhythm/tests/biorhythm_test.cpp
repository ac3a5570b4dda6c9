// SPDX-License-Identifier: GPL-3.0-or-later
// The biorhythm: the birth date of a record, the day count, where the graph draws the curves,
// and `tebo biorhythm`.
#include <gtest/gtest.h>

#include "biorhythm/biorhythm.h"
#include "testsupport/store/records.h"
#include "testsupport/testsupport.h"

using namespace tebo;
using namespace tebo::biorhythm;

TEST(Biorhythm, BirthDateFromTheRecord) {
    const auto p = personOf(test::record().name("山田太郎").birthDate("  960704"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->birth, (Date{96, 7, 4}));
    EXPECT_EQ(sjis::toUtf8Lossy(headerText(*p)), "山田太郎    96年 7月 4日生まれ");
    // Year, month or day 0, missing or no number: no birthday.
    for (const char* digits : {"", "00000704", "19600004", "19600700", "1960  04", "abcd0704"})
        EXPECT_FALSE(personOf(test::record().birthDate(digits))) << digits;
}

TEST(Biorhythm, DayCountCountsEveryFourthYearAsLeap) {
    struct Case {
        Date birth, base;
        int days;
    };
    const Case cases[] = {
        {{1960, 7, 4}, {1960, 7, 4}, 0},
        {{2000, 1, 1}, {2001, 1, 1}, 366},
        {{2001, 1, 1}, {2002, 1, 1}, 365},
        {{1900, 2, 28}, {1900, 3, 1}, 2},  // 1900 has a 29 February here
        {{2100, 2, 28}, {2100, 3, 1}, 2},
        {{1990, 5, 10}, {1990, 5, 1}, -9},  // before the birth date
        {{1990, 12, 31}, {1991, 1, 1}, 1},
        // Numbers typed beyond their ranges carry over.
        {{1990, 1, 1}, {1990, 13, 1}, 365},
        {{1990, 1, 1}, {1990, 1, 32}, 31},
        {{1990, 3, 1}, {1990, 3, 0}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dayCount(c.birth, c.base), c.days)
            << c.base.year << "-" << c.base.month << "-" << c.base.day;
}

TEST(Biorhythm, GraphColumnsAndCurves) {
    // A 16-pixel font: columns every 8 pixels from left + 8 while left of right.
    GraphLayout g = layoutGraph(0, 0, 100, 80, 16);
    EXPECT_EQ(g.h, 8);
    EXPECT_EQ(g.mid, 40);
    EXPECT_EQ(g.a, 32);
    ASSERT_EQ(g.columns.size(), 12u);
    EXPECT_EQ(g.columns.front(), 8);
    EXPECT_EQ(g.columns.back(), 96);
    EXPECT_EQ(layoutGraph(0, 0, 97, 80, 16).columns.size(), 12u);
    EXPECT_EQ(layoutGraph(0, 0, 105, 80, 16).columns.size(), 13u);
    EXPECT_EQ(layoutGraph(0, 0, 400, 80, 17).columns.size(), 49u);  // h rounds toward zero

    g = layoutGraph(0, 0, 400, 80, 16);
    const int physical = 23, emotional = 28, intellectual = 33;
    // d = 0: all three on the axis at column 0; the emotional top at column 7 (a quarter of 28
    // days), its bottom at 21; the physical curve back on the axis at 23, the emotional at 14.
    for (int period : {physical, emotional, intellectual})
        EXPECT_EQ(markTop(g, 0, 0, 0, period), g.a);
    EXPECT_EQ(markTop(g, 0, 0, 7, emotional), 0);
    EXPECT_EQ(markTop(g, 0, 0, 21, emotional), 2 * g.a);
    EXPECT_EQ(markTop(g, 0, 0, 14, emotional), g.a);
    EXPECT_EQ(markTop(g, 0, 0, 23, physical), g.a);
    // Between those, cut toward zero: 32 * (1 - sin(2 pi / 23)) = 23.37...
    EXPECT_EQ(markTop(g, 0, 0, 1, physical), 23);
    // Before the birth date the same waves continue backwards.
    EXPECT_EQ(markTop(g, 0, -7, 0, emotional), 2 * g.a);
    EXPECT_EQ(percent(-1, physical), -percent(1, physical));
    EXPECT_EQ(percent(-23, physical), 0);
    EXPECT_EQ(percent(33 + 33 / 4, intellectual), percent(33 / 4, intellectual));

    EXPECT_EQ(sjis::toUtf8Lossy(spanText(12)), "基準日を含む12日分");
    EXPECT_EQ(sjis::toUtf8Lossy(baseDateText({2026, 1, 5})), "基準日(&K): 2026年 1月 5日");
}

TEST(BiorhythmCli, DaysAndCurveValues) {
    test::ScratchDir dir;
    const std::string home = dir.path();
    ASSERT_EQ(test::runTebo(home, {"add", "@1", "名前=山田", "生年月日の年=1990", "生年月日の月=05",
                                   "生年月日の日=10"})
                  .exitCode,
              0);
    ASSERT_EQ(test::runTebo(home, {"add", "@1", "名前=佐藤"}).exitCode, 0);

    auto r = test::runTebo(home, {"biorhythm", "@1", "0", "--base", "1990-05-10", "--days", "8"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "DAYS\t0\n"
              "体調\t0 27 52 73 89 98 100 94\n"
              "感情\t0 22 43 62 78 90 97 100\n"
              "知性\t0 19 37 54 69 81 91 97\n");
    // Before the birth date: negative days, the waves continued backwards.
    r = test::runTebo(home, {"biorhythm", "@1", "0", "--base", "1990-05-03", "--days", "1"});
    EXPECT_EQ(r.out, "DAYS\t-7\n体調\t-94\n感情\t-100\n知性\t-97\n");

    r = test::runTebo(home, {"biorhythm", "@1", "1", "--base", "1990-05-10", "--days", "3"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("誕生日が登録されていないか、形式が正しくありません。"),
              std::string::npos);
    EXPECT_EQ(test::lines(r.err).size(), 1u);

    for (auto args : {std::vector<std::string>{"biorhythm", "@1", "0", "--days", "3"},
                      {"biorhythm", "@1", "0", "--base", "1990/05/10", "--days", "3"},
                      {"biorhythm", "@1", "0", "--base", "1990-05-10", "--days", "-1"},
                      {"biorhythm", "@1", "--base", "1990-05-10", "--days", "3"}})
        EXPECT_EQ(test::runTebo(home, args).exitCode, 2) << args[3];
}
