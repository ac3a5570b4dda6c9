// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's home directory, its placement and the one-record data file it saves.
#include "teboclip/viewer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "store/datafile.h"
#include "teboutil/home.h"
#include "testsupport/testsupport.h"

namespace tebo::clip {
namespace {

TEST(Viewer, HomeIsTheOneGivenElseTheMainProgramsRegisteredOne) {
    test::ScratchDir config, data, registered, given;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    ::unsetenv("TEBO_HOME");
    const std::string fallback = data.path() + "/tebowin";
    EXPECT_EQ(viewerHome(""), fallback);

    ASSERT_EQ(PUTPROFILEINSTDIR("TEBOWIN", registered.path().c_str()), 1);
    EXPECT_EQ(viewerHome(""), registered.path());
    EXPECT_EQ(viewerHome(given.path()), given.path());
    ::setenv("TEBO_HOME", given.path().c_str(), 1);
    EXPECT_EQ(viewerHome(""), given.path());
    ::unsetenv("TEBO_HOME");
    // A registered directory that is gone is not taken.
    ASSERT_EQ(PUTPROFILEINSTDIR("TEBOWIN", (registered.path() + "/gone").c_str()), 1);
    EXPECT_EQ(viewerHome(""), fallback);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
}

TEST(Viewer, PlacementIsKeptInItsOwnSection) {
    test::ScratchDir home;
    EXPECT_EQ(readViewerPlacement(home.path()), std::nullopt);
    ASSERT_TRUE(writeViewerPlacement(home.path(), {10, 20, 640, 480}));
    EXPECT_EQ(readViewerPlacement(home.path()), (frame::Placement{10, 20, 640, 480}));
    EXPECT_NE(test::readBytes(home.file("TEBOWIN.INI")).find("[TEBOCLIP]\r\n"), std::string::npos);
}

TEST(Viewer, SavedFileIsExactlyTheOneRecordAndReplacesWhatWasThere) {
    test::ScratchDir dir;
    const std::string path = dir.file("CLIP.DAT");
    test::writeBytes(path, std::string(5000, 'z'));
    store::Record record;
    std::memset(record.data(), 'r', store::kRecordSize);
    ASSERT_TRUE(saveRecordFile(path, record));
    EXPECT_EQ(test::readBytes(path), std::string(1024, 'r'));
    EXPECT_EQ(store::CountRecords(path), 1);

    std::string error;
    EXPECT_FALSE(saveRecordFile(dir.file("missing/CLIP.DAT"), record, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tebo::clip
