#include "platform/drive_space.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace texorel::platform {
namespace {

namespace fs = std::filesystem;

TEST(DriveSpace, LogicalDrivesFollowTheMapAsItChanges) {
    test::TempDrives drives;
    EXPECT_EQ(LogicalDrives(), (std::vector<std::string>{"C:\\", "D:\\"}));
    // A drive added to the map later is seen by the next call without anything else.
    fs::create_directories(drives.path() + "/g");
    const std::string variable =
        "C=" + drives.path() + "/c;D=" + drives.path() + "/d;G=" + drives.path() + "/g";
    ::setenv("TEXOREL_DRIVES", variable.c_str(), 1);
    EXPECT_EQ(LogicalDrives(), (std::vector<std::string>{"C:\\", "D:\\", "G:\\"}));
}

TEST(DriveSpace, ReadinessNeedsAMappedDirectory) {
    test::TempDrives drives;
    const std::string variable = "C=" + drives.path() + "/c;E=" + drives.path() + "/gone";
    ::setenv("TEXOREL_DRIVES", variable.c_str(), 1);
    LogicalDrives();
    struct Case {
        const char* root;
        bool ready;
    };
    const Case cases[] = {
        {"C:\\", true},  {"c:\\", true},  {"C:\\Work\\", true},  // only the letter counts
        {"", false},     {"Q:\\", false},                        // not mapped
        {"E:\\", false},                                         // mapped, directory missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(DriveReady(c.root), c.ready);
        EXPECT_EQ(DriveSpaceOf(c.root).has_value(), c.ready);
    }
    // A stick put in later: the drive becomes ready.
    fs::create_directories(drives.path() + "/gone");
    EXPECT_TRUE(DriveReady("E:\\"));
}

TEST(DriveSpace, SpaceOfAReadyDrive) {
    test::TempDrives drives;
    const auto space = DriveSpaceOf("C:\\");
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->totalBytes, 0u);
    EXPECT_LE(space->freeBytes, space->totalBytes);
}

}  // namespace
}  // namespace texorel::platform
