// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the category comments from TEBO@MRK.DAT.
#include <gtest/gtest.h>

#include "base/categories.h"
#include "teboutil/sjis.h"
#include "testsupport/testsupport.h"

namespace tebo::base {
namespace {

// The file as the main program keeps it, with a comment per mark where given.
std::string commentFile(const std::vector<std::string>& comments) {
    std::string bytes(kCategories * kCategoryRecordSize, '\0');
    for (int i = 0; i < kCategories; ++i) {
        bytes[static_cast<size_t>(i) * kCategoryRecordSize] = static_cast<char>('A' + i);
        if (static_cast<size_t>(i) < comments.size())
            bytes.replace(static_cast<size_t>(i) * kCategoryRecordSize + 2,
                          comments[static_cast<size_t>(i)].size(),
                          comments[static_cast<size_t>(i)]);
    }
    return bytes;
}

TEST(CategoryComments, MissingFileGivesEmptyCommentsAndStaysMissing) {
    test::ScratchDir home;
    const CategoryComments c = readCategoryComments(home.path());
    for (char mark = 'A'; mark <= 'J'; ++mark) EXPECT_EQ(CategoryComment(c, mark), "");
    EXPECT_FALSE(test::exists(categoryFilePath(home.path())));
}

TEST(CategoryComments, ReadsEachMarksRecord) {
    test::ScratchDir home;
    const std::string full = "0123456789";  // fills the 10 bytes, no NUL after it
    std::string bytes = commentFile({sjis::lit("友人"), "", full, sjis::lit("仕事関係")});
    // Bytes after the comment's 10 are not part of it.
    bytes[2 * kCategoryRecordSize + 12] = 'X';
    test::writeBytes(categoryFilePath(home.path()), bytes);
    const CategoryComments c = readCategoryComments(home.path());
    EXPECT_EQ(CategoryComment(c, 'A'), sjis::lit("友人"));
    EXPECT_EQ(CategoryComment(c, 'B'), "");
    EXPECT_EQ(CategoryComment(c, 'C'), full);
    EXPECT_EQ(CategoryComment(c, 'D'), sjis::lit("仕事関係"));
    for (char other : {'K', 'a', '@', '\0', ' '}) EXPECT_EQ(CategoryComment(c, other), "") << other;
    EXPECT_EQ(test::readBytes(categoryFilePath(home.path())), bytes);  // read only
}

TEST(CategoryComments, ShortFileAndCutCharacter) {
    test::ScratchDir home;
    // "あいうえ" and the first byte of "お" in the 10 bytes: that half is not taken.
    const std::string cut = sjis::lit("あいうえお").substr(0, 9);
    std::string bytes = commentFile({cut, sjis::lit("家族")});
    bytes.resize(kCategoryRecordSize + 40);  // the second record is not whole
    test::writeBytes(categoryFilePath(home.path()), bytes);
    const CategoryComments c = readCategoryComments(home.path());
    EXPECT_EQ(CategoryComment(c, 'A'), sjis::lit("あいうえ"));
    EXPECT_EQ(CategoryComment(c, 'B'), "");
}

}  // namespace
}  // namespace tebo::base
