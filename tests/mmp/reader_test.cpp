/*
 * Builds small containers byte by byte and checks how the reader judges, lists and remembers them.
 * ValidateMmp and ReadMmpDirectory are expected to return the same codes: 0 for well formed, -1
 * for malformed, -2 when the file cannot be opened. Both answer from cached results that outlive a
 * single call, so the tests use fresh paths, drop the caches or compare the count of file opens to
 * know whether the disk was read. The last test covers the path helpers: extensions and write
 * times.
 */
#include "mmp/reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "mmp/paths.h"
#include "platform/file.h"
#include "support/test_support.h"

namespace texorel {
namespace {

using test::Bytes;
using test::EntrySpec;
using test::MmpBytes;

struct ValidationCase {
    const char* what;
    Bytes bytes;
    int expected;
};

// drop must not exceed the size: the subtraction is unsigned and would wrap to a huge length.
Bytes Cut(Bytes bytes, std::size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

Bytes WithTrailing(Bytes bytes) {
    bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE});
    return bytes;
}

TEST(ValidateMmp, WellFormednessRule) {
    const EntrySpec a{.name = "a", .kind = 4, .width = 2, .height = 2};
    const EntrySpec p{.name = "pal", .kind = 1, .width = 3, .height = 1};
    // A file may end inside the last entry's data, but not inside its headers. Entry p holds 3
    // pixels and a 768-byte palette, 771 bytes, so cutting 700 leaves 71 and still passes. Cutting
    // 12 + 6 from a removes its 2 x 2 x 3 pixel bytes and half of the 12-byte image header, which
    // fails.
    const ValidationCase cases[] = {
        {"empty container", {0, 0, 0, 0}, 0},
        {"0 bytes", {}, -1},
        {"3 bytes", {0, 0, 0}, -1},
        {"count 0 ignores what follows", {0, 0, 0, 0, 1, 2, 3}, 0},
        {"two entries", MmpBytes({a, p}), 0},
        {"trailing bytes", WithTrailing(MmpBytes({a, p})), 0},
        {"count promises more", MmpBytes({a, p}, 3), -1},
        {"last entry's pixels cut short", Cut(MmpBytes({a, p}), 700), 0},
        {"last entry's image header cut short", Cut(MmpBytes({a}), 12 + 6), -1},
        {"kind 2", MmpBytes({a, EntrySpec{.name = "b", .kind = 2}}), -1},
        {"kind 3 before a sound entry", MmpBytes({EntrySpec{.name = "b", .kind = 3}, a}), -1},
        {"tag 3", MmpBytes({EntrySpec{.name = "b", .tag = 3}}), -1},
        {"bodySize off by one", MmpBytes({EntrySpec{.name = "b", .bodySize = 16}}), -1},
        {"65535 x 65535 pixels",
         MmpBytes(
             {EntrySpec{.name = "big", .kind = 5, .width = 65535, .height = 65535, .pixels = {1}}}),
         -1},
        {"name longer than the file",
         [] {
             Bytes b = MmpBytes({EntrySpec{.name = "n"}});
             // The length follows the count (4 bytes), tag (2), checksum (4) and bodySize (4),
             // hence offset 14. Stored low byte first, it becomes 0x7FFFFFFF, the largest positive
             // signed 32-bit value.
             b[14] = 0xFF, b[15] = 0xFF, b[16] = 0xFF, b[17] = 0x7F;  // name length
             return b;
         }(),
         -1},
        {"count of four billion", MmpBytes({EntrySpec{.name = "n"}}, 0xFFFFFFFFu), -1},
    };
    test::TempDir dir;
    int n = 0;
    for (const ValidationCase& c : cases) {
        // A new path each time, so that no cached verdict answers.
        const std::string path = dir.File("case" + std::to_string(n++) + ".mmp");
        test::WriteBytes(path, c.bytes);
        EXPECT_EQ(ValidateMmp(path), c.expected) << c.what;
        EXPECT_EQ(ReadMmpDirectory(path).code, c.expected) << c.what;
    }
}

TEST(ValidateMmp, AFileThatCannotBeOpenedIsRememberedAsMalformed) {
    test::TempDir dir;
    const std::string path = dir.File("missing.mmp");
    EXPECT_EQ(ValidateMmp(path), -2);
    EXPECT_EQ(ValidateMmp(""), -1);
    // Still missing: the cache may not answer (no facts), and the file still cannot be opened.
    EXPECT_EQ(ValidateMmp(path), -2);

    // The earlier failures must not stick to the path: once the file exists it gets a verdict of
    // its own.
    test::WriteBytes(path, MmpBytes({EntrySpec{.name = "a"}}));
    ASSERT_EQ(ValidateMmp(path), 0);
    std::optional<platform::File> holder = platform::File::Open(path, platform::OpenMode::Read);
    // Without this the verdict 0 from above would answer and the held file would not be opened at
    // all.
    DropMmpCaches();
    EXPECT_EQ(ValidateMmp(path), -2);  // held by someone else
    EXPECT_EQ(ValidateMmp(path), -1);  // unchanged: answered from the cache
    EXPECT_EQ(ReadMmpDirectory(path).code, -1);
}

TEST(ReadMmpDirectory, ReadsEntriesAndAnswersRepeatsFromTheCache) {
    test::TempDir dir;
    const std::string path = dir.File("two.MMP");
    const Bytes bytes = MmpBytes({EntrySpec{.name = "wall", .kind = 4, .width = 2, .height = 3},
                                  EntrySpec{.name = "Wall", .kind = 1, .width = 4, .height = 1},
                                  EntrySpec{.name = "roof", .kind = 5, .width = 1, .height = 1}});
    test::WriteBytes(path, bytes);

    MmpDirectoryResult first = ReadMmpDirectory(path);
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(first.directory.size(), 3u);
    EXPECT_EQ(first.directory[0], (MmpEntry{"wall", 4, 2, 3, 4}));
    // An entry's offset is that of its tag. The first starts after the 4-byte count and takes 14 +
    // 4 name + 12 + 2 * 3 * 3 pixel bytes = 48, so the second starts at 52. That one has 4
    // one-byte pixels and a palette, 802 bytes in total, which puts the third at 854.
    EXPECT_EQ(first.directory[1], (MmpEntry{"Wall", 1, 4, 1, 4 + 14 + 4 + 12 + 18}));
    EXPECT_EQ(first.directory[2].offset, first.directory[1].offset + 14 + 4 + 12 + 4 + 768);
    EXPECT_EQ(FindMmpEntry(first.directory, "Wall"), 1);
    // Names match by exact case, so "wall" and "Wall" are two different images.
    EXPECT_EQ(FindMmpEntry(first.directory, "WALL"), -1);
    EXPECT_EQ(FindMmpEntry(first.directory, "roof"), 2);

    const std::uint64_t opens = MmpFileOpensForTesting();
    MmpDirectoryResult second = ReadMmpDirectory(path);
    EXPECT_EQ(ValidateMmp(path), 0);
    EXPECT_EQ(MmpFileOpensForTesting(), opens);  // neither opened the file
    FreeMmpDirectory(first.directory);
    EXPECT_TRUE(first.directory.empty());
    ASSERT_EQ(second.directory.size(), 3u);  // an independent copy
    EXPECT_EQ(second.directory[2].name, "roof");
    EXPECT_EQ(MmpImageCount(path), 3);
}

TEST(ReadMmpDirectory, EmptyContainerHasNoEntries) {
    test::TempDir dir;
    const std::string path = dir.File("e.mmp");
    test::WriteBytes(path, {0, 0, 0, 0});
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.directory.empty());
    EXPECT_EQ(MmpImageCount(path), 0);
    // The count shares its return value with the error codes, so a negative result is a failure
    // and 0 a sound, empty container.
    EXPECT_EQ(MmpImageCount(dir.File("none.mmp")), -2);
}

TEST(ReadMmpDirectory, AMalformedFileLeavesThePreviousDirectoryCached) {
    test::TempDir dir;
    const std::string good = dir.File("good.mmp"), bad = dir.File("bad.mmp");
    test::WriteBytes(good, MmpBytes({EntrySpec{.name = "a"}}));
    // The count says 2 but one entry follows.
    test::WriteBytes(bad, MmpBytes({EntrySpec{.name = "a"}}, 2));
    ASSERT_TRUE(ReadMmpDirectory(good).ok());
    EXPECT_EQ(ReadMmpDirectory(bad).code, -1);
    // Taken after the bad read, so that only an open caused by reading the good file again would
    // show.
    const std::uint64_t opens = MmpFileOpensForTesting();
    EXPECT_TRUE(ReadMmpDirectory(good).ok());
    EXPECT_EQ(MmpFileOpensForTesting(), opens);
}

// Linux keeps modification times at a coarse clock: a file replaced by another of the same size
// and time must still not be answered from the cache.
TEST(ReadMmpDirectory, CacheTellsApartFilesWithTheSameTimeAndSize) {
    test::TempDir dir;
    const std::string path = dir.File("same.mmp"), other = dir.File("other.mmp");
    test::WriteBytes(path, MmpBytes({EntrySpec{.name = "aaaa"}}));
    // Both names have four letters, which makes the two files equal in size.
    test::WriteBytes(other, MmpBytes({EntrySpec{.name = "bbbb"}}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    ASSERT_EQ(ReadMmpDirectory(path).directory[0].name, "aaaa");

    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Has to come before the rename, which keeps the file's modification time and takes the name
    // `other` away. The path then leads to a different file whose size and modification time match
    // the cached ones.
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(ReadMmpDirectory(path).directory[0].name, "bbbb");
}

TEST(Paths, ExtensionOfAndLastWriteTime) {
    EXPECT_EQ(ExtensionOf("C:\\Tex\\Maps.MMP"), ".MMP");
    // The search for the dot does not stop at a backslash, so a dot in a directory name counts;
    // with no dot the whole string comes back.
    EXPECT_EQ(ExtensionOf("C:\\dir.v2\\file"), ".v2\\file");
    EXPECT_EQ(ExtensionOf("noextension"), "noextension");
    EXPECT_TRUE(IsMmpPath("a.mMp"));
    EXPECT_FALSE(IsMmpPath("mmp"));
    EXPECT_FALSE(IsMmpPath("a.mmpx"));

    test::TempDir dir;
    const std::string path = dir.File("t.mmp");
    test::WriteBytes(path, {0, 0, 0, 0});
    // The two pairs start out different, so the comparisons below cannot pass on variables left
    // unwritten.
    std::uint32_t high = 0, low = 0, innerHigh = 1, innerLow = 1;
    ASSERT_EQ(GetLastWriteTime(path, high, low), 0);
    // A path into a container, "file::image", gives the time of the container itself.
    ASSERT_EQ(GetLastWriteTime(path + "::wall", innerHigh, innerLow), 0);
    EXPECT_EQ(innerHigh, high);
    EXPECT_EQ(innerLow, low);
    EXPECT_GT(high, 0x01D00000u);  // after the year 2015
    EXPECT_EQ(GetLastWriteTime(dir.File("none"), high, low), -1);
}

}  // namespace
}  // namespace texorel
