#include "platform/change_watch.h"

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace texorel::platform {
namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Action {
    const char* what;
    std::function<void(const test::TempDir&)> run;
    bool seen;
};

// Each action runs on a folder holding old.txt and sub/, watched from before the action.
TEST(ChangeWatch, SeesChangesOfNamesAndContentsButNotReads) {
    const Action actions[] = {
        {"a file created", [](const test::TempDir& d) { Write(d.File("new.txt"), "x"); }, true},
        {"a file deleted", [](const test::TempDir& d) { fs::remove(d.File("old.txt")); }, true},
        {"a file renamed",
         [](const test::TempDir& d) { fs::rename(d.File("old.txt"), d.File("other.txt")); }, true},
        {"a file written",
         [](const test::TempDir& d) { std::ofstream(d.File("old.txt"), std::ios::app) << "more"; },
         true},
        {"a file's time set",
         [](const test::TempDir& d) {
             const utimbuf times{1000, 1000};
             ASSERT_EQ(::utime(d.File("old.txt").c_str(), &times), 0);
         },
         true},
        {"a directory made", [](const test::TempDir& d) { fs::create_directory(d.File("x")); },
         true},
        {"a file read", [](const test::TempDir& d) { EXPECT_EQ(Read(d.File("old.txt")), "old"); },
         false},
        {"a directory listed",
         [](const test::TempDir& d) {
             int n = 0;
             for (const auto& entry : fs::directory_iterator(d.path())) {
                 (void)entry;
                 ++n;
             }
             EXPECT_EQ(n, 2);
         },
         false},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.what);
        test::TempDir dir;
        Write(dir.File("old.txt"), "old");
        fs::create_directory(dir.File("sub"));
        ChangeWatch watch({dir.path()});
        ASSERT_TRUE(watch.Valid());
        EXPECT_FALSE(watch.Changed());
        action.run(dir);
        // Seen at once, without waiting or running any event loop.
        EXPECT_EQ(watch.Changed(), action.seen);
        // Asking clears the change.
        EXPECT_FALSE(watch.Changed());
    }
}

TEST(ChangeWatch, AWatchedPathRemovedCountsAsAChange) {
    test::TempDir dir;
    const std::string folder = dir.File("place");
    fs::create_directory(folder);
    ChangeWatch watch({folder});
    ASSERT_TRUE(watch.Valid());
    fs::remove(folder);
    EXPECT_TRUE(watch.Changed());
}

TEST(ChangeWatch, AFileAndItsFolderAreBothWatched) {
    test::TempDir dir;
    const std::string file = dir.File("Maps.mmp");
    Write(file, "a");
    ChangeWatch watch({file, dir.path()});
    ASSERT_TRUE(watch.Valid());
    // Replaced by a rename, as a careful writer saves: the folder sees it.
    Write(dir.File("tmp"), "b");
    EXPECT_TRUE(watch.Changed());
    fs::rename(dir.File("tmp"), file);
    EXPECT_TRUE(watch.Changed());
    EXPECT_FALSE(watch.Changed());
}

TEST(ChangeWatch, NothingWatchableIsNoWatch) {
    test::TempDir dir;
    ChangeWatch none({dir.File("missing"), ""});
    EXPECT_FALSE(none.Valid());
    EXPECT_FALSE(none.Changed());
    // A path that cannot be watched is left out; the others still count.
    ChangeWatch some({dir.File("missing"), dir.path()});
    EXPECT_TRUE(some.Valid());
    Write(dir.File("f"), "x");
    EXPECT_TRUE(some.Changed());
}

TEST(ChangeWatch, WatchingOtherPathsForgetsTheOldOnes) {
    test::TempDir first, second;
    ChangeWatch watch({first.path()});
    Write(first.File("a"), "x");
    // The change seen in the first folder does not survive the move to the second.
    EXPECT_TRUE(watch.Watch({second.path()}));
    EXPECT_FALSE(watch.Changed());
    Write(first.File("b"), "x");
    EXPECT_FALSE(watch.Changed());
    Write(second.File("c"), "x");
    EXPECT_TRUE(watch.Changed());
    // Watching the same paths again forgets what they saw.
    Write(second.File("d"), "x");
    EXPECT_TRUE(watch.Watch({second.path()}));
    EXPECT_FALSE(watch.Changed());
    Write(second.File("e"), "x");
    EXPECT_TRUE(watch.Changed());
    // A folder deleted and made again under its name is watched anew.
    fs::remove_all(second.path());
    fs::create_directory(second.path());
    EXPECT_TRUE(watch.Watch({second.path()}));
    Write(second.File("f"), "x");
    EXPECT_TRUE(watch.Changed());
    // Nothing watchable leaves no watch.
    EXPECT_FALSE(watch.Watch({first.File("missing")}));
    EXPECT_FALSE(watch.Valid());
}

}  // namespace
}  // namespace texorel::platform
